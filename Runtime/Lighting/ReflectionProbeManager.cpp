/*
 * Keeps the list of probes, flattens it into the boxes and records that blending reads, and queues
 * and runs cube refreshes. RebuildProbeData calls FillProbeSlot for each listed probe, which ends
 * in UpdateProbeTextureSlot. RequestProbeUpdate splits a refresh into requests, ScheduleRefresh
 * puts them in the immediate or the time-sliced queue, and ProcessRefreshRequests hands them to
 * Execute, which calls the update steps. The list and both queues hold raw probe pointers, so a
 * probe must leave through RemoveProbe before it is destroyed.
 */
#include "Runtime/Lighting/ReflectionProbeManager.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IEnlighten.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    // Null before InitializeReflectionProbeManager and after CleanupReflectionProbeManager, so
    // users of the getter must check it.
    constinit ReflectionProbeManager* s_ReflectionProbeManager = nullptr;

    // Compacts in place and keeps the order of the others, which the time-sliced queue relies on:
    // a probe's faces must run before its blur and finish.
    void RemoveRequestsOf(dynamic_array<ReflectionProbeRequest>& requests, const ReflectionProbe* probe)
    {
        size_t kept = 0;
        for (size_t i = 0; i < requests.size(); ++i)
            if (requests[i].probe != probe)
                requests[kept++] = requests[i];
        requests.resize_without_fill(kept);
    }

    // The render data a probe lets go of goes back to the pool.
    void ReleaseRenderData(ReflectionProbe& probe)
    {
        // The block is only marked here; PurgeFreeRenderData deletes it later. Clearing the
        // probe's pointer keeps it from reaching a block that may be gone by then.
        if (ReflectionProbeRenderData* data = probe.GetRenderData())
            data->free = true;
        probe.SetRenderData(nullptr);
    }

    // Without a GI runtime there is no output to wait for.
    bool AreGIOutputsReady()
    {
        const IEnlighten* gi = GetIEnlighten();
        return gi == nullptr || gi->AreOutputsReady();
    }

    int GetBounceCount()
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        return settings != nullptr ? settings->GetReflectionBounces() : 1;
    }
}

ReflectionProbeManager::ReflectionProbeManager()
    : m_Probes(kMemManager), m_Immediate(kMemManager), m_TimeSliced(kMemManager), m_Pool(kMemRenderer),
      m_Steps(&GetReflectionProbeRenderSteps())
{
}

void ReflectionProbeManager::SetUpdateSteps(ReflectionProbeUpdateSteps* steps)
{
    // Null brings back the built-in steps, so Execute can use m_Steps without a check.
    m_Steps = steps != nullptr ? steps : &GetReflectionProbeRenderSteps();
}

ReflectionProbeManager::~ReflectionProbeManager()
{
    // Passing false deletes the free blocks but leaves their texture objects alone.
    PurgeFreeRenderData(false);
}

void ReflectionProbeManager::SetDefaultReflection(InstanceID texture, float intensity)
{
    // Only stored here; the blending data picks up the change at the next RebuildProbeData.
    m_DefaultTexture = texture;
    m_DefaultIntensity = intensity;
}

// [SECTION] Probe data
Texture* ReflectionProbeManager::GetDefaultReflectionTexture(bool& usedBlackCube) const
{
    Object* object = Object::IDToPointer(m_DefaultTexture);
    // The ID may be unset, belong to a destroyed object or name something that is not a texture;
    // each case ends with the black cube, and the flag tells the caller so.
    usedBlackCube = object == nullptr || !object->Is<Texture>();
    if (usedBlackCube)
        return GetBuiltinBlackCubeTexture();
    return static_cast<Texture*>(object);
}

Vector4f ReflectionProbeManager::GetDefaultReflectionDecodeValues(const Texture* texture) const
{
    return GetReflectionDecodeValues(texture, m_DefaultIntensity);
}

