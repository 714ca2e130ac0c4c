// The inherit velocity module: nothing in local space, a constant share once at birth, the
// current emitter velocity every step, a birth velocity over a falling curve, an unknown
// stored mode without its arrays, the read clamp, the animated properties and the stored
// form.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"

namespace particle_inherit_velocity_module_tests
{
    using namespace particletest;

    // Checks how emitter velocity reaches particles through two entry points that the tests run by
    // hand. Birth passes an emitter velocity to the system's start function, and its share is read
    // back from the particles' velocity with VelocityOf. Step runs only the module's Update inside
    // a motion pass, takes the emitter velocity from the system's state, and its share is read
    // with AnimatedOf. Mode and curve decide which of the two contributes, so a test sets them
    // after Make and before the first call. Both paths are checked, because a share added in both
    // would count twice.
    class InheritVelocityTest : public ParticleFixture
    {
    protected:
        // The age is a percentage of the lifetime, so 50 puts a particle halfway along the
        // module's curve. World space is the default because the module contributes nothing in
        // local space.
        ParticleSystem* Make(size_t n, float age = 0.0f, int32_t space = kParticleSimulationWorld)
        {
            ParticleSystem* system = MakeSystem("Inheriting");
            system->GetReadOnlyState().moveWithTransform = space;
            FillMotionParticles(*system, n, age);
            system->GetModules().inheritVelocity.enabled = true;
            return system;
        }
        InheritVelocityModule& Module(ParticleSystem& system) { return system.GetModules().inheritVelocity; }
        void Step(ParticleSystem& system)
        {
            RunMotionPass(system, 0.02f, [&](const ParticleModulePass& pass) { Module(system).Update(pass); });
        }
        void Birth(ParticleSystem& system, const Vector3f& emitter)
        {
            // The last argument is worked out from the simulation space that Make stored, so a
            // birth and a later step agree on it.
            ParticleSystem::ApplyStartSpeedAndInheritVelocity(system, system.GetParticles(), 0, emitter, 0.0f, false,
                                                              system.GetReadOnlyState().moveWithTransform ==
                                                                  kParticleSimulationWorld);
        }
        // The factor 1 at birth falling to 0 at death.
        static void FallingCurve(MinMaxCurve& curve)
        {
            curve.Reset(kMinMaxCurveCurve, 1.0f);
            // The keys are handed over in ascending time, as AssignSorted expects. Between them
            // the factor at 20 percent of life is 0.8, and at 50 percent 0.5.
            const Keyframe<float> keys[2] = {Keyframe<float>(0.0f, 1.0f), Keyframe<float>(1.0f, 0.0f)};
            curve.GetMaxCurve().AssignSorted(keys, 2);
            // Built last, because the optimized form is derived from the keys just assigned.
            curve.optimized = curve.BuildOptimizedCurves();
        }
    };

