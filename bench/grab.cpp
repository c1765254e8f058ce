// One screen grab of the whole X screen: MIT-SHM against a plain GetImage, on the same server.
// Run under an X server (bench/capture.sh starts a 3840x2160 Xvfb).
#include "BenchSupport.h"
#include "X11ScreenGrabber.h"
#include "XcbConnection.h"

#include <cstdio>

using namespace glintfold;

int main() {
    const auto connection = x11::XcbConnection::open();
    if (!connection) {
        std::printf("grab: no X server (DISPLAY), skipped\n");
        return 0;
    }
    const x11::X11ScreenGrabber grabber(connection);
    const QRect screen(0, 0, connection->screen()->width_in_pixels, connection->screen()->height_in_pixels);
    const double plain = bench::medianMs(9, [&] { (void)grabber.grabPlain(screen); });
    std::printf("grab %dx%d, plain GetImage: %.1f ms\n", screen.width(), screen.height(), plain);
    if (grabber.hasSharedMemory()) {
        const double shm = bench::medianMs(9, [&] { (void)grabber.grab(screen); });
        std::printf("grab %dx%d, MIT-SHM:        %.1f ms (%.1fx faster than plain)\n", screen.width(),
                    screen.height(), shm, plain / shm);
    } else {
        std::printf("MIT-SHM: not offered by this server\n");
    }
    return 0;
}
