#include "WaylandServices.h"

#include "AppScope.h"
#include "DisplayIdentity.h"
#include "PortalScreenshot.h"
#include "ToastHUD.h"
#include "WaylandDisplay.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

// --- displays ---

QtScreenDisplays::QtScreenDisplays(QObject* parent)
    : QObject(parent) {
    // Geometry is signalled by each screen, not by the application, so every screen needs its own
    // connection, those plugged in later included.
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &QtScreenDisplays::changed);
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* s) {
        watch(s);
        Q_EMIT changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QtScreenDisplays::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreenDisplays::changed);
}

// The primary screen comes first, and the frames of all are worked out relative to its geometry.
// Qt has a primary screen whenever it has any, so the loop never meets a null one.
QList<ScreenDescription> QtScreenDisplays::screens() const {
    QList<QScreen*> ordered = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && ordered.removeOne(primary))
        ordered.prepend(primary);
    QList<ScreenDescription> list;
    for (QScreen* s : ordered) {
        // The same key as in WaylandScreenCapturer::displaysOf, so a screen chosen from this list
        // has the number the capture plan looks for. Changing one without the other would break
        // that match.
        const QString key = u"output:"_s + s->name();
        const QString model = s->model().trimmed();
        list.append(ScreenDescription{DisplayIdentity::number(key), DisplayIdentity::uuid(key),
                                      model.isEmpty() ? s->name() : model,
                                      DisplayIdentity::globalFrame(s->geometry(), primary->geometry())});
    }
    return list;
}

// --- the main thread's connection ---

std::unique_ptr<MainThreadDisplay> MainThreadDisplay::connect() {
    auto display = WaylandDisplay::connect();
    if (!display)
        return nullptr;
    return std::unique_ptr<MainThreadDisplay>(new MainThreadDisplay(std::move(display)));
}

MainThreadDisplay::MainThreadDisplay(std::unique_ptr<WaylandDisplay> display)
    : m_display(std::move(display)) {
    wl_display* d = m_display->display();
    m_notifier = new QSocketNotifier(wl_display_get_fd(d), QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this, d] {
        if (wl_display_dispatch(d) < 0) {
            m_notifier->setEnabled(false); // the compositor went away
            Q_EMIT disconnected();
        }
    });
    // Events already read (during the round trips of connecting) are handled on the next turn.
    QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, this,
                     [this, d] {
                         wl_display_dispatch_pending(d);
                         wl_display_flush(d);
                     });
}

MainThreadDisplay::~MainThreadDisplay() = default;

// Requests are only queued by libwayland; this sends them without waiting for an answer.
void MainThreadDisplay::flush() {
    wl_display_flush(m_display->display());
}

// --- clipboard ---

namespace {

// Writes the bytes to a reader as it takes them, from the event loop: a slow reader (or one that
// never reads) must not hold up the program, and one that goes away early must not end it (EPIPE
// with SIGPIPE ignored for the write).
void writeAsync(int fd, const QByteArray& bytes) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Takes over the descriptor: the notifier closes it when the writing ends and then deletes
    // itself.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Write);
    // How much has been written, kept between activations. The bytes are captured by value, so a
    // picture copied later doesn't change what this reader gets.
    auto at = std::make_shared<qsizetype>(0);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, bytes, at] {
        for (;;) {
            if (*at == bytes.size())
                break;
            const auto old = std::signal(SIGPIPE, SIG_IGN);
            const ssize_t n = ::write(fd, bytes.constData() + *at, size_t(bytes.size() - *at));
            // Saved at once, since restoring the signal handler may overwrite it.
            const int error = errno;
            std::signal(SIGPIPE, old);
            if (n > 0) {
                *at += n;
                continue;
            }
            // The notifier stays on and fires again when there is room. If the pipe holds 65,536
            // bytes, a 200,000-byte picture stops here with that offset and goes on from it next
            // time.
            if (n < 0 && (error == EAGAIN || error == EINTR))
                return; // later, when the reader has taken some
            // Reached when the reader has gone away or the write fails for good; the rest is
            // dropped.
            break;
        }
        // Switched off before the descriptor is closed, as its number may soon belong to something
        // else.
        notifier->setEnabled(false);
        ::close(fd);
        // Not deleted directly, because this runs inside the notifier's own signal.
        notifier->deleteLater();
    });
}

