/*
 * Ties the particle component to the engine, sets the defaults and limits of its settings, manages
 * the lifetime of its four heap blocks and reads or writes its stored form. Class setup routes
 * transform and mesh messages to the receiving component and puts the static begin and end updates
 * in the player loop; class cleanup empties those slots before it destroys the manager. In a
 * transfer the settings pass first, because module checks use the clamped cycle length, then the
 * modules, and a read ends by marking the run-time state for a restart. Settings and state die
 * with the component, while particles and modules leave together through a reference count.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(ParticleSystem, 198, &ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass);

namespace
{
    enum { kParticleSystemCustomBinding = 27 };

    // The cast checks nothing: it relies on the callback being registered for this component type.
    // The int payload is the change mask that OnTransformChanged tests.
    void OnParticleSystemTransformChanged(Object* receiver, int, MessageData& data)
    {
        static_cast<ParticleSystem*>(receiver)->OnTransformChanged(data.GetData<int>());
    }

    void OnParticleSystemMeshDeleted(Object* receiver, int, MessageData&)
    {
        static_cast<ParticleSystem*>(receiver)->GetModules().shape.OnMeshDeleted();
    }

    void OnParticleSystemMeshModified(Object* receiver, int, MessageData&)
    {
        static_cast<ParticleSystem*>(receiver)->GetModules().shape.OnMeshModified();
    }
}

// [SECTION] Settings and state records
void ParticleSystemReadOnlyState::Reset()
{
    startDelay.SetConstant(0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    // A placeholder when called from ResetToContext, which afterwards draws a seed from the
    // manager if there is one.
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    moveWithTransform = kParticleSimulationLocal;
    scalingMode = kParticleScalingLocal;
    moveWithCustomTransform = PPtr<Transform>();
}

// Forces the settings into their ranges: a length of 0 becomes 0.1 and a speed of 250 becomes 100.
// In each clamp fmaxf comes first, and it returns its other argument for a NaN, so a NaN length
// also ends as 0.1.
void ParticleSystemReadOnlyState::CheckConsistency()
{
    lengthInSec = fminf(fmaxf(lengthInSec, 0.1f), 100000.0f);
    startDelay.SetScalar(fmaxf(startDelay.GetScalar(), 0.0f));
    simulationSpeed = fminf(fmaxf(simulationSpeed, 0.0f), 100.0f);
    // Prewarm needs looping and excludes a start delay. A single-cycle system loses prewarm but
    // keeps its delay, while a looping, prewarmed one with a delay of 2 ends with 0.
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.SetConstant(0.0f);
}

// The bounds start inverted, min at plus and max at minus infinity, which marks an empty box until
// UpdateBounds writes one. While firstUpdatePending is set, UpdateRigidbodyVelocity takes the
// current position as the previous one too, so the first update sees no jump from the origin.
ParticleSystemState::ParticleSystemState()
    : accumulatedDt(0.0f), delayT(0.0f), playState(kParticleStopped), needRestart(true), stopEmitting(false),
      collisionQueries(0), collisionQueryStart(0), usedAsSubEmitter(false), supportsProcedural(true), isSubEmitter(false),
      scalingModeChanged(false), culled(false), firstUpdatePending(true), cullTime(0.0), stopTime(0.0), loopCount(0),
      localToWorld(Matrix4x4f::identity), emitterToSimulation(Matrix4x4f::identity), worldToLocal(Matrix4x4f::identity),
      emitterRotation(Matrix3x3f::identity), previousPosition(0.0f, 0.0f, 0.0f), emitterVelocity(0.0f, 0.0f, 0.0f),
      emitterScale(1.0f, 1.0f, 1.0f), scalingScale(1.0f, 1.0f, 1.0f), hasRigidbody(false),
      rigidbodyPreviousPosition(0.0f, 0.0f, 0.0f), rigidbodyPosition(0.0f, 0.0f, 0.0f),
      rigidbodyVelocity(0.0f, 0.0f, 0.0f), boundsMin(__builtin_inff(), __builtin_inff(), __builtin_inff()),
      boundsMax(-__builtin_inff(), -__builtin_inff(), -__builtin_inff()), t(0.0f), emissionBatches(kMemParticles)
{
    emission.Reset(0);
}

// Points at the owner's settings and state instead of copying them, so the record must not outlive
// the owner. The array pointers start null with counts of 0 and are filled in later.
ParticleSystemUpdateData::ParticleSystemUpdateData(ParticleSystem& owner)
    : system(&owner), readOnlyState(&owner.GetReadOnlyState()), state(&owner.GetState()), subEmitters(nullptr),
      subEmitterCount(0), birth(nullptr), birthCount(0), collision(nullptr), collisionCount(0), death(nullptr),
      deathCount(0), collisionData(nullptr), collisionDataCount(0), windZones(nullptr), windZoneCount(0),
      windTime(0.0f)
{
}

void ReleaseParticleBuffer(ParticleSystemParticles* particles, ParticleSystemModules* modules)
{
    // RemoveReference returns the count that is left. With two holders the first call gets 1 and
    // leaves both blocks alone; the second gets 0 and frees them. The modules go with the buffer
    // because a geometry job holding the last reference may still read them.
    if (particles == nullptr || particles->RemoveReference() != 0)
        return;
    MORVA_DELETE(modules, kMemParticles);
    MORVA_DELETE(particles, kMemParticles);
}

// [SECTION] Component
ParticleSystem::ParticleSystem(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_Particles(MORVA_NEW(ParticleSystemParticles, kMemParticles)()),
      m_ReadOnlyState(MORVA_NEW(ParticleSystemReadOnlyState, kMemParticles)()),
      m_State(MORVA_NEW(ParticleSystemState, kMemParticles)()),
      m_Modules(MORVA_NEW(ParticleSystemModules, kMemParticles)()), m_LastCollisionQuality(0), m_CollisionInterval(0),
      m_CollisionCountdown(0), m_CollisionQueryBudget(0), m_ActiveIndex(-1), m_UpdateJobPending(0)
{
}

// State and settings have no other owner and are deleted outright. The buffer and modules are
// merely released, as a geometry job can still hold a reference.
ParticleSystem::~ParticleSystem()
{
    MORVA_DELETE(m_State, kMemParticles);
    MORVA_DELETE(m_ReadOnlyState, kMemParticles);
    ReleaseParticleBuffer(m_Particles, m_Modules);
}

void ParticleSystem::InitializeClass()
{
    CreateParticleSystemManager();
    // The animation module is optional; without it the class works but its properties get no
    // binding.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterBinding(*::TypeOf<ParticleSystem>(), kParticleSystemCustomBinding,
                                   CreateParticleSystemPropertyBinding());
    MessageHandler& messages = GetMessageHandler();
    // The int type given here must match the GetData<int> in the callback. The two mesh messages
    // below register no payload type, and their callbacks ignore the data.
    messages.RegisterMessageCallback(*::TypeOf<ParticleSystem>(), EngineMessages::OnTransformChanged,
                                     &OnParticleSystemTransformChanged, ::TypeOf<int>());
    messages.RegisterMessageCallback(*::TypeOf<ParticleSystem>(), EngineMessages::OnDidModifyMeshDelete,
                                     &OnParticleSystemMeshDeleted, nullptr);
    messages.RegisterMessageCallback(*::TypeOf<ParticleSystem>(), EngineMessages::OnDidModifyMesh,
                                     &OnParticleSystemMeshModified, nullptr);
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    slots.slots[kParticlesBeginUpdateSlot] = &ParticleSystem::BeginUpdateAll;
    slots.slots[kParticlesEndUpdateSlot] = &ParticleSystem::EndUpdateAll;
    GetEngineCallbacks().resetAfterSceneLoad.Register(&ParticleSystem::UpdateAfterSceneLoad);
}

void ParticleSystem::CleanupClass()
{
    // Unlisted here so that a class initialised again holds one entry.
    GetEngineCallbacks().resetAfterSceneLoad.Unregister(&ParticleSystem::UpdateAfterSceneLoad);
    // The slots are emptied before the manager goes, so the player loop can no longer enter an
    // update that walks the manager's list.
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    slots.slots[kParticlesBeginUpdateSlot] = nullptr;
    slots.slots[kParticlesEndUpdateSlot] = nullptr;
    UnregisterParticleLightsCallback();
    DestroyParticleSystemManager();
    DestroyParticleSystemPropertyBinding();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    // The settings are clamped before the emission module is checked against their length: a
    // length of 0 reaches that check as 0.1.
    m_ReadOnlyState->CheckConsistency();
    m_Modules->initial.CheckConsistency();
    m_Modules->emission.CheckConsistency(m_ReadOnlyState->lengthInSec);
}

void ParticleSystem::ResetToContext()
{
    Super::ResetToContext();
    RequireRenderer();
    m_ReadOnlyState->Reset();
    // Must follow Reset, which sets the seed to 0. Without a manager the seed stays 0.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        m_ReadOnlyState->randomSeed = manager->GetSeedGenerator().Get();
    m_Modules->ResetDefaults();
}

void ParticleSystem::CleanupBeforeDestroy()
{
    // Update and geometry jobs are completed first, because the steps below take away mesh data
    // and lights that a running job could be using. Leaving the manager next keeps later per-frame
    // passes from reaching a half torn down system.
    SyncJobs(true);
    RemoveFromManager();
    m_Modules->shape.ReleaseMeshData();
    m_Modules->shape.DetachFromMesh();
    m_Modules->lights.ReleaseAll();
    Super::CleanupBeforeDestroy();
}

void ParticleSystem::RequireRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    // An existing renderer ends the call, so repeated calls do not add a second one.
    if (gameObject == nullptr || gameObject->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    core::string error;
    AddComponent(*gameObject, ::TypeOf<ParticleSystemRenderer>(), nullptr, &error);
    // A failed add is reported and not returned, so callers still have to expect null from
    // GetRenderer. The message is passed as an argument, not as the format, so percent signs in it
    // print unchanged.
    if (!error.empty())
        ErrorString(Format("%s", error.c_str()).c_str());
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    // Looked up on each call, so there is no cached pointer to go stale when the renderer is
    // removed.
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

// [SECTION] Settings
uint32_t ParticleSystem::GetRandomSeed() const { return m_ReadOnlyState->randomSeed; }
float ParticleSystem::GetStartDelay() const { return m_ReadOnlyState->startDelay.GetScalar(); }
// Setters here store the value as given; the ranges are applied when CheckConsistency runs.
void ParticleSystem::SetStartDelay(float seconds) { m_ReadOnlyState->startDelay.SetScalar(seconds); }
float ParticleSystem::GetSimulationSpeed() const { return m_ReadOnlyState->simulationSpeed; }
void ParticleSystem::SetSimulationSpeed(float speed) { m_ReadOnlyState->simulationSpeed = speed; }
bool ParticleSystem::GetLooping() const { return m_ReadOnlyState->looping; }
void ParticleSystem::SetLooping(bool looping) { m_ReadOnlyState->looping = looping; }
float ParticleSystem::GetLengthInSec() const { return m_ReadOnlyState->lengthInSec; }
size_t ParticleSystem::GetParticleCount() const { return m_Particles->GetParticleCount(); }

// [SECTION] Stored form: the settings, then the modules under their class names.
namespace
{
    // Versions whose settings the converting read turns into the current form.
    enum ParticleSystemStoredVersion
    {
        kStoredStartDelayFloat = 1,      // "startDelay" a float; no "scalingMode"; inherit velocity in the initial module
        kStoredSeedWithoutAuto = 3,      // no "autoRandomSeed": a seed of 0 meant a new one each play
        kStoredMoveWithTransformBool = 4,  // "moveWithTransform" a bool: true = local space
        // The version tests are inclusive and overlap: data of version 3 passes the tests for 3
        // and 4 but not the one for 1, so it gets the seed and space conversions and keeps its
        // delay curve.
        kParticleSystemVersion = 5,
    };

    // A module and, when it has one, its consistency check.
    template<class TransferFunction, class Module>
    void TransferModule(TransferFunction& transfer, Module& module, const char* name, float lengthInSec)
    {
        transfer.Transfer(module, name);
        // Chosen at compile time: a check that takes the cycle length wins, then one without
        // arguments, and a module with neither is just transferred. The check follows the transfer
        // so that it sees the values just read.
        if constexpr (requires { module.CheckConsistency(lengthInSec); })
            module.CheckConsistency(lengthInSec);
        else if constexpr (requires { module.CheckConsistency(); })
            module.CheckConsistency();
    }
}

template<class TransferFunction>
void ParticleSystemReadOnlyState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(lengthInSec, "lengthInSec");
    transfer.Transfer(simulationSpeed, "simulationSpeed");
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(autoRandomSeed, "autoRandomSeed");
    transfer.Align();
    bool convertedDelay = false;
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(kStoredStartDelayFloat))
        {
            // Starts from the current scalar, so a transfer that leaves the variable alone keeps
            // the present delay. A stored 1.5 becomes a constant curve of 1.5.
            float delay = startDelay.GetScalar();
            transfer.Transfer(delay, "startDelay");
            startDelay.Reset(kMinMaxCurveConstant, delay);
            convertedDelay = true;
        }
    if (!convertedDelay)
        transfer.Transfer(startDelay, "startDelay");
    transfer.Align();
    bool convertedSpace = false;
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(kStoredMoveWithTransformBool))
        {
            bool local = moveWithTransform == kParticleSimulationLocal;
            transfer.Transfer(local, "moveWithTransform");
            // Without this test a missing field would change the setting: custom space gives local
            // = false, which would then be written back as world space.
            if (transfer.DidReadLastField())
                moveWithTransform = local ? kParticleSimulationLocal : kParticleSimulationWorld;
            convertedSpace = true;
        }
    if (!convertedSpace)
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    transfer.Align();
    transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");
    bool oldScaling = false;
    if constexpr (TransferFunction::IsConvertingRead())
        oldScaling = transfer.IsStoredVersionAtMost(kStoredStartDelayFloat);
    // SampleTransformInto leaves the matrix unscaled in this mode and puts the lossy scale in
    // emitterScale, unlike the local mode that Reset chooses.
    if (oldScaling)
        scalingMode = kParticleScalingShape;
    else
        transfer.Transfer(scalingMode, "scalingMode");
    // The seed is stored as a signed number and the casts keep its bits: 4294967295 is written as
    // -1 and read back as 4294967295.
    int32_t seed = (int32_t)randomSeed;
    transfer.Transfer(seed, "randomSeed");
    randomSeed = (uint32_t)seed;
    // Has to follow the seed, from which the flag is derived: 0 turns automatic seeding on, 42
    // turns it off. It replaces whatever the flag held after its own transfer above.
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(kStoredSeedWithoutAuto))
            autoRandomSeed = randomSeed == 0;
    CheckConsistency();
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kParticleSystemVersion);
    ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    // Taken before the settings are overwritten, so that a changed mode can be detected at the
    // end.
    const int32_t scalingModeBefore = settings.scalingMode;
    settings.Transfer(transfer);

    ParticleSystemModules& m = *m_Modules;
    const float length = settings.lengthInSec;
    TransferModule(transfer, m.initial, "InitialModule", length);
    TransferModule(transfer, m.shape, "ShapeModule", length);
    TransferModule(transfer, m.emission, "EmissionModule", length);
    TransferModule(transfer, m.size, "SizeModule", length);
    TransferModule(transfer, m.rotation, "RotationModule", length);
    TransferModule(transfer, m.color, "ColorModule", length);
    TransferModule(transfer, m.uv, "UVModule", length);
    TransferModule(transfer, m.velocity, "VelocityModule", length);
    TransferModule(transfer, m.inheritVelocity, "InheritVelocityModule", length);
    TransferModule(transfer, m.force, "ForceModule", length);
    TransferModule(transfer, m.externalForces, "ExternalForcesModule", length);
    TransferModule(transfer, m.clampVelocity, "ClampVelocityModule", length);
    TransferModule(transfer, m.noise, "NoiseModule", length);
    TransferModule(transfer, m.sizeBySpeed, "SizeBySpeedModule", length);
    TransferModule(transfer, m.rotationBySpeed, "RotationBySpeedModule", length);
    TransferModule(transfer, m.colorBySpeed, "ColorBySpeedModule", length);
    TransferModule(transfer, m.collision, "CollisionModule", length);
    TransferModule(transfer, m.trigger, "TriggerModule", length);
    TransferModule(transfer, m.sub, "SubModule", length);
    TransferModule(transfer, m.lights, "LightsModule", length);
    TransferModule(transfer, m.trail, "TrailModule", length);
    TransferModule(transfer, m.customData, "CustomDataModule", length);
    // Runs after both modules have passed, since reading the inherit velocity module later would
    // overwrite the converted values. An old value of 0.5 enables that module with a constant
    // curve of 0.5; 0 leaves it as it was.
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(kStoredStartDelayFloat) && m.initial.inheritVelocity > 0.0f)
        {
            m.inheritVelocity.enabled = true;
            m.inheritVelocity.m_Curve.Reset(kMinMaxCurveConstant, m.initial.inheritVelocity);
        }

    if (transfer.IsReading())
    {
        // Depends on settings and modules together, so it is worked out once all of them are in
        // place.
        m_State->supportsProcedural = SupportsProcedural();
        m_State->needRestart = true;
        // The |= keeps a change from an earlier read that has not been handled yet, even if this
        // read leaves the mode alone.
        m_State->scalingModeChanged |= settings.scalingMode != scalingModeBefore;
    }
}

MORVA_IMPLEMENT_TRANSFERS(ParticleSystem)
