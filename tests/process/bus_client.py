#!/usr/bin/python3
"""An automation client of velmc in another process, over the session bus.

  bus_client.py create
      Makes an application through the class name (the bus starts velmc for
      embedding when no instance owns the name), prints "HR", "PATH" and
      "PID" of the instance, then reads commands from stdin: "release"
      releases the application ("RELEASED <count>"), "add" adds a drawing
      ("ADDED <hr> <path>"), "send <text>" sends the text and a return to
      it ("SENT <hr>"), "count" reads the number of drawings ("COUNT <hr>
      <n>"; a refused call prints "ERROR <name>"), "quit" (or the end of
      stdin) ends the client, closing its connection.
  bus_client.py veto <bus name> answer|silent
      Advises a sink for the document events on the first drawing, closes
      the drawings (Documents.Close, with a reply handler, so that the sink
      is served meanwhile) and prints what the close answered and how many
      drawings are left; then unadvises and closes again. A sink that
      answers sets Cancel of BeginDocClose by reference; a silent one never
      answers.
  bus_client.py typed <bus name>
      Calls the first drawing's utility's CreateTypedArray with type VT_I4
      over the VARIANT array 1, "2", 3.5 and its first argument by
      reference; prints "TYPED <hr> <index> <vt> <lower> <count> <items>"
      of the by-reference answer ("TYPED <hr> none" without one).
  bus_client.py quit <bus name> answer|silent
      Advises a sink for the application events and calls Quit (with a
      reply handler); prints what Quit answered ("QUIT <hr>", or "QUIT
      <error name>" when no reply came). An answering sink sets Cancel of
      BeginQuit by reference; the client then prints "ALIVE <hr>" of a
      call the program still answers, unadvises and calls Quit once more.

  bus_client.py draw <bus name>
      Finds every member by its name (GetIDsOfNames): zooms the active
      drawing's view to (5,0,0) at a height of 20, adds to its model space
      a line (0,0,0)-(10,0,0) and a circle at (5,5,0) of radius 2, prints
      "COUNT <n>" and "NAME <ObjectName of item 0>", deletes item 1
      ("DELETED <hr> <count after>"), adds the layer "A" ("LAYERADDED <hr>")
      and puts the line on it ("LAYER <hr> <layer read back>").
  bus_client.py float <bus name>
      Makes the toolbars "Docked" and "Made" in the first menu group and
      shows them (they come up docked); floats "Docked" with Dock of a code
      that is no side (its default location, 200,200) and "Made" with
      Float(150, 120); prints "DOCK <hr> <DockStatus> <left> <top>" and
      "FLOAT <hr> <DockStatus> <left> <top>".
  bus_client.py save <bus name> <file>
      Saves the active drawing as DXF (SaveAs with type 13): "SAVED <hr>".
  bus_client.py line <bus name>
      "LINE <count> <layer of item 0>" of the active drawing's model space.
  bus_client.py pictures <bus name> <folder>
      The active drawing's current layout plotted by its Plot object's
      PlotToFile into <folder>/plotted.pdf ("PLOTTED <hr> <value>"), and
      exported by Export as "<folder>/exported" in each of the formats PNG,
      PDF, SVG, BMP and JPG ("EXPORTED <format> <hr>"); then PlotToFile
      into a folder where no file can be made, /proc ("REFUSED <hr>
      <value> <the error's description>").
  bus_client.py asks <bus name> <damaged drawing> <add-in>
      Calls that might wait for a person, each waiting at most 30 seconds
      for its answer: opens the damaged drawing ("OPENED <hr>
      <description>"), loads the add-in named by a number ("NUMBER <hr>
      <description>"), then loads the add-in ("LOADED <hr> <description>");
      a call that got no answer prints its error's name instead.

Every line printed is "<WORD> <values>" for the test to read.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PREFIX = "org.velm.velmc.Automation."
APP_CLSID = "5D82EB88681349B1B2E49FF4AB059188"
DOC_EVENTS = "{54F35F8E-A221-4320-8F44-515A661DA58F}"
IID_IDISPATCH = "{00020400-0000-0000-C000-000000000046}"
BEGIN_DOC_CLOSE = 0x22
BEGIN_QUIT = 0x8
APP_EVENTS = "{B0345195-7DBC-4163-B80B-CA7D6B91B0DD}"
VT_I4 = 3
VT_VARIANT = 12
VT_ARRAY = 0x2000
VT_BOOL = 11
VT_BYREF = 0x4000
DISPATCH_METHOD = 1
DISPATCH_PROPERTYGET = 2
DISPATCH_PROPERTYPUT = 4
VT_R8 = 5
VT_BSTR = 8

NO_ARGS = dbus.Array([], signature="(qv)")


def say(word, *values):
    print(word, *values, flush=True)


def instance_names(bus):
    names = bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "ListNames", "", ())
    return {str(n) for n in names if str(n).startswith("org.velm.velmc.Instance.P")}


def invoke(bus, dest, path, dispid, flags, args=NO_ARGS):
    return bus.call_blocking(dest, path, PREFIX + "Dispatch", "Invoke", "iuqa(qv)", (dispid, 0, flags, args),
                             timeout=120)


def invoke_async(bus, dest, path, dispid, flags, done, failed, args=NO_ARGS):
    bus.call_async(dest, path, PREFIX + "Dispatch", "Invoke", "iuqa(qv)", (dispid, 0, flags, args), done, failed,
                   timeout=120)


def bus_driver(bus, method, signature, args):
    return bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                             signature, args)


def create():
    bus = dbus.SessionBus()
    name = "org.velm.velmc.Class.C" + APP_CLSID
    before = instance_names(bus)
    try:
        owner = str(bus_driver(bus, "GetNameOwner", "s", (name,)))
    except dbus.DBusException:
        owner = None  # nobody owns it: the call makes the bus start one
    hr, path = bus.call_blocking(name, "/org/velm/velmc/Class/C" + APP_CLSID, PREFIX + "ClassFactory",
                                 "CreateInstance", "s", (IID_IDISPATCH,), timeout=120)
    if owner is None:
        started = sorted(instance_names(bus) - before)
        owner = started[0] if started else name
    say("HR", int(hr))
    say("PATH", str(path))
    say("PID", int(bus_driver(bus, "GetConnectionUnixProcessID", "s", (owner,))))
    path = str(path)
    documents = document = None
    for line in sys.stdin:
        command, _, text = line.strip().partition(" ")
        try:
            if command == "release":
                count = bus.call_blocking(owner, path, PREFIX + "Unknown", "Release", "", ())
                say("RELEASED", int(count))
            elif command == "add":
                documents = str(invoke(bus, owner, path, 32, DISPATCH_PROPERTYGET)[1][1])
                hr, result = invoke(bus, owner, documents, 0x60020004, DISPATCH_METHOD)[0:2]
                document = str(result[1])
                say("ADDED", int(hr), document)
            elif command == "send":
                line_text = dbus.Struct((dbus.UInt16(8), dbus.String(text + "\r", variant_level=1)))
                hr = invoke(bus, owner, document, 0x3f, DISPATCH_METHOD, dbus.Array([line_text], signature="(qv)"))[0]
                say("SENT", int(hr))
            elif command == "count":
                hr, result = invoke(bus, owner, documents, 0x60020002, DISPATCH_PROPERTYGET)[0:2]
                say("COUNT", int(hr), int(result[1]))
            elif command == "quit":
                break
        except dbus.DBusException as e:
            say("ERROR", e.get_dbus_name())
    return 0


class Sink(dbus.service.Object):
    def __init__(self, bus, path, answers):
        super().__init__(bus, path)
        self.answers = answers
        self.pending = []

    @dbus.service.method(PREFIX + "Dispatch", in_signature="iuqa(qv)", out_signature="i(qv)a(u(qv))(iss)u",
                         async_callbacks=("reply", "error"))
    def Invoke(self, dispid, lcid, flags, args, reply, error):
        say("EVENT", int(dispid), " ".join("%d" % int(a[0]) for a in args))
        if not self.answers:
            self.pending.append(reply)  # never answered
            return
        byref = []
        for index, (vt, value) in enumerate(args):
            if dispid in (BEGIN_DOC_CLOSE, BEGIN_QUIT) and int(vt) == VT_BYREF | VT_BOOL:
                byref.append(dbus.Struct((dbus.UInt32(index), dbus.Struct((dbus.UInt16(VT_BOOL),
                                                                          dbus.Int16(-1, variant_level=1)))),
                                         signature="u(qv)"))
        reply(0, dbus.Struct((dbus.UInt16(0), dbus.Byte(0, variant_level=1))),
              dbus.Array(byref, signature="(u(qv))"), dbus.Struct((0, "", ""), signature="iss"), dbus.UInt32(0))


def veto(dest, mode):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    sink = Sink(bus, "/sink", mode == "answer")
    app = "/org/velm/velmc/Application"
    documents = str(invoke(bus, dest, app, 32, DISPATCH_PROPERTYGET)[1][1])
    first = dbus.Array([dbus.Struct((dbus.UInt16(3), dbus.Int32(0, variant_level=1)))], signature="(qv)")
    document = str(invoke(bus, dest, documents, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, first)[1][1])
    hr, cookie = bus.call_blocking(dest, document, PREFIX + "ConnectionPointContainer", "Advise", "sso",
                                   (DOC_EVENTS, bus.get_unique_name(), "/sink"))
    say("ADVISED", int(hr))

    def count():
        return int(invoke(bus, dest, documents, 0x60020002, DISPATCH_PROPERTYGET)[1][1])

    def close_then(after):
        def done(hr, result, byref, excepinfo, argerr):
            say("CLOSED", "%d" % int(hr), count())
            after()

        def failed(e):
            say("FAILED", e.get_dbus_name())
            loop.quit()

        invoke_async(bus, dest, documents, 0x60020006, DISPATCH_METHOD, done, failed)

    def second():
        status = bus.call_blocking(dest, document, PREFIX + "ConnectionPointContainer", "Unadvise", "u", (cookie,))
        say("UNADVISED", int(status))
        close_then(loop.quit)

    close_then(second)
    loop.run()
    return 0


def item(vt, value):
    return dbus.Struct((dbus.UInt16(vt), value), signature="qv")


def typed(dest):
    bus = dbus.SessionBus()
    app = "/org/velm/velmc/Application"
    documents = str(invoke(bus, dest, app, 32, DISPATCH_PROPERTYGET)[1][1])
    first = dbus.Array([item(3, dbus.Int32(0, variant_level=1))], signature="(qv)")
    document = str(invoke(bus, dest, documents, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, first)[1][1])
    utility = str(invoke(bus, dest, document, 0x29, DISPATCH_PROPERTYGET)[1][1])
    values = [item(3, dbus.Int32(1, variant_level=1)), item(8, dbus.String("2", variant_level=1)),
              item(5, dbus.Double(3.5, variant_level=1))]
    array = dbus.Struct((dbus.Array([dbus.Struct((dbus.Int32(0), dbus.Int32(len(values))))], signature="(ii)"),
                         dbus.Array([dbus.Struct(v, signature="qv", variant_level=1) for v in values],
                                    signature="v")), signature="a(ii)av", variant_level=1)
    empty = dbus.Struct((dbus.UInt16(0), dbus.Byte(0, variant_level=1)), signature="qv", variant_level=1)
    args = dbus.Array([item(VT_BYREF | VT_VARIANT, empty), item(3, dbus.Int32(VT_I4, variant_level=1)),
                       item(VT_ARRAY | VT_VARIANT, array)], signature="(qv)")
    hr, result, byref, excepinfo, argerr = invoke(bus, dest, utility, 0x60020012, DISPATCH_METHOD, args)
    if not byref:
        say("TYPED", int(hr), "none")
        return 0
    index, (vt, value) = byref[0]
    bounds, items = value
    say("TYPED", int(hr), int(index), int(vt), int(bounds[0][0]), int(bounds[0][1]),
        ",".join("%d" % int(i) for i in items))
    return 0


class Named:
    """Calls members of the objects of one program by their names."""

    def __init__(self, dest):
        self.bus = dbus.SessionBus()
        self.dest = dest

    def dispid(self, path, name):
        hr, ids = self.bus.call_blocking(self.dest, path, PREFIX + "Dispatch", "GetIDsOfNames", "asu", ([name], 0))
        if int(hr) != 0:
            raise RuntimeError("GetIDsOfNames %s: 0x%08X" % (name, int(hr) & 0xFFFFFFFF))
        return int(ids[0])

    def call(self, path, name, flags, *args):
        """(hr, value) of the member; an object's value is its path."""
        hr, result = invoke(self.bus, self.dest, path, self.dispid(path, name), flags,
                            dbus.Array(list(args), signature="(qv)"))[0:2]
        return int(hr), result[1]

    def get(self, path, name, *args):
        return self.call(path, name, DISPATCH_PROPERTYGET | (DISPATCH_METHOD if args else 0), *args)

    def model_space(self):
        document = str(self.get("/org/velm/velmc/Application", "ActiveDocument")[1])
        return document, str(self.get(document, "ModelSpace")[1])


