#include "CaptureService.h"

#include "CaptureNaming.h"
#include "FileWriting.h"
#include "ImageWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QScopeGuard>
#include <exception>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

std::optional<CaptureError> ensureFolder(const QString& path) {
    if (const int error = FileWriting::makeFolders(path))
        return CaptureError::cannotCreateDirectory(path, error);
    return std::nullopt;
}

// The source's outcome, with its own failures (exceptions, cancellation) turned into captureFailed.
CaptureOutcome outcomeOf(const QFuture<CaptureOutcome>& future) {
    try {
        // Rethrows what the source stored; Qt also reports such a future as cancelled, so this
        // comes first.
        QFuture<CaptureOutcome>(future).waitForFinished();
        // A cancelled future can finish without a result, and result() must not be called on such
        // a one.
        if (future.resultCount() == 0)
            return CaptureError::captureFailed(u"화면 캡처가 취소되었습니다."_s);
        return future.result();
    } catch (const std::exception& e) {
        return CaptureError::captureFailed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return CaptureError::captureFailed(u"알 수 없는 오류"_s);
    }
}

} // namespace

CaptureService::CaptureService(ScreenCapturing& capturer, QObject* parent)
    : QObject(parent)
    , m_capturer(capturer)
    , m_executor(new QObject)
    , m_encoder(new QObject)
    , m_writer(new QObject)
    , m_folderNames([](const QString& folder) -> std::optional<QStringList> {
        const auto entries = FileWriting::listDirectory(folder);
        if (!entries)
            return std::nullopt;
        QStringList names;
        names.reserve(entries->size());
        for (const auto& e : *entries)
            names.append(e.name);
        return names;
    })
    , m_fileWriter([](const QString& path, const QByteArray& bytes) {
        return FileWriting::writeNewFile(path, bytes);
    }) {
    const auto run = [](QThread& thread, QObject* worker, const QString& name) {
        thread.setObjectName(name);
        worker->moveToThread(&thread);
        thread.start();
    };
    run(m_thread, m_executor, u"CaptureService"_s);
    run(m_encodeThread, m_encoder, u"CaptureEncoder"_s);
    run(m_writeThread, m_writer, u"CaptureWriter"_s);
    // QThread::start only warns when the system gives no thread (a process limit): a request posted
    // to a thread that never ran would wait for good.
    m_started = m_thread.isRunning() && m_encodeThread.isRunning() && m_writeThread.isRunning();
}

CaptureService::~CaptureService() {
    // The workers go once no thread runs: the encoder tells the executor of each frame it is done with,
    // also after the executor's thread has stopped.
    const auto deleteWorkers = qScopeGuard([this] {
        delete m_executor;
        delete m_encoder;
        delete m_writer;
    });
    m_thread.quit();
    m_thread.wait();
    // Every picture taken is still saved: each stage quits only after what was queued before.
    for (const auto& stage : {std::pair{&m_encodeThread, m_encoder}, std::pair{&m_writeThread, m_writer}}) {
        QThread* const thread = stage.first;
        QMetaObject::invokeMethod(stage.second, [thread] { thread->quit(); });
        thread->wait();
    }
}

void CaptureService::setDirectoryLister(DirectoryLister lister) {
    m_folderNames.setLister(std::move(lister));
}

void CaptureService::setFileWriter(FileWriter writer) {
    m_fileWriter = std::move(writer);
}

// Every request admitted ends here, once: its slot goes to the next request waiting.
template<typename R> void CaptureService::settle(const std::shared_ptr<QPromise<R>>& promise, R result) {
    promise->addResult(std::move(result));
    promise->finish();
    release();
}

void CaptureService::release() {
    --m_inFlight;
    if (!m_waiting.isEmpty())
        admit(m_waiting.takeFirst());
}

void CaptureService::admit(std::function<void()> job) {
    if (m_inFlight >= maxInFlight) {
        m_waiting.append(std::move(job));
        return;
    }
    // Counted before the job runs, because a job can fail and settle within this very call.
    ++m_inFlight;
    job();
}

Result<CaptureTarget, CaptureError> CaptureService::target(const AppSettings& settings) {
    if (settings.mode == CaptureMode::region) {
        if (!settings.region)
            return CaptureError::regionNotSet();
        return CaptureTarget(*settings.region);
    }
    return CaptureTarget(FullScreenTarget{settings.fullScreenDisplay});
}

