#pragma once
// [SECTION] ParticleSystem (class 198): a CPU particle simulation on a game object.
// The component owns four blocks: the particle buffer (ParticleSystemParticles.h), its
// stored settings (ParticleSystemReadOnlyState), its run-time state (ParticleSystemState) and
// the 22 modules (ParticleSystemModules.h). Every system that plays or still has particles is
// listed in the ParticleSystemManager; each frame BeginUpdateAll (player-loop slot 67)
// prepares every listed system on the main thread and schedules one update job per root
// system, its sub-emitters in jobs that depend on their parent's; EndUpdateAll (slot 78)
// completes them and drops finished systems from the list.
//
// Threads: between scheduling and SyncJobs the main thread leaves the system's particles,
// state and modules alone; every main-thread entry point calls SyncJobs first. Per-frame job
// data lives in the job-temporary label. A ParticleSystemRenderer on the same game object
// draws it and is told its bounds.
//
// Index: [SECTION] Component, Settings, Per-frame flow, Update, Emission, Playback,
// Sub-emitters and jobs, Bounds and transform.
//
//   system->Play(true);          // restarts (new seed, delay) unless already playing
//   system->Simulate(kParticleSimulateRestart | kParticleSimulateFixedStep, 3.0f);

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/Component.h"

class ParticleSystemModules;
class ParticleSystemParticles;
class ParticleSystemRenderer;
class JobBatchDispatcher;
class Transform;
class BaseRenderer;
class Camera;
struct ParticleJobArrays;
struct Matrix4x4f;
struct ParticleSystemEmissionState;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleSystemUpdateData;
struct SubEmitterEntry;
struct ParticleScheduleEntry;
template<class T, size_t Align> class dynamic_array;

// ParticleSystem::Update flags.
enum ParticleUpdateFlags : int
{
    kParticleUpdateFixedStep = 1,   // steps of the time manager's fixed step
    kParticleUpdateProcedural = 2,  // closed form: emissions are queued and placed at the end
};

// The player-loop slots of the two per-frame phases.
enum ParticlePlayerLoopSlots : int
{
    kParticlesBeginUpdateSlot = 67,
    kParticlesEndUpdateSlot = 78,
};

// ParticleSystem::Simulate flags.
enum ParticleSimulateFlags : int
{
    kParticleSimulateFixedStep = 1,
    kParticleSimulateRestart = 2,
};

// What a parent particle hands a sub-emitter.
struct SubEmitterEmitRequest
{
    ParticleSystemEmissionState* emission;
    Vector3f position;  // world space
    Vector3f velocity;  // world space
    ColorRGBA32 color;
    Vector3f size;
    Vector3f rotation;
    Vector3f axisOfRotation;
    uint64_t count;
    uint64_t rateCount;
    int32_t subEmitterIndex;
    float period;
    float time;
    float parentRemainingTime;
};

class ParticleSystem : public Morva::Component
{
    MORVA_OBJECT_CLASS(ParticleSystem, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 198 };

