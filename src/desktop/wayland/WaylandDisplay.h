#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>

struct wl_display;
struct wl_registry;
struct wl_output;
struct wl_shm;
struct wl_seat;
struct wl_compositor;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_screencopy_manager_v1;
struct zwlr_layer_shell_v1;
struct zwlr_data_control_manager_v1;

namespace glintfold::wayland {

// One output as the compositor describes it.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::uint32_t global = 0;
    QString name; // the connector, e.g. "DP-1" or "HEADLESS-1"
    QString make;
    QString model;
    QRect logical; // in the layout's logical coordinates (points), y downward
    QSize mode;    // the current mode, in pixels
    int scale = 1;
    int transform = 0;
};

// A connection of our own to the Wayland compositor, with the globals this program uses. Like every
// libwayland object it belongs to the thread that made it: the capture thread keeps one for screen
// copies, the main thread another for the toast and the clipboard.
class WaylandDisplay {
public:
    // None when no compositor answers (no WAYLAND_DISPLAY, or it is gone).
    [[nodiscard]] static std::unique_ptr<WaylandDisplay> connect();
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    [[nodiscard]] wl_display* display() const { return m_display; }
    [[nodiscard]] wl_shm* shm() const { return m_shm; }
    [[nodiscard]] wl_compositor* compositor() const { return m_compositor; }
    [[nodiscard]] wl_seat* seat() const { return m_seat; }
    [[nodiscard]] zwlr_screencopy_manager_v1* screencopy() const { return m_screencopy; }
    [[nodiscard]] zwlr_layer_shell_v1* layerShell() const { return m_layerShell; }
    [[nodiscard]] zwlr_data_control_manager_v1* dataControl() const { return m_dataControl; }

    // The outputs in the compositor's order, described completely.
    [[nodiscard]] const QList<Output>& outputs() const { return m_outputs; }
    // Waits until the compositor has answered everything asked so far; false when it is gone.
    bool roundtrip();
    // Reads and handles events until `done` holds; false when the connection fails.
    template<typename Done> bool dispatchUntil(Done done);
    bool dispatchOnce();

    // The pixels of one output (its own, at its scale), or none with the reason. Needs screencopy.
    [[nodiscard]] std::optional<QImage> copyOutput(const Output& output, QString* error);

    // How a copy of an output with this wl_output transform is turned to show what the user sees.
    [[nodiscard]] static QTransform shownTransform(int transform);

    // Registry and output callbacks (C listeners call these).
    void addGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void removeGlobal(std::uint32_t name);
    Output* outputOf(const void* proxy);

private:
    WaylandDisplay() = default;
    void describe(Output& output);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_shm* m_shm = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_seat* m_seat = nullptr;
    zxdg_output_manager_v1* m_xdgOutputs = nullptr;
    zwlr_screencopy_manager_v1* m_screencopy = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    zwlr_data_control_manager_v1* m_dataControl = nullptr;
    QList<Output> m_outputs;

    // The shared-memory buffer of screen copies, kept for the next copy of the same size.
    struct Buffer;
    std::unique_ptr<Buffer> m_buffer;
};

template<typename Done> bool WaylandDisplay::dispatchUntil(Done done) {
    while (!done())
        if (!dispatchOnce())
            return false;
    return true;
}

} // namespace glintfold::wayland
