#pragma once
// [SECTION] JsonCardGameView: the JSON card table's screen. It creates the game object
// (JsonCardGame) at Awake and shows each state it receives: four seats (view position p is
// server seat (p + mySeat) mod 4), each seat's number and face-up card, the user's hand in
// 25 card slots, the turn mark and the two turn buttons; it turns clicks into commands.
//   - Hand layout: slot i at x = handStart.x + 46.62 i for fewer than 16 cards, else spread
//     to handEnd.x with step (handEnd.x - handStart.x) / n; y raised 20 for the selected card
//     (CardSelection); z = handStart.z - 0.1 i. A hand of more than 25 cards shows 25; a
//     card outside 0 .. 53 hides its slot with a log line, as does a shownCard above 53.
//   - turnSeat or lastSeat outside the seats marks nobody; the countdown of 15 goes to the
//     player at turnSeat, -1 to every other.
//   - The hand is redrawn by each state and each mouse-button release (a selection made by
//     clicking a card shows at once).
//   - Clicks by the item's first name part (JsonCardGameTexts.h): the game's action button,
//     quick join, play (the selected slot's card, [1,c]), pass ([1,0]), command 2 ([2]).
//     The settings menu gets every click first.
// Main thread only.

#include "Game/Common/PanelBase.h"
#include "Managed/Api/Math/Vector.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class CardMesh;
    class SeatViewGroup;
    class UiItem;
}

namespace game::jsoncard
{
    class JsonCardGame;
    class JsonCardGameController;
    class JsonCardState;
    class JsonSeatState;

    class JsonCardGameView : public ScreenBase
    {
        QUORAX_CLASS(JsonCardGameView, "", "JsonCardGameView", ScreenBase)

    public:
        using StringRef = Ref<System::String>;
        using CardSlots = System::Collections::Generic::List<Ref<CardMesh>>;
        using Cards = Ref<Array<int32_t>>;

        static constexpr int32_t kSeatCount = 4;
        static constexpr int32_t kSlotCount = 25;
        static constexpr int32_t kSpreadFrom = 16;  // hands this long spread to handEnd
        static constexpr float kCardSpacing = 46.62f;
        static constexpr float kSelectedRise = 20.0f;
        static constexpr float kDepthStep = 0.1f;
        static constexpr int32_t kLastCard = 53;
        static constexpr int32_t kTurnCountdown = 15;
        static constexpr int32_t kNoCountdown = -1;
        static constexpr int32_t kNoSeat = -1;
        static constexpr int32_t kPrefabKind = 3;
        static constexpr int32_t kVisualKind = 3;
        // The user's player states the screen shows.
        static constexpr int32_t kIdleState = 1;
        static constexpr int32_t kWaitingState = 2;
        static constexpr int32_t kPlayingState = 4;
        // The commands' first numbers.
        static constexpr int32_t kPlayCommand = 1;
        static constexpr int32_t kCommand2 = 2;
        static constexpr int32_t kNoCard = 0;

        JsonCardGameView() : spareIndex(-1), releasePending(false) {}
        Ref<JsonCardGameController> get_Controller();

        // [SECTION] Life
        void Awake();
        void Start();
        void Update();
        void OnDestroy();

        // [SECTION] Handlers the screen base calls
        void OnClick(Ref<UiItem> item, StringRef argument);
        // The scene's buttons have no panel whose screen is this view: their clicks come
        // through the game's event hub, those of items under the table only.
        void OnHubClick(Ref<UiItem> item, StringRef text);
        void ShowSeatCardCount(Ref<UiItem> item);
        void OnItem(Ref<UiItem> item) override { ScreenBase::OnItem(item); }
        void OnOpen() override;

        // [SECTION] Display
        void OnStateChanged(Ref<JsonCardState> state);
        void ShowHand(Cards hand);
        void RefreshSeats();
        void LoadSeatGroup(int32_t seatCount);
        void CreateCardSlots();
        // The hand slot under the pointer by a ray through the table's camera (the main one,
        // else the first under the table), or null; a press on one toggles the shared card
        // selection, and the release that follows redraws it raised.
        Ref<CardMesh> SlotUnderPointer();
        static void SendCommand(Ref<Array<int32_t>> command);
        static float SpreadX(float from, float to, int32_t i, int32_t n);

        Ref<JsonCardGameController> cachedController;
        Ref<SeatViewGroup> seatGroup;
        Ref<CardSlots> cardSlots;
        int32_t spareIndex;
        bool releasePending;

    private:
        using StateHandler = System::Action<Ref<JsonCardState>>;
        Ref<StateHandler> stateHandler;  // what Awake added to stateChanged

        int32_t MySeat();
        int32_t ServerSeat(int32_t position);
        Ref<JsonSeatState> MyEntry(const Ref<JsonCardState>& state);
        Cards MyHand();
        void PlaySelected();
        static bool ValidSeat(int32_t seat) { return seat >= 0 && seat < kSeatCount; }
    };
}
