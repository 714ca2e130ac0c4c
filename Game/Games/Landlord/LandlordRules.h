#pragma once
// [SECTION] LandlordRules: the rules and state object of the landlord card game, over the
// dealer's deck, seats and bottom cards. The table view drives it (and overwrites the seats,
// the landlord, the last play, the bottom cards, the wild weight and the winner from the
// server); the rules validate and propose plays against that state.
//   - Weights: ranks 2..12 keep 2..12, the ace weighs 13, the two 20, the jokers 99 and 100,
//     so neither a two nor a joker joins a run. Every comparison reads the weight.
//   - Phases: StartDeal, then Bid until kBiddingDone (or kRedeal), ChooseDouble until it
//     answers the landlord's seat, then Play until kHandEmptied. A pass is no call at all.
//   - Answers of Bid, ChooseDouble and Play: a seat that acts next, a seat + kPhaseOffset in
//     the score-bidding and doubling phases, or one of the negative codes below.
//   - Only the constructor zeroes the counters: StartDeal keeps them, and bottomJokers keeps
//     adding up over the object's life (the multiplier is shifted by the sum).
//   - Shuffle and ChooseWildRank seed System.Random from the tick count; the overloads with a
//     seed are for tests.
// [SECTION] Combinations (Classify, Beats): ComboType codes kBomb..kTriplesWithWings on the
// group analysis of CardListUtil::BuildGroups. An invalid set rebuilds the seat's groups and
// keeps its previous type.
// [SECTION] Hints (Hint, FindBeating, AddBeatingGroup, FindGroup, FindRun): a group
// description over the hand's weights in ascending order, turned into cards at the end;
// the lowest play of the last play's shape, else the lowest bomb or the rocket.
// [SECTION] Variants: four seats on two decks, a deck kept from deal to deal, and the wild
// rank (WildLandlordRules.h).

#include "Game/Common/CardDealer.h"

namespace game::landlord
{
    using Texts = GrowableList<Ref<System::String>>;
    using FlagList = GrowableList<bool>;

    // [SECTION] Weights, ranks and codes
    inline constexpr int16_t kAceRank = 0;
    inline constexpr int16_t kTwoRank = 1;
    inline constexpr int16_t kWildRankCount = 12;  // ranks 0..11 may turn wild: never the king or a joker
    inline constexpr int16_t kAceWeight = 13;
    inline constexpr int16_t kTwoWeight = 20;
    inline constexpr int16_t kSmallJokerWeight = 99;
    inline constexpr int16_t kBigJokerWeight = 100;
    inline constexpr int32_t kJokerFloor = 90;    // weights above it are jokers
    inline constexpr int32_t kMaxOrdinary = 89;   // a bomb of this weight or less yields to a longer one
    inline constexpr int32_t kHighFloor = 19;     // weights above it are twos and jokers
    inline constexpr int16_t kWildTag = -1;
    inline constexpr int16_t kNoWildWeight = -1;
    inline constexpr char16_t kWildSeparator = u'-';  // between the values of a wild-card text

    // The rank a weight stands for (ApplyWildPlay's mapping back from a chosen weight).
    inline int16_t RankOfWeight(int32_t weight)
    {
        return weight == kAceWeight ? kAceRank : weight == kTwoWeight ? kTwoRank : (int16_t)weight;
    }

    enum ComboType : int32_t
    {
        kUnclassified = -1,
        kBomb = 0,              // four (to eight) of a kind, the rocket, the four jokers
        kSingleOrStraight = 1,
        kPairs = 2,             // a pair or three and more consecutive pairs
        kTriples = 3,           // a triple or consecutive triples alone
        kTripleWith = 4,        // a triple with one card (three seats) or with a pair
        kFourWithTwo = 5,       // three seats only
        kTriplesWithWings = 6,  // consecutive triples with one card or one pair each
    };

    // Answers of Bid, ChooseDouble, Play and NextUndecidedSeat besides a seat.
    inline constexpr int32_t kPhaseOffset = 20;
    inline constexpr int32_t kBiddingDone = -1;
    inline constexpr int32_t kRefused = -1;
    inline constexpr int32_t kRedeal = -2;
    inline constexpr int32_t kHandEmptied = -2;
    inline constexpr int32_t kNoUndecided = -3;

    // Bid codes: rob mode 0..5 (0 declines, 1 calls or robs), score mode 6..9 (bid = code - 6).
    inline constexpr int32_t kRobDecline = 0;
    inline constexpr int32_t kRobCall = 1;
    inline constexpr int32_t kScoreBase = 6;
    inline constexpr int32_t kTopScoreBid = 3;
    inline constexpr int32_t kDoubleChoice = 1;

    // A seat of the game: the dealer's seat record with the landlord flag.
    class LandlordHand : public PlayerHand
    {
        QUORAX_CLASS(LandlordHand, "", "LandlordHand", PlayerHand)

    public:
        LandlordHand() {}
        explicit LandlordHand(int16_t seat);

        bool IsLandlord;
    };

    class LandlordRules : public CardDealer
    {
        QUORAX_CLASS(LandlordRules, "", "LandlordRules", CardDealer)

