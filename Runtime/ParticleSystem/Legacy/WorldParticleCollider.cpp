/*
 * Moves particles that met a collider during the step back onto its surface and sends them off
 * again, one ray per particle. Positions must already hold this frame's move, because each ray is
 * rebuilt backwards from them with the same dt. Rays, reflection and the kill test work in world
 * space, while the array stays in the emitter's space, so local particles are turned there and
 * back with the scale-free matrix. Collision messages run scripts in the middle of the loop, so
 * object pointers are looked up again by ID and the array size is checked again afterwards.
 */
#include "Runtime/ParticleSystem/Legacy/WorldParticleCollider.h"

#include <math.h>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

MORVA_ATTACH_CLASS(WorldParticleCollider, 76);

namespace
{
    constexpr float kMinRayLength = 0.00001f;
    constexpr float kSurfaceOffset = 0.51f;  // a little over half the size off the surface
    enum { kTriggerModeDefault = 0 };

    Vector3f RotateBy(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }

    // Undoes RotateBy without a matrix inverse. This holds only while the 3x3 part is a pure
    // rotation, which is why the matrix without scale is used.
    Vector3f RotateByTransposed(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(1, 0) * v.y + m.Get(2, 0) * v.z,
                        m.Get(0, 1) * v.x + m.Get(1, 1) * v.y + m.Get(2, 1) * v.z,
                        m.Get(0, 2) * v.x + m.Get(1, 2) * v.y + m.Get(2, 2) * v.z);
    }

    Vector3f Translation(const Matrix4x4f& m) { return Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)); }

    // A null receiver is skipped, so callers may pass an object that a previous message destroyed;
    // other may be null too and is then sent as such.
    void SendCollision(GameObject* receiver, GameObject* other)
    {
        if (receiver == nullptr)
            return;
        MessageData data;
        data.SetData(static_cast<Object*>(other), TypeOf<GameObject>());
        receiver->SendMessageToComponents(EngineMessages::OnParticleCollision, data);
    }
}

WorldParticleCollider::WorldParticleCollider(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

WorldParticleCollider::~WorldParticleCollider() = default;

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith = BitField(0xFFFFFFFFu);
    m_SendCollisionMessage = false;
}

void WorldParticleCollider::UpdateParticleCollisions(dynamic_array<Particle>& particles, ParticleFrameInfo& info, float dt)
{
    // Squared to match SqrMagnitude. At the default of 0 the strict comparison below never holds,
    // so only spent energy removes particles.
    const float kill2 = m_MinKillVelocity * m_MinKillVelocity;
    const bool local = !info.worldSpace;
    Matrix4x4f toWorld;
    GameObject* self = GetGameObjectPtr();
    Transform* transform = self != nullptr ? self->QueryComponent<Transform>() : nullptr;
    if (local && transform != nullptr)
        toWorld = transform->GetLocalToWorldMatrixNoScale();
    else
        toWorld.SetIdentity();
    const InstanceID selfID = self != nullptr ? self->GetInstanceID() : kInstanceIDNone;

    size_t i = 0;
    while (i < particles.size())
    {
        Particle& p = particles[i];
        Vector3f step = p.velocity * dt;
        // The particle has already moved, so the ray starts where it stood before the step.
        Vector3f origin = p.position - step;
        if (local)
        {
            origin = RotateBy(toWorld, origin) + Translation(toWorld);
            step = RotateBy(toWorld, step);
        }
        const float length = sqrtf(SqrMagnitude(step));
        IRaycast* raycast = GetIRaycast();
        RaycastHit hit;
        // The length test comes first because step / length would divide by zero for a resting
        // particle. The ray reaches half the size past the end of the move: size 0.2 and a move of
        // 0.5 give 0.6.
        if (length < kMinRayLength || raycast == nullptr ||
            !raycast->Raycast(Ray(origin, step / length), m_CollidesWith.m_Bits, kTriggerModeDefault, hit,
                              p.size * 0.5f + length))
        {
            ++i;
            continue;
        }

        Vector3f v = (local ? RotateBy(toWorld, p.velocity) : p.velocity) * m_BounceFactor;
        // Mirrors the damped velocity about the surface. With bounce 0.5 and normal (0, 1, 0), (3,
        // -4, 0) is damped to (1.5, -2, 0) and leaves as (1.5, 2, 0).
        v = v - 2.0f * Dot(v, hit.normal) * hit.normal;
        Vector3f position = hit.point + hit.normal * (p.size * kSurfaceOffset);
        Vector3f velocity = v;
        if (local)
        {
            // The translation comes off before the rotation is undone, the reverse of the way in.
            position = RotateByTransposed(toWorld, position - Translation(toWorld));
            velocity = RotateByTransposed(toWorld, velocity);
        }
        p.position = position;
        p.velocity = velocity;
        p.energy -= m_CollisionEnergyLoss;
        // Copied now because p refers into the array and may dangle once scripts have run.
        const float energy = p.energy;

        if (m_SendCollisionMessage)
        {
            // Scripts run here and may change anything: the array is read again afterwards.
            // They may not destroy objects at once meanwhile.
            GameObject* other = raycast->GetColliderGameObject(hit);
            const InstanceID otherID = other != nullptr ? other->GetInstanceID() : kInstanceIDNone;
            const int restriction = GetCallbackRestrictionFlags();
            SetCallbackRestrictionFlags(restriction | kCallbackRestrictionPhysicsAndAnimationEvents);
            SendCollision(self, other);
            // The first message may have destroyed either object, so both are looked up by ID
            // before the second is sent.
            self = static_cast<GameObject*>(Object::IDToPointer(selfID));
            other = otherID != kInstanceIDNone ? static_cast<GameObject*>(Object::IDToPointer(otherID)) : nullptr;
            SendCollision(other, self);
            SetCallbackRestrictionFlags(restriction);
            self = static_cast<GameObject*>(Object::IDToPointer(selfID));
            if (i >= particles.size())
                break;
        }

        if (energy <= 0.0f || SqrMagnitude(v) < kill2)
        {
            // The last particle fills the gap and i stays, so that one is tested next. Order in
            // the array is not kept.
            particles[i] = particles[particles.size() - 1];
            particles.pop_back();
            continue;
        }
        info.Encapsulate(position);
        ++i;
    }
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_BounceFactor, "m_BounceFactor");
        transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
        transfer.Transfer(m_CollidesWith, "m_CollidesWith");
        transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
        // Pads after the one-byte bool so the following float starts aligned; moving either line
        // changes the stored layout.
        transfer.Align();
        transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
    }
}
MORVA_IMPLEMENT_TRANSFERS(WorldParticleCollider)
