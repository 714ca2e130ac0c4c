/*
 * Connects the engine's occlusion interface to the platform's occlusion kit, turning engine
 * cameras, boxes and planes into the kit's plain float arrays and supplying the memory the kit
 * works in. A tome is loaded first, and its object and cell counts size each visibility. A portal
 * query then fills a visibility's lists and depth buffer, which the buffer tests and the object
 * query read afterwards. Split queries give each part its own visibility and merge them at the
 * end. Each block must be freed with the memory label it was allocated under, so the create and
 * destroy methods have to change together.
 */
#include "Runtime/Renderers/UmbraModule/UmbraModule.h"

#include <math.h>
#include <string.h>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

// A visibility with the parts the module allocates around the kit's record (first, so the
// kit's pointer is the block's).
struct UmbraVisibilityBlock
{
    // DestroyVisibility casts this member's address back to the block. It must stay first, and
    // only visibilities made by CreateVisibility may be passed there.
    OcclusionVisibility visibility;
    // The record above points at these two lists inside the same block, so a block must not be
    // copied or moved once it is set up.
    OcclusionIndexList objects;
    OcclusionIndexList cells;
    // Chooses the label the object storage is freed with, not whether it is freed: that is the
    // caller's `freeStorage`.
    bool ownsObjectStorage;
};

struct UmbraQuery
{
    // Kept apart from `kit` because the kit's setup can answer null, and the block must still be
    // freed then.
    void* kitBlock;  // kOcclusionQuerySize bytes, job-temporary
    OcclusionQuery* kit;
    OcclusionVisibility* visibility;
    // Copied from the camera's LOD position at creation, so running a part later does not need the
    // parameters again.
    float eye[3];
    uint32_t flags;
};

namespace
{
const char kDeprecatedTome[] =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

// Loading and freeing go through this one allocator, so a tome's memory is taken and returned
// under the same label. The static is built on first use and lives on, which lets a reference be
// returned. The last member is the user pointer, which neither callback reads.
const OcclusionAllocator& TomeAllocator()
{
    static const OcclusionAllocator allocator = {
        [](size_t size, size_t alignment, void*) {
            return AllocateWithLabel(size, alignment, kMemCulling, kAllocateOptionNone, __FILE__, __LINE__);
        },
        [](void* block, void*) { FreeWithLabel(block, kMemCulling); }, nullptr};
    return allocator;
}

// The camera is placed at `position`. The LOD position is a separate value, which the queries pass
// on as the eye.
void MakeCamera(const CameraCullingParameters& parameters, OcclusionCamera& camera)
{
    const float position[3] = {parameters.position.x, parameters.position.y, parameters.position.z};
    OcclusionInitCamera(camera, parameters.worldToClipMatrix.m_Data, position);
    // Planes past the frustum's six clip further; the parameters hold no more than six yet.
}

// The block is uninitialised until OcclusionInitQuery sets it up. Whoever asks for one must free
// it under kMemTempJobAlloc.
void* NewQueryBlock()
{
    void* block = AllocateWithLabel(kOcclusionQuerySize, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    return block;
}

void BoxOf(const OcclusionTome* tome, int32_t object, float centre[3], float extents[3])
{
    float minimum[3], maximum[3];
    OcclusionGetObjectBounds(tome, object, minimum, maximum);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Half the sum and half the difference: an axis running from -1 to 3 gives centre 1 and
        // extent 2.
        centre[axis] = (minimum[axis] + maximum[axis]) * 0.5f;
        extents[axis] = (maximum[axis] - minimum[axis]) * 0.5f;
    }
}

UmbraModule* s_Module = nullptr;

void InitializeUmbraModuleEntry(void*)
{
    // A repeated start keeps the existing module instead of leaking it, and publishes it again.
    if (s_Module == nullptr)
        s_Module = MORVA_NEW(UmbraModule, kMemCulling)();
    SetIUmbra(s_Module);
}
void CleanupUmbraModuleEntry(void*)
{
    // The interface is withdrawn before the delete, so GetIUmbra does not hand out a deleted
    // module.
    SetIUmbra(nullptr);
    MORVA_DELETE(s_Module, kMemCulling);
    s_Module = nullptr;
}
// Hands over both entries while statics are being constructed. The module itself is created only
// when the first entry is called.
InitializeAndCleanupRegistrar s_UmbraModuleRegistrar(InitializeUmbraModuleEntry, CleanupUmbraModuleEntry);
}  // namespace

