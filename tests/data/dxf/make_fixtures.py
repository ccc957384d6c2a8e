#!/usr/bin/python3
"""Writes the DXF test drawings of this folder with ezdxf (python3-ezdxf).

The drawings are ours: simple geometry made for the import tests. Curves
are kept below 3.5 mm of radius where they turn a quarter: a cubic quarter
arc is off the circle by 2.7e-4 of its radius, and the tests compare within
1e-3 mm. Run from
this folder; the files are committed, so tests do not need to run it.
"""
import math

import ezdxf


def new_doc(version="R2010"):
    doc = ezdxf.new(version, setup=True)
    doc.header["$INSUNITS"] = 4  # millimetres
    doc.header["$EXTMIN"] = (0, 0, 0)
    doc.header["$EXTMAX"] = (0, 0, 0)
    return doc


def dashed():
    doc = new_doc()
    msp = doc.modelspace()
    doc.linetypes.add("MYDASH", pattern=[0.75, 0.5, -0.25], description="dash")
    doc.linetypes.add("MYDOT", pattern=[1.0, 0.6, -0.2, 0.0, -0.2], description="dash dot")
    msp.add_line((0, 0), (10, 0), dxfattribs={"linetype": "MYDASH"})
    msp.add_line((0, 5), (17.3, 9.1), dxfattribs={"linetype": "MYDOT", "ltscale": 2.0})
    msp.add_line((0, 20), (30, 20))
    doc.saveas("dashed.dxf")


def arcs():
    doc = new_doc()
    msp = doc.modelspace()
    msp.add_arc((10, 10), 3, 0, 90)
    msp.add_arc((30, 10), 2.5, 270, 90)
    msp.add_arc((50, 10), 3, 30, 300, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((70, 10), 3.5)
    msp.add_circle((-90, 10), 2, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_ellipse((0, 40), major_axis=(3.5, 0), ratio=0.4, start_param=0, end_param=math.pi)
    msp.add_ellipse((30, 40), major_axis=(1.8, 2.4), ratio=0.5, start_param=1.0, end_param=5.0)
    msp.add_ellipse((60, 40), major_axis=(0, 3.5), ratio=0.5)
    doc.saveas("arcs.dxf")


def polylines():
    doc = new_doc()
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0, 0, 0, 1), (5, 0, 0, 0, 0), (5, 5, 0, 0, -0.5), (0, 5)],
                       format="xyseb", close=True)
    msp.add_lwpolyline([(20, 0, 0, 0, 0.3), (30, 5, 0, 0, 0), (40, 0)], format="xyseb",
                       dxfattribs={"extrusion": (0, 0, -1)})
    poly = msp.add_polyline2d([(50, 0), (60, 0), (60, 10), (50, 10)], close=True)
    poly.vertices[1].dxf.bulge = 0.7
    mesh = msp.add_polyface()
    mesh.append_face([(0, 30, 0), (10, 30, 0), (10, 40, 0), (0, 40, 0)])
    mesh.append_face([(10, 30, 0), (20, 30, 0), (15, 38, 0)])
    doc.saveas("polylines.dxf")


def splines():
    doc = new_doc()
    msp = doc.modelspace()
    # Clamped uniform cubic: converts to Béziers.
    msp.add_open_spline([(0, 0), (10, 20), (20, -10), (30, 15), (40, 0)], degree=3)
    # Quadratic.
    msp.add_open_spline([(0, 30), (10, 45), (20, 30), (30, 45)], degree=2)
    # Rational (weights): flattened.
    msp.add_rational_spline([(0, 60), (10, 80), (20, 60), (30, 80), (40, 60)],
                            weights=[1, 2, 0.5, 2, 1], degree=3)
    # Uneven knots: flattened.
    s = msp.add_spline(dxfattribs={"degree": 3})
    s.control_points = [(50, 0), (60, 20), (70, -10), (80, 15), (90, 0), (100, 10)]
    s.knots = [0, 0, 0, 0, 1, 4, 5, 5, 5, 5]
    # Closed periodic-looking curve through a clamped cubic that ends on its start.
    msp.add_open_spline([(50, 40), (70, 40), (70, 60), (50, 60), (50, 40)], degree=3)
    doc.saveas("splines.dxf")


def inserts():
    doc = new_doc()
    inner = doc.blocks.new("INNER", base_point=(1, 1))
    inner.add_line((1, 1), (4, 1))
    inner.add_circle((2, 3), 1)
    inner.add_arc((3, 3), 1.5, 10, 120)
    middle = doc.blocks.new("MIDDLE", base_point=(0, 0))
    middle.add_blockref("INNER", (5, 0), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 0.5})
    middle.add_lwpolyline([(0, 0), (3, 0), (3, 3)], close=True)
    outer = doc.blocks.new("OUTER", base_point=(-2, 3))
    # Scales that differ inside a turned block shear; ezdxf's expansion keeps
    # no shear, so outer levels scale evenly (mirrored).
    outer.add_blockref("MIDDLE", (0, 0), dxfattribs={"rotation": -45, "xscale": -1.5, "yscale": 1.5})
    outer.add_blockref("INNER", (10, 10))
    msp = doc.modelspace()
    msp.add_blockref("OUTER", (100, 50), dxfattribs={"rotation": 15, "xscale": 1.2, "yscale": 1.2})
    msp.add_blockref("MIDDLE", (0, 0))
    msp.add_blockref("INNER", (-30, 20), dxfattribs={"rotation": 90})
    doc.saveas("inserts.dxf")


def texts():
    doc = new_doc()
    msp = doc.modelspace()
    msp.add_text("Left text", dxfattribs={"height": 2.5, "insert": (0, 0)})
    t = msp.add_text("Centred", dxfattribs={"height": 3.0, "rotation": 30})
    t.set_placement((50, 10), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    m = msp.add_mtext("First line\\PSecond line", dxfattribs={"char_height": 2.0, "width": 40,
                                                             "insert": (0, 30),
                                                             "attachment_point": 5,
                                                             "flow_direction": 1})
    msp.add_mtext("{\\fDejaVu Serif|b1|i0|c0|p34;Bold serif}",
                  dxfattribs={"char_height": 4.0, "insert": (0, 60), "width": 60,
                              "flow_direction": 5})
    doc.saveas("texts.dxf")


def outline_with_holes():
    """A part outline with two holes, coloured by layer, for the tour."""
    doc = new_doc()
    doc.layers.add("OUTLINE", color=1)
    doc.layers.add("HOLES", color=5)
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0, 0, 0, 0), (80, 0, 0, 0, 0), (80, 30, 0, 0, 0.4), (50, 50, 0, 0, 0),
                        (0, 50)], format="xyseb", close=True, dxfattribs={"layer": "OUTLINE"})
    msp.add_circle((20, 25), 3.5, dxfattribs={"layer": "HOLES"})
    msp.add_circle((60, 15), 3, dxfattribs={"layer": "HOLES"})
    doc.saveas("part-outline.dxf")


if __name__ == "__main__":
    dashed()
    arcs()
    polylines()
    splines()
    inserts()
    texts()
    outline_with_holes()
