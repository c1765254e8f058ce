/*
 * Shows one toast at a time, either on a layer-shell surface of its own or as a D-Bus notification
 * when the display lacks what such a surface needs. A fresh surface is committed empty first; the
 * compositor's configure event then leads to the first drawing, and later drawings reuse the
 * rendered card. Two timers run the ending: a single-shot wait, then a repeating fade that redraws
 * the card fainter until the surface is destroyed. Tearing down also stops both timers, so they
 * are started after it.
 */
#include "WaylandToast.h"

#include "ToastHUD.h"
#include "WaylandDisplay.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPainter>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

// The listener's data pointer is the toast itself. The width and height the compositor suggests
// are dropped, as the surface keeps the size of its card; only the serial is needed, for the
// acknowledgement.
const zwlr_layer_surface_v1_listener layerListener = {
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t) {
        static_cast<WaylandToast*>(data)->configured(serial);
    },
    [](void* data, zwlr_layer_surface_v1*) { static_cast<WaylandToast*>(data)->closed(); },
};

// A buffer that frees itself once the compositor has let go of it.
const wl_buffer_listener releasing = {[](void*, wl_buffer* buffer) { wl_buffer_destroy(buffer); }};

// Copies the image into anonymous shared memory that the compositor can map. Returns null when the
// memory cannot be made, sized or mapped. Nobody keeps the returned buffer for later: its release
// event destroys it.
wl_buffer* bufferOf(wl_shm* shm, const QImage& image) {
    const int fd = ::memfd_create("glintfold-toast", MFD_CLOEXEC);
    const auto size = std::size_t(image.sizeInBytes());
    if (fd < 0 || ::ftruncate(fd, off_t(size)) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    std::memcpy(memory, image.constBits(), size);
    ::munmap(memory, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, std::int32_t(size));
    // Premultiplied ARGB32 in memory is what wl_shm calls ARGB8888 (little-endian).
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(),
                                                  std::int32_t(image.bytesPerLine()), WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // request was made, so both can go now.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_buffer_add_listener(buffer, &releasing, nullptr);
    return buffer;
}

constexpr int toastMargin = 20;
// The interval is a whole number, 250 / 6 = 41 ms, so the fade takes about 246 ms.
constexpr int fadeSteps = 6; // over 250 ms

} // namespace

WaylandToast::WaylandToast(MainThreadDisplay* display, QObject* parent, bool sandboxed)
    : QObject(parent)
    , m_display(display)
    , m_sandboxed(sandboxed) {
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        m_fadeStep = 0;
        m_fade.start(250 / fadeSteps);
    });
    connect(&m_fade, &QTimer::timeout, this, [this] {
        // Steps 1 to 5 draw opacities from about 0.83 down to 0.17; the sixth removes the surface
        // instead of drawing an invisible frame.
        if (++m_fadeStep >= fadeSteps)
            return dismiss();
        present(1.0 - double(m_fadeStep) / fadeSteps);
    });
}

WaylandToast::~WaylandToast() {
    dismiss();
}

