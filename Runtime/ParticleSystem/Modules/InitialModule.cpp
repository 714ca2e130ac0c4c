/*
 * Gives new particles their birth values, applies gravity while they live, and exposes the start
 * settings to animation. Start fills slots already counted in the buffer, while StartBatch appends
 * a batch and advances the caller's count. Both work in groups of four and share one generator, so
 * the number and order of draws decide all later values. Update adds gravity to velocity and
 * zeroes animatedVelocity, so it has to run before modules that add to that array. The bindings
 * map a flat index to system settings, curves or colour channels.
 */
#include "Runtime/ParticleSystem/Modules/InitialModule.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMath.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    const char* const kGravityWithoutPhysicsWarning =
        "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of "
        "9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.";

    // Shared by all modules in the process, so the warning appears once and not once per system.
    bool s_GravityWarningLogged = false;

    // Exact rounding of a * b / 255 for bytes.
    uint8_t MultiplyColorByte(uint8_t a, uint8_t b)
    {
        // Avoids a division. For 128 and 128 the product is 16384, adding 128 gives 16512, adding
        // its high part 64 gives 16576, and the shift leaves 64, the rounded value of 64.25.
        // Multiplying by 255 leaves a byte unchanged.
        const uint32_t p = (uint32_t)a * (uint32_t)b;
        return (uint8_t)((p + 128u + ((p + 128u) >> 8)) >> 8);
    }

    // The emitter's z axis with its scale removed. An axis shorter than about 0.003 gives a zero
    // vector instead of a division by almost nothing, and such particles start with no direction.
    Vector3f EmitterDirection(const Matrix4x4f& emitter)
    {
        const Vector3f z = ParticleMatrixColumn(emitter, 2);
        const float lengthSquared = SqrMagnitude(z);
        return lengthSquared > 1e-5f ? z / sqrtf(lengthSquared) : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // The birth values every block shares after its seed, position and lifetime.
    void ClearBirthExtras(ParticleSystemParticles& p, size_t i)
    {
        // Optional arrays are touched only when their flag says the buffer uses them. What is not
        // cleared here would keep the slot's old contents.
        if (p.usesRotationalSpeed)
        {
            p.rotationalSpeed[2][i] = 0.0f;
            if (p.uses3DRotation)
                p.rotationalSpeed[0][i] = p.rotationalSpeed[1][i] = 0.0f;
        }
        for (int a = 0; a < p.emitAccumulatorCount; ++a)
            p.emitAccumulator[a][i] = 0.0f;
        // Callers fill whole groups of four, so i can lie past the last real particle and past the
        // end of the bit set.
        if (p.usesLights && i < p.lights.GetBitCount())
            p.lights.Reset(i);
        if (p.usesTriggerState && i < p.triggerInside.GetBitCount())
            p.triggerInside.Reset(i);
        for (int s = 0; s < ParticleSystemParticles::kCustomDataStreams; ++s)
            if (p.usesCustomData[s])
                for (ParticleFloatArray& array : p.customData[s])
                    array.data()[i] = 0.0f;
    }
}

InitialModule::InitialModule()
{
    // A fixed seed makes the sequence repeatable until another is set. ResetDefaults leaves the
    // generator alone.
    random.SetSeed(0);
    ResetDefaults();
}

