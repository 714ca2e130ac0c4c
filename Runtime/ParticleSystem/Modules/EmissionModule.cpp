/*
 * Turns the module's rates and bursts into whole particle counts for a step, and exposes its
 * settings to animation by index. EmitCountOverTime covers the rate between two cycle times and
 * adds what CountBursts finds, with DrawBurstCount sizing each firing burst; EmitCountOverDistance
 * works from the distance travelled. Both use the fraction, interval and generator in the caller's
 * state, so the order of calls affects the result. Animated values are stored without
 * CheckConsistency's limits, so the counting code has to cope with values outside them.
 */
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    // The initializers follow the struct's field order: time, minCount, maxCount, cycleCount,
    // repeatInterval.
    constexpr ParticleSystemEmissionBurst kDefaultBurst = {0.0f, 30u, 30u, 1u, 0.01f};

    float UnitDraw(ParticleSystemEmissionState& state) { return state.random.GetFloat(); }

    // The whole part of a float count, saturated (NaN and negatives give 0).
    uint64_t TakeWhole(float total, float& fraction)
    {
        // Casting a float of 2^64 or more to uint64_t is undefined, hence the test before the
        // cast. A total of 2.75 returns 2 and leaves 0.75 in fraction.
        const uint64_t whole = total > 0.0f ? (total < 1.8446744e19f ? (uint64_t)total : UINT64_MAX) : 0u;
        fraction = whole == UINT64_MAX ? 0.0f : total - (float)whole;
        return whole;
    }

    int32_t AsSigned(uint32_t count) { return (int32_t)count; }
}

void EmissionModule::ResetDefaults()
{
    enabled = true;
    rateOverTime.SetConstant(10.0f);
    rateOverDistance.SetConstant(0.0f);
    burstCount = 0;
    // Every slot is filled, not just those in use, so raising burstCount later exposes a usable
    // burst.
    for (ParticleSystemEmissionBurst& burst : bursts)
        burst = kDefaultBurst;
}

void EmissionModule::CheckConsistency(float cycleLength)
{
    // fmaxf returns its other argument for a NaN, so a NaN rate also becomes 0.
    rateOverTime.SetScalar(fmaxf(rateOverTime.GetScalar(), 0.0f));
    rateOverDistance.SetScalar(fmaxf(rateOverDistance.GetScalar(), 0.0f));
    for (int i = 0; i < GetBurstCount(); ++i)
    {
        ParticleSystemEmissionBurst& burst = bursts[i];
        burst.time = burst.time > cycleLength ? cycleLength : (burst.time < 0.0f ? 0.0f : burst.time);
        // minCount is settled before maxCount is compared with it: -3 and -5 become 0 and 0.
        if (AsSigned(burst.minCount) < 0)
            burst.minCount = 0;
        if (AsSigned(burst.maxCount) < AsSigned(burst.minCount))
            burst.maxCount = burst.minCount;
        if (AsSigned(burst.cycleCount) < 0)
            burst.cycleCount = 0;
        if (burst.repeatInterval < 0.01f)
            burst.repeatInterval = 0.01f;
    }
}

uint64_t EmissionModule::EmitCountOverTime(ParticleSystemEmissionState& state, uint64_t& rateCount, float t0, float t1,
                                           float cycleLength) const
{
    // Drawn even when the rate is 0, so the burst draws below keep their place in the random
    // sequence whatever the rate.
    const float r = UnitDraw(state);
    float amount = 0.0f;
    const float a = fmaxf(t0, 0.0f);
    float b = fmaxf(t1, 0.0f);
    if (rateOverTime.GetScalar() > 0.0f)
    {
        // The cycle wrapped: the part after the restart is counted first, then b moves to the
        // cycle's end for the rest. With a constant rate of 10 and a cycle of 5, going from 4.75
        // to 0.25 gives 2.5 + 2.5 = 5.
        if (b < a)
        {
            amount = b * fmaxf(0.0f, rateOverTime.Evaluate(b / cycleLength, r));
            b = cycleLength;
        }
        amount += (b - a) * fmaxf(0.0f, rateOverTime.Evaluate(b / cycleLength, r));
    }
    const float burstFrom = fmaxf(t0, 0.0f);
    const float burstTo = fmaxf(t1, 0.0f);
    uint64_t burstParticles;
    if (burstTo < burstFrom)
    {
        burstParticles = CountBursts(state, true, 0.0f, burstTo);
        // The range excludes its end, so the small margin lets a burst placed exactly at
        // cycleLength fire.
        burstParticles += CountBursts(state, false, burstFrom, cycleLength + 1e-4f);
    }
    else
        burstParticles = CountBursts(state, true, burstFrom, burstTo);
    // The remainder carries over, so short steps lose nothing: 1.25 per step from an empty
    // fraction yields 1, 1, 1, then 2.
    rateCount = TakeWhole(amount + state.fraction, state.fraction);
    // Spacing as a share of the step: 1.25 particles give 0.8. Tiny amounts use 1, which avoids
    // dividing by zero.
    state.interval = amount < 1e-4f ? 1.0f : 1.0f / amount;
    return rateCount + burstParticles;
}

