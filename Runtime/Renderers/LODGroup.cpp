/*
 * Decides for each camera which detail levels of a group are shown and how far a fade between them
 * has gone. A registered LODGroup turns its screen heights into distances in a manager's record
 * and writes the record index and level bits to the scene nodes of its renderers. ComputeLODs
 * compares the scaled camera distance with those records and yields one mask and one fade per
 * record, from which ComputeLODFade derives a single renderer's fade. Record 0 is an empty
 * placeholder, so index 0 means no record, and each camera's masks and fades stay parallel to the
 * records. Removing a record moves the last one into its place, and the moved group then rewrites
 * its index.
 */
#include "Runtime/Renderers/LODGroup.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"

class BillboardRenderer;

MORVA_ATTACH_CLASS_WITH_HOOKS(LODGroup, 205, &LODGroup::InitializeClass, nullptr, nullptr);

namespace
{
    // In seconds. A second ComputeLODs for the same camera within this time returns the stored
    // results, so animated fades do not advance twice.
    constexpr double kMinimumComputeInterval = 0.001;
    // In seconds, for one whole animated cross-fade: a frame of 0.02 s moves the fade by 0.04,
    // which takes 25 frames from end to end.
    constexpr float kDefaultFadeTime = 0.5f;

    // A record's fade slot holds either a distance or one of the marker bit patterns. Copying the
    // bytes keeps a marker exact, where a numeric conversion would change it.
    float FadeFromBits(uint32_t bits)
    {
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }

    uint32_t BitsOfFade(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    bool IsAnimatedMarker(uint32_t bits)
    {
        return bits == kLODFadeAnimatedFirst || bits == kLODFadeAnimatedLater;
    }

    // The level count and marker of an animated cross-fade applied to (mask, fade); false
    // when the state is none of a cross-fade's (the caller shows the level alone).
    bool ApplyAnimatedCrossFade(uint32_t marker, uint32_t bit, uint8_t& mask, float& fade, float step)
    {
        // Without elapsed time a fade could never finish, so the caller switches straight to the
        // level.
        if (step <= 0.0f)
            return false;
        // Moving away from the camera: the level before this one fades out. With bit 2 chosen,
        // mask 1 becomes 3 with fade 1, each later compute takes step off, and at 0 the mask is 2
        // alone. The fade is the share of the lower bit, the finer level. The first marker skips
        // this, having no earlier level to fade from.
        if (marker == kLODFadeAnimatedLater)
        {
            const uint32_t previous = bit >> 1;
            if (mask == previous)
            {
                mask = (uint8_t)(bit | previous);
                fade = 1.0f;
                return true;
            }
            if (mask == (bit | previous))
            {
                fade -= step;
                if (fade <= 0.0f)
                {
                    mask = (uint8_t)bit;
                    fade = 0.0f;
                }
                return true;
            }
        }
        // Moving closer: the level after this one fades out. With bit 2 chosen, mask 4 becomes 6
        // with fade 0, which rises to 1 and leaves mask 2.
        const uint32_t next = bit << 1;
        if (mask == next)
        {
            mask = (uint8_t)(bit | next);
            fade = 0.0f;
            return true;
        }
        // A change of direction halfway also lands here: if mask 3 stands at fade 0.3 and bit 1 is
        // chosen again, the fade climbs from 0.3 instead of starting over.
        if (mask == (bit | next))
        {
            fade += step;
            if (fade >= 1.0f)
            {
                mask = (uint8_t)bit;
                fade = 0.0f;
            }
            return true;
        }
        // The old mask is neither this level, a neighbour nor a running fade, as after a jump over
        // several levels or with a new camera's mask of 0.
        return false;
    }

    int BitCount(uint32_t value)
    {
        return __builtin_popcount(value);
    }

    // [SECTION] The registry of managers
    constinit RegisteredStatic<LODGroupManager> s_SceneManager(kMemRenderer, 16, "LODGroupManager", "Renderers");
    RegisteredStaticRegistrar s_SceneManagerRegistrar(s_SceneManager, kRegisteredStaticCreateAtInitialize, 0);

    // Managers besides the scene's one. The list is made on first use, and its order gives the
    // registry slots, counted from 1.
    dynamic_array<LODGroupManager*>& OtherManagers()
    {
        static dynamic_array<LODGroupManager*> managers(kMemRenderer);
        return managers;
    }
}

// [SECTION] LODGroup
LODGroup::LODGroup(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_LocalReferencePoint(0, 0, 0), m_Size(1.0f), m_FadeMode(kFadeModeNone),
      m_AnimateCrossFading(false), m_LODGroupIndex(-1), m_Enabled(true), m_ClaimedRenderers(kMemDynamicArray)
{
}

LODGroup::~LODGroup()
{
}

void LODGroup::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<LODGroup>(), EngineMessages::OnTransformChanged,
                                                &LODGroup::OnTransformChangedMessage, ::TypeOf<int>());
}

