// The limit velocity module over a small buffer: the speed limit against the step's animated
// part, the dampening per step time, still particles, separate axes (also turned into world
// space), the read clamps, an animated dampen out of range, the reset, the animated
// properties and the stored form.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"

namespace particle_clamp_velocity_module_tests
{
    using namespace particletest;

    class ClampVelocityTest : public ParticleFixture
    {
    protected:
        ParticleSystem* Make(size_t n)
        {
            ParticleSystem* system = MakeSystem("Limited");
            FillMotionParticles(*system, n, 10.0f);
            return system;
        }
        ClampVelocityModule& Module(ParticleSystem& system) { return system.GetModules().clampVelocity; }
        // Splits the wanted total into the two stored parts. A total of (3, 4, 0) with an animated
        // part of (1, 0, 0) stores the velocity (2, 4, 0), and Total adds them up again.
        void Set(ParticleSystem& system, size_t i, Vector3f total, Vector3f animated)
        {
            ParticleSystemParticles& p = system.GetParticles();
            for (int a = 0; a < 3; ++a)
            {
                p.velocity[a][i] = total[a] - animated[a];
                p.animatedVelocity[a][i] = animated[a];
            }
        }
        Vector3f Total(ParticleSystem& system, size_t i)
        {
            return VelocityOf(system.GetParticles(), i) + AnimatedOf(system.GetParticles(), i);
        }
        // Calls the module's Update directly, so the tests do not have to enable the module first.
        void Step(ParticleSystem& system, float dt)
        {
            RunMotionPass(system, dt, [&](const ParticleModulePass& pass) { Module(system).Update(pass); });
        }
    };

    TEST_F(ClampVelocityTest, TheSpeedIsLimitedAndTheAnimatedPartStays)
    {
        ParticleSystem* system = Make(1);
        Module(*system).magnitude.SetConstant(2.0f);
        // The total speed is 5 and the limit 2, so the total is scaled by 2/5 to (1.2, 1.6, 0).
        // The animated (1, 0, 0) is then taken off again, which leaves 0.2 in the velocity's x.
        // Limiting the velocity alone would give another total.
        Set(*system, 0, Vector3f(3.0f, 4.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
        Step(*system, 0.02f);
        ExpectVectorNear(Vector3f(1.2f, 1.6f, 0.0f), Total(*system, 0), 1e-5f, "total");
        ExpectVectorNear(Vector3f(0.2f, 1.6f, 0.0f), VelocityOf(system->GetParticles(), 0), 1e-5f, "velocity");
        ExpectVectorNear(Vector3f(1.0f, 0.0f, 0.0f), AnimatedOf(system->GetParticles(), 0), 0.0f, "animated");
    }

    TEST_F(ClampVelocityTest, TheExcessShrinksByTheDampeningOfTheStepTime)
    {
        struct Case
        {
            float dampen, dt, speed;
        };
        // The speed is 4 over a limit of 2, so the excess is 2, and what is left of it is 2 * (1 -
        // dampen)^(30 * dt). At dampen 0.5 one thirtieth of a second leaves 1 (speed 3) and two
        // leave 0.5 (speed 2.5). With dampen 1 and no time the factor is 0^0 = 1, so the speed
        // stays 4.
        const Case cases[] = {
            {0.5f, 1.0f / 30.0f, 3.0f},
            {0.5f, 2.0f / 30.0f, 2.5f},
            {0.0f, 1.0f / 30.0f, 4.0f},
            {1.0f, 0.0f, 4.0f},  // no time, no effect
        };
        for (const Case& c : cases)
        {
            ParticleSystem* system = Make(1);
            Module(*system).magnitude.SetConstant(2.0f);
            Module(*system).dampen = c.dampen;
            Set(*system, 0, Vector3f(0.0f, 0.0f, 4.0f), Vector3f(0.0f, 0.0f, 0.0f));
            Step(*system, c.dt);
            EXPECT_NEAR(c.speed, Total(*system, 0).z, 1e-5f) << c.dampen << " " << c.dt;
        }
    }

    TEST_F(ClampVelocityTest, AStillParticleEndsAtRest)
    {
        ParticleSystem* system = Make(1);
        Module(*system).magnitude.SetConstant(100.0f);
        // The total speed is about 0.002, far below the limit of 100, yet the total must become
        // exactly zero. The animated part of 0.5 is not small, so stillness is judged on the sum,
        // and the velocity ends as the animated part negated.
        Set(*system, 0, Vector3f(0.002f, 0.0f, 0.001f), Vector3f(0.5f, 0.0f, 0.0f));
        Step(*system, 0.02f);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), Total(*system, 0), 0.0f, "total");
    }

