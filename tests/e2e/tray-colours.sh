#!/usr/bin/env bash
# The tray icon is readable on the panel it sits on, under the X server and session bus that
# with-xvfb.sh started: an X11 tray (trayer) of a dark and of a light colour of its own, which
# publishes no colours for symbolic icons, while the program itself stays in its light appearance.
# The icon's glyph must stand out from the panel: many of its pixels far from the panel's lightness.
# Usage: tray-colours.sh PATH/TO/glintfold
set -euo pipefail
glintfold=$1
source "$(dirname "$0")/common.sh"
mkdir -p "$XDG_CONFIG_HOME/Glintfold"
printf '[General]\ndidLaunchBefore=true\n' > "$XDG_CONFIG_HOME/Glintfold/Glintfold.conf" # no library at start

# Pixels of the picture whose lightness is more than half the scale away from the corner's (the panel).
standing_out() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('L')
panel = image.getpixel((0, 0))
print(sum(1 for p in image.getdata() if abs(p - panel) > 128))
PY
}

for tint in 0x1f1f1f 0xf0f0f0; do
  # A solid panel of that colour: trayer tints its pseudo-transparency fully with alpha 0.
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent true --alpha 0 --tint "$tint" >"$work/trayer.log" 2>&1 &
  trayer=$!
  pids+=($trayer)
  "$glintfold" 2>"$work/log" &
  program=$!
  pids+=($program)
  wait_for running || fail "the program did not start"
  wait_for icon_in_trayer >/dev/null || fail "the tray holds no icon"
  read -r x y w h < <(geometry_of "$(icon_in_trayer)")
  readable() {
    import -window root -crop "${w}x${h}+$x+$y" +repage "$work/icon.png" 2>/dev/null &&
      [ "$(standing_out "$work/icon.png")" -ge 20 ]
  }
  wait_for readable || fail "on a $tint panel the icon does not stand out: $(standing_out "$work/icon.png") pixels do"
  echo "ok - on a $tint X11 tray the icon stands out from the panel"
  kill "$program" "$trayer"
  wait "$program" 2>/dev/null || true
  wait "$trayer" 2>/dev/null || true
done
