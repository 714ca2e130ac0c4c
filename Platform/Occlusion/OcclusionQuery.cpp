/*
 * Finds the objects and cells of a tome that a camera can see, and the objects that can cast into
 * a shadow volume. OcclusionInitQuery builds a query in the caller's block; each run then walks
 * from the eye's cell through open gates and tests a range of objects against the reached cells
 * and the planes. Separate ranges can run as parts, each with its own query block and output, and
 * OcclusionMergeVisibilities joins them. The walk's scratch lies in the query block, so one block
 * serves one run at a time. Tome and portal states are borrowed and must outlive the query.
 */
#include <string.h>

#include "Platform/Occlusion/OcclusionKitInternal.h"

using namespace occlusion_kit;

namespace
{
// Each record starts with its mark, so a call can turn down a block that was not initialised as
// its kind of query.
enum : uint32_t { kQueryMark = 0x4F435159, kShadowMark = 0x4F435348 };
}

struct OcclusionQuery
{
    uint32_t mark;
    uint32_t reserved;
    const OcclusionTome* tome;
    // Read during each run, not copied: a gate opened after OcclusionInitQuery counts in the next
    // run.
    const void* portalStates;
    OcclusionCamera camera;
    // Computed once from camera.worldToClip at init; changing the matrix later would leave these
    // planes stale.
    float frustum[6][4];
};

struct OcclusionShadowQuery
{
    uint32_t mark;
    int32_t planeCount;
    float planes[kOcclusionMaxShadowPlanes][4];
};

