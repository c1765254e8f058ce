/*
 * Finds which windows of a process sway has tiled, by walking the layout tree it reports as JSON.
 * The overload that takes only a pid opens a socket for one request, reads one answer and hands
 * the parsed tree to the other overload, which needs no running sway. Any failure on the way gives
 * an empty set, the same result as having no tiled window.
 */
#include "SwayTiling.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QtEndian>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

// sway's IPC (i3's): "i3-ipc", the payload's length and the message type, in the host's byte order.
constexpr QByteArrayView magic = "i3-ipc";
constexpr quint32 getTree = 4;
// The limit for each wait for data, not for the whole answer: the read loop starts a new one per
// chunk.
constexpr int answerMs = 500;

void collect(const QJsonObject& node, qint64 pid, bool tiled, QSet<QString>& titles) {
    // A workspace named "__i3_scratch" keeps hidden windows: none of them holds a place.
    if (node.value(u"name"_s).toString() == u"__i3_scratch"_s)
        return;
    // A node without a pid reads as -1 and so matches no real process. The result is a set of
    // titles, so two windows with the same title become one entry.
    if (tiled && node.value(u"pid"_s).toInteger(-1) == pid && node.value(u"type"_s).toString() == u"con"_s)
        titles.insert(node.value(u"name"_s).toString());
    for (const QJsonValue child : node.value(u"nodes"_s).toArray())
        collect(child.toObject(), pid, tiled, titles);
    // False passes down the whole subtree, so a container nested in a floating one is not counted
    // as tiled either.
    for (const QJsonValue child : node.value(u"floating_nodes"_s).toArray())
        collect(child.toObject(), pid, false, titles);
}

} // namespace

bool SwayTiling::available() {
    return !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

QSet<QString> SwayTiling::tiledTitles(const QJsonObject& tree, qint64 pid) {
    QSet<QString> titles;
    collect(tree, pid, true, titles);
    return titles;
}

QSet<QString> SwayTiling::tiledTitles(qint64 pid) {
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    // The >= keeps room for the closing zero, which the zeroed address supplies. With the 108
    // bytes Linux has here, a path of 107 fits and one of 108 is refused.
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    QByteArray request(magic.data(), magic.size());
    request.append(QByteArray(8, '\0'));
    // The header is 14 bytes: 6 of magic, 4 of length, 4 of type. The length stays 0 because
    // GET_TREE carries no payload, and the type goes in at offset 10.
    qToUnaligned<quint32>(getTree, request.data() + magic.size() + 4);
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
    // program.
    if (::send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return {};
    const qsizetype headerSize = magic.size() + 8;
    QByteArray answer;
    qsizetype wanted = headerSize;
    char chunk[65536];
    while (answer.size() < wanted) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, answerMs) <= 0)
            return {};
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return {};
        answer.append(chunk, n);
        // Runs once the header is complete, however the bytes were split. A payload of 5000 raises
        // wanted from 14 to 5014, and the loop reads on until that much is there.
        if (wanted == headerSize && answer.size() >= headerSize) {
            if (!answer.startsWith(QByteArray(magic.data(), magic.size())))
                return {};
            wanted += qFromUnaligned<quint32>(answer.constData() + magic.size());
        }
    }
    return tiledTitles(QJsonDocument::fromJson(answer.mid(headerSize, wanted - headerSize)).object(), pid);
}

} // namespace glintfold::wayland
