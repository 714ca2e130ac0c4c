/*
 * Keeps a visible bit and a distance band per sphere for the enabled groups and tells managed code
 * what changed. ProcessCullingGroups drives it: Schedule lays the groups' spheres end to end and
 * splits that sequence into jobs, the jobs rewrite m_States, and after the fence SendEvents
 * compares it with m_PreviousStates, sends the differences and copies them over. The wait must
 * come before the events, since a callback may replace or free arrays the jobs use. Groups reach
 * the pass through one shared registry, and each stores its own slot so that removal needs no
 * search.
 */
#include "Runtime/Camera/CullingGroup.h"

#include <string.h>

#include <new>

#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"

namespace
{
    struct CullingGroupRegistry
    {
        CullingGroupRegistry() : groups(kMemCulling) {}
        dynamic_array<CullingGroup*> groups;
    };

    constinit RegisteredStatic<CullingGroupRegistry> s_Registry(kMemCulling, 16, "CullingGroupRegistry", "Camera");
    RegisteredStaticRegistrar s_RegistryRegistrar(s_Registry, kRegisteredStaticCreateAtInitialize, 0);

    dynamic_array<CullingGroup*>& Groups()
    {
        return s_Registry.Get()->groups;
    }

    // Bits that combine. A group with bands that targets the culled camera has 3; one without
    // bands aimed at another camera has 0, for which Run just clears the visible bit.
    enum : uint8_t
    {
        kModeVisibility = 1,
        kModeDistance = 2,
    };

    enum { kMinSpheresPerJob = 256 };
}

// [SECTION] Jobs
struct CullingGroupJobs
{
    struct Work
    {
        // Borrowed from the group, like the states and thresholds, so the group's arrays may not
        // be replaced before the fence is done.
        const Vector4f* spheres;
        uint8_t* states;
        int32_t first;  // in the sequence of all groups' spheres
        int32_t count;
        uint8_t mode;
        bool keepBeyondLastBand;
        Vector3f reference;
        const Vector4f* thresholds;
        int32_t thresholdCount;
    };

    const SceneCullingInput* input;
    CullingPlaneSet planes;
    int32_t perJob;
    int32_t total;
    int32_t workCount;
    Work* work;

    static void Visibility(const CullingGroupJobs& jobs, const Work& w, int begin, int end)
    {
        CullSpheres(jobs.planes, w.spheres, begin, end, w.states, kCullingGroupVisible, true);
        const SceneCullingInput& input = *jobs.input;
        IUmbra* umbra = GetIUmbra();
        // The query is done (the dependency) and its combine step has settled the flag.
        if (umbra == nullptr || input.occlusionQuery == nullptr || (input.flags & kSceneCullingUseOcclusion) == 0)
            return;
        const void* buffer = umbra->GetOcclusionBuffer(umbra->GetQueryVisibility(input.occlusionQuery));
        if (buffer == nullptr)
            return;
        // One sphere per call, so spheres the planes rejected are not tested again. A hidden
        // sphere loses its bit here.
        for (int i = begin; i < end; ++i)
            if ((w.states[i] & kCullingGroupVisible) != 0)
                umbra->CullSpheres(w.spheres, buffer, i, i + 1, w.states, kCullingGroupVisible, true);
    }

    static void Distance(const Work& w, int begin, int end)
    {
        const Vector3f& p = w.reference;
        for (int i = begin; i < end; i += 4)
        {
            const int n = end - i < 4 ? end - i : 4;
            float t[4];
            for (int k = 0; k < n; ++k)
            {
                const Vector4f& s = w.spheres[i + k];
                const float dx = s.x - p.x, dy = s.y - p.y, dz = s.z - p.z;
                // Less the squared radius, so large spheres fall into nearer bands. A sphere 10
                // away with radius 6 gives 100 - 36 = 64; against distances 5 and 9, stored as 25
                // and 81, it exceeds one and lands in band 1.
                t[k] = dx * dx + dy * dy + dz * dz - s.w * s.w;
            }
            for (int k = 0; k < n; ++k)
            {
                int band = 0;
                // Counts the edges exceeded without stopping early, so their order has no effect,
                // and a value equal to an edge stays in the nearer band.
                for (int b = 0; b < w.thresholdCount; ++b)
                    band += t[k] > w.thresholds[b].x ? 1 : 0;
                uint8_t& state = w.states[i + k];
                // Keeps the visible bit from Visibility, which is why Run calls that first. The
                // band replaces the old one and fits seven bits because SetBoundingDistances caps
                // the edge count.
                state = (uint8_t)((state & kCullingGroupVisible) | (band & kCullingGroupBandMask));
                if (!w.keepBeyondLastBand && band >= w.thresholdCount)
                    state &= (uint8_t)~kCullingGroupVisible;
            }
        }
    }