// [SECTION] Tomes
OcclusionTome* UmbraModule::LoadTome(const void* bytes, size_t size)
{
    // Having no data is not an error, so this answers null without the warning that unusable data
    // gets.
    if (bytes == nullptr || size == 0)
        return nullptr;
    OcclusionTome* tome = OcclusionLoadTome(bytes, size, TomeAllocator());
    // The null test must come first, since the checks after it read from the tome. The alignment
    // check looks at the address the tome ended up at, not at the caller's bytes.
    const bool current = tome != nullptr && OcclusionGetTomeMagic(tome) == kOcclusionTomeMagic &&
                         OcclusionGetTomeVersion(tome) == kOcclusionTomeVersion &&
                         reinterpret_cast<uintptr_t>(tome) % kOcclusionTomeAlignment == 0;
    if (!current)
    {
        WarningString(kDeprecatedTome);
        // A tome that loaded but failed a check still owns its memory, so it is freed before null
        // is returned. The pointer can also be null here, when the kit refused the bytes itself.
        OcclusionFreeTome(tome, TomeAllocator());
        return nullptr;
    }
    return tome;
}

void UmbraModule::UnloadTome(OcclusionTome* tome)
{
    OcclusionFreeTome(tome, TomeAllocator());
}

int32_t UmbraModule::GetTomeSize(const OcclusionTome* tome)
{
    // The kit's size is narrowed to the 32 bits of the interface. A tome marked dead reports 0.
    return static_cast<int32_t>(OcclusionGetTomeSize(tome));
}

int32_t UmbraModule::GetObjectCount(const OcclusionTome* tome)
{
    return OcclusionGetObjectCount(tome);
}

int32_t UmbraModule::GetObjectUserIndex(const OcclusionTome* tome, int32_t object)
{
    return OcclusionGetObjectUserIndex(tome, object);
}

