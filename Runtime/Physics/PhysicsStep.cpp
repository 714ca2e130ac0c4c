#include "Runtime/Physics/PhysicsStep.h"

#include "Runtime/Core/Startup/IVehicles.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/LogMessageOnce.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    enum
    {
        kPreStepSlot = 32,
        kFixedStepSlot = 41,
        kPostStepSlot = 47,
    };
    const float kExtrapolationEpsilon = 1e-5f;

    // The pending warnings of colliders, each text once per mode and object.
    void ReportPendingColliderWarnings(PhysicsManager& manager)
    {
        List<ColliderWarningEntry>& list = manager.GetPendingWarnings();
        while (ColliderWarningEntry* entry = list.front())
        {
            entry->RemoveFromList();
            core::string text(entry->message);
            text += " ";
            text += GetHierarchyPathText(entry->object);
            if (entry->object != nullptr && entry->object->Is<MeshCollider>())
                if (Mesh* mesh = static_cast<MeshCollider*>(entry->object)->GetMesh())
                {
                    text += " ";
                    text += MeshCollider::DescribeMesh(*mesh);
                }
            const InstanceID id = entry->object != nullptr ? entry->object->GetInstanceID() : kInstanceIDNone;
            LogMessageOnce(text.c_str(), entry->isWarning ? kLogModeScriptingWarning : kLogModeError, id);
        }
    }

    Transform* TransformOf(Rigidbody& rigidbody)
    {
        return rigidbody.GetGameObjectPtr() != nullptr ? rigidbody.GetGameObject().QueryTransform() : nullptr;
    }

    void WriteBack(PhysicsManager& manager)
    {
        for (int depth = 0; depth < PhysicsManager::kDepthListCount; ++depth)
        {
            List<RigidbodyDepthNode>& list = manager.GetDepthList(depth);
            for (RigidbodyDepthNode* node = list.front(); node != nullptr; node = list.next(*node))
            {
                Rigidbody& rigidbody = *node->GetOwner();
                physicskit::RigidDynamic* actor = rigidbody.GetActor();
                if (actor == nullptr || actor->isSleeping())
                    continue;
                if (rigidbody.GetConstraints() != 0)
                    rigidbody.ApplyConstraints();
                if (rigidbody.IsPoseSetDirectly())
                    continue;
                Transform* transform = TransformOf(rigidbody);
                if (transform == nullptr)
                    continue;
                const physicskit::Pose pose = actor->getGlobalPose();
                transform->SetPositionAndRotation(pose.p, pose.q);
                GameObject& go = rigidbody.GetGameObject();
                if (go.WillHandleMessage(EngineMessages::OnDidVelocityChange))
                {
                    Vector3f velocity = actor->getLinearVelocity();
                    MessageData data;
                    data.SetData(&velocity, TypeOf<Vector3f>());
                    go.SendMessageToComponents(EngineMessages::OnDidVelocityChange, data);
                }
            }
        }
    }

    // Along the shorter arc; close rotations blend linearly, normalised.
    Quaternionf InterpolateRotation(const Quaternionf& from, const Quaternionf& to, float f)
    {
        float cosine = Dot(from, to);
        Quaternionf target = to;
        if (cosine < 0.0f)
        {
            cosine = -cosine;
            target = -to;
        }
        Quaternionf out;
        if (cosine >= 0.95f)
            out = from * (1.0f - f) + target * f;
        else
        {
            const float angle = acosf(cosine);
            const float s = sinf(angle);
            out = from * (sinf((1.0f - f) * angle) / s) + target * (sinf(f * angle) / s);
        }
        const float length = sqrtf(Dot(out, out));
        return length > 0.0f ? out / length : to;
    }

    // The rotation by |w| t about w, composed on the left.
    Quaternionf Extrapolate(const Quaternionf& rotation, const Vector3f& w, float t)
    {
        const float speed = sqrtf(Dot(w, w));
        if (!(speed > kExtrapolationEpsilon))
            return rotation;
        const Vector3f axis = w / speed;
        const float half = 0.5f * speed * t;
        const float s = sinf(half);
        const Quaternionf delta(axis.x * s, axis.y * s, axis.z * s, cosf(half));
        return delta * rotation;
    }
}

// [SECTION] Player-loop slots
void RegisterPhysicsPlayerLoopCallbacks()
{
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[kPreStepSlot] = &PhysicsPreStep;
    table.slots[kFixedStepSlot] = &PhysicsFixedStep;
    table.slots[kPostStepSlot] = &PhysicsPostStep;
}

