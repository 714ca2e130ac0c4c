/*
 * Turns a wind target and a clock into the shader vectors of a tree. SetDirectionAndStrength
 * records where the wind stands and when the move to the new target starts and ends. Advance then
 * places direction and strength on that path by absolute time, reads the parameter curves at the
 * resulting strength, adds to the oscillator phases and fills m_afOutput. Both share m_dLastTime,
 * so a target set just before an Advance already moves during that step.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

#include <math.h>
#include <string.h>

// The order must match SpeedTreeWindVector: entry 5 belongs to kWindBranchAnchor. One name too few
// would still compile and leave a null pointer at the end.
const char* const kSpeedTreeWindVectorNames[kSpeedTreeWindVectorCount] = {
    "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranch", "_ST_WindBranchTwitch", "_ST_WindBranchWhip",
    "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple",
    "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch", "_ST_WindLeaf2Ripple", "_ST_WindLeaf2Tumble",
    "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple"};

namespace speedtreewind
{
    // Below this an oscillation value would blow the twitch sharpness up.
    constexpr float kTwitchEpsilon = 1.1920929e-7f;
    // Advance normalizes the direction in float, so it can end a rounding error away from the
    // target; IsInTransition accepts this much per component as arrived.
    constexpr float kTransitionEpsilon = 0.000001f;

    // The three curves become zero at all ten points, so Advance outputs no distance, adherence or
    // whip for a fresh level.
    void SetBranchDefaults(SBranchWindLevel& level)
    {
        memset(&level, 0, sizeof(level));
        level.m_fTurbulence = 0.3f;
        level.m_fTwitch = 0.75f;
        level.m_fTwitchFreqScale = 0.3f;
    }

    // The curves start at zero, as for a branch level. The leeward scalar of 1 equals what
    // WriteDisabledTable puts in that slot.
    void SetGroupDefaults(SWindGroup& group)
    {
        memset(&group, 0, sizeof(group));
        group.m_fTwitchSharpness = 20.0f;
        group.m_fRollMaxScale = 1.0f;
        group.m_fRollMinScale = 1.0f;
        group.m_fRollSpeed = 0.3f;
        group.m_fRollSeparation = 0.005f;
        group.m_fLeewardScalar = 1.0f;
    }

    // The components come by value, so Normalize can pass parts of the very array it overwrites.
    void SetVector(float* out, float x, float y, float z)
    {
        out[0] = x, out[1] = y, out[2] = z;
    }

    // v / |v|, the zero vector when |v| is 0.
    void Normalize(float* v)
    {
        const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length == 0.0f)
            SetVector(v, 0.0f, 0.0f, 0.0f);
        else
            SetVector(v, v[0] / length, v[1] / length, v[2] / length);
    }

    // One lookup per advance, shared by every curve.
    struct CurveLookup
    {
        int i0, i1;
        float f;

        explicit CurveLookup(float s)
        {
            // Ten points make nine intervals. Strength 0.5 gives u = 4.5, so points 4 and 5 count
            // half each. Strength 1 gives i = 9 and takes the last point alone, since i + 1 would
            // be index 10, past the end.
            const float u = 9.0f * s;
            const int i = (int)u;
            if (i > 8)
                i0 = i1 = 9, f = 0.0f;
            else if (i < 0)
                i0 = i1 = 0, f = 0.0f;
            else
                i0 = i, i1 = i + 1, f = u - (float)i;
        }
        float operator()(const float (&curve)[kSpeedTreeCurvePoints]) const
        {
            return curve[i0] * (1.0f - f) + curve[i1] * f;
        }
    };

    // Share of the span that has passed, held to 0..1. Start and end must differ, as 0 / 0 would
    // give a NaN that slips through both comparisons; Advance tests for equal times first.
    float Progress(double time, double start, double end)
    {
        double p = (time - start) / (end - start);
        p = p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
        return (float)p;
    }
}

SpeedTreeWind::SpeedTreeWind()
{
    // Zero is the start value of everything not set below, such as the oscillation curves, the
    // flags and the phases. The start and end times become equal too, which Advance takes as a
    // finished transition.
    memset(static_cast<void*>(this), 0, sizeof(*this));
    m_sParams.m_fStrengthResponse = 5.0f;
    m_sParams.m_fDirectionResponse = 2.5f;
    m_sParams.m_fAnchorDistanceScale = 1.0f;
    m_sParams.m_fGlobalHeight = 50.0f;
    m_sParams.m_fGlobalHeightExponent = 2.0f;
    for (SBranchWindLevel& level : m_sParams.m_sBranch)
        speedtreewind::SetBranchDefaults(level);
    for (SWindGroup& group : m_sParams.m_sLeaf)
        speedtreewind::SetGroupDefaults(group);
    m_sParams.m_fFrondRippleTile = 10.0f;
    m_sParams.m_fFrondRippleLightingScalar = 1.0f;
    m_sParams.m_fRollingNoiseSize = 0.005f;
    m_sParams.m_fRollingNoiseTwist = 9.0f;
    m_sParams.m_fRollingNoiseTurbulence = 32.0f;
    m_sParams.m_fRollingNoisePeriod = 0.4f;
    m_sParams.m_fRollingNoiseSpeed = 0.05f;
    m_sParams.m_fRollingBranchFieldMin = 0.5f;
    m_sParams.m_fRollingBranchLightingAdjust = 0.5f;
    m_sParams.m_fRollingBranchVerticalOffset = -0.5f;
    m_sParams.m_fRollingLeafRippleMin = 0.5f;
    m_sParams.m_fRollingLeafTumbleMin = 0.5f;
    m_sParams.m_fGustStrengthMin = 0.5f;
    m_sParams.m_fGustStrengthMax = 1.0f;
    m_sParams.m_fGustDurationMin = 1.0f;
    m_sParams.m_fGustDurationMax = 4.0f;
    m_sParams.m_fGustRiseScalar = 1.0f;
    m_sParams.m_fGustFallScalar = 1.0f;

    speedtreewind::SetVector(m_afCurrentDirection, 1.0f, 0.0f, 0.0f);
    // Makes the first Advance use a step of 0 instead of adding the whole clock value to the
    // phases.
    m_dLastTime = -1.0;
    speedtreewind::SetVector(m_afTargetDirection, 1.0f, 0.0f, 0.0f);
    speedtreewind::SetVector(m_afDirectionStart, 1.0f, 0.0f, 0.0f);
    speedtreewind::SetVector(m_afDirectionMiddle, 1.0f, 0.0f, 0.0f);
}

void SpeedTreeWind::CopyParametersFrom(const SpeedTreeWind& source)
{
    // m_sParams is the first member, so the stored block begins at the object's own address. The
    // clock, transitions, phases and output of this object keep their values.
    memcpy(static_cast<void*>(this), &source, kStoredSize);
}

// Direction and strength have separate transitions. Passing an unchanged target does not restart
// them, and a change in mid-transition goes on from the current value. The direction is not
// normalized here, though the dot product and IsInTransition count on unit length.
void SpeedTreeWind::SetDirectionAndStrength(const float target[4])
{
    // Before the first Advance this is -1. With the default strength response of 5, a change of 1
    // then ends at 4, so a first Advance at time 10 shows the target at once.
    const double now = m_dLastTime;
    if (target[0] != m_afTargetDirection[0] || target[1] != m_afTargetDirection[1] ||
        target[2] != m_afTargetDirection[2])
    {
        speedtreewind::SetVector(m_afTargetDirection, target[0], target[1], target[2]);
        const float dot = m_afCurrentDirection[0] * target[0] + m_afCurrentDirection[1] * target[1] +
                          m_afCurrentDirection[2] * target[2];
        // 0 for the same direction, 0.5 for a right angle, 1 for a reversal. The duration grows
        // with it from half the response to the full one: with the default 2.5 a right angle takes
        // 1.25 + 0.625 = 1.875.
        const float e = 1.0f - (dot + 1.0f) * 0.5f;
        const float response = m_sParams.m_fDirectionResponse;
        m_dDirectionStartTime = now;
        m_dDirectionEndTime = now + response * e + 0.5f * response * (1.0f - e);
        memcpy(m_afDirectionStart, m_afCurrentDirection, sizeof(m_afDirectionStart));
        for (int i = 0; i < 3; ++i)
            m_afDirectionMiddle[i] = (m_afCurrentDirection[i] + target[i]) * 0.5f;
        speedtreewind::Normalize(m_afDirectionMiddle);
    }
    if (target[3] != m_fTargetStrength)
    {
        // The strength difference plays the part of the angle: 0 to 0.5 at a response of 5 takes
        // 2.5 + 1.25 = 3.75.
        const float change = fabsf(target[3] - m_fCurrentStrength);
        const float response = m_sParams.m_fStrengthResponse;
        m_dStrengthStartTime = now;
        m_dStrengthEndTime = now + response * change + 0.5f * response * (1.0f - change);
        m_fStrengthStart = m_fCurrentStrength;
        m_fTargetStrength = target[3];
    }
}

// Compares values, not times. A disabled Advance does not move the current values, so it cannot
// end a transition.
bool SpeedTreeWind::IsInTransition() const
{
    for (int i = 0; i < 3; ++i)
        if (fabsf(m_afCurrentDirection[i] - m_afTargetDirection[i]) > speedtreewind::kTransitionEpsilon)
            return true;
    return fabsf(m_fCurrentStrength - m_fTargetStrength) > speedtreewind::kTransitionEpsilon;
}

void SpeedTreeWind::WriteDisabledTable()
{
    // The anchor distance survives the clearing, while the xyz of that vector becomes zero.
    const float anchorLength = m_afOutput[kWindBranchAnchor][3];
    memset(m_afOutput, 0, sizeof(m_afOutput));
    m_afOutput[kWindVector][0] = 1.0f;
    m_afOutput[kWindGlobalVector][2] = 1.0f;
    m_afOutput[kWindGlobalVector][3] = 1.0f;
    m_afOutput[kWindLeaf1Ripple][2] = 1.0f;
    m_afOutput[kWindLeaf2Ripple][2] = 1.0f;
    m_afOutput[kWindFrondRipple][3] = 1.0f;
    m_afOutput[kWindBranchAnchor][3] = anchorLength;
}

void SpeedTreeWind::Advance(bool enabled, double time)
{
    using namespace speedtreewind;
    const double step = m_dLastTime == -1.0 ? 0.0 : time - m_dLastTime;
    // Stored before the enabled test, so time spent disabled does not reach the phases later as
    // one large step. Transition times are absolute and do run on meanwhile.
    m_dLastTime = time;
    if (!enabled)
    {
        WriteDisabledTable();
        return;
    }

    // Direction: through the normalized halfway vector, so a reversal passes a perpendicular.
    const float p = m_dDirectionEndTime == m_dDirectionStartTime
                        ? 1.0f
                        : Progress(time, m_dDirectionStartTime, m_dDirectionEndTime);
    // The mean of a linear and a smoothstep ramp: p = 0.25 gives 0.125 + 0.078 = 0.203. It reaches
    // 0.5 at p = 0.5, where the path switches to its second half.
    const float h = 0.5f * p + 0.5f * p * p * (3.0f - 2.0f * p);
    float d[3];
    if (h < 0.5f)
    {
        const float k = 2.0f * h;
        for (int i = 0; i < 3; ++i)
            d[i] = m_afDirectionStart[i] * (1.0f - k) + m_afDirectionMiddle[i] * k;
    }
    else
    {
        const float k = 2.0f * (h - 0.5f);
        for (int i = 0; i < 3; ++i)
            d[i] = m_afDirectionMiddle[i] * (1.0f - k) + m_afTargetDirection[i] * k;
    }
    // A linear blend of two different unit vectors is shorter than 1, so the length is restored.
    Normalize(d);
    memcpy(m_afCurrentDirection, d, sizeof(d));

    // A transition of zero duration (a zero response) completes at once, as the direction's.
    const float q = m_dStrengthEndTime == m_dStrengthStartTime
                        ? 1.0f
                        : Progress(time, m_dStrengthStartTime, m_dStrengthEndTime);
    // A quarter of the way gives 0.0625 * 2.5 = 0.156, so a rise from 0 to 0.8 has then reached
    // 0.125.
    const float blend = q * q * (3.0f - 2.0f * q);
    m_fCurrentStrength = m_fTargetStrength * blend + m_fStrengthStart * (1.0f - blend);

    // The curves cover 0..1, so lookups and output use a clamped copy. The member stays unclamped
    // because IsInTransition compares it with the raw target.
    const float s = m_fCurrentStrength < 0.0f ? 0.0f : (m_fCurrentStrength > 1.0f ? 1.0f : m_fCurrentStrength);
    const CurveLookup L(s);
    const SParams& params = m_sParams;
    for (int k = 0; k < kSpeedTreeOscillators; ++k)
    {
        // The curve value is a rate summed over time, so a change of strength alters the speed of
        // an oscillation without a jump in its phase. A step of 0.02 at rate 5 adds 0.1.
        m_afPhaseSteps[k] = (float)(step * (double)L(params.m_afOscillation[k]));
        m_afPhases[k] += m_afPhaseSteps[k];
    }

    // The anchor point lies from the stored base along the wind, with the offset added to y. Base
    // (0, 4, 0), wind +x, offset 0 and a reach of 3 give (3, 4, 0), output as (0.6, 0.8, 0) with
    // length 5.
    float anchor[3] = {d[0], d[1] + params.m_fAnchorOffset, d[2]};
    Normalize(anchor);
    const float reach = m_fMaxBranchLevel1Length * params.m_fAnchorDistanceScale;
    float point[3];
    for (int i = 0; i < 3; ++i)
        point[i] = m_afBranchWindAnchor[i] + anchor[i] * reach;
    const float pointLength = sqrtf(point[0] * point[0] + point[1] * point[1] + point[2] * point[2]);

    const SBranchWindLevel& branch1 = params.m_sBranch[0];
    const SBranchWindLevel& branch2 = params.m_sBranch[1];
    const SWindGroup& leaf1 = params.m_sLeaf[0];
    const SWindGroup& leaf2 = params.m_sLeaf[1];
    // Rows 5 and 8 also drive the twitch phases of the two leaf groups. Dividing by the rate makes
    // slower oscillation give a larger value: 10 * 20 / 4 = 50.
    const float oscillation5 = L(params.m_afOscillation[5]);
    const float oscillation8 = L(params.m_afOscillation[8]);
    const float twitch1 = oscillation5 < kTwitchEpsilon ? 0.0f : 10.0f * leaf1.m_fTwitchSharpness / oscillation5;
    const float twitch2 = oscillation8 < kTwitchEpsilon ? 0.0f : 10.0f * leaf2.m_fTwitchSharpness / oscillation8;

    // Components not assigned below, such as z and w of kWindBranchWhip, keep the 0 from the
    // constructor or WriteDisabledTable.
    float(&out)[kSpeedTreeWindVectorCount][4] = m_afOutput;
    out[kWindVector][0] = d[0], out[kWindVector][1] = d[1], out[kWindVector][2] = d[2], out[kWindVector][3] = s;
    out[kWindGlobalVector][0] = m_afPhases[0];
    out[kWindGlobalVector][1] = L(params.m_afGlobalDistance);
    // A height of 0 gives the neutral 1 instead of a division by zero; the default 50 gives 0.02.
    out[kWindGlobalVector][2] = params.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / params.m_fGlobalHeight;
    out[kWindGlobalVector][3] = params.m_fGlobalHeightExponent;
    out[kWindBranch][0] = m_afPhases[1];
    out[kWindBranch][1] = L(branch1.m_afDistance);
    out[kWindBranch][2] = m_afPhases[2];
    out[kWindBranch][3] = L(branch2.m_afDistance);
    out[kWindBranchTwitch][0] = branch1.m_fTwitch;
    out[kWindBranchTwitch][1] = branch1.m_fTwitchFreqScale;
    out[kWindBranchTwitch][2] = branch2.m_fTwitch;
    out[kWindBranchTwitch][3] = branch2.m_fTwitchFreqScale;
    out[kWindBranchWhip][0] = L(branch1.m_afWhip);
    out[kWindBranchWhip][1] = L(branch2.m_afWhip);
    if (pointLength == 0.0f)
        memset(out[kWindBranchAnchor], 0, sizeof(out[kWindBranchAnchor]));
    else
    {
        for (int i = 0; i < 3; ++i)
            out[kWindBranchAnchor][i] = point[i] / pointLength;
        out[kWindBranchAnchor][3] = pointLength;
    }
    // Both branch adherences scale with the level-1 length.
    out[kWindBranchAdherences][0] = L(params.m_afGlobalDirectionAdherence);
    // With the option flag clear the factor is 1 and the curve value goes out unscaled.
    out[kWindBranchAdherences][1] = L(branch1.m_afDirectionAdherence) *
                                    (m_abOptions[kWindBranchDirectional1] ? m_fMaxBranchLevel1Length : 1.0f);
    out[kWindBranchAdherences][2] = L(branch2.m_afDirectionAdherence) *
                                    (m_abOptions[kWindBranchDirectional2] ? m_fMaxBranchLevel1Length : 1.0f);
    out[kWindTurbulences][0] = branch1.m_fTurbulence;
    out[kWindTurbulences][1] = branch2.m_fTurbulence;
    out[kWindLeaf1Ripple][0] = m_afPhases[3];
    out[kWindLeaf1Ripple][1] = L(leaf1.m_afRippleDistance);
    out[kWindLeaf1Ripple][2] = leaf1.m_fLeewardScalar;
    out[kWindLeaf1Tumble][0] = m_afPhases[4];
    out[kWindLeaf1Tumble][1] = L(leaf1.m_afTumbleFlip);
    out[kWindLeaf1Tumble][2] = L(leaf1.m_afTumbleTwist);
    out[kWindLeaf1Tumble][3] = L(leaf1.m_afTumbleDirectionAdherence);
    out[kWindLeaf1Twitch][0] = L(leaf1.m_afTwitchThrow);
    out[kWindLeaf1Twitch][1] = twitch1;
    out[kWindLeaf1Twitch][2] = m_afPhases[5];
    // Group 2 repeats the layout of group 1 with phases 6, 7 and 8 in place of 3, 4 and 5.
    out[kWindLeaf2Ripple][0] = m_afPhases[6];
    out[kWindLeaf2Ripple][1] = L(leaf2.m_afRippleDistance);
    out[kWindLeaf2Ripple][2] = leaf2.m_fLeewardScalar;
    out[kWindLeaf2Tumble][0] = m_afPhases[7];
    out[kWindLeaf2Tumble][1] = L(leaf2.m_afTumbleFlip);
    out[kWindLeaf2Tumble][2] = L(leaf2.m_afTumbleTwist);
    out[kWindLeaf2Tumble][3] = L(leaf2.m_afTumbleDirectionAdherence);
    out[kWindLeaf2Twitch][0] = L(leaf2.m_afTwitchThrow);
    out[kWindLeaf2Twitch][1] = twitch2;
    out[kWindLeaf2Twitch][2] = m_afPhases[8];
    out[kWindFrondRipple][0] = m_afPhases[9];
    out[kWindFrondRipple][1] = L(params.m_afFrondRippleDistance);
    out[kWindFrondRipple][2] = params.m_fFrondRippleTile;
    out[kWindFrondRipple][3] = params.m_fFrondRippleLightingScalar;
}