def point(x, y, z):
    bounds = dbus.Array([dbus.Struct((dbus.Int32(0), dbus.Int32(3)))], signature="(ii)")
    values = dbus.Array([dbus.Double(v, variant_level=1) for v in (x, y, z)], signature="v")
    return item(VT_ARRAY | VT_R8, dbus.Struct((bounds, values), signature="a(ii)av", variant_level=1))


def real(value):
    return item(VT_R8, dbus.Double(value, variant_level=1))


def text(value):
    return item(VT_BSTR, dbus.String(value, variant_level=1))


def index(value):
    return item(VT_I4, dbus.Int32(value, variant_level=1))


def draw(dest):
    named = Named(dest)
    hr = named.call("/org/velm/velmc/Application", "ZoomCenter", DISPATCH_METHOD, point(5, 0, 0), real(20))[0]
    say("ZOOMED", hr)
    document, model = named.model_space()
    named.call(model, "AddLine", DISPATCH_METHOD, point(0, 0, 0), point(10, 0, 0))
    named.call(model, "AddCircle", DISPATCH_METHOD, point(5, 5, 0), real(2))
    say("COUNT", int(named.get(model, "Count")[1]))
    line = str(named.get(model, "Item", index(0))[1])
    say("NAME", str(named.get(line, "ObjectName")[1]))
    second = str(named.get(model, "Item", index(1))[1])
    hr = named.call(second, "Delete", DISPATCH_METHOD)[0]
    say("DELETED", hr, int(named.get(model, "Count")[1]))
    layers = str(named.get(document, "Layers")[1])
    say("LAYERADDED", named.call(layers, "Add", DISPATCH_METHOD, text("A"))[0])
    hr = named.call(line, "Layer", DISPATCH_PROPERTYPUT, text("A"))[0]
    say("LAYER", hr, str(named.get(line, "Layer")[1]))
    return 0


