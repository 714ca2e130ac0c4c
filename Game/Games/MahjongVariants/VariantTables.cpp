/*
 * Gives the six variant tables what sets them apart: the current game, a cached view, phrase
 * lists, a result replay and a marked-group rule. Five tables take their view lookup, Awake and
 * Start from one macro; D has its own, because its Awake also installs the folder list its sprites
 * load from. At a hand's end D walks number blocks in the result, turns each into a tally and
 * plays it through the view's result area. E's two rule methods work directly on the hands in the
 * round's tile state. SeatUtil's settings and the current game are static, so they reach beyond
 * the table that sets them.
 */
#include "Game/Games/MahjongVariants/VariantTables.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/PieceReveal.h"
#include "Game/Games/Common/Mahjong/ResultArea.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        constexpr const char* kVariantFolderName = "variant_d";
        constexpr const char* kVariantNumberPrefix = "x";

        // A phrase of a variant's table: one of the base table's (by index) or its own text.
        struct VariantPhrase
        {
            // Index into the base table's texts, or kOwnPhrase when the text stands in own; only
            // one of the two is read for an entry.
            int32_t base;
            const char* own;
        };
        // Negative, so it cannot collide with an index into the base's texts.
        constexpr int32_t kOwnPhrase = -1;
        constexpr VariantPhrase Base(int32_t index) { return { index, nullptr }; }
        constexpr VariantPhrase Own(const char* text) { return { kOwnPhrase, text }; }

        // Texts two variants share.
        constexpr const char* kPhraseCandF = "给我来张好牌";
        // Entry 10 of E's list and entry 6 of F's, so an edit changes both variants.
        constexpr const char* kPhraseE10F6 = "好险";
        // Entry 4 of E's list and entry 11 of F's.
        constexpr const char* kPhraseE4F11 = "该你了";

        // An entry's position becomes its value in ReplacePhrases, so inserting one in the middle
        // renumbers all that follow. The size comes from kPhraseCount: an extra entry does not
        // compile, but a missing one is zero-filled and silently becomes Base(0).
        constexpr VariantPhrase kPhrasesC[VariantTableC::kPhraseCount] = {
            Base(10), Base(1), Base(2), Base(9), Base(8), Own(kPhraseCandF), Base(6),
            Own("三连！"), Own("看我的"), Own("手真快"), Own("继续"),
            Own("手气不错"), Own("没有癞子了"), Own("打得好"),
        };
        constexpr VariantPhrase kPhrasesE[VariantTableE::kPhraseCount] = {
            Base(10), Base(1), Base(2), Own("我准备好了"), Own(kPhraseE4F11), Own("大牌要来了"),
            Own("又来了"), Own("出得好"), Base(9), Own("专心点"), Own(kPhraseE10F6),
            Own("摸得好"), Own("快了"), Own("数数你的牌"), Own("开始吧"), Own("谢谢大家"),
        };
        constexpr VariantPhrase kPhrasesF[VariantTableF::kPhraseCount] = {
            Base(10), Own("欢迎入座"), Base(1), Base(12), Own("请出快一点"), Own(kPhraseCandF),
            Own(kPhraseE10F6), Own("碰得好"), Own("我还差一张"), Own("你运气真好"), Own("继续加油"),
            Own(kPhraseE4F11), Own("最后一局"), Own("先走了"),
        };

        Ref<String> VariantText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // The table's phrases become the variant's; values count up from 0 as the base's do.
        template<size_t N>
        void ReplacePhrases(MahjongTable& table, const VariantPhrase (&phrases)[N])
        {
            // The base's own phrases must be in place at this point. A second run would pick from
            // the variant's list instead, since the indices would then count into the replaced
            // array. F's Base(12) needs at least 13 base texts.
            Ref<Array<Ref<String>>> base = table.variantTexts;
            Ref<Array<Ref<String>>> texts = Array<Ref<String>>::New(static_cast<int32_t>(N));
            Ref<Array<int32_t>> values = Array<int32_t>::New(static_cast<int32_t>(N));
            for (int32_t i = 0; i < static_cast<int32_t>(N); ++i)
            {
                // For C, entry 3 is Base(9): it takes the base's text 9 but gets the value 3.
                texts->at(i) = phrases[i].base == kOwnPhrase ? VariantText(phrases[i].own) : base->at(phrases[i].base);
                values->at(i) = i;
            }
            // Both arrays are swapped in together, after the last read from the old texts, so
            // texts and values have the same length.
            table.variantTexts = texts;
            table.variantValues = values;
        }

        // The paired view when it is the variants' view class; looked up again while empty.
        Ref<VariantViewController> CachedVariantView(MahjongTable& table, Ref<VariantViewController>& cache)
        {
            // The engine's test also fails for a destroyed view, which a plain null test would
            // keep returning. When the paired view is of another class the cast gives null, so the
            // next call tries again.
            if (!MorvaEngine::Object::op_Implicit(cache))
                cache = As<VariantViewController>(table.view);
            return cache;
        }
    }

