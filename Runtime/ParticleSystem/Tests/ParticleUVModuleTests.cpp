// The texture sheet module: sheet positions over a particle's life for the whole sheet and
// for one row, the loaded clamps, the render record's tiles and flags, mirrored billboards,
// the stored field order and the animated properties.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"

namespace particle_uv_module_tests
{
    using particletest::ParticleFixture;

    // Only ages and seeds are filled in, which is what the sheet positions are computed from in
    // these tests. The helper may be called again on the same buffer with another count.
    void AgedParticles(ParticleSystemParticles& p, const std::vector<float>& ages)
    {
        p.Resize(ages.size());
        for (size_t i = 0; i < ages.size(); ++i)
        {
            p.agePercent[i] = ages[i];
            // The seeds are 3, 104, 205 and so on: different for each particle, yet the same on
            // every run, so random choices are repeatable.
            p.randomSeed[i] = 101u * (uint32_t)i + 3u;
        }
    }

    std::vector<float> Positions(const UVModule& uv, const ParticleSystemParticles& p)
    {
        // The four extra floats take writes slightly past the last particle, and the resize below
        // drops them. The fill value -1 lies outside the valid range of 0 to 1, so an element left
        // unwritten stands out.
        std::vector<float> f(p.GetParticleCount() + 4, -1.0f);
        uv.Apply(p, f.data());
        f.resize(p.GetParticleCount());
        return f;
    }

    TEST(ParticleUVModule, DefaultsRunOverTheWholeSheetDuringTheLife)
    {
        UVModule uv;
        uv.enabled = true;
        uv.tilesX = uv.tilesY = 4;
        ParticleSystemParticles p;
        AgedParticles(p, {0.0f, 25.0f, 50.0f, 75.0f, 100.0f});
        const std::vector<float> f = Positions(uv, p);
        EXPECT_EQ(0.0f, f[0]);
        // The default curve ends at 0.9999 and not at 1. At full age that is 15.9984 of 16 frames,
        // so the last frame, 15, is shown and the position does not wrap back to frame 0.
        EXPECT_NEAR(0.9999f, f[4], 1e-6f);
        EXPECT_NEAR(15.9984f, f[4] * 16.0f, 1e-4f) << "the last frame at the end";
        for (size_t i = 1; i < f.size(); ++i)
            EXPECT_LT(f[i - 1], f[i]) << "frames advance with age";
        // 0.25 x 0.9999 x 16 = 3.9996, which truncates to frame 3.
        EXPECT_EQ(3, (int)(f[1] * 16.0f)) << "a quarter through: 0.25 x 0.9999 of 16 frames";
    }

    TEST(ParticleUVModule, StartFrameAndCyclesWrapTheFrame)
    {
        UVModule uv;
        uv.tilesX = uv.tilesY = 2;
        // Both curves are constant, so neither age nor seed may change the result: 0.5 + 0.75 =
        // 1.25, which wraps to 0.25.
        uv.startFrame.SetConstant(0.5f);
        uv.frameOverTime.SetConstant(0.75f);
        ParticleSystemParticles p;
        AgedParticles(p, {0.0f, 10.0f, 60.0f, 99.0f, 100.0f, 3.0f});
        for (float f : Positions(uv, p))
            EXPECT_FLOAT_EQ(0.25f, f) << "frac(0.5 + 0.75) for every particle";

        uv.startFrame.SetConstant(0.0f);
        uv.frameOverTime.Reset(kMinMaxCurveCurve, 0.9999f);
        // With two cycles the ramp is run through twice. At age 50 the value is 2 x 0.49995 =
        // 0.9999, just before the first wrap. At age 75 it is 1.49985, which wraps to 0.49985.
        uv.cycles = 2.0f;
        AgedParticles(p, {50.0f, 75.0f});
        const std::vector<float> f = Positions(uv, p);
        EXPECT_NEAR(2.0f * 0.49995f - floorf(2.0f * 0.49995f), f[0], 1e-5f);
        EXPECT_NEAR(2.0f * 0.749925f - 1.0f, f[1], 1e-5f) << "the second run";
    }

