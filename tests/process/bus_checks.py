#!/usr/bin/python3
"""Checks of velmc's automation objects from a client on the session bus,
members found by name (GetIDsOfNames).

  bus_checks.py values <bus name> <export file>
      Reads the active drawing's FullName, the application's Caption, the
      drawing's WindowTitle and GetVariable of FILEDIA and PICKFIRST; sets SAVEFILTERINDEX to 6 (R12
      DXF) and exports the drawing's entities to the file; writes a message
      with the utility's Prompt. Prints "FULLNAME <text>", "CAPTION
      <text>", "WINDOWTITLE <text>", "FILEDIA <vt> <value>", "PICKFIRST <vt> <value>", "EXPORT
      <hr>" and "PROMPT <hr>".
  bus_checks.py shapes <bus name>
      Sends arguments of shapes the members do not take (one call each)
      and after each reads the application's Name. Prints "SHAPE <row>
      <answer>" (the HRESULT, or the D-Bus error's name, or "unsent" when
      libdbus itself refused the value) and "NAME <row> <hr>".
  bus_checks.py reclose <bus name>
      Advises a sink for the first drawing's events and closes the
      drawings; the sink, on BeginDocClose, closes them again through a
      second connection and waits for that answer before it answers.
      Prints "INNER <answer>" and "OUTER <hr> <drawings left>".
  bus_checks.py switchclose <bus name> close|activate
      Adds a second drawing (it becomes active) and advises a sink for the
      first drawing's events; then either closes the second drawing, which
      makes the first active again, or activates the first one. The sink,
      on the first drawing's Activate event, closes that drawing through a
      second connection and waits for the answer. Then it holds the event
      for a second: a third client, which alone holds an object (the
      security parameters), leaves the bus meanwhile, and before the sink
      answers it asks that object for the number of a member. The program lets go of
      what a client that left held from its event loop: not in the middle
      of the switch. Prints "INNER <answer>", "HELD <the question's answer>",
      "OUTER <hr>", "LEFT <drawings left>", "ACTIVE <whether the first
      drawing is the active one>" and, once the switch is over, "GONE <the
      question's answer once the object has been let go>".
  bus_checks.py doors <bus name> <row> <folder> <door add-in>
      The doors through which outside code acts in the middle of a switch:
      a sink's Activate, Deactivate, BeginClose and BeginDocClose events,
      a LISP callback, an add-in and a script (the last three run by the
      door add-in, KrDoorAddin.so beside the program, loaded into the
      drawing that is closed). Three drawings are open: A (the first), C
      and B (added in this order, B active). B is closed, which makes C
      active; in the middle of that close the row's door acts:
        activate       a sink of C's Activate closes A;
        deactivate     a sink of B's Deactivate activates A;
        beginclose     a sink of B's BeginClose adds a drawing;
        begindocclose  a sink of B's BeginDocClose quits the program;
        lisp           LISP opens the drawing D (<folder>/d.dxf);
        addin          the add-in activates A;
        script         a script closes the active drawing.
      A sink's call answers at once ("INNER <answer>"); a client that is
      refused asks again once the close is over ("AFTER <answer>"). The
      add-in's lines ("LOG <kind> <answer>") say what the C interface
      answered. Then "OUTER <hr of the close>", and, once what waited has
      run, "LEFT <drawings>" and "ACTIVE <A, C, D, new or none>" ("ENDED
      yes" when the program quit).
  bus_checks.py why <bus name> <file>
      Calls that a client may get wrong, each with its answer: AddLine with
      points as plain arrays of doubles (ad), then the model space's count
      ("PLAIN <hr> <count>"); ZoomCenter with a text that is no point
      ("SHAPE <hr> <description>"); AddLine with a point array of texts
      ("MISMATCH <hr> <description>"); SetVariable of SECURELOAD and of
      TRUSTEDPATHS ("SECURELOAD <hr> <description>", "TRUSTEDPATHS ...");
      SaveAs to the file without a type ("SAVED <hr> <description>");
      refusals whose members give no reason of their own: GetVariable of
      a name that is no variable ("UNKNOWNVAR"), SetVariable of USERI1 to
      40000 ("TOOWIDE"), Documents.Item of 99 and of -1 ("NOITEM",
      "NEGATIVE"), the application's Eval ("NOTOFFERED"), the utility's
      GetSubEntity with its prompt omitted ("NOPROMPT") and GetVariable
      of a drawing's object after the drawing was closed ("CLOSED"), each
      "<hr> <description>".
  bus_checks.py readers <bus name> <file> <variable>...
      Reads each variable of the active drawing twice: LISP's getvar (sent
      by SendCommand, which writes the values to the file) and the
      drawing's GetVariable. Prints "VAR <name> same|differs <what
      GetVariable gave> <what getvar gave>"; a variable that getvar knows
      not (nil) is the same when GetVariable refuses it too. A switch that
      GetVariable answers as a boolean (VT_BOOL, -1 standing for getvar's 1)
      prints "BOOL <name> <value>" too.
  bus_checks.py embed <bus name> <script>
      Makes the application through the class object of the running
      velmc /Embedding, adds a drawing and runs the script's steps
      ("hide": Visible False, "draw": a LINE by SendCommand), then ends,
      closing its connection. Prints "READY <hr>" and "DONE".
  bus_checks.py reach <bus name> <plot file>
      Walks the objects a client reaches from the application: sets
      preferences of the Display, Open-and-save, Drafting, Selection and
      User tabs and reads the variable each one keeps through the active
      drawing's GetVariable ("PREF <tab>.<name> <hr> <variable's value>");
      reads the Files tab's support path and the Profiles tab's active
      profile ("FILES <hr> <path>", "PROFILE <hr> <name>"); the menu
      groups' count, the first group's name and its menus' and toolbars'
      counts ("MENUS <hr> <groups> <name> <menus> <toolbars>"); a toolbar
      added to that group and shown ("TOOLBAR <hr of Add> <hr of Visible>
      <hr> <DockStatus>"), then floated by Dock(4) ("TOOLBARFLOAT <hr> <hr>
      <DockStatus> <left> <top>"); the state
      object's IsQuiescent ("STATE <hr> <value>"); the utility's IsURL of a
      web address and of a file name ("URL <hr> <value> <hr> <value>");
      the layer state manager and the security parameters made through
      GetInterfaceObject, each twice ("MADE <name> <hr>", then "DISTINCT
      <count of different objects>"); and the drawing plotted to
      the file by its Plot object's PlotToFile ("PLOT <hr> <value>").
  bus_checks.py fifo <bus name> <named pipe>
      Documents.Open of the named pipe, waiting at most 30 seconds for the
      answer: "OPENED <hr> <description, its lines joined by ' | '>" (or
      "OPENED <error name>"), and the number of drawings before and after
      ("COUNT <before> <after>").
  bus_checks.py menuload <bus name> <file>...
      MenuGroups.Load of each file in turn: "LOAD <hr> <description, its
      lines joined by ' | '>", then the number of groups loaded
      ("GROUPS <count>"); Item of a name no group has ("ITEM <hr>
      <description>"), Unload of the main group ("UNLOADMAIN <hr>
      <description>") and the number of groups again.
  bus_checks.py profiles <bus name>
      Renames of profiles that change only the letter case, through the
      Profiles tab: PICKBOX 9 (the Selection tab's PickBoxSize) copied into
      a new profile Q1, PICKBOX 3 again in the active profile, Q1 renamed
      q1; a copy A1 made active and renamed a1 while active; then q1
      activated. Prints "RENAME <hr> <hr>" (the two renames), "ACTIVE
      <name>" after each activation and "PICKBOX <value>" read through the
      drawing's GetVariable after q1 became active; then a copy a/b, and a
      copy to A_B and a rename of a/b to a_b, whose folders are a/b's:
      "FOLDER <hr> <hr> <description> | <hr> <description>".
  bus_checks.py profile <bus name>
      Prints "ACTIVE <name>" and "PICKBOX <value>" of the running program.
  bus_checks.py switches <bus name>
      Advises a sink for the application's events, has LISP set XEDIT (a
      switch of the drawing), FILEDIA (one of the program) and USERI1 (a
      whole number), then sets 3DMSENSITIVITY (0 to 100) by SetVariable
      to 101, -1 and 100, the first spelled "3dmsensitivity". Prints
      "SYSVAR <name> <vt> <value>" for each SysVarChanged the sink heard
      and "RANGE <name> <value> <hr> <code of the refusal> <value read
      back>" for each SetVariable.
  bus_checks.py remote <bus name> <server log>
      Starts a web server on 127.0.0.1 whose replies may be cached for an
      hour and whose bodies say how often the path was asked for; fetches
      through the utility's GetRemoteFile: "/d/b.dwg?x=1" twice without
      and once with IgnoreCache ("FIRST", "AGAIN", "FRESH"), "/e/b.dwg"
      ("OTHER"), each "<hr> <same path as FIRST> <file name> <group and
      other bits of the session folder> <body>", the first file's body
      afterwards ("KEPT <body>"); then "/d/", "/missing/b.dwg" (404) and
      "/r/b.dwg" (a redirect) ("REFUSED <path> <hr> <out value>"). The
      server writes the paths asked for to the log.
  bus_checks.py tabs <bus name> <file that is no XML>
      The preferences' Drafting, Selection, System, User and Profiles tabs,
      each property reached by name and checked through the active
      drawing's GetVariable: "BITS <DYNASNAP after DynaSnapMagnet on,
      from 0x23> <after DynaSnapMarker off> <AutoTrackTooltip>
      <DYNASNAP after DynaSnapTooltip put 1 (no VARIANT_TRUE)> <TRACKPATH
      after PolarTrackingVector on, from 1>"; "SWITCH <name> <variable
      before> <the property read> <variable after the put>" (PICKADD 2
      read and set on, GRIPS set off); "RANGE <property> <value> <hr>
      <code of the refusal> <variable after>"; "SCM <SHORTCUTMENU after
      ShortCutMenuDisplay on, from 16> <SCMTimeMode> <after SCMCommandMode
      2, from 4> <SCMEditMode on 3>"; with a second drawing open, "SDI <hr>
      <code> <description> <SDI after>", and with one "SDI1 <hr> <SDI>
      <FILETABSTATE>" then "SDI0 <hr> <SDI> <FILETABSTATE>"; "LSP <get>
      <put's hr> <put's code> <get>"; the Profiles tab: "NAMES <lower
      bound> <names>" after each step, "DELETE <hr>" of the active profile,
      "NOBODY <hr> <code> <active profile>", "RENAMED <hr> <active
      profile>", "IMPORT <hr>" of the file.
"""
import os
import subprocess
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PREFIX = "org.velm.velmc.Automation."
APP = "/org/velm/velmc/Application"
APP_CLSID = "5D82EB88681349B1B2E49FF4AB059188"
IID_IDISPATCH = "{00020400-0000-0000-C000-000000000046}"
DOC_EVENTS = "{54F35F8E-A221-4320-8F44-515A661DA58F}"
BEGIN_DOC_CLOSE = 0x22
METHOD, GET, PUT = 1, 2, 4
NO_ARGS = dbus.Array([], signature="(qv)")


