#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace glintfold {

// What the menus show beside their commands.
class MenuRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // An action's shortcut as the desktop writes it ("Ctrl+C"): a standard key (a number, as QML
    // hands StandardKey values over) or a sequence in text; empty for none.
    Q_INVOKABLE static QString shortcutText(const QVariant& shortcut);
};

} // namespace glintfold