    TEST(ParticleUVModule, OneRowStaysInsideItsRow)
    {
        UVModule uv;
        uv.tilesX = 3;
        uv.tilesY = 4;
        uv.animationType = UVModule::kUVAnimationSingleRow;
        uv.randomRow = false;
        // Row 2 of 4 covers the positions from 2/4 = 0.5 up to, but not including, 3/4 = 0.75.
        uv.rowIndex = 2;
        ParticleSystemParticles p;
        std::vector<float> ages;
        for (int a = 0; a <= 100; a += 5)
            ages.push_back((float)a);
        AgedParticles(p, ages);
        for (float f : Positions(uv, p))
        {
            EXPECT_GE(f, 0.5f);
            // At age 100 the position is (2 + 0.9999) / 4 = 0.749975, so even the last frame stays
            // short of the next row.
            EXPECT_LT(f, 0.75f);
        }

        // Random rows: each particle keeps one whole row, and more than one row is used.
        uv.randomRow = true;
        std::vector<bool> rowsSeen(4, false);
        for (float f : Positions(uv, p))
        {
            // Multiplying by the four rows and rounding down recovers the row. The two fatal
            // checks below keep it within rowsSeen before it is used as an index.
            const int row = (int)floorf(f * 4.0f);
            ASSERT_GE(row, 0);
            ASSERT_LT(row, 4);
            rowsSeen[row] = true;
        }
        // Which rows the 21 seeds pick is not fixed by the test, only that they do not all pick
        // the same one.
        EXPECT_GT(std::count(rowsSeen.begin(), rowsSeen.end(), true), 1);
    }

    TEST(ParticleUVModule, EveryFrameCurveModeGivesTheCurvesValue)
    {
        // The per-mode passes against the curve's own evaluation.
        ParticleSystemParticles p;
        std::vector<float> ages;
        // Eleven particles with ages from 0 to 97 percent. The count is not a multiple of four, so
        // a pass that works in groups of four also has to handle a remainder of three.
        for (int i = 0; i < 11; ++i)
            ages.push_back(i * 9.7f);
        AgedParticles(p, ages);
        // The modes are a constant, two constants, a curve, two curves, and a curve with too many
        // keys for the fast form.
        MinMaxCurve modes[5];
        modes[0].SetConstant(0.3f);
        modes[1].SetTwoConstants(0.1f, 0.6f);
        modes[2].Reset(kMinMaxCurveCurve, 0.8f);
        modes[3].Reset(kMinMaxCurveTwoCurves, 0.9f);
        modes[4].Reset(kMinMaxCurveCurve, 0.7f);
        for (float t : {0.2f, 0.4f, 0.6f, 0.8f})
            modes[4].GetMaxCurve().AddKey(Keyframe<float>(t, t * t));  // too many keys for the polynomial form
        // Keys were added directly to the inner curve, so the optimized flag is worked out again
        // before the module uses it.
        modes[4].optimized = modes[4].BuildOptimizedCurves();
        // These two checks make sure the loop really covers both the curve with the fast form and
        // the one without it.
        ASSERT_FALSE(modes[4].IsOptimized());
        ASSERT_TRUE(modes[2].IsOptimized());
        for (int m = 0; m < 5; ++m)
        {
            UVModule uv;
            uv.tilesX = 2;
            uv.frameOverTime = modes[m];
            // A start frame drawn between 0 and 0.5 makes some sums pass 1, so wrapping is tested
            // together with the modes.
            uv.startFrame.SetTwoConstants(0.0f, 0.5f);
            const std::vector<float> f = Positions(uv, p);
            for (size_t i = 0; i < ages.size(); ++i)
            {
                // Each draw adds its own offset to the particle's seed, so the start frame and the
                // frame curve get separate random numbers. The offsets here have to match those
                // the module uses, or the two random modes and the start frame disagree.
                const float s = uv.startFrame.Evaluate(0.0f, Random01FromSeed(p.randomSeed[i] + 0x56B3DBB0u));
                const float v = s + uv.frameOverTime.Evaluate(ages[i] * 0.01f, Random01FromSeed(p.randomSeed[i] + 0x13740583u));
                // The expected value is the fractional part of the sum. It has no cycles factor
                // because cycles keeps its default in this test.
                EXPECT_NEAR(v - floorf(v), f[i], 1e-5f) << "mode " << m << " particle " << i;
            }
        }
    }

