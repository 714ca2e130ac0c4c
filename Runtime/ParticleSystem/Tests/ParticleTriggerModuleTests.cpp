// The trigger module against real 3D box colliders: the default kill, leaving reported once
// when no collider is left, entering and leaving across steps, enter-kill, a component
// without a collider, unknown actions, the message with its lists and the age cap, the clamp,
// the properties and the stored form.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticlePhysicsTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/ParticleSystem/Modules/TriggerModule.h"

namespace particle_trigger_module_tests
{
    // Records, at each "OnParticleTrigger", the sizes of the system's four lists.
    class TriggerMessageRecorder : public Morva::Component
    {
        MORVA_OBJECT_CLASS(TriggerMessageRecorder, Morva::Component)
    public:
        // The class row below the namespace is given the same number, so the two have to be
        // changed together.
        enum { kClassID = 902292 };
        TriggerMessageRecorder(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
        // This is handed to the class row as a hook and is static because it works on the type,
        // not on an instance.
        static void InitializeClass()
        {
            // The callback captures nothing, so what it records has to go into the static s_Lists.
            GetMessageHandler().RegisterMessageCallback(
                *::TypeOf<TriggerMessageRecorder>(), EngineMessages::OnParticleTrigger,
                [](Object* receiver, int, MessageData&) {
                    // The unchecked cast relies on the callback being registered for this type
                    // only.
                    GameObject* go = static_cast<TriggerMessageRecorder*>(receiver)->GetGameObjectPtr();
                    ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
                    std::vector<size_t> sizes;
                    if (system != nullptr)
                        for (const auto& list : system->GetParticles().triggerLists)
                            sizes.push_back(list.size());
                    // One entry is added per message. Without a system the entry is an empty
                    // vector, so the number of entries still equals the number of messages
                    // received.
                    s_Lists.push_back(sizes);
                },
                nullptr);
        }
        // The storage is shared by all instances and outlives a test, so a test that counts
        // entries has to clear it first.
        static inline std::vector<std::vector<size_t>> s_Lists;

    protected:
        // A protected destructor keeps code outside the class from deleting a recorder directly or
        // placing one on the stack.
        ~TriggerMessageRecorder() override {}
    };
}
MORVA_ADD_CLASS_ROW_WITH_HOOKS(particle_trigger_module_tests::TriggerMessageRecorder, "", 902292, 2, false,
                               &particle_trigger_module_tests::TriggerMessageRecorder::InitializeClass, nullptr, nullptr);

namespace particle_trigger_module_tests
{
    using namespace particletest;

    // Make places the particles and the box, Test runs one module update, and the tests then read
    // ages and trigger lists straight from the particle buffer. Test does not call FinishUpdate,
    // so the lists stay filled until a test clears them or finishes the update itself.
    class TriggerTest : public ParticlePhysicsFixture
    {
    protected:
        // Particles of size 1 at rest at the given x positions, on a world-space system whose
        // trigger lists the box around x 0 (size 2).
        ParticleSystem* Make(std::initializer_list<float> xs)
        {
            ParticleSystem* system = MakeSystem("Triggered");
            // The age of 10 percent is the value the tests look for on particles that survive.
            FillMotionParticles(*system, xs.size(), 10.0f);
            size_t i = 0;
            for (float x : xs)
                system->GetParticles().position[0][i++] = x;
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            TriggerModule& m = Module(*system);
            m.enabled = true;
            // A size of 2 around the origin puts the faces at x -1 and 1. A particle of radius 0.5
            // therefore touches the box up to a distance of 1.5 from the centre.
            m_Box = Box("Zone", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f));
            // The pointer is also kept in m_Box, so a test can empty this slot and list the same
            // box again later.
            m.collisionShapes[0] = m_Box;
            return system;
        }
        TriggerModule& Module(ParticleSystem& system) { return system.GetModules().trigger; }
        void Test(ParticleSystem& system)
        {
            // Each call is one step of 0.02 s. The module is looked up when the pass runs, so
            // settings changed between two calls apply to the next one.
            RunMotionPass(system, 0.02f, [&](const ParticleModulePass& pass) { Module(system).Update(pass); });
        }
        size_t ListSize(ParticleSystem& system, int list) { return system.GetParticles().triggerLists[list].size(); }
        void MoveX(ParticleSystem& system, size_t i, float x) { system.GetParticles().position[0][i] = x; }

