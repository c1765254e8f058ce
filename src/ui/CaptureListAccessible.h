#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace glintfold {

// What a screen reader reads of the capture grid beyond what Qt Quick tells it. Qt 6.4 describes a
// view by the delegates it has made, a screenful or two: the grid of 40 captures said "list with 25
// items" and the items' places followed the order the delegates were made in. The grid is given an
// accessible object of its own (installed by describe()) that has a child for every capture of the
// model, the delegate where one is made and a stand-in that reads the model where none is.
//
// Qt 6.4's AT-SPI bridge forwards no change of the selected state; it does forward a Selection
// event, as the selected state of its object, which selectionChanged() sends.
class CaptureListAccessible : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // `view` is a GridView whose model has the roles "path" and "selected" and whose delegates
    // carry their `index`. Call it once the view is complete; a screen reader already reading the
    // window gets the new object at its next question.
    Q_INVOKABLE static void describe(QQuickItem* view);
    // The delegate `item` was selected or deselected.
    Q_INVOKABLE static void selectionChanged(QQuickItem* item);
};

} // namespace glintfold