// [SECTION] Shadow queries
OcclusionShadowQuery* UmbraModule::CreateShadowQuery()
{
    void* block =
        AllocateWithLabel(kOcclusionShadowQuerySize, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    // DestroyShadowQuery frees the pointer returned here as if it were the block, which relies on
    // the query starting at the block's first byte.
    return OcclusionInitShadowQuery(block, kOcclusionShadowQuerySize);
}

void UmbraModule::DestroyShadowQuery(OcclusionShadowQuery* query)
{
    if (query != nullptr)
        FreeWithLabel(query, kMemTempJobAlloc);
}

void UmbraModule::ComputeShadowQuery(OcclusionShadowQuery* shadow, const OcclusionVisibility*,
                                     const CameraCullingParameters&, const Plane* lightPlanes, int32_t lightPlaneCount,
                                     const Vector3f*, int32_t)
{
    float planes[kOcclusionMaxShadowPlanes][4];
    // A negative count, one above the limit or a missing array turns into zero planes. The count
    // is not cut to the limit, so a set of planes is used whole or not at all.
    if (lightPlaneCount < 0 || lightPlaneCount > int32_t(kOcclusionMaxShadowPlanes) ||
        (lightPlaneCount > 0 && lightPlanes == nullptr))
        lightPlaneCount = 0;
    for (int32_t i = 0; i < lightPlaneCount; ++i)
    {
        // Each row is the plane's normal followed by its distance, the layout the kit takes.
        planes[i][0] = lightPlanes[i].normal.x;
        planes[i][1] = lightPlanes[i].normal.y;
        planes[i][2] = lightPlanes[i].normal.z;
        planes[i][3] = lightPlanes[i].distance;
    }
    // Casters are kept by the light's planes alone: conservative for every receiver.
    OcclusionComputeShadowQuery(shadow, planes, lightPlaneCount);
}

int32_t UmbraModule::CullShadowCasterRange(const OcclusionShadowQuery* shadow, const OcclusionTome* tome,
                                           int32_t listIndex, const RendererCullingList& list, int32_t first,
                                           int32_t count, int32_t* visible)
{
    if (visible == nullptr || count <= 0)
        return 0;
    OcclusionIndexList casters;
    // The list writes straight into the caller's array and starts empty. Its capacity is `count`,
    // so `visible` needs room for that many entries.
    OcclusionInitIndexList(casters, visible, count);
    if (listIndex == kRendererListStatic)
    {
        // The end is exclusive: first 4 and count 3 cover objects 4, 5 and 6. `list` is not read
        // on this path, so its bounds may be null.
        OcclusionQueryStaticCasters(shadow, tome, first, first + count, casters);
        return casters.size;
    }
    for (int32_t i = first; i < first + count; ++i)
    {
        const AABB& box = list.bounds[i];
        const float centre[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
        const float extents[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
        // What is stored is the index in the whole node list, not the offset in the range: with
        // `first` 10, a hit on the third box writes 12.
        if (OcclusionIsShadowCasterVisible(shadow, centre, extents))
            casters.indices[casters.size++] = i;
    }
    return casters.size;
}

// [SECTION] Visibilities
void* UmbraModule::GetOcclusionBuffer(OcclusionVisibility* visibility)
{
    return visibility != nullptr ? visibility->occlusionBuffer : nullptr;
}

OcclusionVisibility* UmbraModule::CreateVisibility(const OcclusionTome* tome, int32_t* objectStorage,
                                                   MemLabelIdentifier label)
{
    // Both counts become list capacities, so storage passed in by the caller must hold at least as
    // many entries as the tome has objects.
    const int32_t objects = OcclusionGetObjectCount(tome);
    const int32_t cells = OcclusionGetCellCount(tome);
    UmbraVisibilityBlock* block = MORVA_NEW(UmbraVisibilityBlock, label)();
    // Must be recorded before the next step, which replaces a null `objectStorage` with a real
    // pointer.
    block->ownsObjectStorage = objectStorage == nullptr;
    if (objectStorage == nullptr)
        objectStorage = static_cast<int32_t*>(AllocateWithLabel((objects > 0 ? objects : 1) * sizeof(int32_t), 16,
                                                                kMemTempJobAlloc, kAllocateOptionNone, __FILE__,
                                                                __LINE__));
    // At least one entry is allocated even for a tome without cells, so the request is never for
    // zero bytes.
    int32_t* cellStorage = static_cast<int32_t*>(
        AllocateWithLabel((cells > 0 ? cells : 1) * sizeof(int32_t), 16, label, kAllocateOptionNone, __FILE__, __LINE__));
    void* buffer = AllocateWithLabel(kOcclusionBufferSize, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    // A zeroed buffer hides nothing, so a visibility that no query has filled yet passes every
    // box.
    memset(buffer, 0, kOcclusionBufferSize);
    OcclusionInitIndexList(block->objects, objectStorage, objects);
    OcclusionInitIndexList(block->cells, cellStorage, cells);
    block->visibility = {&block->objects, buffer, &block->cells};
    return &block->visibility;
}

void UmbraModule::DestroyVisibility(OcclusionVisibility* visibility, bool freeStorage, MemLabelIdentifier label)
{
    if (visibility == nullptr)
        return;
    UmbraVisibilityBlock* block = reinterpret_cast<UmbraVisibilityBlock*>(visibility);
    // With `freeStorage` false the object indices are left alone, even when the module allocated
    // them. Storage the module made is job-temporary, whatever label the visibility has, while
    // storage from the caller is freed under `label`.
    if (freeStorage)
        FreeWithLabel(block->objects.indices, block->ownsObjectStorage ? kMemTempJobAlloc : label);
    // `label` must be the one given to CreateVisibility, because the cells, the buffer and the
    // block were allocated under it.
    FreeWithLabel(block->cells.indices, label);
    FreeWithLabel(visibility->occlusionBuffer, label);
    // The block goes last, since the pointers freed above are read from it.
    MORVA_DELETE(block, label);
}

void UmbraModule::CombineVisibilities(OcclusionVisibility* target, const OcclusionTome* tome,
                                      const OcclusionVisibility* const* visibilities, int32_t count)
{
    if (target == nullptr || visibilities == nullptr || count <= 0 || visibilities[0] == nullptr)
        return;
    const OcclusionVisibility& first = *visibilities[0];
    // A single source hands over only its object count. The target's indices, cells and buffer
    // stay as they are.
    if (count == 1)
    {
        target->objects->size = first.objects->size;
        return;
    }
    // Bit sets of what the target already holds, sized by the tome's counts.
    const int32_t objectCount = OcclusionGetObjectCount(tome), cellCount = OcclusionGetCellCount(tome);
    // Rounds up to whole 32-bit words: 5 objects need (5 + 31) / 32 = 1 word and 33 need 2.
    // Objects and cells share one allocation, with the cell bits after the object words.
    const size_t objectWords = (size_t(objectCount) + 31) / 32, cellWords = (size_t(cellCount) + 31) / 32;
    // The extra word keeps the size above zero when the tome has neither objects nor cells.
    uint32_t* seen = static_cast<uint32_t*>(AllocateWithLabel((objectWords + cellWords + 1) * 4, 16, kMemTempJobAlloc,
                                                              kAllocateOptionNone, __FILE__, __LINE__));
    memset(seen, 0, (objectWords + cellWords + 1) * 4);
    // Appends each index of `from` the first time it is seen, so order follows first appearance.
    // Index 37 is bit 5 of word 1. Indices outside the tome, repeats and anything past the
    // capacity are skipped.
    auto merge = [](OcclusionIndexList& into, const OcclusionIndexList& from, uint32_t* bits, int32_t limit) {
        for (int32_t i = 0; i < from.size; ++i)
        {
            int32_t index = from.indices[i];
            if (index < 0 || index >= limit || ((bits[index >> 5] >> (index & 31)) & 1u) || into.size >= into.capacity)
                continue;
            bits[index >> 5] |= 1u << (index & 31);
            into.indices[into.size++] = index;
        }
    };
    OcclusionIndexList& objects = *target->objects;
    OcclusionIndexList& cells = *target->cells;
    // The target may be the first source, which the other branch handles. It must not be a later
    // one, because its lists are emptied here before the later sources are read.
    if (target != &first)
    {
        objects.size = 0;
        cells.size = 0;
        // memcpy must not be given overlapping memory, so a buffer shared by both visibilities is
        // left in place.
        if (target->occlusionBuffer != first.occlusionBuffer)
            memcpy(target->occlusionBuffer, first.occlusionBuffer, kOcclusionBufferSize);
        merge(objects, *first.objects, seen, objectCount);
        merge(cells, *first.cells, seen + objectWords, cellCount);
    }
    else
    {
        // Mark what the target holds already.
        OcclusionIndexList held = objects, heldCells = cells;
        objects.size = 0;
        cells.size = 0;
        merge(objects, held, seen, objectCount);
        merge(cells, heldCells, seen + objectWords, cellCount);
    }
    // Starts at 1 because the first source is already in the target. Null entries are passed over.
    for (int32_t v = 1; v < count; ++v)
    {
        if (visibilities[v] == nullptr)
            continue;
        merge(objects, *visibilities[v]->objects, seen, objectCount);
        merge(cells, *visibilities[v]->cells, seen + objectWords, cellCount);
        // The buffers are combined along with the lists, so later buffer tests on the target take
        // every source into account.
        OcclusionCombineBuffers(target->occlusionBuffer, visibilities[v]->occlusionBuffer);
    }
    FreeWithLabel(seen, kMemTempJobAlloc);
}

// [SECTION] Portal states
void UmbraModule::SetPortalState(const OcclusionTome* tome, void* states, int32_t gate, bool open)
{
    // No tome means no gates to set, so this is quiet, while a bad gate index below is logged.
    if (tome == nullptr)
        return;
    // Valid gates run from 0 to the count minus 1. With one gate, index 1 is refused and the
    // states stay unchanged.
    if (gate < 0 || gate >= OcclusionGetGateCount(tome))
    {
        ErrorString("Invalid portal index");
        return;
    }
    OcclusionSetGateOpen(states, gate, open);
}

void* UmbraModule::CreatePortalStates(const OcclusionTome* tome)
{
    if (tome == nullptr)
        return nullptr;
    const size_t size = OcclusionGetPortalStateSize(tome);
    void* states = MORVA_MALLOC(kMemCulling, size > 0 ? size : 1);
    // Cleared before the gates are opened, so bits that belong to no gate have a known value.
    memset(states, 0, size > 0 ? size : 1);
    // Every portal starts open; closed portals report themselves when they awake.
    for (int32_t gate = 0; gate < OcclusionGetGateCount(tome); ++gate)
        OcclusionSetGateOpen(states, gate, true);
    return states;
}

void UmbraModule::DestroyPortalStates(void* states)
{
    // Must match the label used in CreatePortalStates.
    if (states != nullptr)
        MORVA_FREE(kMemCulling, states);
}

// [SECTION] Queries
bool UmbraModule::QueryVisibility(OcclusionVisibility* visibility, const CameraCullingParameters& parameters,
                                  const OcclusionTome* tome, const void* portalStates, uint32_t flags)
{
    // True means failure throughout the queries, so missing input makes the caller go on without
    // occlusion.
    if (visibility == nullptr || tome == nullptr)
        return true;
    OcclusionCamera camera;
    MakeCamera(parameters, camera);
    void* block = NewQueryBlock();
    OcclusionQuery* query = OcclusionInitQuery(block, kOcclusionQuerySize, tome, portalStates, camera);
    // The eye is the LOD position, while the camera above was built from `position`. The two can
    // differ.
    const float eye[3] = {parameters.lodPosition.x, parameters.lodPosition.y, parameters.lodPosition.z};
    // Any answer but success leaves the visibility unusable: cull without occlusion.
    const bool failed = query == nullptr ||
                        OcclusionQueryPortalVisibility(query, flags | kOcclusionQueryPortals, *visibility, eye) !=
                            kOcclusionOk;
    // The results are in the caller's visibility by now, so the kit's working memory is dropped on
    // success and failure alike.
    FreeWithLabel(block, kMemTempJobAlloc);
    return failed;
}

UmbraQuery* UmbraModule::CreateQuery(const OcclusionTome* tome, const void* portalStates,
                                     const CameraCullingParameters& parameters, uint32_t flags)
{
    if (tome == nullptr)
        return nullptr;
    // The query, its kit block and its visibility all come from job-temporary memory, and
    // DestroyQuery frees them under that same label.
    UmbraQuery* query = MORVA_NEW(UmbraQuery, kMemTempJobAlloc)();
    OcclusionCamera camera;
    MakeCamera(parameters, camera);
    query->kitBlock = NewQueryBlock();
    // A null answer is not reported here. It shows up when RunQueryPart finds no kit query and
    // returns true.
    query->kit = OcclusionInitQuery(query->kitBlock, kOcclusionQuerySize, tome, portalStates, camera);
    query->visibility = CreateVisibility(tome, nullptr, kMemTempJobAlloc);
    query->eye[0] = parameters.lodPosition.x;
    query->eye[1] = parameters.lodPosition.y;
    query->eye[2] = parameters.lodPosition.z;
    // Portals are always part of the query, so a caller passing flags 0 still gets gates
    // respected, as in QueryVisibility.
    query->flags = flags | kOcclusionQueryPortals;
    return query;
}

OcclusionVisibility* UmbraModule::GetQueryVisibility(UmbraQuery* query)
{
    return query != nullptr ? query->visibility : nullptr;
}

// Fills only this query's own visibility, so each part needs a separate query object. Parts are
// numbered from 0, and all `partCount` of them have to run and be merged to give the full result.
bool UmbraModule::RunQueryPart(UmbraQuery* query, int32_t part, int32_t partCount)
{
    if (query == nullptr || query->kit == nullptr)
        return true;
    return OcclusionRunQueryPart(query->kit, query->flags, *query->visibility, query->eye, part, partCount) !=
           kOcclusionOk;
}

void UmbraModule::MergeQueries(UmbraQuery* target, UmbraQuery* const* parts, int32_t count)
{
    if (target == nullptr || count <= 0 || parts == nullptr)
        return;
    enum { kMaxParts = 16 };
    const OcclusionVisibility* visibilities[kMaxParts];
    int32_t n = 0;
    // The target is skipped if it appears among the parts, so a caller can pass the other five of
    // six parts or all six and get the same five sources. The local array bounds the loop at 16.
    for (int32_t i = 0; i < count && n < kMaxParts; ++i)
        if (parts[i] != nullptr && parts[i] != target)
            visibilities[n++] = parts[i]->visibility;
    OcclusionMergeVisibilities(*target->visibility, visibilities, n);
}

void UmbraModule::DestroyQuery(UmbraQuery* query)
{
    if (query == nullptr)
        return;
    // The query's object list was allocated by the module, so it is always freed too. The query
    // itself is deleted last because its pointers are needed until then.
    DestroyVisibility(query->visibility, true, kMemTempJobAlloc);
    FreeWithLabel(query->kitBlock, kMemTempJobAlloc);
    MORVA_DELETE(query, kMemTempJobAlloc);
}

// [SECTION] Buffer tests
int32_t UmbraModule::CullObjectRange(const SceneCullingInput& input, int32_t* indices, int32_t count,
                                     const uint8_t* objectFlags, OcclusionVisibility* visibility)
{
    const OcclusionTome* tome = input.occlusionData;
    // Without occlusion data nothing can be decided, so the range comes back whole with its count
    // unchanged.
    if (tome == nullptr || visibility == nullptr || indices == nullptr || count <= 0)
        return count;
    const void* buffer = visibility->occlusionBuffer;
    // Unflagged survivors wait here while the flagged ones are packed at the front of `indices`.
    // It has room for the whole range, since none of the objects may be flagged.
    int32_t* aside = static_cast<int32_t*>(
        AllocateWithLabel(count * sizeof(int32_t), 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    int32_t kept = 0, held = 0;
    const int32_t objectCount = OcclusionGetObjectCount(tome);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = indices[i];
        if (index < 0 || index >= objectCount)
            continue;
        float centre[3], extents[3];
        BoxOf(tome, index, centre, extents);
        // The object's sphere, tested as its box.
        const float radius = sqrtf(extents[0] * extents[0] + extents[1] * extents[1] + extents[2] * extents[2]);
        const float sphere[3] = {radius, radius, radius};
        if (!OcclusionIsBoxVisible(buffer, centre, sphere))
            continue;
        // Flags are looked up by object index, and a null array counts as no flags. Writing in
        // place is possible because `kept` never runs ahead of `i`.
        if (objectFlags != nullptr && objectFlags[index] != 0)
            indices[kept++] = index;
        else
            aside[held++] = index;
    }
    OcclusionCamera camera;
    MakeCamera(input.parameters, camera);
    void* block = NewQueryBlock();
    // The query gets no portal states. Reach comes from the visibility's cells, so those must be
    // filled beforehand. If the setup answers null, the flagged objects keep the result of the
    // buffer test alone.
    if (OcclusionQuery* query = OcclusionInitQuery(block, kOcclusionQuerySize, tome, nullptr, camera))
    {
        OcclusionIndexList list;
        OcclusionInitIndexList(list, indices, kept);
        // Initialising the list leaves it empty, so the size is set by hand to cover the indices
        // already in the array.
        list.size = kept;
        OcclusionQueryObjects(query, list, *visibility->cells);
        kept = list.size;
    }
    FreeWithLabel(block, kMemTempJobAlloc);
    // The unflagged follow only now, once the query has settled how many flagged ones remain.
    // Flagged 3, 1, 0 reduced to 0, with 2 waiting, gives 0, 2.
    memcpy(indices + kept, aside, held * sizeof(int32_t));
    FreeWithLabel(aside, kMemTempJobAlloc);
    return kept + held;
}

int32_t UmbraModule::CullBoxList(const AABB* boxes, const void* occlusionBuffer, int32_t* indices, int32_t count)
{
    if (boxes == nullptr || indices == nullptr)
        return 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each entry selects a box, so it must be a valid position in `boxes`; no range check is
        // made here.
        const AABB& box = boxes[indices[i]];
        const float centre[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
        const float extents[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
        // Survivors move to the front of the same array. Entries from the returned count onwards
        // are leftovers and must not be read.
        if (OcclusionIsBoxVisible(occlusionBuffer, centre, extents))
            indices[kept++] = indices[i];
    }
    return kept;
}

void UmbraModule::CullSpheres(const Vector4f* spheres, const void* occlusionBuffer, int32_t first, int32_t end,
                              uint8_t* flags, uint8_t mask, bool clear)
{
    if (spheres == nullptr || flags == nullptr)
        return;
    // Covers `first` up to but not including `end`, and sphere i uses flag byte i. Flags outside
    // the range are not touched.
    for (int32_t i = first; i < end; ++i)
    {
        const Vector4f& s = spheres[i];
        // The sphere is tested as the cube around it, with the radius in w as the extent on each
        // axis.
        const float centre[3] = {s.x, s.y, s.z}, extents[3] = {s.w, s.w, s.w};
        if (OcclusionIsBoxVisible(occlusionBuffer, centre, extents))
            flags[i] |= mask;
        else if (clear)
            flags[i] &= static_cast<uint8_t>(~mask);
    }
}
