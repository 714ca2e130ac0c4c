// The force module over a small buffer: defaults, a constant force per step, the space
// conversion, per-particle and per-step random forces and their repeatability, the draw
// count, the closed form, the bounds box, the reset, the animated properties and the stored
// form.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include <string.h>

#include "Runtime/ParticleSystem/Modules/ForceModule.h"

namespace particle_force_module_tests
{
    using namespace particletest;

    // Tests the module alone: particles are filled in directly, and the module's Update or its
    // closed form is called on them without a full simulation around it.
    class ForceModuleTest : public ParticleFixture
    {
    protected:
        // The age is a percentage of the lifetime: 50 with a lifetime of 4 means two seconds since
        // birth.
        ParticleSystem* Make(size_t n, float age = 0.0f, float lifetime = 2.0f)
        {
            ParticleSystem* system = MakeSystem("Pushed");
            FillMotionParticles(*system, n, age, lifetime);
            return system;
        }
        ForceModule& Module(ParticleSystem& system) { return system.GetModules().force; }
        void Step(ParticleSystem& system, float dt = 0.02f)
        {
            // The pass, with its time step and particle range, is built by the helper; the lambda
            // just hands it to the module under test.
            RunMotionPass(system, dt, [&](const ParticleModulePass& pass) { Module(system).Update(pass); });
        }
        std::vector<float> VelocitiesX(ParticleSystem& system)
        {
            const ParticleFloatArray& v = system.GetParticles().velocity[0];
            // A copy, so that later steps cannot change the values a test wants to compare with.
            return std::vector<float>(v.begin(), v.end());
        }
    };