    static void Run(void* userData, unsigned jobIndex)
    {
        const CullingGroupJobs& jobs = *static_cast<const CullingGroupJobs*>(userData);
        const int32_t from = (int32_t)jobIndex * jobs.perJob;
        const int32_t to = from + jobs.perJob < jobs.total ? from + jobs.perJob : jobs.total;
        for (int32_t g = 0; g < jobs.workCount; ++g)
        {
            const Work& w = jobs.work[g];
            // The job's range cut to this group and made relative to it. With groups of 300 and
            // 500 spheres and perJob 267, job 1 covers 267 to 533 of the sequence: spheres 267 to
            // 299 of the first group and 0 to 233 of the second. When begin reaches end, the two
            // do not overlap.
            const int32_t begin = (from > w.first ? from : w.first) - w.first;
            const int32_t end = (to < w.first + w.count ? to : w.first + w.count) - w.first;
            if (begin >= end)
                continue;
            if (w.mode == 0)
            {
                for (int32_t i = begin; i < end; ++i)
                    w.states[i] &= (uint8_t)~kCullingGroupVisible;
                continue;
            }
            if ((w.mode & kModeVisibility) != 0)
                Visibility(jobs, w, begin, end);
            if ((w.mode & kModeDistance) != 0)
                Distance(w, begin, end);
        }
    }

    static void Free(void* userData)
    {
        CullingGroupJobs* jobs = static_cast<CullingGroupJobs*>(userData);
        // Built by placement new in a raw block, so the destructor is called by hand; the work
        // array lies in the same block and goes with the one free.
        jobs->~CullingGroupJobs();
        FreeWithLabel(jobs, kMemTempJobAlloc);
    }

    static Vector3f ReferenceOf(const CullingGroup& group)
    {
        if (Transform* transform = group.m_ReferenceTransform.Get())
            return transform->GetPosition();
        return group.m_ReferencePoint;
    }

