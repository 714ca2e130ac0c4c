#pragma once
// [SECTION] The particle system's settings, run-time state and per-update records.
// ParticleSystemReadOnlyState: the system's own stored settings, its main settings (simulation
// space, loop, speed, seed, start delay). ParticleSystemState: what playback and simulation keep between frames.
// ParticleSystemUpdateData: one update of one system, with the sub-emitter entries the
// sub-emitter module built for it and the wind zone snapshots of the external forces module;
// it lives for that update only.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"

class ParticleSystem;
class Transform;
struct WindZoneSnapshot;

enum ParticleSimulationSpace : int32_t
{
    kParticleSimulationLocal = 0,
    kParticleSimulationWorld = 1,
    kParticleSimulationCustom = 2,
};

enum ParticleScalingMode : int32_t
{
    kParticleScalingHierarchy = 0,
    kParticleScalingLocal = 1,
    kParticleScalingShape = 2,
};

enum ParticlePlayState : int32_t
{
    kParticleStopped = 0,
    kParticlePlaying = 1,
    kParticlePaused = 2,
};

struct ParticleSystemReadOnlyState
{
    ParticleSystemReadOnlyState() { Reset(); }
    // The defaults: 5 s looping, speed 1, seed 0 drawn anew at each restart, plays on awake,
    // local space, local scaling, no start delay.
    void Reset();
    // lengthInSec into [0.1, 100000], startDelay at least 0, simulationSpeed into [0, 100],
    // prewarm only with looping, and no start delay with prewarm.
    void CheckConsistency();
    // The stored settings in their stored order (ParticleSystem::Transfer runs it inside the
    // component's node), converting older versions; ends with CheckConsistency.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve startDelay;
    float lengthInSec;
    float simulationSpeed;
    uint32_t randomSeed;
    bool autoRandomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    int32_t moveWithTransform;  // ParticleSimulationSpace
    int32_t scalingMode;        // ParticleScalingMode
    PPtr<Transform> moveWithCustomTransform;
};

// The accumulator of whoever asks the emission module for a count.
struct ParticleSystemEmissionState
{
    void Reset(uint32_t seed)
    {
        interval = 0.0f;
        fraction = 0.0f;
        random.SetSeed(seed);
    }

    float interval = 0.0f;  // share of the step between two rate-emitted particles
    float fraction = 0.0f;  // the unemitted fraction carried to the next count
    RandomGenerator random;
};

// A queued emission of the closed-form simulation.
struct ParticleSystemEmissionBatch
{
    float time;      // playback time when queued
    float age;       // seconds simulated since
    float fraction;  // the emission fraction when queued
    float spacing;   // seconds between two rate-emitted particles
    int32_t count;
    uint64_t rateCount;  // of the count, the rate-emitted ones (the rest are bursts)
};

struct ParticleSystemState
{
    ParticleSystemState();

    Vector3f GetEmitterPosition() const { return Vector3f(localToWorld.Get(0, 3), localToWorld.Get(1, 3), localToWorld.Get(2, 3)); }

    float accumulatedDt;
    float delayT;
    int32_t playState;  // ParticlePlayState
    bool needRestart;
    bool stopEmitting;
    int64_t collisionQueries;
    uint64_t collisionQueryStart;  // where the next world query window starts
    bool usedAsSubEmitter;
    bool supportsProcedural;
    bool isSubEmitter;
    bool scalingModeChanged;
    bool culled;
    bool firstUpdatePending;
    double cullTime;
    double stopTime;
    int32_t loopCount;
    Matrix4x4f localToWorld;
    Matrix4x4f emitterToSimulation;
    Matrix4x4f worldToLocal;
    Matrix3x3f emitterRotation;
    Vector3f previousPosition;
    Vector3f emitterVelocity;
    Vector3f emitterScale;
    Vector3f scalingScale;
    bool hasRigidbody;
    Vector3f rigidbodyPreviousPosition;
    Vector3f rigidbodyPosition;
    Vector3f rigidbodyVelocity;
    Vector3f boundsMin;
    Vector3f boundsMax;
    float t;
    dynamic_array<ParticleSystemEmissionBatch> emissionBatches;
    ParticleSystemEmissionState emission;
};

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
};

enum SubEmitterInheritFlags : int32_t
{
    kSubEmitterInheritColor = 1,
    kSubEmitterInheritSize = 2,
    kSubEmitterInheritRotation = 4,
};

// The playback time advance of one step: a loop wraps once (and counts the loop), a single
// cycle stops at its end.
void AdvancePlaybackTime(ParticleSystemState& state, const ParticleSystemReadOnlyState& settings, float dt);

// One sub-emitter of one update.
struct SubEmitterEntry
{
    float startLifetime;  // the sub-emitter's start lifetime scalar
    float startDelay;     // birth entries: seconds from a parent particle's birth
    float duration;       // birth entries: seconds of spawning; the largest float when looping
    int32_t inheritFlags;  // SubEmitterInheritFlags
    ParticleSystem* system;
};

struct ParticleSystemUpdateData
{
    explicit ParticleSystemUpdateData(ParticleSystem& owner);
    // Frees the sub-emitter entries, the collision planes and the wind zone snapshots (the
    // end of an update).
    void ReleaseUpdateContext();

    ParticleSystem* system;
    ParticleSystemReadOnlyState* readOnlyState;
    ParticleSystemState* state;
    // Birth entries, then collision entries, then death entries (temporary-job memory).
    SubEmitterEntry* subEmitters;
    size_t subEmitterCount;
    SubEmitterEntry* birth;
    size_t birthCount;
    SubEmitterEntry* collision;
    size_t collisionCount;
    SubEmitterEntry* death;
    size_t deathCount;
    // The collision module's planes of this update (CollisionPlane, temporary-job memory).
    void* collisionData;
    size_t collisionDataCount;
    // The external forces module's wind zones of this update (temporary-job memory) and the
    // wind time they were taken at.
    WindZoneSnapshot* windZones;
    size_t windZoneCount;
    float windTime;
};