    // [SECTION] Loaded settings and the render record
    class ParticleUVModuleTest : public ParticleFixture
    {
    protected:
        // The module after a write and read of the whole system.
        UVModule& Reload(ParticleSystem& source)
        {
            // A second system receives the data, so the returned reference belongs to it and
            // changes to the source no longer show.
            ParticleSystem* loaded = MakeSystem("Loaded");
            EXPECT_TRUE(serializetest::ReadObject(*loaded, serializetest::WriteObject(source)));
            return loaded->GetModules().uv;
        }
    };

    TEST_F(ParticleUVModuleTest, ReadSettingsAreClamped)
    {
        struct Case
        {
            const char* what;
            float cycles;
            int32_t tilesX, tilesY, rowIndex, animationType;
            float flipU;
            float expectCycles;
            int32_t expectTilesX, expectRow, expectType;
            float expectFlipU;
        };
        // Cycles are cut to a whole number of at least 1, so 2.7 becomes 2 and 0.5 becomes 1. The
        // row is held between 0 and the last row, so 9 of 4 becomes 3. Zero tiles become 1, the
        // type ends up as 0 or 1, and the flip chance stays between 0 and 1.
        const Case cases[] = {
            {"cycles 2.7", 2.7f, 2, 2, 0, 0, 0.5f, 2.0f, 2, 0, 0, 0.5f},
            {"cycles 0.5", 0.5f, 2, 2, 0, 0, 0.0f, 1.0f, 2, 0, 0, 0.0f},
            {"row 9 of 4", 1.0f, 2, 4, 9, 1, 1.0f, 1.0f, 2, 3, 1, 1.0f},
            {"tiles 0, row -2, type 5", 1.0f, 0, 4, -2, 5, 3.0f, 1.0f, 1, 0, 1, 1.0f},
            {"type -1, flip -1", 1.0f, 1, 1, 0, -1, -1.0f, 1.0f, 1, 0, 0, 0.0f},
        };
        for (const Case& c : cases)
        {
            ParticleSystem* source = MakeSystem("Source");
            UVModule& uv = source->GetModules().uv;
            uv.cycles = c.cycles;
            uv.tilesX = c.tilesX;
            uv.tilesY = c.tilesY;
            uv.rowIndex = c.rowIndex;
            uv.animationType = c.animationType;
            uv.flipU = c.flipU;
            // Both scalars are out of range on purpose: 3 is expected to load as 0.9999 and -1 as
            // 0. The limit just below 1 keeps the end of life on the last frame.
            uv.frameOverTime.SetScalar(3.0f);
            uv.startFrame.SetScalar(-1.0f);
            const UVModule& loaded = Reload(*source);
            EXPECT_EQ(c.expectCycles, loaded.cycles) << c.what;
            EXPECT_EQ(c.expectTilesX, loaded.tilesX) << c.what;
            EXPECT_EQ(c.expectRow, loaded.rowIndex) << c.what;
            EXPECT_EQ(c.expectType, loaded.animationType) << c.what;
            EXPECT_EQ(c.expectFlipU, loaded.flipU) << c.what;
            EXPECT_FLOAT_EQ(0.9999f, loaded.frameOverTime.GetScalar()) << c.what;
            EXPECT_EQ(0.0f, loaded.startFrame.GetScalar()) << c.what;
            EXPECT_TRUE(loaded.frameOverTime.IsOptimized()) << c.what << ": the ramp's form is rebuilt";
        }
    }

