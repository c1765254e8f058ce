#pragma once

#include <QAccessibleInterface>
#include <QRect>
#include <QRectF>

class QQuickItem;

// What the accessible objects of our own (CaptureListAccessible, PopupChoiceAccessible) share with
// the ones Qt Quick makes: where an item is on the screen, which object is its parent, and how one
// of ours takes the place of Qt's for an item.
namespace glintfold::QuickAccessible {

// `local` (in `item`'s coordinates) on the screen, in the windows' points.
[[nodiscard]] QRect onScreen(const QQuickItem* item, const QRectF& local);
// The accessible object that holds `item`, found as Qt Quick finds it: the nearest ancestor item
// that has one, or the window.
[[nodiscard]] QAccessibleInterface* parentOf(const QQuickItem* item);
// The item's attached Accessible.name or Accessible.description, as set in QML.
[[nodiscard]] QString attachedText(QQuickItem* item, const char* property);
// `ours` answers for its object from now on, in place of Qt Quick's own object, if one was asked
// for already: the cache answers for an object with what was registered for it.
void replace(QAccessibleInterface* ours);

} // namespace glintfold::QuickAccessible
