/*
 * Reads each table message into the current state, settles the scores when a game ends and then
 * tells the subscribers of stateChanged. OnTableMessage drives this: it replaces state, compares
 * the new phase with lastPhase and calls SettleScores before the handlers run. SettleScores pairs
 * the player list with the state's seats by index, so both must keep the same seat order. The
 * macros at the end register the types and their members for reflection.
 */
#include "Game/Games/JsonCardGame/JsonCardGame.h"

#include "Game/Games/JsonCardGame/JsonCardGameTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::jsoncard
{
    using MorvaEngine::Debug;
    using System::String;

    namespace
    {
        Ref<String> JsonGameText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
    }

    Ref<JsonSeatState> JsonCardState::SeatAt(int32_t seat)
    {
        // A state without a seats list gives null too, and an entry in range may itself be null,
        // so callers test the result before reading it.
        if (seats.Get() == nullptr || seat < 0 || seat >= seats->get_Length())
            return Ref<JsonSeatState>();
        return seats->at(seat);
    }

    Ref<JsonCardGame> JsonCardGame::get_Current() { return GameBase::CurrentAs<JsonCardGame>(); }
    void JsonCardGame::Register(Ref<GameBase> game) { GameBase::SetCurrent(game); }
    void JsonCardGame::Bind() { BindTable(Ref<GameBase>(this)); }

    void JsonCardGame::OnTableMessage(StringRef text)
    {
        GameBase::HidePanels(Ref<System::Object>());
        // A null or unreadable text also drops the previous state, so nothing later works from an
        // old one.
        state = text.Get() != nullptr ? PackUtil::FromJson<JsonCardState>(text) : Ref<JsonCardState>();
        Debug::Log(String::Concat(JsonGameText(texts::kStateLog), System::ToString(state.Get() != nullptr ? state->stateKind : 0)));
        // Settled once per game: a finished state after one of another phase (a repeated or
        // first finished state settles nothing; a text that does not read changes nothing).
        if (state.Get() != nullptr)
        {
            // lastPhase starts as the finished phase, so joining at the end of a game settles
            // nothing. Phases 3, 4, 4 settle at the first 4 only; 3, an unreadable text, then 4
            // still settles, because lastPhase was kept.
            const bool finished = state->phase == JsonCardState::kFinishedPhase && lastPhase != JsonCardState::kFinishedPhase;
            lastPhase = state->phase;
            if (finished)
                SettleScores();
        }
        // The handlers run once state is replaced, so they can read the same state through
        // get_Current.
        if (stateChanged)
            stateChanged.Invoke(state);
    }

    void JsonCardGame::SettleScores()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<RequestApi::PlayerList> players = api->get_Players();
        const int32_t count = players.Get() != nullptr ? players->get_Count() : 0;
        Ref<Array<Ref<JsonSeatState>>> seats = state.Get() != nullptr ? state->seats : nullptr;
        // The seats are read for every player index: a short list is the peer's fault.
        if (count > 0 && (seats.Get() == nullptr || seats->get_Length() < count))
            return Debug::LogError(JsonGameText(texts::kShortSeatsLog));
        // This pass must finish before a score is applied, since the amounts need the final winner
        // and the full count. A null player keeps its index but is not counted.
        int32_t seated = 0;
        int32_t winner = -1;
        for (int32_t j = 0; j < count; ++j)
        {
            if (players->get_Item(j).Get() != nullptr)
                ++seated;
            if (seats->at(j).Get() != nullptr && seats->at(j)->seatValue >= 0)
                winner = j;
        }
        for (int32_t j = 0; j < count; ++j)
        {
            if (seats->at(j).Get() == nullptr)
                continue;
            Ref<PlayerInfo> player = players->get_Item(j);
            const bool won = j == winner;
            // With seat values -3, 0, -8, -1 and four players, seat 1 gets 40 and the others -10.
            // If no value is 0 or more, winner stays -1 and each seat with an entry gets the loser
            // kind.
            const int32_t amount = won ? kScoreUnit * seated : -kScoreUnit;
            Debug::Log(String::Concat(player.Get() != nullptr ? player->Nickname : String::Empty(), JsonGameText(texts::kSettleLog), System::ToString(amount)));
            ApplySeatScore(j, won ? kWinnerKind : kLoserKind, amount);
        }
        api->EmptyHook();
        Debug::Log(JsonGameText(texts::kSettledLog));
    }

    void JsonCardGame::ApplySeatScore(int32_t seat, int32_t kind, int32_t amount) { GameBase::ApplyScore(seat, kind, amount); }

    void JsonCardGame::OnSeatedChanged() { Debug::Log(JsonGameText(texts::kSeatedLog)); }

    void JsonCardGame::OnCountdownExpired(int32_t seconds)
    {
        Debug::Log(String::Concat(JsonGameText(texts::kCountdownLog), System::ToString(seconds), JsonGameText(texts::kCountdownEndLog)));
    }
}

// The field names here and in JsonCardState match the JSON member names in JsonCardGameTexts.h, so
// rename them together.
QUORAX_REGISTER(game::jsoncard::JsonSeatState, game::kGameImage)
{
    QUORAX_FIELD(seatValue);
    QUORAX_FIELD(hand);
    QUORAX_FIELD(done);
    QUORAX_FIELD(shownCard);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::jsoncard::JsonCardState, game::kGameImage)
{
    QUORAX_FIELD(stateKind);
    QUORAX_FIELD(phase);
    QUORAX_FIELD(turnSeat);
    QUORAX_FIELD(seats);
    QUORAX_FIELD(lastSeat);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SeatAt);
}

QUORAX_REGISTER(game::jsoncard::JsonCardGame, game::kGameImage)
{
    QUORAX_FIELD(stateChanged);
    QUORAX_FIELD(state);
    QUORAX_FIELD(lastPhase, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(OnTableData);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(SettleScores);
    QUORAX_METHOD(OnSeatedChanged);
    QUORAX_METHOD(OnCountdownExpired);
    QUORAX_METHOD(add_stateChanged);
    QUORAX_METHOD(remove_stateChanged);
}
