#include "Game/Games/CardGame3/CardGame3Rules.h"

#include <iterator>

#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace game::cardgame3
{
    using System::String;

    namespace
    {
        template<size_t N> Ref<Array<StringRef>> TextsOf(const char* const (&values)[N])
        {
            Ref<Array<StringRef>> all = Array<StringRef>::New((int32_t)N);
            for (size_t i = 0; i < N; ++i)
                all->at((int32_t)i) = Text(values[i]);
            return all;
        }

        template<size_t N> Ref<Array<int32_t>> IntsOf(const int32_t (&values)[N])
        {
            Ref<Array<int32_t>> all = Array<int32_t>::New((int32_t)N);
            for (size_t i = 0; i < N; ++i)
                all->at((int32_t)i) = values[i];
            return all;
        }

        template<class R> void ZeroRecord(R& record)
        {
            record = GameUtil::BytesToStruct<R>(Array<uint8_t>::New(records::LayoutOf<R>::kSize));
        }

        Ref<Array<Ref<Array<int32_t>>>> IntGrid(int32_t rows, int32_t columns)
        {
            Ref<Array<Ref<Array<int32_t>>>> grid = Array<Ref<Array<int32_t>>>::New(rows);
            for (int32_t i = 0; i < rows; ++i)
                grid->at(i) = Array<int32_t>::New(columns);
            return grid;
        }
    }

    void CardGame3Rules::StaticConstructor()
    {
        chipButtonNames = TextsOf(texts::kChipButtonNames);
        textsB = TextsOf(texts::kTextsB);
        textsC = TextsOf(texts::kTextsC);
        textsD = TextsOf(texts::kTextsD);
        dealOrderTable = Array<Ints>::New(kHandCount);
        for (int32_t row = 0; row < kHandCount; ++row)
            dealOrderTable->at(row) = IntsOf(texts::kDealOrder[row]);
        if (get_Current().Get() == nullptr)
            TableRulesBase::SetCurrent(New<CardGame3Rules>());
    }

    CardGame3Rules::CardGame3Rules()
        : chipAmounts(IntsOf(texts::kChipAmounts)), bankerCoinThresholds(IntsOf(kBankerThresholds)), betCaps(IntsOf(texts::kBetCaps)),
          coinLevels(IntsOf(kCoinLevels)), nameTable(TextsOf(texts::kNameTable)), betLimit(kBetLimit), roundFlag(1),
          areaBetFlags(Array<int32_t>::New(kAreaCount)), pageIndex(1), hideTicksA(-1), autoBetRounds(-1), autoPlayOffTicks(-1),
          noticeClearTicks(-1), dealDoneTicks(-1), betError(-1), seatNoticeGuard(kNoticeGuardStart), amountThreshold(kAmountThreshold),
          handCardValues(IntGrid(kHandCount, kHandCount)), playerNames(Array<StringRef>::New(kSeatCount)), playerNameCount(0),
          betErrorTimers(Array<int32_t>::New(kBetErrorSlots)), handFlags(Array<int32_t>::New(kHandCount)),
          countdowns(Array<Countdown>::New(kCountdowns)), bankerDisplay{}, liveTable{}, lastSnapshot{}, seatNotice{}, lastBet{},
          lastMultiBet(MultiBetRecord::Create()), betTotals{}, winnerList{}, nameList{}, seatTriple{}, seatAmounts{}, seatPair{},
          namedCounter{}, roundReview{}, lastFive(Array<int32_t>::New(5)), selectedChipKind(1), dealStartRow(0), dealStep(0),
          dealCardNo(0), dealingActive(false), dealPause(false), betSendCount(0), autoPlayOn(false), autoPlayPending(false),
          autoBetOn(false), selectedTab(0), tabCycleOn(false), tabCycleIndex(0), tabCycleStopped(false), hideTicksB(-1), periodicTicks(0),
          betHintOn(false), betHintTicks(0), noBetHintCount(0), noBetHintTicks(0), noBetHintArmed(false), snapshotApplied(false),
          phaseDisplayMode(0), snapshotCounter(0), offerDismissed(0), roundFlagB(false), viewSetValue(0), viewStamp(0), chipCount(0),
          chipCount2(0)
    {
        TypeInit<CardGame3Rules>();
        cardGrid = Array<Ref<Array<Ref<System::Object>>>>::New(kHandCount);
        for (int32_t i = 0; i < kHandCount; ++i)
            cardGrid->at(i) = Array<Ref<System::Object>>::New(kHandCount);
        Ref<Array<Ref<game::SeatData>>> seats = get_SeatData();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
            seats->at(i) = New<game::SeatData>();
    }

    // [SECTION] Registration and the view
    Ref<CardGame3Rules> CardGame3Rules::get_Current() { return As<CardGame3Rules>(TableRulesBase::get_Current()); }

    Ref<CardGame3Rules> CardGame3Rules::EnsureCurrent()
    {
        TypeInit<CardGame3Rules>();
        if (Ref<CardGame3Rules> current = get_Current(); current.Get() != nullptr)
            return current;
        Ref<CardGame3Rules> created = New<CardGame3Rules>();
        TableRulesBase::SetCurrent(created);
        return created;
    }

    void CardGame3Rules::Release()
    {
        TableRulesBase::SetCurrent(nullptr);
        GameBase::ReleaseTable();
    }

    Ref<CardGame3View> CardGame3Rules::get_View()
    {
        if (MorvaEngine::Object::op_Implicit(typedView))
            return typedView;
        typedView = As<CardGame3View>(TableRulesBase::get_View());
        return typedView;
    }

    void CardGame3Rules::set_View(Ref<System::Object> view)
    {
        typedView = nullptr;
        TableRulesBase::set_View(view);
    }

    int32_t CardGame3Rules::MyIndex()
    {
        if (mySeatValue <= 0)
            RefreshMySeat();
        return mySeatValue > 0 ? mySeatValue : 0;
    }

    // [SECTION] Records and card faces
    void CardGame3Rules::ResetRecords()
    {
        RefreshMySeat();
        ZeroRecord(liveTable);
        ZeroRecord(lastSnapshot);
        ZeroRecord(seatNotice);
        ZeroRecord(lastBet);
        ZeroRecord(lastMultiBet);
        ZeroRecord(betTotals);
        ZeroRecord(winnerList);
        ZeroRecord(nameList);
        ZeroRecord(seatTriple);
        ZeroRecord(seatAmounts);
        ZeroRecord(seatPair);
        ZeroRecord(namedCounter);
        ZeroRecord(roundReview);
    }

    int32_t CardGame3Rules::CardIndex(int32_t value)
    {
        if (value >= kFaceDown && value <= kFaceB)
            return value - kSpecialFaceBase;
        const int32_t r = value % kDeckFaces;
        return r == 0 ? kLastFaceIndex : r - 1;
    }

    int32_t CardGame3Rules::CardSpriteNumber(int32_t value)
    {
        if (value >= kFaceDown && value <= kFaceB)
            return value - kSpecialSpriteBase;
        const int32_t r = value % kDeckFaces;
        return r == 0 ? kDeckFaces : r;
    }

    int32_t CardGame3Rules::RenderQueueFor(StringRef rendererName)
    {
        if (rendererName.Get() != nullptr)
            for (size_t i = 0; i < std::size(texts::kRendererNames); ++i)
                if (String::op_Equality(rendererName, Text(texts::kRendererNames[i])))
                    return texts::kRenderQueues[i];
        return texts::kOtherRenderQueue;
    }

    int32_t CardGame3Rules::GetSeatAttribute(int32_t seatIndex, int32_t kind)
    {
        const int32_t id = seatIndex == MyIndex() - 1 ? myPlayerId : GetPlayerIdAt(seatIndex);
        return kind == kIdKind ? id : GetPlayerNumber(id, kind);
    }

    void CardGame3Rules::SplitTens(int32_t n, int32_t& tens, int32_t& ones)
    {
        tens = n / 10;
        ones = n % 10;
    }

    int32_t CardGame3Rules::SumAreaBetFlags()
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < areaBetFlags->get_Length(); ++i)
            sum += areaBetFlags->at(i);
        return sum;
    }
}