    ParticleSystem(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Component
    // The manager, the property binding (with an animation module), the transform and mesh
    // messages, the player-loop slots and the scene-load callback.
    static void InitializeClass();
    // The manager, then the binding.
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    void Deactivate(DeactivateOperation operation) override;
    // A renderer when there is none, the settings' defaults, a fresh seed, every module's
    // defaults.
    void ResetToContext() override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    // Adds a ParticleSystemRenderer to the game object when it has none.
    void RequireRenderer();
    ParticleSystemRenderer* GetRenderer() const;

    // [SECTION] Settings
    ParticleSystemParticles& GetParticles() { return *m_Particles; }
    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    ParticleSystemModules& GetModules() { return *m_Modules; }
    const ParticleSystemModules& GetModules() const { return *m_Modules; }
    uint32_t GetRandomSeed() const;
    float GetStartDelay() const;
    void SetStartDelay(float seconds);
    float GetSimulationSpeed() const;
    void SetSimulationSpeed(float speed);
    bool GetLooping() const;
    void SetLooping(bool looping);
    float GetLengthInSec() const;
    size_t GetParticleCount() const;

    // [SECTION] Per-frame flow (main thread)
    static void BeginUpdateAll();
    static void EndUpdateAll();
    // A completed scene load: a begin and an end update, so newly loaded systems start at once.
    static void UpdateAfterSceneLoad();
    // SyncJobs without geometry for every listed system.
    static void SyncAll();
    void AddToManager();
    void RemoveFromManager();
    bool IsInManager() const { return m_ActiveIndex >= 0; }
    int GetActiveIndex() const { return m_ActiveIndex; }
    void SetActiveIndex(int index) { m_ActiveIndex = index; }
    // Emitter matrices, inverse and rigidbody velocity before an update.
    void PrepareUpdate();
    // The module preparations of one update (sub-emitter entries first).
    static void PrepareModules(ParticleSystemUpdateData& data);
    // Completes a pending update job; FinishUpdate unless the frame's delta time is 0; the
    // geometry jobs too when asked.
    void SyncJobs(bool alsoGeometry);
    bool HasPendingUpdateJob() const { return m_UpdateJobPending != 0; }
    // The fence the system's update job runs behind (its sub-emitters' jobs depend on it).
    const JobFence& GetUpdateFence() const { return m_UpdateFence; }
    // Messages, renderer bounds, the scaling-mode change and the lights callback.
    void FinishUpdate();

    // [SECTION] Rendering (Rendering/ParticleRenderPreparation.cpp)
    // Per camera, before its render nodes: the visible particle renderers' geometry jobs
    // (willRenderCallbacks of renderer type 7; main thread).
    static void PrepareGeometryJobs(BaseRenderer* const* renderers, int count, Camera* camera,
                                    const Matrix4x4f& worldToCamera);
    // The particles' colours and sizes as drawn (whole groups of four); the frame array, when
    // given, from the texture sheet.
    static void PrepareRenderColorsAndSizes(const ParticleSystemModules& modules, const ParticleSystemParticles& particles,
                                            ParticleJobArrays& arrays);
    // One update on the calling thread.
    void SimulateNow(int flags, int collisionBudget, float time);
    // The optional particle arrays the enabled modules need.
    void EnsureParticleArrays();

    // [SECTION] Update (on a job, or on the calling thread)
    static void Update(ParticleSystemUpdateData& data, int flags, int collisionBudget, float dt);
    static void UpdateSteps(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, float step, int flags);
    // From first over the rest, with a kill counter when given.
    static void SimulateStep(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t first,
                             size_t* killCounter, float step);
    static void UpdateModulesPreSimulation(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t from,
                                           size_t to, const float* laneTimes, bool wholeStep);
    // Age, move, kill (death sub-emitters first), rotate.
    static void Integrate(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t from,
                          const float* laneTimes, size_t* killCounter);
    static void UpdateModulesPostSimulation(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                                            size_t from, const float* laneTimes);
    // Death sub-emitters, then the last particle moves into the slot; count - 1.
    static void KillParticle(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t index,
                             size_t& count);
    // Empties the buffer, the trigger lists and bits, and the queued batches.
    void ClearParticles();

    // [SECTION] Emission
    uint64_t EstimateMaxParticles() const;
    void ReserveForEstimate();
    // Cuts the request to what fits under maxNumParticles and sizes the buffer so the new
    // particles can be written in whole groups of four from the returned aligned start;
    // start gets the live count.
    size_t AllocateForEmission(ParticleSystemParticles& particles, size_t& count, size_t& start) const;
    // Moves the new particles from the aligned start down to start; count = start + count.
    static void FinishEmission(ParticleSystemParticles& particles, size_t alignedStart, size_t start, size_t count);
    static void EmitNow(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, uint64_t rateCount,
                        uint64_t count, float t, float dt, float remainingSteps);
    static void InitializeParticles(ParticleSystemUpdateData& data, ParticleSystemEmissionState& emission, bool world,
                                    const Vector3f& emitterVelocity, const Matrix4x4f& emitter,
                                    ParticleSystemParticles& particles, size_t alignedStart, uint64_t rateCount,
                                    float dt, float t, float remainingSteps, size_t& count, bool shapeFlag);
    static void ApplyStartSpeedAndInheritVelocity(ParticleSystem& system, ParticleSystemParticles& particles,
                                                  size_t from, const Vector3f& emitterVelocity, float t, bool speed,
                                                  bool world);
    void QueueEmissionBatch(uint64_t rateCount, uint64_t count, float t, float dt);
    static void EmitQueuedBatches(ParticleSystemUpdateData& data, ParticleSystemParticles& particles);
    static void EmitSubEmitterParticles(ParticleSystemEmissionState& emission, ParticleSystemUpdateData& parent,
                                        ParticleSystemParticles& particles, int kind, size_t entryIndex,
                                        size_t particleIndex, float a, float b, float c);
    static void GetParticleWorldPositionAndVelocity(const ParticleSystemUpdateData& data,
                                                    const ParticleSystemParticles& particles, size_t index,
                                                    Vector3f& position, Vector3f& velocity);
    void EmitFromParent(SubEmitterEmitRequest& request);

    // [SECTION] Playback (main thread)
    // Each public operation completes a pending update first; the update itself stops a
    // single-cycle system through StopWithoutSync.
    void Play(bool autoPrewarm);
    void Stop(bool keepParticles);
    void StopWithoutSync(bool keepParticles);
    void Simulate(int flags, float time);
    void Clear();
    void ClearWithoutSync();
    bool IsPlaying() const;
    bool IsAliveAtTime(double time) const;
    void Cull();
    // The renderer became visible / invisible.
    void Uncull();
    void CullIfProcedural();
    void AutoPrewarm();
    // The window of v that matters and the simulate time s; false when nothing would be
    // alive or the float times cannot advance by a step.
    bool ComputePrewarmTime(float v, float& s);
    float GetMaxSubEmitterLifetime(float accumulated) const;
    static void ConsumeStartDelay(float& delay, float& time);

    // [SECTION] Sub-emitters, jobs and the collision budget (main thread)
    void MarkSubEmitters();
    void CollectSubEmitters(dynamic_array<ParticleScheduleEntry, alignof(void*)>& list, int depth);
    static void ScheduleUpdateJobs(dynamic_array<ParticleScheduleEntry, alignof(void*)>& list,
                                   dynamic_array<ParticleSystem*, alignof(void*)>& fenceSystems,
                                   JobBatchDispatcher& batch, double now);
    static void UpdateJob(void* updateData);
    bool NeedsCollisionBudget() const;
    static void DistributeCollisionBudget();
    int GetCollisionQueryBudget() const { return m_CollisionQueryBudget; }

    // [SECTION] Bounds and transform
    void SampleTransform();
    void UpdateRigidbodyVelocity();
    static void UpdateBounds(ParticleSystem& system, ParticleSystemParticles& particles, ParticleSystemState& state);
    AABB GetWorldBounds() const;
    bool SupportsProcedural() const;
    void OnTransformChanged(int mask);
    ParticleSystem* FindRootSystem();
    void SetPlayOnAwakeRecursive(bool value);

protected:
    ~ParticleSystem() override;

private:
    friend struct ParticleSystemJobAccess;

    // Samples into the given matrices without touching the state.
    void SampleTransformInto(Matrix4x4f& localToWorld, Matrix4x4f& emitterToSimulation, Vector3f& emitterScale,
                             Vector3f& scalingScale) const;
    // The modules' re-seeds and their awake or play hooks.
    void RunModuleHooks(bool play);
    // The play hooks of this system and of its sub-emitter systems.
    void RunPlayHooksWithSubEmitters();
    // The update's sub-emitter records (main thread): birth, collision, then death.
    static void BuildSubEmitterRecords(ParticleSystemUpdateData& data);
    // Readies one sub-emitter system for its parent's update and fills its record.
    static void PrepareSubEmitterSystem(const ParticleSystem& parent, SubEmitterEntry& entry, ParticleSystem& sub,
                                        int32_t properties);

    ParticleSystemParticles* m_Particles;
    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    ParticleSystemModules* m_Modules;
    int32_t m_LastCollisionQuality;
    int32_t m_CollisionInterval;
    int32_t m_CollisionCountdown;
    int32_t m_CollisionQueryBudget;
    int32_t m_ActiveIndex;
    uint8_t m_UpdateJobPending;
    JobFence m_UpdateFence;
};

// One entry of a root's schedule list: a system (null when blanked), the fence of the
// parent's job and its depth below the root.
struct ParticleScheduleEntry
{
    ParticleSystem* system;
    JobFence* parentFence;
    int32_t depth;
};

// The error of a sub-emitter used by two chains or met again on its own chain (a cycle,
// which is cut); cycles are reported once per frame, with the system as context.
extern const char* const kSubEmitterChainError;
void ReportSubEmitterCycle(const ParticleSystem& system);

// Drops one reference of a particle buffer; the last one destroys the buffer and its
// system's module block (particle label). Geometry jobs hold references past the update.
void ReleaseParticleBuffer(ParticleSystemParticles* particles, ParticleSystemModules* modules);
