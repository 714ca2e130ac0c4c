#pragma once
// [SECTION] RevealHandsTable: the 136-tile variant that can show every seat's opening hand
// face up for a moment at the end of a hand (rule option 0 = kRevealOption), after the
// parent's opening. The opening hand of result slot s is the handSize wall cells from
// kOpeningStart + s * handSize, sorted descending by selection (the first of equal maxima
// moves first); the dealer's position also shows cell kDealerExtraCell as its drawn tile.
// While the reveal runs the real per-position tiles wait in savedSeatTiles; a reveal stopped
// early leaves them there (the table's reset rebuilds the round), but its Dispose still marks
// the caller's flag done, so the hand end never waits for it forever. BuildItemText: sections
// A, the variant's extra items (GetExtraItemText), B and C.
// With rule option kBonusRule = kBonusOption the marker-tile reveal (RunBonusFlow) runs after
// the opening and before the hands are shown: every code of kindTable from the start index
// that passes HasHeavyTile (hand and drawn tile) is shown on the hub's marker banner (its
// record from MarkerRecord, the table's sprite for the code, the reveal sound) and settled by
// the hub's bonus settlement, fast, when that settlement is alive; each seat's total goes to
// OnBonusSeatTotal. No qualifying code: it ends at once. Without the reveal option the opening
// ends with the result panel held kResultHoldSeconds, as every variant holds it. Its start makes the seat set its scene
// does not bring, as the lettered variants' starts do. Main thread only.

#include "Game/Games/Common/Mahjong/TallyTable.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class HandRecord;
    class VariantViewController;

    class RevealHandsTable : public TallyTable
    {
        QUORAX_CLASS(RevealHandsTable, "", "RevealHandsTable", TallyTable)

    public:
        static constexpr int32_t kOpeningHandSize = 13;
        static constexpr int32_t kOpeningStart = 400;
        static constexpr int32_t kDealerExtraCell = 453;
        static constexpr int32_t kRevealRule = 0;  // rule option: kRevealOption shows the hands
        static constexpr uint8_t kRevealOption = 2;
        static constexpr float kRevealSeconds = 1.5f;
        static constexpr int32_t kPositions = 4;
        static constexpr int32_t kBonusRule = 4;  // rule option: kBonusOption runs the marker reveal
        static constexpr uint8_t kBonusOption = 1;

        RevealHandsTable();
        Ref<VariantViewController> GetVariantController();
        int32_t GetGameKind() override { return 0; }
        void Awake() override;
        void Start() override;
        void Update() override { MahjongTable::Update(); }
        void OnDestroy() override { MahjongTable::OnDestroy(); }

        Ref<System::String> BuildItemText(int32_t position, int32_t& total) override;
        virtual Ref<System::String> GetExtraItemText(int32_t slot, int32_t& total);
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done);
        virtual Ref<System::Collections::IEnumerator> RunAfterReveal(int32_t value);
        Ref<System::Collections::Generic::List<int32_t>> OpeningHand(int32_t slot);
        Ref<System::Collections::IEnumerator> RunBonusFlow(int32_t start);
        Ref<HandRecord> MarkerRecord(int32_t code);  // a hand record whose marker is the code
        virtual void OnBonusSeatTotal(int32_t seat, int32_t total) { (void)seat, (void)total; }
        uint8_t RuleOption(int32_t index);  // 0 when the configuration has no such byte

        Ref<VariantViewController> typedController;
        int32_t handSize;
    };
}
