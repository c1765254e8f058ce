/*
 * Builds the program's Wayland desktop around one main-thread connection, which the toast and the
 * clipboard borrow. Nothing is constructed when that connection can't be made. The permission
 * object is told whether screen copies are used, the capturer works through that permission, and
 * the region selector takes its pictures from the capturer.
 */
#include "WaylandDesktop.h"

#include "DisplayIdentity.h"
#include "OwnWindows.h"
#include "PortalShortcuts.h"
#include "SwayTiling.h"
#include "ViewRules.h"
#include "WaylandDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

std::unique_ptr<WaylandDesktop> WaylandDesktop::open() {
    auto display = MainThreadDisplay::connect();
    if (!display)
        return nullptr;
    // Comes before the constructor, which already asks whether the shortcuts portal is available.
    PortalPermission::registerApplication();
    return std::unique_ptr<WaylandDesktop>(new WaylandDesktop(std::move(display)));
}

// Members are made in the header's order, m_display first, and destroyed in reverse. So the
// references and raw pointers handed on here outlive their users; reordering the fields would
// break that.
WaylandDesktop::WaylandDesktop(std::unique_ptr<MainThreadDisplay> display)
    : m_display(std::move(display))
    , m_permission(usesScreenCopy(m_display->display()))
    , m_capturer(m_permission)
    , m_hotkeys(PortalShortcuts::available()
                    ? std::unique_ptr<HotkeyBackend>(std::make_unique<PortalShortcuts>())
                    : std::make_unique<DesktopBoundHotkeys>())
    , m_regionSelector(
          [] {
              QList<RegionSelector::Screen> screens;
              for (QScreen* s : QGuiApplication::screens())
                  screens.append({DisplayIdentity::number(u"output:"_s + s->name()), s->geometry(), s, {}});
              return screens;
          },
          [this](const QList<RegionSelector::Screen>& screens) {
              // Pictures are matched by position: grabScreens returns one entry per name, a null
              // image where it got none.
              QStringList names;
              for (const RegionSelector::Screen& screen : screens)
                  names.append(screen.screen->name());
              return m_capturer.grabScreens(names);
          })
    , m_toast(m_display.get())
    , m_clipboard(m_display.get()) {
    m_capturer.setOwnWindows([](bool hide) {
        // Asked once per capture, and only when a window of ours is on screen.
        std::optional<QSet<QString>> tiled;
        return OwnWindows::setHidden(hide, [&tiled](const QWindow& w) {
            // The first window asked about triggers the query, and its answer serves the rest of
            // this call. The next call starts empty and asks again.
            if (!tiled)
                tiled = SwayTiling::tiledTitles(QCoreApplication::applicationPid());
            return tiled->contains(w.title());
        });
    });
    m_capturer.setAsking([this] {
        // The capturer uses this callback in work on its capture thread. Going through
        // invokeMethod with this object as context shows the toast in this object's thread.
        QMetaObject::invokeMethod(this, [this] {
            const auto text = ViewRules::askingToast();
            m_toast.show(text.title, text.subtitle, QImage(), false);
        });
    });
    connect(&m_displays, &QtScreenDisplays::changed, this, &PlatformDesktop::displaysChanged);
}

bool WaylandDesktop::tilesWindows() const {
    return SwayTiling::available();
}

} // namespace glintfold::wayland
