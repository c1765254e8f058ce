/*
 * Works out which display a capture reads and which of its pixels. The target picks the display,
 * the display's sizes give the scale, and the wanted rectangle is checked in points before it is
 * turned into pixels.
 */
#include "CapturePlan.h"

#include "RegionGeometry.h"

namespace glintfold {

Result<CapturePlan, CaptureError> CapturePlan::make(const QList<PlanDisplay>& displays,
                                                    const CaptureTarget& target,
                                                    std::optional<QPointF> pointer) {
    const auto find = [&displays](auto&& matches) {
        for (int i = 0; i < displays.size(); ++i)
            if (matches(displays[i]))
                return i;
        return -1;
    };
    int index = -1;
    QRectF wanted;
    if (const auto* region = std::get_if<CaptureRegion>(&target)) {
        // A region has no fallback to another display: its rectangle was chosen on this one and
        // would cut out something else there.
        index = find([region](const PlanDisplay& d) { return d.id == region->displayID; });
        wanted = region->rect;
    } else {
        const auto& named = std::get<FullScreenTarget>(target).display;
        if (named)
            index = find([named](const PlanDisplay& d) { return d.uuid == *named; });
        if (index < 0 && pointer)
            index = find([pointer](const PlanDisplay& d) { return d.frame.contains(*pointer); });
        if (index < 0 && !displays.isEmpty())
            index = 0;
    }
    if (index < 0)
        return CaptureError::displayNotFound();
    const PlanDisplay& d = displays[index];
    // A zero width would be divided by below.
    if (d.frame.width() <= 0 || d.pixels.isEmpty())
        return CaptureError::displayNotFound();
    // A display 1920 points wide with 3840 pixels has a scale of 2.
    const double scale = d.pixels.width() / d.frame.width();
    const QRectF bounds(QPointF(), d.frame.size());
    // A full-screen target leaves `wanted` null, which stands for the whole display. The bounds
    // start at (0, 0), so a region is measured from its display's own corner, not from the
    // layout's.
    const auto crop = RegionGeometry::validated(wanted.isNull() ? bounds : wanted, bounds);
    if (!crop)
        return CaptureError::regionOutOfBounds();
    // Never past the display's own pixels, whatever the rounding.
    const QRect pixels = RegionGeometry::pixelRect(*crop, scale).intersected(QRect(QPoint(), d.pixels));
    return CapturePlan{index, pixels, scale};
}

} // namespace glintfold
