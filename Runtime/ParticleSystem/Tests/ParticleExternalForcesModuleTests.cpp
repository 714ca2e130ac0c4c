// The external forces module over an installed wind zone list: no zones, a directional push,
// a spherical pull with its falloff and its culling by the predicted bounds, the pulse, a
// negative multiplier, zones turned into the local frame, the snapshots' life within one
// update, the animated properties and the stored form.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/WindZoneSource.h"

namespace particle_external_forces_module_tests
{
    using namespace particletest;

    // The zones a test installs, in order.
    class TestWindZones : public WindZoneSource
    {
    public:
        size_t GetWindZoneCount() const override { return settings.size(); }
        const Transform* GetWindZoneTransform(size_t i) const override { return transforms[i]; }
        const WindZoneSettings& GetWindZoneSettings(size_t i) const override { return settings[i]; }

        // Keeps the two lists in step, so index i names the same zone in both. The transform may
        // be null, which one test uses. Radius, pulse and frequency default to 0, which is enough
        // for a directional zone.
        void Add(const Transform* transform, int32_t mode, float windMain, float radius = 0.0f, float pulse = 0.0f,
                 float frequency = 0.0f)
        {
            transforms.push_back(transform);
            // The settings take the radius before the main strength, the reverse of the parameter
            // order. The fourth value is 0 in every zone added here.
            settings.push_back(WindZoneSettings{mode, radius, windMain, 0.0f, pulse, frequency});
        }

        // Growing these lists can move their elements, so a settings reference handed out earlier
        // does not survive another Add.
        std::vector<const Transform*> transforms;
        std::vector<WindZoneSettings> settings;
    };

    class ExternalForcesTest : public ParticleFixture
    {
    protected:
        void SetUp() override
        {
            ParticleFixture::SetUp();
            // Installed after the base set-up. The source is a member of the fixture, so the
            // pointer is good only until the fixture is destroyed.
            SetWindZoneSource(&m_Zones);
        }
        void TearDown() override
        {
            // Taken out before the base tears down, in the reverse order of SetUp; otherwise the
            // installed pointer would outlive m_Zones.
            SetWindZoneSource(nullptr);
            ParticleFixture::TearDown();
        }

        const Transform* ZoneAt(Vector3f position) { return MakeObject("Wind", position)->QueryComponent<Transform>(); }

        // Particles at the given places, the predicted bounds around them (or given).
        ParticleSystem* Make(std::initializer_list<Vector3f> places)
        {
            ParticleSystem* system = MakeSystem("Blown");
            FillMotionParticles(*system, places.size());
            size_t i = 0;
            for (const Vector3f& place : places)
            {
                // Positions are stored as one array per axis, hence axis first and particle
                // second.
                for (int a = 0; a < 3; ++a)
                    system->GetParticles().position[a][i] = place[a];
                ++i;
            }
            // The module culls spheres against these bounds, not against the particles themselves.
            // The test, not a simulation, sets them here, so a test that places a sphere further
            // out than 20 must widen them to have it act.
            system->GetState().boundsMin = Vector3f(-20.0f, -20.0f, -20.0f);
            system->GetState().boundsMax = Vector3f(20.0f, 20.0f, 20.0f);
            system->GetModules().externalForces.enabled = true;
            return system;
        }

        // One prepared update of dt through the module.
        void Step(ParticleSystem& system, float dt)
        {
            // Plays the part of a full update: the zones are copied into the update data, the
            // module reads them from there, and the data lets go of them. The time step is given
            // once per lane because particles are handled four at a time.
            ParticleSystemUpdateData data(system);
            ExternalForcesModule::PrepareWindZones(data);
            const float lanes[4] = {dt, dt, dt, dt};
            const ParticleModulePass pass{data, system.GetParticles(), 0, system.GetParticleCount(), lanes};
            system.GetModules().externalForces.Update(pass);
            // Must follow Update, which still reads the snapshots; releasing clears both the
            // pointer and the count.
            data.ReleaseUpdateContext();
        }

        TestWindZones m_Zones;
    };

