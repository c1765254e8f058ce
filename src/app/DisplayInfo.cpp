/*
 * Turns the platform's screen list into the displays shown to the user: current() filters the
 * screens, then numbered() orders and numbers them.
 */
#include "DisplayInfo.h"

#include "DisplayArrangement.h"
#include "RegionGeometry.h"

using namespace Qt::StringLiterals;

namespace glintfold {

QString sizeInPoints(double width, double height) {
    // The cast drops the fraction, so 1512.9 becomes 1512 and not 1513.
    return QString::number(qint64(width)) + u" × "_s + QString::number(qint64(height));
}

QString DisplayInfo::sizeText() const {
    return sizeInPoints(frame.width(), frame.height());
}

QList<DisplayInfo> DisplayInfo::current(const DisplaySource& source) {
    QList<DisplayInfo> displays;
    const QList<ScreenDescription> screens = source.screens();
    for (qsizetype p = 0; p < screens.size(); ++p) {
        const ScreenDescription& s = screens[p];
        // If the primary is skipped here, no display is marked as main.
        if (!s.number || !s.uuid)
            continue;
        // The primary is the first of the platform's list, counted before any screen is skipped.
        displays.append(DisplayInfo{*s.uuid, s.name, s.frame, p == 0, 0});
    }
    return numbered(displays);
}

QList<DisplayInfo> DisplayInfo::numbered(const QList<DisplayInfo>& displays) {
    QList<QRectF> frames;
    for (const DisplayInfo& d : displays)
        frames.append(d.frame);
    QList<DisplayInfo> ordered;
    int number = 0;
    // Each index points into the given list, so the order of frames must match displays.
    for (int index : DisplayArrangement::order(frames)) {
        ordered.append(displays[index]);
        ordered.last().number = ++number;
    }
    return ordered;
}

} // namespace glintfold