    public:
        static constexpr int32_t kSeats = 3;
        static constexpr int32_t kPerSeat = 17;
        static constexpr int32_t kBottomCards = 3;
        static constexpr int32_t kSwaps = 150;
        static constexpr int32_t kDefaultVariantConstant = 4;

        LandlordRules() : LandlordRules(false) {}
        explicit LandlordRules(bool startNow);

        Ref<GrowableList<Ref<PlayerHand>>> CreatePlayers(int32_t count) override;  // LandlordHand seats

        // [SECTION] Deal, bidding and turns
        virtual void RemovePlayed(Ref<CardList> hand, Ref<CardList> played);  // RemoveCards
        virtual void StartDeal();
        virtual void RecordBomb(Ref<PlayerHand> play);
        virtual Ref<Texts> ListWildPlays(int32_t seat, Ref<CardList> cards);  // null: no wild cards
        virtual void AfterHint(Ref<CardList> cards, Ref<CardGroupList> groups, Ref<CardList> hand);
        virtual void AssignWeights();
        virtual Ref<CardList> Hint(int32_t seat);
        virtual int32_t Play(int32_t seat, Ref<CardList> cards);
        virtual Ref<CardGroupList> FindBeating(Ref<CardList> hand, Ref<CardGroupList> lastGroups, int32_t lastCount, int32_t lastType);
        virtual void AddBeatingGroup(Ref<CardGroupList> result, Ref<IntList> weights, Ref<IntList> counts, Ref<CardGroup> spec, bool jokers);
        virtual int32_t FindGroup(Ref<CardGroupList> result, Ref<IntList> weights, Ref<IntList> counts, Ref<CardGroup> spec, bool exact, bool jokers);
        virtual Ref<CardGroupList> FindRun(Ref<CardGroupList> specGroups, Ref<IntList> weights, Ref<IntList> counts);

        int32_t Bid(int32_t seat, int32_t code, bool keepAsking);
        int32_t NextUndecidedSeat(int32_t seat);  // kNoUndecided when every seat decided
        void FinishBidding();
        int32_t ChooseDouble(int32_t seat, int32_t choice);

        // [SECTION] Combinations
        bool Classify(Ref<PlayerHand> seat);
        bool Beats(Ref<PlayerHand> seat);  // against lastPlay; both classified
        static bool SetComboType(Ref<PlayerHand> seat, int32_t type);

        // [SECTION] Wild cards
        // Gives the wild cards (in list order) the text's values; empty parts are skipped.
        static void ApplyWildPlay(Ref<CardList> cards, Ref<System::String> text);
        void SortHandWildFirst(int32_t seat);
        void ChooseWildRank();
        void ChooseWildRank(int32_t seed);

        Ref<PlayerHand> landlord;
        Ref<PlayerHand> lastPlay;
        int32_t bottomJokers;
        int32_t bombCount;
        int32_t robCount;
        int32_t multiplier;
        int32_t variantConstant;
        int16_t wildWeight;
        int32_t highestBid;
        int32_t doubleChoices;
        Ref<FlagList> decidedFlags;
        int32_t robTotal;

    protected:
        // A C++ constructor calls virtuals of the class under construction, so the variants
        // start the deal from their own constructors, once the override is in place.
        struct DeferStart {};
        LandlordRules(bool startNow, DeferStart);
        // The steps of StartDeal's deal after the deck exists.
        void DealAndWeigh(int32_t seats, int32_t perSeat, int32_t bottomCount, int32_t swaps, bool shuffle);
        int32_t CountUndecided();
        bool Accepts(Ref<PlayerHand> play);  // Play's test: classified, and beating unless it leads

    private:
        void ChooseWildRankWith(Ref<System::Random> random);
        Ref<CardGroupList> FindBomb(Ref<IntList> weights, Ref<IntList> counts, Ref<CardGroupList> lastGroups, int32_t lastType);
    };

    class FourPlayerLandlordRules : public LandlordRules
    {
        QUORAX_CLASS(FourPlayerLandlordRules, "", "FourPlayerLandlordRules", LandlordRules)

    public:
        static constexpr int32_t kSeats = 4;
        static constexpr int32_t kDecks = 2;
        static constexpr int32_t kPerSeat = 25;
        static constexpr int32_t kBottomCards = 8;
        static constexpr int32_t kSwaps = 300;
        static constexpr int32_t kVariantConstant = 5;

        FourPlayerLandlordRules() : FourPlayerLandlordRules(false) {}
        explicit FourPlayerLandlordRules(bool startNow);

        void StartDeal() override;
        void AssignWeights() override;
    };

    // The deck is made and shuffled on the first deal only; later deals deal it again as it lies.
    class NoShuffleLandlordRules : public LandlordRules
    {
        QUORAX_CLASS(NoShuffleLandlordRules, "", "NoShuffleLandlordRules", LandlordRules)

    public:
        static constexpr int32_t kFirstSwaps = 32;

        NoShuffleLandlordRules() : NoShuffleLandlordRules(false) {}
        explicit NoShuffleLandlordRules(bool startNow);

        void StartDeal() override;
    };
}
