# Writes annotation_scales.dxf with python3-ezdxf (an independent writer; run
# it with the system python3 that has the package):
# - the scale list "1:1", "1:2", "1:50", "1:100" and the reference scale
#   "1:20_XREF" (SCALE objects of ACAD_SCALELIST, kept by ezdxf as their
#   groups), CANNOSCALE "1:1" (a variable of AcDbVariableDictionary);
# - the sheets "Plan", "Layout2" and "Layout1", with "Layout1" current
#   (TILEMODE 0); on it, besides the sheet's own viewport (number 1), the
#   viewports 2 (scale 0.02), 3 (0.05), 4 (0.0200005), 5 (0.0123) and 6
#   (locked, 0.01), each 80 high on the sheet;
# - two lines in model space, from (0, 0) to (400, 300).
import sys
import ezdxf
from ezdxf.entities.dxfentity import DXFTagStorage
from ezdxf.lldxf.extendedtags import ExtendedTags

doc = ezdxf.new("R2010")
doc.header["$TILEMODE"] = 0
doc.header["$LUPREC"] = 4
scales = doc.rootdict["ACAD_SCALELIST"]
for key, (name, paper, drawing) in enumerate(
        [("1:1", 1, 1), ("1:2", 1, 2), ("1:50", 1, 50), ("1:100", 1, 100), ("1:20_XREF", 1, 20)]):
    handle = doc.entitydb.next_handle()
    text = ("0\nSCALE\n5\n%s\n330\n%s\n100\nAcDbScale\n70\n0\n300\n%s\n140\n%r\n141\n%r\n290\n%d\n"
            % (handle, scales.dxf.handle, name, float(paper), float(drawing), 1 if name == "1:1" else 0))
    scale = DXFTagStorage.load(ExtendedTags.from_text(text), doc)
    doc.entitydb.add(scale)
    doc.objects.add_object(scale)
    scales["A%d" % key] = scale
doc.rootdict.get_required_dict("AcDbVariableDictionary").set_or_add_dict_var("CANNOSCALE", "1:1")

msp = doc.modelspace()
msp.add_line((0, 0), (400, 300))
msp.add_line((400, 0), (0, 300))

doc.layouts.new("Plan")
doc.layouts.new("Layout2")
sheet = doc.layouts.get("Layout1")
sheet.page_setup(size=(420, 297), margins=(10, 10, 10, 10), units="mm")
for number, x, scale, locked in ((2, 60, 0.02, False), (3, 150, 0.05, False), (4, 240, 0.0200005, False),
                                 (5, 330, 0.0123, False), (6, 380, 0.01, True)):
    viewport = sheet.add_viewport(center=(x, 150), size=(80, 80), view_center_point=(200, 150),
                                  view_height=80 / scale)
    viewport.dxf.id = number
    if locked:
        viewport.dxf.flags = viewport.dxf.flags | 0x4000
doc.saveas(sys.argv[1] if len(sys.argv) > 1 else "annotation_scales.dxf")
