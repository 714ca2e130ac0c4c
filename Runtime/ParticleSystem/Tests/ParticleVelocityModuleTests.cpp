// The velocity module over a small buffer: defaults, per-particle random speeds that stay,
// each axis by its own mode, the space conversion table, the closed-form pass, the bounds
// box, the animated properties and the stored form.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include "Runtime/ParticleSystem/Modules/VelocityModule.h"

namespace particle_velocity_module_tests
{
    using namespace particletest;

    // Make fills a system with particles, Step runs the regular update for 0.02 s, and Procedural
    // runs the closed-form pass over the whole buffer. Both passes add to the animated velocity
    // and do not replace it, so a test that runs them in turn sees the sum.
    class VelocityModuleTest : public ParticleFixture
    {
    protected:
        ParticleSystem* Make(size_t n, float age = 0.0f, float lifetime = 2.0f)
        {
            ParticleSystem* system = MakeSystem("Velocity");
            FillMotionParticles(*system, n, age, lifetime);
            return system;
        }
        VelocityModule& Module(ParticleSystem& system) { return system.GetModules().velocity; }
        void Step(ParticleSystem& system)
        {
            RunMotionPass(system, 0.02f, [&](const ParticleModulePass& pass) { Module(system).Update(pass); });
        }
        void Procedural(ParticleSystem& system)
        {
            // The update data is built from the system on each call, so a turn or a changed
            // setting has to be in place before it.
            ParticleSystemUpdateData data(system);
            Module(system).UpdateProcedural(data, system.GetParticles(), 0, system.GetParticleCount());
        }
    };

