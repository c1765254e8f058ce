#include "WaylandClipboard.h"

#include "WaylandDisplay.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

// Writes the bytes to a reader as it takes them, from the event loop: a slow reader (or one that
// never reads) must not hold up the program, and one that goes away early must not end it (EPIPE
// with SIGPIPE ignored for the write).
void writeAsync(int fd, const QByteArray& bytes) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Write);
    auto at = std::make_shared<qsizetype>(0);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, bytes, at] {
        for (;;) {
            if (*at == bytes.size())
                break;
            const auto old = std::signal(SIGPIPE, SIG_IGN);
            const ssize_t n = ::write(fd, bytes.constData() + *at, size_t(bytes.size() - *at));
            const int error = errno;
            std::signal(SIGPIPE, old);
            if (n > 0) {
                *at += n;
                continue;
            }
            if (n < 0 && (error == EAGAIN || error == EINTR))
                return; // later, when the reader has taken some
            break;
        }
        notifier->setEnabled(false);
        ::close(fd);
        notifier->deleteLater();
    });
}

const zwlr_data_control_source_v1_listener sourceListener = {
    [](void* data, zwlr_data_control_source_v1*, const char* mime, std::int32_t fd) {
        static_cast<WaylandClipboard*>(data)->send(mime, fd);
    },
    [](void* data, zwlr_data_control_source_v1* source) {
        static_cast<WaylandClipboard*>(data)->cancelled(source);
    },
};

const zwlr_data_control_device_v1_listener deviceListener = {
    // Offers of other clients' selections: not ours to read, but they must be let go of.
    [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {},
    [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        if (offer)
            zwlr_data_control_offer_v1_destroy(offer);
    },
    [](void*, zwlr_data_control_device_v1*) {},
};

} // namespace

WaylandClipboard::WaylandClipboard(MainThreadDisplay* display)
    : m_display(display) {
    if (m_display && m_display->display().dataControl() && m_display->display().seat()) {
        m_device = zwlr_data_control_manager_v1_get_data_device(m_display->display().dataControl(),
                                                                m_display->display().seat());
        zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
        m_display->flush();
    }
}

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

} // namespace glintfold::wayland
