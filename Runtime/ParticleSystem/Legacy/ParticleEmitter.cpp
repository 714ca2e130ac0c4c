/*
 * Drives the legacy emitters: UpdateAllParticleEmitters walks a list of active emitters, and each
 * one works out how many particles are due, appends them and hands its particle array and
 * ParticleFrameInfo to the animator, the collider and the renderer on its game object, in that
 * order. The base class handles counting, emitter positions and the common velocity, then calls
 * InitParticles, which a derived class such as the ellipsoid emitter uses to fill the new entries.
 * Emitters join the list in AwakeAfterLoad or ClearParticles and leave it when deactivated. The
 * random generators are shared by the emitters and reseeded when a level is loaded.
 */
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"

#include <math.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystem/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystem/Legacy/WorldParticleCollider.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(ParticleEmitter, 88, &ParticleEmitter::InitializeClass, nullptr, &ParticleEmitter::CleanupClass);
MORVA_ATTACH_CLASS_WITH_HOOKS(EllipsoidParticleEmitter, 15, &EllipsoidParticleEmitter::InitializeClass, nullptr,
                              &EllipsoidParticleEmitter::CleanupClass);

namespace
{
    enum : int
    {
        kParticleEmitterVersion = 2,
        kEmitterVelocityScaleVersion = 1,  // stored scales were 40 times larger
        kLegacyParticlesSlot = 77,         // after audio, before procedural textures
    };
    // Shorter frames, including those with a delta time of 0, are skipped altogether, which also
    // keeps 1 / deltaTime at 10000 or less.
    constexpr float kMinUpdateDeltaTime = 0.0001f;
    constexpr float kMaxLegacyEnergy = 1e20f;
    constexpr float kTwoPi = 6.2831855f;
    constexpr float kPi = 3.1415927f;
    constexpr float kCubeRootExponent = 0.33333334f;
    constexpr float kTangentEpsilon = 1e-5f;

    RandomGenerator s_EmissionRandom(kLegacyEmissionSeed);
    RandomGenerator s_EllipsoidRandom(kLegacyEllipsoidSeed);

    // NaN and negative energies become 0, and infinity becomes kMaxLegacyEnergy, so later sums and
    // ratios start from a finite value.
    float ClampEnergy(float energy) { return energy > 0.0f ? (energy < kMaxLegacyEnergy ? energy : kMaxLegacyEnergy) : 0.0f; }

    // (x, y) over its length, or zero when that length is too small to give a direction.
    Vector3f DirectionOrZero(const Vector3f& v, float length)
    {
        return length > kTangentEpsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
}

RandomGenerator& GetLegacyEmissionRandom() { return s_EmissionRandom; }
RandomGenerator& GetLegacyEllipsoidRandom() { return s_EllipsoidRandom; }

// [SECTION] ParticleEmitter
ParticleEmitter::ParticleEmitter(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_Particles(kMemParticles), m_ListNode(this)
{
}

ParticleEmitter::~ParticleEmitter() = default;

List<ListNode<ParticleEmitter>>& ParticleEmitter::GetEmitterList()
{
    // A function-local static is built on first use, so the list exists however early it is asked
    // for.
    static List<ListNode<ParticleEmitter>> s_Emitters;
    return s_Emitters;
}

void ParticleEmitter::ReseedRandom() { s_EmissionRandom.SetSeed(kLegacyEmissionSeed); }

void ParticleEmitter::InitializeClass()
{
    GetEngineCallbacks().levelWasLoaded.Register(&ParticleEmitter::ReseedRandom);
    GetPlayerLoopSlots().slots[kLegacyParticlesSlot] = &UpdateAllParticleEmitters;
    // The same update also runs after a scene load, besides its slot in the player loop.
    GetEngineCallbacks().resetAfterSceneLoad.Register(&UpdateAllParticleEmitters);
}

void ParticleEmitter::CleanupClass()
{
    // Undoes InitializeClass in reverse order; the list is emptied last, when neither the callback
    // nor the slot can start another walk over it.
    GetEngineCallbacks().resetAfterSceneLoad.Unregister(&UpdateAllParticleEmitters);
    GetPlayerLoopSlots().slots[kLegacyParticlesSlot] = nullptr;
    GetEngineCallbacks().levelWasLoaded.Unregister(&ParticleEmitter::ReseedRandom);
    GetEmitterList().clear();
}

Transform* ParticleEmitter::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

void ParticleEmitter::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // Starting with equal positions keeps a move made before activation from counting as emitter
    // motion.
    if (active)
        ResetEmitterPositions();
    // UpdateEmission starts a one-shot burst only while the array is empty, so leftover particles
    // would hold the burst back.
    if (m_OneShot)
        ClearParticles();
    SetInManager(active);
}

void ParticleEmitter::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Otherwise an emitter that is reactivated with emission off would at once satisfy the "has
    // emitted and stopped" condition of ShouldAutodestruct. The particles themselves are kept.
    m_FrameInfo.hasEmitted = false;
    SetInManager(false);
}

