// Bounds, transform sampling and closed-form support: the emitter's matrices and scales, the
// velocity of an attached rigidbody, the particles' bounds (from the particles, or from the
// settings alone for systems simulated in closed form), and the transform-changed message.

#include <math.h>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

class Rigidbody;
class Rigidbody2D;

namespace
{
    constexpr float kSizeMargin = 0.71f;  // a little above half the diagonal of a unit quad

    // The first component of the type on the game object or, failing that, up its parents.
    Morva::Component* FindComponentUpwards(GameObject& gameObject, const TypeRecord* type)
    {
        // The nearest match wins, starting with the object itself. A parent without a game object
        // is skipped and the climb goes on.
        if (Morva::Component* component = gameObject.QueryComponentByType(type))
            return component;
        const Transform* transform = gameObject.QueryTransform();
        for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
             parent = parent->GetParent())
            if (GameObject* owner = parent->GetGameObjectPtr())
                if (Morva::Component* component = owner->QueryComponentByType(type))
                    return component;
        return nullptr;
    }

    // The bodies derive from Component alone, so the component is the body; the physics
    // areas are reached only through their interfaces.
    template<class Body>
    Body& AsBody(Morva::Component& component)
    {
        // Both body types are merely declared here, which rules out static_cast. Nothing is
        // checked, so the component must have been found with the TypeRecord of the same body
        // type.
        return *reinterpret_cast<Body*>(&component);
    }

    float LargestComponent(const Vector3f& v) { return fmaxf(v.x, fmaxf(v.y, v.z)); }

    void Widen(Vector3f& min, Vector3f& max, float by)
    {
        min -= Vector3f(by, by, by);
        max += Vector3f(by, by, by);
    }
}

void ParticleSystem::SampleTransformInto(Matrix4x4f& localToWorld, Matrix4x4f& emitterToSimulation,
                                         Vector3f& emitterScale, Vector3f& scalingScale) const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    int scalingMode = m_ReadOnlyState->scalingMode;
    const ShapeModule& shape = m_Modules->shape;
    // A shape that emits from a renderer follows that renderer's transform with its full hierarchy
    // scale, whatever the settings say. If the renderer, its object or its transform is missing,
    // the system's own transform stays, still with hierarchy scaling.
    if (shape.enabled && shape.EmitsFromRenderer())
    {
        scalingMode = kParticleScalingHierarchy;
        if (Renderer* renderer = shape.GetShapeRenderer())
            if (GameObject* owner = renderer->GetGameObjectPtr())
                if (Transform* rendererTransform = owner->QueryTransform())
                    transform = rendererTransform;
    }
    Matrix4x4f matrix = Matrix4x4f::identity;
    emitterScale = scalingScale = Vector3f(1.0f, 1.0f, 1.0f);
    if (transform != nullptr)
    {
        // Each mode decides which scale enters the matrix and which output reports it. With a
        // parent scale of 2 and a local scale of 3, local mode scales the matrix and scalingScale
        // by 3; shape mode leaves the matrix unscaled and sets emitterScale to 6; hierarchy mode
        // scales the matrix and scalingScale by 6. An output that a mode does not set stays at 1.
        switch (scalingMode)
        {
        case kParticleScalingLocal:
            scalingScale = transform->GetLocalScale();
            matrix = transform->GetLocalToWorldMatrixNoScale();
            matrix.Scale(scalingScale);
            break;
        case kParticleScalingShape:
            matrix = transform->GetLocalToWorldMatrixNoScale();
            emitterScale = transform->GetLossyScale();
            break;
        default:
            matrix = transform->GetLocalToWorldMatrix();
            scalingScale = transform->GetLossyScale();
            break;
        }
    }
    emitterToSimulation = matrix;
    localToWorld = matrix;
    // In a custom space the particles live relative to another transform, so the emitter matrix is
    // split in two. With the emitter at x = 5 and the space at x = 2, emitterToSimulation moves by
    // 3 and localToWorld by 2, which together give 5 again. Without a custom transform the space
    // is the identity, so particles are held in world coordinates.
    if (m_ReadOnlyState->moveWithTransform == kParticleSimulationCustom)
    {
        const Transform* custom = m_ReadOnlyState->moveWithCustomTransform.Get();
        const Matrix4x4f space = custom != nullptr ? custom->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        Matrix4x4f inverse;
        Matrix4x4f::InvertGeneral3D(space, inverse);
        inverse *= matrix;
        emitterToSimulation = inverse;
        localToWorld = space;
    }
}