def say(word, *values):
    print(word, *values, flush=True)


def arg(vt, value):
    return dbus.Struct((dbus.UInt16(vt), value), signature="qv")


def bstr(text):
    return arg(8, dbus.String(text, variant_level=1))


def i4(number):
    return arg(3, dbus.Int32(number, variant_level=1))


class Client:
    def __init__(self, bus, dest):
        self.bus = bus
        self.dest = dest

    def dispid(self, path, name):
        hr, ids = self.bus.call_blocking(self.dest, path, PREFIX + "Dispatch", "GetIDsOfNames", "asu", ([name], 0))
        if hr != 0:
            raise RuntimeError("GetIDsOfNames(%s) answered %d" % (name, hr))
        return int(ids[0])

    def names(self, path, name):
        return self.bus.call_blocking(self.dest, path, PREFIX + "Dispatch", "GetIDsOfNames", "asu", ([name], 0))

    def invoke(self, path, name, flags, args=NO_ARGS, dispid=None, timeout=120):
        if dispid is None:
            dispid = self.dispid(path, name)
        return self.bus.call_blocking(self.dest, path, PREFIX + "Dispatch", "Invoke", "iuqa(qv)",
                                      (dispid, 0, flags, dbus.Array(args, signature="(qv)")), timeout=timeout)

    def get(self, path, name, args=NO_ARGS):
        hr, (vt, value) = self.invoke(path, name, GET, args)[0:2]
        return int(hr), int(vt), value

    def call(self, path, name, args=NO_ARGS):
        return self.invoke(path, name, METHOD, args)


def values(dest, export_file):
    client = Client(dbus.SessionBus(), dest)
    document = str(client.get(APP, "ActiveDocument")[2])
    say("FULLNAME", str(client.get(document, "FullName")[2]))
    say("CAPTION", str(client.get(APP, "Caption")[2]))
    say("WINDOWTITLE", str(client.get(document, "WindowTitle")[2]))
    for name in ("FILEDIA", "PICKFIRST"):
        hr, (vt, value) = client.call(document, "GetVariable", [bstr(name)])[0:2]
        say(name, int(vt), int(value))
    client.call(document, "SetVariable", [bstr("SAVEFILTERINDEX"), i4(6)])
    sets = str(client.get(document, "SelectionSets")[2])
    selection = str(client.call(sets, "Add", [bstr("EXPORTED")])[1][1])
    whole = client.call(selection, "Select", [i4(5)])[0]  # acSelectionSetAll
    hr = client.call(document, "Export", [bstr(export_file), bstr("dxf"),
                                          arg(9, dbus.ObjectPath(selection, variant_level=1))])[0]
    say("EXPORT", int(hr), int(whole))
    utility = str(client.get(document, "Utility")[2])
    say("PROMPT", int(client.call(utility, "Prompt", [bstr("Hello from the client")])[0]))
    return 0