void InitialModule::ResetDefaults()
{
    enabled = true;
    startLifetime.SetConstant(5.0f);
    startSpeed.SetConstant(5.0f);
    startColor.Reset(kMinMaxGradientColor);
    startSize.SetConstant(1.0f);
    startSizeY.SetConstant(1.0f);
    startSizeZ.SetConstant(1.0f);
    startRotationX.SetConstant(0.0f);
    startRotationY.SetConstant(0.0f);
    startRotation.SetConstant(0.0f);
    gravityModifier.SetConstant(0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    inheritVelocity = 0.0f;
    // Part of the defaults, so a tint or scale left from an earlier emit call does not survive a
    // reset.
    ResetEmitOverrides();
}

namespace
{
    void ClampScalar(MinMaxCurve& curve, float low, float high)
    {
        const float value = curve.GetScalar();
        curve.SetScalar(value < low ? low : (value > high ? high : value));
    }
}

void InitialModule::CheckConsistency()
{
    // Lifetime has a floor above zero because it is later inverted. Sizes may not be negative, but
    // speed and gravity may, and the rotation curves have no limit here.
    ClampScalar(startLifetime, 0.05f, 100000.0f);
    ClampScalar(startSpeed, -100000.0f, 100000.0f);
    ClampScalar(startSize, 0.0f, 100000.0f);
    ClampScalar(startSizeY, 0.0f, 100000.0f);
    ClampScalar(startSizeZ, 0.0f, 100000.0f);
    ClampScalar(gravityModifier, -100000.0f, 100000.0f);
    // fmaxf returns its other operand when one is NaN, so a NaN becomes 0.
    randomizeRotationDirection = fminf(fmaxf(randomizeRotationDirection, 0.0f), 1.0f);
    if (maxNumParticles < 0)
        maxNumParticles = 0;
}

// The values stay in force until the next call or ResetEmitOverrides. Start multiplies by colour
// and size, adds the rotation offset and replaces the axis; StartBatch reads none of them.
void InitialModule::SetEmitOverrides(ColorRGBA32 color, const Vector3f& sizeScale, const Vector3f& rotationOffset,
                                     const Vector3f& rotationAxis)
{
    emitColor = color;
    emitSizeScale = sizeScale;
    emitRotationOffset = rotationOffset;
    emitRotationAxis = rotationAxis;
}

void InitialModule::ResetEmitOverrides()
{
    // Neutral values: white and a scale of one change nothing when multiplied, and a zero axis
    // makes Start fall back to z.
    SetEmitOverrides(ColorRGBA32(0xFFFFFFFFu), Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f),
                     Vector3f(0.0f, 0.0f, 0.0f));
}

