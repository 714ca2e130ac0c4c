// HallScreen: the count-down, the teardown, the guide hints, the switches and toggles, the
// location check and the small handlers.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/DeferredCallHolder.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/Services/GuideHooks.h"
#include "Game/Common/SettingsFile.h"
#include "Game/Common/ToggleItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Game/UI/MatchPanel.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    namespace hall = lobby_texts::hall;

    namespace hall_handlers
    {
        // PickRandom returns this when it has nothing to pick, and ShowHint takes it as the order
        // to hide the hints; real hints are numbered from 0.
        constexpr int32_t kNoHint = -1;

        // A null toggle gives a null string, which equals none of the fixed names, so the toggle
        // handlers need no null check of their own.
        StringRef ToggleName(const Ref<UiItem>& toggle) { return toggle.Get() != nullptr ? toggle->noteText : StringRef(); }
        bool Is(const StringRef& text, const char* fixed) { return String::op_Equality(text, game::Text(fixed)); }
    }

    // [SECTION] The count-down: one step a second of game time while switch2 is set and
    // switch0 clear; below 0 it starts again at 60 and clears switch2.
    void HallScreen::Update()
    {
        // Setting switch0 halts the count without losing it: countdown and switch2 keep their
        // values, and the steps go on once switch0 is clear again.
        if (!switch2 || switch0)
            return;
        const float now = MorvaEngine::Time::get_time();
        if (now - countdownStamp <= hall::kCountdownStep)
            return;
        // The stamp takes the present time, not the old stamp plus a step, so a long frame gives
        // one step and no burst of catch-up steps.
        countdownStamp = now;
        // The decrement comes before the test, so 0 stays up for a step too: from 60 the values
        // run 59, 58 and so on down to 0, and the 61st step finds -1 and resets.
        if (--countdown < 0)
        {
            countdown = hall::kCountdownStart;
            switch2 = false;
        }
        // Drawn after the reset, so the last step already shows the start value with switch2
        // clear.
        GameUi::NotifyChildren(get_gameObject());
        RefreshJoinForm();
    }

    // [SECTION] Teardown: every handler the hall added goes, in the order the hall's parts
    // expect; the share event is emptied outright.
    void HallScreen::Unsubscribe()
    {
        Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
        Ref<RequestApi> api = RequestApi::get_Instance();
        // The handler is taken off only if the source really is a SessionController; the reference
        // is dropped either way.
        if (sessionSource.Get() != nullptr)
        {
            Ref<SessionController> session = As<SessionController>(sessionSource);
            if (session.Get() != nullptr)
                session->remove_Closed(sessionHandler);
            sessionSource = nullptr;
        }
        // Removal goes by matching the handler, which is why the hall holds its handlers in
        // fields.
        AppEvents::remove_RecordListsReady(connectHandler);
        bridge->remove_ShareResult(shareHandler);
        bridge->remove_CityChanged(cityHandler);
        AppEvents::remove_Reply60041(formHandler);
        Ref<MatchPanel> info = MatchPanel::get_Instance();
        if (Object::op_Implicit(info))
            info->onOpenStateChanged = nullptr;
        // The lobby callback is a single slot, like the match panel's above and the deferred one
        // below: it is emptied whatever it holds.
        api->lobbyCallback = nullptr;
        DeferredCallHolder::get_Instance()->callback = nullptr;
        api->remove_SceneChanged(sceneHandler);
        bridge->ShareResult.Clear();
        api->lobbyEvent.Remove(lobbyEventHandler);
        GuideHooks::remove_FirstTimer(guideHandlerA);
        GuideHooks::remove_SecondTimer(guideHandlerB);
        AppEvents::remove_Reply60050Texts(recordsHandler);
        AppEvents::remove_OperationResult(queryHandler);
        AppEvents::remove_Reply50010Done(clubFormHandler);
        // Takes the hall's DisplayItem off the list's binder and leaves other binders there. The
        // controller can already be gone at teardown, hence the test.
        if (Ref<HallController> controller = get_Controller(); Object::op_Implicit(controller))
            BindList(controller->gameListView, false);
    }

    void HallScreen::OnDestroy()
    {
        // Cleared first: from here on RunLinkCommand finds no hall and returns false.
        Instance = nullptr;
        Unsubscribe();
        // The stores are written before the controller check below, so saving them does not depend
        // on the controller being alive.
        if (UiShared::storesLoaded)
        {
            UiShared::settingsStoreB->Save();
            UiShared::settingsStoreA->Save();
        }
        BaseFun::WriteFile(String::Concat(MorvaEngine::Application::get_persistentDataPath(), game::Text(hall::kTeardownFile)), String::Empty());
        Ref<HallController> controller = get_Controller();
        if (!Object::op_Implicit(controller) || !Object::op_Implicit(controller->gameListView))
            return;
        // True takes inactive children into the search, so a hidden list still yields its scroll
        // position.
        Ref<MorvaEngine::UI::ScrollRect> scroll = controller->gameListView->GetComponentInChildren<MorvaEngine::UI::ScrollRect>(true);
        if (Object::op_Implicit(scroll))
            MorvaEngine::PlayerPrefs::SetFloat(game::Text(hall::kScrollKey), scroll->get_content()->get_anchoredPosition().x);
    }

    // [SECTION] Guide hints
    void HallScreen::ShowStartHint()
    {
        if (!guideActive)
            return;
        if (mode == 1)
        {
            ShowHint(hall::kModeHint);
            return;
        }
        // An empty table makes PickRandom return -1, and ShowHint then hides the hints.
        ShowHint(PickRandom(RoomOrderStore::get_Mode() == 0 ? hintTableB : hintTableA));
    }

    // Takes -1 to hide the hints, or 0 to hintCount - 1 to show one. Other numbers leave the
    // present hint as it is.
    void HallScreen::ShowHint(int32_t index)
    {
        using namespace hall_handlers;
        // The holder is tested before get_Hints is called, because get_Hints reads through it
        // without a test.
        if (!Object::op_Implicit(get_HintHolderObject()) || index < kNoHint)
            return;
        Ref<Array<GameObjectRef>> hints = get_Hints();
        // With a hintCount of 5, an array of 4 is refused even for index 0, while one of 6 is
        // accepted and the loop below switches off its sixth entry too.
        if (index >= hintCount || hints.Get() == nullptr || hints->get_Length() < hintCount)
            return;
        // Switching off the whole array first leaves at most one hint visible. Entries are used
        // untested, so no slot may be null.
        for (int32_t i = 0; i < hints->get_Length(); ++i)
            hints->at(i)->SetActive(false);
        if (index == kNoHint)
        {
            hintShown = false;
            return;
        }
        hints->at(index)->SetActive(true);
        hintShown = true;
    }

    // Returns the value stored at the random place, not the place itself; the hint tables hold
    // hint numbers.
    int32_t HallScreen::PickRandom(Ref<Array<int32_t>> values)
    {
        using namespace hall_handlers;
        if (values.Get() == nullptr || values->get_Length() == 0)
            return kNoHint;
        // The integer Range leaves out its upper bound: for 5 values it gives 0 to 4.
        return values->at(MorvaEngine::Random::Range(0, values->get_Length()));
    }

    // [SECTION] Switches, the join form and the hall's messages
    void HallScreen::OnSwitchChanged(int32_t kind, bool value)
    {
        switch (kind)
        {
            case 0:
                switch0 = value;
                // The form is made active before the RefreshJoinForm at the end, which passes over
                // an inactive form.
                if (!value)
                    get_Controller()->joinForm->get_gameObject()->SetActive(true);
                break;
            case 1: switch1 = value; break;
            case 2:
                // Lets Update count down. Update clears the field directly when the count runs
                // out, without coming through here.
                switch2 = value;
                if (value)
                    ShowHallMessage(hall::kCodeSentMessage);
                break;
            default: break;
        }
        RefreshJoinForm();
    }

    // Update calls this, so a missing controller or form, or a hidden form, is passed over
    // quietly.
    void HallScreen::RefreshJoinForm()
    {
        Ref<HallController> controller = get_Controller();
        Ref<JoinForm> form = Object::op_Implicit(controller) ? controller->joinForm : Ref<JoinForm>();
        if (Object::op_Implicit(form) && form->get_gameObject()->get_activeSelf())
            controller->RefreshItems(form->get_gameObject());
    }

    void HallScreen::RefreshJoinFormIcons()
    {
        Ref<JoinForm> form = get_Controller()->joinForm;
        form->offIcon->SetActive(!switch0);
        form->onIcon->SetActive(switch0);
    }

    void HallScreen::ShowHallMessage(int32_t kind)
    {
        StringRef text;
        // GetFormText is null for an empty input, which Concat joins as nothing.
        if (kind == hall::kCodeSentMessage)
            text = String::Concat(game::Text(hall::kCodeSentPrefix), GetFormText(), game::Text(hall::kCodeSentSuffix));
        else if (kind > hall::kCodeSentMessage && kind <= hall::kEmptyFormMessage)
            text = game::Text(hall::kHallMessageTexts[kind - hall::kJoinedMessage]);
        else
            return;
        Ref<UiItem> owner = BoxOwner();
        if (!Object::op_Implicit(owner))
        {
            MorvaEngine::Debug::LogError(game::Text(hall::kNoBoxOwnerLog));
            return;
        }
        GameUi::ShowMessageBoxFor(owner, game::Text(hall::kHallMessageBox), game::Text(hall::kHallMessageTitle), text, -1, 1,
                                  Array<Ref<System::Object>>::New(0));
    }

    // [SECTION] Toggles and the text input
    void HallScreen::OnToggle(Ref<UiItem> toggle, bool state)
    {
        using namespace hall_handlers;
        // OnItemToggle has the first say; a toggle it reports as handled never reaches the flag
        // below.
        if (OnItemToggle(toggle, state))
            return;
        if (Is(ToggleName(toggle), hall::kFlagToggle))
            toggleFlag = state;
    }

    void HallScreen::OnOptionToggle(Ref<UiItem> toggle, bool state)
    {
        using namespace hall_handlers;
        if (Is(ToggleName(toggle), hall::kOptionToggle))
            optionFlag = state;
    }

    void HallScreen::OnInputEnd(bool accepted, StringRef text)
    {
        using namespace hall_handlers;
        // A refused input or the bare placeholder leaves the earlier inputText in place.
        if (accepted && !Is(text, hall::kInputPlaceholder))
            inputText = text;
    }

    void HallScreen::OnSettingToggle(bool state, Ref<UiItem> toggle)
    {
        using namespace hall_handlers;
        const StringRef name = ToggleName(toggle);
        // The toggle's text is compared with box titles, so the title given to ShowMessageBoxFor
        // decides which branch an answer takes.
        if (Is(name, hall::kFormTitles[1]))
        {
            if (!state)
                SendFormRequest(hall::kFormAgainKind);
            return;
        }
        if (!Is(name, hall::kLocationBoxTitle))
            return;
        if (state)
        {
            MorvaEngine::Debug::Log(game::Text(hall::kLocationKeepLog));
            return;
        }
        MorvaEngine::Debug::Log(game::Text(hall::kLocationSwitchLog));
        Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
        // The found place becomes the selected one. Selection and stored keys are written before
        // Rebuild, so the lists built from them use the new city.
        bridge->selectedProvince = bridge->provinceName;
        bridge->selectedCity = bridge->cityName;
        // The keys the game lists read the location from.
        MorvaEngine::PlayerPrefs::SetString(game::Text(RoomOrderStore::kRegionKey), bridge->provinceName);
        MorvaEngine::PlayerPrefs::SetString(game::Text(RoomOrderStore::kPlaceKey), bridge->cityName);
        RoomOrderStore::get_Instance()->Rebuild();
        get_Controller()->locationLabel->set_text(bridge->cityName);
        ShowGameList(RoomOrderStore::get_Mode(), false);
    }

    // [SECTION] The location check
    void HallScreen::OnCityChanged(StringRef province, StringRef city)
    {
        MorvaEngine::Debug::Log(String::Concat(game::Text(hall::kCityLog), province, QUORAX_STR(" "), city));
        // The city alone decides; a changed province with the same city name is logged and goes no
        // further.
        if (String::op_Equality(city, RoomOrderStore::get_Instance()->GetRegionPair().City))
            return;
        Ref<UiItem> owner = BoxOwner();
        if (!Object::op_Implicit(owner))
        {
            MorvaEngine::Debug::LogError(game::Text(hall::kNoBoxOwnerLog));
            return;
        }
        // The text names the city twice, between three fixed pieces: piece, city, piece, city,
        // piece.
        Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
        parts->at(0) = game::Text(hall::kLocationTexts[0]);
        parts->at(1) = city;
        parts->at(2) = game::Text(hall::kLocationTexts[1]);
        parts->at(3) = city;
        parts->at(4) = game::Text(hall::kLocationTexts[2]);
        // OnSettingToggle recognises this box by the same title, kLocationBoxTitle.
        GameUi::ShowMessageBoxFor(owner, game::Text(hall::kLocationBoxId), game::Text(hall::kLocationBoxTitle), String::Concat(parts), -1, 2,
                                  Array<Ref<System::Object>>::New(0));
    }

    // [SECTION] Small handlers
    void HallScreen::OnListItemChosen(Ref<UiItem> item, int32_t index)
    {
        MorvaEngine::Debug::Log(String::Concat(game::Text(hall::kListItemLog), System::ToString(index)));
        Ref<ItemPanel> panel = get_Controller()->itemPanel;
        if (Object::op_Implicit(panel))
            panel->Select(item, index);
    }

    // Maps a tab's kind to a mode: the main kind to 0, either room list kind to 1. Other kinds
    // change nothing.
    void HallScreen::OnModeTab(Ref<System::Object>, int32_t kind)
    {
        if (kind == hall::kMainKind)
            SelectMode(0);
        else if (kind == hall::kRoomListKinds[0] || kind == hall::kRoomListKinds[1])
            SelectMode(1);
    }

    void HallScreen::OpenServiceUrl()
    {
        // The service object is used as a switch here: without it no page is opened.
        if (PlatformBridge::get_Instance()->serviceObject.Get() != nullptr)
            MorvaEngine::Application::OpenURL(game::Text(OnPlatform(hall::kServiceUrl).c_str()));
    }

    void HallScreen::ShowSharePanel() { get_Controller()->sharePanel->SetActive(true); }

    void HallScreen::OnGroupToggle(Ref<ListView> group, bool state)
    {
        // Acts when the group is turned on, and then sets the state of its first active child to
        // false.
        if (!state || !Object::op_Implicit(group))
            return;
        Ref<MorvaEngine::Transform> child = group->GetActiveChild(0);
        if (!Object::op_Implicit(child))
            return;
        Ref<ToggleItem> item = child->GetComponent<ToggleItem>();
        if (Object::op_Implicit(item))
            item->SetState(false);
    }

    void HallScreen::LogError(Ref<System::Object>, Ref<System::Object> value) { MorvaEngine::Debug::LogError(value); }
}
