#!/usr/bin/python3
# The desktop's own screenshot, for a reference picture where no screen copy tool works (GNOME, KDE):
# org.freedesktop.portal.Screenshot.Screenshot, non-interactive, answered through its Request's
# Response signal. The portal's file is copied to OUT.png and removed.
# Usage: portal_screenshot.py OUT.png [SECONDS]   exit 0 taken, 1 cancelled, 2 refused, 3 no answer
import os
import shutil
import sys
import urllib.parse

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

out = sys.argv[1]
wait = float(sys.argv[2]) if len(sys.argv) > 2 else 30
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
token = 'glintfoldtest%d' % os.getpid()
path = '/org/freedesktop/portal/desktop/request/%s/%s' % (bus.get_unique_name()[1:].replace('.', '_'), token)
loop = GLib.MainLoop()
answer = {}


def responded(code, results):
    answer['code'], answer['results'] = int(code), results
    loop.quit()


bus.add_signal_receiver(responded, 'Response', 'org.freedesktop.portal.Request', None, path)
portal = bus.get_object('org.freedesktop.portal.Desktop', '/org/freedesktop/portal/desktop')
portal.Screenshot('', {'interactive': False, 'handle_token': token},
                  dbus_interface='org.freedesktop.portal.Screenshot', timeout=wait)
GLib.timeout_add(int(wait * 1000), loop.quit)
loop.run()
if 'code' not in answer:
    print('no answer within %g s' % wait, file=sys.stderr)
    sys.exit(3)
if answer['code'] != 0:
    sys.exit(answer['code'])
picture = urllib.parse.unquote(urllib.parse.urlparse(str(answer['results']['uri'])).path)
shutil.copyfile(picture, out)
os.remove(picture)