// The first entry answers a client that pastes, the second tells that the selection is no longer
// ours.
const zwlr_data_control_source_v1_listener sourceListener = {
    [](void* data, zwlr_data_control_source_v1*, const char* mime, std::int32_t fd) {
        static_cast<WaylandClipboard*>(data)->send(mime, fd);
    },
    [](void* data, zwlr_data_control_source_v1* source) {
        static_cast<WaylandClipboard*>(data)->cancelled(source);
    },
};

// Three entries are enough, because data control is bound at version 1, before the event for the
// primary selection was added.
const zwlr_data_control_device_v1_listener deviceListener = {
    // Offers of other clients' selections: not ours to read, but they must be let go of.
    [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {},
    [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        // Null when the selection has become empty.
        if (offer)
            zwlr_data_control_offer_v1_destroy(offer);
    },
    [](void*, zwlr_data_control_device_v1*) {},
};

} // namespace

// Needs both data control and a seat. Without either, the device stays null and setPng takes Qt's
// way.
WaylandClipboard::WaylandClipboard(MainThreadDisplay* display)
    : m_display(display) {
    if (m_display && m_display->display().dataControl() && m_display->display().seat()) {
        m_device = zwlr_data_control_manager_v1_get_data_device(m_display->display().dataControl(),
                                                                m_display->display().seat());
        zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
        m_display->flush();
    }
}

// Destroying the source withdraws our selection, so a picture copied this way can't be pasted
// after the program ends. The flush makes the compositor learn of it.
WaylandClipboard::~WaylandClipboard() {
    if (m_source)
        zwlr_data_control_source_v1_destroy(m_source);
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    if (m_display)
        m_display->flush();
}

bool WaylandClipboard::setPng(const QByteArray& png) {
    auto* data = new QMimeData;
    data->setData(u"image/png"_s, png);
    return offer(png, true, {"image/png"}, data);
}

bool WaylandClipboard::setText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    // The names other programs ask text by, X11's among them (XWayland programs ask for those).
    return offer(text.toUtf8(), false,
                 {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING", "TEXT"}, data);
}

bool WaylandClipboard::offer(const QByteArray& bytes, bool isPng, const QList<QByteArray>& types,
                             QMimeData* fallback) {
    m_error.clear();
    if (m_device) {
        delete fallback;
        if (m_source)
            zwlr_data_control_source_v1_destroy(m_source);
        m_data = bytes;
        m_types = types;
        m_isPng = isPng;
        m_source = zwlr_data_control_manager_v1_create_data_source(m_display->display().dataControl());
        zwlr_data_control_source_v1_add_listener(m_source, &sourceListener, this);
        for (const QByteArray& type : types)
            zwlr_data_control_source_v1_offer(m_source, type.constData());
        zwlr_data_control_device_v1_set_selection(m_device, m_source);
        m_display->flush();
        return true;
    }
    // Without data control, only the focused window's clipboard counts.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !QGuiApplication::focusWindow()) {
        delete fallback;
        m_error = u"이 데스크톱에서는 Glintfold 창이 앞에 있을 때만 클립보드에 복사할 수 있습니다."_s;
        return false;
    }
    clipboard->setMimeData(fallback);
    return true;
}

void WaylandClipboard::send(const char* mime, int fd) {
    if (m_types.contains(QByteArray(mime)))
        writeAsync(fd, m_data);
    else
        ::close(fd);
}

void WaylandClipboard::cancelled(zwlr_data_control_source_v1* source) {
    zwlr_data_control_source_v1_destroy(source);
    if (source != m_source)
        return;
    m_source = nullptr;
    m_data.clear();
    if (onLost)
        onLost();
}

// --- toast ---

namespace {

// The suggested size is ignored: the card keeps the size that show() asked for. The serial must be
// passed on to be acknowledged.
const zwlr_layer_surface_v1_listener layerListener = {
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t) {
        static_cast<WaylandToast*>(data)->configured(serial);
    },
    [](void* data, zwlr_layer_surface_v1*) { static_cast<WaylandToast*>(data)->closed(); },
};

// A buffer that frees itself once the compositor has let go of it.
const wl_buffer_listener releasing = {[](void*, wl_buffer* buffer) { wl_buffer_destroy(buffer); }};

