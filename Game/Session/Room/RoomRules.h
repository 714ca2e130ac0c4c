#pragma once
// [SECTION] The room-rules descriptions: a room record's option text read position by
// position into typed fields (Parse) and turned into display lines (Build). Construction
// runs Parse, then Build; a missing Rules, Settings or OptionText raises NullReferenceException
// and a position past the text's end IndexOutOfRangeException, so no description is made.
//   - c[n] is OptionText's character n; a flag "c[n] = '1'" stores true or false.
//   - Variant E catches what its reading raises, logs it and keeps the fields read so far.
//   - The rule sets of game types 1 and 3 are the tile table's (Game/Games/Mahjong136/Ui),
//     that of 9 is Game/Session/Room/RoomRuleSet9.h; those of 22, 24 and 25 are the shared
//     rule records (Game/Session/Room/RoomRuleRecords.h).
// The fixed texts are SessionTexts.h's.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class RoomInfo;
    class RoomRule;

    class RoomRulesDescription : public System::Object
    {
        QUORAX_CLASS(RoomRulesDescription, "", "RoomRulesDescription", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using LineList = System::Collections::Generic::List<StringRef>;

        // The lines joined, each followed by the separator.
        virtual StringRef GetText();
        virtual void Parse(Ref<RoomInfo> data);
        virtual void Build() = 0;
        virtual bool IsPastCutOff() { return false; }
        // Lines.Count + 3 entries: rounds and multiplier, the variant name, the room number (or
        // the owner while the room's state is 5), then the lines.
        Ref<Array<StringRef>> GetSummaryLines();
        Ref<LineList> get_Lines() { return Lines; }

        int32_t GameType;
        int32_t SubMode;
        StringRef RoomNumber;
        bool DateTestOff;
        int32_t LimitValue;
        int32_t OwnerId;
        int32_t StateOwnerId;
        int32_t UsedValue;
        int32_t ExtraValue;
        Ref<RoomRule> Rules;
        int32_t FinishedRounds;
        int32_t CurrentRound;
        int32_t TotalRounds;
        float Multiplier;
        System::DateTime TimeValue;
        Ref<LineList> Lines;

    protected:
        // Lines and GameType; the variant's constructor then runs Construct.
        void Construct(Ref<RoomInfo> data, int32_t typeCode);
        // L1 (rounds) and L2 (multiplier); G has a rounds text of its own.
        void AddCommonLines(bool variantG = false);
        void AddLine(StringRef line);
        char16_t At(int32_t index);  // checked: IndexOutOfRangeException past the end
        bool Is(int32_t index, char16_t c) { return At(index) == c; }
        // Is, but false past the text's end (the rule sets that accept a shorter text).
        bool IsWithin(int32_t index, char16_t c);
        int32_t Digit(int32_t index);  // the character parsed as a decimal int32
        // The character's code less that of '0': a digit's value, anything else its raw difference.
        int32_t DigitCode(int32_t index) { return (int32_t)At(index) - (int32_t)u'0'; }
    };

#define MORVA_ROOM_RULES_CLASS(Name)                                              \
    QUORAX_CLASS(Name, "", #Name, RoomRulesDescription)                          \
                                                                                  \
public:                                                                           \
    Name() {}                                                                     \
    Name(Ref<RoomInfo> data, int32_t typeCode) { Construct(data, typeCode); }     \
    void Build() override;

    class RoomRulesA final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRulesA)
        void Parse(Ref<RoomInfo> data) override;
        // At or after the lobby's cut-off date, unless DateTestOff.
        bool IsPastCutOff() override;

        int32_t OptionA1;
        int32_t OptionA3;
        int32_t OptionA4;
        int32_t OptionA2;
        bool OptionA6;
        bool OptionA5;
    };

    class RoomRulesB final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRulesB)
        void Parse(Ref<RoomInfo> data) override;

        int32_t OptionB25;
        bool OptionB26;
    };

    class RoomRulesC final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRulesC)
        void Parse(Ref<RoomInfo> data) override;

        int32_t OptionC26;
        int32_t OptionC25;
        int32_t CountC14;
    };

    class RoomRulesD final : public RoomRulesDescription
    {
        QUORAX_CLASS(RoomRulesD, "", "RoomRulesD", RoomRulesDescription)

    public:
        RoomRulesD() {}
        // The value table is filled before the base construction reads the text.
        RoomRulesD(Ref<RoomInfo> data, int32_t typeCode);
        void Parse(Ref<RoomInfo> data) override;
        void Build() override;

        Ref<Array<int32_t>> ValueTable;
        int32_t OptionD34;
        int32_t OptionD26;
        int32_t ValueD31;
        int32_t OptionD32;
    };

    class RoomRulesE final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRulesE)
        void Parse(Ref<RoomInfo> data) override;
        StringRef GetText() override;

        bool OptionE25;
        bool OptionE16;
        int32_t OptionE32;
        bool OptionE3;
        bool OptionE0;
        bool OptionE26;
        bool OptionE27;
        bool OptionE28;
        int32_t ChoiceE29;
        bool OptionE35;
        int32_t ValueE31;
        int32_t OptionE33;
        bool OptionE10;

    private:
        void ReadOptions();
    };

    class RoomRulesF final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRulesF)
        void Parse(Ref<RoomInfo> data) override;

        int32_t OptionF25;
        int32_t ChoiceF4;
        int32_t ChoiceF3;
        int32_t OptionF26;
    };

    class RoomRulesG final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRulesG)
        void Parse(Ref<RoomInfo> data) override;

        int32_t CountG25;
    };

}
// MORVA_ROOM_RULES_CLASS stays defined for the games' own rule sets (RoomRuleSet1, 3, 9).
