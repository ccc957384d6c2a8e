/* The strip-packing optimizer's flat interface: nine plain functions and
 * fixed-layout records, usable from C (C11) and C++. The offsets are part of
 * the interface: the nesting front end is compiled separately. */
#ifndef PELLWICK_H
#define PELLWICK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque: the skip and stop flags of one caller. */
typedef struct CPellwickHandle CPellwickHandle;

typedef struct CPellwickItem {
    uint64_t id; /* 0 */
    uint64_t demand; /* 8: copies to place; 0 drops the item */
    const float *angles; /* 16: allowed rotations in degrees, or null for any */
    uint32_t angle_count; /* 24 */
    uint32_t padding0; /* 28 */
    const float *points; /* 32: point_count (x, y) pairs, the outline */
    uint32_t point_count; /* 40 */
    uint32_t padding1; /* 44 */
} CPellwickItem;

typedef struct CPellwickInstance {
    const char *name; /* 0: UTF-8, or null for "unnamed" */
    float strip_height; /* 8 */
    uint32_t padding0; /* 12 */
    const CPellwickItem *items; /* 16 */
    uint32_t item_count; /* 24 */
    uint32_t padding1; /* 28 */
} CPellwickInstance;

typedef struct CPellwickPlacement {
    uint64_t item_id; /* 0 */
    float rotation; /* 8: degrees, about the origin of the outline as given */
    float x; /* 12: then translated by (x, y) */
    float y; /* 16 */
    uint32_t padding; /* 20 */
} CPellwickPlacement;

typedef struct CPellwickResult {
    float strip_width; /* 0 */
    float density; /* 4 */
    uint64_t run_time_sec; /* 8: whole seconds since the run began */
    CPellwickPlacement *placements; /* 16: freed by pellwick_free_result */
    uint32_t placement_count; /* 24 */
    uint32_t padding; /* 28 */
} CPellwickResult;

/* kind: 0 exploration feasible (also the starting layout), 1 exploration
 * infeasible, 2 improving, 3 compression feasible, 4 final (once). The record
 * lives only during the call. */
typedef void (*CPellwickCallback)(const CPellwickResult *result, int kind, void *user);

CPellwickHandle *pellwick_create_handle(void);
void pellwick_free_handle(CPellwickHandle *handle);
void pellwick_skip_phase(CPellwickHandle *handle);
void pellwick_stop(CPellwickHandle *handle);

/* Blocks for the whole run. 0 on success (result_out filled; release it with
 * pellwick_free_result), -1 on failure (read pellwick_last_error). */
int pellwick_optimize(CPellwickHandle *handle, const CPellwickInstance *instance,
                      uint64_t explore_secs, uint64_t compress_secs, uint64_t seed,
                      uint8_t early_termination, CPellwickCallback callback, void *user,
                      CPellwickResult *result_out);

void pellwick_free_result(CPellwickResult *result);

/* The calling thread's texts of its last failure, or null. */
const char *pellwick_last_error(void);
const char *pellwick_last_error_raw(void);
/* Any non-null pointer clears both texts of the calling thread. */
void pellwick_free_error(const char *text);

/* Limits checked before anything is allocated: a run above them fails with
 * -1. The collision bookkeeping grows with the square of the number of copies
 * (about 4 bytes x copies^2 per layout copy, six copies per separator), so
 * 5000 copies stay near 600 MB. */
#define PELLWICK_MAX_TOTAL_DEMAND 5000u
#define PELLWICK_MAX_POINTS_PER_ITEM 100000u
#define PELLWICK_MAX_TOTAL_POINTS 1000000u

#ifdef __cplusplus
}
#endif

#endif
