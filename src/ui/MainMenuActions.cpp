/*
 * Carries out the commands of the main menu. Select all, trash and undo first ask targetFor()
 * where the focus is: a text input gets the matching key press, the library window leads to a call
 * on the model, and anywhere else nothing happens. The cut, copy and paste commands reach text
 * inputs only. What lies outside this class comes through the hooks, and a hook that is not set
 * turns its command into a no-op.
 */
#include "MainMenuActions.h"

#include "AppModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace glintfold {

namespace {

// Text inputs of Qt Quick (TextField, TextInput, TextEdit, TextArea) all take Qt::ImEnabled.
bool isTextInput(const QObject* object) {
    if (!object)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(const_cast<QObject*>(object), &query);
    // An object that doesn't answer the query leaves the value unset, which reads as false.
    return query.value(Qt::ImEnabled).toBool();
}

// Sent directly and handled before the call returns, so both events can live on the stack. `to`
// must not be null; callers make sure of it through isTextInput(), which is false for null.
void sendKey(QObject* to, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(to, &release);
}

} // namespace

MainMenuActions::MainMenuActions(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks)) {}

MainMenuActions::Target MainMenuActions::targetFor(const QObject* focus, const QWindow* active,
                                                   const QWindow* library) {
    // Tested before the window, so that in a text field inside the library the command edits the
    // text and leaves the captures alone.
    if (isTextInput(focus))
        return Target::textField;
    // Without the null test, no library window and no focused window would compare as equal and
    // give Target::library.
    if (library && active == library)
        return Target::library;
    return Target::nothing;
}

void MainMenuActions::openSettings() {
    if (m_hooks.showSettings)
        m_hooks.showSettings();
}

void MainMenuActions::openLibrary() {
    if (m_hooks.showLibrary)
        m_hooks.showLibrary();
}

void MainMenuActions::hideApplication() {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && !(w->flags() & Qt::WindowDoesNotAcceptFocus))
            w->hide();
}

void MainMenuActions::about() {
    if (m_hooks.model)
        m_hooks.model->showAbout();
}

void MainMenuActions::quit() {
    QCoreApplication::quit();
}

void MainMenuActions::selectAllItems() {
    QObject* focus = QGuiApplication::focusObject();
    switch (targetFor(focus, QGuiApplication::focusWindow(),
                      m_hooks.libraryWindow ? m_hooks.libraryWindow() : nullptr)) {
    case Target::textField:
        sendKey(focus, Qt::Key_A, Qt::ControlModifier); // the field's own select-all
        break;
    case Target::library:
        if (m_hooks.model)
            m_hooks.model->selectAll();
        break;
    case Target::nothing:
        break;
    }
}

void MainMenuActions::trashSelection() {
    QObject* focus = QGuiApplication::focusObject();
    switch (targetFor(focus, QGuiApplication::focusWindow(),
                      m_hooks.libraryWindow ? m_hooks.libraryWindow() : nullptr)) {
    case Target::textField:
        sendKey(focus, Qt::Key_Backspace, Qt::ShiftModifier | Qt::ControlModifier); // delete to line start
        break;
    case Target::library:
        if (m_hooks.model)
            m_hooks.model->trashSelected();
        break;
    case Target::nothing:
        break;
    }
}

void MainMenuActions::undo() {
    QObject* focus = QGuiApplication::focusObject();
    switch (targetFor(focus, QGuiApplication::focusWindow(),
                      m_hooks.libraryWindow ? m_hooks.libraryWindow() : nullptr)) {
    case Target::textField:
        sendKey(focus, Qt::Key_Z, Qt::ControlModifier);
        break;
    case Target::library:
        if (m_hooks.model)
            m_hooks.model->undoTrash();
        break;
    case Target::nothing:
        break;
    }
}

void MainMenuActions::editCommand(const QString& command) {
    QObject* focus = QGuiApplication::focusObject();
    if (!isTextInput(focus))
        return;
    // Any command other than "cut" and "copy" is taken as paste.
    const int key = command == QLatin1StringView("cut")    ? Qt::Key_X
                    : command == QLatin1StringView("copy") ? Qt::Key_C
                                                           : Qt::Key_V;
    sendKey(focus, key, Qt::ControlModifier);
}

void MainMenuActions::closeWindow() {
    // The focused window, whichever it is; with none focused nothing happens.
    if (QWindow* w = QGuiApplication::focusWindow())
        w->close();
}

void MainMenuActions::minimizeWindow() {
    if (QWindow* w = QGuiApplication::focusWindow())
        w->showMinimized();
}

} // namespace glintfold
