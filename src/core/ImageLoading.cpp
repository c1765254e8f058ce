#include "ImageLoading.h"

#include <QImageReader>
#include <mutex>

namespace glintfold::ImageLoading {

QImage read(QImageReader& reader, qint64 maxPixels) {
    // Qt's own limit, process-wide, is lifted to what our bound allows (at 8 bytes a pixel, the
    // widest format a reader makes); every read of ours checks the size first.
    static std::once_flag lifted;
    std::call_once(lifted, [] {
        QImageReader::setAllocationLimit(int(
            std::max<qint64>(QImageReader::allocationLimit(), ImageLoading::maxPixels * 8 / (1024 * 1024))));
    });
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    return reader.read();
}

QImage read(const QString& path, qint64 maxPixels) {
    QImageReader reader(path);
    return read(reader, maxPixels);
}

} // namespace glintfold::ImageLoading
