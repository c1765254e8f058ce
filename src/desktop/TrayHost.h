#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>
#include <optional>

namespace glintfold {

// Whether the desktop has a tray to show our status icon in, and the moment one turns up: a panel
// started after the program (a session that brings its panel up late, a panel restarted) must still
// get the icon.
//
// Two kinds of tray exist. A StatusNotifierItem host announces itself on the session bus through
// org.kde.StatusNotifierWatcher; Qt 6.4 looks at that only once per process, when the first tray icon
// is made, so no icon may be made before a host is there. An X11 tray (XEmbed) owns a selection,
// which is asked for every two seconds while no tray is known.
class TrayHost final : public QObject {
    Q_OBJECT

public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

    // How to ask the X server about its tray; empty on Wayland.
    struct XEmbed {
        std::function<bool()> present;
        std::function<std::optional<QColor>()> foreground;
        // The screen's pixels of a rectangle (our icon in the tray), for its panel's colour.
        std::function<QImage(const QRect&)> pixels;
    };

    explicit TrayHost(XEmbed xembed, QDBusConnection bus = QDBusConnection::sessionBus(),
                      QObject* parent = nullptr);

    [[nodiscard]] bool isPresent() const;
    // A StatusNotifierItem host is there: an icon made now is handed over by name and pixels, and
    // the host draws it.
    [[nodiscard]] bool hasStatusNotifierHost() const;
    // The X11 tray's colour for symbolic icons, where it publishes one.
    [[nodiscard]] std::optional<QColor> xembedForeground() const;
    // The colour of the X11 tray's panel behind our icon at `icon` (where Qt's geometry of the
    // icon says), for a tray that publishes no colours: most trays (trayer, stalonetray, openbox
    // setups) draw on a colour of their own, which the desktop's light or dark preference does
    // not tell.
    [[nodiscard]] std::optional<QColor> xembedBackground(const QRect& icon) const;
    // The colour of the panel in a picture of our icon on it: the median of its outermost ring of
    // pixels, where the icon draws nothing (its glyph keeps 3 of 22 points from the edge). None
    // for a picture too small to have a ring.
    [[nodiscard]] static std::optional<QColor> panelColour(const QImage& icon);

Q_SIGNALS:
    // A tray became present; emitted once per appearance.
    void appeared();

private Q_SLOTS:
    void check();

private:
    XEmbed m_xembed;
    QDBusConnection m_bus;
    QTimer m_poll;
    bool m_present = false;
};

} // namespace glintfold
