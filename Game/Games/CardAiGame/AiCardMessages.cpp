// The AI card rules' inbound side: the record intake and the phase steps (waiting, bidding,
// choice, abandoned deal), the table's text messages, the auto-play notice, the forced reset
// and leaving.
#include "Game/Games/CardAiGame/AiCardGameRules.h"

#include "Game/Common/CardItem.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/String.h"

namespace game::aicard
{
    using namespace parts;

    namespace
    {
        // A decoded text must have exactly this many bytes to count as a record. The size comes
        // from the record's layout, so it follows any change to the record type.
        constexpr int32_t kAiRecordBytes = records::LayoutOf<AiCardRecord>::kSize;

        // The record's bytes, or null (with the reason logged) when the text is not a record.
        Ref<Array<uint8_t>> AiDecodeRecord(StringRef text)
        {
            Ref<Array<uint8_t>> bytes;
            try
            {
                // A null text skips the conversion and leaves bytes null, so it meets the same
                // refusal below as a text that is not Base64.
                bytes = text.Get() != nullptr ? System::Convert::FromBase64String(text) : nullptr;
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                // Only malformed Base64 is absorbed here; another exception goes on to the caller.
                if (As<System::FormatException>(w.Exception()).Get() == nullptr)
                    throw;
            }
            // The exact length is checked before OnTableMessage turns the bytes into a struct, so
            // a short or overlong text never gets that far. The log gives the actual length, or -1
            // when nothing was decoded.
            if (bytes.Get() == nullptr || bytes->get_Length() != kAiRecordBytes)
            {
                LevelLog::Error(System::String::Concat(Text(texts::kRecordDropped), Num(bytes.Get() != nullptr ? bytes->get_Length() : -1)));
                return nullptr;
            }
            return bytes;
        }

        // An empty or null text counts as not numeric. Only the characters 0 to 9 pass, so a sign,
        // a space or another script's digits fail.
        bool AiAllDigits(StringRef text)
        {
            if (System::String::IsNullOrEmpty(text))
                return false;
            for (int32_t i = 0; i < text->get_Length(); ++i)
                if (text->Chars()[i] < u'0' || text->Chars()[i] > u'9')
                    return false;
            return true;
        }
    }