// Copies the image into a memory file of its own and wraps it for the compositor. Null when the
// memory can't be had, with the descriptor closed on each way out.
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
    // The whole size, row padding included, matches the bytesPerLine given as stride below. Our
    // mapping is needed for this copy only.
    std::memcpy(memory, image.constBits(), size);
    ::munmap(memory, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, std::int32_t(size));
    // Premultiplied ARGB32 in memory is what wl_shm calls ARGB8888 (little-endian).
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(),
                                                  std::int32_t(image.bytesPerLine()), WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, so pool and descriptor can go now.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_buffer_add_listener(buffer, &releasing, nullptr);
    return buffer;
}

// In points, as layer-shell margins are, so it looks alike at every scale.
constexpr int toastMargin = 20;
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
    const auto stay = [this, isError] {
        m_fade.stop();
        m_wait.start(isError ? 4000 : 1600);
    };
    if (m_surface && m_configured) { // a new toast replaces the old one at once
        stay();
        present(1.0);
        return;
    }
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
    const QSize points = m_card.size() / m_scale;
    zwlr_layer_surface_v1_set_size(m_layer, std::uint32_t(points.width()), std::uint32_t(points.height()));
    zwlr_layer_surface_v1_set_anchor(m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_margin(m_layer, 0, toastMargin, toastMargin, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, 0);
    wl_surface_commit(m_surface);
    m_display->flush();
}

void WaylandToast::configured(std::uint32_t serial) {
    if (!m_layer)
        return;
    // Has to be acknowledged before the commit in present() that answers it.
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
    m_configured = true;
    present(1.0);
}

void WaylandToast::closed() {
    dismiss();
}

// Draws the card at the given opacity. Does nothing before the first configure or after dismiss(),
// so the timers may call it at any time.
void WaylandToast::present(double opacity) {
    if (!m_surface || !m_configured)
        return;
    QImage frame = m_card;
    if (opacity < 1.0) {
        // The card itself is left as it is, and each step fades from the full picture. Fading the
        // last frame again would multiply the opacities.
        frame = QImage(m_card.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setOpacity(opacity);
        p.drawImage(0, 0, m_card);
    }
    // A new buffer for each frame, because the compositor may still be reading the last one. If it
    // can't be made, the picture shown before stays.
    wl_buffer* buffer = bufferOf(m_display->display().shm(), frame);
    if (!buffer)
        return;
    // Tells the compositor that the buffer has this many pixels to a point; without it a scale-2
    // card would appear at twice its size.
    wl_surface_set_buffer_scale(m_surface, m_scale);
    wl_surface_attach(m_surface, buffer, 0, 0);
    wl_surface_damage(m_surface, 0, 0, frame.width(), frame.height());
    wl_surface_commit(m_surface);
    m_display->flush();
}

// May be called at any time and more than once: the pointers are cleared, so a second call finds
// nothing to destroy.
void WaylandToast::dismiss() {
    m_wait.stop();
    m_fade.stop();
    // The layer role goes before the surface it was given to.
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
        const QImage small = image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGBA8888);
        QDBusArgument data;
        data.beginStructure();
        data << small.width() << small.height() << int(small.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(small.constBits()), small.sizeInBytes());
        data.endStructure();
        hints.insert(u"image-data"_s, QVariant::fromValue(data));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                       u"/org/freedesktop/Notifications"_s,
                                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    call << u"Glintfold"_s << m_notification << u"io.glintfold.Glintfold"_s << title.toHtmlEscaped()
         << subtitle.toHtmlEscaped() << QStringList() << hints << int(isError ? 4000 : 1600);
    // Answered later: a desktop without a notification service (or a slow one) must not hold up the
    // windows, as a blocking call would until its time-out.
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        const QDBusPendingReply<uint> reply = *answered;
        if (reply.isValid())
            m_notification = reply.value();
        answered->deleteLater();
    });
}

// --- permission ---

namespace {

// Serves as both the service name and the interface name in the calls below.
const QString storeService = u"org.freedesktop.impl.portal.PermissionStore"_s;
const QString storePath = u"/org/freedesktop/impl/portal/PermissionStore"_s;

} // namespace

// With screen copies available no portal is involved, and check(), request() and resetRecord()
// succeed at once.
PortalPermission::PortalPermission(bool screenCopyAvailable)
    : m_screenCopy(screenCopyAvailable) {}