        BoxCollider* m_Box = nullptr;
    };

    TEST_F(TriggerTest, TheDefaultsKillEveryParticleTouchingAListedCollider)
    {
        // Radius 0.5: x 1.4 touches the box's face at 1, x 1.6 does not.
        ParticleSystem* system = Make({0.0f, 1.4f, 1.6f, -5.0f});
        Test(*system);
        const ParticleSystemParticles& p = system->GetParticles();
        // A kill shows as an age of 100 percent. The particle keeps its place in the buffer, so
        // the indices of the others do not shift and 2 and 3 can still be checked at their old
        // age.
        EXPECT_EQ(100.0f, p.agePercent[0]);
        EXPECT_EQ(100.0f, p.agePercent[1]);
        EXPECT_EQ(10.0f, p.agePercent[2]);
        EXPECT_EQ(10.0f, p.agePercent[3]);
        EXPECT_FALSE(p.usesTriggerState) << "no bits while entering and leaving do not matter";
    }

    TEST_F(TriggerTest, EnteringAndLeavingAreReportedAcrossSteps)
    {
        ParticleSystem* system = Make({0.0f, 5.0f});
        TriggerModule& m = Module(*system);
        m.inside = TriggerModule::kTriggerReport;
        m.outside = TriggerModule::kTriggerReport;
        m.enter = TriggerModule::kTriggerReport;
        m.exit = TriggerModule::kTriggerReport;
        Test(*system);
        // In the first step particle 0 has no earlier state, so being inside also counts as
        // entering. Particle 1 starts outside, which is not reported as leaving.
        EXPECT_EQ(1u, ListSize(*system, TriggerModule::kTriggerListInside));
        EXPECT_EQ(1u, ListSize(*system, TriggerModule::kTriggerListOutside));
        EXPECT_EQ(1u, ListSize(*system, TriggerModule::kTriggerListEnter));
        EXPECT_EQ(0u, ListSize(*system, TriggerModule::kTriggerListExit));
        // The lists still hold the first step's entries. They are emptied by hand so that the
        // counts below belong to the second step alone.
        for (auto& list : system->GetParticles().triggerLists)
            list.clear();
        // Particle 0 leaves, particle 1 arrives.
        MoveX(*system, 0, 5.0f);
        MoveX(*system, 1, 0.0f);
        Test(*system);
        // This is fatal on failure because the next line reads element 0. The lists hold particle
        // indices, so the value 1 there means particle 1 entered.
        ASSERT_EQ(1u, ListSize(*system, TriggerModule::kTriggerListEnter));
        EXPECT_EQ(1u, system->GetParticles().triggerLists[TriggerModule::kTriggerListEnter][0]);
        ASSERT_EQ(1u, ListSize(*system, TriggerModule::kTriggerListExit));
        EXPECT_EQ(0u, system->GetParticles().triggerLists[TriggerModule::kTriggerListExit][0]);
        EXPECT_EQ(10.0f, system->GetParticles().agePercent[0]) << "reporting kills nobody";
    }

