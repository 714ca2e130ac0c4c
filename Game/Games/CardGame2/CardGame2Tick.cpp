// Card table game 2's once-per-second tick: the round-over display, the idle restart, the
// next-round countdown, the bonus walk, the own badge countdowns, the seat timers with their
// warnings, the turn arrows and the buttons of laid-open hands.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace card_game2_tick
    {
        StringRef TickText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // Reads the object's own active flag after a liveness test, so a reference that is unset
        // or destroyed counts as not shown and is not dereferenced.
        bool Shown(const CardGame2Rules::ComponentRef& c) { return MorvaEngine::Object::op_Implicit(c) && c->get_gameObject()->get_activeSelf(); }

        bool ShownObject(const Ref<MorvaEngine::GameObject>& o) { return MorvaEngine::Object::op_Implicit(o) && o->get_activeSelf(); }

        // A missing array counts as length 0, which lets the loops and bounds tests below run
        // without a null test of their own.
        template<class T>
        int32_t Length(const Ref<Array<T>>& a) { return a.Get() != nullptr ? a->get_Length() : 0; }

        // With kBadgeWaitPrefix and 5 this gives "等待队友：5 s".
        StringRef BadgeText(const char* prefix, int32_t n) { return String::Concat(TickText(prefix), System::ToString(n), TickText(texts::kBadgeSuffix)); }
    }

    using namespace card_game2_tick;

    // Runs its steps in a fixed order, and later steps may override buttons set by earlier ones.
    // It ends early in three places: when my seat is not known, while the next-round countdown
    // runs, and, near the end, when neither hand of my team is laid open or one of them is under
    // control.
    void CardGame2Rules::Tick()
    {
        // Seats are 1-based and the state arrays 0-based, so a seat below 1 has to stop here,
        // before the first access at m - 1.
        const int32_t m = MySeat();
        if (m < 1)
            return;
        const int32_t q = PartnerOf(m);
        Ref<CardGame2View> view = get_TypedView();
        // True when either hand of my team is laid open. It is read once, so the whole tick works
        // with the value from before any StartRound below.
        const bool open = state.handShown->at(m - 1) != 0 || state.handShown->at(q - 1) != 0;

        // The round that ended is shown once.
        if (resumeMark >= 0)
        {
            if (view.Get() != nullptr && options.optionA == 0)
                view->SetDeckCardsVisible(true);
            for (const ComponentRef& c : { playButton, passButton, partnerPlayButton, partnerPassButton })
                ShowComponent(c, false);
            if (view.Get() != nullptr)
            {
                ShowObject(view->counterMark, false);
                view->PlaceDeckCards();
                if (options.optionA == 0)
                    for (int32_t k = 0; k < Length(view->deckCards); ++k)
                        if (MorvaEngine::Object::op_Implicit(view->deckCards->at(k)))
                            view->deckCards->at(k)->get_gameObject()->SetActive(true);
                // SetDeckCardsVisible(true) leaves the count badge as it is, so the badge is
                // hidden here on its own.
                ShowObject(view->deckCountBadge, false);
            }
            if (options.optionA != 0)
            {
                ShowBottomOnDealCards();
            }
            else if (view.Get() != nullptr && MorvaEngine::Object::op_Implicit(view->deckRoot))
                view->MoveCardToA(view->deckRoot->get_gameObject());
            // The negative mark keeps this block from running again on the next tick.
            resumeMark = -1;
        }
        else if (resumeMark == kResumeWaiting && state.phase == 4)
        {
            // The phase leaves 4 before StartRound runs, so the round does not start on top of the
            // old phase.
            state.phase = 0;
            StartRound();
            resumeMark = -1;
        }

        // The check stays due until a play with a seat is on the table. It is then used up even if
        // the phase or a laid-open hand means that no button changes.
        if (teamButtonCheck == kTeamCheckDue && state.handShown.Get() != nullptr && state.currentPlay.seat != 0)
        {
            if (state.phase == kPlayPhase && !open)
                ShowComponent(teamButtonA, state.cardsLeft->at(m - 1) >= 1 && state.cardsLeft->at(q - 1) >= 1);
            teamButtonCheck = 0;
        }
        if (viewCooldown > 0)
            --viewCooldown;
        // Counted afresh each tick, so it follows the cards without the code that moves them
        // having to report a change.
        myColumnCount = CountMyColumns();
        if (columnHintTicks > 0)
            --columnHintTicks;

        // The idle restart asks once, when the counter parks.
        if (idleTicks >= 0)
        {
            // While the blocking panel is shown or my play attribute is not 0, the counter keeps
            // rising and the test is repeated on the next tick. A negative counter switches the
            // whole step off.
            if (idleTicks > kIdleLimit && !Shown(blockingPanel) && GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), kPlayAttribute) == 0)
            {
                RestartTable(kRestartCode);
                // One less than the parked value, because the increment below still runs in this
                // tick and brings the counter to exactly kIdleParked.
                idleTicks = kIdleParked - 1;
            }
            ++idleTicks;
        }

        // While this countdown runs, the tick ends here, so the bonus walk, the badges, the seat
        // timers and the arrows all stand still until the round has started.
        if (countdownRunning)
        {
            Ref<SeatViewGroup> seats = view.Get() != nullptr ? view->seatGroup : Ref<SeatViewGroup>();
            if (countdownTicks >= kCountdownLength)
            {
                if (seats.Get() != nullptr)
                    seats->ForEachSetState(1);
                if (view.Get() != nullptr)
                    view->RefreshSeatViews();
                countdownRunning = false;
                countdownTicks = 0;
                StartRound();
            }
            else
            {
                if (seats.Get() != nullptr)
                    seats->ForEachSetState(0);
                // Shows the seconds that remain: at 0 ticks the full length, at the last tick
                // before the start 1. The number 0 is not shown, since that tick starts the round
                // instead.
                SetBadgeText(countdownLabel, System::ToString(kCountdownLength - countdownTicks));
            }
            ++countdownTicks;
            return;
        }

        // The bonus walk shows one seat's bonus at a time, in seat order, and skips seats without
        // one. With counts 0, 3, 0, 1 it shows seat 2, then seat 4, and then moves on to play.
        if (bonusShowState == 2 && state.phase == 1)
        {
            const ObjectArray shows = view.Get() != nullptr ? view->bonusShowObjects : ObjectArray();
            // Takes a seat number and turns it into a view position, since the show objects are
            // ordered by position. Without a view the array is empty and the call does nothing.
            auto showAt = [&](int32_t seat, bool shown) {
                const int32_t p = ViewPosition(seat);
                if (p >= 1 && p <= Length(shows))
                    ShowObject(shows->at(p - 1), shown);
            };
            if (bonusScrollTicks > 0)
            {
                // Hides every seat passed so far, not just the last one shown, before the next
                // seat is shown or the walk ends.
                for (int32_t s = 1; s <= bonusScrollSeat && s <= kSeatCount; ++s)
                    showAt(s, false);
                if (bonusScrollSeat >= kSeatCount)
                {
                    // State 3 closes the walk, so the outer condition fails from the next tick on.
                    bonusScrollTicks = 0;
                    bonusShowState = 3;
                    if (state.phase == 1)
                        state.phase = kPlayPhase;
                    if (!open)
                    {
                        const bool partnerHolds = state.cardsLeft->at(q - 1) > 0;
                        // The first team button needs cards in both hands. If just my partner has
                        // run out, the second one is offered instead, provided neither hand is
                        // controlled already.
                        ShowComponent(teamButtonA, state.cardsLeft->at(m - 1) >= 1 && partnerHolds);
                        if (state.cardsLeft->at(m - 1) >= 1 && !partnerHolds)
                            ShowComponent(teamButtonB, state.handControl->at(m - 1) == 0 && state.handControl->at(q - 1) == 0);
                    }
                    const int32_t p = ViewPosition(state.turnSeat);
                    SetTurnTimer(p);
                    UpdateActionButtons(p);
                    if (view.Get() != nullptr && options.optionA == 0)
                        for (int32_t k = 0; k < Length(view->deckCards); ++k)
                            if (MorvaEngine::Object::op_Implicit(view->deckCards->at(k)))
                                view->deckCards->at(k)->get_gameObject()->SetActive(true);
                }
                else
                {
                    // bonusScrollSeat is the 1-based seat last shown, which is also the 0-based
                    // index of the seat after it, so the search starts there without adding 1.
                    int32_t k = bonusScrollSeat;
                    while (k < kSeatCount && state.bonusCounts->at(k) <= 0)
                        ++k;
                    if (k < kSeatCount)
                    {
                        showAt(k + 1, true);
                        ApplyScoreRow(k);
                        // The increment at the end of the block turns -1 into 0 and the next tick
                        // turns 0 into 1, so a shown seat stays up for two ticks before the walk
                        // moves on.
                        bonusScrollTicks = -1;
                        bonusScrollSeat = k + 1;
                    }
                    else
                        bonusScrollSeat = kSeatCount;
                    GameUtil::HideAllPanels();
                }
            }
            ++bonusScrollTicks;
        }

        if (Length(get_SeatStates()) > 0)
        {
            // Entry 0 holds my own countdowns. It is taken by reference, so the changes below are
            // kept.
            SeatState& mine = get_SeatStates()->at(0);
            // Outside play the own countdowns only run while the first one counts down.
            const bool badgeRunning = mine.badgeTicks > 0;
            // A badge count that has reached 0 in phase 1 or earlier rests there, and its buttons
            // are settled once the phase is above 1.
            const bool counting = badgeRunning || state.phase > 1;
            if (badgeRunning)
            {
                // Counted down before it is shown: a start value of 3 shows 2, 1 and 0, and the
                // tick after that settles the buttons.
                --mine.badgeTicks;
                ShowComponent(badgePanel, true);
                SetBadgeText(badgePanel, BadgeText(texts::kBadgeWaitPrefix, mine.badgeTicks));
            }
            else if (counting)
            {
                if (mine.badgeTicks == 0)
                {
                    const bool bothFree = state.handControl->at(m - 1) == 0 && state.handControl->at(q - 1) == 0;
                    const bool asked = state.seatMarksB->at(m - 1) != 0 || state.seatMarksB->at(q - 1) != 0;
                    const bool mineHolds = state.cardsLeft->at(m - 1) >= 1;
                    // My mark is cleared first, so the test below depends on my other mark and on
                    // my partner's mark.
                    state.seatMarksA->at(m - 1) = 0;
                    if (state.seatMarksC->at(m - 1) == 0 && state.seatMarksA->at(q - 1) == 0)
                    {
                        if (!mineHolds)
                            ShowComponent(teamButtonA, false);
                        else if (state.cardsLeft->at(q - 1) >= 1)
                            ShowComponent(teamButtonA, true);
                        else
                        {
                            ShowComponent(teamButtonA, false);
                            ShowComponent(teamButtonB, bothFree);
                        }
                    }
                    // This second choice has the last word. With closed hands and cards left at my
                    // partner's seat it just hides the second button and keeps what was chosen
                    // above for the first; in the other cases it sets the first button anew.
                    if (!open)
                    {
                        if (state.cardsLeft->at(q - 1) < 1)
                        {
                            ShowComponent(teamButtonA, false);
                            ShowComponent(teamButtonB, bothFree);
                        }
                        else
                            ShowComponent(teamButtonB, false);
                    }
                    else
                    {
                        ShowComponent(teamButtonA, false);
                        if (bothFree)
                            ShowComponent(teamButtonB, !asked && mineHolds);
                        else
                        {
                            ShowComponent(teamButtonB, false);
                            ShowComponent(teamButtonC, state.handControl->at(m - 1) == kControlledHand && mineHolds);
                        }
                        if (!asked)
                            for (const ComponentRef& c : { panelC, panelD, badgePanel })
                                ShowComponent(c, false);
                    }
                    // -1 means settled; without it the buttons would be chosen again on every
                    // tick.
                    mine.badgeTicks = -1;
                }
            }
            if (counting)
            {
                // This count writes to the same panel as the badge count above. If both run, its
                // text is written later in the tick and is the one that stays.
                if (mine.settleTicks > 0)
                {
                    --mine.settleTicks;
                    SetBadgeText(badgePanel, BadgeText(texts::kBadgeSettlePrefix, mine.settleTicks));
                }
                else if (mine.settleTicks == 0)
                {
                    ShowComponent(badgePanel, false);
                    mine.settleTicks = -1;
                    if (state.cardsLeft->at(m - 1) == 0)
                    {
                        ShowComponent(panelC, false);
                        ShowComponent(panelD, false);
                    }
                }
            }
        }

        for (int32_t i = 0; i < Length(get_SeatStates()) && i < kSeatCount; ++i)
        {
            SeatState& seat = get_SeatStates()->at(i);
            if (seat.timerOn > 0)
            {
                // The ticks stop one above kTimerStop, so from then on this branch is taken on
                // each tick until the timer is reset or switched off.
                if (seat.timerTicks > kTimerStop)
                {
                    // Auto play begins just when the turn is mine, my hand is not in my partner's
                    // control and the session is not seated.
                    if (state.turnSeat == m && state.handControl->at(m - 1) != kPartnerControl && !IsSessionSeated())
                    {
                        autoPlaying = true;
                        if (view.Get() != nullptr)
                            ShowObject(view->autoPlayOverlay, true);
                        ShowComponent(playButton, false);
                        ShowComponent(passButton, false);
                    }
                }
                else
                {
                    ++seat.timerTicks;
                    if (seat.timerTicks > kWarnLevelOneUntil)
                    {
                        // The stronger warning is given once per run of the timer. The flag is
                        // cleared as soon as the ticks are back at or below kWarnLevelOneUntil.
                        if (timeoutWarned->at(i) == 0)
                        {
                            TimeoutWarning(2);
                            timeoutWarned->at(i) = 1;
                        }
                    }
                    else
                    {
                        timeoutWarned->at(i) = 0;
                        // The milder warning has no such flag and is given on each tick between
                        // the two limits.
                        if (seat.timerTicks > kWarnAfter)
                            TimeoutWarning(1);
                    }
                }
            }
            // The seat timer is hidden one tick after the wait reaches 0: with a wait of 2, two
            // ticks count down and the third hides it.
            if (seat.waitTicks < 1)
            {
                if (i < Length(seatTimers))
                    ShowObject(seatTimers->at(i), false);
            }
            else
                --seat.waitTicks;
            // The panel is hidden in the tick that finds 0, and the count then goes to -1, which
            // means idle. A start value of 3 therefore hides it on the fourth tick.
            if (seatFlashTicks->at(i) >= 0)
            {
                if (seatFlashTicks->at(i) == 0 && view.Get() != nullptr && i < Length(view->bonusPanels) && ShownObject(view->bonusPanels->at(i)))
                    ShowObject(view->bonusPanels->at(i), false);
                --seatFlashTicks->at(i);
            }
        }

        if (state.phase == kPlayPhase)
        {
            // The arrows play on the tick that finds the limit, so they repeat every
            // kTurnArrowEvery + 1 ticks; a limit of 2 would mean every third tick.
            if (turnArrowTicks >= kTurnArrowEvery)
            {
                AnimateTurnArrows();
                turnArrowTicks = 0;
            }
            else
                ++turnArrowTicks;
        }

        // The rest concerns laid-open hands and is applied on each tick, so it corrects the second
        // team button whatever the steps above chose.
        if (!open)
            return;
        if (Shown(panelA) || Shown(panelB))
        {
            ShowComponent(panelA, false);
            ShowComponent(panelB, false);
        }
        // Once one hand is controlled by the other side, the buttons are left as the badge step
        // set them.
        if (state.handControl->at(m - 1) != 0 || state.handControl->at(q - 1) != 0)
            return;
        if (state.seatMarksB->at(m - 1) != 0 || state.seatMarksB->at(q - 1) != 0)
            ShowComponent(teamButtonB, false);
        else if (state.cardsLeft->at(m - 1) > 0)
            ShowComponent(teamButtonB, true);
        else
        {
            ShowComponent(teamButtonB, false);
            ShowComponent(teamButtonC, false);
        }
    }

    // Goes through all seats and not just the one whose turn it is, so the arrow of the previous
    // seat is switched off in the same pass.
    void CardGame2Rules::AnimateTurnArrows()
    {
        Ref<CardGame2View> view = get_TypedView();
        if (view.Get() == nullptr || view->seatGroup.Get() == nullptr)
            return;
        for (int32_t s = 1; s <= kSeatCount; ++s)
        {
            const bool turn = s == state.turnSeat;
            view->PlaySeatVariant(ViewPosition(s), turn ? kTurnArrowOn : kTurnArrowOff, turn ? 1 : 0);
        }
    }
}