    TEST_F(ForceModuleTest, DefaultsChangeNothing)
    {
        // Age 20 of a 2 second lifetime is 0.4 s, so the closed form has real time to integrate
        // and its zero result is not due to a newborn particle.
        ParticleSystem* system = Make(5, 20.0f);
        Step(*system);
        ParticleSystemUpdateData data(*system);
        Module(*system).UpdateProcedural(data, system->GetParticles(), 0, 5);
        for (size_t i = 0; i < 5; ++i)
        {
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), i), 0.0f, "velocity");
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), PositionOf(*system, i), 0.0f, "position");
        }
    }

    TEST_F(ForceModuleTest, AConstantForceAddsItsShareOfEveryStep)
    {
        ParticleSystem* system = Make(6);
        Module(*system).y.SetConstant(-9.81f);
        for (int step = 1; step <= 3; ++step)
        {
            Step(*system);
            // One step adds -9.81 x 0.02 = -0.1962, so the third step must end near -0.5886.
            for (size_t i = 0; i < 6; ++i)
                EXPECT_NEAR(-0.1962f * step, system->GetParticles().velocity[1][i], 1e-5f) << step;
        }
        EXPECT_EQ(0.0f, system->GetParticles().animatedVelocity[1][0]) << "the particle's own velocity changes";
    }

    TEST_F(ForceModuleTest, ALocalForceInWorldSimulationTurnsWithTheSystem)
    {
        ParticleSystem* system = Make(1);
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        // A quarter turn about z carries the system's local +x to world +y. The force is left in
        // local space, so the module has to convert it before adding it to a world velocity.
        TurnQuarterAboutZ(*system);
        Module(*system).x.SetConstant(1.0f);
        Step(*system, 1.0f);
        ExpectVectorNear(Vector3f(0.0f, 1.0f, 0.0f), VelocityOf(system->GetParticles(), 0), 1e-6f, "along world +y");
    }

    TEST_F(ForceModuleTest, RandomForcesPerParticleStayAndPerStepRepeatForTheSameSeed)
    {
        ParticleSystem* system = Make(16);
        ForceModule& m = Module(*system);
        m.x.SetTwoConstants(0.0f, 10.0f);
        // With a step of one second the velocity gained equals the force, so the random forces can
        // be read straight from the velocities.
        Step(*system, 1.0f);
        const std::vector<float> first = VelocitiesX(*system);
        Step(*system, 1.0f);
        const std::vector<float> second = VelocitiesX(*system);
        for (size_t i = 0; i < 16; ++i)
        {
            EXPECT_GE(first[i], 0.0f);
            EXPECT_LE(first[i], 10.0f);
            // The random value belongs to the particle, so the second step adds the same force
            // again and doubles the velocity.
            EXPECT_FLOAT_EQ(2.0f * first[i], second[i]) << "the same force at every step";
        }

        // Per step: the force changes from step to step; a second run from the same seed
        // over the same ranges repeats it.
        std::vector<float> runs[2][2];
        for (int run = 0; run < 2; ++run)
        {
            // Both the velocities and the generator must start afresh in each run; either one left
            // over would make the runs differ.
            FillMotionParticles(*system, 16);
            m.randomizePerFrame = true;
            m.ResetSeed(99u);
            for (int step = 0; step < 2; ++step)
            {
                const std::vector<float> before = VelocitiesX(*system);
                Step(*system, 1.0f);
                std::vector<float> after = VelocitiesX(*system);
                // Removes what the particle had before the step and leaves the force of this step
                // alone, again because the step is one second long.
                for (size_t i = 0; i < after.size(); ++i)
                    after[i] -= before[i];
                runs[run][step] = after;
            }
        }
        EXPECT_EQ(runs[0][0], runs[1][0]);
        EXPECT_EQ(runs[0][1], runs[1][1]);
        EXPECT_NE(runs[0][0], runs[0][1]) << "a new force every step";
        EXPECT_NE(first, runs[0][0]) << "the module's generator, not the particle's seed";
    }

    // Three draws per group of four in every mode, used or not.
    TEST_F(ForceModuleTest, PerStepRandomnessDrawsThreePerGroupInEveryMode)
    {
        // Nine particles fill two groups of four and start a third, and three draws for each group
        // make the nine draws counted below.
        ParticleSystem* system = Make(9);  // three groups
        ForceModule& m = Module(*system);
        m.randomizePerFrame = true;
        // A constant needs no random value, yet the draws must still happen. That keeps the
        // sequence independent of the curve modes: changing one axis to random does not shift the
        // numbers later groups and steps receive.
        m.x.SetConstant(1.0f);
        m.ResetSeed(5u);
        // A copy taken after seeding, which is advanced by hand while the module advances its own.
        RandomGenerator4 expected = m.random;
        float sink[4];
        for (int draw = 0; draw < 9; ++draw)
            expected.GetFloat(sink);
        Step(*system);
        uint32_t next[4], wanted[4];
        // Compares the next output of both generators: one draw too many or too few in the module
        // puts them out of step.
        m.random.Get(next);
        expected.Get(wanted);
        EXPECT_EQ(0, memcmp(next, wanted, sizeof(next)));
    }

    TEST_F(ForceModuleTest, TheClosedFormAddsTheIntegralsSinceBirth)
    {
        ParticleSystem* system = Make(1, 50.0f, 4.0f);
        Module(*system).x.SetConstant(2.0f);
        ParticleSystemUpdateData data(*system);
        Module(*system).UpdateProcedural(data, system->GetParticles(), 0, 1);
        // The same in seconds: two seconds have passed, so the velocity is 2 x 2 = 4, and the
        // distance below is half of 2 x 2 x 2 = 4.
        EXPECT_FLOAT_EQ(4.0f, system->GetParticles().velocity[0][0]) << "4 x 2 x 0.5";
        EXPECT_FLOAT_EQ(4.0f, PositionOf(*system, 0).x) << "16 x 2 x 0.25 / 2";
    }

    TEST_F(ForceModuleTest, TheBoundsHoldTheDoubleIntegralRange)
    {
        ParticleSystem* system = Make(0);
        ForceModule& m = Module(*system);
        m.x.SetConstant(2.0f);
        m.z.SetConstant(-4.0f);
        Vector3f min, max;
        // Over a full lifetime of 3 s a constant force moves a particle by half of force x 9: 9
        // for x and -18 for z. Zero stays inside the box on each axis because a particle starts
        // without displacement.
        m.CalculateProceduralBounds(3.0f, system->GetState().worldToLocal, min, max);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, -18.0f), min, 1e-4f, "min");
        ExpectVectorNear(Vector3f(9.0f, 0.0f, 0.0f), max, 1e-4f, "max");
    }

    TEST_F(ForceModuleTest, ResetKeepsTheSwitchAndThePropertiesServeTheTable)
    {
        ParticleSystem* system = Make(0);
        ForceModule& m = Module(*system);
        m.enabled = true;
        m.x.SetConstant(3.0f);
        m.randomizePerFrame = true;
        m.ResetDefaults();
        // The reset covers the curves and the random flag but leaves the switch as the user set
        // it.
        EXPECT_TRUE(m.enabled);
        EXPECT_EQ(0.0f, m.x.GetScalar());
        EXPECT_FALSE(m.randomizePerFrame);

        ForceModulePropertyBindings bindings;
        ParticlePropertyTable table(kMemDefault);
        bindings.RegisterProperties(table);
        // Six fields are stored but five properties are listed, so a property index cannot be
        // taken from the stored order; the random flag sits at 4.
        ASSERT_EQ(5u, table.size());
        EXPECT_EQ(ParticlePropertyHash("ForceModule.randomizePerFrame"), table[4].hash);
        EXPECT_EQ(::TypeOf<bool>(), table[4].valueType);
        EXPECT_EQ(::TypeOf<float>(), table[3].valueType);
        // Flags travel through the float interface, where 1 turns the flag on.
        bindings.SetFloatValue(*system, 4, 1.0f);
        EXPECT_TRUE(m.randomizePerFrame);
        bindings.SetFloatValue(*system, 2, -9.81f);
        EXPECT_EQ(-9.81f, bindings.GetFloatValue(*system, 2));
        // Index 5 is one past the end and reads as 0.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 5));
    }

    // A stored form with the same type name as the real module but without its last two flags,
    // used to show what a reader does with fields the data does not hold.
    struct ForceWithoutFlags
    {
        bool enabled = false;
        MinMaxCurve x, y, z;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(enabled, "enabled");
            // Pads after the one-byte switch so that the curves start on an aligned offset.
            transfer.Align();
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(z, "z");
        }
        static const char* GetTypeString() { return "ForceModule"; }
    };

    TEST(ParticleForceStoredForm, FieldsRoundTripAndMissingOnesKeepTheirValues)
    {
        ForceModule m;
        EXPECT_EQ((std::vector<std::string>{"enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame"}),
                  StoredFieldNames(m));
        m.enabled = true;
        // The axes use different curve modes, so the round trip covers more than plain constants.
        m.y.SetTwoConstants(-3.0f, 1.0f);
        m.z.Reset(kMinMaxCurveTwoCurves, 2.0f);
        m.randomizePerFrame = true;
        ExpectEveryReaderKeepsTheBytes(m, "force");

        ForceWithoutFlags stored;
        stored.y.SetConstant(-1.0f);
        ForceModule converted;
        // Both flags are set before the conversion: if the reader reset absent fields to false,
        // the checks at the end would notice.
        converted.randomizePerFrame = true;
        converted.inWorldSpace = true;
        ConvertFrom(stored, converted);
        EXPECT_EQ(-1.0f, converted.y.GetScalar());
        EXPECT_TRUE(converted.randomizePerFrame);
        EXPECT_TRUE(converted.inWorldSpace);
    }
}