    TEST_F(VelocityModuleTest, DefaultsAddNothing)
    {
        ParticleSystem* system = Make(5, 40.0f);
        Step(*system);
        // Both passes run before the checks, so one comparison with zero covers them together. The
        // tolerance is 0, so the result has to be exact.
        Procedural(*system);
        ParticleSystemParticles& p = system->GetParticles();
        for (size_t i = 0; i < 5; ++i)
        {
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), AnimatedOf(p, i), 0.0f, "animated");
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), PositionOf(*system, i), 0.0f, "position");
        }
        Vector3f min, max;
        Module(*system).CalculateProceduralBounds(5.0f, system->GetState().worldToLocal, min, max);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), min, 0.0f, "bounds min");
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), max, 0.0f, "bounds max");
    }

    TEST_F(VelocityModuleTest, ARandomSpeedBetweenConstantsStaysWithItsParticle)
    {
        ParticleSystem* system = Make(64, 10.0f);
        Module(*system).x.SetTwoConstants(2.0f, 4.0f);
        Step(*system);
        ParticleSystemParticles& p = system->GetParticles();
        // This is a copy because the loop below overwrites the buffer.
        std::vector<float> first(p.animatedVelocity[0].begin(), p.animatedVelocity[0].end());
        // The starting values lie outside the range 2 to 4 on the opposite sides, so the first
        // particle replaces both.
        float lo = 10.0f, hi = 0.0f;
        for (size_t i = 0; i < 64; ++i)
        {
            EXPECT_EQ(0.0f, p.animatedVelocity[1][i]);
            lo = fminf(lo, first[i]);
            hi = fmaxf(hi, first[i]);
        }
        EXPECT_GE(lo, 2.0f);
        EXPECT_LE(hi, 4.0f);
        // The possible spread is 2. Asking for more than 1 over 64 particles rules out one shared
        // draw without depending on the exact numbers.
        EXPECT_GT(hi - lo, 1.0f) << "the particles draw different speeds";
        for (int step = 0; step < 3; ++step)
        {
            for (size_t i = 0; i < 64; ++i)
            {
                // The module adds its speed, so the last step's result is cleared first. Otherwise
                // the second step would show twice the speed.
                p.animatedVelocity[0][i] = 0.0f;
                // The ages go from 10 to 30, 50 and 70 percent. The draw may depend on the
                // particle alone, so the speeds have to be exactly equal at each age.
                p.agePercent[i] += 20.0f;
            }
            Step(*system);
            EXPECT_EQ(first, std::vector<float>(p.animatedVelocity[0].begin(), p.animatedVelocity[0].end()))
                << "the same speed at every step and age";
        }
    }

    // Each axis follows its own curve's mode: a curve on y, two constants on x, a constant on z.
    TEST_F(VelocityModuleTest, EachAxisIsReadByItsOwnMode)
    {
        ParticleSystem* system = Make(4, 50.0f);
        VelocityModule& m = Module(*system);
        // Two equal constants take the random path but leave only one possible result, 1.
        m.x.SetTwoConstants(1.0f, 1.0f);
        m.y.Reset(kMinMaxCurveCurve, 2.0f);  // the ramp 0 -> 2
        m.z.SetConstant(-3.0f);
        // At age 50 percent the ramp on y gives 0.5 x 2 = 1, which is the middle value expected
        // below.
        Step(*system);
        for (size_t i = 0; i < 4; ++i)
            ExpectVectorNear(Vector3f(1.0f, 1.0f, -3.0f), AnimatedOf(system->GetParticles(), i), 1e-5f, "mixed modes");
    }

    TEST_F(VelocityModuleTest, TheClosedFormAddsTheIntegralSinceBirth)
    {
        ParticleSystem* system = Make(1, 50.0f, 2.0f);  // invStartLifetime 0.5
        Module(*system).x.SetConstant(3.0f);
        // Half of a 2 s life is 0.5 / 0.5 = 1 s, so a constant speed of 3 has moved the particle
        // by 3.
        Procedural(*system);
        EXPECT_FLOAT_EQ(3.0f, system->GetParticles().animatedVelocity[0][0]);
        EXPECT_FLOAT_EQ(3.0f, PositionOf(*system, 0).x) << "3 x 0.5 / 0.5";

        // A ramp 0 -> 4 over a 2 s life, half-way: the integral 4 x 0.5^2 / 2 of normalized
        // time times 2 s.
        ParticleSystem* ramp = Make(1, 50.0f, 2.0f);
        Module(*ramp).y.Reset(kMinMaxCurveCurve, 4.0f);
        Procedural(*ramp);
        // The velocity is the curve's value at half the life, 0.5 x 4 = 2. The position is its
        // integral, 4 x 0.25 / 2 = 0.5 in normalized time, times 2 s = 1.
        EXPECT_NEAR(2.0f, ramp->GetParticles().animatedVelocity[1][0], 1e-4f);
        EXPECT_NEAR(1.0f, PositionOf(*ramp, 0).y, 1e-4f);
    }

    struct SpaceCase
    {
        const char* name;
        int32_t simulation;
        bool inWorldSpace;
        Vector3f expected;  // of the module vector (1, 0, 0), the system turned a quarter about up
    };

    TEST_F(VelocityModuleTest, TheVectorIsTurnedIntoTheSimulationFrame)
    {
        // After the quarter turn, world +x is local +z and local +x is world -z. The vector
        // changes only when its own space differs from that of the simulation, and custom
        // simulation is expected to behave like local here.
        const SpaceCase cases[] = {
            {"world vector, local simulation", kParticleSimulationLocal, true, Vector3f(0.0f, 0.0f, 1.0f)},
            {"world vector, custom simulation", kParticleSimulationCustom, true, Vector3f(0.0f, 0.0f, 1.0f)},
            {"world vector, world simulation", kParticleSimulationWorld, true, Vector3f(1.0f, 0.0f, 0.0f)},
            {"local vector, world simulation", kParticleSimulationWorld, false, Vector3f(0.0f, 0.0f, -1.0f)},
            {"local vector, local simulation", kParticleSimulationLocal, false, Vector3f(1.0f, 0.0f, 0.0f)},
        };
        for (const SpaceCase& c : cases)
        {
            ParticleSystem* system = Make(1, 30.0f);
            system->GetReadOnlyState().moveWithTransform = c.simulation;
            // The turn has to come before the passes, because they take the system's rotation as
            // it is when they run.
            TurnQuarterAboutUp(*system);
            Module(*system).x.SetConstant(1.0f);
            Module(*system).inWorldSpace = c.inWorldSpace;
            Step(*system);
            ExpectVectorNear(c.expected, AnimatedOf(system->GetParticles(), 0), 1e-6f, c.name);
            Procedural(*system);
            // The closed form adds the same turned vector on top of what Step left, so the sum is
            // twice the expected one.
            ExpectVectorNear(c.expected * 2.0f, AnimatedOf(system->GetParticles(), 0), 1e-6f, c.name);
        }
    }

    TEST_F(VelocityModuleTest, TheBoundsHoldTheIntegralRangeOverTheLifetime)
    {
        // No particles are needed, since the bounds come from the curves and the lifetime alone.
        ParticleSystem* system = Make(0);
        VelocityModule& m = Module(*system);
        m.x.SetConstant(2.0f);
        m.y.SetTwoConstants(-1.0f, 3.0f);
        Vector3f min, max;
        // Over 3 s, x reaches 2 x 3 = 6 and y lies between -1 x 3 = -3 and 3 x 3 = 9. The starting
        // point belongs to the box, so the minimum on x is 0 and not 6.
        m.CalculateProceduralBounds(3.0f, system->GetState().worldToLocal, min, max);
        ExpectVectorNear(Vector3f(0.0f, -3.0f, 0.0f), min, 1e-5f, "min");
        ExpectVectorNear(Vector3f(6.0f, 9.0f, 0.0f), max, 1e-5f, "max");

        // World values turn into the local frame: world +x is local +z.
        TurnQuarterAboutUp(*system);
        m.inWorldSpace = true;
        // With y cleared only the x range of 0 to 6 is left, and it has to appear on local z.
        m.y.SetConstant(0.0f);
        m.CalculateProceduralBounds(3.0f, system->GetState().worldToLocal, min, max);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), min, 1e-5f, "turned min");
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 6.0f), max, 1e-5f, "turned max");
    }

    TEST_F(VelocityModuleTest, TheAnimatedProperties)
    {
        ParticleSystem* system = Make(0);
        VelocityModulePropertyBindings bindings;
        ParticlePropertyTable table(kMemDefault);
        bindings.RegisterProperties(table);
        ASSERT_EQ(4u, table.size());
        EXPECT_EQ(ParticlePropertyHash("VelocityModule.z.scalar"), table[3].hash);
        EXPECT_EQ(::TypeOf<bool>(), table[0].valueType);

        VelocityModule& m = Module(*system);
        // The switch goes by distance from zero and not by sign: -0.5 turns the module on, while
        // 0.0005 is close enough to zero to turn it off.
        bindings.SetFloatValue(*system, 0, -0.5f);
        EXPECT_TRUE(m.enabled);
        bindings.SetFloatValue(*system, 0, 0.0005f);
        EXPECT_FALSE(m.enabled);
        m.y.Reset(kMinMaxCurveCurve, 1.0f);
        // The scalar is changed on a curve, so the fast form has to be built again. At half time
        // the ramp then gives 0.5 x -7 = -3.5.
        bindings.SetFloatValue(*system, 2, -7.0f);
        EXPECT_EQ(-7.0f, bindings.GetFloatValue(*system, 2));
        EXPECT_TRUE(m.y.IsOptimized());
        EXPECT_FLOAT_EQ(-3.5f, m.y.Evaluate(0.5f, 0.0f)) << "the form follows the scalar";
        // Index 4 is one past the four registered properties and reads as 0.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 4));
    }

    // What older data without the space flag looks like.
    struct VelocityWithoutSpace
    {
        bool enabled = true;
        MinMaxCurve x;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(enabled, "enabled");
            // The bool takes a single byte, so padding is needed before the curve.
            transfer.Align();
            transfer.Transfer(x, "x");
        }
        // The stand-alone struct reports the same type name as the velocity data it imitates,
        // though it has neither y, z nor the space flag.
        static const char* GetTypeString() { return "VelocityModule"; }
    };

    TEST(ParticleVelocityStoredForm, FieldsRoundTripAndMissingOnesKeepTheirValues)
    {
        VelocityModule m;
        EXPECT_EQ((std::vector<std::string>{"enabled", "x", "y", "z", "inWorldSpace"}), StoredFieldNames(m));
        // Each curve gets a different mode and both flags are set, so a reader that drops or swaps
        // a field changes the bytes.
        m.enabled = true;
        m.x.SetTwoConstants(-1.0f, 2.0f);
        m.y.Reset(kMinMaxCurveCurve, 3.0f);
        m.z.SetConstant(4.0f);
        m.inWorldSpace = true;
        ExpectEveryReaderKeepsTheBytes(m, "velocity");

        VelocityWithoutSpace stored;
        stored.x.SetConstant(9.0f);
        VelocityModule converted;
        // These two values have no counterpart in the stored data. They are set before the
        // conversion to show that it leaves them alone and does not reset them.
        converted.inWorldSpace = true;
        converted.z.SetConstant(5.0f);
        ConvertFrom(stored, converted);
        // The switch and x come from the stored struct, while z and the space flag keep what the
        // target held before.
        EXPECT_TRUE(converted.enabled);
        EXPECT_EQ(9.0f, converted.x.GetScalar());
        EXPECT_EQ(5.0f, converted.z.GetScalar());
        EXPECT_TRUE(converted.inWorldSpace);
    }
}
