#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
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
                    if (peer->readLine().trimmed() != "quit")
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
