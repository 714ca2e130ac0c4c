#include "Game/Games/CardGame3/CardGame3Rules.h"

namespace game::cardgame3
{
    namespace
    {
        // Chip values, largest first; the count of value i sits at [i + 1].
        constexpr int32_t kChipValueOf[5] = { 1000000, 100000, 10000, 1000, 100 };
    }

    CardGame3Rules::Ints CardGame3Rules::SplitIntoChips(int32_t amount)
    {
        Ints counts = Array<int32_t>::New(kChipValues + 1);
        int32_t rest = amount;
        int32_t used = 0;
        while (rest >= kBetUnit)
        {
            // 3 digits take 100s ... 7 and more take 1000000s.
            const int32_t digits = CountDigits(rest);
            const int32_t slot = digits >= 7 ? 0 : 7 - digits;
            const int32_t chips = rest / kChipValueOf[slot];
            if (counts->at(slot + 1) == 0)
                ++used;
            counts->at(slot + 1) += chips;
            rest -= chips * kChipValueOf[slot];
        }
        counts->at(0) = used;
        return counts;
    }

    int32_t CardGame3Rules::SumFrom(Ints list, int32_t index)
    {
        int32_t sum = 0;
        for (int32_t i = index < 0 ? 0 : index; i < list->get_Length(); ++i)
            sum += list->at(i);
        return sum;
    }

    int32_t CardGame3Rules::NthPositive(Ints list, int32_t n, int32_t start)
    {
        int32_t found = 0, last = 0;
        for (int32_t i = start < 0 ? 0 : start; i < list->get_Length(); ++i)
            if (list->at(i) > 0)
            {
                last = i;
                if (++found == n)
                    return i;
            }
        return last;
    }

    int32_t CardGame3Rules::ChipKindOf(int32_t amount)
    {
        const int32_t digits = CountDigits(amount);
        if (digits < 3 || digits > 8)
            return 0;
        return digits >= 7 ? kChipValues : digits - 2;
    }
}
