#pragma once
// [SECTION] The room rules of three card games (game types 22, 24 and 25), read from the
// room's option text on top of the base description (Game/Session/Room/RoomRules.h), which
// parses the common values first and whose two common lines open every rule list.
//   - The option text comes from the server. Every position is read through the string's
//     checked access: a text shorter than kTextLength raises IndexOutOfRangeException and
//     nothing is read past its end. A value at a position is its character's code less that
//     of '0', so a character that is no digit gives its raw difference (and no text).
//   - A flag is whether its position holds the digit one.
// The texts are those of <Class>Texts.h.

#include "Game/Session/Room/RoomRules.h"

namespace game
{
    // Game type 22.
    class RoomRuleRecord final : public RoomRulesDescription
    {
        QUORAX_CLASS(RoomRuleRecord, "", "RoomRuleRecord", RoomRulesDescription)

    public:
        static constexpr int32_t kTextLength = 54;
        static constexpr int32_t kPositionA = 52;
        static constexpr int32_t kPositionB = 53;
        static constexpr int32_t kFirstFlag = 4;  // flags 1 to 3

        RoomRuleRecord() {}
        RoomRuleRecord(Ref<RoomInfo> data, int32_t typeCode) { Construct(data, typeCode); }
        void Parse(Ref<RoomInfo> data) override;
        void Build() override;

        int32_t ValueA;
        int32_t ValueB;
        bool Flag1;
        bool Flag2;
        bool Flag3;
    };

    // Game type 24. Position 2 is read twice: as value A and as flag 9.
    class FlagRoomRuleRecord final : public RoomRulesDescription
    {
        QUORAX_CLASS(FlagRoomRuleRecord, "", "FlagRoomRuleRecord", RoomRulesDescription)

    public:
        static constexpr int32_t kTextLength = 10;
        static constexpr int32_t kPositionA = 2;
        static constexpr int32_t kPositionB = 3;
        static constexpr int32_t kFirstFlag = 4;      // flags 1 to 6
        static constexpr int32_t kPositionFlag7 = 0;  // flags 7, 8 and 9 at positions 0, 1, 2
        static constexpr int32_t kFlagCount = 9;

        FlagRoomRuleRecord() {}
        FlagRoomRuleRecord(Ref<RoomInfo> data, int32_t typeCode) { Construct(data, typeCode); }
        void Parse(Ref<RoomInfo> data) override;
        void Build() override;
        bool GetFlag(int32_t number);  // 1 to 9

        int32_t ValueA;
        int32_t ValueB;
        bool Flag1;
        bool Flag2;
        bool Flag3;
        bool Flag4;
        bool Flag5;
        bool Flag6;
        bool Flag7;
        bool Flag8;
        bool Flag9;
    };

    // Game type 25. C and flag 4 are read but shown by no text.
    class ModeRoomRuleRecord final : public RoomRulesDescription
    {
        QUORAX_CLASS(ModeRoomRuleRecord, "", "ModeRoomRuleRecord", RoomRulesDescription)

    public:
        static constexpr int32_t kTextLength = 59;
        static constexpr int32_t kPositionC = 58;
        static constexpr int32_t kPositionD = 52;
        static constexpr int32_t kPositionMode = 53;
        static constexpr int32_t kFirstFlag = 4;  // flags 1 to 4

        ModeRoomRuleRecord() {}
        ModeRoomRuleRecord(Ref<RoomInfo> data, int32_t typeCode) { Construct(data, typeCode); }
        void Parse(Ref<RoomInfo> data) override;
        void Build() override;

        int32_t ValueC;
        int32_t ValueD;
        int32_t Mode;
        bool Flag1;
        bool Flag2;
        bool Flag3;
        bool Flag4;
    };
}
