#pragma once
// [SECTION] ReflectionProbeManager: the engine-wide reflection probes. Made and destroyed by
// the lighting module's class hooks, it keeps the default reflection the render settings
// hand it, the enabled probes, and their refresh requests: the immediate ones all run in
// the next update, the time-sliced ones one an update.
//
//   GetReflectionProbeManagerPtr()->SetDefaultReflection(cubemapID, intensity);
//   manager.ScheduleRefresh(kRenderAllBounces, probe, kAllProbeFaces);
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

typedef int32_t InstanceID;
class ReflectionProbe;

// Bit i selects cube face i.
constexpr int kAllProbeFaces = 63;

struct ReflectionProbeRequest
{
    enum Kind { kRenderFaces = 0, kBlurFirstMip = 1, kFinishUpdate = 2, kRenderAllBounces = 3 };

    ReflectionProbe* probe;
    int faceMask;
    int kind;
};

class ReflectionProbeManager
{
public:
    ReflectionProbeManager();

    // The default (skybox or custom) reflection cube and its intensity.
    void SetDefaultReflection(InstanceID texture, float intensity);
    InstanceID GetDefaultReflectionTexture() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }
    // The per-frame probe data; nothing to rebuild until there are probes.
    void RebuildProbeData() {}

    // [SECTION] Enabled probes
    // Appended without a duplicate check (each AddToManager is matched by one removal).
    void AddProbe(ReflectionProbe& probe) { m_Probes.push_back(&probe); }
    bool IsListed(const ReflectionProbe& probe) const;
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }
    // Out of the list (the last one takes its place) and out of both queues (the others
    // keep their order); its data slot cleared.
    void RemoveProbe(InstanceID probe);

    // [SECTION] Requests
    // Nothing for an unlisted probe; a warning while requests run. A full refresh goes to
    // the immediate list once a probe, the other kinds to the back of the time-sliced queue.
    void ScheduleRefresh(int kind, ReflectionProbe& probe, int faceMask);
    const dynamic_array<ReflectionProbeRequest>& GetImmediateRequests() const { return m_Immediate; }
    const dynamic_array<ReflectionProbeRequest>& GetTimeSlicedRequests() const { return m_TimeSliced; }

private:
    InstanceID m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    bool m_SchedulingAllowed = true;
    dynamic_array<ReflectionProbe*> m_Probes;
    dynamic_array<ReflectionProbeRequest> m_Immediate;
    // First in, first out.
    dynamic_array<ReflectionProbeRequest> m_TimeSliced;
};

ReflectionProbeManager* GetReflectionProbeManagerPtr();
void InitializeReflectionProbeManager();
void CleanupReflectionProbeManager();
