#pragma once
// [SECTION] VariantTableA-F: the six concrete 136-tile table controllers and their game objects
// VariantGameA-F (MahjongGame subclasses that add nothing). Each variant fixes its kind number,
// variant flag and phrase count, registers its own game object after the base's Awake, and
// keeps its view (the paired view when it is a VariantViewController) cached until that view is
// destroyed. B and D are tally tables; B's class initialisation points SeatUtil's shared name
// lookup at list 1, D's Awake gives SeatUtil a one-entry folder list. C, E and F bring their
// own phrase tables (InitPhrases): 14, 16 and 14 phrases, partly the base's. A's new seat set
// starts with its first (wall) flag clear. D's LoadKindAsset: the sprite named by GetSpriteName
// for the index, from the first entry of SeatUtil's folder list (null without that list, or
// when the asset is no sprite), also the title of its tally blocks; its tally opening replays the
// result's blocks (ReplayBlocks). At a hand's end B and D run their tally opening, then hold
// the result panel as the plain variants (A, C, E, F) do (PlayOpeningAndHold). Main thread only.
//
//   variant      A   B   C   D   E   F
//   KindNumber   1   2   5   3   6   4
//   VariantFlag  0   1   1   1   1   1
//   PhraseCount 13  13  14  13  16  14

#include "Game/Games/Common/Mahjong/TallyTable.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace game
{
    class VariantViewController;

#define MORVA_VARIANT_GAME(Name)                         \
    class Name final : public MahjongGame                \
    {                                                    \
        QUORAX_CLASS(Name, "", #Name, MahjongGame)       \
                                                         \
    public:                                              \
        Name() {}                                        \
    };
    MORVA_VARIANT_GAME(VariantGameA)
    MORVA_VARIANT_GAME(VariantGameB)
    MORVA_VARIANT_GAME(VariantGameC)
    MORVA_VARIANT_GAME(VariantGameD)
    MORVA_VARIANT_GAME(VariantGameE)
    MORVA_VARIANT_GAME(VariantGameF)
#undef MORVA_VARIANT_GAME

    // The overrides every variant declares: its numbers, its view, its lifetime steps.
#define MORVA_VARIANT_TABLE_MEMBERS(kind, flag, phrases)                 \
public:                                                                  \
    static constexpr int32_t kKindNumber = kind;                         \
    static constexpr int32_t kVariantFlag = flag;                        \
    static constexpr int32_t kPhraseCount = phrases;                     \
    int32_t GetGameKind() override { return kKindNumber; }               \
    int32_t VariantFlag() override { return kVariantFlag; }              \
    int32_t PhraseCount() override { return kPhraseCount; }              \
    Ref<VariantViewController> get_View();                               \
    void Awake() override;                                               \
    void Start() override;                                               \
    void Update() override { MahjongTable::Update(); }                   \
    void OnDestroy() override { MahjongTable::OnDestroy(); }             \
    Ref<VariantViewController> variantView;

    class VariantTableA final : public MahjongTable
    {
        QUORAX_CLASS(VariantTableA, "", "VariantTableA", MahjongTable)
        MORVA_VARIANT_TABLE_MEMBERS(1, 0, 13)
        VariantTableA() {}
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done) override { return HoldResultPanel(done); }
        void InitSeatPanels(bool refresh) override;
    };

    class VariantTableB final : public TallyTable
    {
        QUORAX_CLASS(VariantTableB, "", "VariantTableB", TallyTable)
        QUORAX_CCTOR(VariantTableB)
        MORVA_VARIANT_TABLE_MEMBERS(2, 1, 13)
        static constexpr int32_t kNameListIndex = 1;
        VariantTableB();
        Ref<VariantViewController> GetTallyOwner() override { return get_View(); }
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done) override { return PlayOpeningAndHold(done); }
    };

    class VariantTableC final : public MahjongTable
    {
        QUORAX_CLASS(VariantTableC, "", "VariantTableC", MahjongTable)
        MORVA_VARIANT_TABLE_MEMBERS(5, 1, 14)
        VariantTableC() {}
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done) override { return HoldResultPanel(done); }
        void InitPhrases();
    };

    class VariantTableD final : public TallyTable
    {
        QUORAX_CLASS(VariantTableD, "", "VariantTableD", TallyTable)
        MORVA_VARIANT_TABLE_MEMBERS(3, 1, 13)
        static constexpr int32_t kKindAssetKind = 3;
        VariantTableD() {}
        static Ref<System::String> FormatNumberText(int32_t value);
        Ref<MorvaEngine::Sprite> LoadKindAsset(int32_t index);
        Ref<VariantViewController> GetTallyOwner() override { return get_View(); }
        Ref<MorvaEngine::Sprite> GetBlockTitleSprite(int32_t block) override { return LoadKindAsset(block); }
        void CloseResult() override;
        Ref<System::Collections::IEnumerator> PlayOpening(Ref<DoneFlag> done) override { return ReplayBlocks(done); }
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done) override { return PlayOpeningAndHold(done); }

        // The result's ten extra tally blocks (TileTally.h's layout) from kExtraBlocks, each
        // present when its tile code is non-zero, shown in turn: its card (the block title
        // sprite of b + 1), the overlay over the piece reveal's ShowTally, the board markers;
        // absent blocks end the walk. The walk's end (or no first block) waits kBlockEndSeconds
        // and sets done.
        static constexpr int32_t kExtraBlocks = 700;
        static constexpr int32_t kExtraBlockCount = 10;
        static constexpr float kBlockEndSeconds = 0.5f;
        Ref<System::Collections::IEnumerator> ReplayBlocks(Ref<DoneFlag> done);
    };

    // The marked-suit rule (ruleCode kMarkedSuitRule): with the own mark m (the tile state's
    // marked suit of position 0, 1..9), a tile of group m may not leave while the own hand or
    // extra tile holds another group (CheckMarkedHand: a notice, false). MarkHand orders a
    // hand with the tiles of the seat's marked group first, each part ascending, by the signed
    // byte shift +156, a selection sort, +100 on the negatives. ruleCode is the rule byte of the
    // game information, 0 until the table sets it (the record is not kept).
    class VariantTableE final : public MahjongTable
    {
        QUORAX_CLASS(VariantTableE, "", "VariantTableE", MahjongTable)
        MORVA_VARIANT_TABLE_MEMBERS(6, 1, 16)
        static constexpr uint8_t kMarkedSuitRule = 11;
        static constexpr int32_t kMarkShift = 156;
        static constexpr int32_t kMarkRestore = 100;
        static constexpr const char* kMarkedSuitNotice = "请先打出定缺花色以外的牌";
        VariantTableE() {}
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done) override { return HoldResultPanel(done); }
        void InitPhrases();
        bool CheckMarkedHand(int32_t tileCode);
        void MarkHand(int32_t seat);
        uint8_t ruleCode;
    };

    class VariantTableF final : public MahjongTable
    {
        QUORAX_CLASS(VariantTableF, "", "VariantTableF", MahjongTable)
        MORVA_VARIANT_TABLE_MEMBERS(4, 1, 14)
        VariantTableF() {}
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done) override { return HoldResultPanel(done); }
        void InitPhrases();
    };
#undef MORVA_VARIANT_TABLE_MEMBERS
}