    TEST_F(ExternalForcesTest, NoZonesChangeNothing)
    {
        ParticleSystem* system = Make({Vector3f(1.0f, 2.0f, 3.0f)});
        ParticleSystemUpdateData data(*system);
        // With an empty source the preparation leaves a null list and a zero count, and the step
        // below must cope with exactly that state.
        ExternalForcesModule::PrepareWindZones(data);
        EXPECT_EQ(0u, data.windZoneCount);
        EXPECT_EQ(nullptr, data.windZones);
        Step(*system, 0.1f);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), 0), 0.0f, "velocity");
    }

    TEST_F(ExternalForcesTest, ADirectionalZonePushesEveryParticleAlongItsAxis)
    {
        // The zone's place must not matter, so it stands away from the particles. The second
        // particle at x = 100 is also outside the bounds of 20, which shows that a directional
        // zone is not culled by them.
        m_Zones.Add(ZoneAt(Vector3f(50.0f, 0.0f, 0.0f)), kWindZoneDirectional, 2.0f);
        ParticleSystem* system = Make({Vector3f(0.0f, 0.0f, 0.0f), Vector3f(100.0f, 0.0f, 0.0f), Vector3f(-3.0f, 1.0f, 0.0f)});
        system->GetModules().externalForces.multiplier = 0.5f;
        for (int step = 1; step <= 2; ++step)
        {
            Step(*system, 0.1f);
            // Each step adds strength 2 x multiplier 0.5 x 0.1 s = 0.1, so the velocity is 0.1
            // after the first step and 0.2 after the second, the same for all three particles.
            for (size_t i = 0; i < 3; ++i)
                ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.1f * step), VelocityOf(system->GetParticles(), i), 1e-6f, "along +z");
        }
    }

    TEST_F(ExternalForcesTest, ASphericalZonePullsTowardsItsCentreWithinItsRadius)
    {
        m_Zones.Add(ZoneAt(Vector3f(0.0f, 0.0f, 0.0f)), kWindZoneSpherical, 1.0f, 10.0f);
        // The second particle is outside the radius of 10 but inside the bounds of 20, so the
        // distance test has to reject it, not the culling. The third has no direction to the
        // centre, and its velocity must stay exactly zero instead of becoming a division by a zero
        // length.
        ParticleSystem* system = Make({Vector3f(5.0f, 0.0f, 0.0f), Vector3f(12.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)});
        Step(*system, 1.0f);
        const ParticleSystemParticles& p = system->GetParticles();
        // At distance 5 of 10 the pull is 0.75, which agrees with 1 - 0.5 x 0.5; a linear falloff
        // would give 0.5.
        ExpectVectorNear(Vector3f(-0.75f, 0.0f, 0.0f), VelocityOf(p, 0), 1e-5f, "half the radius");
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), VelocityOf(p, 1), 0.0f, "outside the radius");
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), VelocityOf(p, 2), 0.0f, "at the centre");

        // A negative multiplier pushes away.
        FillMotionParticles(*system, 1);
        // The refill starts the particle again from rest, so the expected 0.75 is the second push
        // alone and not a sum with the first pull.
        system->GetParticles().position[0][0] = 5.0f;
        system->GetModules().externalForces.multiplier = -1.0f;
        Step(*system, 1.0f);
        ExpectVectorNear(Vector3f(0.75f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), 0), 1e-5f, "reversed");
    }

    TEST_F(ExternalForcesTest, ASphereOutsideThePredictedBoundsIsSkipped)
    {
        // The sphere covers x from 90 to 110. The particle at 95 is well inside it, so if it stays
        // still, the bounds alone are the cause.
        m_Zones.Add(ZoneAt(Vector3f(100.0f, 0.0f, 0.0f)), kWindZoneSpherical, 1.0f, 10.0f);
        ParticleSystem* system = Make({Vector3f(95.0f, 0.0f, 0.0f)});
        system->GetState().boundsMin = Vector3f(-1.0f, -1.0f, -1.0f);
        system->GetState().boundsMax = Vector3f(1.0f, 1.0f, 1.0f);
        Step(*system, 1.0f);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), 0), 0.0f, "culled");
        // The bounds now end at 91 and overlap the sphere, which begins at 90. The particle has
        // not moved, yet it gets the pull of 0.75 for half the radius.
        system->GetState().boundsMax = Vector3f(91.0f, 1.0f, 1.0f);
        Step(*system, 1.0f);
        EXPECT_NEAR(0.75f, system->GetParticles().velocity[0][0], 1e-5f) << "reached: pulled towards the centre";
    }

    TEST_F(ExternalForcesTest, TheSnapshotCarriesTheZoneAndItsPulsedStrength)
    {
        GameObject* turned = MakeObject("Turned", Vector3f(1.0f, 2.0f, 3.0f));
        // The scale reaches the direction: forward (0, 0, 1) becomes (0, 0, 2), so the snapshot
        // keeps the transform's axis with its length.
        turned->QueryComponent<Transform>()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        m_Zones.Add(turned->QueryComponent<Transform>(), kWindZoneSpherical, 3.0f, 4.0f, 1.0f, 0.0f);
        // A null transform and a mode that is neither of the two used elsewhere still take a slot,
        // so the snapshot count equals the count of the source.
        m_Zones.Add(nullptr, 5, 1.0f);
        ParticleSystem* system = Make({});
        ParticleSystemUpdateData data(*system);
        ExternalForcesModule::PrepareWindZones(data);
        ASSERT_EQ(2u, data.windZoneCount);
        const WindZoneSnapshot& s = data.windZones[0];
        EXPECT_EQ(1.0f, s.position[0]);
        EXPECT_EQ(3.0f, s.position[2]);
        EXPECT_EQ(2.0f, s.direction[2]) << "not normalized";
        EXPECT_EQ((int32_t)kWindZoneSpherical, s.mode);
        EXPECT_EQ(4.0f, s.radius);
        // The pulse adds 0.999 of the main strength here, not a full 1: 3 + 3 x 0.999 = 5.997.
        EXPECT_FLOAT_EQ(3.0f * 1.999f, s.strength) << "pulse 1 at frequency 0";
        EXPECT_EQ(5, data.windZones[1].mode) << "kept; the step skips it";
        EXPECT_FLOAT_EQ((float)(m_Time->GetTime() + m_Time->GetLevelLoadOffset()), data.windTime);
        data.ReleaseUpdateContext();
        EXPECT_EQ(nullptr, data.windZones);
        EXPECT_EQ(0u, data.windZoneCount);
    }

    TEST_F(ExternalForcesTest, ZonesAreTurnedIntoTheLocalFrame)
    {
        m_Zones.Add(ZoneAt(Vector3f(0.0f, 0.0f, 0.0f)), kWindZoneDirectional, 1.0f);
        ParticleSystem* system = Make({Vector3f(0.0f, 0.0f, 0.0f)});
        TurnQuarterAboutUp(*system);  // world +z is local -x
        Step(*system, 1.0f);
        // Strength 1 over one second gives speed 1; the turn changes the axis but not the length.
        ExpectVectorNear(Vector3f(-1.0f, 0.0f, 0.0f), VelocityOf(system->GetParticles(), 0), 1e-6f, "local");
        // Clears the local velocity of the first half before the simulation space changes, since
        // the next check expects the world push alone.
        FillMotionParticles(*system, 1);
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        Step(*system, 1.0f);
        ExpectVectorNear(Vector3f(0.0f, 0.0f, 1.0f), VelocityOf(system->GetParticles(), 0), 1e-6f, "world");
    }

    // Through a whole update: the wind blows and the snapshot memory is back afterwards.
    TEST_F(ExternalForcesTest, AnUpdateFreesItsSnapshots)
    {
        m_Zones.Add(ZoneAt(Vector3f(0.0f, 0.0f, 0.0f)), kWindZoneDirectional, 1.0f);
        m_Zones.Add(ZoneAt(Vector3f(0.0f, 0.0f, 0.0f)), kWindZoneSpherical, 1.0f, 100.0f);
        ParticleSystem* system = MakeSystem("Windy");
        system->GetModules().externalForces.enabled = true;
        // Without a start speed the velocity checked at the end cannot come from the emission.
        system->GetModules().initial.startSpeed.SetConstant(0.0f);
        BaseAllocator* temp = GetMemoryManager().GetAllocatorForLabel(kMemTempJobAlloc);
        ASSERT_NE(nullptr, temp);
        // Compared as a difference, because other users of the same allocator may hold blocks at
        // this point.
        const int before = temp->GetAllocationCount();
        // One second in fixed steps prepares and releases snapshots repeatedly, so a block left
        // behind by any step would show in the count.
        system->Simulate(kParticleSimulateRestart | kParticleSimulateFixedStep, 1.0f);
        EXPECT_EQ(before, temp->GetAllocationCount());
        ASSERT_GT(system->GetParticleCount(), 0u);
        EXPECT_GT(system->GetParticles().velocity[2][0], 0.0f) << "blown along +z";
    }

    TEST_F(ExternalForcesTest, TheAnimatedProperties)
    {
        ParticleSystem* system = Make({});
        ExternalForcesModulePropertyBindings bindings;
        ParticlePropertyTable table(kMemDefault);
        bindings.RegisterProperties(table);
        // The table order is the index the bindings take: 0 is the switch, 1 the multiplier. A
        // check that stops the test guards the access to entry 1 below.
        ASSERT_EQ(2u, table.size());
        EXPECT_EQ(ParticlePropertyHash("ExternalForcesModule.multiplier"), table[1].hash);
        EXPECT_EQ(::TypeOf<float>(), table[1].valueType);
        bindings.SetFloatValue(*system, 1, -4.0f);
        EXPECT_EQ(-4.0f, system->GetModules().externalForces.multiplier) << "no clamp";
        bindings.SetFloatValue(*system, 0, 0.0f);
        EXPECT_FALSE(system->GetModules().externalForces.enabled);
        // Index 2 is one past the last property and reads as 0.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 2));
    }

    TEST(ParticleExternalForcesStoredForm, FieldsRoundTrip)
    {
        ExternalForcesModule m;
        // The names are compared in order, so swapping two transfers fails here as well as
        // renaming one.
        EXPECT_EQ((std::vector<std::string>{"enabled", "multiplier"}), StoredFieldNames(m));
        m.enabled = true;
        m.multiplier = -2.5f;
        ExpectEveryReaderKeepsTheBytes(m, "external forces");
    }
}
