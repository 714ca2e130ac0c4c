// The sub-emitter module and the update's sub-emitter records: kinds, duplicates, disabled
// and inactive entries, a system naming itself, the birth window of a timed and a looping
// sub-emitter, death without bursts, start delays from the seed, the release of the update's
// lists and the older stored form.

#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <float.h>

#include <vector>

#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"

namespace particle_sub_emitter_module_tests
{
    using namespace particletest;

    // Builds parent and child particle systems by hand, registers the children in the parent's sub
    // module and checks the results: the list from GetSubEmitters, the records PrepareModules
    // writes into the update data, and the particles a module pass or a kill adds to a child. A
    // record test goes through Parent, Sub, AddSubEmitter and PrepareModules, reads the records,
    // then calls ReleaseUpdateContext. MakeSystem leaves the systems stopped and off the manager's
    // list, so a test has to play or drive them itself. The last test leaves updates aside and
    // checks how the module is stored and how its older form converts.
    class SubEmitterTest : public ParticleFixture
    {
    protected:
        // Switches the sub module on, because a disabled one reports no sub-emitters and the
        // record checks would see zero counts.
        ParticleSystem* Parent()
        {
            ParticleSystem* parent = MakeSystem("Parent");
            parent->GetModules().sub.enabled = true;
            return parent;
        }
        // Parents the child's game object under the given system's object. This alone makes no
        // sub-emitter: the test still has to call AddSubEmitter with the kind it wants.
        ParticleSystem* Sub(ParticleSystem& parent, const char* name)
        {
            return MakeSystem(name, Vector3f(0.0f, 0.0f, 0.0f), &parent.GetGameObject());
        }
        // Copies the system pointers out so that one expectation can compare the order of the
        // records. The caller must pass an n no larger than the number of records.
        std::vector<ParticleSystem*> Systems(const SubEmitterEntry* entries, size_t n)
        {
            std::vector<ParticleSystem*> out;
            for (size_t i = 0; i < n; ++i)
                out.push_back(entries[i].system);
            return out;
        }
    };

    TEST_F(SubEmitterTest, RecordsStandBirthCollisionDeathAndOnlyBirthIsTimed)
    {
        ParticleSystem* parent = Parent();
        ParticleSystem* a = Sub(*parent, "A");
        ParticleSystem* b = Sub(*parent, "B");
        ParticleSystem* c = Sub(*parent, "C");
        a->GetReadOnlyState().startDelay.SetConstant(1.0f);
        // With looping off the birth record's duration is the system's length, 2 s; a looping
        // system would get FLT_MAX instead.
        a->GetReadOnlyState().looping = false;
        a->GetReadOnlyState().lengthInSec = 2.0f;
        SubModule& m = parent->GetModules().sub;
        // Added in the order death, collision, birth, the reverse of what is expected below, so
        // the test shows that records are grouped by kind and not by insertion.
        m.AddSubEmitter(c, kSubEmitterDeath, kSubEmitterInheritSize);
        m.AddSubEmitter(b, kSubEmitterCollision, 0);
        m.AddSubEmitter(a, kSubEmitterBirth, kSubEmitterInheritColor);
        ParticleSystemUpdateData data(*parent);
        ParticleSystem::PrepareModules(data);
        ASSERT_EQ(3u, data.subEmitterCount);
        EXPECT_EQ((std::vector<ParticleSystem*>{a, b, c}), Systems(data.subEmitters, 3));
        EXPECT_EQ(1u, data.birthCount);
        EXPECT_EQ(1u, data.collisionCount);
        EXPECT_EQ(1u, data.deathCount);
        EXPECT_EQ(1.0f, data.birth[0].startDelay);
        EXPECT_EQ(2.0f, data.birth[0].duration);
        EXPECT_EQ(kSubEmitterInheritColor, data.birth[0].inheritFlags);
        EXPECT_EQ(kSubEmitterInheritSize, data.death[0].inheritFlags);
        // Collision and death records react to an event and have no time window, so both timing
        // fields stay 0.
        for (const SubEmitterEntry* e : {data.collision, data.death})
        {
            EXPECT_EQ(0.0f, e->startDelay);
            EXPECT_EQ(0.0f, e->duration);
        }
        EXPECT_TRUE(c->GetState().isSubEmitter && c->GetState().stopEmitting) << "prepared as a sub-emitter";
        // The release clears the pointer and the counts, so the records must be read before it.
        data.ReleaseUpdateContext();
        EXPECT_EQ(nullptr, data.subEmitters);
        EXPECT_EQ(0u, data.birthCount + data.collisionCount + data.deathCount);
    }

