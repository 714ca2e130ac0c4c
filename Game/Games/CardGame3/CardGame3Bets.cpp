/*
 * Works out how much the player may bet and sends bets to the server. CanBetSelected turns the
 * selected chip into an amount and asks CanBet, which has MaxBet refresh the limit and the stake
 * first; a refusal may leave its reason in `betError`, from which ShowBetError picks a banner. The
 * send methods fill a record and pass its bytes to SendRecordBytes. They do not enter the bet in
 * the live table, which happens when the apply step handles a bet message. AutoBetTick sends by
 * itself after a countdown.
 */
#include "Game/Games/CardGame3/CardGame3Rules.h"

#include <algorithm>
#include <initializer_list>

#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::cardgame3
{
    using System::String;

    namespace
    {
        // Writes each value after the head with a space before it, so {500, 2, 0} adds " 500 2 0".
        StringRef Joined(const char* head, std::initializer_list<int32_t> values)
        {
            StringRef text = Text(head);
            for (int32_t value : values)
                text = String::Concat(text, Text(" "), System::ToString(value));
            return text;
        }
    }

    // Same look-up as SeatBySeatNumber but without a log line. No seat, index 0, is an ordinary
    // answer here, and callers test for nullptr.
    SeatRecord* CardGame3Rules::MySeatRecord()
    {
        const int32_t index = MyIndex();
        if (index < 1 || index > liveTable.seats->get_Length())
            return nullptr;
        return &liveTable.seats->at(index - 1);
    }

    // Returns what may still be added, and on the way stores `betLimit` and counter 1, my stake.
    // CanBet calls it for those two values and ignores the result.
    int32_t CardGame3Rules::MaxBet()
    {
        const int32_t banker = State().bankerValues->at(2);
        // The banker's value picks one of three caps: below the first threshold, between the two
        // with both ends included, or above the second. A low value that fits none of these leaves
        // the previous limit standing.
        if (banker > kBankerCapFloor && banker < bankerCoinThresholds->at(0))
            betLimit = betCaps->at(0);
        if (banker >= bankerCoinThresholds->at(0) && banker <= bankerCoinThresholds->at(1))
            betLimit = betCaps->at(1);
        if (banker > bankerCoinThresholds->at(1))
            betLimit = betCaps->at(2);
        SeatRecord* mine = MySeatRecord();
        if (mine == nullptr)
            return 0;
        int32_t total = 0;
        for (int32_t area = 0; area < kAreaCount; ++area)
            total += mine->areaBets->at(area);
        mine->counters->at(1) = total;
        // The stake is added back to the coins, so the share does not shrink as coins move onto
        // the table. The sum is made in 64 bits because two large 32-bit values could overflow.
        const int32_t share = (int32_t)(((int64_t)mine->counters->at(0) + total) / kStakeShares);
        const int32_t room = std::min(betLimit, share);
        // Rounded down to whole units. With a unit of 100, a room of 1250 and 300 staked, 950 is
        // left and 900 returned. A stake above the room gives zero or less, which CanBet refuses.
        return total < 1 ? room / kBetUnit * kBetUnit : (room - total) / kBetUnit * kBetUnit;
    }

    bool CardGame3Rules::CanBet(int32_t amount)
    {
        // Refused without touching `betError`, as is a missing seat further down, so the code may
        // still be that of an earlier refusal.
        if (amount < 1)
            return false;
        if (MyPlayerCoins() < amount)
        {
            betError = kNoCoins;
            return false;
        }
        MaxBet();
        SeatRecord* mine = MySeatRecord();
        if (mine == nullptr)
            return false;
        bool allowed = true;
        const int32_t share = (int32_t)(((int64_t)mine->counters->at(0) + mine->counters->at(1)) / kStakeShares);
        // Compares the whole stake after this bet. With a limit of 5000, a share of 2000 and 1500
        // staked, a bet of 500 just fits and 600 does not.
        if ((int64_t)std::min(betLimit, share) < (int64_t)amount + mine->counters->at(1))
        {
            LevelLog::Info(Text(texts::kOverLimitLog));
            betError = kOverLimit;
            // No return here: the table check still runs, and if it fails as well, its code
            // replaces this one.
            allowed = false;
        }
        if (State().betRoom->at(0) < amount)
        {
            LevelLog::Info(Text(texts::kOverTableLog));
            betError = kOverTable;
            return false;
        }
        return allowed;
    }

    bool CardGame3Rules::CanBetSelected()
    {
        SeatRecord* mine = MySeatRecord();
        // The share is worked out from counter 0, so the score shown at my position is copied
        // there before the check.
        if (mine != nullptr)
            mine->counters->at(0) = get_SeatStates()->at(kPositions - 1).score;
        if (selectedChipKind < 1 || selectedChipKind > kMaxChipKind)
            return false;  // no chip kind: no amount
        // The highest kind stands for "as much as allowed"; lower kinds index the amounts from 0,
        // so kind 1 is entry 0.
        return CanBet(selectedChipKind == kMaxChipKind ? MaxBet() : chipAmounts->at(selectedChipKind - 1));
    }

    // Checks only the chip kind. Whether the amount is allowed is for CanBetSelected to answer
    // beforehand.
    void CardGame3Rules::SendBet(int32_t area)
    {
        if (selectedChipKind < 1 || selectedChipKind > kMaxChipKind)
            return;  // no chip kind: no amount
        // Starting from an array of zero bytes leaves the fields not set below, such as the
        // totals, at zero.
        BetRecord bet = GameUtil::BytesToStruct<BetRecord>(Array<uint8_t>::New(records::LayoutOf<BetRecord>::kSize));
        bet.seat = (uint8_t)MyIndex();
        bet.area = (uint8_t)area;
        bet.amount = selectedChipKind == kMaxChipKind ? MaxBet() : chipAmounts->at(selectedChipKind - 1);
        SeatRecord* mine = MySeatRecord();
        bet.flag = mine != nullptr && mine->flags7->at(6) != 0 ? 1 : 0;
        // Carries the chip kind; the fixed bet puts 1 here.
        bet.reserved = selectedChipKind;
        if (RequestApi::get_Instance()->get_SessionCounter() <= 0)
            ++betSendCount;
        SendRecordBytes(GameUtil::StructToBytes(bet));
    }

    void CardGame3Rules::SendFixedBet()
    {
        const int32_t index = MyIndex();
        if (index < 1)
            return;
        BetRecord bet = GameUtil::BytesToStruct<BetRecord>(Array<uint8_t>::New(records::LayoutOf<BetRecord>::kSize));
        bet.seat = (uint8_t)index;
        bet.area = 1;
        bet.amount = kFixedBetAmount;
        bet.reserved = 1;
        SendRecordBytes(GameUtil::StructToBytes(bet));
    }

    // The full amount goes to every marked area rather than being divided. Flags of {1, 0, 1, 0}
    // with 500 send {500, 0, 500, 0}, 1000 altogether.
    void CardGame3Rules::SendMultiBet(int32_t amount)
    {
        MultiBetRecord bet = MultiBetRecord::Create();
        bet.seat = (uint8_t)MyIndex();
        const bool automatic = MorvaEngine::Object::op_Implicit(autoBetToggle) && autoBetToggle->get_enabled();
        bet.seatFlag = automatic ? kSeatFlagAuto : kSeatFlagManual;
        for (int32_t area = 0; area < kAreaCount; ++area)
            if (areaBetFlags->at(area) > 0)
            {
                bet.areaAmounts->at(area) = amount;
                LevelLog::Info(String::Concat(Text(texts::kMultiAreaLog), System::ToString(area + 1)));
            }
        LevelLog::Info(Text(texts::kMultiSendLog));
        SendRecordBytes(GameUtil::StructToBytes(bet));
    }

    void CardGame3Rules::AutoBetTick()
    {
        LevelLog::Info(Text(texts::kAutoBetLog));
        // A negative counter means no countdown is running, so one starts. With a wait of 2, this
        // tick and the next count down and the third sends.
        if (autoBetRounds < 0)
            autoBetRounds = kAutoBetWait;
        int32_t amount = 0;
        // The amount stays 0 when the field is absent or holds no number.
        if (MorvaEngine::Object::op_Implicit(autoBetAmountField))
            System::TryParse<int32_t>(autoBetAmountField->get_text(), amount);
        int32_t areas = 0;
        for (int32_t area = 0; area < kAreaCount; ++area)
            areas += areaBetFlags->at(area) > 0 ? 1 : 0;
        LevelLog::Info(Joined(texts::kAutoBetStateLog, { amount, areas, autoBetRounds }));
        // With no area marked the countdown does not move.
        if (areas <= 0)
            return;
        if (autoBetRounds >= 1)
        {
            --autoBetRounds;
            return;
        }
        MaxBet();
        if (autoBetRounds != 0)
            return;
        if (MorvaEngine::Object::op_Implicit(autoPlayToggle) && autoPlayToggle->get_isOn())
            PassExitCode(kAutoPlayExitCode);
        LevelLog::Info(Joined(texts::kAutoBetSendLog, { amount }));
        SendMultiBet(amount);
        autoBetRounds = kAutoBetSent;
    }

    void CardGame3Rules::ShowLimitBanner()
    {
        SeatRecord* mine = MySeatRecord();
        if (mine == nullptr)
            return;
        const int64_t stake = (int64_t)mine->counters->at(0) + mine->counters->at(1);
        if (stake == betLimit)
            return;
        // Coins and stake together below the limit show the no-coins banner, above it the
        // over-limit banner, and an exact match shows none. With a limit of 5000, 4200 coins and
        // 300 staked give 4500 and so the first.
        const int32_t banner = stake < betLimit ? kNoCoins : kOverLimit;
        if (betErrorBanners.Get() != nullptr && MorvaEngine::Object::op_Implicit(betErrorBanners->at(banner)))
            betErrorBanners->at(banner)->SetActive(true);
        betErrorTimers->at(banner) = kBannerTicks;
    }

    void CardGame3Rules::ShowBetError()
    {
        // `betError` indexes both banners and timers, so values outside the slots end here. The
        // timer is set even when there is no banner object.
        if (betError < 0 || betError >= kBetErrorSlots)
            return;
        if (betErrorBanners.Get() != nullptr && MorvaEngine::Object::op_Implicit(betErrorBanners->at(betError)))
            betErrorBanners->at(betError)->SetActive(true);
        betErrorTimers->at(betError) = kBannerTicks;
    }

    // [SECTION] Where the rules reach the services
    void CardGame3Rules::SendRecordBytes(Bytes bytes) { GameBase::SendBytes(bytes); }

    void CardGame3Rules::PassExitCode(int32_t code) { GameBase::HandleExitCode(code); }

    void CardGame3Rules::SendRequestText(StringRef text, int32_t number) { GameUtil::SendTableRequest(text, number); }

    void CardGame3Rules::ShowPrompt(StringRef text)
    {
        GameUtil::ShowMessageBox(Text(texts::kLeaveBox), Text(texts::kLeaveTitle), text, kPromptMode, 0, nullptr);
    }

    int64_t CardGame3Rules::MyPlayerCoins()
    {
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // Without a player record the answer is 0, and CanBet then refuses any bet with kNoCoins.
        return me.Get() != nullptr ? me->get_Coins() : 0;
    }
}
