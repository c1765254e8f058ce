// A pointer for a compositor without input devices (headless sway), through wlr-virtual-pointer:
//   glintfold_virtual_pointer WIDTH HEIGHT drag X1 Y1 X2 Y2   press at 1, move in steps, release at 2
//   glintfold_virtual_pointer WIDTH HEIGHT click X Y
// Coordinates are in the output layout, whose size is WIDTH × HEIGHT points.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Both are set by registryListener during the first roundtrip in main. The manager is required;
// the seat may stay null.
zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

const wl_registry_listener registryListener = {
    [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        // The first seat offered is kept and later ones are passed over.
        if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
            manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
            seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    },
    [](void*, wl_registry*, uint32_t) {},
};

uint32_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Milliseconds, so 12 s and 345678901 ns give 12345. The value wraps after about 49 days of
    // uptime.
    return uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5)
        return 2;
    const uint32_t width = uint32_t(std::atoi(argv[1])), height = uint32_t(std::atoi(argv[2]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // Waits until the compositor has announced its globals; before this, manager is still null.
    wl_display_roundtrip(display);
    if (!manager)
        return 1;
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    usleep(300000); // clients see the seat gain a pointer and bind it
    const auto move = [&](int x, int y) {
        // The position is sent with the extent it is measured in, so x 960 with width 1920 means
        // the middle.
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), uint32_t(x), uint32_t(y), width, height);
        // A frame closes the group of events that belong together. The roundtrip then waits until
        // the compositor has handled it, and the pause keeps successive moves apart in time.
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        usleep(30000);
    };
    const auto button = [&](bool down) {
        zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, down ? 1 : 0);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        // The pause also holds the button down for at least 50 ms in a click.
        usleep(50000);
    };
    if (std::strcmp(argv[3], "click") == 0) {
        move(std::atoi(argv[4]), std::atoi(argv[5]));
        button(true);
        button(false);
    } else if (std::strcmp(argv[3], "drag") == 0 && argc >= 8) {
        const int x1 = std::atoi(argv[4]), y1 = std::atoi(argv[5]), x2 = std::atoi(argv[6]),
                  y2 = std::atoi(argv[7]);
        move(x1, y1);
        move(x1, y1);
        button(true);
        // Multiplying before dividing keeps the rounding small and makes step 10 land exactly on
        // the end: from 100 to 205 the first step goes to 110 and the last to 205.
        for (int step = 1; step <= 10; ++step)
            move(x1 + (x2 - x1) * step / 10, y1 + (y2 - y1) * step / 10);
        button(false);
    } else {
        return 2;
    }
    // The pointer is kept for a moment after the last event, before it is taken away.
    usleep(200000);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    if (seat)
        wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    // Sends the destroy requests and waits until they are handled, before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
