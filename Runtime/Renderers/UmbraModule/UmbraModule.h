/*
 * Declares the module class through which engine code reaches the occlusion kit. Work centres on a
 * tome loaded from bytes: object counts, portal states, visibilities and queries are all obtained
 * by passing it back in. A camera can be resolved in one call with QueryVisibility, or through a
 * query object that is created, run in parts, merged and destroyed. The resulting visibility then
 * feeds the range, shadow caster, box and sphere culling calls.
 */
#pragma once
// [SECTION] UmbraModule: IUmbra over our occlusion kit (Platform/Occlusion). Made by its
// start-up hook (label kMemCulling) and set as the IUmbra interface; the shut-down hook
// clears the interface and frees it. Stateless besides that: every object it makes is
// handed to the caller.

#include "Runtime/Renderers/UmbraModule/IUmbra.h"

class UmbraModule : public IUmbra
{
public:
    OcclusionTome* LoadTome(const void* bytes, size_t size) override;
    void UnloadTome(OcclusionTome* tome) override;
    int32_t GetTomeSize(const OcclusionTome* tome) override;
    int32_t GetObjectCount(const OcclusionTome* tome) override;
    int32_t GetObjectUserIndex(const OcclusionTome* tome, int32_t object) override;
    OcclusionShadowQuery* CreateShadowQuery() override;
    void DestroyShadowQuery(OcclusionShadowQuery* query) override;
    void* GetOcclusionBuffer(OcclusionVisibility* visibility) override;
    // The label given here has its counterpart in DestroyVisibility, which takes one as well,
    // together with the choice of freeing the storage or leaving it with the caller.
    OcclusionVisibility* CreateVisibility(const OcclusionTome* tome, int32_t* objectStorage,
                                          MemLabelIdentifier label) override;
    void DestroyVisibility(OcclusionVisibility* visibility, bool freeStorage, MemLabelIdentifier label) override;
    void SetPortalState(const OcclusionTome* tome, void* states, int32_t gate, bool open) override;
    // The block is untyped for callers: SetPortalState takes it as writable, while QueryVisibility
    // and CreateQuery take it as const.
    void* CreatePortalStates(const OcclusionTome* tome) override;
    void DestroyPortalStates(void* states) override;
    int32_t CullObjectRange(const SceneCullingInput& input, int32_t* indices, int32_t count,
                            const uint8_t* objectFlags, OcclusionVisibility* visibility) override;
    int32_t CullShadowCasterRange(const OcclusionShadowQuery* shadow, const OcclusionTome* tome, int32_t listIndex,
                                  const RendererCullingList& list, int32_t first, int32_t count,
                                  int32_t* visible) override;
    void CombineVisibilities(OcclusionVisibility* target, const OcclusionTome* tome,
                             const OcclusionVisibility* const* visibilities, int32_t count) override;
    bool QueryVisibility(OcclusionVisibility* visibility, const CameraCullingParameters& parameters,
                         const OcclusionTome* tome, const void* portalStates, uint32_t flags) override;
    void ComputeShadowQuery(OcclusionShadowQuery* shadow, const OcclusionVisibility* cameraVisibility,
                            const CameraCullingParameters& parameters, const Plane* lightPlanes,
                            int32_t lightPlaneCount, const Vector3f* receiverBoundPoints, int32_t pairCount) override;
    int32_t CullBoxList(const AABB* boxes, const void* occlusionBuffer, int32_t* indices, int32_t count) override;
    // The range is given as first and end, unlike CullShadowCasterRange, which takes first and a
    // count.
    void CullSpheres(const Vector4f* spheres, const void* occlusionBuffer, int32_t first, int32_t end,
                     uint8_t* flags, uint8_t mask, bool clear) override;
    OcclusionVisibility* GetQueryVisibility(UmbraQuery* query) override;
    UmbraQuery* CreateQuery(const OcclusionTome* tome, const void* portalStates,
                            const CameraCullingParameters& parameters, uint32_t flags) override;
    // One query is addressed by part and partCount, and GetQueryVisibility gives access to the
    // visibility that belongs to it.
    bool RunQueryPart(UmbraQuery* query, int32_t part, int32_t partCount) override;
    void MergeQueries(UmbraQuery* target, UmbraQuery* const* parts, int32_t count) override;
    void DestroyQuery(UmbraQuery* query) override;
};
