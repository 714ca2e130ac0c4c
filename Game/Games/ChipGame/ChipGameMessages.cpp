// The chip-betting rules' table messages (one record told by its length, checked whole, then
// stored and applied), the table phases, the one-second tick and the turn clock.
#include "Game/Games/ChipGame/ChipGameRules.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Session/SocketClient.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using System::String;

    namespace chip_game_messages
    {
        using namespace scene;
        // The length is the only thing that tells the records apart. These sizes are also case
        // labels below, so two records of equal size would not compile.
        constexpr int32_t kLookBytes = records::LayoutOf<ChipLookRecord>::kSize;
        constexpr int32_t kFoldBytes = records::LayoutOf<ChipFoldRecord>::kSize;
        constexpr int32_t kShowBytes = records::LayoutOf<ChipShowRecord>::kSize;
        constexpr int32_t kStakeBytes = records::LayoutOf<ChipStakeRecord>::kSize;
        constexpr int32_t kCompareBytes = records::LayoutOf<ChipCompareRecord>::kSize;
        constexpr int32_t kTableBytes = records::LayoutOf<ChipTableRecord>::kSize;
        constexpr int32_t kByteMax = 255;
        constexpr int32_t kTimerDigits = 2;

        Ref<String> MessageText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        bool IsSeat(int32_t seat) { return seat >= 1 && seat <= ChipGameRules::kSeats; }
        // Here 0 stands for "no seat" and is allowed.
        bool IsSeatOrNone(int32_t seat) { return seat >= 0 && seat <= ChipGameRules::kSeats; }
        // Fields that later go through Convert::ToByte are held to 0..255 beforehand, because that
        // conversion throws on a larger or negative number, and would do so with the table already
        // half changed.
        bool IsByte(int32_t value) { return value >= 0 && value <= kByteMax; }

        // The first field that fails its range, or null when the record may be stored.
        const char* BadField(int32_t length, const ChipGameRules::Bytes& bytes)
        {
            switch (length)
            {
                case kLookBytes: return IsSeat(GameUtil::BytesToStruct<ChipLookRecord>(bytes).seat) ? nullptr : "seat";
                case kFoldBytes:
                {
                    const ChipFoldRecord r = GameUtil::BytesToStruct<ChipFoldRecord>(bytes);
                    return !IsSeat(r.seat) ? "seat" : !IsByte(r.nextSeat) ? "nextSeat" : nullptr;
                }
                case kShowBytes: return IsSeat(GameUtil::BytesToStruct<ChipShowRecord>(bytes).seat) ? nullptr : "seat";
                case kStakeBytes:
                {
                    const ChipStakeRecord r = GameUtil::BytesToStruct<ChipStakeRecord>(bytes);
                    return !IsSeat(r.seat) ? "seat" : !IsByte(r.round) ? "round" : !IsByte(r.nextSeat) ? "nextSeat" : nullptr;
                }
                case kCompareBytes:
                {
                    const ChipCompareRecord r = GameUtil::BytesToStruct<ChipCompareRecord>(bytes);
                    // A result marks the target's entry: there it must name a seat.
                    const bool result = r.mode != ChipCompareRecord::kModeChoose;
                    if (!IsSeat(r.seat))
                        return "seat";
                    // While a target is still being chosen the field may be 0, since OnCompare
                    // then does not read it.
                    if (result ? !IsSeat(r.target) : !IsSeatOrNone(r.target))
                        return "target";
                    if (!IsSeatOrNone(r.winner))
                        return "winner";
                    return !IsByte(r.nextSeat) ? "nextSeat" : !IsByte(r.finishing) ? "finishing" : nullptr;
                }
                default: return nullptr;
            }
        }
    }

    using namespace chip_game_messages;
    using namespace scene;

    void ChipGameRules::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            HandleMessage(message->Body);
    }

    // Runs before anything is stored. On a bad field it logs the length and the name of that
    // field, and the caller drops the whole record.
    bool ChipGameRules::CheckRecord(int32_t length, const Bytes& bytes)
    {
        const char* bad = BadField(length, bytes);
        if (bad == nullptr)
            return true;
        LevelLog::Error(String::Concat(MessageText(kRecordDropped), System::ToString(length), MessageText(" "), MessageText(bad)));
        return false;
    }

    // Takes one message from text to screen: decode, check, store the record, let its handler
    // change the table, then redraw through ApplyTableState. Show and compare records leave early
    // and skip that redraw.
    void ChipGameRules::HandleMessage(StringRef text)
    {
        const Bytes bytes = GameUtil::DecodeBase64(text);
        const int32_t length = bytes.Get() != nullptr ? bytes->get_Length() : 0;
        if (length == 0)
        {
            // An empty text is ignored silently; only a text that holds something but decodes to
            // nothing is logged.
            if (!String::IsNullOrEmpty(text))
                LevelLog::Error(MessageText(kNotBase64));
            return;
        }
        // Called for its effect, not its result: it refreshes the own seat number if that is still
        // unknown, and the handlers below depend on it.
        OwnSeat();
        if (!CheckRecord(length, bytes))
            return;
        switch (length)
        {
            case kLookBytes:
                lookRecord = GameUtil::BytesToStruct<ChipLookRecord>(bytes);
                OnLook();
                break;
            case kFoldBytes:
                foldRecord = GameUtil::BytesToStruct<ChipFoldRecord>(bytes);
                OnFold();
                break;
            case kShowBytes:
                showRecord = GameUtil::BytesToStruct<ChipShowRecord>(bytes);
                OnShow();
                return;
            case kStakeBytes:
                stakeRecord = GameUtil::BytesToStruct<ChipStakeRecord>(bytes);
                OnStake();
                break;
            case kCompareBytes:
                compareRecord = GameUtil::BytesToStruct<ChipCompareRecord>(bytes);
                OnCompare();
                // A result holds back the redraw. The countdown lets the compare scene play, and
                // OnSecondTick calls ApplyTableState when it reaches 0. A choose record starts no
                // countdown.
                if (compareRecord.mode != ChipCompareRecord::kModeChoose)
                    resultCountdown = kResultCountdown;
                return;
            // The table record replaces the local table as a whole; the smaller records only
            // change single entries of it.
            case kTableBytes: table = GameUtil::BytesToStruct<ChipTableRecord>(bytes); break;
            // An unknown length stores nothing, yet the present table is still applied again
            // below.
            default: break;
        }
        ApplyTableState();
        GameBase::HidePanels(nullptr);
    }

    // [SECTION] Record reactions
    void ChipGameRules::OnLook() { SeatEntry(lookRecord.seat).looked = 1; }

    // Only the table data changes here; the redraw follows in HandleMessage, so a caller from
    // elsewhere would have to apply the state itself.
    void ChipGameRules::OnFold()
    {
        SeatEntry(foldRecord.seat).folded = 1;
        table.state.turnSeat = System::Convert::ToByte(foldRecord.nextSeat);
    }

    void ChipGameRules::OnStake()
    {
        // A reference into the table, so the assignments below change the stored seat entry
        // directly.
        ChipSeatEntry& entry = SeatEntry(stakeRecord.seat);
        entry.lastStake = stakeRecord.amount;
        entry.total = stakeRecord.total;
        table.state.round = System::Convert::ToByte(stakeRecord.round);
        table.state.step = stakeRecord.step;
        table.state.turnSeat = System::Convert::ToByte(stakeRecord.nextSeat);
        // The level is kept as the stake of a player who has not looked. Looked players pay
        // double, so 20 from a looked seat and 10 from one that has not looked both give level 10.
        // SendStake does the matching doubling.
        table.state.stakeLevel = entry.looked != 0 ? stakeRecord.amount / 2 : stakeRecord.amount;
        FlyChips(SeatToView(stakeRecord.seat), stakeRecord.amount);
    }

    // Handles both halves of a comparison. In choose mode it only offers the possible targets to
    // the player who asked; otherwise it records the result for both seats and opens the compare
    // scene.
    void ChipGameRules::OnCompare()
    {
        const ChipCompareRecord& r = compareRecord;
        const int32_t own = OwnSeat();
        if (r.mode == ChipCompareRecord::kModeChoose)
        {
            // Every other player ignores the choose step and keeps the present display.
            if (r.seat != own)
                return;
            HideStakeButtons();
            Show(compareChoosePanel, true);
            // All target buttons go off first, so none from an earlier choice stays visible for a
            // seat that has folded or lost since.
            HideCompareTargets();
            for (int32_t seat = 1; seat <= kSeats; ++seat)
            {
                const ChipSeatEntry& e = SeatEntry(seat);
                const int32_t position = SeatToView(seat);
                // Position 1 is the own place and has no button, so view position 2 uses button 0,
                // position 3 button 1, and so on. Position 0 (no view) is ruled out by the same
                // test.
                if (seat != own && IsSeatTaken(seat - 1) && e.folded == 0 && e.compareResult != kCompareLost && position >= 2)
                    ShowAt(compareTargetButtons, position - 2, true);
            }
            return;
        }
        ChipSeatEntry& challenger = SeatEntry(r.seat);
        ChipSeatEntry& target = SeatEntry(r.target);
        challenger.lastStake = r.amount;
        challenger.total = r.total;
        table.state.step = r.step;
        challenger.compared = 1;
        target.compared = 1;
        // Any winner other than the target, 0 included, counts as a win for the challenger.
        const bool challengerLost = r.winner == r.target;
        challenger.compareResult = challengerLost ? kCompareLost : kCompareWon;
        target.compareResult = challengerLost ? kCompareWon : kCompareLost;
        table.state.turnSeat = System::Convert::ToByte(r.nextSeat);
        table.state.finishing = System::Convert::ToByte(r.finishing);
        Show(compareChoosePanel, false);
        const int32_t challengerPos = SeatToView(r.seat), targetPos = SeatToView(r.target);
        // The names are copied now for the scene. Without a view position there is no state to
        // read, so the name stays empty.
        compareNameA = challengerPos >= 1 ? StateAtView(challengerPos).nickname : String::Empty();
        compareNameB = targetPos >= 1 ? StateAtView(targetPos).nickname : String::Empty();
        ShowAll(compareBanners, false);
        Show(compareScene, true);
        FlyChips(challengerPos, r.amount);
        HideStakeButtons();
        StyleButton(compareButton, MessageText(texts::kDisabledButtonAnimation), true);
        // A player placed past the seats watches: no entry of their own to read.
        if (IsSeat(own) && own != r.seat && own != r.target)
        {
            const ChipSeatEntry& mine = SeatEntry(own);
            // A player who is already out of the round loses the compare button; those who took
            // part in this comparison are left as they are.
            if (mine.folded != 0 || mine.compareResult == kCompareLost)
                SetObjectActive(MorvaEngine::Object::op_Implicit(compareButton) ? compareButton->get_gameObject() : ObjectRef(), false);
        }
        GameUtil::HideAllPanels();
    }

    // [SECTION] The table phases
    void ChipGameRules::ApplyTableState()
    {
        OwnSeat();
        // The room options are read again on the first few applications only, because they may not
        // be available at the first one. Resume can refill the counter.
        if (optionsReadsLeft > 0)
        {
            ReadRoomOptions();
            --optionsReadsLeft;
        }
        if (MorvaEngine::Object::op_Implicit(hintItem) && !hintItem->get_activeSelf())
            hintItem->SetActive(true);
        // The phase alone decides what is drawn, so applying the same state again runs the same
        // step again; in the dealing phase that restarts the deal.
        switch (table.state.phase)
        {
            case kPhaseWaiting: ResetToWaiting(); break;
            case kPhaseAnte: ShowAnte(); break;
            case kPhaseDealing: DealFive(); break;
            case kPhaseStaking: ShowStakingTurn(); break;
            case kPhaseSettlement: ShowSettlement(); break;
            default: break;
        }
    }

    // Brings table, seat panels and all timers back to the state between rounds. It is used both
    // for the waiting phase and when the round-over time has run out.
    void ChipGameRules::ResetToWaiting()
    {
        OwnSeat();
        ShowSeatDisplay();
        ResetTable();
        for (int32_t i = 0; seatPlayerPanels.Get() != nullptr && i < seatPlayerPanels->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(seatPlayerPanels->at(i)))
                seatPlayerPanels->at(i)->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        ShowAll(seatSettleMarks, false);
        Ref<Array<SeatState>> states = get_SeatStates();
        for (int32_t i = 0; i < states->get_Length(); ++i)
        {
            states->at(i).timerOn = 0;
            // The seat timers are switched off and given their reset count together, so a timer
            // switched on later does not continue from the old round.
            states->at(i).timerTicks = kResetTimerTicks;
        }
        roundOverTimer.timerOn = 0;
        roundOver = false;
        roundOverTimerOn = false;
    }

    void ChipGameRules::QuitTable()
    {
        ResetTable();
        // The phase is set after the reset and before leaving, so a later Resume finds a waiting
        // table and does not redraw the old round.
        table.state.phase = kPhaseWaiting;
        GameBase::HandleExitCode(kExitQuit);
    }

    void ChipGameRules::UpdateReadyButton() { Show(readyButton, OwnPlayState() == kStateWaiting && readyAllowed); }

    // [SECTION] The one-second tick
    void ChipGameRules::OnSecondTick()
    {
        // A visible ready button outside the waiting phase means the round is over for this
        // player: the compare displays are closed and the phase is set back to waiting.
        if (IsShown(readyButton) && table.state.phase != kPhaseWaiting)
        {
            Show(compareChoosePanel, false);
            ShowAll(compareBanners, false);
            Show(compareScene, false);
            table.state.phase = kPhaseWaiting;
        }
        Ref<ChipGameView> view = get_ChipView();
        Ref<Array<SeatState>> states = get_SeatStates();
        // p is a view position, not a seat number; the states, digits and beep marks in this loop
        // are all indexed by it.
        for (int32_t p = 1; p <= kSeats && p <= states->get_Length(); ++p)
        {
            SeatState& s = states->at(p - 1);
            if (s.timerOn <= 0 || s.timerTicks >= kSeatTimerLimit)
                continue;
            int32_t tens = 0, units = 0;
            // The digits show the time left before this tick is counted, because timerTicks is
            // raised only further down.
            SplitTensUnits(kSeatTimerLimit - s.timerTicks, tens, units);
            if (view.Get() != nullptr && view->seatCountdownDigits.Get() != nullptr &&
                p * kTimerDigits <= view->seatCountdownDigits->get_Length())
            {
                // Each position has two images, units first and tens second: position 3 uses
                // indices 4 and 5. The length check above covers both.
                const ImageRef unitsImage = view->seatCountdownDigits->at((p - 1) * kTimerDigits);
                const ImageRef tensImage = view->seatCountdownDigits->at((p - 1) * kTimerDigits + 1);
                if (MorvaEngine::Object::op_Implicit(unitsImage))
                    SetImageSprite(unitsImage, MessageText(texts::kTimerDigitPrefix), units, true);
                if (MorvaEngine::Object::op_Implicit(tensImage))
                    SetImageSprite(tensImage, MessageText(texts::kTimerDigitPrefix), tens, true);
            }
            const int32_t t = ++s.timerTicks;
            // Below kWarnTwiceAt the beep mark is cleared on each tick and the single warning
            // sounds once t is above kWarnAbove. From kWarnTwiceAt on, the double warning sounds
            // once and the mark silences the remaining ticks.
            if (t < kWarnTwiceAt)
            {
                seatBeeped->at(p - 1) = 0;
                if (t > kWarnAbove)
                    TimeoutWarning(1);
            }
            else if (seatBeeped->at(p - 1) == 0)
            {
                TimeoutWarning(2);
                seatBeeped->at(p - 1) = 1;
            }
        }
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (IsSeatTaken(seat - 1))
                ShowAt(seatAutoMarks, SeatToView(seat) - 1, GetSeatPlayerNumber(seat - 1, kKindPlayState) == kStateAuto);
        if (resultCountdown > 0)
        {
            --resultCountdown;
            // The result plays in two steps: the banner appears at kBannerAt, and at 0 the scene
            // closes.
            if (resultCountdown == kBannerAt)
            {
                // An own compare click since the result may have replaced the record's seat.
                const bool lost = IsSeat(compareRecord.seat) && SeatEntry(compareRecord.seat).compareResult == kCompareLost;
                // Banner 0 is for a lost comparison, banner 1 for a won one, seen from the seat in
                // the compare record.
                ShowAt(compareBanners, lost ? 0 : 1, true);
                PlaySound(MessageText(texts::kBannerSound));
            }
            if (resultCountdown == 0)
            {
                Show(compareScene, false);
                compareRecord.mode = 0;
                // This is the redraw that HandleMessage left out when the compare result arrived.
                ApplyTableState();
            }
        }
        // Each countdown acts once, on the tick that brings it to 0, and then rests there because
        // the first test fails.
        if (showcaseCountdown > 0 && --showcaseCountdown == 0)
        {
            Show(showcasePanel, false);
            UpdateReadyButton();
        }
        if (settleCountdown > 0 && --settleCountdown == 0)
        {
            Show(settleEffect, false);
            Show(MorvaEngine::Object::op_Implicit(settleBanner) ? settleBanner->get_gameObject() : ObjectRef(), false);
            UpdateReadyButton();
        }
        if (roundOverTimerOn && roundOverTimer.timerOn >= 1)
        {
            if (roundOverTimer.timerTicks < kRoundOverTicks)
                ++roundOverTimer.timerTicks;
            else
            {
                Show(roundOverPanel, false);
                // Also clears roundOverTimerOn, so this branch does not run again on the next
                // tick.
                ResetToWaiting();
                Show(readyButton, readyAllowed);
            }
        }
        if (viewCountdown > 0)
            --viewCountdown;
    }

    // [SECTION] The turn clock
    void ChipGameRules::OnTurnTick()
    {
        // The turn sound and the timer start only when the counter is exactly 0. From the starting
        // value -1 that is the second tick.
        if (tickCounter == 0)
        {
            PlaySound(MessageText(texts::kTurnSound));
            ArmTurnTimer(false);
        }
        // The wrap goes to 1 and not to 0, so a long turn does not play the sound again; only
        // setting the counter to 0 from outside this method does that.
        tickCounter = tickCounter >= kTickCounterLimit ? 1 : tickCounter + 1;
    }

    void ChipGameRules::ArmTurnTimer(bool skip)
    {
        if (skip)
            return;
        turnTimer.active = 1;
        const uint8_t phase = table.state.phase;
        // The quick option and the normal one assign long and short times to different phases. A
        // phase named in neither branch keeps the seconds set before, although the timer is made
        // active.
        if (optionB3 == kQuickOption)
        {
            if (phase == kPhaseDealing || phase == kPhaseSettlement)
                turnTimer.seconds = kShortTurnSeconds;
            else if (phase == kQuickLongPhase)
                turnTimer.seconds = kLongTurnSeconds;
        }
        else if (phase == kPhaseAnte)
            turnTimer.seconds = kLongTurnSeconds;
        else if (phase == kPhaseStaking || phase == kSlowShortPhase)
            turnTimer.seconds = kShortTurnSeconds;
    }
}
