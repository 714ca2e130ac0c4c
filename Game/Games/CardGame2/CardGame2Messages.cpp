// Card table game 2's record handling: a table message decoded, told by its length, checked
// and applied, then the table refreshed (hands, seat badges, decision controls, the phase).
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame2/CardGame2Texts.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace card_game2_messages
    {
        // The byte length of a decoded message is its only type tag, so these sizes must all
        // differ. Two equal sizes among the ones used as case labels in HandleRecord would not
        // compile, but a clash with kAutoPlayBytes would compile, and that other record would then
        // be taken for an auto-play switch.
        constexpr int32_t kActionBytes = records::LayoutOf<CardGame2ActionRecord>::kSize;
        constexpr int32_t kAutoPlayBytes = records::LayoutOf<CardGame2AutoPlayRecord>::kSize;
        constexpr int32_t kCallBytes = records::LayoutOf<CardGame2CallRecord>::kSize;
        constexpr int32_t kStateBytes = records::LayoutOf<CardGame2StateRecord>::kSize;
        constexpr int32_t kCardTableBytes = records::LayoutOf<CardGame2CardTableRecord>::kSize;
        constexpr int32_t kFullStateBytes = records::LayoutOf<CardGame2FullStateRecord>::kSize;
        constexpr int32_t kStatusTicks = 2;
        constexpr int32_t kAskCountdownTicks = 15;
        // Used when an opening is agreed while no play-on request is pending; the ask countdown is
        // longer because it waits for an answer.
        constexpr int32_t kShortSettleTicks = 5;
        constexpr int32_t kNoStatusValue = 4;  // an action value that shows no status text
        constexpr int32_t kLastListIndex = 4;  // GetSeatPlayerValue: above it the index is an id

        // These values arrive in the action record and pick the case in ApplyAction, so they
        // cannot be renumbered on one side alone. 1 and 2 are requests, 3 and 4 the partner's
        // answers to them.
        enum CardGame2RecordAction : int32_t
        {
            kAskToOpen = 1,
            kAskToPlayOn = 2,
            kOpenAnswer = 3,
            kPlayOnAnswer = 4,
            kHandLaidOpen = 5,
            kControlReturned = 6,
        };

        StringRef MessageText(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // A null array counts as empty, so the loops over openHandMarks simply do not run when it
        // is not set.
        template<class T>
        int32_t MessageLength(const Ref<Array<T>>& a) { return a.Get() != nullptr ? a->get_Length() : 0; }

        // Returns true when the record has to be dropped. Seats count from 1 and are used as seat
        // - 1 in the state arrays, so seat 0 would index -1; each caller must test this before it
        // touches an array.
        bool DropForSeat(int32_t length, int32_t seat)
        {
            if (seat >= 1 && seat <= CardGame2Rules::kSeatCount)
                return false;
            LevelLog::Error(String::Concat(MessageText(texts::kRecordBadSeat), System::ToString(length), MessageText(texts::kRecordSeatLabel),
                                           System::ToString(seat)));
            return true;
        }

        // The turn seat is checked only in the play phase, where it goes on to drive the timer and
        // the action buttons; in other phases any value is let through. The callers pass a local
        // copy, so a refusal leaves the live state as it was.
        bool DropForTurn(const CardGame2StateRecord& state)
        {
            if (state.phase != CardGame2Rules::kPlayPhase || (state.turnSeat >= 1 && state.turnSeat <= CardGame2Rules::kSeatCount))
                return false;
            LevelLog::Error(String::Concat(MessageText(texts::kRecordBadTurn), System::ToString((int32_t)state.turnSeat)));
            return true;
        }
    }

    using namespace card_game2_messages;

    void CardGame2Rules::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            HandleRecord(message->Body);
    }

    // Table records (state, cards or both) run through to the full refresh at the end, call and
    // action records leave earlier with their own short path, and an auto-play switch leaves first
    // of all.
    void CardGame2Rules::HandleRecord(StringRef text)
    {
        MorvaEngine::Debug::Log(MessageText(texts::kRecordReceived));
        Bytes bytes = GameUtil::DecodeBase64(text);
        // Text that decodes to nothing is reported, while an empty text passes quietly. Both still
        // reach the view's notification below and then stop at the length check.
        if (bytes->get_Length() == 0 && !String::IsNullOrEmpty(text))
            LevelLog::Warning(MessageText(texts::kRecordUnreadable));
        const int32_t length = bytes->get_Length();
        // An auto-play switch touches nothing but its seat's entry: no refresh at all.
        if (length == kAutoPlayBytes)
        {
            const CardGame2AutoPlayRecord r = GameUtil::BytesToStruct<CardGame2AutoPlayRecord>(bytes);
            if (!DropForSeat(length, r.seat))
                state.autoPlay->at(r.seat - 1) = CardGame2AutoPlayEntry{ r.autoValue, r.autoOn };
            return;
        }
        Ref<CardGame2View> view = get_TypedView();
        if (view.Get() != nullptr)
            view->OnRecordReceived();
        if (length < 1)
            return;
        switch (length)
        {
            // The record is read into a local first, so one with a bad turn seat is dropped whole,
            // refresh included. An accepted one replaces the entire state, with the current play
            // and the last call in it.
            case kStateBytes:
            {
                const CardGame2StateRecord received = GameUtil::BytesToStruct<CardGame2StateRecord>(bytes);
                if (DropForTurn(received))
                    return;
                state = received;
                break;
            }
            case kCardTableBytes: cards = GameUtil::BytesToStruct<CardGame2CardTableRecord>(bytes).entries; break;
            case kFullStateBytes:
            {
                const CardGame2FullStateRecord received = GameUtil::BytesToStruct<CardGame2FullStateRecord>(bytes);
                if (DropForTurn(received.state))
                    return;
                state = received.state;
                cards = received.cardTable.entries;
                // CanAct lets a seat play only while playCounter is below 1 and SendPicked raises
                // it, so a full state is what opens the next play. A plain state record does not
                // reset it.
                playCounter = 0;
                // Has to follow the assignments above, because it reads the turn, the card counts
                // and the hand marks from the new state.
                AfterFullState();
                break;
            }
            case kCallBytes:
            {
                const CardGame2CallRecord r = GameUtil::BytesToStruct<CardGame2CallRecord>(bytes);
                if (DropForSeat(length, r.seat))
                    return;
                // A value of 0 or less stores nothing and shows no badge, so state.call keeps the
                // last call that had a value.
                if (r.value >= 1)
                {
                    state.call = r;
                    SetSeatBadge(r.seat, kCallBadge, kStatusTicks, r.kind, r.value);
                }
                break;
            }
            case kActionBytes:
            {
                const CardGame2ActionRecord r = GameUtil::BytesToStruct<CardGame2ActionRecord>(bytes);
                if (DropForSeat(length, r.seat))
                    return;
                // Changes the marks and starts or stops countdowns; the controls that depend on
                // those marks are set afterwards by AfterActionRecord.
                ApplyAction(r.seat, r.action, r.value);
                break;
            }
            // An unknown length changes no state, yet it still goes on to the refresh below.
            default: break;
        }
        // These two leave before the bonus and phase refresh, since they change neither the cards
        // nor the phase. A call has already set its badge; only an action needs the decision
        // controls worked out again.
        if (length == kCallBytes || length == kActionBytes)
        {
            MorvaEngine::Debug::Log(String::Concat(MessageText(texts::kRecordDone), System::ToString(length)));
            if (length == kActionBytes)
                AfterActionRecord();
            return;
        }
        ShowBonusGroups();
        // EnterPlayPhase rewrites state.phase, so this step must stand before ShowPhase, which
        // then acts on the new phase rather than on 1.
        if (state.phase == 1)
        {
            teamButtonCheck = kTeamCheckDue;
            if (bonusShowState == -1)
                EnterPlayPhase();
        }
        ShowPhase();
        GameBase::HidePanels(nullptr);
    }

    // A full state's own steps: the turn, and my hand when the state is mine or a fresh deal.
    void CardGame2Rules::AfterFullState()
    {
        const bool ended = state.options.handsRevealed || state.options.roundEnded;
        if (!ended && state.phase == kPlayPhase)
        {
            const int32_t q = ViewPosition(state.turnSeat);
            SetTurnTimer(q);
            UpdateActionButtons(q);
        }
        const int32_t m = MySeat();
        // Asked before the check of m, which works for m below 1 too: index m - 1 plus 1 equals
        // MySeat() again, so the lookup takes its own-player branch and never reads the player
        // list.
        const int32_t myId = GetSeatPlayerValue(m - 1, kPlayerIdKind);
        MorvaEngine::Debug::Log(String::Concat(String::Concat(MessageText(texts::kFullStateMine), System::ToString(m), MessageText(texts::kFullStateId)),
                                               System::ToString(myId), MessageText(texts::kFullStateReference),
                                               System::ToString(state.referencePlayerId)));
        if (m < 1)
            return;
        // A hand layout groups the seat's hand first; a second one of the same hand in the same
        // record would place every card where it already lies.
        Ref<CardGame2View> view = get_TypedView();
        const bool mine = myId == state.referencePlayerId;
        if (mine)
        {
            LayoutMyHand();
            if (state.phase == kPlayPhase)
            {
                UpdateActionButtons(ViewPosition(state.turnSeat));
                if (options.optionA == 0 && view.Get() != nullptr)
                    view->SetDeckCardsVisible(true);
                MorvaEngine::Debug::Log(MessageText(texts::kFullStateButtons));
                UpdateTeamButtonA();
                const int32_t p = PartnerOf(m);
                // The partner's hand is laid out when either hand of our pair is open, or when an
                // opening has been agreed and seatMarksC is set for me, 1 for the seat that
                // answered and 2 for its partner.
                if (state.handShown->at(p - 1) == 1 || state.handShown->at(m - 1) == 1 || state.seatMarksC->at(m - 1) != 0)
                    LayoutPartnerHand();
            }
        }
        // A deal counts as fresh only if every seat still holds at least kFullHand cards; one seat
        // at kFullHand - 1 is enough to make it false.
        bool freshDeal = true;
        for (int32_t s = 0; s < kSeatCount; ++s)
            freshDeal = freshDeal && state.cardsLeft->at(s) >= kFullHand;
        if (freshDeal && !mine)
            LayoutMyHand();
    }

    // The bonus walk is over: the hand is played from now on.
    void CardGame2Rules::EnterPlayPhase()
    {
        // Set locally, without waiting for a record that carries the phase, and before the buttons
        // are worked out below.
        state.phase = kPlayPhase;
        const int32_t m = MySeat();
        if (m >= 1)
        {
            const int32_t p = PartnerOf(m);
            const int32_t mine = state.cardsLeft->at(m - 1), partners = state.cardsLeft->at(p - 1);
            // While neither hand of the pair is open, teamButtonA needs cards in both hands and
            // teamButtonB is for a partner who has run out. With 5 cards mine and 0 my partner's,
            // A is hidden and B shows if neither hand is controlled. With 5 and 3, A shows and B
            // is left as it was.
            if (state.handShown->at(m - 1) == 0 && state.handShown->at(p - 1) == 0)
            {
                ShowComponent(teamButtonA, mine >= 1 && partners >= 1);
                if (mine >= 1 && partners == 0)
                    ShowComponent(teamButtonB, state.handControl->at(m - 1) == 0 && state.handControl->at(p - 1) == 0);
            }
        }
        const int32_t q = ViewPosition(state.turnSeat);
        SetTurnTimer(q);
        UpdateActionButtons(q);
        if (Ref<CardGame2View> view = get_TypedView(); options.optionA == 0 && view.Get() != nullptr)
            view->SetDeckCardsVisible(true);
    }

    // s is the seat that acted and p its partner, so for an answer p is the one that asked. v is 1
    // for yes in the answers; in kHandLaidOpen it picks whose hand is opened. The caller has
    // already checked s.
    void CardGame2Rules::ApplyAction(int32_t s, int32_t action, int32_t v)
    {
        const int32_t p = PartnerOf(s);
        // The seat states are kept by view position, not by seat, and the range test guards the
        // index when the seat has no position on the table.
        auto settleDone = [&] {
            if (const int32_t position = ViewPosition(s); position >= 1 && position <= kSeatCount)
                get_SeatStates()->at(position - 1).settleTicks = 0;
        };
        switch (action)
        {
            // Both requests run the same way and differ only in the mark array: seatMarksA for
            // opening, seatMarksB for playing on. The asking seat and its partner get countdowns
            // of equal length.
            case kAskToOpen:
            case kAskToPlayOn:
                (action == kAskToOpen ? state.seatMarksA : state.seatMarksB)->at(s - 1) = kMarkAsked;
                SetSeatBadge(s, kActionBadge, kStatusTicks, action, v);
                SetSeatBadge(s, kDecideCountdown, kAskCountdownTicks, 0, 0);
                SetSeatBadge(p, kSettleCountdown, kAskCountdownTicks, 0, 0);
                break;
            case kOpenAnswer:
                // The running countdowns are stopped first, because the yes branch below may start
                // a new settle countdown for p, and a stop sent after it would follow the new one.
                SetSeatBadge(s, kStopDecide, kAskCountdownTicks, 0, 0);
                SetSeatBadge(p, kStopBoth, kAskCountdownTicks, 0, 0);
                if (v == 1)
                {
                    state.seatMarksC->at(s - 1) = 1;
                    state.seatMarksC->at(p - 1) = 2;
                    // Reads seatMarksB, so it must run before the loop that clears it. With a
                    // play-on request waiting on either side, agreeing to open also settles that
                    // request and control passes at once.
                    if (state.seatMarksB->at(s - 1) == 0 && state.seatMarksB->at(p - 1) == 0)
                        SetSeatBadge(p, kSettleCountdown, kShortSettleTicks, 0, 0);
                    else
                        TakeControl(s, p);
                }
                // An answer to opening ends both kinds of request for both seats, whereas
                // kPlayOnAnswer below clears seatMarksB alone and leaves an opening request
                // pending.
                for (const ByteValues& marks : { state.seatMarksA, state.seatMarksB })
                {
                    marks->at(s - 1) = 0;
                    marks->at(p - 1) = 0;
                }
                // Any other value is shown, so a refusal gets its badge too.
                if (v != kNoStatusValue)
                    SetSeatBadge(s, kActionBadge, kStatusTicks, action, v);
                settleDone();
                break;
            case kPlayOnAnswer:
                if (v == 1)
                    TakeControl(s, p);
                state.seatMarksB->at(s - 1) = 0;
                state.seatMarksB->at(p - 1) = 0;
                if (v != kNoStatusValue)
                    SetSeatBadge(s, kActionBadge, kStatusTicks, action, v);
                SetSeatBadge(s, kStopDecide, kAskCountdownTicks, 0, 0);
                SetSeatBadge(p, kStopBoth, kAskCountdownTicks, 0, 0);
                settleDone();
                break;
            case kHandLaidOpen:
                // The first opening stands: once either hand of the pair is open, a later record
                // changes nothing and shows no badge.
                if (state.handShown->at(s - 1) != 0 || state.handShown->at(p - 1) != 0)
                    break;
                // With s = 1, v = 1 marks seat 1's own hand and any other v marks the hand of
                // PartnerOf(1).
                state.handShown->at((v == 1 ? s : p) - 1) = 1;
                SetSeatBadge(s, kActionBadge, kStatusTicks, action, v);
                settleDone();
                break;
            case kControlReturned:
                // Undoes both halves of TakeControl together. Other code calls the pair free only
                // when both entries are 0, so clearing one alone would leave it half bound.
                state.handControl->at(s - 1) = 0;
                state.handControl->at(p - 1) = 0;
                SetSeatBadge(s, kActionBadge, kStatusTicks, action, v);
                break;
            default: break;
        }
    }

    // The seat plays its partner's hand from now on.
    void CardGame2Rules::TakeControl(int32_t s, int32_t p)
    {
        state.handControl->at(s - 1) = kPartnerControl;
        state.handControl->at(p - 1) = kControlledHand;
        // Who may act on the current turn depends on the control just written, so the buttons are
        // worked out after it.
        UpdateActionButtons(ViewPosition(state.turnSeat));
        const int32_t m = MySeat();
        if (m >= 1 && state.cardsLeft->at(m - 1) == 0)
        {
            // The mark must be set before ShowOpenHands, which skips every seat whose handShown is
            // 0.
            state.handShown->at(p - 1) = 1;
            ShowOpenHands();
        }
    }

    // Works out every team control afresh from the marks and card counts. Later blocks overwrite
    // what earlier ones set on the same component, so the last write wins and the order of the
    // blocks is part of the logic.
    void CardGame2Rules::AfterActionRecord()
    {
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        const int32_t m = MySeat();
        if (me.Get() == nullptr || me->State < 1 || m < 1)
            return;
        const int32_t p = PartnerOf(m);
        auto shown = [&](int32_t seat) { return IsSeat(seat) && state.handShown->at(seat - 1) != 0; };
        const bool mineShown = shown(m), partnerShown = shown(p);
        const bool bothFree = state.handControl->at(m - 1) == 0 && state.handControl->at(p - 1) == 0;
        const int32_t mine = state.cardsLeft->at(m - 1), partners = state.cardsLeft->at(p - 1);
        Ref<CardGame2View> view = get_TypedView();
        const ObjectRef withC = view.Get() != nullptr ? view->teamButtonCObject : ObjectRef();

        // The laid-open hands and their panels.
        if (state.handShown->at(p - 1) == 1 || state.handShown->at(m - 1) == 1 || state.seatMarksC->at(m - 1) != 0)
            LayoutPartnerHand();
        if (IsSeat(prevSeat) && state.handShown->at(prevSeat - 1) == 1)
            LayoutPrevSeatHand();
        if (IsSeat(nextSeat) && state.handShown->at(nextSeat - 1) == 1)
            LayoutNextSeatHand();
        // i is a seat, but the mark is found by view position: a seat shown at position 2 lights
        // openHandMarks[1]. Hence the array length is tested once for i and once more for
        // position.
        for (int32_t i = 1; i - 1 < MessageLength(openHandMarks) && i <= kSeatCount; ++i)
        {
            if (state.handShown->at(i - 1) == 0)
                continue;
            const int32_t position = ViewPosition(i);
            if (position >= 1 && position <= openHandMarks->get_Length())
                ShowObject(openHandMarks->at(position - 1), true);
            SetSeatPanelLayout(position, 1);
        }
        // My open hand also makes LayoutPartnerHand run above, so the partner's panel needs the
        // open layout even when its own hand is not marked.
        if (mineShown)
            SetSeatPanelLayout(ViewPosition(p), 1);

        // The choice controls.
        auto choice = [&](bool a, bool cd) {
            ShowComponent(teamButtonA, a);
            ShowComponent(panelC, cd);
            ShowComponent(panelD, cd);
        };
        // The first match decides. My own pending request or an agreed opening rules out asking
        // again, a running badge at view position 1 hides everything, and then comes the partner's
        // request to answer. With no marks, 5 cards mine and 3 my partner's give teamButtonA; 5
        // and 0 give teamButtonB if both hands are free.
        if (state.seatMarksA->at(m - 1) != 0 || state.seatMarksC->at(m - 1) != 0)
            choice(false, state.seatMarksA->at(p - 1) == kMarkAsked);
        else if (get_SeatStates()->at(0).badgeTicks >= 1)
            choice(false, false);
        else if (state.seatMarksA->at(p - 1) != 0)
            choice(false, true);
        else if (mine <= 0)
            choice(false, false);
        else if (partners >= 1)
            choice(true, false);
        else
        {
            choice(false, false);
            ShowComponent(teamButtonB, bothFree);
        }
        // 2 is what a yes to opening leaves on the asking seat, so the panels appear on that side
        // only, and only until one of the two hands has been laid open.
        if (state.seatMarksC->at(m - 1) == 2 && !mineShown && !partnerShown)
        {
            ShowComponent(panelA, true);
            ShowComponent(panelB, true);
        }

        // The open-hand controls.
        if (!mineShown && !partnerShown)
        {
            // Runs after the choice above and overrides it: with the partner out of cards
            // teamButtonA goes and teamButtonB depends on control alone.
            if (partners == 0)
            {
                ShowComponent(teamButtonA, false);
                ShowComponent(teamButtonB, bothFree);
            }
            else
                ShowComponent(teamButtonB, false);
        }
        else
        {
            ShowComponent(panelA, false);
            ShowComponent(panelB, false);
            const int32_t control = state.handControl->at(m - 1);
            if (bothFree)
            {
                if (state.seatMarksB->at(m - 1) == 0 && state.seatMarksB->at(p - 1) == 0)
                    ShowComponent(teamButtonB, mine >= 1);
                else
                {
                    ShowComponent(panelC, state.seatMarksB->at(p - 1) == kMarkAsked);
                    ShowComponent(panelD, state.seatMarksB->at(p - 1) == kMarkAsked);
                    ShowComponent(teamButtonB, false);
                }
            }
            if (control == kControlledHand || control == kPartnerControl)
            {
                // teamButtonC shows only to the seat whose own hand is being played by the
                // partner, and only while cards are left in it; the seat that does the playing
                // gets it hidden.
                const bool holding = control == kControlledHand && mine >= 1;
                ShowComponent(teamButtonC, holding);
                ShowObject(withC, holding);
            }
            else if (!bothFree)
                ShowComponent(teamButtonC, false);
        }
        // Comes last on purpose: with no cards left the choice above has hidden panelC and panelD,
        // yet a partner's play-on request must still be answerable, even when no hand is open.
        if (mine == 0 && state.handControl->at(m - 1) == 0 && state.seatMarksB->at(p - 1) == kMarkAsked)
        {
            ShowComponent(panelC, true);
            ShowComponent(panelD, true);
        }
    }

    // Other phases, such as 1, need no step of their own here. The hint label depends on the
    // player's state alone, whatever the phase.
    void CardGame2Rules::ShowPhase()
    {
        switch (state.phase)
        {
            case kResultPhase: ShowRoundEnd(); break;
            case kPlayPhase: ShowStateSaved(); break;
            case 0: StartRound(); break;
            default: break;
        }
        if (Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer(); me.Get() != nullptr && me->State == kHintPlayerState)
            ShowComponent(hintLabel1, true);
    }

    void CardGame2Rules::ShowOpenHands()
    {
        for (int32_t i = 1; i - 1 < MessageLength(openHandMarks) && i <= kSeatCount; ++i)
        {
            if (state.handShown->at(i - 1) == 0)
                continue;
            // Positions run from my own seat: 2 is the next seat, 3 my partner, 4 the previous
            // one. My own open hand falls to the default and needs no extra layout.
            switch (ViewPosition(i))
            {
                case 4: LayoutPrevSeatHand(); break;
                case 3:
                    LayoutPartnerHand();
                    if (Ref<CardGame2View> view = get_TypedView(); view.Get() != nullptr && view->seatGroup.Get() != nullptr)
                        view->seatGroup->SetStateAt(kPartnerSeatView, kNormalLayout);
                    break;
                case 2: LayoutNextSeatHand(); break;
                default: break;
            }
        }
    }

    // index is a seat counted from 0. My own seat is tested first and gives my id without the
    // list; 2 is looked up in the list, while 57 is taken as a player id itself. Any kind but
    // kPlayerIdKind then fetches that number for the player.
    int32_t CardGame2Rules::GetSeatPlayerValue(int32_t index, int32_t kind)
    {
        const int32_t id = index + 1 == MySeat() ? GameBase::GetMyPlayerId() : index <= kLastListIndex ? GameBase::GetPlayerIdAt(index) : index;
        return kind == kPlayerIdKind ? id : GameBase::GetPlayerNumber(id, kind);
    }
}
