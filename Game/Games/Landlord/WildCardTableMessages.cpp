// [SECTION] WildCardTableView: the message handlers, the deal routine and the settlement.
#include "Game/Games/Landlord/WildCardTableView.h"

#include "Game/Common/CardView.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/PathKey.h"
#include "Game/Common/Panels/EffectPanel.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Landlord/LandlordResultPanel.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Games/Landlord/TableMessage.h"
#include "Game/Games/Landlord/WildCardController.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/SeatPanel.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/EffectSequencer.h"
#include "Game/UI/TablePanel.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::landlord
{
    using MorvaEngine::Vector3;
    using System::String;

    namespace
    {
        using SeatRecords = System::Collections::Generic::List<Ref<LandlordHand>>;

        Ref<String> MessageText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        // Turns a null message field into empty text, so the parsing and splitting code below gets
        // a string object in every case.
        Ref<String> ValueText(const Ref<System::Object>& value) { return value.Get() != nullptr ? value->ToString() : String::Empty(); }
        // Tells codes with bidding still open from those where it has ended. 12 and 31 count as
        // bid prompts, while 2 and 21 do not.
        bool IsBidPrompt(int32_t code) { return (code >= 10 && code <= 19) || code >= 30; }
        int32_t CardCount(const Ref<CardList>& cards) { return cards.Get() != nullptr ? cards->size : 0; }
        // Reads a part past the end as empty text, so a settlement text with fewer parts than
        // expected still fills the result panel. The index is checked only against the upper
        // bound, so callers pass zero or more.
        Ref<String> PartAt(const Ref<Array<Ref<String>>>& parts, int32_t i) { return i < parts->get_Length() ? parts->at(i) : String::Empty(); }

        // The seats' records of a message, indexed by seat (the rules read them so): null
        // when the text does not parse or its seats are not 0 .. n-1 once each.
        Ref<WildCardTableView::Hands> ParseSeatRecords(const Ref<String>& text)
        {
            Ref<SeatRecords> records = PackUtil::FromJson<SeatRecords>(text);
            if (records.Get() == nullptr)
                return nullptr;
            const int32_t n = records->get_Count();
            Ref<Array<Ref<LandlordHand>>> bySeat = Array<Ref<LandlordHand>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                Ref<LandlordHand> record = records->get_Item(i);
                // With n records, each seat inside 0 to n-1 and no slot taken twice, every slot
                // ends up filled, so the copy loop below adds no null. Seats 2, 0, 1 come out as
                // 0, 1, 2; seats 0, 1, 1 are rejected at the third record. An empty list passes
                // and gives an empty result, which callers have to handle themselves.
                if (record.Get() == nullptr || record->Seat < 0 || record->Seat >= n || bySeat->at(record->Seat).Get() != nullptr)
                    return nullptr;
                // Missing card lists become empty ones, so later code can read the size of either
                // list of a parsed record without a null check.
                if (record->Cards.Get() == nullptr)
                    record->Cards = New<CardList>();
                if (record->PlayedCards.Get() == nullptr)
                    record->PlayedCards = New<CardList>();
                bySeat->at(record->Seat) = record;
            }
            Ref<WildCardTableView::Hands> hands = New<WildCardTableView::Hands>();
            for (int32_t s = 0; s < n; ++s)
                hands->Add(bySeat->at(s));
            return hands;
        }

        // Needed next to the null check because an empty record list parses successfully and has
        // no seat at all.
        bool HasSeat(const Ref<WildCardTableView::Hands>& hands, int32_t seat) { return seat >= 0 && seat < hands->size; }
    }

    // [SECTION] Shared steps
    bool WildCardTableView::ReplacePlayers(Ref<TableMessage> m)
    {
        // Parses into a local first and assigns only on success, so a bad message leaves the
        // previous records in the rules. Callers stop on false, before they touch any view.
        Ref<Hands> hands = ParseSeatRecords(ValueText(m->players));
        if (hands.Get() == nullptr)
        {
            LevelLog::Info(String::Concat(MessageText(texts::kBadPlayersLog), ValueText(m->players)));
            return false;
        }
        rules->Players = hands;
        return true;
    }

    // Unlike the seat records, unreadable card text gives an empty list and not null, so callers
    // can loop over the result directly.
    Ref<CardList> WildCardTableView::ParseCards(Ref<System::Object> value)
    {
        Ref<CardList> cards = PackUtil::FromJson<CardList>(ValueText(value));
        return cards.Get() != nullptr ? cards : New<CardList>();
    }

    void WildCardTableView::SetInfo(Ref<String> text)
    {
        Ref<WildCardController> table = get_Table();
        if (table.Get() != nullptr && MorvaEngine::Object::op_Implicit(table->infoLabel))
            table->infoLabel->SetText(text);
    }

    void WildCardTableView::ShowNotice(const char* text) { NoticeService::get_Instance()->Show(MessageText(text)); }

    // Only switches marks on. A mark that is already showing on another seat is not cleared here.
    void WildCardTableView::ShowLandlordMark(int32_t seat)
    {
        Ref<Array<Ref<SeatPanel>>> panels = get_Table()->seatPanels;
        for (int32_t i = 0; panels.Get() != nullptr && i < panels->get_Length(); ++i)
            if (panels->at(i)->seat == seat && MorvaEngine::Object::op_Implicit(panels->at(i)->landlordMark))
                panels->at(i)->landlordMark->SetActive(true);
    }

    void WildCardTableView::SetColliders(bool enabled)
    {
        for (int32_t i = 0; i < handCards->get_Count(); ++i)
            if (Ref<MorvaEngine::Collider> collider = handCards->get_Item(i)->GetComponent<MorvaEngine::Collider>(); MorvaEngine::Object::op_Implicit(collider))
                collider->set_enabled(enabled);
    }

    // Starts the routine whether or not a panel exists, but keeps its handle on the table panel,
    // where a later call replaces the stored handle without stopping the earlier routine.
    void WildCardTableView::StoreAutoRoutine(Routine routine)
    {
        Ref<MorvaEngine::Coroutine> handle = StartCoroutine(routine);
        if (Ref<TablePanel> panel = get_Table()->tablePanel; MorvaEngine::Object::op_Implicit(panel))
            panel->statusRoutine = handle;
    }

    // [SECTION] Every message
    void WildCardTableView::OnTableMessage(Ref<TableMessage> m)
    {
        Ref<WildCardController> table = get_Table();
        if (table.Get() == nullptr)
            return;
        // The code carries both the seat and the kind of prompt: a plain seat number means that
        // seat plays, and a seat added to one of the prompt offsets means it bids or answers. For
        // own seat 2, the bid entry shows at kBidPrompt + 2. The value is kept in a member because
        // OnPlay and OnResume read it too.
        turnCode = m->next;
        const bool autoPlay = MorvaEngine::Object::op_Implicit(table->tablePanel) && table->tablePanel->statusFlag;
        const bool ownPlay = turnCode == mySeat;
        // Each entry is set on every message, to shown or hidden, so a prompt left from the
        // previous turn disappears without separate cleanup.
        ShowEntry(kPlayEntry, ownPlay);
        if (ownPlay && autoPlay)
            StoreAutoRoutine(AutoPlay());
        const bool ownBid = turnCode == mySeat + kBidPrompt;
        ShowEntry(kBidEntry, ownBid);
        if (ownBid && autoPlay)
            StoreAutoRoutine(AutoAction(kBidCode, 0));
        const bool ownAnswer = turnCode == mySeat + kAnswerPrompt;
        ShowEntry(kAnswerEntry, ownAnswer);
        if (ownAnswer && autoPlay)
            StoreAutoRoutine(AutoAction(kAnswerCode, 0));
        if (turnCode == mySeat + kScoreBidPrompt)
        {
            // After a deal or redeal the cards are still being dealt out one by one, so the entry
            // is hidden at first and DelayButton is started in place of showing it at once.
            if (m->type == kRedealMessage || m->type == kDealMessage)
            {
                ShowEntry(kScoreBidEntry, false);
                StartCoroutine(DelayButton());
            }
            else
                ShowEntry(kScoreBidEntry, true);
            if (autoPlay)
                StoreAutoRoutine(AutoAction(kBidCode, kScoreValueBase));
        }
        else
            ShowEntry(kScoreBidEntry, false);
        Ref<String> text = ValueText(m->text);
        // A resume message shows its whole text. Other types may carry several parts joined by
        // kWildSeparator, as the settlement text does, and only the first goes to the label.
        if (m->type == kResumeMessage)
            SetInfo(text);
        else
            SetInfo(text->Split(kWildSeparator)->at(0));
    }

    // [SECTION] Deal and redeal
    void WildCardTableView::OnDeal(Ref<TableMessage> m)
    {
        LevelLog::Info(String::Concat(MessageText(texts::kDealLog), ValueText(m->players)));
        if (!ReplacePlayers(m))
            return;
        // The card objects must exist before the animation starts, because AnimateDeal takes its
        // card count from the hand and starts one routine per object.
        CreateHand(handCards, rules->Players, mySeat);
        AnimateDeal(handCards, rules->Players, mySeat);
        SetAllActive(bottomCards, true);
        Ref<Array<Ref<MorvaEngine::UI::Selectable>>> buttons = get_Table()->bidButtons;
        // A new deal opens all value buttons again, undoing what OnBid disabled in the previous
        // round. The loop also stops at the array's end, so a table with fewer buttons works.
        for (int32_t k = kFirstValueButton; buttons.Get() != nullptr && k < kFirstValueButton + kValueButtons && k < buttons->get_Length(); ++k)
            buttons->at(k)->set_interactable(true);
    }

    void WildCardTableView::AnimateDeal(Ref<CardObjects> hand, Ref<Hands> players, int32_t seat)
    {
        ShowNotice(texts::kDealNotice);
        const int32_t n = hand->get_Count();
        // Cards appear from the last position to the first. With 17 cards, index 16 waits one
        // kDealStep and index 0 waits 17, so the hand grows towards the front at an even pace.
        for (int32_t i = n - 1; i >= 0; --i)
            StartCoroutine(DealCard(hand, players, seat, hand->get_Item(i), i, (float)(n - i) * kDealStep));
    }

    // Runs once per card object. Each step shows one more object and rewrites the faces from its
    // index to the end, so the visible part holds the first cards of the hand at every moment.
    // With 17 cards, index 16 shows card 0; then index 15 shows card 0 and index 16 card 1; at
    // index 0 every position has its own card.
    WildCardTableView::Routine WildCardTableView::DealCard(Ref<CardObjects> hand, Ref<Hands> players, int32_t seat, Ref<CardView> card, int32_t index,
                                                           float delay)
    {
        (void)players;
        co_yield New<MorvaEngine::WaitForSeconds>(delay);
        PlayEffect(MessageText(texts::kCardSound));
        // The record is looked up after the wait, not taken from the parameter, so records
        // replaced while the deal runs are the ones shown.
        Ref<LandlordHand> player = PlayerAt(seat);
        const int32_t count = player.Get() != nullptr ? CardCount(player->Cards) : 0;
        // A missing player gives a count of 0, which skips the loop, so player is not dereferenced
        // when null. The second bound covers a hand list that has become shorter during the wait.
        for (int32_t j = 0; j < count - index && index + j < hand->get_Count(); ++j)
        {
            Ref<CardView> shown = hand->get_Item(index + j);
            shown->info = ItemAt(player->Cards, j);
            shown->Refresh();
        }
        card->get_gameObject()->SetActive(true);
    }

    void WildCardTableView::OnRedeal(Ref<TableMessage> m)
    {
        if (!ReplacePlayers(m))
            return;
        ShowBubble(MessageText(texts::kRedealBubble), playerCount - 1);
        ShowNotice(texts::kRedealNotice);
        // The existing card objects are reused, so they have to be hidden first; each DealCard
        // routine then switches its own card back on.
        SetAllActive(handCards, false);
        AnimateDeal(handCards, rules->Players, mySeat);
    }

    // [SECTION] Bidding
    void WildCardTableView::OnBid(Ref<TableMessage> m)
    {
        // Handles both a bid that leaves bidding open and the one that ends it. Only in the second
        // case are the seat records parsed and the landlord named; the announcement and the button
        // update follow either way, even when the records are unreadable.
        const int32_t n = m->next;
        if (!IsBidPrompt(n))
        {
            // Reduces an answer code to the plain seat, so kAnswerPrompt + 2 becomes 2. The
            // message itself is changed, because NameLandlord reads the landlord's seat from
            // m->next.
            if (n >= kAnswerPrompt)
                m->next = n - kAnswerPrompt;
            Ref<Hands> hands = ParseSeatRecords(ValueText(m->players));
            if (hands.Get() == nullptr || !HasSeat(hands, m->next))
                LevelLog::Info(String::Concat(MessageText(hands.Get() == nullptr ? texts::kBadPlayersLog : texts::kNoSeatLog), System::ToString(m->next)));
            else
                NameLandlord(m, hands);
        }
        Announce(PlayerAt(m->seat), VoicePrefix(), m->result, m);
        Ref<Array<Ref<MorvaEngine::UI::Selectable>>> buttons = get_Table()->bidButtons;
        // Button k stands for the value k - kFirstValueButton + 1 and stays usable only above the
        // current level. At level 1 the first button is disabled and the second and third values
        // remain open.
        for (int32_t k = kFirstValueButton; buttons.Get() != nullptr && k < kFirstValueButton + kValueButtons && k < buttons->get_Length(); ++k)
            buttons->at(k)->set_interactable(m->level < k - (kFirstValueButton - 1));
    }

    // Expects m->next to be a plain seat that exists in hands; OnBid ensures both before calling.
    // The wild weight and the records go into the rules first, because the lookups, the sort and
    // the hint below work on them.
    void WildCardTableView::NameLandlord(Ref<TableMessage> m, Ref<Hands> hands)
    {
        rules->wildWeight = m->wild;
        rules->Players = hands;
        const int32_t seat = m->next;
        // The landlord leads the first trick, so the landlord's record also becomes the standing
        // play. Together with lastSeat this disables the pass button when the own seat is the
        // landlord.
        rules->landlord = rules->lastPlay = PlayerAt(seat);
        Ref<CardList> bottom = ParseCards(m->extra);
        rules->BottomCards = bottom;
        lastSeat = seat;
        ShowLandlordMark(seat);
        int32_t jokers = 0;
        // Cards with a value above kJokerFloor count as jokers. The notice shows the count and two
        // to that power: one joker gives 2, two give 4.
        for (int32_t i = 0; i < bottom->size; ++i)
            jokers += ItemAt(bottom, i)->Value > kJokerFloor ? 1 : 0;
        if (jokers > 0)
            NoticeService::get_Instance()->Show(String::Concat(String::Concat(MessageText(texts::kJokerNoticeA), System::ToString(jokers)),
                                                               String::Concat(MessageText(texts::kJokerNoticeB), System::ToString(1 << jokers))));
        if (HasWild())
        {
            // The bottom cards were parsed separately from the seat records, so their wild cards
            // have to be tagged here before the row is filled from them.
            for (int32_t i = 0; i < bottom->size; ++i)
                if (ItemAt(bottom, i)->Value == rules->wildWeight)
                    ItemAt(bottom, i)->Suit = kWildTag;
            // Sorting comes before the hand is redrawn below, because the card objects take their
            // faces from the record by position.
            rules->SortHandWildFirst(mySeat);
            get_Table()->comboPanel->ShowWild(rules->wildWeight);
            spinClock = 0.0f;
        }
        if (seat == mySeat)
        {
            TakeBottomCards(handCards, rules->Players, bottom, mySeat);
            PlayEffect(MessageText(texts::kCardSound));
            RefreshPlayButtons();
        }
        else
        {
            // The own card count does not change when another seat takes the bottom cards, but the
            // sort may have changed the order, so each object is given its card again.
            Ref<LandlordHand> own = OwnPlayer();
            for (int32_t k = 0; own.Get() != nullptr && k < handCards->get_Count() && k < own->Cards->size; ++k)
            {
                handCards->get_Item(k)->info = ItemAt(own->Cards, k);
                handCards->get_Item(k)->Refresh();
            }
            LayoutRow(handCards, cardSpacing);
        }
        FillRow(bottomCards, bottom);
        // Cards become touchable once the landlord is known; OnResume follows the same rule by
        // leaving colliders off while a bid prompt is open.
        SetColliders(true);
    }

    void WildCardTableView::OnAnswer(Ref<TableMessage> m)
    {
        Announce(PlayerAt(m->seat), VoicePrefix(), m->result == 1 ? kAnswerYesKind : kAnswerNoKind, m);
    }

    // Rebuilds the whole table from one message. It reads turnCode, so OnTableMessage must have
    // handled the same message first, or the colliders and bottom cards follow an old turn.
    void WildCardTableView::OnResume(Ref<TableMessage> m)
    {
        if (!ReplacePlayers(m))
            return;
        rules->wildWeight = m->wild;
        ShowEntry(kRestartEntry, RequestApi::get_Instance()->get_MyPlayer()->State == kWaitingState);
        // An empty record list parses as valid, but then there is no hand, landlord or play to
        // restore.
        if (rules->Players->size == 0)
            return;
        Ref<Array<Ref<MorvaEngine::UI::Selectable>>> buttons = get_Table()->bidButtons;
        // Only disables buttons, up to and including the current level: at level 2 the values 1
        // and 2 are closed and 3 keeps its state.
        for (int32_t k = kFirstValueButton; buttons.Get() != nullptr && k < kFirstValueButton + kValueButtons && k < buttons->get_Length(); ++k)
            if (m->level >= k - (kFirstValueButton - 1))
                buttons->at(k)->set_interactable(false);
        rules->lastPlay = PlayerAt(m->seat);
        lastSeat = m->seat;
        // Must follow the two assignments above: the pass button depends on lastSeat and the hint
        // on lastPlay.
        RefreshPlayButtons();
        if (HasWild())
        {
            // The record is sorted before CreateHand is called with it, so the hand is built in
            // wild-first order.
            rules->SortHandWildFirst(mySeat);
            get_Table()->comboPanel->ShowWild(rules->wildWeight);
        }
        CreateHand(handCards, rules->Players, mySeat);
        LayoutRow(handCards, cardSpacing);
        SetAllActive(handCards, true);
        SetColliders(!IsBidPrompt(turnCode));
        Ref<CardList> bottom = ParseCards(m->extra);
        rules->BottomCards = bottom;
        SetAllActive(bottomCards, true);
        // The bottom faces are filled in only when the turn code shows that bidding is over.
        // During bidding the row is active, but the parsed cards are not put into it.
        if (turnCode < kBidPrompt || (turnCode >= kAnswerPrompt && turnCode < kScoreBidPrompt))
            FillRow(bottomCards, bottom);
        Ref<Array<Ref<SeatArea>>> areas = get_Table()->seatAreas;
        for (int32_t i = 0; areas.Get() != nullptr && i < playerCount && i < areas->get_Length(); ++i)
            if (Ref<LandlordHand> player = PlayerAt(areas->at(i)->seat); player.Get() != nullptr)
                FillRow(areas->at(i)->cards, player->PlayedCards);
        SetInfo(System::ToString(m->result));
        // Restores the landlord that NameLandlord sets in a running game. The search stops at the
        // first record with the flag; with no such record, rules->landlord stays unchanged.
        for (int32_t i = 0; i < rules->Players->size; ++i)
            if (Ref<LandlordHand> player = As<LandlordHand>(ItemAt(rules->Players, i)); player.Get() != nullptr && player->IsLandlord)
            {
                ShowLandlordMark(player->Seat);
                rules->landlord = player;
                break;
            }
        GameUi::NotifyChildren(get_gameObject());
    }

    void WildCardTableView::RefreshPlayButtons()
    {
        Ref<WildCardController> table = get_Table();
        // The seat that made the standing play has nothing to pass on, so passing is disabled for
        // it.
        if (MorvaEngine::Object::op_Implicit(table->passButton))
            table->passButton->set_interactable(mySeat != lastSeat);
        Ref<CardList> hint = HintForOwnSeat();
        // A missing hint counts as zero cards, so with no card to play both the hint and the play
        // button are disabled.
        const bool playable = CardCount(hint) >= 1;
        if (MorvaEngine::Object::op_Implicit(table->hintButton))
            table->hintButton->set_interactable(playable);
        if (MorvaEngine::Object::op_Implicit(table->playButton))
            table->playButton->set_interactable(playable);
    }

    // Returns null when there is no own record or no standing play, which RefreshPlayButtons
    // treats as nothing playable.
    Ref<CardList> WildCardTableView::HintForOwnSeat()
    {
        Ref<PlayerHand> last = rules->lastPlay;
        Ref<LandlordHand> own = OwnPlayer();
        if (own.Get() == nullptr || last.Get() == nullptr)
            return nullptr;
        // A standing record without cards (a resume before anyone played) leaves nothing to
        // beat: the own seat leads.
        if (last->PlayedCards.Get() == nullptr || last->PlayedCards->size == 0)
        {
            // The own record stands in as the last play just for this one call and is put back at
            // once, because the sequence event and the settlement also read rules->lastPlay.
            rules->lastPlay = own;
            Ref<CardList> lead = rules->Hint(mySeat);
            rules->lastPlay = last;
            return lead;
        }
        // The server's records need not carry the groups the rules compare by: they are read
        // from the played cards then, the server's combination type kept.
        if (last->Groups.Get() == nullptr)
        {
            // The type is saved before Classify fills in the record and written back afterwards.
            // When the record came without a type, the one from Classify stays.
            const int32_t type = last->ComboType;
            rules->Classify(last);
            if (type != PlayerHand::kNoComboType)
                last->ComboType = type;
        }
        return rules->Hint(mySeat);
    }

    // [SECTION] Plays and passes
    void WildCardTableView::OnPlay(Ref<TableMessage> m)
    {
        Ref<Hands> hands = ParseSeatRecords(ValueText(m->players));
        if (hands.Get() == nullptr || !HasSeat(hands, m->seat))
        {
            LevelLog::Info(String::Concat(MessageText(hands.Get() == nullptr ? texts::kBadPlayersLog : texts::kNoSeatLog), System::ToString(m->seat)));
            return;
        }
        lastSeat = m->seat;
        // The records are replaced before the result is examined, so PlayerAt and OwnPlayer below
        // see the hands as they are after this play.
        rules->Players = hands;
        playResult = m->result;
        if (playResult == kPlayRefused)
        {
            if (turnCode == mySeat)
                ShowNotice(texts::kRefusedNotice);
            return;
        }
        if (playResult != kRoundOver && playResult != kRoundGoesOn)
            return;
        // Only the own hand has card objects to remove; for other seats the play shows up in the
        // centre row and the seat's area.
        if (lastSeat == mySeat)
        {
            RemovePlayedCards(handCards, OwnPlayer());
            LayoutRow(handCards, cardSpacing);
        }
        ShowPlayAtSeat();
        // HasSeat has already confirmed that this seat exists in the new records, so the next line
        // can read the played cards. The settlement also needs lastPlay set before it starts.
        rules->lastPlay = PlayerAt(lastSeat);
        FillRow(get_Table()->centreRow, rules->lastPlay->PlayedCards);
        // While the round continues, the buttons are worked out against the new standing play. A
        // finished round goes to the settlement instead and leaves them alone.
        if (playResult == kRoundGoesOn)
            return RefreshPlayButtons();
        StartCoroutine(RunSettlement(ValueText(m->text), m));
    }

    void WildCardTableView::ShowPlayAtSeat()
    {
        Ref<WildCardController> table = get_Table();
        Ref<SeatArea> area = AreaOf(lastSeat);
        if (area.Get() == nullptr)
            return;
        ClearSeatArea(lastSeat);
        Ref<TablePanel> panel = table->tablePanel;
        // With viewFlag set, the renderer matching the seat's avatar kind is shown and the others
        // are hidden, and the method returns without starting the throw animation.
        if (MorvaEngine::Object::op_Implicit(panel) && panel->viewFlag)
        {
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            LevelLog::Info(String::Concat(String::Concat(MessageText(texts::kPlayLog), System::ToString(lastSeat)),
                                          String::Concat(String::Concat(MessageText(" "), System::ToString(me->Place)),
                                                         String::Concat(MessageText(" "), System::ToString(me->UserId)))));
            const int32_t id = GameBase::GetPlayerIdAt(lastSeat);
            LevelLog::Info(String::Concat(MessageText(texts::kPlayerIdLog), System::ToString(id)));
            const int32_t kind = AvatarKindAt(lastSeat);
            for (int32_t i = 0; panel->hiddenRenderers.Get() != nullptr && i < panel->hiddenRenderers->get_Length(); ++i)
                panel->hiddenRenderers->at(i)->set_enabled(i == kind);
            return;
        }
        if (!MorvaEngine::Object::op_Implicit(table->sequencer))
            return;
        // The path has two keys: up to the area's throwHeight at the centre, then down to the
        // seat's anchor, or to the origin when there is no anchor.
        Ref<Array<Ref<PathKey>>> keys = Array<Ref<PathKey>>::New(2);
        keys->at(0) = New<PathKey>(kThrowKeyKind, Vector3(0.0f, area->throwHeight, 0.0f));
        keys->at(1) = New<PathKey>(kLandKeyKind, MorvaEngine::Object::op_Implicit(area->anchor) ? area->anchor->get_localPosition() : Vector3(0, 0, 0));
        table->sequencer->PlayPath(MessageText(texts::kPlayAnimation), keys, 0.0f);
    }

    Ref<SeatArea> WildCardTableView::AreaOf(int32_t seat)
    {
        Ref<Array<Ref<SeatArea>>> areas = get_Table()->seatAreas;
        for (int32_t i = 0; areas.Get() != nullptr && i < areas->get_Length(); ++i)
            if (areas->at(i)->seat == seat)
                return areas->at(i);
        // A null result means the table has no area for the seat, and callers check for it before
        // using the area.
        return Ref<SeatArea>();
    }

    // Second half of a play: OnPlay puts the cards in the centre row and starts the animation, and
    // this handler moves them to the seat's own area at the right frame. Events of other
    // animations or frames are ignored.
    void WildCardTableView::OnSequenceEvent(int32_t hash, int32_t frame)
    {
        Ref<EffectSequencer> sequencer = get_Table()->sequencer;
        Ref<String> name;
        if (sequencer->StateNames.Get() == nullptr || !sequencer->StateNames->TryGetValue(hash, name))
            return;
        if (!String::op_Equality(name, MessageText(texts::kPlayAnimation)) || frame != kPlayEventFrame || rules->lastPlay.Get() == nullptr)
            return;
        PlayEffect(MessageText(texts::kCardSound));
        SetAllActive(get_Table()->centreRow, false);
        if (Ref<SeatArea> area = AreaOf(lastSeat); area.Get() != nullptr)
        {
            FillRow(area->cards, rules->lastPlay->PlayedCards);
            Announce(rules->lastPlay, VoicePrefix(), kPlayKind, nullptr);
        }
    }

    // Leaves lastPlay and lastSeat untouched, so after a pass the earlier play is still the one to
    // beat.
    void WildCardTableView::OnPass(Ref<TableMessage> m)
    {
        if (!ReplacePlayers(m))
            return;
        ClearSeatArea(m->seat);
        Announce(PlayerAt(m->seat), VoicePrefix(), kPassKind, m);
    }

    void WildCardTableView::ClearSeatArea(int32_t seat)
    {
        Ref<Array<Ref<SeatArea>>> areas = get_Table()->seatAreas;
        for (int32_t i = 0; areas.Get() != nullptr && i < areas->get_Length(); ++i)
            if (areas->at(i)->seat == seat)
                SetAllActive(areas->at(i)->cards, false);
    }

    // [SECTION] The settlement
    WildCardTableView::Routine WildCardTableView::RunSettlement(Ref<String> resultText, Ref<TableMessage> m)
    {
        Ref<WildCardController> table = get_Table();
        // Held in a local so that the winner stays the same across the waits, even if
        // rules->lastPlay changes meanwhile. OnPlay sets it just before starting this routine.
        Ref<PlayerHand> last = rules->lastPlay;
        Ref<Array<Ref<SeatPanel>>> panels = table->seatPanels;
        for (int32_t i = 0; panels.Get() != nullptr && i < panels->get_Length(); ++i)
            if (panels->at(i)->seat == last->Seat && MorvaEngine::Object::op_Implicit(panels->at(i)->countLabel))
                panels->at(i)->countLabel->set_text(MessageText(texts::kOutOfCardsLabel));
        Ref<Array<Ref<String>>> parts = resultText->Split(kWildSeparator);
        SetInfo(PartAt(parts, kAmountPart));
        GameUi::NotifyChildren(get_gameObject());
        co_yield New<MorvaEngine::WaitForSeconds>(kSettlementFirstWait);

        rules->Winner = last;
        int32_t amount = 0;
        // An empty or non-numeric amount is shown as 0 and does not stop the settlement.
        if (!System::TryParse<int32_t>(PartAt(parts, kAmountPart), amount))
            amount = 0;
        Ref<LandlordResultPanel> result = table->resultPanel;
        result->get_gameObject()->SetActive(true);
        // The seat -1 tells the result panel that no landlord is known.
        result->Show(playerCount, OwnPlayer(), rules->landlord.Get() != nullptr ? rules->landlord->Seat : -1, rules->Winner, amount);
        result->SetDetails(PartAt(parts, 0), PartAt(parts, 1), PartAt(parts, 2), PartAt(parts, 3), PartAt(parts, 4), m->level);
        Ref<Array<Ref<SeatArea>>> areas = table->seatAreas;
        // Reveals the cards still held at the end of the round. A seat with no cards left is
        // skipped, so its area keeps the cards of its final play.
        for (int32_t i = 0; areas.Get() != nullptr && i < playerCount && i < areas->get_Length(); ++i)
            if (Ref<LandlordHand> player = PlayerAt(areas->at(i)->seat); player.Get() != nullptr && CardCount(player->Cards) > 0)
                FillRow(areas->at(i)->cards, player->Cards);
        // The first item is removed on each pass until the list is empty, so no destroyed card
        // object stays in handCards for the next deal.
        while (handCards->get_Count() > 0)
        {
            MorvaEngine::Object::Destroy(handCards->get_Item(0)->get_gameObject());
            handCards->RemoveAt(0);
        }
        const bool ownLandlord = LandlordResultPanel::IsLandlord(OwnPlayer());
        const bool winnerLandlord = LandlordResultPanel::IsLandlord(PlayerAt(last->Seat));
        // Compares sides, not seats: 1 means the own player and the winner are on different sides,
        // so the own side lost. Two farmers compare equal and give 0, even when the other farmer
        // went out first.
        table->effectPanel->ShowResult(ownLandlord != winnerLandlord ? 1 : 0);
        co_yield New<MorvaEngine::WaitForSeconds>(kSettlementSecondWait);

        table->effectPanel->effects->at(EffectPanel::kResultEffect)->SetActive(false);
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        // The room timer is tried first, with game id 0 when there is no current entry. Only if it
        // does not start are the restart entries shown, so the player can continue by hand.
        if (!SessionController::TryStartRoomTimer(Ref<MorvaEngine::ManagedBehaviour>(this), entry.Get() != nullptr ? entry->GameId : 0))
        {
            LevelLog::Info(MessageText(texts::kNoTimerLog));
            ShowEntry(kRestartEntry, true);
            ShowEntry(kRestartInfoEntry, true);
        }
        GameUi::NotifyChildren(get_gameObject());
    }
}