uint64_t EmissionModule::EmitCountOverDistance(ParticleSystemEmissionState& state, const Vector3f& velocity, float time,
                                               float dt, float cycleLength) const
{
    // A zero rate leaves the generator, fraction and interval untouched, unlike EmitCountOverTime.
    if (rateOverDistance.GetScalar() == 0.0f)
        return 0;
    const float r = UnitDraw(state);
    // Rate times distance covered: 2 per unit at speed 3 for 0.5 gives 3 particles.
    const float amount = fmaxf(0.0f, rateOverDistance.Evaluate(time / cycleLength, r)) * dt * Magnitude(velocity);
    const uint64_t count = TakeWhole(state.fraction + amount, state.fraction);
    state.interval = amount < 1e-4f ? 1.0f : 1.0f / amount;
    return count;
}

uint64_t EmissionModule::DrawBurstCount(ParticleSystemEmissionState& state, const ParticleSystemEmissionBurst& burst)
{
    const uint32_t lo = burst.minCount;
    const uint32_t hi = burst.maxCount;
    if (AsSigned(lo) <= AsSigned(hi))
    {
        // The whole unsigned range has no modulus: the draw is the count.
        const uint32_t span = hi - lo + 1u;
        const uint32_t g = state.random.Get();
        return (uint32_t)(lo + (span != 0u ? g % span : g));
    }
    // Reached when animation has put minCount above maxCount. Here the modulus below would be
    // zero, so the only possible count is returned directly.
    if (lo == hi + 1u)
        return lo;
    // Counts down from lo and stays above hi + 1: 5 and 2 give 5 or 4.
    return (uint32_t)(lo - state.random.Get() % (lo - hi - 1u));
}

uint64_t EmissionModule::CountBursts(ParticleSystemEmissionState& state, bool allowRepeats, float from, float to) const
{
    uint64_t total = 0;
    for (int i = 0; i < GetBurstCount(); ++i)
    {
        const ParticleSystemEmissionBurst& burst = bursts[i];
        bool fires = from <= burst.time && burst.time < to;
        // An animated interval that is not a positive number cannot repeat.
        const float interval = burst.repeatInterval;
        const bool repeats = interval > 0.0f && isfinite(interval);
        if (!fires && allowRepeats && repeats && burst.time < from && burst.cycleCount != 1u)
        {
            // Elapsed time measured in intervals; a repeat fires when the range crosses a whole
            // number. For time 0, interval 0.5 and 3 cycles, the range 0.9 to 1.1 goes from 1.8 to
            // 2.2 and fires the third cycle. From 1.1 on, 2.2 is past the limit of 2 and the burst
            // is over.
            const float kFrom = (from - burst.time) / interval;
            const int32_t cycles = AsSigned(burst.cycleCount);
            // cycles 0 means no limit. The 64-bit subtraction keeps INT32_MIN - 1 from
            // overflowing.
            const bool over = cycles != 0 && kFrom >= (float)((int64_t)cycles - 1);
            fires = !over && floorf((to - burst.time) / interval) > floorf(kFrom);
        }
        // One draw per burst and call, even if several repeats fall within the range.
        if (fires)
            total += DrawBurstCount(state, burst);
    }
    return total;
}

