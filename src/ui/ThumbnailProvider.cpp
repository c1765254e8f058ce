/*
 * Turns an image address into an asynchronous response. requestImageResponse() parses the address
 * and starts the source's future; the response watches it, keeps the image and emits finished(),
 * after which Qt Quick asks for the texture or the error.
 */
#include "ThumbnailProvider.h"

#include <QFutureWatcher>
#include <QQuickTextureFactory>
#include <QUrl>

namespace glintfold {

namespace {

class Response final : public QQuickImageResponse {
public:
    explicit Response(QFuture<QImage> future) {
        QObject::connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
            // A cancelled future may hold no result, and result() must not be called then.
            m_image = m_watcher.future().isValid() && m_watcher.future().resultCount() > 0
                          ? m_watcher.result()
                          : QImage();
            Q_EMIT finished();
        });
        m_watcher.setFuture(std::move(future));
    }
    explicit Response(std::nullptr_t) {
        // Queued, so that the caller has the response in hand and can connect before it finishes.
        QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }

    QQuickTextureFactory* textureFactory() const override {
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override {
        return m_image.isNull() ? QStringLiteral("unreadable") : QString();
    }
    void cancel() override { m_watcher.cancel(); }

private:
    QFutureWatcher<QImage> m_watcher;
    QImage m_image;
};

} // namespace

ThumbnailProvider::ThumbnailProvider(ThumbnailSource source)
    : m_source(std::move(source)) {}

QQuickImageResponse* ThumbnailProvider::requestImageResponse(const QString& id, const QSize&) {
    // "MAXPIXEL/STAMP/PATH": the stamp only makes the address of a replaced file another one.
    const qsizetype slash = id.indexOf(u'/');
    const qsizetype second = slash < 0 ? -1 : id.indexOf(u'/', slash + 1);
    bool ok = false;
    const int maxPixel = id.left(slash).toInt(&ok);
    // All after the second slash is the path, further slashes included:
    // "640/a1/%2Ftmp%2Fa%20b.png" gives 640 and "/tmp/a b.png".
    const QString path = QUrl::fromPercentEncoding(id.mid(second + 1).toUtf8());
    if (slash < 0 || second < 0 || !ok || maxPixel <= 0 || path.isEmpty() || !m_source)
        return new Response(nullptr);
    return new Response(m_source(path, maxPixel, true));
}

} // namespace glintfold
