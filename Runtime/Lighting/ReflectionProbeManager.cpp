#include "Runtime/Lighting/ReflectionProbeManager.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Lighting/ReflectionProbe.h"

namespace
{
    constinit ReflectionProbeManager* s_ReflectionProbeManager = nullptr;

    void RemoveRequestsOf(dynamic_array<ReflectionProbeRequest>& requests, const ReflectionProbe* probe)
    {
        size_t kept = 0;
        for (size_t i = 0; i < requests.size(); ++i)
            if (requests[i].probe != probe)
                requests[kept++] = requests[i];
        requests.resize_without_fill(kept);
    }
}

ReflectionProbeManager::ReflectionProbeManager()
    : m_Probes(kMemManager), m_Immediate(kMemManager), m_TimeSliced(kMemManager)
{
}

void ReflectionProbeManager::SetDefaultReflection(InstanceID texture, float intensity)
{
    m_DefaultTexture = texture;
    m_DefaultIntensity = intensity;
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
        probe->SetDataSlot(-1);
        m_Probes[i] = m_Probes.back();
        m_Probes.pop_back();
        RemoveRequestsOf(m_Immediate, probe);
        RemoveRequestsOf(m_TimeSliced, probe);
        return;
    }
}

// [SECTION] Requests
void ReflectionProbeManager::ScheduleRefresh(int kind, ReflectionProbe& probe, int faceMask)
{
    if (!IsListed(probe))
        return;
    if (!m_SchedulingAllowed)
    {
        WarningString(Format("Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has "
                             "been detected.", probe.GetName()).c_str());
        return;
    }
    const ReflectionProbeRequest request{&probe, faceMask, kind};
    if (kind != ReflectionProbeRequest::kRenderAllBounces)
    {
        m_TimeSliced.push_back(request);
        return;
    }
    for (const ReflectionProbeRequest& queued : m_Immediate)
        if (queued.probe == &probe && queued.kind == ReflectionProbeRequest::kRenderAllBounces)
            return;
    probe.SetRefreshPending(true);
    m_Immediate.push_back(request);
}

ReflectionProbeManager* GetReflectionProbeManagerPtr()
{
    return s_ReflectionProbeManager;
}

void InitializeReflectionProbeManager()
{
    if (s_ReflectionProbeManager == nullptr)
        s_ReflectionProbeManager = MORVA_NEW(ReflectionProbeManager, kMemRenderer)();
}

void CleanupReflectionProbeManager()
{
    if (s_ReflectionProbeManager != nullptr)
        MORVA_DELETE(s_ReflectionProbeManager, kMemRenderer);
    s_ReflectionProbeManager = nullptr;
}