void ParticleEmitter::SetEnabled(bool enabled)
{
    // A disabled emitter stays in the list and is turned away in UpdateParticleSystem. Its
    // particles freeze as well, since the animator is called from there.
    if (m_Enabled != enabled)
        m_Enabled = enabled;
}

void ParticleEmitter::SetInManager(bool inList)
{
    // The emitter may be in the list already, as AwakeAfterLoad and ClearParticles both come here;
    // the test prevents a second insertion of the same node.
    if (inList && !m_ListNode.IsInList())
        GetEmitterList().push_back(m_ListNode);
    else if (!inList)
        m_ListNode.RemoveFromList();
}

void ParticleEmitter::ClearParticles()
{
    // For a one-shot emitter that is still emitting, an empty array means a new burst in the next
    // update.
    m_Particles.resize_without_fill(0);
    GameObject* gameObject = GetGameObjectPtr();
    SetInManager(gameObject != nullptr && gameObject->IsActiveInHierarchy());
}

void ParticleEmitter::ResetEmitterPositions()
{
    Transform* transform = GetTransformPtr();
    if (useWorldSpace && transform != nullptr)
        m_Position = transform->GetPosition();
    else
        m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    // Equal positions mean no emitter velocity and a path of zero length in DrawPathPoint.
    m_PreviousPosition = m_Position;
}

void ParticleEmitter::InitParticleEnergy(RandomGenerator& random, Particle& particle, float deltaTime) const
{
    const float energy = ClampEnergy(LegacyRange(random, minEnergy, maxEnergy));
    // The margin is left out of startEnergy, which the animator divides by for the colour ramp.
    // With energy 0 and a delta time of 0.02, the particle starts at 0.021 and has 0.001 left
    // after its first ageing, so it is shown for one frame.
    particle.startEnergy = energy;
    // The animator ages the particle in this same frame; the margin keeps it alive through it.
    particle.energy = energy + deltaTime + 0.001f;
}

Vector3f ParticleEmitter::DrawPathPoint(RandomGenerator& random, const Vector3f& velocity, float deltaTime) const
{
    // New particles are spread along the emitter's path of this frame and moved ahead by up to one
    // frame of travel, so a fast emitter leaves a trail and not a clump per frame. Between x = 0
    // and x = 10, a draw of 0.3 starts at x = 3 before the travel is added.
    const float travel = LegacyRange(random, 0.0f, deltaTime);
    return m_PreviousPosition + velocity * travel + (m_Position - m_PreviousPosition) * random.GetFloat();
}

Vector3f ParticleEmitter::DrawRandomVelocity(RandomGenerator& random) const
{
    // An even z and an even angle give directions spread evenly over the sphere, and the cube root
    // spreads the lengths evenly through its volume: a draw of 0.125 gives radius 0.5, and that
    // inner ball holds one eighth of the volume. rndVelocity then stretches the ball along each
    // axis.
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float angle = LegacyRange(random, 0.0f, kTwoPi);
    const float radius = powf(random.GetFloat(), kCubeRootExponent);
    const float s = sqrtf(1.0f - z * z);
    return Vector3f(s * cosf(angle) * radius * rndVelocity.x, s * sinf(angle) * radius * rndVelocity.y,
                    z * radius * rndVelocity.z);
}

void ParticleEmitter::InitParticleSpin(RandomGenerator& random, Particle& p) const
{
    p.rotation = rndRotation ? LegacyRange(random, 0.0f, kTwoPi) : 0.0f;
    // The settings are in degrees per second, the particle holds radians per second: 180 becomes
    // about 3.14. A setting of 90 with a random part of 45 covers 45 to 135 degrees.
    p.angularVelocity = (angularVelocity + rndAngularVelocity * (1.0f - 2.0f * random.GetFloat())) / 360.0f * 2.0f * kPi;
    // White stays in place unless an animator blends its ramp over it.
    p.color = ColorRGBA32(255, 255, 255, 255);
    p.size = LegacyRange(random, minSize, maxSize);
}