// Slots count cube probes only: a list of cube, planar, cube yields slots 0, 0 and 1. A planar
// probe adds no box, so slot numbers can differ from list positions.
void ReflectionProbeManager::RebuildProbeData()
{
    m_ProbeData.boxes.clear();
    m_ProbeData.records.clear();
    m_ProbeData.boxes.reserve(m_Probes.size());
    m_ProbeData.records.reserve(m_Probes.size());

    bool usedBlackCube = false;
    Texture* texture = GetDefaultReflectionTexture(usedBlackCube);
    ReflectionProbeBlendEntry entry{};
    const float kInfinity = INFINITY;
    // Infinite extents make the default box cover every place. The zeroed boxProjection keeps
    // BlendReflectionProbes from doing arithmetic on them.
    entry.extents[0] = entry.extents[1] = entry.extents[2] = kInfinity;
    entry.textureID = texture != nullptr ? texture->GetTextureID() : 0;
    const Vector4f decode = GetDefaultReflectionDecodeValues(usedBlackCube ? nullptr : texture);
    memcpy(entry.hdrDecode, &decode.x, sizeof(entry.hdrDecode));
    // Both entries are the same, so the default looks alike at any blend weight, and entry 1 can
    // partner a lone probe.
    m_ProbeData.defaultData.entries[0] = entry;
    m_ProbeData.defaultData.entries[1] = entry;
    m_ProbeData.defaultData.blendWeight = 0.0f;

    for (ReflectionProbe* probe : m_Probes)
    {
        if (probe->GetType() != ReflectionProbe::kTypeCube)
        {
            FillProbeSlot(*probe, 0);
            continue;
        }
        // Both arrays must grow before FillProbeSlot, which ignores slots past the end. The
        // unfilled elements are written completely there.
        m_ProbeData.boxes.resize_without_fill(m_ProbeData.boxes.size() + 1);
        m_ProbeData.records.resize_without_fill(m_ProbeData.records.size() + 1);
        FillProbeSlot(*probe, (int)m_ProbeData.boxes.size() - 1);
    }
}

void ReflectionProbeManager::FillProbeSlot(ReflectionProbe& probe, int slot)
{
    if (slot == -1)
        return;
    // The slot has to be stored first because UpdateProbeTextureSlot reads it back from the probe.
    probe.SetDataSlot(slot);
    // Planar probes stop here with their slot set; going on would overwrite the box and record of
    // the cube probe in slot 0.
    if (probe.GetType() != ReflectionProbe::kTypeCube || (size_t)slot >= m_ProbeData.boxes.size())
        return;
    m_ProbeData.boxes[(size_t)slot] = AABB(probe.GetCenter(), probe.GetExtents());
    ReflectionProbeRecord& record = m_ProbeData.records[(size_t)slot];
    // The record was added without a fill, so this clears it, padding included, before the fields
    // are set one by one.
    memset(&record, 0, sizeof(record));
    const Vector3f offset = probe.GetBoxOffset();
    for (int i = 0; i < 3; ++i)
        record.boxOffset[i] = offset[i];
    record.blendDistance = probe.GetBlendDistance();
    const Transform* transform = probe.GetGameObject().QueryComponent<Transform>();
    record.localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    record.importance = probe.GetImportance();
    record.boxProjection = probe.GetBoxProjection();
    record.probeInstanceID = probe.GetInstanceID();
    // A missing or dead texture becomes null, which UpdateProbeTextureSlot turns into the black
    // cube.
    Object* current = Object::IDToPointer(probe.GetCurrentTexture());
    UpdateProbeTextureSlot(probe, current != nullptr && current->Is<Texture>() ? static_cast<Texture*>(current) : nullptr);
}

// Touches only the texture fields and decode values, so a probe's texture can change between
// rebuilds without refilling its box and matrix.
void ReflectionProbeManager::UpdateProbeTextureSlot(ReflectionProbe& probe, Texture* texture)
{
    const int slot = probe.GetDataSlot();
    if (probe.GetType() != ReflectionProbe::kTypeCube || slot < 0 || (size_t)slot >= m_ProbeData.records.size())
        return;
    ReflectionProbeRecord& record = m_ProbeData.records[(size_t)slot];
    record.textureID = texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackCubeTextureID();
    record.textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    const Vector4f decode = GetReflectionDecodeValues(texture, probe.GetIntensityMultiplier());
    memcpy(record.hdrDecode, &decode.x, sizeof(record.hdrDecode));
}

// [SECTION] Enabled probes
bool ReflectionProbeManager::IsListed(const ReflectionProbe& probe) const
{
    for (const ReflectionProbe* listed : m_Probes)
        if (listed == &probe)
            return true;
    return false;
}

void ReflectionProbeManager::RemoveProbe(InstanceID id)
{
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        ReflectionProbe* probe = m_Probes[i];
        if (probe->GetInstanceID() != id)
            continue;
        // Slot -1 keeps GetReflectionProbeAnchor and the slot updates from using the old record,
        // which stays in the arrays until the next rebuild.
        probe->SetDataSlot(-1);
        // The last probe takes the freed place, so list order is not stable. Data slots of other
        // probes stay right, as they index the probe data and not this list.
        m_Probes[i] = m_Probes.back();
        m_Probes.pop_back();
        // Both queues must forget the probe here, or a later ProcessRefreshRequests would follow a
        // pointer to a removed probe.
        RemoveRequestsOf(m_Immediate, probe);
        RemoveRequestsOf(m_TimeSliced, probe);
        ReleaseRenderData(*probe);
        return;
    }
}

