// The code, registration and share-reward panels: replies and their notices, the checks
// before a registration is sent (lengths, number, content filter, attempts), and the share
// reward's items, balances and once-a-day flag; requests through the loopback web host.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Game/Common/CounterStore.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/Panels/PanelTexts.h"
#include "Game/UI/RequestPanels.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/WebSends.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/UI/DailyState.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace request_panels_tests
{
using namespace game_test;

namespace
{
    namespace texts = game::panel_texts;
    using RewardList = System::Collections::Generic::List<Ref<game::RewardItem>>;

    // Calls the panels' Submit, Share and reply handlers, then reads back what went to the
    // loopback host, which notice was shown last and which rewards were handed to the owner.
    // RequestApi, the notice list, the counters, the share day record and the GameRoot instance
    // are shared by the whole process. SetUp therefore clears or replaces them before each test,
    // and TearDown resets the counters, the day record and the root again. Files go to a temporary
    // folder made for each test.
    class RequestPanelsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // mkdtemp writes the final name over the X characters, so this has to be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/morva-panels-XXXXXX";
            folder = mkdtemp(pattern);
            // Set before the tests use the stores, so that files kept under the persistent data
            // path land in the folder TearDown removes.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(folder.c_str()).Get());
            game::CounterStore::ResetForTests();
            game::ShareDayRecord::ResetForTests();
            game::NoticeService::get_ShownTexts()->Clear();
            api = game::RequestApi::get_Instance();
            api->set_MyPlayer(New<game::PlayerInfo>());
            api->get_MyPlayer()->UserId = 321;
            root = AddScript<game::GameRoot>("Root");
            game::GameRoot::SetInstanceForTests(root);
            // A fatal failure here makes the test framework skip the test body, but TearDown still
            // runs.
            ASSERT_TRUE(sends.Start(root));
        }
        void TearDown() override
        {
            // Stopped first, while the root it was started on is still the registered instance.
            sends.Stop();
            game::GameRoot::SetInstanceForTests(nullptr);
            game::CounterStore::ResetForTests();
            game::ShareDayRecord::ResetForTests();
            // With an error code passed in, remove_all reports a failed removal there instead of
            // throwing, so the base TearDown below is still reached.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            GameTest::TearDown();
        }
        static std::string LastNotice()
        {
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            return shown->get_Count() > 0 ? Utf8(shown->get_Item(shown->get_Count() - 1)) : "<none>";
        }
        static int NoticeCount() { return game::NoticeService::get_ShownTexts()->get_Count(); }
        Ref<MorvaEngine::UI::InputField> Input(const char* text)
        {
            Ref<MorvaEngine::UI::InputField> input = AddScript<MorvaEngine::UI::InputField>("Input");
            input->set_text(Str(text));
            return input;
        }
        // The amounts the owner's reward panel was last handed (empty for none).
        static std::vector<int32_t> Rewards()
        {
            std::vector<int32_t> out;
            Ref<game::PanelRegistry::RecordList> records = game::PanelRegistry::GetPanels();
            for (int32_t i = 0; i < records->get_Count(); ++i)
            {
                Ref<game::PanelRecord> record = records->get_Item(i);
                // op_Equality compares the text of the tags. Comparing the references would miss a
                // tag with the same text in another string object.
                if (!System::String::op_Equality(record->Tag, Str(texts::kRewardCall)))
                    continue;
                // The payload is an object array with the reward list at index 2. Both casts
                // depend on that layout, so a change to the order of the call's arguments has to
                // be followed here.
                Ref<RewardList> items = Cast<RewardList>(Cast<Array<Ref<System::Object>>>(record->Payload)->at(2));
                // Emptied for each matching record, so with several reward calls the last one in
                // the list decides the result.
                out.clear();
                for (int32_t k = 0; k < items->get_Count(); ++k)
                    out.push_back(items->get_Item(k)->amount);
            }
            return out;
        }

        std::string folder;
        Ref<game::RequestApi> api;
        Ref<game::GameRoot> root;
        WebSends sends;
    };

    TEST_F(RequestPanelsTest, EachCodeReplyAnswersAsItsResultSays)
    {
        PanelProbe owner;
        Ref<game::CodeEntryPanel> panel = AddScript<game::CodeEntryPanel>("Code");
        panel->ownerView = owner.Panel();
        api->get_MyPlayer()->set_Coins(100);
        struct Case
        {
            const char* reply;
            bool ok;
            std::string notice;  // "" for none
        };
        // A refusal of -n shows text n - 1: -1 gives index 0 and -5 gives index 4. The results 0
        // and -6 show nothing, while a reply that can't be parsed, or one that comes with ok
        // false, shows the general failure text.
        const std::vector<Case> cases = {
            { R"({"result":-1})", true, texts::kCodeRefusals[0] },
            { R"({"result":-2})", true, texts::kCodeRefusals[1] },
            { R"({"result":-4})", true, texts::kCodeRefusals[3] },
            { R"({"result":-5})", true, texts::kCodeRefusals[4] },
            { R"({"result":0})", true, "" },
            { R"({"result":-6})", true, "" },
            { "not json", true, texts::kCodeFailed },
            { R"({"result":5})", false, texts::kCodeFailed },
        };
        for (const Case& c : cases)
        {
            // Without this, a case that expects no notice would see the one left by the case
            // before it.
            game::NoticeService::get_ShownTexts()->Clear();
            panel->OnReply(c.ok, Str(c.reply));
            EXPECT_EQ(NoticeCount() > 0 ? LastNotice() : std::string(), c.notice) << c.reply;
        }
        EXPECT_TRUE(Rewards().empty());
        // The last case carried a result of 5 but came with ok false, so the balance must still be
        // 100.
        EXPECT_EQ(api->get_MyPlayer()->get_Coins(), 100);
        // A positive result is the amount itself: 25 is handed to the owner's reward panel and
        // takes the coins from 100 to 125.
        panel->OnReply(true, Str(R"({"result":25})"));
        EXPECT_EQ(Rewards(), std::vector<int32_t>{ 25 });
        EXPECT_EQ(api->get_MyPlayer()->get_Coins(), 125);
    }

    TEST_F(RequestPanelsTest, ACodeIsSentOnlyWhenTyped)
    {
        Ref<game::CodeEntryPanel> panel = AddScript<game::CodeEntryPanel>("Code");
        panel->codeInput = Input("");
        panel->Submit();
        EXPECT_EQ(LastNotice(), texts::kCodeMissing);
        panel->codeInput->set_text(Str("ABC123"));
        panel->Submit();
        const std::vector<std::string> sent = sends.Sent();
        ASSERT_EQ(sent.size(), 1u);
        // rfind with start position 0 can match only at the beginning, so this checks that the
        // entry starts with the request number.
        EXPECT_EQ(sent[0].rfind("60008:", 0), 0u);
        EXPECT_NE(sends.web.server.GateFrames().at(0).body.find("ABC123"), std::string::npos);
    }

    TEST_F(RequestPanelsTest, RegistrationChecksItsFieldsBeforeSending)
    {
        Ref<game::RegistrationPanel> panel = AddScript<game::RegistrationPanel>("Registration");
        panel->numberInput = Input("");
        panel->nameInput = Input("");
        panel->textInput = Input("");
        struct Case
        {
            const char* number;
            const char* name;
            const char* text;
            const char* refusal;  // null: sent
        };
        // The order of the checks shows in the first row: its number would be refused too, as the
        // third row proves, yet the missing text is reported. The last row sits on the limits:
        // 2147483647 is the largest int32, and its name has 13 letters where the refused one has
        // 14.
        const Case cases[] = {
            { "123456789012", "Name", "", texts::kTextMissing },
            { "1234567890123", "Name", "t", texts::kNumberInvalid },
            { "123456789012", "Name", "t", texts::kNumberInvalid },  // no int32
            { "12a", "Name", "t", texts::kNumberInvalid },
            { "12", "NameOfFourteen", "t", texts::kNameTooLong },
            { "12", "Name", "see www.example.net", texts::kContentRefused },
            { "2147483647", "NameOfThirtee", "t", nullptr },
        };
        // Carried from case to case, so each row is judged by what it added: nothing for a
        // refusal, exactly one request otherwise.
        size_t sentBefore = 0;
        for (const Case& c : cases)
        {
            game::NoticeService::get_ShownTexts()->Clear();
            panel->numberInput->set_text(Str(c.number));
            panel->nameInput->set_text(Str(c.name));
            panel->textInput->set_text(Str(c.text));
            panel->Submit();
            const size_t sent = sends.Sent().size();
            if (c.refusal != nullptr)
            {
                EXPECT_EQ(LastNotice(), c.refusal) << c.number << " " << c.name;
                EXPECT_EQ(sent, sentBefore) << c.number << " " << c.name;
            }
            else
                EXPECT_EQ(sent, sentBefore + 1) << c.number << " " << c.name;
            sentBefore = sent;
        }
        // Seven submits but a count of 1: the six refused ones don't use up an attempt.
        EXPECT_EQ(game::CounterStore::get_Instance()->GetInt(game::CounterStore::kRegistrationAttempts), 1);
    }

    TEST_F(RequestPanelsTest, TheFifthRegistrationIsSentTheSixthRefused)
    {
        Ref<game::RegistrationPanel> panel = AddScript<game::RegistrationPanel>("Registration");
        panel->numberInput = Input("42");
        panel->nameInput = Input("Ann");
        panel->textInput = Input("hello");
        for (int i = 0; i < 6; ++i)
        {
            // Filled in again before every submit, so that a field emptied by sending can't turn a
            // later round into a missing-text refusal.
            panel->textInput->set_text(Str("hello"));
            panel->Submit();
        }
        // Six submits give five requests, so the limit is checked before anything is sent.
        EXPECT_EQ(sends.Sent().size(), 5u);
        EXPECT_EQ(LastNotice(), texts::kTooManyAttempts);
        game::CounterStore::ResetForTests();  // the count survives in its file
        // Still 5 and not 6, because the refused sixth try isn't counted.
        EXPECT_EQ(game::CounterStore::get_Instance()->GetInt(game::CounterStore::kRegistrationAttempts), 5);
    }

    TEST_F(RequestPanelsTest, ShareRewardGoesOncePerDay)
    {
        PanelProbe owner;
        Ref<game::ShareRewardPanel> panel = AddScript<game::ShareRewardPanel>("Share");
        panel->ownerView = owner.Panel();
        Ref<game::PlayerInfo> me = api->get_MyPlayer();
        me->set_Coins(10);
        me->ValueD = 3;
        Ref<game::ShareRewardReply> reply = New<game::ShareRewardReply>();
        reply->values = Array<int32_t>::New(3);
        reply->values->at(0) = 1;
        reply->values->at(1) = 0;
        reply->values->at(2) = 5;
        // The handler is called directly, without a request. The third value, 5, becomes the one
        // reward item and raises ValueD from 3 to 8, while the coins stay at 10.
        game::ShareRewardPanel::OnRewardReply(panel, reply);
        EXPECT_EQ(Rewards(), std::vector<int32_t>{ 5 });
        EXPECT_EQ(me->get_Coins(), 10);
        EXPECT_EQ(me->ValueD, 8);
        // Uses the API's own clock, so the day compared doesn't come from a time chosen by the
        // test.
        EXPECT_TRUE(game::ShareDayRecord::get_Instance()->HasSharedToday(api->GetNow()));

        // Refused because the reply above marked the day; Share alone has not been called before
        // this.
        game::ShareRewardPanel::Share();  // a second share the same day
        EXPECT_EQ(LastNotice(), texts::kSharedToday);
    }

    TEST_F(RequestPanelsTest, OnlyTheShareTagWithCodeOneAsksForTheReward)
    {
        // Each of these two calls meets just one of the conditions, the code in the first and the
        // tag in the second, so neither may send anything.
        game::ShareRewardPanel::OnShareResult(nullptr, Str("other"), 1);
        game::ShareRewardPanel::OnShareResult(nullptr, Str(texts::kShareTag), 0);
        EXPECT_TRUE(sends.Sent().empty());
        game::ShareRewardPanel::OnShareResult(nullptr, Str(texts::kShareTag), 1);
        // Comparing the whole list also proves that the request went out once, with an empty
        // argument list.
        EXPECT_EQ(sends.Sent(), std::vector<std::string>{ "60019:[]" });
        Ref<game::ShareRewardReply> refused = New<game::ShareRewardReply>();
        refused->values = Array<int32_t>::New(1);
        refused->values->at(0) = -1;
        // The handler accepts a null panel, so a refusal is announced even when there is no panel
        // to pass.
        game::ShareRewardPanel::OnRewardReply(nullptr, refused);
        EXPECT_EQ(LastNotice(), texts::kShareRefused);
        // A refused reward leaves the day unmarked, so this reply doesn't block another share on
        // the same day.
        EXPECT_FALSE(game::ShareDayRecord::get_Instance()->HasSharedToday(api->GetNow()));
    }
}

}
