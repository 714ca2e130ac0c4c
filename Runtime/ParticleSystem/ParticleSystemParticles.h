#pragma once
// [SECTION] ParticleSystemParticles: the live particles of one particle system.
// A structure of arrays: one 16-byte aligned array per component of each per-particle value,
// all of the particle count, so simulation, modules and geometry work four particles at a
// time. Arrays that only some module settings need exist once enabled; their flag decides
// whether they are read, copied and resized, and a cleared flag keeps the array allocated.
//
// Capacity is shared and kept at least the count rounded up to four (the simulation reserves
// in steps of 32), so the tail entries count..ceil4(count)-1 are addressable; the bounds pass
// fills the tail of the moving and sized arrays with copies of the last particle.
//
// The buffer is reference counted: its system holds one reference, every geometry job that
// reads it after the update one more. Whoever drops the last reference destroys the buffer
// together with the system's module block (ReleaseParticleBuffer, ParticleSystem.h).
//
// Sections: trail history, the buffer (arrays, flags, operations).

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/DynamicBitset.h"

class ParticleSystemModules;

typedef dynamic_array<float, 16> ParticleFloatArray;

// [SECTION] Trail history
// One ring of points per particle slot in one block. Point k (0 = oldest) of slot i lies at
// ((first[i] + k) mod pointsPerParticle) + i * pointsPerParticle. The block holds at most
// kMaxPoints points: a resize past it (or past what a size_t can count) is refused and the
// buffer stays as it was.
struct ParticleTrailPoint
{
    float x, y, z;
    float w;  // the trail module's time of the point
};
static_assert(sizeof(ParticleTrailPoint) == 16);

class ParticleTrailBuffer
{
public:
    enum { kMinPointsPerParticle = 4 };
    static constexpr size_t kMaxPoints = size_t(64) << 20;

    ParticleTrailBuffer() = default;
    ~ParticleTrailBuffer() { Free(); }
    ParticleTrailBuffer(const ParticleTrailBuffer&) = delete;
    ParticleTrailBuffer& operator=(const ParticleTrailBuffer&) = delete;

    // At least slots slots of max(points, 4) points; a new block keeps each slot's points in
    // order at the start of its ring. New slots are reset. False (nothing changed) when the
    // block would pass kMaxPoints or cannot be had.
    bool Resize(size_t slots, size_t points);
    // newest = points per particle - 1, first = 0, count = 0.
    void ResetSlot(size_t slot);
    void Clear();
    // Drops the slot's oldest point.
    void RetireOldest(size_t slot);
    // Newest, first and count of the source, then its points, each taken in ring order.
    void CopyRing(size_t destination, size_t source);

    ParticleTrailPoint& Point(size_t slot, size_t k)
    {
        return points[(first[slot] + k) % pointsPerParticle + slot * pointsPerParticle];
    }
    const ParticleTrailPoint& Point(size_t slot, size_t k) const
    {
        return points[(first[slot] + k) % pointsPerParticle + slot * pointsPerParticle];
    }
    // Appends a point as the newest (the oldest is dropped from a full ring).
    void PushPoint(size_t slot, const ParticleTrailPoint& point);
    bool HasPoints() const;

    ParticleTrailPoint* points = nullptr;
    size_t* newest = nullptr;
    size_t* first = nullptr;
    size_t* count = nullptr;
    size_t slotCount = 0;
    size_t pointsPerParticle = 0;

private:
    void Free();
};

// The collision module's record of one particle's collision, for the collision messages.
struct ParticleCollisionEvent
{
    float intersection[3];
    float normal[3];
    float velocity[3];
    int32_t colliderInstanceID;
    int32_t rigidbodyInstanceID;  // the collider's body, else the collider (the messages go once per value)
};

// One particle as a flat record, for code that works on single particles (lights, trails,
// the single-particle colour and size passes). Every field is 32 bits.
struct ParticleSystemParticle
{
    float position[3];
    float velocity[3];
    float animatedVelocity[3];
    float emitterVelocity[3];   // 0 when the buffer has none
    float axisOfRotation[3];    // (0, 1, 0) when the buffer has none
    float rotation[3];          // x, y 0 without 3D rotation
    float rotationalSpeed[3];   // left as it was when the buffer has none
    float size[3];              // y, z equal x without 3D size
    ColorRGBA32 color;
    uint32_t randomSeed;
    float remainingLifetime;    // seconds
    float startLifetime;        // seconds
    float emitAccumulator[2];   // 0 for an array the buffer does not have
};
static_assert(sizeof(ParticleSystemParticle) == 30 * 4);