// Expects the particle count to include the new particles already, and first to be a multiple of
// four, so that the fills and the block loop end at the same slot. From 8 to a count of 13 both
// cover slots 8 to 15, so the arrays need room up to the rounded end.
void InitialModule::Start(const ParticleSystemReadOnlyState& settings, ParticleSystemParticles& p, const Matrix4x4f& emitter,
                          size_t first, float time)
{
    const size_t end = p.GetParticleCount();
    // Start curves are read at the system's time as a fraction of its length, not at a particle's
    // age, so all four lanes share one value. The length must not be zero.
    const float t = time / settings.lengthInSec;
    const float times[4] = {t, t, t, t};
    const Vector3f position = ParticleMatrixColumn(emitter, 3);
    const Vector3f direction = EmitterDirection(emitter);
    const Vector3f axis = SqrMagnitude(emitRotationAxis) > 1e-5f ? emitRotationAxis : Vector3f(0.0f, 0.0f, 1.0f);
    // The values every new particle shares, array by array (whole groups of four).
    const size_t filledEnd = RoundUpToMultipleOf4(end);
    for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
    {
        std::fill(p.position[axisIndex].data() + first, p.position[axisIndex].data() + filledEnd, position[axisIndex]);
        // Velocity holds only the unit direction at this point; startSpeed is not applied here.
        std::fill(p.velocity[axisIndex].data() + first, p.velocity[axisIndex].data() + filledEnd, direction[axisIndex]);
        std::fill(p.animatedVelocity[axisIndex].data() + first, p.animatedVelocity[axisIndex].data() + filledEnd, 0.0f);
    }
    std::fill(p.agePercent.data() + first, p.agePercent.data() + filledEnd, 0.0f);
    const float rotationDirection = randomizeRotationDirection;
    for (size_t block = first; block < end; block += 4)
    {
        uint32_t seeds[4];
        // Draw order is seeds, lifetime, size, rotation, colour, with the extra axes following
        // size and rotation. Moving a draw changes all values after it for the same seed.
        random.Get(seeds);
        float sign[4], r[4], v[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            p.randomSeed.data()[block + lane] = seeds[lane];
            // Taken from the particle's seed, so it does not advance the generator. With a setting
            // of 0.25, a draw of 0.1 gives -1 and a draw of 0.6 gives 1, so about a quarter of the
            // particles turn the other way.
            sign[lane] = Random01FromSeed(seeds[lane] + kParticleRandomRotationSign) > rotationDirection ? 1.0f : -1.0f;
        }
        random.GetFloat(r);
        startLifetime.Evaluate4(times, r, v);
        // A curve can reach zero even when its scalar is clamped, so the floor keeps the inverse
        // finite. A lifetime of 5 is stored as 0.2.
        for (int lane = 0; lane < 4; ++lane)
            p.invStartLifetime.data()[block + lane] = 1.0f / ParticleMaxOf(1e-5f, v[lane]);

        // Drawn whatever the curve's mode, so switching between constant and random modes does not
        // shift the later draws.
        random.GetFloat(r);
        float sx[4];
        startSize.Evaluate4(times, r, sx);
        if (p.uses3DSize)
        {
            float sy[4], sz[4];
            // These two draws happen only with separate axes, so turning size3D on changes the
            // rotation and colour draws that follow.
            if (size3D)
            {
                random.GetFloat(r);
                startSizeY.Evaluate4(times, r, sy);
                random.GetFloat(r);
                startSizeZ.Evaluate4(times, r, sz);
            }
            for (int lane = 0; lane < 4; ++lane)
            {
                const size_t i = block + lane;
                // Negative sizes become 0 before scaling. Without size3D the x value serves all
                // axes, but each still has its own scale: size 2 with scale (1, 3, 1) gives 2, 6,
                // 2.
                p.size[0].data()[i] = ParticleMaxOf(0.0f, sx[lane]) * emitSizeScale.x;
                p.size[1].data()[i] = ParticleMaxOf(0.0f, size3D ? sy[lane] : sx[lane]) * emitSizeScale.y;
                p.size[2].data()[i] = ParticleMaxOf(0.0f, size3D ? sz[lane] : sx[lane]) * emitSizeScale.z;
            }
        }
        else
        {
            for (int lane = 0; lane < 4; ++lane)
                p.size[0].data()[block + lane] = ParticleMaxOf(0.0f, sx[lane]) * emitSizeScale.x;
        }

        random.GetFloat(r);
        startRotation.Evaluate4(times, r, v);
        // The sign covers the offset too, so a flipped particle mirrors the whole angle: 0.5 plus
        // an offset of 0.25 becomes -0.75.
        for (int lane = 0; lane < 4; ++lane)
            p.rotation[2].data()[block + lane] = sign[lane] * (v[lane] + emitRotationOffset.z);
        if (p.uses3DRotation)
        {
            // Without rotation3D the x and y angles stay zero, and the x and y parts of the emit
            // offset are not used.
            float rx[4] = {0, 0, 0, 0}, ry[4] = {0, 0, 0, 0};
            if (rotation3D)
            {
                random.GetFloat(r);
                startRotationX.Evaluate4(times, r, rx);
                random.GetFloat(r);
                startRotationY.Evaluate4(times, r, ry);
                for (int lane = 0; lane < 4; ++lane)
                {
                    rx[lane] = sign[lane] * (rx[lane] + emitRotationOffset.x);
                    ry[lane] = sign[lane] * (ry[lane] + emitRotationOffset.y);
                }
            }
            for (int lane = 0; lane < 4; ++lane)
            {
                p.rotation[0].data()[block + lane] = rx[lane];
                p.rotation[1].data()[block + lane] = ry[lane];
            }
        }

        random.GetFloat(r);
        ColorRGBA32 colors[4];
        startColor.Evaluate4(times, r, colors);
        for (int lane = 0; lane < 4; ++lane)
        {
            const size_t i = block + lane;
            const ColorRGBA32 c = colors[lane];
            p.color.data()[i] = ColorRGBA32(MultiplyColorByte(c.r, emitColor.r), MultiplyColorByte(c.g, emitColor.g),
                                            MultiplyColorByte(c.b, emitColor.b), MultiplyColorByte(c.a, emitColor.a));
            // Start is given no emitter velocity, so the array is zeroed; StartBatch receives one
            // and stores it.
            if (p.usesEmitterVelocity)
                for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
                    p.emitterVelocity[axisIndex].data()[i] = 0.0f;
            if (p.usesAxisOfRotation)
                for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
                    p.axisOfRotation[axisIndex].data()[i] = axis[axisIndex];
            ClearBirthExtras(p, i);
            // The slot count is checked because the last group can reach past the particles that
            // have trail slots.
            if (p.usesTrails && i < p.trails.slotCount)
                p.trails.ResetSlot(i);
        }
    }
}

