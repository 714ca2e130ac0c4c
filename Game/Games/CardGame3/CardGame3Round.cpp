// The round on the table: the table message handler (Base64 text, its record told by the byte
// count alone), the refresh by round phase, the dice and the dealing step, the countdowns and
// the once-a-tick table timer.
//   - Text that is not Base64 is logged and dropped; a bet batch whose count lies outside 0..5
//     is logged and dropped, and the refresh still runs.
//   - The snapshot addressee is compared with my seat number - 1 here and with my player id in
//     the refresh; the server's meaning of the field is not settled, so both stay.
#include "Game/Games/CardGame3/CardGame3Rules.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameText.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::cardgame3
{
    using System::String;

    namespace card_game3_round
    {
        enum Phase : int32_t
        {
            kPhaseBetween = 0,
            kPhaseBetting = 2,
            kPhaseClosed = 3,
            kPhaseDealing = 4,
            kPhaseSettlement = 6,
            kPhaseBanker = 7,
            kPhaseEnd = 8,
        };
        constexpr int32_t kFirstRound = 1, kBettingOpened = 2;
        constexpr int32_t kCountdownEnd = 40;
        constexpr int32_t kBettingTicks = 22, kDealingTicks = 40;
        constexpr int32_t kMyValueKind = 4;
        constexpr int32_t kLevelScoreKind = 6;
        constexpr int32_t kRoundBet = 1;  // counters[1]: my bets this round
        constexpr int32_t kOfferFlag = 4, kNoticeFlag = 5, kSeatFlag = 6;
        constexpr int32_t kDealPasses = 5, kBackCardNo = 5, kPauseAfterPass = 4;
        constexpr float kDealFlyTime = 0.2f;
        constexpr int32_t kDealMoverMode = 1;
        constexpr int32_t kDealDoneTicks = 2, kRevealEvery = 3, kRevealStopped = -9;
        constexpr int32_t kSeatViewTicks = 5, kSeatViewState = 2;
        constexpr int32_t kNoBetHintWait = 6, kNoBetHintShows = 2;
        constexpr int32_t kAutoPlayOffWait = 6;
        constexpr int32_t kTabCount = 4;
        constexpr int32_t kFirstDie = 3, kSecondDie = 2;
    }
    using namespace card_game3_round;

    namespace
    {

        void RoundShow(Ref<MorvaEngine::GameObject> object, bool visible)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(visible);
        }

        void RoundShowFrom(Ref<Array<Ref<MorvaEngine::GameObject>>> objects, bool visible, int32_t from)
        {
            for (int32_t i = from; objects.Get() != nullptr && i < objects->get_Length(); ++i)
                RoundShow(objects->at(i), visible);
        }

        bool RoundActive(Ref<MorvaEngine::GameObject> object)
        {
            return MorvaEngine::Object::op_Implicit(object) && object->get_activeSelf();
        }

        Ref<MorvaEngine::GameObject> RoundAt(Ref<Array<Ref<MorvaEngine::GameObject>>> objects, int32_t i)
        {
            return objects.Get() != nullptr && i >= 0 && i < objects->get_Length() ? objects->at(i) : nullptr;
        }

        void RoundSetLabel(Ref<MorvaEngine::GameObject> object, StringRef text)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                GameUtil::SetLabelText(object->get_transform(), text);
        }

        template<class R> bool RoundConvert(Ref<Array<uint8_t>> bytes, R& into)
        {
            if (bytes->get_Length() != records::LayoutOf<R>::kSize)
                return false;
            into = GameUtil::BytesToStruct<R>(bytes);
            return true;
        }

        // The die turned to a face: the two dice differ only on face 6.
        bool RoundDieRotation(int32_t face, bool first, MorvaEngine::Vector3& euler)
        {
            static constexpr float kFaces[6][3] = { { 0, 0, 0 }, { 90, 0, 0 }, { 270, 0, 0 }, { 0, 0, 90 }, { 180, 0, 0 }, { 0, 0, -90 } };
            if (face < 1 || face > 6)
                return false;
            euler = MorvaEngine::Vector3(kFaces[face - 1][0], kFaces[face - 1][1], kFaces[face - 1][2]);
            if (face == 6 && first)
                euler.y = 90;
            return true;
        }
    }

    // [SECTION] The table message handler
    Ref<Array<BetRecord>> CardGame3Rules::SplitBetBatch(const BetBatch& batch)
    {
        if (batch.count < 0 || batch.count > BetBatch::kEntryCount)
            return nullptr;
        int32_t total = 0;
        for (int32_t i = 0; i < batch.count; ++i)
            for (int32_t a = 0; a < kAreaCount; ++a)
                total += batch.entries->at(i).areaAmounts->at(a) > 0 ? 1 : 0;
        Ref<Array<BetRecord>> bets = Array<BetRecord>::New(total);
        int32_t n = 0;
        for (int32_t i = 0; i < batch.count; ++i)
        {
            const BetEntry& entry = batch.entries->at(i);
            for (int32_t a = 1; a <= kAreaCount; ++a)
            {
                if (entry.areaAmounts->at(a - 1) <= 0)
                    continue;
                BetRecord& bet = bets->at(n++);
                bet.seat = entry.seat;
                bet.area = (uint8_t)a;
                bet.amount = entry.areaAmounts->at(a - 1);
                bet.flag = entry.flag;
                bet.seatAreaBets = entry.seatAreaBets;
                bet.areaTotal = batch.areaTotals->at(a - 1);
                bet.areaTotal2 = batch.areaTotals2->at(a - 1);
                bet.betRoom = batch.betRoom;
                bet.reserved = 0;
                bet.phase = batch.phase;
            }
        }
        return bets;
    }

    void CardGame3Rules::OnTableMessage(StringRef text)
    {
        Ref<Array<uint8_t>> bytes;
        try
        {
            bytes = text.Get() != nullptr ? System::Convert::FromBase64String(text) : nullptr;
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            if (As<System::FormatException>(w.Exception()).Get() == nullptr)
                throw;
            LevelLog::Error(Text(texts::kBadBase64Log));
            return;
        }
        if (bytes.Get() == nullptr || bytes->get_Length() == 0)
            return;
        bool refresh = true;
        switch (bytes->get_Length())
        {
        case records::LayoutOf<SeatNoticeRecord>::kSize:
            RoundConvert(bytes, seatNotice);
            ApplyMessage(kApplySeatFlag);
            break;
        case records::LayoutOf<SeatPairRecord>::kSize:
            RoundConvert(bytes, seatPair);
            ApplyMessage(kApplyPairMark);
            refresh = false;
            break;
        case records::LayoutOf<SeatTripleRecord>::kSize:
            RoundConvert(bytes, seatTriple);
            ApplyMessage(kApplyPhaseEight);
            break;
        case 16: return;  // a message the table does not use
        case records::LayoutOf<NamedCounterRecord>::kSize:
            RoundConvert(bytes, namedCounter);
            ApplyMessage(kApplyCounter);
            refresh = false;
            break;
        case records::LayoutOf<BetRecord>::kSize:
            RoundConvert(bytes, lastBet);
            ApplyMessage(kApplyBet);
            break;
        case records::LayoutOf<SeatAmountList>::kSize:
            RoundConvert(bytes, seatAmounts);
            ApplyMessage(kApplySeatAmounts);
            break;
        case records::LayoutOf<BetTotalsRecord>::kSize:
            RoundConvert(bytes, betTotals);
            ApplyMessage(kApplyTotals);
            break;
        case records::LayoutOf<MultiBetRecord>::kSize:
            RoundConvert(bytes, lastMultiBet);
            ApplyMessage(kApplyMultiBet);
            break;
        case records::LayoutOf<RoundReviewRecord>::kSize:
            LevelLog::Error(String::Concat(Text(texts::kReviewLog), System::ToString(bytes->get_Length())));
            RoundConvert(bytes, roundReview);
            ShowRoundReview(roundReview);
            refresh = false;
            break;
        case records::LayoutOf<BetBatch>::kSize:
        {
            BetBatch batch{};
            RoundConvert(bytes, batch);
            Ref<Array<BetRecord>> bets = SplitBetBatch(batch);
            if (bets.Get() == nullptr)
            {
                LevelLog::Error(String::Concat(Text(texts::kBatchCountLog), System::ToString(batch.count)));
                break;
            }
            for (int32_t i = 0; i < bets->get_Length(); ++i)
            {
                lastBet = bets->at(i);
                ApplyMessage(kApplyBet);
            }
            break;
        }
        case records::LayoutOf<NameListRecord>::kSize:
            RoundConvert(bytes, nameList);
            ApplyMessage(kApplyNames);
            break;
        case records::LayoutOf<WinnerList>::kSize:
            RoundConvert(bytes, winnerList);
            ApplyWinnerList();
            break;
        case records::LayoutOf<TableSnapshot>::kSize:
            if (!TakeSnapshot(bytes))
                return;
            ApplyMessage(kApplySnapshot);
            break;
        default: break;
        }
        if (!refresh)
            return;
        RefreshTable();
        GameBase::HidePanels(nullptr);
    }

    bool CardGame3Rules::TakeSnapshot(Ref<Array<uint8_t>> bytes)
    {
        const bool first = lastSnapshot.state.name17.Get() == nullptr;
        TableSnapshot kept{};
        if (first)
            lastSnapshot = GameUtil::BytesToStruct<TableSnapshot>(Array<uint8_t>::New(records::LayoutOf<TableSnapshot>::kSize));
        RoundConvert(bytes, lastSnapshot);
        if (first)
            kept = GameUtil::BytesToStruct<TableSnapshot>(bytes);
        else if (lastSnapshot.state.addressee < 0)
            return true;
        const int32_t me = MyIndex();
        if (me < 1 || me != lastSnapshot.state.addressee + 1)
            return false;
        if (first)
        {
            ResetRecords();
            snapshotCounter = 0;
            autoPlayOffTicks = -1;
            noticeClearTicks = -1;
            noticeClearPair = 0;
            for (int32_t k = 0; k < kAreaCount; ++k)
                State().betRoom->at(k) = State().areaTotals->at(k) = State().areaTotals2->at(k) = 0;
            ResetTable();
            RoundShowFrom(viewRefA, true, 0);
            if (kept.state.phase > 1)
            {
                RoundShow(resetObjectA, true);
                RoundShowFrom(areaMarkers, true, 1);
            }
            lastSnapshot = kept;
            snapshotApplied = true;
        }
        else
        {
            snapshotCounter = 0;
            noticeClearTicks = -1;
            noticeClearPair = 0;
            autoPlayOffTicks = -1;
        }
        SeatRecord& mine = liveTable.seats->at(me - 1);
        mine.counters->at(0) = GetSeatAttribute(me - 1, kCoinsOfSeat);
        mine.playerId = GetSeatAttribute(me - 1, kPlayerIdKind);
        phaseDisplayMode = lastSnapshot.state.phase < kPhaseClosed ? 0 : kJoinedRunning;
        lastSnapshot.state.addressee = -1;
        RefreshMyValue(kMyValueKind);
        hideTicksA = -1;
        RoundShow(countdownPanelB, false);
        ShowBetMarks(true);
        for (int32_t i = 0; i < lastFive->get_Length(); ++i)
            lastFive->at(i) = lastSnapshot.state.autoBet->at(i);
        RestoreAutoBet();
        return true;
    }

    // [SECTION] The refresh by round phase
    void CardGame3Rules::RefreshTable()
    {
        Ref<CardGame3View> view = get_View();
        TableState& snapshot = lastSnapshot.state;
        if (snapshot.addressee >= 0)
        {
            const int32_t me = MyIndex();
            if (me > 0 && snapshot.addressee == GetSeatAttribute(me - 1, kIdKind))
            {
                ResetRecords();
                ResetTable();
                snapshotApplied = true;
                lastSnapshot.state.addressee = -1;
            }
        }
        if (RoundActive(offerPanel) && lastSnapshot.state.phase != kPhaseBetween)
            RoundShow(offerPanel, false);
        if (phaseDisplayMode == kJoinedRunning && lastSnapshot.state.phase > kPhaseBetting)
        {
            RoundShow(resetObjectE, true);
            RefreshBankerInfo();
            if (view.Get() != nullptr)
                view->ResetCountdown();
        }
        if (lastSnapshot.state.phase > 1)
        {
            RoundShow(resetObjectA, true);
            RoundShowFrom(areaMarkers, true, 1);
            RoundShow(offerPanel, false);
            if (lastSnapshot.state.phase == kPhaseBetting)
                tabCycleOn = selectedChipKind != 0;
            else
            {
                tabCycleOn = false;
                tabCycleIndex = 0;
                if (noticeClearPair++ == 0)
                    ShowBetMarks(false);
                ShowChipBar(false);
            }
        }
        const int32_t phase = State().phase;
        if (phase <= kPhaseDealing)
        {
            for (int32_t hand = 1; hand <= kHandCount; ++hand)
                RoundShowFrom(HandCards(hand), false, 0);
            RoundShowFrom(resultObjects, false, 0);
        }
        bool waiting = false;
        switch (phase)
        {
        case kPhaseBetween:
            if (view.Get() != nullptr)
                view->ResetHandResults();
            ClearSecondTotals();
            break;
        case kPhaseBetting: OpenBetting(); break;
        case kPhaseClosed:
            if (view.Get() != nullptr)
                view->ShowDealerMarker(false);
            if (phaseDisplayMode == kJoinedRunning)
            {
                waiting = true;
                break;
            }
            RoundShow(countdownPanelB, false);
            if (view.Get() != nullptr)
                view->ResetCountdown();
            roundFlag = kFirstRound;
            ShowChipBar(false);
            break;
        case kPhaseDealing:
            for (int32_t hand = 1; hand <= kHandCount; ++hand)
                LayOutHand(hand, 0);
            if (phaseDisplayMode == kJoinedRunning)
            {
                waiting = true;
                break;
            }
            if (snapshotCounter == 0)
            {
                MoveDealerMarker(1);
                if (view.Get() != nullptr)
                    view->ResetCountdown();
                StartCountdown(kDealingTicks, false);
                ShowDice();
                ++snapshotCounter;
            }
            break;
        case kPhaseSettlement: Settle(); break;
        case kPhaseBanker:
            if (phaseDisplayMode == kJoinedRunning)
            {
                waiting = true;
                break;
            }
            if (IAmBanker() && MyIndex() >= 0 && view.Get() != nullptr)
                view->ShowBankerObject(true);
            MoveDealerMarker(0);
            break;
        case kPhaseEnd:
            ShowPhaseEight();
            if (view.Get() != nullptr)
                view->ShowBankerObject(false);
            if (phaseDisplayMode == kJoinedRunning)
            {
                waiting = true;
                break;
            }
            if (view.Get() != nullptr)
                view->EndOfRound();
            break;
        default: break;
        }
        if (waiting)
        {
            RoundShow(resetObjectE, true);
            RefreshBankerInfo();
            if (view.Get() != nullptr)
                view->ResetCountdown();
            return;
        }
        CopyBankerDisplay();
    }

    void CardGame3Rules::ClearSecondTotals()
    {
        for (int32_t m = 0; betAreaObjects.Get() != nullptr && m < betAreaObjects->get_Length() && m < kAreaCount; ++m)
            State().areaTotals2->at(m) = 0;
    }

    void CardGame3Rules::MoveDealerMarker(int32_t place)
    {
        if (MorvaEngine::Object::op_Implicit(viewRefO) && viewRefN.Get() != nullptr && place < viewRefN->get_Length() &&
            MorvaEngine::Object::op_Implicit(viewRefN->at(place)))
            viewRefO->get_transform()->set_position(viewRefN->at(place)->get_position());
    }

    bool CardGame3Rules::IAmBanker() { return State().bankerId != 0 && IsMeBanker(); }

    bool CardGame3Rules::CanIBet()
    {
        SeatRecord* mine = MySeatRecord();
        return mine != nullptr && mine->flags7->at(kOfferFlag) == 0 && mine->counters->at(0) > 0 && !IAmBanker();
    }

    void CardGame3Rules::OpenBetting()
    {
        Ref<CardGame3View> view = get_View();
        if (roundFlag == kFirstRound)
        {
            if (!snapshotApplied)
            {
                if (MyIndex() < 1)
                    LevelLog::Error(Text(texts::kNoSeatLog));
                ResetTable();
                snapshotApplied = true;
            }
            HideAllHandCards();
            PlayEffectClip(Text(texts::kBettingStartSound));
            if (IAmBanker())
            {
                LevelLog::Info(String::Concat(Text(texts::kBankerLog), System::ToString(State().bankerId)));
                RoundShow(viewRefD, true);
                RoundShow(viewRefW, true);
                RoundShow(viewRefG, false);
                ShowBetMarks(false);
            }
            ClearSecondTotals();
            RoundShow(countdownPanelB, false);
            if (view.Get() != nullptr)
                view->ResetCountdown();
            StartCountdown(kBettingTicks, false);
            StartCountdown(kBettingTicks, true);
            for (int32_t i = 0; countdownDigitsB.Get() != nullptr && i < countdownDigitsB->get_Length(); ++i)
                if (MorvaEngine::Object::op_Implicit(countdownDigitsB->at(i)))
                    countdownDigitsB->at(i)->SetText(Text(texts::kBettingCaption));
            RoundShow(countdownPanelB, true);
            viewStamp = (viewStamp & ~0xFF) | 1;
            if (view.Get() != nullptr)
                view->ResetHandPanels();
            roundFlagB = false;
            roundFlag = kBettingOpened;
            SeatRecord* mine = MySeatRecord();
            for (int32_t k = 0; k < kAreaCount; ++k)
            {
                State().areaTotals->at(k) = 0;
                if (mine != nullptr)
                    mine->areaBets->at(k) = 0;
            }
            if (CanIBet())
            {
                noBetHintArmed = noBetHintCount < kTabCount;
                noBetHintTicks = 0;
                ShowBetMarks(true);
            }
            if (mine != nullptr)
                for (int32_t k = 0; k < kAreaCount; ++k)
                    mine->areaBets->at(k) = lastSnapshot.seats->at(MyIndex() - 1).areaBets->at(k);
            ShowBetMarks(true);
        }
        lastSnapshot.state.phase = kPhaseBetting;
        RefreshBankerInfo();
        ShowChipBar(false);
        if (CanIBet())
            ShowChipBar(true);
    }

    void CardGame3Rules::Settle()
    {
        Ref<CardGame3View> view = get_View();
        if (phaseDisplayMode == kJoinedRunning)
        {
            RefreshBankerInfo();
            for (int32_t hand = 1; hand <= kHandCount; ++hand)
            {
                const int32_t bull = GetHandBull(GetHandText(hand, false), hand);
                LayOutHand(hand, bull);
            }
        }
        RoundShow(resetObjectE, false);
        if (roundFlagB)
            return;
        if (view.Get() != nullptr)
        {
            view->HideBettingPanels();
            for (int32_t hand = 1; hand <= kHandCount; ++hand)
                view->ShowHandResult(hand, phaseDisplayMode);
        }
        phaseDisplayMode = 0;
        dealingActive = false;
        bool anyWon = false;
        for (int32_t l = 0; l < kAreaCount; ++l)
            if (State().areaWin->at(l) != 0)
            {
                anyWon = true;
                if (view.Get() != nullptr)
                    view->ShowAreaWin(l);
            }
        if (!anyWon && view.Get() != nullptr)
            view->ShowAreaWin(kBankerTakesAll);
        const int32_t me = MyIndex();
        SeatRecord* mine = MySeatRecord();
        if (mine != nullptr && IsSeatTaken(me - 1))
        {
            const bool banker = me == State().bankerSeat;
            if (mine->counters->at(kRoundBet) > 0 || banker)
                ApplyScoreChange(me, mine->score, 0, false);
            const int32_t s = mine->score, t = mine->counters->at(kRoundBet);
            int32_t level = 0;
            if (!banker && mine->flags7->at(kSeatFlag) == 0)
            {
                if (s > coinLevels->at(1) + t)
                    level = 2;
                else if (s >= coinLevels->at(0) + t)
                    level = 1;
            }
            else if (banker && s > coinLevels->at(1))
                level = 1;
            if (level > 0)
                ApplyScoreChange(me, level, kLevelScoreKind, false);
        }
        if (view.Get() != nullptr)
            view->SettlementCleanUp();
        snapshotApplied = false;
        noticeClearPair = 0;
        snapshotCounter = 0;
        ClearSecondTotals();
        RefreshMyValue(kMyValueKind);
        roundFlagB = true;
        if (view.Get() != nullptr)
            view->Announce(Text(texts::kRoundOverText));
        GameUtil::HideAllPanels();
        if (view.Get() != nullptr)
            view->RoundEnd();
    }

    void CardGame3Rules::CopyBankerDisplay()
    {
        const TableState& state = liveTable.state;
        if (state.bankerId != 0)
        {
            bankerDisplay.name = DecodeText(state.banker.name);
            bankerDisplay.value = state.banker.value1;
            // value2 and count lie side by side: the low and the high half.
            bankerDisplay.value64 = (int64_t)(uint32_t)state.banker.value2 | ((int64_t)state.banker.count << 32);
        }
        else
        {
            bankerDisplay.name = String::Empty();
            bankerDisplay.value = 0;
            bankerDisplay.value64 = 0;
        }
    }

    void CardGame3Rules::RefreshBankerInfo()
    {
        CopyBankerDisplay();
        if (State().bankerId != 0)
            RoundShow(resetObjectC, true);
        PrepareBankerInfo(State().bankerId != 0);
    }

    void CardGame3Rules::PrepareBankerInfo(bool enable)
    {
        Ref<CardGame3View> view = get_View();
        if (view.Get() == nullptr)
            return;
        if (!enable)
        {
            view->bankerPlayer = nullptr;
            return;
        }
        if (view->bankerPlayer.Get() == nullptr)
            view->bankerPlayer = New<PlayerInfo>();
        Ref<PlayerInfo> banker = view->bankerPlayer;
        banker->UserId = -1;
        banker->SecondaryId = -1;
        banker->Place = -1;
        banker->AvatarUrl = DecodeName(State().banker.name);
        const int32_t look = State().banker.value4;
        banker->LookCode = look == 0 || look == 1 ? look : 0;
    }

    void CardGame3Rules::ClosePanelsAndResume()
    {
        RoundShow(viewRefE, false);
        RoundShow(viewRefF, false);
        RoundShow(viewRefG, false);
        for (int32_t h = 0; h < handFlags->get_Length(); ++h)
            handFlags->at(h) = 0;
        HidePanelsFor(kHidePanelKinds[0]);
        ReplayQueued();
    }

    void CardGame3Rules::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr && message->Header.Get() != nullptr && message->Header->MsgId % kMessageIdBase == kTableMessageId)
            OnTableMessage(message->Body);
    }

    void CardGame3Rules::ShowHand5Preview()
    {
        for (int32_t k = 0; k < kPreviewCards; ++k)
            ShowCardOnMesh(System::ToString(handCardValues->at(kHandCount - 1)->at(k)), RoundAt(handCards5, k));
    }

    void CardGame3Rules::ShowHandValueByName(StringRef name)
    {
        for (int32_t h = 1; h <= kHandCount; ++h)
            if (String::op_Equality(name, Text(texts::kHandNames[h - 1])))
                return ShowHandValue(h, 1, 0);
    }

    void CardGame3Rules::SetImageByName(Ref<MorvaEngine::GameObject> target, StringRef name, int32_t number, bool show)
    {
        StringRef asset = number >= 0 ? String::Concat(name, System::ToString(number)) : name;
        asset = String::Concat(asset, Text(texts::kImageSuffix));
        // Another asset class is the cast error, as the caller expects of a wrong name.
        Ref<MorvaEngine::Sprite> sprite = Cast<MorvaEngine::Sprite>(AssetLoader::Load(asset, nullptr, kSpriteKind, false));
        if (Ref<MorvaEngine::UI::Image> image = target->GetComponent<MorvaEngine::UI::Image>(); MorvaEngine::Object::op_Implicit(image))
            image->set_sprite(sprite);
        target->SetActive(show);
    }

    int32_t CardGame3Rules::FirstDealtHand(int32_t diceSum)
    {
        if (diceSum < kHandCount + 1)
            return diceSum;
        const int32_t hand = diceSum % kHandCount;
        return hand == 0 ? kHandCount : hand;
    }

    void CardGame3Rules::ShowDice()
    {
        dealStartRow = FirstDealtHand(State().dice->at(0) + State().dice->at(1));
        if (MorvaEngine::Object::op_Implicit(dealFlyCard))
        {
            dealFlyCard->SetActive(true);
            if (MorvaEngine::Object::op_Implicit(viewRefL))
                dealFlyCard->get_transform()->set_position(viewRefL->get_position());
        }
        if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
            view->StartDiceAnimation();
        dealStep = 1;
        dealCardNo = 1;
        dealingActive = true;
    }

    void CardGame3Rules::ShowPhaseEight()
    {
        if (phaseDisplayMode != kJoinedRunning)
        {
            ApplyMessage(kApplyPhaseEight);
            return;
        }
        RoundShow(resetObjectE, true);
        RefreshBankerInfo();
        if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
            view->ResetCountdown();
    }

    void CardGame3Rules::ShowViewMarker(bool visible)
    {
        if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
            RoundShow(view->viewMarker, visible);
        if (State().phase > kPhaseBetting)
            noBetHintArmed = visible;
    }

    // [SECTION] Dealing and the dice
    void CardGame3Rules::HideAllHandCards()
    {
        for (int32_t hand = 1; hand <= kHandCount; ++hand)
            RoundShowFrom(HandCards(hand), false, 0);
        if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
            view->HideRevealObjects();
    }

    void CardGame3Rules::DealStep()
    {
        if (!dealingActive)
            return;
        if (dealPause)
        {
            dealPause = false;
            return;
        }
        if (!MorvaEngine::Object::op_Implicit(dealFlyCard))
            return;
        dealFlyCard->SetActive(true);
        Ref<DealCardMover> mover = dealFlyCard->GetComponent<DealCardMover>();
        if (!MorvaEngine::Object::op_Implicit(mover) || dealStartRow < 1 || dealStartRow > kHandCount)
            return;
        mover->startRow = dealStartRow;
        mover->step = dealStep;
        mover->cardNo = dealCardNo;
        const int32_t hand = dealOrderTable->at(dealStartRow - 1)->at(dealStep - 1);
        const int32_t value = dealCardNo < kBackCardNo ? State().cardsShown->at(kHandCount * hand + dealCardNo - 1) : kFaceDown;
        mover->cardText = System::ToString(value);
        mover->duration = kDealFlyTime;
        mover->mode = kDealMoverMode;
        // An order entry outside 0..4 names no card: the mover keeps its last target.
        if (Ref<MorvaEngine::GameObject> card = RoundAt(HandCards(hand + 1), dealCardNo - 1); MorvaEngine::Object::op_Implicit(card))
        {
            mover->target = card;
            mover->targetTransform = card->get_transform();
            // The mover only carries the card's data: the card lies at its place at once.
            ShowCardOnMesh(mover->cardText, card);
        }
        PlayEffectClip(Text(texts::kDealSound));
        if (dealStep < kDealPasses)
        {
            ++dealStep;
            return;
        }
        if (dealCardNo == kPauseAfterPass)
        {
            dealPause = true;
            dealCardNo = kBackCardNo;
            dealStep = 1;
            if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
                view->AfterFourthPass();
            return;
        }
        ++dealCardNo;
        dealStep = 1;
        if (dealCardNo > kBackCardNo)
        {
            dealStep = 2;
            dealCardNo = 1;
            dealDoneTicks = kDealDoneTicks;
            dealingActive = false;
        }
    }

    void CardGame3Rules::ShowDiceFaces()
    {
        for (int32_t d = 0; d < 2; ++d)
        {
            Ref<MorvaEngine::GameObject> die = RoundAt(diceObjects, d == 0 ? kFirstDie : kSecondDie);
            if (!MorvaEngine::Object::op_Implicit(die))
                return;
            die->SetActive(true);
            MorvaEngine::Vector3 euler;
            if (RoundDieRotation(State().dice->at(d), d == 0, euler))
                die->get_transform()->set_localRotation(MorvaEngine::Quaternion::Euler(euler));
        }
    }

    void CardGame3Rules::ShowIntro()
    {
        if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
            view->PlayDiceIntro(0, 0, nullptr);
    }

    // [SECTION] Countdowns and the table timer
    void CardGame3Rules::StartCountdown(int32_t n, bool second)
    {
        if (second)
        {
            countdowns->at(1) = Countdown{ 1, kCountdownEnd - n };
            return;
        }
        int32_t caption = -1;
        switch (State().phase)
        {
        case kPhaseBetween: countdowns->at(0).elapsed = 35, caption = 0; break;
        case kPhaseBetting: countdowns->at(0).elapsed = 18, caption = 1; break;
        case kPhaseDealing: countdowns->at(0).elapsed = 1, caption = 2; break;
        case kPhaseBanker: countdowns->at(0).elapsed = 37, caption = 3; break;
        default: break;
        }
        countdowns->at(0).active = 1;
        RoundSetLabel(RoundAt(countdownViews, 0), caption >= 0 ? Text(texts::kCountdownCaptions[caption]) : String::Empty());
    }

    void CardGame3Rules::ResetCountdowns()
    {
        countdowns->at(0) = Countdown{ 0, 0 };
        countdowns->at(1) = Countdown{ 0, 0 };
        RoundSetLabel(RoundAt(countdownViews, 0), String::Empty());
        RoundShow(RoundAt(countdownViews, 0), false);
        RoundShow(RoundAt(countdownViews, 1), false);
    }

    void CardGame3Rules::SetAutoPlayShown(bool on)
    {
        if (on)
            autoPlayOffTicks = kAutoPlayOffWait;
        autoPlayOn = on;
        if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
            on ? view->ShowAutoPlaySign() : view->HideAutoPlaySign();
        LevelLog::Info(String::Concat(Text(texts::kAutoPlayLog), System::ToString(on ? 1 : 0)));
    }

    void CardGame3Rules::TimerTick()
    {
        Ref<CardGame3View> view = get_View();
        const int32_t phase = State().phase;
        if (phase != kPhaseSettlement && RoundActive(resultPanel))
        {
            LevelLog::Error(Text(texts::kResultPanelLog));
            RoundShow(resultPanel, false);
        }
        if (noBetHintCount <= kNoBetHintShows && noBetHintArmed)
        {
            SeatRecord* mine = MySeatRecord();
            if (noBetHintTicks >= kNoBetHintWait && mine != nullptr && mine->counters->at(kRoundBet) == 0)
            {
                if (view.Get() != nullptr)
                    view->ShowNoBetHint();
                noBetHintArmed = false;
                ++noBetHintCount;
            }
            ++noBetHintTicks;
        }
        Countdown& first = countdowns->at(0);
        if (first.active)
        {
            RoundShow(RoundAt(countdownViews, 0), true);
            if (first.elapsed < kCountdownEnd)
            {
                RoundSetLabel(RoundAt(countdownViews, 1), System::ToString(kCountdownEnd - first.elapsed));
                RoundShow(RoundAt(countdownViews, 1), true);
                ++first.elapsed;
            }
            else
            {
                first = Countdown{ 0, 0 };
                RoundSetLabel(RoundAt(countdownViews, 0), String::Empty());
                RoundShow(RoundAt(countdownViews, 0), false);
                RoundShow(RoundAt(countdownViews, 1), false);
            }
        }
        Countdown& second = countdowns->at(1);
        if (second.active)
        {
            RoundShow(RoundAt(countdownViews, 1), true);
            if (second.elapsed < kCountdownEnd)
            {
                const int32_t left = kCountdownEnd - second.elapsed++;
                for (int32_t d = 0; countdownDigitsB.Get() != nullptr && d < 2 && d < countdownDigitsB->get_Length(); ++d)
                    if (MorvaEngine::Object::op_Implicit(countdownDigitsB->at(d)))
                        countdownDigitsB->at(d)->SetText(System::ToString(d == 0 ? left / 10 : left % 10));
            }
            else
            {
                second = Countdown{ 0, 0 };
                RoundShow(RoundAt(countdownViews, 1), false);
                RoundShow(countdownPanelB, false);
            }
        }
        if (noticeClearTicks >= 0)
        {
            if (noticeClearTicks == 0 && MorvaEngine::Object::op_Implicit(noticeLabel) &&
                String::op_Equality(noticeLabel->get_text(), Text(texts::kNoticeWaitText)))
            {
                noticeLabel->set_text(Text(texts::kAreaTotalReset));
                if (view.Get() != nullptr)
                    view->NoticeStep();
            }
            --noticeClearTicks;
        }
        if (autoPlayOffTicks >= 0 && phase != kPhaseBetting)
        {
            if (autoPlayOffTicks == 0)
            {
                if (autoPlayOn)
                    SetAutoPlayShown(false);
                autoPlayPending = false;
            }
            --autoPlayOffTicks;
        }
        if (phase == kPhaseClosed)
        {
            if (autoPlayOn)
                SetAutoPlayShown(false);
            autoPlayPending = false;
            autoPlayOffTicks = -1;
        }
        if (phase == kPhaseBetting && !autoPlayOn)
            SetAutoPlayShown(true);
        if (tabCycleOn && !tabCycleStopped)
        {
            if (view.Get() != nullptr)
                view->ResetTabs();
            if (++tabCycleIndex > kTabCount)
            {
                tabCycleStopped = true;
                if (view.Get() != nullptr)
                    view->ResetTabs();
                tabCycleIndex = 1;
            }
            if (!tabCycleStopped)
                SelectTab(tabCycleIndex);
        }
        if (hideTicksA >= 0)
        {
            if (hideTicksA == 0)
                RoundShow(timedObjectA, false);
            --hideTicksA;
        }
        for (int32_t i = 0; i < betErrorTimers->get_Length(); ++i)
        {
            if (betErrorTimers->at(i) < 0)
                continue;
            if (betErrorTimers->at(i) == 0)
            {
                if (Ref<MorvaEngine::GameObject> banner = RoundAt(betErrorBanners, i); MorvaEngine::Object::op_Implicit(banner))
                    banner->SetActive(false);
                else
                    LevelLog::Error(String::Concat(Text(texts::kMissingBannerLog), System::ToString(i)));
            }
            --betErrorTimers->at(i);
        }
        if (hideTicksB >= 0)
        {
            if (hideTicksB == 0)
                RoundShow(timedObjectB, false);
            --hideTicksB;
        }
        if (autoBetOn && phase == kPhaseBetting)
        {
            const int32_t me = MyIndex();
            if (me >= 1 && GetSeatAttribute(me - 1, kAutoPlayKind) == 0)
                AutoBetTick();
        }
        if (dealDoneTicks >= 0)
        {
            if (dealDoneTicks < kRevealEvery)
                ++dealDoneTicks;
            else if (view.Get() != nullptr && ++view->revealCounter <= kHandCount)
            {
                view->RevealNextHand();
                dealDoneTicks = 1;
            }
            else
                dealDoneTicks = kRevealStopped;
        }
        if (phase != kPhaseBetween)
        {
            if (periodicTicks >= kSeatViewTicks)
            {
                if (view.Get() != nullptr)
                    for (int32_t seatView = 1; seatView <= 2; ++seatView)
                        view->RefreshSeatView(seatView, kSeatViewState);
                periodicTicks = 0;
            }
            else
                ++periodicTicks;
            if (phase == kPhaseBetting && betHintTicks - 1 >= 0)
            {
                betHintOn = false;
                --betHintTicks;
            }
        }
    }

    // [SECTION] Round start and quick phrases
    void CardGame3Rules::ApplyLiveTable()
    {
        LevelLog::Info(Text(texts::kLiveTableLog));
        if (!snapshotApplied)
        {
            if (MyIndex() < 1)
                LevelLog::Error(Text(texts::kNoSeatLog));
            ResetTable();
            snapshotApplied = true;
        }
        ResetCountdowns();
        SeatRecord* mine = MySeatRecord();
        if (mine == nullptr || mine->flags7->at(kNoticeFlag) == 0)
            StartCountdown(5, false);
        RoundShow(offerPanel, false);
        RoundShow(viewRefD, false);
        RoundShow(viewRefW, false);
        ClearHands();
        if (offerDismissed == 0 && mine != nullptr && mine->flags7->at(kNoticeFlag) == 0 && mine->counters->at(0) > kBankerCapFloor &&
            State().phase == kPhaseBetween)
        {
            if (myPlayerId < 0)
                myPlayerId = MyPlayerId();
            seatNoticeGuard = GetSeatAttribute(MyIndex() - 1, kPlayerIdKind);
            if (seatNoticeGuard != State().noticeGuard && GetSeatAttribute(MyIndex() - 1, kAutoPlayKind) == 0)
                RoundShow(offerPanel, true);
        }
        LevelLog::Info(String::Concat(Text(texts::kBankerIdLog), System::ToString(State().bankerId)));
        CopyBankerDisplay();
    }

    void CardGame3Rules::ClearHands()
    {
        for (int32_t i = 0; handPanels.Get() != nullptr && i < handPanels->get_Length(); ++i)
        {
            LayOutHand(i + 1, 0);
            RoundShow(RoundAt(resultObjects, i), false);
            RoundShow(handPanels->at(i), false);
        }
        HideAllHandCards();
    }

    void CardGame3Rules::ParseSeatText(StringRef text, int32_t mode)
    {
        if (mode != kPromptMode)
        {
            TableRulesBase::OnTableText(text, mode);
            return;
        }
        if (text.Get() == nullptr)
            return;
        Ref<Array<StringRef>> parts = text->Split(texts::kPhraseSeparator);
        // The peer's text names a sound and a phrase: a digit voice, a phrase number in the
        // table, never the reserved number.
        int32_t index = -1;
        constexpr int32_t kPhraseCount = (int32_t)(sizeof(texts::kQuickPhrases) / sizeof(texts::kQuickPhrases[0]));
        if (parts->get_Length() < 3 || !System::TryParse<int32_t>(parts->at(1), index) || index == texts::kReservedPhrase ||
            index < 0 || index >= kPhraseCount)
        {
            LevelLog::Warning(String::Concat(Text(texts::kPhraseDroppedLog), text));
            return;
        }
        Ref<Array<StringRef>> pieces = parts->at(0)->Split(texts::kPhraseNameSeparator);
        if (pieces->get_Length() > 2)
        {
            LevelLog::Warning(String::Concat(Text(texts::kPhraseDroppedLog), text));
            return;
        }
        if (pieces->get_Length() == 2)
        {
            parts->at(0) = pieces->at(1);
            parts->at(2) = pieces->at(0);
        }
        StringRef voice = parts->at(0);
        bool digits = voice->get_Length() > 0;
        for (int32_t i = 0; i < voice->get_Length(); ++i)
            digits = digits && voice->Chars()[i] >= u'0' && voice->Chars()[i] <= u'9';
        if (!digits)
        {
            LevelLog::Warning(String::Concat(Text(texts::kPhraseDroppedLog), text));
            return;
        }
        if (String::op_Equality(TableRulesBase::DecodeText(get_SeatStates()->at(kPositions - 1).nickname), parts->at(2)))
        {
            StringRef clip = String::Concat(Text(texts::kPhraseHead), GameKey(), Text(texts::kPhraseFolder), voice);
            PlayEffectClip(String::Concat(clip, Text(texts::kPhraseMiddle), System::ToString(index), Text(texts::kPhraseSuffix)));
        }
        StringRef line = String::Concat(TableRulesBase::DecodeText(parts->at(2)), Text(texts::kPhraseLineSeparator), Text(texts::kQuickPhrases[index]),
                                        Text(texts::kPhraseLineEnd));
        if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
            view->AddChatLine(line);
    }

    void CardGame3Rules::ShowTrendPage()
    {
        constexpr int32_t kCells = kTrendPageRounds * kAreaCount;
        const int32_t end = pageIndex * kCells;
        for (int32_t i = 0; trendCells.Get() != nullptr && i < kCells && i < trendCells->get_Length(); ++i)
        {
            const int32_t j = end - kCells + i;
            Ref<MorvaEngine::UI::Text> cell = trendCells->at(i);
            if (!MorvaEngine::Object::op_Implicit(cell) || j < 0 || j >= TableState::kTrendBytes)
                continue;
            cell->set_color(State().trendA->at(j) != 0 ? MorvaEngine::Color::get_red() : MorvaEngine::Color::get_white());
            // The server's index picks a text: one outside the table shows nothing.
            const int32_t text = State().trendB->at(j);
            const bool known = text < textsD->get_Length();
            cell->set_text(known ? textsD->at(text) : String::Empty());
            cell->get_gameObject()->SetActive(text != 0 && known);
        }
    }

    int32_t CardGame3Rules::BullNumberOf(int32_t code) { return code == kNoBull || code < kFirstValuedCode ? 0 : kNoBull - code; }

    void CardGame3Rules::ShowHandValue(int32_t hand, int32_t playSound, int32_t animate)
    {
        (void)playSound;
        if (hand < 1 || hand > kHandCount)
            return;
        const int32_t bull = BullNumberOf(EvaluateHand(GetHandText(hand, false)));
        if (animate == 0)
            return;
        Ref<MorvaEngine::GameObject> panel = RoundAt(handPanels, hand - 1);
        PlayAnimatorState(panel, String::Concat(Text(texts::kHandValueAnimation), System::ToString(bull)), -1, 0);
        RoundShow(panel, true);
        RoundShow(RoundAt(resultObjects, hand - 1), true);
    }

    void CardGame3Rules::ShowHandCards(int32_t hand, bool keepShown)
    {
        Objects cards = HandCards(hand);
        for (int32_t k = 0; cards.Get() != nullptr && k < kPositions && k < cards->get_Length(); ++k)
        {
            ShowCardOnMesh(System::ToString((int32_t)State().cardsValued->at((hand - 1) * kPositions + k)), cards->at(k));
            if (!keepShown)
                RoundShow(cards->at(k), false);
        }
    }

    void CardGame3Rules::ShowMyResult()
    {
        const int32_t me = MyIndex();
        if (me < 1)
            return;
        const bool won = lastSnapshot.seats->at(me - 1).counters->at(kRoundBet) > 0;
        RoundShow(resultPanel, true);
        SetRendererTexture(RoundAt(resultImages, 0), Text(won ? texts::kWinImage : texts::kLossImage), true);
        for (int32_t i = 1; i <= kResultAnimations; ++i)
            PlayAnimatorState(RoundAt(resultImages, i), Text((won ? texts::kWinAnimations : texts::kLossAnimations)[i - 1]), -1, 0);
        PlayEffectClip(Text(won ? texts::kWinSound : texts::kLossSound));
    }

    StringRef CardGame3Rules::DecodeName(Bytes bytes)
    {
        if (bytes.Get() == nullptr)
            return String::Empty();
        return TableRulesBase::DecodeText(System::Text::Encoding::get_Default()->GetString(bytes));
    }

    void CardGame3Rules::SelectTabOnce(int32_t index)
    {
        if (!tabCycleStopped)
        {
            tabCycleStopped = true;
            if (Ref<CardGame3View> view = get_View(); view.Get() != nullptr)
                view->ResetTabs();
        }
        SelectTab(index);
    }
}
