/*
 * Stores one system's particles as parallel arrays and keeps them the same length while particles
 * are added, moved and dropped. The size and capacity of position[0] stand for the whole buffer,
 * so each operation that grows or enables an array brings it to those two numbers. The uses flags
 * decide which optional arrays take part, and the Enable methods fill an array when its flag goes
 * on. Trail points live in a separate block of rings, one per particle slot, which follows the
 * particle capacity.
 */
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

#include <string.h>

#include <type_traits>

#include "Runtime/Core/Memory/MemoryManager.h"

// [SECTION] Trail history
void ParticleTrailBuffer::Free()
{
    // newest is the start of the block that first and count also point into, so freeing it
    // releases all three index arrays.
    MORVA_FREE(kMemParticles, points);
    MORVA_FREE(kMemParticles, newest);
    points = nullptr;
    newest = first = count = nullptr;
    slotCount = 0;
    pointsPerParticle = 0;
}

bool ParticleTrailBuffer::Resize(size_t slots, size_t pointsPerSlot)
{
    if (pointsPerSlot < kMinPointsPerParticle)
        pointsPerSlot = kMinPointsPerParticle;
    // A request for fewer slots with the same ring length keeps the block as it is, so slots never
    // shrink here. When only the ring length changes, the slot count is raised back to the present
    // one below, so no slot's history is lost.
    if (slots <= slotCount && pointsPerSlot == pointsPerParticle)
        return true;
    if (slots < slotCount)
        slots = slotCount;
    // slots * pointsPerSlot <= kMaxPoints, tested without the product overflowing.
    if (pointsPerSlot > kMaxPoints || slots > kMaxPoints / pointsPerSlot)
        return false;
    ParticleTrailPoint* newPoints = static_cast<ParticleTrailPoint*>(
        MORVA_MALLOC_ALIGNED(kMemParticles, slots * pointsPerSlot * sizeof(ParticleTrailPoint), 16));
    // The three index arrays share one block: newest, first, count.
    size_t* indices = static_cast<size_t*>(MORVA_MALLOC_ALIGNED(kMemParticles, slots * 3 * sizeof(size_t), 16));
    // Either allocation may have failed alone, so both are released; the members have not been
    // touched yet and the old history stays valid.
    if (newPoints == nullptr || indices == nullptr)
    {
        MORVA_FREE(kMemParticles, newPoints);
        MORVA_FREE(kMemParticles, indices);
        return false;
    }
    size_t* newNewest = indices;
    size_t* newFirst = indices + slots;
    size_t* newCount = indices + 2 * slots;
    for (size_t i = 0; i < slots; ++i)
    {
        if (i >= slotCount)
        {
            // The last index counts as newest in an empty ring, so the first PushPoint steps round
            // to index 0, where first already points.
            newNewest[i] = pointsPerSlot - 1;
            newFirst[i] = 0;
            newCount[i] = 0;
            continue;
        }
        // A smaller ring keeps the newest points.
        const size_t kept = count[i] < pointsPerSlot ? count[i] : pointsPerSlot;
        // Shrinking a ring from 6 stored points to 4 gives kept 4 and skipped 2, so points 2 to 5
        // are copied. Point still reads through the old members here, which is why they are
        // replaced only after the loop.
        const size_t skipped = count[i] - kept;
        for (size_t k = 0; k < kept; ++k)
            newPoints[i * pointsPerSlot + k] = Point(i, skipped + k);
        newFirst[i] = 0;
        newCount[i] = kept;
        // The index of the last copied point: 3 points in a ring of 4 give (3 + 3) % 4 = 2, and no
        // points give 3, the same as a reset slot.
        newNewest[i] = (kept + pointsPerSlot - 1) % pointsPerSlot;
    }
    MORVA_FREE(kMemParticles, points);
    MORVA_FREE(kMemParticles, newest);
    points = newPoints;
    newest = newNewest;
    first = newFirst;
    count = newCount;
    slotCount = slots;
    pointsPerParticle = pointsPerSlot;
    return true;
}

void ParticleTrailBuffer::ResetSlot(size_t slot)
{
    newest[slot] = pointsPerParticle - 1;
    first[slot] = 0;
    count[slot] = 0;
}

void ParticleTrailBuffer::Clear()
{
    for (size_t i = 0; i < slotCount; ++i)
        ResetSlot(i);
}