void LODGroup::OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(data.GetData<int>());
}

void LODGroup::OnTransformChanged(int flags)
{
    // Neither -1 (not registered) nor 0 (registered without a record) has anything to update.
    if (m_LODGroupIndex <= 0)
        return;
    LODGroupManager& manager = GetLODGroupManager();
    // A changed scale changes the world size and so every switching distance, which needs the full
    // update. Moving or rotating shifts the reference point alone.
    if ((flags & kScaleChanged) != 0)
        manager.UpdateLODGroup((uint32_t)m_LODGroupIndex, *this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        manager.SetWorldReferencePoint((uint32_t)m_LODGroupIndex, GetWorldReferencePoint());
}

// [SECTION] Transfers
template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    transfer.Align();
    // Older data stored its levels in another layout, with the fade mode inside each level, so it
    // is read into the former structure and copied over.
    if (TransferFunction::IsConvertingRead() && transfer.IsStoredVersionAtMost(1))
    {
        std::vector<LODStruct50> former;
        transfer.Transfer(former, "m_LODs");
        m_LODs.resize(former.size());
        for (size_t i = 0; i < former.size(); ++i)
        {
            m_LODs[i].screenRelativeHeight = former[i].screenRelativeHeight;
            m_LODs[i].fadeTransitionWidth = former[i].fadeTransitionWidth;
            m_LODs[i].renderers = former[i].renderers;
        }
        // The old cross-fade and band modes swapped numbers.
        if (!former.empty())
        {
            // The first level's mode stands for the whole group: 1 becomes band and 2 becomes
            // cross-fade. Other values, or an empty list, keep the mode read above.
            if (former[0].fadeMode == 1)
                m_FadeMode = kFadeModeBand;
            else if (former[0].fadeMode == 2)
                m_FadeMode = kFadeModeCrossFade;
        }
    }
    else
    {
        transfer.Transfer(m_LODs, "m_LODs");
    }
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(LODGroup)

// [SECTION] Object and component overrides
void LODGroup::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The load may have replaced the levels and their renderers, so the old claims are dropped
    // before the new lists are claimed. For a group that was not registered this does nothing.
    Unregister();
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Each level needs its own bit in an 8-bit mask, so levels past the maximum are cut off.
    if (m_LODs.size() > (size_t)kMaxLODLevels)
        m_LODs.resize(kMaxLODLevels);
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0, 0, 0);
    m_Size = 1.0f;
    m_LODs.clear();
}

void LODGroup::ResetToContext()
{
    Super::ResetToContext();
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        // The levels are appended, so the list should be empty at this point, as Reset leaves it.
        LOD level;
        level.screenRelativeHeight = height;
        m_LODs.push_back(level);
    }
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Unregister();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Set before registering again, since Register reads it. A disabled group in an active object
    // still claims its renderers, but with index 0, so their nodes refer to no record.
    m_Enabled = enabled;
    Unregister();
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
}

// [SECTION] Registration
void LODGroup::SetNodeLOD(Renderer& renderer, uint32_t groupIndex, uint8_t levelMask) const
{
    // A renderer outside the scene has no node to write to; GetLODInfo can supply the same values
    // from the level lists.
    if (!renderer.IsInScene())
        return;
    SceneNode& node = GetRendererScene().GetNode(renderer.GetSceneHandle());
    // Slot 0 is the scene's manager, the one Register adds its record to.
    node.lodManagerIndex = 0;
    node.lodLevelMask = levelMask;
    // The group index shares the flags word with other bits, so only the masked part is replaced.
    node.flags = (node.flags & ~(uint32_t)kSceneNodeLODGroupMask) | (groupIndex & kSceneNodeLODGroupMask);
}

