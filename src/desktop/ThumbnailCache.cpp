#include "ThumbnailCache.h"

#include "PngThumbnail.h"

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
    // Screen captures: the fast path that never builds the full-size image.
    if (QFile file(path); maxPixel > 0 && file.open(QIODevice::ReadOnly) && file.size() <= maxFastPathBytes) {
        const QByteArray bytes = file.readAll();
        if (std::optional<QImage> thumbnail = PngThumbnail::decode(bytes, maxPixel, maxSourcePixels))
            return *std::move(thumbnail);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxSourcePixels || maxPixel <= 0)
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
