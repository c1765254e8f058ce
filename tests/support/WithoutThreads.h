#pragma once

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glintfold::test {

// Runs `body` in a child process that can make no thread or process at all (as `ulimit -u` leaves a
// user at the limit; root, who is above it, becomes nobody first), and returns its exit code: what
// `body` returned, 2 when the limit could not be set, or -1 when the child was killed, as by the alarm
// that ends a wait for a thread that never started.
inline int runWithoutThreads(const std::function<int()>& body, unsigned seconds = 60) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0)
            ::_exit(2);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace glintfold::test