// The shared view lookup, Awake and Start. SetCurrent follows the base's Awake, so the variant's
// game is the current one when Awake returns.
#define MORVA_VARIANT_TABLE_COMMON(Table, Game)                                               \
    Ref<VariantViewController> Table::get_View() { return CachedVariantView(*this, variantView); } \
    void Table::Awake()                                                                       \
    {                                                                                         \
        MahjongTable::Awake();                                                                \
        MahjongGame::SetCurrent(New<Game>());                                                 \
    }                                                                                         \
    void Table::Start()                                                                       \
    {                                                                                         \
        /* A table start makes the seat set a scene does not bring (the hand's end reads it). */ \
        if (seatPanels.Get() == nullptr)                                                      \
            InitSeatPanels(false);                                                            \
        MahjongTable::Start();                                                                \
    }
    MORVA_VARIANT_TABLE_COMMON(VariantTableA, VariantGameA)
    MORVA_VARIANT_TABLE_COMMON(VariantTableB, VariantGameB)
    MORVA_VARIANT_TABLE_COMMON(VariantTableC, VariantGameC)
    MORVA_VARIANT_TABLE_COMMON(VariantTableE, VariantGameE)
    MORVA_VARIANT_TABLE_COMMON(VariantTableF, VariantGameF)
#undef MORVA_VARIANT_TABLE_COMMON

    // [SECTION] VariantTableB
    VariantTableB::VariantTableB() { TypeInit<VariantTableB>(); }

    // Reached through the TypeInit call in the constructor, so the name list is chosen before B's
    // Awake runs.
    void VariantTableB::StaticConstructor() { SeatUtil::set_nameListIndex(kNameListIndex); }

    void VariantTableA::InitSeatPanels(bool refresh)
    {
        MahjongTable::InitSeatPanels(refresh);
        // Cleared after the base call, so every pass through here, the one from Start included,
        // ends with the flag off.
        seatPanels->wallFlag = false;
    }

    // [SECTION] VariantTableD
    Ref<VariantViewController> VariantTableD::get_View() { return CachedVariantView(*this, variantView); }

    // Does the macro's two steps and fills SeatUtil's folder list between them; LoadKindAsset
    // finds no sprite until a list is there.
    void VariantTableD::Awake()
    {
        MahjongTable::Awake();
        Ref<SeatUtil::Texts> folders = SeatUtil::Texts::New(1);
        folders->at(0) = VariantText(kVariantFolderName);
        SeatUtil::set_variantTexts(folders);
        MahjongGame::SetCurrent(New<VariantGameD>());
    }

    void VariantTableD::Start()
    {
        if (seatPanels.Get() == nullptr)
            InitSeatPanels(false);
        MahjongTable::Start();
    }

    Ref<MorvaEngine::Sprite> VariantTableD::LoadKindAsset(int32_t index)
    {
        // Read anew at each call, so the sprite comes from whatever list SeatUtil holds at that
        // moment.
        Ref<SeatUtil::Texts> folders = SeatUtil::get_variantTexts();
        if (folders.Get() == nullptr || folders->get_Length() == 0)
            return nullptr;
        return As<MorvaEngine::Sprite>(AssetLoader::Load(folders->at(0), GetSpriteName(index), kKindAssetKind, false));
    }

    void VariantTableD::CloseResult()
    {
        // ReplayBlocks keeps the overlay up while a tally is being revealed, so a close in that
        // time has to take it down; this happens before the base closes the rest.
        if (Ref<TallyView> view = get_TallyView(); MorvaEngine::Object::op_Implicit(view) && MorvaEngine::Object::op_Implicit(view->resultArea))
            view->resultArea->ShowOverlay(false);
        TallyTable::CloseResult();
    }

    Ref<System::Collections::IEnumerator> VariantTableD::ReplayBlocks(Ref<DoneFlag> done)
    {
        // A copy in the coroutine's frame, so the table stays referenced across the yields.
        Ref<VariantTableD> self(this);
        Ref<TallyView> view = get_TallyView();
        // View, area and reveal are looked up once and each may be missing; the steps below test
        // them, so the walk goes on without the missing part.
        Ref<ResultArea> area = MorvaEngine::Object::op_Implicit(view) ? view->resultArea : Ref<ResultArea>();
        Ref<PieceReveal> reveal = MorvaEngine::Object::op_Implicit(area) ? area->pieceReveal : Ref<PieceReveal>();
        // Bound once before the walk, so the same callback serves all blocks.
        if (MorvaEngine::Object::op_Implicit(reveal))
            reveal->onFinished = System::Action<>::Bind<&TallyTable::OnRevealFinished>(Ref<TallyTable>(this));
        for (int32_t b = 0; b < kExtraBlockCount; ++b)
        {
            // Blocks lie back to back: block 0 starts at 700, block 2 at 700 plus two block
            // lengths.
            const int32_t start = kExtraBlocks + TileTally::kBlockLength * b;
            // Tested on each pass because other code can change resultValues during the yields.
            // The first zero code stops the walk, even if a later block is filled.
            if (resultValues.Get() == nullptr || resultValues->at(start + TileTally::kBlockCode) == 0)
                break;
            // A copy, so the card and the reveal work on the same numbers even if resultValues is
            // replaced between the yields.
            Ref<Array<int32_t>> block = Array<int32_t>::New(TileTally::kBlockLength);
            for (int32_t i = 0; i < TileTally::kBlockLength; ++i)
                block->at(i) = resultValues->at(start + i);
            if (Ref<TableSound> sound = GetSound(); sound.Get() != nullptr)
                sound->PlayEffect(VariantText(kRevealClip));
            Ref<TileTally> tally = TileTally::FromBlock(block, viewSeat);
            // Titles count from 1: block 0 asks for sprite 1, which reaches LoadKindAsset through
            // GetBlockTitleSprite.
            co_yield StartCoroutine(ResultCard::Show(MorvaEngine::Object::op_Implicit(area) ? area->resultCard : Ref<ResultCard>(), tally,
                                                     GetBlockTitleSprite(b + 1), kCardMode));
            if (MorvaEngine::Object::op_Implicit(area))
                area->ShowOverlay(true);
            // The reveal gets the raw block, while the card and the seat markers get the tally
            // built from it.
            co_yield StartCoroutine(PieceReveal::ShowTally(reveal, resultPlayers, block, get_TileState(), viewSeat));
            if (MorvaEngine::Object::op_Implicit(area))
            {
                // Lowered before the markers are placed, and again for each block, so the next
                // card starts without the overlay.
                area->ShowOverlay(false);
                area->ShowSeatMarkers(resultPlayers, tally);
            }
        }
        // Both ways out of the loop lead here, so a hand with no extra block, or with no result
        // array, still pauses and sets done.
        co_yield New<MorvaEngine::WaitForSeconds>(kBlockEndSeconds);
        done->done = true;
    }

    // 12 becomes "x12".
    Ref<String> VariantTableD::FormatNumberText(int32_t value) { return String::Concat(VariantText(kVariantNumberPrefix), System::ToString(value)); }

    // [SECTION] The phrase tables
    void VariantTableC::InitPhrases() { ReplacePhrases(*this, kPhrasesC); }
    void VariantTableE::InitPhrases() { ReplacePhrases(*this, kPhrasesE); }

    namespace
    {
        // A tile code divided by this gives its group: 23 / 10 = 2.
        constexpr int32_t kSuitDivisor = 10;
        bool ValidMark(int32_t mark) { return mark >= 1 && mark <= 9; }
    }

    // True means the tile may be played. The method changes no tiles; its one side effect is the
    // notice on refusal.
    bool VariantTableE::CheckMarkedHand(int32_t tileCode)
    {
        Ref<MahjongRoundState> state = get_TileState();
        const int32_t mark = state->MarkedSuit(0);
        // With mark 2, tile 35 passes at once because 35 / 10 = 3; tile 23 is of the marked group
        // and goes on to the hand check.
        if (ruleCode != kMarkedSuitRule || !ValidMark(mark) || tileCode / kSuitDivisor != mark)
            return true;
        Ref<SeatTiles> own = state->get_SeatTiles()->at(0);
        // The drawn tile is kept apart from the hand, so it is checked separately. The kNoTile
        // test comes first, or an empty slot would be divided as if it were a tile.
        bool other = own->drawnTile != SeatTiles::kNoTile && static_cast<int8_t>(own->drawnTile) / kSuitDivisor != mark;
        // Stops at the first tile of another group; with mark 2, a single 31 in the hand is enough
        // to refuse tile 23.
        for (int32_t i = own->hand->get_Count() - 1; i >= 0 && !other; --i)
            other = own->hand->get_Item(i) / kSuitDivisor != mark;
        // Nothing but marked tiles is left, so one of them may go.
        if (!other)
            return true;
        NoticeService::get_Instance()->Show(Ref<System::String>(QuoraxStringNew(kMarkedSuitNotice)));
        return false;
    }

    void VariantTableE::MarkHand(int32_t seat)
    {
        Ref<MahjongRoundState> state = get_TileState();
        // Without a mark from 1 to 9 at position 0 the hand keeps its order, whichever seat was
        // asked for.
        if (!ValidMark(state->MarkedSuit(0)))
            return;
        const int32_t mark = state->MarkedSuit(seat);
        Ref<System::Collections::Generic::List<int8_t>> hand = state->get_SeatTiles()->at(seat)->hand;
        const int32_t n = hand->get_Count();
        // The sum is stored in a signed byte, so marked tiles turn negative and sort ahead of the
        // rest: with mark 2, 23 + 156 = 179 is stored as -77. Order within the group is kept, as
        // each of its tiles moves by the same amount.
        for (int32_t i = 0; i < n; ++i)
            if (hand->get_Item(i) / kSuitDivisor == mark)
                hand->set_Item(i, static_cast<int8_t>(hand->get_Item(i) + kMarkShift));
        // Selection sort in place, by swaps only, so the count stays n. With mark 2 the hand 31,
        // 23, 12, 21 is 31, -77, 12, -79 here and becomes -79, -77, 12, 31.
        for (int32_t i = 0; i < n; ++i)
        {
            int32_t least = i;
            for (int32_t j = i + 1; j < n; ++j)
                if (hand->get_Item(j) < hand->get_Item(least))
                    least = j;
            const int8_t held = hand->get_Item(i);
            hand->set_Item(i, hand->get_Item(least));
            hand->set_Item(least, held);
        }
        // Undoes the shift: -79 and -77 return to 21 and 23, giving 21, 23, 12, 31. The sign alone
        // tells marked tiles apart, so the other codes must not be negative.
        for (int32_t i = 0; i < n; ++i)
            if (hand->get_Item(i) < 0)
                hand->set_Item(i, static_cast<int8_t>(hand->get_Item(i) + kMarkRestore));
    }
    void VariantTableF::InitPhrases() { ReplacePhrases(*this, kPhrasesF); }
}

