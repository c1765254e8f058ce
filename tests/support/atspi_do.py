#!/usr/bin/python3
# Does what an assistive technology does with an object of a running program: finds the object of a
# role and name on the AT-SPI bus, prints its actions (one per line), and does the one named, if any.
# Exits 1 when no such object is there, 2 when it has no such action.
# Usage: atspi_do.py APPLICATION_NAME ROLE NAME [ACTION]
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

wanted, role, name = sys.argv[1:4]
action = sys.argv[4] if len(sys.argv) > 4 else None


def find(accessible, depth=0):
    if depth > 40:
        return None
    if accessible.get_role_name() == role and (accessible.get_name() or '') == name:
        return accessible
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        found = find(child, depth + 1) if child is not None else None
        if found is not None:
            return found
    return None


desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(i)
    if application is not None and application.get_name() == wanted:
        target = find(application)
        if target is None:
            sys.exit(1)
        names = [Atspi.Action.get_action_name(target, k) for k in range(Atspi.Action.get_n_actions(target))]
        print('\n'.join(names))
        if action is None:
            sys.exit(0)
        if action not in names:
            sys.exit(2)
        Atspi.Action.do_action(target, names.index(action))
        sys.exit(0)
sys.exit(1)
