// Card table game 2: the turn timer of a position, the play and pass buttons, the team
// buttons, the round result and its settlement, the step-by-step bottom-card reveal and the
// auto-play switch with the record it sends.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace card_game2_state
    {
        StringRef StateText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        void SetPressable(const CardGame2Rules::ComponentRef& button, bool pressable)
        {
            if (!MorvaEngine::Object::op_Implicit(button))
                return;
            // Changes just whether the button reacts to presses; showing and hiding it is left to
            // ShowComponent. A component without a Selectable is left alone.
            Ref<MorvaEngine::UI::Selectable> selectable = button->GetComponent<MorvaEngine::UI::Selectable>();
            if (MorvaEngine::Object::op_Implicit(selectable))
                selectable->set_interactable(pressable);
        }

        StringRef Number(int32_t n) { return System::ToString(n); }

        // A null array counts as length 0, so a bounds test with this also covers the null case.
        template<class T>
        int32_t StateLength(const Ref<Array<T>>& a) { return a.Get() != nullptr ? a->get_Length() : 0; }
    }

    using namespace card_game2_state;

    bool CardGame2Rules::IsSessionSeated() { return SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated(); }

    void CardGame2Rules::SetTurnTimer(int32_t position)
    {
        // No position lies below 1, and 0 is what ViewPosition returns when it can't place a seat.
        // The call then logs the current play state and leaves all countdowns unchanged.
        if (position < 1)
        {
            Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(12);
            parts->at(0) = StateText(texts::kBadTurnPosition);
            parts->at(1) = Number(position);
            parts->at(2) = String::Concat(StateText(", play "), Number(state.currentPlay.seat), StateText("/"), Number(state.currentPlay.cardCount));
            parts->at(3) = String::Concat(StateText(", last "), Number(state.lastPlay.seat), StateText("/"), Number(state.lastPlay.cardCount));
            parts->at(4) = String::Concat(StateText(", turn "), Number(state.turnSeat));
            // The four seats fill parts 5 to 8, and the fixed entries before and after rely on
            // that. Another seat count would need a larger array and new indexes for the phase and
            // the entries behind it.
            for (int32_t s = 0; s < kSeatCount; ++s)
                parts->at(5 + s) = String::Concat(StateText(s == 0 ? ", left " : " "), Number(state.cardsLeft->at(s)));
            parts->at(9) = String::Concat(StateText(", phase "), Number(state.phase));
            parts->at(10) = String::Concat(StateText(texts::kDiagnosticLabel), Number(diagnosticValue));
            parts->at(11) = String::Empty();
            LevelLog::Error(String::Join(String::Empty(), parts));
            return;
        }
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<RequestApi::PlayerList> players = api->get_Players();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        if (players.Get() == nullptr || me.Get() == nullptr)
            return;
        // Turns the position back into a place from 0 to 3, with my own place as the start. For
        // place 2 and position 3 this is (2 + 2 + 4) % 4 = 0. Adding kSeatCount keeps the sum from
        // going negative for a place of -1.
        const int32_t seat = (position - 1 + me->Place + kSeatCount) % kSeatCount;
        // Every player not on turn is set to -1, so starting one countdown also ends the previous
        // one.
        for (int32_t i = 0; i < players->get_Count(); ++i)
            if (Ref<PlayerInfo> p = players->get_Item(i); p.Get() != nullptr)
                p->Countdown = p->Place == seat ? kTurnTimerValue : -1;
    }

    void CardGame2Rules::UpdateActionButtons(int32_t position)
    {
        const int32_t m = MySeat();
        if (m == 0)
            return;
        const int32_t control = state.handControl->at(m - 1);
        // Passing needs a play on the table to answer. With no cards in the last play the pass
        // buttons stay hidden.
        const bool canPass = state.lastPlay.cardCount > 0;
        if (position == 1)
        {
            // My own buttons are hidden during auto-play and while my hand is under control from
            // elsewhere. CanBeat is asked only if the play button is visible, and decides whether
            // it can be pressed.
            const bool mine = !autoPlaying && control != kControlledHand;
            ShowComponent(playButton, mine);
            if (mine)
                SetPressable(playButton, CanBeat(m));
            ShowComponent(passButton, mine && canPass);
        }
        if (position == 3 && control == kPartnerControl)
        {
            ShowComponent(partnerPlayButton, !autoPlaying);
            if (!autoPlaying)
                SetPressable(partnerPlayButton, CanBeat(PartnerOf(m)));
            ShowComponent(partnerPassButton, !autoPlaying && canPass);
            return;
        }
        // Any other turn hides the partner's buttons. Position 3 without partner control reaches
        // this point too and leaves them as they are.
        if (position != 3)
        {
            ShowComponent(partnerPlayButton, false);
            ShowComponent(partnerPassButton, false);
        }
    }

    void CardGame2Rules::UpdateTeamButtons()
    {
        const int32_t m = MySeat();
        if (m == 0)
            return;
        const int32_t q = PartnerOf(m);
        // One shown hand is enough to treat the whole team as open. m is valid here, so q is in 1
        // to 4 and both indexes are in range.
        const bool open = state.handShown->at(m - 1) != 0 || state.handShown->at(q - 1) != 0;
        // Cleared once a branch below has hidden teamButtonB for good, so that the general rule
        // further down doesn't show it again.
        bool decideB = true;
        if (!open)
        {
            // With both hands closed, a partner who still holds cards rules out teamButtonB. Once
            // the partner has run out, teamButtonA goes instead and teamButtonB is left to the
            // control check.
            if (state.cardsLeft->at(q - 1) > 0)
            {
                ShowComponent(teamButtonB, false);
                decideB = false;
            }
            else
                ShowComponent(teamButtonA, false);
        }
        else if (state.cardsLeft->at(m - 1) <= 0)
        {
            ShowComponent(teamButtonB, false);
            decideB = false;
        }
        const int32_t control = state.handControl->at(m - 1);
        // teamButtonB is offered only while neither partner's hand is under any control.
        if (decideB)
            ShowComponent(teamButtonB, control == 0 && state.handControl->at(q - 1) == 0);
        Ref<CardGame2View> view = get_TypedView();
        const ObjectRef takeBack = view.Get() != nullptr ? view->takeBackObject : ObjectRef();
        if (control == kControlledHand)
        {
            const bool holding = state.cardsLeft->at(m - 1) >= 1;
            ShowComponent(teamButtonC, holding);
            ShowObject(takeBack, holding);
            ShowComponent(teamButtonB, false);
        }
        else if (control == kPartnerControl)
        {
            ShowComponent(teamButtonC, false);
            ShowObject(takeBack, false);
            ShowComponent(teamButtonB, false);
        }
        else
            ShowComponent(teamButtonC, false);
    }

    void CardGame2Rules::UpdateTeamButtonA()
    {
        const int32_t m = MySeat();
        if (m == 0)
            return;
        const int32_t q = PartnerOf(m);
        // True while neither of the two hands is under control, the condition for offering
        // teamButtonB in both the closed and the open case.
        const bool bothFree = state.handControl->at(m - 1) == 0 && state.handControl->at(q - 1) == 0;
        if (state.handShown->at(m - 1) == 0 && state.handShown->at(q - 1) == 0)
        {
            if (state.cardsLeft->at(m - 1) < 1)
            {
                for (const ComponentRef& c : { teamButtonA, teamButtonB, panelA, panelB })
                    ShowComponent(c, false);
            }
            else if (state.cardsLeft->at(q - 1) > 0)
                ShowComponent(teamButtonA, true);
            else
            {
                ShowComponent(teamButtonA, false);
                ShowComponent(teamButtonB, bothFree);
            }
            return;
        }
        ShowComponent(teamButtonA, false);
        if (bothFree)
        {
            // A mark from either partner means the question is pending. The panels are then shown
            // and teamButtonB is hidden, so the two don't appear together.
            const bool asked = state.seatMarksB->at(m - 1) != 0 || state.seatMarksB->at(q - 1) != 0;
            for (const ComponentRef& c : { panelC, panelD, badgePanel })
                ShowComponent(c, asked);
            ShowComponent(teamButtonB, !asked && state.cardsLeft->at(m - 1) > 0);
            return;
        }
        ShowComponent(teamButtonB, false);
        ShowComponent(teamButtonC, state.handControl->at(m - 1) == kControlledHand && state.cardsLeft->at(m - 1) >= 1);
    }

    void CardGame2Rules::ShowResult(bool show)
    {
        // The state is read before ShowObject changes it. Read afterwards, it could no longer tell
        // a real closing from hiding a result that was already hidden.
        const bool shown = MorvaEngine::Object::op_Implicit(resultObject) && resultObject->get_activeSelf();
        MorvaEngine::Debug::Log(String::Concat(StateText(texts::kResultLog), StateText(show ? "true" : "false"), StateText(shown ? " (shown)" : "")));
        // OnResultClosed runs just when a visible result is being closed, and while the object is
        // still active. Repeated calls with false don't run it again.
        if (!show && shown)
        {
            OnResultClosed();
            MorvaEngine::Debug::Log(StateText(texts::kResultClosed));
        }
        ShowObject(resultObject, show);
        // Both hints are reset and hidden whether the result opens or closes, so no old hint text
        // remains for the next round.
        for (const ComponentRef& hint : { hintLabel1, hintLabel2 })
        {
            SetBadgeText(hint, StateText(texts::kHintReset));
            ShowComponent(hint, false);
        }
        countdownRunning = true;
    }

    void CardGame2Rules::SettleRound()
    {
        Ref<CardGame2View> view = get_TypedView();
        // A watcher takes this shorter path: results go through ApplySeatScore and the sums are
        // copied. The per-position results and totals below are filled for seated players alone.
        if (!IsSessionSeated())
        {
            Ref<Array<SeatState>> seats = get_SeatStates();
            for (int32_t i = 0; i < kSeatCount; ++i)
            {
                if (const int32_t result = state.seatResult->at(i); result != 0)
                    ApplySeatScore(i + 1, result, kScoreKindRound);
                // The seat states are per position: this is what position i + 1 holds now.
                seatSums->at(i) = i < seats->get_Length() ? seats->at(i).score : 0;
            }
            return;
        }
        for (int32_t i = 0; i < kSeatCount; ++i)
        {
            // The state arrays are ordered by seat, while seatResults, seatTotals and the view's
            // lines are ordered by position. Inputs therefore use i and outputs p - 1. An unknown
            // position is skipped, which also protects those indexes.
            const int32_t p = ViewPosition(i + 1);
            if (p < 1 || p > kSeatCount)
                continue;
            Ref<SeatResult> result = New<SeatResult>();
            result->roundResult = state.seatResult->at(i);
            // scoreRows is a flat array of three rows with one entry per seat. Seat 3, with i = 2,
            // reads entries 2, 6 and 10.
            result->scoreRowA = state.scoreRows->at(i);
            result->scoreRowB = state.scoreRows->at(kSeatCount + i);
            result->scoreRowC = state.scoreRows->at(2 * kSeatCount + i);
            seatResults->at(p - 1) = result;
            const int32_t v = RoomMemberValue(p - 1);
            int32_t& total = seatTotals->at(p - 1);
            // The log line is chosen before total changes, because it describes the old value.
            // total is a reference into seatTotals, so the next assignment stores directly.
            const char* line = total == v ? texts::kTotalKept : total == 0 ? texts::kTotalStarted : texts::kTotalTaken;
            // If the total equals the room's value or is still 0, this round's result is added to
            // the room's value; otherwise the room's value is taken as it is. With result 30 and
            // value 100, totals of 100 and 0 become 130, while a total of 50 becomes 100.
            total = total == v || total == 0 ? result->roundResult + v : v;
            MorvaEngine::Debug::Log(String::Concat(StateText(line), Number(p), StateText(": "), Number(total)));
            if (view.Get() != nullptr && p <= StateLength(view->seatResultLines))
                ShowObject(view->seatResultLines->at(p - 1), true);
        }
        if (view.Get() != nullptr)
        {
            // The refresh waits until the loop has filled all positions, so the views don't mix
            // new and old results.
            view->RefreshSeatViews();
            ShowObject(view->bigWinObject, false);
        }
    }

    void CardGame2Rules::RevealBottomStep()
    {
        // Negative steps mean that no reveal is running. From 0 on, each call does one step: 0 and
        // 1 show nothing, 2 to 5 turn one card each, and 6 shows the points and stops.
        if (bottomRevealStep < 0)
        {
            // A stopped reveal climbs from -10 to -9 and rests there.
            if (bottomRevealStep <= kRevealStopped)
                ++bottomRevealStep;
            return;
        }
        Ref<CardGame2View> view = get_TypedView();
        const int32_t step = bottomRevealStep;
        if (step >= 2 && step <= 5 && view.Get() != nullptr && view->deckCards.Get() != nullptr && step - 2 < view->deckCards->get_Length())
        {
            const int32_t k = step - 2;
            // Step 2 turns card 0 and step 5 card 3, with faces prepared by ComputeBottomCards.
            // Index 1 with count 1 can't match the last card of a column, so the count badge stays
            // off.
            ShowCardFace(System::ToString(bottomFaces->at(k)), view->deckCards->at(k), 1, 1, true);
        }
        if (step == 6 && view.Get() != nullptr)
            view->ShowDeckCountBadge(bottomPoints);
        // The step advances even without a view, so the reveal ends after the same number of
        // calls.
        bottomRevealStep = step >= 6 ? kRevealStopped : step + 1;
    }

    void CardGame2Rules::AutoPlayOn()
    {
        // Auto-play starts only outside a seated session, in the play phase and when it isn't on
        // yet. The last test keeps a second call from sending another record.
        if (IsSessionSeated() || state.phase != kPlayPhase || autoPlaying)
            return;
        autoPlaying = true;
        if (Ref<CardGame2View> view = get_TypedView(); view.Get() != nullptr)
            ShowObject(view->autoPlayOverlay, true);
        const int32_t m = MySeat();
        if (m != 0 && state.handControl->at(m - 1) != kControlledHand)
            SendRecord(CardGame2AutoPlayRecord{ kAutoPlayValue, 1, m, (int32_t)state.phase });
    }

    void CardGame2Rules::AutoPlayOff()
    {
        if (!autoPlaying)
            return;
        // The flag is cleared before anything else, since UpdateActionButtons hides the play
        // buttons for as long as it is set.
        autoPlaying = false;
        if (Ref<CardGame2View> view = get_TypedView(); view.Get() != nullptr)
            ShowObject(view->autoPlayOverlay, false);
        const int32_t m = MySeat();
        if (m == 0)
            return;
        const int32_t control = state.handControl->at(m - 1);
        // The counterpart of the record from AutoPlayOn, with its first two values 0. A hand under
        // control from elsewhere sends none here either.
        if (control != kControlledHand)
            SendRecord(CardGame2AutoPlayRecord{ 0, 0, m, (int32_t)state.phase });
        const bool canPass = state.lastPlay.cardCount > 0;
        if (state.turnSeat == m && control != kControlledHand)
        {
            ShowComponent(playButton, true);
            ShowComponent(passButton, canPass);
        }
        else if (state.turnSeat == PartnerOf(m) && control == kPartnerControl)
        {
            ShowComponent(partnerPlayButton, true);
            ShowComponent(partnerPassButton, canPass);
        }
    }
}