def nested(depth):
    value = arg(3, dbus.Int32(1, variant_level=1))
    for _ in range(depth):
        value = arg(0x400C, dbus.Struct(value, signature="qv", variant_level=1))
    return value


def array(vt, bounds, items):
    return arg(vt, dbus.Struct((dbus.Array([dbus.Struct(b, signature="ii") for b in bounds], signature="(ii)"),
                                dbus.Array(items, signature="v")), signature="a(ii)av", variant_level=1))


def shapes(dest):
    client = Client(dbus.SessionBus(), dest)
    document = str(client.get(APP, "ActiveDocument")[2])
    utility = str(client.get(document, "Utility")[2])
    set_variable = client.dispid(document, "SetVariable")
    typed = client.dispid(utility, "CreateTypedArray")
    name = client.dispid(APP, "Name")
    byte = lambda n: dbus.Byte(n, variant_level=1)
    rows = [
        # The three shapes that ended the program.
        ("byref-variant-as-(ii)", arg(0x400C, dbus.Struct((dbus.Int32(1), dbus.Int32(2)), variant_level=1))),
        ("byref-variant-as-(a(ii)av)", array(0x400C, [(0, 1)], [dbus.Int32(1, variant_level=1)])),
        ("i4-array-as-(si)", arg(0x2003, dbus.Struct((dbus.String("x"), dbus.Int32(1)), variant_level=1))),
        # Basic types other than their codes.
        ("i4-as-text", arg(3, dbus.String("1", variant_level=1))),
        ("r8-as-int", arg(5, dbus.Int32(1, variant_level=1))),
        ("bstr-as-double", arg(8, dbus.Double(1.5, variant_level=1))),
        ("bool-as-bytes", arg(11, dbus.ByteArray(b"ab", variant_level=1))),
        ("dispatch-as-text", arg(9, dbus.String("/org/velm/velmc/Application", variant_level=1))),
        ("unknown-code", arg(0x0049, dbus.Int32(1, variant_level=1))),
        # Arrays of the wrong element, bounds and items that disagree,
        # bounds past 32-bit indexes.
        ("r8-array-of-texts", array(0x2005, [(0, 2)], [dbus.String("a", variant_level=1),
                                                        dbus.String("b", variant_level=1)])),
        ("variant-array-of-ints", array(0x200C, [(0, 1)], [dbus.Int32(1, variant_level=1)])),
        ("fewer-items", array(0x2003, [(0, 4)], [dbus.Int32(1, variant_level=1)])),
        ("lower-bound-max", array(0x2003, [(2147483647, 2)], [dbus.Int32(1, variant_level=1)] * 2)),
        ("lower-bound-min-empty", array(0x2003, [(-2147483648, 0)], [])),
        ("array-code-over-text", arg(0x2003, dbus.String("x", variant_level=1))),
        # Nesting: within the bus's limits and beyond.
        ("nested-20", nested(20)),
        ("nested-100", nested(100)),
        # A 10 MB array of bytes.
        ("array-10mb", array(0x2011, [(0, 10 << 20)], [byte(7)] * (10 << 20))),
    ]
    for row, value in rows:
        try:
            answer = client.invoke(document, None, METHOD, [bstr("USERI1"), value], dispid=set_variable)[0]
            answer = "%d" % int(answer)
        except dbus.exceptions.DBusException as e:
            answer = e.get_dbus_name() or "unsent"
        except (TypeError, ValueError, OverflowError, RuntimeError):
            answer = "unsent"
        if answer == "org.freedesktop.DBus.Error.Disconnected":
            # The bus daemon closes a connection that sends a value nested
            # deeper than the bus allows: the next calls need another.
            client.bus = dbus.SessionBus(private=True)
        say("SHAPE", row, answer)
        say("NAME", row, client.get(APP, "Name")[0])
    # CreateTypedArray of 4,194,304 one-byte items.
    items = array(0x2011, [(0, 4 << 20)], [byte(1)] * (4 << 20))
    try:
        answer = "%d" % int(client.invoke(utility, None, METHOD, [arg(0x400C, arg(0, byte(0))), i4(17), items],
                                          dispid=typed)[0])
    except dbus.exceptions.DBusException as e:
        answer = e.get_dbus_name()
    say("SHAPE", "typed-array-4m", answer)
    say("NAME", "typed-array-4m", client.get(APP, "Name")[0])
    # A method read as a property (ZoomPickWindow, which asks the user).
    answer = int(client.invoke(APP, None, GET, dispid=0x29)[0])
    say("SHAPE", "method-as-property", "%d" % answer)
    say("NAME", "method-as-property", client.get(APP, "Name")[0])
    return 0


class Sink(dbus.service.Object):
    def __init__(self, bus, path, dest):
        super().__init__(bus, path)
        self.second = Client(dbus.SessionBus(private=True), dest)
        self.documents = None

    @dbus.service.method(PREFIX + "Dispatch", in_signature="iuqa(qv)", out_signature="i(qv)a(u(qv))(iss)u")
    def Invoke(self, dispid, lcid, flags, args):
        if dispid == BEGIN_DOC_CLOSE and self.documents:
            documents, self.documents = self.documents, None
            try:
                answer = "%d" % int(self.second.call(documents, "Close")[0])
            except dbus.exceptions.DBusException as e:
                answer = e.get_dbus_name()
            say("INNER", answer)
        return (0, dbus.Struct((dbus.UInt16(0), dbus.Byte(0, variant_level=1))), dbus.Array([], signature="(u(qv))"),
                dbus.Struct((0, "", ""), signature="iss"), dbus.UInt32(0))


def reclose(dest):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    client = Client(bus, dest)
    sink = Sink(bus, "/sink", dest)
    documents = str(client.get(APP, "Documents")[2])
    document = str(client.invoke(documents, "Item", METHOD | GET, [i4(0)])[1][1])
    hr, cookie = bus.call_blocking(dest, document, PREFIX + "ConnectionPointContainer", "Advise", "sso",
                                   (DOC_EVENTS, bus.get_unique_name(), "/sink"))
    sink.documents = documents
    close = client.dispid(documents, "Close")
    count = client.dispid(documents, "Count")

    def done(hr, result, byref, excepinfo, argerr):
        left = client.invoke(documents, None, GET, dispid=count)[1][1]
        say("OUTER", "%d" % int(hr), int(left))
        loop.quit()

    def failed(e):
        say("OUTER", e.get_dbus_name())
        loop.quit()

    bus.call_async(dest, documents, PREFIX + "Dispatch", "Invoke", "iuqa(qv)", (close, 0, METHOD, NO_ARGS), done,
                   failed, timeout=120)
    loop.run()
    return 0


ACTIVATE = 0xC


def wait_for_file(path, seconds):
    for _ in range(int(seconds * 20)):
        if os.path.exists(path):
            return True
        time.sleep(0.05)
    return os.path.exists(path)


def answer_of(act):
    try:
        return "%d" % int(act()[0])
    except dbus.exceptions.DBusException as e:
        return e.get_dbus_name()


