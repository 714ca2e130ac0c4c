// Single-particle records copied from the buffer: the two lifetimes, and the values standing
// in for arrays the buffer does not keep.

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace particle_record_tests
{
    // Two particles of four at rest with the given age; the rest of the arrays as set up.
    void FillBuffer(ParticleSystemParticles& p)
    {
        // The arrays must hold four entries before the loop writes indices 0 to 3.
        p.Resize(4);
        for (size_t i = 0; i < 4; ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                // Each value names its particle and axis, so a swapped index shows: particle 2 has
                // y = 10 * 2 + 1 = 21.
                p.position[a][i] = (float)(10 * i + a);
                p.velocity[a][i] = 1.0f;
                p.animatedVelocity[a][i] = 2.0f;
            }
            p.rotation[2][i] = 0.5f;
            p.size[0][i] = 1.5f + (float)i;
            p.color[i] = ColorRGBA32(1, 2, 3, 4);
            p.randomSeed[i] = 100u + (uint32_t)i;
            // Age and inverse lifetime together give both record lifetimes: 1 / 0.25 = 4 seconds
            // at the start, of which 75 percent, 3 seconds, remain.
            p.agePercent[i] = 25.0f;
            p.invStartLifetime[i] = 0.25f;
        }
    }

    TEST(ParticleRecords, LifetimesAndStandInValues)
    {
        ParticleSystemParticles p;
        FillBuffer(p);
        p.SetEmitAccumulatorCount(1);
        for (size_t i = 0; i < 4; ++i)
            p.emitAccumulator[0][i] = 0.75f;
        // One record more than is copied; the last one shows whether the copy runs past its count.
        ParticleSystemParticle records[3] = {};
        records[2].rotationalSpeed[0] = 9.0f;
        // Two records starting at particle 1, so records[k] holds particle k + 1.
        ParticleSystemParticles::CopyToRecords(p, records, 2, 1);
        for (int k = 0; k < 2; ++k)
        {
            const ParticleSystemParticle& r = records[k];
            SCOPED_TRACE(k);
            EXPECT_EQ(3.0f, r.remainingLifetime);
            EXPECT_EQ(4.0f, r.startLifetime);
            EXPECT_EQ((float)(10 * (k + 1)), r.position[0]);
            EXPECT_EQ(2.0f, r.animatedVelocity[1]);
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(p.size[0][k + 1], r.size[a]) << "three equal sizes without 3D size";
            EXPECT_EQ(0.0f, r.rotation[0]);
            EXPECT_EQ(0.5f, r.rotation[2]);
            EXPECT_EQ(0.0f, r.emitterVelocity[0]);
            // The buffer was given no rotation axis, so the record gets the y axis in its place.
            EXPECT_EQ(1.0f, r.axisOfRotation[1]);
            EXPECT_EQ(0.75f, r.emitAccumulator[0]);
            EXPECT_EQ(0.0f, r.emitAccumulator[1]) << "the buffer keeps one accumulator";
            EXPECT_EQ(101u + (uint32_t)k, r.randomSeed);
            EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).AsUInt32(), r.color.AsUInt32());
        }
        EXPECT_EQ(9.0f, records[2].rotationalSpeed[0]) << "only count records are written";
        EXPECT_EQ(0u, records[2].randomSeed);

        ParticleSystemParticle untouched = {};
        // A negative count must copy nothing and leave the record as it was.
        ParticleSystemParticles::CopyToRecords(p, &untouched, -1, 0);
        EXPECT_EQ(0u, untouched.randomSeed);
    }

    TEST(ParticleRecords, PerAxisArraysAreCopiedWhenKept)
    {
        ParticleSystemParticles p;
        FillBuffer(p);
        p.Enable3DSize();
        p.Enable3DRotation();
        p.EnableRotationalSpeed();
        // The extra axes can be written only after the calls above have made room for them.
        p.size[2][0] = 7.0f;
        p.rotation[0][0] = 0.25f;
        p.rotationalSpeed[1][0] = 3.0f;
        ParticleSystemParticle r = {};
        ParticleSystemParticles::CopyToRecords(p, &r, 1, 0);
        // The test never writes size[1]; turning on 3D size is expected to carry the single size,
        // 1.5 for particle 0, over to it.
        EXPECT_EQ(1.5f, r.size[1]);
        EXPECT_EQ(7.0f, r.size[2]);
        EXPECT_EQ(0.25f, r.rotation[0]);
        EXPECT_EQ(3.0f, r.rotationalSpeed[1]);
    }
}
