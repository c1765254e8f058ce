#pragma once

#include "UiModule.h"

#include <QFuture>
#include <QImage>
#include <QQuickAsyncImageProvider>
#include <functional>
#include <optional>

namespace glintfold {

// "image://thumb/<maxPixel>/<stamp>/<path>": capture thumbnails through the shared thumbnail cache, which
// decodes off the main thread. An unreadable file ends in an error, so the view keeps its placeholder.
class ThumbnailProvider final : public QQuickAsyncImageProvider {
public:
    explicit ThumbnailProvider(ThumbnailSource source);
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

private:
    ThumbnailSource m_source;
};

} // namespace glintfold