    void AiCardGameRules::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            OnTableMessage(message->Body);
    }

    void AiCardGameRules::OnTableMessage(StringRef text)
    {
        // The view is told before the text is decoded, so a text that is then dropped still counts
        // as received.
        if (Ref<AiCardGameView> view = get_View(); view.Get() != nullptr)
            view->OnRecordReceived();
        Ref<Array<uint8_t>> bytes = AiDecodeRecord(text);
        // A dropped text leaves the rules' state as it was and runs no phase step.
        if (bytes.Get() == nullptr)
            return;
        const AiCardRecord record = GameUtil::BytesToStruct<AiCardRecord>(bytes);
        // The table dealt again before the deal-end countdown ran out: the countdown would
        // never close its display (the new deal clears the match's end), so it closes now;
        // the table needs no query for the deal it has already started.
        if (matchOver && record.header.phase != kResult)
        {
            if (Ref<AiCardGameView> view = get_View(); view.Get() != nullptr)
                view->CloseDealEndDisplay();
            // Cleared only when the new phase is not the result, so a repeated result record
            // leaves the open display alone.
            matchOver = false;
        }
        // The new header and card table must be in place before DispatchPhase, because the phase
        // and the steps' seats and bids are read from the header.
        state.header = record.header;
        state.cardTable = record.cardTable;
        DispatchPhase();
    }

    void AiCardGameRules::DispatchPhase()
    {
        // The phase is kept in a local because StartBidding overwrites the header's phase; an
        // error logged below then names the phase that was dispatched.
        const int32_t phase = Header().phase;
        try
        {
            switch (phase)
            {
                case kWaiting: WaitingStep(); break;
                case kBiddingStarts: StartBidding(); break;
                case kBidding: BiddingStep(); break;
                case kPlaying: OnPlay(); break;
                case kAbandoned: AbandonedStep(); break;
                case kResult:
                    OnResult();
                    // The count restarts only after OnResult returns. If OnResult throws, neither
                    // the count nor resultPending is touched.
                    tickCount = 0;
                    resultPending = true;
                    break;
                case kChoice: ChoiceStep(); break;
                // An unknown phase runs no step, though its header and card table have already
                // been stored.
                default: break;
            }
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // A managed exception from a step ends here with a log line, so one bad record does
            // not stop the intake. What the step did before it threw is not undone.
            if (As<System::Exception>(w.Exception()).Get() == nullptr)
                throw;
            LevelLog::Error(Join({ Text(texts::kPhaseErrorHead), Num(phase), Text(texts::kPhaseErrorMiddle), w.Exception()->get_Message() }));
        }
    }

    void AiCardGameRules::StartBidding()
    {
        // The first bidder becomes the seat to act and the phase moves on to bidding, so
        // BiddingStep and later readers of the header, such as OnAutoPlay, see an ordinary bidding
        // turn.
        Header().turnSeat = Header().firstBidSeat;
        Header().phase = kBidding;
        BiddingStep();
    }

    // [SECTION] The phase steps
    void AiCardGameRules::WaitingStep()
    {
        // Seat numbers start at 1, so 0 or less means the own seat is not known yet. It is looked
        // up once more, and the reset below runs even if that fails.
        if (mySeatValue <= 0)
        {
            RefreshMySeat();
            if (mySeatValue <= 0)
                LevelLog::Error(Text(texts::kNoSeatError));
        }
        ResetState();
        ResetVisuals();
    }

    // Builds the common start of a seat's sound name from the game key and the seat's voiceKind.
    // The index is the position minus 1; callers append the part for a bid or a choice.
    StringRef AiCardGameRules::SoundBase(int32_t index)
    {
        return Join({ Text(texts::kSoundHead), GameKey(), Sep(), Num(get_SeatStates()->at(index).voiceKind) });
    }

    void AiCardGameRules::SetRoleSprite(int32_t index)
    {
        ComponentRef icon = roleIcons->at(index);
        // A voiceKind other than 0 takes sprite 0, and 0 takes sprite 1.
        const bool first = get_SeatStates()->at(index).voiceKind != 0;
        if (MorvaEngine::Object::op_Implicit(icon))
            SetObjectSprite(icon->get_gameObject(), Text(texts::kRoleSprites[first ? 0 : 1]), -1, true);
    }

    void AiCardGameRules::SetSeatLabel(int32_t index, StringRef text)
    {
        Ref<TextLabel> label = seatLabels->at(index);
        if (MorvaEngine::Object::op_Implicit(label))
            label->SetText(text);
    }

    // Common opening of the bidding and choice steps: lays out the hand and turns the bottom cards
    // face down.
    void AiCardGameRules::ShowBidders()
    {
        MySeat();
        LayoutHand(true, true);
        for (int32_t i = 0; bottomCardItems.Get() != nullptr && i < bottomCardItems->get_Length(); ++i)
            ShowCardValueOn(Text(texts::kFaceDownValue), bottomCardItems->at(i));
        // The bid buttons are hidden on every step, so those of an earlier turn do not linger;
        // BiddingStep shows them again only on the user's turn.
        HideRow(bidButtons);
    }

    void AiCardGameRules::ShowLastBid()
    {
        // Positions count from 1 and the seat arrays from 0: the user's position 1 becomes index
        // 0.
        const int32_t k = PositionOfSeat(Header().bidSeat) - 1;
        const int32_t bid = Header().bidValue;
        const StringRef base = SoundBase(k);
        // A bid of 2 gives the base, a separator, 2 and the suffix. A bid of 0 takes the no-bid
        // ending directly, without a separator or number.
        PlayEffect(bid != 0 ? Join({ base, Sep(), Num(bid), Text(texts::kBidSuffix) }) : Join({ base, Text(texts::kNoBid) }));
        Ref<AiCardGameView> view = get_View();
        ComponentRef icon = roleIcons->at(k);
        if (view.Get() != nullptr)
            view->PlaySeatEffect(MorvaEngine::Object::op_Implicit(icon) ? icon->get_gameObject() : nullptr);
        SetRoleSprite(k);
        SetSeatLabel(k, Join({ Text(texts::kBidLabelHead), Num(bid), Text(texts::kBidLabelTail) }));
    }

    void AiCardGameRules::MarkTurnPlayer(int32_t position)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        // The player list is asked with the 0-based index. With no player there, neither the mark
        // nor the countdown changes.
        Ref<PlayerInfo> player = api->GetPlayerAtView(position - 1, kSeats, true);
        if (player.Get() == nullptr)
            return;
        api->MarkPlayerAtSeat(player->Place);
        api->SetSeatCountdown(player->Place, kTurnCountdown);
    }

    void AiCardGameRules::BiddingStep()
    {
        ShowBidders();
        // A bidSeat of 0 means nobody has bid yet, so there is no bid to announce.
        if (Header().bidSeat != 0)
            ShowLastBid();
        const int32_t p = PositionOfSeat(Header().turnSeat);
        if (p == 0)
            return;
        if (p == 1)
        {
            // With a highBid of 2, buttons 0 and 1 are set with true and 1, and those from 2 up
            // with false and 0. Every bound button is shown either way.
            const int32_t high = Header().highBid;
            for (int32_t k = 0; bidButtons.Get() != nullptr && k < bidButtons->get_Length(); ++k)
            {
                ComponentRef button = bidButtons->at(k);
                if (!objectsBound || !MorvaEngine::Object::op_Implicit(button))
                    continue;
                SetSeatReady(button->get_gameObject(), k < high, k < high ? 1 : 0, true);
                SetObjectActive(button, true);
            }
        }
        MarkTurnPlayer(p);
    }

    void AiCardGameRules::ChoiceStep()
    {
        ShowBidders();
        // The last bid is announced only until somebody has chosen; after that the choice below
        // takes its place.
        if (Header().choiceSeat == 0 && Header().bidSeat != 0)
            ShowLastBid();
        // Both buttons are hidden first, so they stay visible only if the turn check below finds
        // the user to act.
        SetObjectActive(choiceButtonYes, false);
        SetObjectActive(choiceButtonNo, false);
        if (Header().choiceSeat != 0)
        {
            const int32_t a = PositionOfSeat(Header().choiceSeat) - 1;
            const int32_t choice = Header().choice;
            // Only a choice of 1 plays the yes sound; another value plays the no sound, while the
            // label shows the number itself.
            PlayEffect(System::String::Concat(SoundBase(a), Text(choice == 1 ? texts::kChoiceYes : texts::kChoiceNo)));
            SetRoleSprite(a);
            SetSeatLabel(a, Join({ Text(texts::kChoiceLabelHead), Num(choice), Text(texts::kChoiceLabelTail) }));
            ComponentRef icon = roleIcons->at(a);
            if (Ref<AiCardGameView> view = get_View(); view.Get() != nullptr)
                view->PlaySeatEffect(MorvaEngine::Object::op_Implicit(icon) ? icon->get_gameObject() : nullptr);
        }
        const int32_t p = PositionOfSeat(Header().turnSeat);
        if (p == 0)
            return;
        if (p == 1)
        {
            SetObjectActive(choiceButtonYes, true);
            SetObjectActive(choiceButtonNo, true);
        }
        MarkTurnPlayer(p);
    }

    void AiCardGameRules::AbandonedStep()
    {
        for (int32_t i = 0; bottomCardItems.Get() != nullptr && i < bottomCardItems->get_Length(); ++i)
            SetObjectActive(ComponentRef(bottomCardItems->at(i)), false);
        SetObjectActive(redealNotice, true);
        redealPending = true;
        // Counting starts from this record, as it does after a result, so ticks from the abandoned
        // deal are not included.
        tickCount = 0;
    }

    // [SECTION] Texts, auto-play, the forced reset and leaving
    void AiCardGameRules::OnTextMessage(StringRef text, int32_t kind)
    {
        LevelLog::Info(System::String::Concat(Text(texts::kTextMessageInfo), text));
        constexpr int32_t kQuickPhrase = 2;
        if (kind != kQuickPhrase)
        {
            TableRulesBase::OnTableText(text, kind);
            return;
        }
        // Checked after the hand-over to the base, which therefore may receive a null text; here
        // the split needs a real one.
        if (text.Get() == nullptr)
            return;
        Ref<Array<StringRef>> phrase = text->Split(texts::kSeparator);
        // Fewer than two parts are dropped without a log line; parts after the second are ignored.
        if (phrase->get_Length() < 2)
            return;
        // The peer's text names a sound: only a digit voice and a phrase number within range.
        int32_t n = -1;
        if (!AiAllDigits(phrase->at(0)) || !System::TryParse<int32_t>(phrase->at(1), n) || n < 0 || n > kMaxQuickPhrase)
        {
            LevelLog::Warning(System::String::Concat(Text(texts::kPhraseDropped), text));
            return;
        }
        // The parsed number is written back rather than the received text, so a phrase sent as 05
        // names the same sound as 5.
        PlayEffect(Join({ Text(texts::kPhraseHead), GameKey(), Sep(), phrase->at(0), Text(texts::kPhraseMiddle), Num(n),
                          Text(texts::kPhraseSuffix) }));
    }

    void AiCardGameRules::OnAutoPlay(int32_t seat)
    {
        LevelLog::Error(Text(texts::kAutoPlayNotice));
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        Ref<SessionController> session = SessionController::Instance;
        const bool seated = session.Get() != nullptr && session->get_IsSeated();
        // Place counts from 0 and the notice's seat from 1, so a player with Place 2 answers to
        // seat 3. Without a session the seated test is false and does not stop auto-play.
        if (me.Get() == nullptr || seat != me->Place + 1 || me->State != kPlayingState || seated)
            return;
        LevelLog::Info(Text(texts::kAutoPlayStarted));
        // The flag is set before AutoAct, which acts at once on the current phase instead of
        // waiting for the next record.
        autoPlay = true;
        SetObjectActive(get_StateObject(), true);
        AutoAct(Header().phase);
    }

    void AiCardGameRules::OnResetRequest(int32_t code)
    {
        // Phases are compared by value, so a request in a phase numbered above playing is ignored.
        // After the match only the full code gets through.
        if (Header().phase > kPlaying || (code != kForcedResetFull && matchOver))
            return;
        // Counted for each accepted request, including codes too low to reset anything.
        ++baseCounter;
        if (code < kForcedResetVisual)
            return;
        LevelLog::Info(Text(texts::kForcedResetInfo));
        ResetVisuals();
        ResetState();
        if (code == kForcedResetFull)
        {
            // The full code also resets the timer of index 0, the user, and the reset counts of
            // the three seats.
            get_SeatStates()->at(0).timerTicks = kSeatTimerReset;
            for (int32_t i = 0; i < kSeats; ++i)
                resetCounts->at(i) = 0;
        }
    }

    void AiCardGameRules::RequestLeave()
    {
        // Leaves at once only while waiting; in another phase the user just gets the prompt.
        if (Header().phase == kWaiting)
            LeaveTable();
        else
            GameUtil::ShowPrompt();
    }

    void AiCardGameRules::LeaveTable()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<RequestApi::PlayerList> players = api->get_Players();
        // One player still in the playing state is enough to refuse, even in the waiting phase. A
        // missing list or an empty entry does not block leaving.
        for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
            if (Ref<PlayerInfo> player = players->get_Item(i); player.Get() != nullptr && player->State == kPlayingState)
            {
                GameUtil::ShowPrompt();
                return;
            }
        api->GoBack();
        // The voice is read from the seat state before ResetState runs below.
        PlayEffect(Join({ Text(texts::kLeaveHead), GameKey(), Sep(), Num(get_SeatStates()->at(0).voiceKind), Text(texts::kLeaveSuffix) }));
        ResetState();
        ResetVisuals();
        // Set last, so the rules end in the waiting phase whatever the resets did, and a later
        // RequestLeave goes straight to LeaveTable.
        Header().phase = kWaiting;
    }
}
