#!/usr/bin/python3
# The systemd user manager for tests, on the session bus, following its published interface as far
# as a program that moves itself into a scope uses it:
#   org.freedesktop.systemd1.Manager.StartTransientUnit(s name, s mode, a(sv) properties,
#       a(sa(sv)) aux) -> o job, then the JobRemoved(u id, o job, s unit, s result) signal
# Each call is kept for io.glintfold.FakeSystemd.Calls (name, mode, PIDs). With --cgroup DIR (once per
# cgroup hierarchy) the processes named in PIDs are moved into DIR/UNIT (a delegated cgroup tree of
# this user), as systemd would; with --refuse every call fails as systemd refuses a unit that exists.
import argparse
import os

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

options = argparse.ArgumentParser()
options.add_argument('--cgroup', action='append', default=[])
options.add_argument('--refuse', action='store_true')
args = options.parse_args()
MANAGER = 'org.freedesktop.systemd1.Manager'


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, '/org/freedesktop/systemd1')
        self.calls = []
        self.jobs = 0

    @dbus.service.method(MANAGER, in_signature='ssa(sv)a(sa(sv))', out_signature='o')
    def StartTransientUnit(self, name, mode, properties, aux):
        if args.refuse:
            raise dbus.exceptions.DBusException('Unit %s already exists.' % name,
                                                name='org.freedesktop.systemd1.UnitExists')
        pids = [int(p) for key, value in properties if key == 'PIDs' for p in value]
        self.calls.append((str(name), str(mode), pids))
        for tree in args.cgroup:
            folder = os.path.join(tree, str(name))
            os.makedirs(folder, exist_ok=True)
            for pid in pids:
                with open(os.path.join(folder, 'cgroup.procs'), 'w') as procs:
                    procs.write(str(pid))
        self.jobs += 1
        job = dbus.ObjectPath('/org/freedesktop/systemd1/job/%d' % self.jobs)
        GLib.idle_add(lambda: self.JobRemoved(dbus.UInt32(self.jobs), job, name, 'done') and False)
        return job

    @dbus.service.signal(MANAGER, signature='uoss')
    def JobRemoved(self, job_id, job, unit, result):
        pass

    @dbus.service.method('io.glintfold.FakeSystemd', in_signature='', out_signature='a(ssau)')
    def Calls(self):
        return dbus.Array([dbus.Struct((n, m, dbus.Array(p, signature='u'))) for n, m, p in self.calls],
                          signature='(ssau)')


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
manager = Manager(bus)
name = dbus.service.BusName('org.freedesktop.systemd1', bus)
print('ready', flush=True)
GLib.MainLoop().run()
