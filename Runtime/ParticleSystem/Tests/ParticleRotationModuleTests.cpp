// The rotation modules over a small buffer: the default spin and its direction drawn with the
// start rotation, separate axes, the closed form, rotation by speed through its range, the
// loaded range, the animated properties and the stored forms.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include "Runtime/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"

namespace particle_rotation_module_tests
{
    using namespace particletest;

    // Runs the two rotation modules over particle buffers the tests fill themselves, and in a few
    // cases through a whole Simulate or a write and read. Make builds a system whose buffer has
    // the rotational speed channel, then Spin or SpinBySpeed runs one module for a single 0.02 s
    // motion pass, and the test reads rotationalSpeed back by axis and particle. UpdateProcedural
    // takes the other path: it turns the rotation itself and leaves the speed alone. The
    // stored-form test needs no system and works on bare modules.
    class RotationModuleTest : public ParticleFixture
    {
    protected:
        // The rotational speed channel has to be on before a module runs, since without it the
        // modules leave the buffer as it is. age is the percentage of life already spent: 75 puts
        // a particle 1.5 s into the 2 s life that the closed-form test counts on.
        ParticleSystem* Make(size_t n, float age = 0.0f, bool separate = false)
        {
            ParticleSystem* system = MakeSystem("Spinning");
            FillMotionParticles(*system, n, age);
            system->GetParticles().EnableRotationalSpeed();
            if (separate)
                system->GetParticles().Enable3DRotation();
            return system;
        }
        void Spin(ParticleSystem& system, float randomize)
        {
            // All four lanes carry the same draw, so the direction doesn't depend on which lane a
            // particle falls in: 0 keeps the spin positive and 1 reverses it.
            const float lanes[4] = {randomize, randomize, randomize, randomize};
            RunMotionPass(system, 0.02f, [&](const ParticleModulePass& pass) { system.GetModules().rotation.Update(pass, lanes); });
        }
        void SpinBySpeed(ParticleSystem& system)
        {
            const float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            RunMotionPass(system, 0.02f,
                          [&](const ParticleModulePass& pass) { system.GetModules().rotationBySpeed.Update(pass, lanes); });
        }
    };

    TEST_F(RotationModuleTest, TheDefaultSpinsEveryParticleAboutTheThirdAxis)
    {
        for (float randomize : {0.0f, 1.0f})
        {
            // Nine particles are two groups of four and one over, so the leftover particle is
            // checked as well. The expected 0.7853982 is pi / 4, or 45 degrees per second.
            ParticleSystem* system = Make(9, 30.0f);
            Spin(*system, randomize);
            const ParticleSystemParticles& p = system->GetParticles();
            for (size_t i = 0; i < 9; ++i)
                EXPECT_FLOAT_EQ(randomize == 0.0f ? 0.7853982f : -0.7853982f, p.rotationalSpeed[2][i]) << randomize;
        }
    }

    // Through the system: start rotation 1 reversed for about half the particles, and each
    // particle spinning the way its start rotation was turned.
    TEST_F(RotationModuleTest, HalfTurnEachWayAndEveryParticleKeepsItsStartDirection)
    {
        ParticleSystem* system = MakeSystem("Emitting");
        ParticleSystemModules& m = system->GetModules();
        // 400 per second over 0.5 s gives about 200 particles, and the 10 s lifetime keeps them
        // all alive, so the shares below are taken over everything emitted.
        m.emission.rateOverTime.SetConstant(400.0f);
        m.initial.startRotation.SetConstant(1.0f);
        m.initial.randomizeRotationDirection = 0.5f;
        m.initial.startLifetime.SetConstant(10.0f);
        m.rotation.enabled = true;
        system->Simulate(kParticleSimulateRestart | kParticleSimulateFixedStep, 0.5f);
        const ParticleSystemParticles& p = system->GetParticles();
        const size_t n = p.GetParticleCount();
        ASSERT_GT(n, 100u);
        size_t reversed = 0;
        for (size_t i = 0; i < n; ++i)
        {
            reversed += p.rotation[2][i] < 0.0f ? 1 : 0;
            // The sign still tells the start direction after the run, because the spin pushes the
            // angle away from zero: a particle starting at 1 ends no further than about 1.39, one
            // starting at -1 no further than about -1.39.
            EXPECT_EQ(p.rotation[2][i] < 0.0f, p.rotationalSpeed[2][i] < 0.0f) << i;
            EXPECT_FLOAT_EQ(0.7853982f, fabsf(p.rotationalSpeed[2][i]));
        }
        // Wide bounds for a random half: with 200 particles, between 60 and 140 may be reversed,
        // where about 100 are expected.
        EXPECT_GT(reversed, n * 3 / 10);
        EXPECT_LT(reversed, n * 7 / 10);
    }

