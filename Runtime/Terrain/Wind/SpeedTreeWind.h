/*
 * Keeps a tree's wind parameters, running state and output in one flat object, and provides the
 * templates that hand the stored fields by name to a transfer object. SpeedTreeWind::Transfer
 * passes the parameters, then anchor, length and flags; nested structs go over whole, and
 * TransferCurve splits curves into points. The static_asserts guard the layout because the
 * constructor and CopyParametersFrom work on raw bytes. In use, a target is set, Advance is called
 * with the current time, and the getters read the result.
 */
#pragma once
// [SECTION] SpeedTreeWind: a tree's wind description and its animation.
// Stored form ("SpeedTreeWind", 1376 bytes, no versions, nothing aligned): "m_sParams"
// ("SParams", 1332 bytes: responses, the 10 x 10 oscillation matrix "Oscillation<r>_<i>",
// the global curves, two "SBranchWindLevel" of 132 bytes, two "SWindGroup" of 224 bytes,
// frond, rolling and gust fields), "BranchWindAnchor0..2", "m_fMaxBranchLevel1Length" and 28
// one-byte option flags from offset 1348. Every array named "..._0" ... "..._9" is ten float
// fields, a curve over the wind strength (point i at strength i / 9).
//
// The struct is laid out as the stored form, so every field's byte offset is its stored
// offset; the run-time state follows the stored block and is never stored. The whole wind is
// trivially copyable: local winds are byte copies.
//
// Advance moves the current direction and strength towards the target, integrates ten
// oscillator phases (rows of the matrix: global, branch 1, branch 2, then ripple, tumble and
// twitch of leaf group 1 and 2, frond ripple) and rewrites the 15-vector output table in the
// order of the shader globals (SpeedTreeWindVector).

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

// Two different counts that happen to be equal: points of a curve and rows of the oscillation
// matrix. CurveLookup has the ten points built into its constants 9 and 8, and the name macro
// spells out ten suffixes, so a change here must reach both.
enum { kSpeedTreeCurvePoints = 10, kSpeedTreeOscillators = 10 };

// Settings of one branch level. Advance reads the curves at the current strength but copies
// turbulence, twitch and frequency scale to the table unchanged.
struct SBranchWindLevel
{
    float m_afDistance[kSpeedTreeCurvePoints];
    float m_afDirectionAdherence[kSpeedTreeCurvePoints];
    float m_afWhip[kSpeedTreeCurvePoints];
    float m_fTurbulence;
    float m_fTwitch;
    float m_fTwitchFreqScale;