QUORAX_REGISTER(game::cardgame3::Countdown, game::kGameImage)
{
    QUORAX_FIELD(active);
    QUORAX_FIELD(elapsed);
}
QUORAX_REGISTER(game::cardgame3::BankerDisplay, game::kGameImage)
{
    QUORAX_FIELD(name);
    QUORAX_FIELD(value);
    QUORAX_FIELD(value64);
}
QUORAX_REGISTER(game::cardgame3::CardGame3Rules, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(chipButtonNames);
    QUORAX_FIELD(textsB);
    QUORAX_FIELD(textsC);
    QUORAX_FIELD(textsD);
    QUORAX_FIELD(dealOrderTable);
    QUORAX_FIELD(chipAmounts);
    QUORAX_FIELD(bankerCoinThresholds);
    QUORAX_FIELD(betCaps);
    QUORAX_FIELD(coinLevels);
    QUORAX_FIELD(nameTable);
    QUORAX_FIELD(handScores);
    QUORAX_FIELD(betLimit);
    QUORAX_FIELD(roundFlag);
    QUORAX_FIELD(areaBetFlags);
    QUORAX_FIELD(pageIndex);
    QUORAX_FIELD(hideTicksA);
    QUORAX_FIELD(autoBetRounds);
    QUORAX_FIELD(autoPlayOffTicks);
    QUORAX_FIELD(noticeClearTicks);
    QUORAX_FIELD(dealDoneTicks);
    QUORAX_FIELD(betError);
    QUORAX_FIELD(seatNoticeGuard);
    QUORAX_FIELD(amountThreshold);
    QUORAX_FIELD(handCardValues);
    QUORAX_FIELD(cardGrid);
    QUORAX_FIELD(playerNames);
    QUORAX_FIELD(playerNameCount);
    QUORAX_FIELD(betErrorTimers);
    QUORAX_FIELD(handFlags);
    QUORAX_FIELD(countdowns);
    QUORAX_FIELD(bankerDisplay);
    QUORAX_FIELD(liveTable);
    QUORAX_FIELD(lastSnapshot);
    QUORAX_FIELD(seatNotice);
    QUORAX_FIELD(lastBet);
    QUORAX_FIELD(lastMultiBet);
    QUORAX_FIELD(betTotals);
    QUORAX_FIELD(winnerList);
    QUORAX_FIELD(nameList);
    QUORAX_FIELD(seatTriple);
    QUORAX_FIELD(seatAmounts);
    QUORAX_FIELD(seatPair);
    QUORAX_FIELD(namedCounter);
    QUORAX_FIELD(roundReview);
    QUORAX_FIELD(lastFive);
    QUORAX_FIELD(selectedChipKind);
    QUORAX_FIELD(dealStartRow);
    QUORAX_FIELD(dealStep);
    QUORAX_FIELD(dealCardNo);
    QUORAX_FIELD(dealingActive);
    QUORAX_FIELD(dealPause);
    QUORAX_FIELD(betSendCount);
    QUORAX_FIELD(autoPlayOn);
    QUORAX_FIELD(autoPlayPending);
    QUORAX_FIELD(autoBetOn);
    QUORAX_FIELD(selectedTab);
    QUORAX_FIELD(tabCycleOn);
    QUORAX_FIELD(tabCycleIndex);
    QUORAX_FIELD(tabCycleStopped);
    QUORAX_FIELD(hideTicksB);
    QUORAX_FIELD(periodicTicks);
    QUORAX_FIELD(betHintOn);
    QUORAX_FIELD(betHintTicks);
    QUORAX_FIELD(noBetHintCount);
    QUORAX_FIELD(noBetHintTicks);
    QUORAX_FIELD(noBetHintArmed);
    QUORAX_FIELD(snapshotApplied);
    QUORAX_FIELD(phaseDisplayMode);
    QUORAX_FIELD(snapshotCounter);
    QUORAX_FIELD(offerDismissed);
    QUORAX_FIELD(roundFlagB);
    QUORAX_FIELD(viewSetValue);
    QUORAX_FIELD(viewStamp);
    QUORAX_FIELD(chipCount);
    QUORAX_FIELD(chipCount2);
    QUORAX_FIELD(typedView);
    QUORAX_FIELD(betErrorBanners);
    QUORAX_FIELD(autoBetToggle);
    QUORAX_FIELD(autoPlayToggle);
    QUORAX_FIELD(autoBetAmountField);
    QUORAX_METHOD(EnsureCurrent);
    QUORAX_METHOD(ResetRecords);
    QUORAX_METHOD(CardIndex);
    QUORAX_METHOD(CardSpriteNumber);
    QUORAX_METHOD(EvaluateHand);
    QUORAX_METHOD(GetHandBull);
    QUORAX_METHOD(ArrangeHand);
    QUORAX_METHOD(DecodeText);
    QUORAX_METHOD(MaxBet);
    QUORAX_METHOD(CanBet);
    QUORAX_METHOD(SendBet);
    QUORAX_METHOD(SendFixedBet);
    QUORAX_METHOD(SendMultiBet);
    QUORAX_METHOD(AutoBetTick);
}
