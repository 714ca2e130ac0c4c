// Game5Rules' card rules: the hand analysis into groups with their levels, the beat test,
// the can-beat and hint searches and the card counts (Game5Rules.h).
#include <array>
#include <string>

#include "Game/Common/GameUtil.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        // The levels of joker groups of 3 to 10 cards by their number of small jokers.
        constexpr int32_t kJokerLevelFirst = 3, kJokerLevelLast = 10;
        // Indexed by group size minus 3, then by the number of small jokers. Six jokers with three
        // small ones give row 3, column 3, which is 12. Places beyond a row's own size are 0, so
        // the small-joker count must be checked against the size first.
        constexpr int8_t kJokerLevels[kJokerLevelLast - kJokerLevelFirst + 1][kJokerLevelLast + 1] = {
            { 6, 5, 5, 6 },                               // 3
            { 8, 7, 7, 7, 8 },                            // 4
            { 10, 9, 8, 8, 9, 10 },                       // 5
            { 12, 11, 10, 12, 10, 11, 12 },               // 6
            { 14, 13, 12, 14, 14, 12, 13, 14 },           // 7
            { 16, 15, 14, 16, 16, 16, 14, 15, 16 },       // 8
            { 18, 17, 16, 18, 18, 18, 18, 16, 17, 18 },   // 9
            { 20, 17, 18, 20, 20, 20, 20, 20, 18, 17, 20 }, // 10: 17 at one and nine small jokers, as the server counts
        };
        constexpr int32_t kDoubledFirst = 11, kDoubledLast = 20;
        constexpr int32_t kLevelWeight = 20;

        StringRef Separator() { return StringRef(QuoraxStringNew(texts::kSeparator)); }
        bool IsJokerRank(int32_t rank) { return rank == Game5Rules::kSmallJokerRank || rank == Game5Rules::kBigJokerRank; }
        // Level outweighs rank as long as ranks stay below 20: level 2 with rank 3 gives 43, level
        // 1 with rank 17 gives 37. An empty row gives 0.
        int32_t SortKey(const Game5CardGroup& g) { return g.Rank + kLevelWeight * g.Level; }

        void ClearGroup(Game5CardGroup& g)
        {
            g = Game5CardGroup{};
            g.CardText = String::Empty();
        }

        // Null text counts as empty, so no leading separator appears; FindHint starts from a null
        // text.
        StringRef Append(const StringRef& text, const StringRef& part)
        {
            return String::IsNullOrEmpty(text) ? part : String::Concat(text, Separator(), part);
        }
    }

    // Rebuilds all rows of one seat from the card table: collect, sort by rank, group, turn counts
    // into levels, merge singles, sort the rows. The seat's earlier rows are overwritten, so a
    // reference taken before a call may show another group after it.
    void Game5Rules::AnalyseHand(int32_t seat, bool descending)
    {
        if (seat < 1 || seat > kSeatCount)
            return;
        for (int32_t i = 0; i < kMaxHandCards; ++i)
            m_WorkList->at(i) = Game5CardRecord{};
        for (int32_t e = 0; e < kGroupsPerSeat; ++e)
            ClearGroup(GroupAt(seat, e));

        // The seat's unplayed cards in card-table order; a 89th raises the index error.
        int32_t count = 0, jokers = 0;
        for (int32_t i = 0; i < Cards.Cards->get_Length(); ++i)
        {
            const Game5CardRecord& card = Cards.Cards->at(i);
            if (card.Owner != seat || card.Location != kInHand)
                continue;
            m_WorkList->at(count++) = card;
            if (IsJokerRank(card.Rank))
                ++jokers;
        }
        if (count >= 2)
        {
            // Descending order brings equal ranks together, which the grouping needs since it
            // compares only with the card before, and puts the jokers ahead of the plain ranks.
            for (int32_t i = 0; i < count; ++i)
                for (int32_t j = i + 1; j < count; ++j)
                    if (m_WorkList->at(j).Rank > m_WorkList->at(i).Rank)
                        std::swap(m_WorkList->at(i), m_WorkList->at(j));
        }

        // Groups of equal rank; with three or more jokers they all share group 0. A group's
        // text is made once, after its cards are counted.
        const bool jokerGroup = jokers >= 3;
        // Row 0 is kept for the joker group, and the first plain rank raises g to 1. With three
        // jokers, two cards of rank 12 and one of rank 5, the jokers fill row 0, the twelves row 1
        // and the five row 2.
        int32_t g = 0, last = 0;
        bool first = true;
        int32_t previousRank = 0;
        std::array<std::string, kGroupsPerSeat> texts;
        for (int32_t i = 0; i < count; ++i)
        {
            const Game5CardRecord& card = m_WorkList->at(i);
            if (card.Id == 0)
                continue;
            if (first || card.Rank != previousRank)
            {
                if (!jokerGroup || !IsJokerRank(card.Rank))
                    ++g;
            }
            if (g >= kGroupsPerSeat)
                quorax::detail::ThrowIndexOutOfRange();  // more ranks than a row holds
            first = false;
            previousRank = card.Rank;
            last = g;
            Game5CardGroup& group = GroupAt(seat, g);
            group.Rank = card.Rank;
            std::string& text = texts[g];
            if (!text.empty())
                text += texts::kSeparator;
            text += std::to_string(card.Id);
            group.Index = g + 1;
            ++group.Level;
            if (card.Suit == kSmallJokerSuit)
                ++group.SmallJokers;
            else if (card.Suit == kBigJokerSuit)
                ++group.BigJokers;
        }
        for (int32_t e = 0; e <= last; ++e)
            if (!texts[e].empty())
                GroupAt(seat, e).CardText = StringRef(QuoraxStringNew(texts[e].c_str()));
        // Each card overwrites its row's Rank, so a mixed joker group ends with the rank of its
        // last card. One big joker is enough to make it kBigJokerRank.
        if (jokerGroup)
            for (int32_t e = 0; e <= last; ++e)
                if (Game5CardGroup& group = GroupAt(seat, e); group.Rank > kHighestPlainRank && group.BigJokers > 0)
                    group.Rank = kBigJokerRank;
        if (count < 2)
            return;

        // Levels (Level held the card count until here); empty entries keep level 0.
        int32_t noted[kMaxMergedSingles];
        int32_t notedCount = 0;
        for (int32_t e = 0; e <= last; ++e)
        {
            Game5CardGroup& group = GroupAt(seat, e);
            if (group.Level == 0)
                continue;
            group.Level = GroupLevel(group.Rank, group.Level, group.SmallJokers);
            // Tested after GroupLevel, so a single of rank 1 or 2 is not noted: under this rule
            // its level is 5. Singles past kMaxMergedSingles stay as they are.
            if (Options.JokerRule != 0 && group.Level == 1 && notedCount < kMaxMergedSingles)
                noted[notedCount++] = e;
        }
        constexpr int32_t kMinMerged = 3;
        if (notedCount >= kMinMerged)
        {
            // The first noted row takes in the others, and each one's text is appended before that
            // row is cleared. With fewer than three singles nothing is merged.
            Game5CardGroup& merged = GroupAt(seat, noted[0]);
            merged.Rank = kMergedRank;
            merged.SmallJokers = 0;
            merged.BigJokers = 0;
            for (int32_t k = 1; k < notedCount; ++k)
            {
                Game5CardGroup& other = GroupAt(seat, noted[k]);
                merged.CardText = Append(merged.CardText, other.CardText);
                ClearGroup(other);
            }
            merged.Level = GroupLevel(kMergedRank, notedCount, 0);
        }

        // The sort covers the emptied rows too: with key 0 they go to the end when descending and
        // to the front when ascending.
        for (int32_t i = 0; i < kGroupsPerSeat; ++i)
            for (int32_t j = i + 1; j < kGroupsPerSeat; ++j)
            {
                const int32_t a = SortKey(GroupAt(seat, i)), b = SortKey(GroupAt(seat, j));
                if (descending ? b > a : b < a)
                    std::swap(GroupAt(seat, i), GroupAt(seat, j));
            }
    }

    // Gives the strength of a group. Plain ranks use the card count, plus 4 for ranks below 3
    // under the joker rule, so three cards of rank 2 become 7. Higher ranks use the table for 3 to
    // 10 cards and double the count from 11 to 20, so 12 become 24. Other sizes, or a small-joker
    // count out of range, give the plain count.
    int32_t Game5Rules::GroupLevel(int32_t rank, int32_t count, int32_t smallJokers)
    {
        constexpr int32_t kLowRankLimit = 3, kLowRankBonus = 4;
        if (rank <= kHighestPlainRank)
            return Options.JokerRule != 0 && rank < kLowRankLimit ? count + kLowRankBonus : count;
        if (count >= kJokerLevelFirst && count <= kJokerLevelLast)
            return smallJokers >= 0 && smallJokers <= count ? kJokerLevels[count - kJokerLevelFirst][smallJokers] : count;
        if (count >= kDoubledFirst && count <= kDoubledLast)
            return 2 * count;
        return count;
    }

    // The level is in bits 8 to 15 and the rank in bits 16 to 23: 0x0A0500 is level 5, rank 10. A
    // last level of 0 leaves nothing to beat. Below kBombLevel a higher level alone does not win;
    // the level must be equal and the rank higher.
    bool Game5Rules::Beats(int32_t packedHead)
    {
        const int32_t v = (packedHead >> 8) & 0xFF, w = (packedHead >> 16) & 0xFF;
        const int32_t t = State.LastPlay.Level, u = State.LastPlay.Rank;
        if (t == 0)
            return true;
        if (v < t)
            return false;
        if (v >= kBombLevel && v > t)
            return true;
        return v == t && w > u;
    }

    bool Game5Rules::CanBeat(int32_t seat)
    {
        if (seat < 1 || seat > kSeatCount)
            return false;
        AnalyseHand(seat, true);
        const Game5CardGroup& strongest = GroupAt(seat, 0);
        const int32_t t = State.LastPlay.Level, u = State.LastPlay.Rank;
        if (strongest.Level < kBombLevel)
        {
            // Without a bomb, only last plays up to level 3 can be answered. A seated player then
            // needs a group of exactly that level, while otherwise a larger group counts as well.
            if (t > 3)
                return false;
            const bool seated = IsSeatedInRoom();
            for (int32_t e = 0; e < kGroupsPerSeat; ++e)
            {
                const Game5CardGroup& g = GroupAt(seat, e);
                if (g.Level != 0 && (seated ? g.Level == t : g.Level >= t) && g.Rank > u)
                    return true;
            }
        }
        return t == 0 || Beats(PackHead(seat, strongest.Level, strongest.Rank));
    }

    // Works on the rows as they stand, so AnalyseHand must have run for this seat. The first row
    // that fits is taken, which makes the row order part of the result.
    Game5Play Game5Rules::FindHint(int32_t seat)
    {
        Game5Play hint{};
        Game5Play::Init(hint);
        hint.Seat = (uint8_t)seat;
        const int32_t t = State.LastPlay.Level, u = State.LastPlay.Rank;
        if (t > 3 || t == 0 || seat < 1 || seat > kSeatCount)
            return hint;
        for (int32_t e = 0; e < kGroupsPerSeat; ++e)
        {
            const Game5CardGroup& g = GroupAt(seat, e);
            if (g.Rank == 0 || g.Level < t || g.Rank <= u)
                continue;
            StringRef text;
            if (g.Level == t)
                text = g.CardText;
            else if (g.Level <= 3)
            {
                // A larger group is broken up only up to level 3: against a pair, a group of three
                // gives its first two ids.
                Ref<Array<StringRef>> ids = g.CardText->Split(texts::kSeparatorChar);
                for (int32_t k = 0; k < t && k < ids->get_Length(); ++k)
                    text = Append(text, ids->at(k));
            }
            else
                continue;
            Bytes field = EncodeCardText(text);
            if (field.Get() == nullptr)
                continue;  // cannot be sent whole
            hint.Level = (uint8_t)t;
            hint.Rank = (uint8_t)g.Rank;
            hint.CardText = field;
            return hint;
        }
        return hint;
    }

    int32_t Game5Rules::CountCardsOfRank(StringRef cardText, bool higher)
    {
        if (String::IsNullOrEmpty(cardText))
            return 0;
        constexpr int32_t kHigherRank = 17, kLowerRank = 16;
        const int32_t wanted = higher ? kHigherRank : kLowerRank;
        const StringRef empty = StringRef(QuoraxStringNew(texts::kEmptyPart)), none = StringRef(QuoraxStringNew(texts::kNoCardId));
        Ref<Array<StringRef>> parts = cardText->Split(texts::kSeparatorChar);
        int32_t n = 0;
        for (int32_t i = 0; i < parts->get_Length(); ++i)
        {
            StringRef part = String::op_Equality(parts->at(i), empty) ? none : parts->at(i);
            const int32_t id = GameUtil::ParseIntOr(part, 0);
            // The id is a one-based place in the card table, hence id - 1. Ids outside the table
            // are ignored, among them the 0 given for unreadable parts.
            if (id >= 1 && id <= Game5CardTable::kCardCount && Cards.Cards->at(id - 1).Rank == wanted)
                ++n;
        }
        return n;
    }

    // Takes the own value once per opponent, less the values of the other seats. With four
    // players, an own value of 3 and 3 in total elsewhere, this is 3 * 3 - 3 = 6. All kSeatCount
    // seats are summed, so a value left in an unused seat counts too.
    int32_t Game5Rules::NetDifference(int32_t seatIndex)
    {
        const Ref<Array<uint8_t>>& p = State.PairValue;
        int32_t others = 0;
        for (int32_t i = 0; i < kSeatCount; ++i)
            if (i != seatIndex)
                others += p->at(i);
        return (State.PlayerCount - 1) * p->at(seatIndex) - others;
    }

    int32_t Game5Rules::CountActiveSeats()
    {
        int32_t n = 0;
        // A seat with a finish order no longer counts, even while InRound is still set for it.
        for (int32_t i = 0; i < kSeatCount; ++i)
            if (State.InRound->at(i) != 0 && State.FinishOrder->at(i) == 0)
                ++n;
        return n;
    }

    int32_t Game5Rules::CardSuit(int32_t value)
    {
        int32_t f = ((value % kDeckSize) + kDeckSize) % kDeckSize;
        if (f == 0)
            f = kDeckSize;
        constexpr int32_t kSmallJokerFace = 53, kBigJokerFace = 54, kSuitSize = 13;
        if (f == kSmallJokerFace)
            return kSmallJokerSuit;
        if (f == kBigJokerFace)
            return kBigJokerSuit;
        // Rounds up by thirteens: faces 1 to 13 give 1, and face 14 gives (14 + 12) / 13 = 2.
        return (f + kSuitSize - 1) / kSuitSize;
    }

    int32_t Game5Rules::CardSpriteIndex(int32_t value)
    {
        const int32_t r = ((value % kDeckSize) + kDeckSize) % kDeckSize;
        // Sprites count from 0 and cards from 1, so card 1 gives 0 and a multiple of kDeckSize
        // gives the last index.
        return r == 0 ? kDeckSize - 1 : r - 1;
    }
}
