#pragma once

#include "Autostart.h"
#include "Preferences.h"
#include "Result.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

// Inside a Flatpak sandbox the host's trash, autostart folder, file manager and notification
// service are out of reach (or reached only as the sandbox's own copies, which the desktop never
// reads); the desktop portals do those things on the program's behalf.
namespace glintfold {

// Flatpak writes /.flatpak-info into every sandbox it starts.
[[nodiscard]] bool insideFlatpak(const QString& infoFile = QStringLiteral("/.flatpak-info"));

// org.freedesktop.portal.Trash.TrashFile: the portal moves the file that the descriptor names.
[[nodiscard]] Result<Done, QString> trashThroughPortal(QDBusConnection bus, const QString& path);

// org.freedesktop.portal.OpenURI.OpenDirectory: the desktop's file manager shows the file in its
// folder. `unanswered` runs when the portal cannot do it (an old portal without the method, no
// portal), so that the caller can open the folder another way.
void revealThroughPortal(QDBusConnection bus, const QString& path, std::function<void()> unanswered);

// org.freedesktop.portal.Notification: one notification of ours at a time, each replacing the last.
// The portal shows plain text (no markup), and the picture goes as PNG bytes.
void notifyThroughPortal(QDBusConnection bus, const QString& title, const QString& body, const QImage& image,
                         bool isError);

// "로그인할 때 시작" through org.freedesktop.portal.Background.RequestBackground: the desktop
// writes (or removes) the host's autostart entry, maybe after asking the user. The portal cannot be
// asked what it holds, so its last answer is kept in the preferences.
class BackgroundPortalLoginStart final : public LoginStart {
public:
    static inline const QString recordKey = QStringLiteral("sandbox/startAtLogin");

    BackgroundPortalLoginStart(QDBusConnection bus, Preferences& preferences);
    [[nodiscard]] bool isEnabled() const override;
    void change(bool on, Done done) override;

private:
    QDBusConnection m_bus;
    Preferences& m_preferences;
    QObject m_requests; // the answers' context: none arrives after this is gone
};

} // namespace glintfold