// Appends at runningCount and moves it forward, so the caller has to carry the count from batch to
// batch. Four lanes are written even when the last group counts fewer, so the arrays need room for
// the full group.
void InitialModule::StartBatch(const ParticleSystemReadOnlyState& settings, ParticleSystemParticles& p,
                               const Matrix4x4f& emitter, const Vector3f& emitterVelocity,
                               const ParticleSystemEmissionBatch& batch, size_t& runningCount)
{
    const float t = batch.time / settings.lengthInSec;
    const float times[4] = {t, t, t, t};
    const Vector3f position = ParticleMatrixColumn(emitter, 3);
    const Vector3f direction = EmitterDirection(emitter);
    for (int64_t k = 0; k < batch.count; k += 4)
    {
        float r[4], v[4], lifetime[4], remaining[4];
        // Lifetime is drawn before the seeds, unlike in Start, because it decides whether the
        // group is needed at all. A skipped group costs this single draw.
        random.GetFloat(r);
        startLifetime.Evaluate4(times, r, v);
        bool anyAlive = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            const uint64_t index = (uint64_t)(k + lane);
            // Particles emitted by rate are spread over time, while those from rateCount onwards
            // get no shift. With fraction 0.5 and spacing 0.1, index 2 is shifted by 0.25 seconds,
            // which counts as extra age.
            const float shift = index < batch.rateCount ? (batch.fraction + (float)index) * batch.spacing : 0.0f;
            lifetime[lane] = ParticleMaxOf(1e-5f, v[lane]);
            remaining[lane] = lifetime[lane] - batch.age - shift;
            anyAlive |= remaining[lane] > 0.0f;
        }
        // Only a group with no lane left alive is dropped. In a kept group, an expired lane is
        // stored with an age of 100 percent or more.
        if (!anyAlive)
            continue;
        const size_t base = runningCount;
        const int64_t left = batch.count - k;
        // Only the last group can add fewer than four: a batch of 10 adds 4, 4 and 2.
        runningCount += (size_t)(left < 4 ? left : 4);
        uint32_t seeds[4];
        random.Get(seeds);
        float sign[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const size_t i = base + lane;
            p.randomSeed.data()[i] = seeds[lane];
            sign[lane] = Random01FromSeed(seeds[lane] + kParticleRandomRotationSign) > randomizeRotationDirection ? 1.0f : -1.0f;
            for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
            {
                p.position[axisIndex].data()[i] = position[axisIndex];
                p.velocity[axisIndex].data()[i] = direction[axisIndex];
                p.animatedVelocity[axisIndex].data()[i] = 0.0f;
            }
            // Particles can be born partly aged. With lifetime 5, batch age 1 and shift 0.25, 3.75
            // seconds remain, so the age is 25 percent.
            p.agePercent.data()[i] = (1.0f - remaining[lane] / lifetime[lane]) * 100.0f;
            p.invStartLifetime.data()[i] = 1.0f / lifetime[lane];
        }
        random.GetFloat(r);
        float sx[4], sy[4], sz[4];
        startSize.Evaluate4(times, r, sx);
        // sy and sz are filled only under this condition, and the store below reads them only when
        // both flags hold again.
        if (p.uses3DSize && size3D)
        {
            random.GetFloat(r);
            startSizeY.Evaluate4(times, r, sy);
            random.GetFloat(r);
            startSizeZ.Evaluate4(times, r, sz);
        }
        random.GetFloat(r);
        startRotation.Evaluate4(times, r, v);
        float rx[4] = {0, 0, 0, 0}, ry[4] = {0, 0, 0, 0};
        if (p.uses3DRotation && rotation3D)
        {
            float rr[4];
            random.GetFloat(rr);
            startRotationX.Evaluate4(times, rr, rx);
            random.GetFloat(rr);
            startRotationY.Evaluate4(times, rr, ry);
        }
        random.GetFloat(r);
        ColorRGBA32 colors[4];
        startColor.Evaluate4(times, r, colors);
        for (int lane = 0; lane < 4; ++lane)
        {
            const size_t i = base + lane;
            p.size[0].data()[i] = ParticleMaxOf(0.0f, sx[lane]);
            if (p.uses3DSize)
            {
                p.size[1].data()[i] = ParticleMaxOf(0.0f, size3D ? sy[lane] : sx[lane]);
                p.size[2].data()[i] = ParticleMaxOf(0.0f, size3D ? sz[lane] : sx[lane]);
            }
            p.rotation[2].data()[i] = sign[lane] * v[lane];
            if (p.uses3DRotation)
            {
                p.rotation[0].data()[i] = sign[lane] * rx[lane];
                p.rotation[1].data()[i] = sign[lane] * ry[lane];
            }
            p.color.data()[i] = colors[lane];
            // Kept per particle because InheritVelocityModule reads it on later steps in initial
            // mode with a curve factor.
            if (p.usesEmitterVelocity)
                for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
                    p.emitterVelocity[axisIndex].data()[i] = emitterVelocity[axisIndex];
            if (p.usesAxisOfRotation)
            {
                p.axisOfRotation[0].data()[i] = 0.0f;
                p.axisOfRotation[1].data()[i] = 0.0f;
                p.axisOfRotation[2].data()[i] = 1.0f;
            }
            ClearBirthExtras(p, i);
        }
    }
}