    TEST_F(InheritVelocityTest, LocalSpaceNeverChangesParticles)
    {
        // Both modes get a source that is not zero: 3 in the system's state for the current mode,
        // 5 in the particle's array for the initial one. At age 20 the factor is 0.8, so a module
        // that ignored the space would add 2.4 or 4.
        for (int32_t mode : {InheritVelocityModule::kInheritVelocityInitial, InheritVelocityModule::kInheritVelocityCurrent})
        {
            ParticleSystem* system = Make(4, 20.0f, kParticleSimulationLocal);
            system->GetState().emitterVelocity = Vector3f(3.0f, 0.0f, 0.0f);
            Module(*system).m_Mode = mode;
            FallingCurve(Module(*system).m_Curve);
            // The arrays have to be enabled before the next line writes to them. They are indexed
            // by axis first and particle second.
            system->GetParticles().EnableEmitterVelocity();
            system->GetParticles().emitterVelocity[0][0] = 5.0f;
            Step(*system);
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), AnimatedOf(system->GetParticles(), 0), 0.0f, "local");
        }
    }

    TEST_F(InheritVelocityTest, AConstantShareIsAddedOnceAtBirth)
    {
        ParticleSystem* system = Make(3);
        // Half of the emitter's 2 along x gives the expected 1. The mode stays at its default,
        // which adds a constant share at birth.
        Module(*system).m_Curve.SetConstant(0.5f);
        Birth(*system, Vector3f(2.0f, 0.0f, 0.0f));
        for (size_t i = 0; i < 3; ++i)
            ExpectVectorNear(Vector3f(1.0f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), i), 1e-6f, "at birth");
        // One step with the emitter at rest and one with it moving at 4. If the share were taken
        // again per step, the second would add 0.5 x 4 = 2 to the animated velocity.
        system->GetState().emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        Step(*system);
        system->GetState().emitterVelocity = Vector3f(4.0f, 0.0f, 0.0f);
        Step(*system);
        ExpectVectorNear(Vector3f(1.0f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), 0), 1e-6f, "unchanged later");
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), AnimatedOf(system->GetParticles(), 0), 0.0f, "nothing per step");
    }

    TEST_F(InheritVelocityTest, TheCurrentEmitterVelocityIsAddedEveryStep)
    {
        ParticleSystem* system = Make(2);
        Module(*system).m_Mode = InheritVelocityModule::kInheritVelocityCurrent;
        Module(*system).m_Curve.SetConstant(1.0f);
        // In the current mode even a constant curve adds nothing at birth, so the velocity has to
        // stay exactly 0.
        Birth(*system, Vector3f(2.0f, 0.0f, 0.0f));
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), 0), 0.0f, "nothing at birth");
        system->GetState().emitterVelocity = Vector3f(0.0f, 3.0f, 0.0f);
        Step(*system);
        ExpectVectorNear(Vector3f(0.0f, 3.0f, 0.0f), AnimatedOf(system->GetParticles(), 1), 1e-6f, "moving");
        // The particles are filled again so that the expected 0 does not depend on the 3 that the
        // step before left in them.
        FillMotionParticles(*system, 2);
        system->GetState().emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        Step(*system);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), AnimatedOf(system->GetParticles(), 1), 0.0f, "stopped");
    }

    TEST_F(InheritVelocityTest, ABirthVelocityFollowsTheCurveOverTheLifetime)
    {
        struct Case
        {
            // The age is in percent and the share is the falling curve's factor there: at 50 the
            // birth velocity of 4 counts for 2.
            float age, share;
        };
        for (const Case& c : {Case{0.0f, 1.0f}, Case{50.0f, 0.5f}, Case{100.0f, 0.0f}})
        {
            ParticleSystem* system = Make(1, c.age);
            FallingCurve(Module(*system).m_Curve);
            // Enabled before Birth, so that the birth has arrays in which to keep the emitter's
            // velocity for the later steps.
            system->GetParticles().EnableEmitterVelocity();
            Birth(*system, Vector3f(0.0f, 0.0f, 4.0f));
            EXPECT_EQ(0.0f, system->GetParticles().velocity[2][0]) << "a curve works per step";
            // The current velocity points along x and the birth velocity along z, so a step that
            // read the wrong one would show on another axis.
            system->GetState().emitterVelocity = Vector3f(9.0f, 0.0f, 0.0f);
            Step(*system);
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 4.0f * c.share), AnimatedOf(system->GetParticles(), 0), 1e-4f,
                             "the birth velocity, not the current one");
        }
    }

    // A mode from stored data outside 0 and 1 acts as initial; without the emitterVelocity
    // arrays the step reads none.
    TEST_F(InheritVelocityTest, AnUnknownModeWithoutItsArraysReadsNothing)
    {
        // At age 30 the curve's factor is 0.7, so the 0 expected below comes from the absent
        // arrays and not from the end of the curve.
        ParticleSystem* system = Make(4, 30.0f);
        Module(*system).m_Mode = 7;
        FallingCurve(Module(*system).m_Curve);
        // The precondition of the case: with the arrays enabled, the step would have a birth
        // velocity to read.
        ASSERT_FALSE(system->GetParticles().usesEmitterVelocity);
        Step(*system);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), AnimatedOf(system->GetParticles(), 0), 0.0f, "no arrays");

        // A constant needs no arrays, since its share goes into the velocity at birth: 0.5 x 2 =
        // 1, the same as in the initial mode.
        Module(*system).m_Curve.SetConstant(0.5f);
        Birth(*system, Vector3f(2.0f, 0.0f, 0.0f));
        ExpectVectorNear(Vector3f(1.0f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), 0), 1e-6f, "initial at birth");
        EXPECT_EQ(7, Module(*system).m_Mode) << "kept as stored";
    }

    TEST_F(InheritVelocityTest, ThePropertiesAndTheReadClamp)
    {
        // No particles are needed, because the bindings and the clamp touch only the module's
        // settings.
        ParticleSystem* system = Make(0);
        InheritVelocityModulePropertyBindings bindings;
        ParticlePropertyTable table(kMemDefault);
        bindings.RegisterProperties(table);
        // Stops the test here if the table is shorter, because the next check reads entry 1.
        ASSERT_EQ(2u, table.size());
        EXPECT_EQ(ParticlePropertyHash("InheritVelocityModule.m_Curve.scalar"), table[1].hash);
        // The index is the property's place in the table, so 1 is the scalar whose hash was just
        // compared.
        bindings.SetFloatValue(*system, 1, 200000.0f);
        EXPECT_EQ(200000.0f, Module(*system).m_Curve.GetScalar()) << "no clamp when animated";
        Module(*system).CheckConsistency();
        EXPECT_EQ(100000.0f, Module(*system).m_Curve.GetScalar());
        // The lower bound mirrors the upper one: -300000 comes back as -100000.
        Module(*system).m_Curve.SetConstant(-300000.0f);
        Module(*system).CheckConsistency();
        EXPECT_EQ(-100000.0f, Module(*system).m_Curve.GetScalar());
        // Index 2 lies just past the two registered properties and reads as 0.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 2));
    }

    TEST(ParticleInheritVelocityStoredForm, FieldsRoundTrip)
    {
        InheritVelocityModule m;
        // The order counts as well as the names, because the vectors are compared element by
        // element.
        EXPECT_EQ((std::vector<std::string>{"enabled", "m_Mode", "m_Curve"}), StoredFieldNames(m));
        m.enabled = true;
        m.m_Mode = InheritVelocityModule::kInheritVelocityCurrent;
        // Two different constants, so that a reader which dropped or swapped one of them would
        // change the bytes.
        m.m_Curve.SetTwoConstants(0.25f, 0.75f);
        ExpectEveryReaderKeepsTheBytes(m, "inherit velocity");
    }

    TEST_F(InheritVelocityTest, TheSystemClampsTheReadScalar)
    {
        ParticleSystem* source = MakeSystem("Stored");
        // Set directly, so the value is beyond the limit of 100000. The test never calls
        // CheckConsistency itself; the clamp has to happen on the way through the stored form.
        source->GetModules().inheritVelocity.m_Curve.SetConstant(200000.0f);
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        ParticleSystem* loaded = MakeSystem("Loaded");
        ASSERT_TRUE(serializetest::ReadObject(*loaded, bytes));
        EXPECT_EQ(100000.0f, loaded->GetModules().inheritVelocity.m_Curve.GetScalar());
    }
}