// Moves only the start of the ring; newest stays put, so the next push still lands directly after
// the last point. An empty ring is left alone, which keeps count from wrapping below zero.
void ParticleTrailBuffer::RetireOldest(size_t slot)
{
    if (count[slot] == 0)
        return;
    first[slot] = (first[slot] + 1) % pointsPerParticle;
    --count[slot];
}

void ParticleTrailBuffer::CopyRing(size_t destination, size_t source)
{
    if (destination == source)
        return;
    // The indices go first because Point finds the destination's entries through its own first
    // value. With equal first values each point lands at the same offset in its ring as in the
    // source, so newest stays right as well.
    newest[destination] = newest[source];
    first[destination] = first[source];
    count[destination] = count[source];
    for (size_t k = 0; k < count[source]; ++k)
        Point(destination, k) = Point(source, k);
}

void ParticleTrailBuffer::PushPoint(size_t slot, const ParticleTrailPoint& point)
{
    // In a full ring of 4 with first 0 and newest 3, the new point overwrites index 0 and first
    // moves to 1. A ring that is not full only gains in count, and first stays.
    newest[slot] = (newest[slot] + 1) % pointsPerParticle;
    points[newest[slot] + slot * pointsPerParticle] = point;
    if (count[slot] < pointsPerParticle)
        ++count[slot];
    else
        first[slot] = (first[slot] + 1) % pointsPerParticle;
}

bool ParticleTrailBuffer::HasPoints() const
{
    for (size_t i = 0; i < slotCount; ++i)
        if (count[i] != 0)
            return true;
    return false;
}

// [SECTION] The buffer
ParticleSystemParticles::ParticleSystemParticles()
    : color(kMemParticles), randomSeed(kMemParticles), agePercent(kMemParticles), invStartLifetime(kMemParticles),
      lights(kMemParticles), collisionEvents(kMemParticles), triggerInside(kMemParticles),
      usesAxisOfRotation(false), usesRotationalSpeed(false), uses3DRotation(false), uses3DSize(false),
      usesEmitterVelocity(false), usesLights(false), usesTrails(false), usesCustomData{false, false},
      collisionEventsEnabled(false), usesTriggerState(false), emitAccumulatorCount(0), m_ReferenceCount(1)
{
    // The arrays take the particle label (swapped in: a move keeps the target's label).
    const auto label = [](auto& array) {
        typename std::remove_reference<decltype(array)>::type labelled(kMemParticles);
        array.swap(labelled);
    };
    ParticleFloatArray* groups[] = {position, velocity, animatedVelocity, emitterVelocity, axisOfRotation,
                                    rotation, rotationalSpeed, size};
    for (ParticleFloatArray* group : groups)
        for (int i = 0; i < 3; ++i)
            label(group[i]);
    for (ParticleFloatArray& array : emitAccumulator)
        label(array);
    for (auto& stream : customData)
        for (ParticleFloatArray& array : stream)
            label(array);
    for (auto& list : triggerLists)
        label(list);
}

ParticleSystemParticles::~ParticleSystemParticles() {}

// Every per-particle float, colour and seed array whose flag is on.
template<class F>
void ParticleSystemParticles::ForEachPresentArray(F&& f)
{
    // Only the float arrays pass through here; callers handle color and randomSeed themselves
    // because their element types differ. Reserve and Resize both depend on this list, so a new
    // float array has to be added here and in CopyParticle.
    for (int i = 0; i < 3; ++i)
    {
        f(position[i]);
        f(velocity[i]);
        f(animatedVelocity[i]);
        if (usesEmitterVelocity)
            f(emitterVelocity[i]);
        if (usesAxisOfRotation)
            f(axisOfRotation[i]);
    }
    f(rotation[2]);
    if (uses3DRotation)
    {
        f(rotation[0]);
        f(rotation[1]);
    }
    if (usesRotationalSpeed)
    {
        f(rotationalSpeed[2]);
        if (uses3DRotation)
        {
            f(rotationalSpeed[0]);
            f(rotationalSpeed[1]);
        }
    }
    f(size[0]);
    if (uses3DSize)
    {
        f(size[1]);
        f(size[2]);
    }
    f(agePercent);
    f(invStartLifetime);
    for (int i = 0; i < emitAccumulatorCount; ++i)
        f(emitAccumulator[i]);
    for (int s = 0; s < kCustomDataStreams; ++s)
        if (usesCustomData[s])
            for (ParticleFloatArray& array : customData[s])
                f(array);
}

