#pragma once
// [SECTION] JsonCardGame: the game object of the four-seat card table whose table messages
// are JSON. The server decides everything; the client keeps the last state and hands it to
// the table view through stateChanged.
//   - Intake: each 5004 body (queued ones through HandleQueuedMessage, live ones through the
//     router's OnTableData) is read into a JsonCardState; a text that does not read leaves
//     state null and stateChanged still runs (with null). Unknown members are ignored; a
//     null seats entry is an empty seat.
//   - Settlement (SettleScores): runs once when a state of phase 4 follows a state of
//     another phase. The winner is the last seat with a non-negative seatValue (kind 4,
//     10 x the number of players, which GameBase.ApplyScore leaves without effect), every
//     other seat with an entry gets kind 2 with -10. A seats list shorter than the player
//     list is logged and nothing is applied.
//   - Commands: JSON integer arrays ([1,c] play, [1,0] pass, [2] command 2) sent as 5004
//     texts by JsonCardGameView.SendCommand.
// Main thread only.

#include "Game/Requests/RouterGameBase.h"

namespace System
{
    template<class... T> class Action;
}

namespace game::jsoncard
{
    // One seat of a state (JSON member names: JsonCardGameTexts.h).
    class JsonSeatState : public System::Object
    {
        QUORAX_CLASS(JsonSeatState, "", "JsonSeatState", System::Object)

    public:
        JsonSeatState() {}

        int32_t seatValue;        // the label's number; at settlement the winner's is not negative
        Ref<Array<int32_t>> hand;  // card indexes (CardMesh.SetCard) in display order
        bool done;
        int32_t shownCard;         // shown face up when above 0
    };

    class JsonCardState : public System::Object
    {
        QUORAX_CLASS(JsonCardState, "", "JsonCardState", System::Object)

    public:
        static constexpr int32_t kPlayPhase = 3;
        static constexpr int32_t kFinishedPhase = 4;

        JsonCardState() {}
        // The entry of a server seat; null for an empty seat or one outside the list.
        Ref<JsonSeatState> SeatAt(int32_t seat);

        int32_t stateKind;
        int32_t phase;
        int32_t turnSeat;
        Ref<Array<Ref<JsonSeatState>>> seats;
        int32_t lastSeat;
    };

    class JsonCardGame : public CardTableGameBase
    {
        QUORAX_CLASS(JsonCardGame, "", "JsonCardGame", CardTableGameBase)

    public:
        using StateHandler = System::Action<Ref<JsonCardState>>;

        // Score kinds and amounts of the settlement (GameBase.ApplyScore's kinds).
        static constexpr int32_t kWinnerKind = 4;
        static constexpr int32_t kLoserKind = 2;
        static constexpr int32_t kScoreUnit = 10;
        static constexpr int32_t kTableMessageCode = 5004;

        JsonCardGame() : lastPhase(JsonCardState::kFinishedPhase) {}

        static Ref<JsonCardGame> get_Current();
        static void Register(Ref<GameBase> game);
        void Bind();

        void OnTableData(StringRef text) override { OnTableMessage(text); }
        void OnTableMessage(StringRef text);
        void SettleScores();
        void OnSeatedChanged() override;
        void OnCountdownExpired(int32_t seconds) override;

        void add_stateChanged(Ref<StateHandler> handler) { stateChanged.Add(handler); }
        void remove_stateChanged(Ref<StateHandler> handler) { stateChanged.Remove(handler); }

        Event<StateHandler> stateChanged;
        Ref<JsonCardState> state;

    protected:
        // One seat's score: GameBase.ApplyScore (the tests record it).
        virtual void ApplySeatScore(int32_t seat, int32_t kind, int32_t amount);

    private:
        int32_t lastPhase;  // of the last state that read; a game settles when it turns 4
    };
}