void UnregisterPhysicsPlayerLoopCallbacks()
{
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[kPreStepSlot] = nullptr;
    table.slots[kFixedStepSlot] = nullptr;
    table.slots[kPostStepSlot] = nullptr;
}

// [SECTION] Pre-step: bodies due for a step start from their simulated pose
void PhysicsPreStep()
{
    if (!IsWorldPlayingThisFrame())
        return;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    TimeManager* time = GetTimeManagerIfExists();
    if (manager == nullptr || time == nullptr || !time->IsFixedStepDue())
        return;
    List<RigidbodyInterpolationInfo>& list = manager->GetInterpolationList();
    for (RigidbodyInterpolationInfo* info = list.front(); info != nullptr; info = list.next(*info))
    {
        physicskit::RigidDynamic* actor = info->rigidbody->GetActor();
        Transform* transform = TransformOf(*info->rigidbody);
        if (actor == nullptr || transform == nullptr || actor->isSleeping())
            continue;
        const physicskit::Pose pose = actor->getGlobalPose();
        transform->SetPositionAndRotationSilently(pose.p, pose.q);
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            if (transform->GetHierarchy() != nullptr)
                dispatch->QueueHierarchy(*transform->GetHierarchy());
    }
}

// [SECTION] The step
void PhysicsFixedStep()
{
    if (!IsWorldPlayingThisFrame())
        return;
    TimeManager* time = GetTimeManagerIfExists();
    if (time != nullptr)
        SimulatePhysicsStep(time->GetFixedDeltaTime());
}

void SimulatePhysicsStep(float dt)
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager == nullptr)
        return;
    ReportPendingColliderWarnings(*manager);
    PhysicsKitState& kit = GetPhysicsKitState();
    if (!kit.initialised || kit.scene == nullptr)
        return;
    List<RigidbodyInterpolationInfo>& interpolation = manager->GetInterpolationList();
    for (RigidbodyInterpolationInfo* info = interpolation.front(); info != nullptr; info = interpolation.next(*info))
    {
        info->disabled = 0;
        if (info->rigidbody->GetInterpolation() == kInterpolate && info->rigidbody->GetActor() != nullptr)
        {
            const physicskit::Pose pose = info->rigidbody->GetActor()->getGlobalPose();
            info->previousPosition = pose.p;
            info->previousRotation = pose.q;
        }
    }
    // Only a scene with a dynamic body or vehicle work simulates: the kit offers no debugger.
    physicskit::SimulationStatistics statistics;
    kit.scene->getSimulationStatistics(statistics);
    IVehicles* vehicles = GetIVehicles();
    const bool vehicleWork = vehicles != nullptr && vehicles->HasWork();
    if (statistics.nbDynamicBodies == 0 && !vehicleWork)
        return;
    if (vehicleWork)
        vehicles->Update(dt);

    CompletionTask& completion = GetPhysicsCompletionTask();
    completion.Prepare(*kit.scene);
    if (!kit.scene->simulate(dt, &completion))
        return;
    completion.removeReference();
    completion.Wait();
    kit.scene->fetchResults(true);

    manager->SetColliderMessagesEnabled(false);
    WriteBack(*manager);
    manager->SetColliderMessagesEnabled(true);
    manager->DispatchTriggerAndCollisionEvents();
}

// [SECTION] Post-step: interpolation between fixed steps
void PhysicsPostStep()
{
    if (!IsWorldPlayingThisFrame())
        return;
    TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr)
        return;
    const float t = (float)(time->GetDynamicState().time - time->GetFixedState().time);
    InterpolatePhysicsBodies(t, time->GetFixedDeltaTime());
}

