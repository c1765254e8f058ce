/*
 * Turns a signal into an ordinary event: the handler writes a byte to a pipe, a notifier on the
 * read end wakes the event loop, and the quit callback runs there, outside the signal handler.
 */
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace glintfold {

namespace {

int wakeUp[2] = {-1, -1};

// Only what is safe in a signal handler: one write to a pipe the event loop watches.
void onSignal(int) {
    const char byte = 1;
    (void)!::write(wakeUp[1], &byte, 1);
}

} // namespace

void QuitSignals::install(std::function<void()> quit) {
    // A read end of 0 or more means an earlier call did the setup, so this one changes nothing.
    if (wakeUp[0] >= 0 || ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        char bytes[16];
        // Emptying the pipe lets several waiting signals cause one quit; the non-blocking read
        // ends the loop.
        while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
        }
        quit ? quit() : QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace glintfold