// Claims the renderers of all levels and leaves m_LODGroupIndex in one of two registered states:
// above 0 with a record, or 0 without one, when the group is disabled or the manager is full. The
// value -1 is kept for a group that is not registered. Unregister must come before a second call,
// or the former record would stay behind.
void LODGroup::Register()
{
    uint32_t index = 0;
    if (m_Enabled)
        index = GetLODGroupManager().AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    m_LODGroupIndex = (int32_t)index;

    for (size_t level = 0; level < m_LODs.size() && level < (size_t)kMaxLODLevels; ++level)
    {
        const uint8_t levelBit = (uint8_t)(1u << level);
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            Renderer* renderer = entry.renderer.Get();
            if (renderer == nullptr)
                continue;
            // The first level to name a renderer claims it and sets its mask; later levels of the
            // same group only add their bit. A renderer in levels 0 and 1 gets mask 1 and then 3,
            // and is stored in the claimed list once.
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                SetNodeLOD(*renderer, index, levelBit);
                m_ClaimedRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                // The renderer stays with the group that claimed it first; this group warns and
                // leaves its node alone.
                WarningStringObject(Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                           renderer->GetName(), GetName(), owner->GetName())
                                        .c_str(),
                                    renderer->GetInstanceID());
            }
            else if (renderer->IsInScene())
            {
                GetRendererScene().GetNode(renderer->GetSceneHandle()).lodLevelMask |= levelBit;
            }
        }
    }
}

void LODGroup::Unregister()
{
    // The test is for -1 and not for 0, because a group without a record still holds claims that
    // must be given up.
    if (m_LODGroupIndex == -1)
        return;
    for (Renderer* renderer : m_ClaimedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        // The nodes are cleared before the record goes. RemoveLODGroup may move another group's
        // record to this index, and nodes still carrying it would then follow that group.
        SetNodeLOD(*renderer, 0, 0);
    }
    m_ClaimedRenderers.clear();
    if (m_LODGroupIndex > 0)
        GetLODGroupManager().RemoveLODGroup((uint32_t)m_LODGroupIndex);
    m_LODGroupIndex = -1;
}

// The manager calls this after moving the group's record. Only the index in the nodes is
// rewritten; their level masks stay as Register set them.
void LODGroup::OnRecordMoved(int index)
{
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_ClaimedRenderers)
        if (renderer->IsInScene())
        {
            SceneNode& node = GetRendererScene().GetNode(renderer->GetSceneHandle());
            node.lodManagerIndex = 0;
            node.flags = (node.flags & ~(uint32_t)kSceneNodeLODGroupMask) | ((uint32_t)index & kSceneNodeLODGroupMask);
        }
}

// Reads the level lists and not the node, so it also answers for a renderer that is not in the
// scene. Comparing instance IDs avoids resolving each reference, and both -1 and 0 come out as
// group index 0.
void LODGroup::GetLODInfo(const Renderer& renderer, uint32_t& groupIndex, uint8_t& levelMask) const
{
    levelMask = 0;
    const InstanceID id = renderer.GetInstanceID();
    for (size_t level = 0; level < m_LODs.size() && level < (size_t)kMaxLODLevels; ++level)
        for (const LODRenderer& entry : m_LODs[level].renderers)
            if (entry.renderer.GetInstanceID() == id)
                levelMask |= (uint8_t)(1u << level);
    groupIndex = m_LODGroupIndex > 0 ? (uint32_t)m_LODGroupIndex : 0;
}

void LODGroup::RemoveRenderer(Renderer& renderer)
{
    // The list holds plain pointers that Unregister and OnRecordMoved follow, so a renderer has to
    // leave it before it is destroyed. The order carries no meaning, so the last entry fills the
    // gap, and a renderer occurs at most once.
    for (size_t i = 0; i < m_ClaimedRenderers.size(); ++i)
        if (m_ClaimedRenderers[i] == &renderer)
        {
            m_ClaimedRenderers[i] = m_ClaimedRenderers.back();
            m_ClaimedRenderers.pop_back();
            return;
        }
}

