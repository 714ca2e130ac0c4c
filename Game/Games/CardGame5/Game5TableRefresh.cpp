// Game5Rules' drawing of the table state: the turn, the finishing order, the round result
// and the seat-record result (Game5Rules.h).
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        StringRef T(const char* text) { return StringRef(QuoraxStringNew(text)); }
        constexpr int32_t kScoreKind = 2;
        constexpr float kRoomResultY = -55.5f, kCoinResultY = -186.5f;
        constexpr int32_t kRoomResultLayout = 3;
        constexpr int32_t kNoSpriteIndex = -1;  // the base adds only its sprite suffix
    }

    StringRef Game5Rules::FinishPictureName(int32_t finishOrder, int32_t playerCount)
    {
        if (finishOrder == playerCount)
            return T(texts::kLastPlacePicture);
        return String::Concat(T(texts::kFinishPrefix), System::ToString(finishOrder - 1));
    }

    void Game5Rules::ShowFinishOrder()
    {
        for (int32_t seat = 1; seat <= kSeatCount; ++seat)
        {
            const int32_t order = State.FinishOrder->at(seat - 1);
            if (State.InRound->at(seat - 1) == 0 || order == 0)
                continue;
            ObjectRef picture = FinishPictures->at(SeatToView(seat) - 1);
            SetObjectSprite(picture, FinishPictureName(order, State.PlayerCount), kNoSpriteIndex, true);
            ShowObject(picture, true);
        }
    }

    void Game5Rules::ShowMyTurn()
    {
        if (SeatToView(State.TurnSeat) != 1)
            return;
        Ref<Game5TableView> view = get_TypedView();
        if (!CanBeat(State.TurnSeat))
        {
            if (State.AutoPlay->at(MySeat - 1).second == 0 && view.Get() != nullptr)
                view->SendStateLater();
        }
        else if (Options.ResultMode < 2 && !AutoPlayOn)
            ShowObject(ActionBar, true);
    }

    void Game5Rules::ShowHandPhase() { RefreshPlayPhase(); }

    void Game5Rules::RefreshPlayPhase()
    {
        ShowObject(ActionBar, false);
        ShowFinishOrder();
        const bool turnSeatOut = State.TurnSeat >= 1 && State.TurnSeat <= kSeatCount && State.FinishOrder->at(State.TurnSeat - 1) != 0;
        if (!turnSeatOut && (Game5Phase)State.Phase != Game5Phase::RoundResult && State.TurnSeat != 0)
            ShowMyTurn();
        if (State.OutCount >= State.PlayerCount - 1)
        {
            if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
                view->OnRoundEnd();
            ShowObject(ActionBar, false);
            RequestApi::get_Instance()->MarkPlayerAtSeat(-1);
            for (int32_t seat = 1; seat <= kSeatCount; ++seat)
                if (State.InRound->at(seat - 1) != 0 && State.FinishOrder->at(seat - 1) == 0)
                {
                    ObjectRef picture = FinishPictures->at(SeatToView(seat) - 1);
                    SetObjectSprite(picture, T(texts::kLastPlacePicture), kNoSpriteIndex, true);
                    ShowObject(picture, true);
                }
        }
        if (MySeat >= 1 && MySeat <= kSeatCount && State.CardsLeft->at(MySeat - 1) == 0)
        {
            ShowObject(ActionBar, false);
            ShowObject(get_StateObject(), false);
        }
    }

    void Game5Rules::ShowRoundResult()
    {
        PhaseZeroTicks = 0;
        ShowObject(ActionBar, false);
        ShowObject(get_StateObject(), false);
        CountdownValue = 0;
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (!IsSeatedInRoom())
        {
            if (Ref<PlayerInfo> me = api->get_MyPlayer(); me.Get() != nullptr)
                MyCoins = (int32_t)me->get_Coins();
            for (int32_t seat = 1; seat <= kSeatCount; ++seat)
            {
                const int32_t p = SeatToView(seat);
                Ref<Game5ResultLine> line = New<Game5ResultLine>();
                ResultLines->at(p - 1) = line;
                if (State.InRound->at(seat - 1) == 0)
                    continue;
                Ref<PlayerInfo> named = api->GetPlayerAtView(seat - 1, kSeatCount, false);
                SeatNames->at(seat - 1) = named.Get() != nullptr ? named->AvatarUrl : String::Empty();
                Ref<PlayerInfo> player = api->GetPlayerAtView(p - 1, kSeatCount, false);
                line->Column1 = State.ScoreA->at(seat - 1);
                line->Column3 = State.ScoreD->at(seat - 1);
                line->Column4 = State.ScoreB->at(seat - 1);
                line->Score = State.RoundScore->at(seat - 1) * levelRate;
                if (player.Get() != nullptr && State.Settled->at(seat - 1) == 0)
                    GameBase::ApplyScore(seat - 1, kScoreKind, State.RoundScore->at(seat - 1));
            }
            GameUtil::HideAllPanels();
            OnRoundOver();
            return;
        }
        if (MorvaEngine::Object::op_Implicit(ResultPanel))
            ResultPanel->set_localPosition(
                MorvaEngine::Vector3(0.0f, Options.ResultMode == kRoomResultLayout ? kRoomResultY : kCoinResultY, 0.0f));
        for (int32_t seat = 1; seat <= kSeatCount; ++seat)
        {
            const int32_t j = SeatToView(seat) - 1;
            Ref<Game5ResultLine> line = New<Game5ResultLine>();
            RoomResultLines->at(j) = line;
            if (State.InRound->at(seat - 1) != 0)
            {
                line->Column1 = State.ScoreA->at(seat - 1);
                line->Column2 = State.ScoreC->at(seat - 1);
                line->Column3 = State.ScoreD->at(seat - 1);
                line->Column4 = State.ScoreB->at(seat - 1);
                line->Score = State.RoundScore->at(seat - 1);
                line->Marked = seat == State.MarkedSeat;
            }
            RoomTotals->at(j) = line->Score;
            GameUtil::HideAllPanels();
            State.Phase = (uint8_t)Game5Phase::Waiting;
        }
        OnRoundOver();
    }

    void Game5Rules::ShowSeatRecordResult()
    {
        const Game5SeatRecord& r = SeatRecord;
        if (r.Seat == MySeat)
        {
            StringRef text = String::Empty();
            for (int32_t value : { r.ValueA, r.ValueB, r.ValueC })
                text = String::Concat(text, T(value > 0 ? texts::kGainSign : texts::kLossSign), System::ToString(value), T(texts::kPartEnd));
            const int32_t total = levelRate * (r.ValueA + r.ValueC + r.ValueD - State.ScoreOffset);
            text = String::Concat(text, T(total > 0 ? texts::kTotalGain : texts::kTotalLoss), System::ToString(total));
            if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
                view->ShowSeatRecordText(text);
        }
        ApplySeatRecord();
    }

    void Game5Rules::ApplySeatRecord()
    {
        const Game5SeatRecord& r = SeatRecord;
        if (r.Seat < 1 || r.Seat > kSeatCount)
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (Ref<PlayerInfo> me = api->get_MyPlayer(); me.Get() != nullptr)
            MyCoins = (int32_t)me->get_Coins();
        const int32_t p = SeatToView(r.Seat);
        const int32_t amount = r.ValueC + r.ValueA + r.ValueD - State.ScoreOffset;
        Ref<Game5ResultLine> line = ResultLines->at(p - 1);
        if (line.Get() == nullptr)
            ResultLines->at(p - 1) = line = New<Game5ResultLine>();
        line->Column1 = r.ValueA;
        line->Column3 = r.ValueB;
        line->Column4 = r.ValueC;
        line->Score = levelRate * amount;
        if (api->GetPlayerAtView(p - 1, kSeatCount, false).Get() != nullptr)
        {
            GameBase::ApplyScore(r.Seat - 1, kScoreKind, amount);
            State.Settled->at(r.Seat - 1) = 1;
        }
    }
}
