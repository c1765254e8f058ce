#!/usr/bin/python3
# Prints, as they come, the events a screen reader hears from a running program on the AT-SPI bus
# (the one Orca listens to), one line each, tab-separated, flushed at once:
#   object:state-changed:focused<TAB>1<TAB>list item<TAB>capture-0002.png, 2 / 3
# i.e. the event, its first detail, and the role and name of the object it is about. Runs until it
# is stopped (SIGTERM or SIGINT). Prints "ready" once it listens, so a test can wait for that line.
# Usage: atspi_events.py APPLICATION_NAME
import signal
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

wanted = sys.argv[1]
kinds = ('object:state-changed:focused', 'object:state-changed:selected', 'object:selection-changed',
         'object:active-descendant-changed', 'object:children-changed', 'object:property-change:accessible-name')


def heard(event):
    try:
        source = event.source
        application = source.get_application()
        if application is None or application.get_name() != wanted:
            return
        role = source.get_role_name()
        name = (source.get_name() or '').replace('\t', ' ').replace('\n', ' ')
    except GLib.Error:  # the object went away before it could be asked
        return
    print('%s\t%d\t%s\t%s' % (event.type, event.detail1, role, name), flush=True)


listener = Atspi.EventListener.new(heard)
for kind in kinds:
    listener.register(kind)
loop = GLib.MainLoop()
for stop in (signal.SIGTERM, signal.SIGINT):
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, stop, loop.quit)
print('ready', flush=True)
loop.run()