// [SECTION] Requests
void ReflectionProbeManager::ScheduleRefresh(int kind, ReflectionProbe& probe, int faceMask)
{
    if (!IsListed(probe))
        return;
    // Closed while ProcessRefreshRequests runs its steps, so a render started by a refresh cannot
    // queue further refreshes.
    if (!m_SchedulingAllowed)
    {
        WarningString(Format("Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has "
                             "been detected.", probe.GetName()).c_str());
        return;
    }
    const ReflectionProbeRequest request{&probe, faceMask, kind};
    // The sliced kinds are queued without a duplicate check, because one refresh may need several
    // kRenderFaces requests for the same probe.
    if (kind != ReflectionProbeRequest::kRenderAllBounces)
    {
        m_TimeSliced.push_back(request);
        return;
    }
    // A full refresh already waiting will cover this one too, so a second would only repeat the
    // work.
    for (const ReflectionProbeRequest& queued : m_Immediate)
        if (queued.probe == &probe && queued.kind == ReflectionProbeRequest::kRenderAllBounces)
            return;
    probe.SetRefreshPending(true);
    m_Immediate.push_back(request);
}

int ReflectionProbeManager::RequestProbeUpdate(ReflectionProbe& probe, int timeSlicingMode, InstanceID targetTexture,
                                               int flags)
{
    if (!IsListed(probe))
    {
        WarningStringObject("Attempting to update a disabled Reflection Probe. Action will be ignored.",
                            probe.GetInstanceID());
        return probe.GetRenderID();
    }
    // An unforced request joins the refresh already under way and returns its render ID.
    if (probe.IsRefreshPending() && (flags & kRequestForce) == 0)
        return probe.GetRenderID();
    probe.SetRefreshPending(false);
    // The new refresh must not continue on the blocks of an earlier one, so they go back to the
    // pool first.
    ReleaseRenderData(probe);
    PPtr<RenderTexture> target;
    target.SetInstanceID(targetTexture);
    probe.SetTargetTexture(target);
    typedef ReflectionProbeRequest R;
    if (timeSlicingMode == ReflectionProbe::kSliceNone)
        ScheduleRefresh(R::kRenderAllBounces, probe, kAllProbeFaces);
    else
    {
        // Sliced requests run one per ProcessRefreshRequests call: per face takes 6 + 2 = 8 calls,
        // faces together 1 + 2 = 3. The face masks are 1, 2, 4, 8, 16 and 32.
        if (timeSlicingMode == ReflectionProbe::kSlicePerFace)
            for (int face = 0; face < 6; ++face)
                ScheduleRefresh(R::kRenderFaces, probe, 1 << face);
        else
            ScheduleRefresh(R::kRenderFaces, probe, kAllProbeFaces);
        // Queued behind the faces because the queue runs first in, first out, and the blur needs
        // the rendered faces.
        ScheduleRefresh(R::kBlurFirstMip, probe, kAllProbeFaces);
        ScheduleRefresh(R::kFinishUpdate, probe, kAllProbeFaces);
        // ScheduleRefresh sets this flag only for full refreshes, so the sliced path sets it here.
        probe.SetRefreshPending(true);
    }
    const TimeManager* time = GetTimeManagerIfExists();
    // The ID is the frame number of the request, so probes requested in the same frame share it.
    probe.SetRenderID(time != nullptr ? time->GetFrameCount() : 0);
    return probe.GetRenderID();
}

void ReflectionProbeManager::RequestEveryFrameUpdates()
{
    // A request may not change the list, but index it all the same.
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        ReflectionProbe& probe = *m_Probes[i];
        if (probe.GetMode() == ReflectionProbe::kModeRealtime && probe.GetRefreshMode() == ReflectionProbe::kRefreshEveryFrame)
            RequestProbeUpdate(probe, probe.GetTimeSlicingMode(), 0, 0);
    }
}