void ParticleSystemParticles::Reserve(size_t n)
{
    // position[0] answers for all arrays, which holds because SetUpArray reserves each newly
    // enabled array to the same capacity.
    if (GetCapacity() >= n)
        return;
    ForEachPresentArray([n](ParticleFloatArray& array) { array.reserve(n); });
    color.reserve(n);
    randomSeed.reserve(n);
    if (usesLights && lights.GetBitCount() < n)
        lights.Resize(n);
    if (usesTriggerState && triggerInside.GetBitCount() < n)
        triggerInside.Resize(n);
    if (usesTrails)
        trails.Resize(n, trails.pointsPerParticle);
}

void ParticleSystemParticles::Resize(size_t n)
{
    // Taken before the arrays change, since GetParticleCount gives the new size as soon as
    // position[0] is resized.
    const size_t oldCount = GetParticleCount();
    if (n == oldCount)
        return;
    // The tail of the last group must stay addressable.
    if (GetCapacity() < RoundUpToMultipleOf4(n))
        Reserve(RoundUpToMultipleOf32(n));
    ForEachPresentArray([n](ParticleFloatArray& array) { array.resize_without_fill(n); });
    color.resize_without_fill(n);
    randomSeed.resize_without_fill(n);
    if (usesLights && lights.GetBitCount() < n)
        lights.Resize(n);
    if (usesTriggerState && triggerInside.GetBitCount() < n)
        triggerInside.Resize(n);
    if (usesTrails && trails.slotCount < n)
        trails.Resize(GetCapacity(), trails.pointsPerParticle);
    if (n > oldCount)
    {
        // A slot may still hold the trail of a particle that used it earlier, so each added slot
        // starts with an empty ring.
        if (usesTrails)
            for (size_t i = oldCount; i < n; ++i)
                trails.ResetSlot(i);
        for (int s = 0; s < kCustomDataStreams; ++s)
            if (usesCustomData[s])
                for (ParticleFloatArray& array : customData[s])
                    for (size_t i = oldCount; i < n; ++i)
                        array[i] = 0.0f;
    }
}

// Overwrites particle d with particle s under the same flags that decide which arrays are sized.
// Both indices must be below the particle count; s itself is left unchanged.
void ParticleSystemParticles::CopyParticle(size_t d, size_t s)
{
    for (int i = 0; i < 3; ++i)
    {
        position[i][d] = position[i][s];
        velocity[i][d] = velocity[i][s];
        animatedVelocity[i][d] = animatedVelocity[i][s];
        if (usesAxisOfRotation)
            axisOfRotation[i][d] = axisOfRotation[i][s];
        if (usesEmitterVelocity)
            emitterVelocity[i][d] = emitterVelocity[i][s];
    }
    rotation[2][d] = rotation[2][s];
    if (uses3DRotation)
    {
        rotation[0][d] = rotation[0][s];
        rotation[1][d] = rotation[1][s];
    }
    if (usesRotationalSpeed)
    {
        rotationalSpeed[2][d] = rotationalSpeed[2][s];
        if (uses3DRotation)
        {
            rotationalSpeed[0][d] = rotationalSpeed[0][s];
            rotationalSpeed[1][d] = rotationalSpeed[1][s];
        }
    }
    size[0][d] = size[0][s];
    if (uses3DSize)
    {
        size[1][d] = size[1][s];
        size[2][d] = size[2][s];
    }
    color[d] = color[s];
    randomSeed[d] = randomSeed[s];
    agePercent[d] = agePercent[s];
    invStartLifetime[d] = invStartLifetime[s];
    for (int i = 0; i < emitAccumulatorCount; ++i)
        emitAccumulator[i][d] = emitAccumulator[i][s];
    if (usesLights)
        lights.Set(d, lights.Test(s));
    if (usesTrails)
        trails.CopyRing(d, s);
    for (int stream = 0; stream < kCustomDataStreams; ++stream)
        if (usesCustomData[stream])
            for (ParticleFloatArray& array : customData[stream])
                array[d] = array[s];
}

