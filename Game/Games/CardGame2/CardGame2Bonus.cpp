// Card table game 2: a new hand's bonus groups (each rewarded seat's big columns laid out face
// up in its bonus row and named in its bonus text), the net bonus per position and the score
// rows the server sends with them.
#include "Game/Games/CardGame2/CardGame2Rules.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;
    using StringRef = Ref<String>;

    namespace card_game2_bonus
    {
        // The bonus rows' start x per view position 1-4, before the columns' share.
        constexpr float kBonusRowBase[CardGame2Rules::kSeatCount] = { 156.0f, -73.0f, 14.0f, 138.0f };
        // Each big column moves the row's start this far to the left. With two of them, position 1
        // starts at 156 - 148 = 8.
        constexpr float kBonusColumnShare = 74.0f;
        constexpr float kBonusColumnGap = 40.0f;
        constexpr float kBonusCardStep = 25.0f;

        // Empty ids count as 0 parts. They are tested first because splitting an empty text would
        // still give one part.
        int32_t BonusPartCount(const StringRef& ids) { return String::IsNullOrEmpty(ids) ? 0 : ids->Split(TableRulesBase::kSeparator)->get_Length(); }
    }

    using namespace card_game2_bonus;

    // Does its work just while bonusShowState is 0. It then ends at 2 if some seat has a bonus, or
    // at -1 if none has, and both values block a second run. That matters because the bonus texts
    // are appended to and would otherwise repeat.
    void CardGame2Rules::ShowBonusGroups()
    {
        if (bonusShowState != 0)
            return;
        idleTicks = -1;
        // Returning here leaves bonusShowState at 0, so a call in a later phase can still show the
        // groups.
        if (state.phase == 0)
            return;
        Ref<CardGame2View> view = get_TypedView();
        const HandCards rows[kSeatCount] = { bonusCardsPos1, bonusCardsPos2, bonusCardsPos3, bonusCardsPos4 };
        for (int32_t s = 1; s <= kSeatCount; ++s)
        {
            if (state.bonusCounts->at(s - 1) <= 0)
                continue;
            // Set before the position is checked, so a rewarded seat without a place in the view
            // still counts as a bonus found.
            bonusShowState = 1;
            const int32_t p = ViewPosition(s);
            if (p < 1 || p > kSeatCount)
                continue;
            if (options.optionA == 0 && view.Get() != nullptr && view->bonusMarkers.Get() != nullptr && p <= view->bonusMarkers->get_Length())
                ShowObject(view->bonusMarkers->at(p - 1), true);
            // The columns have to be built first: both the layout and the naming loop below read
            // them through ColumnAt.
            BuildSeatColumns(s, true);
            if (rows[p - 1].Get() != nullptr)
                LayoutBonusColumns(rows[p - 1], s, p);
            for (int32_t c = 0; c < kFullHand; ++c)
            {
                const HandColumn& column = ColumnAt(s, c);
                if (column.count == 0)
                    break;
                // A group is named if it is long enough by itself, or if its rank lies above the
                // plain ones and it reaches the lower joker count. Names are appended, so a seat
                // with two groups gets both in one text.
                if (column.count >= kBonusColumn || (column.rank > kHighestPlain && column.count >= kJokerBonus))
                    bonusTexts->at(s - 1) = String::Concat(bonusTexts->at(s - 1), BonusGroupText(column.rank, column.count));
            }
        }
        bonusShowState = bonusShowState == 1 ? 2 : -1;
        if (state.phase == kPlayPhase)
            UpdateTeamButtons();
    }

    void CardGame2Rules::LayoutBonusColumns(HandCards row, int32_t seat, int32_t position)
    {
        const int32_t length = row->get_Length();
        // All slots are cleared and switched on first, so nothing from an earlier layout stays on
        // them; those past the last bonus card are switched off again at the end.
        for (int32_t i = 0; i < length; ++i)
        {
            Ref<HandCard> card = row->at(i);
            card->flagE = false;
            card->flagD = false;
            card->ClearCard();
            card->stackCount = 0;
            card->get_gameObject()->SetActive(true);
        }
        // Counting needs its own pass, because the start x depends on how many big columns there
        // are before the first card is placed.
        int32_t big = 0, total = 0;
        for (int32_t c = 0; c < length && c < kColumns && ColumnAt(seat, c).rank != 0; ++c)
        {
            const int32_t parts = BonusPartCount(ColumnAt(seat, c).ids);
            if (parts >= kBonusColumn)
            {
                ++big;
                total += parts;
            }
        }
        // For position 2 with one big column this gives -73 - 74 = -147. The position test guards
        // the table index, and a position outside 1 to 4 starts from 0.
        const float x0 = (position >= 1 && position <= kSeatCount ? kBonusRowBase[position - 1] : 0.0f) - kBonusColumnShare * (float)big;
        int32_t slot = 0;
        for (int32_t c = 0; c < length && c < kColumns && ColumnAt(seat, c).rank != 0; ++c)
        {
            const HandColumn& column = ColumnAt(seat, c);
            Ref<Array<StringRef>> parts = String::IsNullOrEmpty(column.ids) ? Array<StringRef>::New(0) : column.ids->Split(kSeparator);
            const int32_t n = parts->get_Length();
            // The first column that is too small ends the layout, so the row shows just the
            // leading run of big columns.
            if (n < kBonusColumn)
                break;
            // The second bound keeps a group that is longer than the slots left from writing past
            // the row.
            for (int32_t i = 0; i < n && slot + i < length; ++i)
            {
                Ref<HandCard> card = row->at(slot + i);
                int32_t id = 0;
                if (!System::TryParse<int32_t>(parts->at(i), id))
                    id = 0;
                card->cardId = id;
                card->rank = column.rank;
                card->selected = 0;
                Ref<MorvaEngine::Transform> t = card->get_transform();
                const float z = t->get_localPosition().z;
                // The card step counts slots over the whole row and the gap is added once per
                // column. After a first column of eight cards, the last one lies at x0 + 175 and
                // the next column starts at x0 + 40 + 200 = x0 + 240, so groups stand 65 apart and
                // cards 25. The z stays as the slot had it.
                t->set_localPosition(MorvaEngine::Vector3(x0 + kBonusColumnGap * (float)c + kBonusCardStep * (float)(slot + i), 0.0f, z));
                card->column = c;
                card->columnSize = n;
                // The last card of a group carries its size; the others keep the 0 set above.
                if (i == n - 1)
                    card->stackCount = n;
                card->flagD = false;
                card->flagB = true;
                card->flagC = false;
                card->flagA = true;
            }
            slot += n;
        }
        for (int32_t i = total; i < length; ++i)
            row->at(i)->get_gameObject()->SetActive(false);
        const bool seated = SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated();
        // This may run once per rewarded seat. Repeating it does no harm, since the scores are
        // computed afresh from the counts and not added up.
        if (options.optionA == 0 && seated)
            RecomputeBonusScores();
    }

    // Counts are read by seat and the results stored by view position, so the scores line up with
    // what the player sees.
    void CardGame2Rules::RecomputeBonusScores()
    {
        for (int32_t i = 0; i < kSeatCount; ++i)
        {
            const int32_t p = ViewPosition(i + 1);
            if (p >= 1 && p <= kSeatCount)
                bonusScores->at(p - 1) = 3 * BonusBalance(i, state.bonusCounts);
        }
    }

    // The seat gains its own count from each of three others and gives up theirs. Counts of 2, 0,
    // 1, 0 give balances of 5, -3, 1 and -3. With four counts the balances sum to zero; the factor
    // 3 relies on that number of seats.
    int32_t CardGame2Rules::BonusBalance(int32_t seatIndex, Ints counts)
    {
        int32_t others = 0;
        for (int32_t j = 0; j < counts->get_Length(); ++j)
            if (j != seatIndex)
                others += counts->at(j);
        return 3 * counts->at(seatIndex) - others;
    }

    void CardGame2Rules::ApplyScoreRow(int32_t row)
    {
        const int32_t seats = openHandMarks.Get() != nullptr ? openHandMarks->get_Length() : 0;
        for (int32_t i = 0; i < seats && i < kSeatCount; ++i)
        {
            // Rows lie one after another with four entries each, so row 1 and the third seat read
            // index 6. A row that the server sent short, or not at all, is skipped entry by entry.
            const int32_t index = row * kSeatCount + i;
            if (index < 0 || index >= state.scoreRows->get_Length())
                continue;
            const int32_t v = state.scoreRows->at(index);
            if (v != 0)
                ApplySeatScore(i + 1, v, kScoreKindBonus);
        }
        GameUtil::HideAllPanels();
    }

    void CardGame2Rules::ApplySeatScore(int32_t seat, int32_t value, int32_t kind)
    {
        // A negative id means there is no player to credit, and the seat is left alone.
        const int32_t id = GameBase::GetPlayerIdAt(seat - 1);
        if (id < 0)
            return;
        // The score is applied before the coins are read back below; the other way round, the seat
        // would go on showing the old total.
        GameBase::ApplyScore(seat - 1, kind, value);
        const int32_t p = ViewPosition(seat);
        if (p >= 1 && p <= kSeatCount)
            get_SeatStates()->at(p - 1).score = GameBase::GetPlayerNumber(id, kScoreKindCoins);
    }
}
