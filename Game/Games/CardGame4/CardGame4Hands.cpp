// CardGame4Rules' hand analysis and beat rules (CardGame4Rules.h): a seat's unplayed cards from
// the card table, sorted by rank and grouped into the seat's row of the group table, the joker
// bonus, the strength order, and which play beats the lead.
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4Parts.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"

namespace game::cardgame4
{
    using namespace parts;

    namespace
    {
        constexpr int32_t kIdDigits = 3;  // ids are at most 325
        constexpr int32_t kBigBonus = 3, kMixedBonus = 2, kMixedBonusFrom = 5;

        // Appends id in decimal to buffer at at; the new end.
        int32_t HandsPutId(const Ref<Array<char16_t>>& buffer, int32_t at, int32_t id)
        {
            char16_t digits[12];
            int32_t n = 0;
            uint32_t v = (uint32_t)id;
            do
            {
                digits[n++] = (char16_t)(u'0' + v % 10);
                v /= 10;
            } while (v != 0);
            if (id < 0)
                digits[n++] = u'-';
            while (n > 0)
                buffer->at(at++) = digits[--n];
            return at;
        }

        bool HandsIsJoker(int32_t rank) { return rank == CardGame4Rules::kSmallJoker || rank == CardGame4Rules::kBigJoker; }
    }

    CardGame4Card& CardGame4Rules::CardById(int32_t id)
    {
        if (id < 1 || id > kCardIds)
        {
            LevelLog::Error(System::String::Concat(T(texts::kBadCardId), Num(id)));
            quorax::detail::ThrowIndexOutOfRange();
        }
        return deck.cards->at(id - 1);
    }

    void CardGame4Rules::AnalyseHand(int32_t seat, bool strongestFirst)
    {
        if (!InSeatRange(seat))
            return;
        Ref<Array<CardGame4Card>> work = m_WorkList;
        for (int32_t i = 0; i < kHandLimit; ++i)
            work->at(i) = CardGame4Card{};
        ClearGroupRow(seat);
        int32_t n = 0, jokers = 0;
        for (int32_t i = 0; i < kCardIds; ++i)
        {
            const CardGame4Card& card = deck.cards->at(i);
            if (card.state != kInHand || card.seat != seat)
                continue;
            if (n == kHandLimit)
            {
                LevelLog::Error(System::String::Concat(T(texts::kTooManyCards), Num(seat)));
                quorax::detail::ThrowIndexOutOfRange();
            }
            work->at(n++) = card;
            jokers += HandsIsJoker(card.rank) ? 1 : 0;
        }
        if (n >= 2)
            for (int32_t a = 0; a < n; ++a)
                for (int32_t b = a + 1; b < n; ++b)
                    if (work->at(b).rank > work->at(a).rank)
                    {
                        const CardGame4Card swap = work->at(a);
                        work->at(a) = work->at(b);
                        work->at(b) = swap;
                    }
        // Grouping: one text per group, written into one buffer.
        Ref<Array<char16_t>> buffer = Array<char16_t>::New(n * (kIdDigits + 1) + 1);
        int32_t group = -1, from = 0, at = 0, previousRank = 0;
        const bool jokerBomb = jokers >= kJokerBombFrom;
        const auto closeGroup = [&] {
            if (group >= 0)
                GroupAt(seat, group).cards = System::String::Create(buffer, from, at - from);
        };
        for (int32_t i = 0; i < n && work->at(i).id != 0; ++i)
        {
            const CardGame4Card& card = work->at(i);
            const bool opens = i == 0 || (card.rank != previousRank && !(jokerBomb && HandsIsJoker(card.rank)));
            if (opens)
            {
                closeGroup();
                ++group;
                from = at;
            }
            else
                buffer->at(at++) = texts::kCardSeparator;
            CardGame4Group& g = GroupAt(seat, group);
            g.rank = card.rank;
            at = HandsPutId(buffer, at, card.id);
            g.groupNumber = group + 1;
            ++g.count;
            previousRank = card.rank;
        }
        closeGroup();
        if (n < 2)
            return;
        if (IsSeatedInRoom() && optJokerBomb && jokerBomb)
            for (int32_t c = 0; c < kGroupColumns; ++c)
            {
                CardGame4Group& g = GroupAt(seat, c);
                if (g.rank < kSmallJoker)
                    continue;
                const int32_t big = CountJokers(g.cards, true), small = CountJokers(g.cards, false);
                const int32_t bonus = big > 3 || small > 3 ? kBigBonus : big + small >= kMixedBonusFrom ? kMixedBonus : 0;
                g.count += bonus;
                if (bonus > 0 && !optJokerKeepRank)
                    g.rank = kBoostedRank;
                break;
            }
        for (int32_t a = 0; a < kGroupColumns; ++a)
            for (int32_t b = a + 1; b < kGroupColumns; ++b)
            {
                const int32_t sa = GroupAt(seat, a).Strength(), sb = GroupAt(seat, b).Strength();
                if (strongestFirst ? sb > sa : sb < sa)
                {
                    const CardGame4Group swap = GroupAt(seat, a);
                    GroupAt(seat, a) = GroupAt(seat, b);
                    GroupAt(seat, b) = swap;
                }
            }
    }

