#!/usr/bin/python3
# Presses keys in a GNOME session as a user at its keyboard would, through mutter's remote desktop
# interface (org.gnome.Mutter.RemoteDesktop, what gnome-remote-desktop uses), which a headless
# session without input devices still honours.
# Usage: gnome_keys.py KEYSYM...   X keysyms, e.g. 0xff1b Escape, 0xff09 Tab, 0xff0d Return
import sys
import time

import dbus

bus = dbus.SessionBus()
service = 'org.gnome.Mutter.RemoteDesktop'
desktop = dbus.Interface(bus.get_object(service, '/org/gnome/Mutter/RemoteDesktop'), service)
path = desktop.CreateSession()
session = dbus.Interface(bus.get_object(service, path), service + '.Session')
session.Start()
for keysym in (int(k, 0) for k in sys.argv[1:]):
    for pressed in (True, False):
        session.NotifyKeyboardKeysym(dbus.UInt32(keysym), pressed)
        time.sleep(0.05)
time.sleep(0.3)  # the events are taken before the session ends
session.Stop()
