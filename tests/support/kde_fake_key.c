/* Presses keys in a KDE Plasma session, through KWin's org_kde_kwin_fake_input (offered only to a
 * program whose desktop file lists it in X-KDE-Wayland-Interfaces; with-kde.sh writes one):
 *   glintfold_kde_fake_key CODE...     each a Linux input key code (59 is F1), pressed and released
 *   glintfold_kde_fake_key +CODE CODE  a code after "+" is held down until the end (a modifier)  */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
        input =
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener listener = {global, global_remove};

static void key(struct wl_display* display, uint32_t code, int down) {
    org_kde_kwin_fake_input_keyboard_key(input, code, down ? 1 : 0);
    wl_display_roundtrip(display);
    usleep(50000);
}

int main(int argc, char** argv) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!input) {
        fprintf(stderr, "KWin does not offer org_kde_kwin_fake_input to this program\n");
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(input, "glintfold tests", "presses keys for a test");
    wl_display_roundtrip(display);
    uint32_t held[8];
    int holding = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '+' && holding < 8) {
            held[holding] = (uint32_t)strtoul(argv[i] + 1, NULL, 0);
            key(display, held[holding++], 1);
            continue;
        }
        const uint32_t code = (uint32_t)strtoul(argv[i], NULL, 0);
        key(display, code, 1);
        key(display, code, 0);
    }
    while (holding > 0)
        key(display, held[--holding], 0);
    wl_display_disconnect(display);
    return 0;
}
