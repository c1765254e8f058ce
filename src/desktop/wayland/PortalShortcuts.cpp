/*
 * Keeps a set of wanted hotkeys in step with the keys the desktop grants through its
 * GlobalShortcuts portal. Registering only records the wish and schedules work; a session is then
 * created, its existing shortcuts are listed, and a bind follows if they do not cover what is
 * wanted. Answers and change signals end in take(), which compares them with the known state and
 * emits the differences. If no session can be made or nothing gets bound, a fallback object takes
 * over. Requests are asynchronous, so callbacks read the wanted set as it is when they run.
 */
#include "PortalShortcuts.h"

#include "PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

const QString portal = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString interface = u"org.freedesktop.portal.GlobalShortcuts"_s;

// The inverse of numberOf() for 1 and 2 only: 1 gives "capture" and any other number gives
// "clipboard", so no third id may be registered without extending both.
QString idOf(std::uint32_t id) {
    return id == 1 ? PortalShortcuts::captureId : PortalShortcuts::clipboardId;
}

// Empty for an id that is not one of ours; callers skip such entries, as the desktop's lists and
// signals may name others.
std::optional<std::uint32_t> numberOf(const QString& id) {
    if (id == PortalShortcuts::captureId)
        return 1;
    if (id == PortalShortcuts::clipboardId)
        return 2;
    return std::nullopt;
}

QString descriptionOf(std::uint32_t id) {
    return id == 1 ? u"화면 캡처 (보관함에 쌓기)"_s : u"클립보드로 캡처"_s;
}

QList<PortalShortcut> shortcutsOf(const QVariant& value) {
    return qdbus_cast<QList<PortalShortcut>>(value);
}

} // namespace

// The order of the fields is the wire format: the string first, then the property map, as in
// (sa{sv}). The reading operator must take them in the same order.
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

// Any reply at all means the interface is there; the version itself is not looked at. Blocks for
// up to five seconds.
bool PortalShortcuts::available(QDBusConnection bus) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portal, portalPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    call << interface << u"version"_s;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

