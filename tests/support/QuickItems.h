#pragma once

#include <QList>
#include <QQuickItem>
#include <QQuickWindow>

namespace glintfold::test {

// Items of a QML window by their object name, depth first through the visual tree (popups included:
// their content is parented to the window's overlay).
inline void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (!root)
        return;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem* child : root->childItems())
        collect(child, name, found);
}

inline QList<QQuickItem*> all(QQuickWindow* w, const QString& name) {
    QList<QQuickItem*> found;
    collect(w->contentItem()->parentItem() ? w->contentItem()->parentItem() : w->contentItem(), name, found);
    return found;
}

inline QQuickItem* one(QQuickWindow* w, const QString& name) {
    const QList<QQuickItem*> found = all(w, name);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace glintfold::test