    TEST_F(ParticleUVModuleTest, TheStoredFieldsFollowTheSwitch)
    {
        ParticleSystem* system = MakeSystem("S");
        const std::vector<std::string> names = particletest::StoredFieldNames(system->GetModules().uv);
        // The vectors are compared element by element, so the stored order is fixed along with the
        // names.
        const std::vector<std::string> expected = {"enabled", "frameOverTime", "startFrame", "tilesX", "tilesY",
                                                   "animationType", "rowIndex", "cycles", "uvChannelMask", "flipU",
                                                   "flipV", "randomRow"};
        EXPECT_EQ(expected, names);
    }

    TEST_F(ParticleUVModuleTest, HugeTilesReachTheRecordAs4095AndStayStored)
    {
        ParticleSystem* source = MakeSystem("Source");
        UVModule& stored = source->GetModules().uv;
        stored.enabled = true;
        // 100000 x 70000 is 7,000,000,000, more than 32 bits can hold, so a frame count formed
        // from the stored values in 32-bit integers would overflow.
        stored.tilesX = 100000;
        stored.tilesY = 70000;
        UVModule& uv = Reload(*source);
        EXPECT_EQ(100000, uv.tilesX) << "the stored value round-trips";
        EXPECT_EQ(70000, uv.tilesY);
        // 4095 is the largest number that fits in 12 bits. The limit applies only to the value
        // handed to the render record, and the stored tiles stay as they are.
        EXPECT_EQ(4095u, uv.GetRecordTilesX());
        EXPECT_EQ(4095u, uv.GetRecordTilesY());
        ParticleSystemParticles p;
        // Full age gives the largest position on the ramp, the one closest to leaving the range
        // checked below.
        AgedParticles(p, {100.0f});
        const float f = Positions(uv, p)[0];
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }

    TEST_F(ParticleUVModuleTest, TheRenderRecordPacksTilesMaskAndFlags)
    {
        struct Case
        {
            const char* what;
            bool enabled;
            int32_t tilesX, tilesY, mask;
            float flipU;
            uint32_t expectX, expectY;
            bool expectFrames, expectFlip;
        };
        // A disabled module counts as a 1 x 1 sheet without flags, even with a flip chance of 1.
        // One tile needs no sheet positions. The mask 0x20 has none of its five low bits set, so
        // it is expected as 0 without affecting the other results.
        const Case cases[] = {
            {"off", false, 4, 2, -1, 1.0f, 1, 1, false, false},
            {"4 x 2", true, 4, 2, -1, 0.0f, 4, 2, true, false},
            {"1 x 1: no sheet positions", true, 1, 1, -1, 0.0f, 1, 1, false, false},
            {"mask without bits 0-4", true, 4, 2, 0x20, 0.5f, 4, 2, false, true},
            {"huge", true, 100000, 3, 3, 0.0f, 4095, 3, true, false},
        };
        for (const Case& c : cases)
        {
            ParticleSystem* system = MakeSystem("S");
            UVModule& uv = system->GetModules().uv;
            uv.enabled = c.enabled;
            uv.tilesX = c.tilesX;
            uv.tilesY = c.tilesY;
            uv.uvChannelMask = c.mask;
            uv.flipU = c.flipU;
            AddParticle(*system, Vector3f(0, 0, -5), Vector3f(0, 0, 0), 1.0f);
            ParticleSystemRenderer* renderer = system->GetRenderer();
            ASSERT_NE(nullptr, renderer);
            UpdateVertexFormat(*renderer);
            ParticleCameraInfo camera{Matrix4x4f::identity, Vector3f(0, 0, 0), false, 1.0f, 2.0f};
            ParticleGeometryJob job;
            // The setup calls below fill the job in stages, so it starts from zero and no flag bit
            // is left over from the stack.
            memset(&job, 0, sizeof(job));
            job.particles = &system->GetParticles();
            job.modules = &system->GetModules();
            CopyRenderSettings(job, *renderer);
            SetupGeometryJob(*renderer, *system, camera, job);
            ParticleJobArrays arrays;
            // The frame array is requested only when the module has sheet positions, which is why
            // its pointer is tested for null further down.
            ASSERT_TRUE(AllocateJobArrays(1, uv.HasSheetPositions(), false, false, arrays));
            ComputeParticleJobConstants(job, arrays);
            EXPECT_EQ(c.expectX, job.flags & kParticleFlagTilesXMask) << c.what;
            // The horizontal tile count sits in the lowest bits and needs no shift. The vertical
            // count and the mask are shifted down before they are compared.
            EXPECT_EQ(c.expectY, (job.flags & kParticleFlagTilesYMask) >> kParticleFlagTilesYShift) << c.what;
            // Only the five low bits of the mask are kept: -1 gives 0x1F and 0x20 gives 0. This
            // holds for the disabled case too.
            EXPECT_EQ((uint32_t)c.mask & 0x1Fu, (job.flags & kParticleFlagUVMask) >> kParticleFlagUVMaskShift) << c.what;
            EXPECT_EQ(c.expectFrames, (job.flags & kParticleFlagHasFrameArray) != 0) << c.what;
            EXPECT_EQ(c.expectFlip, (job.flags & kParticleFlagRandomFlip) != 0) << c.what;
            // The frame count is the product of the packed tiles, 4 x 2 = 8. For the huge case it
            // is 4095 x 3 = 12285, not the stored 100000 x 3.
            EXPECT_EQ((float)c.expectX * (float)c.expectY, job.frameCount) << c.what;
            if (arrays.frame != nullptr)
            {
                EXPECT_EQ(0.0f, arrays.frame[0]) << c.what << ": a newborn shows frame 0";
            }
            // The arrays are released by hand for each case. The checks after the allocation are
            // non-fatal, so a failed one does not leave the loop before this line.
            FreeJobArrays(arrays);
        }
    }

    // [SECTION] Animated properties
    TEST_F(ParticleUVModuleTest, ThreePropertiesWithoutClamps)
    {
        ParticleSystemPropertyBinding owned;
        ParticleSystemPropertyBinding* binding = &owned;
        ParticleSystem* system = MakeSystem("S");
        // The names are listed in the order of their property indices, since the loop compares its
        // counter with the index of the entry found.
        const char* names[] = {"UVModule.enabled", "UVModule.frameOverTime.scalar", "UVModule.startFrame.scalar"};
        for (int i = 0; i < 3; ++i)
        {
            const ParticlePropertyEntry* entry = binding->Find(ParticlePropertyHash(names[i]));
            // This is fatal on failure because the entry is dereferenced right below.
            ASSERT_NE(nullptr, entry) << names[i];
            EXPECT_EQ(i, entry->index) << names[i];
            // The same 2.5 is written to every property. The switch turns any such value into true
            // and reads back as 1, while the scalars return it unchanged.
            entry->bindings->SetFloatValue(*system, entry->index, 2.5f);
            EXPECT_EQ(i == 0 ? 1.0f : 2.5f, entry->bindings->GetFloatValue(*system, entry->index)) << names[i];
        }
        EXPECT_TRUE(system->GetModules().uv.enabled);
        // The animated path keeps 2.5, whereas loading a stored scalar above the limit brings it
        // down to 0.9999.
        EXPECT_EQ(2.5f, system->GetModules().uv.frameOverTime.GetScalar());
        EXPECT_TRUE(system->GetModules().uv.frameOverTime.IsOptimized()) << "the form is rebuilt";
        EXPECT_EQ(2.5f, system->GetModules().uv.startFrame.GetScalar());
    }
}