    TEST_F(TriggerTest, WithNoColliderLeftTheFormerlyInsideLeaveOnce)
    {
        ParticleSystem* system = Make({0.0f, 0.5f, 5.0f});
        TriggerModule& m = Module(*system);
        // Killing is the default action for particles inside, so it is switched off to keep both
        // particles alive for the later steps.
        m.inside = TriggerModule::kTriggerIgnore;
        m.exit = TriggerModule::kTriggerReport;
        Test(*system);
        // The first step only records that particles 0 and 1 are inside, and nobody has left yet.
        EXPECT_EQ(0u, ListSize(*system, TriggerModule::kTriggerListExit));
        // This empties the only filled slot. The module then has no collider to test against but
        // still knows who was inside.
        m.collisionShapes[0] = PPtr<Morva::Component>();
        Test(*system);
        // Both particles that were inside are reported, in rising index order. Particle 2 was
        // never inside and does not appear.
        ASSERT_EQ(2u, ListSize(*system, TriggerModule::kTriggerListExit));
        EXPECT_EQ(0u, system->GetParticles().triggerLists[TriggerModule::kTriggerListExit][0]);
        EXPECT_EQ(1u, system->GetParticles().triggerLists[TriggerModule::kTriggerListExit][1]);
        system->GetParticles().triggerLists[TriggerModule::kTriggerListExit].clear();
        // The previous step already turned both particles to outside, so a further step without
        // colliders has nobody left to report.
        Test(*system);
        EXPECT_EQ(0u, ListSize(*system, TriggerModule::kTriggerListExit)) << "once";

        // Leaving kills with exit Kill.
        m.collisionShapes[0] = m_Box;
        m.exit = TriggerModule::kTriggerKill;
        // With the box listed again, this step marks particles 0 and 1 as inside. Without it the
        // move below would not count as leaving.
        Test(*system);
        MoveX(*system, 0, 5.0f);
        Test(*system);
        EXPECT_EQ(100.0f, system->GetParticles().agePercent[0]);
        EXPECT_EQ(10.0f, system->GetParticles().agePercent[1]) << "still inside";
    }

    TEST_F(TriggerTest, EnterKillKillsEveryParticleInsideAndUnknownActionsIgnore)
    {
        ParticleSystem* system = Make({0.0f, 0.5f, 5.0f});
        TriggerModule& m = Module(*system);
        m.inside = TriggerModule::kTriggerIgnore;
        m.enter = TriggerModule::kTriggerKill;
        // Particles 0 and 1 are inside at the first step, which counts as entering, so the enter
        // action kills them although the inside action ignores them.
        Test(*system);
        EXPECT_EQ(100.0f, system->GetParticles().agePercent[0]);
        EXPECT_EQ(100.0f, system->GetParticles().agePercent[1]);
        EXPECT_EQ(10.0f, system->GetParticles().agePercent[2]);

        // The refill gives two particles at age 10 again, so the kills above cannot show in the
        // next check.
        FillMotionParticles(*system, 2, 10.0f);
        m.enter = 7;
        m.inside = -3;
        m.outside = 99;
        Test(*system);
        EXPECT_EQ(10.0f, system->GetParticles().agePercent[0]) << "unknown actions ignore";
    }

    TEST_F(TriggerTest, AComponentWithoutAColliderContributesNothing)
    {
        ParticleSystem* system = Make({0.0f});
        GameObject* empty = MakeObject("NoCollider", Vector3f(0.0f, 0.0f, 0.0f));
        // This replaces the box in slot 0. The box still exists around the particle, so the
        // particle's survival shows that only listed objects count.
        Module(*system).collisionShapes[0] = empty->QueryComponent<Transform>();
        Test(*system);
        EXPECT_EQ(10.0f, system->GetParticles().agePercent[0]);
        // A component of the box's object stands for the box.
        Module(*system).collisionShapes[3] = m_Box->GetGameObject().QueryComponent<Transform>();
        // The collider is found through the listed component's object. Slot 0 still holds the
        // component without a collider, so this also shows that later slots are read after one
        // that contributes nothing.
        Test(*system);
        EXPECT_EQ(100.0f, system->GetParticles().agePercent[0]);
    }