    int32_t CardGame4Rules::CountJokers(StringRef cards, bool big)
    {
        if (System::String::IsNullOrEmpty(cards))
            return 0;
        Ref<Array<StringRef>> parts = cards->Split(texts::kCardSeparator);
        const StringRef alias = T(texts::kJokerAlias);
        int32_t n = 0;
        for (int32_t i = 0; i < parts->get_Length(); ++i)
        {
            const StringRef part = System::String::op_Equality(parts->at(i), alias) ? T(texts::kJokerAliasId) : parts->at(i);
            n += CardById(System::Parse<int32_t>(part)).rank == (big ? kBigJoker : kSmallJoker) ? 1 : 0;
        }
        return n;
    }

    bool CardGame4Rules::CanBeat(const CardGame4Play& play)
    {
        const int32_t lead = state.lead.count, count = play.count;
        if (lead == 0)
            return true;
        if (count < lead)
            return false;
        if (count > lead)
            return count >= kBombCount;
        return play.rank > state.lead.rank;
    }

    bool CardGame4Rules::HasPlayableGroup(int32_t seat)
    {
        if (!InSeatRange(seat))
            return false;
        AnalyseHand(seat, true);
        const int32_t c = GroupAt(seat, 0).count, k = GroupAt(seat, 0).rank;
        const int32_t lead = state.lead.count, leadRank = state.lead.rank;
        if (c <= kMaxSplitCount)
        {
            if (lead > kMaxSplitCount)
                return false;
            const bool anyCount = !IsSeatedInRoom() || optFreeBeat;
            for (int32_t col = 0; col < kGroupColumns; ++col)
            {
                const CardGame4Group& g = GroupAt(seat, col);
                if ((anyCount ? g.count >= lead : g.count == lead) && g.rank > leadRank)
                    return true;
            }
        }
        return lead == 0 || (c >= lead && ((c > kMaxSplitCount && c > lead) || (c == lead && k > leadRank)));
    }

    CardGame4Play CardGame4Rules::FindMatchingGroup(int32_t seat)
    {
        CardGame4Play result{ seat, 0, 0, System::String::Empty() };
        const int32_t lead = state.lead.count;
        if (lead < 1 || lead > kMaxSplitCount || !InSeatRange(seat))
            return result;
        for (int32_t col = 0; col < kGroupColumns; ++col)
        {
            const CardGame4Group& g = GroupAt(seat, col);
            if (g.rank == 0 || g.count < lead || g.count > kMaxSplitCount || g.rank <= state.lead.rank)
                continue;
            StringRef cards = g.cards;
            if (g.count > lead)
            {
                Ref<Array<StringRef>> ids = g.cards->Split(texts::kCardSeparator);
                Ref<Array<StringRef>> first = Array<StringRef>::New(lead);
                for (int32_t i = 0; i < lead && i < ids->get_Length(); ++i)
                    first->at(i) = ids->at(i);
                cards = System::String::Join(T(texts::kCardSeparatorText), first);
            }
            result = CardGame4Play{ seat, lead, g.rank, cards };
            break;
        }
        if (result.cards->Split(texts::kCardSeparator)->get_Length() > lead)
            result = CardGame4Play{ seat, 0, 0, System::String::Empty() };
        return result;
    }
}
