// The deal playback state: a 5021 reply kept and handed to a waiting table or played in the
// table scene, its failures, and what a table release resets.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Session/GameBase.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace resume_state_tests
{
using namespace game_test;
using game::DealRecord;
using game::RequestApi;
using game::ResumeState;

namespace
{
    // Handle is a plain function with no fixture to write to, so what it receives goes into these
    // two namespace variables. SetUp resets both before a test reads them.
    int s_HandlerCalls;
    Ref<DealRecord> s_Handed;
    void Handle(Ref<DealRecord> record)
    {
        ++s_HandlerCalls;
        s_Handed = record;
    }

    // The same reply with and without entries. The tests choose between them to send ApplyRecord
    // down the handler and playback path or the notice path.
    const char* const kTwoEntries = R"({"code":5021,"data":{"entries":[{"kind":1,"text":"AQ=="},{"kind":2,"text":"Ag=="}]}})";
    const char* const kNoEntries = R"({"code":5021,"data":{"entries":[]}})";

    // The tests work on the shared ResumeState and RequestApi instances, so whatever one test
    // writes there would be seen by the next unless the fixture put it back.
    class ResumeStateTest : public GameTest
    {
    protected:
        // Each field that a test may change is forced to its idle value, since the shared instance
        // keeps what an earlier test left. The current entry and the scene index are saved before
        // scene 1 is set. Scene 1 is then the known starting value against which "the scene did
        // not change" is checked.
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the table release unloads resources
            resume = ResumeState::get_Instance();
            resume->record = nullptr;
            resume->autoEnter = true;
            resume->isPlayback = false;
            resume->dealIndex = ResumeState::kNoDeal;
            resume->useFirstRoom = false;
            resume->recordHandler = nullptr;
            s_HandlerCalls = 0;
            s_Handed = nullptr;
            game::NoticeService::get_ShownTexts()->Clear();
            api = RequestApi::get_Instance();
            savedEntry = api->currentEntry;
            savedScene = api->get_SceneIndex();
            api->set_SceneIndex(1);
        }
        void TearDown() override
        {
            // A null api marks a fixture that is already torn down. The framework still calls
            // TearDown after such a test, and going on would dereference null references. The base
            // TearDown must run even so: the table test calls SetUp once more per case, and this
            // last call balances the framework's own SetUp.
            if (api.Get() == nullptr)  // a table test tore its last case down itself
            {
                GameTest::TearDown();
                return;
            }
            api->currentEntry = savedEntry;
            api->set_SceneIndex(savedScene);
            resume->record = nullptr;
            resume->autoEnter = true;
            resume->isPlayback = false;
            resume->recordHandler = nullptr;
            s_Handed = nullptr;
            // These references are static, so they would keep their objects reachable after the
            // test. Clearing api also sets the mark that the check at the top of TearDown looks
            // for.
            resume = nullptr;
            api = nullptr;
            savedEntry = nullptr;
            GameTest::TearDown();
        }
        // Opt-in, because a waiting handler changes the outcome: for a record without entries it
        // suppresses the notice.
        void WaitWithHandler()
        {
            resume->recordHandler = ResumeState::RecordHandler::Create(&Handle);
        }
        // Playback needs a current entry to be present. The assertions never look at the id, so 7
        // in the tests is just some value. TearDown puts the saved entry back.
        void CurrentEntry(int32_t id)
        {
            Ref<game::GameEntry> entry = New<game::GameEntry>();
            entry->GameId = id;
            api->currentEntry = entry;
        }
        // SetUp empties the list, so this counts the notices shown since then.
        size_t Notices() { return (size_t)game::NoticeService::get_ShownTexts()->get_Count(); }

        // Static storage is a root: the collector never scans a fixture's own members.
        static inline Ref<ResumeState> resume;
        static inline Ref<RequestApi> api;
        static inline Ref<game::GameEntry> savedEntry;
        // A plain number holds nothing the collector has to find, so it can stay an ordinary
        // member.
        int32_t savedScene = 0;
    };

    TEST_F(ResumeStateTest, TheInstanceStartsIdleWithAutoEnter)
    {
        // The defaults are read from a new object because SetUp has already overwritten the fields
        // of the shared one. The last check shows that creating this object did not replace the
        // shared instance.
        Ref<ResumeState> fresh = New<ResumeState>();
        EXPECT_TRUE(fresh->autoEnter);
        EXPECT_FALSE(fresh->isPlayback);
        EXPECT_EQ(fresh->dealIndex, -1);
        EXPECT_FALSE(fresh->useFirstRoom);
        EXPECT_EQ(fresh->get_Record().Get(), nullptr);
        EXPECT_EQ(ResumeState::get_Instance().Get(), resume.Get());
    }

    TEST_F(ResumeStateTest, ARecordWithEntriesWhileAutoEnterIsOffGoesToTheHandlerOnly)
    {
        WaitWithHandler();
        resume->autoEnter = false;
        // An entry is present here, so only the switched-off autoEnter can be what holds the
        // playback back.
        CurrentEntry(7);
        resume->ApplyRecord(Str(kTwoEntries));
        EXPECT_EQ(s_HandlerCalls, 1);
        ASSERT_NE(s_Handed.Get(), nullptr);
        // Compares identity, not content: the handler gets the very object that ResumeState keeps.
        EXPECT_EQ(s_Handed.Get(), resume->get_Record().Get());
        EXPECT_EQ(s_Handed->data->entries->get_Count(), 2);
        EXPECT_EQ(Utf8(s_Handed->data->entries->get_Item(1)->text), "Ag==");
        EXPECT_FALSE(resume->isPlayback);
        EXPECT_EQ(api->get_SceneIndex(), 1);
    }

    // Differs from the test before it only in autoEnter, which SetUp leaves on. The handler is
    // still called once, and the playback starts in addition to that.
    TEST_F(ResumeStateTest, ARecordWithEntriesStartsThePlaybackInTheTableScene)
    {
        WaitWithHandler();
        CurrentEntry(7);
        resume->ApplyRecord(Str(kTwoEntries));
        EXPECT_EQ(s_HandlerCalls, 1);
        EXPECT_TRUE(resume->isPlayback);
        EXPECT_EQ(api->get_SceneIndex(), ResumeState::kTableScene);
    }

    TEST_F(ResumeStateTest, WithoutACurrentEntryThePlaybackIsCalledOff)
    {
        // The capture has to exist before ApplyRecord runs, or the logged line would be missed.
        GameLogCapture log;
        api->currentEntry = nullptr;
        resume->ApplyRecord(Str(kTwoEntries));
        EXPECT_FALSE(resume->isPlayback);
        EXPECT_EQ(api->get_SceneIndex(), 1);
        EXPECT_TRUE(log.Contains(ResumeState::kNoEntryLog));
    }

    TEST_F(ResumeStateTest, ARecordWithoutEntriesShowsTheNoticeUnlessAHandlerWaits)
    {
        struct Case
        {
            const char* body;
            bool handler;
            size_t notices;
        };
        // A missing entries list counts the same as an empty one, and the second body shows that
        // the code field is not needed to get this far. In the third case the waiting handler
        // keeps the notice away but is not called itself.
        for (const Case& c : { Case{ kNoEntries, false, 1 }, Case{ R"({"data":{}})", false, 1 }, Case{ kNoEntries, true, 0 } })
        {
            // Each case needs an empty notice list and a zero call count, otherwise the second
            // case would count the first one's notice as well.
            SetUp();
            if (c.handler)
                WaitWithHandler();
            CurrentEntry(7);
            resume->ApplyRecord(Str(c.body));
            EXPECT_EQ(Notices(), c.notices) << c.body;
            EXPECT_EQ(s_HandlerCalls, 0) << c.body;
            EXPECT_FALSE(resume->isPlayback) << c.body;
            EXPECT_EQ(api->get_SceneIndex(), 1) << c.body;
            // The record is kept even though there was nothing to play.
            EXPECT_NE(resume->get_Record().Get(), nullptr) << c.body;
            TearDown();
        }
    }

    TEST_F(ResumeStateTest, AnUnreadableBodyOrOneWithoutDealDataLogsAndChangesNothingElse)
    {
        // The cast is needed for the list to compile: a bare nullptr has a type of its own and
        // would not agree with const char* when the element type is deduced.
        for (const char* body : { "{broken", "{}", "null", static_cast<const char*>(nullptr) })
        {
            // Declared inside the loop so that a line logged for an earlier body cannot satisfy
            // the check for a later one.
            GameLogCapture log;
            WaitWithHandler();
            resume->isPlayback = false;
            resume->ApplyRecord(body != nullptr ? Str(body) : Ref<System::String>());
            EXPECT_TRUE(log.Contains(ResumeState::kUnreadableLog)) << (body ? body : "null text");
            EXPECT_EQ(s_HandlerCalls, 0);
            EXPECT_FALSE(resume->isPlayback);
            EXPECT_EQ(Notices(), 0u);
        }
    }

    TEST_F(ResumeStateTest, AReleasedTableEndsThePlaybackAndKeepsTheRecordAndTheRoomChoice)
    {
        // With autoEnter off, ApplyRecord stores the record without starting a playback. False is
        // also the opposite of the idle value, so a release that reset this field would show up
        // below.
        resume->autoEnter = false;
        resume->ApplyRecord(Str(kTwoEntries));
        Ref<DealRecord> kept = resume->get_Record();
        // The playback state is set by hand to values that differ from idle, so each check after
        // the release proves either a reset or a deliberate keep.
        resume->isPlayback = true;
        resume->dealIndex = 2;
        resume->useFirstRoom = true;
        Ref<game::SessionController> controller = AddScript<game::SessionController>("Session");
        game::SessionController::Instance = controller;
        game::GameBase::ReleaseTable();
        // The static would otherwise still refer to this test's controller when later tests run.
        game::SessionController::Instance = nullptr;
        EXPECT_EQ(resume->dealIndex, -1);
        EXPECT_FALSE(resume->isPlayback);
        EXPECT_EQ(resume->get_Record().Get(), kept.Get());
        EXPECT_FALSE(resume->autoEnter);
        EXPECT_TRUE(resume->useFirstRoom);
    }
}
}