    TEST_F(SubEmitterTest, DuplicatesCountOnceAndUnusableEntriesNotAtAll)
    {
        ParticleSystem* parent = Parent();
        ParticleSystem* twice = Sub(*parent, "Twice");
        SubModule& m = parent->GetModules().sub;
        // Entries are merged by system and kind together: birth, birth and death of the same
        // system give 1 birth + 1 death = 2.
        m.AddSubEmitter(twice, kSubEmitterBirth, 0);
        m.AddSubEmitter(twice, kSubEmitterBirth, 0);
        m.AddSubEmitter(twice, kSubEmitterDeath, 0);
        // Room for the three added entries, so the array would be large enough even if the
        // duplicates were not merged.
        ParticleSystem* systems[3];
        SubEmitterList list = m.GetSubEmitters(parent, systems, nullptr);
        EXPECT_EQ(1u, list.birthCount);
        EXPECT_EQ(1u, list.deathCount);
        EXPECT_EQ(2u, list.Count());

        m.enabled = false;
        EXPECT_EQ(0u, m.GetSubEmitters(parent, systems, nullptr).Count()) << "disabled";
        m.enabled = true;
        twice->GetGameObject().SetActive(false);
        EXPECT_EQ(0u, m.GetSubEmitters(parent, systems, nullptr).Count()) << "inactive";
        // Made active again so that the zero count further down comes from the disabled module
        // alone.
        twice->GetGameObject().SetActive(true);

        // A disabled module builds no records, yet the release frees the update's planes.
        m.enabled = false;
        CollisionModule& collision = parent->GetModules().collision;
        collision.enabled = true;
        // One plane gives the update one collision record to own, which makes the release
        // observable while the sub-emitter count is 0.
        collision.planes[0] = parent->GetGameObject().QueryComponent<Transform>();
        ParticleSystemUpdateData data(*parent);
        ParticleSystem::PrepareModules(data);
        EXPECT_EQ(0u, data.subEmitterCount);
        EXPECT_EQ(1u, data.collisionDataCount);
        data.ReleaseUpdateContext();
        EXPECT_EQ(nullptr, data.collisionData);
        EXPECT_EQ(0u, data.collisionDataCount);
    }

    TEST_F(SubEmitterTest, ASystemNamingItselfIsNoSubEmitter)
    {
        ParticleSystem* parent = Parent();
        // Registered as both birth and death, so the self reference has to be dropped for either
        // kind.
        parent->GetModules().sub.AddSubEmitter(parent, kSubEmitterBirth, 0);
        parent->GetModules().sub.AddSubEmitter(parent, kSubEmitterDeath, 0);
        ParticleSystemUpdateData data(*parent);
        ParticleSystem::PrepareModules(data);
        EXPECT_EQ(0u, data.subEmitterCount);
        data.ReleaseUpdateContext();

        // The capture starts after the record check, so it covers the played frames alone.
        LogCapture log;
        // Ten frames of 1/60 s are about 0.17 s, far below a 5 s lifetime, so no particle expires
        // before the count is read.
        parent->GetModules().initial.startLifetime.SetConstant(5.0f);
        // MakeSystem took the system off the manager's list; it has to go back on for the frame
        // phases to update it.
        parent->AddToManager();
        parent->Play(true);
        for (int frame = 0; frame < 10; ++frame)
            Frame();
        EXPECT_TRUE(log.entries.empty()) << "no cycle to report";
        EXPECT_GT(parent->GetParticleCount(), 0u);
        // If the system were treated as its own sub-emitter it would be flagged here, as a
        // prepared child is, and its own emission would be stopped.
        EXPECT_FALSE(parent->GetState().isSubEmitter);
    }

