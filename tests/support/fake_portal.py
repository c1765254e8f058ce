#!/usr/bin/python3
# A desktop portal for tests, on the session bus, following the published interfaces:
#   org.freedesktop.portal.Screenshot        each request answers through its own
#                                            org.freedesktop.portal.Request object (Response signal)
#   org.freedesktop.portal.GlobalShortcuts   sessions, BindShortcuts, ListShortcuts,
#                                            ConfigureShortcuts, Activated/Deactivated/ShortcutsChanged
#   org.freedesktop.impl.portal.PermissionStore   one answer for Glintfold in table "screenshot"
#   org.freedesktop.portal.Settings         org.freedesktop.appearance color-scheme, and SettingChanged
#   org.freedesktop.portal.FileChooser      OpenFile and SaveFile, answered at once as the user of the
#                                            test would: "picked" in the folder given, or the name given
#   org.freedesktop.portal.Trash            TrashFile: the file the descriptor names goes into --trash-into
#   org.freedesktop.portal.OpenURI          OpenDirectory, noted with the file the descriptor names
#   org.freedesktop.portal.Background       RequestBackground, answered as --background says
#   org.freedesktop.portal.Notification     AddNotification, noted
# (each noted call can be read back through io.glintfold.FakePortal.Calls)
# The real portal never refuses a program that is not sandboxed, and no desktop that implements
# GlobalShortcuts runs headless here; this one plays both. io.glintfold.FakePortal lets the test
# press, hold and release shortcuts and rebind them as a user would in the desktop's settings.
# Usage: fake_portal.py [--screenshot N] [--screenshot-delay SECONDS] [--store yes|no|none] [--shortcuts bind|kde|empty|refuse|nosession|none]
#                       [--color-scheme 0|1|2] [--chooser pick|cancel|fail|error|none] [--chooser-version N]
#                       [--trash-into FOLDER] [--open-directory yes|missing] [--background allow|deny|cancel]
#   (nosession: the interface is listed but no session can be made, as xdg-desktop-portal 1.16 does
#   on a desktop without a GlobalShortcuts backend; kde: as KDE Plasma 5.27 does, only the shortcuts
#   named in CreateSession's "shortcuts" option are bound, and BindShortcuts adds none but opens the
#   desktop's shortcut settings (counted by Binds); the bindings live on after the session in a
#   component named after the session token, as kglobalaccel keeps them, so a session made again
#   with the same token finds its keys, and one with a new token finds the keys held by the old one;
#   empty: every bind succeeds and binds nothing)
import argparse
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

options = argparse.ArgumentParser()
options.add_argument('--screenshot', type=int, default=2)  # 0 taken, 1 cancelled, 2 refused
# How long the user takes to answer the desktop's question (the request waits meanwhile).
options.add_argument('--screenshot-delay', type=float, default=0)
options.add_argument('--store', default='none')
# The id the store keeps the answer under: the portals know a program by the name of its systemd
# scope, and one without such a scope by the empty id.
options.add_argument('--store-app', default='')
options.add_argument('--shortcuts', default='none')
options.add_argument('--color-scheme', type=int, default=0)  # 0 no preference, 1 dark, 2 light
options.add_argument('--chooser', default='none')
options.add_argument('--chooser-version', type=int, default=3)
options.add_argument('--trash-into', default='')  # none: the portal cannot trash (answers 0)
options.add_argument('--open-directory', default='yes')  # missing: a portal older than OpenDirectory
options.add_argument('--background', default='allow')
CHOOSER = 'org.freedesktop.portal.FileChooser'
args = options.parse_args()
APP = 'io.glintfold.Glintfold'
PORTAL = '/org/freedesktop/portal/desktop'
SHORTCUTS = 'org.freedesktop.portal.GlobalShortcuts'


class Request(dbus.service.Object):
    @dbus.service.signal('org.freedesktop.portal.Request', signature='ua{sv}')
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path, owner):
        super().__init__(bus, path)
        self.owner = owner
        self.shortcuts = {}  # id -> properties as given back

    @dbus.service.method('org.freedesktop.portal.Session', in_signature='', out_signature='')
    def Close(self):
        self.owner.sessions.pop(self.__dbus_object_path__, None)
        self.remove_from_connection()


