#!/usr/bin/python3
"""Prints the outlines ezdxf finds in a DXF drawing, for the import tests.

Usage: ezdxf_outline.py FILE
       ezdxf_outline.py --bounds FILE...
Each outline starts with a line "E <entity type>", followed by "P x y" per
point, flattened within 1e-5 drawing units; block references are expanded.
Texts print "T <plain text>". The last line is "B xmin ymin xmax ymax",
ezdxf's bounding box of the model space.
"""
import sys

import ezdxf
from ezdxf import bbox, disassemble, path

# What the import reads: outlines, not texts, dimensions, hatches or points.
OUTLINES = {"LINE", "CIRCLE", "ARC", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE"}


def drawn(doc, entity):
    """Whether the import draws entity: an outline on a layer that is on."""
    if entity.dxftype() not in OUTLINES or entity.dxf.get("invisible", 0):
        return False
    layer = doc.layers.get(entity.dxf.get("layer", "0"))
    if layer is not None and layer.is_off():
        return False
    if entity.dxftype() == "SPLINE" and len(entity.control_points) == 0:
        return False
    return True


def bounds_mode(files):
    """Per file: "F name", "U $INSUNITS", "X $EXTMIN x y $EXTMAX x y", "B box"."""
    for name in files:
        print("F", name)
        try:
            doc = ezdxf.readfile(name)
        except Exception as error:  # a file ezdxf refuses is reported, not fatal
            print("ERR", error)
            continue
        print("U", doc.header.get("$INSUNITS", 0))
        lo = doc.header.get("$EXTMIN", (0, 0, 0))
        hi = doc.header.get("$EXTMAX", (0, 0, 0))
        print("X %.9g %.9g %.9g %.9g" % (lo[0], lo[1], hi[0], hi[1]))
        entities = [e for e in disassemble.recursive_decompose(doc.modelspace()) if drawn(doc, e)]
        box = bbox.extents(entities, flatten=1e-5)
        if box.has_data:
            print("B %.9f %.9f %.9f %.9f" % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))


if sys.argv[1] == "--bounds":
    bounds_mode(sys.argv[2:])
    sys.exit(0)

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
for entity in disassemble.recursive_decompose(msp):
    kind = entity.dxftype()
    if kind in ("TEXT", "MTEXT", "ATTRIB"):
        text = entity.plain_text() if kind != "MTEXT" else entity.plain_text(split=False)
        print("T", text.replace("\n", "\\n"))
        continue
    if kind == "POLYLINE" and entity.is_poly_face_mesh:
        vertices = [v.dxf.location for v in entity.vertices if v.is_poly_face_mesh_vertex]
        for face in entity.faces():
            indices = [v.dxf.location for v in face]
            print("E POLYFACE")
            for p in indices[:-1] + [indices[0]]:
                print("P %.9f %.9f" % (p.x, p.y))
        continue
    if kind == "SPLINE":
        # The curve itself: a path would approximate other degrees by cubics.
        print("E", kind)
        for p in entity.construction_tool().flattening(distance=1e-5):
            print("P %.9f %.9f" % (p.x, p.y))
        continue
    try:
        outline = path.make_path(entity)
    except TypeError:
        continue
    for sub in outline.sub_paths():
        print("E", kind)
        for p in sub.flattening(distance=1e-5):
            print("P %.9f %.9f" % (p.x, p.y))
box = bbox.extents(msp, flatten=1e-5)
if box.has_data:
    print("B %.9f %.9f %.9f %.9f" % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))