// [SECTION] The frame
void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !m_Enabled)
        return;
    // Refilled in each update, as the settings may change between frames. grownMaxSize keeps this
    // value when there is no animator or it is stopped.
    m_FrameInfo.maxSize = maxSize;
    m_FrameInfo.grownMaxSize = maxSize;
    m_FrameInfo.maxEnergy = ClampEnergy(maxEnergy);
    m_FrameInfo.worldSpace = useWorldSpace;
    // Stays set after emission is switched off, until Deactivate clears it; autodestruct relies on
    // that memory.
    if (m_Emit)
        m_FrameInfo.hasEmitted = true;
    m_FrameInfo.emitting = m_Emit;

    ParticleAnimator* animator = gameObject->QueryComponent<ParticleAnimator>();
    if (m_Emit)
    {
        // Without this test a one-shot emitter would refill its empty array before the animator
        // could see it empty, and autodestruct would never come due while m_Emit is set.
        const bool spent = animator != nullptr && m_OneShot && m_Particles.size() == 0 &&
                           animator->ShouldAutodestruct(m_FrameInfo);
        if (!spent)
            UpdateEmission(deltaTime);
    }
    // Called with emission off as well, so that the remaining particles go on ageing.
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_FrameInfo, deltaTime);
    // The animator may have destroyed the game object's behaviours; the object itself lives
    // until the delayed call.
    if (WorldParticleCollider* collider = gameObject->QueryComponent<WorldParticleCollider>())
        collider->UpdateParticleCollisions(m_Particles, m_FrameInfo, deltaTime);
    // Comes last, once spawning, animation and collisions are done with the positions and bounds.
    if (ParticleRenderer* renderer = gameObject->QueryComponent<ParticleRenderer>())
        MarkLegacyParticleBoundsChanged(*renderer);
}