void ReflectionProbeManager::Execute(const ReflectionProbeRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    switch (request.kind)
    {
        case ReflectionProbeRequest::kRenderFaces: m_Steps->RenderFaces(probe, request.faceMask); break;
        case ReflectionProbeRequest::kBlurFirstMip: m_Steps->ConvolveFirstMip(probe); break;
        case ReflectionProbeRequest::kFinishUpdate:
            m_Steps->ConvolveRemainingMips(probe);
            m_Steps->Finish(probe);
            break;
        case ReflectionProbeRequest::kRenderAllBounces:
            // Each bounce goes through all the steps before the next begins, so a count of 3
            // renders and convolves the whole cube three times within this one request.
            for (int bounce = GetBounceCount(); bounce > 0; --bounce)
            {
                m_Steps->RenderFaces(probe, kAllProbeFaces);
                m_Steps->ConvolveFirstMip(probe);
                m_Steps->ConvolveRemainingMips(probe);
                m_Steps->Finish(probe);
            }
            break;
        default: break;
    }
}

bool ReflectionProbeManager::ProcessRefreshRequests()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Requests are not dropped when the quality level turns realtime probes off; they wait in the
    // queues.
    if (quality == nullptr || !quality->GetCurrent().realtimeReflectionProbes)
        return false;
    m_SchedulingAllowed = false;
    bool finished = false;
    const bool giReady = AreGIOutputsReady();
    // A step may remove a probe (and its requests): take each request off before it runs.
    for (size_t i = 0; i < m_Immediate.size();)
    {
        // Copied by value, since the erase below moves the array's elements and a step may change
        // the queue.
        const ReflectionProbeRequest request = m_Immediate[i];
        // On-load probes wait until the GI outputs are ready; they keep their place while the loop
        // moves on to later requests.
        if (request.probe->GetRefreshMode() == ReflectionProbe::kRefreshOnLoad && !giReady)
        {
            ++i;
            continue;
        }
        // The next request slides into index i, so i advances only past requests that are held
        // back.
        m_Immediate.erase(m_Immediate.begin() + i);
        Execute(request);
        finished |= request.kind == ReflectionProbeRequest::kFinishUpdate;
    }
    // At most one sliced request runs per call, which spreads a refresh over several calls.
    if (!m_TimeSliced.empty())
    {
        const ReflectionProbeRequest request = m_TimeSliced.front();
        m_TimeSliced.erase(m_TimeSliced.begin());
        Execute(request);
        finished |= request.kind == ReflectionProbeRequest::kFinishUpdate;
    }
    m_SchedulingAllowed = true;
    return finished;
}

// [SECTION] Render data pool
void ReflectionProbeManager::PurgeFreeRenderData(bool destroyTextures)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Pool.size(); ++i)
    {
        ReflectionProbeRenderData* data = m_Pool[i];
        if (!data->free)
        {
            m_Pool[kept++] = data;
            continue;
        }
        // Textures are held as IDs and looked up again, so one already destroyed is skipped.
        // Blocks that do not own their textures leave them alone.
        if (destroyTextures && data->ownsTextures)
            for (InstanceID texture : data->textures)
                if (Object* object = Object::IDToPointer(texture))
                    DeleteObjectInternal(object);
        MORVA_DELETE(data, kMemRenderer);
    }
    m_Pool.resize_without_fill(kept);
}

void ReflectionProbeManager::OnActiveSceneChanged(MorvaScene*, MorvaScene*)
{
    // The callback is static and takes no notice of which scenes changed; it drops the free blocks
    // together with the textures they own.
    if (ReflectionProbeManager* manager = GetReflectionProbeManagerPtr())
        manager->PurgeFreeRenderData(true);
}

ReflectionProbeManager* GetReflectionProbeManagerPtr()
{
    return s_ReflectionProbeManager;
}

void InitializeReflectionProbeManager()
{
    // A repeated call must not replace the manager or register the scene callback twice.
    if (s_ReflectionProbeManager != nullptr)
        return;
    s_ReflectionProbeManager = MORVA_NEW(ReflectionProbeManager, kMemRenderer)();
    GetEngineCallbacks().activeSceneChanged.Register(&ReflectionProbeManager::OnActiveSceneChanged);
}

void CleanupReflectionProbeManager()
{
    if (s_ReflectionProbeManager == nullptr)
        return;
    // Undoes InitializeReflectionProbeManager in reverse: the callback goes before the manager it
    // works on, and the pointer is cleared so that a later initialization can start again.
    GetEngineCallbacks().activeSceneChanged.Unregister(&ReflectionProbeManager::OnActiveSceneChanged);
    MORVA_DELETE(s_ReflectionProbeManager, kMemRenderer);
    s_ReflectionProbeManager = nullptr;
}
