// ClubScreen: structure, the controller's references and the life cycle.
#include "Game/Lobby/Club/ClubScreen.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Session/PlayerInfo.h"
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

    // The queue exists from construction, so an action enqueued before Start simply waits for
    // PumpActions.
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
        // The reference is filled on first use from the view. If the view is not a ClubController,
        // the result is null and the cast is tried again on the next call.
        if (!MorvaEngine::Object::op_Implicit(controller))
            controller = As<ClubController>(view);
        return controller;
    }

    // These three getters read the service's model on each call and store nothing here, so the
    // screen follows the shared selection.
    Ref<ClubScreen::ClubList> ClubScreen::get_ClubList() { return ClubService::get_Instance()->clubModel->clubs; }

    int32_t ClubScreen::get_SelectedIndex() { return ClubService::get_Instance()->clubModel->get_SelectedIndex(); }

    Ref<ClubEntry> ClubScreen::get_SelectedClub() { return ClubService::get_Instance()->clubModel->SelectedClub(); }

    // Reads as 0 while there is no player record; otherwise ValueD is narrowed to 32 bits.
    int32_t ClubScreen::get_Balance()
    {
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        return me.Get() != nullptr ? (int32_t)me->ValueD : 0;
    }

    namespace
    {
        // Null or unparsable text counts as 0, so callers cannot tell a typed 0 from unreadable
        // input.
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

    // Appends at the end while PumpActions takes from the front, so actions run in the order they
    // were queued.
    void ClubScreen::EnqueueAction(Ref<System::Action<>> action) { actionQueue->Add(action); }

// Makes one getter per entry of CLUB_SCREEN_REFERENCES, so each entry needs a controller member of
// the same name. The trailing return type is looked up in class scope, which lets an entry use
// type names nested in ClubScreen. The getters do not check the controller for null.
#define CLUB_SCREEN_REFERENCE(type, name) \
    auto ClubScreen::get_##name()->type { return get_Controller()->name; }
    CLUB_SCREEN_REFERENCES(CLUB_SCREEN_REFERENCE)
#undef CLUB_SCREEN_REFERENCE

    // [SECTION] Life cycle
    void ClubScreen::Start()
    {
        // The handlers below capture this reference and are stored on the screen itself, so the
        // two hold each other until OnDestroy clears the fields.
        Ref<ClubScreen> self(this);
        Ref<ClubService> service = ClubService::get_Instance();
        ClubListModel::currentView = self;
        // The specific handler runs before RefreshItems, so the items are redrawn from the state
        // it leaves behind. The delegate is kept in a field because OnDestroy needs the same one
        // to unsubscribe.
        messageHandler = ClubService::MessageHandler::Create([self](Ref<MsgHead> header, Ref<System::Object> body) {
            self->OnClubMessage(header, body);
            self->RefreshItems();
        });
        service->add_messageReceived(messageHandler);
        selectionHandler = System::Action<>::Create([self] {
            self->OnSelectionChanged();
            self->RefreshItems();
        });
        // Combine returns a new delegate and does not alter the old one, so the result must be
        // assigned back. Other subscribers stay attached.
        service->clubModel->changed = Cast<System::Action<>>(System::Delegate::Combine(service->clubModel->changed, selectionHandler));
        Ref<ClubController> c = get_Controller();
        for (const Ref<ListView>& list : { c->clubListView, c->tableListView, c->clubTablesView, c->gamePickerView, c->memberListView, c->applyListView,
                                           c->messageListView, c->slotListView })
        {
            // A list that is not set in the controller is skipped. DisplayItem is added to the
            // binder, so binders already present still run.
            if (MorvaEngine::Object::op_Implicit(list))
                list->itemBinder = Cast<ItemBinder>(System::Delegate::Combine(list->itemBinder, ItemBinder::Bind<&ClubScreen::DisplayItem>(self)));
        }
        // The coroutines start last, once the message and selection handlers and the list binders
        // are in place.
        StartCoroutine(WaitForClubData());
        StartCoroutine(service->PollClubState());
        StartCoroutine(PumpActions());
    }

    // Undoes the subscriptions made in Start. Without this the service and its model would go on
    // calling into a destroyed screen.
    void ClubScreen::OnDestroy()
    {
        ClubListModel::ClearStatics();
        Ref<ClubService> service = ClubService::get_Instance();
        service->remove_messageReceived(messageHandler);
        service->clubModel->changed = Cast<System::Action<>>(System::Delegate::Remove(service->clubModel->changed, selectionHandler));
        messageHandler = nullptr;
        selectionHandler = nullptr;
    }

    void ClubScreen::RefreshItems()
    {
        Ref<ClubController> c = get_Controller();
        // Messages and selection changes can trigger a refresh, so a controller that is absent
        // ends the call quietly.
        if (!MorvaEngine::Object::op_Implicit(c))
            return;
        // The argument true includes inactive items, so hidden pages are up to date when they are
        // shown.
        Ref<Array<Ref<UiItem>>> items = c->GetComponentsInChildren<UiItem>(true);
        for (int32_t i = 0; i < items->get_Length(); ++i)
            DisplayItem(items->at(i));
    }

    // Waits until both the club list and the counts exist, then opens the home page. An empty club
    // list is enough; only null keeps it waiting.
    ClubScreen::Routine ClubScreen::WaitForClubData()
    {
        GameObjectRef indicator = get_waitIndicator();
        // The indicator is also the loop condition, so it must be active before the first test. If
        // other code hides it, the wait ends without this routine opening the home page.
        indicator->SetActive(true);
        while (indicator->get_activeSelf())
        {
            co_yield New<MorvaEngine::WaitForSeconds>(club::kDataWaitSeconds);
            Ref<ClubListModel> model = ClubService::get_Instance()->clubModel;
            if (model->clubs.Get() != nullptr && model->counts.Get() != nullptr)
            {
                // Hiding the indicator makes this the last pass, so the home page is opened once
                // by this routine.
                indicator->SetActive(false);
                ShowClubHome();
                RefreshItems();
            }
        }
    }

    // Runs at most one queued action per wait, so three queued actions need three ticks. An
    // endless loop is fine here because each pass yields first.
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
            // A null entry is dropped but still uses up its tick.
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
    // Both handlers are runtime delegates made again in Start, so they are not serialized.
    QUORAX_FIELD(messageHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(selectionHandler, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Controller);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(ClickHookA);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(DisplayItem);
    QUORAX_METHOD(RefreshItems);
    QUORAX_METHOD(OnClubMessage);
    QUORAX_METHOD(OnSelectionChanged);
    QUORAX_METHOD(ShowClubHome);
    QUORAX_METHOD(ReturnToClubList);
    QUORAX_METHOD(OnNumberedClick);
    QUORAX_METHOD(OnDialogResult);
    QUORAX_METHOD(OnItemValueChanged);
    QUORAX_METHOD(EnqueueAction);
}
