/*
 * Blends per-probe spherical harmonics and light occlusion by a sample's weights.
 * FindLightProbeSample stores just a cell index and weights; the blending functions ask the
 * registered ILighting for that cell's corner probes on each call, so a sample is meaningful only
 * with the probe set it was found in. No state is kept here, and a sample without corners yields
 * zero light, occlusion 1 or an untouched output.
 */
#include "Runtime/Camera/LightProbeSampling.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Lighting/LightProbeData.h"

namespace
{
    // The sample's corners and weights; false for an invalid sample.
    bool GetCorners(const LightingContext& context, const LightProbeSample& sample, int32_t corners[4])
    {
        const ILighting* lighting = GetILighting();
        if (sample.tetrahedronIndex < 0 || context.probes == nullptr || lighting == nullptr)
            return false;
        return lighting->GetTetrahedronProbes(*context.probes, sample.tetrahedronIndex, corners);
    }

    int ProbeCount(const LightingContext& context)
    {
        return context.probes != nullptr ? context.probes->GetProbeCount() : 0;
    }
}

bool FindLightProbeSample(const LightingContext& context, const Vector3f& position, int hint, LightProbeSample& out)
{
    memset(&out, 0, sizeof(out));
    // The cleared value 0 would name a real cell, so the invalid mark must be set before the early
    // return.
    out.tetrahedronIndex = -1;
    const ILighting* lighting = GetILighting();
    if (context.probes == nullptr || context.probes->GetTetrahedronCount() <= 0 || lighting == nullptr)
        return false;
    out.tetrahedronIndex = lighting->FindLightProbeTetrahedron(*context.probes, position, hint, out.weights);
    return out.tetrahedronIndex >= 0;
}

void MakeFixedProbeSample(int probeIndex, LightProbeSample& out)
{
    memset(&out, 0, sizeof(out));
    // The index now names a probe, not a cell, so it belongs with GetProbeSH and
    // GetProbeOcclusionForLightAtProbe; the interpolating functions would look it up as a
    // tetrahedron.
    out.tetrahedronIndex = probeIndex;
}

void GetProbeSH(const LightingContext& context, int probeIndex, float out[27])
{
    memset(out, 0, sizeof(float) * 27);
    if (probeIndex < 0 || probeIndex >= ProbeCount(context))
        return;
    // The baked array may be shorter than the probe set; a probe beyond it keeps zeros and still
    // gets its realtime part. Baked 0.4, realtime 0.5 and factor 2 give 1.4.
    if (context.probeCoefficients != nullptr && probeIndex < context.probeCoefficientCount)
        memcpy(out, context.probeCoefficients[probeIndex].sh, sizeof(float) * 27);
    if (context.realtimeProbeCoefficients != nullptr)
        for (int i = 0; i < 27; ++i)
            out[i] += context.realtimeProbeCoefficients[probeIndex].sh[i] * context.realtimeGIFactor;
}

void InterpolateProbeSH(const LightingContext& context, const LightProbeSample& sample, float out[27])
{
    memset(out, 0, sizeof(float) * 27);
    int32_t corners[4];
    if (!GetCorners(context, sample, corners))
        return;
    // A negative fourth corner marks an outer cell, whose fourth weight is then left out.
    const int count = corners[3] < 0 ? 3 : 4;
    for (int k = 0; k < count; ++k)
    {
        float probe[27];
        GetProbeSH(context, corners[k], probe);
        for (int i = 0; i < 27; ++i)
            out[i] += sample.weights[k] * probe[i];
    }
}

float GetProbeOcclusionForLightAtProbe(const LightingContext& context, int probeIndex, int32_t lightID)
{
    if (context.probeOcclusion == nullptr || probeIndex < 0 || probeIndex >= ProbeCount(context) ||
        probeIndex >= context.probeOcclusionCount)
        return 1.0f;
    const LightProbeOcclusion& record = context.probeOcclusion[probeIndex];
    for (int slot = 0; slot < 4; ++slot)
        if (record.m_ProbeOcclusionLightIndex[slot] == lightID)
            return record.m_Occlusion[slot];
    return 1.0f;
}

float GetProbeOcclusionForLight(const LightingContext& context, const LightProbeSample& sample, int32_t lightID)
{
    int32_t corners[4];
    if (context.probeOcclusion == nullptr || !GetCorners(context, sample, corners))
        return 1.0f;
    const int count = corners[3] < 0 ? 3 : 4;
    // With weights 0.5, 0.25, 0.25, 0 and the light recorded only at the first corner with
    // occlusion 0.2, the sum is 0.1 + 0.25 + 0.25 = 0.6.
    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
        sum += sample.weights[k] * GetProbeOcclusionForLightAtProbe(context, corners[k], lightID);
    return sum;
}

void InterpolateProbeShadowMaskOcclusion(const LightingContext& context, const LightProbeSample& sample, float out[4])
{
    int32_t corners[4];
    // Nothing is written on this path, so the caller must fill out with its defaults beforehand.
    if (context.probeOcclusion == nullptr || !GetCorners(context, sample, corners))
        return;
    const int probeCount = std::min(ProbeCount(context), (int)context.probeOcclusionCount);
    float sum[4] = {};
    bool named[4] = {};
    for (int k = 0; k < (corners[3] < 0 ? 3 : 4); ++k)
    {
        if (corners[k] < 0 || corners[k] >= probeCount)
            continue;
        const LightProbeOcclusion& record = context.probeOcclusion[corners[k]];
        for (int slot = 0; slot < 4; ++slot)
        {
            const int channel = record.m_OcclusionMaskChannel[slot];
            if (channel < 0 || channel >= 4)
                continue;
            // A corner that does not name the channel adds nothing here, whereas the per-light
            // functions count it as 1. Weight 0.5 and occlusion 0.8 at a single naming corner give
            // 0.4.
            sum[channel] += sample.weights[k] * record.m_Occlusion[slot];
            named[channel] = true;
        }
    }
    for (int c = 0; c < 4; ++c)
        if (named[c])
            out[c] = sum[c];
}