void ParticleSystem::SampleTransform()
{
    ParticleSystemState& state = *m_State;
    // Overwrites the stored matrices but not worldToLocal, so the inverse has to be renewed
    // separately after this call.
    SampleTransformInto(state.localToWorld, state.emitterToSimulation, state.emitterScale, state.scalingScale);
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // The rotation is the local one of the system's own transform, even when the matrices above
    // came from a shape renderer.
    if (transform != nullptr)
        QuaternionToMatrix(transform->GetLocalRotation(), state.emitterRotation);
    else
        state.emitterRotation = Matrix3x3f::identity;
}

void ParticleSystem::UpdateRigidbodyVelocity()
{
    ParticleSystemState& state = *m_State;
    GameObject* gameObject = GetGameObjectPtr();
    // A body's motion matters here for world-space particles alone. Clearing the flag also makes
    // the stored position stale, so a later return to world space starts from a fresh one.
    if (m_ReadOnlyState->moveWithTransform != kParticleSimulationWorld || gameObject == nullptr)
    {
        state.hasRigidbody = false;
        return;
    }
    Morva::Component* body = nullptr;
    bool kinematic = false;
    Vector3f velocity(0.0f, 0.0f, 0.0f);
    IPhysics* physics = GetIPhysics();
    // A 3D body takes precedence: the 2D search runs when no 3D body is found on the object or
    // above it. A kinematic 3D body still counts as found and so blocks the 2D search.
    if (Morva::Component* body3D = physics != nullptr ? FindComponentUpwards(*gameObject, ::TypeOf<Rigidbody>()) : nullptr)
    {
        body = body3D;
        kinematic = physics->IsBodyKinematic(AsBody<Rigidbody>(*body3D));
        if (!kinematic)
            velocity = physics->GetBodyVelocity(AsBody<Rigidbody>(*body3D));
    }
    else if (IPhysics2D* physics2D = GetIPhysics2D())
    {
        if (Morva::Component* body2D = FindComponentUpwards(*gameObject, ::TypeOf<Rigidbody2D>()))
        {
            body = body2D;
            const Rigidbody2D& rigidbody = AsBody<Rigidbody2D>(*body2D);
            kinematic = physics2D->IsRigidbodyKinematic(rigidbody);
            if (!kinematic)
            {
                const Vector2f v = physics2D->GetRigidbodyVelocity(rigidbody);
                velocity = Vector3f(v.x, v.y, 0.0f);
            }
        }
    }
    // A kinematic body is treated like no body at all, and its velocity is not even asked for.
    if (body == nullptr || kinematic)
        state.hasRigidbody = false;
    else
    {
        const Transform* bodyTransform = body->GetGameObject().QueryTransform();
        const Vector3f p = bodyTransform != nullptr ? bodyTransform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        // On the first update, or when the last one had no usable body, the previous position
        // equals the current one and the displacement is 0. A body seen at x = 1 and then at x = 3
        // gives 1 as the previous position and a displacement of 2.
        state.rigidbodyPreviousPosition = state.firstUpdatePending || !state.hasRigidbody ? p : state.rigidbodyPosition;
        state.hasRigidbody = true;
        state.rigidbodyPosition = p;
        state.rigidbodyVelocity = velocity;
    }
    // Reached in world space with or without a body. The initial mode needs the per-particle
    // emitter velocity arrays, so they are enabled before particles are emitted.
    const InheritVelocityModule& inherit = m_Modules->inheritVelocity;
    if (inherit.enabled && inherit.GetEffectiveMode() == InheritVelocityModule::kInheritVelocityInitial)
        m_Particles->EnableEmitterVelocity();
}

