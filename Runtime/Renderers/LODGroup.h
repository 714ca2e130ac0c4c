#pragma once
// [SECTION] LOD groups: levels of detail of one object, and the managers cameras ask.
// A LODGroup lists up to eight levels, each a set of renderers with the screen-relative
// height below which the next level takes over. While its game object is active it claims
// its renderers (each renderer belongs to at most one group) and, when enabled, owns a
// compact record in the scene's LODGroupManager; the renderers learn their group index and
// level mask through their scene nodes. Before culling, every camera computes from the
// records which levels of every group it shows and how far a transition has gone
// (ComputeLODs); culling then drops the renderers of the other levels. Transitions are
// instant, cross-faded over a distance band, faded within each level's band, or
// cross-faded over time (0.5 s).
//
// Distances are in the scaled unit world size / screen-relative height: a record's level
// i ends at distance[i] = S / height[i], and a camera at distance D sees d = k * D with
// k = 2 tan(fov / 2) / LOD bias (perspective) or 2 orthoSize / LOD bias.
//
// Level masks: bit i shows level i; bit (level count) is the state of having faded beyond
// the last level.
//
// Main thread; culling jobs read a camera's results after ComputeLODs returned.
//
// Index: [SECTION] Serialized levels, LODGroup, LODGroupManager, free functions.

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Camera;
class Renderer;
struct MessageData;

// [SECTION] Serialized levels
struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    float fadeTransitionWidth = 0.0f;  // the cross-fade band, a fraction of the level's range
    dynamic_array<LODRenderer> renderers{kMemDynamicArray};

    static const char* GetTypeString() { return "LOD"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        transfer.Transfer(renderers, "renderers");
    }
};

// A level as version 1 stored it, with its own fade mode (read by the converting read).
struct LODStruct50
{
    float screenRelativeHeight = 0.0f;
    int32_t fadeMode = 0;
    float fadeTransitionWidth = 0.0f;
    dynamic_array<LODRenderer> renderers{kMemDynamicArray};

    static const char* GetTypeString() { return "LODStruct50"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeMode, "fadeMode");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        transfer.Transfer(renderers, "renderers");
    }
};

// [SECTION] LODGroup
class LODGroup : public Morva::Component
{
    MORVA_OBJECT_CLASS(LODGroup, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 205, kMaxLODLevels = 8 };
    enum FadeMode
    {
        kFadeModeNone = 0,
        kFadeModeCrossFade = 1,
        kFadeModeBand = 2,  // every level but the last fades within its own distance band
    };

    LODGroup(MemLabelIdentifier label, CreationMode mode);

    // The "OnTransformChanged" handler.
    static void InitializeClass();

    // [SECTION] Object and component overrides
    // Registered afresh when the game object is active in the hierarchy.
    void AwakeAfterLoad(int mode) override;
    // At most eight levels.
    void CheckConsistency() override;
    // Reference point (0, 0, 0), size 1, no levels.
    void Reset() override;
    // Three levels: heights 0.6, 0.3, 0.1.
    void ResetToContext() override;
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    // A change re-registers the group (disabled: its renderers are claimed, no record).
    void SetEnabled(bool enabled) override;

    // [SECTION] Registration
    // Takes a record when enabled (else index 0) and claims the listed renderers; a
    // renderer of another group is reported and left to it.
    void Register();
    // Releases the claimed renderers and the record; index -1.
    void Unregister();
    // -1 not registered, 0 registered without a record, else the record's index.
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    // The manager moved this group's record to index (a removal filled its hole).
    void OnRecordMoved(int index);
    // The group index and the mask of the levels that list the renderer.
    void GetLODInfo(const Renderer& renderer, uint32_t& groupIndex, uint8_t& levelMask) const;
    // Out of the claimed list (a renderer being destroyed).
    void RemoveRenderer(Renderer& renderer);
    const dynamic_array<Renderer*>& GetClaimedRenderers() const { return m_ClaimedRenderers; }

    // [SECTION] Placement
    // The largest absolute component of the transform's lossy scale (1 without one).
    float GetWorldSpaceScale() const;
    Vector3f GetWorldReferencePoint() const;
    // The union, in the group's space, of the bounds of its mesh and billboard renderers
    // (their local bounds through their world matrix); (+inf, -inf) when none.
    MinMaxAABB CalculateLocalBounds() const;

    // [SECTION] Settings
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    int GetFadeMode() const { return m_FadeMode; }
    void SetFadeMode(int mode) { m_FadeMode = mode; }
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading; }
    void SetAnimateCrossFading(bool on) { m_AnimateCrossFading = on; }
    // The levels; a change takes effect at the next registration.
    std::vector<LOD>& GetLODs() { return m_LODs; }
    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    int GetLODCount() const { return (int)m_LODs.size(); }

protected:
    ~LODGroup() override;