class ClosingSink(dbus.service.Object):
    """Closes the drawing it watches, once, when that drawing is activated;
    holds the event while a client leaves, then reads that client's object."""

    def __init__(self, bus, path, dest):
        super().__init__(bus, path)
        self.second = Client(dbus.SessionBus(private=True), dest)
        self.document = None
        self.leaving = None
        self.held = None

    @dbus.service.method(PREFIX + "Dispatch", in_signature="iuqa(qv)", out_signature="i(qv)a(u(qv))(iss)u")
    def Invoke(self, dispid, lcid, flags, args):
        if dispid == ACTIVATE and self.document:
            document, self.document = self.document, None
            say("INNER", answer_of(lambda: self.second.call(document, "Close")))
            # What the program would run while the event is held (what a
            # client that left held, let go) has the time to run.
            self.leaving.stdin.close()
            self.leaving.wait()
            time.sleep(1.0)
            say("HELD", answer_of(lambda: self.second.names(self.held, "Action")))
        return (0, dbus.Struct((dbus.UInt16(0), dbus.Byte(0, variant_level=1))), dbus.Array([], signature="(u(qv))"),
                dbus.Struct((0, "", ""), signature="iss"), dbus.UInt32(0))


def hold(dest):
    """Makes an object that it alone holds, prints its path and holds it
    until its input ends."""
    client = Client(dbus.SessionBus(), dest)
    print(str(client.call(APP, "GetInterfaceObject", [bstr("ZOLT_AC_X.AcadSecurityParams")])[1][1]), flush=True)
    sys.stdin.read()
    return 0


def switchclose(dest, how):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    client = Client(bus, dest)
    sink = ClosingSink(bus, "/sink", dest)
    documents = str(client.get(APP, "Documents")[2])
    first = str(client.invoke(documents, "Item", METHOD | GET, [i4(0)])[1][1])
    added = str(client.call(documents, "Add")[1][1])
    hr, cookie = bus.call_blocking(dest, first, PREFIX + "ConnectionPointContainer", "Advise", "sso",
                                   (DOC_EVENTS, bus.get_unique_name(), "/sink"))
    # An object that only the third client holds: a process that leaves
    # once its input ends.
    sink.leaving = subprocess.Popen([sys.executable, __file__, "hold", dest], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, text=True)
    sink.held = sink.leaving.stdout.readline().strip()
    sink.document = first
    target, member = (added, "Close") if how == "close" else (first, "Activate")

    def done(hr, result, byref, excepinfo, argerr):
        say("OUTER", "%d" % int(hr))
        say("LEFT", int(client.get(documents, "Count")[2]))
        say("ACTIVE", str(client.get(APP, "ActiveDocument")[2]) == first)
        # Once the switch is over, the client that left is let go.
        waited = [0]

        def look():
            waited[0] += 1
            gone = answer_of(lambda: client.names(sink.held, "Action"))
            if gone != "0" or waited[0] >= 200:
                say("GONE", gone)
                loop.quit()
                return False
            return True

        GLib.timeout_add(50, look)

    def failed(e):
        say("OUTER", e.get_dbus_name())
        loop.quit()

    bus.call_async(dest, target, PREFIX + "Dispatch", "Invoke", "iuqa(qv)",
                   (client.dispid(target, member), 0, METHOD, NO_ARGS), done, failed, timeout=120)
    loop.run()
    return 0


DEACTIVATE = 0xD
BEGIN_CLOSE = 0x21
DXF = ("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
       "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n")


class DoorSink(dbus.service.Object):
    """Acts once, through a second connection, when its event comes."""

    def __init__(self, bus, path, event, act):
        super().__init__(bus, path)
        self.event = event
        self.act = act

    @dbus.service.method(PREFIX + "Dispatch", in_signature="iuqa(qv)", out_signature="i(qv)a(u(qv))(iss)u")
    def Invoke(self, dispid, lcid, flags, args):
        if dispid == self.event and self.act:
            act, self.act = self.act, None
            self.answer = answer_of(act)
            say("INNER", self.answer)
        return (0, dbus.Struct((dbus.UInt16(0), dbus.Byte(0, variant_level=1))), dbus.Array([], signature="(u(qv))"),
                dbus.Struct((0, "", ""), signature="iss"), dbus.UInt32(0))


def lisp_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def doors(dest, row, folder, addin):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    client = Client(bus, dest)
    second = Client(dbus.SessionBus(private=True), dest)
    documents = str(client.get(APP, "Documents")[2])
    a = str(client.invoke(documents, "Item", METHOD | GET, [i4(0)])[1][1])
    c = str(client.call(documents, "Add")[1][1])
    b = str(client.call(documents, "Add")[1][1])
    drawing_d = os.path.join(folder, "d.dxf")
    with open(drawing_d, "w") as f:
        f.write(DXF)
    log = os.path.join(folder, "door.log")

    def state():
        count = int(client.get(documents, "Count")[2])
        active = str(client.get(APP, "ActiveDocument")[2]) if count else ""
        if not count:
            return count, "none"
        if active in (a, c):
            return count, "A" if active == a else "C"
        name = str(client.get(active, "FullName")[2])
        return count, "D" if name == drawing_d else "new"

    acts = {
        "close-a": lambda: second.call(a, "Close"),
        "activate-a": lambda: second.call(a, "Activate"),
        "add": lambda: second.call(documents, "Add"),
        "quit": lambda: second.call(APP, "Quit"),
    }
    sinks = {
        "activate": (c, ACTIVATE, "close-a"),
        "deactivate": (b, DEACTIVATE, "activate-a"),
        "beginclose": (b, BEGIN_CLOSE, "add"),
        "begindocclose": (b, BEGIN_DOC_CLOSE, "quit"),
    }
    arms = {
        "lisp": ("lisp", "(command \"_.OPEN\" %s)" % lisp_text(drawing_d)),
        "addin": ("activate", "0"),
        "script": ("script", os.path.join(folder, "close.scr")),
    }
    # What the row's end looks like once what waited has run.
    settled = {
        "activate": lambda s: s == (1, "C"),
        "deactivate": lambda s: s == (2, "A"),
        "beginclose": lambda s: s == (3, "new"),
        "lisp": lambda s: s == (3, "D"),
        "addin": lambda s: s == (2, "A"),
        "script": lambda s: s == (1, "A"),
    }
    sink = None
    if row in sinks:
        watched, event, act = sinks[row]
        sink = DoorSink(bus, "/sink", event, acts[act])
        bus.call_blocking(dest, watched, PREFIX + "ConnectionPointContainer", "Advise", "sso",
                          (DOC_EVENTS, bus.get_unique_name(), "/sink"))
    else:
        with open(os.path.join(folder, "close.scr"), "w") as f:
            f.write("_.CLOSE\n")
        hr = int(client.call(APP, "LoadArx", [bstr(addin)])[0])
        kind, argument = arms[row]
        client.call(b, "SendCommand", [bstr('(setvar "FILEDIA" 0)\r(door-arm %s %s %s)\r' % (
            lisp_text(log), lisp_text(kind), lisp_text(argument)))])
        if not wait_for_file(log, 20):
            say("UNARMED", hr)
            return 1

    def finish():
        if row in sinks and sink.answer != "0":
            # Refused in the middle of the close: asked again now.
            say("AFTER", answer_of(acts[sinks[row][2]]))
        if row == "begindocclose":
            for _ in range(600):
                if not bus.name_has_owner(dest):
                    say("ENDED", "yes")
                    break
                time.sleep(0.05)
            loop.quit()
            return
        for _ in range(400):
            if settled[row](state()):
                break
            time.sleep(0.05)
        if row not in sinks:
            with open(log) as f:
                for line in f.read().split("\n")[1:]:
                    if line:
                        say("LOG", line)
        say("LEFT", state()[0])
        say("ACTIVE", state()[1])
        loop.quit()

    def done(hr, result, byref, excepinfo, argerr):
        say("OUTER", "%d" % int(hr))
        finish()

    def failed(e):
        say("OUTER", e.get_dbus_name())
        loop.quit()

    bus.call_async(dest, b, PREFIX + "Dispatch", "Invoke", "iuqa(qv)",
                   (client.dispid(b, "Close"), 0, METHOD, NO_ARGS), done, failed, timeout=120)
    loop.run()
    return 0


