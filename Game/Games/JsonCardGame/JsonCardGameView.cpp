/*
 * Shows the JSON card table and turns clicks into commands for the server. Awake creates the game
 * object and subscribes to its states, Start builds the card slots and the seat group before it
 * starts the table, and OnStateChanged then redraws labels, turn buttons, shown cards and the own
 * hand. Update runs beside this: it refreshes the seats every frame and handles card selection
 * with the mouse. Seats come in two numberings, the server's and the view's, and ServerSeat
 * converts from view to server. A selection is a slot, not a card, so the slot order must stay
 * equal to the hand order.
 */
#include "Game/Games/JsonCardGame/JsonCardGameView.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/JsonCardGame/JsonCardGame.h"
#include "Game/Games/JsonCardGame/JsonCardGameController.h"
#include "Game/Games/JsonCardGame/JsonCardGameTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::jsoncard
{
    using MorvaEngine::Debug;
    using MorvaEngine::GameObject;
    using MorvaEngine::Vector3;
    using System::String;

    namespace
    {
        Ref<String> JsonViewText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        constexpr int32_t kJsonViewReleaseButton = 0;

        void JsonViewShow(const Ref<MorvaEngine::Component>& component, bool shown)
        {
            // References the scene leaves unset are skipped, so callers can pass controller fields
            // without testing them.
            if (MorvaEngine::Object::op_Implicit(component))
                component->get_gameObject()->SetActive(shown);
        }
        void JsonViewShow(const Ref<GameObject>& object, bool shown)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(shown);
        }
        // The array is exactly as long as the list and keeps its order, since both go into the
        // JSON text: { 1, 7 } is sent as [1,7].
        Ref<Array<int32_t>> JsonCommand(std::initializer_list<int32_t> numbers)
        {
            Ref<Array<int32_t>> command = Array<int32_t>::New((int32_t)numbers.size());
            int32_t i = 0;
            for (int32_t n : numbers)
                command->at(i++) = n;
            return command;
        }
    }

    Ref<JsonCardGameController> JsonCardGameView::get_Controller()
    {
        // The cast is done once and kept. While it gives null, the next call tries again.
        if (cachedController.Get() == nullptr)
            cachedController = As<JsonCardGameController>(view);
        return cachedController;
    }

    // [SECTION] Life
    void JsonCardGameView::Awake()
    {
        Debug::Log(JsonViewText(texts::kAwakeLog));
        // The game must be registered first, because the subscription below reaches it through
        // get_Current.
        JsonCardGame::Register(New<JsonCardGame>());
        // Kept in a field so that OnDestroy removes the same handler it added here.
        stateHandler = StateHandler::Bind<&JsonCardGameView::OnStateChanged>(Ref<JsonCardGameView>(this));
        JsonCardGame::get_Current()->add_stateChanged(stateHandler);
    }

    void JsonCardGameView::Start()
    {
        // Slots and seat group come before StartTable, so a state that arrives once the table runs
        // finds them ready.
        CreateCardSlots();
        LoadSeatGroup(kSeatCount);
        Debug::Log(JsonViewText(texts::kStartLog));
        Ref<JsonCardGameController> c = get_Controller();
        // Turn buttons and done marker stay hidden until a state calls for them.
        JsonViewShow(c->turnButton1, false);
        JsonViewShow(c->turnButton2, false);
        JsonViewShow(c->doneMarker, false);
        Ref<JsonCardGame> game = JsonCardGame::get_Current();
        game->Bind();
        game->StartTable();
        // Without a hub the table still runs, but item clicks do not reach OnHubClick.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&JsonCardGameView::OnHubClick>(Ref<JsonCardGameView>(this)));
    }

    void JsonCardGameView::Update()
    {
        RefreshSeats();
        Ref<JsonCardGameController> c = get_Controller();
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        const int32_t myState = me.Get() != nullptr ? me->State : 0;
        Ref<SessionController> session = SessionController::Instance;
        // The waiting state is shown by a different object depending on whether the session is
        // seated; the idle object is driven only while it is not.
        if (session.Get() != nullptr && session->get_IsSeated())
            JsonViewShow(c->seatedObject, myState == kWaitingState);
        else
        {
            JsonViewShow(c->idleObject, myState == kIdleState);
            JsonViewShow(c->waitObject, myState == kWaitingState);
        }
        // A press over the UI is ignored, so clicking a button does not also toggle a card behind
        // it.
        if (MorvaEngine::Input::GetMouseButtonDown(kJsonViewReleaseButton) && !PanelRegistry::IsPointerOverUi())
            if (Ref<CardMesh> slot = SlotUnderPointer(); MorvaEngine::Object::op_Implicit(slot))
                CardSelection::ToggleSelected(slot);
        // The press changes the selection and the release redraws the hand, because a card's
        // raised position is worked out in ShowHand.
        releasePending = MorvaEngine::Input::GetMouseButtonUp(kJsonViewReleaseButton);
        if (releasePending)
        {
            Ref<JsonCardGame> game = JsonCardGame::get_Current();
            // Before the first readable state the slots are left alone. A finished game passes an
            // empty hand, which hides them all.
            if (game.Get() != nullptr && game->state.Get() != nullptr)
                ShowHand(game->state->phase == JsonCardState::kFinishedPhase ? Cards() : MyHand());
            releasePending = false;
        }
    }

    void JsonCardGameView::OnDestroy()
    {
        // The current hub is looked up instead of calling GetOrInstall, so that tearing down the
        // view does not install a new one.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&JsonCardGameView::OnHubClick>(Ref<JsonCardGameView>(this)));
        if (Ref<JsonCardGame> game = JsonCardGame::get_Current(); game.Get() != nullptr && stateHandler.Get() != nullptr)
            game->remove_stateChanged(stateHandler);
        // Comes last, after the steps above that still look up the current game.
        GameBase::ReleaseTable();
    }

    void JsonCardGameView::OnOpen() { Debug::Log(JsonViewText(texts::kItemLog)); }

    // [SECTION] Seats
    int32_t JsonCardGameView::MySeat()
    {
        // Without a player the seat counts as 0, so view positions and server seats are then the
        // same.
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        return me.Get() != nullptr ? me->Place : 0;
    }

    // Turns a view position, counted from the own seat, into a server seat. With own seat 2 and 4
    // seats, position 0 gives 2 and position 3 gives 5 % 4 = 1.
    int32_t JsonCardGameView::ServerSeat(int32_t position)
    {
        // The fallback keeps the divisor from being zero when the seat group is missing or empty.
        const int32_t count = seatGroup.Get() != nullptr && seatGroup->get_Count() > 0 ? seatGroup->get_Count() : kSeatCount;
        const int32_t seat = (position + MySeat()) % count;
        // In C++ the remainder keeps the sign of the left operand: own seat -1 at position 0 gives
        // -1, which becomes 3 with 4 seats.
        return seat < 0 ? seat + count : seat;
    }

    Ref<JsonSeatState> JsonCardGameView::MyEntry(const Ref<JsonCardState>& state)
    {
        return state.Get() != nullptr ? state->SeatAt(MySeat()) : Ref<JsonSeatState>();
    }

    JsonCardGameView::Cards JsonCardGameView::MyHand()
    {
        Ref<JsonCardGame> game = JsonCardGame::get_Current();
        Ref<JsonSeatState> entry = MyEntry(game.Get() != nullptr ? game->state : nullptr);
        // This is the state's own array, not a copy, so callers must only read it. An empty seat
        // gives a null array, which ShowHand treats as no cards.
        return entry.Get() != nullptr ? entry->hand : Cards();
    }

    void JsonCardGameView::RefreshSeats()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        // Both can be missing for a while or for good: the group when its prefab did not load, the
        // player when the request API has none.
        if (seatGroup.Get() == nullptr || me.Get() == nullptr)
            return;
        Ref<JsonCardGameController> c = get_Controller();
        for (int32_t i = 0; i < seatGroup->get_Count(); ++i)
        {
            seatGroup->ShowPlayer(me->Place, i);
            // A label or marker needs both the own player in the playing state and somebody at
            // that position, so they all hide when the own player is not playing.
            const bool shown = me->State == kPlayingState && api->GetPlayerAtView(i, kSeatCount, true).Get() != nullptr;
            if (c->seatLabels.Get() != nullptr && i < c->seatLabels->get_Length())
                JsonViewShow(Ref<MorvaEngine::Component>(c->seatLabels->at(i)), shown);
            if (c->seatMarkers.Get() != nullptr && i < c->seatMarkers->get_Length())
                JsonViewShow(c->seatMarkers->at(i), shown);
        }
    }

    void JsonCardGameView::LoadSeatGroup(int32_t seatCount)
    {
        // A seat count of 4 gives the name pnl_json_seats4p.
        Ref<String> name = String::Concat(JsonViewText(texts::kSeatGroupPrefix), System::ToString(seatCount), JsonViewText(texts::kSeatGroupSuffix));
        Ref<GameObject> prefab = As<GameObject>(AssetLoader::Load(name, nullptr, kPrefabKind, false));
        // seatGroup stays null here, so RefreshSeats does nothing and ServerSeat falls back to
        // kSeatCount.
        if (prefab.Get() == nullptr)
            return Debug::LogError(String::Concat(JsonViewText(texts::kNoSeatGroupLog), name));
        Ref<GameObject> group = As<GameObject>(MorvaEngine::Object::Instantiate(prefab));
        Ref<MorvaEngine::Transform> transform = group->get_transform();
        // The parent is set before position and scale, because those local values are relative to
        // it.
        transform->SetParent(get_Controller()->seatParent);
        transform->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        Ref<Array<Ref<SeatView>>> views = group->GetComponentsInChildren<SeatView>(true);
        if (views.Get() == nullptr || views->get_Length() == 0)
        {
            seatGroup = nullptr;
            return Debug::LogError(JsonViewText(texts::kNoSeatViewsLog));
        }
        // Set only once there is at least one view, so a group that exists has seats to count.
        seatGroup = New<SeatViewGroup>();
        seatGroup->Views = views;
    }

    // [SECTION] Hand
    void JsonCardGameView::CreateCardSlots()
    {
        Ref<JsonCardGameController> c = get_Controller();
        cardSlots = New<CardSlots>();
        // The slots are created once and reused for every hand; ShowHand only switches them on and
        // off, moves them and changes their card.
        for (int32_t i = 0; i < kSlotCount; ++i)
        {
            Ref<GameObject> slot = As<GameObject>(MorvaEngine::Object::Instantiate(c->slotTemplate));
            slot->get_transform()->SetParent(c->slotParent, false);
            slot->SetActive(true);
            // The list order is the hand order: slot i shows card i, and PlaySelected relies on
            // this to find the card to send.
            cardSlots->Add(slot->GetComponent<CardMesh>());
        }
    }

    Ref<CardMesh> JsonCardGameView::SlotUnderPointer()
    {
        if (cardSlots.Get() == nullptr)
            return nullptr;
        Ref<MorvaEngine::Camera> camera = MorvaEngine::Camera::get_main();
        // If there is no main camera, one among this view's own children is used; without either,
        // nothing can be picked.
        if (!MorvaEngine::Object::op_Implicit(camera))
            camera = get_gameObject()->GetComponentInChildren<MorvaEngine::Camera>();
        if (!MorvaEngine::Object::op_Implicit(camera))
            return nullptr;
        const MorvaEngine::Ray ray = camera->ScreenPointToRay(MorvaEngine::Input::get_mousePosition());
        MorvaEngine::RaycastHit hit {};
        if (!MorvaEngine::Physics::Raycast(ray, hit))
            return nullptr;
        Ref<CardMesh> card = hit.get_collider()->get_gameObject()->GetComponent<CardMesh>();
        // The hit object must be one of the hand's slots, since the cards shown for the seats
        // carry a CardMesh too.
        for (int32_t i = 0; i < cardSlots->get_Count(); ++i)
            if (MorvaEngine::Object::op_Equality(Ref<MorvaEngine::Object>(cardSlots->get_Item(i)), Ref<MorvaEngine::Object>(card)))
                return card;
        return nullptr;  // a card of the table, not of the hand
    }

    // Divides the distance into n steps and places card i after i of them. From 0 to 10 with n = 5
    // the cards stand at 0, 2, 4, 6 and 8, so the last one stays a step before the end. The test
    // for n below 1 avoids a division by zero.
    float JsonCardGameView::SpreadX(float from, float to, int32_t i, int32_t n)
    {
        if (n < 1)
            return from;
        return from + (to - from) / (float)n * (float)i;
    }

    void JsonCardGameView::ShowHand(Cards hand)
    {
        if (cardSlots.Get() == nullptr)
            return;
        Ref<JsonCardGameController> c = get_Controller();
        const Vector3 start = c->handStart;
        const int32_t given = hand.Get() != nullptr ? hand->get_Length() : 0;
        // Cards beyond the number of slots are not shown, and the index into hand stays inside the
        // array.
        const int32_t n = given < kSlotCount ? given : kSlotCount;
        for (int32_t i = 0; i < cardSlots->get_Count(); ++i)
        {
            Ref<CardMesh> slot = cardSlots->get_Item(i);
            if (!MorvaEngine::Object::op_Implicit(slot))
                continue;
            bool shown = i < n;
            // shown is tested first, so a null or short hand is not indexed. A card outside 0 to
            // kLastCard is logged and its slot hidden; the others keep their places, which leaves
            // a gap and keeps slot and hand indexes equal.
            if (shown && (hand->at(i) < 0 || hand->at(i) > kLastCard))
            {
                Debug::LogError(String::Concat(JsonViewText(texts::kBadCardLog), System::ToString(hand->at(i))));
                shown = false;
            }
            slot->get_gameObject()->SetActive(shown);
            if (!shown)
                continue;
            // A small hand uses a fixed spacing from handStart; from kSpreadFrom cards on, the
            // hand is fitted between handStart and handEnd.
            const float x = n < kSpreadFrom ? start.x + (float)i * kCardSpacing : SpreadX(start.x, c->handEnd.x, i, n);
            const bool selected = MorvaEngine::Object::op_Equality(CardSelection::Selected, Ref<MorvaEngine::Object>(slot));
            // Each card lies one depth step from the one before, so overlapping cards do not share
            // a depth. The selected card is raised as well.
            slot->get_transform()->set_localPosition(Vector3(x, start.y + (selected ? kSelectedRise : 0.0f), start.z - kDepthStep * (float)i));
            slot->SetCard(hand->at(i));
        }
    }

    // [SECTION] A received state
    void JsonCardGameView::OnStateChanged(Ref<JsonCardState> state)
    {
        // After an unreadable text the table keeps showing what it showed before.
        if (state.Get() == nullptr)
            return;
        Debug::Log(JsonViewText(texts::kStateShownLog));
        Ref<JsonCardGameController> c = get_Controller();
        Ref<RequestApi> api = RequestApi::get_Instance();
        const int32_t mySeat = MySeat();
        Ref<JsonSeatState> mine = MyEntry(state);
        // Labels are in view order, so the seat is converted first. An empty seat keeps the
        // label's old text; RefreshSeats decides whether the label is visible.
        for (int32_t i = 0; c->seatLabels.Get() != nullptr && i < c->seatLabels->get_Length(); ++i)
            if (Ref<JsonSeatState> entry = state->SeatAt(ServerSeat(i)); entry.Get() != nullptr && MorvaEngine::Object::op_Implicit(c->seatLabels->at(i)))
                c->seatLabels->at(i)->SetText(System::ToString(entry->seatValue));
        if (state->phase != JsonCardState::kPlayPhase)
        {
            JsonViewShow(c->turnButton1, false);
            JsonViewShow(c->turnButton2, false);
            api->MarkPlayerAtSeat(kNoSeat);
        }
        else
        {
            // A turn or last seat that is no seat marks nobody.
            const bool validTurn = ValidSeat(state->turnSeat);
            api->MarkPlayerAtSeat(validTurn ? state->turnSeat : kNoSeat);
            // The countdown is addressed by view position, which depends on the own seat. Without
            // an own player mySeat is only the default 0, so the step is skipped.
            if (validTurn && api->get_MyPlayer().Get() != nullptr)
                api->SetPlayerValueAtView(SeatViewGroup::ToViewIndex(state->turnSeat, 0, mySeat, kSeatCount), kTurnCountdown, kSeatCount);
            // Must happen before ShowHand below reads the selection: it names a slot, and after
            // the own seat's move that slot may hold another card.
            if (ValidSeat(state->lastSeat) && state->lastSeat == mySeat)
                CardSelection::Selected = nullptr;
            // The buttons need an entry for the own seat that is not done, so a player without a
            // seat entry does not get them.
            const bool myTurn = validTurn && state->turnSeat == mySeat && mine.Get() != nullptr && !mine->done;
            JsonViewShow(c->turnButton1, myTurn);
            JsonViewShow(c->turnButton2, myTurn);
        }
        for (int32_t i = 0; c->shownCards.Get() != nullptr && i < c->shownCards->get_Length(); ++i)
        {
            Ref<CardMesh> card = c->shownCards->at(i);
            if (!MorvaEngine::Object::op_Implicit(card))
                continue;
            Ref<JsonSeatState> entry = state->SeatAt(ServerSeat(i));
            // An empty seat counts as no card. kNoCard and lower values hide the card silently,
            // while a value above kLastCard hides it and is logged.
            const int32_t shownCard = entry.Get() != nullptr ? entry->shownCard : kNoCard;
            if (shownCard > kLastCard)
                Debug::LogError(String::Concat(JsonViewText(texts::kBadCardLog), System::ToString(shownCard)));
            const bool shown = shownCard > kNoCard && shownCard <= kLastCard;
            card->get_gameObject()->SetActive(shown);
            if (shown)
                card->SetCard(shownCard);
        }
        const bool finished = state->phase == JsonCardState::kFinishedPhase;
        // MyHand reads the current game's state, not the parameter. Both are the same here,
        // because OnTableMessage stores the state before it calls the handlers.
        ShowHand(finished ? Cards() : MyHand());
        JsonViewShow(c->doneMarker, !finished && mine.Get() != nullptr && mine->done);
    }

    // [SECTION] Clicks and commands
    void JsonCardGameView::OnHubClick(Ref<UiItem> item, StringRef)
    {
        // The hub can report items from elsewhere in the scene, so only those under this view's
        // transform are passed on.
        if (MorvaEngine::Object::op_Implicit(item) && item->get_transform()->IsChildOf(get_transform()))
            OnClick(item, nullptr);
    }

    void JsonCardGameView::OnClick(Ref<UiItem> item, StringRef)
    {
        Debug::Log(String::Concat(JsonViewText(texts::kClickLog), item.Get() != nullptr ? item->get_name() : String::Empty()));
        Ref<JsonCardGameController> c = get_Controller();
        // The settings menu sees the click first; when it returns true the click is used up and no
        // table action runs.
        if (MorvaEngine::Object::op_Implicit(c->settingsMenu) && c->settingsMenu->OnClick(item, nullptr))
            return;
        Ref<Array<StringRef>> parts = item->get_NameParts();
        if (parts->get_Length() == 0)
            return;
        // The first name part selects the action, and a name that matches none of those below does
        // nothing.
        StringRef action = parts->at(0);
        if (String::op_Equality(action, JsonViewText(texts::kBaseAction)))
        {
            if (Ref<JsonCardGame> game = JsonCardGame::get_Current(); game.Get() != nullptr)
                game->OnActionButton();
        }
        else if (String::op_Equality(action, JsonViewText(texts::kQuickJoinAction)))
            RequestApi::get_Instance()->QuickJoin();
        else if (String::op_Equality(action, JsonViewText(texts::kPlayAction)))
            PlaySelected();
        else if (String::op_Equality(action, JsonViewText(texts::kPassAction)))
            SendCommand(JsonCommand({ kPlayCommand, kNoCard }));
        else if (String::op_Equality(action, JsonViewText(texts::kCommand2Action)))
            SendCommand(JsonCommand({ kCommand2 }));
    }

    // Finds the selected slot's index and sends the card at that index of the own hand. With hand
    // [5,9,12] and the third slot selected, the command is [1,12].
    void JsonCardGameView::PlaySelected()
    {
        Ref<JsonCardGame> game = JsonCardGame::get_Current();
        Ref<JsonSeatState> mine = MyEntry(game.Get() != nullptr ? game->state : nullptr);
        // Without a selection, an own seat entry or any slots there is nothing to send.
        if (!MorvaEngine::Object::op_Implicit(CardSelection::Selected) || mine.Get() == nullptr || cardSlots.Get() == nullptr)
            return;
        for (int32_t i = 0; i < cardSlots->get_Count(); ++i)
        {
            if (!MorvaEngine::Object::op_Equality(CardSelection::Selected, Ref<MorvaEngine::Object>(cardSlots->get_Item(i))))
                continue;
            // The hand may have become shorter since the card was selected; a slot past its end
            // sends nothing.
            if (mine->hand.Get() != nullptr && i < mine->hand->get_Length())
                SendCommand(JsonCommand({ kPlayCommand, mine->hand->at(i) }));
            return;
        }
    }

    void JsonCardGameView::SendCommand(Ref<Array<int32_t>> command)
    {
        // Without a current game the command is dropped.
        if (JsonCardGame::get_Current().Get() != nullptr)
            GameBase::SendText(PackUtil::ToJson(command));
    }

    // Serves items whose name starts with the card_count key followed by a view position, and
    // shows how many cards that seat holds.
    void JsonCardGameView::ShowSeatCardCount(Ref<UiItem> item)
    {
        Ref<Array<StringRef>> parts = item->get_NameParts();
        if (parts->get_Length() == 0 || !String::op_Equality(parts->at(0), JsonViewText(texts::kCountKey)))
            return;
        // One name part only is a scene fault: the index error is raised as it stands.
        const int32_t position = GameUtil::ParseIntOr(parts->at(1), -1);
        // A second part that is not a number has become -1, and the position must pass ValidSeat
        // before it is converted to a server seat.
        Ref<JsonCardGame> game = JsonCardGame::get_Current();
        if (game.Get() == nullptr || game->state.Get() == nullptr || !ValidSeat(position))
            return;
        Ref<JsonSeatState> entry = game->state->SeatAt(ServerSeat(position));
        if (entry.Get() == nullptr)
            return;
        // A seat without a hand list counts as 0, so the item shows x0; seven cards show x7.
        const int32_t count = entry->hand.Get() != nullptr ? entry->hand->get_Length() : 0;
        GameUi::SetItemVisual(item, nullptr, String::Concat(JsonViewText(texts::kCountPrefix), System::ToString(count)), false, nullptr, kVisualKind);
    }
}

// Members reached by name at run time must be listed here, so a renamed method or field has to
// change in both places.
QUORAX_REGISTER(game::jsoncard::JsonCardGameView, game::kGameImage)
{
    QUORAX_FIELD(cachedController);
    QUORAX_FIELD(seatGroup);
    QUORAX_FIELD(cardSlots);
    QUORAX_FIELD(spareIndex);
    QUORAX_FIELD(releasePending);
    QUORAX_FIELD(stateHandler, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Controller);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(ShowSeatCardCount);
    QUORAX_METHOD(OnItem);
    QUORAX_METHOD(OnOpen);
    QUORAX_METHOD(OnStateChanged);
    QUORAX_METHOD(ShowHand);
    QUORAX_METHOD(RefreshSeats);
    QUORAX_METHOD(LoadSeatGroup);
    QUORAX_METHOD(CreateCardSlots);
    QUORAX_METHOD(SendCommand);
    QUORAX_METHOD(SpreadX);
}
