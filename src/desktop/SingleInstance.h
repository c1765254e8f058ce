#pragma once

#include <QLocalServer>
#include <QObject>

namespace glintfold {

// One running program per user; the newest wins. A local socket in the user's runtime directory
// (owner-only) lets a new instance ask the running one to quit.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);

    // Asks a running instance to quit and waits (briefly) until it has gone; then listens itself.
    // True when there was one.
    bool takeOver();

    [[nodiscard]] static QString socketPath();

Q_SIGNALS:
    // A newer instance asks this one to quit. Handlers run before it is answered.
    void quitRequested();

private:
    QLocalServer m_server;
};

} // namespace glintfold