def plain_point(x, y, z):
    return arg(0x2005, dbus.Array([dbus.Double(x), dbus.Double(y), dbus.Double(z)], signature="d", variant_level=1))


def answer(reply):
    hr, result, byref, excepinfo, argerr = reply
    return "%d %s" % (int(hr), str(excepinfo[2]))


def why(dest, file):
    client = Client(dbus.SessionBus(), dest)
    document = str(client.get(APP, "ActiveDocument")[2])
    model = str(client.get(document, "ModelSpace")[2])
    hr = client.call(model, "AddLine", [plain_point(0, 0, 0), plain_point(10, 5, 0)])[0]
    say("PLAIN", int(hr), int(client.get(model, "Count")[2]))
    say("SHAPE", answer(client.call(APP, "ZoomCenter", [bstr("here"), arg(5, dbus.Double(10.0, variant_level=1))])))
    texts = array(0x2005, [(0, 3)], [dbus.String(t, variant_level=1) for t in ("0", "0", "0")])
    say("MISMATCH", answer(client.call(model, "AddLine", [texts, plain_point(1, 1, 0)])))
    say("SECURELOAD", answer(client.call(document, "SetVariable", [bstr("SECURELOAD"),
                                                                   arg(2, dbus.Int16(0, variant_level=1))])))
    say("TRUSTEDPATHS", answer(client.call(document, "SetVariable", [bstr("TRUSTEDPATHS"), bstr("/tmp")])))
    say("SAVED", answer(client.call(document, "SaveAs", [bstr(file)])))
    # Refusals whose members give no reason of their own.
    say("UNKNOWNVAR", answer(client.call(document, "GetVariable", [bstr("NOSUCHVARIABLE")])))
    say("TOOWIDE", answer(client.call(document, "SetVariable", [bstr("USERI1"), i4(40000)])))
    documents = str(client.get(APP, "Documents")[2])
    say("NOITEM", answer(client.call(documents, "Item", [i4(99)])))
    say("NEGATIVE", answer(client.call(documents, "Item", [i4(-1)])))
    say("NOTOFFERED", answer(client.call(APP, "Eval", [bstr("1")])))
    # GetSubEntity with its prompt omitted is refused before it asks.
    utility = str(client.get(document, "Utility")[2])
    out = lambda: arg(0x400C, arg(0, dbus.Byte(0, variant_level=1)))
    omitted = arg(10, dbus.Int32(-2147352572, variant_level=1))  # VT_ERROR, DISP_E_PARAMNOTFOUND
    try:
        say("NOPROMPT", answer(client.invoke(utility, "GetSubEntity", METHOD,
                                             [arg(0x4009, dbus.ObjectPath("/", variant_level=1)), out(), out(), out(),
                                              omitted], timeout=20)))
    except dbus.exceptions.DBusException as e:
        say("NOPROMPT", e.get_dbus_name())
    added = str(client.call(documents, "Add")[1][1])
    client.call(added, "Close", [arg(11, dbus.Int16(0, variant_level=1))])
    say("CLOSED", answer(client.call(added, "GetVariable", [bstr("CLAYER")])))
    return 0


def lisp_value(text):
    """A value as LISP's prin1 wrote it: None (nil), a number, a text or a
    list of numbers."""
    text = text.strip()
    if text == "nil":
        return None
    if text.startswith('"'):
        return text[1:-1].replace('\\"', '"').replace("\\\\", "\\")
    if text.startswith("("):
        return [float(t) for t in text.strip("()").split()]
    try:
        return int(text)
    except ValueError:
        return float(text)


def bus_value(vt, value):
    if vt in (2, 3, 16, 17, 18, 19, 20, 21, 22, 23):
        return int(value)
    if vt in (4, 5):
        return float(value)
    if vt == 8:
        return str(value)
    if vt & 0x2000:
        items = value[1] if isinstance(value, dbus.Struct) else value
        return [float(v) for v in items]
    if vt == 11:
        # VARIANT_TRUE (-1) is getvar's 1; any other boolean is no switch value.
        return {-1: 1, 0: 0}.get(int(value), "bool%d" % int(value))
    return "vt%d" % vt


def agree(a, b):
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(agree(x, y) for x, y in zip(a, b))
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= 1e-9 + 1e-5 * max(abs(a), abs(b))
    return a == b


def readers(dest, file, names):
    client = Client(dbus.SessionBus(), dest)
    document = str(client.get(APP, "ActiveDocument")[2])
    quoted = " ".join('"%s"' % name for name in names)
    code = ('(progn (setq f (open "%s" "w")) (foreach n (list %s) (princ n f) (princ " " f) (prin1 (getvar n) f) '
            '(princ "\\n" f)) (close f) (princ))' % (file, quoted))
    client.call(document, "SendCommand", [bstr(code + "\r")])
    written = {}
    for _ in range(600):
        GLib.usleep(100000)
        try:
            with open(file) as f:
                lines = f.read().split("\n")
        except OSError:
            continue
        if len(lines) > len(names):
            written = dict(line.split(" ", 1) for line in lines if " " in line)
            break
    for name in names:
        lisp = lisp_value(written[name]) if name in written else "unwritten"
        hr, (vt, value) = client.call(document, "GetVariable", [bstr(name)])[0:2]
        got = bus_value(int(vt), value) if int(hr) == 0 else None
        if int(hr) == 0 and int(vt) == 11:
            say("BOOL", name, int(value))
        say("VAR", name, "same" if agree(got, lisp) else "differs", repr(got).replace(" ", ""),
            repr(lisp).replace(" ", ""))
    return 0