void InterpolatePhysicsBodies(float t, float dt)
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager == nullptr || !manager->GetInterpolationEnabled())
        return;
    MessageHandler& handler = GetMessageHandler();
    const int rigidbodyClass = TypeOf<Rigidbody>()->runtimeTypeIndex;
    manager->SetColliderMessagesEnabled(false);
    handler.SetMessageEnabled(rigidbodyClass, EngineMessages::OnTransformChanged, false);

    float f = dt > 0.0f ? t / dt : 1.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    List<RigidbodyInterpolationInfo>& list = manager->GetInterpolationList();
    for (RigidbodyInterpolationInfo* info = list.front(); info != nullptr; info = list.next(*info))
    {
        Rigidbody& rigidbody = *info->rigidbody;
        physicskit::RigidDynamic* actor = rigidbody.GetActor();
        Transform* transform = TransformOf(rigidbody);
        if (info->disabled || actor == nullptr || transform == nullptr || actor->isSleeping())
            continue;
        const physicskit::Pose pose = actor->getGlobalPose();
        Vector3f position;
        Quaternionf rotation;
        if (rigidbody.GetInterpolation() == kExtrapolate)
        {
            position = pose.p + actor->getLinearVelocity() * t;
            rotation = Extrapolate(pose.q, actor->getAngularVelocity(), t);
        }
        else if (rigidbody.GetInterpolation() == kInterpolate)
        {
            position = pose.p * f + info->previousPosition * (1.0f - f);
            rotation = InterpolateRotation(info->previousRotation, pose.q, f);
        }
        else
            continue;
        transform->SetPositionAndRotation(position, rotation);
    }
    handler.SetMessageEnabled(rigidbodyClass, EngineMessages::OnTransformChanged, true);
    manager->SetColliderMessagesEnabled(true);
}

// [SECTION] Collision data for scripts
ScriptingObjectPtr BuildCollision(const CollisionRecord& record)
{
    const PhysicsManagedClassLookup* lookup = GetPhysicsManagedClassLookup();
    if (lookup == nullptr || lookup->collision == nullptr)
        return nullptr;
    const bool second = record.flipped != 0;
    Rigidbody* otherBody = second ? record.rigidbodyA : record.rigidbodyB;
    Collider* otherCollider = second ? record.colliderA : record.colliderB;
    const Vector3f relative = second ? record.relativeVelocity : -record.relativeVelocity;

    struct ManagedContact
    {
        Vector3f point;
        Vector3f normal;
        int32_t thisCollider;
        int32_t otherCollider;
        float separation;
    };
    static_assert(sizeof(ManagedContact) == 36, "the managed contact point is 36 bytes");
    ScriptingArrayPtr contacts = nullptr;
    if (lookup->contactPoint != nullptr)
    {
        contacts = ScriptingArrayNew(lookup->contactPoint, sizeof(ManagedContact), (int32_t)record.contactCount);
        for (uint32_t i = 0; i < record.contactCount; ++i)
        {
            const ContactRecord& source = record.contacts[i];
            const Collider* own = second ? source.colliderB : source.colliderA;
            const Collider* other = second ? source.colliderA : source.colliderB;
            ManagedContact contact;
            contact.point = source.point;
            contact.normal = second ? -source.normal : source.normal;
            contact.thisCollider = own != nullptr ? own->GetInstanceID() : 0;
            contact.otherCollider = other != nullptr ? other->GetInstanceID() : 0;
            contact.separation = source.separation;
            *static_cast<ManagedContact*>(ScriptingArrayElementAddress(contacts, sizeof(ManagedContact), (int32_t)i)) = contact;
        }
    }

    ScriptingObjectPtr collision = ScriptingObjectNew(lookup->collision);
    if (collision == nullptr)
        return nullptr;
    auto fieldAt = [&](const char* name) { return ManagedFieldAddress(lookup->collision, collision, name); };
    if (char* p = fieldAt("m_Impulse"))
        *reinterpret_cast<Vector3f*>(p) = record.impulse;
    if (char* p = fieldAt("m_RelativeVelocity"))
        *reinterpret_cast<Vector3f*>(p) = relative;
    if (char* p = fieldAt("m_Rigidbody"))
        *reinterpret_cast<ScriptingObjectPtr*>(p) = GetOrCreateManagedWrapper(otherBody);
    if (char* p = fieldAt("m_Collider"))
        *reinterpret_cast<ScriptingObjectPtr*>(p) = GetOrCreateManagedWrapper(otherCollider);
    if (char* p = fieldAt("m_Contacts"))
        *reinterpret_cast<ScriptingArrayPtr*>(p) = contacts;
    return collision;
}

char* ManagedFieldAddress(ScriptingClassPtr klass, ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
    return field != nullptr ? reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field) : nullptr;
}

ScriptingObjectPtr ConvertCollisionForScripts(intptr_t nativeCollision)
{
    if (nativeCollision == 0)
        return nullptr;
    return BuildCollision(*reinterpret_cast<const CollisionRecord*>(nativeCollision));
}
