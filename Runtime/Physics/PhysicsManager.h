#pragma once
// [SECTION] PhysicsManager: the project's 3D physics settings and the state between steps.
// Global game manager, class ID 55, slot 9. It holds gravity, thresholds, solver
// iterations, the query switches, the layer collision matrix and the default material;
// it owns what the kit's simulation callbacks queue for the step (trigger events,
// collision records, broken joints), the two ordered trigger pair sets, the rigidbody
// interpolation list, the 64 depth lists of the write-back, the pending collider warnings
// and the query buffers. It decides which pairs of shapes collide (PhysicsFilterShader)
// and creates and recreates the one kit scene. Main thread only (the kit calls the
// simulation callbacks inside fetchResults, on the main thread).
//
// Sections: records, the manager (settings, filter, scene, callbacks, trigger pairs,
// lists, query buffers), accessors.
//
// Simulation filter data of every shape, four words:
//   word0  bits 0-7 layer | bits 8-23 the contact report pair flags << 8
//   word1  low 32 bits of the owning Collider's address
//   word2  bit 0 static | bit 1 dynamic | bit 2 CCD vs static | bit 3 CCD vs dynamic | bit 4 off
//   word3  high 32 bits of the owning Collider's address

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class Collider;
class PhysicMaterial;
class Rigidbody;

// [SECTION] Records
enum : uint32_t
{
    kFilterWord2Static = 1u << 0,
    kFilterWord2Dynamic = 1u << 1,
    kFilterWord2CCDStatic = 1u << 2,
    kFilterWord2CCDDynamic = 1u << 3,
    kFilterWord2CollisionsOff = 1u << 4,
    kFilterLayerMask = 0xFFu,
    // Contact report bits of word 0: the kit's pair flags shifted left by 8.
    kContactReportEnterExit = 0x21400u,  // touch found, touch lost, contact points
    kContactReportStay = 0x21C00u,       // the same and touch persists
};

enum PhysicsForceMode : int
{
    kPhysicsForce = 0,
    kPhysicsImpulse = 1,
    kPhysicsVelocityChange = 2,
    kPhysicsAcceleration = 5,
};

struct TriggerEvent
{
    uint32_t status;  // physicskit::kPairNotifyTouchFound or kPairNotifyTouchLost
    Collider* trigger;
    Collider* other;
};

// Both trigger sets hold these, ordered by (trigger shape, other shape).
struct TriggerPair
{
    const physicskit::Shape* triggerShape;
    const physicskit::Shape* otherShape;
    uint8_t removed;
    Collider* trigger;
    Collider* other;
};

struct ContactRecord
{
    Collider* colliderA;  // null when the kit reported the shape removed
    Collider* colliderB;
    Vector3f point;
    Vector3f normal;
    float separation;
};

// One kit contact pair report, with its contacts following it in the same block.
struct CollisionRecord
{
    uint32_t events;   // 4 touch found, 8 touch persists, 16 touch lost
    uint8_t flipped;   // 1 while delivered to the second side
    Rigidbody* rigidbodyA;
    Rigidbody* rigidbodyB;
    Collider* colliderA;
    Collider* colliderB;
    Vector3f impulse;
    float unusedFloat;
    void* unusedPointer;
    Vector3f relativeVelocity;  // A's linear velocity minus B's
    ContactRecord* contacts;
    uint32_t contactCount;
};

// One per rigidbody whose interpolation is not none while its actor is in the scene.
class RigidbodyInterpolationInfo : public ListElement
{
public:
    Vector3f previousPosition = Vector3f(0, 0, 0);
    Quaternionf previousRotation = Quaternionf(0, 0, 0, 1);
    Rigidbody* rigidbody = nullptr;
    uint8_t disabled = 1;  // the pose was set directly this frame
};

// A collider's deferred warning or error, reported at the next step once per text.
class ColliderWarningEntry : public ListElement
{
public:
    const char* message = "";
    Object* object = nullptr;
    uint8_t isWarning = 1;
};

// A non-convex mesh collider's entry in its rigidbody's list.
class RigidbodyColliderNode : public ListElement
{
public:
    explicit RigidbodyColliderNode(class Collider* owner) : m_Owner(owner) {}
    class Collider* GetOwner() const { return m_Owner; }

private:
    class Collider* m_Owner;
};

