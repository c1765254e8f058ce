#pragma once

#include <QCache>
#include <QFuture>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <atomic>

namespace glintfold {

// Downscaled images of capture files, made off the main thread and kept, the most recent first, up to
// a number of bytes (a 640-pixel thumbnail of a 16:9 screen is 0.9 MB: about a hundred of them).
// The key holds the path, the file's stamp (FileWriting::fileStamp) and the requested size, so a file that
// changes or another size never gets a stale image. Failures are never stored: a later request tries again.
class ThumbnailCache {
public:
    // What the kept thumbnails may take, in KiB (the cache's unit of cost).
    static constexpr int capacityKiB = 96 * 1024;
    // Larger files are not decoded at all (decompression bombs).
    static constexpr qint64 maxSourcePixels = qint64(1) << 28;

    explicit ThumbnailCache(int threads = QThread::idealThreadCount());
    [[nodiscard]] static ThumbnailCache& shared();

    // A thumbnail whose larger side is at most maxPixel, orientation applied; a null image for a
    // missing, unreadable or oversized file. Cancelling the future before its turn comes saves the
    // decoding (a grid scrolled past its cells asks for pictures no one will see). Pictures on
    // screen are decoded before those asked for ahead (the rows a grid builds beyond its edges).
    [[nodiscard]] QFuture<QImage> image(const QString& path, int maxPixel, bool onScreen = true);

    [[nodiscard]] int decodeCount() const { return m_decodes; }
    // Lets go of every kept thumbnail (the windows that showed them are closed).
    void clear();
    [[nodiscard]] qint64 keptBytes() const;

private:
    // The path, the file's stamp and the size asked for.
    [[nodiscard]] static QString key(const QString& path, int maxPixel);
    // The picture under `known` (its key, made when it was asked for), from the cache or decoded.
    [[nodiscard]] QImage cachedOrMade(const QString& known, const QString& path, int maxPixel);
    [[nodiscard]] QImage make(const QString& path, int maxPixel);

    mutable QMutex m_mutex;
    QCache<QString, QImage> m_cache{capacityKiB};
    QThreadPool m_pool;
    std::atomic<int> m_decodes{0};
};

} // namespace glintfold
