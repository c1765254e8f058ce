#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace glintfold {

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                while (peer->canReadLine()) {
                    const QByteArray request = peer->readLine().trimmed();
                    if (request == "capture" || request == "capture --clipboard") {
                        const QPointer<QLocalSocket> to(peer);
                        Q_EMIT captureRequested(request.endsWith("--clipboard"), [to](const QString& line) {
                            if (!to)
                                return;
                            to->write(line.toUtf8() + '\n');
                            to->flush();
                        });
                        continue;
                    }
                    if (request != "quit")
                        continue;
                    // Handlers release what the newer instance needs (key grabs) before it hears back.
                    Q_EMIT quitRequested();
                    peer->write("bye\n");
                    peer->flush();
                    peer->waitForBytesWritten(500);
                }
            });
        }
    });
}

QString SingleInstance::socketPath()
{
    // XDG_RUNTIME_DIR is private to the user (0700); without one, a per-user name in the temp folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + u"/glintfold-"_s + QString::number(::getuid()) + u".socket"_s;
}

std::optional<QString> SingleInstance::ask(const QString& request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(300))
        return std::nullopt;
    socket.write(request.toUtf8() + '\n');
    socket.flush();
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return std::nullopt;
    return QString::fromUtf8(socket.readLine()).trimmed();
}

bool SingleInstance::takeOver()
{
    const QString path = socketPath();
    bool found = false;
    QLocalSocket older;
    older.connectToServer(path);
    if (older.waitForConnected(500)) {
        found = true;
        older.write("quit\n");
        older.flush();
        // "bye" comes once it has let go of its hotkeys; then it closes the connection as it quits.
        while (!older.canReadLine() && older.waitForReadyRead(3000)) {
        }
        older.waitForDisconnected(1000);
    }
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(path);
    return found;
}

} // namespace glintfold
