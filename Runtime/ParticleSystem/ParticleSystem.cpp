#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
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

    void OnParticleSystemTransformChanged(Object* receiver, int, MessageData& data)
    {
        static_cast<ParticleSystem*>(receiver)->OnTransformChanged(data.GetData<int>());
    }
}

// [SECTION] Settings and state records
void ParticleSystemReadOnlyState::Reset()
{
    startDelay.SetConstant(0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    moveWithTransform = kParticleSimulationLocal;
    scalingMode = kParticleScalingLocal;
    moveWithCustomTransform = PPtr<Transform>();
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    lengthInSec = fminf(fmaxf(lengthInSec, 0.1f), 100000.0f);
    startDelay.SetScalar(fmaxf(startDelay.GetScalar(), 0.0f));
    simulationSpeed = fminf(fmaxf(simulationSpeed, 0.0f), 100.0f);
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.SetConstant(0.0f);
}

ParticleSystemState::ParticleSystemState()
    : accumulatedDt(0.0f), delayT(0.0f), playState(kParticleStopped), needRestart(true), stopEmitting(false),
      collisionQueries(0), usedAsSubEmitter(false), supportsProcedural(true), isSubEmitter(false),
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

ParticleSystemUpdateData::ParticleSystemUpdateData(ParticleSystem& owner)
    : system(&owner), readOnlyState(&owner.GetReadOnlyState()), state(&owner.GetState()), subEmitters(nullptr),
      subEmitterCount(0), birth(nullptr), birthCount(0), collision(nullptr), collisionCount(0), death(nullptr),
      deathCount(0), collisionData(nullptr), collisionDataCount(0)
{
}

void ReleaseParticleBuffer(ParticleSystemParticles* particles, ParticleSystemModules* modules)
{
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

ParticleSystem::~ParticleSystem()
{
    MORVA_DELETE(m_State, kMemParticles);
    MORVA_DELETE(m_ReadOnlyState, kMemParticles);
    ReleaseParticleBuffer(m_Particles, m_Modules);
}

void ParticleSystem::InitializeClass()
{
    CreateParticleSystemManager();
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterBinding(*::TypeOf<ParticleSystem>(), kParticleSystemCustomBinding,
                                   CreateParticleSystemPropertyBinding());
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<ParticleSystem>(), EngineMessages::OnTransformChanged,
                                                &OnParticleSystemTransformChanged, ::TypeOf<int>());
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    slots.slots[kParticlesBeginUpdateSlot] = &ParticleSystem::BeginUpdateAll;
    slots.slots[kParticlesEndUpdateSlot] = &ParticleSystem::EndUpdateAll;
}

void ParticleSystem::CleanupClass()
{
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    slots.slots[kParticlesBeginUpdateSlot] = nullptr;
    slots.slots[kParticlesEndUpdateSlot] = nullptr;
    DestroyParticleSystemManager();
    DestroyParticleSystemPropertyBinding();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_ReadOnlyState->CheckConsistency();
    m_Modules->initial.CheckConsistency();
    m_Modules->emission.CheckConsistency(m_ReadOnlyState->lengthInSec);
}

void ParticleSystem::ResetToContext()
{
    Super::ResetToContext();
    RequireRenderer();
    m_ReadOnlyState->Reset();
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        m_ReadOnlyState->randomSeed = manager->GetSeedGenerator().Get();
    m_Modules->ResetDefaults();
}

void ParticleSystem::CleanupBeforeDestroy()
{
    SyncJobs(true);
    RemoveFromManager();
    m_Modules->shape.ReleaseMeshData();
    m_Modules->lights.Reset();
    Super::CleanupBeforeDestroy();
}

void ParticleSystem::RequireRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    core::string error;
    AddComponent(*gameObject, ::TypeOf<ParticleSystemRenderer>(), nullptr, &error);
    if (!error.empty())
        ErrorString(Format("%s", error.c_str()).c_str());
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

// [SECTION] Settings
uint32_t ParticleSystem::GetRandomSeed() const { return m_ReadOnlyState->randomSeed; }
float ParticleSystem::GetStartDelay() const { return m_ReadOnlyState->startDelay.GetScalar(); }
void ParticleSystem::SetStartDelay(float seconds) { m_ReadOnlyState->startDelay.SetScalar(seconds); }
float ParticleSystem::GetSimulationSpeed() const { return m_ReadOnlyState->simulationSpeed; }
void ParticleSystem::SetSimulationSpeed(float speed) { m_ReadOnlyState->simulationSpeed = speed; }
bool ParticleSystem::GetLooping() const { return m_ReadOnlyState->looping; }
void ParticleSystem::SetLooping(bool looping) { m_ReadOnlyState->looping = looping; }
float ParticleSystem::GetLengthInSec() const { return m_ReadOnlyState->lengthInSec; }
size_t ParticleSystem::GetParticleCount() const { return m_Particles->GetParticleCount(); }

// [SECTION] Stored form: the settings, then the modules under their class names.
template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    const int32_t scalingModeBefore = settings.scalingMode;
    transfer.Transfer(settings.lengthInSec, "lengthInSec");
    transfer.Transfer(settings.simulationSpeed, "simulationSpeed");
    transfer.Transfer(settings.looping, "looping");
    transfer.Transfer(settings.prewarm, "prewarm");
    transfer.Transfer(settings.playOnAwake, "playOnAwake");
    transfer.Transfer(settings.autoRandomSeed, "autoRandomSeed");
    transfer.Align();
    transfer.Transfer(settings.startDelay, "startDelay");
    transfer.Align();
    transfer.Transfer(settings.moveWithTransform, "moveWithTransform");
    transfer.Align();
    transfer.Transfer(settings.moveWithCustomTransform, "moveWithCustomTransform");
    transfer.Transfer(settings.scalingMode, "scalingMode");
    int32_t randomSeed = (int32_t)settings.randomSeed;
    transfer.Transfer(randomSeed, "randomSeed");
    settings.randomSeed = (uint32_t)randomSeed;
    settings.CheckConsistency();

    ParticleSystemModules& m = *m_Modules;
    transfer.Transfer(m.initial, "InitialModule");
    m.initial.CheckConsistency();
    transfer.Transfer(m.shape, "ShapeModule");
    transfer.Transfer(m.emission, "EmissionModule");
    m.emission.CheckConsistency(settings.lengthInSec);
    transfer.Transfer(m.size, "SizeModule");
    transfer.Transfer(m.rotation, "RotationModule");
    transfer.Transfer(m.color, "ColorModule");
    transfer.Transfer(m.uv, "UVModule");
    transfer.Transfer(m.velocity, "VelocityModule");
    transfer.Transfer(m.inheritVelocity, "InheritVelocityModule");
    transfer.Transfer(m.force, "ForceModule");
    transfer.Transfer(m.externalForces, "ExternalForcesModule");
    transfer.Transfer(m.clampVelocity, "ClampVelocityModule");
    transfer.Transfer(m.noise, "NoiseModule");
    transfer.Transfer(m.sizeBySpeed, "SizeBySpeedModule");
    transfer.Transfer(m.rotationBySpeed, "RotationBySpeedModule");
    transfer.Transfer(m.colorBySpeed, "ColorBySpeedModule");
    transfer.Transfer(m.collision, "CollisionModule");
    transfer.Transfer(m.trigger, "TriggerModule");
    transfer.Transfer(m.sub, "SubModule");
    transfer.Transfer(m.lights, "LightsModule");
    transfer.Transfer(m.trail, "TrailModule");
    transfer.Transfer(m.customData, "CustomDataModule");

    if (transfer.IsReading())
    {
        m_State->supportsProcedural = SupportsProcedural();
        m_State->needRestart = true;
        m_State->scalingModeChanged |= settings.scalingMode != scalingModeBefore;
    }
}

MORVA_IMPLEMENT_TRANSFERS(ParticleSystem)