void ParticleSystemParticles::FillTail()
{
    const size_t count = GetParticleCount();
    const size_t end = RoundUpToMultipleOf4(count);
    // An empty buffer has no last particle to copy, and count - 1 would wrap; a count that is a
    // multiple of four has no tail.
    if (count == 0 || count == end)
        return;
    const size_t last = count - 1;
    const auto fill = [count, end, last](ParticleFloatArray& array) {
        // Writes past the array's size but inside its capacity, hence the raw pointer. With 5
        // particles, entries 5, 6 and 7 become copies of entry 4, so a minimum or maximum taken
        // over whole groups of four is the same as over the live particles.
        float* data = array.data();
        for (size_t i = count; i < end; ++i)
            data[i] = data[last];
    };
    for (int i = 0; i < 3; ++i)
    {
        fill(position[i]);
        fill(velocity[i]);
        fill(animatedVelocity[i]);
    }
    fill(size[0]);
    if (uses3DSize)
    {
        fill(size[1]);
        fill(size[2]);
    }
    fill(rotation[2]);
    if (uses3DRotation)
    {
        fill(rotation[0]);
        fill(rotation[1]);
    }
    fill(agePercent);
}

// [SECTION] Optional arrays
void ParticleSystemParticles::SetUpArray(ParticleFloatArray& array, float value)
{
    // Reserving comes first so that the new array has the shared capacity and its tail can be
    // written. The fill runs over the whole count rounded up to four, replacing values left from
    // an earlier use of the array.
    array.reserve(GetCapacity());
    array.resize_without_fill(GetParticleCount());
    float* data = array.data();
    const size_t end = RoundUpToMultipleOf4(GetParticleCount());
    for (size_t i = 0; i < end; ++i)
        data[i] = value;
}

void ParticleSystemParticles::EnableAxisOfRotation()
{
    if (usesAxisOfRotation)
        return;
    usesAxisOfRotation = true;
    // The same (0, 1, 0) axis that CopyToRecords reports for a buffer without this array, so
    // enabling it does not change what a record shows.
    SetUpArray(axisOfRotation[0], 0.0f);
    SetUpArray(axisOfRotation[1], 1.0f);
    SetUpArray(axisOfRotation[2], 0.0f);
}

void ParticleSystemParticles::EnableRotationalSpeed()
{
    if (usesRotationalSpeed)
        return;
    usesRotationalSpeed = true;
    SetUpArray(rotationalSpeed[2], 0.0f);
    // Enable3DRotation makes the matching check on usesRotationalSpeed, so the x and y speed
    // arrays get set up whichever of the two is enabled first.
    if (uses3DRotation)
    {
        SetUpArray(rotationalSpeed[0], 0.0f);
        SetUpArray(rotationalSpeed[1], 0.0f);
    }
}

void ParticleSystemParticles::Enable3DRotation()
{
    if (uses3DRotation)
        return;
    uses3DRotation = true;
    SetUpArray(rotation[0], 0.0f);
    SetUpArray(rotation[1], 0.0f);
    if (usesRotationalSpeed)
    {
        SetUpArray(rotationalSpeed[0], 0.0f);
        SetUpArray(rotationalSpeed[1], 0.0f);
    }
}

void ParticleSystemParticles::Enable3DSize()
{
    if (uses3DSize)
        return;
    uses3DSize = true;
    for (int axis = 1; axis < 3; ++axis)
    {
        // The zeros are overwritten at once; the call is there to give the array its capacity and
        // size before the copy. The copy includes the tail, so y and z match x in the last group
        // too.
        SetUpArray(size[axis], 0.0f);
        memcpy(size[axis].data(), size[0].data(), RoundUpToMultipleOf4(GetParticleCount()) * sizeof(float));
    }
}

void ParticleSystemParticles::EnableEmitterVelocity()
{
    if (usesEmitterVelocity)
        return;
    usesEmitterVelocity = true;
    for (ParticleFloatArray& array : emitterVelocity)
        SetUpArray(array, 0.0f);
}

void ParticleSystemParticles::EnableLights()
{
    if (usesLights)
        return;
    usesLights = true;
    // Dropping to zero bits first discards values kept from an earlier use, so the set does not
    // start with old lights.
    lights.Resize(0);
    lights.Resize(GetCapacity());
}

void ParticleSystemParticles::EnableTrails()
{
    if (usesTrails)
        return;
    usesTrails = true;
    // Before the first use pointsPerParticle is 0, which Resize raises to 4. Resize can keep
    // points already stored, so the Clear after it is what empties the history.
    trails.Resize(GetCapacity(), trails.pointsPerParticle);
    trails.Clear();
}

