#!/usr/bin/python3
# Prints what a screen reader reads of a running program: its accessibility tree on the AT-SPI bus
# (the one Orca reads), one line per object: depth, role, name, states, the object's centre on the
# screen, its index among its parent's children, and its description, tab-separated:
#   2<TAB>list item<TAB>capture-0001.png, 1 / 3<TAB>focusable,selectable,selected,…<TAB>512,340<TAB>0<TAB>
# Usage: atspi_tree.py APPLICATION_NAME   (as the program names itself: "Glintfold")
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

wanted = sys.argv[1]


def states(accessible):
    found = accessible.get_state_set().get_states()
    return ','.join(sorted(Atspi.StateType(s).value_nick for s in found))


def centre(accessible):
    try:
        box = Atspi.Component.get_extents(accessible, Atspi.CoordType.SCREEN)
        return '%d,%d' % (box.x + box.width // 2, box.y + box.height // 2)
    except Exception:  # an object without a place on the screen
        return ''


def walk(accessible, depth):
    if depth > 40:
        return
    name = (accessible.get_name() or '').replace('\t', ' ').replace('\n', ' ')
    description = (accessible.get_description() or '').replace('\t', ' ').replace('\n', ' ')
    print('%d\t%s\t%s\t%s\t%s\t%d\t%s' % (depth, accessible.get_role_name(), name, states(accessible),
                                         centre(accessible), accessible.get_index_in_parent(), description))
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1)


desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(i)
    if application is not None and application.get_name() == wanted:
        walk(application, 0)
        sys.exit(0)
sys.exit('no application named %s on the accessibility bus' % wanted)
