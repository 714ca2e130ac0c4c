// The avatar part registry: one shared instance, records read once from a stored list (a
// missing or ill-formed list logged and left empty, read again later), lookups, asset names,
// the cache, requests and the part selection record; the assembly job's early ends, its one
// slot, the missing shader, and the registry's busy flag taken in turn and released; loads
// from bundles that the job waits for, and a job stopped while one is pending.
#include "Game/Tests/GameTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/SkinnedPartCombiner.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/AvatarPartRegistry.h"
#include "Game/Common/DeploymentTexts.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

namespace avatar_part_registry_tests
{

namespace avatar_registry_test
{
    // Has no behaviour of its own. The bundle tests need some script to run the loader's
    // coroutines on, and this is it.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "AvatarRegistryTestRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };
}

QUORAX_REGISTER(avatar_registry_test::Runner, "AvatarRegistryTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using namespace game_test;
    using game::AvatarPartRegistry;

    // Filled by the log sink that SetUp installs: level 2 goes to the errors, every other level to
    // the infos.
    std::vector<std::string> s_Errors, s_Infos;
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    class AvatarPartRegistryTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The registry is one shared instance, so records, cache and busy flag would pass from
            // test to test. It is reset here and again in TearDown.
            AvatarPartRegistry::ResetForTests();
            s_Errors.clear();
            s_Infos.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                (level == 2 ? s_Errors : s_Infos).push_back(Utf8(text));
            });
            // The process id keeps test processes running at the same time from sharing a file.
            // Nothing is written yet, so a test that loads without calling Store meets a missing
            // file.
            m_Path = ::testing::TempDir() + "avatar_records_" + std::to_string(getpid()) + ".json";
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            AvatarPartRegistry::ResetForTests();
            // Many tests never write the file; removing one that is not there merely returns an
            // error, which is ignored.
            std::remove(m_Path.c_str());
            GameTest::TearDown();
        }
        // Replaces the whole file. The stream is a temporary and closes at the end of the
        // statement, so the text is on disk before a following LoadRecords.
        void Store(const std::string& text) { std::ofstream(m_Path, std::ios::binary | std::ios::trunc) << text; }
        std::string m_Path;
    };

    TEST_F(AvatarPartRegistryTest, OneSharedInstanceWithItsNamesAndCombiner)
    {
        Ref<AvatarPartRegistry> a = AvatarPartRegistry::get_Instance();
        // Compares the pointers: the second call must return the same object, not an equal one.
        EXPECT_EQ(AvatarPartRegistry::get_Instance().Get(), a.Get());
        EXPECT_EQ(AvatarPartRegistry::PartCount, 9);
        // The name table must have one entry for each part, as FormatAssetName picks the name by
        // part index.
        ASSERT_EQ(a->PartNames->get_Length(), 9);
        EXPECT_NE(a->PartSwap.Get(), nullptr);
        EXPECT_EQ(a->Records->get_Count(), 0);
        EXPECT_EQ(a->Cache->get_Count(), 0);
    }

    TEST_F(AvatarPartRegistryTest, RecordsLoadOnceAndAFailureLeavesThemEmpty)
    {
        Ref<AvatarPartRegistry> registry = AvatarPartRegistry::get_Instance();
        // Missing, then ill-formed: logged, empty (not null), and every later call still works.
        registry->LoadRecords(S(m_Path));
        // The count can be read, which shows that the failed load left an empty collection and not
        // null.
        EXPECT_EQ(registry->Records->get_Count(), 0);
        EXPECT_EQ(s_Errors.size(), 1u);
        Store("[{\"Id\":");
        registry->LoadRecords(S(m_Path));
        EXPECT_EQ(registry->Records->get_Count(), 0);
        EXPECT_EQ(s_Errors.size(), 2u);
        // An unknown id gives null, not an exception, even with no records loaded.
        EXPECT_EQ(registry->FindRecord(7).Get(), nullptr);

        // A later call reads again; a type name in the file chooses nothing.
        Store(R"([{"Id":7,"BaseId":2,"PartIds":[1,2],"Variants":[0,1]},{"Id":8,"$type":"System.Object"}])");
        registry->LoadRecords(S(m_Path));
        ASSERT_EQ(registry->Records->get_Count(), 2);
        EXPECT_EQ(registry->FindRecord(7)->BaseId, 2);
        // Record 8 names System.Object as its type in the file, yet it is an AvatarRecord like the
        // other. The stored text must not decide which class is created.
        EXPECT_EQ(registry->FindRecord(8)->QuoraxGetClass(), ClassOf<game::AvatarRecord>());
        ASSERT_FALSE(s_Infos.empty());
        EXPECT_NE(s_Infos.back().find("7"), std::string::npos);

        // Loaded: not read again, even when the stored list changed.
        Store(R"([{"Id":9}])");
        registry->LoadRecords(S(m_Path));
        // The file now holds only record 9, but the two loaded records stay: once there are
        // records, LoadRecords does not read again.
        EXPECT_EQ(registry->Records->get_Count(), 2);
        EXPECT_EQ(registry->FindRecord(9).Get(), nullptr);
    }

    TEST_F(AvatarPartRegistryTest, AssetNamesCacheAndRequests)
    {
        Ref<AvatarPartRegistry> registry = AvatarPartRegistry::get_Instance();
        using namespace game::deployment;
        // The flag chooses the texture text or the mesh text. The part index is used twice, as the
        // number after the prefix and to pick the part name, so part 3 gives "3" and the fourth
        // name.
        EXPECT_EQ(Utf8(registry->FormatAssetName(true, 3, S("x"))),
                  std::string(kAvatarAssetPrefix) + "3" + kAvatarAssetSeparator + kAvatarPartNames[3] + kAvatarTextureText + "x");
        EXPECT_EQ(Utf8(registry->FormatAssetName(false, 0, S(""))),
                  std::string(kAvatarAssetPrefix) + "0" + kAvatarAssetSeparator + kAvatarPartNames[0] + kAvatarMeshText);
        // The nearest values outside the valid range 0 to 8. Each must raise the managed index
        // exception, which reaches C++ inside the wrapper; if nothing is thrown, ADD_FAILURE
        // reports which value got through.
        for (int32_t bad : { 9, -1 })
        {
            try
            {
                registry->FormatAssetName(true, bad, S("x"));
                ADD_FAILURE() << bad;
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                EXPECT_NE(As<System::IndexOutOfRangeException>(w.Exception()).Get(), nullptr);
            }
        }

        EXPECT_EQ(registry->GetCached(S("shader")).Get(), nullptr);
        Ref<System::Object> first = New<System::Object>(), second = New<System::Object>();
        // The value comes first and the key second. A second call with the same key replaces the
        // value instead of failing.
        registry->SetCached(first, S("shader"));
        EXPECT_EQ(registry->GetCached(S("shader")).Get(), first.Get());
        registry->SetCached(second, S("shader"));
        EXPECT_EQ(registry->GetCached(S("shader")).Get(), second.Get());

        Ref<AvatarPartRegistry::AvatarRequest> request = registry->NewRequest(1, first, 2, second);
        EXPECT_EQ(request->A, 1);
        EXPECT_EQ(request->B.Get(), first.Get());
        EXPECT_EQ(request->C, 2);
        EXPECT_EQ(request->D.Get(), second.Get());
        // The request also points back to the registry that made it, in addition to the four
        // values passed in.
        EXPECT_EQ(request->Registry.Get(), registry.Get());
    }

    TEST_F(AvatarPartRegistryTest, SelectionHoldsAZeroPairPerPart)
    {
        Ref<game::AvatarSelection> selection = New<game::AvatarSelection>();
        ASSERT_EQ(selection->Parts->get_Length(), 9);
        for (Ref<Array<int32_t>> pair : *selection->Parts)
        {
            ASSERT_EQ(pair->get_Length(), 2);
            EXPECT_EQ(pair->at(0), 0);
            EXPECT_EQ(pair->at(1), 0);
        }
        // Each part needs an array of its own. If parts shared one pair, choosing something for
        // one part would change the others as well.
        EXPECT_NE(selection->Parts->at(0).Get(), selection->Parts->at(1).Get());
    }
}

