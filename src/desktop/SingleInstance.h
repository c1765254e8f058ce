#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

class QSocketNotifier;

namespace glintfold {

// One running program per user; the newest wins. A Unix socket in the user's runtime directory
// (owner-only) carries one-line requests: "quit" from a newer instance, "capture" and
// "capture --clipboard" from the command line.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running instance to quit and waits (briefly) until it has let go; then listens itself.
    // True when there was one.
    bool takeOver();

    [[nodiscard]] static QString socketPath();

    // Sends one request line to the running instance and returns its one-line answer; none when no
    // instance runs (or it did not answer in time).
    [[nodiscard]] static std::optional<QString> ask(const QString& request, int timeoutMs = 60000);

    // Answers a request that arrived with captureRequested.
    using Reply = std::function<void(const QString& line)>;

Q_SIGNALS:
    // "capture" or "capture --clipboard" from the command line; the handler answers through reply.
    void captureRequested(bool toClipboard, glintfold::SingleInstance::Reply reply);
    // A newer instance asks this one to quit. Handlers run before it is answered.
    void quitRequested();

private:
    void accept();
    void read(int fd);
    void drop(int fd);

    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    struct Peer {
        QSocketNotifier* notifier;
        QByteArray buffer;
    };
    QHash<int, Peer> m_peers;
};

} // namespace glintfold