def embed(dest, script):
    bus = dbus.SessionBus()
    hr, app = bus.call_blocking(dest, "/org/velm/velmc/Class/C" + APP_CLSID, PREFIX + "ClassFactory",
                                "CreateInstance", "s", (IID_IDISPATCH,), timeout=120)
    say("READY", int(hr))
    client = Client(bus, dest)
    documents = str(client.get(str(app), "Documents")[2])
    document = str(client.call(documents, "Add")[1][1])
    for step in script.split(","):
        if step == "hide":
            client.invoke(str(app), "Visible", PUT, [arg(11, dbus.Int16(0, variant_level=1))])
        elif step == "draw":
            client.call(document, "SendCommand", [bstr("_LINE 0,0 10,10 \r")])
            # A program started for embedding answers again once the
            # command has ended.
            for _ in range(600):
                try:
                    if int(client.get(document, "Saved")[2]) == 0:
                        break
                except dbus.exceptions.DBusException as e:
                    if not e.get_dbus_name().endswith("RetryLater"):
                        raise
                GLib.usleep(100000)
    say("DONE")
    return 0


def reach(dest, plot_file):
    client = Client(dbus.SessionBus(), dest)
    document = str(client.get(APP, "ActiveDocument")[2])
    preferences = str(client.get(APP, "Preferences")[2])
    rows = [("Display", "CursorSize", 20, "CURSORSIZE"),
            ("OpenSave", "AutoSaveInterval", 7, "SAVETIME"),
            ("Drafting", "DynaSnapApertureSize", 12, "APERTURE"),
            ("Selection", "PickBoxSize", 9, "PICKBOX"),
            ("User", "KeyboardPriority", 2, "OSNAPCOORD")]
    for tab, name, value, variable in rows:
        path = str(client.get(preferences, tab)[2])
        hr = client.invoke(path, name, PUT, [i4(value)])[0]
        read = client.call(document, "GetVariable", [bstr(variable)])[1][1]
        say("PREF", "%s.%s" % (tab, name), int(hr), int(read))
    files = str(client.get(preferences, "Files")[2])
    hr, _, support = client.get(files, "SupportPath")
    say("FILES", hr, str(support))
    profiles = str(client.get(preferences, "Profiles")[2])
    hr, _, profile = client.get(profiles, "ActiveProfile")
    say("PROFILE", hr, str(profile))
    groups = str(client.get(APP, "MenuGroups")[2])
    hr, _, count = client.get(groups, "Count")
    first = str(client.invoke(groups, "Item", GET | METHOD, [i4(0)])[1][1])
    menus = str(client.get(first, "Menus")[2])
    toolbars = str(client.get(first, "Toolbars")[2])
    say("MENUS", hr, int(count), str(client.get(first, "Name")[2]), int(client.get(menus, "Count")[2]),
        int(client.get(toolbars, "Count")[2]))
    # A toolbar made in the group and shown, then floated by Dock with a
    # code that is no side.
    made = client.call(toolbars, "Add", [bstr("Made")])
    toolbar = str(made[1][1])
    shown = client.invoke(toolbar, "Visible", PUT, [arg(11, dbus.Int16(-1, variant_level=1))])[0]
    hr, _, status = client.get(toolbar, "DockStatus")
    say("TOOLBAR", int(made[0]), int(shown), int(hr), int(status))
    docked = client.call(toolbar, "Dock", [i4(4)])[0]
    hr, _, status = client.get(toolbar, "DockStatus")
    say("TOOLBARFLOAT", int(docked), int(hr), int(status), int(client.get(toolbar, "left")[2]),
        int(client.get(toolbar, "top")[2]))
    state = str(client.call(APP, "GetAcadState")[1][1])
    hr, _, quiet = client.get(state, "IsQuiescent")
    say("STATE", hr, bool(quiet))
    utility = str(client.get(document, "Utility")[2])
    web = client.call(utility, "IsURL", [bstr("https://example.org/site.dxf")])[0:2]
    local = client.call(utility, "IsURL", [bstr("/tmp/site.dxf")])[0:2]
    say("URL", int(web[0]), bool(web[1][1]), int(local[0]), bool(local[1][1]))
    paths = []
    for name in ("ZOLT_AC_X.AcadLayerStateManager", "ZOLT_AC_X.AcadSecurityParams") * 2:
        hr, made = client.call(APP, "GetInterfaceObject", [bstr(name)])[0:2]
        say("MADE", name, int(hr), str(made[1]).startswith("/org/velm/velmc/"))
        paths.append(str(made[1]))
    say("DISTINCT", len(set(paths)))
    plot = str(client.get(document, "Plot")[2])
    hr, (vt, value) = client.call(plot, "PlotToFile", [bstr(plot_file)])[0:2]
    say("PLOT", int(hr), bool(value))
    return 0


def fifo(dest, pipe):
    client = Client(dbus.SessionBus(), dest)
    documents = str(client.get(APP, "Documents")[2])
    before = int(client.get(documents, "Count")[2])
    try:
        hr, result, byref, excepinfo, argerr = client.invoke(documents, "Open", METHOD, [bstr(pipe)], timeout=30)
        say("OPENED", int(hr), " | ".join(str(excepinfo[2]).split("\n")))
    except dbus.DBusException as e:
        say("OPENED", e.get_dbus_name())
    say("COUNT", before, int(client.get(documents, "Count")[2]))
    return 0


def menuload(dest, files):
    client = Client(dbus.SessionBus(), dest)
    groups = str(client.get(APP, "MenuGroups")[2])
    for name in files:
        hr, result, byref, excepinfo, argerr = client.invoke(groups, "Load", METHOD, [bstr(name)])
        say("LOAD", int(hr), " | ".join(str(excepinfo[2]).split("\n")))
    say("GROUPS", int(client.get(groups, "Count")[2]))
    hr, result, byref, excepinfo, argerr = client.invoke(groups, "Item", GET | METHOD, [bstr("NoSuchGroup")])
    say("ITEM", int(hr), str(excepinfo[2]))
    main = str(client.invoke(groups, "Item", GET | METHOD, [i4(0)])[1][1])
    hr, result, byref, excepinfo, argerr = client.invoke(main, "Unload", METHOD)
    say("UNLOADMAIN", int(hr), str(excepinfo[2]))
    say("GROUPS", int(client.get(groups, "Count")[2]))
    return 0


