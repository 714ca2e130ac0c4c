/*
 * Connects a card table's scene to the router that delivers its messages, then chooses the rules,
 * numbers the seats and builds the rows of card objects. BindRouter must come first, as Begin ends
 * by binding the table to the current router; Begin itself needs the room options applied before
 * seats are assigned, because the options set the player count. After that the rules object is the
 * shared source of truth: seat panels and hand rows look up players through it, while the card
 * views only mirror its lists. OnDestroy undoes the hub and router bindings so neither keeps
 * calling into the view.
 */
#include "Game/Games/Landlord/WildCardTableView.h"

#include "Game/Common/CardAction.h"
#include "Game/Common/CardView.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Games/Landlord/TableMessage.h"
#include "Game/Games/Landlord/WildCardController.h"
#include "Game/Games/Landlord/WildCardRouter.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Games/Landlord/WildLandlordRules.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/SeatPanel.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/EffectSequencer.h"
#include "Game/UI/TablePanel.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::landlord
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Vector3;
    using System::String;

    namespace
    {
        // Builds a new managed string from a C literal on each call, for the engine-side calls
        // that take a String reference.
        Ref<String> TableViewText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // Whether character index of the option text is '1' (a text too short has it unset).
        bool OptionSet(const Ref<String>& options, int32_t index)
        {
            // The order of the tests matters: null first, then length, and only then the
            // character, since reading a character past the end of a string throws. With "0010"
            // index 2 is set and index 4 is simply unset.
            return options.Get() != nullptr && options->get_Length() > index && options->get_Chars(index) == u'1';
        }
    }

    // The start values all mean "nothing yet": turnCode and playResult hold kNoTurn, lastSeat is
    // -1, and spinClock sits at its idle limit so that StepWildSpin returns at once until the
    // clock is put back to 0. The rules stay null until ApplyRoomOptions runs, which is why many
    // methods here test for them.
    WildCardTableView::WildCardTableView()
        : handCards(New<CardObjects>()), bottomCards(New<CardObjects>()), turnCode(kNoTurn), playResult(kNoTurn), mySeat(0), lastSeat(-1),
          playerCount(LandlordRules::kSeats), cardSpacing(kThreeSpacing), spinClock(kSpinIdle)
    {
    }

    // [SECTION] Set-up
    Ref<WildCardController> WildCardTableView::get_Table()
    {
        // The cast from the view is cached after the first success. If the view is not a
        // WildCardController the cached value stays null and the cast is tried again on the next
        // call, so a controller that turns up later is still found.
        if (MorvaEngine::Object::op_Implicit(controllerRefs))
            return controllerRefs;
        controllerRefs = As<WildCardController>(view);
        return controllerRefs;
    }

    // These three getters read straight through get_Table, so they need the controller to be
    // present already.
    Ref<MorvaEngine::Component> WildCardTableView::get_Sequencer() { return get_Table()->sequencer; }
    Ref<GameObject> WildCardTableView::get_PopupObject() { return get_Table()->popupObject; }
    Ref<MorvaEngine::Component> WildCardTableView::get_PopupPanel() { return get_Table()->popupPanel; }

    void WildCardTableView::BindRouter()
    {
        using Handler = WildCardRouter::MessageHandler;
        Ref<WildCardTableView> self(this);
        Ref<WildCardRouter> router = New<WildCardRouter>();
        // The router is made current before it starts, because SendAction, Begin and UnbindRouter
        // all reach it through the current slot and not through a field of the view.
        GameBase::SetCurrent(router);
        router->onAnyMessage = Handler::Bind<&WildCardTableView::OnTableMessage>(self);
        router->onEvent = System::Action<Ref<System::Object>, int32_t>::Bind<&WildCardTableView::OnPhrase>(self);
        router->onDeal = Handler::Bind<&WildCardTableView::OnDeal>(self);
        router->onBid = Handler::Bind<&WildCardTableView::OnBid>(self);
        router->onRedeal = Handler::Bind<&WildCardTableView::OnRedeal>(self);
        router->onPass = Handler::Bind<&WildCardTableView::OnPass>(self);
        router->onPlay = Handler::Bind<&WildCardTableView::OnPlay>(self);
        router->onResume = Handler::Bind<&WildCardTableView::OnResume>(self);
        router->onAnswer = Handler::Bind<&WildCardTableView::OnAnswer>(self);
        // Starting comes after every delegate is set, so that no message can reach the router
        // while a handler is still empty.
        router->StartGame();
    }

    void WildCardTableView::Begin()
    {
        Ref<WildCardController> table = get_Table();
        if (table.Get() == nullptr)
            return;
        // The room screen learns whether this is a room's table (seated: its room view over the
        // table) before the room's options are read; at any other table it closes. A controller
        // without its screen (no Root: not made from the room screen's prefab) has no view to show.
        if (Ref<SessionController> session = SessionController::Instance;
            MorvaEngine::Object::op_Implicit(session) && MorvaEngine::Object::op_Implicit(session->Root))
            session->PrepareForTable();
        Ref<EffectSequencer> sequencer = table->sequencer;
        if (MorvaEngine::Object::op_Implicit(sequencer))
        {
            // The sequencer calls back with a clip hash and a frame. The play clip is registered
            // as frames 0 to 30 with a single event at frame 18, so OnSequenceEvent hears of that
            // moment and not of every frame.
            sequencer->OnStatePoint = AnimPointCallback::Bind<&WildCardTableView::OnSequenceEvent>(Ref<WildCardTableView>(this));
            Ref<Array<int32_t>> events = Array<int32_t>::New(1);
            events->at(0) = kPlayEventFrame;
            sequencer->Register(TableViewText(texts::kPlayAnimation), 0, kPlayLastFrame, events);
        }
        // Must precede AssignSeats: it sets playerCount, which decides how many seats are numbered
        // and whether the four-seat swap applies.
        ApplyRoomOptions();
        AssignSeats(playerCount, table->seatPanels, table->seatAreas);
        // The restart button stays visible only while the own record is in the waiting state; in
        // another state, as when coming back to a running round, it is hidden.
        if (RequestApi::get_Instance()->get_MyPlayer()->State != kWaitingState)
            ShowEntry(kRestartEntry, false);
        if (MorvaEngine::Object::op_Implicit(table->tablePanel))
            table->tablePanel->exitAction = System::Action<>::Bind<&WildCardTableView::OnLeave>(Ref<WildCardTableView>(this));
        // The scene's buttons have no panel whose screen is this view: their clicks come
        // through the hub.
        if (Ref<GameEventHub> hub = GameEventHub::GetOrInstall())
            hub->add_ItemClicked(GameEventHub::ClickHandler::Bind<&WildCardTableView::OnHubClick>(Ref<WildCardTableView>(this)));
        // Done last, when the rules, the bottom cards, the seat numbers and the hub handler are in
        // place.
        if (Ref<WildCardRouter> router = WildCardRouter::get_Current(); router.Get() != nullptr)
            router->BindTable();
    }

    void WildCardTableView::OnDestroy()
    {
        // A newly bound delegate removes the earlier one because delegates compare by target and
        // method, not by identity. The current hub is only looked up here, so tearing the view
        // down does not install one.
        if (Ref<GameEventHub> hub = As<GameEventHub>(UiEventHub::Current))
            hub->remove_ItemClicked(GameEventHub::ClickHandler::Bind<&WildCardTableView::OnHubClick>(Ref<WildCardTableView>(this)));
        UnbindRouter();
    }

    // Sets rules, playerCount, cardSpacing and the bottom cards together, since they have to agree
    // with each other. It is meant to run once per view: CreateBottomCards appends to bottomCards,
    // so a second run would leave two rows in the list.
    void WildCardTableView::ApplyRoomOptions()
    {
        Ref<String> options;
        Ref<SessionController> session = SessionController::Instance;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (session.Get() != nullptr && session->get_IsSeated() && room.Get() != nullptr && room->Rules.Get() != nullptr)
            options = room->Rules->OptionText;
        if (OptionSet(options, 2))
        {
            rules = New<FourPlayerLandlordRules>(false);
            playerCount = FourPlayerLandlordRules::kSeats;
            cardSpacing = kFourSpacing;
            CreateBottomCards(kBottomCards4);
            Ref<TablePanel> panel = get_Table()->tablePanel;
            if (MorvaEngine::Object::op_Implicit(panel) && MorvaEngine::Object::op_Implicit(panel->panelA))
                panel->panelA->SetActive(false);
        }
        else
        {
            playerCount = LandlordRules::kSeats;
            cardSpacing = kThreeSpacing;
            CreateBottomCards(kBottomCards3);
        }
        // This chain is tested whether or not character 2 was set, and the first match wins. With
        // "0010" nothing matches and the four-player rules chosen above stay; with "0001" the wild
        // rules are made and the combo panel builds its rows.
        if (OptionSet(options, 1))
            rules = New<LandlordRules>(false);
        else if (OptionSet(options, 3))
        {
            rules = New<WildLandlordRules>(false);
            get_Table()->comboPanel->Build();
        }
        else if (OptionSet(options, 4))
            rules = New<NoShuffleLandlordRules>(false);
        // An unseated table (empty options) still needs rules for its handlers.
        if (rules.Get() == nullptr)
            rules = New<LandlordRules>(false);
    }

    // Mirror of BindRouter. The exit action is cleared before the router is looked up, so it is
    // released even when no router is current.
    void WildCardTableView::UnbindRouter()
    {
        Ref<WildCardController> table = get_Table();
        if (table.Get() != nullptr && MorvaEngine::Object::op_Implicit(table->tablePanel))
            table->tablePanel->exitAction = nullptr;
        Ref<WildCardRouter> router = WildCardRouter::get_Current();
        if (router.Get() == nullptr)
            return;
        // The delegates hold references to the view, so they are cleared before the router stops;
        // a message handled during the stop then finds no handler of a view that is going away.
        router->onAnyMessage = nullptr;
        router->onEvent = nullptr;
        router->onDeal = nullptr;
        router->onBid = nullptr;
        router->onRedeal = nullptr;
        router->onPlay = nullptr;
        router->onPass = nullptr;
        router->onResume = nullptr;
        router->onAnswer = nullptr;
        router->StopGame();
    }

    // [SECTION] Seats
    void WildCardTableView::AssignSeats(int32_t count, Ref<Array<Ref<SeatPanel>>> panels, Ref<Array<Ref<SeatArea>>> areas)
    {
        const int32_t seat = GameBase::GetPlayerNumber(RequestApi::get_Instance()->get_MyPlayer()->UserId, 1);
        // A seat of -1 means the user was not found among the players; mySeat and the numbers on
        // the panels then keep the values they had.
        if (seat == -1)
            return;
        mySeat = seat;
        Ref<Array<int32_t>> seats = Array<int32_t>::New(count);
        int32_t running = seat;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t s = running < count ? running : 0;
            seats->at(i) = s;
            running = s + 1;
        }
        // With four players the last two entries are exchanged. For own seat 1 the count gives 1,
        // 2, 3, 0 and the swap makes it 1, 2, 0, 3, so entry 2 holds the seat just before the own
        // one and entry 3 the seat opposite.
        if (count == FourPlayerLandlordRules::kSeats)
        {
            const int32_t before = seats->at(2);
            seats->at(2) = seats->at(3);
            seats->at(3) = before;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            if (panels.Get() != nullptr && i < panels->get_Length())
                panels->at(i)->seat = seats->at(i);
            if (areas.Get() != nullptr && i < areas->get_Length())
                areas->at(i)->seat = seats->at(i);
        }
    }

    void WildCardTableView::RefreshSeatPanels()
    {
        Ref<WildCardController> table = get_Table();
        if (table.Get() == nullptr || table->seatPanels.Get() == nullptr)
            return;
        // The prompt offsets are multiples of ten, so the last digit is the seat: 1, 11, 21 and 31
        // all name seat 1. Negative codes are kept apart because -100 % 10 is 0, which would mark
        // seat 0 as the one to act.
        const int32_t actor = turnCode < 0 ? kNoTurn : turnCode % 10;
        Ref<Hands> players = rules.Get() != nullptr ? rules->Players : nullptr;
        for (int32_t i = 0; i < playerCount && i < table->seatPanels->get_Length(); ++i)
        {
            Ref<SeatPanel> panel = table->seatPanels->at(i);
            panel->Refresh(actor);
            // Without players the panel has still been refreshed; only its card count is left as
            // it was.
            if (players.Get() == nullptr || players->size == 0)
                continue;
            if (Ref<LandlordHand> player = PlayerAt(panel->seat); player.Get() != nullptr && MorvaEngine::Object::op_Implicit(panel->countLabel))
                panel->countLabel->set_text(System::ToString(player->Cards.Get() != nullptr ? player->Cards->size : 0));
        }
    }

    void WildCardTableView::ShowBubble(Ref<String> text, int32_t seat)
    {
        Ref<WildCardController> table = get_Table();
        if (table.Get() == nullptr || table->seatPanels.Get() == nullptr)
            return;
        // Searches by seat number, since a panel's index is its place on the screen as seen from
        // the own seat. A seat that no panel holds shows nothing.
        for (int32_t i = 0; i < table->seatPanels->get_Length(); ++i)
            if (table->seatPanels->at(i)->seat == seat)
                return table->seatPanels->at(i)->ShowBubble(text);
    }

    void WildCardTableView::PlayEffect(Ref<String> clip) { GameSound::get_Instance()->Play(clip, GameSound::kEffectsChannel, 1.0f); }

    // Static, so it depends only on the current router: with none the action is dropped without a
    // message. The cards may come from the caller as any array; they are put in the action as
    // given.
    void WildCardTableView::SendAction(int32_t seat, int32_t code, Ref<Array<Ref<Card>>> cards, int32_t value)
    {
        if (WildCardRouter::get_Current().Get() == nullptr)
            return;
        Ref<CardAction> action = New<CardAction>();
        action->seat = seat;
        action->code = code;
        action->cards = cards;
        action->value = value;
        GameBase::SendText(PackUtil::ToJson(action));
    }

    // Compares the Seat of each hand and does not use the seat as a list index, so the order of
    // the list does not matter here. Missing rules, a missing list or an entry of another type all
    // lead to null, which callers must test for.
    Ref<LandlordHand> WildCardTableView::PlayerAt(int32_t seat)
    {
        Ref<Hands> players = rules.Get() != nullptr ? rules->Players : nullptr;
        for (int32_t i = 0; players.Get() != nullptr && i < players->size; ++i)
        {
            Ref<LandlordHand> player = As<LandlordHand>(players->get_Item(i));
            if (player.Get() != nullptr && player->Seat == seat)
                return player;
        }
        return Ref<LandlordHand>();
    }

    bool WildCardTableView::HasWild() { return rules.Get() != nullptr && rules->wildWeight != kNoWildWeight; }

    // A controller with fewer buttons than the entry asks for is accepted and the call does
    // nothing.
    void WildCardTableView::ShowEntry(int32_t entry, bool shown)
    {
        Ref<WildCardController> table = get_Table();
        if (table.Get() != nullptr && table->actionButtons.Get() != nullptr && entry < table->actionButtons->get_Length())
            table->actionButtons->at(entry)->SetActive(shown);
    }

    // [SECTION] Card rows
    void WildCardTableView::CreateCard(Ref<GameObject> parent, Ref<CardObjects> cards, int32_t index, Ref<Card> card, bool active, float x0, float y,
                                       float step, float scaleX, float scaleY)
    {
        Ref<GameObject> clone = As<GameObject>(
            MorvaEngine::Object::Instantiate(get_Table()->cardPrefab, get_transform()->get_position(), MorvaEngine::Quaternion::get_identity()));
        Ref<MorvaEngine::Transform> transform = clone->get_transform();
        // The parent is set before position and scale because both are local values and are to be
        // read relative to that parent.
        transform->set_parent(parent->get_transform());
        // Each card gets a depth 0.01 below the one before, so overlapping cards do not share a
        // plane and stack in row order.
        transform->set_localPosition(Vector3(x0 + (float)index * step, y, kRowDepth - kDepthStep * (float)index));
        transform->set_localScale(Vector3(scaleX, scaleY, 1.0f));
        Ref<CardView> view = clone->GetComponent<CardView>();
        cards->Add(view);
        // The card data must be in place before Refresh, which draws from it.
        view->info = card;
        view->Refresh();
        clone->SetActive(active);
    }

    void WildCardTableView::CreateHand(Ref<CardObjects> hand, Ref<Hands> players, int32_t seat)
    {
        (void)players;
        // The hand comes from the rules and not from the players argument, so the rules must
        // already hold the new list when this is called. Cards are appended inactive and stay
        // hidden until something activates them.
        Ref<LandlordHand> player = PlayerAt(seat);
        if (player.Get() == nullptr || player->Cards.Get() == nullptr)
            return;
        // The fixed start fits a dealt hand of 17 at spacing 6: from -48 the last card lands at
        // -48 + 16 * 6 = 48, the same row LayoutRow would centre.
        const float x0 = playerCount == FourPlayerLandlordRules::kSeats ? kHandX4 : kHandX3;
        for (int32_t i = 0; i < player->Cards->size; ++i)
            CreateCard(get_Table()->cardRoot, hand, i, ItemAt(player->Cards, i), false, x0, kRowY, cardSpacing, kHandScaleX, kHandScaleY);
    }

    // Adds as many views as there are bottom cards, then rewrites the data of the whole row from
    // the player's list. The rules must therefore have merged the bottom cards into that hand
    // beforehand; the new views are only extra slots and do not keep the card they were made with.
    void WildCardTableView::TakeBottomCards(Ref<CardObjects> hand, Ref<Hands> players, Ref<CardList> bottom, int32_t seat)
    {
        (void)players;
        for (int32_t i = 0; bottom.Get() != nullptr && i < bottom->size; ++i)
            CreateCard(get_Table()->cardRoot, hand, i, ItemAt(bottom, i), true, kHandX3, kRowY, cardSpacing, kHandScaleX, kHandScaleY);
        Ref<LandlordHand> player = PlayerAt(seat);
        for (int32_t j = 0; player.Get() != nullptr && player->Cards.Get() != nullptr && j < hand->get_Count() && j < player->Cards->size; ++j)
        {
            hand->get_Item(j)->info = ItemAt(player->Cards, j);
            hand->get_Item(j)->Refresh();
        }
        // Layout comes before raising because it puts every card at kRowY. Run afterwards, it
        // would drop the raised cards to the row line while they still counted as raised.
        LayoutRow(hand, cardSpacing);
        for (int32_t i = 0; bottom.Get() != nullptr && i < bottom->size; ++i)
        {
            Ref<Card> taken = ItemAt(bottom, i);
            for (int32_t j = 0; j < hand->get_Count(); ++j)
            {
                Ref<CardView> card = hand->get_Item(j);
                // Views already raised are skipped, so two identical bottom cards, possible where
                // decks are doubled, raise two different views.
                if (!card->get_IsRaised() && card->info->Value == taken->Value && card->info->Suit == taken->Suit)
                {
                    card->ToggleRaised();
                    break;
                }
            }
        }
    }

    // Returns a new list in row order that is empty, never null, when nothing is raised. Its
    // entries are the same Card references the views hold.
    Ref<CardList> WildCardTableView::GetRaisedCards(Ref<CardObjects> cards)
    {
        Ref<CardList> raised = New<CardList>();
        for (int32_t i = 0; i < cards->get_Count(); ++i)
            if (cards->get_Item(i)->get_IsRaised())
                raised->Add(cards->get_Item(i)->info);
        return raised;
    }

    // Removes the views of the cards just played, using the raised state as the mark for removal.
    // It works for a play the user picked and for one made without a matching selection, where the
    // marks are set again from PlayedCards.
    void WildCardTableView::RemovePlayedCards(Ref<CardObjects> hand, Ref<PlayerHand> player)
    {
        const int32_t played = player.Get() != nullptr && player->PlayedCards.Get() != nullptr ? player->PlayedCards->size : 0;
        int32_t raised = 0;
        for (int32_t i = 0; i < hand->get_Count(); ++i)
            raised += hand->get_Item(i)->get_IsRaised() ? 1 : 0;
        // When the counts differ, all cards are lowered and one unraised view per played card is
        // raised by value, suits ignored. For a row 5, 5, 7 with nothing raised and 5, 5 played,
        // the first pass takes the first 5, the second skips it and takes the next, and 7 stays.
        if (raised != played)
        {
            for (int32_t i = 0; i < hand->get_Count(); ++i)
                if (hand->get_Item(i)->get_IsRaised())
                    hand->get_Item(i)->ToggleRaised();
            for (int32_t p = 0; p < played; ++p)
            {
                const int16_t weight = ItemAt(player->PlayedCards, p)->Value;
                for (int32_t i = 0; i < hand->get_Count(); ++i)
                    if (!hand->get_Item(i)->get_IsRaised() && hand->get_Item(i)->info->Value == weight)
                    {
                        hand->get_Item(i)->ToggleRaised();
                        break;
                    }
            }
        }
        for (int32_t i = 0; i < hand->get_Count();)
        {
            Ref<CardView> card = hand->get_Item(i);
            if (!card->get_IsRaised())
            {
                ++i;
                continue;
            }
            MorvaEngine::Object::Destroy(card->get_gameObject());
            // The index does not advance after a removal, since the next card has moved into this
            // position.
            hand->RemoveAt(i);
        }
    }

    // Centres the row on x = 0 by whole steps. With 17 cards n / 2 is 8 and offsets run from -8 to
    // 8; with 20 they run from -10 to 9, so an even row sits half a step to the left.
    void WildCardTableView::LayoutRow(Ref<CardObjects> cards, float step)
    {
        const int32_t n = cards->get_Count();
        for (int32_t i = 0; i < n; ++i)
            cards->get_Item(i)->get_transform()->set_localPosition(Vector3((float)(i - n / 2) * step, kRowY, kRowDepth - kDepthStep * (float)i));
    }

    // Reuses existing views and creates none: surplus views are hidden, and cards beyond the
    // number of views are not shown. A null list hides the whole row.
    void WildCardTableView::FillRow(Ref<CardObjects> cards, Ref<CardList> shown)
    {
        const int32_t count = shown.Get() != nullptr ? shown->size : 0;
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Count(); ++i)
        {
            Ref<CardView> card = cards->get_Item(i);
            if (i >= count)
            {
                card->get_gameObject()->SetActive(false);
                continue;
            }
            card->get_gameObject()->SetActive(true);
            card->info = ItemAt(shown, i);
            card->Refresh();
        }
    }

    void WildCardTableView::SetAllActive(Ref<CardObjects> cards, bool active)
    {
        for (int32_t i = 0; cards.Get() != nullptr && i < cards->get_Count(); ++i)
            cards->get_Item(i)->get_gameObject()->SetActive(active);
    }

    void WildCardTableView::CreateBottomCards(int32_t count)
    {
        // The narrower step keeps eight cards in about the room of three: 3 cards span -83 to -63,
        // and 8 span -83 to -83 + 7 * 2.8 = -63.4.
        const float step = count == kBottomCards4 ? kBottomStep8 : kBottomStep3;
        for (int32_t i = 0; i < count; ++i)
        {
            // The cards start as inactive placeholders of rank kBackRank and value 0, to be given
            // real data later.
            CreateCard(get_Table()->cardRoot, bottomCards, i, New<Card>(kBackRank, (int16_t)0), false, kBottomX, kBottomY, step, kBottomScaleX,
                       kBottomScaleY);
            // Clones of the hand's prefab: the bottom cards are shown, never picked.
            Ref<CardView> made = bottomCards->get_Item(bottomCards->get_Count() - 1);
            if (Ref<MorvaEngine::Collider> collider = made->GetComponent<MorvaEngine::Collider>(); MorvaEngine::Object::op_Implicit(collider))
                collider->set_enabled(false);
        }
    }

    // Advances the wild-card reveal by one step per call. Setting spinClock to 0 starts it; 100
    // steps of 36 bring it to 3600, where it idles. The rules must exist and hold the wild weight
    // by the time step 50 is reached.
    void WildCardTableView::StepWildSpin()
    {
        if (spinClock >= kSpinIdle)
            return;
        Ref<CardView> spin = get_Table()->spinCard;
        Ref<MorvaEngine::Transform> transform = spin->get_transform();
        // The scale is restored at each start because the previous spin ends shrunk: 17 steps of
        // 0.03 take it from 0.6 to about 0.09.
        if (spinClock == 0.0f)
        {
            transform->set_localScale(Vector3(kSpinScale, kSpinScale, kSpinScale));
            spin->get_gameObject()->SetActive(true);
        }
        spinClock += kSpinStep;
        const float t = spinClock;
        // The first 50 steps show random faces while turning 36 degrees each, 1800 in all or five
        // full turns, so the card comes to rest at the angle it began with.
        if (t <= kSpinRest)
        {
            spin->ShowFace(BaseFun::RandomRange(0, CardView::kRanksPerSuit), BaseFun::RandomRange(0, 4));
            transform->RotateAround(transform->get_position(), transform->get_up(), kSpinDegrees);
            // Exact float comparison works because the clock holds whole multiples of 36, and 50 *
            // 36 is exactly 1800. A kSpinStep that does not divide kSpinRest would skip the
            // reveal.
            if (t == kSpinRest)
            {
                const int32_t weight = rules->wildWeight;
                // Twos and aces carry weights that differ from their face ranks, so they are
                // mapped back for ShowFace; for other cards the weight is the rank.
                const int32_t rank = weight == kTwoWeight ? kTwoRank : weight == kAceWeight ? kAceRank : weight;
                spin->ShowFace(rank, BaseFun::RandomRange(0, 4));
                PlayEffect(TableViewText(texts::kRevealSound));
            }
            return;
        }
        // Between 1800 and 3000 nothing changes, which leaves the revealed card standing still.
        // Shrinking begins at 3024, and the card is hidden from 3564 on.
        if (t > kSpinShrink)
        {
            const Vector3 s = transform->get_localScale();
            transform->set_localScale(Vector3(s.x - kSpinShrinkStep, s.y - kSpinShrinkStep, s.z - kSpinShrinkStep));
        }
        if (t > kSpinHide)
            spin->get_gameObject()->SetActive(false);
    }
}

