// The AI card rules' user actions (the four sends, hints, the automatic action), the seat
// timers and the one-second tick.
#include "Game/Games/CardAiGame/AiCardGameRules.h"

#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Common/TextLabel.h"

namespace game::aicard
{
    using namespace parts;

    // [SECTION] Sends: the last record with the action's fields changed
    void AiCardGameRules::SendBid(int32_t value)
    {
        const int32_t high = Header().highBid;
        LevelLog::Error(Join({ Text(texts::kBidCheck[0]), Num(value), Text(texts::kBidCheck[1]), Num(high), Text(texts::kBidCheck[2]),
                               Num(Header().phase) }));
        // A bid has to beat the highest one so far, while 0 gets past the check as a pass. With a
        // high bid of 2, a bid of 2 is refused, and 3 or 0 goes out.
        if (value != 0 && high >= value)
        {
            LevelLog::Info(Join({ Text(texts::kBidRefused), Num(value), Text(texts::kBidCheck[1]), Num(high) }));
            return;
        }
        LevelLog::Info(Join({ Text(texts::kBidAccepted), Num(value), Text(texts::kBidCheck[1]), Num(high) }));
        // Each send works on a copy, so the local state keeps the last record until new data
        // replaces it. Fields not set below go out with the values they had.
        AiCardRecord copy = state;
        copy.header.phase = kBidding;
        copy.header.bidSeat = Header().turnSeat;
        copy.header.bidValue = (uint8_t)value;
        SendRecord(copy);
        LevelLog::Info(Join({ Text(texts::kBidSent), Num(value), Text(texts::kBidCheck[1]), Num(high) }));
    }

    // Takes 0 or 1 as the answer; larger numbers are dropped without a message.
    void AiCardGameRules::SendChoice(int32_t choice)
    {
        if (choice > 1)
            return;
        AiCardRecord copy = state;
        copy.header.choiceSeat = Header().turnSeat;
        copy.header.choice = (uint8_t)choice;
        SendRecord(copy);
    }

    // A pass is a play whose card field is nothing but zero characters at its full length, so no
    // cards from the last record stay in the copy.
    void AiCardGameRules::SendPass()
    {
        AiCardRecord copy = state;
        copy.header.play.seat = Header().turnSeat;
        copy.header.play.cards = System::String::Create(u'\0', PlayInfo::kCardsBytes);
        SendRecord(copy);
    }

    void AiCardGameRules::SendPlay(StringRef text)
    {
        AiCardRecord copy = state;
        copy.header.play.seat = Header().turnSeat;
        copy.header.play.cards = GameUtil::PackText(text);
        SendRecord(copy);
    }

    // Collects the values of the raised hand items in hand order, with a separator between them,
    // and hands the text to SendPlay. With nothing raised it sends nothing, so an empty selection
    // does not turn into a pass.
    void AiCardGameRules::PlaySelected()
    {
        StringRef cards = System::String::Empty();
        for (int32_t i = 0; handItems.Get() != nullptr && i < handItems->get_Length(); ++i)
        {
            Ref<CardItem> item = handItems->at(i);
            if (!MorvaEngine::Object::op_Implicit(item) || !item->get_IsRaised())
                continue;
            // The first value goes in alone, so the text never starts with a separator.
            cards = cards->get_Length() == 0 ? Num(item->Value) : Join({ cards, Sep(), Num(item->Value) });
        }
        if (cards->get_Length() != 0)
            SendPlay(cards);
    }

    // Each call raises the next hint in turn. An empty first hint means there is nothing to
    // suggest, and the call passes the turn instead.
    void AiCardGameRules::ShowHint()
    {
        if (System::String::IsNullOrEmpty(hintTexts->at(0)))
        {
            SendPass();
            return;
        }
        const int32_t i = hintIndex > kMaxHint ? 0 : hintIndex;
        RaiseCards(hintTexts->at(i));
        // An empty slot marks the end of the hints: RaiseCards leaves the selection alone for it,
        // and the index returns to 0 so that the next call starts over with the first hint.
        hintIndex = System::String::IsNullOrEmpty(hintTexts->at(i)) ? 0 : i + 1;
    }

    void AiCardGameRules::RaiseCards(StringRef text)
    {
        if (System::String::IsNullOrEmpty(text))
            return;
        Ref<Array<StringRef>> values = text->Split(texts::kSeparator);
        Ref<CardPicker> picker = CardPicker::Current;
        if (picker.Get() == nullptr)
            return;
        // The old selection is cleared first, so the hint replaces the raised cards and is not
        // added to them.
        picker->ResetSelection();
        for (int32_t i = 0; handItems.Get() != nullptr && i < handItems->get_Length(); ++i)
        {
            Ref<CardItem> item = handItems->at(i);
            if (!MorvaEngine::Object::op_Implicit(item))
                continue;
            // Items are matched by value and the wanted values are not used up, so two items with
            // the same value would both rise. The break keeps one item from being raised twice.
            for (int32_t k = 0; k < values->get_Length(); ++k)
                if (GameUtil::ParseIntOr(values->at(k), 0) == item->Value)
                {
                    picker->Raise(item);
                    break;
                }
        }
    }

