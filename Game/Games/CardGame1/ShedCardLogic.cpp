/*
 * Judges and searches card hands as histograms: texts whose character at index rank - 1 is the
 * digit for how many cards of that rank are held. BuildHistogram makes one from a card list,
 * ClassifyHand names its type and KeyRankOf the rank it is compared by. IsPlayAllowed decides
 * whether a play may follow the last one, and FindBeatingPlay looks for an answer in a hand. The
 * public methods convert with Read and Make around helpers that work on std::u16string. Nothing is
 * kept between calls, and the searches that return a text return an empty one when they find
 * nothing.
 */
#include "Game/Games/CardGame1/ShedCardLogic.h"

#include <string>

#include "Game/Common/GameUtil.h"

namespace game
{
    namespace shed_card_logic
    {
        using Digits = std::u16string;
        using StringRef = Ref<System::String>;
        constexpr int32_t kRankCycle = 13;
        constexpr int32_t kKingRank = 13;
        constexpr int32_t kTwoRank = 16;
        constexpr int32_t kSmallJokerRank = 18;
        constexpr int32_t kBigJokerRank = 19;
        constexpr int32_t kTripleRunPart = 5;  // a triple and its two attachments
        constexpr int32_t kThreeAcesCount = 3;

        // A null text becomes an empty histogram, so the helpers need no null checks of their own.
        Digits Read(const StringRef& text)
        {
            return text.Get() == nullptr ? Digits() : Digits(text->Chars(), (size_t)text->get_Length());
        }
        StringRef Make(const Digits& digits) { return StringRef(QuoraxStringNewUTF16(digits.data(), (int32_t)digits.size())); }
        Digits Zeros(size_t count) { return Digits(count, u'0'); }
        char16_t DigitChar(int32_t value) { return (char16_t)(u'0' + value); }
        int32_t CountOf(const Digits& h)
        {
            int32_t total = 0;
            for (char16_t ch : h)
                if (ShedCardLogic::DigitValue(ch) >= 0)
                    total += ShedCardLogic::DigitValue(ch);
            return total;
        }
        // True when at least the given number of neighbouring ranks hold exactly count cards each.
        // A rank with more does not match: "0330" holds no two neighbouring pairs. ClassifyHand
        // relies on this together with the card total, which leaves no room for further cards.
        bool Holds(const Digits& h, int32_t count, int32_t ranks)
        {
            return h.find(Digits((size_t)ranks, DigitChar(count))) != Digits::npos;
        }
        // The count must match exactly, and above is exclusive in both directions of the scan.
        // Ranks start at 1, which frees 0 to mean that none was found.
        int32_t RankWithCount(const Digits& h, int32_t count, bool fromTop, int32_t above)
        {
            const int32_t n = (int32_t)h.size();
            for (int32_t k = 0; k < n; ++k)
            {
                const int32_t i = fromTop ? n - 1 - k : k;
                if (i + 1 > above && ShedCardLogic::DigitValue(h[(size_t)i]) == count)
                    return i + 1;
            }
            return 0;
        }
        // Takes only the length from h, not its counts. Rank 3 with pattern "44" in a histogram of
        // five gives "00440"; pattern characters that would land outside are dropped, which is why
        // the position is signed.
        Digits Place(int32_t rank, const Digits& h, const Digits& pattern)
        {
            if (pattern.empty())
                return Digits();
            Digits out = Zeros(h.size());
            for (size_t k = 0; k < pattern.size(); ++k)
            {
                const int64_t at = (int64_t)rank - 1 + (int64_t)k;
                if (at >= 0 && at < (int64_t)out.size())
                    out[(size_t)at] = pattern[k];
            }
            return out;
        }
        // Adds or subtracts rank by rank. Histograms of different lengths are not combined: a
        // comes back as it is, which FindBeatingPlay meets when there are no attachments. Taking
        // away more cards than a rank holds gives an empty text. Sums must stay within one digit.
        Digits Combine(const Digits& a, const Digits& b, bool subtract)
        {
            if (a.size() != b.size())
                return a;
            Digits out = a;
            for (size_t i = 0; i < a.size(); ++i)
            {
                const int32_t x = ShedCardLogic::DigitValue(a[i]);
                const int32_t y = ShedCardLogic::DigitValue(b[i]);
                if (!subtract)
                    out[i] = DigitChar(x + y);
                else if (y > 0)
                {
                    if (x < y)
                        return Digits();
                    out[i] = DigitChar(x - y);
                }
            }
            return out;
        }
        // Finds the lowest run of length neighbouring ranks, all over above, that hold at least
        // width cards each, and returns it with width at each of its ranks. For "0112110", width
        // 1, length 3 and above 2, the result is "0011100". A length of 0 is met at once and gives
        // all zeros, not an empty text.
        Digits Run(const Digits& h, int32_t width, int32_t length, int32_t above)
        {
            Digits out;
            int32_t collected = 0;
            for (size_t i = 0; i < h.size(); ++i)
            {
                const int32_t rank = (int32_t)i + 1;
                if (collected == length)
                    out += u'0';
                else if (rank > above && ShedCardLogic::DigitValue(h[i]) >= width)
                {
                    out += DigitChar(width);
                    ++collected;
                }
                else
                {
                    // A gap discards what was collected; the zeros keep out as long as the ranks
                    // read so far, so that index and rank stay in step.
                    out = Zeros((size_t)rank);
                    collected = 0;
                }
            }
            return collected == length ? out : Digits();
        }
        // Takes the needed cards from the lowest ranks of what is left after picked. A rank with
        // more than maxPerRank cards left is passed over whole, while the last rank used may be
        // split: from "0122" with a maximum of 2 and 2 needed, the result is "0110".
        Digits Attachments(const Digits& hand, const Digits& picked, int32_t maxPerRank, int32_t needed)
        {
            const Digits rest = picked.empty() ? hand : Combine(hand, picked, true);
            Digits out;
            int32_t taken = 0;
            for (char16_t ch : rest)
            {
                const int32_t count = ShedCardLogic::DigitValue(ch);
                if (count <= 0 || count > maxPerRank || taken >= needed)
                    out += u'0';
                else
                {
                    const int32_t take = count > needed - taken ? needed - taken : count;
                    out += DigitChar(take);
                    taken += take;
                }
            }
            return taken >= needed ? out : Digits();
        }
    }

