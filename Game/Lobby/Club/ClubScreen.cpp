// ClubScreen: structure, the controller's references and the life cycle.
#include "Game/Lobby/Club/ClubScreen.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    namespace club = lobby_texts::club;

    ClubScreen::ClubScreen()
    {
        transferAmount = 0;
        selectedSlot = 0;
        menuOpen = false;
        actionQueue = New<ActionList>();
        textBuilder = New<System::Text::StringBuilder>();
        gameEntriesVersion = -1;
    }

    // [SECTION] Structure
    Ref<ClubController> ClubScreen::get_Controller()
    {
        if (!MorvaEngine::Object::op_Implicit(controller))
            controller = As<ClubController>(view);
        return controller;
    }

    Ref<ClubScreen::ClubList> ClubScreen::get_ClubList() { return ClubService::get_Instance()->clubModel->clubs; }

    int32_t ClubScreen::get_SelectedIndex() { return ClubService::get_Instance()->clubModel->get_SelectedIndex(); }

    Ref<ClubEntry> ClubScreen::get_SelectedClub() { return ClubService::get_Instance()->clubModel->SelectedClub(); }

    int32_t ClubScreen::get_Balance()
    {
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        return me.Get() != nullptr ? (int32_t)me->ValueD : 0;
    }

    namespace
    {
        int32_t ReadNumber(const Ref<MorvaEngine::UI::InputField>& input)
        {
            Ref<System::String> text = input->get_text();
            int32_t value = 0;
            if (text.Get() == nullptr || !System::TryParse<int32_t>(text, value))
                return 0;
            return value;
        }
    }

    int32_t ClubScreen::ReadNumberA() { return ReadNumber(get_Controller()->numberInputA); }
    int32_t ClubScreen::ReadNumberB() { return ReadNumber(get_Controller()->numberInputB); }

    void ClubScreen::EnqueueAction(Ref<System::Action<>> action) { actionQueue->Add(action); }

#define CLUB_SCREEN_REFERENCE(type, name) \
    auto ClubScreen::get_##name()->type { return get_Controller()->name; }
    CLUB_SCREEN_REFERENCE(GameObjectRef, waitIndicator)
    CLUB_SCREEN_REFERENCE(StringRef, countLabel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, homePanel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, joinPanel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, createPanel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, clubListPanel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, clubPanel)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::UI::InputField>, createNameInput)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::UI::InputField>, createSecondInput)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::UI::InputField>, joinNumberInput)
    CLUB_SCREEN_REFERENCE(Ref<ListView>, clubListView)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::Object>, spareRef1)
    CLUB_SCREEN_REFERENCE(Ref<ListView>, tableListView)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::Transform>, menuArrow)
    CLUB_SCREEN_REFERENCE(Ref<Array<GameObjectRef>>, menuVariants)
    CLUB_SCREEN_REFERENCE(GameObjectRef, tab2Panel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, tab1Panel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, tab3Panel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, gamePickerPanel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, closablePanelA)
    CLUB_SCREEN_REFERENCE(GameObjectRef, tab4Panel)
    CLUB_SCREEN_REFERENCE(Ref<KeyedPanel>, clubTabControl)
    CLUB_SCREEN_REFERENCE(Ref<ClubTableHints>, tableStatusIcons)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::UI::InputField>, noticeInput)
    CLUB_SCREEN_REFERENCE(Ref<ListView>, clubTablesView)
    CLUB_SCREEN_REFERENCE(Ref<ListView>, gamePickerView)
    CLUB_SCREEN_REFERENCE(ToggleArray, tabToggles)
    CLUB_SCREEN_REFERENCE(Ref<ListView>, memberListView)
    CLUB_SCREEN_REFERENCE(Ref<ListView>, applyListView)
    CLUB_SCREEN_REFERENCE(Ref<ListView>, messageListView)
    CLUB_SCREEN_REFERENCE(GameObjectRef, messageEmptyHint)
    CLUB_SCREEN_REFERENCE(GameObjectRef, rankLimitedPanel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, amountPanel)
    CLUB_SCREEN_REFERENCE(GameObjectRef, memberTabExtras)
    CLUB_SCREEN_REFERENCE(ToggleArray, settingsToggles)
    CLUB_SCREEN_REFERENCE(ToggleArray, slotToggles)
    CLUB_SCREEN_REFERENCE(GameObjectRef, slotEmptyHint)
    CLUB_SCREEN_REFERENCE(GameObjectRef, slotNoRecordsHint)
    CLUB_SCREEN_REFERENCE(Ref<ListView>, slotListView)
    CLUB_SCREEN_REFERENCE(GameObjectRef, addTableButton)
    CLUB_SCREEN_REFERENCE(GameObjectRef, memberPanel)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::UI::InputField>, remarkInput)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::UI::Text>, memberNameText)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::Object>, spareRef3)
    CLUB_SCREEN_REFERENCE(Ref<MorvaEngine::UI::Slider>, amountSlider)
