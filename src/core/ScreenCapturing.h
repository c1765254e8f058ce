#pragma once

#include "AppSettings.h"
#include "CaptureError.h"
#include "Result.h"

#include <QFuture>
#include <QImage>
#include <optional>
#include <variant>

namespace glintfold {

// A whole display: the one with this UUID, or the display under the pointer when none is named.
struct FullScreenTarget {
    std::optional<QString> display;
    friend bool operator==(const FullScreenTarget&, const FullScreenTarget&) = default;
};

// What one capture shows: a whole display or the preset region on its display.
using CaptureTarget = std::variant<FullScreenTarget, CaptureRegion>;

// Captured pixels at the display's full resolution, with the display's pixels per point.
struct CapturedImage {
    QImage image;
    double scale = 1;
};

using CaptureOutcome = Result<CapturedImage, CaptureError>;

// A source of screen pixels. Known failures are CaptureErrors (permissionDenied, displayNotFound,
// regionOutOfBounds, captureFailed); a future that ends in an exception or is cancelled counts as a
// failure of the source's own. The future may complete on any thread.
class ScreenCapturing {
public:
    virtual ~ScreenCapturing() = default;
    [[nodiscard]] virtual QFuture<CaptureOutcome> capture(const CaptureTarget& target) = 0;
};

} // namespace glintfold
