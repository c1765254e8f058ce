#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace glintfold {

// What a screen reader is told of a pop-up choice (PopupChoice) beyond what Qt Quick tells: Qt 6.4
// gives a combo box no action, so a reader or a switch device could not open one but by its keys.
// The box gets an accessible object of its own (installed by describe()): a combo box named and
// described as in QML, expanded while its list is open, with the actions "Press" (opens the list)
// and "SetFocus".
class PopupChoiceAccessible : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // `box` is a ComboBox; call it once the box is complete.
    Q_INVOKABLE static void describe(QQuickItem* box);
};

} // namespace glintfold
