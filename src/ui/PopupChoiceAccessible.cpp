/*
 * Gives a combo box an accessible object that a reader can question and act through. describe()
 * builds that object and passes it to QuickAccessible::replace(), which registers it for the box.
 * Queries then arrive through the overridden methods, which read the box and its popup afresh at
 * each call, so no copy of the text or the open state can go stale. Actions reach the same object
 * through interface_cast().
 */
#include "PopupChoiceAccessible.h"

#include "QuickAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

namespace glintfold {

namespace {

class ChoiceAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit ChoiceAccessible(QQuickItem* box)
        : QAccessibleObject(box) {}

    // The cast holds because the constructor accepts a QQuickItem only.
    [[nodiscard]] QQuickItem* box() const { return static_cast<QQuickItem*>(object()); }
    [[nodiscard]] QObject* popup() const { return box()->property("popup").value<QObject*>(); }

    [[nodiscard]] QWindow* window() const override { return box()->window(); }
    [[nodiscard]] QAccessibleInterface* parent() const override { return QuickAccessible::parentOf(box()); }
    // The box is a leaf here: a null child, a count of 0 and an index of -1 must agree, or a
    // reader walking the tree gets lost.
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return QuickAccessible::attachedText(box(), "name");
        case QAccessible::Description:
            return QuickAccessible::attachedText(box(), "description");
        case QAccessible::Value:
            return box()->property("displayText").toString();
        default:
            return {};
        }
    }
    [[nodiscard]] QRect rect() const override {
        return QuickAccessible::onScreen(box(), {0, 0, box()->width(), box()->height()});
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ComboBox; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.focused = box()->hasActiveFocus();
        state.disabled = !box()->isEnabled();
        state.invisible = !box()->isVisible();
        state.expandable = true;
        // A box without a popup counts as closed. Exactly one of expanded and collapsed is set.
        const bool open = popup() && popup()->property("opened").toBool();
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }
    // The action interface is the second base class, so its address differs from that of the
    // first: the cast must come before the pointer turns into void*.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override {
        return {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()};
    }
    void doAction(const QString& action) override {
        // A disabled box ignores both actions, focus included.
        if (!box()->isEnabled())
            return;
        if (action == QAccessibleActionInterface::pressAction()) {
            box()->forceActiveFocus(Qt::OtherFocusReason); // the list's keys go through the box
            // The popup is known only as a QObject, so its open() is called by name.
            if (QObject* list = popup())
                QMetaObject::invokeMethod(list, "open");
        } else if (action == QAccessibleActionInterface::setFocusAction()) {
            box()->forceActiveFocus(Qt::OtherFocusReason);
        }
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString& action) const override {
        if (action == QAccessibleActionInterface::pressAction())
            return {QStringLiteral("Alt+Down")};
        return {};
    }
};

} // namespace

void PopupChoiceAccessible::describe(QQuickItem* box) {
    if (box)
        QuickAccessible::replace(new ChoiceAccessible(box));
}

} // namespace glintfold
