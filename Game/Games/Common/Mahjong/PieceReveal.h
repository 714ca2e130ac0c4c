#pragma once
// [SECTION] PieceRevealSeat: one seat of the piece reveal. Show's routine activates the seat,
// shows the record's numbers, then rolls the total from the base to base + delta:
//   - delta 0: the base for 3 s, no flight;
//   - otherwise the delta shows 0.5 s, flies onto the total in 0.5 s, and the total counts
//     over 14 steps of 0.1 s (by one while delta / 15 is within -1..1, else by the step),
//     then shows the target for 0.5 s.
// The delta label's first position is kept and restored before every later flight. A record
// whose number texts are fewer than its sprite numbers shows only the pairs it has.
// SeatRevealRecord: what one seat reveals.
// PieceReveal: the piece reveal, one PieceRevealSeat per seat and each seat's running total.
// ResetSeats resets every seat; Reveal starts, on every seat with a record, that seat's show
// from its running total, adds the seat's delta to it (a missing delta counts as 0) and
// returns the started shows; Clear hides every seat.
// ShowTally (reveal, seats, block, tile state, viewpoint) reveals a 20-integer tally block
// (TileTally.h's layout, its seats seen from the viewpoint, as TileTally.FromBlock reads
// them): every seat with a player shows the tile and its follower (sprites) with the seat's
// copies of each in the tile state (numbers), mark A for an excess, mark B for the single
// holder, and rolls its total by the seat's block total. It waits for every seat's show,
// then tells onFinished. ShowStored is the same reveal of the table's stored block. Without a
// reveal both end at once. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Coroutine;
}

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class MahjongRoundState;
    class SpriteNumber;
    class TextLabel;
    class TileSeatBoard;

    class SeatRevealRecord final : public System::Object
    {
        QUORAX_CLASS(SeatRevealRecord, "", "SeatRevealRecord", System::Object)

    public:
        SeatRevealRecord() {}

        Ref<Array<int32_t>> sprites;
        Ref<Array<int32_t>> numbers;
        bool flagA = false;
        bool flagB = false;
    };

    class PieceRevealSeat : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PieceRevealSeat, "", "PieceRevealSeat", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kNumberPrefix = "x";
        static constexpr float kHoldSeconds = 3.0f;
        static constexpr float kDeltaSeconds = 0.5f;
        static constexpr float kFlightSeconds = 0.5f;
        static constexpr float kStepSeconds = 0.1f;
        static constexpr float kTargetSeconds = 0.5f;
        static constexpr int32_t kCountSteps = 14;
        static constexpr float kStepDivisor = 15.0f;

        PieceRevealSeat() {}
        void Reset() {}
        virtual Ref<System::Collections::IEnumerator> Show(Ref<SeatRevealRecord> record, int32_t baseTotal, int32_t delta);
        void Hide();

        Ref<TextLabel> totalLabel;
        Ref<TextLabel> deltaLabel;
        Ref<Array<Ref<SpriteNumber>>> numberSprites;
        Ref<Array<Ref<TextLabel>>> numberLabels;
        Ref<MorvaEngine::GameObject> markA;
        Ref<MorvaEngine::GameObject> markB;
        Ref<MorvaEngine::GameObject> root;
        MorvaEngine::Vector3 deltaHome;
        bool hasDeltaHome = false;

    private:
        void ShowNumbers(Ref<SeatRevealRecord> record);
    };

    class PieceReveal : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PieceReveal, "", "PieceReveal", MorvaEngine::ManagedBehaviour)

    public:
        using ShowList = System::Collections::Generic::List<Ref<MorvaEngine::Coroutine>>;

        PieceReveal() {}
        void ResetSeats();
        Ref<ShowList> Reveal(Ref<Array<Ref<SeatRevealRecord>>> records, Ref<Array<int32_t>> deltas);
        static Ref<System::Collections::IEnumerator> ShowTally(Ref<PieceReveal> reveal, Ref<TileSeatBoard> seats, Ref<Array<int32_t>> block,
                                                               Ref<MahjongRoundState> tiles, int32_t viewpoint);
        static Ref<System::Collections::IEnumerator> ShowStored(Ref<PieceReveal> reveal, Ref<TileSeatBoard> seats, Ref<Array<int32_t>> block,
                                                                Ref<MahjongRoundState> tiles, int32_t viewpoint);
        void Clear();
        int32_t TotalOf(int32_t seat);  // 0 for a seat without a total

        Ref<Array<Ref<PieceRevealSeat>>> seats;
        Ref<System::Action<>> onFinished;
        Ref<Array<int32_t>> totals;
    };
}