void WaylandToast::show(const QString& title, const QString& subtitle, const QImage& image, bool isError) {
    if (!m_display || !m_display->display().layerShell() || !m_display->display().compositor()) {
        notify(title, subtitle, image, isError);
        return;
    }
    WaylandDisplay& d = m_display->display();
    const QList<Output>& outputs = d.outputs();
    m_scale = outputs.isEmpty() ? 1 : std::max(1, outputs.first().scale);
    m_card = ToastHUD::renderCard(title, subtitle, image, isError, m_scale);
    // Restarts the full stay and cancels a fade already under way, so a replaced toast's timers
    // cannot end the new one early.
    const auto stay = [this, isError] {
        m_fade.stop();
        m_wait.start(isError ? 4000 : 1600);
    };
    if (m_surface && m_configured) { // a new toast replaces the old one at once
        stay();
        present(1.0);
        return;
    }
    // Also drops a surface still waiting for its configure event. This must come before stay(),
    // since it stops the timer that stay() starts.
    dismiss();
    stay();
    m_surface = wl_compositor_create_surface(d.compositor());
    // Clicks go through to whatever lies below.
    wl_region* none = wl_compositor_create_region(d.compositor());
    wl_surface_set_input_region(m_surface, none);
    wl_region_destroy(none);
    m_layer = zwlr_layer_shell_v1_get_layer_surface(d.layerShell(), m_surface,
                                                    outputs.isEmpty() ? nullptr : outputs.first().output,
                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "glintfold-toast");
    zwlr_layer_surface_v1_add_listener(m_layer, &layerListener, this);
    // The card is in pixels, the layer surface in points: 600 x 160 pixels at scale 2 ask for 300
    // x 80.
    const QSize points = m_card.size() / m_scale;
    zwlr_layer_surface_v1_set_size(m_layer, std::uint32_t(points.width()), std::uint32_t(points.height()));
    zwlr_layer_surface_v1_set_anchor(m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // The order is top, right, bottom, left; only the two anchored edges get a gap.
    zwlr_layer_surface_v1_set_margin(m_layer, 0, toastMargin, toastMargin, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, 0);
    // This commit carries no buffer on purpose: layer-shell demands that the first configure event
    // be acknowledged before one is attached.
    wl_surface_commit(m_surface);
    m_display->flush();
}

void WaylandToast::configured(std::uint32_t serial) {
    if (!m_layer)
        return;
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
    m_configured = true;
    present(1.0);
}

void WaylandToast::closed() {
    dismiss();
}

void WaylandToast::present(double opacity) {
    if (!m_surface || !m_configured)
        return;
    // Shares the card's pixels without copying. A faded frame is painted into a separate image, so
    // each step starts from the full-strength card and not from the step before.
    QImage frame = m_card;
    if (opacity < 1.0) {
        frame = QImage(m_card.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setOpacity(opacity);
        p.drawImage(0, 0, m_card);
    }
    wl_buffer* buffer = bufferOf(m_display->display().shm(), frame);
    if (!buffer)
        return;
    wl_surface_set_buffer_scale(m_surface, m_scale);
    wl_surface_attach(m_surface, buffer, 0, 0);
    // Damage counts in surface points, so at scales above 1 these pixel sizes reach past the edge,
    // which still covers the whole surface.
    wl_surface_damage(m_surface, 0, 0, frame.width(), frame.height());
    wl_surface_commit(m_surface);
    m_display->flush();
}

void WaylandToast::dismiss() {
    m_wait.stop();
    m_fade.stop();
    // The layer role has to be destroyed before the surface it belongs to. Clearing the pointers
    // afterwards makes repeated calls harmless, as from closed() and then the destructor.
    if (m_layer)
        zwlr_layer_surface_v1_destroy(m_layer);
    if (m_surface)
        wl_surface_destroy(m_surface);
    m_layer = nullptr;
    m_surface = nullptr;
    m_configured = false;
    if (m_display)
        m_display->flush();
}

void WaylandToast::notify(const QString& title, const QString& subtitle, const QImage& image, bool isError) {
    if (m_sandboxed)
        return notifyThroughPortal(QDBusConnection::sessionBus(), title, subtitle, image, isError);
    // org.freedesktop.Notifications: the body may be read as markup, so names from the disk are
    // escaped; the picture goes as raw RGBA in the "image-data" hint.
    QVariantMap hints{{u"urgency"_s, QVariant::fromValue(uchar(isError ? 1 : 0))},
                      {u"transient"_s, true},
                      {u"desktop-entry"_s, u"io.glintfold.Glintfold"_s}};
    if (!image.isNull()) {
        // Fits the picture into 128 x 128 with its proportions kept: 400 x 200 becomes 128 x 64.
        // Smaller pictures are enlarged.
        const QImage small = image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGBA8888);
        QDBusArgument data;
        data.beginStructure();
        // The order is fixed by the notification specification: width, height, bytes per row, has
        // alpha, bits per sample, channels, then the pixels.
        data << small.width() << small.height() << int(small.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(small.constBits()), small.sizeInBytes());
        data.endStructure();
        hints.insert(u"image-data"_s, QVariant::fromValue(data));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                       u"/org/freedesktop/Notifications"_s,
                                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // An id of 0 asks for a new notification; a remembered one replaces the earlier toast.
    call << u"Glintfold"_s << m_notification << u"io.glintfold.Glintfold"_s << title.toHtmlEscaped()
         << subtitle.toHtmlEscaped() << QStringList() << hints << int(isError ? 4000 : 1600);
    // Answered later: a desktop without a notification service (or a slow one) must not hold up the
    // windows, as a blocking call would until its time-out.
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        const QDBusPendingReply<uint> reply = *answered;
        // After an error or time-out the previous id is kept.
        if (reply.isValid())
            m_notification = reply.value();
        answered->deleteLater();
    });
}

} // namespace glintfold::wayland