// [SECTION] Placement
float LODGroup::GetWorldSpaceScale() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetLossyScale();
    // The largest axis counts, regardless of sign: a scale of (1, -3, 2) gives 3.
    return std::max(fabsf(scale.x), std::max(fabsf(scale.y), fabsf(scale.z)));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

MinMaxAABB LODGroup::CalculateLocalBounds() const
{
    const float inf = INFINITY;
    // Inverted, so the first box replaces both corners. If no renderer contributes, the result
    // stays inverted and infinite, which callers have to expect.
    MinMaxAABB bounds(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    for (const LOD& level : m_LODs)
        for (const LODRenderer& entry : level.renderers)
        {
            Renderer* renderer = entry.renderer.Get();
            if (renderer == nullptr ||
                (renderer->GetRendererType() != kRendererMesh && renderer->GetRendererType() != kRendererBillboard))
                continue;
            // Those kinds keep their mesh's or billboard asset's bounds as local bounds.
            const AABB local = renderer->GetLocalAABB();
            // Combines the way from the renderer's space to the world with the way from the world
            // to the group's space, so the box is transformed once.
            Matrix4x4f toGroup = worldToLocal;
            toGroup *= renderer->GetWorldMatrix();
            AABB box;
            TransformAABB(local, toGroup, box);
            // One infinite or NaN corner would spoil the union for all the others.
            if (!IsFiniteAABB(box))
                continue;
            const Vector3f lo = box.GetMin(), hi = box.GetMax();
            bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, lo.x), std::min(bounds.m_Min.y, lo.y), std::min(bounds.m_Min.z, lo.z));
            bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, hi.x), std::max(bounds.m_Max.y, hi.y), std::max(bounds.m_Max.z, hi.z));
        }
    return bounds;
}

// [SECTION] LODGroupManager
struct LODGroupManager::CameraState
{
    const Camera* camera;
    double lastTime;
    // Masks and fades have one entry per record, at the same index. They last between frames
    // because an animated fade continues from its previous mask and fade.
    dynamic_array<uint8_t> masks{kMemRenderer};
    dynamic_array<float> fades{kMemRenderer};
};

LODGroupManager::LODGroupManager()
    : m_RegistrySlot(-1), m_Records(kMemRenderer), m_LODBias(1.0f), m_MaximumLODLevel(0), m_FadeTime(kDefaultFadeTime),
      m_CameraStates(kMemRenderer), m_RecordLimit(kMaxRecords)
{
    Clear();
}

LODGroupManager::~LODGroupManager()
{
    for (CameraState* state : m_CameraStates)
        MORVA_DELETE(state, kMemRenderer);
}

void LODGroupManager::Clear()
{
    // Element 0 is the placeholder behind index 0. The resize leaves it unset, hence the memset.
    m_Records.resize_without_fill(1);
    memset(&m_Records[0], 0, sizeof(LODGroupRecord));
    for (CameraState* state : m_CameraStates)
    {
        state->masks.resize(1, 0);
        state->fades.resize(1, 0.0f);
    }
}

void LODGroupManager::Reserve(size_t count)
{
    m_Records.reserve(count);
}

uint32_t LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    // The size includes the placeholder, so a limit of N leaves room for N - 1 groups. The
    // returned 0 makes Register go on without a record.
    if (m_Records.size() >= m_RecordLimit)
    {
        WarningStringObject("Reaching maximum allowed number of LODGroups. Skipping.", group.GetInstanceID());
        return 0;
    }
    LODGroupRecord record;
    memset(&record, 0, sizeof(record));
    // Appended before it is filled, because UpdateLODGroup rejects an index outside the array.
    m_Records.push_back(record);
    const uint32_t index = (uint32_t)m_Records.size() - 1;
    UpdateLODGroup(index, group, worldReferencePoint, worldSize);
    for (CameraState* state : m_CameraStates)
    {
        // Every camera state grows along with the records. The starting mask of 0 matches no
        // neighbouring level, so a new group appears at its level without an animated fade.
        state->masks.push_back(0);
        state->fades.push_back(0.0f);
    }
    m_Records[index].forcedMask = 0;
    return index;
}

