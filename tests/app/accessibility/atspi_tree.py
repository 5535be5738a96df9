#!/usr/bin/python3
"""Reads what a screen reader sees of one application through AT-SPI.

    atspi_tree.py tree APP     prints every object of the application named APP, one JSON
                               object a line: depth, role, name, description and states
    atspi_tree.py watch APP    prints, as JSON lines, each object of APP that starts showing
                               or takes the focus, after a first line {"ready": true}; runs
                               until its standard input closes
    atspi_tree.py focus APP ROLE NAME
                               gives the keyboard focus to the first showing object of APP
                               with that role and name, as a screen reader's user moves it;
                               ends with status 1 when there is none

Runs with the system's Python, which has the GObject bindings of libatspi. The session bus
(DBUS_SESSION_BUS_ADDRESS) must have the accessibility bus launcher on it.
"""

import json
import sys
import threading

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Deeper than any real tree: where a broken tree loops, the walk ends here. Objects that go
# away while they are read are skipped.
MAX_DEPTH = 64


def describe(accessible, depth):
    states = accessible.get_state_set()
    return {
        "depth": depth,
        "role": accessible.get_role_name(),
        "name": accessible.get_name() or "",
        "description": accessible.get_description() or "",
        "states": sorted(Atspi.StateType(state).value_nick for state in states.get_states()),
    }


def application(name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_name() == name:
            return app
    return None


def print_tree(accessible, depth=0):
    if depth > MAX_DEPTH:
        return
    try:
        line = describe(accessible, depth)
        count = accessible.get_child_count()
    except GLib.Error:
        return
    print(json.dumps(line), flush=True)
    for index in range(count):
        try:
            child = accessible.get_child_at_index(index)
        except GLib.Error:
            continue
        if child is not None:
            print_tree(child, depth + 1)


def find(accessible, role, name, depth=0):
    if depth > MAX_DEPTH:
        return None
    try:
        states = accessible.get_state_set()
        if (accessible.get_role_name() == role and accessible.get_name() == name
                and states.contains(Atspi.StateType.SHOWING)):
            return accessible
        count = accessible.get_child_count()
    except GLib.Error:
        return None
    for index in range(count):
        try:
            child = accessible.get_child_at_index(index)
        except GLib.Error:
            continue
        found = find(child, role, name, depth + 1) if child is not None else None
        if found is not None:
            return found
    return None


def focus(app, role, name):
    target = find(app, role, name)
    if target is None or not Atspi.Component.grab_focus(target):
        sys.exit(1)


def watch(name):
    loop = GLib.MainLoop()

    def on_event(event):
        source = event.source
        try:
            if source is None or source.get_application().get_name() != name:
                return
            if event.type.endswith(":showing") or event.type.endswith(":focused"):
                if event.detail1 != 1:
                    return
            line = describe(source, -1)
        except GLib.Error:
            return
        line["event"] = event.type
        print(json.dumps(line), flush=True)

    listener = Atspi.EventListener.new(on_event)
    for event_type in ("object:state-changed:showing", "object:state-changed:focused"):
        listener.register(event_type)

    def wait_for_end_of_input():
        sys.stdin.read()
        GLib.idle_add(loop.quit)

    threading.Thread(target=wait_for_end_of_input, daemon=True).start()
    print(json.dumps({"ready": True}), flush=True)
    loop.run()


def main():
    command = sys.argv[1:2]
    arguments = 5 if command == ["focus"] else 3
    if command not in (["tree"], ["watch"], ["focus"]) or len(sys.argv) != arguments:
        sys.exit("usage: atspi_tree.py tree|watch APPLICATION, or focus APPLICATION ROLE NAME")
    if command == ["watch"]:
        watch(sys.argv[2])
        return
    app = application(sys.argv[2])
    if app is None:
        sys.exit(1)
    if command == ["focus"]:
        focus(app, sys.argv[3], sys.argv[4])
    else:
        print_tree(app)


if __name__ == "__main__":
    main()
