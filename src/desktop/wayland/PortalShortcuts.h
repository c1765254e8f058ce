#pragma once

#include "DesktopBoundHotkeys.h"
#include "DesktopServices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QSet>
#include <memory>

namespace glintfold::wayland {

// One shortcut as the portal passes it: (sa{sv}), its id and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut);

// Global hotkeys through org.freedesktop.portal.GlobalShortcuts (GNOME 48 and later, KDE Plasma 5.27
// and later): one session for the program's life, two shortcuts with stable ids ("capture",
// "clipboard"), the stored hotkeys as their preferred triggers. The desktop binds the final keys and
// may ask the user; its description of them is what the settings window shows. One activation is
// one press: repeats before the Deactivated signal are ignored.
class PortalShortcuts final : public HotkeyBackend {
    Q_OBJECT

public:
    explicit PortalShortcuts(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalShortcuts() override;

    // Whether the session's portal offers GlobalShortcuts at all.
    [[nodiscard]] static bool available(QDBusConnection bus = QDBusConnection::sessionBus());

    bool registerHotkey(std::uint32_t id, const Hotkey& hotkey) override;
    void unregisterHotkey(std::uint32_t id) override;
    [[nodiscard]] std::optional<QString> triggerDescription(std::uint32_t id) const override;
    // The portal's own dialog (version 2), else the desktop's shortcut settings where known (KDE).
    [[nodiscard]] bool canConfigure() const override;
    void configure() override;
    // Where the portal lists the interface but the desktop cannot make a session (xdg-desktop-portal
    // 1.16 on sway does so): the way to bind the keys in the desktop's settings instead.
    [[nodiscard]] QString unavailableHint() const override;
    [[nodiscard]] QString bindingLines() const override;

    static inline const QString captureId = QStringLiteral("capture");
    static inline const QString clipboardId = QStringLiteral("clipboard");
    // The same session token at every start: KDE Plasma names the shortcuts' home in its settings
    // (a kglobalaccel component) after the application and this token. A new token each start made
    // a new, empty component each time, whose keys the first one still held: F1 worked once.
    static inline const QString sessionToken = QStringLiteral("glintfold");

private Q_SLOTS:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                       const QVariantMap& options);
    void onShortcutsChanged(const QDBusMessage& message);

private:
    void createSession();
    // The shortcuts the desktop holds for the session already (those of an earlier start): where
    // they are all there, taken as they are; else bound.
    void listThenBind();
    void bind();
    [[nodiscard]] QList<PortalShortcut> wantedShortcuts() const;
    // Keys cannot be had through the portal: the hint for binding the command instead, and every
    // wanted key reported unregistered.
    void fallBack(DesktopBoundHotkeys::Reason reason);
    void take(const QList<PortalShortcut>& shortcuts);

    QDBusConnection m_bus;
    uint m_version = 0;
    QString m_session; // the session's object path, once made
    bool m_creating = false;
    bool m_bindPending = false;
    QHash<std::uint32_t, Hotkey> m_wanted;    // by id: 1 capture, 2 clipboard
    QHash<std::uint32_t, Hotkey> m_bound;     // what the last bind asked for
    QHash<std::uint32_t, QString> m_triggers; // the desktop's words for the keys it gave
    QHash<std::uint32_t, bool> m_registered;
    QSet<QString> m_held;                            // activated and not yet deactivated
    std::unique_ptr<DesktopBoundHotkeys> m_fallback; // while the portal gives no keys
};

} // namespace glintfold::wayland

Q_DECLARE_METATYPE(glintfold::wayland::PortalShortcut)
