// The hall's click path and its requests on the wire (the HTTP test server's gate): who takes
// a click first, badge clicks beside actions, the guide's steps, the form's code requests
// (50021, 50010) and form request (60041), the user queries (50011, 60050) and the game
// entry's use count.
#include "Game/Lobby/Tests/Support/HallWebFixture.h"

#include <algorithm>

#include "Game/Common/Services/GuideHooks.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_clicks_tests
{
    using namespace lobby_test;
    namespace hall = game::lobby_texts::hall;

    // A guide that remembers which of its steps ran, in order.
    class RecordingGuide : public game::GuideHooks
    {
        QUORAX_CLASS(RecordingGuide, "", "RecordingGuide", game::GuideHooks)

    public:
        RecordingGuide() {}
        void Start() override { steps.push_back("start"); }
        void Step() override { steps.push_back("step"); }
        void Finish() override { steps.push_back("finish"); }
        // Static, so a test reads the steps without holding the instance. The list outlives each
        // test, so a test that compares it must clear it first.
        static inline std::vector<std::string> steps;
    };

    // Runs the hall under one fixed account, so the arguments expected on the wire can be written
    // as plain values: kind 100, user 777, and the texts "me", "Kim" and "ext-1".
    class HallClicksTest : public HallWebTest
    {
    protected:
        // The order matters: the base set-up comes first, then the account values, then the hall
        // opens with them in place. Panels are forgotten last, so a box that a test finds comes
        // from its own clicks and not from the opening.
        void SetUp() override
        {
            HallWebTest::SetUp();
            api->previousScene = 4;  // no first-entry requests
            api->myPlayer->UserId = 777;
            api->externalKind = 100;
            api->set_LoginName(S("me"));
            api->set_ExternalName(S("Kim"));
            api->set_ExternalId(S("ext-1"));
            OpenOnTheRunner();
            ForgetPanels();
        }
        // Puts the three texts back to null and the kind to 0 before the base tears down, so this
        // account does not carry over into whatever runs next.
        void TearDown() override
        {
            api->set_LoginName(nullptr);
            api->set_ExternalName(nullptr);
            api->set_ExternalId(nullptr);
            api->externalKind = 0;
            HallWebTest::TearDown();
        }
        // A click on an item bound to the action of that number.
        bool Click(int32_t action, Ref<System::Object> data = nullptr, const std::string& name = "item")
        {
            // The action is a plain index into kActionNames with no range check, so it must be a
            // valid one. The result is what OnClick returns: true when something took the click.
            // The item's name matters only where the hall looks at it, as with the guide's finish
            // item.
            Ref<game::UiItem> item = Item(name, data);
            item->actionName = S(hall::kActionNames[action]);
            return screen->OnClick(item, nullptr);
        }
        // Both fields are written on each call, so nothing is left from an earlier one; an empty
        // string clears a field.
        void Form(const std::string& text, const std::string& number)
        {
            controller->joinForm->textInput->set_text(S(text));
            controller->joinForm->numberInput->set_text(S(number));
        }
        // Gives "" both for no box and for a box without text. A test that must prove no box was
        // shown compares LastBox() with null instead.
        std::string BoxText()
        {
            Ref<game::MessageBoxArgs> box = LastBox();
            return box.Get() != nullptr && box->text.Get() != nullptr ? Utf8(box->text) : "";
        }
    };

    // [SECTION] Who takes a click
    TEST_F(HallClicksTest, TheMenuTakesItsClickFirstAndTheGuideDoesNotMove)
    {
        RecordingGuide::steps.clear();
        // The recorder takes the guide's place on the same game object, so the screen's calls to
        // its guide land in the steps list.
        controller->guide = AddScriptTo<RecordingGuide>(controller->guide->get_gameObject());
        screen->guideActive = true;
        // The menu's reserved hook: an action the menu answers without leaving the scene.
        Ref<game::UiItem> reserved = Item("reserved");
        reserved->actionName = S(game::SettingsMenu::kActions[game::SettingsMenu::kReserved]);
        EXPECT_TRUE(screen->OnClick(reserved, nullptr));
        // A click the menu takes ends there: with the guide active, neither its start nor the hint
        // may follow.
        EXPECT_TRUE(RecordingGuide::steps.empty());
        EXPECT_FALSE(screen->hintShown);
        // Other clicks move it: the first starts it, later ones step it, the finish item ends it.
        Click(32);
        Click(33);
        EXPECT_TRUE(screen->guideActive);
        Click(24, nullptr, hall::kGuideFinishName);
        // Action 32 gives "start" and 33 gives "step". The finish item gives two entries, "step"
        // and then "finish", because it counts as a normal click before it ends the guide.
        EXPECT_EQ(RecordingGuide::steps, (std::vector<std::string>{ "start", "step", "step", "finish" }));
        EXPECT_FALSE(screen->guideActive);
        // Finishing also writes the done key to the guide file, beside clearing the flag in
        // memory.
        EXPECT_NE(ReadFile(hall::kGuideFile).find(std::string(hall::kGuideDoneKey) + "=" + hall::kOnText), std::string::npos);
        Click(32);
        // With the guide over, a further click adds nothing and the list stays at four.
        EXPECT_EQ(RecordingGuide::steps.size(), 4u);
    }

    TEST_F(HallClicksTest, ABadgeClickWhoseNameIsAlsoAnActionRunsBoth)
    {
        // The name "2" serves both as the badge's index and as the key of its stored setting; the
        // note text marks the item as one of the badge group.
        Ref<game::UiItem> item = Item("2");
        item->noteText = S(hall::kBadgeGroup);
        item->actionName = S(hall::kActionNames[32]);  // shows the info panel
        // Hidden beforehand, so that finding it active later can only be the work of the action.
        controller->infoPanel->SetActive(false);
        EXPECT_TRUE(screen->OnClick(item, nullptr));
        EXPECT_EQ(Utf8(game::UiShared::sharedSettings->GetValue(S("2"))), hall::kOffText);
        EXPECT_TRUE(controller->infoPanel->get_activeSelf());
        EXPECT_FALSE(controller->badges->at(2)->get_IsOn());
        // A name that is no action and no badge is not taken.
        EXPECT_FALSE(screen->OnClick(Item("nothing"), nullptr));
    }

    TEST_F(HallClicksTest, TheRecordsControlShowsTheHallsRecordsPanelAndStaysInTheHall)
    {
        // "btnRecords" is also a command of the screens' base, which switches scenes.
        controller->recordsPanel->get_gameObject()->SetActive(false);
        // Taken before the click, so the later comparison shows that the base's command of the
        // same name did not run.
        const int32_t scene = api->get_SceneIndex();
        EXPECT_TRUE(Click(36));
        EXPECT_TRUE(controller->recordsPanel->get_gameObject()->get_activeSelf());
        EXPECT_EQ(api->get_SceneIndex(), scene);
        Click(37);
        EXPECT_FALSE(controller->recordsPanel->get_gameObject()->get_activeSelf());
    }

    // [SECTION] The form's code requests
    TEST_F(HallClicksTest, SubmittingTheCodeChecksItsNumberAndSendsItsArguments)
    {
        struct Case
        {
            const char* text;
            const char* number;
            const char* box;  // null: sent
        };
        // The number must lie in 100000 to 999999. The cases stand on both sides of each limit:
        // 99999 and 1000000 are refused, 100000 and 999999 are sent. An empty or non-digit number
        // gets message 1, an empty text message 2.
        const Case cases[] = {
            { "Club A", "99999", hall::kHallMessageTexts[1] },   { "Club A", "1000000", hall::kHallMessageTexts[1] },
            { "Club A", "", hall::kHallMessageTexts[1] },        { "Club A", "12x456", hall::kHallMessageTexts[1] },
            { "", "100000", hall::kHallMessageTexts[2] },        { "Club A", "100000", nullptr },
            { "Club A", "999999", nullptr },
        };
        for (const Case& c : cases)
        {
            // Without this, the box of a refused case would still be found in the next one, and an
            // accepted case would seem to fail.
            ForgetPanels();
            Form(c.text, c.number);
            Click(44);
            EXPECT_EQ(BoxText(), c.box != nullptr ? c.box : "") << c.text << " " << c.number;
        }
        ASSERT_TRUE(WaitForPosts(hall::kClubFormId, 2));
        std::vector<PostedRequest> sent = Posted(hall::kClubFormId);
        // Exactly two of the seven cases may reach the wire. The assertion also stops the test
        // before sent[0] and sent[1] are read from a shorter list.
        ASSERT_EQ(sent.size(), 2u);
        // The two posts travel side by side: by their number.
        std::sort(sent.begin(), sent.end(), [](const PostedRequest& a, const PostedRequest& b) { return a.args[2] < b.args[2]; });
        EXPECT_EQ(sent[0].args, (std::vector<int32_t>{ 100, 777, 100000 }));
        EXPECT_EQ(sent[0].texts, (std::vector<std::string>{ "me", "Club A", "Kim" }));
        EXPECT_EQ(sent[1].args[2], 999999);
    }

    TEST_F(HallClicksTest, AskingForTheCodeSendsNothingWhileTheCountDownRuns)
    {
        Form("Club B", "");
        // The text is valid here, so the switch alone is what holds the request back.
        screen->switch2 = true;
        const int32_t before = fake_engine::NetworkFakes::Get().RequestCount();
        Click(43);
        EXPECT_EQ(LastBox().Get(), nullptr);
        // The count covers requests of every id, so this rules out any request and not just the
        // code request.
        EXPECT_EQ(fake_engine::NetworkFakes::Get().RequestCount(), before);
        screen->switch2 = false;
        Form("", "");
        Click(43);
        EXPECT_EQ(BoxText(), hall::kHallMessageTexts[2]);
        // The number stays empty on purpose: asking for a code needs the text only.
        Form("Club B", "");
        Click(43);
        ASSERT_TRUE(WaitForPosts(hall::kCodeRequestId, 1));
        const std::vector<PostedRequest> sent = Posted(hall::kCodeRequestId);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].args, (std::vector<int32_t>{ 100, 777, 1 }));
        EXPECT_EQ(sent[0].texts, (std::vector<std::string>{ "me", "Club B", hall::kCodeRequestText }));
    }

    // [SECTION] The form request and the user queries
    TEST_F(HallClicksTest, TheFormRequestCarriesItsKindAndTheFormRecordAndIsCheckedFirst)
    {
        controller->formInputA->set_text(S(""));
        Click(15);
        EXPECT_EQ(BoxText(), hall::kFormErrorTexts[0]);
        controller->formInputA->set_text(S("me"));  // the user's own code
        Click(15);
        EXPECT_EQ(BoxText(), hall::kFormErrorTexts[1]);
        // Drops the box of the second refusal, so that the null check below speaks for the next
        // click alone.
        ForgetPanels();
        controller->formInputA->set_text(S("4242"));
        controller->formInputB->set_text(S("hello"));
        api->set_ExternalId(S(""));  // no client text: nothing sent, nothing shown
        const int32_t before = fake_engine::NetworkFakes::Get().RequestCount();
        Click(16);
        EXPECT_EQ(LastBox().Get(), nullptr);
        EXPECT_EQ(fake_engine::NetworkFakes::Get().RequestCount(), before);
        api->set_ExternalId(S("ext-1"));
        Click(16);
        ASSERT_TRUE(WaitForPosts(hall::kFormRequestId, 1));
        const std::vector<PostedRequest> sent = Posted(hall::kFormRequestId);
        // One post in the whole test: the two refused clicks and the one without a client text
        // left nothing on the wire.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].args, (std::vector<int32_t>{ 1 }));
        // The body is read back as a record rather than compared as text, so the order of its JSON
        // fields does not matter.
        Ref<game::HallFormRecord> record = game::PackUtil::FromJson<game::HallFormRecord>(S(sent[0].body));
        ASSERT_NE(record.Get(), nullptr);
        EXPECT_EQ(Utf8(record->Text1), "4242");
        EXPECT_EQ(Utf8(record->Text2), "hello");
        EXPECT_EQ(record->Int1, 777);
        EXPECT_EQ(Utf8(record->Text3), "ext-1");
    }

    TEST_F(HallClicksTest, ClearingTheFormToggleSendsTheFormRequestOfKindTwo)
    {
        // Neither empty nor the login name "me", the two values that the form's check refuses.
        controller->formInputA->set_text(S("4242"));
        Ref<game::UiItem> toggle = Item("toggle");
        toggle->noteText = S(hall::kFormTitles[1]);
        screen->OnSettingToggle(true, toggle);  // set: nothing
        screen->OnSettingToggle(false, toggle);
        ASSERT_TRUE(WaitForPosts(hall::kFormRequestId, 1));
        const std::vector<PostedRequest> sent = Posted(hall::kFormRequestId);
        // Two toggle calls but one post, which shows that setting the toggle sends nothing.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].args, (std::vector<int32_t>{ hall::kFormAgainKind }));
    }

    TEST_F(HallClicksTest, TheUserQueriesCarryThePlayerIdAndTheRecordsPage)
    {
        screen->SendUserQuery(0);
        screen->SendUserQuery(1);
        // The two queries go out under different ids, so each is waited for on its own and their
        // order of arrival does not matter.
        ASSERT_TRUE(WaitForPosts(hall::kUserQueryId, 1));
        ASSERT_TRUE(WaitForPosts(hall::kDailyRecordsId, 1));
        const std::vector<PostedRequest> user = Posted(hall::kUserQueryId);
        ASSERT_EQ(user.size(), 1u);
        EXPECT_EQ(user[0].args, (std::vector<int32_t>{ 777 }));
        const std::vector<PostedRequest> records = Posted(hall::kDailyRecordsId);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].args, (std::vector<int32_t>{ 1, 10 }));
    }

    // The mail box's control opens it and asks for the unread count (60022 with {0, 1}).
    TEST_F(HallClicksTest, TheMailControlAsksForTheUnreadCount)
    {
        EXPECT_TRUE(Click(3));  // btnMail
        ASSERT_TRUE(WaitForPosts(60022, 1));
        const std::vector<PostedRequest> sent = Posted(60022);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].args, (std::vector<int32_t>{ 0, 1 }));
    }

    // [SECTION] The game entry
    TEST_F(HallClicksTest, EnteringAGameCountsOneUseAndAsksTheBridgeToOpenIt)
    {
        // The path must point into the test's folder before Load, so the store reads and writes
        // there.
        game::RoomOrderStore::filePath = S(folder + game::RoomOrderStore::kFileName);
        game::RoomOrderStore::Load();
        Ref<game::RoomEntry> entry = New<game::RoomEntry>();
        entry->Id = 12;
        entry->kind = 5;
        // Seeds the count at 9, so the click has to carry into a second digit: "a9" becomes "a10".
        // In the file the count stands under the entry's kind, 5, and not under its id, 12.
        game::RoomOrderStore::SetEntryText(S("a9"), entry);
        Ref<game::GameEntry> game12 = AddEntry(12, 12, 1);
        Click(18, entry);
        EXPECT_EQ(Utf8(game::RoomOrderStore::get_Instance()->GetEntryText(entry, nullptr)), "a10");
        EXPECT_NE(ReadFile(game::RoomOrderStore::kFileName).find("5=a10"), std::string::npos);
        EXPECT_EQ(api->currentEntry.Get(), game12.Get());  // the bridge chose the entry of id 12
        // An item holding no entry does nothing.
        Click(18, S("no entry"));
        EXPECT_EQ(Utf8(game::RoomOrderStore::get_Instance()->GetEntryText(entry, nullptr)), "a10");
        // Removes the entry added above, so it does not stay in the api's list after this test.
        api->gameEntries->Clear();
    }
}

QUORAX_REGISTER(hall_clicks_tests::RecordingGuide, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
