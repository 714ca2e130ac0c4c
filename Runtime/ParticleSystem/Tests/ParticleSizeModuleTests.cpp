// The size modules over a small buffer: the default ramp over lifetime, a random factor that
// stays with its particle, size by speed through its range, the loaded range, records and the
// animated properties.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include "Runtime/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"

namespace particle_size_module_tests
{
    using particletest::ParticleFixture;

    // Every particle gets a start size of 2 along x and the given speed along y. Multiplying by an
    // odd number modulo 2^32 never maps two indices to the same value, so the seeds differ from
    // particle to particle.
    void SizedParticles(ParticleSystemParticles& p, size_t n, float age, float speed = 0.0f)
    {
        p.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            p.agePercent[i] = age;
            p.size[0][i] = 2.0f;
            p.randomSeed[i] = 2654435761u * (uint32_t)(i + 1);
            for (int a = 0; a < 3; ++a)
                p.velocity[a][i] = p.animatedVelocity[a][i] = 0.0f;
            p.velocity[1][i] = speed;
        }
    }

    // Working sizes for a module to scale, so that the start sizes in the particles stay as they
    // were. All three axes start from the x sizes. The pointers lead into this object's own
    // vectors, so a copy of the struct would still point at the original's data.
    struct Copies
    {
        std::vector<float> axis[3];
        float* pointers[3];
        explicit Copies(const ParticleSystemParticles& p)
        {
            for (int a = 0; a < 3; ++a)
            {
                axis[a].assign(p.size[0].begin(), p.size[0].end());
                pointers[a] = axis[a].data();
            }
        }
    };

    // At 25 percent of the lifetime the ramp gives a factor of 0.25, and 2 becomes 0.5.
    TEST(ParticleSizeModules, TheDefaultRampScalesByAge)
    {
        SizeModule module;
        EXPECT_FALSE(module.enabled);
        ParticleSystemParticles p;
        SizedParticles(p, 3, 25.0f);
        Copies c(p);
        module.Apply(p, c.pointers);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(0.5f, c.axis[0][i], 1e-4f) << "a quarter of the start size 2";
        EXPECT_EQ(2.0f, c.axis[1][0]) << "no 3D size: x only";
    }

    // The factor lies between -1 and 1 and comes from the particle's seed. Of 400 particles about
    // 200 should be clamped to 0, and the bounds of 150 and 250 leave room for chance. The age
    // then goes from 10 to 80 percent, which must not change any size.
    TEST(ParticleSizeModules, ARandomFactorStaysWithItsParticle)
    {
        SizeModule module;
        module.curve.SetTwoConstants(-1.0f, 1.0f);
        ParticleSystemParticles p;
        SizedParticles(p, 400, 10.0f);
        Copies first(p);
        module.Apply(p, first.pointers);
        int zeros = 0;
        for (float s : first.axis[0])
            zeros += s == 0.0f ? 1 : 0;
        EXPECT_GT(zeros, 150) << "about half draw a negative factor, clamped to 0";
        EXPECT_LT(zeros, 250);
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
            p.agePercent[i] = 80.0f;
        Copies later(p);
        module.Apply(p, later.pointers);
        EXPECT_EQ(first.axis[0], later.axis[0]) << "the same factor every frame";
    }

    // Speed 5 is halfway through the range of 0 to 10, so the size 2 becomes 1. Speed 20 is held
    // at the end of the range and keeps 2; speed 0 gives 0.
    TEST(ParticleSizeModules, BySpeedMapsTheRange)
    {
        SizeBySpeedModule module;
        module.range = Vector2f(0.0f, 10.0f);
        struct Case
        {
            float speed, size;
        };
        for (const Case& k : {Case{5.0f, 1.0f}, Case{20.0f, 2.0f}, Case{0.0f, 0.0f}})
        {
            ParticleSystemParticles p;
            SizedParticles(p, 1, 0.0f, k.speed);
            Copies c(p);
            module.Apply(p, c.pointers);
            EXPECT_NEAR(k.size, c.axis[0][0], 1e-4f) << k.speed;

            ParticleSystemParticle record = {};
            record.velocity[1] = k.speed;
            float size[3] = {2.0f, 2.0f, 2.0f};
            // The same mapping for a single particle record, here with 3D size on, so the z size
            // must be scaled too.
            module.ApplyToParticle(record, true, size);
            EXPECT_NEAR(k.size, size[2], 1e-4f) << k.speed;
        }
    }

    TEST_F(ParticleFixture, SizePropertiesAndTheLoadedRange)
    {
        ParticleSystem* system = MakeSystem("Sized");
        SizeBySpeedModulePropertyBindings bindings;
        enum { kCurveScalar = 1, kRangeX = 4, kRangeY = 5 };
        bindings.SetFloatValue(*system, kCurveScalar, 3.0f);
        bindings.SetFloatValue(*system, kRangeX, 3.0f);
        bindings.SetFloatValue(*system, kRangeY, 2.0f);
        SizeBySpeedModule& m = system->GetModules().sizeBySpeed;
        EXPECT_EQ(3.0f, bindings.GetFloatValue(*system, kCurveScalar));
        EXPECT_EQ(3.0f, m.range.x) << "no clamp when animated";
        // An index that belongs to no property reads as 0.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 6));
        // The animated values left x at 3 and y at 2. The check brings x to just below y, so the
        // range keeps a width above zero.
        m.CheckConsistency();
        EXPECT_FLOAT_EQ(1.999f, m.range.x);
        EXPECT_EQ(2.0f, m.range.y);
    }
}
