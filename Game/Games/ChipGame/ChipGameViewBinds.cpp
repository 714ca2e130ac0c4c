// ChipGameView's bound items: what an item shows by its bind key, from the rules' state
// (ChipGameView.h).
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Games/ChipGame/ChipGameRules.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using System::String;

    namespace chip_game_view_binds
    {
        ChipGameView::StringRef BindText(const char* utf8) { return ChipGameView::StringRef(QuoraxStringNew(utf8)); }
        ChipGameView::StringRef Decimal(int64_t n) { return System::ToString(n); }

        // Each value is a row number: BindTable stores texts::kBindKeys[i] under i, so the order
        // here must follow that list. The name, extra and score rows of a seat stay next to each
        // other because BindItem subtracts the first from the row. kStaker5 and kChange5 are set
        // to their first row plus 4, which reserves five rows each and makes the next name
        // continue after them.
        enum BindKey : int32_t
        {
            kSeatText, kHideRoundOver, kPhraseData, kCodedData, kPhraseDataB, kGameName, kPhraseIndex, kCompareA, kCompareB,
            kName1, kExtra1, kScore1, kLevel1, kNumber1,
            kName2, kExtra2, kScore2, kName3, kExtra3, kScore3, kName4, kExtra4, kScore4, kName5, kExtra5, kScore5,
            kSpare, kOwnTotal, kSeatTotal, kStep, kStaker1, kStaker5 = kStaker1 + 4, kChange1, kChange5 = kChange1 + 4, kBindEnd
        };
        // This checks only the number of rows. Two swapped rows would still compile and show each
        // other's values.
        static_assert(kBindEnd == ChipGameView::kBindCount, "one key text per row");

        // The rows of the other seats' name, extra text and score: seat state 1-4.
        constexpr int32_t kOtherNameRows[4] = { kName2, kName3, kName4, kName5 };
    }

    using namespace chip_game_view_binds;

    // The first call fills the dictionary and the later ones return the same one. It is built in a
    // local and stored last, so an error during the filling leaves no half-built table behind.
    Ref<ChipGameView::KeyTable> ChipGameView::BindTable()
    {
        if (bindTable.Get() != nullptr)
            return bindTable;
        Ref<KeyTable> table = New<KeyTable>(kBindCount);
        for (int32_t i = 0; i < kBindCount; ++i)
            table->Add(BindText(texts::kBindKeys[i]), i);
        return bindTable = table;
    }

    // The whole action name is looked up, unlike a click, which uses just the part before the
    // first '/'. A key that is not in the table leaves the item as it is. The switch handles the
    // single rows; rows that come in runs leave through its default and are told apart by range
    // further down.
    void ChipGameView::BindItem(Ref<UiItem> item)
    {
        StringRef key = item->actionName;  // a null item raises here, as the runtime would
        int32_t row = -1;
        if (key.Get() == nullptr || !BindTable()->TryGetValue(key, row))
            return;
        Ref<ChipGameRules> rules = Rules();
        // Keeps the text in boundText as well as giving it to the item. A row that returns without
        // calling this leaves both with what they had before.
        auto show = [&](StringRef text) {
            boundText = text;
            GameUtil::SetItemVisual(item, nullptr, text, false, nullptr);
        };
        auto firstArg = [&](int32_t& n) { return scene::FirstArg(item, n); };
        auto dataText = [&] { return scene::BoundData(item); };
        // Seat state i when the array has it and its seat is taken (a nickname), else null.
        Ref<Array<SeatState>> states = rules->get_SeatStates();
        auto state = [&](int32_t i) -> SeatState* {
            if (states.Get() == nullptr || states->get_Length() < i + 1 || states->at(i).nickname.Get() == nullptr)
                return nullptr;
            return &states->at(i);
        };
        // The seat entry of a 1-based seat; none for seat 0 (a position without a seat).
        auto entry = [&](int32_t seat) -> ChipSeatEntry* { return seat >= 1 && seat <= kSeats ? &rules->table.seats->at(seat - 1) : nullptr; };
        // Parts 0, 1 and 2 are name, extra text and score of seat state i. The names and extra
        // texts are stored encoded and must pass DecodeText first. The score comes from the rules'
        // seatScores once the options are loaded, and from the seat state until then.
        auto seatRow = [&](int32_t i, int32_t part) {
            SeatState* s = state(i);
            if (s == nullptr)
                return;
            if (part == 0)
                show(rules->DecodeText(s->nickname));
            else if (part == 1)
                show(rules->DecodeText(s->extraText));
            else
                show(Decimal(rules->optionsLoaded ? rules->seatScores->at(i) : s->score));
        };
        int32_t n = 0;
        switch (row)
        {
            case kSeatText:
                // The argument is a view position and ViewToSeat gives a 1-based seat, so seat 3
                // reads index 2. The test for 1 or more keeps a position without a seat from
                // reading index -1.
                if (firstArg(n))
                    if (const int32_t s = rules->ViewToSeat(n); s >= 1)
                        show(rules->seatTexts->at(s - 1));
                return;
            // Binding this item is just a trigger: it hides the panel and shows no text.
            case kHideRoundOver: rules->HideRoundOverPanel(); return;
            case kPhraseData:
            case kPhraseDataB:
            case kPhraseIndex:
            {
                StringRef text = dataText();
                if (text.Get() == nullptr)
                    return;
                // SendPhrase reads this same field of the clicked item as the phrase number, so it
                // must hold a decimal. The kPhraseIndex row sets the number and leaves the visible
                // text alone.
                item->stateText = Decimal(GameUtil::IndexOfName(text));
                if (row != kPhraseIndex)
                    show(text);
                return;
            }
            case kCodedData:
                if (StringRef text = dataText(); text.Get() != nullptr)
                    show(GameUtil::FormatCodedText(text));
                return;
            case kGameName: show(rules->GetGameName()); return;
            case kCompareA: show(rules->compareNameA); return;
            case kCompareB: show(rules->compareNameB); return;
            case kName1:
            case kExtra1:
            case kScore1: seatRow(0, row - kName1); return;
            case kLevel1:
                if (SeatState* s = state(0); s != nullptr)
                    show(String::Concat(BindText(texts::kLevelPrefix), Decimal(s->level)));
                return;
            case kNumber1:
                if (SeatState* s = state(0); s != nullptr)
                    show(Decimal(s->numberC));
                return;
            case kSpare: return;
            case kOwnTotal:
                // A total of 0 shows nothing, so the item keeps its earlier text instead of
                // turning to "0".
                if (ChipSeatEntry* e = entry(rules->OwnSeat()); e != nullptr && e->total > 0)
                    show(Decimal(e->total));
                return;
            case kSeatTotal:
                if (firstArg(n))
                    if (ChipSeatEntry* e = entry(rules->ViewToSeat(n)); e != nullptr && e->total > 0)
                        show(Decimal(e->total));
                return;
            case kStep: show(Decimal(rules->table.state.step)); return;
            default: break;
        }
        // For kScore3 the second triple matches: i is 1 and the part is kScore3 - kName3 = 2, so
        // seat state 2's score is shown.
        for (int32_t i = 0; i < 4; ++i)
            if (row >= kOtherNameRows[i] && row < kOtherNameRows[i] + 3)
                return seatRow(i + 1, row - kOtherNameRows[i]);
        if (row >= kStaker1 && row <= kStaker5)
        {
            const int32_t k = row - kStaker1 + 1;
            SeatState* s = state(k - 1);
            if (s == nullptr)
                return;
            // Two orders meet here: the seat state is taken by view position (k - 1), the seat
            // entry by real seat. boundPos is the seat's 0-based index and becomes -1 when the
            // position has no seat, for which entry gives null. It is set even when no name is
            // shown.
            boundPos = rules->ViewToSeat(k) - 1;
            if (ChipSeatEntry* e = entry(boundPos + 1); e != nullptr && e->lastStake > 0)
                show(rules->DecodeText(s->nickname));
            return;
        }
        if (row >= kChange1 && row <= kChange5)
        {
            boundPos = rules->ViewToSeat(row - kChange1 + 1) - 1;
            // Written straight to the label, so boundText does not change. Unlike the totals, zero
            // and negative changes are shown too.
            if (ChipSeatEntry* e = entry(boundPos + 1); e != nullptr)
                GameUtil::SetLabelText(item, Decimal(e->scoreChange));
        }
    }
}
