/*
 * Turns experience into a level and a level-dependent amount, packs user ids into tagged integers,
 * and supplies the text of a notice code. Each of the three types fills its static data in its
 * StaticConstructor, and the methods that read that data call TypeInit first, directly or through
 * another method. ApplyLevelRate builds on GetLevel, and ToString on get_Texts.
 */
#include "Game/Session/Pack/LevelTable.h"

#include "Game/Session/Pack/PackDataTables.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Wire/WireConstants.h"
#include "Platform/ClassLibrary/Random.h"

namespace game
{
    // [SECTION] LevelTable
    void LevelTable::StaticConstructor()
    {
        s_Thresholds = Array<int32_t>::New(packdata::kLevelCount);
        for (int32_t i = 0; i < packdata::kLevelCount; ++i)
            s_Thresholds->at(i) = packdata::LevelThresholds()[i];
    }

    Ref<Array<int32_t>> LevelTable::get_Thresholds()
    {
        TypeInit<LevelTable>();
        return s_Thresholds;
    }

    // The level is the number of thresholds reached. Below the first it is 0, exactly on the first
    // it is 1, exactly on the second it is 2. The loop ends at level 99, so reaching the last
    // threshold gives the 100 at the end, a literal that has to agree with kLevelCount.
    int32_t LevelTable::GetLevel(int32_t experience)
    {
        TypeInit<LevelTable>();
        const int32_t count = s_Thresholds->get_Length();
        if (experience < s_Thresholds->at(0))
            return 0;
        for (int32_t i = 0; i + 1 < count; ++i)
            if (s_Thresholds->at(i) <= experience && experience < s_Thresholds->at(i + 1))
                return i + 1;
        return 100;
    }

    // 0.95 and 0.98 are 95/100 and 98/100: the 64-bit product is exact and C++ division
    // truncates toward zero, as the decimal result does.
    int32_t LevelTable::ApplyLevelRate(int32_t amount, int32_t experience)
    {
        // Level 14 still takes 95. An amount of 101 gives 9595 / 100 = 95 there and 9898 / 100 =
        // 98 from level 15; -101 at level 14 gives -95.
        const int64_t percent = GetLevel(experience) > 14 ? 98 : 95;
        return (int32_t)((int64_t)amount * percent / 100);
    }

    // [SECTION] UserIdEncoder
    void UserIdEncoder::StaticConstructor() { s_Random = New<System::Random>(); }

    void UserIdEncoder::SetRandom(Ref<System::Random> random)
    {
        // Initialises the type before the assignment; otherwise a later first use would run
        // StaticConstructor and replace the generator set here.
        TypeInit<UserIdEncoder>();
        s_Random = random.Get() != nullptr ? random : New<System::Random>();
    }

    // The tag is drawn anew on each call, so the same id can encode to different values and
    // results must not be compared as ids.
    int32_t UserIdEncoder::Encode(int32_t userId)
    {
        TypeInit<UserIdEncoder>();
        // Digits of the magnitude: a negative id keeps its digits, not its sign.
        uint32_t rest = userId < 0 ? 0u - (uint32_t)userId : (uint32_t)userId;
        // The lowest digit goes into the lowest four bits: 1234567 packs to 0x234567 and 42 to
        // 0x000042. Digits above the sixth are lost, so 1234567 and 234567 pack alike.
        uint32_t packed = 0;
        for (int32_t i = 0; i < 6; ++i)
        {
            packed |= (rest % 10) << (4 * i);
            rest /= 10;
        }
        const int32_t tag = s_Random->Next(wire::kUserIdTagCount);
        // The mask is cut to 24 bits to leave the top byte free for the tag. Applying the same
        // mask again restores the packed digits.
        packed ^= wire::UserIdTagMask(tag) & 0xFFFFFFu;
        return (int32_t)(((uint32_t)tag << 24) | packed);
    }

    // [SECTION] CodeNotice
    void CodeNotice::StaticConstructor()
    {
        s_Texts = Array<Ref<System::String>>::New(packdata::kCodeTextCount);
        for (int32_t i = 0; i < packdata::kCodeTextCount; ++i)
        {
            s_Texts->at(i) = packdata::NewText(packdata::CodeText(i));
        }
    }

    Ref<Array<Ref<System::String>>> CodeNotice::get_Texts()
    {
        TypeInit<CodeNotice>();
        return s_Texts;
    }

    // Codes 1 to 69 give their own shared text. Zero, negative codes and codes from 70 up get the
    // fixed text, made as a new string on each call.
    Ref<System::String> CodeNotice::ToString()
    {
        Ref<Array<Ref<System::String>>> texts = get_Texts();
        if (Code > 0 && Code < texts->get_Length())
            return texts->at(Code);
        return packdata::NewText(packdata::CodeFixedText());
    }
}

QUORAX_REGISTER(game::LevelTable, game::kPackImage)
{
    QUORAX_FIELD(s_Thresholds, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Thresholds);
    QUORAX_METHOD(GetLevel);
    QUORAX_METHOD(ApplyLevelRate);
}

QUORAX_REGISTER(game::UserIdEncoder, game::kPackImage)
{
    QUORAX_FIELD(s_Random, QUORAX_PRIVATE);
    QUORAX_METHOD(Encode);
}