def described(trigger):
    # The desktop's own words for a trigger, as a user would see them.
    return trigger.replace('LOGO', 'Super').replace('CTRL', 'Ctrl').replace('SHIFT', 'Shift').replace('ALT', 'Alt')


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PORTAL)
        self.bus = bus
        self.keep = []
        self.sessions = {}
        self.color_scheme = args.color_scheme
        self.binds = 0
        self.calls = []
        self.components = {}  # kde: session token -> the shortcuts kglobalaccel keeps for it

    def answer(self, sender, token, response, results, delay=0):
        path = '/org/freedesktop/portal/desktop/request/%s/%s' % (sender[1:].replace('.', '_'), token)
        request = Request(self.bus, path)
        self.keep.append(request)
        GLib.timeout_add(30 + int(delay * 1000),
                         lambda: request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature='sv')))
        return dbus.ObjectPath(path)

    # --- Screenshot
    @dbus.service.method('org.freedesktop.portal.Screenshot', in_signature='sa{sv}', out_signature='o',
                         sender_keyword='sender')
    def Screenshot(self, parent_window, options, sender):
        results = {}
        if args.screenshot == 0:  # a picture in a file of its own, as the real portal makes
            import os
            import tempfile
            import zlib
            handle, path = tempfile.mkstemp(suffix='.png', prefix='fake-portal-')
            def chunk(kind, data):
                return (len(data).to_bytes(4, 'big') + kind + data +
                        zlib.crc32(kind + data).to_bytes(4, 'big'))
            rows = b''.join(b'\0' + b'\x20\x40\x60' * 4 for _ in range(3))
            os.write(handle, b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', (4).to_bytes(4, 'big') + (3).to_bytes(4, 'big') +
                                                         bytes([8, 2, 0, 0, 0])) +
                     chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
            os.close(handle)
            results = {'uri': 'file://' + path}
        return self.answer(sender, str(options.get('handle_token', 'r')), args.screenshot, results,
                           args.screenshot_delay)

    # --- GlobalShortcuts
    @dbus.service.method(SHORTCUTS, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
    def CreateSession(self, options, sender):
        if args.shortcuts == 'nosession':
            return self.answer(sender, str(options.get('handle_token', 'r')), 2, {})
        path = '/org/freedesktop/portal/desktop/session/%s/%s' % (
            sender[1:].replace('.', '_'), str(options.get('session_handle_token', 's')))
        session = Session(self.bus, path, self)
        self.sessions[path] = session
        if args.shortcuts == 'kde':
            token = str(options.get('session_handle_token', ''))
            component = self.components.get(token)
            if component is None:
                self.named(session, options.get('shortcuts', []))
                # A key another component holds stays with it: the new one gets none.
                held = {v['trigger_description'] for c in self.components.values() for v in c.values()}
                for properties in session.shortcuts.values():
                    if properties['trigger_description'] in held:
                        properties['trigger_description'] = ''
                self.components[token] = session.shortcuts
            else:
                session.shortcuts = component
        return self.answer(sender, str(options.get('handle_token', 'r')), 0,
                           {'session_handle': dbus.String(path), 'shortcuts': self.listed(session)})

    def named(self, session, shortcuts):
        for shortcut_id, properties in shortcuts:
            trigger = str(properties.get('preferred_trigger', ''))
            session.shortcuts[str(shortcut_id)] = {
                'description': properties.get('description', ''),
                'trigger_description': described(trigger) if trigger else 'Unassigned'}

    def listed(self, session):
        return dbus.Array([dbus.Struct((k, dbus.Dictionary(v, signature='sv')), signature=None)
                           for k, v in session.shortcuts.items()], signature='(sa{sv})')

    @dbus.service.method(SHORTCUTS, in_signature='oa(sa{sv})sa{sv}', out_signature='o', sender_keyword='sender')
    def BindShortcuts(self, session_handle, shortcuts, parent_window, options, sender):
        self.binds += 1
        session = self.sessions[str(session_handle)]
        token = str(options.get('handle_token', 'r'))
        if args.shortcuts == 'refuse':
            return self.answer(sender, token, 2, {})
        if args.shortcuts == 'bind':
            self.named(session, shortcuts)
        return self.answer(sender, token, 0, {'shortcuts': self.listed(session)})

    @dbus.service.method(SHORTCUTS, in_signature='oa{sv}', out_signature='o', sender_keyword='sender')
    def ListShortcuts(self, session_handle, options, sender):
        session = self.sessions[str(session_handle)]
        return self.answer(sender, str(options.get('handle_token', 'r')), 0, {'shortcuts': self.listed(session)})

    @dbus.service.method(SHORTCUTS, in_signature='osa{sv}', out_signature='')
    def ConfigureShortcuts(self, session_handle, parent_window, options):
        self.configured = True

    @dbus.service.signal(SHORTCUTS, signature='osta{sv}')
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature='osta{sv}')
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature='oa(sa{sv})')
    def ShortcutsChanged(self, session_handle, shortcuts):
        pass

    @dbus.service.method('org.freedesktop.DBus.Properties', in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        if (interface == SHORTCUTS and args.shortcuts == 'none') or (interface == CHOOSER and args.chooser == 'none'):
            raise dbus.exceptions.DBusException('No such interface', name='org.freedesktop.DBus.Error.UnknownInterface')
        return dbus.UInt32(args.chooser_version if interface == CHOOSER else 2)

    def choose(self, sender, parent_window, options, name):
        if args.chooser == 'none':
            raise dbus.exceptions.DBusException('No such interface', name='org.freedesktop.DBus.Error.UnknownMethod')
        if args.chooser == 'error':  # the chooser's back end could not start
            raise dbus.exceptions.DBusException('No backend', name='org.freedesktop.DBus.Error.Failed')
        self.chooser_options = options
        self.chooser_parent = parent_window
        folder = bytes(options.get('current_folder', b'/')).rstrip(b'\0').decode()
        uri = 'file://' + folder.rstrip('/') + '/' + name
        response = {'pick': 0, 'cancel': 1, 'fail': 2}[args.chooser]  # 2: GTK's chooser closed with Esc
        results = dbus.Dictionary({'uris': dbus.Array([uri], signature='s')} if response == 0 else {}, signature='sv')
        return self.answer(sender, options['handle_token'], response, results)

    @dbus.service.method(CHOOSER, in_signature='ssa{sv}', out_signature='o', sender_keyword='sender')
    def OpenFile(self, parent_window, title, options, sender):
        return self.choose(sender, parent_window, options, 'picked' if options.get('directory') else 'picked.png')

    @dbus.service.method(CHOOSER, in_signature='ssa{sv}', out_signature='o', sender_keyword='sender')
    def SaveFile(self, parent_window, title, options, sender):
        return self.choose(sender, parent_window, options, str(options.get('current_name', 'untitled')))

    @dbus.service.method('io.glintfold.FakePortal', in_signature='', out_signature='a{sv}')
    def ChooserOptions(self):
        return getattr(self, 'chooser_options', dbus.Dictionary({}, signature='sv'))

    @dbus.service.method('io.glintfold.FakePortal', in_signature='', out_signature='s')
    def ChooserParent(self):
        return getattr(self, 'chooser_parent', '')

    @dbus.service.method('org.freedesktop.portal.Settings', in_signature='ss', out_signature='v')
    def Read(self, namespace, key):
        if (namespace, key) != ('org.freedesktop.appearance', 'color-scheme'):
            raise dbus.exceptions.DBusException('Requested setting not found', name='org.freedesktop.portal.Error.NotFound')
        # Version 1 of the interface wraps the value in one more variant.
        return dbus.types.UInt32(self.color_scheme, variant_level=1)

    @dbus.service.signal('org.freedesktop.portal.Settings', signature='ssv')
    def SettingChanged(self, namespace, key, value):
        pass

    # --- what a sandboxed program asks for
    def named_file(self, fd):
        # The path the descriptor stands for, as the real portals find it.
        handle = fd.take()
        try:
            return os.readlink('/proc/self/fd/%d' % handle)
        finally:
            os.close(handle)

    def note(self, call):
        self.calls.append(call)

    @dbus.service.method('org.freedesktop.portal.Trash', in_signature='h', out_signature='u')
    def TrashFile(self, fd):
        path = self.named_file(fd)
        self.note('TrashFile ' + path)
        if not args.trash_into:
            return dbus.UInt32(0)
        os.rename(path, os.path.join(args.trash_into, os.path.basename(path)))
        return dbus.UInt32(1)

    @dbus.service.method('org.freedesktop.portal.OpenURI', in_signature='sha{sv}', out_signature='o',
                         sender_keyword='sender')
    def OpenDirectory(self, parent_window, fd, options, sender):
        if args.open_directory == 'missing':
            raise dbus.exceptions.DBusException('No such method', name='org.freedesktop.DBus.Error.UnknownMethod')
        self.note('OpenDirectory ' + self.named_file(fd))
        return self.answer(sender, str(options.get('handle_token', 'r')), 0, {})

    @dbus.service.method('org.freedesktop.portal.Background', in_signature='sa{sv}', out_signature='o',
                         sender_keyword='sender')
    def RequestBackground(self, parent_window, options, sender):
        wanted = bool(options.get('autostart', False))
        self.note('RequestBackground autostart=%s commandline=%s' % (
            wanted, ' '.join(str(a) for a in options.get('commandline', []))))
        token = str(options.get('handle_token', 'r'))
        if args.background == 'cancel':
            return self.answer(sender, token, 1, {})
        allowed = wanted and args.background == 'allow'
        return self.answer(sender, token, 0, {'background': args.background == 'allow', 'autostart': allowed})

    @dbus.service.method('org.freedesktop.portal.Notification', in_signature='sa{sv}', out_signature='')
    def AddNotification(self, ident, notification):
        icon = notification.get('icon')
        picture = 'png' if icon is not None and str(icon[0]) == 'bytes' and bytes(icon[1]).startswith(b'\x89PNG') \
            else 'none'
        self.note('AddNotification %s title=%s body=%s priority=%s icon=%s' % (
            ident, notification.get('title', ''), notification.get('body', ''), notification.get('priority', ''),
            picture))

    @dbus.service.method('io.glintfold.FakePortal', in_signature='', out_signature='as')
    def Calls(self):
        return dbus.Array(self.calls, signature='s')

    # --- the test's hands
    @dbus.service.method('io.glintfold.FakePortal', in_signature='u', out_signature='')
    def SetColorScheme(self, scheme):
        self.color_scheme = scheme
        self.SettingChanged('org.freedesktop.appearance', 'color-scheme', dbus.types.UInt32(scheme, variant_level=1))

    @dbus.service.method('io.glintfold.FakePortal', in_signature='s', out_signature='')
    def Press(self, shortcut_id):
        for path in self.sessions:
            self.Activated(dbus.ObjectPath(path), shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature='sv'))

    @dbus.service.method('io.glintfold.FakePortal', in_signature='s', out_signature='')
    def Release(self, shortcut_id):
        for path in self.sessions:
            self.Deactivated(dbus.ObjectPath(path), shortcut_id, dbus.UInt64(0), dbus.Dictionary({}, signature='sv'))

    @dbus.service.method('io.glintfold.FakePortal', in_signature='ss', out_signature='')
    def Rebind(self, shortcut_id, description):
        for path, session in self.sessions.items():
            if shortcut_id in session.shortcuts:
                session.shortcuts[shortcut_id]['trigger_description'] = description
                self.ShortcutsChanged(dbus.ObjectPath(path), self.listed(session))

    @dbus.service.method('io.glintfold.FakePortal', in_signature='', out_signature='u')
    def Binds(self):
        return dbus.UInt32(self.binds)


class Store(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/freedesktop/impl/portal/PermissionStore')
        self.answer = args.store

    @dbus.service.method('org.freedesktop.impl.portal.PermissionStore', in_signature='ss', out_signature='a{sas}v')
    def Lookup(self, table, ident):
        if table != 'screenshot' or self.answer == 'none':
            raise dbus.exceptions.DBusException('No entry', name='org.freedesktop.portal.Error.NotFound')
        return (dbus.Dictionary({args.store_app: [self.answer]}, signature='sas'), dbus.Byte(0))

    @dbus.service.method('org.freedesktop.impl.portal.PermissionStore', in_signature='sss', out_signature='')
    def DeletePermission(self, table, ident, app):
        if app == args.store_app:
            self.answer = 'none'


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
portal = Portal(bus)
store = Store(bus)
names = [dbus.service.BusName('org.freedesktop.portal.Desktop', bus),
         dbus.service.BusName('org.freedesktop.impl.portal.PermissionStore', bus)]
print('ready', flush=True)
GLib.MainLoop().run()