    using namespace shed_card_logic;

    // Cards repeat every 13 values: 3 and 16 both have rank 3, and 13 and 26 are kings. Ace and
    // two leave their face values for ranks of their own. The jokers are tested first, because the
    // modulo would turn them into ordinary faces.
    int32_t ShedCardLogic::RankOf(int32_t value)
    {
        if (value == kSmallJoker)
            return kSmallJokerRank;
        if (value == kBigJoker)
            return kBigJokerRank;
        const int32_t face = value % kRankCycle;
        if (face == 0)
            return kKingRank;
        if (face == 1)
            return kAceRank;
        if (face == 2)
            return kTwoRank;
        return face;
    }

    StringRef ShedCardLogic::EmptyHistogram() { return Make(Zeros(kHistogramLength)); }

    StringRef ShedCardLogic::BuildHistogram(StringRef cardsText)
    {
        Digits h = Zeros(kHistogramLength);
        const Digits text = Read(cardsText);
        size_t start = 0;
        // Start may equal the size, so a trailing separator yields one last empty part; after the
        // final part start is size + 1 and the loop ends. For "3,16" both cards raise rank 3,
        // whose digit becomes 2.
        while (!text.empty() && start <= text.size())
        {
            size_t end = text.find(kCardSeparator, start);
            if (end == Digits::npos)
                end = text.size();
            const int32_t value = GameUtil::ParseIntOr(Make(text.substr(start, end - start)), 0);
            if (value >= 1 && value <= kBigJoker)  // anything else has no rank (and would index outside)
                h[(size_t)RankOf(value) - 1] = DigitChar(DigitValue(h[(size_t)RankOf(value) - 1]) + 1);
            start = end + 1;
        }
        return Make(h);
    }