    TEST_F(SubEmitterTest, ARandomStartDelayIsTheSameEveryUpdate)
    {
        ParticleSystem* parent = Parent();
        ParticleSystem* sub = Sub(*parent, "Delayed");
        sub->GetReadOnlyState().startDelay.SetTwoConstants(0.5f, 2.0f);
        parent->GetModules().sub.AddSubEmitter(sub, kSubEmitterBirth, 0);
        float delays[2];
        for (float& delay : delays)
        {
            // A new update data object for each round, so equal delays cannot come from a kept
            // record; they rest on the fixed seed MakeSystem sets.
            ParticleSystemUpdateData data(*parent);
            ParticleSystem::PrepareModules(data);
            ASSERT_EQ(1u, data.birthCount);
            delay = data.birth[0].startDelay;
            data.ReleaseUpdateContext();
        }
        EXPECT_EQ(delays[0], delays[1]);
        EXPECT_GE(delays[0], 0.5f);
        EXPECT_LE(delays[0], 2.0f);
    }

    // The birth emission at a parent particle's ages (10 s lifetime), 0.1 s steps.
    class SubEmitterBirthTest : public SubEmitterTest, public ::testing::WithParamInterface<bool>
    {
    };

    // The window is measured in the parent particle's age: a delay of 1 s and a length of 2 s open
    // it at 1 s and close it at 3 s, while a looping sub-emitter never closes.
    TEST_P(SubEmitterBirthTest, ABirthSubEmitterSpawnsWithinItsWindow)
    {
        const bool looping = GetParam();
        ParticleSystem* parent = Parent();
        ParticleSystem* sub = Sub(*parent, "Trail");
        ParticleSystemReadOnlyState& settings = sub->GetReadOnlyState();
        settings.startDelay.SetConstant(1.0f);
        settings.lengthInSec = 2.0f;
        settings.looping = looping;
        // 20 particles per second over a 0.1 s step make 2, so a step inside the window has
        // something to spawn.
        sub->GetModules().emission.rateOverTime.SetConstant(20.0f);
        sub->GetModules().initial.startLifetime.SetConstant(100.0f);
        parent->GetModules().sub.AddSubEmitter(sub, kSubEmitterBirth, 0);
        parent->Play(true);
        AddParticle(*parent, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 10.0f);
        ParticleSystemUpdateData data(*parent);
        ParticleSystem::PrepareModules(data);
        ASSERT_EQ(1u, data.birthCount);
        EXPECT_EQ(looping ? FLT_MAX : 2.0f, data.birth[0].duration);
        const float lanes[4] = {0.1f, 0.1f, 0.1f, 0.1f};
        const ParticleModulePass pass{data, parent->GetParticles(), 0, 1, lanes};
        struct Age
        {
            float seconds;
            bool spawns;
        };
        // 0.55 s lies before the delay, 1.55 s and 2.95 s lie inside the window, and 3.55 s and 8
        // s lie past its end, where the result depends on looping.
        for (const Age& age : {Age{0.55f, false}, Age{1.55f, true}, Age{2.95f, true}, Age{3.55f, looping}, Age{8.0f, looping}})
        {
            // Ages are stored as a percentage of the lifetime. With 10 s, seconds / 10 * 100 is
            // seconds * 10, so 1.55 s becomes 15.5.
            parent->GetParticles().agePercent[0] = age.seconds * 10.0f;
            // Children from earlier ages stay in the system, so each step compares with the count
            // just before it.
            const size_t before = sub->GetParticleCount();
            parent->GetModules().sub.Update(pass);
            EXPECT_EQ(age.spawns, sub->GetParticleCount() > before) << "at " << age.seconds << " s";
        }
        // The five passes share one prepared update, so the release has to wait until the loop is
        // done.
        data.ReleaseUpdateContext();
    }

