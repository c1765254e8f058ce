#include "ThumbnailCache.h"

#include "FileWriting.h"
#include "PngThumbnail.h"

#include <QFile>
#include <QImageReader>
#include <QPromise>
#include <memory>

namespace glintfold {

ThumbnailCache::ThumbnailCache(int threads) {
    m_pool.setMaxThreadCount(std::max(1, threads));
}

ThumbnailCache& ThumbnailCache::shared() {
    static ThumbnailCache cache;
    return cache;
}

QString ThumbnailCache::key(const QString& path, int maxPixel) {
    return path + u'|' + FileWriting::fileStamp(path) + u'|' + QString::number(maxPixel);
}

QFuture<QImage> ThumbnailCache::image(const QString& path, int maxPixel, bool onScreen) {
    // A picture in the cache is answered at once: it must not wait in the pool behind the decoding
    // of pictures that were asked for earlier (a grid scrolled back to what it showed before).
    const QString known = key(path, maxPixel);
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage* cached = m_cache.object(known))
            return QtFuture::makeReadyFuture(*cached);
    }
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    m_pool.start(
        [this, promise, known, path, maxPixel] {
            if (!promise->isCanceled())
                promise->addResult(cachedOrMade(known, path, maxPixel));
            promise->finish();
        },
        onScreen ? 1 : 0);
    return future;
}

QImage ThumbnailCache::cachedOrMade(const QString& known, const QString& path, int maxPixel) {
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage* cached = m_cache.object(known)) // made meanwhile for another request
            return *cached;
    }
    QImage thumbnail = make(path, maxPixel);
    if (!thumbnail.isNull()) {
        QMutexLocker lock(&m_mutex);
        m_cache.insert(known, new QImage(thumbnail),
                       qsizetype(std::max<qint64>(1, thumbnail.sizeInBytes() / 1024)));
    }
    return thumbnail;
}

void ThumbnailCache::clear() {
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
}

qint64 ThumbnailCache::keptBytes() const {
    QMutexLocker lock(&m_mutex);
    return qint64(m_cache.totalCost()) * 1024;
}

QImage ThumbnailCache::make(const QString& path, int maxPixel) {
    ++m_decodes;
    if (maxPixel <= 0)
        return {};
    // Opened once, and only if it is a regular file. PNGs (every capture, and most other pictures)
    // stream through our own reader in bounded memory; anything else goes to Qt's reader.
    std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return {};
    char magic[8] = {};
    const bool png =
        file->read(magic, 8) == 8 && QByteArrayView(magic, 8) == QByteArrayView("\x89PNG\r\n\x1a\n", 8);
    if (png) {
        if (!file->seek(0))
            return {};
        return PngThumbnail::decode(*file, maxPixel, maxSourcePixels).value_or(QImage());
    }
    // Qt's reader gets the file through this descriptor; JPEG decodes straight to a fraction of its size.
    QFile device;
    if (!file->seek(0) ||
        !device.open(file->duplicateDescriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxSourcePixels)
        return {};
    if (reader.format() == "jpeg" && std::max(size.width(), size.height()) > maxPixel) {
        // The orientation may swap the sides; the limit applies to the larger one either way.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize scaled =
            (turned ? size.transposed() : size).scaled(maxPixel, maxPixel, Qt::KeepAspectRatio);
        reader.setScaledSize(turned ? scaled.transposed() : scaled);
        return reader.read();
    }
    const QImage image = reader.read();
    if (image.isNull() || std::max(image.width(), image.height()) <= maxPixel)
        return image;
    return image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace glintfold
