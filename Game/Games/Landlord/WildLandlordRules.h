#pragma once
// [SECTION] WildLandlordRules: the landlord game with a wild rank (LandlordRules::ChooseWildRank):
// every card of it (tag kWildTag) may stand for any ordinary rank.
//   - ListWildPlays answers the substitution texts of a selection: the values for its wild
//     cards in list order, as decimal weights each followed by kWildSeparator (the "plain"
//     texts of the special cases put separators only between values). Common selections are
//     answered directly; the rest walks every ordered tuple of kCandidates (up to four wild
//     cards, 13^4 tuples), evaluating each multiset once (the tried list is a hashed set of
//     sorted tuples) on trial cards whose fields are copied from the selection.
//   - AfterHint: when the ordinary hint finds nothing, a bomb made with the wild cards, then
//     the ordinary search again with one or two wild cards standing for each candidate.
//   - RemovePlayed takes a wild card for a played wild card, whatever it stood for.

#include "Game/Games/Landlord/LandlordRules.h"
#include "Platform/ClassLibrary/Collections/HashSet.h"

namespace game::landlord
{
    // The multisets of candidate values one search has evaluated, each as one packed key.
    using TriedList = System::Collections::Generic::HashSet<int32_t>;

    class WildLandlordRules : public LandlordRules
    {
        QUORAX_CLASS(WildLandlordRules, "", "WildLandlordRules", LandlordRules)

    public:
        // One weight per ordinary rank, in the order substitutions are tried and listed.
        static constexpr int32_t kCandidates[13] = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20 };
        static constexpr int32_t kMaxSearchedWild = 4;

        WildLandlordRules() : WildLandlordRules(false) {}
        explicit WildLandlordRules(bool startNow);

        Ref<Texts> ListWildPlays(int32_t seat, Ref<CardList> cards) override;
        void AfterHint(Ref<CardList> cards, Ref<CardGroupList> groups, Ref<CardList> hand) override;
        void RemovePlayed(Ref<CardList> hand, Ref<CardList> played) override;

        static void AddPlayText(Ref<Texts> list, int32_t a, int32_t na, int32_t b, int32_t nb);
        void SearchWildPlays(int32_t seat, Ref<CardList> cards, Ref<Texts> list);
        // Whether the values (as a multiset) were tried already; otherwise they are noted. The
        // values are candidate weights: at most four, each below 128.
        static bool IsRepeatCombination(Ref<TriedList> tried, Ref<IntList> values);
        virtual void TryWildValues(int32_t seat, Ref<CardList> cards, Ref<IntList> wildIndices, Ref<Texts> list, Ref<IntList> values,
                                   Ref<CardGroupList> mains);
        int32_t TryWildHint(Ref<IntList> wildIndices, Ref<CardList> hand, Ref<CardList> cards, Ref<IntList> values);  // 0: hint built

    private:
        // The evaluations' trial seat and cards, made once and filled field by field.
        Ref<PlayerHand> m_TrialHand;
        Ref<CardList> m_TrialCards;

        void ListFollowing(Ref<Texts> list, int32_t seat, Ref<CardList> cards, Ref<IntList> weights, Ref<IntList> counts, int32_t wildIndex);
        void ListLeading(Ref<Texts> list, int32_t seat, Ref<CardList> cards, Ref<IntList> weights, Ref<IntList> counts, int32_t wildIndex);
    };
}