namespace
{
// The block past the query record: the cells the walk reached (a bit set) and its queue.
constexpr size_t kQueryRecord = (sizeof(OcclusionQuery) + 15) & ~size_t(15);
// Some scratch must remain behind the record; whether it is enough for a given tome is checked per
// run by PrepareWalk.
static_assert(kQueryRecord < kOcclusionQuerySize);
static_assert(sizeof(OcclusionShadowQuery) <= kOcclusionShadowQuerySize);

// Both pointers lead into the query block, so a Walk ends with the run that prepared it.
struct Walk
{
    uint32_t* reached;
    int32_t* queue;
};

// Lays out the reached bits, then the queue: 33 cells take 2 words of bits (8 bytes) and 132 bytes
// of queue. One queue slot per cell is enough because WalkCells queues a cell only when it first
// sets its bit. Returns false when the tome has too many cells for the block.
bool PrepareWalk(OcclusionQuery* query, Walk& walk)
{
    size_t cells = static_cast<size_t>(OcclusionGetCellCount(query->tome));
    size_t bitWords = (cells + 31) / 32;
    if (kQueryRecord + bitWords * 4 + cells * 4 > kOcclusionQuerySize)
        return false;
    uint8_t* scratch = reinterpret_cast<uint8_t*>(query) + kQueryRecord;
    walk.reached = reinterpret_cast<uint32_t*>(scratch);
    walk.queue = reinterpret_cast<int32_t*>(scratch + bitWords * 4);
    // The bits of an earlier run on the same block would otherwise count as reached. The queue
    // needs no clearing, as it is written before it is read.
    memset(walk.reached, 0, bitWords * 4);
    return true;
}

bool Reached(const uint32_t* reached, int32_t cell)
{
    // Cell 37 is bit 5 of word 1.
    return (reached[cell >> 5] >> (cell & 31)) & 1u;
}

bool PointInCell(const CellRecord& cell, const float p[3])
{
    // Faces belong to the cell. The negated test also turns down a NaN coordinate, which fails
    // both comparisons.
    for (int axis = 0; axis < 3; ++axis)
        if (!(p[axis] >= cell.minimum[axis] && p[axis] <= cell.maximum[axis]))
            return false;
    return true;
}

// Cells reachable from the eye's cell through open gates; false when the eye is in none
// (every cell then counts as reached).
bool WalkCells(const OcclusionQuery* query, const float eye[3], const Walk& walk)
{
    const OcclusionTome* tome = query->tome;
    const int32_t cellCount = OcclusionGetCellCount(tome);
    const CellRecord* cells = Cells(tome);
    // The lowest-numbered cell wins when the eye lies in several, for example on a shared face.
    int32_t start = -1;
    for (int32_t i = 0; i < cellCount && start < 0; ++i)
        if (PointInCell(cells[i], eye))
            start = i;
    if (start < 0)
    {
        for (int32_t i = 0; i < cellCount; ++i)
            walk.reached[i >> 5] |= 1u << (i & 31);
        return false;
    }
    const GateRecord* gates = Gates(tome);
    const int32_t gateCount = OcclusionGetGateCount(tome);
    int32_t head = 0, tail = 0;
    walk.reached[start >> 5] |= 1u << (start & 31);
    walk.queue[tail++] = start;
    // Breadth-first. A reached cell is not queued again, so rings of gates end and tail stays
    // within cellCount.
    while (head < tail)
    {
        int32_t cell = walk.queue[head++];
        for (int32_t g = 0; g < gateCount; ++g)
        {
            if (!OcclusionIsGateOpen(query->portalStates, g))
                continue;
            const GateRecord& gate = gates[g];
            // A gate leads both ways; -1 means it does not touch this cell. A gate with one cell
            // on both sides yields that same cell, which is already reached.
            int32_t next = gate.cells[0] == cell ? gate.cells[1] : (gate.cells[1] == cell ? gate.cells[0] : -1);
            if (next < 0 || Reached(walk.reached, next))
                continue;
            walk.reached[next >> 5] |= 1u << (next & 31);
            walk.queue[tail++] = next;
        }
    }
    return true;
}

bool ObjectInView(const OcclusionQuery* query, const ObjectRecord& object)
{
    return BoxInsidePlanes(query->frustum, 6, object.minimum, object.maximum) &&
           BoxInsidePlanes(query->camera.extraPlanes, query->camera.extraPlaneCount, object.minimum, object.maximum);
}

// Binary search for the first entry not below value, so the list must ascend. When all entries are
// smaller, lo ends at size and the bounds test comes before the read.
bool ContainsSorted(const OcclusionIndexList& list, int32_t value)
{
    int32_t lo = 0, hi = list.size;
    while (lo < hi)
    {
        int32_t mid = lo + (hi - lo) / 2;
        if (list.indices[mid] < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < list.size && list.indices[lo] == value;
}

// Ascending union of two ascending lists into `into` (which already holds `a`).
bool MergeSorted(OcclusionIndexList& into, const OcclusionIndexList& b)
{
    // Counting the new values first means a union that does not fit leaves `into` unchanged.
    int32_t total = into.size;
    for (int32_t i = 0; i < b.size; ++i)
        total += ContainsSorted(into, b.indices[i]) ? 0 : 1;
    if (total > into.capacity)
        return false;
    // Fills from the back so that unread entries of `into` are not overwritten. {0, 2} with {1, 2}
    // has total 3: 2 goes to slot 2, 1 to slot 1, and 0 already stands in its place when b runs
    // out.
    int32_t write = total, ia = into.size - 1, ib = b.size - 1;
    while (ib >= 0)
    {
        if (ia >= 0 && into.indices[ia] == b.indices[ib])
            into.indices[--write] = into.indices[ia--], --ib;
        else if (ia >= 0 && into.indices[ia] > b.indices[ib])
            into.indices[--write] = into.indices[ia--];
        else
            into.indices[--write] = b.indices[ib--];
    }
    into.size = total;
    return true;
}
}  // namespace

namespace occlusion_kit
{
bool BoxInsidePlanes(const float (*planes)[4], int32_t count, const float minimum[3], const float maximum[3])
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float* p = planes[i];
        float d = p[3];
        // Picks the corner farthest along the plane's normal, so the box is outside only if all of
        // it is. For plane (1, 0, 0, -5), x from 2 to 4 gives d = -1 and fails, while 2 to 6 gives
        // 1 and passes.
        for (int axis = 0; axis < 3; ++axis)
            d += p[axis] * (p[axis] >= 0.0f ? maximum[axis] : minimum[axis]);
        if (d < 0.0f)
            return false;
    }
    // Near an edge of the volume a box can pass each plane and still miss it, so true means "may
    // be inside".
    return true;
}

void FrustumPlanes(const float m[16], float planes[6][4])
{
    // Rows of the column-major matrix: row 3 ± rows 0, 1, 2.
    for (int k = 0; k < 6; ++k)
    {
        // k = 0 and 1 give w + x and w - x; the next pairs do the same for y and z, which takes
        // clip depth to run from -w to w. The planes are not normalised, as BoxInsidePlanes uses
        // only the sign of the distance.
        int row = k / 2;
        float sign = (k & 1) ? -1.0f : 1.0f;
        for (int c = 0; c < 4; ++c)
            planes[k][c] = m[c * 4 + 3] + sign * m[c * 4 + row];
    }
}
}  // namespace occlusion_kit

void OcclusionInitIndexList(OcclusionIndexList& list, int32_t* storage, int32_t capacity)
{
    list.indices = storage;
    // Null storage gets capacity 0, so the capacity checks of the queries stop a write through it.
    list.capacity = storage != nullptr && capacity > 0 ? capacity : 0;
    list.size = 0;
}

void OcclusionInitCamera(OcclusionCamera& camera, const float worldToClip[16], const float position[3])
{
    // Also starts extraPlaneCount at 0, from which OcclusionAddCameraPlane counts up.
    memset(&camera, 0, sizeof(camera));
    memcpy(camera.worldToClip, worldToClip, sizeof(camera.worldToClip));
    memcpy(camera.position, position, sizeof(camera.position));
}