    static const char* GetTypeString() { return "SBranchWindLevel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Settings of one leaf group; m_sLeaf[0] feeds the Leaf1 vectors and m_sLeaf[1] the Leaf2 vectors.
struct SWindGroup
{
    float m_afRippleDistance[kSpeedTreeCurvePoints];
    float m_afTumbleFlip[kSpeedTreeCurvePoints];
    float m_afTumbleTwist[kSpeedTreeCurvePoints];
    float m_afTumbleDirectionAdherence[kSpeedTreeCurvePoints];
    float m_afTwitchThrow[kSpeedTreeCurvePoints];
    // Not output directly: Advance multiplies it by 10 and divides by the group's twitch
    // oscillation value, or outputs 0 when that value is almost 0.
    float m_fTwitchSharpness;
    float m_fRollMaxScale;
    float m_fRollMinScale;
    float m_fRollSpeed;
    float m_fRollSeparation;
    float m_fLeewardScalar;

    static const char* GetTypeString() { return "SWindGroup"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The member order is the stored order. Swapping two floats would keep the size, so the
// static_assert on it would not notice.
struct SParams
{
    // Transition time for a strength change of 1; smaller changes take less, down to half of it.
    // With 0 the next enabled Advance lands on the target.
    float m_fStrengthResponse;
    // Transition time for a full reversal; a very small turn takes about half of it.
    float m_fDirectionResponse;
    // Added to y of the wind direction before normalizing, so it tilts the line from the base to
    // the branch anchor.
    float m_fAnchorOffset;
    float m_fAnchorDistanceScale;
    // First index the oscillator, second the strength point. Advance multiplies the value by the
    // time step and adds it to the phase of the same row.
    float m_afOscillation[kSpeedTreeOscillators][kSpeedTreeCurvePoints];
    float m_fGlobalHeight;
    float m_fGlobalHeightExponent;
    float m_afGlobalDistance[kSpeedTreeCurvePoints];
    float m_afGlobalDirectionAdherence[kSpeedTreeCurvePoints];
    // Index 0 is level 1 and index 1 is level 2, as in the names that Transfer gives them.
    SBranchWindLevel m_sBranch[2];
    SWindGroup m_sLeaf[2];
    float m_afFrondRippleDistance[kSpeedTreeCurvePoints];
    float m_fFrondRippleTile;
    float m_fFrondRippleLightingScalar;
    float m_fRollingNoiseSize;
    float m_fRollingNoiseTwist;
    float m_fRollingNoiseTurbulence;
    float m_fRollingNoisePeriod;
    float m_fRollingNoiseSpeed;
    float m_fRollingBranchFieldMin;
    float m_fRollingBranchLightingAdjust;
    float m_fRollingBranchVerticalOffset;
    float m_fRollingLeafRippleMin;
    float m_fRollingLeafTumbleMin;
    float m_fGustFrequency;
    float m_fGustStrengthMin;
    float m_fGustStrengthMax;
    float m_fGustDurationMin;
    float m_fGustDurationMax;
    float m_fGustRiseScalar;
    float m_fGustFallScalar;

    static const char* GetTypeString() { return "SParams"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The option flags in stored order.
enum SpeedTreeWindOption : int
{
    // The value is the index in both m_abOptions and kOptionNames, so inserting a flag in the
    // middle would shift the stored ones behind it. kWindBranchDirectional1 is 3 and lies at
    // stored offset 1348 + 3 = 1351.
    kWindGlobal = 0,
    kWindGlobalPreserveShape,
    kWindBranchSimple1,
    // When set, Advance multiplies the level-1 direction adherence by m_fMaxBranchLevel1Length.
    kWindBranchDirectional1,
    kWindBranchDirectionalFrond1,
    kWindBranchTurbulence1,
    kWindBranchWhip1,
    kWindBranchOscComplex1,
    kWindBranchSimple2,
    // Scales the level-2 adherence, also by the level-1 length.
    kWindBranchDirectional2,
    kWindBranchDirectionalFrond2,
    kWindBranchTurbulence2,
    kWindBranchWhip2,
    kWindBranchOscComplex2,
    kWindLeafRippleVertexNormal1,
    kWindLeafRippleComputed1,
    kWindLeafTumble1,
    kWindLeafTwitch1,
    kWindLeafOcclusion1,
    kWindLeafRippleVertexNormal2,
    kWindLeafRippleComputed2,
    kWindLeafTumble2,
    kWindLeafTwitch2,
    kWindLeafOcclusion2,
    kWindFrondRippleOneSided,
    kWindFrondRippleTwoSided,
    kWindFrondRippleAdjustLighting,
    kWindRolling,
    // 28 flags end at 1348 + 28 = 1376. One more would push the run-time state back and fail the
    // assert on m_fCurrentStrength.
    kSpeedTreeWindOptionCount
};

// The output vectors, in table order (and the order of the mesh property sheet).
enum SpeedTreeWindVector : int
{
    kWindVector = 0,
    // Needs a name other than the flag kWindGlobal, because unscoped enumerators share the
    // surrounding scope.
    kWindGlobalVector,
    kWindBranch,
    kWindBranchTwitch,
    kWindBranchWhip,
    // xyz is the direction from the origin to the anchor point and w its distance. As vector 5 it
    // starts at float 20 of the table.
    kWindBranchAnchor,
    kWindBranchAdherences,
    kWindTurbulences,
    kWindLeaf1Ripple,
    kWindLeaf1Tumble,
    kWindLeaf1Twitch,
    kWindLeaf2Ripple,
    kWindLeaf2Tumble,
    kWindLeaf2Twitch,
    kWindFrondRipple,
    kSpeedTreeWindVectorCount
};

// The shader global of each output vector.
extern const char* const kSpeedTreeWindVectorNames[kSpeedTreeWindVectorCount];

// The pointer getters lead into the object itself, so what they show changes with the next Advance
// and they must not outlive the wind.
class SpeedTreeWind
{
public:
    // 1332 bytes of parameters, 12 of anchor, 4 of length and 28 of flags.
    enum { kStoredSize = 1376 };

    // Leaves default parameters and a wind along +x at strength 0, with no transition running.
    SpeedTreeWind();

    // Starts transitions towards a new target: direction xyz (unit length), strength w.
    void SetDirectionAndStrength(const float target[4]);
    // The time is absolute, not a step, and in the same unit as the two responses.
    void Advance(bool enabled, double time);
    bool IsInTransition() const;

    // The stored block only, into a freshly constructed wind (state stays initial).
    void CopyParametersFrom(const SpeedTreeWind& source);

    // The output table: 15 vectors of x y z w.
    const float* GetOutputTable() const { return &m_afOutput[0][0]; }
    const float* GetOutput(SpeedTreeWindVector vector) const { return m_afOutput[vector]; }
    // The increments of the last enabled Advance; a disabled call does not reset them.
    const float* GetPhaseSteps() const { return m_afPhaseSteps; }
    const float* GetPhases() const { return m_afPhases; }
    // Not clamped, unlike w of kWindVector, which is held to 0..1.
    float GetCurrentStrength() const { return m_fCurrentStrength; }
    const float* GetCurrentDirection() const { return m_afCurrentDirection; }
    float GetTargetStrength() const { return m_fTargetStrength; }
    const float* GetTargetDirection() const { return m_afTargetDirection; }
    double GetLastTime() const { return m_dLastTime; }
    // Moves the clock without moving the wind. The next Advance measures its step from here, so a
    // skipped span stays out of the phases, and -1 makes that step 0. Running transitions keep
    // their absolute times.
    void SetLastTime(double time) { m_dLastTime = time; }

    static const char* GetTypeString() { return "SpeedTreeWind"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // [SECTION] Stored block
    SParams m_sParams;
    float m_afBranchWindAnchor[3];
    // Sets how far the anchor point lies from its base, and scales the branch adherences whose
    // directional flag is set.
    float m_fMaxBranchLevel1Length;
    // Relies on a one-byte bool; with a larger one the assert on the state offset would fail.
    bool m_abOptions[kSpeedTreeWindOptionCount];

    // [SECTION] Run-time state (public with the block: the layout must stay standard)
    float m_fCurrentStrength;
    float m_afCurrentDirection[3];
    // Double, because a float near 100000 resolves steps of about 0.008 at best, too coarse for
    // frame times.
    double m_dLastTime;  // -1: not moved in time yet
    float m_fTargetStrength;
    float m_afTargetDirection[3];
    // On the clock of m_dLastTime. Equal start and end mean a finished transition, which is also
    // the state after construction.
    double m_dStrengthStartTime;
    double m_dStrengthEndTime;
    float m_fStrengthStart;
    double m_dDirectionStartTime;
    double m_dDirectionEndTime;
    float m_afDirectionStart[3];
    // Normalized half sum of start and target, passed at half of the transition time.
    float m_afDirectionMiddle[3];
    float m_afPhaseSteps[kSpeedTreeOscillators];
    // Running sums that are not wrapped, in the row order of m_afOscillation.
    float m_afPhases[kSpeedTreeOscillators];
    float m_afOutput[kSpeedTreeWindVectorCount][4];

private:
    void WriteDisabledTable();
};

// 30 curve floats and 3 scalars make 33 * 4 = 132; a leaf group has 50 and 6, so 56 * 4 = 224.
static_assert(sizeof(SBranchWindLevel) == 132, "stored size of a branch level");
static_assert(sizeof(SWindGroup) == 224, "stored size of a leaf group");
static_assert(sizeof(SParams) == 1332, "stored size of the parameters");
// The memset in the constructor and the memcpy in CopyParametersFrom depend on this too. A member
// such as std::string would stop the build here.
static_assert(std::is_trivially_copyable<SpeedTreeWind>::value, "local winds are byte copies");
// Requires the same access level for all data members, and the offsetof checks below build on it.
static_assert(std::is_standard_layout<SpeedTreeWind>::value, "field offsets are the stored offsets");
static_assert(offsetof(SpeedTreeWind, m_abOptions) == 1348, "the flags follow the anchors");
static_assert(offsetof(SpeedTreeWind, m_fCurrentStrength) == SpeedTreeWind::kStoredSize, "state after the block");

// [SECTION] Transfers: each curve point and matrix entry is a float field of its own.
#define MORVA_WIND_TEN(prefix) prefix "_0", prefix "_1", prefix "_2", prefix "_3", prefix "_4", \
    prefix "_5", prefix "_6", prefix "_7", prefix "_8", prefix "_9"

namespace speedtreewind
{
    typedef const char* const CurveNames[kSpeedTreeCurvePoints];
    // The macro joins adjacent string literals, so entry [3][7] is "Oscillation3_7": row 3 at
    // strength 7 / 9, about 0.78.
    inline constexpr CurveNames kOscillation[kSpeedTreeOscillators] = {
        {MORVA_WIND_TEN("Oscillation0")}, {MORVA_WIND_TEN("Oscillation1")}, {MORVA_WIND_TEN("Oscillation2")},
        {MORVA_WIND_TEN("Oscillation3")}, {MORVA_WIND_TEN("Oscillation4")}, {MORVA_WIND_TEN("Oscillation5")},
        {MORVA_WIND_TEN("Oscillation6")}, {MORVA_WIND_TEN("Oscillation7")}, {MORVA_WIND_TEN("Oscillation8")},
        {MORVA_WIND_TEN("Oscillation9")}};
    inline constexpr CurveNames kGlobalDistance = {MORVA_WIND_TEN("m_afGlobalDistance")};
    inline constexpr CurveNames kGlobalDirectionAdherence = {MORVA_WIND_TEN("m_afGlobalDirectionAdherence")};
    inline constexpr CurveNames kDistance = {MORVA_WIND_TEN("m_afDistance")};
    inline constexpr CurveNames kDirectionAdherence = {MORVA_WIND_TEN("m_afDirectionAdherence")};
    inline constexpr CurveNames kWhip = {MORVA_WIND_TEN("m_afWhip")};
    inline constexpr CurveNames kRippleDistance = {MORVA_WIND_TEN("m_afRippleDistance")};
    inline constexpr CurveNames kTumbleFlip = {MORVA_WIND_TEN("m_afTumbleFlip")};
    inline constexpr CurveNames kTumbleTwist = {MORVA_WIND_TEN("m_afTumbleTwist")};
    inline constexpr CurveNames kTumbleDirectionAdherence = {MORVA_WIND_TEN("m_afTumbleDirectionAdherence")};
    inline constexpr CurveNames kTwitchThrow = {MORVA_WIND_TEN("m_afTwitchThrow")};
    inline constexpr CurveNames kFrondRippleDistance = {MORVA_WIND_TEN("m_afFrondRippleDistance")};
    // Must keep the order of SpeedTreeWindOption. A missing entry would compile and leave a null
    // name at the end.
    inline constexpr const char* kOptionNames[kSpeedTreeWindOptionCount] = {
        "GLOBAL_WIND", "GLOBAL_PRESERVE_SHAPE", "BRANCH_SIMPLE_1", "BRANCH_DIRECTIONAL_1",
        "BRANCH_DIRECTIONAL_FROND_1", "BRANCH_TURBULENCE_1", "BRANCH_WHIP_1", "BRANCH_OSC_COMPLEX_1",
        "BRANCH_SIMPLE_2", "BRANCH_DIRECTIONAL_2", "BRANCH_DIRECTIONAL_FROND_2", "BRANCH_TURBULENCE_2",
        "BRANCH_WHIP_2", "BRANCH_OSC_COMPLEX_2", "LEAF_RIPPLE_VERTEX_NORMAL_1", "LEAF_RIPPLE_COMPUTED_1",
        "LEAF_TUMBLE_1", "LEAF_TWITCH_1", "LEAF_OCCLUSION_1", "LEAF_RIPPLE_VERTEX_NORMAL_2",
        "LEAF_RIPPLE_COMPUTED_2", "LEAF_TUMBLE_2", "LEAF_TWITCH_2", "LEAF_OCCLUSION_2", "FROND_RIPPLE_ONE_SIDED",
        "FROND_RIPPLE_TWO_SIDED", "FROND_RIPPLE_ADJUST_LIGHTING", "ROLLING"};

    // Taking both arrays by reference fixes their length at compile time, so one index picks a
    // point together with its name.
    template<class TransferFunction>
    void TransferCurve(TransferFunction& transfer, float (&curve)[kSpeedTreeCurvePoints], const CurveNames& names)
    {
        for (int i = 0; i < kSpeedTreeCurvePoints; ++i)
            transfer.Transfer(curve[i], names[i]);
    }
}

#undef MORVA_WIND_TEN

// Follows the member order. A new field has to be added to the struct, to this list and to the
// size assert together.
template<class TransferFunction>
void SBranchWindLevel::Transfer(TransferFunction& transfer)
{
    speedtreewind::TransferCurve(transfer, m_afDistance, speedtreewind::kDistance);
    speedtreewind::TransferCurve(transfer, m_afDirectionAdherence, speedtreewind::kDirectionAdherence);
    speedtreewind::TransferCurve(transfer, m_afWhip, speedtreewind::kWhip);
    transfer.Transfer(m_fTurbulence, "m_fTurbulence");
    transfer.Transfer(m_fTwitch, "m_fTwitch");
    transfer.Transfer(m_fTwitchFreqScale, "m_fTwitchFreqScale");
}

template<class TransferFunction>
void SWindGroup::Transfer(TransferFunction& transfer)
{
    speedtreewind::TransferCurve(transfer, m_afRippleDistance, speedtreewind::kRippleDistance);
    speedtreewind::TransferCurve(transfer, m_afTumbleFlip, speedtreewind::kTumbleFlip);
    speedtreewind::TransferCurve(transfer, m_afTumbleTwist, speedtreewind::kTumbleTwist);
    speedtreewind::TransferCurve(transfer, m_afTumbleDirectionAdherence, speedtreewind::kTumbleDirectionAdherence);
    speedtreewind::TransferCurve(transfer, m_afTwitchThrow, speedtreewind::kTwitchThrow);
    transfer.Transfer(m_fTwitchSharpness, "m_fTwitchSharpness");
    transfer.Transfer(m_fRollMaxScale, "m_fRollMaxScale");
    transfer.Transfer(m_fRollMinScale, "m_fRollMinScale");
    transfer.Transfer(m_fRollSpeed, "m_fRollSpeed");
    transfer.Transfer(m_fRollSeparation, "m_fRollSeparation");
    transfer.Transfer(m_fLeewardScalar, "m_fLeewardScalar");
}

template<class TransferFunction>
void SParams::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_fStrengthResponse, "m_fStrengthResponse");
    transfer.Transfer(m_fDirectionResponse, "m_fDirectionResponse");
    transfer.Transfer(m_fAnchorOffset, "m_fAnchorOffset");
    transfer.Transfer(m_fAnchorDistanceScale, "m_fAnchorDistanceScale");
    // Goes row by row, 100 floats from Oscillation0_0 to Oscillation9_9.
    for (int r = 0; r < kSpeedTreeOscillators; ++r)
        speedtreewind::TransferCurve(transfer, m_afOscillation[r], speedtreewind::kOscillation[r]);
    transfer.Transfer(m_fGlobalHeight, "m_fGlobalHeight");
    transfer.Transfer(m_fGlobalHeightExponent, "m_fGlobalHeightExponent");
    speedtreewind::TransferCurve(transfer, m_afGlobalDistance, speedtreewind::kGlobalDistance);
    speedtreewind::TransferCurve(transfer, m_afGlobalDirectionAdherence, speedtreewind::kGlobalDirectionAdherence);
    // These names differ from the member names, and each struct is passed whole under its own
    // name.
    transfer.Transfer(m_sBranch[0], "BranchLevel1");
    transfer.Transfer(m_sBranch[1], "BranchLevel2");
    transfer.Transfer(m_sLeaf[0], "LeafGroup1");
    transfer.Transfer(m_sLeaf[1], "LeafGroup2");
    speedtreewind::TransferCurve(transfer, m_afFrondRippleDistance, speedtreewind::kFrondRippleDistance);
    transfer.Transfer(m_fFrondRippleTile, "m_fFrondRippleTile");
    transfer.Transfer(m_fFrondRippleLightingScalar, "m_fFrondRippleLightingScalar");
    transfer.Transfer(m_fRollingNoiseSize, "m_fRollingNoiseSize");
    transfer.Transfer(m_fRollingNoiseTwist, "m_fRollingNoiseTwist");
    transfer.Transfer(m_fRollingNoiseTurbulence, "m_fRollingNoiseTurbulence");
    transfer.Transfer(m_fRollingNoisePeriod, "m_fRollingNoisePeriod");
    transfer.Transfer(m_fRollingNoiseSpeed, "m_fRollingNoiseSpeed");
    transfer.Transfer(m_fRollingBranchFieldMin, "m_fRollingBranchFieldMin");
    transfer.Transfer(m_fRollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust");
    transfer.Transfer(m_fRollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset");
    transfer.Transfer(m_fRollingLeafRippleMin, "m_fRollingLeafRippleMin");
    transfer.Transfer(m_fRollingLeafTumbleMin, "m_fRollingLeafTumbleMin");
    transfer.Transfer(m_fGustFrequency, "m_fGustFrequency");
    transfer.Transfer(m_fGustStrengthMin, "m_fGustStrengthMin");
    transfer.Transfer(m_fGustStrengthMax, "m_fGustStrengthMax");
    transfer.Transfer(m_fGustDurationMin, "m_fGustDurationMin");
    transfer.Transfer(m_fGustDurationMax, "m_fGustDurationMax");
    transfer.Transfer(m_fGustRiseScalar, "m_fGustRiseScalar");
    transfer.Transfer(m_fGustFallScalar, "m_fGustFallScalar");
}

// Covers the stored block alone. The clock, transitions, phases and output are not passed, so
// reading into a new wind leaves them as constructed.
template<class TransferFunction>
void SpeedTreeWind::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_sParams, "m_sParams");
    // Passed as three named floats rather than as a curve or an array.
    transfer.Transfer(m_afBranchWindAnchor[0], "BranchWindAnchor0");
    transfer.Transfer(m_afBranchWindAnchor[1], "BranchWindAnchor1");
    transfer.Transfer(m_afBranchWindAnchor[2], "BranchWindAnchor2");
    transfer.Transfer(m_fMaxBranchLevel1Length, "m_fMaxBranchLevel1Length");
    for (int i = 0; i < kSpeedTreeWindOptionCount; ++i)
        transfer.Transfer(m_abOptions[i], speedtreewind::kOptionNames[i]);
}
