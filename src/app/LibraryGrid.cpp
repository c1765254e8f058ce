/*
 * Keeps the thumbnail size and the area width, and recomputes the grid's geometry from both
 * whenever one changes. Size changes are also written to the preferences, from which the
 * constructor restores them.
 */
#include "LibraryGrid.h"

#include <algorithm>
#include <cmath>

namespace glintfold {

namespace {

double clamped(double size) {
    return std::clamp(size, ViewRules::minThumbnailSize, ViewRules::maxThumbnailSize);
}

} // namespace

LibraryGrid::LibraryGrid(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {
    bool ok = false;
    const double stored = preferences.value(thumbnailSizeKey).toDouble(&ok);
    // A missing or unusable stored value leaves the default size in place.
    if (ok && std::isfinite(stored))
        m_thumbnailSize = clamped(stored);
    layOut();
}

void LibraryGrid::setThumbnailSize(double size) {
    if (!std::isfinite(size))
        return;
    size = clamped(size);
    // Compared after clamping, so dragging on past a limit neither writes the preference nor
    // signals again.
    if (size == m_thumbnailSize)
        return;
    m_thumbnailSize = size;
    m_preferences.setValue(thumbnailSizeKey, size);
    Q_EMIT thumbnailSizeChanged();
    layOut();
}

void LibraryGrid::setAreaWidth(double width) {
    if (!std::isfinite(width) || width == m_areaWidth)
        return;
    m_areaWidth = std::max(0.0, width);
    layOut();
}

void LibraryGrid::layOut() {
    const ViewRules::GridGeometry next = ViewRules::gridGeometry(m_areaWidth, m_thumbnailSize);
    // An equal geometry is not announced, which spares the bound view a needless layout.
    if (next == m_geometry)
        return;
    m_geometry = next;
    Q_EMIT geometryChanged();
}

} // namespace glintfold