// Works on whole groups of four. A particle's step time is chosen by its lane, so the range has to
// start on a group boundary for the random branch to pair lanes as the first branch does.
void InitialModule::Update(const ParticleModulePass& pass, bool clearRotationalSpeed)
{
    ParticleSystemParticles& p = pass.particles;
    const ParticleSystemReadOnlyState& settings = *pass.data.readOnlyState;
    const ParticleSystemState& state = *pass.data.state;
    const size_t end = RoundUpToMultipleOf4(pass.to);
    const Vector3f gravity = GetGravity();
    const bool rotate = settings.moveWithTransform != kParticleSimulationWorld;
    // Gravity comes in world space, so it is turned into the system's frame once, before the
    // loops, unless the simulation already runs in world space.
    const Vector3f base = rotate ? ParticleMultiplyVector(state.worldToLocal, gravity) : gravity;
    const MinMaxCurveMode mode = gravityModifier.GetMode();
    const float t = state.t / settings.lengthInSec;
    // In these modes one multiplier, read at the system's time, serves all particles, so it is
    // evaluated once outside the loop.
    if (mode == kMinMaxCurveConstant || mode == kMinMaxCurveCurve)
    {
        if (SqrMagnitude(gravity) > 1e-8f)
        {
            const float m = gravityModifier.Evaluate(t, 1.0f);
            for (size_t i = pass.from; i < end; ++i)
            {
                const float dt = pass.laneTimes[i & 3];
                // Gravity -9.81 with multiplier 2 and a step of 0.02 adds about -0.39 to the y
                // velocity.
                for (int axis = 0; axis < 3; ++axis)
                    p.velocity[axis].data()[i] += base[axis] * m * dt;
            }
        }
    }
    else
    {
        const float times[4] = {t, t, t, t};
        for (size_t block = pass.from; block < end; block += 4)
        {
            float r[4], m[4];
            // The draw comes from the seed, so a particle keeps the same random choice on each
            // step instead of jittering.
            Random01FromSeed4(p.randomSeed.data() + block, kParticleRandomGravityModifier, r);
            gravityModifier.Evaluate4(times, r, m);
            for (int lane = 0; lane < 4 && block + lane < end; ++lane)
                for (int axis = 0; axis < 3; ++axis)
                    p.velocity[axis].data()[block + lane] += base[axis] * pass.laneTimes[lane] * m[lane];
        }
    }
    // Stands outside the gravity branches because the clearing is needed even when there is no
    // gravity: later modules add to this array.
    for (int axis = 0; axis < 3; ++axis)
        for (size_t i = pass.from; i < end; ++i)
            p.animatedVelocity[axis].data()[i] = 0.0f;
    // The x and y arrays are used only with 3D rotation, so the loop otherwise starts at z.
    if (clearRotationalSpeed && p.usesRotationalSpeed)
        for (int axis = p.uses3DRotation ? 0 : 2; axis < 3; ++axis)
            for (size_t i = pass.from; i < end; ++i)
                p.rotationalSpeed[axis].data()[i] = 0.0f;
}