// [SECTION] The buffer
class ParticleSystemParticles
{
public:
    enum { kMaxEmitAccumulators = 2, kCustomDataStreams = 2, kTriggerLists = 4 };

    ParticleSystemParticles();
    ~ParticleSystemParticles();
    ParticleSystemParticles(const ParticleSystemParticles&) = delete;
    ParticleSystemParticles& operator=(const ParticleSystemParticles&) = delete;

    size_t GetParticleCount() const { return position[0].size(); }
    size_t GetCapacity() const { return position[0].capacity(); }

    // Grows every present array, the present bit sets and the trail history to n.
    void Reserve(size_t n);
    // Every present array to n (capacity grown as needed); bit sets grow, never shrink; new
    // trail slots are reset, new custom data entries are 0, other new entries are left for
    // the emitter.
    void Resize(size_t n);
    // Every present per-particle value (the trigger inside bit stays).
    void CopyParticle(size_t destination, size_t source);
    // Copies of the last particle into the tail up to the next multiple of four: position,
    // velocity, animated velocity, the present size and rotation arrays, agePercent.
    void FillTail();

    // [SECTION] Optional arrays: each sets its flag, then reserves the new arrays to the
    // capacity, sizes them to the count and fills whole groups of four.
    void EnableAxisOfRotation();  // (0, 1, 0)
    void EnableRotationalSpeed();  // 0 (z, and x and y with 3D rotation)
    void Enable3DRotation();       // x and y rotation 0 (and their rotational speed)
    void Enable3DSize();           // y and z copied from x
    void EnableEmitterVelocity();  // 0
    void EnableLights();           // the bit set, bits 0 (once)
    void EnableTrails();           // the history with at least 4 points (once)
    void EnableCustomData(int stream);  // four arrays of 0
    // 0..2 accumulator arrays; added ones are zero-filled.
    void SetEmitAccumulatorCount(int count);
    void SetUsesTriggerState(bool on);
    // Turning them off empties the event list.
    void SetCollisionEventsEnabled(bool on);
    // Clears the trigger inside bits without changing their count.
    void ClearTriggerBits();

    // Records of count particles from first on (nothing for count <= 0); callers start from
    // zeroed records.
    static void CopyToRecords(const ParticleSystemParticles& particles, ParticleSystemParticle* records, int count,
                              size_t first);

    // [SECTION] Reference count (atomic, from 1)
    void AddReference();
    // The new count.
    int RemoveReference();
    int GetReferenceCount() const;

    // Per-particle arrays, in declaration order.
    ParticleFloatArray position[3];
    ParticleFloatArray velocity[3];
    ParticleFloatArray animatedVelocity[3];
    ParticleFloatArray emitterVelocity[3];
    ParticleFloatArray axisOfRotation[3];
    ParticleFloatArray rotation[3];         // z always; x, y with uses3DRotation
    ParticleFloatArray rotationalSpeed[3];  // z with usesRotationalSpeed; x, y also with 3D rotation
    ParticleFloatArray size[3];             // x always; y, z with uses3DSize
    dynamic_array<ColorRGBA32, 16> color;
    dynamic_array<uint32_t, 16> randomSeed;
    ParticleFloatArray agePercent;          // 0 .. kParticleMaxAgePercent; above 100 is dead
    ParticleFloatArray invStartLifetime;
    ParticleFloatArray emitAccumulator[kMaxEmitAccumulators];
    DynamicBitset lights;

    // Per-frame members.
    dynamic_array<ParticleCollisionEvent> collisionEvents;
    dynamic_array<uint32_t> triggerLists[kTriggerLists];  // inside, outside, enter, exit
    DynamicBitset triggerInside;

    ParticleTrailBuffer trails;
    ParticleFloatArray customData[kCustomDataStreams][4];

    bool usesAxisOfRotation;
    bool usesRotationalSpeed;
    bool uses3DRotation;
    bool uses3DSize;
    bool usesEmitterVelocity;
    bool usesLights;
    bool usesTrails;
    bool usesCustomData[kCustomDataStreams];
    bool collisionEventsEnabled;
    bool usesTriggerState;
    int32_t emitAccumulatorCount;

private:
    template<class F> void ForEachPresentArray(F&& f);
    void SetUpArray(ParticleFloatArray& array, float value);

    int32_t m_ReferenceCount;
};

// The largest age a particle reaches: the float just above 100, so a particle that lived its
// whole lifetime compares above 100 and dies.
constexpr float kParticleMaxAgePercent = 100.0000076f;

inline size_t RoundUpToMultipleOf4(size_t n) { return (n + 3) & ~size_t(3); }
inline size_t RoundUpToMultipleOf32(size_t n) { return (n + 31) & ~size_t(31); }
