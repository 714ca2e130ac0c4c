// The bull table view bound to its rules: the binding table, the seat views, the clicks, the
// hand reveal and its polls, the item binder and the tween family.
#include <map>
#include <string>
#include <vector>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/SeatState.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"
#include "Game/Common/TextLabel.h"
#include "Game/Session/SeatViewGroup.h"
#include "Game/Session/SocketClient.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Shader.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"

namespace card_game3_view_parts_tests
{
    using namespace card_game3_rig;
    using game::CardGame3View;
    using game::UiItem;
    using ObjectRef = Ref<MorvaEngine::GameObject>;
    using fake_engine::ScriptedAnimator;

    // The recorder files integer animator parameters under this signature. The reveal tests read
    // the arguments of the last such call through it, and the intro test compares how many there
    // were.
    constexpr const char* kSetInteger = "MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)";

    // Joins a view to the rules of the base fixture, with a scripted animator whose playing
    // position the tests set by hand. The objects a test needs are hung on the view or the rules
    // in the test itself, so a field a test does not fill keeps whatever the set-up left there.
    class CardGame3ViewPartsTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            // The rules are inherited, not made here, and seating the players, making the rules
            // current and binding the view already use them, so the base set-up goes first.
            CardGame3RulesTest::SetUp();
            ScriptedAnimator::Get().Install();
            ScriptedAnimator::Get().Reset();
            SeatPlayers(4, 3);  // my seat 3
            // BindRules takes no argument, so the rules are made current before the view is bound
            // to them.
            game::TableRulesBase::SetCurrent(rules);
            view = AddScript<CardGame3View>("View");
            view->BindRules();
            // Static entry points such as OnPickAction have no view argument. The instance has to
            // be this test's view for their effects to show on it.
            CardGame3View::instance = view;
            CardGame3View::chatEntries = New<System::Collections::Generic::List<StringRef>>();
            // The loader and its mode are static and outlive a test. Some tests below install
            // loaders of their own, so the values found here are kept for TearDown.
            keptLoader = game::BundleManager::resourceLoader;
            keptLoadMode = game::BundleManager::loadMode;
        }
        void TearDown() override
        {
            game::BundleManager::resourceLoader = keptLoader;
            game::BundleManager::loadMode = keptLoadMode;
            // The static reference is dropped along with the fixture's own, so that the next test
            // does not start with the view of a finished one.
            CardGame3View::instance = nullptr;
            view = nullptr;
            CardGame3RulesTest::TearDown();
        }
        // Makes a clickable item whose action name is also its object name. The state text starts
        // at "0", the off state of the toggles; the quick text test passes its own value there.
        Ref<UiItem> Item(const std::string& name, std::vector<std::string> arguments = {}, const char* state = "0")
        {
            Ref<UiItem> item = AddScript<UiItem>(name.c_str());
            item->actionName = S(name);
            item->stateText = S(state);
            // Without arguments the parameters field is not touched at all, not even with an empty
            // array. The tests of a chip click without its number and of a bound item without its
            // index depend on that difference.
            if (!arguments.empty())
            {
                item->parameters = Array<StringRef>::New((int32_t)arguments.size());
                for (size_t i = 0; i < arguments.size(); ++i)
                    item->parameters->at((int32_t)i) = S(arguments[i]);
            }
            return item;
        }
        // Makes a new item for each click, so a state text changed by one click is gone at the
        // next. Tests of toggles keep one item and call OnClick themselves.
        void Click(const std::string& name, std::vector<std::string> arguments = {}) { view->OnClick(Item(name, arguments), nullptr); }
        // Objects from the rig start active. A test that expects something to be shown needs a
        // hidden one, or its check would pass without any work being done.
        ObjectRef Hidden(const std::string& name)
        {
            ObjectRef object = Object(name);
            object->SetActive(false);
            return object;
        }
        // Being the banker means that the banker id equals the player id of my seat, so one value
        // goes into both. My seat 3 is index 2, because the seat array counts from 0. Setting
        // bankerId back to 0 is enough to end the role.
        void MakeMeBanker() { rules->State().bankerId = rules->liveTable.seats->at(2).playerId = 77; }
        Ref<CardGame3View> view;
        Ref<game::ResourceLoader> keptLoader;
        int32_t keptLoadMode = 0;
    };

    // [SECTION] Binding and the view's start-up pieces
    TEST_F(CardGame3ViewPartsTest, BindingFillsEveryRulesReferenceOfTheCopyTable)
    {
        // Each row pairs a view field with the rules field that receives it. The names agree
        // except in three rows: playerListPanel goes to viewRefS, slidePanel to viewRefV and
        // autoPlaySign to viewRefX. A reference added to the copy needs a row here to be covered.
        const std::pair<const char*, const char*> rows[] = {
            { "handCards1", "handCards1" }, { "handCards2", "handCards2" }, { "handCards3", "handCards3" },
            { "handCards4", "handCards4" }, { "handCards5", "handCards5" }, { "viewRefA", "viewRefA" },
            { "countdownViews", "countdownViews" }, { "resetObjectA", "resetObjectA" }, { "areaMarkers", "areaMarkers" },
            { "areaTotalLabels", "areaTotalLabels" }, { "viewRefB", "viewRefB" }, { "areaChipMarksA", "areaChipMarksA" },
            { "resultObjects", "resultObjects" }, { "handPanels", "handPanels" }, { "viewRefC", "viewRefC" },
            { "offerPanel", "offerPanel" }, { "viewRefD", "viewRefD" }, { "resultPanel", "resultPanel" },
            { "resetObjectC", "resetObjectC" }, { "resetObjectD", "resetObjectD" }, { "betAreaObjects", "betAreaObjects" },
            { "diceObjects", "diceObjects" }, { "chipPrefab", "chipPrefab" }, { "chipParent", "chipParent" },
            { "chipButtonParent", "chipButtonParent" }, { "viewRefE", "viewRefE" }, { "viewRefF", "viewRefF" },
            { "viewRefG", "viewRefG" }, { "autoBetAmountField", "autoBetAmountField" }, { "viewRefH", "viewRefH" },
            { "viewRefI", "viewRefI" }, { "viewRefJ", "viewRefJ" }, { "trendCells", "trendCells" },
            { "chipButtons", "chipButtons" }, { "chipBar", "chipBar" }, { "resultImages", "resultImages" },
            { "viewRefN", "viewRefN" }, { "viewRefO", "viewRefO" }, { "viewRefP", "viewRefP" }, { "viewRefQ", "viewRefQ" },
            { "resetObjectE", "resetObjectE" }, { "cardAnchorsClosed1", "cardAnchorsClosed1" },
            { "cardAnchorsClosed2", "cardAnchorsClosed2" }, { "cardAnchorsClosed3", "cardAnchorsClosed3" },
            { "cardAnchorsClosed4", "cardAnchorsClosed4" }, { "cardAnchorsClosed5", "cardAnchorsClosed5" },
            { "cardAnchorsOpen1", "cardAnchorsOpen1" }, { "cardAnchorsOpen2", "cardAnchorsOpen2" },
            { "cardAnchorsOpen3", "cardAnchorsOpen3" }, { "cardAnchorsOpen4", "cardAnchorsOpen4" },
            { "cardAnchorsOpen5", "cardAnchorsOpen5" }, { "dealFlyCard", "dealFlyCard" }, { "viewRefL", "viewRefL" },
            { "viewRefR", "viewRefR" }, { "resetObjectList", "resetObjectList" }, { "playerListPanel", "viewRefS" },
            { "tabMarks", "tabMarks" }, { "timedObjectA", "timedObjectA" }, { "betErrorBanners", "betErrorBanners" },
            { "areaChipSlots", "areaChipSlots" }, { "viewRefT", "viewRefT" }, { "viewRefU", "viewRefU" },
            { "timedObjectB", "timedObjectB" }, { "noticeLabel", "noticeLabel" }, { "slidePanel", "viewRefV" },
            { "countdownPanelB", "countdownPanelB" }, { "countdownDigitsB", "countdownDigitsB" },
            { "areaChipSlots2", "areaChipSlots2" }, { "areaChipMarksB", "areaChipMarksB" }, { "viewRefW", "viewRefW" },
            { "autoPlaySign", "viewRefX" }, { "autoPlayToggle", "autoPlayToggle" }, { "autoBetToggle", "autoBetToggle" },
        };
        // Finds a field by its name in the runtime class data and adds its offset to the object's
        // address, which gives the place where the reference is stored. That lets one loop handle
        // fields of different declared types. An unknown name gives null, which the ASSERT below
        // turns into a failure naming the row.
        auto slot = [](System::Object* owner, const char* name) -> QuoraxObject** {
            const QuoraxField* field = QuoraxClassGetFieldFromName(QuoraxObjectGetClass(reinterpret_cast<QuoraxObject*>(owner)), name);
            return field != nullptr ? reinterpret_cast<QuoraxObject**>(reinterpret_cast<char*>(owner) + QuoraxFieldGetOffset(field)) : nullptr;
        };
        // A distinct marker object in every view field of the table; the copy never uses them.
        std::vector<ObjectRef> markers;
        for (const auto& [viewName, rulesName] : rows)
        {
            // The raw write goes past the typed reference, and the markers vector holds its own
            // references to the objects. As every marker is a different object, two rows copied
            // crosswise would fail the comparison, which one shared marker could not reveal.
            QuoraxObject** from = slot(view.Get(), viewName);
            ASSERT_TRUE(from != nullptr && slot(rules.Get(), rulesName) != nullptr) << viewName << " " << rulesName;
            markers.push_back(Object(viewName));
            *from = markers.back().GetObject();
        }
        view->BindRules();
        for (const auto& [viewName, rulesName] : rows)
            EXPECT_EQ(*slot(view.Get(), viewName), *slot(rules.Get(), rulesName)) << rulesName;
        // The markers are plain game objects stored in fields declared as arrays, input fields and
        // other types. Both sides are emptied again so that no later code, teardown included, uses
        // them as the declared type.
        for (const auto& [viewName, rulesName] : rows)
            *slot(view.Get(), viewName) = nullptr, *slot(rules.Get(), rulesName) = nullptr;
    }

    TEST_F(CardGame3ViewPartsTest, TheSeatViewsComeFromTheirPrefabAndShowMeAndTheBanker)
    {
        // Being static, the map can be used by the loader's lambda without a capture. It also
        // survives the test, so it is cleared before use in case the test runs again in the same
        // process.
        static std::map<std::string, Ref<MorvaEngine::Object>> assets;
        assets.clear();
        game::BundleManager::loadMode = 0;
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, StringRef name, StringRef, StringRef) {
            auto found = assets.find(Utf8(name));
            return found != assets.end() ? found->second : Ref<MorvaEngine::Object>();
        });
        StringRef name = S(game::cardgame3::texts::kSeatViewsAsset);
        // The map key goes through the same name resolution as the asset request, so that the
        // loader's lookup can match it once the prefab is entered.
        game::AssetLoader::ResolveName(name, CardGame3Rules::kSpriteKind);
        view->seatGroupParent = Object("seats")->get_transform();
        view->LoadSeatViews(2);  // no prefab: nothing
        EXPECT_EQ(nullptr, view->seatGroup.Get());

        // The prefab can now be loaded, but the clone made from it has no seat views below it.
        // That case must leave a log entry and no seat group, not an empty group.
        assets[Utf8(name)] = Object("prefab");
        ObjectRef bare = Object("bare");
        // The queued object becomes the result of the next clone call, so the test knows the clone
        // and decides what hangs below it. It has to be queued before LoadSeatViews runs.
        fake_engine::Recorder().QueueObjectResult(kCloneAt, bare.GetObject());
        {
            game_test::GameLogCapture log;
            view->LoadSeatViews(2);
            EXPECT_TRUE(log.Contains(game::cardgame3::texts::kNoSeatViewsLog));
            EXPECT_EQ(nullptr, view->seatGroup.Get());
        }

        // This clone carries two seat views as children, matching the two asked for. The group
        // must count both, and the clone must end up below seatGroupParent.
        ObjectRef clone = Object("clone");
        Ref<game::SeatView> mine = AddScriptTo<game::SeatView>(Engine().CreateGameObject("me", clone));
        Ref<game::SeatView> banker = AddScriptTo<game::SeatView>(Engine().CreateGameObject("banker", clone));
        fake_engine::Recorder().QueueObjectResult(kCloneAt, clone.GetObject());
        view->LoadSeatViews(2);
        ASSERT_NE(nullptr, view->seatGroup.Get());
        EXPECT_EQ(2, view->seatGroup->get_Count());
        EXPECT_EQ(view->seatGroupParent.Get(), clone->get_transform()->get_parent().Get());

        view->RefreshSeats();  // no banker record: its seat view hidden
        EXPECT_TRUE(mine->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(banker->get_gameObject()->get_activeSelf());
    }

    // The frame shown follows from the tick count divided by ten, modulo the three frames: tick 10
    // shows frame 1, tick 20 frame 2, tick 30 frame 0, tick 40 frame 1 and tick 50 frame 2. At
    // tick 60 the icon is back on frame 0 and the speaking state is cleared.
    TEST_F(CardGame3ViewPartsTest, TheSpeakingIconStepsEveryTenthTickAndStopsAtSixty)
    {
        constexpr int32_t kSeat = 1;
        view->seatIcons = Array<Ref<MorvaEngine::Material>>::New(2);
        view->seatIcons->at(kSeat) = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
        view->seatIconFrames = Array<Ref<Array<Ref<MorvaEngine::Texture>>>>::New(2);
        Ref<Array<Ref<MorvaEngine::Texture>>> frames = Array<Ref<MorvaEngine::Texture>>::New(3);
        for (int32_t f = 0; f < 3; ++f)
            frames->at(f) = New<MorvaEngine::Texture2D>(4, 4);
        view->seatIconFrames->at(kSeat) = frames;
        // Turns the icon's current texture back into its frame index by comparing references. The
        // -1 stands for a texture that is none of the three, so it cannot be confused with frame
        // 0.
        auto shownFrame = [&]() -> int32_t {
            Ref<MorvaEngine::Texture> shown = view->seatIcons->at(kSeat)->get_texture();
            for (int32_t f = 0; f < 3; ++f)
                if (shown.Get() == frames->at(f).Get())
                    return f;
            return -1;
        };

        std::vector<int32_t> seen;
        for (int32_t tick = 1; tick <= 59; ++tick)
        {
            view->SetSpeaking(kSeat, true);
            EXPECT_TRUE(view->variantFlag) << tick;
            // The counter holds the seat index plus one, here 2 for seat 1. That leaves 0 free to
            // mean that nobody speaks, which is what the sixtieth tick restores.
            EXPECT_EQ(kSeat + 1, view->variantCounter) << tick;
            if (tick % 10 == 0)
                seen.push_back(shownFrame());
        }
        EXPECT_EQ((std::vector<int32_t>{ 1, 2, 0, 1, 2 }), seen);
        view->RefreshSeats();  // the refresh ticks the speaking seat: the sixtieth tick
        EXPECT_EQ(0, shownFrame());
        EXPECT_FALSE(view->variantFlag);
        EXPECT_EQ(0, view->variantCounter);
        EXPECT_EQ(0, view->speakingTicks);
        // The refresh ticks whichever seat is recorded as speaking. With the record cleared a
        // further refresh must not start a new round of sixty.
        view->RefreshSeats();  // nobody speaks any more: no tick
        EXPECT_EQ(0, view->speakingTicks);

        // Off only records the state; a seat without an icon counts nothing.
        view->SetSpeaking(kSeat, false);
        EXPECT_FALSE(view->variantFlag);
        EXPECT_EQ(kSeat + 1, view->variantCounter);
        EXPECT_EQ(0, view->speakingTicks);
        // Two different cases: seat 0 lies inside the icon array but its entry was never filled,
        // while seat 5 is beyond the array's length of 2. Neither may add a tick or read a
        // texture.
        view->SetSpeaking(0, true);
        view->SetSpeaking(5, true);
        EXPECT_EQ(0, view->speakingTicks);
    }

    TEST_F(CardGame3ViewPartsTest, HandCardsNamesAutoPlayAndTheSmallEntryPoints)
    {
        rules->handCards2 = Objects("h2_", 5);
        SetHand(2, { 1, 2, 3, 4, 5 }, false);
        // The cards start active, so this call has to hide them actively. The second call then
        // shows the same five without the hand being set again.
        rules->ShowHandCards(2, false);  // faces prepared, cards hidden
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_FALSE(Active(rules->handCards2->at(k))) << k;
        rules->ShowHandCards(2, true);
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_TRUE(Active(rules->handCards2->at(k))) << k;

        rules->ToggleAutoPlay();
        EXPECT_EQ(std::vector<int32_t>{ 3 }, rules->exitCodes);
        // The array holds seventeen bytes and only the first two are written, the rest staying
        // zero. The decoded name must end at the first zero byte and come out as two characters,
        // not seventeen.
        Ref<Array<uint8_t>> name = Array<uint8_t>::New(17);
        name->at(0) = 'a', name->at(1) = 'b';
        EXPECT_EQ("ab", Utf8(rules->DecodeName(name)));

        view->clearableLabels = Array<Ref<game::TextLabel>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            view->clearableLabels->at(i) = Object("label")->AddComponent<game::TextLabel>();
            view->clearableLabels->at(i)->SetText(S("x"));
        }
        view->ResetLabels();
        EXPECT_EQ("", Utf8(view->clearableLabels->at(1)->get_Tag()));
        // The valid indexes run from 0 to 3. One past the end and a negative one give an empty
        // string instead of an access outside the table, so both ends are checked on either side.
        EXPECT_EQ(game::cardgame3::texts::kTableTexts[0], Utf8(CardGame3View::GetTableText(0)));
        EXPECT_EQ(game::cardgame3::texts::kTableTexts[3], Utf8(CardGame3View::GetTableText(3)));
        EXPECT_EQ("", Utf8(CardGame3View::GetTableText(4)));
        EXPECT_EQ("", Utf8(CardGame3View::GetTableText(-1)));
    }

    // Three open panels and one queued table message. Closing must hide the panels, clear the hand
    // flag and then work through the queue, whose effect is seen on the result object.
    TEST_F(CardGame3ViewPartsTest, ClosingThePanelsResumesTheQueuedTableMessages)
    {
        rules->viewRefE = Object("review"), rules->viewRefF = Object("trend"), rules->viewRefG = Object("autoBet");
        rules->handFlags->at(2) = 2;
        rules->resultObjects = Objects("result", 1);  // a refresh up to phase 4 hides it
        Ref<game::MsgHead> head = New<game::MsgHead>();
        // A message id packs two numbers: the leading part times the base, plus the table
        // message's own id. The queued message needs that form to be taken for a table message.
        head->MsgId = 3 * CardGame3Rules::kMessageIdBase + CardGame3Rules::kTableMessageId;
        api->pendingMessages->Add(New<game::ReceivedMessage>(head, System::Convert::ToBase64String(Array<uint8_t>::New(20))));
        rules->BindTable(rules);
        // Still visible after the binding, which shows that binding alone has not consumed the
        // queued message. Without this check the later one could not tell which call refreshed the
        // table.
        EXPECT_TRUE(Active(rules->resultObjects->at(0)));
        rules->ClosePanelsAndResume();
        EXPECT_FALSE(Active(rules->viewRefE) || Active(rules->viewRefF) || Active(rules->viewRefG));
        EXPECT_EQ(0, rules->handFlags->at(2));
        EXPECT_FALSE(Active(rules->resultObjects->at(0)));  // the queued message was refreshed
    }

    TEST_F(CardGame3ViewPartsTest, TheBankerRecordThePreviewAndTheNamedImage)
    {
        rules->State().banker.value4 = 7;  // no look of that code: 0
        // The call goes to the rules, but the record is built in the view. With true it is
        // created, with the user id -1, and with false it is dropped to null again.
        rules->PrepareBankerInfo(true);
        ASSERT_NE(nullptr, view->bankerPlayer.Get());
        EXPECT_EQ(-1, view->bankerPlayer->UserId);
        EXPECT_EQ(0, view->bankerPlayer->LookCode);
        rules->PrepareBankerInfo(false);
        EXPECT_EQ(nullptr, view->bankerPlayer.Get());

        rules->handCards5 = Objects("banker", 5);
        for (int32_t k = 0; k < 5; ++k)
            rules->handCards5->at(k)->SetActive(false);
        // Starting from five hidden cards, the preview shows indexes 0 to 2 and leaves 3 and 4
        // hidden.
        rules->ShowHand5Preview();
        for (int32_t k = 0; k < 5; ++k)
            EXPECT_EQ(k < 3, Active(rules->handCards5->at(k))) << k;

        ObjectRef image = Object("image");
        CardGame3Rules::SetImageByName(image, S("none_"), 3, false);  // no such asset: no sprite, hidden
        EXPECT_FALSE(Active(image));
    }

    // [SECTION] Clicks
    TEST_F(CardGame3ViewPartsTest, TheNameBeforeTheSlashPicksTheActionAndChipsNeedTheirNumber)
    {
        // The text from the slash on is cut off before the lookup, so this click counts as
        // btn_chip_3 and selects kind 3. The unnumbered btn_chip takes its kind from the first
        // argument instead.
        Click("btn_chip_3/extra");
        EXPECT_EQ(3, rules->selectedChipKind);
        Click("btn_chip");  // action 13 without an argument
        EXPECT_EQ(3, rules->selectedChipKind);
        Click("btn_chip", { "5" });
        EXPECT_EQ(5, rules->selectedChipKind);
        // Neither name may change the selection. The argument "1" is there so that an unknown name
        // wrongly handled as a chip would show up as kind 1.
        Click("btn_unknown", { "1" });
        Click("btn_none_a");
        EXPECT_EQ(5, rules->selectedChipKind);
    }

    // The limit includes its own value. With a score of exactly 500000000 the message goes out and
    // the offer panel closes; with one coin more nothing is sent, and timedObjectA is shown with
    // two ticks set for hiding it.
    TEST_F(CardGame3ViewPartsTest, TheOfferSendsTheSeatNoticeUpToFiveHundredMillionCoins)
    {
        rules->offerPanel = Object("offer");
        rules->timedObjectA = Hidden("timed");
        rules->seatNoticeGuard = 1;  // differs from the table's guard
        rules->get_SeatStates()->at(4).score = 500000000;
        Click("btn_offer");
        EXPECT_EQ(1u, rules->sent.size());
        EXPECT_EQ(1, rules->offerDismissed);
        EXPECT_FALSE(Active(rules->offerPanel));
        EXPECT_FALSE(Active(rules->timedObjectA));

        rules->get_SeatStates()->at(4).score = 500000001;
        Click("btn_offer");
        EXPECT_EQ(1u, rules->sent.size());
        EXPECT_TRUE(Active(rules->timedObjectA));
        EXPECT_EQ(2, rules->hideTicksA);
    }

    TEST_F(CardGame3ViewPartsTest, TheAutoBetButtonsDoNothingForTheBanker)
    {
        // The panel starts hidden and no area flag is set, so any button that got past the banker
        // check would leave a trace in one of the three checks below.
        rules->viewRefG = Hidden("autoBetPanel");
        rules->autoBetAmountField = AddScript<MorvaEngine::UI::InputField>("amount");
        MakeMeBanker();
        for (const char* name : { "btn_auto_bet_panel", "btn_auto_bet_1", "btn_auto_bet_4", "btn_auto_bet_start" })
            Click(name);
        Click("btn_auto_bet_area", { "2" });
        EXPECT_FALSE(Active(rules->viewRefG));
        EXPECT_EQ(0, rules->SumAreaBetFlags());
        EXPECT_FALSE(rules->autoBetOn);

        // The same kind of clicks now work, which shows that the banker check held them back
        // before and not an incomplete set-up. Afterwards the flags at index 0 and 1 are set,
        // fitting areas numbered from 1 over an array counted from 0.
        rules->State().bankerId = 0;
        Click("btn_auto_bet_1");
        Click("btn_auto_bet_area", { "2" });
        EXPECT_EQ(1, rules->areaBetFlags->at(0));
        EXPECT_EQ(1, rules->areaBetFlags->at(1));
    }

    TEST_F(CardGame3ViewPartsTest, TheQuickTextGoesOutOnceAndTheSidePanelClosesEitherWay)
    {
        view->sidePanel = Object("side");
        // A viewStamp of 0 means no text may go out: the click gives a prompt and no request, yet
        // the side panel closes all the same.
        rules->viewStamp = 0;
        view->OnClick(Item("btn_quick_text", {}, "7"), nullptr);
        EXPECT_EQ(1u, rules->prompts.size());
        EXPECT_TRUE(rules->requests.empty());
        EXPECT_FALSE(Active(view->sidePanel));

        game::SeatState& mine = rules->get_SeatStates()->at(4);
        mine.voiceKind = 2;
        mine.nickname = S("ann");
        rules->viewStamp = 1;
        view->OnClick(Item("btn_quick_text", {}, "7"), nullptr);
        // The request joins the voice kind 2, the item's state text 7 and the nickname ann.
        // Sending uses up the stamp, which falls from 1 to 0, so a further click would again get
        // only the prompt.
        EXPECT_EQ(std::vector<std::string>{ "2,7,ann#2" }, rules->requests);
        EXPECT_EQ(0, rules->viewStamp);
    }

    TEST_F(CardGame3ViewPartsTest, TogglesFollowTheStateTextAndTheSlidePanelSlides)
    {
        view->optionPanel = Hidden("options");
        // One item is clicked twice because the toggle keeps its state in the item's text. From
        // "0" the click shows the panel and writes "1"; from "1" it hides the panel and writes
        // "0".
        Ref<UiItem> options = Item("btn_options");
        view->OnClick(options, nullptr);
        EXPECT_TRUE(Active(view->optionPanel));
        EXPECT_EQ("1", Utf8(options->stateText));
        view->OnClick(options, nullptr);
        EXPECT_FALSE(Active(view->optionPanel));
        EXPECT_EQ("0", Utf8(options->stateText));

        view->slidePanel = Object("slide");
        Ref<UiItem> slide = Item("btn_slide");
        // The name of the completion call tells which tween was started: SlideIn ends in
        // SlideSettle and SlideOut in ShowObject. The same state text decides between them, so the
        // second click slides the panel out.
        view->OnClick(slide, nullptr);
        EXPECT_EQ("SlideSettle", CompletionOf(view->slidePanel));
        EXPECT_FLOAT_EQ(27.6f, view->slideInTo.x);
        view->OnClick(slide, nullptr);
        EXPECT_EQ("ShowObject", CompletionOf(view->slidePanel));
        EXPECT_FLOAT_EQ(60.8f, view->slideOutTo.x);
    }

    TEST_F(CardGame3ViewPartsTest, BettingOnAnAreaNeedsTheBettingPhaseAChipAndNotBeingTheBanker)
    {
        view->viewMarker = Object("marker");
        // Coins, room on the table and a selected chip are all in place from the start. Each
        // refusal below therefore comes from the one condition it changes, first the phase and
        // then the banker role.
        rules->get_SeatStates()->at(4).score = 100000000;  // my coins
        rules->playerCoins = 100000000;
        rules->State().betRoom->at(0) = 100000000;  // the table takes the bet
        rules->selectedChipKind = 2;
        rules->State().phase = 3;
        CardGame3View::OnPickAction(1);
        // The marker started active, so it is hidden even though the bet itself is refused in
        // phase 3.
        EXPECT_FALSE(Active(view->viewMarker));
        EXPECT_TRUE(rules->sent.empty());

        rules->State().phase = 2;
        MakeMeBanker();
        view->BetOnArea(2);
        EXPECT_TRUE(rules->sent.empty());

        // With the role gone and the phase at 2 the bet passes. The record carries the area number
        // as it was given, 3, without any shift to an index.
        rules->State().bankerId = 0;
        CardGame3View::OnPickAction(3);
        ASSERT_EQ(1u, rules->sent.size());
        EXPECT_EQ(3, Sent<game::cardgame3::BetRecord>(0).area);
        EXPECT_TRUE(rules->betHintOn);
        EXPECT_TRUE(rules->tabCycleStopped);
    }

    TEST_F(CardGame3ViewPartsTest, HighlightingATabMarksItAndUnmarksTheOthers)
    {
        game::BundleManager::loadMode = 0;
        // Returns a sprite for any name asked for, so the sprite lookup never fails here and the
        // test can judge the tabs by the sprite name stored in their items.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, StringRef, StringRef, StringRef) {
            return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "tab"));
        });
        view->tabButtons = Objects("tab", 4);
        std::vector<Ref<UiItem>> items;
        for (int32_t i = 0; i < 4; ++i)
        {
            items.push_back(AddScriptTo<UiItem>(view->tabButtons->at(i)));
            items.back()->image = AddScriptTo<MorvaEngine::UI::Image>(view->tabButtons->at(i));
        }
        // Tabs are numbered from 1, so tab 1 is the item at index 0.
        view->HighlightTab(1);
        EXPECT_EQ("cardgame3_tab_on", Utf8(items[0]->spriteName));
        for (int32_t i = 1; i < 4; ++i)
            EXPECT_EQ("cardgame3_tab_off", Utf8(items[i]->spriteName)) << i;
    }

    // [SECTION] The hand reveal
    class CardGame3RevealTest : public CardGame3ViewPartsTest
    {
    protected:
        void SetUp() override
        {
            CardGame3ViewPartsTest::SetUp();
            // Hands 1 to 4 have their peek objects in these arrays of four. Hand 5 has separate
            // fields, so nothing is made for it here.
            view->peekObjectsA = Objects("peekA", 4);
            view->peekObjectsB = Objects("peekB", 4);
            for (int32_t i = 0; i < 4; ++i)
            {
                view->peekObjectsA->at(i)->AddComponent<MorvaEngine::Animator>();
                view->peekObjectsB->at(i)->AddComponent<MorvaEngine::Animator>();
            }
            // The view was bound once already, before these objects existed. Binding again, after
            // the animators are attached, fills peekAnimsA and peekAnimsB, which the reveal tests
            // read.
            view->BindRules();
            prefabs = Objects("prefab", 3);
            // The fixture keeps its own reference to the prefab array, because a test replaces the
            // view's array and still needs the original prefabs.
            view->resultSignPrefabs = prefabs;
            view->resultSignAnchors = Array<Ref<MorvaEngine::Transform>>::New(5);
            for (int32_t i = 0; i < 5; ++i)
                view->resultSignAnchors->at(i) = Object("anchor")->get_transform();
            view->resultSigns = Array<ObjectRef>::New(5);
            view->faceCards1 = Objects("face1_", 7);
            view->peekCards1 = Objects("peek1_", 7);
            view->faceCards5 = Objects("face5_", 7);
        }
        // A sign clone for the next reveal, with its animator.
        ObjectRef QueueSign()
        {
            ObjectRef sign = Object("sign");
            // Showing the sign makes its animator the current one and sets a parameter on it, so
            // the clone needs an animator of its own.
            sign->AddComponent<MorvaEngine::Animator>();
            fake_engine::Recorder().QueueObjectResult(kCloneAt, sign.GetObject());
            return sign;
        }
        // Gives an empty string when no integer parameter was ever set, so a comparison fails with
        // readable text instead of reading an empty result.
        std::string LastSignParameter()
        {
            auto last = fake_engine::Recorder().Last(kSetInteger);
            return last.has_value() ? last->args : "";
        }
        Ref<Array<ObjectRef>> prefabs;
    };

    TEST_F(CardGame3RevealTest, TheValuePicksTheStyleTheSignPrefabAndItsParameter)
    {
        struct Case
        {
            std::vector<int32_t> cards;
            int32_t value, prefab, parameter;
            bool styleB;
        };
        // A 13 counts ten, so three of them make thirty and the other two cards give the value: 4
        // + 4 is 8 and 5 + 5 is 10. No three of 1, 1, 1, 1, 2 add up to a multiple of ten, hence
        // 0. Between them the cases choose all three prefabs and both styles.
        const Case cases[] = {
            { { 1, 1, 1, 1, 2 }, 0, 0, 1, false },
            { { 13, 13, 13, 4, 4 }, 8, 1, 3, true },
            { { 13, 13, 13, 5, 5 }, 10, 2, 5, true },
        };
        for (const Case& c : cases)
        {
            // A hand that already has a sign keeps it when revealed again. The cases all use hand
            // 1, so without this clearing the second case would still show the first one's sign.
            view->ClearResultSigns();
            view->HideRevealObjects();
            // Only the expected prefab exists: the sign is made only when it is the one chosen.
            ObjectRef prefab = prefabs->at(c.prefab);
            view->resultSignPrefabs = Array<ObjectRef>::New(3);
            view->resultSignPrefabs->at(c.prefab) = prefab;
            SetHand(1, c.cards, false);
            ObjectRef sign = QueueSign();
            // Hands count from 1 and the arrays from 0, so the results for hand 1 are read at
            // index 0 below.
            view->activeHand = 1;
            view->RevealActiveHand();
            EXPECT_EQ(c.value, view->handValues->at(0));
            EXPECT_EQ(c.styleB, Active(view->peekObjectsB->at(0))) << c.value;
            EXPECT_EQ(!c.styleB, Active(view->peekObjectsA->at(0))) << c.value;
            EXPECT_EQ(sign.Get(), view->resultSigns->at(0).Get());
            Ref<Array<Ref<MorvaEngine::Animator>>> peeks = c.styleB ? view->peekAnimsB : view->peekAnimsA;
            EXPECT_EQ(peeks->at(0).Get(), view->animatorHolder.Get()) << c.value;  // the peek plays
            view->ShowResultSign();
            EXPECT_EQ(view->resultSignAnims->at(0).Get(), view->animatorHolder.Get()) << c.value;
            EXPECT_EQ("<Animator>, " + std::to_string(view->signParamHash) + ", " + std::to_string(c.parameter), LastSignParameter()) << c.value;
        }
        // The count is taken just before the second reveal and compared with itself afterwards,
        // because the cases above have already made clones.
        const size_t clones = fake_engine::Recorder().Count(kCloneAt);
        view->RevealHand(true);  // a second reveal of the hand keeps its sign
        EXPECT_EQ(clones, fake_engine::Recorder().Count(kCloneAt));
    }

    TEST_F(CardGame3RevealTest, AHandWithoutAPeekAnimationShowsAllFiveCardsAtOnce)
    {
        // peek animated: the first four faces now, the fifth face down until the peek turns it;
        // none: the five faces and the turned fifth card now, the hand's step done.
        struct Case { bool animated; bool fifthFaceDown; bool turnedShown; int32_t step; };
        const Case cases[] = { { true, true, false, 0 }, { false, false, true, 2 } };
        for (const Case& c : cases)
        {
            view->peekObjectsA = Objects("peekA", 4);
            // The animators bound in the set-up are replaced by an empty array, and in the
            // animated case one is put on the object alone. The reveal can thus learn of the
            // animation only from the object itself.
            view->peekAnimsA = Array<Ref<MorvaEngine::Animator>>::New(4);
            if (c.animated)
                view->peekObjectsA->at(0)->AddComponent<MorvaEngine::Animator>();
            view->faceCards1 = Objects("face1_", 7);
            // Seven hidden faces, so that each visible one was shown by this reveal. Index 4 is
            // the fifth card face down, index 5 the same card turned, and index 6 has to stay
            // hidden in both cases.
            for (int32_t i = 0; i < 7; ++i)
                view->faceCards1->at(i)->SetActive(false);
            // The previous round may have left the hand's step at 2, the finished state. It is put
            // back so that the value read at the end comes from this round.
            rules->handFlags->at(0) = 0;
            SetHand(1, { 1, 1, 1, 1, 2 }, false);  // no bull: style A
            view->activeHand = 1;
            view->RevealActiveHand();
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_TRUE(Active(view->faceCards1->at(i))) << c.animated << " " << i;
            EXPECT_EQ(c.fifthFaceDown, Active(view->faceCards1->at(4))) << c.animated;
            EXPECT_EQ(c.turnedShown, Active(view->faceCards1->at(5))) << c.animated;
            EXPECT_FALSE(Active(view->faceCards1->at(6))) << c.animated;
            EXPECT_EQ(c.step, rules->handFlags->at(0)) << c.animated;
        }
    }

    TEST_F(CardGame3RevealTest, PollingPastTheTurnFrameTurnsTheFifthCardOnce)
    {
        SetHand(1, { 13, 13, 13, 4, 4 }, false);
        SetHand(1, { 13, 13, 13, 4, 4 }, true);
        view->activeHand = 1;
        rules->handFlags->at(0) = 0;
        // The position is a fraction of the whole animation, written as frame over sixty. Frame 40
        // is past the point where the fifth card turns but before frame 58, where the peek ends,
        // so the two effects can be checked apart.
        ScriptedAnimator::Get().SetState(view->peekAnimsA->at(0), 0, ScriptedAnimator::State("peek", 40.0f / 60.0f));
        view->PollRevealA();
        EXPECT_EQ(2, rules->handFlags->at(0));
        EXPECT_TRUE(Active(view->faceCards1->at(5)));  // the turned fifth card
        EXPECT_FALSE(Active(view->faceCards1->at(4)));
        // Hidden by hand so that another turn would be noticed. The hand's step of 2 tells the
        // second poll that the card has already been turned.
        view->faceCards1->at(5)->SetActive(false);
        view->PollRevealA();
        EXPECT_FALSE(Active(view->faceCards1->at(5)));  // turned once only
        EXPECT_TRUE(Active(view->peekObjectsA->at(0)));  // not finished before frame 58

        ScriptedAnimator::Get().SetState(view->peekAnimsA->at(0), 0, ScriptedAnimator::State("peek", 59.0f / 60.0f));
        view->PollRevealA();
        EXPECT_FALSE(Active(view->peekObjectsA->at(0)));
    }

    TEST_F(CardGame3RevealTest, TheFifthCardOfHandFiveAndHandsOutsideOneToFiveAreLeftAlone)
    {
        view->faceCards5->at(4)->SetActive(false);
        view->ShowFifthCard(5, false, false);
        EXPECT_FALSE(Active(view->faceCards5->at(4)));
        // Hand 0 would lead to index -1 and hand 7 lies beyond the five hands. The reveal, the
        // poll and the sign must return without touching an array, and the clone count of zero
        // shows that no sign was made.
        view->activeHand = 0;
        view->RevealHand(false);
        view->PollRevealA();
        view->activeHand = 7;
        view->ShowResultSign();
        EXPECT_EQ(0u, fake_engine::Recorder().Count(kCloneAt));

        view->peekObjectA5 = Object("peekA5");
        view->peekAnimA5 = view->peekObjectA5->AddComponent<MorvaEngine::Animator>();
        ScriptedAnimator::Get().SetState(view->peekAnimA5, 0, ScriptedAnimator::State("peek5", 1.0f));
        // The end poll corrects the active hand from 6 to 5 and then finishes hand 5's own peek:
        // its object is hidden and viewSetValue goes back to 0.
        view->activeHand = 6;  // treated as hand 5
        rules->viewSetValue = 3;
        view->PollRevealEndA();
        EXPECT_EQ(5, view->activeHand);
        EXPECT_EQ(0, rules->viewSetValue);
        EXPECT_FALSE(Active(view->peekObjectA5));
    }

    TEST_F(CardGame3RevealTest, TheDiceStagesFollowEachOtherAndTurnTheDice)
    {
        view->diceStage1 = Object("stage1");
        view->diceStage2 = Hidden("stage2");
        view->diceStage3 = Hidden("stage3");
        for (ObjectRef stage : { view->diceStage1, view->diceStage2, view->diceStage3 })
            stage->AddComponent<MorvaEngine::Animator>();
        view->BindRules();
        // Set after the binding on purpose: diceObjects is among the references BindRules copies
        // from the view, so an array put into the rules earlier would be overwritten.
        rules->diceObjects = Objects("die", 4);
        rules->diceObjects->at(0)->SetActive(false);
        rules->State().dice->at(0) = 2;
        rules->State().dice->at(1) = 4;
        ScriptedAnimator::Get().SetState(view->diceStage1Anim, 0, ScriptedAnimator::State("s1", 1.0f));
        // Once stage 1 has finished, its poll hides it, shows stage 2 and makes that stage's
        // animator the current one. The poll reads the position and does not wait, so the test
        // moves on by setting the next state.
        view->PollDiceStage1();
        EXPECT_FALSE(Active(view->diceStage1));
        EXPECT_TRUE(Active(view->diceStage2));
        EXPECT_EQ(view->diceStage2Anim.Get(), view->animatorHolder.Get());
        // Stage 2 is still visible at this point. At 0.85 the third stage's poll only shows and
        // turns the dice; at 1.0 it hides stages 2 and 3 together.
        ScriptedAnimator::Get().SetState(view->diceStage3Anim, 0, ScriptedAnimator::State("s3", 0.85f));
        view->PollDiceStage3();  // frame 42: the faces
        EXPECT_TRUE(Active(rules->diceObjects->at(0)));
        EXPECT_FLOAT_EQ(90.0f, rules->diceObjects->at(3)->get_transform()->get_localEulerAngles().x);
        ScriptedAnimator::Get().SetState(view->diceStage3Anim, 0, ScriptedAnimator::State("s3", 1.0f));
        view->PollDiceStage3();
        EXPECT_FALSE(Active(view->diceStage2));
        EXPECT_FALSE(Active(view->diceStage3));
    }

    TEST_F(CardGame3RevealTest, TheIntroShowsTheFirstDiceStageAndMakesItsAnimatorCurrent)
    {
        // InitLists supplies a holder only where there is none, and then falls back on the view's
        // own transform. The last check calls it again to see that the animator chosen by the
        // intro is not replaced.
        view->animatorHolder = nullptr;
        view->InitLists();  // no holder yet: the view's own
        EXPECT_EQ(view->get_transform().Get(), view->animatorHolder.Get());
        view->diceStage1 = Hidden("stage1");
        view->diceStage1->AddComponent<MorvaEngine::Animator>();
        // The stage was created after the set-up's binding, so its animator is not known to the
        // view until it is bound once more.
        view->BindRules();
        const size_t parameters = fake_engine::Recorder().Count(kSetInteger);
        rules->ShowIntro();
        EXPECT_TRUE(Active(view->diceStage1));
        EXPECT_EQ(view->diceStage1Anim.Get(), view->animatorHolder.Get());
        EXPECT_EQ(parameters, fake_engine::Recorder().Count(kSetInteger));  // no trigger text: no parameter
        view->InitLists();  // a holder is kept
        EXPECT_EQ(view->diceStage1Anim.Get(), view->animatorHolder.Get());
    }

    // [SECTION] The item binder
    class CardGame3BinderTest : public CardGame3ViewPartsTest
    {
    protected:
        // Binds an item whose label already reads "old". A binding that writes nothing can so be
        // told from one that writes "0" or an empty text. The labels are kept by item, so a test
        // can read them again after later bindings.
        Ref<UiItem> Bound(int32_t key, std::vector<std::string> arguments = {})
        {
            Ref<UiItem> item = Item("g3_item_" + std::to_string(key), arguments);
            item->actionName = S("g3_item_" + std::to_string(key));
            labels[item.Get()] = item->get_gameObject()->AddComponent<game::TextLabel>();
            labels[item.Get()]->SetText(S("old"));
            view->BindItemText(item);
            return item;
        }
        std::string LabelOf(Ref<UiItem> item) { return Utf8(labels[item.Get()]->get_Tag()); }
        std::map<UiItem*, Ref<game::TextLabel>> labels;
    };

    TEST_F(CardGame3BinderTest, ZeroTotalsAndMissingBetsWriteTheZeroText)
    {
        rules->State().areaTotals2->at(1) = 0;
        EXPECT_EQ("0", LabelOf(Bound(19, { "1" })));
        rules->State().areaTotals2->at(1) = 450;
        EXPECT_EQ("450", LabelOf(Bound(19, { "1" })));
        EXPECT_EQ("450", Utf8(view->lastBoundText));
        // Key 18 differs from key 19 at zero: it leaves the label as it was, where key 19 writes
        // "0". A total above zero is written by both.
        rules->State().areaTotals->at(2) = 0;
        EXPECT_EQ("old", LabelOf(Bound(18, { "2" })));
        rules->State().areaTotals->at(2) = 9;
        EXPECT_EQ("9", LabelOf(Bound(18, { "2" })));
        EXPECT_EQ("0", LabelOf(Bound(20, { "3" })));  // no bet of mine there
        // The argument is used directly as an index here: "3" reads areaBets at index 3. This
        // differs from the bet buttons, where areas are numbered from 1.
        rules->MySeatRecord()->areaBets->at(3) = 700;
        EXPECT_EQ("700", LabelOf(Bound(20, { "3" })));
    }

    TEST_F(CardGame3BinderTest, TheTableTimerBindsTheScenesBoundItemsEveryTick)
    {
        Ref<UiItem> total = Bound(18, { "0" });
        Ref<UiItem> mine = Bound(20, { "0" });
        view->boundItems = Array<Ref<UiItem>>::New(3);  // an empty entry is passed over
        view->boundItems->at(0) = total;
        view->boundItems->at(2) = mine;
        rules->State().areaTotals->at(0) = 2500;
        rules->MySeatRecord()->areaBets->at(0) = 1000;
        view->OnTimer();
        EXPECT_EQ("2500", LabelOf(total));
        EXPECT_EQ("1000", LabelOf(mine));
        // The total changes again without the item being bound by hand. The new text proves that
        // the timer binds on each tick and not just on the first.
        rules->State().areaTotals->at(0) = 7300;
        view->OnTimer();
        EXPECT_EQ("7300", LabelOf(total));
    }

    TEST_F(CardGame3BinderTest, BankerSeatValuesWaitForABankerSeatAndUnknownKeysDoNothing)
    {
        // Two distinct values tell the two keys apart. Key 25 reads the seat at index 2, which is
        // my seat 3, and key 26 the seat at index 0, which is the banker's once bankerSeat is 1.
        // Until then keys 21 to 26 write nothing.
        rules->lastSnapshot.seats->at(2).counters->at(1) = 55;
        rules->lastSnapshot.seats->at(0).counters->at(1) = 66;
        for (int32_t key = 21; key <= 26; ++key)
            EXPECT_EQ("old", LabelOf(Bound(key))) << key;
        rules->State().bankerSeat = 1;
        EXPECT_EQ("55", LabelOf(Bound(25)));
        EXPECT_EQ("66", LabelOf(Bound(26)));
        // An unknown key and an empty name must leave the last bound text alone too, not just the
        // label, so a known value is put there first.
        view->lastBoundText = S("kept");
        Ref<UiItem> other = Item("g3_item_99");
        view->BindItemText(other);
        Ref<UiItem> none = Item("");
        view->BindItemText(none);
        EXPECT_EQ("kept", Utf8(view->lastBoundText));
        EXPECT_EQ("old", LabelOf(Bound(18)));  // an index it needs but has not
    }

    // [SECTION] Tweens
    TEST_F(CardGame3ViewPartsTest, EveryTweenOfTheFamilyPassesTheSharedSettings)
    {
        using Member = void (CardGame3View::*)(ObjectRef);
        struct Case
        {
            // A pointer to the member lets one loop call the whole family, which works because
            // they share one signature. It also lets the loop single out ZoomBack below.
            Member member;
            const char* key;
            float time, delay;
            const char* completion;  // "" none
        };
        // The completion names chain the tweens: a 0.3 second move such as PopIn ends in its 0.03
        // second settle step, and the settle steps name no successor. ZoomBack is the one with a
        // long delay, 1.5 seconds instead of 0.01.
        const Case cases[] = {
            { &CardGame3View::ZoomOut, "scale", 1.5f, 0.01f, "HideObject" },
            { &CardGame3View::ZoomBack, "scale", 1.5f, 1.5f, "ZoomBackDone" },
            { &CardGame3View::PopIn, "scale", 0.3f, 0.01f, "PopSettle" },
            { &CardGame3View::PopSettle, "scale", 0.03f, 0.01f, "" },
            { &CardGame3View::PopOut, "scale", 0.3f, 0.01f, "HideObjectB" },
            { &CardGame3View::SlideIn, "position", 0.3f, 0.01f, "SlideSettle" },
            { &CardGame3View::SlideSettle, "position", 0.03f, 0.01f, "" },
            { &CardGame3View::SlideOut, "position", 0.3f, 0.01f, "ShowObject" },
            { &CardGame3View::DropIn, "position", 0.3f, 0.01f, "DropSettle" },
            { &CardGame3View::DropSettle, "position", 0.03f, 0.01f, "" },
            { &CardGame3View::DropPanelIn, "position", 0.3f, 0.01f, "HideObjectC" },
            { &CardGame3View::AutoPlayIn, "position", 0.3f, 0.01f, "AutoPlaySettle" },
            { &CardGame3View::AutoPlaySettle, "position", 0.03f, 0.01f, "" },
            { &CardGame3View::AutoPlayOut, "position", 0.3f, 0.01f, "AutoPlayOutDone" },
        };
        for (const Case& c : cases)
        {
            ObjectRef target = Hidden("target");
            (view.Get()->*c.member)(target);
            // Each round reads entry 0 and, where there is a completion, expects its own target in
            // it, so the newest tween has to stand at the front of the registry.
            Ref<System::Collections::Hashtable> table = As<System::Collections::Hashtable>(game::Tween::registry->get_Item(0));
            ASSERT_NE(nullptr, table.Get()) << c.completion;
            EXPECT_NE(nullptr, table->get_Item(S(c.key)).Get()) << c.key;
            EXPECT_FLOAT_EQ(c.time, Unbox<float>(table->get_Item(S("time")))) << c.completion;
            EXPECT_FLOAT_EQ(c.delay, Unbox<float>(table->get_Item(S("delay")))) << c.completion;
            EXPECT_EQ(17, (int32_t)Unbox<game::Tween::EaseKind>(table->get_Item(S("ease"))));
            EXPECT_EQ(0, (int32_t)Unbox<game::Tween::LoopKind>(table->get_Item(S("loop"))));
            const bool completes = std::string(c.completion) != "";
            // The target starts hidden. Members with a completion activate it before they start,
            // apart from ZoomBack; the settle steps leave it as it is, since they continue a tween
            // that has already shown it.
            const bool activates = completes && c.member != &CardGame3View::ZoomBack;
            EXPECT_EQ(activates, Active(target)) << c.completion;  // the showing members activate first
            if (completes)
            {
                // The follow-up is stored as a plain name, with the tweened object as its argument
                // and the view's game object as its receiver. Renaming such a member in the view
                // therefore means changing the name passed here as well.
                EXPECT_EQ(c.completion, Utf8(Cast<System::String>(table->get_Item(S("completecall")))));
                EXPECT_EQ(target.Get(), table->get_Item(S("completecallarg")).Get());
                EXPECT_EQ(view->get_gameObject().Get(), table->get_Item(S("completecalltarget")).Get());
            }
            else
                EXPECT_EQ(nullptr, table->get_Item(S("completecall")).Get());
        }
    }
}
