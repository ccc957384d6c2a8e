"""Drives the shared flat interface from Python, with record layouts written
from the interface's offset tables (not from the C header).

    python3 pellwick_ctypes.py path/to/libpellwick.so
Prints "kinds: 0 ... 4" and the placement count; exits non-zero on a fault.
"""
import ctypes as C
import sys

lib = C.CDLL(sys.argv[1])


class Item(C.Structure):
    _fields_ = [("id", C.c_uint64), ("demand", C.c_uint64), ("angles", C.POINTER(C.c_float)),
                ("angle_count", C.c_uint32), ("pad0", C.c_uint32),
                ("points", C.POINTER(C.c_float)), ("point_count", C.c_uint32),
                ("pad1", C.c_uint32)]


class Instance(C.Structure):
    _fields_ = [("name", C.c_char_p), ("strip_height", C.c_float), ("pad0", C.c_uint32),
                ("items", C.POINTER(Item)), ("item_count", C.c_uint32), ("pad1", C.c_uint32)]


class Placement(C.Structure):
    _fields_ = [("item_id", C.c_uint64), ("rotation", C.c_float), ("x", C.c_float),
                ("y", C.c_float), ("pad", C.c_uint32)]


class Result(C.Structure):
    _fields_ = [("strip_width", C.c_float), ("density", C.c_float),
                ("run_time_sec", C.c_uint64), ("placements", C.POINTER(Placement)),
                ("placement_count", C.c_uint32), ("pad", C.c_uint32)]


for record, size in [(Item, 48), (Instance, 32), (Placement, 24), (Result, 32)]:
    assert C.sizeof(record) == size, (record, C.sizeof(record))
assert Instance.items.offset == 16 and Item.points.offset == 32 and Result.placements.offset == 16

Callback = C.CFUNCTYPE(None, C.POINTER(Result), C.c_int, C.c_void_p)
lib.pellwick_create_handle.restype = C.c_void_p
lib.pellwick_stop.argtypes = [C.c_void_p]
lib.pellwick_free_handle.argtypes = [C.c_void_p]
lib.pellwick_optimize.argtypes = [C.c_void_p, C.POINTER(Instance), C.c_uint64, C.c_uint64,
                                  C.c_uint64, C.c_uint8, Callback, C.c_void_p, C.POINTER(Result)]
lib.pellwick_optimize.restype = C.c_int
lib.pellwick_free_result.argtypes = [C.POINTER(Result)]
lib.pellwick_last_error.restype = C.c_char_p

kinds = []
seen_counts = []


@Callback
def on_report(result, kind, user):
    kinds.append(kind)
    seen_counts.append(result.contents.placement_count)


square = (C.c_float * 8)(0, 0, 10, 0, 10, 10, 0, 10)
triangle = (C.c_float * 6)(0, 0, 8, 0, 0, 6)
angles = (C.c_float * 2)(0, 90)
items = (Item * 2)(Item(0, 2, None, 0, 0, square, 4, 0), Item(1, 3, angles, 2, 0, triangle, 3, 0))
instance = Instance(b"ctypes", 25.0, 0, items, 2, 0)
handle = lib.pellwick_create_handle()
lib.pellwick_stop(handle)
result = Result()
status = lib.pellwick_optimize(handle, C.byref(instance), 1, 1, 7, 1, on_report, None,
                               C.byref(result))
if status != 0:
    sys.exit("optimize failed: %s" % lib.pellwick_last_error())
assert kinds[0] == 0 and kinds.count(4) == 1 and kinds[-1] == 4, kinds
assert result.placement_count == 5, result.placement_count
ids = sorted(result.placements[i].item_id for i in range(result.placement_count))
assert ids == [0, 0, 1, 1, 1], ids
lib.pellwick_free_result(C.byref(result))
assert result.placement_count == 0 and not result.placements
lib.pellwick_free_handle(handle)
print("kinds:", " ".join(map(str, kinds)), "placements:", seen_counts[-1])