    // Answers the job count.
    static int Schedule(JobFence& fence, InstanceID camera, const Plane* planes, int32_t planeCount,
                        const SceneCullingInput& input, const JobFence* dependsOn)
    {
        const dynamic_array<CullingGroup*>& groups = Groups();
        int32_t total = 0;
        int32_t workCount = 0;
        // Counts what the second loop will write, so both loops must skip by the same test.
        for (const CullingGroup* group : groups)
            if (!group->IsFinalized() && group->m_SphereCount > 0 && group->m_Spheres != nullptr)
            {
                total += group->m_SphereCount;
                ++workCount;
            }
        if (total == 0)
            return 0;
        // Rounds the header up to 16 so the work array after it is aligned: 200 bytes would become
        // 208.
        const size_t header = (sizeof(CullingGroupJobs) + 15) & ~(size_t)15;
        uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(header + sizeof(Work) * (size_t)workCount, 16,
                                                                 kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
        if (block == nullptr)
            return 0;
        const int32_t count = planeCount < kMaxCullingPlaneCount ? planeCount : kMaxCullingPlaneCount;
        CullingGroupJobs* jobs = new (block) CullingGroupJobs{&input, CullingPlaneSet(planes, count), 0, total, 0,
                                                              reinterpret_cast<Work*>(block + header)};
        // Finalizing can happen on another thread between the two loops, so workCount is counted
        // again here. It can then only be smaller, and the surplus at the end of total matches no
        // work.
        int32_t first = 0;
        for (CullingGroup* group : groups)
        {
            if (group->IsFinalized() || group->m_SphereCount <= 0 || group->m_Spheres == nullptr)
                continue;
            const bool bands = group->m_ThresholdCount > 0;
            uint8_t mode = bands ? kModeDistance : 0;
            if (group->m_TargetCamera == camera)
                mode |= kModeVisibility;
            Work& w = jobs->work[jobs->workCount++];
            w = Work{group->m_Spheres, group->m_States, first, group->m_SphereCount, mode,
                     group->m_KeepBeyondLastBandVisible, Vector3f(0, 0, 0), group->m_Thresholds,
                     group->m_ThresholdCount};
            // The transform is read here, on the scheduling thread, so the jobs see a fixed point
            // and touch no scene objects.
            if (bands)
                w.reference = ReferenceOf(*group);
            first += group->m_SphereCount;
        }
        // The job system's split rounds up (2000 spheres: 8 jobs of 250); no job takes fewer
        // than the minimum here.
        const int floorCount = total / kMinSpheresPerJob > 1 ? total / kMinSpheresPerJob : 1;
        // For 2000 spheres the floor is 7, which beats a split of 8: perJob rounds up to 286 and
        // the last job takes the remaining 284.
        const int split = CalculateJobCount(total, kMinSpheresPerJob);
        const int jobCount = split < floorCount ? split : floorCount;
        jobs->perJob = (total + jobCount - 1) / jobCount;
        ScheduleCameraJobs(fence, &Run, jobs, jobCount, &Free, dependsOn);
        return jobCount;
    }

    static void SendEvents(InstanceID camera)
    {
        dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
        const ScriptingHooks& hooks = GetScriptingHooks();
        // By index: a managed callback may enable or disable groups. One that disposes its
        // own group moves the last into its slot, which is taken next.
        for (int32_t g = 0; g < (int32_t)Groups().size(); ++g)
        {
            CullingGroup* group = Groups()[(size_t)g];
            if (group->IsFinalized() || group->m_TargetCamera != camera)
                continue;
            bool removed = false;
            // The first pass takes changed spheres that are visible now, band changes included;
            // the second takes what is left. 0x00 to 0x81 goes out first, 0x82 to 0x02 second.
            for (int pass = 0; pass < 2 && !removed; ++pass)
            {
                events.clear();
                for (int32_t i = 0; i < group->m_SphereCount; ++i)
                {
                    const uint8_t current = group->m_States[i];
                    const uint8_t previous = group->m_PreviousStates[i];
                    if (current == previous || (pass == 0 && (current & kCullingGroupVisible) == 0))
                        continue;
                    events.push_back(CullingGroupEvent{i, previous, current, {0, 0}});
                    // Stored before the callback, so the second pass and later culls do not report
                    // the same change again.
                    group->m_PreviousStates[i] = current;
                }
                if (ScriptingObjectPtr object = group->m_ManagedHandle.Resolve())
                    hooks.SendCullingGroupEvents(object, events.data(), (int)events.size());
                // The callback may have destroyed the group, so it is identified by its slot and
                // not read. Once the slot holds another group, the second batch is dropped.
                removed = g >= (int32_t)Groups().size() || Groups()[(size_t)g] != group;
            }
            if (removed)
                --g;
        }
    }
};

// [SECTION] CullingGroup
CullingGroup::CullingGroup()
    : m_RegistryIndex(-1), m_TargetCamera(kInstanceIDNone), m_Spheres(nullptr), m_SphereCount(0), m_States(nullptr),
      m_PreviousStates(nullptr), m_ReferencePoint(0, 0, 0), m_Thresholds(nullptr), m_ThresholdCount(0),
      m_KeepBeyondLastBandVisible(false), m_Finalized(false)
{
}

CullingGroup::~CullingGroup()
{
    SetEnabled(false);
    m_ManagedHandle.Release();
    m_SecondHandle.Release();
    if (m_States != nullptr)
        MORVA_FREE(kMemCulling, m_States);
    if (m_PreviousStates != nullptr)
        MORVA_FREE(kMemCulling, m_PreviousStates);
    if (m_Thresholds != nullptr)
        MORVA_FREE(kMemCulling, m_Thresholds);
}

void CullingGroup::SetEnabled(bool enabled)
{
    dynamic_array<CullingGroup*>& groups = Groups();
    if (enabled == IsEnabled())
        return;
    if (enabled)
    {
        m_RegistryIndex = (int32_t)groups.size();
        groups.push_back(this);
        return;
    }
    CullingGroup* last = groups.back();
    groups[(size_t)m_RegistryIndex] = last;
    last->m_RegistryIndex = m_RegistryIndex;
    groups.pop_back();
    // Must come last: when this group is itself the last one, the line before the pop has just
    // written its old index back.
    m_RegistryIndex = -1;
}

void CullingGroup::SetBoundingSpheres(const Vector4f* spheres, int32_t count)
{
    if (count < 0 || spheres == nullptr)
        count = 0;
    // Taken even when the count is the same. The states then survive, so new spheres are compared
    // with the old results and a change of visibility still gives an event.
    m_Spheres = spheres;
    if (count == m_SphereCount)
        return;
    if (m_States != nullptr)
        MORVA_FREE(kMemCulling, m_States);
    if (m_PreviousStates != nullptr)
        MORVA_FREE(kMemCulling, m_PreviousStates);
    // Cleared at once, since a count of 0 returns below and the destructor would free the old
    // blocks again.
    m_States = m_PreviousStates = nullptr;
    m_SphereCount = count;
    if (count == 0)
        return;
    m_States = static_cast<uint8_t*>(MORVA_MALLOC(kMemCulling, (size_t)count));
    m_PreviousStates = static_cast<uint8_t*>(MORVA_MALLOC(kMemCulling, (size_t)count));
    memset(m_States, 0, (size_t)count);
    memset(m_PreviousStates, 0, (size_t)count);
}

void CullingGroup::SetBoundingDistances(const float* distances, int32_t count)
{
    if (count < 0 || distances == nullptr)
        count = 0;
    // A sphere beyond the last edge has a band equal to the count, so 127 is the most the seven
    // band bits can hold.
    if (count > kCullingGroupBandMask)
        count = kCullingGroupBandMask;
    if (m_Thresholds != nullptr)
        MORVA_FREE(kMemCulling, m_Thresholds);
    m_Thresholds = nullptr;
    m_ThresholdCount = count;
    if (count == 0)
        return;
    m_Thresholds = static_cast<Vector4f*>(MORVA_MALLOC(kMemCulling, sizeof(Vector4f) * (size_t)count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Squared here so Distance can compare without a square root.
        const float squared = distances[i] * distances[i];
        m_Thresholds[i] = Vector4f(squared, squared, squared, squared);
    }
}

void CullingGroup::SetDistanceReferenceTransform(Transform* transform)
{
    m_ReferenceTransform = PPtr<Transform>(transform);
}

CullingGroup* CreateCullingGroup()
{
    return MORVA_NEW(CullingGroup, kMemCulling)();
}

void DestroyCullingGroup(CullingGroup* group)
{
    if (group != nullptr)
        MORVA_DELETE(group, kMemCulling);
}

void DestroyCullingGroupOnMainThread(void* group)
{
    DestroyCullingGroup(static_cast<CullingGroup*>(group));
}

int32_t GetCullingGroupCount()
{
    return (int32_t)Groups().size();
}

CullingGroup* GetCullingGroup(int32_t index)
{
    return index >= 0 && (size_t)index < Groups().size() ? Groups()[(size_t)index] : nullptr;
}

int ProcessCullingGroups(InstanceID camera, const Plane* planes, int32_t planeCount, const SceneCullingInput& input,
                         const JobFence* dependsOn)
{
    if (Groups().empty())
        return 0;
    JobFence fence;
    const int jobs = CullingGroupJobs::Schedule(fence, camera, planes, planeCount, input, dependsOn);
    SyncFence(fence);
    CullingGroupJobs::SendEvents(camera);
    return jobs;
}