// Fills the gap with the last record. With records 0 to 4, removing 2 copies record 4 to index 2,
// tells its group the new index, copies each camera's mask and fade from 4 to 2 and shortens all
// arrays by one. Index 0 is refused, so the placeholder stays.
void LODGroupManager::RemoveLODGroup(uint32_t index)
{
    if (index == 0 || index >= m_Records.size())
        return;
    const uint32_t last = (uint32_t)m_Records.size() - 1;
    if (index != last)
    {
        m_Records[index] = m_Records[last];
        if (LODGroup* owner = m_Records[index].group)
            owner->OnRecordMoved((int)index);
    }
    m_Records.pop_back();
    for (CameraState* state : m_CameraStates)
    {
        // The moved group's running fade goes with it. When the removed record is the last one,
        // this copies an entry onto itself before it is dropped.
        state->masks[index] = state->masks[last];
        state->fades[index] = state->fades[last];
        state->masks.pop_back();
        state->fades.pop_back();
    }
}

// Works out everything SelectLevel needs from the group's current levels, so it must run again
// when the levels, the fade settings or the world size change.
void LODGroupManager::UpdateLODGroup(uint32_t index, LODGroup& group, const Vector3f& worldReferencePoint,
                                     float worldSize)
{
    if (index == 0 || index >= m_Records.size())
        return;
    LODGroupRecord& record = m_Records[index];
    const std::vector<LOD>& levels = group.GetLODs();
    const int count = std::min((int)levels.size(), (int)LODGroup::kMaxLODLevels);
    record.worldReferencePoint = worldReferencePoint;
    record.worldSize = worldSize;
    record.group = &group;
    record.levelCount = count;
    record.cullDistance = 0.0f;

    bool billboardTail = false;
    // A last level made of a single billboard renderer is treated apart in band mode, where the
    // level before it blends into it.
    if (count > 0 && levels[(size_t)count - 1].renderers.size() == 1)
    {
        const Renderer* tail = levels[(size_t)count - 1].renderers[0].renderer.Get();
        billboardTail = tail != nullptr && tail->Is<BillboardRenderer>();
    }
    const int fadeMode = group.GetFadeMode();
    int firstFaded = 0;
    // Levels before firstFaded report their progress through the level; from there on they fade.
    // With four levels that is level 3, or level 2 when the last is a billboard. In the other
    // fading mode it stays 0, so all levels fade.
    if (fadeMode == LODGroup::kFadeModeBand)
        firstFaded = billboardTail ? std::max(count - 2, 0) : count - 1;

    bool animated = group.GetAnimateCrossFading();
    if (animated && count == LODGroup::kMaxLODLevels)
    {
        // The level mask has no bit for "beyond the last level" with eight levels.
        WarningStringObject(
            Format("Animated Cross-fading is disabled for LODGroups with %d LODs.", (int)LODGroup::kMaxLODLevels).c_str(),
            group.GetInstanceID());
        animated = false;
    }

    for (int i = 0; i < count; ++i)
    {
        const float height = levels[(size_t)i].screenRelativeHeight;
        // The scaled distance at which the group's height falls to this share of the view: size 2
        // and height 0.5 give 4. ComputeLODs scales camera distances to match.
        record.distances[i] = worldSize / height;
        record.fades[i] = 0.0f;
        // A group of almost no size has no useful band length, so its fades stay 0 and its levels
        // switch at once.
        if (fabsf(worldSize) > 1e-6f)
        {
            if (i >= firstFaded && fadeMode != LODGroup::kFadeModeNone)
            {
                if (animated)
                {
                    // The first marker goes to the level with no faded level before it, and
                    // ApplyAnimatedCrossFade then skips the fade from a previous level.
                    record.fades[i] = FadeFromBits(i > firstFaded ? kLODFadeAnimatedLater : kLODFadeAnimatedFirst);
                }
                else
                {
                    const float width = levels[(size_t)i].fadeTransitionWidth;
                    if (width > 1e-5f)
                    {
                        // The width is a share of the height range between this level and the one
                        // before, with the full view height of 1 before level 0. Size 1, heights
                        // 0.75 and 0.25 and width 0.5 start the band at height 0.5, distance 2;
                        // the level ends at distance 4, so the fade length is 2.
                        const float previousHeight = i > 0 ? levels[(size_t)i - 1].screenRelativeHeight : 1.0f;
                        const float bandStart = worldSize / (height + width * (previousHeight - height));
                        // Heights that do not descend could put the start beyond the end; the
                        // length then becomes 0 and the level switches without a fade.
                        record.fades[i] = std::max(0.0f, record.distances[i] - bandStart);
                    }
                }
            }
            else if (i < firstFaded && fadeMode == LODGroup::kFadeModeBand)
            {
                record.fades[i] = FadeFromBits(kLODFadeBand);
            }
        }
        // The largest distance and not simply the last, so the group is not culled while any level
        // still reaches that far.
        record.cullDistance = std::max(record.cullDistance, record.distances[i]);
    }
}