    TEST_F(RotationModuleTest, SeparateAxesSpinOnlyTheAxesWithASpeed)
    {
        ParticleSystem* system = Make(4, 10.0f, true);
        RotationModule& m = system->GetModules().rotation;
        m.separateAxes = true;
        m.x.SetConstant(1.0f);
        m.y.SetConstant(0.0f);
        // curve drives the third axis. Left at its default it would put 45 degrees per second into
        // rotationalSpeed[2] and fail the last check.
        m.curve.SetConstant(0.0f);
        Spin(*system, 0.0f);
        const ParticleSystemParticles& p = system->GetParticles();
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(1.0f, p.rotationalSpeed[0][i]);
            EXPECT_EQ(0.0f, p.rotationalSpeed[1][i]);
            EXPECT_EQ(0.0f, p.rotationalSpeed[2][i]);
        }
    }

    TEST_F(RotationModuleTest, TheClosedFormTurnsByTheIntegralSinceBirth)
    {
        struct Case
        {
            const char* name;
            MinMaxCurveMode mode;
            float value;
            float expected;  // 1.5 s into a 2 s life
        };
        // The constant turns 2 * 1.5 s = 3. The ramp has reached 1.5 at 75% of life, so the area
        // under it is 0.5 * 1.5 * 1.5 s = 1.125, which the product spells out in normalized time
        // and then scales by the 2 s life.
        const Case cases[] = {
            {"constant 2", kMinMaxCurveConstant, 2.0f, 3.0f},
            {"ramp 0 -> 2", kMinMaxCurveCurve, 2.0f, 2.0f * 0.75f * 0.75f * 0.5f * 2.0f},
        };
        for (const Case& c : cases)
        {
            ParticleSystem* system = Make(1, 75.0f);
            RotationModule& m = system->GetModules().rotation;
            m.curve.Reset(c.mode, c.value);
            m.UpdateProcedural(system->GetParticles(), 0, 1, 0.0f);
            EXPECT_NEAR(c.expected, system->GetParticles().rotation[2][0], 1e-4f) << c.name;
            EXPECT_EQ(0.0f, system->GetParticles().rotationalSpeed[2][0]) << c.name;
            // The second call adds to the angle the first one left, so the reversed turn has to
            // cancel it exactly: 3 - 3 = 0 for the constant.
            m.UpdateProcedural(system->GetParticles(), 0, 1, 1.0f);
            EXPECT_NEAR(0.0f, system->GetParticles().rotation[2][0], 1e-4f) << "reversed: " << c.name;
        }
    }

    TEST_F(RotationModuleTest, NothingSpinsWithoutRotationalSpeedInTheBuffer)
    {
        // Built with MakeSystem and not Make, because Make would enable the channel. Neither
        // module may switch it on by itself.
        ParticleSystem* system = MakeSystem("Still");
        FillMotionParticles(*system, 4, 10.0f);
        Spin(*system, 0.0f);
        SpinBySpeed(*system);
        EXPECT_FALSE(system->GetParticles().usesRotationalSpeed);
    }

    TEST_F(RotationModuleTest, BySpeedReadsTheSpeedThroughItsRange)
    {
        struct Case
        {
            float speed;
            float expected;  // curve: the ramp 0 -> 4 over the range (0, 10)
        };
        // Speed 5 is halfway through the range and reads 2 from the ramp, 20 lies past the end and
        // is held at 4, and 0 reads the ramp's start.
        for (const Case& c : {Case{5.0f, 2.0f}, Case{20.0f, 4.0f}, Case{0.0f, 0.0f}})
        {
            ParticleSystem* system = Make(1);
            RotationBySpeedModule& m = system->GetModules().rotationBySpeed;
            m.curve.Reset(kMinMaxCurveCurve, 4.0f);
            m.range = Vector2f(0.0f, 10.0f);
            ParticleSystemParticles& p = system->GetParticles();
            // The speed is split over two channels and two axes: for 5 they hold 3 and 4, whose
            // combined length is 5. A module that read velocity alone would see 3 and give 1.2
            // instead of 2.
            p.velocity[0][0] = c.speed * 0.6f;
            p.animatedVelocity[1][0] = c.speed * 0.8f;
            SpinBySpeed(*system);
            EXPECT_NEAR(c.expected, p.rotationalSpeed[2][0], 1e-4f) << c.speed;
        }

        // An animated range of one value: every speed maps to 0, never NaN.
        ParticleSystem* system = Make(1);
        RotationBySpeedModule& m = system->GetModules().rotationBySpeed;
        m.curve.Reset(kMinMaxCurveCurve, 4.0f);
        m.range = Vector2f(3.0f, 3.0f);
        SpinBySpeed(*system);
        EXPECT_EQ(0.0f, system->GetParticles().rotationalSpeed[2][0]);
    }

    TEST_F(RotationModuleTest, TheAnimatedPropertiesAndTheLoadedRange)
    {
        ParticleSystem* system = Make(0);
        RotationBySpeedModulePropertyBindings bySpeed;
        ParticlePropertyTable table(kMemDefault);
        // The registration order fixes the positions: RotationModule fills table[0] to table[3]
        // and the by-speed module table[4] to table[9]. Each module's index starts again at 0, so
        // table[9] has index 5.
        RotationModulePropertyBindings().RegisterProperties(table);
        bySpeed.RegisterProperties(table);
        ASSERT_EQ(10u, table.size());
        EXPECT_EQ(ParticlePropertyHash("RotationModule.curve.scalar"), table[3].hash);
        EXPECT_EQ(ParticlePropertyHash("RotationBySpeedModule.range.y"), table[9].hash);
        EXPECT_EQ(5, table[9].index);
        EXPECT_EQ(::TypeOf<float>(), table[8].valueType);

        RotationBySpeedModule& m = system->GetModules().rotationBySpeed;
        bySpeed.SetFloatValue(*system, RotationBySpeedModulePropertyBindings::kRangeX, 5.0f);
        bySpeed.SetFloatValue(*system, RotationBySpeedModulePropertyBindings::kRangeY, 5.0f);
        bySpeed.SetFloatValue(*system, 3, 2.0f);
        EXPECT_EQ(5.0f, m.range.y) << "no clamp when animated";
        EXPECT_EQ(5.0f, bySpeed.GetFloatValue(*system, RotationBySpeedModulePropertyBindings::kRangeX));
        EXPECT_EQ(2.0f, m.curve.GetScalar());
        // 6 is one past the last by-speed index and reads as 0.
        EXPECT_EQ(0.0f, bySpeed.GetFloatValue(*system, 6));
        // The animated writes left both ends at 5. Only this call restores a gap, by moving y to
        // 5.001 and leaving x where it was.
        m.CheckConsistency();
        EXPECT_EQ(5.0f, m.range.x);
        EXPECT_FLOAT_EQ(5.001f, m.range.y) << "this module raises y";
    }

    TEST(ParticleRotationStoredForm, BothModulesRoundTripInTheirOwnOrder)
    {
        RotationModule rotation;
        // The names are compared as an ordered list, so swapping two fields fails just as a
        // missing one does.
        EXPECT_EQ((std::vector<std::string>{"enabled", "x", "y", "curve", "separateAxes"}), StoredFieldNames(rotation));
        rotation.enabled = true;
        rotation.x.SetTwoConstants(-1.0f, 1.0f);
        rotation.curve.Reset(kMinMaxCurveCurve, 3.0f);
        rotation.separateAxes = true;
        ExpectEveryReaderKeepsTheBytes(rotation, "rotation");

        RotationBySpeedModule bySpeed;
        EXPECT_EQ((std::vector<std::string>{"enabled", "x", "y", "curve", "separateAxes", "range"}), StoredFieldNames(bySpeed));
        bySpeed.range = Vector2f(2.0f, 8.0f);
        bySpeed.y.SetConstant(-2.0f);
        ExpectEveryReaderKeepsTheBytes(bySpeed, "rotation by speed");
        TypeTree tree = TreeOf(bySpeed);
        // Looks only at the module's direct children. The iterator turns null after the last one,
        // so the assert below must pass before GetNode is used.
        TypeTreeIterator range = tree.Root().FirstChild();
        while (!range.IsNull() && std::string(range.GetName()) != "range")
            range = range.NextSibling();
        ASSERT_FALSE(range.IsNull());
        // Masked, because the node may carry other flags too.
        EXPECT_NE(0u, range.GetNode().metaFlags & kTransferUsingFlowMappingStyle);
    }

    // What a system reads: the by-speed range clamped after the module's read.
    TEST_F(RotationModuleTest, TheSystemClampsTheReadRange)
    {
        ParticleSystem* source = MakeSystem("Stored");
        // Written straight to the field, with no consistency check run on the source. The loaded
        // system must end with the same 0.001 gap that CheckConsistency leaves.
        source->GetModules().rotationBySpeed.range = Vector2f(5.0f, 5.0f);
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        ParticleSystem* loaded = MakeSystem("Loaded");
        ASSERT_TRUE(serializetest::ReadObject(*loaded, bytes));
        EXPECT_FLOAT_EQ(5.001f, loaded->GetModules().rotationBySpeed.range.y);
    }
}