def float_toolbars(dest):
    named = Named(dest)
    groups = str(named.get("/org/velm/velmc/Application", "MenuGroups")[1])
    toolbars = str(named.get(str(named.get(groups, "Item", index(0))[1]), "Toolbars")[1])
    for word, name, how, args in (("DOCK", "Docked", "Dock", (index(4),)),
                                  ("FLOAT", "Made", "Float", (index(150), index(120), index(1)))):
        toolbar = str(named.call(toolbars, "Add", DISPATCH_METHOD, text(name))[1])
        named.call(toolbar, "Visible", DISPATCH_PROPERTYPUT, item(VT_BOOL, dbus.Int16(-1, variant_level=1)))
        hr = named.call(toolbar, how, DISPATCH_METHOD, *args)[0]
        say(word, hr, int(named.get(toolbar, "DockStatus")[1]), int(named.get(toolbar, "left")[1]),
            int(named.get(toolbar, "top")[1]))
    return 0


def save(dest, path):
    named = Named(dest)
    document = str(named.get("/org/velm/velmc/Application", "ActiveDocument")[1])
    say("SAVED", named.call(document, "SaveAs", DISPATCH_METHOD, text(path), index(13))[0])
    return 0


def line_layer(dest):
    named = Named(dest)
    model = named.model_space()[1]
    count = int(named.get(model, "Count")[1])
    say("LINE", count, str(named.get(str(named.get(model, "Item", index(0))[1]), "Layer")[1]))
    return 0