// The macros take the member identifiers themselves, so a field or method renamed in the class has
// to be renamed here as well. Plain C++ helpers such as PlayerAt, HasWild and ShowEntry are not
// listed.
QUORAX_REGISTER(game::landlord::WildCardTableView, game::kGameImage)
{
    QUORAX_FIELD(controllerRefs);
    QUORAX_FIELD(handCards);
    QUORAX_FIELD(bottomCards);
    QUORAX_FIELD(rules);
    QUORAX_FIELD(selection);
    QUORAX_FIELD(turnCode);
    QUORAX_FIELD(playResult);
    QUORAX_FIELD(mySeat);
    QUORAX_FIELD(lastSeat);
    QUORAX_FIELD(playerCount);
    QUORAX_FIELD(cardSpacing);
    QUORAX_FIELD(spinClock);
    // The one static field in the list, shared by all views, hence its own flags.
    QUORAX_FIELD(clickCases, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Table);
    QUORAX_METHOD(get_Sequencer);
    QUORAX_METHOD(get_PopupObject);
    QUORAX_METHOD(get_PopupPanel);
    // Awake and Start only forward to BindRouter and Begin.
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(BindRouter);
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(ApplyRoomOptions);
    QUORAX_METHOD(UnbindRouter);
    QUORAX_METHOD(ShowBubble);
    QUORAX_METHOD(PlayEffect);
    QUORAX_METHOD(SendAction);
    QUORAX_METHOD(SetAllActive);
    QUORAX_METHOD(CreateHand);
    QUORAX_METHOD(TakeBottomCards);
    QUORAX_METHOD(GetRaisedCards);
    QUORAX_METHOD(RemovePlayedCards);
    QUORAX_METHOD(LayoutRow);
    QUORAX_METHOD(FillRow);
    QUORAX_METHOD(AssignSeats);
    QUORAX_METHOD(RefreshSeatPanels);
    QUORAX_METHOD(CreateCard);
    QUORAX_METHOD(CreateBottomCards);
    QUORAX_METHOD(StepWildSpin);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnDeal);
    QUORAX_METHOD(AnimateDeal);
    QUORAX_METHOD(DealCard);
    QUORAX_METHOD(OnRedeal);
    QUORAX_METHOD(OnBid);
    QUORAX_METHOD(OnAnswer);
    QUORAX_METHOD(OnResume);
    QUORAX_METHOD(RefreshPlayButtons);
    QUORAX_METHOD(OnPlay);
    QUORAX_METHOD(OnPass);
    QUORAX_METHOD(ClearSeatArea);
    QUORAX_METHOD(OnSequenceEvent);
    QUORAX_METHOD(RunSettlement);
    QUORAX_METHOD(Announce);
    QUORAX_METHOD(OnPhrase);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(PlaySelection);
    QUORAX_METHOD(RaiseHint);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnPanelClick);
    QUORAX_METHOD(OnHubClick);
    QUORAX_METHOD(OnLeave);
    QUORAX_METHOD(AutoPlay);
    QUORAX_METHOD(AutoAction);
    QUORAX_METHOD(DelayButton);
}