// Computes the box in simulation space, which GetWorldBounds later converts. Systems that are
// stepped, and all sub-emitters, are measured from their particles; the others get a box from the
// ranges of their settings. Both paths then share the size margins at the end.
void ParticleSystem::UpdateBounds(ParticleSystem& system, ParticleSystemParticles& p, ParticleSystemState& state)
{
    const ParticleSystemReadOnlyState& settings = *system.m_ReadOnlyState;
    const ParticleSystemModules& m = *system.m_Modules;
    const ParticleSystemRenderer* renderer = system.GetRenderer();
    const bool world = settings.moveWithTransform == kParticleSimulationWorld;
    // The position loop below reads whole groups of four, so 5 particles mean 8 slots. The tail
    // has to be filled first, or leftover values in slots 5 to 7 would stretch the box.
    p.FillTail();
    Vector3f min(__builtin_inff(), __builtin_inff(), __builtin_inff());
    // An inverted, infinite box, so the first position replaces both corners.
    Vector3f max = -min;
    const size_t count = p.GetParticleCount();
    if (!state.supportsProcedural || state.isSubEmitter)
    {
        if (count > 0)
        {
            const size_t end = RoundUpToMultipleOf4(count);
            for (size_t i = 0; i < end; ++i)
            {
                const Vector3f position(p.position[0].data()[i], p.position[1].data()[i], p.position[2].data()[i]);
                min = ParticleMin(min, position);
                max = ParticleMax(max, position);
            }
            // A stretched particle also covers the stretch behind it, so its far end is added.
            // With velocity 4 along x, velocity scale 0.5, size 1 and length scale 2, the factor
            // is 0.5 + 1 * 2 * 0.25 = 1 and the tail lies 4 units behind.
            if (renderer != nullptr && renderer->m_RenderMode == kParticleRenderStretched)
                for (size_t i = 0; i < count; ++i)
                {
                    const Vector3f position(p.position[0][i], p.position[1][i], p.position[2][i]);
                    const Vector3f v(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                                     p.velocity[2][i] + p.animatedVelocity[2][i]);
                    const float lengthSquared = SqrMagnitude(v);
                    // A nearly still particle has no usable direction; an inverse of 0 drops the
                    // length term and avoids a division by zero.
                    const float inverse = lengthSquared > 1e-5f ? 1.0f / sqrtf(lengthSquared) : 0.0f;
                    const Vector3f tail =
                        position - v * (renderer->m_VelocityScale + p.size[0][i] * renderer->m_LengthScale * inverse);
                    min = ParticleMin(min, tail);
                    max = ParticleMax(max, tail);
                }
            if (m.trail.enabled && p.usesTrails)
            {
                // The trail storage can have fewer slots than there are particles, so the smaller
                // number limits the loop.
                const size_t slots = p.trails.slotCount < count ? p.trails.slotCount : count;
                for (size_t i = 0; i < slots; ++i)
                    if (p.trails.count[i] != 0)
                    {
                        const ParticleTrailPoint& oldest = p.trails.Point(i, 0);
                        const Vector3f point(oldest.x, oldest.y, oldest.z);
                        min = ParticleMin(min, point);
                        max = ParticleMax(max, point);
                    }
            }
        }
        else
            min = max = world ? state.GetEmitterPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    }
    else
    {
        // The farthest travel along the emission direction is speed times the longest lifetime.
        // Speeds from -2 to 5 over 3 seconds give reaches of -6 and 15, and the box spans both.
        // Zero is always included because particles start at the origin.
        const float lifetime = m.initial.startLifetime.FindValueRange().max;
        const MinMaxCurveRange speed = m.initial.startSpeed.FindValueRange();
        const float reachMin = speed.min * lifetime;
        const float reachMax = speed.max * lifetime;
        // The origin and the reach along +z, the emission direction.
        min = Vector3f(0.0f, 0.0f, fminf(0.0f, fminf(reachMin, reachMax)));
        max = Vector3f(0.0f, 0.0f, fmaxf(0.0f, fmaxf(reachMin, reachMax)));
        if (m.shape.enabled)
        {
            float d0 = reachMin, d1 = reachMax;
            m.shape.CalculateProceduralBounds(min, max, state.emitterScale, d0, d1);
        }
        // Distance fallen over a whole lifetime, half of g * t * t: a gravity of -10 with modifier
        // 1 and 2 seconds gives -20. Gravity is a world direction, so it is turned into local
        // space unless the simulation runs in world space.
        Vector3f gravity = m.initial.GetGravity() * (m.initial.gravityModifier.GetScalar() * lifetime * lifetime * 0.5f);
        if (!world)
            gravity = ParticleMultiplyVector(state.worldToLocal, gravity);
        // Each axis grows on one side: -20 on y lowers min.y by 20 and leaves max.y, because
        // newborn particles have not fallen yet.
        for (int axis = 0; axis < 3; ++axis)
            (gravity[axis] > 0.0f ? max : min)[axis] += gravity[axis];
        if (m.velocity.enabled)
        {
            Vector3f low, high;
            m.velocity.CalculateProceduralBounds(lifetime, state.worldToLocal, low, high);
            // Comparing with the old corner keeps the box from shrinking when the whole range lies
            // on one side. A low of 1 and a high of 4 leave min alone and move max by 4. The force
            // module below follows the same rule.
            min = ParticleMin(min, min + low);
            max = ParticleMax(max, max + high);
        }
        if (m.force.enabled)
        {
            Vector3f low, high;
            m.force.CalculateProceduralBounds(lifetime, state.worldToLocal, low, high);
            min = ParticleMin(min, min + low);
            max = ParticleMax(max, max + high);
        }
        if (renderer != nullptr && renderer->m_RenderMode == kParticleRenderStretched)
        {
            const MinMaxCurveRange size = (m.initial.size3D ? m.initial.startSizeY : m.initial.startSize).FindValueRange();
            // Multiplied out, this is the top speed times the velocity scale plus the length scale
            // times the size: speed 4, scales 0.5 and 2 and size 1 give 4. The test avoids
            // dividing by a speed near 0. Directions are not known here, so all sides widen.
            const float margin = speed.max > 1e-5f
                                     ? speed.max * (renderer->m_VelocityScale + fabsf(renderer->m_LengthScale) * size.max / speed.max)
                                     : speed.max * renderer->m_VelocityScale;
            Widen(min, max, margin);
        }
    }

    float margin = m.initial.startSize.FindValueRange().max;
    if (p.uses3DSize)
        margin = fmaxf(margin, fmaxf(m.initial.startSizeY.FindValueRange().max, m.initial.startSizeZ.FindValueRange().max));
    // From here on the margin is a product of maxima, an upper estimate that need not match a real
    // particle. Size 2, a size curve peaking at 1.5 and a speed curve peaking at 2 give 2 * 0.71 *
    // 1.5 * 2 = 4.26.
    margin *= kSizeMargin;
    if (m.size.enabled)
    {
        float factor = m.size.curve.FindValueRange().max;
        if (p.uses3DSize)
            factor = fmaxf(factor, fmaxf(m.size.y.FindValueRange().max, m.size.z.FindValueRange().max));
        margin *= factor;
    }
    if (m.sizeBySpeed.enabled)
    {
        float factor = m.sizeBySpeed.curve.FindValueRange().max;
        if (p.uses3DSize)
            factor = fmaxf(factor, fmaxf(m.sizeBySpeed.y.FindValueRange().max, m.sizeBySpeed.z.FindValueRange().max));
        margin *= factor;
    }
    // The floor of 1 keeps a short light range from shrinking the margin that the particles
    // themselves need.
    if (m.lights.enabled)
        margin *= fmaxf(m.lights.GetLightRange() * m.lights.GetRangeMultiplier(), 1.0f);
    // An extent of 0 is passed over, as multiplying by it would remove the margin altogether.
    if (renderer != nullptr && renderer->m_RenderMode == kParticleRenderMesh && renderer->GetMaxMeshExtent() != 0.0f)
        margin *= renderer->GetMaxMeshExtent();
    // World-space positions already contain the scale but the particle size does not, so it is
    // applied here. In the other spaces GetWorldBounds transforms the whole box, margin included,
    // and scaling here would count it twice.
    if (world)
        margin *= LargestComponent(state.scalingScale);
    Widen(min, max, margin);
    // The absolute value makes negative pivots count: (0, -0.5, 0) widens by 0.5, where the plain
    // largest component would be 0.
    if (renderer != nullptr)
        Widen(min, max, LargestComponent(Abs(renderer->m_Pivot)));
    state.boundsMin = min;
    state.boundsMax = max;
}

