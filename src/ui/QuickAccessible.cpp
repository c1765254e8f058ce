/*
 * Ties accessible objects made for Qt Quick items into Qt's accessibility tree, by mapping items
 * to the screen, finding the holder above them, reading their attached texts and swapping
 * registered objects.
 */
#include "QuickAccessible.h"

#include <QAccessible>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>

namespace glintfold::QuickAccessible {

QRect onScreen(const QQuickItem* item, const QRectF& local) {
    if (!item->window())
        return {};
    const QRectF scene = item->mapRectToScene(local);
    return {item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
}

QAccessibleInterface* parentOf(const QQuickItem* item) {
    const QQuickItem* top = item->window() ? item->window()->contentItem() : nullptr;
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        // The window's root item is passed over: the window itself stands for it.
        if (p == top)
            return QAccessible::queryAccessibleInterface(item->window());
        // Qt Quick makes objects only for items that are accessible (an Accessible set in QML).
        if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(p))
            return found;
    }
    return nullptr;
}

QString attachedText(QQuickItem* item, const char* property) {
    // The item's QML context supplies the imports through which "Accessible" resolves.
    return QQmlProperty(item, QStringLiteral("Accessible.") + QLatin1StringView(property), qmlContext(item))
        .read()
        .toString();
}

void replace(QAccessibleInterface* ours) {
    // Removed before ours is registered, since the cache maps an object to one interface.
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(ours->object()))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    QAccessible::registerAccessibleInterface(ours);
}

} // namespace glintfold::QuickAccessible