def pictures(dest, folder):
    named = Named(dest)
    document = str(named.get("/org/velm/velmc/Application", "ActiveDocument")[1])
    plot = str(named.get(document, "Plot")[1])
    hr, value = named.call(plot, "PlotToFile", DISPATCH_METHOD, text(folder + "/plotted.pdf"))
    say("PLOTTED", hr, bool(value))
    sets = str(named.get(document, "SelectionSets")[1])
    selection = str(named.call(sets, "Add", DISPATCH_METHOD, text("PICTURES"))[1])
    for kind in ("PNG", "PDF", "SVG", "BMP", "JPG"):
        hr = named.call(document, "Export", DISPATCH_METHOD, text(folder + "/exported"), text(kind),
                        item(9, dbus.ObjectPath(selection, variant_level=1)))[0]
        say("EXPORTED", kind, hr)
    hr, result, _, excepinfo, _ = invoke(named.bus, dest, plot, named.dispid(plot, "PlotToFile"), DISPATCH_METHOD,
                                         dbus.Array([text("/proc/plotted.pdf")], signature="(qv)"))
    say("REFUSED", int(hr), bool(result[1]), str(excepinfo[2]))
    return 0


def described(reply):
    """The HRESULT and the description of an Invoke's reply."""
    hr, result, byref, excepinfo, argerr = reply
    return "%d %s" % (int(hr), str(excepinfo[2]))