void ParticleEmitter::UpdateEmission(float deltaTime)
{
    const float limit = static_cast<float>(kMaxLegacyParticles);
    // Room for the largest population: a one-shot needs one full burst, rounded to the nearest
    // count, while a steady emitter needs rate times lifetime, rounded up. 1.2 per second over 2
    // seconds is 2.4, which makes room for 3.
    const uint32_t room = m_OneShot ? LegacyCount(fminf(maxEmission, limit) + 0.5f)
                                    : LegacyCount(fminf(maxEmission * maxEnergy, limit) + 0.99999994f);
    m_Particles.reserve(room);

    // A new rate is drawn in each call, even when a one-shot emitter still has particles and will
    // not use it.
    float rate = LegacyRange(s_EmissionRandom, minEmission, maxEmission);
    if (static_cast<float>(room) < rate)
        rate = static_cast<float>(room);

    uint32_t count = 0;
    if (m_OneShot)
        count = m_Particles.size() == 0 ? LegacyCount(rate + 0.5f) : 0u;
    else
    {
        // The fraction of a particle is carried over, so low rates are not lost to rounding. At 10
        // per second and a delta time of 0.125, 1.25 are due: one is spawned and 0.25 kept, and
        // the fourth frame reaches 2, making 5 particles in half a second.
        m_EmissionRemainder = rate * deltaTime + m_EmissionRemainder;
        count = LegacyCount(m_EmissionRemainder);
        m_EmissionRemainder -= static_cast<float>(count);
    }
    // The capacity reserved above serves as the limit on live particles, so the reserve has to
    // come before this line. What exceeds it is dropped and not put back into the remainder.
    const size_t free = m_Particles.capacity() - m_Particles.size();
    if (count > free)
        count = static_cast<uint32_t>(free);

    Transform* transform = GetTransformPtr();
    if (useWorldSpace)
    {
        // Moved on even when no particle is due, so the path covers only the last step and not the
        // whole time since the last spawn.
        m_PreviousPosition = m_Position;
        if (transform != nullptr)
            m_Position = transform->GetPosition();
    }
    else
    {
        m_PreviousPosition = Vector3f(0.0f, 0.0f, 0.0f);
        m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (count >= 1)
        Emit(count, deltaTime > 0.00001f ? 1.0f / deltaTime : 1.0f);
}

void ParticleEmitter::Emit(uint32_t count, float inverseDeltaTime)
{
    if (count == 0)
        return;
    // The first burst gets no velocity from the emitter's jump to where it starts.
    if (m_FirstEmission)
    {
        ResetEmitterPositions();
        m_FirstEmission = false;
    }
    const size_t first = m_Particles.size();
    size_t target = first + count;
    // A second limit, on the total, for callers that pass a count UpdateEmission has not trimmed.
    if (target > kMaxLegacyParticles)
        target = kMaxLegacyParticles;
    // The array is full already, so there is nothing to initialise.
    if (target <= first)
        return;
    Particle zero{};
    // New entries are appended zeroed, and first marks where they begin; InitParticles must leave
    // the particles before it alone.
    m_Particles.resize(target, zero);
    Vector3f velocity;
    Matrix3x3f orientation;
    CalcVelocityAndMatrix(inverseDeltaTime, velocity, orientation);
    InitParticles(m_Particles, velocity, orientation, first);
}

void ParticleEmitter::CalcVelocityAndMatrix(float inverseDeltaTime, Vector3f& velocity, Matrix3x3f& orientation)
{
    Transform* transform = GetTransformPtr();
    if (useWorldSpace)
    {
        if (transform != nullptr)
        {
            m_Position = transform->GetPosition();
            QuaternionToMatrix(transform->GetRotation(), orientation);
        }
        else
            orientation = Matrix3x3f::identity;
        // emitterVelocityScale sets how much of the emitter's own motion is inherited: a move of
        // 0.5 in 0.02 seconds is a speed of 25, and a scale of 0.05 passes on 1.25.
        velocity = MultiplyLegacy(orientation, localVelocity) + worldVelocity +
                   (m_Position - m_PreviousPosition) * inverseDeltaTime * emitterVelocityScale;
    }
    else
    {
        // The particles live in the emitter's own space here, so nothing is rotated except
        // worldVelocity, which is brought into that space. The emitter's motion adds nothing.
        orientation = Matrix3x3f::identity;
        velocity = localVelocity + (transform != nullptr ? transform->InverseTransformDirection(worldVelocity) : worldVelocity);
    }
}

void UpdateAllParticleEmitters()
{
    TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr || !IsWorldPlaying())
        return;
    const float deltaTime = time->GetDeltaTime();
    if (deltaTime < kMinUpdateDeltaTime)
        return;
    SafeListIterator<ListNode<ParticleEmitter>> it(ParticleEmitter::GetEmitterList());
    while (ListNode<ParticleEmitter>* node = it.Next())
        node->GetData()->UpdateParticleSystem(deltaTime);
}

// [SECTION] Stored form
template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kParticleEmitterVersion);
    // None of the fields below is an object reference, so a remapping pass has nothing to visit.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
        transfer.Transfer(m_Emit, "m_Emit");
        // Pads the stream after the two flags, before the floats; the order of these calls is the
        // stored layout, so moving one breaks existing data.
        transfer.Align();
        transfer.Transfer(minSize, "minSize");
        transfer.Transfer(maxSize, "maxSize");
        transfer.Transfer(minEnergy, "minEnergy");
        transfer.Transfer(maxEnergy, "maxEnergy");
        transfer.Transfer(minEmission, "minEmission");
        transfer.Transfer(maxEmission, "maxEmission");
        transfer.Transfer(worldVelocity, "worldVelocity");
        transfer.Transfer(localVelocity, "localVelocity");
        transfer.Transfer(rndVelocity, "rndVelocity");
        transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
        transfer.Transfer(tangentVelocity, "tangentVelocity");
        transfer.Transfer(angularVelocity, "angularVelocity");
        transfer.Transfer(rndAngularVelocity, "rndAngularVelocity");
        transfer.Transfer(rndRotation, "rndRotation");
        transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
        transfer.Transfer(m_OneShot, "m_OneShot");
        // Converts old data once while it is read: a stored 2 becomes 0.05.
        if constexpr (TransferFunction::IsConvertingRead())
            if (transfer.IsStoredVersionAtMost(kEmitterVelocityScaleVersion))
                emitterVelocityScale /= 40.0f;
    }
}
MORVA_IMPLEMENT_TRANSFERS(ParticleEmitter)
MORVA_EXPORT_TRANSFER_TEMPLATE(ParticleEmitter)

