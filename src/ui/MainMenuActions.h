#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QWindow;

namespace glintfold {

class AppModel;

// The commands of the windows' main menu ("Glintfold", "편집", "창"). Select all and move to
// Trash serve text fields first: with a text field focused they act on its text; otherwise only in the
// library window, on the captures; anywhere else they do nothing.
class MainMenuActions : public QObject {
    Q_OBJECT

public:
    enum class Target { textField, library, nothing };

    struct Hooks {
        AppModel* model = nullptr; // the captures' select-all and move to Trash
        std::function<void()> showLibrary;
        std::function<void()> showSettings;
        std::function<QWindow*()> libraryWindow;
    };
    explicit MainMenuActions(Hooks hooks, QObject* parent = nullptr);

    // Where a select-all or move-to-Trash goes, from the focused object and the active window.
    [[nodiscard]] static Target targetFor(const QObject* focus, const QWindow* active,
                                          const QWindow* library);

    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void about();
    Q_INVOKABLE void openLibrary();
    Q_INVOKABLE void hideApplication();
    Q_INVOKABLE void quit();
    Q_INVOKABLE void selectAllItems();
    Q_INVOKABLE void trashSelection();
    // A focused text field's own undo, else the last trash put back.
    Q_INVOKABLE void undo();
    // Cut, copy and paste go to a focused text field (which normally takes them itself).
    Q_INVOKABLE void editCommand(const QString& command);
    Q_INVOKABLE void closeWindow();
    Q_INVOKABLE void minimizeWindow();

private:
    Hooks m_hooks;
};

} // namespace glintfold