Vector3f InitialModule::GetGravity() const
{
    // Leaving early here also avoids the physics lookup, and so the warning, for systems that use
    // no gravity.
    if (gravityModifier.GetScalar() == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (IPhysics* physics = GetIPhysics())
        return physics->GetGravity();
    // The exchange returns the old value, so when several threads arrive together just one of them
    // logs. The fallback is returned either way.
    if (!__atomic_exchange_n(&s_GravityWarningLogged, true, __ATOMIC_ACQ_REL))
        LogMessage(kGravityWithoutPhysicsWarning, 0, "", 0, kLogModeScriptingWarning);
    return Vector3f(0.0f, -9.81f, 0.0f);
}

// [SECTION] Animation bindings
namespace
{
    // The order is the index used by the enum and the switches below, so a change here must be
    // made there too. The first three entries belong to the system, the rest to the module.
    const char* const kInitialModuleProperties[InitialModulePropertyBindings::kPropertyCount] = {
        "looping",
        "simulationSpeed",
        "startDelay",
        "InitialModule.startLifetime.scalar",
        "InitialModule.startSpeed.scalar",
        "InitialModule.startSize.scalar",
        "InitialModule.startSizeY.scalar",
        "InitialModule.startSizeZ.scalar",
        "InitialModule.startRotationX.scalar",
        "InitialModule.startRotationY.scalar",
        "InitialModule.startRotation.scalar",
        "InitialModule.startColor.minColor.r",
        "InitialModule.startColor.minColor.g",
        "InitialModule.startColor.minColor.b",
        "InitialModule.startColor.minColor.a",
        "InitialModule.startColor.maxColor.r",
        "InitialModule.startColor.maxColor.g",
        "InitialModule.startColor.maxColor.b",
        "InitialModule.startColor.maxColor.a",
        "InitialModule.randomizeRotationDirection",
        "InitialModule.gravityModifier.scalar",
    };
    // Indices 3 to 10 are curves, 11 to 18 colour channels, then two single entries.
    enum { kFirstInitialCurve = 3, kFirstInitialColor = 11, kRandomizeRotationIndex = 19, kGravityModifierIndex = 20 };

    MinMaxCurve* InitialCurve(InitialModule& module, int index)
    {
        // Must follow the order of the names above: index 8 is entry 5, startRotationX. Indices
        // that are not curves give null, which the callers use to try the next kind.
        MinMaxCurve* const curves[] = {&module.startLifetime,  &module.startSpeed,     &module.startSize,
                                       &module.startSizeY,     &module.startSizeZ,     &module.startRotationX,
                                       &module.startRotationY, &module.startRotation};
        if (index >= kFirstInitialCurve && index < kFirstInitialColor)
            return curves[index - kFirstInitialCurve];
        return index == kGravityModifierIndex ? &module.gravityModifier : nullptr;
    }

    float* InitialColorChannel(InitialModule& module, int index)
    {
        if (index < kFirstInitialColor || index >= kRandomizeRotationIndex)
            return nullptr;
        // The low two bits pick the channel and the group of four picks the colour. Index 17 has
        // offset 6, so it is channel 2, blue, of maxColor.
        const int channel = (index - kFirstInitialColor) & 3;
        ColorRGBAf& color = index - kFirstInitialColor < 4 ? module.startColor.minColor : module.startColor.maxColor;
        return &color[channel];
    }
}

void InitialModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    // Only looping, index 0, is passed as a boolean property; the rest are plain floats.
    for (int i = 0; i < kPropertyCount; ++i)
        AddParticleProperty(table, kInitialModuleProperties[i], *this, i == 0, i);
}

float InitialModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    InitialModule& module = system.GetModules().initial;
    switch (index)
    {
    case 0: return ParticlePropertyFromBool(system.GetLooping());
    case 1: return system.GetSimulationSpeed();
    case 2: return system.GetStartDelay();
    case kRandomizeRotationIndex: return module.randomizeRotationDirection;
    default: break;
    }
    // Curve and colour lookups return null outside their own ranges, so an unknown index falls
    // through both and reads as 0.
    if (MinMaxCurve* curve = InitialCurve(module, index))
        return curve->GetScalar();
    if (float* channel = InitialColorChannel(module, index))
        return *channel;
    return 0.0f;
}

void InitialModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    switch (index)
    {
    case 0: system.SetLooping(ParticlePropertyToBool(value)); return;
    case 1: system.SetSimulationSpeed(value); return;
    case 2: system.SetStartDelay(value); return;
    default: break;
    }
    // Checked before the sync, so an index out of range returns without waiting for jobs.
    if (index < 0 || index >= kPropertyCount)
        return;
    // Has to come before the module is written, since running jobs could still be using these
    // settings.
    system.SyncJobs(true);
    InitialModule& module = system.GetModules().initial;
    if (index == kRandomizeRotationIndex)
        module.randomizeRotationDirection = value;
    else if (MinMaxCurve* curve = InitialCurve(module, index))
        curve->SetScalar(value);
    else if (float* channel = InitialColorChannel(module, index))
        *channel = value;
}
