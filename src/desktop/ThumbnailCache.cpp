#include "ThumbnailCache.h"

#include "PngThumbnail.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent>

namespace glintfold {

ThumbnailCache::ThumbnailCache(int threads) {
    m_pool.setMaxThreadCount(std::max(1, threads));
}

ThumbnailCache& ThumbnailCache::shared() {
    static ThumbnailCache cache;
    return cache;
}

QFuture<QImage> ThumbnailCache::image(const QString& path, int maxPixel) {
    return QtConcurrent::run(&m_pool, [this, path, maxPixel](QPromise<QImage>& promise) {
        if (promise.isCanceled())
            return;
        const QFileInfo info(path);
        const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
        const QString key = path + u'|' + QString::number(modified) + u'|' + QString::number(maxPixel);
        {
            QMutexLocker lock(&m_mutex);
            if (const QImage* cached = m_cache.object(key)) {
                promise.addResult(*cached);
                return;
            }
        }
        QImage thumbnail = make(path, maxPixel);
        if (!thumbnail.isNull()) {
            QMutexLocker lock(&m_mutex);
            m_cache.insert(key, new QImage(thumbnail));
        }
        promise.addResult(std::move(thumbnail));
    });
}

QImage ThumbnailCache::make(const QString& path, int maxPixel) {
    ++m_decodes;
    if (maxPixel <= 0)
        return {};
    // The file is read once: screen captures take the fast path that never builds the full-size
    // image, everything else goes to Qt's reader from the same bytes.
    QFile file(path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    const bool small = file.open(QIODevice::ReadOnly) && file.size() <= maxFastPathBytes;
    if (small) {
        bytes = file.readAll();
        if (std::optional<QImage> thumbnail = PngThumbnail::decode(bytes, maxPixel, maxSourcePixels))
            return *std::move(thumbnail);
        buffer.open(QIODevice::ReadOnly);
    }
    QImageReader reader;
    if (small)
        reader.setDevice(&buffer);
    else
        reader.setFileName(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxSourcePixels)
        return {};
    // JPEG decodes straight to a fraction of its size, so the reader scales it. Other formats are
    // read whole and scaled here: faster than the reader's own scaled read (a slow path for PNG).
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
