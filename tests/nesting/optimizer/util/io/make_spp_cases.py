"""Writes the strip-packing input files of ReadSppInputTest into a folder.

Every file is written with Python's json module (the hostile bytes added
around it), so the files are what another program would produce; files meant
to repeat a key are checked with object_pairs_hook to really repeat it.
"""
import json
import sys
from pathlib import Path

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)


def rect_item(id_=0, demand=1, **extra):
    item = {"id": id_, "demand": demand,
            "shape": {"type": "rectangle",
                      "data": {"x_min": 0, "y_min": 0, "width": 10, "height": 5}}}
    item.update(extra)
    return item


def instance(items=None, **extra):
    doc = {"name": "case", "items": items if items is not None else [rect_item()],
           "strip_height": 10.5}
    doc.update(extra)
    return doc


SOLUTION = {"strip_width": 12.5,
            "layout": {"container_id": 7,
                       "placed_items": [{"item_id": 0,
                                         "transformation": {"rotation": 90,
                                                            "translation": [1, 2]}}],
                       "density": 0.25},
            "density": 0.25, "run_time_sec": 3}


def text(doc):
    return json.dumps(doc, indent=1)


def pairs(*items):
    """An object written from key/value pairs, repeated keys kept."""
    return "{" + ", ".join(json.dumps(k) + ": " + v for k, v in items) + "}"


def nested(depth):
    return "[" * depth + "]" * depth


files = {}
files["instance"] = text(instance())
files["solution_file"] = text(instance(solution=SOLUTION))
files["solution_first"] = text({"solution": SOLUTION, **instance()})
files["bom"] = "\ufeff" + text(instance())
files["nul_after_value"] = text(instance()) + "\0"
files["second_value"] = text(instance()) + "\n{}"
files["duplicate_demand"] = text(instance()).replace('"demand": 1', '"demand": 1, "demand": 2')
files["demand_float"] = text(instance([rect_item(demand=2.0)]))
files["min_quality_negative"] = text(instance([rect_item(min_quality=-1)]))
files["min_quality_null"] = text(instance([rect_item(min_quality=None)]))
files["depth_127_kept"] = text(instance()).replace('"demand": 1', '"demand": 1, "x": ' + nested(127 - 3))
files["depth_128_kept"] = text(instance()).replace('"demand": 1', '"demand": 1, "x": ' + nested(128 - 3))
files["depth_huge_unknown"] = text(instance()).replace('"name"', '"deep": ' + nested(100000) + ', "name"')
files["data_before_type"] = text(instance([{"id": 0, "demand": 1, "shape": {
    "data": {"height": 5, "width": 10, "y_min": 0, "x_min": 0}, "type": "rectangle"}}]))
files["transformation_array"] = text(instance(solution={
    **SOLUTION, "layout": [7, [[0, [90, [1, 2]]]], 0.25]}))
files["solution_without_strip_height"] = text({k: v for k, v in instance(solution=SOLUTION).items()
                                               if k != "strip_height"})
files["solution_null"] = text(instance(solution=None))
files["solution_without_layout_density"] = text(instance(solution={
    **SOLUTION, "layout": {"container_id": 7, "placed_items": []}}))
files["solution_twice"] = text(instance()).rstrip("}") + ', "solution": ' + json.dumps(SOLUTION) \
    + ', "solution": ' + json.dumps(SOLUTION) + "}"
files["no_items_no_height"] = text({"name": "x"})
files["item_without_id_and_shape"] = text(instance([{"demand": 1}]))
files["item_without_demand_and_id"] = text(instance([{"shape": rect_item()["shape"]}]))
files["rectangle_data_array"] = text(instance([{"id": 0, "demand": 1, "shape": {
    "type": "rectangle", "data": [0, 0, 10, 5]}}]))
files["type_only"] = text(instance([{"id": 0, "demand": 1, "shape": {"type": "rectangle"}}]))
files["unknown_type"] = text(instance([{"id": 0, "demand": 1, "shape": {
    "type": "circle", "data": 5}}]))
files["point_of_three"] = text(instance([{"id": 0, "demand": 1, "shape": {
    "type": "simple_polygon", "data": [[0, 0], [1, 0, 0], [1, 1]]}}]))
files["translation_of_three"] = text(instance(solution={
    **SOLUTION, "layout": {**SOLUTION["layout"], "placed_items": [
        {"item_id": 0, "transformation": {"rotation": 0, "translation": [1, 2, 3]}}]}}))
files["key_case_differs"] = text(instance()).replace('"demand"', '"Demand"')
files["height_integer"] = text(instance(strip_height=100))
files["orientations"] = text(instance([rect_item(0), rect_item(1, allowed_orientations=None),
                                       rect_item(2, allowed_orientations=[]),
                                       rect_item(3, allowed_orientations=[0, 90, 180, 270])]))
files["polygon_outer_only"] = text(instance([
    {"id": 0, "demand": 1, "shape": {"type": "polygon", "data": {"outer": [[0, 0], [1, 0], [0, 1]]}}},
    {"id": 1, "demand": 1, "shape": ["polygon", [[[0, 0], [1, 0], [0, 1]]]]},
    {"id": 2, "demand": 1, "shape": [1, [[0, 0], [1, 0], [0, 1]]]},
    {"id": 3, "demand": 1, "shape": {"type": {"simple_polygon": None}, "data": [[0, 0], [1, 0], [0, 1]]}}]))
files["instance_array_form"] = json.dumps(["arr", [rect_item()], 4])
files["duplicate_type"] = text(instance()).replace('"type": "rectangle"', '"type": "rectangle", "type": "rectangle"')
files["duplicate_unknown_key"] = text(instance()).replace('"name"', '"z": 1, "z": 2, "name"')
files["not_utf8"] = None  # written as bytes below

for name, body in files.items():
    if body is None:
        continue
    (out / (name + ".json")).write_text(body, encoding="utf-8")
(out / "not_utf8.json").write_bytes(text(instance()).replace("case", "ca\udcffse", 1)
                                    .encode("utf-8", "surrogateescape"))

# The duplicate-key files must really repeat their key.
for name, key in [("duplicate_demand", "demand"), ("solution_twice", "solution"),
                  ("duplicate_type", "type"), ("duplicate_unknown_key", "z")]:
    seen = []

    def hook(entries, seen=seen):
        keys = [k for k, _ in entries]
        seen.extend(k for k in set(keys) if keys.count(k) > 1)
        return dict(entries)

    json.loads((out / (name + ".json")).read_text(encoding="utf-8"), object_pairs_hook=hook)
    if key not in seen:
        sys.exit(f"{name}: key {key!r} is not repeated")
print(len(files))
