#!/usr/bin/env python3
"""Checks the include rules between the program's libraries.

Each folder below holds one library; its sub-folders hold libraries of
their own. The layers, lowest first:
  0 platform   platform/oda, platform/oda/gs, platform/oda/automation,
               platform/win, platform/win/com, platform/JqKernel,
               platform/JqKernel/sdk, platform/JqKernel/sdk/sample,
               platform/RIDodovezuRova, platform/VIReveroVaro,
               platform/commands, platform/modeler, platform/zip,
               platform/qtnribbon, platform/KrDLG, platform/KrDCL, platform/KrDCL/ui, platform/KrImages,
               platform/KrLISP, platform/KrLISP/core, platform/KrARX
  1 model      database, sysvars, hostapp, preferences,
               preferences/profilepaths, kithooks, capi, actions, uimodel,
               shell/settings, services/paths, services/versions,
               uimanager/ribbondefs
  2            documents, commandline, input, addins
  3            services
  4 UI         mainwindow, uimanager, ribbon, uimodel/widgets
  5            shell
  6            Desktop/KrCOM
  7            velmc
(folders of the application below Desktop/NARDEKQT). FOLDER_LAYERS is that
table; a folder with sources that it does not name is reported.
A file may include headers of its own layer and the layers below, and never
another subsystem's "*Impl.h" (a folder's own tests aside). A subsystem is
a folder of Desktop/NARDEKQT or of platform with its sub-folders: the
libraries of one subsystem share their implementation classes. Headers are included
by base name, so a base name must be unique. Test files may include any
header of their own layer and below.

OpenCASCADE's headers (*.hxx, *.lxx, *.gxx, "opencascade/...") are included
by the sources (*.cpp) of platform/modeler only: never by a header, not even
the modeler's own, nor by any other library or test, so that their weight
stays in the one library that wraps them.

libzip's headers ("zip.h", "zipconf.h") are likewise included by the sources
of platform/zip only.

usage: check_layers.py SOURCE_ROOT      report every violation, exit 1 on any
       check_layers.py --self-test      plant violations in a scratch tree and
                                        make sure each one is reported
"""
import os
import re
import sys
import tempfile

FOLDER_LAYERS = {
    "platform/oda": 0, "platform/oda/gs": 0, "platform/oda/automation": 0, "platform/win": 0,
    "platform/win/com": 0, "platform/JqKernel": 0,
    "platform/RIDodovezuRova": 0, "platform/VIReveroVaro": 0, "platform/modeler": 0,
    "platform/commands": 0, "platform/zip": 0, "platform/qtnribbon": 0,
    "platform/JqKernel/sdk": 0, "platform/JqKernel/sdk/sample": 0, "platform/KrDLG": 0,
    "platform/KrImages": 0, "platform/KrDCL": 0, "platform/KrDCL/ui": 0, "platform/KrLISP": 0, "platform/KrLISP/core": 0,
    "platform/KrARX": 0,
    "Desktop/NARDEKQT/database": 1, "Desktop/NARDEKQT/sysvars": 1, "Desktop/NARDEKQT/hostapp": 1,
    "Desktop/NARDEKQT/preferences": 1, "Desktop/NARDEKQT/preferences/profilepaths": 1,
    "Desktop/NARDEKQT/kithooks": 1, "Desktop/NARDEKQT/capi": 1, "Desktop/NARDEKQT/actions": 1,
    "Desktop/NARDEKQT/uimodel": 1, "Desktop/NARDEKQT/shell/settings": 1,
    "Desktop/NARDEKQT/services/paths": 1, "Desktop/NARDEKQT/services/versions": 1,
    "Desktop/NARDEKQT/uimanager/ribbondefs": 1,
    "Desktop/NARDEKQT/documents": 2, "Desktop/NARDEKQT/commandline": 2, "Desktop/NARDEKQT/input": 2,
    "Desktop/NARDEKQT/addins": 2,
    "Desktop/NARDEKQT/services": 3,
    "Desktop/NARDEKQT/mainwindow": 4, "Desktop/NARDEKQT/uimanager": 4, "Desktop/NARDEKQT/ribbon": 4,
    "Desktop/NARDEKQT/uimodel/widgets": 4,
    "Desktop/NARDEKQT/shell": 5,
    "Desktop/KrCOM": 6,
    "Desktop/NARDEKQT": 7,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^>"]+)[>"]', re.M)