void LODGroupManager::SetWorldReferencePoint(uint32_t index, const Vector3f& point)
{
    if (index != 0 && index < m_Records.size())
        m_Records[index].worldReferencePoint = point;
}

LODGroupManager::CameraState* LODGroupManager::FindCameraState(const Camera* camera) const
{
    for (CameraState* state : m_CameraStates)
        if (state->camera == camera)
            return state;
    return nullptr;
}

LODGroupManager::Results LODGroupManager::ComputeLODs(const LODParameters& parameters, const Camera* camera,
                                                      float deltaTime)
{
    return ComputeLODs(parameters, camera, deltaTime, GetTimeSinceStartup());
}

LODGroupManager::Results LODGroupManager::ComputeLODs(const LODParameters& parameters, const Camera* camera,
                                                      float deltaTime, double now)
{
    CameraState* state = FindCameraState(camera);
    if (state == nullptr)
    {
        state = MORVA_NEW(CameraState, kMemRenderer);
        state->camera = camera;
        // Makes the interval test below pass on the first call, whatever the time.
        state->lastTime = -INFINITY;
        state->masks.resize(m_Records.size(), 0);
        state->fades.resize(m_Records.size(), 0.0f);
        m_CameraStates.push_back(state);
    }
    const int count = (int)m_Records.size();
    // When this is skipped, the arrays still match the records, because AddLODGroup and
    // RemoveLODGroup keep them in step.
    if (now - state->lastTime > kMinimumComputeInterval)
    {
        state->lastTime = now;
        const float halfHeight =
            parameters.isOrthographic ? parameters.orthoSize : tanf(parameters.fieldOfView * 0.5f * (float)M_PI / 180.0f);
        // The view height at distance 1, or the whole view height when orthographic, divided by
        // the bias. A field of view of 90 degrees with bias 1 gives 2, so a camera 2 units away
        // counts as 4. Bias 2 halves that and keeps finer levels for longer.
        const float scale = 2.0f * halfHeight / m_LODBias;
        const int firstLevel = m_MaximumLODLevel;
        // The cap keeps the bit inside the 8-bit mask. SelectLevel leaves before using it when
        // firstLevel is not below the level count.
        const uint32_t startMask = 1u << std::min(firstLevel, 7);
        const float step = deltaTime / m_FadeTime;
        state->masks[0] = 0;
        state->fades[0] = 0.0f;
        for (int r = 1; r < count; ++r)
        {
            const LODGroupRecord& record = m_Records[r];
            // Distance does not change the size in an orthographic view, so the view height alone
            // is compared.
            const float distance = parameters.isOrthographic
                                       ? scale
                                       : scale * sqrtf(SqrMagnitude(record.worldReferencePoint - parameters.cameraPosition));
            SelectLevel(record, firstLevel, startMask, state->masks[r], state->fades[r], distance, step);
        }
    }
    // The pointers lead into the camera state's own arrays. Adding or removing a group, or
    // dropping the camera's state, can make them invalid.
    return Results{state->masks.data(), state->fades.data(), count};
}

