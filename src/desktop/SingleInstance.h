#pragma once

#include "PortalScreenshot.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace glintfold {

// One running program per user, the newest winning, through a well-known name on the D-Bus session
// bus. Owning a bus name is atomic, so whatever starts race each other, exactly one instance ends up
// with it; every other one hears that it lost the name and quits. The bus lets only the user's own
// processes connect and routes each reply to its own caller; the control methods check the caller's
// user once more.
//
//   io.glintfold.Glintfold1.Capture(b toClipboard) -> s   "ok PATH" or "error TEXT"
//   io.glintfold.Glintfold1.Reopen(s version) -> b        shows the library; false for another version
//   io.glintfold.Glintfold1.Show(s version, s window) -> b   the same for "library", "mini", "settings"
// and, for the desktop's launcher (a D-Bus activatable application, named after the desktop entry):
//   org.freedesktop.Application.Activate(a{sv})             shows the library
//   org.freedesktop.Application.ActivateAction(s, av, a{sv})  the entry's actions "capture", "library"
//   org.freedesktop.Application.Open(as, a{sv})             shows the library (it opens no files)
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("io.glintfold.Glintfold");
    static inline const QString objectPath = QStringLiteral("/io/glintfold/Glintfold");
    static inline const QString interfaceName = QStringLiteral("io.glintfold.Glintfold1");

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        alone,    // no other instance ran
        tookOver, // an older instance was told to quit; olderInstanceGone follows when it has
        refused,  // another program holds the name and does not let go: this instance must not run
        noBus,    // no session bus: nothing could keep this instance the only one
    };
    // Takes the name over (an older owner loses it) and serves the control methods.
    Claim takeOver();

    // How long a capture through the running instance may take: as long as the desktop may wait for
    // the user's answer to its screenshot question, and a minute more.
    static constexpr int captureAnswerMs = wayland::PortalScreenshot::giveUpAfterMs + 60'000;

    // How long the running instance's connection may take to answer a ping: one that does not is
    // stopped or gone wrong, and is not asked to capture.
    static constexpr int pingAnswerMs = 3000;
    // After this long without an answer to a capture, the caller hears that it is still waiting.
    static constexpr int stillWaitingAfterMs = 3000;

    // Sends "capture" or "capture --clipboard" to the running instance and returns its one-line
    // answer; none when no instance runs. An instance that does not answer (a ping first, then the
    // capture) gives an "error …" line, and so does a holder of the name that is not this program
    // (the same executable): its answer is not believed. `stillWaiting` runs once the capture has
    // waited stillWaitingAfterMs (the desktop may be asking the user).
    [[nodiscard]] static std::optional<QString> ask(const QString& request, int timeoutMs = captureAnswerMs,
                                                    QDBusConnection bus = QDBusConnection::sessionBus(),
                                                    const std::function<void()>& stillWaiting = {});

    // The program started again while this version runs, without switches or with one "--show-…":
    // the running instance shows that window (the desktop's "reopen"; the library for none) and the
    // caller has nothing left to do. False when no instance runs, or one of another version does,
    // which the caller then replaces.
    [[nodiscard]] static bool reopen(const QString& version,
                                     const QString& window = QStringLiteral("library"), int timeoutMs = 5000,
                                     QDBusConnection bus = QDBusConnection::sessionBus());
    // The window a start with these switches asks the running instance for: "library", "mini" or
    // "settings"; none when the switches mean a take-over ("--replace", "--request-permission", …).
    [[nodiscard]] static std::optional<QString> windowAskedFor(const QStringList& switches);

    // Answers a request that arrived with captureRequested.
    using Reply = std::function<void(const QString& line)>;

    // How often the instance looks whether its session bus is still there.
    static constexpr int busCheckMs = 2000;

    // How long an older instance may take to quit before it is sent SIGTERM: long enough to answer
    // the captures it had accepted.
    static constexpr int quitGraceMs = 5000;

    // Whether a process runs the same program as this one (its executable, also after an update
    // replaced the file).
    [[nodiscard]] static bool runsThisProgram(uint pid);

Q_SIGNALS:
    // "capture" or "capture --clipboard" from the command line; the handler answers through reply.
    void captureRequested(bool toClipboard, glintfold::SingleInstance::Reply reply);
    // The program was started again while it runs, or the desktop activated it: show the window
    // ("library", "mini" or "settings").
    void reopenRequested(const QString& window);
    // A newer instance took the name, or the session bus went away: release what a newer instance
    // needs (key grabs), then quit.
    void quitRequested();
    // The older instance this one took over from has gone, and its key grabs with it.
    void olderInstanceGone();

private:
    friend class ControlEndpoint;
    friend class ApplicationEndpoint;
    void watchOlder(const QString& uniqueName, uint pid);

    QDBusConnection m_bus;
    QObject* m_endpoint = nullptr;
    bool m_owner = false;
};

} // namespace glintfold
