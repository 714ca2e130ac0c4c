// The trail module's recording: which particles record, the distance rule, ring doubling,
// retiring by point lifetime, the point limit, the vertex count, a worldSpace change read
// from stored data, the loaded clamps and the 25 animated properties.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <string>
#include <vector>

#include "Runtime/ParticleSystem/Modules/TrailModule.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

namespace particle_trail_module_tests
{
    using particletest::ParticleFixture;

    // Runs the trail module on hand-placed particles, without the particle frame phases. Trails
    // builds the system and turns its trail buffers on, a test moves particles between steps, and
    // Step runs one trail pass that may record or retire points in the per-particle rings. The
    // module keeps its own clock, which advances by the step and is stamped into a point's w. The
    // remaining tests use the ring buffer alone, load a stored system over a live one, and check
    // the order of the animated properties.
    class ParticleTrailModuleTest : public ParticleFixture
    {
    protected:
        // Places the particles one unit apart on x and changes no trail setting but enabled. Tests
        // therefore rely on the default ratio and the default minimum distance of 0.2 unless they
        // set their own.
        ParticleSystem* Trails(int particles, float lifetime = 1.0f)
        {
            ParticleSystem* system = MakeSystem("S");
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            TrailModule& trail = system->GetModules().trail;
            trail.enabled = true;
            for (int i = 0; i < particles; ++i)
                AddParticle(*system, Vector3f((float)i, 0, 0), Vector3f(0, 0, 0), lifetime);
            system->GetParticles().EnableTrails();
            return system;
        }

        // One step of dt over every particle.
        void Step(ParticleSystem& system, float dt = 0.1f)
        {
            // PrepareModules is not called: the pass works straight on the particle arrays, and
            // particle ages stay where the test put them.
            ParticleSystemUpdateData data(system);
            const float lanes[4] = {dt, dt, dt, dt};
            ParticleSystemParticles& p = system.GetParticles();
            const ParticleModulePass pass{data, p, 0, p.GetParticleCount(), lanes};
            system.GetModules().trail.Update(pass);
        }

        // The number of points the particle's ring holds now, not its capacity, which is
        // pointsPerParticle.
        static size_t Points(ParticleSystem& system, size_t i) { return system.GetParticles().trails.count[i]; }
        static void Move(ParticleSystem& system, size_t i, float dx)
        {
            system.GetParticles().position[0][i] += dx;
        }
    };

    TEST_F(ParticleTrailModuleTest, RatioZeroRecordsNothingAndOneEveryParticle)
    {
        for (float ratio : {0.0f, 1.0f})
        {
            // Nine particles are two groups of four and one left over, so the tail of the range is
            // covered too. At ratios 0 and 1 the outcome must not depend on the particles' seeds.
            ParticleSystem* system = Trails(9);
            system->GetModules().trail.ratio = ratio;
            Step(*system);
            for (size_t i = 0; i < 9; ++i)
                EXPECT_EQ(ratio == 0.0f ? 0u : 1u, Points(*system, i)) << "ratio " << ratio << " particle " << i;
        }
    }

    TEST_F(ParticleTrailModuleTest, APointOnlyPastTheMinimumDistance)
    {
        // Point lifetime is a share of the particle's lifetime, so 100 s keeps points from
        // retiring during these few short steps.
        ParticleSystem* system = Trails(1, 100.0f);
        Step(*system);
        Step(*system);
        EXPECT_EQ(1u, Points(*system, 0)) << "standing still: one point";
        Move(*system, 0, 0.15f);
        Step(*system);
        EXPECT_EQ(1u, Points(*system, 0)) << "0.15 is not past 0.2";
        // Distance is measured from the last recorded point, not from the last step: 0.15 + 0.1 =
        // 0.25, which is past 0.2 although neither move was.
        Move(*system, 0, 0.1f);
        Step(*system);
        EXPECT_EQ(2u, Points(*system, 0));

        // The comparison is strict, so a minimum of 0 still rejects a particle that has not moved
        // and accepts the 0.0001 move below.
        system->GetModules().trail.minVertexDistance = 0.0f;
        Step(*system);
        EXPECT_EQ(2u, Points(*system, 0)) << "distance 0: still not moved";
        Move(*system, 0, 1e-4f);
        Step(*system);
        EXPECT_EQ(3u, Points(*system, 0)) << "moved at all";
    }

    TEST_F(ParticleTrailModuleTest, AFullRingDoublesEveryRingInOrder)
    {
        ParticleSystem* system = Trails(3, 100.0f);
        system->GetModules().trail.minVertexDistance = 0.0f;
        // Five points do not fit in a ring of four, so the fifth step forces the growth to 8 that
        // is checked below.
        for (int step = 0; step < 5; ++step)
        {
            for (size_t i = 0; i < 3; ++i)
                Move(*system, i, 1.0f);
            Step(*system);
        }
        const ParticleTrailBuffer& trails = system->GetParticles().trails;
        EXPECT_EQ(8u, trails.pointsPerParticle);
        for (size_t i = 0; i < 3; ++i)
        {
            ASSERT_EQ(5u, trails.count[i]);
            // Growth must keep the oldest point at index 0. The move comes before the step, so
            // particle 2 starts at x = 3 and its points read 3, 4, 5, 6, 7.
            for (size_t k = 0; k < 5; ++k)
                EXPECT_EQ((float)i + 1.0f + (float)k, trails.Point(i, k).x) << "particle " << i << " point " << k;
        }
    }