def profiles(dest):
    client = Client(dbus.SessionBus(), dest)
    document = str(client.get(APP, "ActiveDocument")[2])
    preferences = str(client.get(APP, "Preferences")[2])
    selection = str(client.get(preferences, "Selection")[2])
    tab = str(client.get(preferences, "Profiles")[2])
    first = str(client.get(tab, "ActiveProfile")[2])
    client.invoke(selection, "PickBoxSize", PUT, [i4(9)])
    client.call(tab, "CopyProfile", [bstr(first), bstr("Q1")])
    client.invoke(selection, "PickBoxSize", PUT, [i4(3)])
    renamed = client.call(tab, "RenameProfile", [bstr("Q1"), bstr("q1")])[0]
    client.call(tab, "CopyProfile", [bstr(first), bstr("A1")])
    client.invoke(tab, "ActiveProfile", PUT, [bstr("A1")])
    say("ACTIVE", str(client.get(tab, "ActiveProfile")[2]))
    active = client.call(tab, "RenameProfile", [bstr("A1"), bstr("a1")])[0]
    say("RENAME", int(renamed), int(active))
    say("ACTIVE", str(client.get(tab, "ActiveProfile")[2]))
    client.invoke(tab, "ActiveProfile", PUT, [bstr("q1")])
    say("ACTIVE", str(client.get(tab, "ActiveProfile")[2]))
    say("PICKBOX", int(client.call(document, "GetVariable", [bstr("PICKBOX")])[1][1]))
    # Names whose folders would be one: "a/b" keeps its files in "a_b".
    made = client.call(tab, "CopyProfile", [bstr(first), bstr("a/b")])[0]
    copied = client.invoke(tab, "CopyProfile", METHOD, [bstr(first), bstr("A_B")])
    renamed = client.invoke(tab, "RenameProfile", METHOD, [bstr("a/b"), bstr("a_b")])
    say("FOLDER", int(made), int(copied[0]), str(copied[3][2]), "|", int(renamed[0]), str(renamed[3][2]))
    return 0


def profile(dest):
    client = Client(dbus.SessionBus(), dest)
    document = str(client.get(APP, "ActiveDocument")[2])
    preferences = str(client.get(APP, "Preferences")[2])
    tab = str(client.get(preferences, "Profiles")[2])
    say("ACTIVE", str(client.get(tab, "ActiveProfile")[2]))
    say("PICKBOX", int(client.call(document, "GetVariable", [bstr("PICKBOX")])[1][1]))
    return 0


APP_EVENTS = "{B0345195-7DBC-4163-B80B-CA7D6B91B0DD}"
SYSVAR_CHANGED = 1


class SwitchSink(dbus.service.Object):
    """Prints each SysVarChanged it hears."""

    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.heard = []

    @dbus.service.method(PREFIX + "Dispatch", in_signature="iuqa(qv)", out_signature="i(qv)a(u(qv))(iss)u")
    def Invoke(self, dispid, lcid, flags, args):
        if dispid == SYSVAR_CHANGED and len(args) == 2:
            name = str(args[0][1])
            vt, value = int(args[1][0]), args[1][1]
            self.heard.append(name.upper())
            say("SYSVAR", name.upper(), vt, int(value) if vt in (2, 3, 11) else repr(value))
        return (0, dbus.Struct((dbus.UInt16(0), dbus.Byte(0, variant_level=1))), dbus.Array([], signature="(u(qv))"),
                dbus.Struct((0, "", ""), signature="iss"), dbus.UInt32(0))


def i2(number):
    return arg(2, dbus.Int16(number, variant_level=1))


def switches(dest):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    client = Client(bus, dest)
    sink = SwitchSink(bus, "/switches")
    document = str(client.get(APP, "ActiveDocument")[2])
    hr, cookie = bus.call_blocking(dest, APP, PREFIX + "ConnectionPointContainer", "Advise", "sso",
                                   (APP_EVENTS, bus.get_unique_name(), "/switches"))
    set_variable = client.dispid(document, "SetVariable")
    get_variable = client.dispid(document, "GetVariable")
    send = client.dispid(document, "SendCommand")
    rows = [("3dmsensitivity", 101), ("3DMSENSITIVITY", -1), ("3DMSENSITIVITY", 100)]
    # Each call waits in the main loop, so that the sink is served meanwhile.
    def call(path, dispid, args):
        answer = {}
        def done(*reply):
            answer["reply"] = reply
            loop.quit()
        def failed(e):
            answer["error"] = e.get_dbus_name()
            loop.quit()
        bus.call_async(dest, path, PREFIX + "Dispatch", "Invoke", "iuqa(qv)",
                       (dispid, 0, METHOD, dbus.Array(args, signature="(qv)")), done, failed, timeout=120)
        loop.run()
        if "error" in answer:
            raise RuntimeError(answer["error"])
        return answer["reply"]
    code = ('(progn (setvar "XEDIT" 0) (setvar "XEDIT" 1) (setvar "FILEDIA" 0) (setvar "FILEDIA" 1) '
            '(setvar "USERI1" 7) (princ))')
    call(document, send, [bstr(code + "\r")])
    for _ in range(600):
        if "USERI1" in sink.heard:
            break
        GLib.timeout_add(100, loop.quit)
        loop.run()
    for name, value in rows:
        reply = call(document, set_variable, [bstr(name), i2(value)])
        read = call(document, get_variable, [bstr(name)])
        say("RANGE", name, value, int(reply[0]), int(reply[3][0]), int(read[1][1]))
    return 0


SERVER = r"""
import http.server, sys
asked = {}
log = open(sys.argv[1], "w")
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        log.write(self.path + "\n")
        log.flush()
        if self.path.startswith("/r"):
            self.send_response(302)
            self.send_header("Location", "/d/b.dwg")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/missing"):
            self.send_error(404)
            return
        asked[self.path] = asked.get(self.path, 0) + 1
        body = ("body %d of %s" % (asked[self.path], self.path)).encode()
        self.send_response(200)
        self.send_header("Cache-Control", "public, max-age=3600")
        self.send_header("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), H)
print(server.server_address[1], flush=True)
server.serve_forever()
"""


def remote(dest, server_log):
    import stat
    server = subprocess.Popen([sys.executable, "-c", SERVER, server_log], stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline())
        client = Client(dbus.SessionBus(), dest)
        document = str(client.get(APP, "ActiveDocument")[2])
        utility = str(client.get(document, "Utility")[2])
        fetch = client.dispid(utility, "GetRemoteFile")

        def get(path, ignore):
            out = arg(0x4008, dbus.String("", variant_level=1))  # VT_BYREF | VT_BSTR
            flag = arg(11, dbus.Int16(-1 if ignore else 0, variant_level=1))
            hr, result, byref = client.invoke(utility, None, METHOD,
                                              [bstr("http://127.0.0.1:%d%s" % (port, path)), out, flag],
                                              dispid=fetch)[0:3]
            local = str(byref[0][1][1]) if byref else ""
            return int(hr), local

        def body(local):
            with open(local) as f:
                return f.read()

        first = None
        for word, path, ignore in (("FIRST", "/d/b.dwg?x=1", False), ("AGAIN", "/d/b.dwg?x=1", False),
                                   ("FRESH", "/d/b.dwg?x=1", True), ("OTHER", "/e/b.dwg", False)):
            hr, local = get(path, ignore)
            if first is None:
                first = local
            session = os.path.dirname(os.path.dirname(local))
            bits = stat.S_IMODE(os.stat(session).st_mode) & 0o077
            say(word, hr, "same" if local == first else "other", os.path.basename(local), "%03o" % bits,
                body(local).replace(" ", "_"))
        say("KEPT", body(first).replace(" ", "_"))
        for path in ("/d/", "/missing/b.dwg", "/r/b.dwg"):
            hr, local = get(path, False)
            say("REFUSED", path, hr, local or "none")
    finally:
        server.kill()
        server.wait()
    return 0