// [SECTION] EllipsoidParticleEmitter
EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelIdentifier label, CreationMode mode)
    : ParticleEmitter(label, mode)
{
}

EllipsoidParticleEmitter::~EllipsoidParticleEmitter() = default;

void EllipsoidParticleEmitter::ReseedRandom() { s_EllipsoidRandom.SetSeed(kLegacyEllipsoidSeed); }

void EllipsoidParticleEmitter::InitializeClass()
{
    GetEngineCallbacks().levelWasLoaded.Register(&EllipsoidParticleEmitter::ReseedRandom);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GetEngineCallbacks().levelWasLoaded.Unregister(&EllipsoidParticleEmitter::ReseedRandom);
}

void EllipsoidParticleEmitter::InitParticles(dynamic_array<Particle>& particles, const Vector3f& velocity,
                                             const Matrix3x3f& orientation, size_t first)
{
    TimeManager* time = GetTimeManagerIfExists();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Local copies keep the loop's state out of reach of the particle stores.
    RandomGenerator random = s_EllipsoidRandom;
    // Starts from the current bounds, so the new particles widen them and do not replace them. An
    // animator that simulates this frame resets and rebuilds them afterwards.
    ParticleFrameInfo bounds = GetFrameInfo();
    const Vector3f ellipsoid = m_Ellipsoid;
    // The limit applies before the cube root, so it is a share of the volume and not of the
    // radius: 0.125 leaves a hollow core of half the radius.
    const float minRange = m_MinEmitterRange;
    const Vector3f tangent = tangentVelocity;
    Particle* data = particles.data();
    for (size_t i = first, n = particles.size(); i < n; ++i)
    {
        Particle& p = data[i];
        InitParticleEnergy(random, p, deltaTime);
        p.position = DrawPathPoint(random, velocity, deltaTime);

        float z = 1.0f - 2.0f * random.GetFloat();
        float angle = LegacyRange(random, 0.0f, kTwoPi);
        // The cube root spreads particles evenly through the shell's volume.
        float radius = powf(LegacyRange(random, minRange, 1.0f), kCubeRootExponent);
        float s = sqrtf(1.0f - z * z);
        const Vector3f point(s * cosf(angle) * ellipsoid.x * radius, s * sinf(angle) * ellipsoid.y * radius,
                             z * ellipsoid.z * radius);
        // The offset turns with the emitter in world space; in local space the matrix is the
        // identity.
        p.position = p.position + MultiplyLegacy(orientation, point);

        p.velocity = velocity + MultiplyLegacy(orientation, DrawRandomVelocity(random));

        // Points around the y axis, at right angles to the offset: (3, 0, 4) gives (0.8, 0, -0.6).
        // An offset on the y axis has no such direction and adds no velocity.
        const Vector3f t1 = DirectionOrZero(Vector3f(point.z, 0.0f, -point.x), sqrtf(point.x * point.x + point.z * point.z));
        const Vector3f t2 = DirectionOrZero(Vector3f(point.x, 0.0f, -point.y), sqrtf(point.x * point.x + point.y * point.y));
        // Points from the centre through the offset, so a positive tangentVelocity.z drives
        // particles outwards.
        const Vector3f t3 = DirectionOrZero(point, Magnitude(point));
        p.velocity = p.velocity + MultiplyLegacy(orientation, t1 * tangent.x) + MultiplyLegacy(orientation, t2 * tangent.y) +
                     MultiplyLegacy(orientation, t3 * tangent.z);

        InitParticleSpin(random, p);
        bounds.Encapsulate(p.position);
    }
    GetFrameInfo().minBounds = bounds.minBounds;
    GetFrameInfo().maxBounds = bounds.maxBounds;
    // Stores the advanced state, so the next burst, from this or another ellipsoid emitter,
    // continues the sequence.
    s_EllipsoidRandom = random;
}

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // The base class ends its data with single-byte flags, so the stream is padded before the
        // vector.
        transfer.Align();
        transfer.Transfer(m_Ellipsoid, "m_Ellipsoid");
        transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
    }
}
MORVA_IMPLEMENT_TRANSFERS(EllipsoidParticleEmitter)