void LODGroupManager::SelectLevel(const LODGroupRecord& record, int firstLevel, uint32_t startMask, uint8_t& mask,
                                  float& fade, float distance, float step) const
{
    // A forced mask overrides distance, maximum level and fades alike.
    if (record.forcedMask != 0)
    {
        mask = (uint8_t)record.forcedMask;
        fade = 0.0f;
        return;
    }
    const int count = record.levelCount;
    // This also takes in a group without levels, since firstLevel 0 is not below a count of 0.
    if (firstLevel >= count || distance >= record.cullDistance)
    {
        // Beyond the last level: an animated fade-out first runs its course.
        uint32_t beyondMask = 0;
        if (count > 0 && count < LODGroup::kMaxLODLevels && IsAnimatedMarker(BitsOfFade(record.fades[count - 1])))
        {
            // One bit past the last level stands for "nothing shown". With three levels the mask
            // goes from 4 to 12 while the fade falls from 1, and then rests at 8. On the way back
            // ApplyAnimatedCrossFade finds that 8 as the next bit and fades the last level in.
            beyondMask = 1u << count;
            const uint32_t lastBit = 1u << (count - 1);
            if (step > 0.0f)
            {
                if (mask == lastBit)
                {
                    mask = (uint8_t)(lastBit | beyondMask);
                    fade = 1.0f;
                    return;
                }
                if (mask == (lastBit | beyondMask))
                {
                    fade -= step;
                    if (fade > 0.0f)
                        return;
                }
            }
        }
        // Reached when the fade has run out, when the previous mask was neither the last level nor
        // its fade, or when the level is not animated; the mask is 0 in the last case.
        mask = (uint8_t)beyondMask;
        fade = 0.0f;
        return;
    }

    uint32_t bit = startMask;
    for (int i = firstLevel; i < count; ++i, bit <<= 1)
    {
        // The first level whose distance lies beyond the camera's is the one to show, and bit
        // moves along with i.
        if (record.distances[i] <= distance)
            continue;
        const float levelFade = record.fades[i];
        const uint32_t fadeBits = BitsOfFade(levelFade);
        // A positive value is a band length. This is tested before the markers, so a marker must
        // not read as a float above zero.
        if (levelFade > 0.0f)
        {
            const float depth = record.distances[i] - distance;
            if (depth < levelFade)
            {
                // Inside the band this level and the next are both shown. With the level's end at
                // 4, a band of 2 and a distance of 3.5, depth is 0.5 and the finer level's share
                // is 0.25. On the last level the second bit belongs to no level, so the group
                // fades to nothing.
                mask = (uint8_t)(bit | bit << 1);
                fade = depth / levelFade;
            }
            else
            {
                mask = (uint8_t)bit;
                fade = 0.0f;
            }
        }
        else if (fadeBits == kLODFadeBand)
        {
            // Progress from 0 to 1 through this level, with one bit set: between distances 2 and
            // 4, a distance of 3 gives 0.5. Level 0 starts at worldSize, the distance at which the
            // group fills the view height. Closer than that the value is negative, and
            // ComputeLODFade turns it into 0.
            const float start = i > 0 ? record.distances[i - 1] : record.worldSize;
            mask = (uint8_t)bit;
            fade = (distance - start) / (record.distances[i] - start);
        }
        else if (IsAnimatedMarker(fadeBits))
        {
            // Mask and fade still hold the previous compute's result, which tells the helper where
            // the fade stands.
            if (!ApplyAnimatedCrossFade(fadeBits, bit, mask, fade, step))
            {
                mask = (uint8_t)bit;
                fade = 0.0f;
            }
        }
        else
        {
            mask = (uint8_t)bit;
            fade = 0.0f;
        }
        return;
    }
    // Reached when only a level before firstLevel extends this far; nothing is shown then.
    mask = 0;
    fade = 0.0f;
}

void LODGroupManager::DropStaleCameraStates()
{
    DropStaleCameraStates(GetTimeSinceStartup());
}

void LODGroupManager::DropStaleCameraStates(double now)
{
    for (size_t i = 0; i < m_CameraStates.size();)
    {
        // A camera not computed for longer than the fade time has no animated fade worth
        // continuing. If it comes back, ComputeLODs makes a new state, and levels appear without a
        // fade.
        if (now - m_CameraStates[i]->lastTime > (double)m_FadeTime)
        {
            MORVA_DELETE(m_CameraStates[i], kMemRenderer);
            m_CameraStates[i] = m_CameraStates.back();
            m_CameraStates.pop_back();
            // The last state has moved into slot i and must be looked at too, so i stays.
            continue;
        }
        ++i;
    }
}