bool OcclusionAddCameraPlane(OcclusionCamera& camera, const float plane[4])
{
    if (camera.extraPlaneCount >= static_cast<int32_t>(kOcclusionMaxExtraPlanes))
        return false;
    memcpy(camera.extraPlanes[camera.extraPlaneCount++], plane, 4 * sizeof(float));
    return true;
}

OcclusionQuery* OcclusionInitQuery(void* block, size_t size, const OcclusionTome* tome, const void* portalStates,
                                   const OcclusionCamera& camera)
{
    // The block must have the full query size, not just room for the record, because the walk's
    // scratch uses the rest.
    if (block == nullptr || size < kOcclusionQuerySize || tome == nullptr ||
        reinterpret_cast<uintptr_t>(block) % 16 != 0)
        return nullptr;
    OcclusionQuery* query = static_cast<OcclusionQuery*>(block);
    memset(query, 0, sizeof(*query));
    query->mark = kQueryMark;
    query->tome = tome;
    query->portalStates = portalStates;
    query->camera = camera;
    // An unusable count drops all the extra planes. The frustum alone can keep too many objects
    // but does not lose a visible one.
    if (query->camera.extraPlaneCount < 0 || query->camera.extraPlaneCount > int32_t(kOcclusionMaxExtraPlanes))
        query->camera.extraPlaneCount = 0;
    FrustumPlanes(camera.worldToClip, query->frustum);
    return query;
}

const OcclusionTome* OcclusionGetQueryTome(const OcclusionQuery* query)
{
    return query != nullptr ? query->tome : nullptr;
}

OcclusionStatus OcclusionRunQueryPart(OcclusionQuery* query, uint32_t flags, OcclusionVisibility& visibility,
                                      const float eye[3], int32_t part, int32_t partCount)
{
    if (query == nullptr || query->mark != kQueryMark || eye == nullptr || visibility.objects == nullptr ||
        visibility.cells == nullptr || partCount < 1 || part < 0 || part >= partCount)
        return kOcclusionErrorArgument;
    // Comes after the argument checks, so a bad call does not use up a forced failure.
    if (TakeQueryFailure())
        return kOcclusionErrorFailed;
    Walk walk;
    // Runs whatever the flags say, so a tome with too many cells fails even without
    // kOcclusionQueryPortals.
    if (!PrepareWalk(query, walk))
        return kOcclusionErrorFailed;
    const OcclusionTome* tome = query->tome;
    const int64_t objectCount = OcclusionGetObjectCount(tome);
    const int32_t cellCount = OcclusionGetCellCount(tome);
    // objectCount is 64-bit to keep the product from overflowing. Five objects in two parts split
    // into 0 to 2 and 2 to 5; each end equals the next part's first, so no object is skipped or
    // doubled.
    const int32_t first = static_cast<int32_t>(objectCount * part / partCount);
    const int32_t end = static_cast<int32_t>(objectCount * (part + 1) / partCount);
    // Demands room for the worst case, so the loops below append without checking. Each part needs
    // space for all the cells, not for a share of them.
    if (visibility.objects->capacity < end - first || visibility.cells->capacity < cellCount)
        return kOcclusionErrorCapacity;

    // False both when the flag is missing and when the eye is in no cell; either way cells then
    // filter nothing.
    bool walked = (flags & kOcclusionQueryPortals) != 0 && WalkCells(query, eye, walk);
    OcclusionIndexList& cells = *visibility.cells;
    cells.size = 0;
    for (int32_t i = 0; i < cellCount; ++i)
        if (!walked || Reached(walk.reached, i))
            cells.indices[cells.size++] = i;

    const ObjectRecord* objects = Objects(tome);
    OcclusionIndexList& out = *visibility.objects;
    out.size = 0;
    for (int32_t i = first; i < end; ++i)
    {
        const ObjectRecord& object = objects[i];
        // A negative cell means the object belongs to none, so only the planes decide about it.
        if (walked && object.cell >= 0 && !Reached(walk.reached, object.cell))
            continue;
        if (ObjectInView(query, object))
            out.indices[out.size++] = i;
    }
    // Reached only on success: the error returns above leave both lists and the buffer as they
    // were.
    OcclusionInitBuffer(visibility.occlusionBuffer, query->camera.worldToClip);
    return kOcclusionOk;
}

OcclusionStatus OcclusionQueryPortalVisibility(OcclusionQuery* query, uint32_t flags, OcclusionVisibility& visibility,
                                               const float eye[3])
{
    return OcclusionRunQueryPart(query, flags, visibility, eye, 0, 1);
}