// Sets the kind of refusal along with the answer: onRecord when the store holds a "no", whenAsked
// when only the last request was turned down. captureNow relies on the difference, since it lets
// the second kind ask again.
bool PortalPermission::check() {
    m_refusal = Refusal::none;
    if (m_screenCopy)
        return true;
    QDBusMessage call = QDBusMessage::createMethodCall(storeService, storePath, storeService, u"Lookup"_s);
    call << u"screenshot"_s << u"screenshot"_s;
    // Blocks for up to 3 seconds. An error reply is treated like an empty record, so a desktop
    // without this store doesn't prevent captures.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        // a{sas}: application id → its answers; "no" is a refusal the user gave.
        const QDBusArgument table = reply.arguments().first().value<QDBusArgument>();
        QMap<QString, QStringList> permissions;
        table >> permissions;
        // An application missing from the table gives an empty list, which counts as no refusal.
        if (permissions.value(knownAs()).contains(u"no"_s)) {
            m_refusal = Refusal::onRecord;
            return false;
        }
    }
    // Nothing on record: the portal decides when asked, and its last answer stands until then.
    if (m_refusedNow)
        m_refusal = Refusal::whenAsked;
    return !m_refusedNow;
}

bool PortalPermission::request() {
    if (m_screenCopy)
        return true;
    // A picture nobody keeps: asking for one is what makes the desktop ask the user.
    const bool taken = PortalScreenshot::take().status == PortalScreenshot::Outcome::Status::taken;
    // Kept for check(), which has no other way to know of a refusal that isn't on record.
    noteAnswer(taken);
    return taken;
}

CaptureError PortalPermission::refused(bool userWasAsked) const {
    if (userWasAsked)
        return CaptureError::permissionDenied(
            u"데스크톱의 질문에서 화면 캡처를 허용하지 않았습니다. 캡처하려면 다시 캡처해 "_s
            u"질문에서 허용을 누르거나, "_s +
            settingsPlace() + u"에서 Glintfold를 허용해 주세요."_s);
    return CaptureError::permissionDenied(u"데스크톱이 화면 캡처를 허용하지 않았습니다. "_s +
                                          settingsPlace() + u"에서 Glintfold의 화면 캡처를 허용해 주세요."_s);
}

void PortalPermission::openSettings() {
    // The desktop's own place for application permissions, where one is known.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // The variable may list several names, as in "ubuntu:GNOME", so it is searched rather than
    // compared. The program must be installed as well; otherwise nothing is opened.
    if (desktop.contains(u"GNOME"_s, Qt::CaseInsensitive) &&
        !QStandardPaths::findExecutable(u"gnome-control-center"_s).isEmpty())
        QProcess::startDetached(u"gnome-control-center"_s, {u"applications"_s});
    else if (desktop.contains(u"KDE"_s, Qt::CaseInsensitive) &&
             !QStandardPaths::findExecutable(u"systemsettings"_s).isEmpty())
        QProcess::startDetached(u"systemsettings"_s, {u"kcm_app-permissions"_s});
}

// The same place in words, for error messages. It goes by the desktop alone and doesn't check that
// the settings program is installed.
QString PortalPermission::settingsPlace() const {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(u"GNOME"_s, Qt::CaseInsensitive))
        return u"설정 › 앱 › Glintfold"_s;
    if (desktop.contains(u"KDE"_s, Qt::CaseInsensitive))
        return u"시스템 설정 › 앱 권한 › Glintfold"_s;
    return u"데스크톱의 화면 캡처(스크린샷 포털) 권한 설정"_s;
}

bool PortalPermission::resetRecord() {
    if (m_screenCopy)
        return true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(storeService, storePath, storeService, u"DeletePermission"_s);
    call << u"screenshot"_s << u"screenshot"_s << knownAs();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    // No entry to delete is no failure: there is nothing recorded.
    const bool erased = reply.type() == QDBusMessage::ReplyMessage ||
                        reply.errorName() == u"org.freedesktop.portal.Error.NotFound"_s;
    if (erased)
        m_refusedNow = false; // the desktop asks afresh
    return erased;
}

namespace {
// Written once, at start, before any thread reads it.
bool registered = false;
} // namespace