// States are found by the camera's address, so one left behind could be taken over by a new camera
// at the same address.
void LODGroupManager::RemoveCamera(const Camera* camera)
{
    for (size_t i = 0; i < m_CameraStates.size(); ++i)
        if (m_CameraStates[i]->camera == camera)
        {
            MORVA_DELETE(m_CameraStates[i], kMemRenderer);
            m_CameraStates[i] = m_CameraStates.back();
            m_CameraStates.pop_back();
            return;
        }
}

// [SECTION] Free functions
LODGroupManager& GetLODGroupManager()
{
    LODGroupManager& manager = *s_SceneManager.Get();
    // Slot 0 marks the scene's manager; those added by RegisterLODGroupManager count from 1, and
    // -1 means not registered.
    manager.m_RegistrySlot = 0;
    return manager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    LODGroupManager* manager = s_SceneManager.GetIfExists();
    if (manager != nullptr)
        manager->m_RegistrySlot = 0;
    return manager;
}

void RegisterLODGroupManager(LODGroupManager& manager)
{
    dynamic_array<LODGroupManager*>& others = OtherManagers();
    if (std::find(others.begin(), others.end(), &manager) != others.end())
        return;
    others.push_back(&manager);
    // Taken after the push, so the first manager gets slot 1.
    manager.m_RegistrySlot = (int32_t)others.size();
}

void UnregisterLODGroupManager(LODGroupManager& manager)
{
    dynamic_array<LODGroupManager*>& others = OtherManagers();
    LODGroupManager** it = std::find(others.begin(), others.end(), &manager);
    if (it == others.end())
        return;
    others.erase(it);
    manager.m_RegistrySlot = -1;
    // Closes the gap in the slots: of 1, 2 and 3, removing the second turns 3 into 2. A slot
    // number kept elsewhere is out of date after this.
    for (size_t i = 0; i < others.size(); ++i)
        others[i]->m_RegistrySlot = (int32_t)i + 1;
    if (others.empty())
        others.free_memory();
}

void CollectLODGroupManagers(const Camera*, dynamic_array<LODGroupManager*>& list, int flags)
{
    // The scene's manager comes first and the others follow in order, so while it exists a
    // manager's position in the list equals its slot. Bit 0 of flags leaves out the others.
    list.clear();
    if (LODGroupManager* scene = GetLODGroupManagerPtr())
        list.push_back(scene);
    if ((flags & 1) == 0)
        for (LODGroupManager* manager : OtherManagers())
            list.push_back(manager);
}

float ComputeLODFade(uint8_t rendererMask, uint8_t groupMask, float fade)
{
    const int groupBits = BitCount(groupMask);
    // One level shown: the progress through it is returned negated, 0.5 as -0.5, so the sign tells
    // it from a cross-fade share. Progress below 0 ends as 0.
    if (groupBits == 1)
        return std::min(-fade, 0.0f);
    // A renderer in both levels stays fully shown during the change. An empty group mask also
    // leaves here, which keeps zero away from __builtin_clz, whose result for it is undefined.
    if ((rendererMask & groupMask) == groupMask || groupBits > 2)
        return 0.0f;
    // Two bits: the pivot is the bit just below the highest one.
    const uint32_t highest = 1u << (31 - __builtin_clz((uint32_t)groupMask));
    // For mask 6 the highest bit is 4 and the pivot 2, the finer of the two levels.
    const uint32_t pivot = highest >> 1;
    // The result stays off 0, which means no fade, and off 0.5, where both levels would get the
    // same value: a fade of 0.5 gives 0.499 and 0.501. A fade of 0.25 gives the finer level 0.25
    // and the coarser 0.75, so the two shares add up to 1.
    const float clamped = fade <= 0.5f ? std::clamp(fade, 0.001f, 0.499f) : std::clamp(fade, 0.501f, 0.999f);
    return (rendererMask & pivot) != 0 ? clamped : 1.0f - clamped;
}