def asks(dest, damaged, addin):
    named = Named(dest)
    bus = named.bus
    app = "/org/velm/velmc/Application"

    def answer(word, path, dispid, args):
        try:
            reply = bus.call_blocking(dest, path, PREFIX + "Dispatch", "Invoke", "iuqa(qv)",
                                      (dispid, 0, DISPATCH_METHOD, dbus.Array(args, signature="(qv)")), timeout=30)
            say(word, described(reply))
        except dbus.DBusException as e:
            say(word, e.get_dbus_name())

    documents = str(named.get(app, "Documents")[1])
    answer("OPENED", documents, named.dispid(documents, "Open"), [text(damaged)])
    load = named.dispid(app, "LoadArx")
    answer("NUMBER", app, load, [index(5)])
    answer("LOADED", app, load, [text(addin)])
    return 0


def quit(dest, mode):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    Sink(bus, "/sink", mode == "answer")
    app = "/org/velm/velmc/Application"
    hr, cookie = bus.call_blocking(dest, app, PREFIX + "ConnectionPointContainer", "Advise", "sso",
                                   (APP_EVENTS, bus.get_unique_name(), "/sink"))
    say("ADVISED", int(hr))

    def quit_then(after):
        def done(hr, result, byref, excepinfo, argerr):
            say("QUIT", "%d" % int(hr))
            after()

        def failed(e):
            say("QUIT", e.get_dbus_name())
            loop.quit()

        invoke_async(bus, dest, app, 25, DISPATCH_METHOD, done, failed)

    def alive():
        try:
            say("ALIVE", int(invoke(bus, dest, app, 32, DISPATCH_PROPERTYGET)[0]))
        except dbus.DBusException as e:
            say("GONE", e.get_dbus_name())

    def second():
        if mode != "answer":
            loop.quit()  # the program is on its way out
            return
        alive()
        status = bus.call_blocking(dest, app, PREFIX + "ConnectionPointContainer", "Unadvise", "u", (cookie,))
        say("UNADVISED", int(status))
        quit_then(loop.quit)

    quit_then(second)
    loop.run()
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "create":
        return create()
    if len(argv) >= 4 and argv[1] == "veto":
        return veto(argv[2], argv[3])
    if len(argv) >= 3 and argv[1] == "typed":
        return typed(argv[2])
    if len(argv) >= 4 and argv[1] == "quit":
        return quit(argv[2], argv[3])
    if len(argv) >= 3 and argv[1] == "draw":
        return draw(argv[2])
    if len(argv) >= 3 and argv[1] == "float":
        return float_toolbars(argv[2])
    if len(argv) >= 4 and argv[1] == "save":
        return save(argv[2], argv[3])
    if len(argv) >= 3 and argv[1] == "line":
        return line_layer(argv[2])
    if len(argv) >= 4 and argv[1] == "pictures":
        return pictures(argv[2], argv[3])
    if len(argv) >= 5 and argv[1] == "asks":
        return asks(argv[2], argv[3], argv[4])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
