// The hall page screen: its named calls, web records and texts, reply handlers, clicks and
// closing, on a controller whose references are made in the test; the child panels are set in
// place of their prefabs. Started coroutines are caught and stepped by hand.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/RecordingHost.h"

#include <string>
#include <vector>

#include "Game/Common/GameImage.h"
#include "Game/UI/HallPanels.h"
#include "Game/Common/ListView.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Tests/CallLog.h"
#include "Game/Tests/NoticeRig.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/HallPageScreen.h"
#include "Game/Requests/LobbyWebService.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_page_screen_tests
{

using namespace game_test;
using game::HallPageScreen;
using game::HallPageScreenCtrl;
using game::WebListRecord;

namespace
{
    // The conversion goes through a C string, so the text ends at its first zero byte.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    Ref<Array<Ref<MorvaEngine::GameObject>>> Objects(int32_t n)
    {
        Ref<Array<Ref<MorvaEngine::GameObject>>> out = Array<Ref<MorvaEngine::GameObject>>::New(n);
        for (int32_t i = 0; i < n; ++i)
            out->at(i) = FakeEngine::Get().CreateGameObject(("object " + std::to_string(i)).c_str());
        return out;
    }

    // One reward entry in the form the reward call carries: the id in slot 0, the count in slot 1.
    Ref<Array<int32_t>> Pair(int32_t id, int32_t count)
    {
        Ref<Array<int32_t>> pair = Array<int32_t>::New(2);
        pair->at(0) = id;
        pair->at(1) = count;
        return pair;
    }

    // Builds a controller and its screen by hand, with both child panels in place and every
    // outside effect recorded: view changes in CallLog, notices in the notice service, messages in
    // the log, and calls to other pages in the panel registry.
    class HallPageScreenTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            CallLog::Clear();
            // The 3D view's notifications the screen raises, as "view <code>".
            viewListener = game::UiShared::ViewHandler::Create([](int32_t code) { CallLog::Add("view " + std::to_string(code)); });
            game::UiShared::add_ViewChanged(viewListener);
            // The shown texts outlast a test, and LastNotice would otherwise return one from
            // before.
            game::NoticeService::get_ShownTexts()->Clear();
            ctrl = AddScript<HallPageScreenCtrl>("Page");
            ctrl->Awake();
            Construct(ctrl->screen);  // clears the link the attach made; made again below
            screen = Cast<HallPageScreen>(ctrl->screen);
            // Restores the way from the screen to its controller; the list and panel getters go
            // through it and throw when it is missing.
            screen->view = ctrl;
            // Coroutines are started through this static runner. It points at the screen of the
            // current test and must be cleared in TearDown.
            game::BaseFun::coroutineRunner = screen;
            // Slot 0 is the detail panel and slot 1 the hint shown when there is no detail.
            ctrl->detailObjects = Objects(2);
            ctrl->buttonGroup = Objects(2);
            ctrl->pageList = AddScript<game::ListView>("Pages");
            ctrl->recordList = AddScript<game::ListView>("Records");
            ctrl->emptyText = AddScript<game::GameImage>("Empty");
            ctrl->codeInput = AddScript<MorvaEngine::UI::InputField>("Code");
            reward = AddScript<game::RewardPanel>("Reward");
            // Slots and holders belong together by index: the slot is the object shown and placed,
            // the holder carries the entry's value. Three is the largest number of entries the
            // tests send.
            reward->slots = Objects(3);
            reward->holders = Array<Ref<game::ParamNode>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                reward->holders->at(i) = AddScript<game::ParamNode>("holder");
            text = AddScript<game::TextPanel>("Text");
            // The order matters, as the two indices set below name positions in this list: the
            // reward panel must come first and the text panel second.
            screen->children->Add(reward);
            screen->children->Add(text);
            screen->rewardPanelIndex = 0;
            screen->textPanelIndex = 1;
            // Three notice styles, the number that ActiveStyle goes through.
            notices = PlaceNoticeService(3);
            // The screen's own panel entry, and a second entry under its name that receives
            // the calls sent after it closed.
            RecordingHost::Install(RecordingHost::kNever);
            // Placed on the controller's own object, so that closing the screen closes this panel.
            ownPanel = AddScriptTo<game::PanelBase>(ctrl->get_gameObject());
            // The controller's object is called "Page", so the registry name comes to "Page*Page".
            ownRecord = game::PanelRegistry::Open(System::String::Concat(S("Page*"), ctrl->get_gameObject()->get_name()));
            ownPanel->Start();
            // Opened under the same name after the screen's entry. While the first entry is open,
            // calls to that name reach it; once the screen has closed, they reach this one, which
            // lets a test see what was sent after the closing.
            receiver = game::PanelRegistry::Open(S("Page*Page"));
        }
        void TearDown() override
        {
            game::NoticeService::set_Instance(nullptr);
            game::BaseFun::coroutineRunner = nullptr;
            // Removed while the field still holds the delegate; clearing the field first would
            // leave the listener attached for later tests.
            game::UiShared::remove_ViewChanged(viewListener);
            viewListener = nullptr;
            CallLog::Clear();
            // The fields are static, so whatever they still point at would be kept alive past the
            // test.
            ctrl = nullptr;
            screen = nullptr;
            reward = nullptr;
            text = nullptr;
            notices = nullptr;
            ownPanel = nullptr;
            ownRecord = receiver = nullptr;
            ForgetPanels();
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        // Opens the page as a named call would. The name and arguments are set first because
        // OnOpen reads them from the screen to decide what to show.
        void Call(const char* name, Ref<Array<Ref<System::Object>>> arguments)
        {
            screen->openTag = S(name);
            screen->openArgs = arguments;
            screen->OnOpen();
        }
        // A closed panel is one whose record has left the registry's list; the record itself stays
        // reachable through ownRecord.
        bool OwnPanelClosed() { return !game::PanelRegistry::GetPanels()->Contains(ownRecord); }
        // An item of a list entry at that index.
        Ref<game::UiItem> Item(const char* action, int32_t index)
        {
            // A click is read from two places: the action from actionName and the row from
            // listItem, entry and index. All the objects on that path are made here, as a missing
            // one would break the clicks that need a row.
            Ref<game::UiItem> item = AddScript<game::UiItem>(action);
            item->actionName = S(action);
            item->listItem = AddScript<game::ListItemView>("entry view");
            item->listItem->entry = New<game::ListEntry>();
            item->listItem->entry->index = index;
            return item;
        }
        // The empty text stands for no notice at all, so comparing it with an expected notice
        // fails plainly instead of reading past the list.
        std::string LastNotice()
        {
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            return shown->get_Count() > 0 ? Utf8(shown->get_Item(shown->get_Count() - 1)) : "";
        }
        // The index of the first enabled style, or -1 if none is enabled.
        int ActiveStyle()
        {
            for (int32_t i = 0; i < 3; ++i)
                if (notices->styles->at(i)->get_enabled())
                    return i;
            return -1;
        }
        // Each text is one record with its fields divided by apostrophes: "1'a'0'5" gives number1
        // = 1, the state number3 = 0 and number4 = 5.
        static Ref<Array<Ref<WebListRecord>>> Records(const std::vector<const char*>& texts)
        {
            Ref<Array<Ref<WebListRecord>>> out = Array<Ref<WebListRecord>>::New((int32_t)texts.size());
            for (size_t i = 0; i < texts.size(); ++i)
                out->at((int32_t)i) = New<WebListRecord>(S(texts[i]));
            return out;
        }

        static inline Ref<HallPageScreenCtrl> ctrl;
        static inline Ref<HallPageScreen> screen;
        static inline Ref<game::RewardPanel> reward;
        static inline Ref<game::TextPanel> text;
        static inline Ref<game::NoticeService> notices;
        static inline Ref<game::PanelBase> ownPanel;
        static inline Ref<game::PanelRecord> ownRecord;
        static inline Ref<game::PanelRecord> receiver;
        static inline Ref<game::UiShared::ViewHandler> viewListener;
        GameLogCapture log;
    };

    // The reward call with 1, 2 and 3 entries.
    class HallPageRewardTest : public HallPageScreenTest, public ::testing::WithParamInterface<int32_t>
    {
    };

    TEST_P(HallPageRewardTest, TheRewardCallFillsArrangesAndClosesAfterTwoSeconds)
    {
        // The x positions by number of entries: one stands in the middle, two lie 80 to either
        // side, three lie 120 apart. The row is picked with n - 1, so two entries use -80 and 80.
        const std::vector<std::vector<float>> places = { { 0.0f }, { -80.0f, 80.0f }, { -120.0f, 0.0f, 120.0f } };
        const int32_t n = GetParam();
        // Must exist before the call, since it catches the coroutine the call starts and leaves it
        // to the test to step.
        StartedRoutines started;
        Ref<Array<Ref<System::Object>>> entries = Array<Ref<System::Object>>::New(n);
        // Ids 10, 11, 12 with counts 1, 2, 3, so no two entries are alike and a mixed-up slot
        // would show.
        for (int32_t i = 0; i < n; ++i)
            entries->at(i) = Pair(10 + i, i + 1);
        // The reward call takes the amount, the title and the array of entries, in this order.
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(3);
        args->at(0) = Box(500);
        args->at(1) = S("Prize");
        args->at(2) = entries;
        SoundRig sound;
        // The clip is served before the call, which looks it up by name to play it.
        Ref<MorvaEngine::AudioClip> fanfare = SoundRig::ServeClip(HallPageScreen::kRewardSound);
        Call(game::ClientUi::kRewardCall, args);
        EXPECT_EQ(sound.TakeEffectPlays(fanfare), 1);
        EXPECT_EQ(screen->amount, 500);
        EXPECT_EQ(Utf8(screen->title), "Prize");
        for (int32_t i = 0; i < 3; ++i)
        {
            const bool shown = i < n;
            // Slots past the number of entries must be hidden, since the panel has three whatever
            // the call brings.
            EXPECT_EQ(reward->slots->at(i)->get_activeSelf(), shown) << "slot " << i;
            if (!shown)
                continue;
            // Compares references: the holder gets the very entry object from the call, not a
            // copy.
            EXPECT_EQ(reward->holders->at(i)->value.Get(), entries->at(i).Get());
            const MorvaEngine::Vector3 at = reward->slots->at(i)->get_transform()->get_localPosition();
            EXPECT_EQ(at.x, places[n - 1][i]) << "slot " << i;
            EXPECT_EQ(at.y, 15.0f);
        }
        ASSERT_EQ(started.count, 1);
        // The first step runs up to the wait and the panel is still open; the second step stands
        // for the two seconds having passed, and closes it. No real time goes by.
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_EQ(As<MorvaEngine::WaitForSeconds>(started.routine->get_Current())->seconds, 2.0f);
        EXPECT_FALSE(OwnPanelClosed());
        EXPECT_FALSE(started.routine->MoveNext());
        EXPECT_TRUE(OwnPanelClosed());
    }

    INSTANTIATE_TEST_SUITE_P(Entries, HallPageRewardTest, ::testing::Values(1, 2, 3));

    TEST_F(HallPageScreenTest, ARewardCallWithTwoArgumentsShowsNoEntriesAndStillCloses)
    {
        StartedRoutines started;
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
        // The amount alone is required. With only two arguments there is no entry array, so
        // rewards stays null and the holders get nothing, while the closing coroutine starts as
        // usual.
        args->at(0) = Box(7);
        args->at(1) = Box(3);  // no text: no title
        Call(game::ClientUi::kRewardCall, args);
        EXPECT_EQ(screen->amount, 7);
        EXPECT_EQ(screen->title.Get(), nullptr);
        EXPECT_EQ(screen->rewards.Get(), nullptr);
        EXPECT_EQ(reward->holders->at(0)->value.Get(), nullptr);
        ASSERT_EQ(started.count, 1);
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_FALSE(started.routine->MoveNext());
        EXPECT_TRUE(OwnPanelClosed());
        // The amount must be an integer.
        args->at(0) = S("7");
        // A text that looks like a number is not converted; the wrong type comes out as a managed
        // exception.
        EXPECT_THROW(Call(game::ClientUi::kRewardCall, args), QuoraxExceptionWrapper);
    }

    TEST_F(HallPageScreenTest, PageTextAndFetchCalls)
    {
        StartedRoutines started;
        Call(game::LobbyWebService::kScreenA, Array<Ref<System::Object>>::New(0));
        Call(game::LobbyWebService::kScreenA, Array<Ref<System::Object>>::New(0));
        // The page list has one item for each entry of indices, so after the two calls both counts
        // are 2.
        EXPECT_EQ(screen->indices->get_Count(), 2);
        EXPECT_EQ(ctrl->pageList->items->get_Count(), 2);

        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
        args->at(0) = S("1");
        Call(game::HallController::kScenePage, args);
        // Opening the scene page raises the view change with code 2 and passes the argument array
        // itself on to the text panel.
        EXPECT_EQ(CallLog::Count("view 2"), 1);
        EXPECT_EQ(text->arguments.Get(), args.Get());

        // Counted as a difference, because the calls above may have started routines too.
        const int before = started.count;
        Call(game::LobbyWebService::kScreenB, Array<Ref<System::Object>>::New(0));
        EXPECT_EQ(started.count, before + 2);
        const int after = started.count;
        // A name the screen does not know starts nothing, and its null arguments are accepted.
        Call("SomethingElse", nullptr);
        EXPECT_EQ(started.count, after);
    }

    TEST_F(HallPageScreenTest, RecordsAreSortedByStateAndAnEmptyListShowsTheEmptyText)
    {
        StartedRoutines started;
        // The states arrive as 0, 1, -1, 1. The fourth field differs in each record, so it tells
        // below which record ended up where.
        screen->SetRecords(Records({ "1'a'0'5", "2'b'1'6", "3'c'-1'7", "4'd'1'8" }));
        std::vector<int32_t> states, numbers;
        for (int32_t i = 0; i < screen->records->get_Count(); ++i)
        {
            states.push_back(screen->records->get_Item(i)->number3);
            numbers.push_back(screen->records->get_Item(i)->number4);
        }
        // The order is 1, then -1, then 0, which is neither rising nor falling; a plain sort by
        // the number would give another result.
        EXPECT_EQ(states, (std::vector<int32_t>{ 1, 1, -1, 0 }));
        EXPECT_EQ(numbers, (std::vector<int32_t>{ 6, 8, 7, 5 }));  // the received order within a state
        EXPECT_EQ(ctrl->recordList->items->get_Count(), 4);
        EXPECT_FALSE(ctrl->emptyText->get_enabled());

        screen->SetRecords(Records({}));
        EXPECT_EQ(screen->records->get_Count(), 0);
        EXPECT_TRUE(ctrl->emptyText->get_enabled());
        // Switched off by hand, so that the null case below has to turn it on itself and cannot
        // pass on what the empty list left.
        ctrl->emptyText->set_enabled(false);
        screen->SetRecords(nullptr);
        EXPECT_TRUE(ctrl->emptyText->get_enabled());
    }

    TEST_F(HallPageScreenTest, DetailTextsShowThePanelOrTheNoDetailHint)
    {
        auto texts = [](std::vector<const char*> values) {
            Ref<Array<Ref<System::String>>> out = Array<Ref<System::String>>::New((int32_t)values.size());
            for (size_t i = 0; i < values.size(); ++i)
                out->at((int32_t)i) = S(values[i]);
            return out;
        };
        screen->SetDetailTexts(texts({ "a", "b", "c", "1" }));
        EXPECT_TRUE(screen->detailShown);
        EXPECT_TRUE(ctrl->detailObjects->at(0)->get_activeSelf());
        EXPECT_FALSE(ctrl->detailObjects->at(1)->get_activeSelf());

        // The first text decides: it is empty, so the hint is shown and the texts are dropped,
        // although the second one has content.
        screen->SetDetailTexts(texts({ "", "b" }));
        EXPECT_FALSE(screen->detailShown);
        EXPECT_EQ(screen->detailTexts.Get(), nullptr);
        EXPECT_FALSE(ctrl->detailObjects->at(0)->get_activeSelf());
        EXPECT_TRUE(ctrl->detailObjects->at(1)->get_activeSelf());

        // Null ends at the same hint as an empty first text, but it is also logged as an error.
        screen->SetDetailTexts(nullptr);
        EXPECT_TRUE(log.Contains(HallPageScreen::kNoTextsError));
        EXPECT_TRUE(ctrl->detailObjects->at(1)->get_activeSelf());
    }

    TEST_F(HallPageScreenTest, RepliesShowTheirNoticesAndStyles)
    {
        using Handler = void (HallPageScreen::*)(Ref<System::String>);
        // The handlers share one signature, so a pointer to member lets a single loop run them
        // all. A null reply is treated like an unknown one. For OnReplyC, "0" is a known answer
        // with its own notice and style 0, not an error, so nothing is logged.
        struct
        {
            Handler handler;
            const char* reply;
            const char* notice;
            // The index of the notice style expected to be enabled, as ActiveStyle returns it.
            int style;
            bool logged;
        } cases[] = {
            { &HallPageScreen::OnReplyA, HallPageScreen::kSuccessReply, HallPageScreen::kClaimedNotice, 2, false },
            { &HallPageScreen::OnReplyA, "nope", HallPageScreen::kClaimFailedNotice, 1, true },
            { &HallPageScreen::OnReplyA, nullptr, HallPageScreen::kClaimFailedNotice, 1, true },
            { &HallPageScreen::OnReplyB, HallPageScreen::kSuccessReply, HallPageScreen::kCodeNotice, 1, false },
            { &HallPageScreen::OnReplyB, "nope", HallPageScreen::kCodeFailedNotice, 1, true },
            { &HallPageScreen::OnReplyC, HallPageScreen::kSuccessReply, HallPageScreen::kSignedNotice, 2, false },
            { &HallPageScreen::OnReplyC, "0", HallPageScreen::kSignedBeforeNotice, 0, false },
            { &HallPageScreen::OnReplyC, "nope", HallPageScreen::kSignFailedNotice, 1, true },
        };
        for (const auto& c : cases)
        {
            // An error logged by the case before would otherwise count for this one.
            log.Clear();
            (screen.Get()->*c.handler)(c.reply != nullptr ? S(c.reply) : nullptr);
            EXPECT_EQ(LastNotice(), c.notice) << (c.reply ? c.reply : "null");
            EXPECT_EQ(ActiveStyle(), c.style) << (c.reply ? c.reply : "null");
            EXPECT_EQ(log.Contains(HallPageScreen::kReplyErrorPrefix), c.logged) << (c.reply ? c.reply : "null");
        }
        // The reward reply of the claim and code posts opens the reward page.
        for (Handler handler : { &HallPageScreen::OnReplyA, &HallPageScreen::OnReplyB })
        {
            receiver->Tag = nullptr;
            // The reward reply opens a page instead of showing a notice, so the number of notices
            // must stay the same.
            const int32_t shown = game::NoticeService::get_ShownTexts()->get_Count();
            (screen.Get()->*handler)(S(HallPageScreen::kRewardReply));
            EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), shown);
            // The screen is still open here, so the call lands in its own entry and not in the
            // receiver.
            EXPECT_EQ(Utf8(ownRecord->Tag), game::ClientUi::kRewardCall);
            Ref<Array<Ref<System::Object>>> args = As<Array<Ref<System::Object>>>(ownRecord->Payload);
            ASSERT_EQ(args->get_Length(), 3);
            // The arguments have the form the reward call reads: the amount 0, the fixed title,
            // and one entry with id 1 and count 3.
            EXPECT_EQ(Unbox<int32_t>(args->at(0)), 0);
            EXPECT_EQ(Utf8(As<System::String>(args->at(1))), HallPageScreen::kRewardTitle);
            Ref<Array<int32_t>> entry = As<Array<int32_t>>(As<Array<Ref<System::Object>>>(args->at(2))->at(0));
            EXPECT_EQ(entry->at(0), 1);
            EXPECT_EQ(entry->at(1), 3);
        }
    }

    TEST_F(HallPageScreenTest, ClicksPostOrCloseAsTabled)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // The shared API's player is replaced by a new one for the posts and put back on the last
        // line.
        Ref<game::PlayerInfo> before = api->myPlayer;
        api->myPlayer = New<game::PlayerInfo>();
        StartedRoutines started;
        // State 1 sorts before state -1, so the shown order is the given one and index 1 is the
        // record whose first number is 2.
        screen->SetRecords(Records({ "1'a'1'42", "2'b'-1'43" }));
        const int afterFill = started.count;

        // Claim: the record at the entry's index, by its first number.
        screen->OnClick(Item(HallPageScreen::kClickNames[1], 1), nullptr);
        ASSERT_EQ(started.count, afterFill + 1);
        // The click only starts the coroutine. The request is made in its first step, so LastWWW
        // is read after MoveNext.
        ASSERT_TRUE(started.routine->MoveNext());
        fake_engine::FakeWWW* www = fake_engine::NetworkFakes::Get().LastWWW();
        EXPECT_EQ(www->url, Utf8(game::LobbyWebService::AddressOf(game::LobbyWebService::kPostTextB)));
        // The post carries the record's number1, which is 2, and not its index in the list, which
        // is 1.
        EXPECT_NE(std::string(www->postData.begin(), www->postData.end()).find("claim=2"), std::string::npos);

        screen->OnClick(Item(HallPageScreen::kClickNames[3], 0), nullptr);
        EXPECT_TRUE(log.Contains(HallPageScreen::kSignLog));
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_EQ(fake_engine::NetworkFakes::Get().LastWWW()->url, Utf8(game::LobbyWebService::AddressOf(game::LobbyWebService::kPostSimpleA)));

        // The code is read from the input field at the click, so it has to be there beforehand.
        ctrl->codeInput->set_text(S("CODE42"));
        screen->OnClick(Item(HallPageScreen::kClickNames[4], 0), nullptr);
        EXPECT_TRUE(log.Contains("CODE42"));
        ASSERT_TRUE(started.routine->MoveNext());
        www = fake_engine::NetworkFakes::Get().LastWWW();
        EXPECT_EQ(www->url, Utf8(game::LobbyWebService::AddressOf(game::LobbyWebService::kPostText)));
        EXPECT_NE(std::string(www->postData.begin(), www->postData.end()).find("CODE42"), std::string::npos);
        const int posted = started.count;

        // Positions 0 and 2, and names not in the table, do nothing.
        for (const char* idle : { HallPageScreen::kClickNames[0], HallPageScreen::kClickNames[2], "btnUnknown" })
            screen->OnClick(Item(idle, 0), nullptr);
        // An item without an action name is passed over like an unknown name, not treated as an
        // error.
        Ref<game::UiItem> unnamed = Item("x", 0);
        unnamed->actionName = nullptr;
        screen->OnClick(unnamed, nullptr);
        EXPECT_EQ(started.count, posted);
        EXPECT_FALSE(OwnPanelClosed());
        // CallLog holds the view changes, so an empty one means that none of the clicks in this
        // test touched the 3D view.
        EXPECT_EQ(CallLog::Size(), 0);
        api->myPlayer = before;
    }

    struct CloseCase
    {
        // Position of the action's name in kClickNames.
        int position;
        int index;               // the entry's index (ClosePage's kind for position 5)
        // Whether the screen's own panel has left the registry after the click.
        bool closes;
        const char* viewChange;  // the 3D view notification raised, or null
        const char* openedPage;  // the call sent after closing, or null
    };

    class HallPageCloseTest : public HallPageScreenTest, public ::testing::WithParamInterface<CloseCase>
    {
    };

    TEST_P(HallPageCloseTest, ClosingClicksAndPages)
    {
        const CloseCase& c = GetParam();
        screen->OnClick(Item(HallPageScreen::kClickNames[c.position], c.index), nullptr);
        EXPECT_EQ(OwnPanelClosed(), c.closes);
        // The total is checked as well as the expected entry, so a second, unexpected view change
        // would fail the test.
        EXPECT_EQ(CallLog::Size(), c.viewChange != nullptr ? 1 : 0);
        if (c.viewChange != nullptr)
        {
            EXPECT_EQ(CallLog::Count(c.viewChange), 1);
        }
        if (c.openedPage != nullptr)
        {
            // The receiver has the screen's name but was opened second. It gets the call only
            // because the screen's own entry was already gone, so this also proves that closing
            // comes before sending.
            EXPECT_EQ(Utf8(receiver->Tag), c.openedPage);
        }
        else
        {
            EXPECT_EQ(receiver->Tag.Get(), nullptr);
        }
    }

    // Positions 6 and 8 only close, and 7 also raises view 3. Position 5 depends on the entry's
    // index: 1 closes and opens kScreenB, 2 closes and raises view 1, and 3 does nothing at all.
    INSTANTIATE_TEST_SUITE_P(Positions, HallPageCloseTest,
                             ::testing::Values(CloseCase{ 6, 0, true, nullptr, nullptr }, CloseCase{ 8, 0, true, nullptr, nullptr },
                                               CloseCase{ 7, 0, true, "view 3", nullptr },
                                               CloseCase{ 5, 1, true, nullptr, game::LobbyWebService::kScreenB },
                                               CloseCase{ 5, 2, true, "view 1", nullptr },
                                               CloseCase{ 5, 3, false, nullptr, nullptr }));

    TEST_F(HallPageScreenTest, RecordRowsShowTheirRecordAndItsStateButtons)
    {
        StartedRoutines started;
        screen->SetRecords(Records({ "5'a'1'42", "6'b'-1'43", "7'c'0'44" }));  // shown 1, -1, 0
        for (int32_t index = 0; index < 3; ++index)
        {
            Ref<game::UiItem> claim = Item("row", index);
            // The guide key marks the item as part of a record row, and the first parameter says
            // which part: here the claim button, below the value text.
            claim->guideKey = S(HallPageScreen::kRecordRow);
            claim->parameters = Array<Ref<System::String>>::New(1);
            claim->parameters->at(0) = S(HallPageScreen::kClaimName);
            // The button sits on the item's own object, where UpdateItem finds it, and must be
            // there before the update.
            Ref<MorvaEngine::UI::Button> button = AddScriptTo<MorvaEngine::UI::Button>(claim->get_gameObject());
            screen->UpdateItem(claim);
            EXPECT_EQ(button->get_interactable(), index == 1) << index;  // only the record in state -1 may be claimed

            Ref<game::UiItem> value = Item("row", index);
            value->guideKey = S(HallPageScreen::kRecordRow);
            value->parameters = Array<Ref<System::String>>::New(1);
            value->parameters->at(0) = S(HallPageScreen::kValueName);
            value->label = AddScriptTo<MorvaEngine::UI::Text>(value->get_gameObject());
            screen->UpdateItem(value);
            // The label shows number1 of the record at that index in the sorted list: "5", "6" and
            // "7" for indices 0 to 2.
            EXPECT_EQ(Utf8(value->label->get_text()), std::to_string(screen->records->get_Item(index)->number1)) << index;
        }
        // A display key shows its value: the title of the reward call.
        screen->title = S("Prize");
        Ref<game::UiItem> title = Item("title", 0);
        // This item has a key text and no guide key, so its text comes from a value of the screen
        // and not from a record.
        title->keyText = S(HallPageScreen::kDisplayNames[1]);
        title->label = AddScriptTo<MorvaEngine::UI::Text>(title->get_gameObject());
        screen->UpdateItem(title);
        EXPECT_EQ(Utf8(title->label->get_text()), "Prize");
    }

    TEST_F(HallPageScreenTest, ChildPanelsSeeHooksFirstAndAMissingControllerFails)
    {
        // Neither child panel takes the hook, so both answers are false.
        EXPECT_FALSE(screen->OnHookA(nullptr, nullptr));
        EXPECT_FALSE(screen->OnHookB(nullptr, nullptr));
        // Added without a controller. get_Ctrl answers null quietly, while get_PageList has to go
        // through the controller and throws, so callers that may run unpaired must ask for the
        // controller first.
        Ref<HallPageScreen> unpaired = AddScript<HallPageScreen>("Unpaired");
        EXPECT_EQ(unpaired->get_Ctrl().Get(), nullptr);
        EXPECT_THROW(unpaired->get_PageList(), QuoraxExceptionWrapper);
        EXPECT_EQ(screen->get_Ctrl().Get(), ctrl.Get());
        EXPECT_EQ(screen->get_RecordList().Get(), ctrl->recordList.Get());
    }
}

}  // namespace hall_page_screen_tests