    INSTANTIATE_TEST_SUITE_P(Looping, SubEmitterBirthTest, ::testing::Values(false, true));

    TEST_F(SubEmitterTest, ADeathSubEmitterWithoutBurstsSpawnsNothing)
    {
        ParticleSystem* parent = Parent();
        ParticleSystem* sub = Sub(*parent, "Quiet");
        sub->GetModules().emission.burstCount = 0;
        // A high rate over time shows that a death spawn takes nothing from it; with no bursts
        // there is nothing to emit.
        sub->GetModules().emission.rateOverTime.SetConstant(100.0f);
        parent->GetModules().sub.AddSubEmitter(sub, kSubEmitterDeath, 0);
        parent->Play(true);
        // An age of 100.5 percent is past the end of the lifetime, so the particle is due to die.
        AddParticle(*parent, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 100.5f);
        ParticleSystemUpdateData data(*parent);
        ParticleSystem::PrepareModules(data);
        size_t count = 1;
        // The kill lowers count through the reference, from 1 to 0. Checking it proves that a
        // death took place and the empty child is not just an event that never came.
        ParticleSystem::KillParticle(data, parent->GetParticles(), 0, count);
        data.ReleaseUpdateContext();
        EXPECT_EQ(0u, count);
        EXPECT_EQ(0u, sub->GetParticleCount());
    }

    // The first stored version: six references.
    struct SubVersion1
    {
        bool enabled = true;
        PPtr<ParticleSystem> refs[6];
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The order gives each kind two slots: 0 and 1 birth, 2 and 3 collision, 4 and 5
            // death.
            static const char* const kNames[6] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
                                                  "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1"};
            transfer.SetVersion(1);
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            for (int i = 0; i < 6; ++i)
                transfer.Transfer(refs[i], kNames[i]);
        }
        // Gives the current module's type name, so the data is taken for an older SubModule and
        // not for another type.
        static const char* GetTypeString() { return "SubModule"; }
    };

    TEST_F(SubEmitterTest, TheStoredFormAndTheSixOlderReferences)
    {
        SubModule m;
        EXPECT_EQ((std::vector<std::string>{"enabled", "subEmitters"}), StoredFieldNames(m));
        ParticleSystem* sub = MakeSystem("Stored");
        m.enabled = true;
        m.AddSubEmitter(sub, kSubEmitterCollision, kSubEmitterInheritRotation);
        ExpectEveryReaderKeepsTheBytes(m, "sub-emitters");

        SubVersion1 deathOnly;
        // Slot 4 is the first death reference; the other five stay empty and must leave no entries
        // behind.
        deathOnly.refs[4] = sub;
        SubModule one;
        // The target starts with a birth entry whose properties are 1, so the checks show that
        // conversion replaces the list and resets the flags instead of appending.
        one.AddSubEmitter(sub, kSubEmitterBirth, 1);
        ConvertFrom(deathOnly, one);
        ASSERT_EQ(1u, one.subEmitters.size());
        EXPECT_EQ(kSubEmitterDeath, one.subEmitters[0].type);
        EXPECT_EQ(sub->GetInstanceID(), one.subEmitters[0].emitter.GetInstanceID());
        EXPECT_EQ(0, one.subEmitters[0].properties);

        SubVersion1 none;
        SubModule empty;
        // Six empty references still convert to a list of one: a birth entry that names no system.
        ConvertFrom(none, empty);
        ASSERT_EQ(1u, empty.subEmitters.size());
        EXPECT_EQ(kSubEmitterBirth, empty.subEmitters[0].type);
        EXPECT_EQ(kInstanceIDNone, empty.subEmitters[0].emitter.GetInstanceID());
        EXPECT_EQ(0u, empty.CountSubEmitters()) << "a single unresolved entry counts 0";
    }
}
