#pragma once
// [SECTION] EmissionModule: how many particles a step emits.
// Rate over time and over distance, and up to eight bursts (time, count range, repeats).
// The counts share the caller's emission state: its generator draws the rate's random value
// and the burst counts, its fraction carries the unemitted part of a particle from count to
// count, its interval spreads the step's rate particles over the step.
//
// The burst counts are stored unsigned but compared as signed values (a set top bit counts
// as negative). The stored m_BurstCount round-trips unchanged; every use reads
// min(max(m_BurstCount, 0), 8) slots. Float-to-count conversions saturate (NaN gives 0).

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
    // Rates at least 0; per burst in use: time into [0, cycle length], negative counts 0,
    // maxCount at least minCount, repeatInterval at least 0.01.
    void CheckConsistency(float cycleLength);

    // The stored form: the bursts in use are stored; a longer stored list is read and dropped.
    // Older stored versions: up to 2 one "rate" with a type (0 over time, else over
    // distance), up to 3 the first four bursts as separate fields, up to 1 no maximum count.
    enum { kStoredSingleRate = 2, kStoredBurstFields = 3, kStoredWithoutMaxCount = 1 };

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
        if (transfer.IsReading() && stored.size() <= (size_t)GetBurstCount())
            for (size_t i = 0; i < stored.size(); ++i)
                bursts[i] = stored[i];
        if constexpr (TransferFunction::IsConvertingRead())
            TransferOlderForms(transfer);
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

    template<class TransferFunction>
    void TransferOlderForms(TransferFunction& transfer)
    {
        if (transfer.IsStoredVersionAtMost(kStoredSingleRate))
        {
            int32_t type = 0;
            transfer.Transfer(type, "m_Type");
            if (type != 0)
            {
                transfer.Transfer(rateOverDistance, "rate");
                rateOverTime.SetScalar(0.0f);
                burstCount = 0;
            }
            else
            {
                transfer.Transfer(rateOverTime, "rate");
                rateOverDistance.SetScalar(0.0f);
            }
        }
        if (transfer.IsStoredVersionAtMost(kStoredBurstFields))
        {
            static const char* const kMinNames[4] = {"cnt0", "cnt1", "cnt2", "cnt3"};
            static const char* const kMaxNames[4] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
            static const char* const kTimeNames[4] = {"time0", "time1", "time2", "time3"};
            for (int i = 0; i < 4; ++i)
                transfer.Transfer(bursts[i].minCount, kMinNames[i]);
            for (int i = 0; i < 4; ++i)
                transfer.Transfer(bursts[i].maxCount, kMaxNames[i]);
            for (int i = 0; i < 4; ++i)
                transfer.Transfer(bursts[i].time, kTimeNames[i]);
        }
        if (transfer.IsStoredVersionAtMost(kStoredWithoutMaxCount))
            for (ParticleSystemEmissionBurst& burst : bursts)
                burst.maxCount = burst.minCount;
    }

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
