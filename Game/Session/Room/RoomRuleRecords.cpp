/*
 * Turns the option text of a room into typed values and flags, then into the lines of its rule
 * list, for three related rule classes. In each class Parse runs the base parse and stores what it
 * reads in fields; Build reads only those fields, so it must come after Parse. Build opens with
 * the common lines, adds a text for each value its table covers, and ends with lines for the flags
 * that are on. The registrations at the end expose the fields by name.
 */
#include "Game/Session/Room/RoomRuleRecords.h"

#include "Game/Common/FlagRoomRuleRecordTexts.h"
#include "Game/Common/GameText.h"
#include "Game/Common/ModeRoomRuleRecordTexts.h"
#include "Game/Common/RoomRuleRecordTexts.h"
#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    namespace
    {
        // The entry of a text table at index, or null outside it.
        template<size_t N>
        Ref<System::String> RuleRecordText(const char* const (&table)[N], int32_t index)
        {
            // The length comes from the array itself, so a table can grow without a change here.
            // With three entries, index 2 gives the last text and 3 or -1 gives null, which the
            // callers take as no line.
            return index >= 0 && (size_t)index < N ? Text(table[index]) : Ref<System::String>();
        }
    }

    // [SECTION] RoomRuleRecord
    void RoomRuleRecord::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        // The two highest positions are read first, so a text that is too short raises before a
        // flag is stored: with 53 characters ValueA is set and ValueB raises.
        ValueA = DigitCode(kPositionA);
        ValueB = DigitCode(kPositionB);
        Flag1 = Is(kFirstFlag, u'1');
        Flag2 = Is(kFirstFlag + 1, u'1');
        Flag3 = Is(kFirstFlag + 2, u'1');
    }

    void RoomRuleRecord::Build()
    {
        namespace texts = room_rule_record_texts;
        AddCommonLines();
        if (Ref<System::String> a = RuleRecordText(texts::kValueA, ValueA); a.Get() != nullptr)
            AddLine(a);
        if (Ref<System::String> b = RuleRecordText(texts::kValueB, ValueB); b.Get() != nullptr)
            AddLine(b);
        // Any value but 0 selects the first table, even one that has no text of its own in
        // kValueA.
        const char* const* flagTexts = ValueA != 0 ? texts::kFlagsWithA : texts::kFlagsWithoutA;
        const bool flags[] = { Flag1, Flag2, Flag3 };
        for (int32_t i = 0; i < 3; ++i)
            if (flags[i])
                AddLine(Text(flagTexts[i]));
    }

    // [SECTION] FlagRoomRuleRecord
    void FlagRoomRuleRecord::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        ValueA = DigitCode(kPositionA);
        ValueB = DigitCode(kPositionB);
        // The order of this array ties each field to its position: Flag1 is position 4 and Flag6
        // is position 9, the last one of a 10 character text.
        bool* const firstSix[] = { &Flag1, &Flag2, &Flag3, &Flag4, &Flag5, &Flag6 };
        for (int32_t i = 0; i < 6; ++i)
            *firstSix[i] = Is(kFirstFlag + i, u'1');
        Flag7 = Is(kPositionFlag7, u'1');
        Flag8 = Is(kPositionFlag7 + 1, u'1');
        // Shares position 2 with ValueA, so a '1' there gives ValueA 1 and this flag on, and any
        // other character leaves it off.
        Flag9 = Is(kPositionFlag7 + 2, u'1');
    }

    // Numbers start at 1, so number 9 reads entry 8; 0, 10 and other numbers outside the range
    // give false. The array is built from the fields on each call, so later changes to them show.
    bool FlagRoomRuleRecord::GetFlag(int32_t number)
    {
        const bool flags[kFlagCount] = { Flag1, Flag2, Flag3, Flag4, Flag5, Flag6, Flag7, Flag8, Flag9 };
        return number >= 1 && number <= kFlagCount && flags[number - 1];
    }

    void FlagRoomRuleRecord::Build()
    {
        namespace texts = flag_room_rule_record_texts;
        AddCommonLines();
        if (Ref<System::String> a = RuleRecordText(texts::kValueA, ValueA); a.Get() != nullptr)
            AddLine(a);
        if (Ref<System::String> b = RuleRecordText(texts::kValueB, ValueB); b.Get() != nullptr)
            AddLine(b);
        for (int32_t n = 1; n <= kFlagCount; ++n)
            if (GetFlag(n))
                AddLine(Text(texts::kFlags[n - 1]));
    }

    // [SECTION] ModeRoomRuleRecord
    void ModeRoomRuleRecord::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        // Position 58 is the last one needed, so reading it first makes a short text raise before
        // any field of this class changes.
        ValueC = DigitCode(kPositionC);
        ValueD = DigitCode(kPositionD);
        Mode = DigitCode(kPositionMode);
        Flag1 = Is(kFirstFlag, u'1');
        Flag2 = Is(kFirstFlag + 1, u'1');
        Flag3 = Is(kFirstFlag + 2, u'1');
        Flag4 = Is(kFirstFlag + 3, u'1');
    }

    void ModeRoomRuleRecord::Build()
    {
        namespace texts = mode_room_rule_record_texts;
        AddCommonLines();
        if (Ref<System::String> d = RuleRecordText(texts::kValueD, ValueD); d.Get() != nullptr)
            AddLine(d);
        if (Ref<System::String> mode = RuleRecordText(texts::kModes, Mode); mode.Get() != nullptr)
            AddLine(mode);
        // The flag lines belong to a D of 0 only. With '1' at position 52 the list ends here, even
        // if flags 1 to 3 are on.
        if (ValueD != 0)
            return;
        const bool flags[] = { Flag1, Flag2, Flag3 };
        for (int32_t i = 0; i < 3; ++i)
            if (flags[i])
                AddLine(Text(texts::kFlags[i]));
    }
}

QUORAX_REGISTER(game::RoomRuleRecord, game::kGameImage)
{
    QUORAX_FIELD(ValueA);
    QUORAX_FIELD(ValueB);
    QUORAX_FIELD(Flag1);
    QUORAX_FIELD(Flag2);
    QUORAX_FIELD(Flag3);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}

QUORAX_REGISTER(game::FlagRoomRuleRecord, game::kGameImage)
{
    QUORAX_FIELD(ValueA);
    QUORAX_FIELD(ValueB);
    QUORAX_FIELD(Flag1);
    QUORAX_FIELD(Flag2);
    QUORAX_FIELD(Flag3);
    QUORAX_FIELD(Flag4);
    QUORAX_FIELD(Flag5);
    QUORAX_FIELD(Flag6);
    QUORAX_FIELD(Flag7);
    QUORAX_FIELD(Flag8);
    QUORAX_FIELD(Flag9);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
    QUORAX_METHOD(GetFlag);
}

QUORAX_REGISTER(game::ModeRoomRuleRecord, game::kGameImage)
{
    QUORAX_FIELD(ValueC);
    QUORAX_FIELD(ValueD);
    QUORAX_FIELD(Mode);
    QUORAX_FIELD(Flag1);
    QUORAX_FIELD(Flag2);
    QUORAX_FIELD(Flag3);
    QUORAX_FIELD(Flag4);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}