    TEST_F(ParticleTrailModuleTest, PointsRetireAtTheFirstStepPastTheirLifetime)
    {
        // Lifetime 0.5 of a 1-second particle: points live 0.5 s.
        ParticleSystem* system = Trails(1, 1.0f);
        // The steps of 0.25 and 0.125 are exact in binary, so the clock lands on 0.75 without
        // rounding and the boundary of the lifetime test can be checked with plain equality.
        TrailModule& trail = system->GetModules().trail;
        trail.lifetime.SetConstant(0.5f);
        Step(*system, 0.25f);  // a point at T = 0.25
        ASSERT_EQ(1u, Points(*system, 0));
        Step(*system, 0.25f);  // 0.5
        Step(*system, 0.25f);  // 0.75: T + 0.5 reached, not exceeded
        const ParticleTrailBuffer& trails = system->GetParticles().trails;
        ASSERT_EQ(1u, Points(*system, 0));
        EXPECT_EQ(0.25f, trails.Point(0, 0).w);
        Step(*system, 0.125f);  // 0.875
        // The count is 1 before and after, because one point leaves and another arrives in the
        // same step; the time in w tells them apart.
        ASSERT_EQ(1u, Points(*system, 0));
        EXPECT_EQ(0.875f, trails.Point(0, 0).w) << "retired past T + 0.5; the empty trail records the particle again";
        EXPECT_FLOAT_EQ(0.875f, trail.GetTime());
    }

    TEST_F(ParticleTrailModuleTest, TheVertexCountAndTheDeadKeepNoNewPoints)
    {
        ParticleSystem* system = Trails(3, 100.0f);
        system->GetModules().trail.minVertexDistance = 0.0f;
        Step(*system);
        Move(*system, 1, 1.0f);
        Step(*system);
        // An age above 100 percent marks the particle dead. It is then moved a full unit, so
        // distance alone would have earned it a point.
        system->GetParticles().agePercent[2] = 100.5f;
        Move(*system, 2, 1.0f);
        Step(*system);
        EXPECT_EQ(1u, Points(*system, 2)) << "a dead particle records nothing";
        // A trail takes two vertices per point plus four. With 1, 2 and 1 points that is 6 + 8 + 6
        // = 20, and the dead particle's remaining trail is still counted.
        EXPECT_EQ((2u * 1 + 4) + (2u * 2 + 4) + (2u * 1 + 4), system->GetModules().trail.CountVertices(system->GetParticles()));
    }

    TEST(ParticleTrailBufferLimit, AResizePastThePointLimitChangesNothing)
    {
        ParticleTrailBuffer trails;
        ASSERT_TRUE(trails.Resize(2, 4));
        // A recorded point lets the test see that the refused resizes keep the contents as well as
        // the sizes.
        trails.PushPoint(0, ParticleTrailPoint{1, 2, 3, 4});
        // One slot more than fits: (kMaxPoints / 4 + 1) * 4 is above kMaxPoints.
        EXPECT_FALSE(trails.Resize(ParticleTrailBuffer::kMaxPoints / 4 + 1, 4));
        // With a 64-bit size_t the point count, 2 * 2^62 = 2^63, still fits, but multiplied by a
        // point's size in bytes it would wrap. The limit has to be applied before any byte size is
        // formed.
        EXPECT_FALSE(trails.Resize(2, (size_t)1 << 62)) << "no overflow into a small block";
        // Here the product of slots and points already exceeds size_t, so comparing that product
        // with the limit would not be enough.
        EXPECT_FALSE(trails.Resize(SIZE_MAX / 2, 8));
        EXPECT_EQ(2u, trails.slotCount);
        EXPECT_EQ(4u, trails.pointsPerParticle);
        EXPECT_EQ(1.0f, trails.Point(0, 0).x);
        // A full ring that may not grow drops its oldest point for the new one.
        for (int k = 0; k < 5; ++k)
            trails.PushPoint(1, ParticleTrailPoint{(float)k, 0, 0, 0});
        // Five pushes into four places drop x = 0 and leave 1, 2, 3, 4, so index 0 now reads 1.
        EXPECT_EQ(4u, trails.count[1]);
        EXPECT_EQ(1.0f, trails.Point(1, 0).x);
    }

