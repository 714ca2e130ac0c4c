// The default HTTP reply handler: what each reply id raises, shows and stores.
#include <string>
#include <vector>

#include "Game/Common/AccountFormTexts.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/WebSends.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Tests/SceneProbe.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/SettingsStore.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace app_replies_tests
{
using namespace game_test;

namespace
{
    using game::AppEvents;

    // Converts through c_str, so the text ends at the first zero character. An empty std::string
    // becomes an empty managed string, not a null reference.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // The handlers write a tag and their payload here, such as "texts:2". Tests compare the whole
    // list, so an extra raise or a wrong order fails as much as a missing one.
    std::vector<std::string>& Raised()
    {
        static std::vector<std::string> raised;
        return raised;
    }

    // Subscribes a logging handler to seven of the hub's events and passes made-up replies
    // straight to the reply handler. A test can then compare what was raised, shown and stored
    // without any network.
    class AppRepliesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Raised().clear();
            // Runs before the subscriptions below. The other way round it would remove them, and
            // without it handlers from an earlier test would log everything twice.
            AppEvents::ResetForTests();
            game::NoticeService::get_ShownTexts()->Clear();
            api = game::RequestApi::get_Instance();
            // These two texts are written by replies 60052 and 60053, whose test relies on them
            // being null at the start.
            api->textA = nullptr;
            api->textB = nullptr;
            AppEvents::add_OperationResult(AppEvents::ResultHandler::Create([](int32_t kind, bool ok) {
                Raised().push_back("result:" + std::to_string(kind) + (ok ? ":true" : ":false"));
            }));
            AppEvents::add_Reply50010Done(System::Action<>::Create([] { Raised().push_back("done50010"); }));
            AppEvents::add_Reply50002Accepted(System::Action<>::Create([] { Raised().push_back("accepted50002"); }));
            AppEvents::add_Reply60041(AppEvents::HeaderHandler::Create([](Ref<game::PackHead> h) {
                Raised().push_back("form:" + std::to_string(h->MsgId));
            }));
            AppEvents::add_Reply60050Texts(AppEvents::TextsHandler::Create([](Ref<Array<Ref<System::String>>> t) {
                Raised().push_back("texts:" + std::to_string(t->get_Length()));
            }));
            AppEvents::add_Reply70031(AppEvents::UserInfoHandler::Create([](Ref<game::ChatUserInfo> info) {
                // An unreadable body still raises the event, with a null record, so the handler
                // has to check before it reads the id.
                Raised().push_back(info.Get() == nullptr ? "user:null" : "user:" + std::to_string(info->UserId));
            }));
            AppEvents::add_Reply70030(AppEvents::PageHandler::Create([](Ref<game::ChatPageReply> page) {
                Raised().push_back(page.Get() == nullptr ? "page:null" : "page:" + std::to_string(page->UserId));
            }));
        }
        void TearDown() override
        {
            AppEvents::ResetForTests();
            GameTest::TearDown();
        }
        // Copies the managed list into plain strings, so a failed comparison prints readable
        // texts.
        static std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            for (int32_t i = 0; i < shown->get_Count(); ++i)
                out.push_back(Utf8(shown->get_Item(i)));
            return out;
        }
        // Builds the header a reply would carry and hands it to the hub directly. Empty lists
        // become arrays of length zero rather than null, so the "without codes" and "without
        // texts" rows test the length checks.
        static void Reply(int32_t id, std::vector<int32_t> codes, std::vector<std::string> texts, const std::string& body = "")
        {
            Ref<game::MsgHead> header = New<game::MsgHead>(id);
            header->Args = Array<int32_t>::New(static_cast<int32_t>(codes.size()));
            for (size_t i = 0; i < codes.size(); ++i)
                header->Args->at(static_cast<int32_t>(i)) = codes[i];
            header->Texts = Array<Ref<System::String>>::New(static_cast<int32_t>(texts.size()));
            for (size_t i = 0; i < texts.size(); ++i)
                header->Texts->at(static_cast<int32_t>(i)) = S(texts[i]);
            AppEvents::OnHttpReply(header, S(body));
        }
        Ref<game::RequestApi> api;
    };

    TEST_F(AppRepliesTest, EachReplyRaisesAndShowsWhatItsIdCallsFor)
    {
        const std::string failed = game::HttpApi::kFailureText;
        const std::string prefix = game::app_texts::kOperationPrefix;
        const std::string network = game::app_texts::kNetworkFailure;
        // One row is one reply: the codes, texts and body going in, then the exact events and
        // notices expected to come out.
        struct Case
        {
            const char* name;
            int32_t id;
            std::vector<int32_t> codes;
            std::vector<std::string> texts;
            std::string body;
            std::vector<std::string> raised;
            std::vector<std::string> notices;
        };
        // A reply may raise several results, in a fixed order. For 50011, code 1 gives result 0
        // true and then result 1 true, codes 0 and -1 give result 0 false first, and code 5 gives
        // result 1 alone. The failure text is checked before the codes: 50010 with code 0 raises
        // nothing once its body is the failure text.
        const std::vector<Case> cases = {
            { "50010 [0]", 50010, { 0 }, { "t" }, "", { "result:0:true", "done50010" }, {} },
            { "50010 [-1]", 50010, { -1 }, { "why" }, "", {}, { prefix + "why" } },
            { "50010 [3]", 50010, { 3 }, { "t" }, "", {}, {} },
            { "50010 without texts", 50010, { 0 }, {}, "", {}, {} },
            { "50011 [5]", 50011, { 5 }, { "t" }, "", { "result:1:true" }, {} },
            { "50011 [-1]", 50011, { -1 }, { "why" }, "", { "result:0:false", "result:1:true" }, { prefix + "why" } },
            { "50011 [0]", 50011, { 0 }, { "t" }, "", { "result:0:false", "result:1:true" }, {} },
            { "50011 [1]", 50011, { 1 }, { "t" }, "", { "result:0:true", "result:1:true" }, {} },
            { "50021 [0]", 50021, { 0 }, { "t" }, "", { "result:2:true" }, {} },
            { "50021 [-2]", 50021, { -2 }, { "no" }, "", {}, { prefix + "no" } },
            { "50002 [2]", 50002, { 2 }, { "taken" }, "", {}, { "taken" } },
            { "50002 [1]", 50002, { 1 }, { "x" }, "", { "accepted50002" }, {} },
            { "50002 without codes", 50002, {}, { "x" }, "", {}, {} },
            { "50003 failed", 50003, {}, { "x" }, failed, {}, { network } },
            { "50003 answered", 50003, {}, { "hello" }, "{}", {}, { "hello" } },
            { "50001 failed", 50001, {}, {}, failed, {}, { network } },
            { "7", 7, {}, { "note" }, "", {}, { "note" } },
            { "7 without texts", 7, {}, {}, "", {}, {} },
            { "60017 failed", 60017, {}, {}, failed, {}, { network } },
            { "60018 failed is only logged", 60018, {}, {}, failed, {}, {} },
            // A failed request carries its own header: its arguments are no reply's codes.
            { "50011 failed", 50011, { 100001 }, {}, failed, {}, { network } },
            { "50010 failed", 50010, { 0 }, { "t" }, failed, {}, { network } },
            { "50021 failed", 50021, { -2 }, { "no" }, failed, {}, { network } },
            { "50002 failed", 50002, { 1 }, { "x" }, failed, {}, { network } },
            { "60041 failed", 60041, { 1 }, {}, failed, {}, { network } },
            { "60050 failed", 60050, { 1, 20 }, {}, failed, {}, { network } },
            { "60043", 60043, { 1 }, { "x" }, "body", {}, {} },
            { "60044", 60044, { 1 }, { "x" }, "body", {}, {} },
            { "3", 3, { 1 }, { "x" }, "body", {}, {} },
            { "60041", 60041, {}, {}, "", { "form:60041" }, {} },
            { "60050", 60050, {}, { "a", "b" }, "", { "texts:2" }, {} },
            { "70031 unreadable", 70031, {}, {}, "not json", { "user:null" }, {} },
            { "70031", 70031, {}, {}, "{\"UserId\":42}", { "user:42" }, {} },
            { "70030 unreadable", 70030, {}, {}, "", { "page:null" }, {} },
        };
        for (const Case& c : cases)
        {
            // Both logs are emptied for each row, because the comparisons are against the full
            // lists.
            Raised().clear();
            game::NoticeService::get_ShownTexts()->Clear();
            Reply(c.id, c.codes, c.texts, c.body);
            EXPECT_EQ(Raised(), c.raised) << c.name;
            EXPECT_EQ(Notices(), c.notices) << c.name;
        }
    }

    TEST_F(AppRepliesTest, Reply50001SetsItsFlagFailedOrNot)
    {
        for (const std::string body : { std::string(game::HttpApi::kFailureText), std::string("{}") })
        {
            // Cleared inside the loop; otherwise the second body would pass on the flag set by the
            // first.
            AppEvents::reply50001Seen = false;
            Reply(50001, {}, {}, body);
            EXPECT_TRUE(AppEvents::reply50001Seen) << body;
        }
    }

    // 60053 stores its second code as text, so a lone 7 stores nothing and { 7, 12 } stores "12".
    // 60052 stores its first text. The short replies go first, while the fields are still null.
    TEST_F(AppRepliesTest, Replies60052And60053StoreTheirText)
    {
        Reply(60053, { 7 }, {});
        EXPECT_EQ(api->textB.Get(), nullptr);
        Reply(60053, { 7, 12 }, {});
        EXPECT_EQ(Utf8(api->textB), "12");
        Reply(60052, {}, {});
        EXPECT_EQ(api->textA.Get(), nullptr);
        Reply(60052, {}, { "first", "second" });
        EXPECT_EQ(Utf8(api->textA), "first");
    }

    TEST_F(AppRepliesTest, EventsWithoutSubscribersAreSkipped)
    {
        // Removes the handlers SetUp added. The replies below must then go through their empty
        // events without an error, and nothing may reach the log.
        AppEvents::ResetForTests();
        Reply(50010, { 0 }, { "t" });
        Reply(70031, {}, {}, "{}");
        Reply(60050, {}, { "a" });
        EXPECT_TRUE(Raised().empty());
    }
    // The first text says whether the claim succeeded. If it did, the third text is the count to
    // add; if not, the second text is the message to show.
    TEST_F(AppRepliesTest, ABonusClaimAddsItsCountAndSaysSo)
    {
        api->set_MyPlayer(New<game::PlayerInfo>());
        api->get_MyPlayer()->Counter = 4;
        Reply(60045, {}, { game::SettingsStore::kTrueText, "", "15" });
        // The starting 4 plus the 15 read from the text makes 19.
        EXPECT_EQ(api->get_MyPlayer()->Counter, 19);
        const std::string said = std::string(game::app_texts::kBonusPrefix) + "15" + game::app_texts::kBonusSuffix;
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ "1,-1," + said }));
        Reply(60045, {}, { "false", "not today" });
        // A refused claim shows its message but leaves the counter at 19.
        EXPECT_EQ(api->get_MyPlayer()->Counter, 19);
        EXPECT_EQ(ShownBoxes().back(), "1,-1,not today");
    }

    // These replies index their codes and texts without a length check of their own, so a short
    // array ends in a managed exception. Handlers for other ids skip short replies quietly, which
    // makes this a difference worth keeping in mind.
    TEST_F(AppRepliesTest, RepliesMissingTheirElementsEndInTheRuntimesError)
    {
        api->set_MyPlayer(New<game::PlayerInfo>());
        struct Case
        {
            int32_t id;
            std::vector<int32_t> codes;
            std::vector<std::string> texts;
        };
        // An accepted 60045 needs a third text and a refused one needs a second; each row stops
        // one element short of that.
        const std::vector<Case> cases = {
            { 60040, {}, {} },
            { 60045, {}, { game::SettingsStore::kTrueText, "" } },
            { 60045, {}, { "false" } },
        };
        for (const Case& c : cases)
        {
            bool threw = false;
            try
            {
                Reply(c.id, c.codes, c.texts);
            }
            catch (const QuoraxExceptionWrapper&)
            {
                threw = true;
            }
            EXPECT_TRUE(threw) << c.id << " " << c.texts.size();
        }
    }

    // Text that is not JSON shows nothing. An empty object does read as a notice, one without
    // values, and is still shown once.
    TEST_F(AppRepliesTest, AServerNoticeIsShownWhenItReads)
    {
        Reply(1, {}, {}, "not json");
        EXPECT_TRUE(Notices().empty());
        Reply(1, {}, {}, "{}");
        EXPECT_EQ(Notices().size(), 1u);
    }

    TEST_F(AppRepliesTest, ARoomEntryReplyJoinsAKnownRoomOnlyAwayFromATable)
    {
        Ref<game::RoomEntry> room = New<game::RoomEntry>();
        room->Id = 31;
        api->rooms = New<game::RequestApi::RoomEntryList>();
        api->rooms->Add(room);
        const std::string joined = game::app_texts::kRoomEntryJoined;
        struct Case
        {
            const char* body;
            bool atTable;
            const char* logged;  // null: no line at all
        };
        // An unreadable body or the result -2 logs no join line. A readable result logs the id of
        // the room joined, or -1: 7 is not in the list, and 31 is refused while at a table. Only
        // 31 away from a table logs 31.
        const Case cases[] = {
            { "not json", false, nullptr },
            { "{\"Result\":-2}", false, nullptr },
            { "{\"Result\":7}", false, "-1" },
            { "{\"Result\":31}", true, "-1" },
            { "{\"Result\":31}", false, "31" },
        };
        for (const Case& c : cases)
        {
            // A new capture for each row, so a join line from an earlier one cannot satisfy the
            // check.
            GameLogCapture log;
            // Any table object will do here; what counts is whether the current table is null.
            api->set_CurrentTable(c.atTable ? New<game::GameBase>() : Ref<game::GameBase>());
            Reply(2, {}, {}, c.body);
            if (c.logged == nullptr)
                EXPECT_FALSE(log.Contains(joined.c_str())) << c.body;
            else
                EXPECT_TRUE(log.Contains((joined + c.logged).c_str())) << c.body;
        }
        // The request object is shared between tests, so the table and the room list are taken off
        // it again.
        api->set_CurrentTable(nullptr);
        api->rooms = nullptr;
    }

    // Adds what a sign-in reply works on: captured web sends, an own player, the sign-in scene as
    // the current one, and a clock and login mark that both start at zero.
    class SignInReplyTest : public AppRepliesTest
    {
    protected:
        void SetUp() override
        {
            AppRepliesTest::SetUp();
            // The base SetUp comes first because it provides the request object used below. If the
            // capture does not start, the assertion ends this set-up at once.
            ASSERT_TRUE(sends.Start(AddScript<game::GameRoot>("Runner")));
            api->set_MyPlayer(New<game::PlayerInfo>());
            api->set_SceneIndex(0);
            AppEvents::loginMark = 0.0f;
            Engine().time = 0.0f;
        }
        void TearDown() override
        {
            // Undone in reverse order: the capture stops before the base fixture takes its
            // surroundings down.
            sends.Stop();
            Engine().time = 0.0f;
            AppEvents::loginMark = 0.0f;
            AppRepliesTest::TearDown();
        }
        // The clock is set before the reply is delivered, because the handler compares the current
        // time with the login mark.
        void SignIn(float at)
        {
            Engine().time = at;
            Reply(50004, {}, {}, R"({"Player":{"UserId":812,"Nickname":"Ann","Extra":{"Kind":3,"TextA":"north"}}})");
        }
        // Picks the login reports out of everything sent. Searching backwards from position 0 can
        // match only at the start, so this is a prefix test.
        std::vector<std::string> Reports()
        {
            std::vector<std::string> out;
            for (const std::string& sent : sends.Sent())
                if (sent.rfind("50009:", 0) == 0)
                    out.push_back(sent);
            return out;
        }
        WebSends sends;
    };

    // The mark moves with every readable sign-in reply, whether or not a report goes out. From 10,
    // a reply at 10.5 is too soon and one at 11.5 reports. The reply at 12 is measured from 11.5,
    // not from 10, so it sends nothing.
    TEST_F(SignInReplyTest, TheLoginReportGoesOnlyWhenMoreThanTheIntervalPassed)
    {
        AppEvents::loginMark = 10.0f;
        SignIn(10.5f);
        EXPECT_TRUE(Reports().empty());
        // Set back to 10 because the reply above has already moved it to 10.5.
        AppEvents::loginMark = 10.0f;
        SignIn(11.5f);
        EXPECT_EQ(Reports().size(), 1u);
        SignIn(12.0f);  // 0.5 s after the last sign-in reply
        EXPECT_EQ(Reports().size(), 1u);
        EXPECT_EQ(AppEvents::loginMark, 12.0f);
    }

    TEST_F(SignInReplyTest, TheReplyFillsThePlayerAndLeavesTheSignInScene)
    {
        GameLogCapture log;
        // Held to show that an existing player is filled in place: other code may keep this
        // reference, so the object must not be swapped.
        Ref<game::PlayerInfo> before = api->get_MyPlayer();
        game_test::SceneProbe scenes;
        SignIn(0.5f);
        EXPECT_EQ(api->get_MyPlayer().Get(), before.Get());
        EXPECT_EQ(api->get_MyPlayer()->UserId, 812);
        EXPECT_EQ(Utf8(api->get_MyPlayer()->Nickname), "Ann");
        EXPECT_EQ(api->userId, 812);
        ASSERT_NE(api->signInPlayer.Get(), nullptr);
        // The record read from the reply is an object of its own, separate from the player it is
        // copied into.
        EXPECT_NE(api->signInPlayer.Get(), before.Get());
        const std::string json = Utf8(game::PlatformBridge::get_Instance()->signInJson);
        EXPECT_NE(json.find("north"), std::string::npos) << json;
        EXPECT_EQ(scenes.Entered(), std::vector<int32_t>{ 1 });
        // The player's texts stay out of the log.
        EXPECT_FALSE(log.Contains("Ann"));
        EXPECT_FALSE(log.Contains("north"));
        // The first sign-in already moved to scene 1, so this one must not enter it a second time.
        SignIn(5.0f);  // already in the lobby
        EXPECT_EQ(scenes.Entered(), std::vector<int32_t>{ 1 });
    }

    TEST_F(SignInReplyTest, SignedOutTheFreshRecordBecomesTheOwnOne)
    {
        game_test::SceneProbe scenes;
        // With no own player there is nothing to fill, so the record read from the reply is
        // adopted, and both fields then point to the same object.
        api->set_MyPlayer(nullptr);
        SignIn(0.5f);
        ASSERT_NE(api->get_MyPlayer().Get(), nullptr);
        EXPECT_EQ(api->get_MyPlayer().Get(), api->signInPlayer.Get());
        EXPECT_EQ(api->get_MyPlayer()->UserId, 812);
        EXPECT_EQ(scenes.Entered(), std::vector<int32_t>{ 1 });
        // An unreadable reply leaves a signed-out client signed out.
        api->set_MyPlayer(nullptr);
        // The fresh record must not be adopted before the body has proved readable, or a bad reply
        // would look like a sign-in.
        Reply(50004, {}, {}, "not json");
        EXPECT_EQ(api->get_MyPlayer().Get(), nullptr);
    }

    // The club list belongs to the user who signed in: another user's sign-in clears it, the
    // same user's again (a reconnect) keeps it.
    TEST_F(SignInReplyTest, AnotherUsersSignInClearsTheClubListAndTheSameUsersKeepsIt)
    {
        Ref<game::ClubListModel> model = game::ClubService::get_Instance()->clubModel;
        // Any id other than 812 would do: the first sign-in has to count as a change of user.
        api->userId = 0;
        SignIn(0.5f);
        EXPECT_EQ(model->resetUserId, 812);
        model->clubs = New<game::ClubListModel::ClubList>();
        // A non-null entry serves as a marker, since the test only has to see whether it is still
        // there.
        model->clubs->Add(New<game::ClubEntry>());
        SignIn(5.0f);
        EXPECT_NE(model->clubs->get_Item(0).Get(), nullptr) << "the same user's clubs stay";
        Reply(50004, {}, {}, R"({"Player":{"UserId":905,"Nickname":"Bo"}})");
        EXPECT_EQ(api->userId, 905);
        // The reset takes the entry away but leaves the list with a slot that can be read, so
        // index 0 gives null instead of an error.
        EXPECT_EQ(model->clubs->get_Item(0).Get(), nullptr) << "the last user's clubs are gone";
        EXPECT_EQ(model->resetUserId, 905);
        EXPECT_EQ(model->get_SelectedIndex(), -1);
        // The model belongs to the shared club service, so the test's list is removed from it.
        model->clubs = nullptr;
    }

    // Fixes how far a bad reply may get: the fresh record is stored, but the user id stays 5, no
    // scene is entered and no report is sent. The mark stays at 0 although the clock says 3, so
    // the next good reply is still measured from the old mark.
    TEST_F(SignInReplyTest, AnUnreadableReplyStopsAfterTheFreshRecord)
    {
        game_test::SceneProbe scenes;
        api->userId = 5;
        AppEvents::loginMark = 0.0f;
        Engine().time = 3.0f;
        Reply(50004, {}, {}, "not json");
        EXPECT_NE(api->signInPlayer.Get(), nullptr);
        EXPECT_EQ(api->userId, 5);
        EXPECT_TRUE(scenes.Entered().empty());
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(AppEvents::loginMark, 0.0f);
    }

    TEST_F(AppRepliesTest, AccountStatusNoticesAndTheLogOutOfAChangedAccount)
    {
        namespace app = game::app_texts;
        // Code 1 logs the user out, which works on the root instance, so one has to exist.
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        game::GameRoot::SetInstanceForTests(root);
        api->set_MyPlayer(New<game::PlayerInfo>());
        struct Case
        {
            int32_t code;
            std::vector<std::string> notices;
            int boxes;
        };
        const std::string last = app::kAccountStatusNotice;
        // The negative codes show a notice of their own followed by the common one, and 0 shows
        // the common one alone. Code 1 shows no notice: it opens two boxes and logs out.
        const std::vector<Case> cases = {
            { -3, { game::account_form_texts::kRefusedNotice, last }, 0 },
            { -2, { game::account_form_texts::kNoAccountNotice, last }, 0 },
            { -1, { game::account_form_texts::kWrongOldNotice, last }, 0 },
            { 0, { last }, 0 },
            { 1, {}, 2 },
        };
        for (const Case& c : cases)
        {
            game::NoticeService::get_ShownTexts()->Clear();
            // Boxes pile up over the rows, so each row counts the difference instead of the total.
            const size_t boxesBefore = ShownBoxes().size();
            // Set again for each row so that the log-out starts from scene 1 with a player state
            // of 3, and the 0 checked below is a real change.
            api->set_SceneIndex(1);
            api->get_MyPlayer()->State = 3;
            game_test::SceneProbe scenes;
            Reply(50007, { c.code }, {});
            EXPECT_EQ(Notices(), c.notices) << c.code;
            EXPECT_EQ(ShownBoxes().size() - boxesBefore, (size_t)c.boxes) << c.code;
            if (c.code == 1)
            {
                EXPECT_EQ(api->get_MyPlayer()->State, 0);
                EXPECT_EQ(scenes.Count(0), 2);  // the log-out runs twice
                ASSERT_NE(LastBox().Get(), nullptr);
                EXPECT_EQ(Utf8(LastBox()->boxId), app::kBoxKeys[app::kKeyPlain]);
                EXPECT_EQ(LastBox()->countdown, 2);
            }
        }
        bool threw = false;
        try
        {
            // The status code is read without a length check, so a reply with no codes ends in a
            // managed exception.
            Reply(50007, {}, {});
        }
        catch (const QuoraxExceptionWrapper&)
        {
            threw = true;
        }
        EXPECT_TRUE(threw);
        game::GameRoot::SetInstanceForTests(nullptr);
    }
}
}