def tabs(dest, not_xml):
    client = Client(dbus.SessionBus(), dest)
    document = str(client.get(APP, "ActiveDocument")[2])
    preferences = str(client.get(APP, "Preferences")[2])
    tab = {name: str(client.get(preferences, name)[2])
           for name in ("Drafting", "Selection", "System", "User", "Profiles")}

    def boolean(on):
        return arg(11, dbus.Int16(on, variant_level=1))

    def var(name):
        return int(client.call(document, "GetVariable", [bstr(name)])[1][1])

    def setvar(name, value):
        client.call(document, "SetVariable", [bstr(name), i2(value)])

    def put(where, name, value):
        return client.invoke(tab[where], name, PUT, [value])

    def read(where, name):
        return int(client.get(tab[where], name)[2])

    setvar("DYNASNAP", 0x23)
    put("Drafting", "DynaSnapMagnet", boolean(-1))
    magnet = var("DYNASNAP")
    put("Drafting", "DynaSnapMarker", boolean(0))
    marker = var("DYNASNAP")
    tooltip = read("Drafting", "AutoTrackTooltip")
    put("Drafting", "DynaSnapTooltip", boolean(1))
    setvar("TRACKPATH", 1)
    put("Drafting", "PolarTrackingVector", boolean(-1))
    say("BITS", magnet, marker, tooltip, var("DYNASNAP"), var("TRACKPATH"))

    setvar("PICKADD", 2)
    before = var("PICKADD")
    shown = read("Selection", "PickAdd")
    put("Selection", "PickAdd", boolean(-1))
    say("SWITCH", "PICKADD", before, shown, var("PICKADD"))
    before = var("GRIPS")
    shown = read("Selection", "DisplayGrips")
    put("Selection", "DisplayGrips", boolean(0))
    say("SWITCH", "GRIPS", before, shown, var("GRIPS"))

    for where, name, variable, value in (("Selection", "PickBoxSize", "PICKBOX", 51),
                                         ("Selection", "PickBoxSize", "PICKBOX", 0),
                                         ("Selection", "GripColorSelected", "GRIPHOT", 0),
                                         ("Selection", "GripColorSelected", "GRIPHOT", 256),
                                         ("Selection", "GripColorSelected", "GRIPHOT", 255),
                                         ("Drafting", "DynaSnapApertureSize", "APERTURE", 51),
                                         ("User", "KeyboardPriority", "OSNAPCOORD", 3),
                                         ("User", "ADCInsertUnitsDefaultSource", "INSUNITSDEFSOURCE", 25),
                                         ("User", "ADCInsertUnitsDefaultSource", "INSUNITSDEFSOURCE", 24)):
        reply = put(where, name, i4(value))
        say("RANGE", name, value, int(reply[0]), int(reply[3][0]), var(variable))

    setvar("SHORTCUTMENU", 16)
    put("User", "ShortCutMenuDisplay", boolean(-1))
    display = var("SHORTCUTMENU")
    timed = read("User", "SCMTimeMode")
    setvar("SHORTCUTMENU", 4)
    put("User", "SCMCommandMode", i4(2))
    command = var("SHORTCUTMENU")
    setvar("SHORTCUTMENU", 3)
    say("SCM", display, timed, command, read("User", "SCMEditMode"))

    documents = str(client.get(APP, "Documents")[2])
    added = str(client.call(documents, "Add")[1][1])
    reply = put("System", "SingleDocumentMode", boolean(-1))
    say("SDI", int(reply[0]), int(reply[3][0]), str(reply[3][2]), var("SDI"))
    client.call(added, "Close", [boolean(0)])
    document = str(client.get(APP, "ActiveDocument")[2])
    reply = put("System", "SingleDocumentMode", boolean(-1))
    say("SDI1", int(reply[0]), var("SDI"), var("FILETABSTATE"))
    reply = put("System", "SingleDocumentMode", boolean(0))
    say("SDI0", int(reply[0]), var("SDI"), var("FILETABSTATE"))

    first = read("System", "LoadAcadLspInAllDocuments")
    reply = put("System", "LoadAcadLspInAllDocuments", boolean(0))
    say("LSP", first, int(reply[0]), int(reply[3][0]), read("System", "LoadAcadLspInAllDocuments"))

    profiles = tab["Profiles"]

    def names():
        out = arg(0x400C, arg(0, dbus.Byte(0, variant_level=1)))
        vt, (bounds, items) = client.call(profiles, "GetAllProfileNames", [out])[2][0][1]
        say("NAMES", int(bounds[0][0]), "|".join(str(item) for item in items))

    active = str(client.get(profiles, "ActiveProfile")[2])
    names()
    say("DELETE", int(client.call(profiles, "DeleteProfile", [bstr(active)])[0]))
    names()
    client.call(profiles, "CopyProfile", [bstr(active), bstr("A")])
    client.call(profiles, "CopyProfile", [bstr("A"), bstr("B")])
    names()
    reply = put("Profiles", "ActiveProfile", bstr("nobody"))
    say("NOBODY", int(reply[0]), int(reply[3][0]), str(client.get(profiles, "ActiveProfile")[2]))
    reply = client.call(profiles, "RenameProfile", [bstr(active), bstr("Renamed")])
    say("RENAMED", int(reply[0]), str(client.get(profiles, "ActiveProfile")[2]))
    say("IMPORT", int(client.call(profiles, "ImportProfile", [bstr("Imported"), bstr(not_xml), boolean(-1)])[0]))
    names()
    return 0


def main(argv):
    if len(argv) >= 4 and argv[1] == "values":
        return values(argv[2], argv[3])
    if len(argv) >= 3 and argv[1] == "shapes":
        return shapes(argv[2])
    if len(argv) >= 3 and argv[1] == "reclose":
        return reclose(argv[2])
    if len(argv) >= 4 and argv[1] == "why":
        return why(argv[2], argv[3])
    if len(argv) >= 3 and argv[1] == "hold":
        return hold(argv[2])
    if len(argv) >= 4 and argv[1] == "switchclose":
        return switchclose(argv[2], argv[3])
    if len(argv) >= 6 and argv[1] == "doors":
        return doors(argv[2], argv[3], argv[4], argv[5])
    if len(argv) >= 5 and argv[1] == "readers":
        return readers(argv[2], argv[3], argv[4:])
    if len(argv) >= 4 and argv[1] == "embed":
        return embed(argv[2], argv[3])
    if len(argv) >= 3 and argv[1] == "switches":
        return switches(argv[2])
    if len(argv) >= 4 and argv[1] == "remote":
        return remote(argv[2], argv[3])
    if len(argv) >= 4 and argv[1] == "reach":
        return reach(argv[2], argv[3])
    if len(argv) >= 4 and argv[1] == "fifo":
        return fifo(argv[2], argv[3])
    if len(argv) >= 4 and argv[1] == "menuload":
        return menuload(argv[2], argv[3:])
    if len(argv) >= 3 and argv[1] == "profiles":
        return profiles(argv[2])
    if len(argv) >= 3 and argv[1] == "profile":
        return profile(argv[2])
    if len(argv) >= 4 and argv[1] == "tabs":
        return tabs(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
