#pragma once
// [SECTION] The occlusion-culling kit: our own layer with the calls the engine's occlusion
// module makes. TomeFormat.md describes the tome (the baked data) and the occlusion buffer.
//
//   Tome:        bytes -> LoadTome (copied into a 16-byte aligned block of the caller's
//                allocator, made native byte order, every count and offset checked) -> free.
//   Visibility:  the caller's object index list, occlusion buffer and cell list, filled by
//                the portal visibility query and read by the buffer tests.
//   Query:       a caller-given block set up for a tome, portal states and a camera; run
//                whole or in parts, each part into a visibility of its own, then merged.
//   Shadows:     a caller-given block holding a light's caster volume.
//
// Queries are conservative: they never hide what may be seen. The kit keeps no global state
// except the test controls (OcclusionKitTest.h). Loading and freeing run on one thread; the
// queries and tests read shared tomes, states and buffers from any thread.
//
// Index: [SECTION] Sizes and codes, Tomes, Index lists and visibilities, Portal states,
// Occlusion buffers, Queries, Shadow queries.

#include <stddef.h>
#include <stdint.h>

// [SECTION] Sizes and codes
enum : uint32_t
{
    kOcclusionTomeMagic = 0xD600,       // high 16 bits of word 0
    kOcclusionTomeVersion = 18,         // low 16 bits of word 0
    kOcclusionDeadTomeMark = 0xBAADC0DE,  // word 0 of a tome the kit has released
};

enum : size_t
{
    kOcclusionTomeAlignment = 16,
    kOcclusionBufferSize = 67584,        // header + depths
    kOcclusionBufferHeaderSize = 2048,
    kOcclusionBufferWidth = 128,
    kOcclusionBufferHeight = 128,
    kOcclusionQuerySize = 102400,
    kOcclusionShadowQuerySize = 53248,
    kOcclusionMaxExtraPlanes = 16,
    kOcclusionMaxShadowPlanes = 32,
};

enum OcclusionStatus : int32_t
{
    kOcclusionOk = 0,
    kOcclusionErrorArgument = 1,   // null or inconsistent inputs
    kOcclusionErrorCapacity = 2,   // a list too small for the tome
    kOcclusionErrorFailed = 5,     // the query could not run (its working set does not fit)
};

enum OcclusionQueryFlags : uint32_t
{
    kOcclusionQueryPortals = 2,    // walk the gates from the camera's cell
};

// Allocation goes through the caller: blocks of `size` bytes at `alignment`.
struct OcclusionAllocator
{
    void* (*allocate)(size_t size, size_t alignment, void* user);
    void (*release)(void* block, void* user);
    void* user;
};

// [SECTION] Tomes
struct OcclusionTome;

// A copy of the bytes as a tome, or null when they do not parse (unknown magic, a size
// that is not whole words, counts or offsets past the tome's size or the given size, cells
// out of range). Any version with the kit's magic loads; the caller decides what it takes.
OcclusionTome* OcclusionLoadTome(const void* bytes, size_t size, const OcclusionAllocator& allocator);
// Marks the tome dead, then releases its block. Null is ignored.
void OcclusionFreeTome(OcclusionTome* tome, const OcclusionAllocator& allocator);

uint32_t OcclusionGetTomeMagic(const OcclusionTome* tome);
uint32_t OcclusionGetTomeVersion(const OcclusionTome* tome);
uint32_t OcclusionGetTomeSize(const OcclusionTome* tome);  // 0 for a dead tome
int32_t OcclusionGetObjectCount(const OcclusionTome* tome);
int32_t OcclusionGetCellCount(const OcclusionTome* tome);  // the second list's element count
int32_t OcclusionGetGateCount(const OcclusionTome* tome);
int32_t OcclusionGetObjectUserIndex(const OcclusionTome* tome, int32_t object);  // -1: none
int32_t OcclusionGetObjectCell(const OcclusionTome* tome, int32_t object);       // -1: none
void OcclusionGetObjectBounds(const OcclusionTome* tome, int32_t object, float minimum[3], float maximum[3]);
int32_t OcclusionGetGateUserIndex(const OcclusionTome* tome, int32_t gate);

// [SECTION] Index lists and visibilities
struct OcclusionIndexList
{
    int32_t* indices;
    int32_t capacity;
    int32_t size;
};

void OcclusionInitIndexList(OcclusionIndexList& list, int32_t* storage, int32_t capacity);

