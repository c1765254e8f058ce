#pragma once

#include "Brand.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace glintfold {

// The fill of the shared buttons, decided here so that it is tested.
class ButtonRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The accent colour, the one the rest of the program uses too.
    Q_PROPERTY(QColor accent READ accent CONSTANT FINAL)

public:
    using QObject::QObject;
    [[nodiscard]] static QColor accent() { return accentColor(); }
    // Busy 1 (white on a pale fill was hard to read, and the button is at work on the user's
    // command); disabled 0.35; pressed 0.8; otherwise 1.
    Q_INVOKABLE static double primaryFillOpacity(bool enabled, bool pressed, bool busy = false);
    // Pressed 0.14 (even when disabled); hovered and enabled 0.08; otherwise 0.
    Q_INVOKABLE static double quietFillOpacity(bool enabled, bool pressed, bool hovering);
};

} // namespace glintfold
