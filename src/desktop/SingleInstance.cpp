#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

namespace {

std::optional<sockaddr_un> addressOf(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    if (size_t(native.size()) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

void writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR)
            return;
        at += std::max<ssize_t>(n, 0);
    }
}

// Reads until a whole line has arrived; none on timeout or when the other side closes first.
std::optional<QByteArray> readLine(int fd, int timeoutMs) {
    QByteArray buffer;
    while (!buffer.contains('\n')) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return std::nullopt;
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        buffer.append(chunk, n);
    }
    return buffer.left(buffer.indexOf('\n'));
}

int connectTo(const QString& path) {
    const auto address = addressOf(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

SingleInstance::~SingleInstance() {
    for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it) {
        delete it->notifier;
        ::close(it.key());
    }
    delete m_notifier;
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
}

QString SingleInstance::socketPath() {
    // XDG_RUNTIME_DIR is private to the user (0700); without one, a per-user name in the temp folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + u"/glintfold-"_s + QString::number(::getuid()) + u".socket"_s;
}

std::optional<QString> SingleInstance::ask(const QString& request, int timeoutMs) {
    const int fd = connectTo(socketPath());
    if (fd < 0)
        return std::nullopt;
    writeAll(fd, request.toUtf8() + '\n');
    const auto answer = readLine(fd, timeoutMs);
    ::close(fd);
    if (!answer)
        return std::nullopt;
    return QString::fromUtf8(*answer).trimmed();
}

bool SingleInstance::takeOver() {
    const QString path = socketPath();
    bool found = false;
    if (const int older = connectTo(path); older >= 0) {
        found = true;
        writeAll(older, "quit\n");
        // "bye" comes once it has let go of its hotkeys; then it closes the connection as it quits.
        if (readLine(older, 3000)) {
            pollfd p{older, POLLIN, 0};
            ::poll(&p, 1, 1000);
        }
        ::close(older);
    }

    const auto address = addressOf(path);
    if (!address)
        return found;
    const QByteArray native = QFile::encodeName(path);
    ::unlink(native.constData());
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const mode_t old = ::umask(0077); // owner-only from the start
    const bool bound = m_listener >= 0 &&
                       ::bind(m_listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(old);
    if (!bound || ::listen(m_listener, 8) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return found;
    }
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return found;
}

void SingleInstance::accept() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        // Only this user may talk to us; the folder's permissions say so too.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        m_peers.insert(fd, {notifier, {}});
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] { read(fd); });
    }
}

void SingleInstance::drop(int fd) {
    const auto it = m_peers.find(fd);
    if (it == m_peers.end())
        return;
    it->notifier->deleteLater();
    m_peers.erase(it);
    ::close(fd);
}

void SingleInstance::read(int fd) {
    char chunk[512];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        drop(fd);
        return;
    }
    QByteArray& buffer = m_peers[fd].buffer;
    buffer.append(chunk, n);
    if (buffer.size() > 4096) { // no request is this long
        drop(fd);
        return;
    }
    while (buffer.contains('\n')) {
        const QByteArray request = buffer.left(buffer.indexOf('\n')).trimmed();
        buffer.remove(0, buffer.indexOf('\n') + 1);
        if (request == "capture" || request == "capture --clipboard") {
            Q_EMIT captureRequested(request.endsWith("--clipboard"), [this, fd](const QString& line) {
                if (m_peers.contains(fd))
                    writeAll(fd, line.toUtf8() + '\n');
            });
        } else if (request == "quit") {
            // Handlers release what the newer instance needs (key grabs) before it hears back.
            Q_EMIT quitRequested();
            writeAll(fd, "bye\n");
            return;
        }
    }
}

} // namespace glintfold
