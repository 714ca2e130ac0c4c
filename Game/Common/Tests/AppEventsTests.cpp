// The application event hub: its static events, the sign-in's record lists and the log-out.
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/SceneProbe.h"
#include "Platform/ClassLibrary/Action.h"

namespace app_events_tests
{
using namespace game_test;

namespace
{
    using game::AppEvents;
    using game_test::GameTest;
    using Lists = AppEvents::ListsHandler;

    // A function-local static holds the log, so handlers created inside a test can append to it
    // without capturing anything. It outlives each test, which is why SetUp empties it.
    std::vector<std::string>& Runs()
    {
        static std::vector<std::string> runs;
        return runs;
    }

    // The hub's events and flags are static, so a handler left subscribed would still run in the
    // next test. Both slots are therefore cleared before and after, and the record lists on the
    // shared request object start out null.
    class AppEventsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Runs().clear();
            AppEvents::Reply50010Done.Clear();
            AppEvents::RecordListsReady.Clear();
            // TakeRecordLists sets this flag for several of its outcomes, so a leftover true would
            // hide a result that leaves it alone.
            AppEvents::reply50001Seen = false;
            api = game::RequestApi::get_Instance();
            api->listEntries = nullptr;
            api->listGroups = nullptr;
            api->listNotice = nullptr;
        }
        void TearDown() override
        {
            AppEvents::Reply50010Done.Clear();
            AppEvents::RecordListsReady.Clear();
            GameTest::TearDown();
        }
        Ref<game::RequestApi> api;
    };

    // Subscriptions behave as a delegate list: the same handler added twice is kept twice, and a
    // removal takes away one occurrence. Two adds and one removal therefore leave a single run.
    TEST_F(AppEventsTest, SubscribingTwiceRunsTwiceAndRemovingOnceLeavesOne)
    {
        Ref<System::Action<>> handler = System::Action<>::Create([] { Runs().push_back("a"); });
        Ref<System::Action<>> stranger = System::Action<>::Create([] { Runs().push_back("b"); });
        AppEvents::add_Reply50010Done(handler);
        AppEvents::add_Reply50010Done(handler);
        AppEvents::Reply50010Done.Invoke();
        EXPECT_EQ(Runs(), (std::vector<std::string>{ "a", "a" }));
        AppEvents::remove_Reply50010Done(handler);
        // The delegate is held here so that the next removal can be checked by identity. Removing
        // a handler that was not subscribed must leave the very same object in the slot, not an
        // equal copy.
        Ref<System::Action<>> before = AppEvents::Reply50010Done.Get();
        AppEvents::remove_Reply50010Done(stranger);  // not subscribed: unchanged
        EXPECT_EQ(AppEvents::Reply50010Done.Get().Get(), before.Get());
        Runs().clear();
        AppEvents::Reply50010Done.Invoke();
        EXPECT_EQ(Runs(), (std::vector<std::string>{ "a" }));
    }

    TEST_F(AppEventsTest, AWrongDelegateTypeIsTheInvalidCastErrorAndTheSlotStays)
    {
        // This is a real delegate, but of the type that takes two bools, so it cannot stand in for
        // an action without arguments. The failure has to surface as a managed
        // InvalidCastException.
        Ref<Lists> wrong = Lists::Create([](bool, bool) {});
        try
        {
            AppEvents::add_Reply50010Done(Ref<System::Action<>>::FromObject(wrong.Get()));
            // Reached only when the statement above threw nothing, which is a failure in itself.
            ADD_FAILURE();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            EXPECT_NE(As<System::InvalidCastException>(w.Exception()).Get(), nullptr);
        }
        EXPECT_FALSE(AppEvents::Reply50010Done);
    }

    TEST_F(AppEventsTest, AThrowingHandlerStopsTheLaterOnes)
    {
        // Handlers run in the order they were added. The first one logs and then throws, and the
        // exception leaves Invoke before the second is reached, so the log holds just "first".
        AppEvents::add_Reply50010Done(System::Action<>::Create([] {
            Runs().push_back("first");
            quorax::Throw(New<System::InvalidOperationException>(QUORAX_STR("stop")));
        }));
        AppEvents::add_Reply50010Done(System::Action<>::Create([] { Runs().push_back("second"); }));
        EXPECT_THROW(AppEvents::Reply50010Done.Invoke(), QuoraxExceptionWrapper);
        EXPECT_EQ(Runs(), (std::vector<std::string>{ "first" }));
    }

    // Whatever the text holds, the lists event is raised exactly once. The one-element comparison
    // in the loop fails on a missing raise as well as on a second one.
    TEST_F(AppEventsTest, RecordListsEndInOneRaiseWithTheirOutcome)
    {
        namespace app = game::app_texts;
        struct Case
        {
            const char* name;
            std::string text;
            std::string raised;  // "hasRecords,ok"
            // The value expected in reply50001Seen after the call; of these rows, the "no data"
            // text and the successful one leave it false.
            bool seen;
            bool stored;
        };
        const std::string entry = R"({"id":1,"name":"e","value":3})";
        const std::string group = R"({"id":2,"name":"g"})";
        // A key counts by the fragment it contains. In the last row "entry_group" holds both
        // fragments and lands among the entries, while "group2" goes to the groups, giving one of
        // each and "1,1". A notice without a lists object is still ok but has no records, hence
        // "0,1".
        const Case cases[] = {
            { "empty", "", "0,0", true, false },
            { "no data", app::kNoRecordLists, "0,0", false, false },
            { "unparsable", "{broken", "0,0", true, false },
            { "no notice", R"({"lists":{}})", "0,0", true, false },
            { "no object", R"({"notice":"hi"})", "0,1", true, false },
            { "groups only", R"({"notice":"hi","lists":{"group1":)" + group + "}}", "0,0", true, false },
            { "entries only", R"({"notice":"hi","lists":{"entry1":)" + entry + "}}", "0,0", true, false },
            { "both fragments count as entries", R"({"notice":"hi","lists":{"entry_group":)" + entry + R"(,"group2":)" + group + "}}",
              "1,1", false, true },
        };
        // std::to_string turns a bool into 0 or 1, so has = false and ok = true is logged as
        // "0,1".
        AppEvents::add_RecordListsReady(Lists::Create([](bool has, bool ok) {
            Runs().push_back(std::to_string(has) + "," + std::to_string(ok));
        }));
        for (const Case& c : cases)
        {
            Runs().clear();
            AppEvents::reply50001Seen = false;
            // Emptied for each row, so lists stored by one row cannot pass for the result of the
            // next.
            api->listEntries = nullptr;
            api->listGroups = nullptr;
            // An empty text in the table is passed as a null string reference, so the "empty" row
            // covers null rather than a zero-length string.
            AppEvents::TakeRecordLists(c.text.empty() ? Ref<System::String>() : Str(c.text.c_str()));
            EXPECT_EQ(Runs(), std::vector<std::string>{ c.raised }) << c.name;
            EXPECT_EQ(AppEvents::reply50001Seen, c.seen) << c.name;
            EXPECT_EQ(api->listEntries.Get() != nullptr, c.stored) << c.name;
            if (c.stored)
            {
                ASSERT_EQ(api->listEntries->get_Length(), 1);
                EXPECT_EQ(api->listEntries->at(0)->value, 3);
                ASSERT_EQ(api->listGroups->get_Length(), 1);
                EXPECT_EQ(Utf8(api->listGroups->at(0)->name), "g");
                EXPECT_EQ(Utf8(api->listNotice), "hi");
            }
        }
    }

    TEST_F(AppEventsTest, AFailedListTextKeepsTheStoredLists)
    {
        // The bare keys "entry" and "group" are enough to match, and an empty group object still
        // counts as a record, so this first text is stored.
        AppEvents::TakeRecordLists(Str(R"({"notice":"hi","lists":{"entry":{"value":1},"group":{}}})"));
        Ref<Array<Ref<game::RecordListEntry>>> kept = api->listEntries;
        ASSERT_NE(kept.Get(), nullptr);
        AppEvents::TakeRecordLists(Str(R"({"notice":"hi","lists":{"group":{}}})"));
        // Compared by identity: the groups-only text fails before it replaces anything, so the
        // array from the first call is still the one in place.
        EXPECT_EQ(api->listEntries.Get(), kept.Get());
    }

    TEST_F(AppEventsTest, LogOutRunsItsFiveSteps)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        game::GameRoot::SetInstanceForTests(root);
        Ref<game::LobbyView> lobby = AddScript<game::LobbyView>("Lobby");
        game::LobbyView::set_Instance(lobby);
        // The countdown starts with values that differ from the expected ones, so each check
        // proves a write: 5 and 6 become 0, while 7 and 2 become -1.
        lobby->countdown->first = 5;
        lobby->countdown->second = 6;
        lobby->countdown->third = 7;
        lobby->countdown->marker = 2;
        lobby->countdown->stopAction = System::Action<>::Create([] { Runs().push_back("stopped"); });
        // Scene 1 and state 4 make the move to scene 0 and the cleared state visible as changes.
        api->set_SceneIndex(1);
        api->set_MyPlayer(New<game::PlayerInfo>());
        api->get_MyPlayer()->State = 4;
        game_test::SceneProbe scenes;
        AppEvents::LogOut();
        EXPECT_EQ(root->get_ConnectionState(), game::GameRoot::kStateDelayed);
        EXPECT_EQ(scenes.Entered(), std::vector<int32_t>{ 0 });
        EXPECT_EQ(api->get_MyPlayer()->State, 0);
        EXPECT_EQ((std::vector<int32_t>{ lobby->countdown->first, lobby->countdown->second, lobby->countdown->third,
                                         lobby->countdown->marker }),
                  (std::vector<int32_t>{ 0, 0, -1, -1 }));
        EXPECT_EQ(Runs(), std::vector<std::string>{ "stopped" });
        AppEvents::LogOut();  // a stopped countdown is not stopped again
        EXPECT_EQ(Runs(), std::vector<std::string>{ "stopped" });
        // Both instances are static, so they are dropped by hand before another test can find
        // them.
        game::LobbyView::set_Instance(nullptr);
        game::GameRoot::SetInstanceForTests(nullptr);
    }
}

}
