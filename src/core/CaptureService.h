#pragma once

#include "AppSettings.h"
#include "CaptureError.h"
#include "Result.h"
#include "ScreenCapturing.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QThread>
#include <functional>
#include <optional>

namespace glintfold {

// The capture pipeline behind both hotkeys: settings in, a numbered file (or the pixels) out.
//
// Requests run one at a time on the service's own thread; a request lets the next one run only while
// it waits for the screen source. So the save step (list, number, encode, write) of one request never
// interleaves with another's, and two requests in flight always get different numbers. Results come
// as futures: continue them with .then(context, …) to get back to the asking thread.
class CaptureService final : public QObject {
    Q_OBJECT

public:
    using FileResult = Result<QString, CaptureError>; // the new file's absolute path
    // Lists a folder's entry names; none when it cannot be read.
    using DirectoryLister = std::function<std::optional<QStringList>(const QString& folder)>;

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
    // Requests past their target check and not yet finished: each may hold a whole screen's pixels,
    // so more presses than this wait for a slot (in order) before the screen is taken.
    static constexpr int maxInFlight = 3;

    // Replaces how the save step lists the folder (tests use it to add a file right after the listing).
    void setDirectoryLister(DirectoryLister lister);

private:
    // Runs a request on the executor: the target first, then the request's own steps.
    template<typename R, typename Step>
    [[nodiscard]] QFuture<R> request(const AppSettings& settings, Step step);
    template<typename R, typename Continue>
    void shoot(const CaptureTarget& target, std::shared_ptr<QPromise<R>> promise, Continue onImage);
    [[nodiscard]] FileResult save(const CapturedImage& captured, const AppSettings& settings) const;
    // Runs the job now when a slot is free, else when one frees up; executor thread only.
    void admit(std::function<void()> job);
    template<typename R> void settle(const std::shared_ptr<QPromise<R>>& promise, R result);

    ScreenCapturing& m_capturer;
    QThread m_thread;
    QObject* m_executor; // lives on m_thread; every step of a request runs there
    DirectoryLister m_lister;
    int m_inFlight = 0;                     // executor thread only
    QList<std::function<void()>> m_waiting; // executor thread only
};

} // namespace glintfold
