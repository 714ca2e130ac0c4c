#pragma once
// [SECTION] Small static helpers of the message assembly, each with its data filled once by
// its type initialiser:
//   LevelTable      experience -> level 0..100 from 100 ascending thresholds, and the
//                   level-dependent rate (0.95, or 0.98 above level 14) applied to an amount
//   UserIdEncoder   a user id's six low decimal digits packed four bits each, with a random
//                   tag in the top byte (the tag rule is WireConstants.h's, the server's)
// CodeNotice (a record, PackClasses.h) shows its code's text; its texts live here too.

#include "Game/GameImages.h"

namespace System
{
    class Random;
}

namespace game
{
    class LevelTable final : public System::Object
    {
        QUORAX_CLASS(LevelTable, "", "LevelTable", System::Object)
        QUORAX_CCTOR(LevelTable)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<Array<int32_t>> get_Thresholds();
        static int32_t GetLevel(int32_t experience);
        // amount x rate, exact and truncated toward zero; never overflows (|result| <= |amount|).
        static int32_t ApplyLevelRate(int32_t amount, int32_t experience);

    private:
        static inline Ref<Array<int32_t>> s_Thresholds;
    };

    class UserIdEncoder final : public System::Object
    {
        QUORAX_CLASS(UserIdEncoder, "", "UserIdEncoder", System::Object)
        QUORAX_CCTOR(UserIdEncoder)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static int32_t Encode(int32_t userId);
        // The shared generator (tests put a seeded one in); null restores a clock-seeded one.
        static void SetRandom(Ref<System::Random> random);

    private:
        static inline Ref<System::Random> s_Random;
    };
}
