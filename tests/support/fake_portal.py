#!/usr/bin/python3
# A desktop portal that refuses, for tests: org.freedesktop.portal.Desktop with the published
# Screenshot interface (each request answers through its own org.freedesktop.portal.Request object
# with the Response signal), and the permission store with one answer for Glintfold. The real portal
# never refuses a program that is not sandboxed, so a refusal can only be played.
# Usage: fake_portal.py RESPONSE STORE_ANSWER   (RESPONSE 0 taken, 1 cancelled, 2 refused;
#                                                STORE_ANSWER yes, no or none)
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

RESPONSE = int(sys.argv[1])
ANSWER = sys.argv[2]
APP = 'io.glintfold.Glintfold'


class Request(dbus.service.Object):
    @dbus.service.signal('org.freedesktop.portal.Request', signature='ua{sv}')
    def Response(self, response, results):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/freedesktop/portal/desktop')
        self.bus = bus
        self.requests = []

    @dbus.service.method('org.freedesktop.portal.Screenshot', in_signature='sa{sv}', out_signature='o',
                         sender_keyword='sender')
    def Screenshot(self, parent_window, options, sender):
        token = str(options.get('handle_token', 'request'))
        path = '/org/freedesktop/portal/desktop/request/%s/%s' % (sender[1:].replace('.', '_'), token)
        request = Request(self.bus, path)
        self.requests.append(request)
        GLib.timeout_add(50, lambda: request.Response(dbus.UInt32(RESPONSE), dbus.Dictionary({}, signature='sv')))
        return dbus.ObjectPath(path)

    @dbus.service.method('org.freedesktop.DBus.Properties', in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        return dbus.UInt32(2)


class Store(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/freedesktop/impl/portal/PermissionStore')
        self.answer = ANSWER

    @dbus.service.method('org.freedesktop.impl.portal.PermissionStore', in_signature='ss', out_signature='a{sas}v')
    def Lookup(self, table, ident):
        if table != 'screenshot' or self.answer == 'none':
            raise dbus.exceptions.DBusException('No entry', name='org.freedesktop.portal.Error.NotFound')
        return (dbus.Dictionary({APP: [self.answer]}, signature='sas'), dbus.Byte(0))

    @dbus.service.method('org.freedesktop.impl.portal.PermissionStore', in_signature='sss', out_signature='')
    def DeletePermission(self, table, ident, app):
        self.answer = 'none'


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
portal = Portal(bus)
store = Store(bus)
names = [dbus.service.BusName('org.freedesktop.portal.Desktop', bus),
         dbus.service.BusName('org.freedesktop.impl.portal.PermissionStore', bus)]
print('ready', flush=True)
GLib.MainLoop().run()
