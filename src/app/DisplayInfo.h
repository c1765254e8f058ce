#pragma once

#include "DesktopServices.h"

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>

namespace glintfold {

// "1512 × 982": a size cut toward zero to whole points, as the menus, toasts and overlays show it.
[[nodiscard]] QString sizeInPoints(double width, double height);

// One attached display as the user sees it: a persistent UUID, its name, where it sits on the desktop
// (global space, points, y upward), whether it is the primary, and its number from left to right.
struct DisplayInfo {
    QString uuid;
    QString name;
    QRectF frame;
    bool isMain = false;
    int number = 0;

    [[nodiscard]] const QString& id() const { return uuid; }
    // "1512 × 982": the frame's size cut to whole points.
    [[nodiscard]] QString sizeText() const;

    // The attached displays, numbered and in arrangement order; screens without an id or a UUID are
    // left out.
    [[nodiscard]] static QList<DisplayInfo> current(const DisplaySource& source);
    // The displays in arrangement order (left to right, the higher first on ties), numbered from 1.
    [[nodiscard]] static QList<DisplayInfo> numbered(const QList<DisplayInfo>& displays);

    friend bool operator==(const DisplayInfo& a, const DisplayInfo& b) {
        return a.uuid == b.uuid && a.name == b.name && a.isMain == b.isMain && a.number == b.number &&
               a.frame.x() == b.frame.x() && a.frame.y() == b.frame.y() &&
               a.frame.width() == b.frame.width() && a.frame.height() == b.frame.height();
    }
};

} // namespace glintfold

Q_DECLARE_METATYPE(glintfold::DisplayInfo)