// The node of a rigidbody in one of the manager's depth lists.
class RigidbodyDepthNode : public ListElement
{
public:
    explicit RigidbodyDepthNode(Rigidbody* owner) : m_Owner(owner) {}
    Rigidbody* GetOwner() const { return m_Owner; }

private:
    Rigidbody* m_Owner;
};

// [SECTION] The manager
class PhysicsManager : public GlobalGameManager, public physicskit::SimulationEventCallback
{
    MORVA_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum
    {
        kClassID = 55,
        kLayerCount = 32,
        kDepthListCount = 64,
        kQueryBufferSize = 128,
    };

    PhysicsManager(MemLabelIdentifier label, CreationMode mode);

    // Own operations, in slot order (the kit's callback table forwards to the same code).
    void onTrigger(physicskit::TriggerPair* pairs, uint32_t count) override;
    void onContact(const physicskit::ContactPairHeader& header, const physicskit::ContactPair* pairs,
                   uint32_t count) override;
    void onConstraintBreak(physicskit::ConstraintInfo* constraints, uint32_t count) override;
    void onWake(physicskit::Actor**, uint32_t) override {}
    void onSleep(physicskit::Actor**, uint32_t) override {}

    // [SECTION] Object overrides
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    // The class hooks: the kit's start-up and shut-down.
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Settings
    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    // While the kit is not initialised, nothing; a value of 0 or less logs "The default
    // contact offset must be greater than zero" and keeps the old value.
    void SetDefaultContactOffset(float offset);
    float GetBounceThreshold() const { return m_BounceThreshold; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { m_QueriesHitTriggers = value; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    bool GetEnablePCM() const { return m_EnablePCM; }
    int GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    bool GetReportKitMessages() const { return m_ReportKitMessages; }
    void SetReportKitMessages(bool value) { m_ReportKitMessages = value; }
    bool GetInterpolationEnabled() const { return m_InterpolationEnabled; }
    const PPtr<PhysicMaterial>& GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    void SetDefaultMaterialReference(const PPtr<PhysicMaterial>& material) { m_DefaultMaterial = material; }
    // The resolved default material of the last UpdateDefaultMaterial.
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }
    // Resolves m_DefaultMaterial and gives the kit's default material its values (0.6, 0.6,
    // 0 without one).
    void UpdateDefaultMaterial();

    // [SECTION] Layers
    // True when the first layer's word lacks the second layer's bit; a layer outside
    // 0..31 logs "layer numbers must be between 0 and 31" and answers false.
    bool GetIgnoreCollision(int layer1, int layer2) const;
    void SetIgnoreCollision(int layer1, int layer2, bool ignore);
    uint32_t GetLayerCollisionMask(int layer) const { return m_LayerCollisionMatrix[layer & 31]; }

    // The pair filter the kit runs for every new pair of shapes.
    static uint16_t PhysicsFilterShader(uint32_t attributes0, physicskit::FilterData filterData0, uint32_t attributes1,
                                        physicskit::FilterData filterData1, uint16_t& pairFlags,
                                        const void* constantBlock, uint32_t constantBlockSize);

    // [SECTION] The scene
    // The one kit scene, with this Part's description; the kit's default material is made
    // on the first call and reset to (1, 1, 0.01) on later ones.
    static void CreateScene(bool adaptiveForce, bool persistentContactManifolds);
    static void ReleaseScene();
    // After a scene's objects were destroyed: recreates an empty kit scene (unless a body
    // or static actor is left in it).
    static void OnSceneUnloaded(int sceneHandle);
    // After a single or first-scene load woke the new scene: no trigger pair survives it.
    static void OnResetAfterSceneLoad();

    // For every collider class, switches the transform-changed message on or off.
    void SetColliderMessagesEnabled(bool enabled);
    bool GetColliderMessagesEnabled() const { return m_ColliderMessagesEnabled; }

    // [SECTION] Trigger pairs (Parts of the colliders and bodies call these)
    // Marks every recorded pair of the collider (or of any collider of the body) removed.
    void MarkTriggerPairsRemoved(const Collider& collider);
    void MarkTriggerPairsRemoved(const Rigidbody& rigidbody);
    // Copies the tracked pairs of the collider (or of the body's colliders) into the stay set.
    void CopyTrackedPairsToStay(const Collider& collider);
    void CopyTrackedPairsToStay(const Rigidbody& rigidbody);
    void ClearTriggerSets();
    int GetTriggerStayCount() const { return (int)m_TriggerStay.size(); }
    int GetTriggerTrackingCount() const { return (int)m_TriggerTracking.size(); }

    // [SECTION] Lists
    List<RigidbodyInterpolationInfo>& GetInterpolationList() { return m_InterpolationList; }
    List<RigidbodyDepthNode>& GetDepthList(int depth) { return m_DepthLists[depth < 0 ? 0 : (depth > 63 ? 63 : depth)]; }
    // Unlinks the entry if linked, then links it at the front of the pending list.
    void QueueColliderWarning(ColliderWarningEntry& entry) { m_PendingWarnings.push_front(entry); }
    List<ColliderWarningEntry>& GetPendingWarnings() { return m_PendingWarnings; }

    // [SECTION] The step's queues (PhysicsStep.cpp drains them)
    dynamic_array<TriggerEvent>& GetTriggerQueue() { return m_TriggerQueue; }
    dynamic_array<CollisionRecord*>& GetCollisionRecords() { return m_CollisionRecords; }
    dynamic_array<InstanceID>& GetBrokenJoints() { return m_BrokenJoints; }
    // "OnJointBreak" with each broken joint's force, then the joint is destroyed.
    void DispatchBrokenJoints();
    void DispatchTriggerAndCollisionEvents();
    // Frees the collision records and empties the queue.
    void FreeCollisionRecords();

    // [SECTION] Query buffers, 128 entries each
    physicskit::SweepHit* GetSweepHitBuffer() { return m_SweepHits.data(); }
    physicskit::RaycastHit* GetRaycastHitBuffer() { return m_RaycastHits.data(); }
    physicskit::OverlapHit* GetOverlapHitBuffer() { return m_OverlapHits.data(); }
    dynamic_array<RaycastHit>& GetRaycastResults() { return m_RaycastResults; }

protected:
    ~PhysicsManager() override;

private:
    TriggerPair* FindOrInsertTriggerPair(dynamic_array<TriggerPair>& set, const physicskit::Shape* trigger,
                                         const physicskit::Shape* other);
    static TriggerPair* FindTriggerPair(dynamic_array<TriggerPair>& set, const physicskit::Shape* trigger,
                                        const physicskit::Shape* other);
    static void MarkRemoved(dynamic_array<TriggerPair>& set, dynamic_array<TriggerPair>& eraseList, TriggerPair& pair);
    void EraseRemovedPairs();
    void DeliverTrigger(Collider& trigger, Collider& other, const struct EngineMessage& message);

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    bool m_ColliderMessagesEnabled;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    dynamic_array<TriggerEvent> m_TriggerQueue;
    dynamic_array<CollisionRecord*> m_CollisionRecords;
    dynamic_array<InstanceID> m_BrokenJoints;
    dynamic_array<TriggerPair> m_TriggerStay;          // ordered by the shape pair
    dynamic_array<TriggerPair> m_TriggerStayErase;     // keys of entries to erase
    dynamic_array<TriggerPair> m_TriggerTracking;
    dynamic_array<TriggerPair> m_TriggerTrackingErase;
    int m_DefaultSolverIterations;
    int m_DefaultSolverVelocityIterations;
    dynamic_array<int32_t> m_ColliderClasses;
    List<RigidbodyInterpolationInfo> m_InterpolationList;
    List<RigidbodyDepthNode> m_DepthLists[kDepthListCount];
    List<ColliderWarningEntry> m_PendingWarnings;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    dynamic_array<physicskit::SweepHit> m_SweepHits;
    dynamic_array<physicskit::RaycastHit> m_RaycastHits;
    dynamic_array<physicskit::OverlapHit> m_OverlapHits;
    dynamic_array<void*> m_Pointers;
    dynamic_array<RaycastHit> m_RaycastResults;
    bool m_ReportKitMessages;
    bool m_InterpolationEnabled;
    bool m_EnablePCM;
    bool m_QueriesHitBackfaces;
};

// [SECTION] Accessors
// The manager of slot 9, or null.
PhysicsManager* GetPhysicsManagerIfExists();

// The collider's address split into filter words 1 and 3 and joined back.
inline uint32_t ColliderLowWord(const Collider* collider) { return (uint32_t)(uintptr_t)collider; }
inline uint32_t ColliderHighWord(const Collider* collider) { return (uint32_t)((uint64_t)(uintptr_t)collider >> 32); }
inline Collider* ColliderFromWords(uint32_t low, uint32_t high)
{
    return reinterpret_cast<Collider*>((uintptr_t)(((uint64_t)high << 32) | low));
}