void PortalPermission::registerApplication() {
    // Before any portal call: a portal reads the caller's id once, at its first request.
    if (AppScope::ensure(appId)) {
        registered = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
        u"org.freedesktop.host.portal.Registry"_s, u"Register"_s);
    call << appId << QVariantMap();
    // Absent before portal 1.18: the portal then knows this program by no name.
    registered =
        QDBusConnection::sessionBus().call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

// Shared by check() and resetRecord(), so that the entry read and the entry deleted are the same
// one.
QString PortalPermission::knownAs() {
    return registered ? appId : QString();
}

// --- hotkeys the desktop binds ---

namespace {

// Either sign is enough, since a session may have been started without the desktop variable.
bool onSway() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(u"sway"_s, Qt::CaseInsensitive) ||
           !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

bool onKde() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(u"KDE"_s, Qt::CaseInsensitive);
}

} // namespace

// The command line a user binds to a key. A path with a space is quoted to stay one word: "/opt/My
// Apps/glintfold" capture.
QString DesktopBoundHotkeys::command(bool toClipboard) {
    QString program = QCoreApplication::applicationFilePath();
    if (program.contains(u' '))
        program = u'"' + program + u'"';
    return program + (toClipboard ? u" capture --clipboard"_s : u" capture"_s);
}

// True on KDE only; elsewhere openShortcutSettings does nothing.
bool DesktopBoundHotkeys::hasShortcutSettings() {
    return onKde() && !QStandardPaths::findExecutable(u"systemsettings"_s).isEmpty();
}

void DesktopBoundHotkeys::openShortcutSettings() {
    if (hasShortcutSettings())
        QProcess::startDetached(u"systemsettings"_s, {u"kcm_keys"_s});
}

QString DesktopBoundHotkeys::unavailableHint() const {
    const Hotkey capture = m_keys.value(1, Hotkey::defaultHotkey());
    const Hotkey clipboard = m_keys.value(2, Hotkey::clipboardDefault());
    const QString intro =
        m_reason == Reason::nothingBound
            ? u"데스크톱이 Glintfold의 전역 단축키를 하나도 연결하지 않았습니다(다른 프로그램이 키를 쓰고 있다는 뜻은 아닙니다). "_s
              u"데스크톱의 단축키 설정에서 Glintfold 항목에 키를 지정하거나, 키를 아래 명령에 연결하면 단축키와 똑같이 동작합니다."_s
            : u"이 데스크톱에는 앱이 전역 단축키를 등록하는 방법(GlobalShortcuts 포털)이 없습니다. "_s
              u"데스크톱 설정에서 키를 아래 명령에 연결하면 단축키와 똑같이 동작합니다."_s;
    if (onKde())
        return intro + u" 시스템 설정 › 단축키 › 새로 추가 › 명령 또는 스크립트에서 첫 번째 명령에 "_s +
               capture.displayString() + u", 두 번째 명령에 "_s + clipboard.displayString() +
               u"을 지정해 주세요."_s;
    if (onSway())
        return intro +
               u" sway 설정 파일(~/.config/sway/config)에 아래 두 줄을 넣고 swaymsg reload를 실행해 주세요."_s;
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (desktop.contains(u"GNOME"_s, Qt::CaseInsensitive))
        return intro +
               u" 설정 › 키보드 › 키보드 바로 가기 보기 및 사용자 지정 › 사용자 지정 바로 가기에서 "_s +
               u"첫 번째 명령에 "_s + capture.displayString() + u", 두 번째 명령에 "_s +
               clipboard.displayString() + u"을 지정해 주세요."_s;
    return intro + u" 데스크톱의 단축키 설정에서 첫 번째 명령에 "_s + capture.displayString() +
           u", 두 번째 명령에 "_s + clipboard.displayString() + u"을 지정해 주세요."_s;
}

// The text to copy, capture first and clipboard second. On sway each line is a complete bindsym
// with its key; elsewhere it is the bare command, as the key is chosen in the desktop's settings.
QString DesktopBoundHotkeys::bindingLines() const {
    const Hotkey capture = m_keys.value(1, Hotkey::defaultHotkey());
    const Hotkey clipboard = m_keys.value(2, Hotkey::clipboardDefault());
    if (onSway())
        return u"bindsym "_s + capture.swayBinding() + u" exec "_s + command(false) + u"\nbindsym "_s +
               clipboard.swayBinding() + u" exec "_s + command(true);
    return command(false) + u'\n' + command(true);
}

} // namespace glintfold::wayland