void ParticleSystemParticles::EnableCustomData(int stream)
{
    if (usesCustomData[stream])
        return;
    usesCustomData[stream] = true;
    for (ParticleFloatArray& array : customData[stream])
        SetUpArray(array, 0.0f);
}

void ParticleSystemParticles::SetEmitAccumulatorCount(int n)
{
    // A request for 5 becomes 2 and a negative one 0. Only arrays from the old count upwards are
    // filled, so going from 1 to 2 leaves the first accumulator's values alone.
    n = n < 0 ? 0 : (n > kMaxEmitAccumulators ? kMaxEmitAccumulators : n);
    for (int i = emitAccumulatorCount; i < n; ++i)
        SetUpArray(emitAccumulator[i], 0.0f);
    emitAccumulatorCount = n;
}

void ParticleSystemParticles::SetUsesTriggerState(bool on)
{
    usesTriggerState = on;
    // Every call drops the old bits, even when the state was already on. The set is sized to the
    // particle count, not the capacity, and Resize extends it as particles are added.
    triggerInside.Resize(0);
    if (on)
        triggerInside.Resize(GetParticleCount());
}

void ParticleSystemParticles::SetCollisionEventsEnabled(bool on)
{
    if (collisionEventsEnabled && !on)
        collisionEvents.clear();
    collisionEventsEnabled = on;
}

void ParticleSystemParticles::ClearTriggerBits()
{
    const size_t bits = triggerInside.GetBitCount();
    if (bits == 0)
        return;
    triggerInside.Resize(0);
    triggerInside.Resize(bits);
}

// [SECTION] Reference count
void ParticleSystemParticles::AddReference()
{
    __atomic_add_fetch(&m_ReferenceCount, 1, __ATOMIC_SEQ_CST);
}

int ParticleSystemParticles::RemoveReference()
{
    // The decrement and the returned value are one atomic step, so when several threads release at
    // once only one of them sees 0.
    return __atomic_sub_fetch(&m_ReferenceCount, 1, __ATOMIC_SEQ_CST);
}

int ParticleSystemParticles::GetReferenceCount() const
{
    return __atomic_load_n(&m_ReferenceCount, __ATOMIC_SEQ_CST);
}

void ParticleSystemParticles::CopyToRecords(const ParticleSystemParticles& p, ParticleSystemParticle* records, int count,
                                            size_t first)
{
    // The record holds exactly two accumulator values, so raising kMaxEmitAccumulators without
    // widening the record stops the build here.
    static_assert(kMaxEmitAccumulators == 2);
    for (int k = 0; k < count; ++k)
    {
        ParticleSystemParticle& r = records[k];
        const size_t i = first + (size_t)k;
        for (int a = 0; a < 3; ++a)
        {
            r.position[a] = p.position[a][i];
            r.velocity[a] = p.velocity[a][i];
            r.animatedVelocity[a] = p.animatedVelocity[a][i];
            r.emitterVelocity[a] = p.usesEmitterVelocity ? p.emitterVelocity[a][i] : 0.0f;
            r.axisOfRotation[a] = p.usesAxisOfRotation ? p.axisOfRotation[a][i] : (a == 1 ? 1.0f : 0.0f);
            // The z angle is present in every buffer, while x and y need 3D rotation; the
            // rotational speed follows the same split.
            const bool rotated = a == 2 || p.uses3DRotation;
            r.rotation[a] = rotated ? p.rotation[a][i] : 0.0f;
            if (p.usesRotationalSpeed)
                r.rotationalSpeed[a] = rotated ? p.rotationalSpeed[a][i] : 0.0f;
            r.size[a] = p.uses3DSize ? p.size[a][i] : p.size[0][i];
        }
        r.color = p.color[i];
        r.randomSeed = p.randomSeed[i];
        const float inverse = p.invStartLifetime[i];
        // Age is a percentage of the lifetime: an inverse of 0.5 and an age of 25 give (1 - 0.25)
        // / 0.5 = 1.5 seconds left out of a start lifetime of 2.
        r.remainingLifetime = (1.0f - p.agePercent[i] * 0.01f) / inverse;
        r.startLifetime = 1.0f / inverse;
        for (int a = 0; a < kMaxEmitAccumulators; ++a)
            r.emitAccumulator[a] = a < p.emitAccumulatorCount ? p.emitAccumulator[a][i] : 0.0f;
    }
}
