/*
 * Evaluates five-card hands, lays out their cards and converts areas, digit counts and byte texts.
 * The card bytes come from State(), five to a hand: GetHandText joins them into a text that
 * EvaluateHand splits again, while ArrangeHand reads them through GetCard and stores its layout in
 * handCardValues. EvaluateHand tests just the first three cards of a text, so card order decides
 * its result. Hands, cards, seats and areas count from 1.
 */
#include "Game/Games/CardGame3/CardGame3Rules.h"

#include <iterator>

#include "Game/Common/GameText.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::cardgame3
{
    using System::String;

    namespace
    {
        // Code by the last two cards' point sum mod 10.
        constexpr int32_t kCodeBySum[10] = { 4, 13, 12, 11, 10, 9, 8, 7, 6, 5 };
        constexpr int32_t kCardsPerHand = 5;
        // The candidate triples of cards 1..4 (0-based) and the order each lays out.
        constexpr int32_t kTripleOrders[4][4] = { { 0, 1, 2, 3 }, { 0, 1, 3, 2 }, { 0, 2, 3, 1 }, { 1, 2, 3, 0 } };
        // ToViewArea by my seat 1..4 and area 1..4.
        constexpr int32_t kViewAreas[4][4] = { { 1, 2, 3, 4 }, { 4, 1, 2, 3 }, { 3, 4, 1, 2 }, { 2, 3, 4, 1 } };

        // The five cards' points of a hand text; false when it does not hold five numbers.
        bool HandPoints(StringRef text, int32_t (&points)[kCardsPerHand])
        {
            if (text.Get() == nullptr)
                return false;
            Ref<Array<StringRef>> parts = text->Split(texts::kHandSeparator);
            if (parts->get_Length() < kCardsPerHand)
                return false;
            for (int32_t i = 0; i < kCardsPerHand; ++i)
            {
                int32_t value = 0;
                if (!System::TryParse<int32_t>(parts->at(i), value))
                    return false;
                points[i] = CardGame3Rules::CardPoints(value);
            }
            return true;
        }

        bool IsHandIndex(int32_t hand) { return hand >= 1 && hand <= kHandCount; }
    }

    int32_t CardGame3Rules::CardPoints(int32_t value)
    {
        // Remainders 1 to 9 count as themselves, while 0 and those from 10 up count kTenPoints.
        // The remainder keeps the sign of the value, so a negative card can leave a negative one,
        // which gives 0 points.
        const int32_t r = value % kRanks;
        if (r < 0)
            return 0;
        return r >= 1 && r <= 9 ? r : kTenPoints;
    }

    int32_t CardGame3Rules::EvaluateHand(StringRef text)
    {
        int32_t points[kCardsPerHand];
        if (!HandPoints(text, points) || (points[0] + points[1] + points[2]) % 10 != 0)
            return kNoBull;
        // Points 2, 3, 5, 4, 3 pass the test with 10, and the last two make 7, so the code is
        // kCodeBySum[7] = 7. A last pair making 10 gives index 0 and code 4.
        return kCodeBySum[(points[3] + points[4]) % 10];
    }

    StringRef CardGame3Rules::GetHandText(int32_t hand, bool shown)
    {
        if (!IsHandIndex(hand))
            return String::Empty();
        Bytes cards = shown ? State().cardsShown : State().cardsValued;
        Ref<Array<StringRef>> parts = Array<StringRef>::New(kCardsPerHand);
        for (int32_t k = 0; k < kCardsPerHand; ++k)
            parts->at(k) = System::ToString((int32_t)cards->at((hand - 1) * kCardsPerHand + k));
        return String::Join(Text(texts::kHandSeparatorText), parts);
    }

    // A hand above 0 replaces the text passed in with that hand's valued cards; otherwise the
    // caller's text is evaluated.
    int32_t CardGame3Rules::GetHandBull(StringRef text, int32_t hand)
    {
        if (hand > 0)
            text = GetHandText(hand, false);
        if (text.Get() == nullptr || text->get_Length() == 0)
            return 0;
        const int32_t code = EvaluateHand(text);
        // The subtraction reverses the scale: a smaller code gives a larger result, and kNoBull
        // itself ends at 0.
        return code >= kFirstValuedCode ? kNoBull - code : 0;
    }

    int32_t CardGame3Rules::GetCard(int32_t hand, int32_t card, bool shown)
    {
        if (!IsHandIndex(hand) || card < 1 || card > kCardsPerHand)
            return 0;
        Bytes cards = shown ? State().cardsShown : State().cardsValued;
        // The same position as (hand - 1) * 5 + (card - 1): hand 2, card 3 is 10 - 6 + 3 = 7.
        return cards->at(kCardsPerHand * hand - 6 + card);
    }

    void CardGame3Rules::ArrangeHand(int32_t hand)
    {
        if (!IsHandIndex(hand))
            return;
        int32_t points[kCardsPerHand] = {};
        for (int32_t k = 0; k < kCardsPerHand; ++k)
            points[k] = CardPoints(GetCard(hand, k + 1, true));
        const int32_t last = (int32_t)std::size(kTripleOrders) - 1;
        int32_t chosen = last;
        // The last order is the untested fallback, so a hand without a matching triple still fills
        // its row. Points 4, 7, 3, 9 fail with 14, then 4 + 7 + 9 = 20 picks the second order,
        // which lays out cards 1, 2, 4, 3 and then 5.
        for (int32_t t = 0; t < last; ++t)
        {
            const int32_t(&order)[4] = kTripleOrders[t];
            if ((points[order[0]] + points[order[1]] + points[order[2]]) % 10 == 0)
            {
                chosen = t;
                break;
            }
        }
        Ints row = handCardValues->at(hand - 1);
        for (int32_t k = 0; k < 4; ++k)
            row->at(k) = GetCard(hand, kTripleOrders[chosen][k] + 1, true);
        row->at(4) = GetCard(hand, kCardsPerHand, true);
    }

    int32_t CardGame3Rules::ToViewArea(int32_t area)
    {
        const int32_t mine = MyIndex();
        const int32_t rows = (int32_t)std::size(kViewAreas);
        if (mine < 1 || mine > rows || area < 1 || area > kAreaCount)
            return 0;
        // My own area lands on 1 from any seat: for seat 2, area 2 becomes 1 and area 1 becomes 4.
        return kViewAreas[mine - 1][area - 1];
    }

    int32_t CardGame3Rules::FromViewArea(int32_t position)
    {
        // For a position from 1 to 4 at most one area matches, since a row of kViewAreas holds no
        // number twice.
        for (int32_t area = 1; area <= kAreaCount; ++area)
            if (ToViewArea(area) == position)
                return area;
        return 0;
    }

    int32_t CardGame3Rules::CountDigits(int32_t n)
    {
        int32_t digits = 0;
        for (; n > 0; n /= 10)
            ++digits;
        return digits;
    }

    int32_t CardGame3Rules::DigitsMinusTwo(int32_t n) { return n >= 3 && n <= 8 ? n - 2 : 0; }

    float CardGame3Rules::ScaleForDisplay(int32_t n)
    {
        // 3 digits: / 100 ... 8 digits: / 10^7.
        const int32_t digits = CountDigits(n);
        if (digits < 3 || digits > 8)
            return 0.0f;
        double divisor = 1.0;
        for (int32_t i = 1; i < digits; ++i)
            divisor *= 10.0;
        // 12345 has five digits, so it is divided by 10^4 and gives 1.2345.
        return (float)(n / divisor);
    }

    StringRef CardGame3Rules::DecodeText(Bytes bytes)
    {
        if (bytes.Get() == nullptr || bytes->get_Length() == 0)
            return String::Empty();
        int32_t length = 0;
        while (length < bytes->get_Length() && bytes->at(length) != 0)
            ++length;
        if (length == 0)
            return String::Empty();
        // A double-byte character cut at the end drops its lead byte.
        int32_t whole = 0;
        for (int32_t i = 0; i < length;)
        {
            // A byte from 0x81 to 0xFE starts a two-byte character. With 0x41 0x81 the second
            // character would need a third byte, so the loop stops with whole at 1.
            const int32_t size = bytes->at(i) >= 0x81 && bytes->at(i) <= 0xFE ? 2 : 1;
            if (i + size > length)
                break;
            i += size;
            whole = i;
        }
        return BaseFun::GetTextEncoding()->GetString(bytes, 0, whole);
    }

    StringRef CardGame3Rules::EncodeTextBytes(StringRef text)
    {
        if (text.Get() == nullptr)
            return String::Empty();
        return DecodeText(System::Text::Encoding::get_Default()->GetBytes(text));
    }
}