// Target usually already holds the first part. An error partway leaves the earlier parts merged
// in, so target is then not a complete result.
OcclusionStatus OcclusionMergeVisibilities(OcclusionVisibility& target, const OcclusionVisibility* const* parts,
                                           int32_t count)
{
    if (target.objects == nullptr || target.cells == nullptr || (count > 0 && parts == nullptr))
        return kOcclusionErrorArgument;
    for (int32_t p = 0; p < count; ++p)
    {
        const OcclusionVisibility* part = parts[p];
        if (part == nullptr || part->objects == nullptr || part->cells == nullptr)
            return kOcclusionErrorArgument;
        OcclusionIndexList& objects = *target.objects;
        if (objects.size + part->objects->size > objects.capacity)
            return kOcclusionErrorCapacity;
        // Appended without sorting: the object list ascends only if the parts come in the order of
        // their ranges.
        memcpy(objects.indices + objects.size, part->objects->indices, part->objects->size * sizeof(int32_t));
        objects.size += part->objects->size;
        // Parts of one query report the same cells, so these need a union where the objects, from
        // separate ranges, are simply appended.
        if (!MergeSorted(*target.cells, *part->cells))
            return kOcclusionErrorCapacity;
        OcclusionCombineBuffers(target.occlusionBuffer, part->occlusionBuffer);
    }
    return kOcclusionOk;
}

void OcclusionQueryObjects(const OcclusionQuery* query, OcclusionIndexList& objects, const OcclusionIndexList& cells)
{
    if (query == nullptr || query->mark != kQueryMark)
        return;
    const ObjectRecord* records = Objects(query->tome);
    const int32_t count = OcclusionGetObjectCount(query->tome);
    // Filters in place and keeps the given order. kept does not pass i, so no entry is overwritten
    // before it is read. The cell list must ascend for ContainsSorted.
    int32_t kept = 0;
    for (int32_t i = 0; i < objects.size; ++i)
    {
        int32_t index = objects.indices[i];
        if (index < 0 || index >= count)
            continue;
        const ObjectRecord& object = records[index];
        if (object.cell >= 0 && !ContainsSorted(cells, object.cell))
            continue;
        if (ObjectInView(query, object))
            objects.indices[kept++] = index;
    }
    objects.size = kept;
}

OcclusionShadowQuery* OcclusionInitShadowQuery(void* block, size_t size)
{
    if (block == nullptr || size < kOcclusionShadowQuerySize || reinterpret_cast<uintptr_t>(block) % 16 != 0)
        return nullptr;
    OcclusionShadowQuery* shadow = static_cast<OcclusionShadowQuery*>(block);
    // Leaves planeCount at 0, so until planes are set every box passes.
    memset(shadow, 0, sizeof(*shadow));
    shadow->mark = kShadowMark;
    return shadow;
}

bool OcclusionComputeShadowQuery(OcclusionShadowQuery* shadow, const float (*planes)[4], int32_t planeCount)
{
    if (shadow == nullptr || shadow->mark != kShadowMark)
        return false;
    // Cleared before the checks, so refused planes leave a query that culls nothing instead of one
    // still using the old planes.
    shadow->planeCount = 0;
    if (planeCount < 0 || planeCount > int32_t(kOcclusionMaxShadowPlanes) || (planeCount > 0 && planes == nullptr))
        return false;
    memcpy(shadow->planes, planes, planeCount * sizeof(shadow->planes[0]));
    shadow->planeCount = planeCount;
    return true;
}

bool OcclusionIsShadowCasterVisible(const OcclusionShadowQuery* shadow, const float centre[3], const float extents[3])
{
    // Without a usable query nothing can be ruled out, so the caster is kept.
    if (shadow == nullptr || shadow->mark != kShadowMark)
        return true;
    float minimum[3], maximum[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        minimum[axis] = centre[axis] - extents[axis];
        maximum[axis] = centre[axis] + extents[axis];
    }
    return BoxInsidePlanes(shadow->planes, shadow->planeCount, minimum, maximum);
}

void OcclusionQueryStaticCasters(const OcclusionShadowQuery* shadow, const OcclusionTome* tome, int32_t first,
                                 int32_t end, OcclusionIndexList& casters)
{
    if (tome == nullptr)
        return;
    const ObjectRecord* objects = Objects(tome);
    const int32_t n = OcclusionGetObjectCount(tome);
    end = end < n ? end : n;
    // Appends after the entries already in casters and stops without a sign when it is full. With
    // 5 objects, first 2 and end 99 cover objects 2 to 4.
    for (int32_t i = first < 0 ? 0 : first; i < end && casters.size < casters.capacity; ++i)
    {
        bool inside = shadow == nullptr || shadow->mark != kShadowMark ||
                      BoxInsidePlanes(shadow->planes, shadow->planeCount, objects[i].minimum, objects[i].maximum);
        if (inside)
            casters.indices[casters.size++] = i;
    }
}
