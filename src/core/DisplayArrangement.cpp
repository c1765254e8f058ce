#include "DisplayArrangement.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace glintfold {

QList<int> DisplayArrangement::order(const QList<QRectF>& frames) {
    QList<int> indexes(frames.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) {
        const QRectF fa = frames[a].normalized(), fb = frames[b].normalized();
        if (fa.left() != fb.left())
            return fa.left() < fb.left();
        // Global space grows upward, so a larger maximum y is the higher top edge.
        return fa.bottom() > fb.bottom();
    });
    return indexes;
}

QList<QRectF> DisplayArrangement::tiles(const QList<QRectF>& frames, QSizeF fitting) {
    if (frames.isEmpty())
        return {};
    // A plain min/max union: QRectF::united would skip frames of zero size.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QRectF& raw : frames) {
        const QRectF frame = raw.normalized();
        minX = std::min(minX, frame.left());
        minY = std::min(minY, frame.top());
        maxX = std::max(maxX, frame.right());
        maxY = std::max(maxY, frame.bottom());
    }
    const QRectF united(minX, minY, maxX - minX, maxY - minY);
    if (!(united.width() > 0) || !(united.height() > 0))
        return {};

    const double f = std::min(fitting.width() / united.width(), fitting.height() / united.height());
    const double ox = (fitting.width() - united.width() * f) / 2;
    const double oy = (fitting.height() - united.height() * f) / 2;
    QList<QRectF> out;
    out.reserve(frames.size());
    for (const QRectF& raw : frames) {
        const QRectF frame = raw.normalized();
        // Flip the axis: the display whose top edge is highest is drawn at the top.
        out.append(QRectF(ox + f * (frame.left() - united.left()),
                          oy + f * (united.bottom() - frame.bottom()), f * frame.width(),
                          f * frame.height()));
    }
    return out;
}

} // namespace glintfold