    // [SECTION] Stored form and properties
    TEST_F(ParticleTrailModuleTest, LoadedClampsAndAWorldSpaceChangeClearsTheTrails)
    {
        ParticleSystem* source = MakeSystem("Source");
        TrailModule& m = source->GetModules().trail;
        // Values outside the ranges that loading enforces: lifetime 2 becomes 1, distance -1
        // becomes 0, ratio 3 becomes 1 and width -1 becomes 0.
        m.lifetime.SetConstant(2.0f);
        m.minVertexDistance = -1.0f;
        m.ratio = 3.0f;
        m.widthOverTrail.SetConstant(-1.0f);
        m.worldSpace = true;
        m.textureMode = 9;  // kept, drawn as 0
        ParticleSystem* loaded = Trails(1, 100.0f);
        Step(*loaded);
        // A point has to exist before the load, otherwise the empty trail at the end would prove
        // nothing.
        ASSERT_EQ(1u, Points(*loaded, 0));
        ASSERT_TRUE(serializetest::ReadObject(*loaded, serializetest::WriteObject(*source)));
        const TrailModule& r = loaded->GetModules().trail;
        EXPECT_EQ(1.0f, r.lifetime.GetScalar());
        EXPECT_EQ(0.0f, r.minVertexDistance);
        EXPECT_EQ(1.0f, r.ratio);
        EXPECT_EQ(0.0f, r.widthOverTrail.GetScalar());
        EXPECT_EQ(9, r.textureMode);
        EXPECT_EQ(TrailModule::kTrailTextureStretch, r.GetDrawnTextureMode());
        // The load also brought the source's enabled flag, which this test never set, so the
        // module is switched on again for the next step.
        loaded->GetModules().trail.enabled = true;
        // Ratio 0 stops the step from recording a new point, so a count other than 0 could only
        // come from an old trail that was kept.
        loaded->GetModules().trail.ratio = 0.0f;
        Step(*loaded);
        EXPECT_EQ(0u, Points(*loaded, 0)) << "worldSpace changed: every trail cleared";

        const std::vector<std::string> names = particletest::StoredFieldNames(m);
        EXPECT_EQ((std::vector<std::string>{"enabled", "ratio", "lifetime", "minVertexDistance", "textureMode", "worldSpace",
                                            "dieWithParticles", "sizeAffectsWidth", "sizeAffectsLifetime",
                                            "inheritParticleColor", "colorOverLifetime", "widthOverTrail", "colorOverTrail"}),
                  names);
    }

    TEST_F(ParticleTrailModuleTest, TwentyFivePropertiesInOrder)
    {
        // The position in this list is the expected binding index: 0 to 7 for these eight, 8 to 15
        // for the first gradient, 16 for the width and 17 to 24 for the second gradient.
        std::vector<std::string> names = {"TrailModule.enabled",          "TrailModule.ratio",
                                          "TrailModule.lifetime.scalar",  "TrailModule.minVertexDistance",
                                          "TrailModule.dieWithParticles", "TrailModule.sizeAffectsWidth",
                                          "TrailModule.sizeAffectsLifetime", "TrailModule.inheritParticleColor"};
        const auto colours = [&names](const char* gradient) {
            for (const char* which : {"minColor", "maxColor"})
                for (const char* channel : {"r", "g", "b", "a"})
                    names.push_back(std::string("TrailModule.") + gradient + "." + which + "." + channel);
        };
        colours("colorOverLifetime");
        names.push_back("TrailModule.widthOverTrail.scalar");
        colours("colorOverTrail");
        ASSERT_EQ(25u, names.size());
        ParticleSystemPropertyBinding binding;
        ParticleSystem* system = MakeSystem("S");
        for (int i = 0; i < 25; ++i)
        {
            const ParticlePropertyEntry* entry = binding.Find(ParticlePropertyHash(names[i].c_str()));
            ASSERT_NE(nullptr, entry) << names[i];
            EXPECT_EQ(i, entry->index) << names[i];
            // A different value for each index makes a binding that writes to the wrong field show
            // up in the field checks after the loop.
            entry->bindings->SetFloatValue(*system, i, 5.0f + i);
            // Indices 0 and 4 to 7 are bools, so a nonzero value reads back as 1; the others
            // return the number unchanged.
            const bool flag = i == 0 || (i >= 4 && i <= 7);
            EXPECT_EQ(flag ? 1.0f : 5.0f + i, entry->bindings->GetFloatValue(*system, i)) << names[i];
        }
        const TrailModule& m = system->GetModules().trail;
        // Index 1 received 5 + 1 = 6. Animation writes the raw value, whereas loading would have
        // limited it to 1.
        EXPECT_EQ(6.0f, m.ratio) << "no clamp";
        EXPECT_EQ(7.0f, m.lifetime.GetScalar());
        // Fields are checked directly, at 5 plus their index: 8 gives 13 for the first gradient's
        // first channel, 16 gives 21 for the width and 24 gives 29 for the last channel.
        EXPECT_EQ(13.0f, m.colorOverLifetime.minColor.r);
        EXPECT_EQ(21.0f, m.widthOverTrail.GetScalar());
        EXPECT_EQ(29.0f, m.colorOverTrail.maxColor.a);
    }
}
