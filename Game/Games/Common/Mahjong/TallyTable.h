#pragma once
// [SECTION] TallyTable: the variant table that keeps a tile code per tile kind (kindTable: the
// 34 kinds of the 136-tile set, each code once, a table of its own per instance), the parent of
// the revealed-hands table and of variants B and D. The table is its own coroutine host; its
// opening (the stored result, below) is the hand end's reveal. HasHeavyTile is the kind
// sweep's test of a tile.
// SweepKinds (start): every kind from start whose code passes HasHeavyTile (hand and extra
// tile) is tallied (titleNumber -1, no bonus) and its reveal awaited (RevealTally, flag on in
// log mode); sweep mode (roomOptions[0]) kSweepLogMode also writes one line per such kind
// to persistent data path + kSweepLogSeparator + extraText (room key, the hour of the room's
// start, its current round, kSweepLogLiteral, the kind's position, then a line feed; each
// write holds the sweep's lines so far, so the file ends with all of them),
// kSweepNoticeMode ends with the found or none-found notice for kSweepNoticeSeconds.
// The tally flows run on the table, over the view's TallyView (get_TallyView: the component on
// the variant's view, GetTallyOwner; null for a table without one, and every flow step that
// needs a missing part skips it):
//   - ShowResultCard (show): the card on or off (its extra off), on: the animator's
//     kCardState and the title sprite of 0 on the card image; the open or close clip.
//   - RevealTally (tally, flag): the reveal clip, the card (ResultCard.Show, mode 1) awaited;
//     the overlay on, MarkSeat for every seated seat with its total, RevealPieces awaited; the
//     overlay off; a sweep's title (below 0) or titles 1 and 2 then redraw the board from the
//     tile state in modes 2, 6 and 0.
//   - RevealPieces (tally, flag): the board markers (ResultArea.ShowSeatMarkers), each seated
//     seat's matching pieces (the tile and its follower) moved into its display row
//     (PickSeatPieces with flag as shuffle, PlaceSeatPieces), then kPiecesSeconds.
//   - MarkSeat (seat, count): the seat-count display (ShowSeatCount, mode kSeatCountMode),
//     then with a count above 0 the centre board's marker of the seat.
//   - ShowStoredResult (done), the tally table's opening (PlayOpening): without a stored
//     block done at once; else the block's card, then the overlay over the piece reveal's
//     ShowStored, the stored block dropped, kStoredCloseSeconds, done. The stored block is
//     the result's first tally block (OnResultRead, as each result record is read).
//   - CloseResult: card and overlay off, the piece reveal cleared, FinishResult. LeaveTable
//     hides the overlay and the card after the base's leave; ApplyRecord hides the overlay
//     first.
// GetSeatItemsText is the landed BuildItemText: null with noSeatText 1; otherwise the
// values at 95 + r, the variant item text (GetExtraItemText), 20 + r, 24 + r and r (the
// table's result sections A, B, C and D), each non-zero one as its section label + GetItemName
// + the item separator and added to total (r the seat's result slot). GetBlockText: the first
// of the result's three blocks whose code is 0 gives the seat's value there (added to total;
// kItemPrefix + GetItemName + the separator, empty for 0); none: empty.
// PlayFlaggedSounds (seat, flags): the voice sequence (action kFlaggedAction, the seat's
// voice number in the hand's seats) of the item ids c with flags[c] = 1, in GetItemIds
// order, each name told to OnFlaggedSound; none: nothing.
// Seat pieces: PickSeatPieces (seat, codes, shuffle) takes the seat's hand pieces (group 0),
// then its extra piece (group 6), that show one of the codes; before, a seat other than 0
// with shuffle swaps two random hand tiles of the tile state five times (BaseFun.RandomRange)
// and redraws its groups. PlaceSeatPieces sorts them by value (selection sort) and moves each
// into the display row (group 2): slots 0-5, then 18 on ((j mod 6) + 18), hiding the piece.
// Main thread only.

#include "Game/Games/Common/Mahjong/MahjongTable.h"

namespace game
{
    class CentreBoard;
    class PieceView;
    class TallyView;
    class TileTally;
    class VariantViewController;
    namespace mahjong136
    {
        struct TableEvent;
    }

    class TallyTable : public MahjongTable
    {
        QUORAX_CLASS(TallyTable, "", "TallyTable", MahjongTable)

    public:
        static constexpr int32_t kTileKinds = 34;

