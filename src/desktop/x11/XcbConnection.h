#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <xcb/xcb.h>

class QSocketNotifier;

namespace glintfold::x11 {

// The program's own connection to the X server, beside Qt's: xcb is thread-safe, so the screen grabber
// uses it from its worker thread while the main thread reads events (key grabs, RandR changes) from it.
class XcbConnection final : public QObject {
    Q_OBJECT

public:
    // None when no X server can be reached (DISPLAY unset, Wayland-only session).
    [[nodiscard]] static std::shared_ptr<XcbConnection> open(const QString& display = {});
    ~XcbConnection() override;

    [[nodiscard]] xcb_connection_t* get() const { return m_connection; }
    [[nodiscard]] xcb_screen_t* screen() const { return m_screen; }
    [[nodiscard]] xcb_window_t root() const { return m_screen->root; }
    [[nodiscard]] int screenNumber() const { return m_screenNumber; }
    // Looked up once per connection; none while no client has created it yet.
    [[nodiscard]] xcb_atom_t atom(const char* name) const;
    // A round trip: every request sent before it has been handled by the server when it returns.
    void sync() const;

    // Starts delivering events as signals; call on the thread that should receive them (the main one).
    void startEvents();

Q_SIGNALS:
    // The event is valid only during the emission.
    void event(const xcb_generic_event_t* event);

private:
    XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber);
    void drainEvents();

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
    int m_screenNumber;
    QSocketNotifier* m_notifier = nullptr;
    mutable QMutex m_atomsMutex; // atoms are asked for from the grabber's thread too
    mutable QHash<QByteArray, xcb_atom_t> m_atoms;
};

// Frees a reply of xcb when it goes out of scope.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace glintfold::x11
