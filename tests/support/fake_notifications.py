#!/usr/bin/python3
# A desktop notification service for tests, on the session bus, following its published interface
# (org.freedesktop.Notifications.Notify(susssasa{sv}i) -> u). Like a service that is busy (or one
# whose name is owned by something that never answers), it holds its reply until the test's hand
# io.glintfold.FakeNotifications.Answer() releases it; Calls() gives the (replaces_id, summary, body)
# of each Notify so far.
import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/freedesktop/Notifications')
        self.calls = []
        self.waiting = []

    @dbus.service.method('org.freedesktop.Notifications', in_signature='susssasa{sv}i', out_signature='u',
                         async_callbacks=('reply', 'error'))
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout, reply, error):
        self.calls.append((dbus.UInt32(replaces), summary, body))
        self.waiting.append(reply)

    @dbus.service.method('io.glintfold.FakeNotifications', in_signature='', out_signature='')
    def Answer(self):
        for reply in self.waiting:
            reply(dbus.UInt32(42))
        self.waiting = []

    @dbus.service.method('io.glintfold.FakeNotifications', in_signature='', out_signature='a(uss)')
    def Calls(self):
        return dbus.Array([dbus.Struct(c) for c in self.calls], signature='(uss)')


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
service = Notifications(bus)
name = dbus.service.BusName('org.freedesktop.Notifications', bus)
print('ready', flush=True)
GLib.MainLoop().run()
