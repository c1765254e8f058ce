/*
 * Picks fill opacities by early return, so the first match wins: busy outranks disabled, and
 * pressed outranks hovering.
 */
#include "ButtonRules.h"

namespace glintfold {

double ButtonRules::primaryFillOpacity(bool enabled, bool pressed, bool busy) {
    if (busy)
        return 1.0;
    if (!enabled)
        return 0.35;
    return pressed ? 0.8 : 1.0;
}

double ButtonRules::quietFillOpacity(bool enabled, bool pressed, bool hovering) {
    if (pressed)
        return 0.14;
    return hovering && enabled ? 0.08 : 0.0;
}

} // namespace glintfold