template<typename R, typename Continue>
void CaptureService::shoot(const CaptureTarget& target, std::shared_ptr<QPromise<R>> promise,
                           Continue onImage) {
    // Runs on the executor. The watcher lives there too, so the continuation is queued back onto the
    // executor and other requests may run while the source works.
    const QFuture<CaptureOutcome> source = m_capturer.capture(target);
    auto* watcher = new QFutureWatcher<CaptureOutcome>(m_executor);
    connect(watcher, &QFutureWatcherBase::finished, m_executor, [this, watcher, promise, onImage] {
        watcher->deleteLater();
        CaptureOutcome outcome = outcomeOf(watcher->future());
        if (!outcome.ok())
            settle<R>(promise, outcome.error());
        else
            onImage(std::move(outcome).value());
    });
    // Set only after the connection is made, so that a source that has already finished is not
    // missed.
    watcher->setFuture(source);
}

template<typename R, typename Step>
QFuture<R> CaptureService::request(const AppSettings& settings, Step step) {
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> future = promise->future();
    if (!m_started) {
        promise->addResult(CaptureError::captureFailed(
            u"작업할 스레드를 만들 수 없습니다. 프로세스 수 한도를 확인해 주세요."_s));
        promise->finish();
        return future;
    }
    QMetaObject::invokeMethod(m_executor, [this, settings, promise, step] {
        // regionNotSet before anything is touched: no folder, no screen source.
        const auto chosen = target(settings);
        if (!chosen) {
            promise->addResult(chosen.error());
            promise->finish();
            return;
        }
        // Refused at the press, before the screen is taken, so that the user hears of it at once.
        if constexpr (std::is_same_v<R, FileResult>) {
            if (m_backlogBytes.load() >= m_maxBacklogBytes.load()) {
                promise->addResult(CaptureError::savingBehind());
                promise->finish();
                return;
            }
        }
        admit([chosen, promise, step] { step(chosen.value(), promise); });
    });
    return future;
}

QFuture<CaptureService::FileResult> CaptureService::capture(const AppSettings& settings) {
    return request<FileResult>(settings, [this, settings](const CaptureTarget& target, auto promise) {
        if (auto failure = ensureFolder(settings.captureDirectoryPath()))
            return settle<FileResult>(promise, *failure);
        shoot<FileResult>(target, promise, [this, settings, promise](CapturedImage captured) {
            // The slot is the frame's until it is encoded (the grab's shared memory stays in use till
            // then); the disk never holds one.
            queueSave(std::move(captured), settings, promise);
        });
    });
}

QFuture<CaptureOutcome> CaptureService::captureImage(const AppSettings& settings) {
    return request<CaptureOutcome>(settings, [this](const CaptureTarget& target, auto promise) {
        shoot<CaptureOutcome>(target, promise, [this, promise](CapturedImage captured) {
            settle<CaptureOutcome>(promise, std::move(captured));
        });
    });
}

void CaptureService::queueSave(CapturedImage captured, const AppSettings& settings,
                               std::shared_ptr<QPromise<FileResult>> promise) {
    const qint64 raw = captured.image.sizeInBytes();
    m_backlogBytes += raw;
    QMetaObject::invokeMethod(
        m_encoder, [this, captured = std::move(captured), settings, promise, raw]() mutable {
            auto bytes = ImageWriter::encode(captured.image, settings.imageFormat, captured.scale * 72, 0.9);
            captured = {}; // the frame's memory goes back before the write waits for the disk
            QMetaObject::invokeMethod(m_executor, [this] { release(); });
            if (!bytes) {
                m_backlogBytes -= raw;
                promise->addResult(CaptureError::writeFailed(u"이미지를 인코딩하지 못했습니다."_s));
                promise->finish();
                return;
            }
            const qint64 encoded = bytes.value().size();
            m_backlogBytes += encoded - raw;
            QMetaObject::invokeMethod(m_writer,
                                      [this, bytes = std::move(bytes).value(), settings, promise, encoded] {
                                          promise->addResult(write(bytes, settings));
                                          m_backlogBytes -= encoded;
                                          promise->finish();
                                      });
        });
}

CaptureService::FileResult CaptureService::write(const QByteArray& bytes, const AppSettings& settings) {
    const QString folder = settings.captureDirectoryPath();
    const QString prefix = CaptureNaming::sanitizedPrefix(settings.filenamePrefix);
    // A folder that cannot be listed numbers from 1; the exclusive write below skips taken names.
    std::int64_t number = m_folderNames.nextIndex(folder, prefix).value_or(1);
    const QDir dir(folder);
    for (int attempt = 0; attempt < maxWriteAttempts; ++attempt, ++number) {
        const QString name = CaptureNaming::filename(prefix, number, settings.imageFormat);
        const QString path = dir.absoluteFilePath(name);
        const auto failure = m_fileWriter(path, bytes);
        if (!failure)
            return path;
        if (!failure->alreadyExists())
            return CaptureError::writeFailed(failure->description());
        m_folderNames.taken(name);
    }
    return CaptureError::writeFailed(u"사용할 수 있는 파일 이름을 찾지 못했습니다."_s);
}

} // namespace glintfold
