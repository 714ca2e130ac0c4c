// The motion modules' converting reads: data that holds only a module's switch leaves every
// other field of the module as it was.

#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace particle_motion_stored_form_tests
{
    using namespace particletest;

    // Stored data of a module that has only its switch, set on.
    template<class Module>
    struct SwitchOnly
    {
        bool enabled = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
        }
        static const char* GetTypeString() { return Module::GetTypeString(); }
    };

    // The module's bytes after the read are those before it but for the switch (the first byte).
    template<class Module>
    void ExpectOnlyTheSwitchChanges(Module& module)
    {
        module.enabled = false;
        std::vector<uint8_t> expected = Write(module);
        expected[0] = 1;
        SwitchOnly<Module> stored;
        ConvertFrom(stored, module);
        EXPECT_TRUE(module.enabled) << Module::GetTypeString();
        EXPECT_EQ(expected, Write(module)) << Module::GetTypeString();
    }

    TEST(ParticleMotionStoredForm, FieldsMissingFromTheDataKeepTheirValues)
    {
        VelocityModule velocity;
        velocity.y.SetTwoConstants(1.0f, 2.0f);
        velocity.inWorldSpace = true;
        ExpectOnlyTheSwitchChanges(velocity);

        RotationModule rotation;
        rotation.curve.Reset(kMinMaxCurveCurve, 3.0f);
        rotation.separateAxes = true;
        ExpectOnlyTheSwitchChanges(rotation);

        RotationBySpeedModule bySpeed;
        bySpeed.range = Vector2f(2.0f, 7.0f);
        bySpeed.x.SetConstant(-1.0f);
        ExpectOnlyTheSwitchChanges(bySpeed);

        ForceModule force;
        force.z.SetConstant(-9.81f);
        force.randomizePerFrame = true;
        ExpectOnlyTheSwitchChanges(force);

        ClampVelocityModule clamp;
        clamp.magnitude.SetConstant(4.0f);
        clamp.separateAxis = true;
        clamp.dampen = 0.25f;
        ExpectOnlyTheSwitchChanges(clamp);

        InheritVelocityModule inherit;
        inherit.m_Mode = InheritVelocityModule::kInheritVelocityCurrent;
        inherit.m_Curve.SetConstant(0.5f);
        ExpectOnlyTheSwitchChanges(inherit);

        ExternalForcesModule external;
        external.multiplier = -3.0f;
        ExpectOnlyTheSwitchChanges(external);
    }
}