// [SECTION] CharacterAssemblyJob
namespace
{
    using fake_engine::Recorder;
    // The loader callback captures nothing, so what it records and what it answers are kept in
    // statics, which SetUp sets anew.
    std::vector<std::string> s_Asked;
    Ref<MorvaEngine::Object> s_Base;
    bool s_FailLoads;
    constexpr const char* kCloneCall = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    // Runs the assembly job with load mode 0, where each asset is asked of a replaceable loader
    // and answered at once. The job can then be stepped by hand without frames or bundles.
    class AssemblyJobTest : public AvatarPartRegistryTest
    {
    protected:
        void SetUp() override
        {
            AvatarPartRegistryTest::SetUp();
            s_Asked.clear();
            s_FailLoads = false;
            game::BundleManager::loadMode = 0;
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                    // Noted before the possible throw, so a failed request is counted too.
                    s_Asked.push_back(Utf8(name));
                    if (s_FailLoads)
                        Throw(New<System::InvalidOperationException>(QUORAX_STR("load failed")));
                    // Only the first request since s_Asked was cleared gets the base prefab; later
                    // ones, for meshes and the rest, get null. A test that runs a second job
                    // without clearing the list gets no base model for it.
                    return s_Asked.size() == 1 ? s_Base : Ref<MorvaEngine::Object>();
                });
            s_Base = Engine().CreateGameObject("base prefab");
            Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("base");
            Engine().CreateGameObject("hips", clone);
            // The fake clone call returns this prepared object with its "hips" child, so the job
            // has a skeleton to work on whatever prefab it clones.
            Recorder().SetObjectResult(kCloneCall, clone.GetObject());
            m_Registry = AvatarPartRegistry::get_Instance();
            // One record with nine part ids and nine variants, one for each part slot.
            Store(R"([{"Id":5,"BaseId":2,"PartIds":[1,2,3,4,5,6,7,8,9],"Variants":[0,0,0,1,0,0,0,0,0]}])");
            m_Registry->LoadRecords(S(m_Path));
        }
        void TearDown() override
        {
            // The loader is static in BundleManager, so it is removed before the objects it hands
            // out are released.
            game::BundleManager::resourceLoader = nullptr;
            s_Base = nullptr;
            m_Registry = nullptr;
            AvatarPartRegistryTest::TearDown();
        }
        // Steps a job to its end and returns how many times it yielded. The limit of 1000 keeps a
        // job that waits for ever from hanging the test; the checks after it then fail instead.
        static int32_t Run(const Ref<System::Collections::IEnumerator>& job)
        {
            int32_t steps = 0;
            while (steps < 1000 && job->MoveNext())
                ++steps;
            return steps;
        }
        Ref<AvatarPartRegistry> m_Registry;
    };

    TEST_F(AssemblyJobTest, AnUnknownIdOrNoRecordEndsAtOnce)
    {
        // Set by hand so that a job which took or released the registry by mistake would show: the
        // flag must still be true afterwards.
        m_Registry->Busy = true;  // untouched either way
        EXPECT_FALSE(m_Registry->AssembleById(99, S("kind"), -1, New<game::AvatarTarget>())->MoveNext());
        EXPECT_FALSE(m_Registry->StartAssembly(nullptr, S("kind"), -1, New<game::AvatarTarget>())->MoveNext());
        EXPECT_TRUE(m_Registry->Busy);
        EXPECT_TRUE(s_Asked.empty());
        // A known id yields the job itself for the caller to wait on.
        Ref<System::Collections::IEnumerator> byId = m_Registry->AssembleById(5, S("kind"), 3, New<game::AvatarTarget>());
        // The first step returns the job as the current value, which a coroutine driver can then
        // wait on. The job itself is not stepped here, so the busy flag does not matter.
        ASSERT_TRUE(byId->MoveNext());
        EXPECT_NE(As<game::CharacterAssemblyJob>(byId->get_Current()).Get(), nullptr);
    }

    TEST_F(AssemblyJobTest, AMissingShaderLogsAndAssemblesNothingForTheOneSlot)
    {
        Ref<game::AvatarTarget> target = New<game::AvatarTarget>();
        Run(m_Registry->StartAssembly(m_Registry->FindRecord(5), S("kind"), 3, target));
        // The job ended early, with no character made, and still had to give the registry back. A
        // flag left set would block every later job.
        EXPECT_FALSE(m_Registry->Busy);
        EXPECT_EQ(target->Character.Get(), nullptr);
        ASSERT_FALSE(s_Errors.empty());
        EXPECT_NE(s_Errors.back().find(game::deployment::kAvatarShader), std::string::npos);
        // The base model, then slot 3's mesh only.
        ASSERT_EQ(s_Asked.size(), 2u) << (s_Asked.empty() ? "" : s_Asked.back());
        EXPECT_NE(s_Asked[0].find("base_2_kind"), std::string::npos) << s_Asked[0];
        EXPECT_NE(s_Asked[1].find(std::string("3") + game::deployment::kAvatarAssetSeparator + game::deployment::kAvatarPartNames[3]),
                  std::string::npos)
            << s_Asked[1];
    }

    // The busy flag works as a lock between jobs. A job that finds it set yields each frame and
    // asks for nothing; a job that holds it must release it at its end, on failure and when
    // disposed, but a job that is still waiting must leave it alone.
    TEST_F(AssemblyJobTest, JobsOnOneRegistryTakeTurnsAndReleaseIt)
    {
        Ref<game::AvatarTarget> target = New<game::AvatarTarget>();
        // Stands in for a second job, so the test decides when the registry becomes free.
        m_Registry->Busy = true;  // another job is assembling
        Ref<System::Collections::IEnumerator> waiting = m_Registry->StartAssembly(m_Registry->FindRecord(5), S("kind"), 0, target);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(waiting->MoveNext());
        EXPECT_TRUE(s_Asked.empty());
        // Stopped while waiting for its turn: the other job keeps the registry.
        Cast<game::CharacterAssemblyJob>(waiting)->Dispose();
        // The disposed job had not taken the flag. Clearing it here would let a third job in while
        // the first is still assembling.
        EXPECT_TRUE(m_Registry->Busy);
        // A disposed job is finished: it does not go on waiting for its turn.
        EXPECT_FALSE(waiting->MoveNext());

        Ref<System::Collections::IEnumerator> next = m_Registry->StartAssembly(m_Registry->FindRecord(5), S("kind"), 0, target);
        EXPECT_TRUE(next->MoveNext());
        // The waiting job sees this on its next step, takes the registry and runs through.
        m_Registry->Busy = false;  // the other job ended
        Run(next);
        EXPECT_FALSE(m_Registry->Busy);
        EXPECT_FALSE(s_Asked.empty());

        // A step that fails frees the registry too.
        s_FailLoads = true;
        // The loader throws inside MoveNext. The exception reaches the caller, but the flag is
        // cleared on the way out.
        EXPECT_THROW(Run(m_Registry->StartAssembly(m_Registry->FindRecord(5), S("kind"), 0, target)), QuoraxExceptionWrapper);
        EXPECT_FALSE(m_Registry->Busy);

        try
        {
            // Like other coroutine enumerators, a job runs only forward and answers Reset with
            // NotSupportedException.
            New<game::CharacterAssemblyJob>(m_Registry->FindRecord(5), S("kind"), 0, target, m_Registry)->Reset();
            ADD_FAILURE() << "no error";
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            EXPECT_NE(As<System::NotSupportedException>(w.Exception()).Get(), nullptr);
        }
    }

    // [SECTION] Loads from bundles (load mode 1): the engine hands each asset over in a later
    // frame, and the job waits for it a frame at a time.
    using fake_engine::CoroutineDriver;

    // Runs the same job against a fake bundle. A load stays pending until the test calls
    // CompleteBundleLoads, so the test can look at the job, or stop it, in the middle of a load.
    class BundledAssemblyTest : public AssemblyJobTest
    {
    protected:
        void SetUp() override
        {
            // The base SetUp has to come first: it creates s_Base, which is served below, and sets
            // load mode 0, which is then changed to 1.
            AssemblyJobTest::SetUp();
            CoroutineDriver::Install();
            CoroutineDriver::WaitForOperations(true);
            game::BaseFun::coroutineRunner = AddScript<avatar_registry_test::Runner>("runner");
            game::BundleManager::loadMode = 1;
            m_Bundle = fake_engine::AddFakeBundle("avatar");
            // Only the base model is put in a bundle. The part meshes are left out on purpose, and
            // a job finds nothing for them.
            Serve(std::string(game::deployment::kAvatarBasePrefix) + "2_kind" + game::deployment::kAvatarBaseSuffix, s_Base);
        }
        void TearDown() override
        {
            // Loads still pending end first, so the bundle manager is idle again.
            fake_engine::CompleteBundleLoads();
            // One frame lets the loading coroutine take the finished result and go idle. StopAll
            // comes after it, because stopping a coroutine halfway could leave the static
            // busyState set for the next test.
            Frames(1);
            CoroutineDriver::StopAll();
            EXPECT_EQ(game::BundleManager::busyState, game::BundleManager::kIdle);
            // Static too, and its entries hold the fake bundle, so it is emptied before m_Bundle
            // is dropped.
            game::BundleManager::LoadedBundles()->Clear();
            game::BundleManager::loadMode = 0;
            game::BaseFun::coroutineRunner = nullptr;
            m_Bundle = nullptr;
            AssemblyJobTest::TearDown();
        }
        // The asset under path, in a bundle of its own name as the loader derives it.
        void Serve(const std::string& path, Ref<MorvaEngine::Object> asset)
        {
            // Both the bundle's name and the asset's key come from the normalized path. The raw
            // path would not match where normalizing changes it, and the load would find nothing.
            Ref<System::String> name = game::BundleManager::NormalizeAssetPath(S(path));
            Ref<game::BundleEntry> entry = New<game::BundleEntry>();
            entry->bundle = Ref<MorvaEngine::AssetBundle>::FromObject(m_Bundle);
            game::BundleManager::LoadedBundles()->set_Item(game::BundleManager::BundleNameForPath(name, true), entry);
            fake_engine::SetBundleAsset(m_Bundle, Utf8(name).c_str(), asset.GetObject());
        }
        // Advances the coroutine driver only. A job held by a test is not on the driver and has to
        // be stepped with MoveNext.
        static void Frames(int32_t count)
        {
            for (int32_t i = 0; i < count; ++i)
                CoroutineDriver::Frame(0.02f);
        }
        QuoraxObject* m_Bundle = nullptr;  // also held by the bundle entries
    };

    TEST_F(BundledAssemblyTest, TheJobWaitsForEachLoadUntilTheBundleHandsItOver)
    {
        Ref<game::AvatarTarget> target = New<game::AvatarTarget>();
        Ref<System::Collections::IEnumerator> job = m_Registry->StartAssembly(m_Registry->FindRecord(5), S("kind"), 3, target);
        // The first step takes the registry and starts one load, that of the base model; the parts
        // are not asked for until it has arrived.
        ASSERT_TRUE(job->MoveNext());
        EXPECT_TRUE(m_Registry->Busy);
        EXPECT_EQ(fake_engine::PendingBundleLoads(), 1);
        // Frames pass but the load is not completed, so every step must yield again.
        for (int i = 0; i < 3; ++i)
        {
            Frames(1);
            EXPECT_TRUE(job->MoveNext()) << i;
        }
        EXPECT_EQ(Recorder().Count(kCloneCall), 0u);  // the base model has not arrived

        // Completing the load is not enough: a frame must pass for the loader to hand the asset on
        // before the job is run to its end.
        fake_engine::CompleteBundleLoads();
        Frames(1);
        Run(job);
        // The base model arrived and was cloned as the skeleton; slot 3's mesh is in no loaded
        // bundle (done at once, nothing), then the shader is missing.
        EXPECT_EQ(Recorder().Count(kCloneCall), 1u);
        EXPECT_FALSE(m_Registry->Busy);
        EXPECT_EQ(target->Character.Get(), nullptr);
        ASSERT_FALSE(s_Errors.empty());
        EXPECT_NE(s_Errors.back().find(game::deployment::kAvatarShader), std::string::npos);
        EXPECT_TRUE(s_Asked.empty());  // nothing went to the resource loader
    }

    TEST_F(BundledAssemblyTest, AJobStoppedWhileALoadIsPendingFreesTheRegistry)
    {
        Ref<game::AvatarTarget> target = New<game::AvatarTarget>();
        Ref<System::Collections::IEnumerator> job = m_Registry->StartAssembly(m_Registry->FindRecord(5), S("kind"), 3, target);
        // From here the job holds the registry and has a load under way, unlike the disposed job
        // in the turn-taking test, which was still waiting.
        ASSERT_TRUE(job->MoveNext());
        Frames(2);
        EXPECT_TRUE(job->MoveNext());
        ASSERT_TRUE(m_Registry->Busy);
        Cast<game::CharacterAssemblyJob>(job)->Dispose();
        // Dispose frees the registry at once and does not wait for the load to end.
        EXPECT_FALSE(m_Registry->Busy);

        // The load ends later; the stopped job takes nothing from it.
        fake_engine::CompleteBundleLoads();
        Frames(1);
        EXPECT_FALSE(job->MoveNext());
        // The asset arrived after the job was stopped, so nothing may be cloned from it. The flag
        // must also stay clear, as a late release could take the registry from a newer job.
        EXPECT_EQ(Recorder().Count(kCloneCall), 0u);
        EXPECT_FALSE(m_Registry->Busy);

        // The next job takes the registry at once.
        Ref<System::Collections::IEnumerator> next = m_Registry->StartAssembly(m_Registry->FindRecord(5), S("kind"), 3, target);
        ASSERT_TRUE(next->MoveNext());
        EXPECT_TRUE(m_Registry->Busy);
        EXPECT_EQ(fake_engine::PendingBundleLoads(), 1);
        // Its load is left pending here; TearDown completes it before checking that the manager is
        // idle.
        Cast<game::CharacterAssemblyJob>(next)->Dispose();
        EXPECT_FALSE(m_Registry->Busy);
    }
}

}  // namespace avatar_part_registry_tests
