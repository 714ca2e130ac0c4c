// Variant B's round: the phase dispatcher, what each phase shows, the table timer, the deal,
// the hand types and card arrangements, the result lines, the seat refresh, the stake
// buttons and the chips.
#include "Game/Games/ChipGame/ChipGameRulesB.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameViewB.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Games/ChipGame/ChipTableParts.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using System::String;

    namespace chip_game_rules_b_round
    {
        using namespace scene;
        // Uniform scale handed to the chip pool on each spawn from SpawnChips. The other constants
        // here bound the picked stake button's size, the banker's multiple and the breakdown of
        // long amounts.
        constexpr float kChipScaleB = 12.0f;
        constexpr float kPickedScaleB = 1.3f;
        constexpr int32_t kMultipleMax = 4;
        constexpr int32_t kLongAmountKindB = 12, kLongAmountUnitB = 500000;

        // The null test comes first, so with no session controller the answer is false and
        // ShowRoundOver skips its look at the room.
        bool SeatedAtTableB()
        {
            Ref<SessionController> controller = SessionController::Instance;
            return controller.Get() != nullptr && controller->get_IsSeated();
        }

        void ScaleObjectB(const ObjectRef& object, float s)
        {
            if (Alive(object))
                object->get_transform()->set_localScale(MorvaEngine::Vector3(s, s, s));
        }

        // One step of variant B's breakdown for the remaining amount: the kind and the value of one chip.
        void BreakdownStep(int32_t a, int32_t optionB2, const ChipGameRulesB::Ints& t, const ChipGameRulesB::Ints& u, int32_t& kind,
                           int32_t& unit)
        {
            // Lets the conditional expressions below choose the kind and its unit together, so the
            // two outputs cannot come from different branches.
            struct Row
            {
                int32_t kind, unit;
            };
            Row row = { kLongAmountKindB, kLongAmountUnitB };  // 7 digits and more (9 and more are not the table's)
            // The digit count picks the band, then at most one threshold test splits it in two for
            // longer amounts. For 730 the count is 3, so the result is kind 5 worth 50 when 730 is
            // below t->at(5), otherwise kind 6 worth 500. Amounts of seven digits, such as
            // 1200000, match no case and keep the row set above.
            switch (ChipGameRulesB::DigitCount(a))
            {
                case 1:
                    // optionB2 chooses both the threshold list and the set of small chips: 1, 2
                    // and 5 when it is zero, 1 to 5 when it is not. In the second set kinds 4 and
                    // 5 are worth 4 and 5, while the longer amounts below give the same kinds 10
                    // and 50, so a kind must be read together with its unit.
                    if (optionB2 == 0)
                        row = a < t->at(1) ? Row{ 1, 1 } : a < t->at(2) ? Row{ 2, 2 } : Row{ 3, 5 };
                    else
                        row = a < u->at(1)   ? Row{ 1, 1 }
                              : a < u->at(2) ? Row{ 2, 2 }
                              : a < u->at(3) ? Row{ 3, 3 }
                              : a < u->at(4) ? Row{ 4, 4 }
                                             : Row{ 5, 5 };
                    break;
                case 2: row = { 4, 10 }; break;
                case 3: row = a < t->at(5) ? Row{ 5, 50 } : Row{ 6, 500 }; break;
                case 4: row = a < t->at(7) ? Row{ 7, 1000 } : Row{ 8, 5000 }; break;
                case 5: row = a < t->at(9) ? Row{ 9, 10000 } : Row{ 10, 50000 }; break;
                case 6: row = a < t->at(11) ? Row{ 11, 100000 } : Row{ 12, 500000 }; break;
                default: break;
            }
            kind = row.kind;
            unit = row.unit;
        }
    }

    using namespace chip_game_rules_b_round;
    using namespace scene;

    // View positions count from 1, so position 1 is rows[0]. Anything outside 1 to kSeats gives a
    // null row rather than a bad index, and callers test for that before touching a slot.
    ChipGameRulesB::MeshRow ChipGameRulesB::SlotsAt(int32_t viewPosition)
    {
        const MeshRow rows[kSeats] = { cardsAtPos1, cardsAtPos2, cardsAtPos3, cardsAtPos4, cardsAtPos5 };
        return viewPosition >= 1 && viewPosition <= kSeats ? rows[viewPosition - 1] : nullptr;
    }

    // Same 1-based lookup and null result as SlotsAt. These are placeholder objects whose
    // positions LayOutSeatCards copies for a hand type above zero.
    ChipGameRulesB::ObjectArray ChipGameRulesB::GroupedRow(int32_t viewPosition)
    {
        const ObjectArray rows[kSeats] = { groupedSlots1, groupedSlots2, groupedSlots3, groupedSlots4, groupedSlots5 };
        return viewPosition >= 1 && viewPosition <= kSeats ? rows[viewPosition - 1] : nullptr;
    }

    // The counterpart for hand type 0, which is also the arrangement ResetToWaiting puts back.
    ChipGameRulesB::ObjectArray ChipGameRulesB::PlainRow(int32_t viewPosition)
    {
        const ObjectArray rows[kSeats] = { plainSlots1, plainSlots2, plainSlots3, plainSlots4, plainSlots5 };
        return viewPosition >= 1 && viewPosition <= kSeats ? rows[viewPosition - 1] : nullptr;
    }

    // [SECTION] The dispatcher
    void ChipGameRulesB::ApplyTableState()
    {
        const int32_t own = OwnSeat();
        // A seat number outside the range belongs to a watcher. It must be ruled out before
        // SeatEntry(own) is used for that player.
        const bool ownKnown = own >= 1 && own <= kSeats;
        const uint8_t phase = table.state.phase;
        // Runs on the first passes after the counter is set and uses one count per pass. It stands
        // before the branch on optionB3, so whatever the read changes there already applies to
        // this same pass.
        if (optionsReadsLeft > 0)
        {
            ReadRoomOptions();
            ShowRestoredMarks();
            // True on the first of the counted passes alone, so a flag that has since been cleared
            // is not raised again by a later pass. A player who has already bid or opened gets no
            // flag. bidPending lets ShowBidding put up the four-card panel, and showPending lets
            // ShowOpening put up the show button.
            if (ownKnown && optionsReadsLeft == kOptionsReads)
            {
                if (phase == BiddingPhase() && SeatEntry(own).marks->at(ChipBSeatEntry::kBid) == 0)
                    bidPending = 1;
                if (phase == OpeningPhase() && SeatEntry(own).opened == 0)
                    showPending = 1;
            }
            --optionsReadsLeft;
        }
        // The two card orders number their phases separately, so the phase value means nothing
        // until optionB3 has selected the list to read it with. A new phase has to be added to the
        // list of its own order.
        if (optionB3 == kFourCardOrder)
            switch (phase)
            {
                case kPhaseWaiting: ResetToWaiting(); break;
                case kFourDealt:
                    // While a restore is under way no deal is started; the cards come from the
                    // phases that draw them directly. The same test guards the fifth card below.
                    if (!needsRestore)
                        PrepareDeal(kFourCards);
                    break;
                case kFourBidding: ShowBidding(); break;
                case kFourBanker: ShowBanker(); break;
                case kFourStaking: ShowStaking(); break;
                case kFourStakingOver: EndStaking(); break;
                case kFourFifthDealt:
                    if (!needsRestore)
                        PrepareDeal(kFifthCard);
                    break;
                case kFourOpening:
                    // In this order the flag falls at opening, after both deal phases have tested
                    // it, so neither deal is animated during a restore.
                    needsRestore = false;
                    ShowOpening();
                    break;
                case kFourRevealed: RevealHands(); break;
                case kFourSettlement: ShowRoundOver(); break;
                default: break;
            }
        else
            switch (phase)
            {
                case kPhaseWaiting: ResetToWaiting(); break;
                case kFiveBidding: ShowBidding(); break;
                case kFiveBanker: ShowBanker(); break;
                case kFiveStaking: ShowStaking(); break;
                case kFiveStakingOver:
                    // In this order the flag falls when staking ends, so a deal phase that comes
                    // afterwards runs normally.
                    needsRestore = false;
                    EndStaking();
                    break;
                case kFiveDealt:
                    if (!needsRestore)
                        PrepareDeal(kCardsPerHand);
                    break;
                case kFiveOpening: ShowOpening(); break;
                case kFiveRevealed: RevealHands(); break;
                case kFiveSettlement: ShowRoundOver(); break;
                default: break;
            }
    }

    // [SECTION] Waiting and the table reset
    void ChipGameRulesB::ResetToWaiting()
    {
        OwnSeat();
        ShowSeatDisplay();
        ResetTable();
        Ref<Array<SeatState>> states = get_SeatStates();
        for (int32_t i = 0; i < states->get_Length(); ++i)
        {
            states->at(i).timerOn = 0;
            states->at(i).timerTicks = kResetTimerTicks;
        }
        // Hand type 0 selects the plain row, which undoes the grouped arrangement ShowHandType may
        // have left on the cards.
        for (int32_t p = 1; p <= kSeats; ++p)
            LayOutSeatCards(p, 0);
        roundOverTimer.timerOn = 0;
        roundOver = false;
        roundOverTimerOn = false;
        Ref<ChipGameViewB> view = get_ChipView();
        if (view.Get() != nullptr)
            ShowAt(view->seatItemGrid, 0, false);
        HideTimer();
        // Lets the next bidding or opening phase arm its timer; while this stays true those phases
        // skip that step.
        phaseTimerStarted = false;
        if (view.Get() != nullptr)
            view->DestroySeatEffects();
        ScaleSeatPanels();
        ShowAll(seatResultMarks, false);
    }

    void ChipGameRulesB::ResetTable()
    {
        // The index is a card slot for the seat rows and a zero-based view position for the marks
        // and bid labels, so kCardsPerHand also limits how many of those are hidden.
        for (int32_t i = 0; i < kCardsPerHand; ++i)
        {
            for (int32_t p = 1; p <= kSeats; ++p)
                if (MeshRow row = SlotsAt(p); row.Get() != nullptr && i < row->get_Length() && Alive(row->at(i)))
                    row->at(i)->get_gameObject()->SetActive(false);
            ShowAt(seatReadyMarks, i, false);
            ShowAt(bankerMarks, i, false);
            if (bidLabels.Get() != nullptr && i < bidLabels->get_Length())
                ShowObject(bidLabels->at(i), false);
        }
        // The button needs both conditions: the player's own state is still waiting, and further
        // rounds are allowed. readyAllowed turns false in ShowRoundOver on the last round and in
        // OnRoundEnd.
        Show(readyButton, OwnPlayState() == ChipGameRules::kStateWaiting && readyAllowed);
        Show(roundOverPanel, false);
        // The count goes back to zero together with hiding the pool, so the chips are kept for
        // reuse and the next spawn starts from an empty table.
        chipCount = 0;
        ShowAll(chipPool, false);
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr)
            view->ResetSeatAnims();
        selectedStake = 0;
        // Zero is what ShowStaking takes as the first pass of a staking phase. Without this reset
        // the next round would get no stake panel, sound or timer.
        tickCounter = 0;
        // Starts at 1, so entry 0 is left as it is.
        for (int32_t i = 1; seatStakeMarks.Get() != nullptr && i < seatStakeMarks->get_Length(); ++i)
            Show(seatStakeMarks->at(i), false);
        for (const ObjectRef& object : { ObjectOf(showButton), stakePanel, stakePanelB2, ObjectOf(bidPanel), bidPanelB3, chipPrefab })
            Show(object, false);
    }

    // [SECTION] Cards of the seats
    void ChipGameRulesB::ShowSeatCards(int32_t seat, int32_t count, bool hidden)
    {
        // Seat numbers and view positions are different counts: table data is indexed by seat,
        // screen objects by view position. A seat with no valid position gives a null row, and
        // nothing is drawn.
        const int32_t p = SeatToView(seat);
        MeshRow slots = SlotsAt(p);
        if (slots.Get() == nullptr)
            return;
        for (int32_t i = 0; i < count && i < slots->get_Length(); ++i)
        {
            // Cards of all seats lie in one flat array, kCardsPerHand per seat. If a hand is five
            // cards, the second card of seat 3 is at (3 - 1) * 5 + 1 = 11.
            const int32_t at = (seat - 1) * kCardsPerHand + i;
            int32_t v = table.state.cards->at(at);
            // Hidden means hidden from the others: view position 1 still gets its faces, taken
            // from ownCards, while the other positions get the back value.
            if (hidden)
                v = p == 1 ? table.state.ownCards->at(at) : kBackValue;
            ChipGameRules::ShowCard(System::ToString(v), slots->at(i));
        }
    }

    void ChipGameRulesB::ShowFourCards()
    {
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (IsSeatTaken(seat - 1))
                ShowSeatCards(seat, kFourCards, SeatEntry(seat).opened == 0);
    }

    void ChipGameRulesB::ShowWaitMarks(bool forBid)
    {
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            if (!IsSeatTaken(seat - 1))
                continue;
            const ChipBSeatEntry& e = SeatEntry(seat);
            // Zero stands for no decision yet, both for the bid and for the stake. For the stake,
            // a set kNoWait mark also excuses the seat from being waited for. Marks of empty seats
            // are not touched by this loop.
            const bool waiting = forBid ? e.marks->at(ChipBSeatEntry::kBid) == 0
                                        : e.numbers->at(ChipBSeatEntry::kStake) == 0 && e.marks->at(ChipBSeatEntry::kNoWait) == 0;
            ShowAt(seatWaitMarks, SeatToView(seat) - 1, waiting);
        }
    }

    // Moves the card meshes by copying the local positions of placeholder objects, so the
    // arrangement itself is edited in the scene and not here. The shortest of the hand size and
    // the two arrays ends the loop.
    void ChipGameRulesB::LayOutSeatCards(int32_t viewPosition, int32_t handType)
    {
        MeshRow slots = SlotsAt(viewPosition);
        ObjectArray places = handType > 0 ? GroupedRow(viewPosition) : PlainRow(viewPosition);
        if (slots.Get() == nullptr || places.Get() == nullptr)
            return;
        for (int32_t j = 0; j < kCardsPerHand && j < slots->get_Length() && j < places->get_Length(); ++j)
            if (Alive(slots->at(j)) && Alive(places->at(j)))
                slots->at(j)->get_transform()->set_localPosition(places->at(j)->get_transform()->get_localPosition());
    }

    void ChipGameRulesB::ShowHandType(int32_t seat)
    {
        // Opening and reveal can both reach this for the same seat, repeatedly. The flag makes the
        // effect, the arrangement and the sound happen once; ShowOpening clears it on the first
        // pass of the next opening.
        if (seatResultShown->at(seat - 1) != 0)
            return;
        seatResultShown->at(seat - 1) = 1;
        const int32_t p = SeatToView(seat);
        const int32_t handType = table.state.handTypes->at(seat - 1);
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr)
        {
            view->CreateSeatEffect(p, handType);
            view->ShowSeatEffect(p, handType, false);
        }
        // A type above zero moves the cards to the grouped places, while type 0 keeps them in the
        // plain row.
        LayOutSeatCards(p, handType);
        PlayPairSound(get_SeatStates()->at(0).voiceKind, handType);
    }

    // [SECTION] Bidding, the banker and staking
    void ChipGameRulesB::ShowBidding()
    {
        const int32_t own = OwnSeat();
        const bool four = optionB3 == kFourCardOrder;
        // A player placed past the seats watches: no bid of their own is due.
        if (own < 1 || own > kSeats || SeatEntry(own).marks->at(ChipBSeatEntry::kBid) != 0)
            bidPending = 0;
        else if (four)
        {
            // The four-card order waits for the flag, which keeps the panel down until the bid is
            // really due. The five-card order below shows its panel without such a test.
            if (bidPending > 0)
            {
                Show(bidPanelB3, true);
                ShowObject(bidPanel, false);
                ShowFourCards();
            }
        }
        else
        {
            ShowObject(bidPanel, true);
            Show(bidPanelB3, false);
        }
        // The phase can be applied many times while bids come in. The flag arms the timer on the
        // first pass alone, since arming it again would restart the countdown.
        if (!phaseTimerStarted)
        {
            phaseTimerStarted = true;
            ArmTurnTimer(false);
        }
        if (four)
            ShowWaitMarks(true);
    }

    void ChipGameRulesB::ShowBanker()
    {
        // Seat 0 means no banker has been chosen, so no mark is lit.
        if (table.state.bankerSeat != 0)
            ShowAt(bankerMarks, SeatToView(table.state.bankerSeat) - 1, true);
        ShowObject(bidPanel, false);
        Show(bidPanelB3, false);
        if (optionB3 == kFourCardOrder)
        {
            ShowFourCards();
            ShowWaitMarks(true);
        }
        ShowBankerBids();
        HideTimer();
        // Releases the flag so that the next phase guarded by it can start its own countdown.
        phaseTimerStarted = false;
    }

    // Works in two modes. During bidding it plays the label of each seat that has bid. In later
    // phases it hides those labels and then replays the banker's alone. Outside the four-card
    // order, or before bidding, it does nothing.
    void ChipGameRulesB::ShowBankerBids()
    {
        if (optionB3 != kFourCardOrder || table.state.phase < kFourBidding)
            return;
        const auto playBid = [&](int32_t seat) {
            const int32_t p = SeatToView(seat);
            if (bidLabels.Get() == nullptr || p < 1 || p > bidLabels->get_Length())
                return;
            ObjectRef label = ObjectOf(bidLabels->at(p - 1));
            // The label is activated before its animation is started, because the animation plays
            // on that same object.
            Show(label, true);
            PlayHandTypeAnimName(label, GetBidText(SeatEntry(seat).marks->at(ChipBSeatEntry::kBid)));
        };
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            if (!IsSeatTaken(seat - 1) || SeatEntry(seat).marks->at(ChipBSeatEntry::kBid) == 0)
                continue;
            if (table.state.phase == kFourBidding)
                playBid(seat);
            else if (bidLabels.Get() != nullptr && SeatToView(seat) >= 1 && SeatToView(seat) <= bidLabels->get_Length())
                ShowObject(bidLabels->at(SeatToView(seat) - 1), false);
        }
        const int32_t banker = table.state.bankerSeat;
        // The banker's label comes after the loop on purpose: the loop has just hidden it along
        // with the other bidders' labels.
        if (table.state.phase == kFourBidding || banker < 1 || banker > kSeats)
            return;
        ShowAt(bankerMarks, SeatToView(banker) - 1, true);
        playBid(banker);
    }

    void ChipGameRulesB::PlayHandTypeAnimName(ObjectRef object, StringRef bidText)
    {
        // The animator state is found by name, built from the prefix and the bid text. Changing
        // what GetBidText returns therefore also changes which state is looked for.
        if (Alive(object))
            PlayAnimatorState(object, String::Concat(Text(texts::kBidAnimPrefix), bidText), -1, 1);
    }

    void ChipGameRulesB::ShowStaking()
    {
        const int32_t own = OwnSeat();
        // One-time work of the staking phase. Later passes find the counter above zero and refresh
        // only the wait marks, so the sound is not repeated and the countdown is not restarted.
        if (tickCounter == 0)
        {
            PlaySound(Text(texts::kStakingSound));
            // The banker places no stake and gets no panel. For the others optionB2 decides which
            // of the two panels is up, never both.
            if (own != table.state.bankerSeat)
            {
                Show(stakePanelB2, optionB2 != 0);
                Show(stakePanel, optionB2 == 0);
            }
            if (optionB3 == kFourCardOrder)
                ShowFourCards();
            ArmTurnTimer(false);
        }
        ShowWaitMarks(false);
        // Wraps to 1 and not to 0, because 0 would run the one-time block again in the middle of
        // the phase. Within these methods, ResetTable is what brings it back to 0.
        tickCounter = tickCounter >= kTickCounterLimit ? 1 : tickCounter + 1;
    }

    void ChipGameRulesB::EndStaking()
    {
        // Both panels are hidden without asking optionB2 which one was shown; hiding the other
        // changes nothing.
        Show(stakePanel, false);
        Show(stakePanelB2, false);
        if (optionB3 == kFourCardOrder)
            ShowFourCards();
        ShowWaitMarks(false);
        HideTimer();
        phaseTimerStarted = false;
    }

    // [SECTION] Dealing
    void ChipGameRulesB::PrepareDeal(int32_t rounds)
    {
        dealOrder = String::Empty();
        dealSeatCount = 0;
        dealIndex = 0;
        dealRound = 0;
        dealSkipTick = false;
        for (int32_t p = 1; p <= kSeats; ++p)
        {
            const int32_t seat = ViewToSeat(p);
            if (seat < 1 || !IsSeatTaken(seat - 1))
                continue;
            // Builds a list of the occupied view positions in ascending order. With positions 1, 3
            // and 4 taken it is "1_3_4" and dealSeatCount is 3. The count must match the list, as
            // it tells DealStep when a round is complete.
            dealOrder = dealSeatCount == 0 ? System::ToString(p) : String::Concat(dealOrder, Text("_"), System::ToString(p));
            ++dealSeatCount;
        }
        dealRounds = rounds;
        // A single round means the last card of the hand, so it goes straight to the final slot. A
        // longer deal begins at slot 1 and moves up by one slot per round.
        dealCardSlot = rounds == 1 ? kCardsPerHand : 1;
        // Set last, after the order, counters and slot are ready for DealStep.
        dealing = true;
    }

    // One call does one step: it launches one card, closes a round, or finishes the deal. dealing
    // marks a round in progress and dealRoundPending a round whose last card has been launched.
    // With both false the call ends without effect.
    void ChipGameRulesB::DealStep()
    {
        const int32_t own = OwnSeat();
        Ref<ChipGameViewB> view = get_ChipView();
        // Takes a 1-based slot, hence the final subtraction. With five cards a hand, slot 3 of
        // seat 2 reads index 5 + 3 - 1 = 7. It is called just for view position 1, as the other
        // positions get the card back.
        const auto ownCard = [&](int32_t slot) {
            return System::ToString(table.state.ownCards->at((own - 1) * kCardsPerHand + slot - 1) - cardBase);
        };
        if (dealing)
        {
            // A set skip flag uses up exactly one call and leaves the deal where it was. The same
            // test guards the end of a round below.
            if (dealSkipTick)
            {
                dealSkipTick = false;
                return;
            }
            Ref<ChipCardFlight> flight;
            if (!ChipGameRules::LaunchCard(flyingCards, dealIndex, deckPoint, dealCardSlot, flight))
            {
                dealing = false;  // no card to fly: the deal cannot go on
                return;
            }
            for (int32_t seat = 1; seat <= kSeats; ++seat)
            {
                if (!IsSeatTaken(seat - 1))
                    continue;
                const int32_t p = SeatToView(seat);
                MeshRow slots = SlotsAt(p);
                // Fills the slots of earlier rounds before the next card flies. While slot 3 is
                // being dealt, j runs over 0 and 1, the first two cards. Cards already active are
                // left alone, so faces are not set again on each step.
                for (int32_t j = 0; slots.Get() != nullptr && j <= dealCardSlot - 2 && j < slots->get_Length(); ++j)
                    if (Alive(slots->at(j)) && !slots->at(j)->get_gameObject()->get_activeSelf())
                        ChipGameRules::ShowCard(p == 1 ? ownCard(j + 1) : Text(ChipGameRules::kBackText), slots->at(j));
            }
            const int32_t target = ChipGameRules::DealTarget(dealOrder, dealIndex);
            // The last argument is true for the final card of the whole deal alone. With three
            // seats and four rounds, that is dealIndex 2 in dealRound 3.
            ChipGameRules::AimFlight(flight, target, SlotsAt(target), dealCardSlot, target == 1 ? ownCard(dealCardSlot) : Text(ChipGameRules::kBackText),
                                     dealIndex + 1 >= dealSeatCount && dealRound + 1 == dealRounds);
            PlaySound(Text(texts::kDealSound));
            // The index moves on after the flight has used it. Passing the last seat hands over to
            // the round-end branch on a later call, so that card has time to fly.
            if (++dealIndex >= dealSeatCount)
            {
                dealing = false;
                dealRoundPending = true;
            }
            // Restarts the repeating call after each launch, so the wait before the next step is
            // counted from this card.
            if (view.Get() != nullptr)
                view->RestartRepeating(Text(kDealMethod), kDealFirst, kDealRate);
            return;
        }
        if (!dealRoundPending)
            return;
        if (dealSkipTick)
        {
            dealSkipTick = false;
            return;
        }
        // dealRound counts finished rounds. If more remain, this call only prepares the next one
        // and launches nothing. After the final round dealCardSlot is not raised, so it still
        // names the last slot dealt: a four-round deal ends with it at 4, which the code below
        // relies on.
        if (++dealRound < dealRounds)
        {
            dealing = true;
            dealRoundPending = false;
            dealIndex = 0;
            ++dealCardSlot;
            return;
        }
        dealRoundPending = false;
        // Nothing shows a flown card on its arrival: the deal's last slot is filled here, as
        // each step fills the earlier ones (else the four-card bidding shows three).
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            if (!IsSeatTaken(seat - 1))
                continue;
            const int32_t p = SeatToView(seat);
            MeshRow slots = SlotsAt(p);
            const int32_t last = dealCardSlot - 1;
            if (slots.Get() != nullptr && last >= 0 && last < slots->get_Length() && Alive(slots->at(last)) &&
                !slots->at(last)->get_gameObject()->get_activeSelf())
                ChipGameRules::ShowCard(p == 1 ? ownCard(dealCardSlot) : Text(ChipGameRules::kBackText), slots->at(last));
        }
        // A watcher has neither a bid nor a hand to open, so for them the deal ends here.
        if (view.Get() == nullptr || own < 1 || own > kSeats)
            return;
        // The slot tells the two deals of the four-card order apart: after the first four cards a
        // bid is due, after the fifth the hand is to be opened. The five-card order also takes the
        // second branch. A player who has already acted gets no prompt.
        if (optionB3 == kFourCardOrder && dealCardSlot == kFourCards)
        {
            if (SeatEntry(own).marks->at(ChipBSeatEntry::kBid) == 0)
                view->StartDelayedAction(ChipGameViewB::kShowBidB3, 0, kPendingDelay);
        }
        else if (SeatEntry(own).opened == 0)
            view->StartDelayedAction(ChipGameViewB::kShowOpen, 0, kPendingDelay);
    }

    // [SECTION] Opening and the hands
    void ChipGameRulesB::ShowOpening()
    {
        const int32_t own = OwnSeat();
        // A watcher (placed past the seats) has no hand of their own to open.
        if (own < 1 || own > kSeats || SeatEntry(own).opened != 0)
        {
            showPending = 0;
            ShowObject(showButton, false);
        }
        else if (showPending > 0)
            ShowObject(showButton, true);
        // First pass of the phase. The result flags are cleared along with arming the timer,
        // before the loop below can call ShowHandType, so each opened hand is announced again in
        // the new round.
        if (!phaseTimerStarted)
        {
            phaseTimerStarted = true;
            ArmTurnTimer(false);
            for (int32_t i = 0; i < kSeats; ++i)
                seatResultShown->at(i) = 0;
        }
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            if (!IsSeatTaken(seat - 1))
                continue;
            const bool opened = SeatEntry(seat).opened != 0;
            // Unopened hands stay face down to the others and keep their wait mark. This draws the
            // whole hand on each pass, so it also shows cards whose deal was never animated.
            ShowSeatCards(seat, kCardsPerHand, !opened);
            ShowAt(seatWaitMarks, SeatToView(seat) - 1, !opened);
            if (opened)
                ShowHandType(seat);
        }
    }

    void ChipGameRulesB::RevealHands()
    {
        ShowObject(showButton, false);
        // Turns up all taken seats whether or not they opened. Hands already announced during
        // opening are skipped inside ShowHandType, so here the effects play for the remaining
        // ones.
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            if (!IsSeatTaken(seat - 1))
                continue;
            ShowSeatCards(seat, kCardsPerHand, false);
            ShowAt(seatWaitMarks, SeatToView(seat) - 1, false);
            ShowHandType(seat);
        }
        HideTimer();
        phaseTimerStarted = false;
    }

    // [SECTION] Settlement, the round's end and the result lines
    void ChipGameRulesB::ShowRoundOver()
    {
        roundOver = true;
        for (const ObjectRef& object : { ObjectOf(showButton), stakePanel, stakePanelB2, ObjectOf(bidPanel), bidPanelB3 })
            Show(object, false);
        if (SeatedAtTableB())
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            // Either counter reaching the total marks the last round, and the ready button is then
            // withheld by ResetTable and RefreshSeats.
            if (room.Get() != nullptr && room->Rules.Get() != nullptr &&
                (room->CurrentRound == room->Rules->TotalRounds || room->FinishedRounds == room->Rules->TotalRounds))
                readyAllowed = false;
        }
        ShowSeatResults();
        Show(roundOverPanel, true);
        // The round is complete, so any restore is over and the deals of the next round may be
        // animated.
        needsRestore = false;
        GameUtil::HideAllPanels();
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr)
            view->PlayResultPulse();
        const int32_t own = OwnSeat();
        // The range check comes first so that a watcher's number never reaches SeatEntry. The win
        // sound needs a gain above zero; a loss, an unchanged score and a watcher all take the
        // other sound.
        const bool won = own >= 1 && own <= kSeats && SeatEntry(own).numbers->at(ChipBSeatEntry::kScoreChange) > 0;
        PlaySound(Text(won ? texts::kWinSound : texts::kLoseSound));
    }

    void ChipGameRulesB::OnRoundEnd()
    {
        Ref<SessionController> session = SessionController::Instance;
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        // With no current entry the room timer is started with game id 0.
        if (Alive(session))
            SessionController::TryStartRoomTimer(session, entry.Get() != nullptr ? entry->GameId : 0);
        // A non-zero score change is used as the sign that a seat took part in the round.
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (SeatEntry(seat).numbers->at(ChipBSeatEntry::kScoreChange) != 0)
                SetSeatCameraDepth(SeatToView(seat), -1.0f);
        ShowSeatResults();
        GameUtil::HideAllPanels();
        // Must also be stored in the flag, not just hidden on screen, because RefreshSeats and
        // OnSecondTick show the button again whenever readyAllowed is true.
        readyAllowed = false;
        Show(readyButton, false);
    }

    void ChipGameRulesB::ApplyScores()
    {
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            const int32_t change = SeatEntry(seat).numbers->at(ChipBSeatEntry::kScoreChange);
            if (change == 0)
                continue;
            const int32_t p = SeatToView(seat);
            // With the options loaded the seat's score is overwritten by the last round's value,
            // so repeating the call cannot add it twice. Otherwise the change itself is passed to
            // ApplySeatScore. LastRoundScore takes a zero-based seat, and seatScores is indexed by
            // view position.
            if (optionsLoaded)
            {
                if (p >= 1)
                    seatScores->at(p - 1) = ChipGameRules::LastRoundScore(seat - 1);
            }
            else
                ApplySeatScore(seat, change, 2);
        }
        GameUtil::HideAllPanels();
    }

    void ChipGameRulesB::ShowRoundOverLater()
    {
        if (mySeatValue <= 0)
            RefreshMySeat();
        Show(roundOverPanel, true);
        // The count starts at kRoundOverStart and OnSecondTick raises it to kRoundOverTicks, so a
        // higher start shortens the time the panel stays up.
        roundOverTimer.timerOn = 1;
        roundOverTimer.timerTicks = kRoundOverStart;
    }

    // Turns the banker's bid into the multiple printed in the result line. The fixed bid counts as
    // 1, a bid up to 4 stands for itself, so 3 gives 3, and a higher one gives 0. No valid banker
    // also gives 0.
    int32_t ChipGameRulesB::BankerMultiple()
    {
        const int32_t banker = table.state.bankerSeat;
        if (banker < 1 || banker > kSeats)
            return 0;
        const int32_t b = SeatEntry(banker).marks->at(ChipBSeatEntry::kBid);
        return b == kBidFixed ? 1 : b <= kMultipleMax ? b : 0;
    }

    void ChipGameRulesB::ShowSeatResults()
    {
        // Cleared for all seats first, so a seat with no change does not keep the text of the
        // previous round.
        for (int32_t i = 0; i < kSeats; ++i)
            seatTexts->at(i) = String::Empty();
        Ref<ChipGameViewB> view = get_ChipView();
        for (int32_t i = 0; i < kSeats; ++i)
        {
            const int32_t p = SeatToView(i + 1);
            const ChipBSeatEntry& e = table.seats->at(i);
            const int32_t change = e.numbers->at(ChipBSeatEntry::kScoreChange);
            ShowAt(seatResultMarks, p - 1, change != 0);
            if (change == 0)
                continue;
            // Six pieces joined in order: stake label, stake, multiple label, multiple, type
            // label, type name. In the five-card order the two multiple pieces are empty, so that
            // line holds just the stake and the type.
            Ref<Array<StringRef>> parts = Array<StringRef>::New(6);
            parts->at(0) = Text(texts::kResultStakeText);
            parts->at(1) = System::ToString(e.numbers->at(ChipBSeatEntry::kStake));
            const bool four = optionB3 == kFourCardOrder;
            parts->at(2) = four ? Text(texts::kResultMultipleText) : String::Empty();
            parts->at(3) = four ? System::ToString(BankerMultiple()) : String::Empty();
            parts->at(4) = Text(texts::kResultTypeText);
            parts->at(5) = GetFixedName(table.state.handTypes->at(i));
            // Stored by seat index, while the text object below is found by view position. The
            // stored text is kept even when there is no view to draw it.
            seatTexts->at(i) = String::Concat(parts);
            if (view.Get() == nullptr || view->resultTexts.Get() == nullptr || p < 1 || p > view->resultTexts->get_Length() ||
                !Alive(view->resultTexts->at(p - 1)))
                continue;
            TextRef line = view->resultTexts->at(p - 1);
            line->set_text(seatTexts->at(i));
            // Style 0 is for a gain and style 1 for a loss, so both must exist before either is
            // used. A change of 0 never gets this far.
            if (view->resultStyles.Get() != nullptr && view->resultStyles->get_Length() > 1)
                line->set_color(view->resultStyles->at(change > 0 ? 0 : 1));
        }
    }

    // [SECTION] The seat refresh
    void ChipGameRulesB::RefreshSeats(int32_t reason)
    {
        Ref<Array<SeatState>> states = get_SeatStates();
        // Higher reasons wipe the table before the seats are redrawn. This must come first,
        // because the wipe hides the ready marks that the loop below may show again.
        if (reason > 1)
        {
            ResetTable();
            ShowSeatDisplay();
        }
        if (reason == kRefreshReasonRestart)
        {
            states->at(0).timerTicks = kResetTimerTicks;
            for (int32_t i = 0; i < kSeats; ++i)
                readyPlayed->at(i) = 0;
        }
        OwnSeat();
        // Worked out again after OwnSeat, since the ResetTable above runs for some reasons only.
        Show(readyButton, OwnPlayState() == ChipGameRules::kStateWaiting && readyAllowed);
        Ref<ChipGameViewB> view = get_ChipView();
        const ChipGameRules::SeatRefreshParts parts = { seatPlayerPanels, seatReadyMarks,
                                                        view.Get() != nullptr ? view->seatItemGrid : ObjectArray(),
                                                        seatAvatarImages, readyPlayed, seatScores, optionsLoaded, true };
        for (int32_t i = 0; i < kSeats; ++i)
        {
            const int32_t p = SeatToView(i + 1);
            // Positions outside the view, and seats for which RefreshSeatPlayer returns false,
            // keep their timer as it is.
            if (p < 1 || !ChipGameRules::RefreshSeatPlayer(*this, i, p, parts, ownKind14Number))
                continue;
            // The states are kept by view position, not by the seat index the loop counts.
            SeatState& s = states->at(p - 1);
            // Ready and playing seats need no countdown, so theirs is stopped and rewound. A seat
            // in the auto state is left alone, and the remaining states start the countdown and
            // show the panel.
            if (s.state == ChipGameRules::kStateReady || s.state == ChipGameRules::kStatePlaying)
            {
                s.timerTicks = kResetTimerTicks;
                s.timerOn = 0;
            }
            else if (s.state != ChipGameRules::kStateAuto)
            {
                s.timerOn = 1;
                ShowAt(seatPlayerPanels, p - 1, true);
            }
        }
        if (Alive(tableText))
            tableText->set_text(get_MenuLabel());
        GameUtil::HideAllPanels();
    }

    // [SECTION] The table timer and the one-second tick
    void ChipGameRulesB::ArmTurnTimer(bool suppress)
    {
        if (suppress)
            return;
        // The value set here is a starting point, not a duration: OnSecondTick counts up to
        // kTimerEnd. A start of kTimerEnd - 5 leaves five seconds. Phases not named below keep the
        // current value, but the timer is still switched on and shown.
        const uint8_t phase = table.state.phase;
        if (optionB3 == kFourCardOrder)
        {
            if (phase == kFourBidding || phase == kFourStaking)
                turnTimer.seconds = kShortTimer;
            else if (phase == kFourOpening)
                turnTimer.seconds = kLongTimer;
        }
        else if (phase == kFiveBidding)
            turnTimer.seconds = kLongTimer;
        else if (phase == kFiveStaking || phase == kFiveOpening)
            turnTimer.seconds = kShortTimer;
        turnTimer.active = 1;
        ShowTimer();
    }

    void ChipGameRulesB::ShowTimer()
    {
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr && view->timerDigits.Get() != nullptr)
            for (int32_t i = 0; i < view->timerDigits->get_Length(); ++i)
                Show(ObjectOf(view->timerDigits->at(i)), true);
        Show(timerObject, true);
    }

    // Affects the display alone. turnTimer keeps its active flag and its count, which OnSecondTick
    // and ArmTurnTimer manage.
    void ChipGameRulesB::HideTimer()
    {
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr && view->timerDigits.Get() != nullptr)
            for (int32_t i = 0; i < view->timerDigits->get_Length(); ++i)
                Show(ObjectOf(view->timerDigits->at(i)), false);
        Show(timerObject, false);
    }

    void ChipGameRulesB::OnSecondTick()
    {
        Ref<ChipGameViewB> view = get_ChipView();
        if (turnTimer.active != 0)
        {
            const int32_t v = turnTimer.seconds;
            if (v < kTimerEnd)
            {
                int32_t tens = 0, units = 0;
                // The display counts down while the stored value counts up. With 12 seconds left,
                // tens is 1 and units is 2; digit object 0 takes the units and object 1 the tens.
                SplitTensUnits(kTimerEnd - v, tens, units);
                if (view.Get() != nullptr && view->timerDigits.Get() != nullptr && view->timerDigits->get_Length() > 1)
                {
                    const Ref<String> prefix = Text(texts::kTimerDigitPrefix);
                    GameUtil::SetItemVisual(view->timerDigits->at(0), String::Concat(prefix, System::ToString(units)), nullptr, false, nullptr);
                    GameUtil::SetItemVisual(view->timerDigits->at(1), String::Concat(prefix, System::ToString(tens)), nullptr, false, nullptr);
                }
                turnTimer.seconds = v + 1;
                // Two warning stages. Before kWarnTwiceAt the first warning sounds on each tick
                // once v + 1 reaches kWarnFrom. From kWarnTwiceAt on the second sounds once, held
                // back by the flag, which the earlier ticks clear for the next countdown.
                if (v < kWarnTwiceAt)
                {
                    timerSoundPlayed = false;
                    if (v + 1 >= kWarnFrom)
                        TimeoutWarning(1);
                }
                else if (!timerSoundPlayed)
                {
                    TimeoutWarning(2);
                    timerSoundPlayed = true;
                }
            }
            else
            {
                // Time is up: the timer is hidden, switched off and rewound, so later ticks skip
                // this block until ArmTurnTimer runs again.
                HideTimer();
                turnTimer.active = 0;
                turnTimer.seconds = kResetTimerTicks;
            }
        }
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (IsSeatTaken(seat - 1))
                ShowAt(seatAutoMarks, SeatToView(seat) - 1,
                       GetSeatPlayerNumber(seat - 1, ChipGameRules::kKindPlayState) == ChipGameRules::kStateAuto);
        const int32_t own = OwnSeat();
        // Brings the show button back if the opening phase finds it hidden while the player's hand
        // is still closed. The seat range is tested before SeatEntry is read.
        if (table.state.phase == OpeningPhase() && own >= 1 && own <= kSeats && SeatEntry(own).opened == 0 && !IsShown(ObjectOf(showButton)))
            ShowObject(showButton, true);
        // Both the flag and the timer's own switch must be on for the panel's time to run.
        if (roundOverTimerOn && roundOverTimer.timerOn > 0)
        {
            if (roundOverTimer.timerTicks < kRoundOverTicks)
                ++roundOverTimer.timerTicks;
            else
            {
                Show(roundOverPanel, false);
                // Clears both of those, so the panel is closed once. The button is handled
                // afterwards, since the reset sets it by its own rule.
                ResetToWaiting();
                if (readyAllowed)
                    Show(readyButton, true);
            }
        }
        if (table.state.phase == kFourBidding)
        {
            if (panelResetTicks > kPanelResetEvery)
            {
                ResetSeatPanels();
                panelResetTicks = 0;
            }
            else
                ++panelResetTicks;
        }
        // Stops at zero and never goes negative.
        if (viewCountdown > 0)
            --viewCountdown;
    }

    // [SECTION] Stake buttons and action controls
    void ChipGameRulesB::OnStakeButton(uint8_t level)
    {
        // Stored before SendStake, which takes no argument and so cannot be told the level
        // directly.
        selectedStake = level;
        // Levels count from 1 and buttons from 0, so level 2 enlarges button 1 and returns the
        // others to normal size. A level outside the range leaves the sizes alone but is still
        // sent.
        if (level >= 1 && level <= kStakeLevels)
            for (int32_t j = 0; stakeButtons.Get() != nullptr && j < kStakeButtons && j < stakeButtons->get_Length(); ++j)
                ScaleObjectB(stakeButtons->at(j), j + 1 == level ? kPickedScaleB : 1.0f);
        SendStake();
    }

    void ChipGameRulesB::HideActionPanel(int32_t kind)
    {
        // A control is hidden only if its phase has already passed. A request that arrives while
        // the phase is still running leaves the control up, so the player can still act.
        const uint8_t phase = table.state.phase;
        switch (kind)
        {
            case kControlBid:
                if (phase != BiddingPhase())
                {
                    ShowObject(bidPanel, false);
                    Show(bidPanelB3, false);
                }
                return;
            case kControlStake:
                if (phase != StakingPhase())
                {
                    Show(stakePanel, false);
                    Show(stakePanelB2, false);
                }
                return;
            case kControlOpen:
                if (phase != OpeningPhase())
                    ShowObject(showButton, false);
                return;
            default: return;
        }
    }

    // [SECTION] Chips
    ChipGameRulesB::Ints ChipGameRulesB::AmountToChips(int32_t amount)
    {
        // CountChips calls back for the kind and unit of a chip, and the lambda adds this
        // variant's option and threshold lists. It uses them through this at the moment of the
        // call, so a changed option applies to the next amount.
        return ChipGameRules::CountChips(amount, [this](int32_t a, int32_t& kind, int32_t& unit) {
            BreakdownStep(a, optionB2, chipThresholds, chipThresholdsB2, kind, unit);
        });
    }

    // Uses limits written into the code, not the threshold arrays that BreakdownStep reads, so
    // changing those arrays does not move these limits. Zero and negative amounts give kind 0.
    int32_t ChipGameRulesB::TopChipKind(int32_t amount)
    {
        if (amount <= 0)
            return 0;
        switch (DigitCount(amount))
        {
            case 1:
                if (amount >= 5)
                    return 5;
                if (optionB2 != 0)
                    return amount;
                return amount == 1 ? 1 : 2;
            case 2: return 6;
            case 3: return amount < 500 ? 5 : 6;
            case 4: return amount < 5000 ? 7 : 8;
            case 5: return amount < 50000 ? 9 : 10;
            // Six to nine digits share one split: 400000 gives 11, while 500000 and 2000000 both
            // give 12. Ten digits fall through to 0.
            case 6:
            case 7:
            case 8:
            case 9: return amount < 500000 ? 11 : 12;
            default: return 0;
        }
    }

    void ChipGameRulesB::SpawnChips(Ints counts, int32_t viewPos, int32_t fromKind)
    {
        ChipGameRules::SpawnPooledChips(chipPool, chipCount, chipPrefab, chipParent, counts, viewPos, fromKind, kChipScaleB);
    }

    // The chip counts and the starting kind come from the same amount, which keeps the two in step
    // for one flight.
    void ChipGameRulesB::FlyChips(int32_t viewPos, int32_t amount) { SpawnChips(AmountToChips(amount), viewPos, TopChipKind(amount)); }

    void ChipGameRulesB::CollectChips() { ChipGameRules::CollectPooledChips(chipPool, chipCount); }
}
