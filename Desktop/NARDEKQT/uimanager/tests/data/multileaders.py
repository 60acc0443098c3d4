# Writes multileaders.dxf with python3-ezdxf (an independent writer; run it
# with the system python3 that has the package):
# - handle 100: a text multileader, "NOTE" over "SECOND LINE", text height
#   2.5, whose text starts at the left of the origin, the origin inside it;
# - handle 101: a block multileader showing block "TAG" (a circle of radius
#   2 about the block's base point) at (40, 40), far from the origin.
import sys
import ezdxf
from ezdxf.math import Vec2
from ezdxf.render import mleader

doc = ezdxf.new("R2018")
msp = doc.modelspace()
tag = doc.blocks.new("TAG")
tag.add_circle((0, 0), radius=2)

text = msp.add_multileader_mtext("Standard", dxfattribs={"handle": "100"})
text.set_content("NOTE\\PSECOND LINE", char_height=2.5)
text.add_leader_line(mleader.ConnectionSide.left, [Vec2(-20, -20)])
text.build(insert=Vec2(-3, 1))

block = msp.add_multileader_block("Standard", dxfattribs={"handle": "101"})
block.set_content(name="TAG")
block.add_leader_line(mleader.ConnectionSide.left, [Vec2(20, 20)])
block.build(insert=Vec2(40, 40))
doc.saveas(sys.argv[1] if len(sys.argv) > 1 else "multileaders.dxf")
