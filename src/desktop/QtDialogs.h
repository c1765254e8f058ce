#pragma once

#include "DesktopServices.h"

#include <QDBusConnection>
#include <QObject>

class QDialog;
class QWindow;

namespace glintfold {

// The model's dialogs. Folders and the PDF's destination are chosen in the desktop's own file
// chooser (org.freedesktop.portal.FileChooser) where one answers; otherwise, and for the folder name,
// in Qt Widgets dialogs (in Korean), opened without a nested event loop: the program keeps running
// while they are up, and the answer arrives through the completion.
class QtDialogs final : public QObject, public Dialogs {
    Q_OBJECT

public:
    explicit QtDialogs(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void askNewFolderName(const QString& suggested, Answer answer) override;
    void chooseFolder(const QString& start, Answer answer) override;
    void choosePdfDestination(const QString& folder, const QString& proposedName, Answer answer) override;
    void showAbout(const QString& text) override;

    // Qt's own texts ("Cancel", "Look in:", "File name:") in Korean, from the translations Qt
    // installs; false when they are not there.
    static bool installQtTranslations();

    // The window a portal dialog belongs to, as the portals name it: "x11:" and the window's id in
    // hex on X11, so the chooser opens over it and stays in front. Empty elsewhere: a Wayland handle
    // needs xdg-foreign, which Qt 6.4 does not expose.
    [[nodiscard]] static QString portalParentWindow(const QString& platform, const QWindow* window);

    // Opens a small dialog of ours (a name to type, the about box) over the window it was asked
    // from (none: where the desktop puts it), kept above that window, its buttons without symbols.
    static void showOver(QDialog* dialog, QWindow* over);

    // The same choices in Qt's own dialogs, where no portal file chooser answers.
    static void chooseFolderInQt(const QString& start, Answer answer);
    static void choosePdfDestinationInQt(const QString& folder, const QString& proposedName, Answer answer);

private:
    // Asks the portal; runs `fallback` when no file chooser answers (none, too old, failed).
    void askPortal(const QString& method, const QString& title, const QVariantMap& options,
                   uint minimumVersion, Answer answer, std::function<void()> fallback);

    QDBusConnection m_bus;
};

} // namespace glintfold
