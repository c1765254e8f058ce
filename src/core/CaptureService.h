#pragma once

#include "AppSettings.h"
#include "CaptureError.h"
#include "FileWriting.h"
#include "KnownFolder.h"
#include "Result.h"
#include "ScreenCapturing.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <optional>
#include <type_traits>

namespace glintfold {

// The capture pipeline behind both hotkeys: settings in, a numbered file (or the pixels) out.
//
// A press takes the screen at the press: requests ask the screen source on the service's own thread,
// which does nothing else, so a slow disk never decides which screen a later press gets. What was
// taken is encoded on a second thread and written on a third, each in the order the pictures came,
// so two requests always get different numbers and a file is never half there. Saving behind the
// presses is bounded by the bytes it holds; a press past that is refused with savingBehind, never
// dropped silently. Results come as futures: continue them with .then(context, …) to get back to the
// asking thread.
class CaptureService final : public QObject {
    Q_OBJECT

public:
    using FileResult = Result<QString, CaptureError>; // the new file's absolute path
    using DirectoryLister = KnownFolder::Lister;

    explicit CaptureService(ScreenCapturing& capturer, QObject* parent = nullptr);
    ~CaptureService() override;

    // Captures into the settings' capture folder, never overwriting a file.
    [[nodiscard]] QFuture<FileResult> capture(const AppSettings& settings);
    // Captures the pixels only; examines and writes nothing on disk.
    [[nodiscard]] QFuture<CaptureOutcome> captureImage(const AppSettings& settings);

    // The region, or the chosen display; regionNotSet in region mode without a region.
    [[nodiscard]] static Result<CaptureTarget, CaptureError> target(const AppSettings& settings);

    // The most names tried, one number after another, before giving up.
    static constexpr int maxWriteAttempts = 1000;
    // Requests past their target check whose screen is being taken or waits to be encoded: each holds a
    // whole screen's pixels (the X grab's shared memory, which has a segment for each), so more presses
    // than this wait for a slot (in order) before the screen is taken. A file waiting for the disk holds
    // no slot: it is bounded by maxBacklogBytes.
    static constexpr int maxInFlight = 3;

    // The most bytes (pictures taken and not yet encoded, files encoded and not yet written) the
    // saving may hold behind the presses: about 40 4K screens of text as files, several whole frames.
    static constexpr qint64 defaultMaxBacklogBytes = 256LL * 1024 * 1024;
    void setMaxBacklogBytes(qint64 bytes) { m_maxBacklogBytes = bytes; }

    // Replaces how the save step lists the folder (tests use it to count the listings or fail them);
    // before the first capture only.
    void setDirectoryLister(DirectoryLister lister);
    // Replaces how a new file is written (tests use it to make a slow disk).
    using FileWriter =
        std::function<std::optional<FileWriting::WriteFailure>(const QString& path, const QByteArray& bytes)>;
    void setFileWriter(FileWriter writer);

private:
    // Runs a request on the executor: the target first, then the request's own steps.
    template<typename R, typename Step>
    [[nodiscard]] QFuture<R> request(const AppSettings& settings, Step step);
    template<typename R, typename Continue>
    void shoot(const CaptureTarget& target, std::shared_ptr<QPromise<R>> promise, Continue onImage);
    // Hands a picture taken to the encoding and then the writing thread.
    void queueSave(CapturedImage captured, const AppSettings& settings,
                   std::shared_ptr<QPromise<FileResult>> promise);
    [[nodiscard]] FileResult write(const QByteArray& bytes, const AppSettings& settings);
    // Runs the job now when a slot is free, else when one frees up; executor thread only.
    void admit(std::function<void()> job);
    template<typename R> void settle(const std::shared_ptr<QPromise<R>>& promise, R result);
    // Frees a request's slot for the next one waiting; executor thread only.
    void release();

    ScreenCapturing& m_capturer;
    QThread m_thread;
    QObject* m_executor; // lives on m_thread; the requests' target checks and grabs run there
    QThread m_encodeThread;
    QObject* m_encoder; // lives on m_encodeThread
    QThread m_writeThread;
    QObject* m_writer;         // lives on m_writeThread; lists, numbers and writes
    KnownFolder m_folderNames; // the writer thread's
    FileWriter m_fileWriter;
    bool m_started = false; // every thread is running
    std::atomic<qint64> m_backlogBytes = 0;
    std::atomic<qint64> m_maxBacklogBytes = defaultMaxBacklogBytes;
    int m_inFlight = 0;                     // executor thread only
    QList<std::function<void()>> m_waiting; // executor thread only
};

} // namespace glintfold