OCCT_FOLDER = "platform/modeler"
ZIP_FOLDER = "platform/zip"
LIBZIP_HEADERS = {"zip.h", "zipconf.h"}


def is_occt_header(included):
    name = included.replace("\\", "/")
    return name.startswith("opencascade/") or name.endswith((".hxx", ".lxx", ".gxx"))


def source_files(root):
    for base in ("platform", "Desktop"):
        for folder, _, names in os.walk(os.path.join(root, base)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def owner(path):
    """(folder, is_test) of a file: the folder whose library it belongs to."""
    parts = path.split("/")
    test = "tests" in parts
    if test:
        parts = parts[:parts.index("tests")]
    else:
        parts = parts[:-1]
    return "/".join(parts), test


def subsystem(folder):
    """The subsystem folder of a library folder: Desktop/NARDEKQT/<x>,
    platform/<x>, or the folder itself."""
    parts = folder.split("/")
    for prefix in (["Desktop", "NARDEKQT"], ["platform"]):
        n = len(prefix)
        if parts[:n] == prefix and len(parts) > n:
            return "/".join(parts[:n + 1])
    return folder


def layer_of(path):
    folder, _ = owner(path)
    return FOLDER_LAYERS.get(folder)


def check(root):
    files = sorted(source_files(root))
    problems = []
    headers = {}
    for path in files:
        if path.endswith(".h"):
            headers.setdefault(os.path.basename(path), []).append(path)
    for name, paths in sorted(headers.items()):
        if len(paths) > 1:
            problems.append("header name %s is used by %s" % (name, ", ".join(paths)))
    unknown = sorted({owner(path)[0] for path in files if layer_of(path) is None})
    for folder in unknown:
        problems.append("folder %s has no layer in FOLDER_LAYERS" % folder)
    for path in files:
        layer = layer_of(path)
        if layer is None:
            continue
        folder, test = owner(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        occt_allowed = folder == OCCT_FOLDER and not test and path.endswith(".cpp")
        for included in ANY_INCLUDE.findall(text):
            if is_occt_header(included) and not occt_allowed:
                problems.append("%s includes OpenCASCADE's %s (only %s's sources may)" % (path, included, OCCT_FOLDER))
        zip_allowed = folder == ZIP_FOLDER and not test and path.endswith(".cpp")
        for included in re.findall(r'^\s*#\s*include\s+<([^>]+)>', text, re.M):
            if included in LIBZIP_HEADERS and not zip_allowed:
                problems.append("%s includes libzip's %s (only %s's sources may)" % (path, included, ZIP_FOLDER))
        for included in INCLUDE.findall(text):
            name = os.path.basename(included)
            targets = headers.get(name)
            if not targets:
                continue  # a Qt, library or generated header
            target = targets[0]
            target_layer = layer_of(target)
            target_folder, _ = owner(target)
            if target_layer is not None and target_layer > layer:
                problems.append("%s (layer %d) includes %s (layer %d)" % (path, layer, target, target_layer))
            if name.endswith("Impl.h") and subsystem(target_folder) != subsystem(folder) and not test:
                problems.append("%s includes another subsystem's %s" % (path, target))
    return problems


def self_test():
    planted = {
        "platform/JqKernel/KrThing.h": '#pragma once\n',
        "Desktop/NARDEKQT/services/KrServicesThingImpl.h": '#pragma once\n#include "KrThing.h"\n',
        "Desktop/NARDEKQT/services/paths/KrPathMacros.h": '#pragma once\n',
        # up a layer: model code reaching the services
        "Desktop/NARDEKQT/database/KrDbThing.cpp": '#include "KrServicesThing.h"\n',
        "Desktop/NARDEKQT/services/KrServicesThing.h": '#pragma once\n',
        # another folder's implementation header
        "Desktop/NARDEKQT/shell/KrShellThing.cpp": '#include "KrServicesThingImpl.h"\n',
        # allowed: a lower library of the services used by model code, a
        # test of the folder reaching its own and lower implementations
        "Desktop/NARDEKQT/preferences/KrPrefThing.cpp": '#include "KrPathMacros.h"\n',
        "Desktop/NARDEKQT/shell/tests/test_thing.cpp": '#include "KrServicesThingImpl.h"\n',
        # a header name used twice
        "Desktop/NARDEKQT/input/KrThing.h": '#pragma once\n',
        # the customization model sits at the model layer, its UI library
        # (a sub-folder) above the services; a sub-folder's test belongs to
        # the sub-folder's library
        "Desktop/NARDEKQT/uimodel/KrUIModelThing.cpp": '#include "KrServicesThing.h"\n',
        "Desktop/NARDEKQT/uimodel/widgets/KrUIClickLog.cpp": '#include "KrServicesThing.h"\n',
        "Desktop/NARDEKQT/uimanager/ribbondefs/tests/test_rows.cpp": '#include "KrServicesThing.h"\n',
        # allowed: a sub-folder's library reaching its subsystem's
        # implementation classes
        "Desktop/NARDEKQT/uimodel/KrUIThingImpl.h": '#pragma once\n',
        "Desktop/NARDEKQT/uimodel/widgets/KrUIWidgetThing.cpp": '#include "KrUIThingImpl.h"\n',
        # a library folder without a layer
        "Desktop/NARDEKQT/newthing/KrNewThing.cpp": '#include "KrThing.h"\n',
        # OpenCASCADE outside the modeler's sources: in another library, in
        # the modeler's header, in its tests; allowed in its sources
        "Desktop/NARDEKQT/kithooks/KrSolidThing.cpp": '#include <TopoDS_Shape.hxx>\n',
        "platform/oda/OdSolidThing.h": '#include "BRep_Tool.hxx"\n',
        "platform/modeler/KrModelerThing.h": '#include <opencascade/gp_Pnt.hxx>\n',
        "platform/modeler/tests/test_modeler_thing.cpp": '#include <gp_Pnt.hxx>\n',
        "platform/modeler/KrModelerThing.cpp": '#include <BRep_Tool.hxx>\n#include "KrModelerThing.h"\n',
        # libzip outside the zip wrapper's sources; allowed in its sources
        "Desktop/NARDEKQT/uimodel/KrUIZipThing.cpp": '#include <zip.h>\n',
        "platform/zip/KrZipThing.h": '#include <zipconf.h>\n',
        "platform/zip/KrZipThing.cpp": '#include <zip.h>\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for path, text in planted.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
                handle.write(text)
        problems = check(root)
    expected = [
        "header name KrThing.h is used by",
        "Desktop/NARDEKQT/database/KrDbThing.cpp (layer 1) includes Desktop/NARDEKQT/services/KrServicesThing.h",
        "Desktop/NARDEKQT/shell/KrShellThing.cpp includes another subsystem's",
        "Desktop/NARDEKQT/uimodel/KrUIModelThing.cpp (layer 1) includes Desktop/NARDEKQT/services/KrServicesThing.h",
        "Desktop/NARDEKQT/uimanager/ribbondefs/tests/test_rows.cpp (layer 1) includes Desktop/NARDEKQT/services/KrServicesThing.h",
        "folder Desktop/NARDEKQT/newthing has no layer in FOLDER_LAYERS",
        "Desktop/NARDEKQT/kithooks/KrSolidThing.cpp includes OpenCASCADE's TopoDS_Shape.hxx",
        "platform/oda/OdSolidThing.h includes OpenCASCADE's BRep_Tool.hxx",
        "platform/modeler/KrModelerThing.h includes OpenCASCADE's opencascade/gp_Pnt.hxx",
        "platform/modeler/tests/test_modeler_thing.cpp includes OpenCASCADE's gp_Pnt.hxx",
        "Desktop/NARDEKQT/uimodel/KrUIZipThing.cpp includes libzip's zip.h",
        "platform/zip/KrZipThing.h includes libzip's zipconf.h",
    ]
    missing = [e for e in expected if not any(p.startswith(e) for p in problems)]
    extra = [p for p in problems if not any(p.startswith(e) for e in expected)]
    for m in missing:
        print("not reported:", m)
    for e in extra:
        print("reported wrongly:", e)
    return 1 if missing or extra else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print("%d include rule violations" % len(problems))
        return 1
    print("include rules hold")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
