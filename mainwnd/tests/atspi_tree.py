"""Reads the main window of mainwnd_show through AT-SPI, as a screen reader does, prints the
tree and checks what matters: the header buttons by name, the panel as a list with its count,
each card as a list item named by its kind and time. Exit 0 when all hold, 1 otherwise."""
import sys
import time

import pyatspi

APP = "mainwnd_show"


def find_app(deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == APP:
                return app
        time.sleep(0.3)
    return None


def walk(node, depth, rows):
    try:
        role = node.getRoleName()
        name = node.name
        description = node.description
        states = node.getState()
    except Exception:  # a node that went while being read
        return
    rows.append((depth, role, name, description, states.contains(pyatspi.STATE_SELECTED)))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, rows)


def main():
    app = find_app(time.time() + 20)
    if app is None:
        print(f"no application {APP} on the accessibility bus")
        return 1
    # The cards are laid out at the first drawing; give it a moment.
    deadline = time.time() + 10
    while True:
        rows = []
        walk(app, 0, rows)
        if any(role == "list item" for _, role, *_ in rows) or time.time() > deadline:
            break
        time.sleep(0.3)
    for depth, role, name, description, selected in rows:
        extra = f" — {description}" if description else ""
        mark = " [selected]" if selected else ""
        print(f"{'  ' * depth}{role}: {name!r}{extra}{mark}")

    failures = []
    names = {(role, name) for _, role, name, _, _ in rows}
    for button in ["Close", "Min", "Switch Display Mode", "Synchronization", "Logout"]:
        if ("push button", button) not in names:
            failures.append(f"no push button {button!r}")
    lists = [r for r in rows if r[1] == "list" and r[2] == "Captures"]
    if not lists:
        failures.append("no list 'Captures'")
    elif lists[0][3] != "2 captures":
        failures.append(f"the list says {lists[0][3]!r}, not '2 captures'")
    items = [name for _, role, name, _, _ in rows if role == "list item"]
    if not any(name.startswith("Picture, ") for name in items):
        failures.append("no card 'Picture, …'")
    if not any(name.startswith("Text clip, ") for name in items):
        failures.append("no card 'Text clip, …'")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
