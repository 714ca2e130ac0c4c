/*
 * Turns the finished hand's result record into what the result panel shows: item texts, seat
 * titles, score changes and final scores. Seat values sit in one flat array, so a table position
 * is first mapped to a slot by ResultSlot and then read through ResultValue. The methods read the
 * stored result, so it must be in place before they are called. The small virtual-style defaults
 * at the end supply the names, title parts and item lists that the builders above them consume.
 */
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/TableUiBase.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using namespace table_texts;
    using System::String;
    using TextList = System::Collections::Generic::List<Ref<String>>;

    namespace
    {
        // First index of the final scores in the flat value array; the seat's slot is added to it,
        // so slot 2 reads index 92.
        constexpr int32_t kFinalScoreStart = 90;
        constexpr int32_t kSeatSlots = 4;
        // A self-draw title already opens with its own text, so it takes one part fewer than a
        // discard title.
        constexpr int32_t kSelfDrawTitleParts = 3;
        constexpr int32_t kDiscardTitleParts = 4;
        constexpr int32_t kFeeRateKind = 3;  // the player number that holds the fee rate
        constexpr int32_t kSpriteKind = 3;

        struct ResultKindText
        {
            int32_t kind;
            const char* text;
        };
        // Kinds are looked up by value, not by position, because the numbers jump from 4 to 11 and
        // include -1.
        constexpr ResultKindText kResultKindTexts[] = {
            { -1, kResultKindNone }, { 0, kResultKindDraw }, { 1, kResultKindSelf }, { 2, kResultKindDiscard },
            { 3, kResultKindRobbed }, { 4, kResultKindExtra }, { 11, kResultKindOver },
        };
    }

    // Both states count, since a replay moves the result from the first to the second once its
    // last event is played.
    bool MahjongTable::IsDrawResult() { return resultState == kResultNoWin || resultState == kResultNoWinShown; }

    // Positions run against the seat numbers as seen from viewSeat. With viewSeat 1, position 2
    // gives (1 - 2 + 4) % 4 = 3; adding 4 keeps the remainder from going negative. ScaleForMode
    // then adapts the seat to the table mode.
    int32_t MahjongTable::ResultSlot(int32_t position) { return SeatUtil::ScaleForMode((viewSeat - position + 4) % 4); }

    // Logs the bad index before the read, so the log names it when the read fails.
    int32_t MahjongTable::ResultValue(int32_t start, int32_t slot)
    {
        Ref<Array<int32_t>> values = result.detail.values;
        const int32_t index = start + slot;
        if (index < 0 || index >= values->get_Length())
            LevelLog::Error(String::Concat(TableText(kResultIndexLog), ToText(index)));
        return values->at(index);  // the index error ends the read
    }

    Ref<TileSeatBoard> MahjongTable::GetSeatPanels() { return seatPanels; }

    void MahjongTable::ShowResultPanel()
    {
        Ref<MahjongRoundState> round = GetRoundData();
        // A draw has no winner to look up, so position 0 supplies the tiles.
        const int32_t position = IsDrawResult() ? 0 : ToPosition(result.winnerSeat);
        Ref<TableUiHub> hud = GetHud();
        // The hub receives the result and the panel is switched on before Display fills it.
        hud->PrepareResult(result);
        hud->resultPanel->get_gameObject()->SetActive(true);
        hud->resultPanel->Display(resultPlayers, round, round->get_SeatTiles()->at(position), static_cast<int8_t>(result.winTile),
                                  round->get_BasePosition(), viewSeat, IsDrawResult(), round->get_TableCounts(), result);
    }

    // Joins one label and name per section with a value other than 0, and adds those values to
    // total. The caller must set total beforehand, as it is never cleared here: a total of 2 with
    // sections 3, 0, 1, 0 ends at 6. A plain result gives null and leaves total alone.
    Ref<String> MahjongTable::BuildItemText(int32_t position, int32_t& total)
    {
        if (result.plainResult == 1)
            return nullptr;
        const int32_t slot = ResultSlot(position);
        MorvaEngine::Debug::Log(String::Concat(TableText(kItemSlotLog), ToText(slot)));
        // Each section has its own block in the value array, and these starts pair by position
        // with the labels below, so both lists must keep the same order.
        const int32_t starts[] = { SeatUtil::get_tuning2(), SeatUtil::get_tuning3(), SeatUtil::get_tuning4(), SeatUtil::get_tuning5() };
        const char* labels[] = { kSectionLabelA, kSectionLabelB, kSectionLabelC, kSectionLabelD };
        Ref<String> text = String::Empty();
        for (int32_t section = 0; section < 4; ++section)
        {
            const int32_t value = ResultValue(starts[section], slot);
            if (value == 0)
                continue;
            text = String::Concat(text, TableText(labels[section]), GetItemName(value), TableText(kItemSeparator));
            total += value;
        }
        return text;
    }

    // Null means no titles for this result, while an empty text means that this seat has none.
    // Otherwise the loser gets a fixed title and the winner gets the joined title parts.
    Ref<String> MahjongTable::BuildSeatTitle(int32_t position)
    {
        if (result.plainResult == 1 || result.winnerSeat < 0)
            return nullptr;
        // Compared as server seats: the record's seats are, and a two-player table's table
        // seats (0, 2) would never meet the winner's 1.
        const int32_t seat = ResultSlot(position);
        const int32_t loser = GetLoserSeat();
        Ref<String> text = String::Empty();
        int32_t count = kDiscardTitleParts;
        // A loser of -1 means a self-draw: nobody discarded, so only the winner has a title.
        if (loser == -1)
        {
            if (seat != result.winnerSeat)
                return text;
            text = TableText(kSelfDrawTitle);
            count = kSelfDrawTitleParts;
        }
        else
        {
            if (seat == loser)
                return TableText(kLoserTitle);
            if (seat != result.winnerSeat)
                return text;
        }
        Ref<TextList> parts = GetTitleParts();
        const int32_t available = parts->get_Count();
        for (int32_t i = 0; i < count && i < available; ++i)
            text = String::Concat(text, parts->get_Item(i), TableText(kItemSeparator));
        // Decides how the title ends. With count 4, three or four parts are all shown by the loop,
        // five parts are shown in full by the last return, and six show four parts followed by the
        // closing text.
        if (available < count + 1)
            return text;
        if (count < available - 1)
            return String::Concat(text, TableText(kTitleClosing));
        return String::Concat(text, parts->get_Item(count), TableText(kItemSeparator));
    }

    Ref<String> MahjongTable::FormatAffixed(int32_t value)
    {
        return String::Concat(TableText(kAffixPrefix), ToText(value), TableText(kAffixSuffix));
    }

    Ref<String> MahjongTable::GetResultKindText(int32_t kind)
    {
        for (const ResultKindText& entry : kResultKindTexts)
            if (entry.kind == kind)
                return TableText(entry.text);
        return String::Empty();
    }

    // Each id indexes both itemCounts and the texts, so an id of 7 needs both to have at least 8
    // entries. The output follows the order of the ids, not of the texts.
    Ref<Array<Ref<String>>> MahjongTable::CollectReachedItems()
    {
        Ref<Array<int32_t>> ids = GetItemIds();
        Ref<Array<Ref<String>>> texts = GetItemObjects();
        Ref<TextList> reached = New<TextList>();
        for (int32_t i = 0; i < ids->get_Length(); ++i)
        {
            const int32_t id = ids->at(i);
            if (result.detail.itemCounts->at(id) >= 1)
                reached->Add(texts->at(id));
        }
        return reached->ToArray();
    }

    // The result is ordered by table position, and an empty seat keeps 0. A final value of 30
    // against a handScore of 20 at rate 5 gives 50, so the outcome depends on what handScore holds
    // at the time of the call.
    Ref<Array<int32_t>> MahjongTable::GetScoreDeltas()
    {
        Ref<Array<int32_t>> deltas = Array<int32_t>::New(kSeatSlots);
        Ref<TileSeatBoard> panels = GetSeatPanels();
        for (int32_t i = 0; i < kSeatSlots; ++i)
        {
            Ref<SeatPlayer> player = panels->seats->at(i);
            if (player.Get() != nullptr)
                deltas->at(i) = (ResultValue(kFinalScoreStart, ResultSlot(i)) - player->get_handScore()) * panels->GetRate();
        }
        return deltas;
    }

    // Uses the same values as GetScoreDeltas but without subtracting handScore; empty seats also
    // stay 0.
    Ref<Array<int32_t>> MahjongTable::GetFinalScores()
    {
        Ref<Array<int32_t>> scores = Array<int32_t>::New(kSeatSlots);
        Ref<TileSeatBoard> panels = GetSeatPanels();
        const int32_t rate = panels->GetRate();
        for (int32_t i = 0; i < kSeatSlots; ++i)
            if (panels->seats->at(i).Get() != nullptr)
                scores->at(i) = ResultValue(kFinalScoreStart, ResultSlot(i)) * rate;
        MorvaEngine::Debug::Log(String::Concat(TableText(kFinalScoresLog), ToText(rate)));
        return scores;
    }

    Ref<Array<int32_t>> MahjongTable::ApplyFee(Ref<Array<int32_t>> amounts)
    {
        return ApplyFeeAt(amounts, GameBase::GetPlayerNumber(resultPlayers->GetPlayerId(), kFeeRateKind));
    }

    // Returns a new array and leaves the input unchanged, so callers can still show the amounts
    // before the fee. If PercentOf gives 10 for an amount of 200, the entry becomes 190.
    Ref<Array<int32_t>> MahjongTable::ApplyFeeAt(Ref<Array<int32_t>> amounts, int32_t rate)
    {
        Ref<Array<int32_t>> paid = Array<int32_t>::New(amounts->get_Length());
        for (int32_t i = 0; i < amounts->get_Length(); ++i)
            paid->at(i) = amounts->at(i) - GameUtil::PercentOf(rate, amounts->at(i));
        return paid;
    }

    Ref<MorvaEngine::Sprite> MahjongTable::LoadNamedSprite(int32_t kind)
    {
        Ref<MorvaEngine::Object> asset = AssetLoader::Load(TableText(kResultSpriteBundle), GetSpriteName(kind), kSpriteKind, false);
        // The cast gives null when the loaded asset is not a sprite, so callers need to check the
        // result.
        return As<MorvaEngine::Sprite>(asset);
    }

    // [SECTION] The variants' defaults

    Ref<String> MahjongTable::GetItemName(int32_t value) { (void)value; return String::Empty(); }

    // BuildSeatTitle compares this with server seats and takes -1 as a self-draw, so a replacement
    // must keep both meanings.
    int32_t MahjongTable::GetLoserSeat() { return GetWinSource(); }

    // With no parts, a self-draw winner's title is just the opening text and a discard winner's
    // title is empty.
    Ref<TextList> MahjongTable::GetTitleParts() { return New<TextList>(); }

    Ref<Array<int32_t>> MahjongTable::GetItemIds() { return variantValues; }

    Ref<Array<Ref<String>>> MahjongTable::GetItemObjects() { return variantTexts; }

    Ref<String> MahjongTable::GetSpriteName(int32_t kind) { (void)kind; return String::Empty(); }
}