#undef CLUB_SCREEN_REFERENCE

    // [SECTION] Life cycle
    void ClubScreen::Start()
    {
        Ref<ClubScreen> self(this);
        Ref<ClubService> service = ClubService::get_Instance();
        ClubListModel::currentView = self;
        messageHandler = ClubService::MessageHandler::Create([self](Ref<MsgHead> header, Ref<System::Object> body) { self->OnClubMessage(header, body); });
        service->add_messageReceived(messageHandler);
        selectionHandler = System::Action<>::Create([self] { self->OnSelectionChanged(); });
        service->clubModel->changed = Cast<System::Action<>>(System::Delegate::Combine(service->clubModel->changed, selectionHandler));
        StartCoroutine(WaitForClubData());
        StartCoroutine(service->PollClubState());
        StartCoroutine(PumpActions());
    }

    void ClubScreen::OnDestroy()
    {
        ClubListModel::ClearStatics();
        Ref<ClubService> service = ClubService::get_Instance();
        service->remove_messageReceived(messageHandler);
        service->clubModel->changed = Cast<System::Action<>>(System::Delegate::Remove(service->clubModel->changed, selectionHandler));
        messageHandler = nullptr;
        selectionHandler = nullptr;
    }

    ClubScreen::Routine ClubScreen::WaitForClubData()
    {
        GameObjectRef indicator = get_waitIndicator();
        indicator->SetActive(true);
        while (indicator->get_activeSelf())
        {
            co_yield New<MorvaEngine::WaitForSeconds>(club::kDataWaitSeconds);
            Ref<ClubListModel> model = ClubService::get_Instance()->clubModel;
            if (model->clubs.Get() != nullptr && model->counts.Get() != nullptr)
            {
                indicator->SetActive(false);
                ShowClubHome();
            }
        }
    }

    ClubScreen::Routine ClubScreen::PumpActions()
    {
        for (;;)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(club::kPumpSeconds);
            if (actionQueue->get_Count() == 0)
                continue;
            // Taken off first, so a callback that raises is not run again on the next tick.
            Ref<System::Action<>> action = actionQueue->get_Item(0);
            actionQueue->RemoveAt(0);
            if (action.Get() != nullptr)
                action->Invoke();
        }
    }
}

QUORAX_REGISTER(game::ClubScreen, game::kGameImage)
{
    QUORAX_FIELD(controller);
    QUORAX_FIELD(transferAmount);
    QUORAX_FIELD(actionQueue);
    QUORAX_FIELD(selectedSlot);
    QUORAX_FIELD(textBuilder);
    QUORAX_FIELD(selectedMember);
    QUORAX_FIELD(menuOpen);
    QUORAX_FIELD(gameEntriesVersion);
    QUORAX_FIELD(gameEntries);
    QUORAX_FIELD(actions);
    QUORAX_FIELD(displayKeys);
    QUORAX_FIELD(clubKeys);
    QUORAX_FIELD(messageHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(selectionHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Controller);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(DisplayItem);
    QUORAX_METHOD(OnClubMessage);
    QUORAX_METHOD(OnSelectionChanged);
    QUORAX_METHOD(ShowClubHome);
    QUORAX_METHOD(ReturnToClubList);
    QUORAX_METHOD(OnDialogResult);
    QUORAX_METHOD(OnItemValueChanged);
    QUORAX_METHOD(EnqueueAction);
}