    // Plays the least committing move for the phase: bid 0, choice 0, or the first hint. It acts
    // only on the player's own turn, which matters because the sends stamp the record with the
    // turn seat and do not check it themselves.
    void AiCardGameRules::AutoAct(int32_t phase)
    {
        if (Header().turnSeat != MySeat())
            return;
        switch (phase)
        {
            case kChoice: SendChoice(0); break;
            case kPlaying:
                // No hint source: an empty play, which the server takes as a pass.
                if (System::String::IsNullOrEmpty(hintTexts->at(0)))
                    SendPass();
                else
                    SendPlay(hintTexts->at(0));
                break;
            case kBidding: SendBid(0); break;
            default: break;
        }
    }

    void AiCardGameRules::RefreshOwnBalance(int32_t kind)
    {
        if (kind == 1)
            get_SeatStates()->at(0).score = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), kCoinsKind);
    }

    void AiCardGameRules::RefreshTimers()
    {
        Ref<AiCardGameView> view = get_View();
        if (view.Get() == nullptr)
            return;
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            // Seats are numbered from 1 here and turned into screen positions before the view sees
            // them. Only the seat on turn gets the active flag.
            const bool turn = seat == Header().turnSeat;
            view->ShowSeatTimer(PositionOfSeat(seat), turn ? kTurnSeatKind : kOtherSeatKind, turn ? 1 : 0);
        }
    }

    // [SECTION] The one-second tick
    void AiCardGameRules::CountSeatTimers(int32_t limit, int32_t repeatFrom, int32_t repeatTo, bool actAtLimit)
    {
        Ref<Array<SeatState>> seats = get_SeatStates();
        for (int32_t i = 0; i < seats->get_Length() && i < kSeats; ++i)
        {
            SeatState& seat = seats->at(i);
            if (seat.timerOn < 1)
                continue;
            if (seat.timerTicks < limit)
            {
                ++seat.timerTicks;
                // Past repeatTo the single cue sounds once, held back afterwards by warnedLong;
                // from repeatFrom to repeatTo the repeat cue sounds on every tick and re-arms the
                // single one. With a span of 10 to 12, ticks 10, 11 and 12 repeat, 13 gives the
                // single cue and later ticks are silent.
                if (seat.timerTicks > repeatTo)
                {
                    if (warnedLong->at(i) == 0)
                        PlayCue(kSingleCue);
                    warnedLong->at(i) = 1;
                }
                else if (seat.timerTicks >= repeatFrom)
                {
                    warnedLong->at(i) = 0;
                    PlayCue(kRepeatCue);
                }
            }
            else if (actAtLimit && Header().turnSeat == MySeat())
            {
                // Reached on the tick after the count got to the limit. Setting autoPlay makes
                // Tick act at once on later turns, without waiting for the timer again.
                autoPlay = true;
                SetObjectActive(get_StateObject(), true);
                AutoAct(Header().phase);
            }
        }
    }

    void AiCardGameRules::Tick()
    {
        if (matchOver)
        {
            // The countdown falls by one per tick, and the view is told to continue on the tick
            // that already finds it at 0. A count of 3 therefore gives three ticks of 2, 1, 0 and
            // continues on the fourth.
            if (closeCountdown <= 0)
            {
                if (Ref<AiCardGameView> view = get_View(); view.Get() != nullptr)
                    view->ContinueGame();
            }
            else
                --closeCountdown;
            if (MorvaEngine::Object::op_Implicit(closeCountdownLabel))
                closeCountdownLabel->SetText(System::String::Concat(Text(texts::kCloseLabelHead), Num(closeCountdown)));
            // Once the match is over, no timers, result steps or automatic actions run.
            return;
        }
        if (chatCooldown > 0)
            --chatCooldown;
        if (get_SeatStates()->at(0).timerTicks == kSeatTimerReset)
            GameUtil::HideAllPanels();
        const int32_t phase = Header().phase;
        // The result runs in two waits on one counter: first until ShowResult, then until
        // OnMatchEnd. The counter restarts between them, so the second wait has its full length.
        if (phase == kResult && resultPending)
        {
            if (!resultShown)
            {
                if (tickCount < kResultShowTick)
                    ++tickCount;
                else
                {
                    ShowResult();
                    tickCount = 0;
                }
            }
            else if (tickCount < kResultEndTick)
                ++tickCount;
            else
            {
                tickCount = 0;
                OnMatchEnd();
            }
        }
        if (redealPending)
        {
            if (tickCount < kRedealTick)
                ++tickCount;
            else
            {
                // The redeal wait uses the same tickCount as the result. The phase is set back to
                // waiting before the round reset runs.
                Header().phase = kWaiting;
                ResetForRound();
                redealPending = false;
            }
        }
        // The phase is read again because a finished redeal has just changed it; the value read
        // earlier would send this tick down the wrong branch.
        const int32_t now = Header().phase;
        if (now != kWaiting)
        {
            // Automatic play skips the timers. The sends do not change the local turn, so this
            // repeats on each tick until the turn or autoPlay changes.
            if (autoPlay && Header().turnSeat == MySeat())
            {
                AutoAct(now);
                return;
            }
            if (now == kBidding || now == kChoice)
                CountSeatTimers(kTurnLimit, kTurnRepeatFrom, kTurnRepeatTo, true);
            else if (now == kPlaying)
            {
                // The counter has to pass kRefreshEvery before a refresh and then restarts at 0.
                // With a value of 3, four ticks count up and the fifth refreshes.
                if (refreshTick > kRefreshEvery)
                {
                    RefreshTimers();
                    refreshTick = 0;
                }
                else
                    ++refreshTick;
            }
            return;
        }
        // While waiting, the cues still sound, but reaching the limit causes no action.
        CountSeatTimers(kWaitLimit, kWaitRepeatFrom, kWaitRepeatTo, false);
    }
}
