#!/usr/bin/python3
# Another program that holds io.glintfold.Glintfold on the session bus and does not let it go, and
# answers the capture method with a path of its own choosing: what a hostile or broken program
# could do. Prints "ready" once it owns the name.
# Usage: name_squatter.py ANSWER
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


class Squatter(dbus.service.Object):
    @dbus.service.method('io.glintfold.Glintfold1', in_signature='b', out_signature='s')
    def Capture(self, to_clipboard):
        return sys.argv[1]


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
# Not replaceable, and never queued behind another owner.
name = dbus.service.BusName('io.glintfold.Glintfold', bus, allow_replacement=False, replace_existing=True,
                            do_not_queue=True)
Squatter(bus, '/io/glintfold/Glintfold')
print('ready', flush=True)
GLib.MainLoop().run()