PortalShortcuts::PortalShortcuts(QDBusConnection bus, QObject* parent)
    : HotkeyBackend(parent)
    , m_bus(std::move(bus)) {
    // Both types must be registered before the first request: Qt cannot marshal the shortcut list
    // inside a QVariant otherwise.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    QDBusMessage call =
        QDBusMessage::createMethodCall(portal, portalPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    call << interface << u"version"_s;
    // m_bus from here on, since the parameter has been moved from. If the read fails the version
    // stays 0, and configure() then uses the desktop's own settings.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_version = reply.arguments().first().value<QDBusVariant>().variant().toUInt();
    // Subscribed before a session exists, so nothing sent right after its creation is missed.
    // QDBusConnection::connect takes slots by their string signature, so a changed parameter list
    // must be changed here too, or the connection fails at run time.
    m_bus.connect(portal, portalPath, interface, u"Activated"_s, this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(portal, portalPath, interface, u"Deactivated"_s, this,
                  SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // Taken as the whole message: Qt 6.4 will not match a slot whose parameter is a list of a
    // registered D-Bus structure.
    m_bus.connect(portal, portalPath, interface, u"ShortcutsChanged"_s, this,
                  SLOT(onShortcutsChanged(QDBusMessage)));
}

// Ends the session on the desktop's side; sent without waiting for a reply, so that a slow portal
// does not delay destruction.
PortalShortcuts::~PortalShortcuts() {
    if (!m_session.isEmpty())
        m_bus.call(QDBusMessage::createMethodCall(portal, m_session, u"org.freedesktop.portal.Session"_s,
                                                  u"Close"_s),
                   QDBus::NoBlock);
}

// The return value is provisional: true until the desktop has said otherwise, then its last
// answer. The wish is stored first, so the deferred work and the callbacks see it.
bool PortalShortcuts::registerHotkey(std::uint32_t id, const Hotkey& hotkey) {
    m_wanted.insert(id, hotkey);
    if (m_fallback)
        return m_fallback->registerHotkey(id, hotkey);
    // The contains() test matters because value() gives a default Hotkey for an unknown id, which
    // could equal the one passed in. With it, only a hotkey already asked for skips the new bind.
    if (m_bound.value(id) == hotkey && m_bound.contains(id))
        return m_registered.value(id, true);
    // Both shortcuts go to the portal in one bind, once the session exists.
    if (!m_bindPending) {
        m_bindPending = true;
        // Runs on the next turn of the event loop. Registering 1 and then 2 in one go starts a
        // single timer, and by the time it fires m_wanted holds both. The flag is cleared first,
        // so a later change can schedule again.
        QTimer::singleShot(0, this, [this] {
            m_bindPending = false;
            m_session.isEmpty() ? createSession() : bind();
        });
    }
    return m_registered.value(id, true); // the desktop's answer comes as registrationChanged
}

// m_bound keeps its entry, so registering the same hotkey again before another bind needs no new
// request and presses count again at once.
void PortalShortcuts::unregisterHotkey(std::uint32_t id) {
    // The portal keeps bound shortcuts for the session; without a wanted key, presses are ignored.
    m_wanted.remove(id);
}

std::optional<QString> PortalShortcuts::triggerDescription(std::uint32_t id) const {
    const QString text = m_triggers.value(id);
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// The trigger is only a preference; the key actually given comes back as trigger_description. The
// order follows the hash and is not fixed, so answers are matched by id.
QList<PortalShortcut> PortalShortcuts::wantedShortcuts() const {
    QList<PortalShortcut> shortcuts;
    for (auto it = m_wanted.cbegin(); it != m_wanted.cend(); ++it)
        shortcuts.append({idOf(it.key()),
                          {{u"description"_s, descriptionOf(it.key())},
                           {u"preferred_trigger"_s, it.value().shortcutTrigger()}}});
    return shortcuts;
}

// A hotkey registered while the session is being made needs no second session: the steps that
// follow read m_wanted afresh.
void PortalShortcuts::createSession() {
    if (m_creating)
        return;
    m_creating = true;
    QDBusMessage call = QDBusMessage::createMethodCall(portal, portalPath, interface, u"CreateSession"_s);
    // KDE Plasma 5.27 binds only the shortcuts named when the session is made (with their preferred
    // keys); for any others BindShortcuts sends the user to its settings and binds nothing. Other
    // desktops ignore an option they do not know.
    const QVariantMap options{{u"session_handle_token"_s, sessionToken},
                              {u"shortcuts"_s, QVariant::fromValue(wantedShortcuts())}};
    PortalRequest::start(m_bus, call, options, this,
                         [this](std::optional<uint> response, const QVariantMap& results, const QString&) {
                             m_creating = false;
                             const QString session = results.value(u"session_handle"_s).toString();
                             // An empty response also differs from 0, so a request that failed and
                             // one that was refused both end here.
                             if (response != 0u || session.isEmpty()) {
                                 // No global shortcuts here after all: say how to bind the keys instead.
                                 fallBack(DesktopBoundHotkeys::Reason::noShortcuts);
                                 return;
                             }
                             // Set once and kept until destruction. Until then the signal handlers
                             // have no session to match, and a deferred registration leads to
                             // createSession() instead of bind().
                             m_session = session;
                             listThenBind();
                         });
}

void PortalShortcuts::listThenBind() {
    QDBusMessage call = QDBusMessage::createMethodCall(portal, portalPath, interface, u"ListShortcuts"_s);
    call << QVariant::fromValue(QDBusObjectPath(m_session));
    PortalRequest::start(
        m_bus, call, {}, this,
        [this](std::optional<uint> response, const QVariantMap& results, const QString&) {
            // A failed listing counts as an empty one, which leads to a bind for whatever is
            // wanted.
            const QList<PortalShortcut> listed =
                response == 0u ? shortcutsOf(results.value(u"shortcuts"_s)) : QList<PortalShortcut>();
            QSet<std::uint32_t> held;
            for (const PortalShortcut& s : listed)
                if (const auto number = numberOf(s.id))
                    held.insert(*number);
            const QList<std::uint32_t> wanted = m_wanted.keys();
            // With 1 and 2 wanted and only "capture" listed, held is {1} and the test fails;
            // bind() then sends both, not just the missing one. all_of is true for an empty list,
            // hence the separate isEmpty() test.
            const bool all = std::all_of(wanted.cbegin(), wanted.cend(),
                                         [&](std::uint32_t id) { return held.contains(id); });
            // A bind on KDE opens its shortcut settings: only for what is missing.
            if (!all || wanted.isEmpty())
                return bind();
            // Recorded as if bound, so that registering the same hotkeys again does not start a
            // bind. The desktop's keys stand even where they differ from the preferred ones.
            m_bound = m_wanted;
            take(listed);
        });
}

// The fallback is complete before the first signal, so a slot that asks for the hint or the
// binding lines gets the new ones.
void PortalShortcuts::fallBack(DesktopBoundHotkeys::Reason reason) {
    m_fallback = std::make_unique<DesktopBoundHotkeys>(reason);
    for (auto it = m_wanted.cbegin(); it != m_wanted.cend(); ++it)
        m_fallback->registerHotkey(it.key(), it.value());
    // keys() returns a copy, so a slot that registers or unregisters during the signal does not
    // disturb the loop.
    for (std::uint32_t id : m_wanted.keys()) {
        m_registered.insert(id, false);
        Q_EMIT registrationChanged(id, false);
    }
    Q_EMIT triggersChanged();
}

void PortalShortcuts::bind() {
    // Noted before the answer, so the same hotkey registered while the request is under way does
    // not cause another bind.
    m_bound = m_wanted;
    QDBusMessage call = QDBusMessage::createMethodCall(portal, portalPath, interface, u"BindShortcuts"_s);
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(wantedShortcuts())
         << QString();
    PortalRequest::start(m_bus, call, {}, this,
                         [this](std::optional<uint> response, const QVariantMap& results, const QString&) {
                             // Refused, cancelled or failed: the empty list marks each wanted id
                             // as unregistered, but without switching to the fallback.
                             if (response != 0u)
                                 return take({});
                             const QList<PortalShortcut> bound = shortcutsOf(results.value(u"shortcuts"_s));
                             // The desktop said yes and bound none of them: no other program holds
                             // the keys; it binds nothing for us (the user may still, in its settings).
                             const bool none =
                                 std::none_of(bound.cbegin(), bound.cend(), [](const PortalShortcut& s) {
                                     return numberOf(s.id).has_value();
                                 });
                             if (none && !m_wanted.isEmpty())
                                 return fallBack(DesktopBoundHotkeys::Reason::nothingBound);
                             take(bound);
                         });
}

// Takes the list as the full state: a wanted id that is not in it counts as unregistered.
void PortalShortcuts::take(const QList<PortalShortcut>& shortcuts) {
    if (m_fallback && !shortcuts.isEmpty()) // bound after all, in the desktop's settings
        m_fallback.reset();
    QSet<std::uint32_t> present;
    bool triggersChanged = false;
    for (const auto& [id, properties] : shortcuts) {
        const auto number = numberOf(id);
        if (!number)
            continue;
        present.insert(*number);
        const QString trigger = properties.value(u"trigger_description"_s).toString();
        if (m_triggers.value(*number) != trigger) {
            m_triggers.insert(*number, trigger);
            triggersChanged = true;
        }
    }
    for (std::uint32_t id : m_wanted.keys()) {
        const bool registered = present.contains(id);
        // An unknown id is reported even when the answer equals the assumed true. If the first
        // list has id 1, registrationChanged(1, true) goes out; the same list again emits nothing.
        if (m_registered.value(id, true) != registered || !m_registered.contains(id)) {
            m_registered.insert(id, registered);
            Q_EMIT registrationChanged(id, registered);
        }
    }
    // The local flag hides the signal of the same name, so the signal is reached through this->.
    if (triggersChanged)
        Q_EMIT this->triggersChanged();
}

bool PortalShortcuts::canConfigure() const {
    return (m_version >= 2 && !m_session.isEmpty()) || DesktopBoundHotkeys::hasShortcutSettings();
}

QString PortalShortcuts::unavailableHint() const {
    return m_fallback ? m_fallback->unavailableHint() : QString();
}

QString PortalShortcuts::bindingLines() const {
    return m_fallback ? m_fallback->bindingLines() : QString();
}

// The portal's dialog needs both interface version 2 and a session to attach to. The call does not
// wait; changed keys come back through onShortcutsChanged().
void PortalShortcuts::configure() {
    if (m_version < 2 || m_session.isEmpty()) {
        DesktopBoundHotkeys::openShortcutSettings();
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(portal, portalPath, interface, u"ConfigureShortcuts"_s);
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QString() << QVariantMap();
    m_bus.call(call, QDBus::NoBlock);
}

void PortalShortcuts::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                  const QVariantMap&) {
    const auto number = numberOf(id);
    // The id alone is not enough: another session may use the same one. The m_wanted test is what
    // makes unregisterHotkey() take effect.
    if (session.path() != m_session || !number || !m_wanted.contains(*number))
        return;
    if (m_held.contains(id))
        return; // a repeat of a held key: one press is one capture
    m_held.insert(id);
    Q_EMIT pressed(*number);
}

void PortalShortcuts::onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                    const QVariantMap&) {
    // No test against m_wanted here: a hotkey unregistered while its key is down must still leave
    // m_held, or its next press after registering again would pass for a repeat.
    if (session.path() == m_session)
        m_held.remove(id);
}

void PortalShortcuts::onShortcutsChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The size is tested before the arguments are indexed, as the slot receives the raw message
    // and no signature has been matched for it.
    if (arguments.size() == 2 && arguments[0].value<QDBusObjectPath>().path() == m_session)
        take(shortcutsOf(arguments[1]));
}

} // namespace glintfold::wayland
