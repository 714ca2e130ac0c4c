#pragma once
// [SECTION] The option-text positions each room options window owns: the positions its
// ShowRoom reads and its FillRules writes; every other position of a room's option text is
// left as it was. The table-side rules readers and the loopback server's room logic read
// the same tables.
//   Windows C and E read positions that no table-side reader reads (the four-way choice at
//   50, the on/off options at 54 to 56 and 54 to 57, where the readers take 4 to 6 and 4
//   to 7) and write none: which positions their games' rules carry is still open, so the
//   tables hold what the windows read, not what the readers read.

#include <cstdint>

namespace game::room_option_positions
{
    struct Positions
    {
        const int32_t* read;
        int32_t readCount;
        const int32_t* written;
        int32_t writtenCount;
    };

    inline constexpr int32_t kA[] = { 0, 1, 2, 3, 4 };
    inline constexpr int32_t kAReads[] = { 1, 2, 3, 4 };
    inline constexpr int32_t kB[] = { 0, 1, 2 };
    inline constexpr int32_t kC[] = { 50, 52, 53, 54, 55, 56 };
    inline constexpr int32_t kD[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    inline constexpr int32_t kDReads[] = { 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    inline constexpr int32_t kE[] = { 50, 52, 53, 54, 55, 56, 57, 58 };
    inline constexpr int32_t kF[] = { 1, 2, 3, 4, 5, 6 };
    inline constexpr int32_t kG[] = { 25, 26, 31, 32, 33, 34, 35 };
    inline constexpr int32_t kGReads[] = { 31, 32, 34 };
    inline constexpr int32_t kH[] = { 25, 26 };
    inline constexpr int32_t kI[] = { 14, 16, 25, 26 };
    inline constexpr int32_t kIReads[] = { 14, 25, 26 };
    inline constexpr int32_t kJ[] = { 0, 1, 3, 8, 9, 10, 11, 16, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35 };
    inline constexpr int32_t kJReads[] = { 0, 3, 10, 16, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35 };
    inline constexpr int32_t kK[] = { 3, 4, 14, 25, 26 };
    inline constexpr int32_t kL[] = { 25 };

    template<int32_t R, int32_t W>
    constexpr Positions Make(const int32_t (&read)[R], const int32_t (&written)[W])
    {
        return Positions{ read, R, written, W };
    }

    inline constexpr Positions kWindowA = Make(kAReads, kA);
    inline constexpr Positions kWindowB = Make(kB, kB);
    inline constexpr Positions kWindowC = Positions{ kC, 6, nullptr, 0 };
    inline constexpr Positions kWindowD = Make(kDReads, kD);
    inline constexpr Positions kWindowE = Positions{ kE, 8, nullptr, 0 };
    inline constexpr Positions kWindowF = Make(kF, kF);
    inline constexpr Positions kWindowG = Make(kGReads, kG);
    inline constexpr Positions kWindowH = Make(kH, kH);
    inline constexpr Positions kWindowI = Make(kIReads, kI);
    inline constexpr Positions kWindowJ = Make(kJReads, kJ);
    inline constexpr Positions kWindowK = Make(kK, kK);
    inline constexpr Positions kWindowL = Make(kL, kL);

    // The shortest option text a window can read and write.
    constexpr int32_t MinLength(const Positions& p)
    {
        int32_t top = -1;
        for (int32_t i = 0; i < p.readCount; ++i)
            top = p.read[i] > top ? p.read[i] : top;
        for (int32_t i = 0; i < p.writtenCount; ++i)
            top = p.written[i] > top ? p.written[i] : top;
        return top + 1;
    }
}
