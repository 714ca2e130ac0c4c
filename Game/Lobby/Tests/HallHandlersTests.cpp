// The hall's count-down, guide hints, switches, toggles, the location check and the small
// handlers on the code-built hall scene.
#include "Game/Lobby/Tests/Support/HallFixture.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_handlers_tests
{
    using namespace lobby_test;
    using fake_engine::Recorder;
    namespace hall = game::lobby_texts::hall;

    // Key under which the fake engine records the integer draw. The tests set its result and read
    // its arguments through this exact text.
    constexpr const char* kRandomRange = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";

    // Each test starts with the hall already open, entered from scene 4, and with the panels shown
    // while opening forgotten. A box found later by LastBox therefore comes from the test's own
    // calls.
    class HallHandlersTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            api->previousScene = 4;
            Open();
            ForgetPanels();
        }
        // The engine clock and the forced draw are set by the tests and live outside this object,
        // so both go back to zero before the base tears down. Otherwise the next test would start
        // at a late time or with a chosen hint.
        void TearDown() override
        {
            Engine().time = 0.0f;
            Recorder().SetResult(kRandomRange, 0);
            HallTest::TearDown();
        }
        // Reads the array the controller holds at the time of the call, in index order, so a test
        // that swaps the array gets the states of the swapped one.
        std::vector<bool> HintStates()
        {
            std::vector<bool> out;
            Ref<Array<GameObjectRef>> hints = controller->hintHolder->hints;
            for (int32_t i = 0; i < hints->get_Length(); ++i)
                out.push_back(hints->at(i)->get_activeSelf());
            return out;
        }
        // Expected states for HintStates: one hint on, the others off. A negative index gives all
        // off, as Only(-1) does after HideHints. The upper end isn't checked, so index must stay
        // below kHintCount.
        static std::vector<bool> Only(int32_t index)
        {
            std::vector<bool> out(hall_texts::kHintCount, false);
            if (index >= 0)
                out[(size_t)index] = true;
            return out;
        }
        // A toggle of the hall named by its note text.
        Ref<game::UiItem> Toggle(const char* name)
        {
            Ref<game::UiItem> item = Item("toggle");
            item->noteText = S(name);
            return item;
        }
    };

    // [SECTION] The count-down
    TEST_F(HallHandlersTest, TheCountDownStepsOnceASecondFromSixtyToZeroThenStops)
    {
        // Set directly instead of through OnSwitchChanged, so the count-down runs without the
        // sent-code box.
        screen->switch2 = true;
        std::vector<int32_t> seen;
        std::vector<float> at;
        float now = 0.0f;
        // At two frames a step the 61 steps need about 122 frames. The cap of 200 leaves room for
        // that and still ends the loop if the switch is never cleared.
        for (int frame = 0; frame < 200 && screen->switch2; ++frame)
        {
            now += 0.55f;  // two frames a step
            Engine().time = now;
            // The value is compared around each Update, so frames that don't step leave no entry
            // and seen holds one value per step.
            const int32_t before = screen->countdown;
            screen->Update();
            if (screen->countdown != before)
            {
                seen.push_back(screen->countdown);
                at.push_back(now);
            }
        }
        // Sixty steps go from 59 down to 0, and one more puts the value back to 60: 61 changes,
        // with 0 at index 59.
        ASSERT_EQ(seen.size(), 61u);
        EXPECT_EQ(seen.front(), 59);
        EXPECT_EQ(seen[59], 0);
        EXPECT_EQ(seen.back(), 60);  // below 0: back to 60
        EXPECT_FALSE(screen->switch2);
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_GT(at[i] - at[i - 1], 1.0f) << i;  // a step a second, not a frame
        // Stopped: nothing moves.
        Engine().time = now + 5.0f;
        screen->Update();
        EXPECT_EQ(screen->countdown, 60);
    }

    // The open join form's own items follow the hall: the code button counts down once the
    // code was sent and each second after, and the club name shows once joined.
    TEST_F(HallHandlersTest, TheOpenJoinFormShowsItsCountDownAndItsClubName)
    {
        Ref<game::JoinForm> form = controller->joinForm;
        form->get_gameObject()->SetActive(true);
        // Builds an item with a text label and hangs it under the form, so that it counts as one
        // of the form's own items.
        auto labelled = [&](const char* name) {
            Ref<game::UiItem> item = Item(name);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->get_transform()->SetParent(form->get_transform(), false);
            return item;
        };
        Ref<game::UiItem> countdown = labelled("countdown");
        Ref<game::UiItem> name = labelled("joinName");
        form->textInput->set_text(S("Friends"));
        // The label must read 60s straight from the switch, before any Update has run.
        screen->OnSwitchChanged(2, true);  // the code was sent
        EXPECT_EQ(Utf8(countdown->label->get_text()), "60s");
        // 1.5 seconds is past one step but short of two, so a single Update must show 59s.
        Engine().time = 1.5f;
        screen->Update();
        EXPECT_EQ(Utf8(countdown->label->get_text()), "59s");
        EXPECT_EQ(Utf8(name->label->get_text()), "\u4FF1\u4E50\u90E8\uFF1AFriends");  // "club: Friends"
    }

    TEST_F(HallHandlersTest, WhileSwitchZeroIsSetTheCountDownDoesNotMove)
    {
        screen->switch2 = true;
        screen->switch0 = true;
        for (int i = 1; i <= 5; ++i)
        {
            // Each pass moves the clock two seconds, enough for a step every time if switch 0 did
            // not hold the count-down.
            Engine().time = 2.0f * i;
            screen->Update();
        }
        EXPECT_EQ(screen->countdown, 60);
        // The clock stays at 10 seconds here. One Update gives 59, not 55: the seconds spent held
        // are not made up afterwards.
        screen->switch0 = false;
        screen->Update();
        EXPECT_EQ(screen->countdown, 59);
    }

    // [SECTION] Hints
    TEST_F(HallHandlersTest, AHintShowsAloneAndBadIndexesOrTooFewHintsChangeNothing)
    {
        screen->ShowHint(3);
        EXPECT_EQ(HintStates(), Only(3));
        EXPECT_TRUE(screen->hintShown);
        // Hint 3 must stay lit after each of these: a bad index neither shows another hint nor
        // hides the current one.
        for (int32_t bad : { 8, 9, -2 })
        {
            screen->ShowHint(bad);
            EXPECT_EQ(HintStates(), Only(3)) << bad;
        }
        screen->HideHints();
        EXPECT_EQ(HintStates(), Only(-1));
        EXPECT_FALSE(screen->hintShown);
        // Seven hint objects: nothing changes.
        Ref<Array<GameObjectRef>> all = controller->hintHolder->hints;
        // The shorter array holds the same objects as the full one, all hidden by now. Index 2 is
        // valid in it, so the hint staying off is due to the array's length and not to the index.
        Ref<Array<GameObjectRef>> seven = Array<GameObjectRef>::New(7);
        for (int32_t i = 0; i < 7; ++i)
            seven->at(i) = all->at(i);
        controller->hintHolder->hints = seven;
        screen->ShowHint(2);
        EXPECT_FALSE(seven->at(2)->get_activeSelf());
        controller->hintHolder->hints = all;
    }

    TEST_F(HallHandlersTest, TheStartHintIsDrawnFromTheTableOfTheListModeOrIsSevenInModeOne)
    {
        // Lights hint 0 first, so that the call without a guide has a visible state to leave
        // alone.
        screen->ShowHint(0);
        screen->guideActive = false;
        screen->ShowStartHint();  // no guide: nothing changes
        EXPECT_EQ(HintStates(), Only(0));
        screen->guideActive = true;
        // With the draw fixed at 4, entry 4 of the second table must light up. The recorded
        // arguments show the bounds passed to the draw.
        Recorder().SetResult(kRandomRange, 4);
        screen->ShowStartHint();  // list mode 0: the second table
        EXPECT_EQ(HintStates(), Only(hall::kHintTables[1][4]));
        EXPECT_EQ(Recorder().Last(kRandomRange)->args, "0, 5");
        // The tables are crossed against the list mode: mode 1 reads table 0, mode 0 reads table
        // 1.
        game::RoomOrderStore::SetMode(1);
        Recorder().SetResult(kRandomRange, 1);
        screen->ShowStartHint();
        EXPECT_EQ(HintStates(), Only(hall::kHintTables[0][1]));
        // The list mode goes back to 0 first, so the fixed hint can come only from the screen's
        // own mode, which is a separate value.
        game::RoomOrderStore::SetMode(0);
        screen->set_Mode(1);
        screen->ShowStartHint();
        EXPECT_EQ(HintStates(), Only(hall::kModeHint));
        // A missing table gives -1 instead of a draw.
        EXPECT_EQ(game::HallScreen::PickRandom(nullptr), -1);
    }

    // [SECTION] Switches and messages
    TEST_F(HallHandlersTest, TheSwitchesKeepTheirValuesAndShowTheFormOrTheSentCode)
    {
        controller->joinForm->textInput->set_text(S("Club C"));
        // Hidden beforehand, so that clearing switch 0 below has to show the form itself.
        controller->joinForm->get_gameObject()->SetActive(false);
        screen->OnSwitchChanged(0, true);
        EXPECT_TRUE(screen->switch0);
        EXPECT_FALSE(controller->joinForm->get_gameObject()->get_activeSelf());
        // The icons are checked after an explicit refresh: the on icon matches a set switch 0, the
        // off icon a cleared one.
        screen->RefreshJoinFormIcons();
        EXPECT_TRUE(controller->joinForm->onIcon->get_activeSelf());
        EXPECT_FALSE(controller->joinForm->offIcon->get_activeSelf());
        screen->OnSwitchChanged(0, false);
        EXPECT_TRUE(controller->joinForm->get_gameObject()->get_activeSelf());
        screen->RefreshJoinFormIcons();
        EXPECT_FALSE(controller->joinForm->onIcon->get_activeSelf());
        EXPECT_TRUE(controller->joinForm->offIcon->get_activeSelf());
        screen->OnSwitchChanged(1, true);
        EXPECT_TRUE(screen->switch1);
        // Switch 1 keeps its value without a box; switch 2 is the one that announces the sent
        // code, with the form's text between prefix and suffix.
        EXPECT_EQ(LastBox().Get(), nullptr);
        screen->OnSwitchChanged(2, true);
        EXPECT_TRUE(screen->switch2);
        ASSERT_NE(LastBox().Get(), nullptr);
        EXPECT_EQ(Utf8(LastBox()->text), std::string(hall::kCodeSentPrefix) + "Club C" + hall::kCodeSentSuffix);
        EXPECT_EQ(LastBox()->mode, 1);
        ForgetPanels();
        // Neither clearing switch 2 nor an index without a switch may open a box.
        screen->OnSwitchChanged(2, false);
        screen->OnSwitchChanged(7, true);
        EXPECT_EQ(LastBox().Get(), nullptr);
        // The user query's answer (50011) sets a switch.
        game::AppEvents::OperationResult.Invoke(1, false);
        // Switch 1 was set above, so reading false proves that the event reached the screen.
        EXPECT_FALSE(screen->switch1);
        screen->ShowHallMessage(5);
        EXPECT_EQ(LastBox().Get(), nullptr);
    }

    // [SECTION] Toggles and the location
    TEST_F(HallHandlersTest, ClearingTheLocationToggleTakesTheDetectedPlaceAndSavesIt)
    {
        bridge->provinceName = S("Province P");
        bridge->cityName = S("City C");
        screen->OnSettingToggle(true, Toggle(hall::kLocationBoxTitle));  // kept: nothing copied
        EXPECT_EQ(bridge->selectedCity.Get(), nullptr);
        controller->gameListView->items->Clear();
        screen->OnSettingToggle(false, Toggle(hall::kLocationBoxTitle));
        // Clearing the toggle must reach every copy of the place: the bridge's selection, both
        // saved keys, the label and the order store.
        EXPECT_EQ(Utf8(bridge->selectedProvince), "Province P");
        EXPECT_EQ(Utf8(bridge->selectedCity), "City C");
        EXPECT_EQ(Utf8(MorvaEngine::PlayerPrefs::GetString(S(game::RoomOrderStore::kRegionKey))), "Province P");
        EXPECT_EQ(Utf8(MorvaEngine::PlayerPrefs::GetString(S(game::RoomOrderStore::kPlaceKey))), "City C");
        EXPECT_EQ(Utf8(controller->locationLabel->get_text()), "City C");
        EXPECT_EQ(Utf8(game::RoomOrderStore::get_Instance()->GetRegionPair().City), "City C");
        // Another name does nothing.
        bridge->cityName = S("Elsewhere");
        // The detected city was changed just before, so a wrongly accepted toggle would show up as
        // a new selection.
        screen->OnSettingToggle(false, Toggle("other"));
        EXPECT_EQ(Utf8(bridge->selectedCity), "City C");
    }

    TEST_F(HallHandlersTest, AReportedCityOtherThanTheCurrentOneAsksWithATwoButtonBox)
    {
        // The saved pair serves as the current place, so reporting the same pair must stay silent.
        MorvaEngine::PlayerPrefs::SetString(S(game::RoomOrderStore::kRegionKey), S("Province P"));
        MorvaEngine::PlayerPrefs::SetString(S(game::RoomOrderStore::kPlaceKey), S("City C"));
        bridge->CityChanged.Invoke(S("Province P"), S("City C"));
        EXPECT_EQ(LastBox().Get(), nullptr);
        bridge->CityChanged.Invoke(S("Province Q"), S("Town T"));
        Ref<game::MessageBoxArgs> box = LastBox();
        ASSERT_NE(box.Get(), nullptr);
        EXPECT_EQ(box->mode, 2);
        EXPECT_EQ(Utf8(box->title), hall::kLocationBoxTitle);
        // The reported city appears twice, between the three text parts.
        EXPECT_EQ(Utf8(box->text), std::string(hall::kLocationTexts[0]) + "Town T" + hall::kLocationTexts[1] + "Town T" + hall::kLocationTexts[2]);
    }

    TEST_F(HallHandlersTest, TheTogglesAndTheInputKeepTheirNamedValues)
    {
        screen->OnToggle(Toggle(hall::kFlagToggle), true);
        EXPECT_TRUE(screen->toggleFlag);
        // The base's sound toggle is taken there.
        screen->OnToggle(Toggle(game::HallScreenBase::kEffectsToggle), true);
        EXPECT_TRUE(game::GameSound::get_Instance()->get_EffectsMuted());
        EXPECT_TRUE(screen->toggleFlag);
        // The sound object is shared, so the mute is taken back here and doesn't outlast the test.
        game::GameSound::get_Instance()->SetEffectsMuted(false);
        // Passes false while the flag is true: if the name were ignored, the flag would drop.
        screen->OnToggle(Toggle("other"), false);
        EXPECT_TRUE(screen->toggleFlag);
        // The two handlers know different names. The flag toggle's name means nothing to the
        // option handler.
        screen->OnOptionToggle(Toggle(hall::kFlagToggle), true);
        EXPECT_FALSE(screen->optionFlag);
        screen->OnOptionToggle(Toggle(hall::kOptionToggle), true);
        EXPECT_TRUE(screen->optionFlag);
        // Of these three endings the first is kept: the placeholder text and an ending flagged
        // false both leave the stored input as it was.
        screen->OnInputEnd(true, S("typed"));
        screen->OnInputEnd(true, S(hall::kInputPlaceholder));
        screen->OnInputEnd(false, S("dropped"));
        EXPECT_EQ(Utf8(screen->inputText), "typed");
    }

    // [SECTION] Small handlers
    TEST_F(HallHandlersTest, TheModeTabsAndTheSceneSwitchesChooseTheHallsMode)
    {
        // Tab numbers run one ahead of the modes: tab 2 gives mode 1, tab 1 gives mode 0, and tab
        // 5 leaves the mode alone.
        screen->OnModeTab(nullptr, 2);
        EXPECT_EQ(screen->get_Mode(), 1);
        screen->OnModeTab(nullptr, 5);
        EXPECT_EQ(screen->get_Mode(), 1);
        screen->OnModeTab(nullptr, 1);
        EXPECT_EQ(screen->get_Mode(), 0);
        // The mode is 0 at this point, so the 1 that follows comes from the scene change.
        api->SceneChanged.Invoke(1, 3);
        EXPECT_EQ(screen->get_Mode(), 1);
        EXPECT_TRUE(controller->hallRoot->get_activeSelf());
    }

    TEST_F(HallHandlersTest, TheCurrentTableNumberIsItsSecondNumberUnlessThatIsZero)
    {
        EXPECT_EQ(api->GetCurrentTableNumber(), 0);
        // Without a room the number is 0. With Id 3 and kind 7 it is 7, and once kind is 0 it
        // falls back to the Id, 3.
        api->currentRoom = New<game::RoomEntry>();
        api->currentRoom->Id = 3;
        api->currentRoom->kind = 7;
        EXPECT_EQ(api->GetCurrentTableNumber(), 7);
        api->currentRoom->kind = 0;
        EXPECT_EQ(api->GetCurrentTableNumber(), 3);
    }

    TEST_F(HallHandlersTest, TheServiceAddressOpensOnlyWithTheServiceObject)
    {
        const char* open = "MorvaEngine.Application::OpenURL(System.String)";
        // Calls are compared with this starting count, so openings recorded earlier don't matter.
        const size_t before = Recorder().Count(open);
        screen->OpenServiceUrl();
        EXPECT_EQ(Recorder().Count(open), before);
        bridge->serviceObject = S("service");
        screen->OpenServiceUrl();
        ASSERT_EQ(Recorder().Count(open), before + 1);
        EXPECT_NE(Recorder().Last(open)->args.find(hall::kServiceUrl), std::string::npos);
        shell->SetPlatform("127.0.0.1:8443");
        screen->OpenServiceUrl();
        // Set again before the assertions, because a failed ASSERT_EQ leaves the test at once and
        // would skip it.
        shell->SetPlatform("");
        ASSERT_EQ(Recorder().Count(open), before + 2);
        EXPECT_NE(Recorder().Last(open)->args.find("https://127.0.0.1:8443/"), std::string::npos) << "the platform of the settings serves it";
        EXPECT_EQ(Recorder().Last(open)->args.find(hall::kServiceUrl), std::string::npos);
        bridge->serviceObject = nullptr;
    }
}
