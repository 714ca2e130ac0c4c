#pragma once
// [SECTION] TallyTable: the variant table that keeps a tile code per tile kind (kindTable: the
// 34 kinds of the 136-tile set, each code once, a table of its own per instance), the parent of
// the revealed-hands table and of variants B and D. The table is its own coroutine host; the
// opening coroutine marks its flag done. HasHeavyTile is the kind sweep's test of a tile.
// SweepKinds (start): every kind from start whose code passes HasHeavyTile (hand and extra
// tile) is tallied (titleNumber -1, no bonus) and its reveal awaited (RevealTally, flag on in
// log mode); sweep mode (roomOptions[0]) kSweepLogMode also writes one line per such kind
// to persistent data path + kSweepLogSeparator + extraText (room key, the hour of the room's
// start, its current round, kSweepLogLiteral, the kind's position; BaseFun.WriteFile, so
// the file holds the last line), kSweepNoticeMode ends with the found or none-found notice
// for kSweepNoticeSeconds. RevealTally is a first cut that ends at once (issue 196 completes
// it).
// Seat pieces: PickSeatPieces (seat, codes, shuffle) takes the seat's hand pieces (group 0),
// then its extra piece (group 6), that show one of the codes; before, a seat other than 0
// with shuffle swaps two random hand tiles of the tile state five times (BaseFun.RandomRange)
// and redraws its groups. PlaceSeatPieces sorts them by value (selection sort) and moves each
// into the display row (group 2): slots 0-5, then 18 on ((j mod 6) + 18), hiding the piece.
// Main thread only.

#include "Game/Games/Mahjong136/Table/MahjongTable.h"

namespace game
{
    class PieceView;
    class TileTally;

    class TallyTable : public MahjongTable
    {
        QUORAX_CLASS(TallyTable, "", "TallyTable", MahjongTable)

    public:
        static constexpr int32_t kTileKinds = 34;

        TallyTable();
        Ref<MorvaEngine::ManagedBehaviour> GetCoroutineHost();
        virtual Ref<System::Collections::IEnumerator> PlayOpening(Ref<DoneFlag> done);
        // Whether a seated seat (every seat while ResumeState.viewOnly) weighs the tile at the
        // heavy count: its hand and extra tile, or with wide its hand, first more tile, side
        // tiles and melds (TileTally.h's weights).
        bool HasHeavyTile(int32_t tileCode, bool wide);

        static constexpr int32_t kSweepTitle = -1;
        static constexpr uint8_t kSweepLogMode = 1;
        static constexpr uint8_t kSweepNoticeMode = 2;
        static constexpr float kSweepNoticeSeconds = 1.5f;
        static constexpr const char* kSweepLogSeparator = "/";
        static constexpr const char* kSweepLogLiteral = "_kind_";
        static constexpr const char* kSweepFoundText = "Heavy tiles revealed";
        static constexpr const char* kSweepNoneText = "No heavy tiles this hand";
        Ref<System::Collections::IEnumerator> SweepKinds(int32_t start);
        virtual Ref<System::Collections::IEnumerator> RevealTally(Ref<TileTally> tally, bool flag);

        using PieceList = System::Collections::Generic::List<Ref<PieceView>>;
        static constexpr int32_t kShuffleSwaps = 5;
        static constexpr int32_t kRowSlots = 6;
        static constexpr int32_t kSecondRowSlot = 18;
        static bool Contains(Ref<Array<int32_t>> values, int32_t value);
        Ref<PieceList> PickSeatPieces(int32_t seat, Ref<Array<int32_t>> codes, bool shuffle);
        void PlaceSeatPieces(int32_t seat, Ref<PieceList> pieces);

        Ref<Array<uint8_t>> kindTable;

    private:
        uint8_t SweepMode();  // roomOptions[0], 0 without options
        void WriteSweepLine(int32_t position);
    };
}
