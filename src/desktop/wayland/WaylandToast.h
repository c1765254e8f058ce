#pragma once

#include "DesktopServices.h"
#include "SandboxPortals.h"
#include "WaylandDisplays.h"

#include <QImage>
#include <QObject>
#include <QTimer>
#include <cstdint>

struct wl_surface;
struct zwlr_layer_surface_v1;

namespace glintfold::wayland {

// The toast as a layer-shell surface in the bottom-right corner of the first output (sway and other
// wlroots desktops), never taking input; elsewhere a desktop notification with the same content.
class WaylandToast final : public QObject, public ToastPresenting {
    Q_OBJECT
public:
    // `sandboxed`: inside a Flatpak sandbox, where notifications go through the portal.
    explicit WaylandToast(MainThreadDisplay* display, QObject* parent = nullptr,
                          bool sandboxed = insideFlatpak());
    ~WaylandToast() override;
    void show(const QString& title, const QString& subtitle, const QImage& image, bool isError) override;

    // Layer-shell callbacks.
    void configured(std::uint32_t serial);
    void closed();
    [[nodiscard]] bool isShown() const { return m_surface != nullptr; }

private:
    void notify(const QString& title, const QString& subtitle, const QImage& image, bool isError);
    void present(double opacity);
    void dismiss();

    MainThreadDisplay* m_display;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layer = nullptr;
    QImage m_card; // rendered at the output's scale
    int m_scale = 1;
    bool m_configured = false;
    QTimer m_wait;
    QTimer m_fade;
    int m_fadeStep = 0;
    std::uint32_t m_notification = 0; // the desktop notification this one replaces
    bool m_sandboxed;
};

} // namespace glintfold::wayland