    TEST_F(TriggerTest, TheMessageSeesTheListsThenTheyEmptyAndAgesAreCapped)
    {
        // Entries from earlier tests would upset the count below.
        TriggerMessageRecorder::s_Lists.clear();
        ParticleSystem* system = Make({0.0f, 5.0f});
        // The recorder has to sit on the system's own object, because its callback looks up the
        // system there.
        AddComponent(system->GetGameObject(), TypeOf<TriggerMessageRecorder>());
        TriggerModule& m = Module(*system);
        m.inside = TriggerModule::kTriggerReport;
        m.outside = TriggerModule::kTriggerReport;
        Test(*system);
        // The age is set after the module pass and before FinishUpdate, so the cap checked below
        // comes from FinishUpdate.
        system->GetParticles().agePercent[1] = 500.0f;
        // The order inside this call matters: the message goes out while the lists are still
        // filled, and they are emptied afterwards. Emptying first would make the recorder see four
        // zeros.
        system->FinishUpdate();
        ASSERT_EQ(1u, TriggerMessageRecorder::s_Lists.size());
        // The sizes come in the order inside, outside, enter, exit. The extra parentheses stop the
        // macro from splitting its arguments at the commas in the braces.
        EXPECT_EQ((std::vector<size_t>{1u, 1u, 0u, 0u}), TriggerMessageRecorder::s_Lists[0]);
        for (int list = 0; list < 4; ++list)
            EXPECT_EQ(0u, ListSize(*system, list));
        EXPECT_EQ(kParticleMaxAgePercent, system->GetParticles().agePercent[1]);
        EXPECT_EQ(10.0f, system->GetParticles().agePercent[0]);

        // Sent after every update, lists or not.
        m.inside = TriggerModule::kTriggerIgnore;
        m.outside = TriggerModule::kTriggerIgnore;
        // No module pass runs before this call, so the lists are empty, and the message is still
        // expected.
        system->FinishUpdate();
        EXPECT_EQ(2u, TriggerMessageRecorder::s_Lists.size());
    }

    TEST_F(TriggerTest, ClampPropertiesAndStoredForm)
    {
        TriggerModule m;
        // The comparison covers the order of the fields as well as their names. Moving, renaming
        // or adding a stored field fails here.
        EXPECT_EQ((std::vector<std::string>{"enabled", "collisionShape0", "collisionShape1", "collisionShape2",
                                            "collisionShape3", "collisionShape4", "collisionShape5", "inside", "outside",
                                            "enter", "exit", "radiusScale"}),
                  StoredFieldNames(m));
        m.enabled = true;
        m.exit = TriggerModule::kTriggerReport;
        m.radiusScale = 3.0f;
        ExpectEveryReaderKeepsTheBytes(m, "trigger");
        m.radiusScale = 0.0f;
        // The consistency check raises a radius scale of 0 to 0.01. The animated property further
        // down writes 0 without this step.
        m.CheckConsistency();
        EXPECT_EQ(0.01f, m.radiusScale);

        ParticleSystem* system = MakeSystem("Bound");
        TriggerModulePropertyBindings bindings;
        ParticlePropertyTable table(kMemDefault);
        bindings.RegisterProperties(table);
        ASSERT_EQ(2u, table.size());
        EXPECT_EQ(ParticlePropertyHash("TriggerModule.radiusScale"), table[1].hash);
        EXPECT_EQ(::TypeOf<float>(), table[1].valueType);
        // The index passed here is the row in the property table, so 1 addresses the radius scale
        // checked above.
        bindings.SetFloatValue(*system, 1, 0.0f);
        EXPECT_EQ(0.0f, system->GetModules().trigger.radiusScale) << "no clamp";
    }

    TEST_F(TriggerTest, TwoDimensionalCollidersOfTheListedObjectsCountToo)
    {
        ParticleSystem* system = Make({5.0f, 8.0f});
        // The flat box covers x 4 to 6. The particle at 5 is inside it, while the one at 8 reaches
        // only to 7.5.
        BoxCollider2D* flat = Box2D("Flat", Vector3f(5.0f, 0.0f, 0.0f), Vector2f(2.0f, 2.0f));
        // The flat collider takes the slot of the 3D box. That box ends at x 1 and could not have
        // touched the particle at 5 anyway.
        Module(*system).collisionShapes[0] = flat;
        Test(*system);
        EXPECT_EQ(100.0f, system->GetParticles().agePercent[0]);
        EXPECT_EQ(10.0f, system->GetParticles().agePercent[1]);
    }
}
