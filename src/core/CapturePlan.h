#pragma once

#include "CaptureError.h"
#include "Result.h"
#include "ScreenCapturing.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <optional>

namespace glintfold {

// One display as a capturer knows it: its number, its UUID, where it lies in the layout (points, y
// downward) and how many pixels it shows.
struct PlanDisplay {
    std::uint32_t id = 0;
    QString uuid;
    QRectF frame;
    QSize pixels;
};

// What one capture reads, whatever the window system: which display, the rectangle of that display's
// own pixels, and its pixels per point.
struct CapturePlan {
    int display = 0; // index into the displays given
    QRect pixels;
    double scale = 1;
    friend bool operator==(const CapturePlan&, const CapturePlan&) = default;

    // The display of the target: a region's by its number; a whole display by its UUID, else the one
    // under the pointer (where the window system tells), else the first. A named display that is not
    // attached is no error: the one under the pointer is meant.
    [[nodiscard]] static Result<CapturePlan, CaptureError>
    make(const QList<PlanDisplay>& displays, const CaptureTarget& target, std::optional<QPointF> pointer);
};

} // namespace glintfold