AABB ParticleSystem::GetWorldBounds() const
{
    const ParticleSystemState& state = *m_State;
    // The box is built from centre and half size: corners 0 and 4 on an axis give 2 and 2.
    const AABB box((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    if (m_ReadOnlyState->moveWithTransform == kParticleSimulationWorld)
        return box;
    AABB world;
    TransformAABB(box, state.localToWorld, world);
    return world;
}

// Tells whether particle motion can be computed directly from age instead of step by step.
// Transfer stores the answer in the state after a read, so code that changes one of these settings
// must refresh it there.
bool ParticleSystem::SupportsProcedural() const
{
    const ParticleSystemModules& m = *m_Modules;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    // What these features do depends on the path, on other objects or on earlier steps, which age
    // alone does not give. Gravity needs a constant modifier because the closed form multiplies a
    // single value by half the squared time.
    if (settings.moveWithTransform != kParticleSimulationLocal || m.emission.rateOverDistance.GetScalar() != 0.0f ||
        m.externalForces.enabled || m.clampVelocity.enabled || m.rotationBySpeed.enabled || m.collision.enabled ||
        m.trigger.enabled || m.sub.enabled || m.noise.enabled || m.trail.enabled ||
        m.initial.gravityModifier.GetMode() != kMinMaxCurveConstant)
        return false;
    // Random placement does not depend on when a particle is born; the other radius and arc modes
    // are turned down.
    if (m.shape.enabled && (m.shape.radius.mode != MultiModeParameter::kRandom ||
                            m.shape.arc.mode != MultiModeParameter::kRandom))
        return false;
    // The x and y curves count when the axes are separate; otherwise only the main curve is used
    // and they may have any form.
    if (m.rotation.enabled && (!m.rotation.curve.SupportsPolynomialForm() ||
                               (m.rotation.separateAxes &&
                                (!m.rotation.x.SupportsPolynomialForm() || !m.rotation.y.SupportsPolynomialForm()))))
        return false;
    if (m.velocity.enabled && (!m.velocity.x.SupportsPolynomialForm() || !m.velocity.y.SupportsPolynomialForm() ||
                               !m.velocity.z.SupportsPolynomialForm()))
        return false;
    // A force drawn anew each frame depends on how many frames have passed, so it has no closed
    // form even when its curves do.
    if (m.force.enabled && (!m.force.x.SupportsPolynomialForm() || !m.force.y.SupportsPolynomialForm() ||
                            !m.force.z.SupportsPolynomialForm() || m.force.randomizePerFrame))
        return false;
    return true;
}

void ParticleSystem::OnTransformChanged(int mask)
{
    // Settings and state are used below, so a running update must finish first.
    SyncJobs(false);
    // Only the object that was itself moved to a new parent reacts; systems below it get the
    // message through an ancestor and skip this. The root's flag is then written to the whole
    // chain, so a system placed under another takes over its play-on-awake setting.
    if ((mask & kParentChanged) != 0 && (mask & kChangedThroughAncestor) == 0)
    {
        ParticleSystem* root = FindRootSystem();
        root->SetPlayOnAwakeRecursive(root->m_ReadOnlyState->playOnAwake);
    }
    GameObject* gameObject = GetGameObjectPtr();
    ParticleSystemRenderer* renderer = GetRenderer();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || renderer == nullptr)
        return;
    // The state moves only at the next update; the renderer's bounds follow the transform now.
    Matrix4x4f localToWorld, emitterToSimulation;
    Vector3f emitterScale, scalingScale;
    SampleTransformInto(localToWorld, emitterToSimulation, emitterScale, scalingScale);
    // The new matrix times the old inverse takes the last known world box to where the emitter is
    // now. If the emitter moved from x = 0 to x = 3, a box centred at 10 moves to 13. This relies
    // on worldToLocal matching the matrix that GetWorldBounds uses.
    Matrix4x4f delta = localToWorld;
    delta *= m_State->worldToLocal;
    AABB moved;
    TransformAABB(GetWorldBounds(), delta, moved);
    renderer->SetParticleBounds(moved);
}

ParticleSystem* ParticleSystem::FindRootSystem()
{
    ParticleSystem* root = this;
    for (;;)
    {
        const GameObject* gameObject = root->GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* owner = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        ParticleSystem* above = owner != nullptr ? owner->QueryComponent<ParticleSystem>() : nullptr;
        // The chain must be unbroken: if the direct parent has no particle system, the climb ends,
        // even when a grandparent has one.
        if (above == nullptr)
            return root;
        root = above;
    }
}

// Goes down by the same rule as FindRootSystem goes up: a child without a particle system ends its
// branch, and systems deeper in that branch keep their own flag.
void ParticleSystem::SetPlayOnAwakeRecursive(bool value)
{
    m_ReadOnlyState->playOnAwake = value;
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            if (ParticleSystem* system = child->QueryComponent<ParticleSystem>())
                system->SetPlayOnAwakeRecursive(value);
}
