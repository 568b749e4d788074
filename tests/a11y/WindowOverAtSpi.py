# The main window as a screen reader sees it over AT-SPI: the buttons are named push buttons
# with their tooltips as descriptions, the links are links, the lines are labels, and the
# list is a table whose rows can be read cell by cell and whose selection can be read and
# set. Scan and About are pressed through the accessibility action, as a screen reader user
# would.
#   dbus-run-session -- /usr/bin/python3 WindowOverAtSpi.py PROGRAM   (inside an X server)
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

SUBJECT = "Accessible Fixture"


def fail(message):
    print("WindowOverAtSpi: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = condition()
        if found:
            return found
        time.sleep(0.2)
    return None


# Events reach the listeners only while the main loop turns.
def pump_events():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass
    return None


def find(node, role, name=None):
    if node.getRoleName() == role and (name is None or node.name == name):
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = child and find(child, role, name)
        if found:
            return found
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    # Its list of applications may be one from before the program registered.
    desktop.clear_cache()
    for app in desktop:
        if app and app.name == "org.brackenfold.Brackenfold" and find(app, "push button"):
            return app
    return None


def fixture_store(folder):
    store = os.path.join(folder, "brackenfold", "stores", "MY")
    os.makedirs(store)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-keyout", os.devnull, "-subj",
                    "/CN=" + SUBJECT, "-days", "400", "-out", os.path.join(store, "a.pem")],
                   check=True, capture_output=True)


def check_controls(app):
    for name, described in (("Scan Cert Store", True), ("Delete", True), ("Report...", True)):
        button = find(app, "push button", name)
        if not button:
            fail(f"no push button '{name}'")
        if described and not button.description:
            fail(f"the button '{name}' has no description")
    if find(app, "push button", "Delete").getState().contains(pyatspi.STATE_ENABLED):
        fail("Delete is enabled before anything is selected")
    for name in ("Show Help", "About", "Download our Enterprise Ravelmoor Now !!!"):
        if not find(app, "link", name):
            fail(f"no link '{name}'")
    if not find(app, "icon", "Brackenfold - Certificate store viewer"):
        fail("the banner has no name")
    if not find(app, "text", "Search"):
        fail("the search field has no name")
    # The new version's link has no text until there is a new version.
    empty = find(app, "link", "")
    if not empty or empty.getState().contains(pyatspi.STATE_SHOWING):
        fail("the empty new-version link is not hidden from the screen reader")
    check_labels(app, ("Username: ", "Platform: "))


def check_labels(node, starts):
    labels = [n.name for n in pyatspi.findAllDescendants(node, lambda n: n.getRoleName() == "label")]
    for start in starts:
        if not any(label.startswith(start) for label in labels):
            fail(f"no label '{start}...' among {labels}")


def check_table_after_scan(app):
    find(app, "push button", "Scan Cert Store").queryAction().doAction(0)
    table = wait_for(lambda: (lambda t: t if t and t.queryTable().nRows > 1 else None)(find(app, "table")))
    if not table:
        fail("no table with rows after Scan")
    if table.name != "Certificates":
        fail(f"the table is named '{table.name}'")
    cells = table.queryTable()
    headers = [cells.getColumnHeader(c) for c in range(cells.nColumns)]
    headings = [header.name for header in headers]
    if headings != ["Cert Store Name", "Cert Subject Name", "Cert Issuer Name", "Issue Date",
                    "Expiry Date"]:
        fail(f"the columns are {headings}")
    sorted_by = [header.name for header in headers if "sort:ascending" in header.getAttributes()]
    if sorted_by != ["Cert Store Name"]:
        fail(f"the rows are said to be sorted ascending by {sorted_by}")
    for row in range(cells.nRows):
        texts = [cells.getAccessibleAt(row, c).name for c in range(cells.nColumns)]
        if texts[1] == SUBJECT:
            if texts[0] != "Private Certificates" or texts[2] != SUBJECT:
                fail(f"the fixture's row reads {texts}")
            state = cells.getAccessibleAt(row, 0).description
            if not state.startswith("valid"):
                fail(f"the fixture's row says '{state}'")
            return table, row
    fail("the fixture's row is not in the table")


# A screen reader tells cells apart by their objects, and selects a row as a click would.
def check_selection(app, table, row):
    cells = table.queryTable()
    first = cells.getAccessibleAt(row, 0)
    if cells.getAccessibleAt(row, 0).path != first.path:
        fail("the same cell is a new object each time it is asked for")
    selection = table.querySelection()
    if selection.nSelectedChildren != 0:
        fail("a row is selected before any was chosen")
    heard = []
    listener = lambda event: heard.append(event.any_data)
    pyatspi.Registry.registerEventListener(listener, "object:active-descendant-changed")
    selection.selectChild(row * cells.nColumns + 2)
    delete = find(app, "push button", "Delete")
    if not wait_for(lambda: pump_events() or delete.getState().contains(pyatspi.STATE_ENABLED), 5):
        fail("Delete is not enabled after the row was selected")
    wait_for(lambda: pump_events() or heard, 5)
    pyatspi.Registry.deregisterEventListener(listener, "object:active-descendant-changed")
    if not heard or heard[-1].path != first.path:
        fail("the screen reader did not hear that the row's first cell became the active one")
    if not first.getState().contains(pyatspi.STATE_SELECTED):
        fail("the selected row's cell does not say it is selected")
    if selection.nSelectedChildren != 1 or selection.getSelectedChild(0).path != first.path:
        fail("the table does not give the selected row's first cell as its selection")
    if list(cells.getSelectedRows()) != [row]:
        fail(f"the selected rows are {list(cells.getSelectedRows())}")
    table.queryComponent().grabFocus()
    if not wait_for(lambda: first.getState().contains(pyatspi.STATE_FOCUSED), 5):
        fail("the selected row's cell does not say it has the focus once the table has it")


def check_about(app):
    find(app, "link", "About").queryAction().doAction(0)
    dialog = wait_for(lambda: find(app, "dialog", "About Brackenfold"), 10)
    if not dialog:
        fail("About did not open through its action")
    check_labels(dialog, ("Brackenfold v4.0", "Copyright (C)", "Author: "))
    if not find(dialog, "link"):
        fail("the About box's address is not a link")


def main():
    with tempfile.TemporaryDirectory() as folder:
        fixture_store(folder)
        env = dict(os.environ, XDG_DATA_HOME=folder, XDG_CONFIG_HOME=folder,
                   XDG_CACHE_HOME=folder)
        env.pop("NO_AT_BRIDGE", None)
        # The accessibility bus starts with its first user and announces itself on the X
        # display; a program started at that same moment was seen to fail to open the display
        # (about one start in three on a fresh X server), so the bus is started first.
        pyatspi.Registry.getDesktop(0)
        program = subprocess.Popen([sys.argv[1]], env=env)
        try:
            app = wait_for(lambda: program.poll() is None and application())
            if program.poll() is not None:
                fail(f"the program ended with status {program.returncode}")
            if not app:
                fail("the window did not show on the accessibility bus")
            check_controls(app)
            table, row = check_table_after_scan(app)
            check_selection(app, table, row)
            check_about(app)
        finally:
            program.terminate()
            program.wait(10)


main()
