#pragma once
// [SECTION] CullingGroup: script-given bounding spheres whose visibility to one camera and
// distance band from a reference point the engine keeps per sphere, reporting changes to
// the group's managed object in two batches (became visible first, then the rest).
//
// State byte per sphere: bit 7 visible, bits 0-6 the distance band (how many thresholds
// the sphere's squared distance less its squared radius exceeds). Enabled groups sit in
// one registry; each camera's culling runs ProcessCullingGroups: jobs compute the states
// of every group (visibility only for groups targeting that camera, bands for all with
// bands), then the target groups' events go out on the main thread.
//
//   CullingGroup* group = CreateCullingGroup();
//   group->SetBoundingSpheres(spheres, count);   // the caller keeps the spheres alive
//   group->SetTargetCamera(camera.GetInstanceID());
//   group->SetEnabled(true);
//   ...
//   DestroyCullingGroup(group);                   // main thread
//
// A group the managed finalizer reaches undisposed is marked (any thread) and destroyed
// later on the main thread; culling and events skip it meanwhile. Everything else: main
// thread; the jobs write only their own ranges of the state bytes.

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Transform;
struct Plane;
struct SceneCullingInput;
struct Vector4f;

// As the managed side reads them (8 bytes).
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the managed event record");

enum : uint8_t
{
    kCullingGroupVisible = 0x80,
    kCullingGroupBandMask = 0x7F,
};

class CullingGroup
{
public:
    CullingGroup();
    // Disables the group, releases both managed handles and frees its arrays.
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Enabling appends to the registry, disabling moves the registry's last group into
    // this one's slot. Either twice does nothing.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_RegistryIndex >= 0; }
    int32_t GetRegistryIndex() const { return m_RegistryIndex; }

    // Centre and radius per sphere, kept by the caller; new counts start all-zero states.
    void SetBoundingSpheres(const Vector4f* spheres, int32_t count);
    int32_t GetSphereCount() const { return m_SphereCount; }
    void SetTargetCamera(InstanceID camera) { m_TargetCamera = camera; }
    InstanceID GetTargetCamera() const { return m_TargetCamera; }
    // Band edges as distances (stored squared, each four times); at most 127 bands.
    void SetBoundingDistances(const float* distances, int32_t count);
    int32_t GetBandCount() const { return m_ThresholdCount; }
    void SetDistanceReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    // Its world position wins while the transform lives.
    void SetDistanceReferenceTransform(Transform* transform);
    // Clear: a sphere beyond the last band is not visible.
    void SetKeepBeyondLastBandVisible(bool keep) { m_KeepBeyondLastBandVisible = keep; }

    const uint8_t* GetStates() const { return m_States; }
    const uint8_t* GetPreviousStates() const { return m_PreviousStates; }

    // The managed object events go to (weak) and what it keeps pinned for the group.
    ScriptingGCHandle& GetManagedHandle() { return m_ManagedHandle; }
    ScriptingGCHandle& GetSecondHandle() { return m_SecondHandle; }

    // Any thread: from now on culling and events leave the group alone.
    void MarkFinalized() { __atomic_store_n(&m_Finalized, true, __ATOMIC_RELEASE); }
    bool IsFinalized() const { return __atomic_load_n(&m_Finalized, __ATOMIC_ACQUIRE); }

private:
    friend struct CullingGroupJobs;

    ScriptingGCHandle m_ManagedHandle;
    ScriptingGCHandle m_SecondHandle;
    int32_t m_RegistryIndex;
    InstanceID m_TargetCamera;
    const Vector4f* m_Spheres;
    int32_t m_SphereCount;
    uint8_t* m_States;
    uint8_t* m_PreviousStates;
    Vector3f m_ReferencePoint;
    PPtr<Transform> m_ReferenceTransform;
    Vector4f* m_Thresholds;
    int32_t m_ThresholdCount;
    bool m_KeepBeyondLastBandVisible;
    bool m_Finalized;
};

// Culling memory; main thread.
CullingGroup* CreateCullingGroup();
void DestroyCullingGroup(CullingGroup* group);
// For the finalizer's release posted to the main thread (data: the group).
void DestroyCullingGroupOnMainThread(void* group);

// The enabled groups in registry order (tests, event order).
int32_t GetCullingGroupCount();
CullingGroup* GetCullingGroup(int32_t index);

// A camera's culling: states of every enabled group (after dependsOn; with the input's
// occlusion flag its query's buffer narrows visibility), waited for, then the events of
// the groups targeting camera. Answers the number of jobs (0: no spheres).
int ProcessCullingGroups(InstanceID camera, const Plane* planes, int32_t planeCount, const SceneCullingInput& input,
                         const JobFence* dependsOn);