#define MORVA_REGISTER_VARIANT_GAME(Name) \
    QUORAX_REGISTER(game::Name, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
// The game classes add no members of their own, so a constructor is all there is to register.
MORVA_REGISTER_VARIANT_GAME(VariantGameA)
MORVA_REGISTER_VARIANT_GAME(VariantGameB)
MORVA_REGISTER_VARIANT_GAME(VariantGameC)
MORVA_REGISTER_VARIANT_GAME(VariantGameD)
MORVA_REGISTER_VARIANT_GAME(VariantGameE)
MORVA_REGISTER_VARIANT_GAME(VariantGameF)
#undef MORVA_REGISTER_VARIANT_GAME

#define MORVA_REGISTER_VARIANT_TABLE(Name)  \
    QUORAX_FIELD(variantView);              \
    QUORAX_CONSTRUCTOR();                   \
    QUORAX_METHOD(GetGameKind);             \
    QUORAX_METHOD(VariantFlag);             \
    QUORAX_METHOD(PhraseCount);             \
    QUORAX_METHOD(get_View);                \
    QUORAX_METHOD(Awake);                   \
    QUORAX_METHOD(Start);                   \
    QUORAX_METHOD(Update);                  \
    QUORAX_METHOD(OnDestroy);
QUORAX_REGISTER(game::VariantTableA, game::kGameImage)
{
    // The macro lists the members that each table declares through MORVA_VARIANT_TABLE_MEMBERS,
    // plus the constructor; a variant's own members follow it.
    MORVA_REGISTER_VARIANT_TABLE(VariantTableA)
    QUORAX_METHOD(InitSeatPanels);
}
// The static constructor has no entry here; QUORAX_CCTOR in the class declares it.
QUORAX_REGISTER(game::VariantTableB, game::kGameImage) { MORVA_REGISTER_VARIANT_TABLE(VariantTableB) }
QUORAX_REGISTER(game::VariantTableC, game::kGameImage)
{
    MORVA_REGISTER_VARIANT_TABLE(VariantTableC)
    QUORAX_METHOD(InitPhrases);
}
QUORAX_REGISTER(game::VariantTableD, game::kGameImage)
{
    MORVA_REGISTER_VARIANT_TABLE(VariantTableD)
    QUORAX_METHOD(FormatNumberText);
    QUORAX_METHOD(LoadKindAsset);
    QUORAX_METHOD(CloseResult);
    // Not every override is listed: PlayOpening, which starts this coroutine, stands only in the
    // class.
    QUORAX_METHOD(ReplayBlocks);
}
QUORAX_REGISTER(game::VariantTableE, game::kGameImage)
{
    MORVA_REGISTER_VARIANT_TABLE(VariantTableE)
    QUORAX_METHOD(InitPhrases);
    QUORAX_METHOD(CheckMarkedHand);
    QUORAX_METHOD(MarkHand);
    // Read by CheckMarkedHand alone; MarkHand goes by the marks and ignores the rule code.
    QUORAX_FIELD(ruleCode);
}
QUORAX_REGISTER(game::VariantTableF, game::kGameImage)
{
    MORVA_REGISTER_VARIANT_TABLE(VariantTableF)
    QUORAX_METHOD(InitPhrases);
}
#undef MORVA_REGISTER_VARIANT_TABLE