    int32_t ShedCardLogic::CardCount(StringRef histogram) { return CountOf(Read(histogram)); }

    // Returns the highest or lowest rank that holds a card, or 0 for an empty hand.
    int32_t ShedCardLogic::FindEdgeRank(StringRef histogram, bool fromTop)
    {
        const Digits h = Read(histogram);
        const int32_t n = (int32_t)h.size();
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t i = fromTop ? n - 1 - k : k;
            if (DigitValue(h[(size_t)i]) > 0)
                return i + 1;
        }
        return 0;
    }

    int32_t ShedCardLogic::FindRankWithCount(StringRef histogram, int32_t count, bool fromTop, int32_t above)
    {
        return RankWithCount(Read(histogram), count, fromTop, above);
    }

    StringRef ShedCardLogic::PlacePattern(int32_t rank, StringRef histogram, StringRef pattern)
    {
        return Make(Place(rank, Read(histogram), Read(pattern)));
    }

    // Counts neighbouring ranks with exactly count cards; a rank with more breaks the run.
    // "0330300" gives 2 for a count of 3.
    int32_t ShedCardLogic::LongestRunOf(StringRef histogram, int32_t count)
    {
        int32_t best = 0;
        int32_t run = 0;
        for (char16_t ch : Read(histogram))
        {
            run = DigitValue(ch) == count ? run + 1 : 0;
            best = run > best ? run : best;
        }
        return best;
    }

    StringRef ShedCardLogic::CombineHistograms(StringRef a, StringRef b, bool subtract)
    {
        return Make(Combine(Read(a), Read(b), subtract));
    }

    // The test has a lower bound alone, so bytes above '9', such as letters, stay too; '/' is the
    // byte just below '0'. The result keeps the input's length, with the kept bytes moved to the
    // front: four bytes "1,23" become "123" and one unused entry.
    ShedBytes ShedCardLogic::DigitsOnly(ShedBytes bytes, bool keepSlash)
    {
        if (bytes.Get() == nullptr)
            return bytes;
        const uint8_t lowest = keepSlash ? (uint8_t)'/' : (uint8_t)'0';
        ShedBytes out = Array<uint8_t>::New(bytes->get_Length());
        int32_t at = 0;
        for (int32_t i = 0; i < bytes->get_Length(); ++i)
            if (bytes->at(i) >= lowest)
                out->at(at++) = bytes->at(i);
        return out;
    }

    // One more than the separators, so an empty text still counts as one part; only null gives 0.
    int32_t ShedCardLogic::CountParts(StringRef text)
    {
        if (text.Get() == nullptr)
            return 0;
        int32_t parts = 1;
        for (char16_t ch : Read(text))
            parts += ch == kCardSeparator ? 1 : 0;
        return parts;
    }

    // The total number of cards selects the candidate types, and the order within a case settles
    // which one wins. Cards beyond the matched pattern are free attachments: 5 cards with a triple
    // are TripleWithTwo whatever the other two are, and 10 cards with two neighbouring triples are
    // a TripleRun. Totals without a case, such as 13, give None.
    ShedHandType ShedCardLogic::ClassifyHand(StringRef histogram, bool twoSeat)
    {
        const Digits h = Read(histogram);
        if (h.empty())
            return ShedHandType::None;
        const int32_t n = CountOf(h);
        auto pick = [](bool hit, ShedHandType type, ShedHandType otherwise) { return hit ? type : otherwise; };
        const ShedHandType none = ShedHandType::None;
        switch (n)
        {
            case 1: return ShedHandType::Single;
            case 2: return pick(Holds(h, 2, 1), ShedHandType::Pair, none);
            case 3:
                // The length is checked before the ace's digit is read, since a caller's histogram
                // may be shorter.
                return pick(twoSeat && h.size() >= (size_t)kAceRank && DigitValue(h[kAceRank - 1]) == kThreeAcesCount, ShedHandType::ThreeAces, none);
            case 4: return pick(Holds(h, 4, 1), ShedHandType::Bomb, pick(Holds(h, 2, 2), ShedHandType::PairRun, none));
            case 5: return pick(Holds(h, 3, 1), ShedHandType::TripleWithTwo, pick(Holds(h, 1, 5), ShedHandType::Straight, none));
            case 6: return pick(Holds(h, 2, 3), ShedHandType::PairRun, pick(Holds(h, 1, 6), ShedHandType::Straight, none));
            case 7: return pick(Holds(h, 4, 1), ShedHandType::Bomb, pick(Holds(h, 1, 7), ShedHandType::Straight, none));
            case 8: return pick(Holds(h, 2, 4), ShedHandType::PairRun, pick(Holds(h, 1, 8), ShedHandType::Straight, none));
            case 9: return pick(Holds(h, 1, 9), ShedHandType::Straight, none);
            case 10:
                return pick(Holds(h, 3, 2), ShedHandType::TripleRun,
                            pick(Holds(h, 2, 5), ShedHandType::PairRun, pick(Holds(h, 1, 10), ShedHandType::Straight, none)));
            case 11: return pick(Holds(h, 1, 11), ShedHandType::Straight, none);
            case 12: return pick(Holds(h, 2, 6), ShedHandType::PairRun, pick(Holds(h, 1, 12), ShedHandType::Straight, none));
            case 14: return pick(Holds(h, 2, 7), ShedHandType::PairRun, none);
            case 15: return pick(Holds(h, 3, 3), ShedHandType::TripleRun, none);
            case 16: return pick(Holds(h, 2, 8), ShedHandType::PairRun, none);
            default: return none;
        }
    }

    StringRef ShedCardLogic::PickAttachments(StringRef hand, StringRef picked, int32_t maxPerRank, int32_t needed)
    {
        return Make(Attachments(Read(hand), Read(picked), maxPerRank, needed));
    }

    // Runs are ranked by their top card and triples by the highest rank with exactly three, so
    // attached singles and pairs don't count. Types without a key give -1, while 0 means the
    // expected rank was not found.
    int32_t ShedCardLogic::KeyRankOf(ShedHandType type, StringRef histogram)
    {
        switch (type)
        {
            case ShedHandType::Single:
            case ShedHandType::Pair:
            case ShedHandType::Bomb:
            case ShedHandType::Straight:
            case ShedHandType::PairRun: return FindEdgeRank(histogram, true);  // a seven-card bomb too: its highest card
            case ShedHandType::TripleWithTwo:
            case ShedHandType::TripleRun:
            case ShedHandType::ThreeAces: return FindRankWithCount(histogram, 3, true, 0);
            case ShedHandType::Reserved: return FindRankWithCount(histogram, 4, true, 0);
            default: return -1;
        }
    }

    StringRef ShedCardLogic::FindRun(StringRef hand, int32_t width, int32_t length, int32_t above)
    {
        return Make(Run(Read(hand), width, length, above));
    }

    // Returns the cards to play as a histogram. The order of the checks matters: with two seats
    // three aces can't be beaten and are themselves offered first, then a bomb, and only a hand
    // without one goes on to an answer of the same type.
    StringRef ShedCardLogic::FindBeatingPlay(StringRef hand, const ShedLastPlay& last, bool twoSeat)
    {
        const Digits h = Read(hand);
        const int32_t c = last.cardCount;
        const int32_t k = last.keyRank;
        const auto d = (ShedHandType)last.handType;
        if (twoSeat)
        {
            if (d == ShedHandType::ThreeAces)
                return Make(Digits());
            if (h.size() >= (size_t)kAceRank && DigitValue(h[kAceRank - 1]) == kThreeAcesCount)
                return Make(Place(kAceRank, h, Digits(1, DigitChar(kThreeAcesCount))));
        }
        const Digits bombPattern(1, DigitChar(4));
        const int32_t bomb = RankWithCount(h, 4, false, 0);
        // Every path in this block returns. The lowest bomb answers anything but a bomb; against a
        // bomb it takes the lowest one over its key rank. Without a bomb, a last bomb falls to the
        // default below and gets no answer.
        if (bomb > 0)
        {
            if (d != ShedHandType::Bomb)
                return Make(Place(bomb, h, bombPattern));
            const int32_t higher = RankWithCount(h, 4, false, k);
            return Make(higher > 0 ? Place(higher, h, bombPattern) : Digits());
        }
        switch (d)
        {
            case ShedHandType::Single:
            // The last run starts at k - c + 1, and a higher one must start above that. A straight
            // of 5 with key 9 covers 5 to 9, so the search begins at 6. For a single this is just
            // k.
            case ShedHandType::Straight: return Make(Run(h, 1, c, k - c + 1));
            case ShedHandType::Pair:
            case ShedHandType::PairRun: return Make(Run(h, 2, c / 2, k - c / 2 + 1));
            case ShedHandType::TripleWithTwo:
            case ShedHandType::TripleRun:
            {
                // Ten cards are two triples with four attachments; with key 8 they cover 7 and 8,
                // so the answer must start above 7.
                const int32_t triples = c / kTripleRunPart;
                const Digits run = Run(h, 3, triples, k - triples + 1);
                // Run gives an empty text when it finds nothing and all zeros when triples is 0,
                // so both are turned away here, as is a hand with fewer cards than the last play.
                if (run.size() != (size_t)kHistogramLength || run == Zeros(kHistogramLength) || CountOf(h) < c)
                    return Make(Digits());
                // If Attachments finds too few cards its text is empty, and Combine then returns
                // the triples alone.
                return Make(Combine(run, Attachments(h, run, kHintMaxPerRank, 2 * triples), false));
            }
            default: return Make(Digits());
        }
    }

    // With a last play on the table only mine and last are compared, so mine must already describe
    // the selection. A cardCount of 0 in last means a free lead, and then selection and hand
    // decide.
    bool ShedCardLogic::IsPlayAllowed(StringRef selection, const ShedLastPlay& mine, const ShedLastPlay& last, StringRef hand, bool twoSeat)
    {
        const auto bomb = (int32_t)ShedHandType::Bomb;
        if (last.cardCount != 0)
        {
            if (twoSeat && last.handType == (int32_t)ShedHandType::ThreeAces)
                return false;
            if (twoSeat && mine.handType == (int32_t)ShedHandType::ThreeAces)
                return true;
            if (mine.handType == bomb && last.handType != bomb)
                return true;
            // Bombs are compared by key rank alone; their card counts may differ, as four- and
            // seven-card bombs both exist.
            if (last.handType == bomb)
                return mine.handType == bomb && last.keyRank < mine.keyRank;
            return mine.handType == last.handType && mine.cardCount == last.cardCount && last.keyRank < mine.keyRank;
        }
        if (ClassifyHand(selection, twoSeat) != ShedHandType::None)
            return true;
        // A lead that fits no type may still be triples with too few attachments, provided it
        // empties the hand. Two neighbouring triples and one more card make 7, within the limit of
        // 10, and pass only if the hand holds no more than 7.
        const int32_t triples = LongestRunOf(selection, 3);
        if (triples <= 0)
            return false;
        const int32_t cards = CardCount(selection);
        return cards <= kTripleRunPart * triples && cards >= CardCount(hand);
    }
}
