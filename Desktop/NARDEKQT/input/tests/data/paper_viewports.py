# Writes paper_viewports.dxf with python3-ezdxf (an independent writer; run
# it with the system python3 that has the package):
# the sheet "Layout1" current (TILEMODE 0) with its own viewport (number 1)
# and three viewports numbered 3, 5 and 2 in drawing order; "Layout2" holds
# a viewport numbered 9.
import sys
import ezdxf

doc = ezdxf.new("R2010")
doc.header["$TILEMODE"] = 0
sheet = doc.layouts.get("Layout1")
sheet.page_setup(size=(420, 297), margins=(10, 10, 10, 10), units="mm")
for number, x in ((3, 60), (5, 180), (2, 300)):
    viewport = sheet.add_viewport(center=(x, 150), size=(100, 80), view_center_point=(0, 0), view_height=50)
    viewport.dxf.id = number
other = doc.layouts.new("Layout2")
other.add_viewport(center=(100, 100), size=(50, 50), view_center_point=(0, 0), view_height=10).dxf.id = 9
doc.saveas(sys.argv[1] if len(sys.argv) > 1 else "paper_viewports.dxf")
