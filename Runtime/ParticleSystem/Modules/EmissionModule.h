#pragma once
// [SECTION] EmissionModule: how many particles a step emits (first cut).
// Rate over time and over distance, and up to eight bursts (time, count range, repeats).
// The counts share the caller's emission state: its generator draws the rate's random value
// and the burst counts, its fraction carries the unemitted part of a particle from count to
// count, its interval spreads the step's rate particles over the step.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

struct ParticleSystemEmissionState;

struct ParticleSystemEmissionBurst
{
    float time;
    uint32_t minCount;
    uint32_t maxCount;
    uint32_t cycleCount;  // 0: repeats until the cycle ends
    float repeatInterval;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(minCount, "minCount");
        transfer.Transfer(maxCount, "maxCount");
        transfer.Transfer(cycleCount, "cycleCount");
        transfer.Transfer(repeatInterval, "repeatInterval");
    }
    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
};

class EmissionModule : public ParticleSystemModule
{
public:
    enum { kMaxBursts = 8 };

    EmissionModule() { ResetDefaults(); }

    // On, 10 per second over time, none over distance, no bursts.
    void ResetDefaults();
    // Rates at least 0; per burst in use: time into [0, cycle length], maxCount at least
    // minCount, repeatInterval at least 0.01.
    void CheckConsistency(float cycleLength);

    // The stored form: the bursts in use are stored; a longer stored list is read and dropped.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        TransferSwitch(transfer);
        transfer.Transfer(rateOverTime, "rateOverTime");
        transfer.Transfer(rateOverDistance, "rateOverDistance");
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Align();
        dynamic_array<ParticleSystemEmissionBurst> stored(kMemTempAlloc);
        if (!transfer.IsReading())
            for (int i = 0; i < GetBurstCount(); ++i)
                stored.push_back(bursts[i]);
        transfer.Transfer(stored, "m_Bursts");
        if (transfer.IsReading())
            for (size_t i = 0; i < stored.size() && i < (size_t)kMaxBursts; ++i)
                bursts[i] = stored[i];
    }
    static const char* GetTypeString() { return "EmissionModule"; }

    // The particles from the rate over time between cycle times t0 and t1 (t1 < t0: the cycle
    // wrapped) plus the burst particles; rateCount gets the rate's share. Draws the rate's
    // random value on every call.
    uint64_t EmitCountOverTime(ParticleSystemEmissionState& state, uint64_t& rateCount, float t0, float t1,
                               float cycleLength) const;
    // The particles from the rate over distance for one step of duration dt at velocity.
    uint64_t EmitCountOverDistance(ParticleSystemEmissionState& state, const Vector3f& velocity, float time, float dt,
                                   float cycleLength) const;
    // The burst particles of the bursts firing in [from, to); repeats only when allowed.
    uint64_t CountBursts(ParticleSystemEmissionState& state, bool allowRepeats, float from, float to) const;
    // A count drawn from [minCount, maxCount] of a burst with the state's generator.
    static uint64_t DrawBurstCount(ParticleSystemEmissionState& state, const ParticleSystemEmissionBurst& burst);

    int GetBurstCount() const { return burstCount < 0 ? 0 : (burstCount > kMaxBursts ? kMaxBursts : burstCount); }

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    int32_t burstCount;  // stored as is; only the first kMaxBursts slots are ever read
    ParticleSystemEmissionBurst bursts[kMaxBursts];
};

class EmissionModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    enum { kPropertyCount = 44 };
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