    TEST_F(ClampVelocityTest, SeparateAxesKeepEachSign)
    {
        ParticleSystem* system = Make(1);
        Module(*system).separateAxis = true;
        // The limits are left at their initial curves, which cap an axis at 1. So x goes from -3
        // to -1 with its sign, while y at 0.5, animated 0.25 included, is under the cap and stays.
        Set(*system, 0, Vector3f(-3.0f, 0.5f, 0.0f), Vector3f(0.0f, 0.25f, 0.0f));
        Step(*system, 0.02f);
        ExpectVectorNear(Vector3f(-1.0f, 0.5f, 0.0f), Total(*system, 0), 1e-6f, "total");
    }

    // World simulation with limits along the local axes, the system a quarter turn about z:
    // the limited total is the same whatever the step's animated part.
    TEST_F(ClampVelocityTest, TurnedAxesLimitTheTotalWhateverTheAnimatedPart)
    {
        ParticleSystem* system = Make(2);
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        TurnQuarterAboutZ(*system);
        ClampVelocityModule& m = Module(*system);
        m.separateAxis = true;
        // The world total (0, 3, 0) is 3 along local x and 0 along local y, so it is cut to 1. If
        // the limits were applied along world axes, the cap of 10 would let the 3 pass.
        m.x.SetConstant(1.0f);   // local x is world +y
        m.y.SetConstant(10.0f);
        Set(*system, 0, Vector3f(0.0f, 3.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        // The same total as particle 0, stored as velocity (-2, 2, 0) plus animated (2, 1, 0).
        // Turning just one of the two parts into local axes would make the two results differ.
        Set(*system, 1, Vector3f(0.0f, 3.0f, 0.0f), Vector3f(2.0f, 1.0f, 0.0f));
        Step(*system, 0.02f);
        ExpectVectorNear(Vector3f(0.0f, 1.0f, 0.0f), Total(*system, 0), 1e-6f, "no animated part");
        ExpectVectorNear(Vector3f(0.0f, 1.0f, 0.0f), Total(*system, 1), 1e-6f, "with an animated part");
    }

    TEST_F(ClampVelocityTest, AnAnimatedDampenOutOfRangeIsKeptAndVelocitiesStayFinite)
    {
        ParticleSystem* system = Make(4);
        ClampVelocityModulePropertyBindings bindings;
        // Index 5 is the dampen's place in the property table. The binding stores 2 as given, so
        // the range has to be applied where the module uses the value.
        bindings.SetFloatValue(*system, 5, 2.0f);
        EXPECT_EQ(2.0f, Module(*system).dampen);
        EXPECT_EQ(2.0f, bindings.GetFloatValue(*system, 5));
        Module(*system).magnitude.SetConstant(1.0f);
        for (size_t i = 0; i < 4; ++i)
            Set(*system, i, Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        // At 1/45 s the exponent 30 * dt is 2/3. With dampen 2 the base would be 1 - 2 = -1, and a
        // negative base to a fractional power is NaN, so the module must treat the dampen as 1
        // here.
        Step(*system, 1.0f / 45.0f);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(1.0f, Total(*system, i).y, 1e-5f) << "limited as with dampen 1";
    }

    TEST_F(ClampVelocityTest, ThePropertiesAndTheReset)
    {
        ParticleSystem* system = Make(0);
        ClampVelocityModulePropertyBindings bindings;
        ParticlePropertyTable table(kMemDefault);
        bindings.RegisterProperties(table);
        // The position in this table is the index that SetFloatValue and GetFloatValue take, so
        // reordering the entries would send animated values to other fields.
        ASSERT_EQ(6u, table.size());
        EXPECT_EQ(ParticlePropertyHash("ClampVelocityModule.magnitude"), table[4].hash);
        EXPECT_EQ(ParticlePropertyHash("ClampVelocityModule.dampen"), table[5].hash);
        EXPECT_EQ(::TypeOf<float>(), table[5].valueType);
        ClampVelocityModule& m = Module(*system);
        bindings.SetFloatValue(*system, 4, 7.0f);
        EXPECT_EQ(7.0f, m.magnitude.GetScalar());
        // An index one past the last property reads as 0.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 6));

        m.enabled = true;
        m.separateAxis = true;
        m.dampen = 0.25f;
        m.x.SetTwoConstants(1.0f, 3.0f);
        // The reset restores the two flags and the dampen but leaves the curves alone: x keeps its
        // two constants and the magnitude keeps the 7 set above.
        m.ResetDefaults();
        EXPECT_FALSE(m.enabled);
        EXPECT_FALSE(m.separateAxis);
        EXPECT_EQ(1.0f, m.dampen);
        EXPECT_EQ(kMinMaxCurveTwoConstants, m.x.GetMode()) << "the curves stay changed";
        EXPECT_EQ(7.0f, m.magnitude.GetScalar());
    }

    TEST(ParticleClampVelocityStoredForm, FieldsRoundTripInOrderAndReadsAreClamped)
    {
        ClampVelocityModule m;
        // Pins the names and their order, which stored data depend on.
        EXPECT_EQ((std::vector<std::string>{"enabled", "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace", "dampen"}),
                  StoredFieldNames(m));
        m.enabled = true;
        m.z.Reset(kMinMaxCurveCurve, 4.0f);
        // The flags and the dampen are set away from their reset values, so a reader that skips
        // one of them changes the bytes.
        m.separateAxis = true;
        m.dampen = 0.3f;
        ExpectEveryReaderKeepsTheBytes(m, "limit velocity");

        struct Case
        {
            float dampen, scalar, wantDampen, wantScalar;
        };
        // The first case is below both ranges and comes back as 0 and 0. In the second the dampen
        // of 1.5 is cut to 1, while the scalar 3 passes since the check has no upper bound for it
        // at that value.
        for (const Case& c : {Case{-1.0f, -2.0f, 0.0f, 0.0f}, Case{1.5f, 3.0f, 1.0f, 3.0f}})
        {
            ClampVelocityModule loaded;
            loaded.dampen = c.dampen;
            loaded.magnitude.SetConstant(c.scalar);
            // With two constants the scalar is the maximum and -5 the minimum. The check clamps
            // the maximum and leaves the minimum as it is.
            loaded.y.SetTwoConstants(-5.0f, c.scalar);
            loaded.CheckConsistency();
            EXPECT_EQ(c.wantDampen, loaded.dampen);
            EXPECT_EQ(c.wantScalar, loaded.magnitude.GetScalar());
            EXPECT_EQ(c.wantScalar, loaded.y.GetScalar());
            EXPECT_EQ(-5.0f, loaded.y.GetMinScalar()) << "the minimum is not touched";
        }
    }

    TEST_F(ClampVelocityTest, TheSystemClampsTheReadDampen)
    {
        ParticleSystem* source = MakeSystem("Stored");
        // Set straight on the field, without the consistency check. The whole system is then
        // written and read, so this covers the path from the system down to the module's clamp.
        source->GetModules().clampVelocity.dampen = -1.0f;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        ParticleSystem* loaded = MakeSystem("Loaded");
        ASSERT_TRUE(serializetest::ReadObject(*loaded, bytes));
        EXPECT_EQ(0.0f, loaded->GetModules().clampVelocity.dampen);
    }
}
