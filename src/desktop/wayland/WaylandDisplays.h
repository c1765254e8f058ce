#pragma once

#include "DesktopServices.h"

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace glintfold::wayland {

class WaylandDisplay;

// The displays as Qt's Wayland platform reports its screens (connector names, logical frames).
class QtScreenDisplays final : public QObject, public DisplaySource {
    Q_OBJECT
public:
    explicit QtScreenDisplays(QObject* parent = nullptr);
    [[nodiscard]] QList<ScreenDescription> screens() const override;
    [[nodiscard]] bool tellsPointer() const override { return false; }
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

} // namespace glintfold::wayland
