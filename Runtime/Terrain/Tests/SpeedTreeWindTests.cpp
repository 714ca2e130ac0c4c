/*
 * Pins down how a SpeedTreeWind is stored and how it moves in time. The stored-form tests turn a
 * wind into a type tree and bytes, read it back, and check offsets, defaults, older data and the
 * two ways to copy. The fixture tests set parameters and options first, start transitions through
 * Target and move the wind with Advance, which takes an absolute time. A transition starts at the
 * time of the last Advance, so the tests that check its times call Advance before Target. Results
 * are read from the output table, the phases and the transition times.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <map>
#include <string>

#include "Runtime/Objects/Serialize/CachedReader.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

namespace speedtreewindtests
{
    // Point i of a curve is base + i * step.
    void FillCurve(float (&curve)[kSpeedTreeCurvePoints], float base, float step)
    {
        // A step of zero makes a flat curve, which reads the same at any strength; a sloped one
        // shows the strength it was read at.
        for (int i = 0; i < kSpeedTreeCurvePoints; ++i)
            curve[i] = base + (float)i * step;
    }

    // Direction goes into the first three floats and strength into the fourth. No time is passed,
    // so the last Advance decides when the transition starts.
    void Target(SpeedTreeWind& wind, float x, float y, float z, float strength)
    {
        const float target[4] = {x, y, z, strength};
        wind.SetDirectionAndStrength(target);
    }

    // The first node of each name with its byte offset.
    std::map<std::string, int32_t> FirstOffsets(const TypeTree& tree)
    {
        std::map<std::string, int32_t> offsets;
        for (int i = 0; i < tree.GetNodeCount(); ++i)
        {
            const TypeTreeIterator node(&tree, i);
            // emplace keeps an existing entry, so a field name shared by both branch levels holds
            // its offset in the first level.
            offsets.emplace(node.GetName(), node.GetByteOffset());
        }
        return offsets;
    }

    TEST(SpeedTreeWindStoredForm, FieldsLieAtTheirStoredOffsets)
    {
        SpeedTreeWind wind;
        TypeTree tree;
        GenerateTypeTree(wind, "m_Wind", tree);
        const std::map<std::string, int32_t> offsets = FirstOffsets(tree);
        // Offsets count bytes from the start of the wind. Four floats come first, then ten rows of
        // ten: Oscillation3_7 is at 16 + (3 * 10 + 7) * 4 = 164, and the table ends at 416. A
        // branch level takes 132 bytes (504 to 636), a leaf group 224 (768 to 992). Options are
        // single bytes from 1348, so BRANCH_DIRECTIONAL_2 is the tenth, at 1348 + 9.
        const struct
        {
            const char* name;
            int32_t offset;
        } cases[] = {{"m_fStrengthResponse", 0}, {"Oscillation0_0", 16},   {"Oscillation3_7", 164},
                     {"m_fGlobalHeight", 416},   {"BranchLevel1", 504},    {"BranchLevel2", 636},
                     {"LeafGroup1", 768},        {"LeafGroup2", 992},      {"m_afFrondRippleDistance_0", 1216},
                     {"m_fGustFallScalar", 1328}, {"BranchWindAnchor0", 1332}, {"m_fMaxBranchLevel1Length", 1344},
                     {"GLOBAL_WIND", 1348},      {"BRANCH_DIRECTIONAL_2", 1357}, {"ROLLING", 1375}};
        for (const auto& c : cases)
        {
            const auto found = offsets.find(c.name);
            ASSERT_NE(found, offsets.end()) << c.name;
            EXPECT_EQ(found->second, c.offset) << c.name;
        }
        // The second branch level's fields sit at the same place within their block.
        const TypeTreeIterator level2 = tree.Root().FindChild("m_sParams").FindChild("BranchLevel2");
        // FirstOffsets would give the first level's field here, so the path is walked. The offset
        // is absolute, and 128 is the last float of the 132-byte block.
        EXPECT_EQ(level2.FindChild("m_fTwitchFreqScale").GetByteOffset(), 636 + 128);
        EXPECT_EQ(std::string(level2.GetType()), "SBranchWindLevel");
        for (int i = 0; i < tree.GetNodeCount(); ++i)
        {
            const TypeTreeNode& node = tree.Nodes()[(size_t)i];
            EXPECT_EQ(node.version, 1) << "no versions";
            // Alignment would put padding into the stream, and the bytes would no longer match the
            // struct as BinaryRoundTripIsTheRawBlock requires.
            EXPECT_EQ(node.metaFlags & kAlignBytesFlag, 0u) << "nothing aligned";
        }
        // The five are m_sParams, three anchor components and the maximum branch length; then
        // comes one child per option.
        EXPECT_EQ(tree.Root().GetChildCount(), 5 + kSpeedTreeWindOptionCount);
    }

    TEST(SpeedTreeWindStoredForm, DefaultsAreTheDocumentedOnes)
    {
        const SpeedTreeWind wind;
        const SParams& p = wind.m_sParams;
        EXPECT_EQ(p.m_fStrengthResponse, 5.0f);
        EXPECT_EQ(p.m_fDirectionResponse, 2.5f);
        EXPECT_EQ(p.m_fAnchorDistanceScale, 1.0f);
        EXPECT_EQ(p.m_fGlobalHeight, 50.0f);
        EXPECT_EQ(p.m_fGlobalHeightExponent, 2.0f);
        EXPECT_EQ(p.m_sBranch[1].m_fTurbulence, 0.3f);
        EXPECT_EQ(p.m_sBranch[1].m_fTwitch, 0.75f);
        EXPECT_EQ(p.m_sLeaf[1].m_fTwitchSharpness, 20.0f);
        EXPECT_EQ(p.m_sLeaf[0].m_fRollSeparation, 0.005f);
        EXPECT_EQ(p.m_fRollingBranchVerticalOffset, -0.5f);
        EXPECT_EQ(p.m_fGustDurationMax, 4.0f);
        EXPECT_EQ(p.m_fGustFallScalar, 1.0f);
        EXPECT_EQ(p.m_afOscillation[9][9], 0.0f);
        // -1 is the last time of a wind that was not advanced yet. The first Advance does not
        // count the time since then, so its step is zero.
        EXPECT_EQ(wind.GetLastTime(), -1.0);
        EXPECT_EQ(wind.GetCurrentDirection()[0], 1.0f);
        EXPECT_EQ(wind.GetTargetDirection()[0], 1.0f);
        for (int i = 0; i < kSpeedTreeWindVectorCount * 4; ++i)
            EXPECT_EQ(wind.GetOutputTable()[i], 0.0f);
        for (bool option : wind.m_abOptions)
            EXPECT_FALSE(option);
    }

    TEST(SpeedTreeWindStoredForm, BinaryRoundTripIsTheRawBlock)
    {
        SpeedTreeWind wind;
        for (int r = 0; r < kSpeedTreeOscillators; ++r)
            FillCurve(wind.m_sParams.m_afOscillation[r], (float)r, 0.25f);
        wind.m_sParams.m_sLeaf[1].m_fLeewardScalar = 7.0f;
        wind.m_afBranchWindAnchor[2] = -3.0f;
        wind.m_abOptions[kWindRolling] = true;
        wind.m_abOptions[kWindBranchSimple1] = true;
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(wind, bytes);
        ASSERT_EQ(bytes.size(), (size_t)SpeedTreeWind::kStoredSize);
        // This holds while the stored members come first in the object, in transfer order and
        // without padding. Moving or adding a member in the struct or in its Transfer alone breaks
        // it.
        EXPECT_EQ(memcmp(bytes.data(), &wind, SpeedTreeWind::kStoredSize), 0) << "the struct is the stored form";

        SpeedTreeWind back;
        ASSERT_TRUE(ReadValueFromMemory(back, bytes));
        EXPECT_EQ(memcmp(&back, &wind, SpeedTreeWind::kStoredSize), 0);
    }

    // An older wind without the gust fields and with the response stored as an int.
    struct OlderWind
    {
        // Both values differ from the current defaults, 5 and 50, so a field that was read can be
        // told from one left alone.
        int32_t response = 3;
        float height = 12.0f;
        static const char* GetTypeString() { return "SpeedTreeWind"; }
        struct Params
        {
            // Pointers let the values live in OlderWind and still be written one level down, under
            // m_sParams, where the current class has them.
            int32_t* response;
            float* height;
            static const char* GetTypeString() { return "SParams"; }
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                transfer.Transfer(*response, "m_fStrengthResponse");
                transfer.Transfer(*height, "m_fGlobalHeight");
            }
        };
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            Params params{&response, &height};
            transfer.Transfer(params, "m_sParams");
        }
    };

    TEST(SpeedTreeWindStoredForm, TheConvertingReadKeepsDefaultsOfMissingFieldsAndConvertsTypes)
    {
        OlderWind older;
        TypeTree tree;
        GenerateTypeTree(older, "m_Wind", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(older, bytes);

        SpeedTreeWind wind;
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
        transfer.Transfer(wind, "m_Wind");
        transfer.End();
        // The stored int 3 has to be converted by value. Its four bytes taken as a float would
        // give a number close to zero.
        EXPECT_EQ(wind.m_sParams.m_fStrengthResponse, 3.0f);
        EXPECT_EQ(wind.m_sParams.m_fGlobalHeight, 12.0f);
        EXPECT_EQ(wind.m_sParams.m_fDirectionResponse, 2.5f);
        EXPECT_EQ(wind.m_sParams.m_fGustDurationMin, 1.0f);
        EXPECT_EQ(wind.m_sParams.m_sLeaf[0].m_fTwitchSharpness, 20.0f);
    }

    TEST(SpeedTreeWindStoredForm, TheTwoCopyForms)
    {
        SpeedTreeWind source;
        source.m_sParams.m_fGlobalHeight = 9.0f;
        source.m_abOptions[kWindRolling] = true;
        // This and the two steps move the target strength to 1 and the clock to 4, so run-time
        // state that came along with the parameters would show below.
        Target(source, 0, 0, 1, 1);
        source.Advance(true, 3.0);
        source.Advance(true, 4.0);

        SpeedTreeWind parameters;
        parameters.CopyParametersFrom(source);
        EXPECT_EQ(memcmp(&parameters, &source, SpeedTreeWind::kStoredSize), 0);
        EXPECT_EQ(parameters.GetLastTime(), -1.0) << "state stays as constructed";
        EXPECT_EQ(parameters.GetTargetStrength(), 0.0f);

        const SpeedTreeWind whole = source;
        // Comparing the full size reaches past the stored block into the run-time state and takes
        // in any padding, so the copy has to be byte for byte.
        EXPECT_EQ(memcmp(&whole, &source, sizeof(SpeedTreeWind)), 0);
    }

    // [SECTION] Advance
    class SpeedTreeWindAdvance : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Oscillator r runs at 1 + r per second, whatever the strength.
            for (int r = 0; r < kSpeedTreeOscillators; ++r)
                FillCurve(wind.m_sParams.m_afOscillation[r], 1.0f + (float)r, 0.0f);
            // The points are 0, 10 and so on up to 90, so the distance read is 90 times the
            // strength.
            FillCurve(wind.m_sParams.m_afGlobalDistance, 0.0f, 10.0f);
        }
        const float* Out(SpeedTreeWindVector vector) const { return wind.GetOutput(vector); }
        SpeedTreeWind wind;
    };

    TEST_F(SpeedTreeWindAdvance, TheFirstStepIsZeroAndPhasesStayZero)
    {
        wind.Advance(true, 5.0);
        for (int k = 0; k < kSpeedTreeOscillators; ++k)
        {
            EXPECT_EQ(wind.GetPhaseSteps()[k], 0.0f);
            EXPECT_EQ(wind.GetPhases()[k], 0.0f);
        }
        wind.Advance(true, 5.5);
        EXPECT_EQ(wind.GetPhaseSteps()[3], 0.5f * 4.0f);
        EXPECT_EQ(wind.GetPhases()[9], 0.5f * 10.0f);
        // Output vectors carry the phases: here that of oscillator 9, 0.5 * 10, and below that of
        // oscillator 8, 0.5 * 9.
        EXPECT_EQ(Out(kWindFrondRipple)[0], 5.0f);
        EXPECT_EQ(Out(kWindLeaf2Twitch)[2], 0.5f * 9.0f);
    }

    TEST_F(SpeedTreeWindAdvance, TheDisabledTable)
    {
        wind.m_afBranchWindAnchor[1] = 2.0f;
        Target(wind, 0, 0, 1, 1);
        wind.Advance(true, 0.0);
        wind.Advance(true, 100.0);
        const float anchorLength = Out(kWindBranchAnchor)[3];
        ASSERT_EQ(anchorLength, 2.0f);
        const float phase = wind.GetPhases()[0];
        wind.Advance(false, 101.0);
        float expected[kSpeedTreeWindVectorCount][4] = {};
        // The table shows the direction (1, 0, 0) at strength 0, although the wind has turned to z
        // and keeps its strength of 1. Of the anchor, the length alone stays.
        expected[kWindVector][0] = 1;
        expected[kWindGlobalVector][2] = expected[kWindGlobalVector][3] = 1;
        expected[kWindLeaf1Ripple][2] = expected[kWindLeaf2Ripple][2] = 1;
        expected[kWindFrondRipple][3] = 1;
        expected[kWindBranchAnchor][3] = anchorLength;
        for (int v = 0; v < kSpeedTreeWindVectorCount; ++v)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(Out((SpeedTreeWindVector)v)[c], expected[v][c]) << kSpeedTreeWindVectorNames[v] << " " << c;
        EXPECT_EQ(wind.GetPhases()[0], phase) << "phases are left alone";
        EXPECT_EQ(wind.GetCurrentStrength(), 1.0f);
        // The clock moves on while disabled. Otherwise the next enabled step would add the whole
        // disabled time to the phases in one jump.
        EXPECT_EQ(wind.GetLastTime(), 101.0);
    }

    TEST_F(SpeedTreeWindAdvance, CurvesAreReadAtTheEffectiveStrength)
    {
        // The ten points span the strengths 0 to 1: 0.5 falls midway between 40 and 50 and reads
        // 45. A strength of 1.5 is limited to 1 for the curves and the table, but not in the
        // wind's own state.
        const struct
        {
            float strength, distance, tableStrength;
        } cases[] = {{1.0f, 90.0f, 1.0f}, {0.5f, 45.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, {1.5f, 90.0f, 1.0f}};
        for (const auto& c : cases)
        {
            // Each copy starts with an unadvanced clock, so time 1000 lies beyond the transition's
            // end and one step reaches the case's strength.
            SpeedTreeWind fresh = wind;
            Target(fresh, 1, 0, 0, c.strength);
            fresh.Advance(true, 1000.0);
            EXPECT_EQ(fresh.GetOutput(kWindGlobalVector)[1], c.distance) << c.strength;
            EXPECT_EQ(fresh.GetOutput(kWindVector)[3], c.tableStrength) << c.strength;
            EXPECT_EQ(fresh.GetCurrentStrength(), c.strength) << "the full value is kept";
        }
    }

    TEST_F(SpeedTreeWindAdvance, StrengthTransitionsLastByTheChange)
    {
        wind.Advance(true, 2.0);
        Target(wind, 1, 0, 0, 1.5f);
        EXPECT_DOUBLE_EQ(wind.m_dStrengthStartTime, 2.0);
        // The length is response * change + half the response * (1 - change). For a change of 1.5
        // that is 7.5 - 1.25 = 6.25 seconds, which ends at 8.25.
        EXPECT_DOUBLE_EQ(wind.m_dStrengthEndTime, 2.0 + 5.0 * 1.5 + 0.5 * 5.0 * -0.5);
        EXPECT_TRUE(wind.IsInTransition());
        // Halfway the smooth step is exactly one half.
        wind.Advance(true, 2.0 + 0.5 * (wind.m_dStrengthEndTime - 2.0));
        EXPECT_FLOAT_EQ(wind.GetCurrentStrength(), 0.75f);

        // The same strength again starts nothing.
        const double end = wind.m_dStrengthEndTime;
        // A restart would begin at 4 and move the end. The current strength is still below 1.5
        // here, so the new value has to be compared with the target, not with the current
        // strength.
        wind.Advance(true, 4.0);
        Target(wind, 1, 0, 0, 1.5f);
        EXPECT_EQ(wind.m_dStrengthEndTime, end);
        wind.Advance(true, 100.0);
        EXPECT_EQ(wind.GetCurrentStrength(), 1.5f);
        EXPECT_FALSE(wind.IsInTransition());
    }

    TEST_F(SpeedTreeWindAdvance, AZeroStrengthResponseReachesTheTargetAtOnce)
    {
        // With no response time, start and end coincide at 1, and an Advance to that same time
        // must already count as finished.
        wind.m_sParams.m_fStrengthResponse = 0.0f;
        wind.Advance(true, 1.0);
        Target(wind, 1, 0, 0, 0.5f);
        wind.Advance(true, 1.0);
        EXPECT_EQ(wind.GetCurrentStrength(), 0.5f);
        EXPECT_FALSE(wind.IsInTransition());
    }

    TEST_F(SpeedTreeWindAdvance, AReversalTakesTheFullResponseThroughTheZeroHalfway)
    {
        wind.Advance(true, 10.0);
        Target(wind, -1, 0, 0, 0);
        EXPECT_DOUBLE_EQ(wind.m_dDirectionEndTime - wind.m_dDirectionStartTime, 2.5);
        // Opposite directions add up to zero, which cannot be normalized, so the halfway vector
        // stays zero and the wind fades through it instead of swinging to one side.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(wind.m_afDirectionMiddle[i], 0.0f);
        wind.Advance(true, 11.25);  // p = 0.5, so h = 0.5
        EXPECT_EQ(Out(kWindVector)[0], 0.0f);
        EXPECT_EQ(Out(kWindVector)[1], 0.0f);
        EXPECT_EQ(Out(kWindVector)[2], 0.0f);
        wind.Advance(true, 12.5);
        EXPECT_EQ(Out(kWindVector)[0], -1.0f);
        EXPECT_FALSE(wind.IsInTransition());
    }

    TEST_F(SpeedTreeWindAdvance, AQuarterTurnPassesTheNormalizedHalfwayVector)
    {
        wind.Advance(true, 0.0);
        Target(wind, 0, 0, 1, 0);
        const double duration = wind.m_dDirectionEndTime - wind.m_dDirectionStartTime;
        // A quarter turn counts as a change of 0.5, giving 1.25 + 0.625 = 1.875 seconds; the
        // reversal above counts as 1.
        EXPECT_DOUBLE_EQ(duration, 2.5 * 0.5 + 0.5 * 2.5 * 0.5);
        wind.Advance(true, 0.5 * duration);
        const float half = sqrtf(0.5f);
        EXPECT_FLOAT_EQ(Out(kWindVector)[0], half);
        EXPECT_FLOAT_EQ(Out(kWindVector)[2], half);
        EXPECT_TRUE(wind.IsInTransition());
    }

    TEST_F(SpeedTreeWindAdvance, TheSecondDirectionalFlagScalesOnlyTheThirdAdherence)
    {
        FillCurve(wind.m_sParams.m_afGlobalDirectionAdherence, 1.0f, 0.0f);
        FillCurve(wind.m_sParams.m_sBranch[0].m_afDirectionAdherence, 2.0f, 0.0f);
        FillCurve(wind.m_sParams.m_sBranch[1].m_afDirectionAdherence, 4.0f, 0.0f);
        wind.m_fMaxBranchLevel1Length = 3.0f;
        // An option multiplies its own level's adherence by the branch length: 4 * 3 = 12 here,
        // while the second stays 2 until the first option makes it 2 * 3 = 6.
        wind.m_abOptions[kWindBranchDirectional2] = true;
        wind.Advance(true, 0.0);
        EXPECT_EQ(Out(kWindBranchAdherences)[0], 1.0f);
        EXPECT_EQ(Out(kWindBranchAdherences)[1], 2.0f);
        EXPECT_EQ(Out(kWindBranchAdherences)[2], 12.0f);
        EXPECT_EQ(Out(kWindBranchAdherences)[3], 0.0f);
        wind.m_abOptions[kWindBranchDirectional1] = true;
        // Advancing to the same time is a step of zero, yet it rebuilds the table, so the changed
        // option takes effect.
        wind.Advance(true, 0.0);
        EXPECT_EQ(Out(kWindBranchAdherences)[1], 6.0f);
    }

    TEST_F(SpeedTreeWindAdvance, TimeGoingBackStepsBackwards)
    {
        wind.Advance(true, 10.0);
        wind.Advance(true, 11.0);
        // Steps of 0, 1 and -0.5 seconds at rate 1 leave a phase of 0.5; a step back is
        // subtracted, not cut to zero.
        wind.Advance(true, 10.5);
        EXPECT_EQ(wind.GetPhaseSteps()[0], -0.5f);
        EXPECT_EQ(wind.GetPhases()[0], 0.5f);
    }

    TEST_F(SpeedTreeWindAdvance, GuardedDivisions)
    {
        wind.m_sParams.m_fGlobalHeight = 0.0f;
        // This rate is not zero but is treated as zero: the quotient would be huge, and the output
        // is 0 instead. Oscillator 8 at rate 4 divides normally, 200 / 4 = 50.
        FillCurve(wind.m_sParams.m_afOscillation[5], 1.0e-8f, 0.0f);
        FillCurve(wind.m_sParams.m_afOscillation[8], 4.0f, 0.0f);
        wind.Advance(true, 0.0);
        EXPECT_EQ(Out(kWindGlobalVector)[2], 1.0f);
        EXPECT_EQ(Out(kWindLeaf1Twitch)[1], 0.0f);
        EXPECT_EQ(Out(kWindLeaf2Twitch)[1], 10.0f * 20.0f / 4.0f);
        wind.m_sParams.m_fGlobalHeight = 4.0f;
        wind.Advance(true, 0.0);
        EXPECT_EQ(Out(kWindGlobalVector)[2], 0.25f);
        // No anchor and no length: all four anchor components 0.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Out(kWindBranchAnchor)[c], 0.0f);
    }

    TEST_F(SpeedTreeWindAdvance, TheAnchorPointsAlongTheRaisedDirection)
    {
        // The offset is added to y before normalizing, which turns the wind (1, 0, 0) into (1, 1,
        // 0). The anchor is zero here, so the distance in the fourth component comes from scale
        // and length alone.
        wind.m_sParams.m_fAnchorOffset = 1.0f;
        wind.m_sParams.m_fAnchorDistanceScale = 2.0f;
        wind.m_fMaxBranchLevel1Length = sqrtf(2.0f);
        wind.Advance(true, 0.0);
        // a = normalize(1, 1, 0); P = a * 2 * sqrt(2) = (2, 2, 0).
        EXPECT_FLOAT_EQ(Out(kWindBranchAnchor)[0], sqrtf(0.5f));
        EXPECT_FLOAT_EQ(Out(kWindBranchAnchor)[1], sqrtf(0.5f));
        EXPECT_FLOAT_EQ(Out(kWindBranchAnchor)[3], sqrtf(8.0f));
    }
}
