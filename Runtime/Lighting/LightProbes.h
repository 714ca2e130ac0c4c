#pragma once
// [SECTION] LightProbes (class 258): a scene's baked light probe asset, which the scene's
// lightmap settings reference. It holds the probe cloud and its tetrahedralization
// (LightProbeData), one SphericalHarmonicsL2 and one LightProbeOcclusion per probe, and a
// pointer to the realtime GI runtime's coefficients (not owned, not stored).
//
// Stored form: the NamedObject fields, "m_Data", "m_BakedCoefficients" (vector of
// "SphericalHarmonicsL2", "sh[ 0]" .. "sh[26]"), "m_BakedLightOcclusion". Every transfer,
// of any kind, ends with EngineCallbacks::lightProbesUpdated, so probe users rebuild.
//
// The asset never changes its arrays at run time; the realtime coefficients change only
// through SetRealtimeCoefficients. Main thread, but for the reads of the render jobs.

#include <stdint.h>

#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

class LightProbes : public NamedObject
{
    MORVA_OBJECT_CLASS(LightProbes, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 258 };

    LightProbes(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int) override {}

    const LightProbeData& GetData() const { return m_Data; }
    LightProbeData& GetData() { return m_Data; }
    int GetProbeCount() const { return m_Data.GetProbeCount(); }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() { return m_BakedCoefficients; }
    const dynamic_array<LightProbeOcclusion>& GetBakedLightOcclusion() const { return m_BakedLightOcclusion; }
    dynamic_array<LightProbeOcclusion>& GetBakedLightOcclusion() { return m_BakedLightOcclusion; }

    // The probes of a probe set without tetrahedra (the terrain's tree instances): its
    // offset and size, (-1, 0) when the hash is not listed.
    void FindNonTetrahedralizedProbeSet(const Hash128& hash, int& offset, int& size) const;

    // The baked probes of a terrain's tree instances, by the terrain's instance ID: first and
    // count, (-1, 0) for a terrain not listed. Not stored: empty after every load.
    void GetTreeProbeRange(InstanceID terrain, int& first, int& count) const;
    void SetTreeProbeRange(InstanceID terrain, int first, int count);

    // Attaches (one element per probe) or detaches (null) the realtime GI runtime's
    // coefficients: the device's pending jobs finish first, then lightProbesUpdated fires.
    // Any other count is ignored.
    void SetRealtimeCoefficients(const SphericalHarmonicsL2* coefficients, int count);
    const SphericalHarmonicsL2* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

private:
    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion;
    const SphericalHarmonicsL2* m_RealtimeCoefficients = nullptr;
    struct TreeProbeRange
    {
        InstanceID terrain;
        int32_t first;
        int32_t count;
    };
    dynamic_array<TreeProbeRange> m_TreeProbeRanges{kMemRenderer};
};

// The probes the active scene's lightmap settings reference; null without settings or
// probes.
LightProbes* GetSceneLightProbes();
