#pragma once

#include <QString>

namespace glintfold {

// Every failure of capturing, writing a capture or making a capture folder. The Korean texts of the
// whole program's capture failures live in errorDescription().
class CaptureError {
public:
    enum class Kind {
        cannotCreateDirectory,
        writeFailed,
        captureFailed,
        regionNotSet,
        permissionDenied,
        invalidFolderName,
        displayNotFound,
        regionOutOfBounds,
        copyFailed,   // the picture was taken, the clipboard refused it
        savingBehind, // the captures before it are still being written: this press took nothing
    };

    static CaptureError cannotCreateDirectory(const QString& path) {
        return {Kind::cannotCreateDirectory, path};
    }
    // With the cause (a read-only disk, no permission, a file in its place), from the errno of the
    // step that failed.
    static CaptureError cannotCreateDirectory(const QString& path, int errorNumber);
    static CaptureError writeFailed(const QString& reason) { return {Kind::writeFailed, reason}; }
    static CaptureError captureFailed(const QString& reason) { return {Kind::captureFailed, reason}; }
    static CaptureError regionNotSet() { return {Kind::regionNotSet, {}}; }
    // With a sentence of its own where the case is known (refused when asked, a refusal on record).
    static CaptureError permissionDenied(const QString& why = {}) { return {Kind::permissionDenied, why}; }
    static CaptureError invalidFolderName() { return {Kind::invalidFolderName, {}}; }
    static CaptureError displayNotFound() { return {Kind::displayNotFound, {}}; }
    static CaptureError regionOutOfBounds() { return {Kind::regionOutOfBounds, {}}; }
    static CaptureError copyFailed(const QString& reason) { return {Kind::copyFailed, reason}; }
    static CaptureError savingBehind() { return {Kind::savingBehind, {}}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& detail() const { return m_detail; }
    [[nodiscard]] const QString& why() const { return m_why; }
    [[nodiscard]] QString errorDescription() const;

    friend bool operator==(const CaptureError&, const CaptureError&) = default;

private:
    CaptureError(Kind kind, QString detail, QString why = {})
        : m_kind(kind)
        , m_detail(std::move(detail))
        , m_why(std::move(why)) {}

    Kind m_kind;
    QString m_detail;
    QString m_why;
};

// A short Korean description of an operating-system error number, for the details of errors above.
[[nodiscard]] QString systemErrorDescription(int errorNumber);

} // namespace glintfold
