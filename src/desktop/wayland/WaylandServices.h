#pragma once

#include "CaptureError.h"
#include "DesktopServices.h"
#include "SandboxPortals.h"

#include <QHash>
#include <QMimeData>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <memory>

struct wl_surface;
struct wl_buffer;
struct zwlr_layer_surface_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;

// The model's desktop interfaces on Wayland, where they differ from X11.
namespace glintfold::wayland {

class WaylandDisplay;

// The displays as Qt's Wayland platform reports its screens (connector names, logical frames).
class QtScreenDisplays final : public QObject, public DisplaySource {
    Q_OBJECT
public:
    explicit QtScreenDisplays(QObject* parent = nullptr);
    [[nodiscard]] QList<ScreenDescription> screens() const override;
Q_SIGNALS:
    void changed();
};

// A connection of the main thread's own for the toast and the clipboard, its events read as they
// come.
class MainThreadDisplay final : public QObject {
    Q_OBJECT
public:
    // None without a compositor.
    [[nodiscard]] static std::unique_ptr<MainThreadDisplay> connect();
    ~MainThreadDisplay() override;
    [[nodiscard]] WaylandDisplay& display() { return *m_display; }
    // Sends what was asked (requests wait in a buffer until then).
    void flush();

Q_SIGNALS:
    // The compositor went away (the session ended): nothing more comes through this connection.
    void disconnected();

private:
    explicit MainThreadDisplay(std::unique_ptr<WaylandDisplay> display);
    std::unique_ptr<WaylandDisplay> m_display;
    QSocketNotifier* m_notifier = nullptr;
};

// The clipboard through wlr-data-control, which any client may set without focus (sway, KDE); where
// the compositor lacks it, Qt's clipboard, which Wayland honours only from the focused window.
class WaylandClipboard final : public Clipboard {
public:
    explicit WaylandClipboard(MainThreadDisplay* display);
    ~WaylandClipboard() override;
    bool setPng(const QByteArray& png) override;
    bool setText(const QString& text) override;
    [[nodiscard]] QString lastError() const override { return m_error; }
    // Only what data control offers can be handed over: a keeper has no window to hold the rest.
    [[nodiscard]] QByteArray heldPng() const override { return m_source && m_isPng ? m_data : QByteArray(); }
    // Called back when another program took the clipboard over.
    std::function<void()> onLost;

    // Data-control callbacks.
    void send(const char* mime, int fd);
    void cancelled(zwlr_data_control_source_v1* source);

private:
    // Offers `data` under each of `types` through data control, or through Qt's clipboard (from the
    // focused window only) with `fallback` filled in.
    bool offer(const QByteArray& data, bool isPng, const QList<QByteArray>& types, QMimeData* fallback);

    MainThreadDisplay* m_display;
    zwlr_data_control_device_v1* m_device = nullptr;
    zwlr_data_control_source_v1* m_source = nullptr;
    QByteArray m_data;
    QList<QByteArray> m_types;
    bool m_isPng = false;
    QString m_error;
};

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

// The screenshot portal's permission: read from the portal's permission store (table "screenshot"),
// asked for through a non-interactive screenshot, erased by deleting our entry. Where the compositor
// lets every client copy the screen (wlr-screencopy), there is nothing to ask.
class PortalPermission final : public ScreenPermission {
public:
    static inline const QString appId = QStringLiteral("io.glintfold.Glintfold");
    explicit PortalPermission(bool screenCopyAvailable);
    bool check() override;
    bool request() override;
    void openSettings() override;
    bool resetRecord() override;
    [[nodiscard]] QString settingsPlace() const override;
    [[nodiscard]] Refusal refusal() const override { return m_refusal; }

    // What the portal answered a screenshot (any thread): a refusal counts until a picture comes.
    void noteAnswer(bool taken) { m_refusedNow = !taken; }
    // The error of a refused screenshot, worded for how it was refused.
    [[nodiscard]] CaptureError refused(bool userWasAsked) const;

    // Makes our application id known to the portals: a systemd scope named after it (AppScope), else
    // org.freedesktop.host.portal.Registry (portal 1.18 and later). Call before any portal call.
    static void registerApplication();
    // The id the portals know this program by: ours once registered, else the empty id they give
    // every program they cannot name (and under which they keep its permissions).
    [[nodiscard]] static QString knownAs();

private:
    bool m_screenCopy;
    std::atomic<bool> m_refusedNow = false;
    Refusal m_refusal = Refusal::none; // as the last check() found it
};

// No global hotkeys: a Wayland client cannot grab keys, and this desktop has no GlobalShortcuts
// portal. The desktop's own settings bind a key to `glintfold capture`, which reaches the running
// program; this says how, for the desktop at hand, with the stored keys.
class DesktopBoundHotkeys final : public HotkeyBackend {
public:
    enum class Reason {
        noShortcuts,  // the desktop has no GlobalShortcuts portal (or makes no session)
        nothingBound, // it has one, but bound none of the keys
    };
    explicit DesktopBoundHotkeys(Reason reason = Reason::noShortcuts, QObject* parent = nullptr)
        : HotkeyBackend(parent)
        , m_reason(reason) {}
    bool registerHotkey(std::uint32_t id, const Hotkey& hotkey) override {
        m_keys.insert(id, hotkey);
        return false;
    }
    void unregisterHotkey(std::uint32_t) override {}
    [[nodiscard]] QString unavailableHint() const override;
    [[nodiscard]] QString bindingLines() const override;

    // The command that captures as the hotkey does (this program, as installed or as built).
    [[nodiscard]] static QString command(bool toClipboard);
    // Whether this desktop's own shortcut settings can be opened (KDE's), and opening them.
    [[nodiscard]] static bool hasShortcutSettings();
    static void openShortcutSettings();

private:
    Reason m_reason;
    QHash<std::uint32_t, Hotkey> m_keys;
};

} // namespace glintfold::wayland
