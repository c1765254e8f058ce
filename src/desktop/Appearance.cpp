/*
 * Turns the desktop's color-scheme setting into the application's palette, and picks the
 * application's font family. The one-off Read reply and the later SettingChanged signals both end
 * in take(), which stores the value and emits schemeChanged only when it differs from the stored
 * one. PaletteFollower swaps the palette on that signal alone and never asks scheme() when it
 * starts, so it must be connected before the event loop delivers the Read reply.
 */
#include "Appearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFontDatabase>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

const QString appearanceNamespace = u"org.freedesktop.appearance"_s;
const QString colorSchemeKey = u"color-scheme"_s;

// Read answers a variant inside a variant (the value, as the portal's v1 signature wraps it); take
// off as many layers as there are.
QVariant unwrapped(QVariant value) {
    // Read's answer of 1 arrives as a variant in a variant and takes two passes, SettingChanged's
    // takes one. The exact type test stops the loop at the plain number, and the depth limit ends
    // it on deeper nesting.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                        value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

Appearance::Appearance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    // Taken as the whole message: a slot with a QDBusVariant parameter fails to connect in Qt 6.4
    // until something else has registered that type.
    if (!m_bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                       SLOT(settingChanged(QDBusMessage))))
        qWarning("Glintfold: 데스크톱의 밝은 모드·어두운 모드 설정을 따를 수 없습니다 (%s).",
                 qPrintable(m_bus.lastError().message()));
    // Asked after subscribing, so that a change made between the two steps still arrives as a
    // signal.
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    read << appearanceNamespace << colorSchemeKey;
    // A child of this object, which is also the connection's context: no reply reaches a destroyed
    // Appearance.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // No portal, or one without the key (an older desktop): the light default stays.
        if (!done->isError())
            take(done->reply().arguments().value(0));
    });
}

void Appearance::settingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    // The signal tells of other settings too. The size is tested first, which keeps the three
    // indexes in range.
    if (arguments.size() == 3 && arguments[0].toString() == appearanceNamespace &&
        arguments[1].toString() == colorSchemeKey)
        take(arguments[2]);
}

void Appearance::take(const QVariant& value) {
    bool ok = false;
    // A reply without arguments gives an invalid variant here; ok is then false and the scheme
    // becomes noPreference. So does a 3, being above light's 2.
    const uint raw = unwrapped(value).toUInt(&ok);
    // Values the portal may add later read as no preference.
    const Scheme scheme = ok && raw <= uint(Scheme::light) ? Scheme(raw) : Scheme::noPreference;
    if (scheme == m_scheme)
        return;
    // Stored before the signal, so that a slot calling scheme() or isDark() sees the new value.
    m_scheme = scheme;
    Q_EMIT schemeChanged(scheme);
}

QPalette Appearance::darkPalette() {
    const QColor window(0x2b, 0x2b, 0x2d), base(0x1e, 0x1e, 0x20), text(0xec, 0xec, 0xee);
    const QColor button(0x3a, 0x3a, 0x3d), highlight(0x3d, 0x7a, 0xe5);
    // This constructor derives the roles not set below, such as the bevel shades, from the button
    // and window colours.
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lighter(110));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    palette.setColor(QPalette::Link, highlight.lighter(130));
    // Must follow the calls above: setColor without a group writes the disabled group as well, and
    // would undo these greys.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x6e, 0x6e, 0x73));
    return palette;
}

QPalette plainToolTips(QPalette palette) {
    // Read from the palette's current group but written to all groups, so disabled tooltips look
    // like enabled ones.
    palette.setColor(QPalette::ToolTipBase, palette.color(QPalette::Base));
    palette.setColor(QPalette::ToolTipText, palette.color(QPalette::WindowText));
    return palette;
}

// The palette in force at this moment is the one restored later, so a follower has to be made
// before any dark palette is set.
PaletteFollower::PaletteFollower(Appearance& appearance, QObject* parent)
    : QObject(parent)
    , m_original(plainToolTips(QGuiApplication::palette())) {
    QGuiApplication::setPalette(m_original);
    connect(&appearance, &Appearance::schemeChanged, this, [this](Appearance::Scheme scheme) {
        QGuiApplication::setPalette(scheme == Appearance::Scheme::dark ? Appearance::darkPalette()
                                                                       : m_original);
    });
}

std::optional<QString> uiFontFamily(const QStringList& installed) {
    // Noto Sans CJK KR and the Nanum faces draw Latin letters of their own, made to sit with Hangul.
    static const QStringList preferred{u"Noto Sans CJK KR"_s, u"NanumBarunGothic"_s, u"NanumGothic"_s,
                                       u"Noto Sans KR"_s};
    // The order of preference decides, not the installed order: with NanumGothic and Noto Sans CJK
    // KR both present, the latter wins.
    for (const QString& family : preferred)
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    return std::nullopt;
}

bool useUiFontFamily() {
    const std::optional<QString> family = uiFontFamily(QFontDatabase::families());
    if (!family)
        return false;
    // Starts from the current font, so that its size and weight stay and only the family list is
    // replaced.
    QFont font = QGuiApplication::font();
    font.setFamilies({*family});
    QGuiApplication::setFont(font);
    return true;
}

} // namespace glintfold
