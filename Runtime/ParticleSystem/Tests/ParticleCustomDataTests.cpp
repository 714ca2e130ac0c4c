// The custom data module over a small buffer: vector and colour streams, the range each
// writes, the per-stream random constants, fixed-key gradients, unknown modes, the loaded
// component counts, the stored field names and the 25 animated properties.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <string>
#include <vector>

#include "Runtime/ParticleSystem/Modules/CustomDataModule.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace particle_custom_data_tests
{
    using particletest::ParticleFixture;

    // The marker has to be a value that no curve or gradient in these tests can produce; their
    // results lie between 0 and 4, so reading -7 back proves that the module skipped that slot.
    const float kUntouched = -7.0f;

    // count particles with ages spread over the life, both streams present and filled with
    // kUntouched (the tail up to the next four too).
    void Buffer(ParticleSystemParticles& p, size_t count)
    {
        p.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            // Ages run from 0 to 100 inclusive: 4 particles get 0, 33.3, 66.7 and 100. A single
            // particle divides by 1 instead of 0 and gets age 0.
            p.agePercent[i] = (float)(i * 100) / (float)(count > 1 ? count - 1 : 1);
            // Seeds are fixed and differ per particle (5, 982, 1959, ...), so a test can recompute
            // the exact random value the module should have used.
            p.randomSeed[i] = 977u * (uint32_t)i + 5u;
        }
        for (int s = 0; s < 2; ++s)
        {
            p.EnableCustomData(s);
            // The fill runs past the live count, for example 12 slots for 10 particles, so the
            // arrays must have storage up to the next multiple of four. The streams have to be
            // enabled first, or there would be no storage to fill.
            for (ParticleFloatArray& a : p.customData[s])
                std::fill(a.data(), a.data() + RoundUpToMultipleOf4(count), kUntouched);
        }
    }

    float At(const ParticleSystemParticles& p, int stream, int component, size_t i) { return p.customData[stream][component][i]; }

    TEST(ParticleCustomData, DefaultsWriteZeroVectorsAndWhiteColours)
    {
        CustomDataModule m;
        m.mode[0] = CustomDataModule::kCustomDataVector;
        m.mode[1] = CustomDataModule::kCustomDataColor;
        ParticleSystemParticles p;
        Buffer(p, 10);
        // Only particles 4 to 7 are in the range. The vector stream must respect it, while the
        // colour stream is rewritten for all 10 particles.
        m.Update(p, 4, 8);
        for (size_t i = 0; i < 10; ++i)
            for (int c = 0; c < 4; ++c)
            {
                EXPECT_EQ(i >= 4 && i < 8 ? 0.0f : kUntouched, At(p, 0, c, i)) << "vector, particle " << i;
                EXPECT_EQ(1.0f, At(p, 1, c, i)) << "colour, every particle: " << i;
            }
    }

    // The two kinds of stream are swapped between slots compared with the defaults test, so the
    // range rule is shown to follow the mode and not the stream index.
    TEST(ParticleCustomData, AStepOverNewParticlesWritesVectorsInItsRangeAndColoursEverywhere)
    {
        CustomDataModule m;
        m.mode[0] = CustomDataModule::kCustomDataColor;
        m.colors[0].SetMode(kMinMaxGradientGradient);
        // Black at 0 and white at 1 make the red channel equal to the age as a fraction, which
        // lets the loop below compare it with t directly.
        const GradientColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
        m.colors[0].GetMaxGradient().SetColorKeys(keys, 2);
        m.mode[1] = CustomDataModule::kCustomDataVector;
        m.vectors[1][0].Reset(kMinMaxCurveCurve, 2.0f);  // 2 x age
        ParticleSystemParticles p;
        Buffer(p, 12);
        // Particles 0 to 7 stand for older ones outside the new range. Their colours must still
        // follow their current age, but their vector values must stay as they were.
        m.Update(p, 8, 12);
        for (size_t i = 0; i < 12; ++i)
        {
            const float t = p.agePercent[i] * 0.01f;
            // The gradient is compared with a looser tolerance (0.002) than the curve below
            // (0.0001).
            EXPECT_NEAR(t, At(p, 0, 0, i), 2e-3f) << "the colour from the age now: " << i;
            EXPECT_EQ(1.0f, At(p, 0, 3, i)) << i;
            if (i >= 8)
                EXPECT_NEAR(2.0f * t, At(p, 1, 0, i), 1e-4f) << i;
            else
                EXPECT_EQ(kUntouched, At(p, 1, 0, i)) << "before the range: " << i;
        }
    }

    TEST(ParticleCustomData, ComponentsPastTheCountKeepTheirValues)
    {
        CustomDataModule m;
        m.mode[0] = CustomDataModule::kCustomDataVector;
        m.vectorComponentCount[0] = 2;
        // All four curves get a value, 1 to 4, although the count is 2. If the count were ignored,
        // 3 and 4 would replace the marker in the last two components.
        for (int c = 0; c < 4; ++c)
            m.vectors[0][c].SetConstant(1.0f + c);
        ParticleSystemParticles p;
        Buffer(p, 4);
        m.Update(p, 0, 4);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(1.0f, At(p, 0, 0, i));
            EXPECT_EQ(2.0f, At(p, 0, 1, i));
            EXPECT_EQ(kUntouched, At(p, 0, 2, i));
            EXPECT_EQ(kUntouched, At(p, 0, 3, i));
        }
        // Particles born into created streams start at 0 and keep it.
        ParticleSystemParticles fresh;
        // Here the stream is enabled before the particles are added, the reverse of Buffer, so the
        // new slots hold the stream's own starting value and not the marker.
        fresh.EnableCustomData(0);
        fresh.Resize(4);
        // The same module still has a count of 2, so components 2 and 3 are skipped and the zeros
        // read below come from the birth of the particles, not from a curve.
        m.Update(fresh, 0, 4);
        EXPECT_EQ(0.0f, At(fresh, 0, 2, 3));
        EXPECT_EQ(0.0f, At(fresh, 0, 3, 0));
    }

    TEST(ParticleCustomData, RandomValuesComeFromEachStreamsOwnConstants)
    {
        CustomDataModule m;
        m.mode[0] = CustomDataModule::kCustomDataColor;
        // Blending from all zeros to all ones by r gives r itself in each channel, so the stored
        // colour exposes the random draw.
        m.colors[0].SetTwoColors(ColorRGBAf(0, 0, 0, 0), ColorRGBAf(1, 1, 1, 1));
        m.mode[1] = CustomDataModule::kCustomDataColor;
        m.colors[1].SetTwoColors(ColorRGBAf(0, 0, 0, 0), ColorRGBAf(1, 1, 1, 1));
        ParticleSystemParticles p;
        Buffer(p, 6);
        m.Update(p, 0, 6);
        for (size_t i = 0; i < 6; ++i)
            for (int s = 0; s < 2; ++s)
            {
                // The stream index is subtracted: stream 0 adds 0x73A7F7BA to the particle's seed
                // and stream 1 adds 0x73A7F7B9. Changing either constant would change the colours
                // of existing effects that rely on a fixed seed.
                const float r = Random01FromSeed(p.randomSeed[i] + 0x73A7F7BAu - (uint32_t)s);
                for (int c = 0; c < 4; ++c)
                    EXPECT_FLOAT_EQ(r, At(p, s, c, i)) << "one r in every channel; stream " << s << " particle " << i;
            }
        // Both streams have identical settings, so a difference can only come from their
        // constants.
        EXPECT_NE(At(p, 0, 0, 0), At(p, 1, 0, 0)) << "the streams draw apart";

        for (int s = 0; s < 2; ++s)
        {
            m.mode[s] = CustomDataModule::kCustomDataVector;
            // A range of 0 to 1 makes the curve's result equal to its random draw, the same trick
            // as with the two colours above.
            for (MinMaxCurve& v : m.vectors[s])
                v.SetTwoConstants(0.0f, 1.0f);
        }
        // The buffer is reused without a refill, so the colour values of the first pass must all
        // be overwritten. Vectors add 0x73A7F7BB + 4 * stream + component, which gives 0x73A7F7BB
        // to 0x73A7F7BE for stream 0 and 0x73A7F7BF to 0x73A7F7C2 for stream 1. None of these
        // eight meets the two colour constants, so no two draws share a seed offset.
        m.Update(p, 0, 6);
        for (size_t i = 0; i < 6; ++i)
            for (int s = 0; s < 2; ++s)
                for (int c = 0; c < 4; ++c)
                    EXPECT_FLOAT_EQ(Random01FromSeed(p.randomSeed[i] + 0x73A7F7BBu + 4u * s + c), At(p, s, c, i))
                        << "stream " << s << " component " << c;
    }

    TEST(ParticleCustomData, FixedKeysGiveTheFirstKeyAtOrAfterTheAge)
    {
        CustomDataModule m;
        m.mode[0] = CustomDataModule::kCustomDataColor;
        m.colors[0].SetMode(kMinMaxGradientGradient);
        // A reference, so the keys and the mode set through it below change the module's own
        // gradient.
        Gradient& g = m.colors[0].GetMaxGradient();
        const GradientColorKey keys[3] = {
            {ColorRGBAf(1, 0, 0, 1), 0.25f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
        g.SetColorKeys(keys, 3);
        g.SetMode(Gradient::kModeFixed);
        ParticleSystemParticles p;
        Buffer(p, 4);
        // These ages replace the even spread from Buffer. Age 10 lies before the first key and
        // takes it; 25 sits exactly on the key at 0.25 and still takes it, so the comparison is
        // inclusive; 40 takes the key at 0.5 and 90 the key at 1.0.
        const float ages[4] = {10.0f, 25.0f, 40.0f, 90.0f};
        const int expected[4] = {0, 0, 1, 2};  // the channel that is lit
        for (int i = 0; i < 4; ++i)
            p.agePercent[i] = ages[i];
        m.Update(p, 0, 4);
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(c == expected[i] ? 1.0f : 0.0f, At(p, 0, c, i)) << "age " << ages[i] << " channel " << c;
    }

    TEST(ParticleCustomData, UnknownModesWriteNothing)
    {
        CustomDataModule m;
        // One value above the known modes and one below zero, so that a check on only one side
        // would be caught.
        m.mode[0] = 7;
        m.mode[1] = -1;
        ParticleSystemParticles p;
        Buffer(p, 4);
        m.Update(p, 0, 4);
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(kUntouched, At(p, s, c, 2));
        // Skipping the output is not enough: the update must also leave the module without a
        // gradient or curve it did not have before.
        EXPECT_EQ(nullptr, m.colors[0].FindMaxGradient()) << "no gradient made";
        EXPECT_EQ(nullptr, m.vectors[0][0].FindMaxCurve()) << "no curve made";
    }

    // [SECTION] Stored form and properties
    class ParticleCustomDataTest : public ParticleFixture
    {
    };

    TEST_F(ParticleCustomDataTest, TheStoredNamesAndTheLoadedCounts)
    {
        ParticleSystem* source = MakeSystem("Source");
        CustomDataModule& m = source->GetModules().customData;
        const std::vector<std::string> names = particletest::StoredFieldNames(m);
        // The order is fixed too: for each stream the mode, the count, the colour and then its
        // four vectors. Renaming a field here means that data stored under the old name no longer
        // matches.
        const std::vector<std::string> expected = {
            "enabled", "mode0", "vectorComponentCount0", "color0", "vector0_0", "vector0_1", "vector0_2", "vector0_3",
            "mode1",   "vectorComponentCount1", "color1", "vector1_0", "vector1_1", "vector1_2", "vector1_3"};
        EXPECT_EQ(expected, names);

        // The counts are stored out of range on purpose. Loading brings them into 1 to 4, so 0
        // becomes 1 and 9 becomes 4, while the unknown mode 5 passes through unchanged.
        m.vectorComponentCount[0] = 0;
        m.vectorComponentCount[1] = 9;
        m.mode[0] = 5;  // kept as stored
        m.vectors[1][2].SetTwoConstants(0.5f, 3.0f);
        ParticleSystem* loaded = MakeSystem("Loaded");
        ASSERT_TRUE(serializetest::ReadObject(*loaded, serializetest::WriteObject(*source)));
        const CustomDataModule& r = loaded->GetModules().customData;
        EXPECT_EQ(1, r.vectorComponentCount[0]);
        EXPECT_EQ(4, r.vectorComponentCount[1]);
        EXPECT_EQ(5, r.mode[0]);
        EXPECT_EQ(kMinMaxCurveTwoConstants, r.vectors[1][2].GetMode());
        // With two constants, the scalar is the upper one, 3.0, and not 0.5.
        EXPECT_EQ(3.0f, r.vectors[1][2].GetScalar());
    }

    TEST_F(ParticleCustomDataTest, TwentyFivePropertiesInOrder)
    {
        ParticleSystemPropertyBinding binding;
        ParticleSystem* system = MakeSystem("S");
        CustomDataModule& m = system->GetModules().customData;
        // The position in this list is the expected property index: 0 is the enabled flag, vectors
        // are 1 + 4 * stream + component, and colours start at 9 with eight per stream, minimum
        // before maximum.
        std::vector<std::string> names = {"CustomDataModule.enabled"};
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 4; ++c)
                names.push_back("CustomDataModule.vector" + std::to_string(s) + "_" + std::to_string(c) + ".scalar");
        for (int s = 0; s < 2; ++s)
            for (const char* which : {"minColor", "maxColor"})
                for (const char* channel : {"r", "g", "b", "a"})
                    names.push_back("CustomDataModule.color" + std::to_string(s) + "." + which + "." + channel);
        ASSERT_EQ(25u, names.size());
        for (int i = 0; i < 25; ++i)
        {
            const ParticlePropertyEntry* entry = binding.Find(ParticlePropertyHash(names[i].c_str()));
            ASSERT_NE(nullptr, entry) << names[i];
            EXPECT_EQ(i, entry->index) << names[i];
            EXPECT_EQ(i == 0 ? ::TypeOf<bool>() : ::TypeOf<float>(), entry->valueType) << names[i];
            // Each property gets its own value, 10 + index, so a write that lands in the wrong
            // field shows up. The flag reads back as 1 because any nonzero value turns it on.
            entry->bindings->SetFloatValue(*system, i, 10.0f + i);
            EXPECT_EQ(i == 0 ? 1.0f : 10.0f + i, entry->bindings->GetFloatValue(*system, i)) << names[i];
        }
        EXPECT_EQ(16.0f, m.vectors[1][1].GetScalar()) << "index 6: stream 1, component 1, unclamped";
        // Index 9 is the first colour channel, hence 10 + 9 = 19. The last one is 9 + 8 + 4 + 3 =
        // 24, hence 34. Colour channels above 1 are kept as well.
        EXPECT_EQ(19.0f, m.colors[0].minColor.r);
        EXPECT_EQ(26.0f, m.colors[0].maxColor.a);
        EXPECT_EQ(34.0f, m.colors[1].maxColor.a);
        // Index 25 is one past the last property; reading it must give 0.
        EXPECT_EQ(0.0f, binding.Find(ParticlePropertyHash(names[0].c_str()))->bindings->GetFloatValue(*system, 25));
    }
}
