#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QPalette>
#include <QStringList>
#include <optional>

namespace glintfold {

// The desktop's light or dark preference, as the Settings portal publishes it
// (org.freedesktop.appearance color-scheme), followed while the program runs. Qt 6.4 reads no such
// preference on Linux, so the windows would stay light on a dark desktop.
class Appearance final : public QObject {
    Q_OBJECT

public:
    // The portal's own values.
    enum class Scheme : uint { noPreference = 0, dark = 1, light = 2 };
    Q_ENUM(Scheme)

    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

    // Asks without waiting; the answer comes as schemeChanged.
    explicit Appearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    [[nodiscard]] Scheme scheme() const { return m_scheme; }
    [[nodiscard]] bool isDark() const { return m_scheme == Scheme::dark; }

    // The program's dark palette: the window, card and text roles the views draw with.
    [[nodiscard]] static QPalette darkPalette();

Q_SIGNALS:
    void schemeChanged(glintfold::Appearance::Scheme scheme);

private Q_SLOTS:
    void settingChanged(const QDBusMessage& message);

private:
    void take(const QVariant& value);

    QDBusConnection m_bus;
    Scheme m_scheme = Scheme::noPreference;
};

// One type family for Hangul and Latin alike: the desktop's default sans face often has no Hangul,
// so every Korean syllable would come from a fallback beside Latin letters of another design. The
// first installed family of these that covers both; none when none is installed.
[[nodiscard]] std::optional<QString> uiFontFamily(const QStringList& installed);
// Makes that family the application's, at the size the desktop set; false when none is installed.
bool useUiFontFamily();

// The palette with tooltips in the windows' own colours (Qt's default light palette has them on
// yellow, unlike the tooltips drawn in the windows), so that every tooltip looks the same.
[[nodiscard]] QPalette plainToolTips(QPalette palette);

// Gives the application the dark palette while the desktop prefers dark, and the palette it
// started with (its tooltips plain) otherwise.
class PaletteFollower final : public QObject {
    Q_OBJECT

public:
    explicit PaletteFollower(Appearance& appearance, QObject* parent = nullptr);

private:
    QPalette m_original;
};

} // namespace glintfold
