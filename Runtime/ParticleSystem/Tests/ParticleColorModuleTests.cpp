// The colour modules over a small buffer: colour over lifetime on a black-to-white gradient,
// colour by speed through its range, the two 8-bit multiplies, a random pick between two
// gradients, the loaded range and the animated properties.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"

namespace particle_color_module_tests
{
    using particletest::ParticleFixture;

    // Both alpha keys are 1, so only RGB changes with t and a white particle's alpha stays at 255.
    // The grey level is t itself: t 0.5 gives 0.5 in each channel.
    void BlackToWhite(Gradient& gradient)
    {
        const GradientColorKey colors[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
        const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
        gradient.SetColorKeys(colors, 2);
        gradient.SetAlphaKeys(alphas, 2);
    }

    // White particles at rest with the given ages (or speeds along x).
    void Particles(ParticleSystemParticles& p, std::initializer_list<float> ages, std::initializer_list<float> speeds = {})
    {
        // The length of ages fixes the particle count. The list of speeds may be shorter, leaving
        // the rest at rest, but must not be longer, because the last loop writes without resizing.
        p.Resize(ages.size());
        size_t i = 0;
        for (float age : ages)
        {
            p.agePercent[i] = age;
            p.color[i] = ColorRGBA32(255, 255, 255, 255);
            p.randomSeed[i] = 17u * (uint32_t)i;
            // Both velocity arrays are cleared on all three axes, so a particle's speed comes only
            // from the x value written below.
            for (int a = 0; a < 3; ++a)
                p.velocity[a][i] = p.animatedVelocity[a][i] = 0.0f;
            ++i;
        }
        i = 0;
        for (float speed : speeds)
            p.velocity[0][i++] = speed;
    }

    std::vector<ColorRGBA32> CopyColors(const ParticleSystemParticles& p)
    {
        return std::vector<ColorRGBA32>(p.color.begin(), p.color.end());
    }

    TEST(ParticleColorModules, OverLifetimeFollowsTheAge)
    {
        ColorModule module;
        EXPECT_FALSE(module.enabled);
        // Filling the gradient does not enable the module, yet Apply below still changes the
        // colours: it does not look at enabled, so that check belongs to the caller.
        BlackToWhite(module.gradient.GetMaxGradient());
        ParticleSystemParticles p;
        Particles(p, {0.0f, 50.0f, 100.0f});
        std::vector<ColorRGBA32> colors = CopyColors(p);
        module.Apply(p, colors.data());
        EXPECT_EQ(ColorRGBA32(0, 0, 0, 255).AsUInt32(), colors[0].AsUInt32());
        EXPECT_EQ(ColorRGBA32(127, 127, 127, 255).AsUInt32(), colors[1].AsUInt32());
        // The batch path ends one step below full white, and 127.5 comes out as 127 at half age.
        // Exact comparison makes any change in that integer arithmetic show up.
        EXPECT_EQ(ColorRGBA32(254, 254, 254, 255).AsUInt32(), colors[2].AsUInt32());

        // An untouched module must be an exact identity, without the one-step loss seen above,
        // even for small channels and zero alpha. The three colours match the three particles
        // still in p.
        ColorModule white;
        std::vector<ColorRGBA32> kept = {ColorRGBA32(1, 2, 200, 255), ColorRGBA32(9, 8, 7, 6), ColorRGBA32(0, 0, 0, 0)};
        std::vector<ColorRGBA32> before = kept;
        white.Apply(p, kept.data());
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(before[i].AsUInt32(), kept[i].AsUInt32()) << "the white default keeps the colours";
    }

    TEST(ParticleColorModules, BySpeedMapsTheRange)
    {
        ColorBySpeedModule module;
        BlackToWhite(module.gradient.GetMaxGradient());
        // With this range t is (speed - 2) / 2, limited to 0..1: speed 0 gives -1 and becomes 0, 3
        // gives 0.5, and 10 gives 4 and becomes 1.
        module.range = Vector2f(2.0f, 4.0f);
        ParticleSystemParticles p;
        Particles(p, {0.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 10.0f});
        std::vector<ColorRGBA32> colors = CopyColors(p);
        module.Apply(p, colors.data());
        EXPECT_EQ(0, colors[0].r) << "at rest: t 0";
        EXPECT_EQ(127, colors[1].r) << "speed 3: t 0.5";
        EXPECT_EQ(254, colors[2].r) << "speed 10: t 1";

        ParticleSystemParticle record = {};
        record.velocity[0] = 3.0f;
        ColorRGBA32 c(255, 255, 255, 255);
        // The call inside this check also tints c, so it has to run before the next check reads c.
        // The batch path gave 127 for the same speed.
        EXPECT_EQ(128, module.ApplyToParticle(record, c).r) << "the general evaluation rounds 127.5 up";
        EXPECT_EQ(128, c.r) << "(255 * 129) >> 8";
    }

    TEST(ParticleColorModules, EqualRangeEndsGiveNoNaN)
    {
        ColorBySpeedModule module;
        BlackToWhite(module.gradient.GetMaxGradient());
        // A zero-width range makes the scale infinite. Speed 0 sits exactly on both ends, which is
        // the case that yields NaN; a speed of 1 would give infinity, which an ordinary clamp can
        // handle.
        module.range = Vector2f(0.0f, 0.0f);
        ParticleSystemParticles p;
        Particles(p, {0.0f}, {0.0f});
        std::vector<ColorRGBA32> colors = CopyColors(p);
        module.Apply(p, colors.data());
        EXPECT_EQ(0, colors[0].r) << "0 * inf is taken as t 0";
    }

    TEST(ParticleColorModules, TheTwoMultipliesRoundDifferently)
    {
        ColorModule module;
        module.gradient.Reset(kMinMaxGradientColor);
        // Red becomes byte 128, where the two multiplies disagree on a channel of 1: 1 * 128 / 255
        // is about 0.502 and rounds to 1.
        module.gradient.SetColor(ColorRGBAf(128.0f / 255.0f, 1.0f, 0.0f, 1.0f));
        ParticleSystemParticles p;
        Particles(p, {0.0f});
        std::vector<ColorRGBA32> colors = {ColorRGBA32(1, 77, 77, 77)};
        module.Apply(p, colors.data());
        EXPECT_EQ(1, colors[0].r) << "rounded";
        EXPECT_EQ(77, colors[0].g) << "255 keeps the channel";
        EXPECT_EQ(0, colors[0].b);

        ParticleSystemParticle record = {};
        record.startLifetime = 1.0f;
        // Remaining lifetime equal to the start lifetime means age 0, as for the buffered
        // particle, so only the arithmetic differs between the two halves.
        record.remainingLifetime = 1.0f;
        ColorRGBA32 single(1, 77, 77, 77);
        module.ApplyToParticle(record, single);
        EXPECT_EQ(0, single.r) << "(1 * 129) >> 8";
        // Adding one to the factor makes 255 neutral: (77 * 256) >> 8 is 77.
        EXPECT_EQ(77, single.g);
    }

    TEST(ParticleColorModules, RandomBetweenGradientsAtZeroIsTheMinimum)
    {
        ColorModule module;
        module.gradient.Reset(kMinMaxGradientTwoGradients);
        BlackToWhite(module.gradient.GetMinGradient());
        // Red at both ends makes a leak from the maximum visible at any age: it would raise red
        // above 127 and lower green and blue.
        const GradientColorKey red[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 0, 0, 1), 1.0f}};
        module.gradient.GetMaxGradient().SetColorKeys(red, 2);
        ParticleSystemParticles p;
        Particles(p, {50.0f});
        // A seed whose colour draw is 0.
        uint32_t seed = 0;
        // A product below 1 truncates to a byte weight of 0. The seed offset must be the one the
        // module draws with, and searching avoids tying the test to one hard-coded seed.
        while (Random01FromSeed(seed + kParticleRandomColorOverLifetime) * 255.0f >= 1.0f)
            ++seed;
        p.randomSeed[0] = seed;
        std::vector<ColorRGBA32> colors = CopyColors(p);
        module.Apply(p, colors.data());
        EXPECT_EQ(ColorRGBA32(127, 127, 127, 255).AsUInt32(), colors[0].AsUInt32()) << "exactly the min gradient";
    }

    TEST_F(ParticleFixture, ColourPropertiesAndTheLoadedRange)
    {
        ParticleSystem* system = MakeSystem("Tinted");
        ColorBySpeedModulePropertyBindings bindings;
        // These indices follow the order of the module's bindings, so they have to change together
        // with it.
        enum { kEnabled = 0, kMaxGreen = 6, kRangeX = 9, kRangeY = 10 };
        bindings.SetFloatValue(*system, kEnabled, 1.0f);
        bindings.SetFloatValue(*system, kMaxGreen, 0.25f);
        bindings.SetFloatValue(*system, kRangeX, 5.0f);
        bindings.SetFloatValue(*system, kRangeY, 5.0f);
        // The reference views the live module, so the later checks see what CheckConsistency
        // changes.
        const ColorBySpeedModule& m = system->GetModules().colorBySpeed;
        EXPECT_TRUE(m.enabled);
        EXPECT_EQ(0.25f, m.gradient.maxColor.g);
        EXPECT_EQ(5.0f, m.range.x) << "no clamp when animated";
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 11));

        system->GetModules().colorBySpeed.CheckConsistency();
        // Equal ends are separated by lowering x by 0.001 and leaving y alone, so the range keeps
        // a nonzero width. 4.999 has no exact float form, hence the tolerant comparison.
        EXPECT_FLOAT_EQ(4.999f, m.range.x);
        EXPECT_EQ(5.0f, m.range.y);
    }
}