private:
    static void OnTransformChangedMessage(Object* receiver, int messageIndex, MessageData& data);
    void OnTransformChanged(int flags);
    void SetNodeLOD(Renderer& renderer, uint32_t groupIndex, uint8_t levelMask) const;

    Vector3f m_LocalReferencePoint;
    float m_Size;
    int32_t m_FadeMode;
    bool m_AnimateCrossFading;
    std::vector<LOD> m_LODs;
    int32_t m_LODGroupIndex;
    bool m_Enabled;
    dynamic_array<Renderer*> m_ClaimedRenderers;
};

// [SECTION] LODGroupManager
// A camera's view as the LOD computation reads it.
struct LODParameters
{
    bool isOrthographic;
    Vector3f cameraPosition;
    float fieldOfView;  // vertical, degrees
    float orthoSize;
};

// One group's compact record. A fade parameter is 0 (none), a positive band width, or
// one of the markers below (bit patterns).
struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float worldSize;
    float cullDistance;  // the largest level distance
    int32_t levelCount;
    float distances[LODGroup::kMaxLODLevels];
    float fades[LODGroup::kMaxLODLevels];
    LODGroup* group;     // null for records of other owners (terrain trees)
    int32_t forcedMask;  // 0: none
};

enum : uint32_t
{
    kLODFadeBand = 0x80000000u,              // fades within its own band (negative zero)
    kLODFadeAnimatedFirst = 0x80000001u,     // animated cross-fade into the first faded level
    kLODFadeAnimatedLater = 0x80000003u,     // animated cross-fade into a later level
};

class LODGroupManager
{
public:
    enum : uint32_t { kMaxRecords = 0x10000000u };  // the 28 bits of a node's group index

    // The placeholder record 0 only; bias 1, maximum level 0, fade time 0.5 s.
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // [SECTION] Records
    // The new record's index; 0 with "Reaching maximum allowed number of LODGroups.
    // Skipping." when full.
    uint32_t AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last record fills the hole (its group takes the index over).
    void RemoveLODGroup(uint32_t index);
    // Distances and fade parameters from the group's levels and settings.
    void UpdateLODGroup(uint32_t index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void SetWorldReferencePoint(uint32_t index, const Vector3f& point);
    void Reserve(size_t count);
    // Back to the placeholder only.
    void Clear();
    int GetRecordCount() const { return (int)m_Records.size(); }
    const LODGroupRecord& GetRecord(int index) const { return m_Records[index]; }
    // Lower than kMaxRecords in tests.
    void SetRecordLimit(uint32_t limit) { m_RecordLimit = limit; }

    // [SECTION] Settings (the quality level's)
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }
    float GetFadeTime() const { return m_FadeTime; }

    // [SECTION] Per camera
    struct Results
    {
        const uint8_t* masks;  // per record, 0 for the placeholder
        const float* fades;
        int count;
    };
    // The camera's level masks and fades, computed when more than 1 ms of real time passed
    // since its last computation (a camera rendered twice in a frame computes once).
    Results ComputeLODs(const LODParameters& parameters, const Camera* camera, float deltaTime);
    Results ComputeLODs(const LODParameters& parameters, const Camera* camera, float deltaTime, double now);
    // Frees the states of cameras that computed last more than the fade time ago.
    void DropStaleCameraStates();
    void DropStaleCameraStates(double now);
    void RemoveCamera(const Camera* camera);
    int GetCameraStateCount() const { return (int)m_CameraStates.size(); }
    // Its position in the registry cameras walk (the scene's manager 0); -1 outside it.
    int GetRegistrySlot() const { return m_RegistrySlot; }

private:
    friend LODGroupManager& GetLODGroupManager();
    friend LODGroupManager* GetLODGroupManagerPtr();
    friend void RegisterLODGroupManager(LODGroupManager& manager);
    friend void UnregisterLODGroupManager(LODGroupManager& manager);

    struct CameraState;

    CameraState* FindCameraState(const Camera* camera) const;
    void SelectLevel(const LODGroupRecord& record, int firstLevel, uint32_t startMask, uint8_t& mask, float& fade,
                     float distance, float step) const;

    int32_t m_RegistrySlot;
    dynamic_array<LODGroupRecord> m_Records;
    float m_LODBias;
    int32_t m_MaximumLODLevel;
    float m_FadeTime;
    dynamic_array<CameraState*> m_CameraStates;
    uint32_t m_RecordLimit;
};

// [SECTION] Free functions
// The scene's manager (made at start-up; on first use as well).
LODGroupManager& GetLODGroupManager();
LODGroupManager* GetLODGroupManagerPtr();
// Further managers (the terrain's trees), walked after the scene's.
void RegisterLODGroupManager(LODGroupManager& manager);
void UnregisterLODGroupManager(LODGroupManager& manager);
// The scene's manager (when it exists) first, then, unless flags bit 0 is set, the others.
void CollectLODGroupManagers(const Camera* camera, dynamic_array<LODGroupManager*>& list, int flags);
// The fade value a render node of a renderer with level mask rendererMask receives when
// its group's mask is groupMask and its fade fade.
float ComputeLODFade(uint8_t rendererMask, uint8_t groupMask, float fade);