struct OcclusionVisibility
{
    OcclusionIndexList* objects;  // visible tome objects, ascending
    void* occlusionBuffer;        // kOcclusionBufferSize bytes
    OcclusionIndexList* cells;    // cells the camera reaches, ascending
};

// [SECTION] Portal states: one bit per gate, set when open.
size_t OcclusionGetPortalStateSize(const OcclusionTome* tome);
void OcclusionSetGateOpen(void* states, int32_t gate, bool open);
bool OcclusionIsGateOpen(const void* states, int32_t gate);

// [SECTION] Occlusion buffers
// A zeroed buffer is empty and hides nothing. Init makes it active for a world-to-clip
// matrix (column-major, clip depth -1..1) with every texel at the far depth (1).
void OcclusionInitBuffer(void* buffer, const float worldToClip[16]);
bool OcclusionIsBufferActive(const void* buffer);
float* OcclusionGetBufferDepths(void* buffer);  // row-major, kOcclusionBufferWidth per row
// Visible unless the box (centre ± extents) lies wholly on screen in front of the near
// plane and every texel it covers holds a depth nearer than its nearest point.
bool OcclusionIsBoxVisible(const void* buffer, const float centre[3], const float extents[3]);
// Target keeps, per texel, the farther of the two depths; buffers of different matrices
// (or an empty one) leave the target empty.
void OcclusionCombineBuffers(void* target, const void* other);

// [SECTION] Queries
struct OcclusionCamera
{
    float worldToClip[16];  // column-major
    float position[3];
    int32_t extraPlaneCount;
    float extraPlanes[kOcclusionMaxExtraPlanes][4];  // normal, distance; inside when ≥ 0
};

// Fills the camera's matrix and position and clears its extra planes.
void OcclusionInitCamera(OcclusionCamera& camera, const float worldToClip[16], const float position[3]);
bool OcclusionAddCameraPlane(OcclusionCamera& camera, const float plane[4]);

struct OcclusionQuery;
// Sets a query up in the caller's block (at least kOcclusionQuerySize bytes, 16-aligned).
// Null when the block is too small or a pointer is null; states may be null (all closed).
OcclusionQuery* OcclusionInitQuery(void* block, size_t size, const OcclusionTome* tome, const void* portalStates,
                                   const OcclusionCamera& camera);
const OcclusionTome* OcclusionGetQueryTome(const OcclusionQuery* query);

// The portal visibility query: objects inside the camera's frustum and extra planes, minus
// those in cells the camera's cell cannot reach through open gates (a camera in no cell
// removes nothing; with kOcclusionQueryPortals clear the gates are not walked). The eye is
// the point whose cell starts the walk. Activates the visibility's occlusion buffer.
OcclusionStatus OcclusionQueryPortalVisibility(OcclusionQuery* query, uint32_t flags, OcclusionVisibility& visibility,
                                               const float eye[3]);
// Part `part` of `partCount` of the same query: the same result for its share of the
// objects (parts in order concatenate to the whole).
OcclusionStatus OcclusionRunQueryPart(OcclusionQuery* query, uint32_t flags, OcclusionVisibility& visibility,
                                      const float eye[3], int32_t part, int32_t partCount);
// Appends the parts' objects to the target in order, merges their cells and buffers.
OcclusionStatus OcclusionMergeVisibilities(OcclusionVisibility& target, const OcclusionVisibility* const* parts,
                                           int32_t count);
// The query's object test on a list already narrowed: keeps, in order, the objects its
// frustum, planes and cells let through.
void OcclusionQueryObjects(const OcclusionQuery* query, OcclusionIndexList& objects, const OcclusionIndexList& cells);

// [SECTION] Shadow queries: a light's caster volume (planes, inside when ≥ 0).
struct OcclusionShadowQuery;
OcclusionShadowQuery* OcclusionInitShadowQuery(void* block, size_t size);
// Keeps the light's planes; false (query left empty) when there are too many.
bool OcclusionComputeShadowQuery(OcclusionShadowQuery* shadow, const float (*planes)[4], int32_t planeCount);
bool OcclusionIsShadowCasterVisible(const OcclusionShadowQuery* shadow, const float centre[3], const float extents[3]);
// Appends the tome's objects of [first, end) inside the light's volume to the list (up to
// its capacity).
void OcclusionQueryStaticCasters(const OcclusionShadowQuery* shadow, const OcclusionTome* tome, int32_t first,
                                 int32_t end, OcclusionIndexList& casters);
