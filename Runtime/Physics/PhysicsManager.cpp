/*
 * Keeps the project's physics settings, makes and replaces the kit scene, and turns what the kit
 * reports during a step into engine messages. The kit callbacks only record: triggers go into a
 * queue, contacts into allocated records, broken joints into a list of IDs.
 * DispatchTriggerAndCollisionEvents delivers them later in a fixed order, keeps two sorted sets of
 * touching trigger pairs up to date, and erases pairs marked as removed at its very end. Scene and
 * default material belong to the process-wide kit record, so they can exist without a manager; a
 * manager attaches itself as event receiver and pushes its settings into them.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Core/Startup/ICloth.h"
#include "Runtime/Core/Startup/IVehicles.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/Rigidbody.h"

// The message parameter type of the collision messages (a class-list row without a class).
class Collision;

MORVA_ATTACH_CLASS_WITH_HOOKS(PhysicsManager, 55, &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);

namespace
{
    const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);
    const float kDefaultSleepThreshold = 0.005f;
    const float kDefaultContactOffset = 0.01f;
    const float kDefaultBounceThreshold = 2.0f;
    const int kDefaultSolverIterations = 6;
    const int kDefaultSolverVelocityIterations = 1;
    // A matrix row has one bit per layer, and a set bit means that the two layers collide.
    const uint32_t kAllLayersCollide = 0xFFFFFFFFu;
    // The kit's default material made with the scene, and the values it takes without a
    // default material of the project.
    const float kKitDefaultFriction = 1.0f;
    const float kKitDefaultRestitution = 0.01f;
    const float kUnsetDefaultFriction = 0.6f;
    // Continuous detection: a CCD bit of one shape (word 2 bits 2, 3) meets the matching
    // actor-kind bit of the other (bits 0, 1).
    const uint32_t kContinuousTestMask = 0x3FF3u;

    // Keeps solver iteration counts within 1 to 255, the range the kit accepts: 0 becomes 1 and
    // 300 becomes 255.
    int ClampIterations(int value) { return value <= 0 ? 1 : (value > 255 ? 255 : value); }

    // Orders pairs by the trigger shape's address, then by the other shape's. The pointers are
    // compared as integers because < on pointers to unrelated objects guarantees no order. Both
    // binary searches below depend on this order, and it also makes the sequence of stay messages
    // follow memory addresses.
    bool PairLess(const TriggerPair& a, const physicskit::Shape* trigger, const physicskit::Shape* other)
    {
        if (a.triggerShape != trigger)
            return (uintptr_t)a.triggerShape < (uintptr_t)trigger;
        return (uintptr_t)a.otherShape < (uintptr_t)other;
    }

    // Null colliders are tolerated, since FindOrInsertTriggerPair makes entries whose colliders
    // are filled in afterwards. The body compared is the one the colliders report at the moment of
    // the call, so pairs have to be marked while the colliders still belong to it.
    bool InvolvesBody(const TriggerPair& pair, const Rigidbody& rigidbody)
    {
        return (pair.trigger != nullptr && pair.trigger->GetAttachedRigidbody() == &rigidbody) ||
               (pair.other != nullptr && pair.other->GetAttachedRigidbody() == &rigidbody);
    }
}

PhysicsManager* GetPhysicsManagerIfExists()
{
    GameManager* manager = GetGameManagerIfExists(kPhysicsManagerSlot);
    // The slot is typed as GameManager, so the class is checked before the cast.
    return manager != nullptr && manager->Is<PhysicsManager>() ? static_cast<PhysicsManager*>(manager) : nullptr;
}

// [SECTION] Construction and life
PhysicsManager::PhysicsManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(kDefaultGravity), m_SleepThreshold(kDefaultSleepThreshold),
      m_DefaultContactOffset(kDefaultContactOffset), m_BounceThreshold(kDefaultBounceThreshold),
      m_QueriesHitTriggers(true), m_EnableAdaptiveForce(false), m_ColliderMessagesEnabled(true),
      m_CachedDefaultMaterial(nullptr), m_TriggerQueue(kMemPhysics), m_CollisionRecords(kMemPhysics),
      m_BrokenJoints(kMemPhysics), m_TriggerStay(kMemPhysics), m_TriggerStayErase(kMemPhysics),
      m_TriggerTracking(kMemPhysics), m_TriggerTrackingErase(kMemPhysics),
      m_DefaultSolverIterations(kDefaultSolverIterations), m_DefaultSolverVelocityIterations(kDefaultSolverVelocityIterations),
      m_ColliderClasses(kMemPhysics), m_LayerCollisionMatrix(kMemPhysics), m_SweepHits(kMemPhysics),
      m_RaycastHits(kMemPhysics), m_OverlapHits(kMemPhysics), m_Pointers(kMemPhysics), m_RaycastResults(kMemPhysics),
      m_ReportKitMessages(true), m_InterpolationEnabled(false), m_EnablePCM(true), m_QueriesHitBackfaces(false)
{
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayersCollide);
    // Sweep slots start with an invalid face index and the largest float as distance, so an
    // unfilled slot cannot pass for a near hit.
    physicskit::SweepHit sweep;
    sweep.faceIndex = 0xFFFFFFFFu;
    sweep.flags = 0;
    sweep.distance = 3.4028235e38f;
    m_SweepHits.resize(kQueryBufferSize, sweep);
    m_RaycastHits.resize(kQueryBufferSize, physicskit::RaycastHit());
    m_OverlapHits.resize(kQueryBufferSize, physicskit::OverlapHit());
    m_Pointers.resize(kQueryBufferSize, nullptr);
    // Reserved but not resized: the results start empty, while the hit buffers above have their
    // full size from the start.
    m_RaycastResults.reserve(kQueryBufferSize);

    PhysicsKitState& kit = GetPhysicsKitState();
    // Without the kit the object still holds its settings, but the collider class list stays empty
    // and interpolation stays off.
    if (!kit.initialised)
        return;
    UpdateDefaultMaterial();
    if (kit.scene != nullptr)
    {
        kit.scene->setSimulationEventCallback(nullptr);
        kit.scene->setSimulationEventCallback(this);
    }
    // Gathered once per manager; SetColliderMessagesEnabled walks this list, so a collider type
    // registered later would not be switched by it.
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    GetTypeRegistry().FindAllDerivedTypes(*TypeOf<Collider>(), classes, true);
    for (const TypeRecord* type : classes)
        m_ColliderClasses.push_back(type->runtimeTypeIndex);
    m_InterpolationEnabled = true;
}

// The array holds raw pointers and would not free the blocks itself; records that were never
// dispatched are released here.
PhysicsManager::~PhysicsManager() { FreeCollisionRecords(); }

// The kit and its first scene follow the class, not an instance: the hooks registered above start
// them and shut them down.
void PhysicsManager::InitializeClass() { PhysicsKitStartup(); }
void PhysicsManager::CleanupClass() { PhysicsKitShutdown(); }

void PhysicsManager::CleanupBeforeDestroy()
{
    m_InterpolationList.clear();
    for (List<RigidbodyDepthNode>& list : m_DepthLists)
        list.clear();
    m_PendingWarnings.clear();
    PhysicsKitState& kit = GetPhysicsKitState();
    // Withdraws just its own registration, as the constructor of another manager may have replaced
    // it.
    if (kit.scene != nullptr && kit.scene->getSimulationEventCallback() == this)
        kit.scene->setSimulationEventCallback(nullptr);
    Super::CleanupBeforeDestroy();
}

void PhysicsManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.initialised && kit.scene != nullptr)
    {
        // CreateScene gives the scene built-in gravity and bounce values, so the manager's own
        // must be pushed again after a load or a change of scene.
        kit.scene->setGravity(m_Gravity);
        kit.scene->setBounceThresholdVelocity(m_BounceThreshold);
    }
    // The kit's default material is shared by the whole process; an instance outside the manager
    // slot must not overwrite it.
    if (GetGameManagerIfExists(kPhysicsManagerSlot) == this)
        UpdateDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (!GetPhysicsKitState().initialised)
        return;
    m_Gravity = kDefaultGravity;
    m_BounceThreshold = kDefaultBounceThreshold;
    m_SleepThreshold = kDefaultSleepThreshold;
    m_DefaultContactOffset = kDefaultContactOffset;
    m_DefaultSolverIterations = kDefaultSolverIterations;
    m_DefaultSolverVelocityIterations = kDefaultSolverVelocityIterations;
    m_QueriesHitBackfaces = false;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_EnablePCM = true;
    m_DefaultMaterial = PPtr<PhysicMaterial>();
    // Resize gives the value to newly added rows only. Without the clear, the existing rows would
    // keep their ignored layers.
    m_LayerCollisionMatrix.clear();
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayersCollide);
    UpdateDefaultMaterial();
    ClearTriggerSets();
}

// [SECTION] Serialization
template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    const bool kitReady = GetPhysicsKitState().initialised;
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    // These settings pass through locals so that a read always consumes its data but changes the
    // members only when the kit is ready. On writing, the locals carry the current values out.
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int iterations = m_DefaultSolverIterations;
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    int velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    // Version 1 stored the switch under its older name.
    if (TransferFunction::IsConvertingRead() && transfer.IsStoredVersionAtMost(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Transfer(m_EnablePCM, "m_EnablePCM");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if constexpr (TransferFunction::IsReading())
    {
        if (kitReady)
        {
            m_SleepThreshold = sleepThreshold;
            m_DefaultSolverIterations = ClampIterations(iterations);
            m_DefaultSolverVelocityIterations = ClampIterations(velocityIterations);
        }
        // Going through the setter means that a stored offset of 0 logs an error and leaves the
        // present value in place.
        SetDefaultContactOffset(contactOffset);
    }
}
MORVA_IMPLEMENT_TRANSFERS(PhysicsManager)

// [SECTION] Settings
void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.initialised && kit.scene != nullptr)
        kit.scene->setGravity(gravity);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!GetPhysicsKitState().initialised)
        return;
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // rejected along with zero and negative offsets.
    if (!(offset > 0.0f))
    {
        ErrorStringObject("The default contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::UpdateDefaultMaterial()
{
    m_CachedDefaultMaterial = m_DefaultMaterial.Get();
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.physics == nullptr)
        return;
    // Asks for a single material: the default is taken to be the first in the kit's list, where
    // CreateScene puts it by creating it while the list is still empty.
    physicskit::Material* kitDefault = nullptr;
    if (kit.physics->getMaterials(&kitDefault, 1) == 0 || kitDefault == nullptr)
        return;
    if (m_CachedDefaultMaterial != nullptr)
        m_CachedDefaultMaterial->ApplyToKitMaterial(kitDefault);
    else
    {
        // Friction 0.6 and no bounce replace the 1.0 and 0.01 that CreateScene sets, so this has
        // to run after the scene is made.
        kitDefault->setDynamicFriction(kUnsetDefaultFriction);
        kitDefault->setStaticFriction(kUnsetDefaultFriction);
        kitDefault->setRestitution(0.0f);
    }
}

// [SECTION] Layers and the pair filter
bool PhysicsManager::GetIgnoreCollision(int layer1, int layer2) const
{
    // Out-of-range layers are reported and count as colliding. The check has to precede the shift
    // below, because shifting a 32-bit value by 32 or more is undefined.
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(Format("layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return false;
    }
    // With row 3 at 0xFFFFFFDF, bit 5 is clear: layers 3 and 5 ignore each other, and the answer
    // is true.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void PhysicsManager::SetIgnoreCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(Format("layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return;
    }
    // The matrix is kept symmetric.
    if (ignore)
    {
        // Ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in row 5. If just one row changed, the
        // filter's answer would depend on which shape the kit passes first.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

// Decides whether a pair of shapes is dropped or which contacts and events it produces. The first
// reason to suppress wins: collisions switched off on either shape, then ignored layers, then
// colliders that ignore each other. The kit may call it on worker threads during a step, so it
// must go on only reading the manager and the colliders.
uint16_t PhysicsManager::PhysicsFilterShader(uint32_t attributes0, physicskit::FilterData filterData0, uint32_t attributes1,
                                             physicskit::FilterData filterData1, uint16_t& pairFlags, const void*, uint32_t)
{
    const uint32_t w2a = filterData0.word2;
    const uint32_t w2b = filterData1.word2;
    if ((w2a | w2b) & kFilterWord2CollisionsOff)
        return physicskit::kFilterSuppress;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr &&
        manager->GetIgnoreCollision((int)(filterData0.word0 & kFilterLayerMask), (int)(filterData1.word0 & kFilterLayerMask)))
        return physicskit::kFilterSuppress;
    // Words 1 and 3 together identify the collider; a null result skips the test and lets the pair
    // through.
    const Collider* first = ColliderFromWords(filterData0.word1, filterData0.word3);
    const Collider* second = ColliderFromWords(filterData1.word1, filterData1.word3);
    if (first != nullptr && second != nullptr && first->IsIgnoring(*second))
        return physicskit::kFilterSuppress;
    // Each shape carries its own requested pair flags from bit 8 of word 0 upwards, and the pair
    // gets the union: 0x400 and 0x800 give 0x4 | 0x8 = 0xC.
    uint32_t flags = (filterData0.word0 >> 8) | (filterData1.word0 >> 8);
    if (physicskit::FilterObjectIsTrigger(attributes0) || physicskit::FilterObjectIsTrigger(attributes1))
        flags |= physicskit::kPairTriggerDefault;
    else
        flags |= physicskit::kPairContactDefault;
    // Tested both ways because either shape may be the continuous one. With words 0x4 and 0x1, 0x4
    // >> 2 is 0x1 and matches bit 0 of the other, so the pair is swept. The flags take effect only
    // because CreateScene enables CCD for the scene.
    if ((((w2a >> 2) & w2b) | ((w2b >> 2) & w2a)) & kContinuousTestMask)
        flags |= physicskit::kPairSolveContact | physicskit::kPairDetectCCDContact;
    pairFlags = (uint16_t)flags;
    return physicskit::kFilterDefault;
}

// [SECTION] The scene
void PhysicsManager::CreateScene(bool adaptiveForce, bool persistentContactManifolds)
{
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.physics == nullptr)
        return;
    // Distances and speeds below are fractions of the kit's scale. With the length 1 and speed 10
    // set at start-up, the bounce threshold is 0.2 * 10 = 2, equal to the manager's default.
    const physicskit::TolerancesScale& scale = kit.physics->getTolerancesScale();
    physicskit::SceneDesc desc(scale);
    desc.gravity = kDefaultGravity;
    // Whoever calls this has to attach the receiver afterwards; until then the scene's events go
    // nowhere.
    desc.simulationEventCallback = nullptr;
    desc.filterShader = &PhysicsFilterShader;
    desc.broadPhaseType = physicskit::kBroadPhaseSAP;
    desc.meshContactMargin = 0.01f * scale.length;
    desc.frictionType = physicskit::kFrictionPatch;
    desc.contactCorrelationDistance = 0.025f * scale.length;
    desc.bounceThresholdVelocity = 0.2f * scale.speed;
    desc.frictionOffsetThreshold = 0.04f * scale.length;
    desc.flags = physicskit::kSceneEnableCCD;
    if (adaptiveForce)
        desc.flags |= physicskit::kSceneAdaptiveForce;
    if (persistentContactManifolds)
        desc.flags |= physicskit::kSceneEnablePCM;
    // The kit record is itself the dispatcher and must outlive the scene, which it does as a
    // static object.
    desc.cpuDispatcher = &kit;
    desc.staticStructure = physicskit::kPruningDynamicAABBTree;
    desc.dynamicStructure = physicskit::kPruningDynamicAABBTree;
    desc.dynamicTreeRebuildRateHint = 100;
    desc.solverBatchSize = 32;
    desc.nbContactDataBlocks = 0;
    desc.maxNbContactDataBlocks = 65536;
    desc.contactReportStreamBufferSize = 8192;
    desc.ccdMaxPasses = 1;
    desc.simulationOrder = 0;
    desc.wakeCounterResetValue = 0.4f;
    // A quarter of the largest float in each direction, so in practice the world has no bounds.
    desc.sanityBounds.minimum = Vector3f(-8.507059e37f, -8.507059e37f, -8.507059e37f);
    desc.sanityBounds.maximum = Vector3f(8.507059e37f, 8.507059e37f, 8.507059e37f);
    desc.tolerancesScale = scale;
    kit.scene = kit.physics->createScene(desc);
    // On failure kit.scene stays null, which the methods here test before they touch the scene.
    if (kit.scene == nullptr)
        return;
    kit.controllerManager = physicskit::CreateControllerManager(*kit.scene);
    // The kit offers no visual debugger: nothing to connect.
    kit.scene->setGravity(kDefaultGravity);
    // The default material has to be first in the kit's list, where UpdateDefaultMaterial looks
    // for it. One that survived from an earlier scene is set back to the starting values instead
    // of being created twice.
    physicskit::Material* kitDefault = nullptr;
    if (kit.physics->getMaterials(&kitDefault, 1) == 0)
        kit.physics->createMaterial(kKitDefaultFriction, kKitDefaultFriction, kKitDefaultRestitution);
    else
    {
        kitDefault->setStaticFriction(kKitDefaultFriction);
        kitDefault->setDynamicFriction(kKitDefaultFriction);
        kitDefault->setRestitution(kKitDefaultRestitution);
    }
    if (ICloth* cloth = GetICloth())
        cloth->SceneCreated();
    if (IVehicles* vehicles = GetIVehicles())
        vehicles->SceneCreated();
}

void PhysicsManager::ReleaseScene()
{
    PhysicsKitState& kit = GetPhysicsKitState();
    // Dependants go before the scene: cloth and vehicles are told while it still exists, and the
    // controller manager, which was made from it, is released ahead of it. The pointers are set to
    // null because callers use them to tell whether a scene exists.
    if (ICloth* cloth = GetICloth())
        cloth->SceneReleased();
    if (IVehicles* vehicles = kit.scene != nullptr ? GetIVehicles() : nullptr)
        vehicles->SceneReleased();
    if (kit.controllerManager != nullptr)
        kit.controllerManager->release();
    kit.controllerManager = nullptr;
    if (kit.scene != nullptr)
        kit.scene->release();
    kit.scene = nullptr;
}

void PhysicsManager::OnSceneUnloaded(int)
{
    PhysicsKitState& kit = GetPhysicsKitState();
    if (!kit.initialised || kit.scene == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr)
        manager->ClearTriggerSets();
    // The scene is replaced only when it has no rigid actors left; one remaining static or dynamic
    // actor keeps the old scene, since releasing it would pull the scene away from a live object.
    if (kit.scene->getNbActors(physicskit::kActorTypeRigidStatic | physicskit::kActorTypeRigidDynamic) > 0)
        return;
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<PhysicMaterial>(), materials);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
    kit.scene->setSimulationEventCallback(nullptr);
    ReleaseScene();
    // Adaptive force and contact manifolds are scene creation flags, so changed settings take
    // effect here. Without a manager the choice is the same as at start-up: adaptive force off,
    // manifolds on.
    CreateScene(manager != nullptr && manager->m_EnableAdaptiveForce, manager == nullptr || manager->m_EnablePCM);
    if (kit.scene != nullptr)
        kit.scene->setSimulationEventCallback(manager);
    // Each material gave up its kit material above and makes a new one here. This follows
    // CreateScene, so the kit's default is already in place at the head of the list.
    for (Object* material : materials)
        material->AwakeAfterLoad(0);
    // The new scene has built-in gravity, bounce threshold and default material; this puts the
    // project's values back.
    if (manager != nullptr)
        manager->AwakeAfterLoad(0);
}

void PhysicsManager::OnResetAfterSceneLoad()
{
    // The sets hold plain pointers to shapes and colliders, which must not be carried past a scene
    // load. The dropped pairs get no exit message.
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->ClearTriggerSets();
}

void PhysicsManager::SetColliderMessagesEnabled(bool enabled)
{
    MessageHandler& handler = GetMessageHandler();
    for (int32_t classIndex : m_ColliderClasses)
        handler.SetMessageEnabled(classIndex, EngineMessages::OnTransformChanged, enabled);
    m_ColliderMessagesEnabled = enabled;
}

// [SECTION] Kit callbacks
void PhysicsManager::onTrigger(physicskit::TriggerPair* pairs, uint32_t count)
{
    // Nothing is delivered from inside the kit's callback, where receivers could change a scene
    // that is still finishing its step. The events wait in the queue for the dispatch.
    for (uint32_t i = 0; i < count; ++i)
    {
        const physicskit::TriggerPair& pair = pairs[i];
        Collider* trigger = nullptr;
        Collider* other = nullptr;
        // A removed shape may already be destroyed, so its userData must not be read. Its pointer
        // serves just as a search key, and the colliders come from the pair stored when the touch
        // began.
        if (pair.flags & (physicskit::kRemovedTriggerShape | physicskit::kRemovedOtherShape))
        {
            bool found = false;
            dynamic_array<TriggerPair>* sets[2] = {&m_TriggerStay, &m_TriggerTracking};
            dynamic_array<TriggerPair>* eraseLists[2] = {&m_TriggerStayErase, &m_TriggerTrackingErase};
            for (int s = 0; s < 2; ++s)
            {
                TriggerPair* entry = FindTriggerPair(*sets[s], pair.triggerShape, pair.otherShape);
                // An entry already marked has had its end recorded and must not raise a second
                // event.
                if (entry == nullptr || entry->removed)
                    continue;
                trigger = entry->trigger;
                other = entry->other;
                MarkRemoved(*sets[s], *eraseLists[s], *entry);
                found = true;
            }
            // A pair found in neither set leaves no colliders to name, so the event is dropped.
            if (!found)
                continue;
        }
        else
        {
            trigger = static_cast<Collider*>(pair.triggerShape->userData);
            other = static_cast<Collider*>(pair.otherShape->userData);
        }
        m_TriggerQueue.push_back(TriggerEvent{pair.status, trigger, other});
    }
}

void PhysicsManager::onContact(const physicskit::ContactPairHeader& header, const physicskit::ContactPair* pairs,
                               uint32_t count)
{
    // The actors' userData is read below, which is not possible once either actor has been
    // removed.
    if (header.flags & (physicskit::kRemovedActor0 | physicskit::kRemovedActor1))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const physicskit::ContactPair& pair = pairs[i];
        if (pair.flags & (physicskit::kRemovedShape0 | physicskit::kRemovedShape1))
            continue;
        const uint32_t points = pair.contactCount;
        // Record and contact points share one block, with the points starting right behind the
        // record. A pair with 3 points takes one record plus three ContactRecords, and a single
        // free releases it all.
        const size_t bytes = sizeof(CollisionRecord) + points * sizeof(ContactRecord);
        void* block = AllocateWithLabel(bytes, 16, kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
        CollisionRecord* record = new (block) CollisionRecord();
        record->events = pair.events;
        record->flipped = 0;
        record->rigidbodyA = static_cast<Rigidbody*>(header.actors[0]->userData);
        record->rigidbodyB = static_cast<Rigidbody*>(header.actors[1]->userData);
        record->colliderA = static_cast<Collider*>(pair.shapes[0]->userData);
        record->colliderB = static_cast<Collider*>(pair.shapes[1]->userData);
        record->impulse = Vector3f(0, 0, 0);
        record->unusedFloat = 0.0f;
        record->unusedPointer = nullptr;
        record->contacts = reinterpret_cast<ContactRecord*>(record + 1);
        record->contactCount = 0;
        if (points > 0)
        {
            // The points of one pair, in one scratch buffer of the step.
            physicskit::ContactPairPoint* extracted = static_cast<physicskit::ContactPairPoint*>(AllocateWithLabel(
                points * sizeof(physicskit::ContactPairPoint), 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
            // The kit may extract fewer points than announced, so the loop and the stored count
            // use n; the block merely has room for more.
            const uint32_t n = pair.extractContacts(extracted, points);
            const bool impulses = (pair.flags & physicskit::kContactPairHasImpulses) != 0;
            for (uint32_t p = 0; p < n; ++p)
            {
                record->contacts[p] = ContactRecord{record->colliderA, record->colliderB, extracted[p].position,
                                                    extracted[p].normal, extracted[p].separation};
                // The record keeps one impulse for the pair, the sum over its points; it stays
                // zero when the kit delivered no impulses.
                if (impulses)
                    record->impulse += extracted[p].impulse;
            }
            record->contactCount = n;
            FreeWithLabel(extracted, kMemTempAlloc);
        }
        Vector3f velocityA(0, 0, 0), velocityB(0, 0, 0);
        // Only dynamic actors have a velocity to read; a static one counts as standing still.
        if (header.actors[0]->getType() == physicskit::kActorRigidDynamic)
            velocityA = static_cast<physicskit::RigidDynamic*>(header.actors[0])->getLinearVelocity();
        if (header.actors[1]->getType() == physicskit::kActorRigidDynamic)
            velocityB = static_cast<physicskit::RigidDynamic*>(header.actors[1])->getLinearVelocity();
        // A moving at 3 along x against B at -1 gives 4: the velocity of A as seen from B.
        record->relativeVelocity = velocityA - velocityB;
        m_CollisionRecords.push_back(record);
    }
}

void PhysicsManager::onConstraintBreak(physicskit::ConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const Object* joint = static_cast<const Object*>(constraints[i].externalReference);
        // The ID is kept rather than the pointer, because the joint may be destroyed before the
        // dispatch; an ID can be looked up again and then yields null.
        const InstanceID id = joint != nullptr ? joint->GetInstanceID() : kInstanceIDNone;
        if (id != kInstanceIDNone && Object::IDToPointer(id) != nullptr)
            m_BrokenJoints.push_back(id);
    }
}

namespace
{
    Morva::Joint* LiveJoint(InstanceID id)
    {
        // Resolved afresh on each use, since any message delivered in between may have destroyed
        // the joint.
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->Is<Morva::Joint>() ? static_cast<Morva::Joint*>(object) : nullptr;
    }
}

void PhysicsManager::DispatchBrokenJoints()
{
    const size_t count = m_BrokenJoints.size();
    if (count == 0)
        return;
    dynamic_array<float> magnitudes(kMemTempAlloc);
    magnitudes.resize(count, 0.0f);
    // Joints that are gone or inactive keep a magnitude of 0. The indices stay parallel to
    // m_BrokenJoints, which the second loop relies on.
    for (size_t i = 0; i < count; ++i)
    {
        magnitudes[i] = 0.0f;
        Morva::Joint* joint = LiveJoint(m_BrokenJoints[i]);
        GameObject* go = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        if (go == nullptr || !go->IsActiveInHierarchy())
            continue;
        Vector3f force, torque;
        joint->GetCurrentForces(force, torque);
        magnitudes[i] = Magnitude(force);
    }
    for (size_t i = 0; i < count; ++i)
    {
        Morva::Joint* joint = LiveJoint(m_BrokenJoints[i]);
        GameObject* go = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        // An inactive object gets no message, but its broken joint is still destroyed below.
        if (go != nullptr && go->IsActiveInHierarchy())
        {
            const int previous =
                SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kCallbackRestrictionPhysicsAndAnimationEvents);
            MessageData data;
            data.SetData(magnitudes[i], TypeOf<float>());
            go->SendMessageToComponents(EngineMessages::OnJointBreak, data);
            SetCallbackRestrictionFlags(previous);
        }
        // The message may have destroyed it or anything else.
        joint = LiveJoint(m_BrokenJoints[i]);
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
            DestroyObjectImmediate(joint);
    }
    m_BrokenJoints.clear();
}

void PhysicsManager::FreeCollisionRecords()
{
    // Also invalidates the record addresses handed out with the collision messages, so it may run
    // only after the last of them has been delivered.
    for (CollisionRecord* record : m_CollisionRecords)
        FreeWithLabel(record, kMemPhysics);
    m_CollisionRecords.clear();
}

// [SECTION] Trigger pairs
TriggerPair* PhysicsManager::FindTriggerPair(dynamic_array<TriggerPair>& set, const physicskit::Shape* trigger,
                                             const physicskit::Shape* other)
{
    // Binary search for the first entry not less than the key. With triggers at 10, 20, 30 and 40
    // and a search for 30, the middle goes 2, then 1, and low ends at 2, which is the match. The
    // returned pointer holds only until the set next grows or shrinks.
    size_t low = 0, high = set.size();
    while (low < high)
    {
        const size_t mid = (low + high) / 2;
        if (PairLess(set[mid], trigger, other))
            low = mid + 1;
        else
            high = mid;
    }
    if (low < set.size() && set[low].triggerShape == trigger && set[low].otherShape == other)
        return &set[low];
    return nullptr;
}

TriggerPair* PhysicsManager::FindOrInsertTriggerPair(dynamic_array<TriggerPair>& set, const physicskit::Shape* trigger,
                                                     const physicskit::Shape* other)
{
    size_t low = 0, high = set.size();
    while (low < high)
    {
        const size_t mid = (low + high) / 2;
        if (PairLess(set[mid], trigger, other))
            low = mid + 1;
        else
            high = mid;
    }
    if (low < set.size() && set[low].triggerShape == trigger && set[low].otherShape == other)
        return &set[low];
    // Inserting at low, the place where the search ended, keeps the set sorted. The colliders are
    // still null, so the caller must fill them in before the entry is dispatched.
    const TriggerPair fresh = {trigger, other, 0, nullptr, nullptr};
    return set.insert(set.begin() + low, fresh);
}

void PhysicsManager::MarkRemoved(dynamic_array<TriggerPair>&, dynamic_array<TriggerPair>& eraseList, TriggerPair& pair)
{
    if (pair.removed)
        return;
    // The entry stays in the set because callers may be looping over it; erasing would shift the
    // entries behind it. The copy in the erase list is just a key for EraseRemovedPairs, and the
    // flag keeps a pair from being listed twice.
    pair.removed = 1;
    eraseList.push_back(pair);
}

// Looks at both roles in both sets, as a collider can be the trigger in one pair and the other
// side in the next. No exit message is sent for the marked pairs.
void PhysicsManager::MarkTriggerPairsRemoved(const Collider& collider)
{
    for (TriggerPair& pair : m_TriggerStay)
        if (pair.trigger == &collider || pair.other == &collider)
            MarkRemoved(m_TriggerStay, m_TriggerStayErase, pair);
    for (TriggerPair& pair : m_TriggerTracking)
        if (pair.trigger == &collider || pair.other == &collider)
            MarkRemoved(m_TriggerTracking, m_TriggerTrackingErase, pair);
}

// The same for colliders attached to the body, as InvolvesBody reports them at this moment.
void PhysicsManager::MarkTriggerPairsRemoved(const Rigidbody& rigidbody)
{
    for (TriggerPair& pair : m_TriggerStay)
        if (InvolvesBody(pair, rigidbody))
            MarkRemoved(m_TriggerStay, m_TriggerStayErase, pair);
    for (TriggerPair& pair : m_TriggerTracking)
        if (InvolvesBody(pair, rigidbody))
            MarkRemoved(m_TriggerTracking, m_TriggerTrackingErase, pair);
}

// Lets pairs that began without a stay receiver take part in the stay messages from now on. The
// tracked entry remains, which is why a lost touch has to be looked up in both sets. Overwriting
// an existing stay entry also clears its removed mark, so EraseRemovedPairs will then keep it.
void PhysicsManager::CopyTrackedPairsToStay(const Collider& collider)
{
    dynamic_array<TriggerPair> copies(kMemTempAlloc);
    for (const TriggerPair& pair : m_TriggerTracking)
        if (!pair.removed && (pair.trigger == &collider || pair.other == &collider))
            copies.push_back(pair);
    for (const TriggerPair& pair : copies)
        *FindOrInsertTriggerPair(m_TriggerStay, pair.triggerShape, pair.otherShape) = pair;
}

void PhysicsManager::CopyTrackedPairsToStay(const Rigidbody& rigidbody)
{
    dynamic_array<TriggerPair> copies(kMemTempAlloc);
    for (const TriggerPair& pair : m_TriggerTracking)
        if (!pair.removed && InvolvesBody(pair, rigidbody))
            copies.push_back(pair);
    for (const TriggerPair& pair : copies)
        *FindOrInsertTriggerPair(m_TriggerStay, pair.triggerShape, pair.otherShape) = pair;
}

// Sets and erase lists are emptied together, since the lists hold keys into the sets. Events
// already waiting in m_TriggerQueue are left alone.
void PhysicsManager::ClearTriggerSets()
{
    m_TriggerStay.clear();
    m_TriggerStayErase.clear();
    m_TriggerTracking.clear();
    m_TriggerTrackingErase.clear();
}

void PhysicsManager::EraseRemovedPairs()
{
    dynamic_array<TriggerPair>* sets[2] = {&m_TriggerStay, &m_TriggerTracking};
    dynamic_array<TriggerPair>* eraseLists[2] = {&m_TriggerStayErase, &m_TriggerTrackingErase};
    for (int s = 0; s < 2; ++s)
    {
        for (const TriggerPair& key : *eraseLists[s])
        {
            // Searched again by key, because each erase shifts the entries behind it. The flag is
            // checked once more since a pair can be marked by an exit and revived by an enter in
            // the same dispatch; such a pair stays.
            TriggerPair* entry = FindTriggerPair(*sets[s], key.triggerShape, key.otherShape);
            if (entry != nullptr && entry->removed)
                sets[s]->erase(entry);
        }
        eraseLists[s]->clear();
    }
}

// [SECTION] Dispatch
void PhysicsManager::DeliverTrigger(Collider& trigger, Collider& other, const EngineMessage& message)
{
    // Each side is told about the opposite collider: the trigger's side receives other, and the
    // other side receives trigger.
    MessageData toTrigger;
    toTrigger.SetData(static_cast<Object*>(&other), TypeOf<Collider>());
    MessageData toOther;
    toOther.SetData(static_cast<Object*>(&trigger), TypeOf<Collider>());
    // Looked up before any delivery: a receiver may change the hierarchy.
    Rigidbody* otherBody = other.GetAttachedRigidbody();
    Rigidbody* triggerBody = trigger.GetAttachedRigidbody();
    GameObject* triggerObject = trigger.GetGameObjectPtr();
    GameObject* otherObject = other.GetGameObjectPtr();

    if (triggerObject != nullptr)
        triggerObject->SendMessageToComponents(message, toTrigger);
    // A body stands for its colliders, so with other on a child of the body's object the body's
    // object gets the message; without a body the collider's own object does.
    if (otherBody != nullptr)
        otherBody->SendMessageToGameObject(message, toOther);
    else
        other.SendMessageToGameObject(message, toOther);
    // The child object holding other is told as well only when other is itself a trigger and its
    // object is not the one just served through the body, which avoids a double delivery.
    if (otherBody != nullptr && otherBody->GetGameObjectPtr() != otherObject && other.GetIsTrigger() && otherObject != nullptr)
        otherObject->SendMessageToComponents(message, toOther);
    // The trigger's own object was served first; its body follows only if it sits on a different
    // object.
    if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != triggerObject)
        triggerBody->SendMessageToGameObject(message, toTrigger);
}

void PhysicsManager::DispatchTriggerAndCollisionEvents()
{
    // The restriction is added to whatever flags are set already, and the previous value is put
    // back later, so nested use keeps the outer state.
    const int previous = SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kCallbackRestrictionPhysicsAndAnimationEvents);
    const uint32_t stayBit = 1u << EngineMessages::OnTriggerStay.index;

    // 1. Trigger events, in queue order.
    for (size_t i = 0; i < m_TriggerQueue.size(); ++i)
    {
        // Copied out and read by index, so the event stays valid even if the queue's storage were
        // to move during a delivery.
        const TriggerEvent event = m_TriggerQueue[i];
        // A collider that has lost its shape since the step can no longer be looked up, and its
        // event is dropped without a message.
        if (event.trigger == nullptr || event.other == nullptr || event.trigger->GetShape() == nullptr ||
            event.other->GetShape() == nullptr)
            continue;
        const physicskit::Shape* triggerShape = event.trigger->GetShape();
        const physicskit::Shape* otherShape = event.other->GetShape();
        if (event.status == physicskit::kPairNotifyTouchLost)
        {
            // The pair can be in either set, or in both after CopyTrackedPairsToStay. It is marked
            // before the delivery and erased at the end of the dispatch.
            if (TriggerPair* pair = FindTriggerPair(m_TriggerStay, triggerShape, otherShape))
                MarkRemoved(m_TriggerStay, m_TriggerStayErase, *pair);
            if (TriggerPair* pair = FindTriggerPair(m_TriggerTracking, triggerShape, otherShape))
                MarkRemoved(m_TriggerTracking, m_TriggerTrackingErase, *pair);
            DeliverTrigger(*event.trigger, *event.other, EngineMessages::OnTriggerExit);
        }
        else if (event.status == physicskit::kPairNotifyTouchFound)
        {
            // A pair goes into the stay set only if one of the up to four objects involved handles
            // OnTriggerStay. The others are merely tracked, so the stay loop does not visit pairs
            // that nobody listens to.
            bool stays = false;
            const Morva::Component* holders[4] = {event.trigger, event.other, event.other->GetAttachedRigidbody(),
                                                  event.trigger->GetAttachedRigidbody()};
            for (const Morva::Component* holder : holders)
                stays = stays || (holder != nullptr && holder->GetGameObjectPtr() != nullptr &&
                                  (holder->GetGameObjectPtr()->GetSupportedMessages() & stayBit) != 0);
            TriggerPair* pair = FindOrInsertTriggerPair(stays ? m_TriggerStay : m_TriggerTracking, triggerShape, otherShape);
            // Revives a pair that an exit earlier in the queue had marked. The fields must be
            // complete before the delivery, as a receiver may insert pairs and leave this pointer
            // stale.
            pair->removed = 0;
            pair->trigger = event.trigger;
            pair->other = event.other;
            DeliverTrigger(*event.trigger, *event.other, EngineMessages::OnTriggerEnter);
        }
    }
    m_TriggerQueue.clear();

    // 2. Trigger stays, in set order (by index: a receiver may insert pairs).
    for (size_t i = 0; i < m_TriggerStay.size(); ++i)
    {
        // A copy, because a delivery may move the set's storage. Pairs entered in step 1 are
        // included, so enter and the first stay arrive in the same dispatch.
        TriggerPair pair = m_TriggerStay[i];
        if (pair.removed)
            continue;
        // The colliders are dereferenced here, so pairs of a collider that goes away must have
        // been marked by then. If a collider has meanwhile been given another shape, the pair is
        // retired without an exit message.
        if (pair.trigger->GetShape() == pair.triggerShape && pair.other->GetShape() == pair.otherShape)
            DeliverTrigger(*pair.trigger, *pair.other, EngineMessages::OnTriggerStay);
        else if (TriggerPair* entry = FindTriggerPair(m_TriggerStay, pair.triggerShape, pair.otherShape))
            MarkRemoved(m_TriggerStay, m_TriggerStayErase, *entry);
    }

    // 3. Collisions, in record order, first side then second.
    for (CollisionRecord* record : m_CollisionRecords)
    {
        const EngineMessage* messages[3] = {&EngineMessages::OnCollisionEnter, &EngineMessages::OnCollisionExit,
                                            &EngineMessages::OnCollisionStay};
        const uint32_t events[3] = {physicskit::kPairNotifyTouchFound, physicskit::kPairNotifyTouchLost,
                                    physicskit::kPairNotifyTouchPersists};
        for (int m = 0; m < 3; ++m)
        {
            // One record can carry several events; with both found and lost set, enter is
            // delivered before exit.
            if (!(record->events & events[m]))
                continue;
            MessageData data;
            // Receivers get the record's address, not a copy, and must not keep it beyond the
            // message.
            data.SetData(reinterpret_cast<intptr_t>(record), TypeOf<Collision>());
            record->flipped = 0;
            // The body takes the message if there is one, otherwise the collider itself.
            Morva::Component* first = record->rigidbodyA != nullptr ? static_cast<Morva::Component*>(record->rigidbodyA)
                                                                    : static_cast<Morva::Component*>(record->colliderA);
            Morva::Component* second = record->rigidbodyB != nullptr ? static_cast<Morva::Component*>(record->rigidbodyB)
                                                                     : static_cast<Morva::Component*>(record->colliderB);
            if (first != nullptr)
                first->SendMessageToGameObject(*messages[m], data);
            // Both sides share one record, and this flag tells the receiver which side it is on.
            // It is set back to 0 for each message type because the second delivery leaves it at
            // 1.
            record->flipped = 1;
            if (second != nullptr)
                second->SendMessageToGameObject(*messages[m], data);
        }
    }
    FreeCollisionRecords();
    // Restored before the joint breaks, which set and restore the restriction around each of their
    // own messages.
    SetCallbackRestrictionFlags(previous);

    // 4. Joint breaks: the forces are read before any message can change the joints.
    DispatchBrokenJoints();
    // Comes last, since the steps above and the receivers they call may still mark or revive
    // pairs.
    EraseRemovedPairs();
}