// [SECTION] Animation bindings
namespace
{
    enum
    {
        kEmissionSwitch = 0,
        kRateOverTimeIndex = 1,
        kRateOverDistanceIndex = 2,
        kFirstBurstIndex = 3,
        kBurstFieldCount = 5,  // minCount, maxCount, time, cycleCount, repeatInterval
        // Burst indices run field by field, eight slots each: time (field 2) of slot 2 is 3 + 2 *
        // 8 + 2 = 21, and the count comes last at 43.
        kBurstCountIndex = kFirstBurstIndex + kBurstFieldCount * EmissionModule::kMaxBursts,
    };
    static_assert(kBurstCountIndex + 1 == EmissionModulePropertyBindings::kPropertyCount);
    const char* const kBurstFieldNames[kBurstFieldCount] = {"minCount", "maxCount", "time", "cycleCount", "repeatInterval"};

    // Truncation, saturated at the ends of the range; NaN gives 0.
    uint32_t ToUnsignedCount(float value)
    {
        // Written as a negated test so that NaN, which fails every comparison, also ends here.
        if (!(value > 0.0f))
            return 0u;
        return value < 4294967296.0f ? (uint32_t)value : UINT32_MAX;
    }

    int32_t ToSignedCount(float value)
    {
        if (!(value == value))
            return 0;
        if (value >= 2147483648.0f)
            return INT32_MAX;
        return value <= -2147483648.0f ? INT32_MIN : (int32_t)value;
    }
}

void EmissionModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    AddParticleProperty(table, "EmissionModule.enabled", *this, true, kEmissionSwitch);
    AddParticleProperty(table, "EmissionModule.rateOverTime.scalar", *this, false, kRateOverTimeIndex);
    AddParticleProperty(table, "EmissionModule.rateOverDistance.scalar", *this, false, kRateOverDistanceIndex);
    for (int field = 0; field < kBurstFieldCount; ++field)
        for (int slot = 0; slot < EmissionModule::kMaxBursts; ++slot)
        {
            char name[96];
            snprintf(name, sizeof(name), "EmissionModule.m_Bursts.Array.data[%d].%s", slot, kBurstFieldNames[field]);
            AddParticleProperty(table, name, *this, false, kFirstBurstIndex + field * EmissionModule::kMaxBursts + slot);
        }
    AddParticleProperty(table, "EmissionModule.m_BurstCount", *this, false, kBurstCountIndex);
}

float EmissionModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    const EmissionModule& module = system.GetModules().emission;
    if (index == kEmissionSwitch)
        return ParticlePropertyFromBool(module.enabled);
    if (index == kRateOverTimeIndex)
        return module.rateOverTime.GetScalar();
    if (index == kRateOverDistanceIndex)
        return module.rateOverDistance.GetScalar();
    if (index == kBurstCountIndex)
        return (float)module.burstCount;
    // Rejects unknown indices before the division, so field and slot stay inside their arrays.
    if (index < kFirstBurstIndex || index > kBurstCountIndex)
        return 0.0f;
    const int field = (index - kFirstBurstIndex) / EmissionModule::kMaxBursts;
    const ParticleSystemEmissionBurst& burst = module.bursts[(index - kFirstBurstIndex) % EmissionModule::kMaxBursts];
    // The order must match kBurstFieldNames and the switch in SetFloatValue.
    const float values[kBurstFieldCount] = {(float)burst.minCount, (float)burst.maxCount, burst.time,
                                            (float)burst.cycleCount, burst.repeatInterval};
    return values[field];
}

void EmissionModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    // Checked first, so the final else below sees only burst indices 3 to 42.
    if (index < 0 || index >= kPropertyCount)
        return;
    system.SyncJobs(true);
    EmissionModule& module = system.GetModules().emission;
    if (index == kEmissionSwitch)
        module.enabled = ParticlePropertyToBool(value);
    else if (index == kRateOverTimeIndex)
        module.rateOverTime.SetScalar(value);
    else if (index == kRateOverDistanceIndex)
        module.rateOverDistance.SetScalar(value);
    else if (index == kBurstCountIndex)
        module.burstCount = ToSignedCount(value);
    else
    {
        const int field = (index - kFirstBurstIndex) / EmissionModule::kMaxBursts;
        ParticleSystemEmissionBurst& burst = module.bursts[(index - kFirstBurstIndex) % EmissionModule::kMaxBursts];
        switch (field)
        {
        case 0: burst.minCount = ToUnsignedCount(value); break;
        case 1: burst.maxCount = ToUnsignedCount(value); break;
        case 2: burst.time = value; break;
        case 3: burst.cycleCount = ToUnsignedCount(value); break;
        default: burst.repeatInterval = value; break;
        }
    }
}