        TallyTable();
        Ref<MorvaEngine::ManagedBehaviour> GetCoroutineHost();
        virtual Ref<System::Collections::IEnumerator> PlayOpening(Ref<DoneFlag> done);
        // The hand end's reveal of a tally table is its opening.
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done) override { return PlayOpening(done); }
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
        static constexpr const char* kSweepFoundText = "重牌已亮出";
        static constexpr const char* kSweepNoneText = "本局没有重牌";
        Ref<System::Collections::IEnumerator> SweepKinds(int32_t start);
        virtual Ref<System::Collections::IEnumerator> RevealTally(Ref<TileTally> tally, bool flag);
        virtual Ref<System::Collections::IEnumerator> RevealPieces(Ref<TileTally> tally, bool flag);

        // [SECTION] The tally flows
        static constexpr const char* kCardState = "show";
        static constexpr const char* kCardOpenClip = "tally_open";
        static constexpr const char* kCardCloseClip = "tally_close";
        static constexpr const char* kRevealClip = "tally_reveal";
        static constexpr int32_t kCardMode = 1;
        static constexpr int32_t kCardTitle = 0;
        static constexpr int32_t kSeatCountMode = 1;
        static constexpr int32_t kLastKeptTitle = 2;  // titles 1 and 2 reset the groups too
        static constexpr int32_t kResetModes[] = { 2, 6, 0 };  // the board redrawn from the tile state in these
        static constexpr float kPiecesSeconds = 1.5f;
        static constexpr float kStoredCloseSeconds = 0.3f;
        virtual Ref<VariantViewController> GetTallyOwner() { return nullptr; }
        Ref<TallyView> get_TallyView();
        Ref<CentreBoard> GetCentreBoard() override;  // the tally view's
        // The controller's sprites and seat-count display the flows use; the sprites are the
        // table's named sprites (none for a number without a name), the display is the
        // variants' (nothing here).
        virtual Ref<MorvaEngine::Sprite> GetTitleSprite(int32_t number);
        virtual Ref<MorvaEngine::Sprite> GetBlockTitleSprite(int32_t block) { return GetTitleSprite(block); }
        virtual void ShowSeatCount(int32_t mode, int32_t seat, int32_t count) { (void)mode, (void)seat, (void)count; }
        void MarkSeat(int32_t seat, int32_t count);
        void ShowResultCard(bool show);
        virtual void CloseResult();
        void LeaveTable() override;
        void ApplyRecord(TableEvent& record) override;
        Ref<System::Collections::IEnumerator> ShowStoredResult(Ref<DoneFlag> done);
        // The result's first tally block (kResultBlockStart, present when its code is not 0)
        // becomes the stored block the opening shows; nothing else ever stored one, so a tally
        // table's opening ended at once and its result panel closed as it opened.
        static constexpr int32_t kResultBlockStart = 700;
        void OnResultRead() override;
        // The opening, then the result panel held as the plain variants hold it (B and D).
        Ref<System::Collections::IEnumerator> PlayOpeningAndHold(Ref<DoneFlag> done);
        void OnRevealFinished() {}  // the piece reveal's end; the table goes on by the flows' own flags

        // [SECTION] Result texts and voices
        static constexpr const char* kItemPrefix = "Block: ";
        static constexpr int32_t kBlocks = 3;
        static constexpr int32_t kBlockStart = 31;       // block k's code at kBlockStart + 20k
        static constexpr int32_t kBlockSeatValue = 14;   // its seat values from there + the seat
        static constexpr int32_t kFlaggedAction = 2;
        static constexpr const char* kFlaggedLog = "flagged voices of voice number ";
        Ref<System::String> BuildItemText(int32_t position, int32_t& total) override;
        // The items of sections A, the variant item text, B, C and, with lastSection, D of the
        // position's result slot; each item is its label, value text and separator, its
        // value added to total, and only for a non-zero value.
        Ref<System::String> SectionItemsText(int32_t position, int32_t& total, bool lastSection);
        virtual Ref<System::String> GetExtraItemText(int32_t slot, int32_t& total);
        virtual Ref<System::String> GetBlockText(int32_t seat, int32_t& total);
        void PlayFlaggedSounds(int32_t seat, Ref<Array<int32_t>> flags);
        virtual void OnFlaggedSound(Ref<System::String> name) { (void)name; }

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
        // Writes the log as written so far plus the line of the kind at position; answers it.
        Ref<System::String> WriteSweepLine(int32_t position, Ref<System::String> written);
    };
}
