#pragma once
// [SECTION] IUmbra: the occlusion-culling module, reached through GetIUmbra()
// (ModuleInterfaces.h), null before start-up and after shut-down. Everything else in the
// engine uses baked occlusion data through it: tomes, per-camera visibilities, portal
// states, the visibility query (whole or in parts), buffer tests and shadow queries.
// The kit's objects stay opaque here; UmbraModule.h implements the slots over
// Platform/Occlusion.
//
// Loading, freeing and portal changes run on the main thread; queries and buffer tests
// in culling jobs, each with its own visibility or list, reading shared tomes and states.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

struct AABB;
struct CameraCullingParameters;
struct OcclusionShadowQuery;
struct OcclusionTome;
struct OcclusionVisibility;
struct Plane;
struct RendererCullingList;
struct SceneCullingInput;
struct UmbraQuery;  // a kit query with the visibility it fills (CreateQuery)
struct Vector3f;
struct Vector4f;

class IUmbra
{
public:
    virtual ~IUmbra() {}

    // 0-4: tomes. Load answers null (with the "deprecated" warning for data that is not a
    // current, aligned tome); the user index of an object is the static renderer it stands
    // for, -1 when the tome keeps none.
    virtual OcclusionTome* LoadTome(const void* bytes, size_t size) = 0;
    virtual void UnloadTome(OcclusionTome* tome) = 0;
    virtual int32_t GetTomeSize(const OcclusionTome* tome) = 0;
    virtual int32_t GetObjectCount(const OcclusionTome* tome) = 0;
    virtual int32_t GetObjectUserIndex(const OcclusionTome* tome, int32_t object) = 0;

    // 5-6: a light's shadow query, in temporary memory.
    virtual OcclusionShadowQuery* CreateShadowQuery() = 0;
    virtual void DestroyShadowQuery(OcclusionShadowQuery* query) = 0;

    // 7-9: visibilities. Without storage the object list gets job-temporary storage of its
    // own; the rest lives in the label.
    virtual void* GetOcclusionBuffer(OcclusionVisibility* visibility) = 0;
    virtual OcclusionVisibility* CreateVisibility(const OcclusionTome* tome, int32_t* objectStorage,
                                                  MemLabelIdentifier label) = 0;
    virtual void DestroyVisibility(OcclusionVisibility* visibility, bool freeStorage, MemLabelIdentifier label) = 0;

    // 10-11: portal states (one bit per gate of the tome).
    virtual void SetPortalState(const OcclusionTome* tome, void* states, int32_t gate, bool open) = 0;
    // A buffer of the tome's gates, all open; freed with DestroyPortalStates.
    virtual void* CreatePortalStates(const OcclusionTome* tome) = 0;
    virtual void DestroyPortalStates(void* /*states*/) {}

    // 12: the static list's range (tome object indices) of the input: objects whose box the
    // visibility's buffer shows and whose flag byte is set go through the kit's object query
    // and stay in order; those shown without the flag follow. Answers the new count.
    virtual int32_t CullObjectRange(const SceneCullingInput& input, int32_t* indices, int32_t count,
                                    const uint8_t* objectFlags, OcclusionVisibility* visibility) = 0;
    // 13: casters of a node list's range inside the light's shadow query, appended to
    // `visible`; list 0 (the tome's objects) through the kit's static caster query.
    virtual int32_t CullShadowCasterRange(const OcclusionShadowQuery* shadow, const OcclusionTome* tome,
                                          int32_t listIndex, const RendererCullingList& list, int32_t first,
                                          int32_t count, int32_t* visible) = 0;
    // 14: the target takes the first visibility's count; two or more merge without duplicates.
    virtual void CombineVisibilities(OcclusionVisibility* target, const OcclusionTome* tome,
                                     const OcclusionVisibility* const* visibilities, int32_t count) = 0;
    // 15: the portal visibility query for the camera; true when it failed (cull without
    // occlusion this frame).
    virtual bool QueryVisibility(OcclusionVisibility* visibility, const CameraCullingParameters& parameters,
                                 const OcclusionTome* tome, const void* portalStates, uint32_t flags) = 0;
    // 16: fills the light's shadow query from its caster planes (receivers bound the
    // casters only through those planes here).
    virtual void ComputeShadowQuery(OcclusionShadowQuery* shadow, const OcclusionVisibility* cameraVisibility,
                                    const CameraCullingParameters& parameters, const Plane* lightPlanes,
                                    int32_t lightPlaneCount, const Vector3f* receiverBoundPoints,
                                    int32_t pairCount) = 0;
    // 17-18: buffer tests. Box lists keep, in order, the indices the buffer shows; spheres
    // (centre, radius) set `mask` in the flags of visible ones and clear it in hidden ones
    // only with `clear`.
    virtual int32_t CullBoxList(const AABB* boxes, const void* occlusionBuffer, int32_t* indices, int32_t count) = 0;
    virtual void CullSpheres(const Vector4f* spheres, const void* occlusionBuffer, int32_t first, int32_t end,
                             uint8_t* flags, uint8_t mask, bool clear) = 0;

    // 19-23: the query split into parts (each part a query object of its own, merged in order).
    virtual OcclusionVisibility* GetQueryVisibility(UmbraQuery* query) = 0;
    virtual UmbraQuery* CreateQuery(const OcclusionTome* tome, const void* portalStates,
                                    const CameraCullingParameters& parameters, uint32_t flags) = 0;
    virtual bool RunQueryPart(UmbraQuery* query, int32_t part, int32_t partCount) = 0;
    virtual void MergeQueries(UmbraQuery* target, UmbraQuery* const* parts, int32_t count) = 0;
    virtual void DestroyQuery(UmbraQuery* query) = 0;
};
