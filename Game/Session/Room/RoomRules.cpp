/*
 * Turns a room record into a typed rules description and its display lines, one class per variant.
 * CreateRules picks the class from a game type; its constructor runs Construct, which calls Parse
 * to read settings and option characters into fields, then Build to turn those fields into
 * numbered texts. Each variant's Parse calls the base Parse first, because that stores Rules,
 * through which the character readers reach OptionText. GetText and GetSummaryLines read the
 * finished Lines list and parse nothing again.
 */
#include "Game/Session/Room/RoomRules.h"

#include "Game/Session/Room/RoomRuleSet9.h"
#include "Game/Session/Room/RoomRuleRecords.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Room/LobbyScreen.h"
#include "Game/Session/Room/RoomRuleSets.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using System::String;
    namespace texts = session_texts;

    namespace
    {
        // Text n (1-based) of a variant's table.
        template<size_t N>
        Ref<String> T(const char* const (&table)[N], size_t n)
        {
            // n must lie in 1 to N: text 1 is entry 0, and an n of 0 would wrap to a huge index.
            return Ref<String>(QuoraxStringNew(table[n - 1]));
        }
    }

    // [SECTION] Base
    void RoomRulesDescription::Construct(Ref<RoomInfo> data, int32_t typeCode)
    {
        // The list has to exist before Build, whose AddLine calls append to it. Construct is
        // called from the body of a variant's constructor, so the two virtual calls below reach
        // that variant's own Parse and Build; from a base constructor they would not.
        Lines = New<LineList>();
        GameType = typeCode;
        Parse(data);
        Build();
    }

    // Copies the values the variants share. Setting 0 is the sub mode and setting 1 the
    // multiplier; a text that does not parse falls back to 0 and 1, so "2" gives 2.0 and "x" gives
    // 1.0. The fallback covers only unreadable text, not a missing entry.
    void RoomRulesDescription::Parse(Ref<RoomInfo> data)
    {
        Ref<Array<StringRef>> settings = data->Rules->Settings;
        int32_t subMode = 0;
        SubMode = System::TryParse<int32_t>(settings->at(0), subMode) ? subMode : 0;
        RoomNumber = data->RoomNumber;
        LimitValue = data->Rules->LimitValue;
        OwnerId = data->OwnerId;
        // -1 marks that there is no owner to show; GetSummaryLines tests for a negative value to
        // choose between room number and owner.
        StateOwnerId = data->State == 5 ? data->OwnerId : -1;
        FinishedRounds = data->FinishedRounds;
        CurrentRound = data->CurrentRound;
        TotalRounds = data->Rules->TotalRounds;
        float multiplier = 0;
        Multiplier = System::TryParse<float>(settings->at(1), multiplier) ? multiplier : 1.0f;
        // Is, At and Digit read the option text through this field, so a variant may use them only
        // after this method has returned.
        Rules = data->Rules;
    }

    // The separator also follows the last line, so RoomRulesE can append its own sentence
    // directly. No lines give an empty text.
    Ref<String> RoomRulesDescription::GetText()
    {
        Ref<String> text = String::Empty();
        for (int32_t i = 0; i < Lines->get_Count(); ++i)
            text = String::Concat(text, Lines->get_Item(i), texts::RulesSeparator());
        return text;
    }

    Ref<Array<Ref<String>>> RoomRulesDescription::GetSummaryLines()
    {
        Ref<Array<StringRef>> lines = Array<StringRef>::New(Lines->get_Count() + 3);
        // The eight parts form one heading. With 8 total rounds, 3 finished and a multiplier of 2
        // it reads 8, S1, 3, S2, 8, S3, 2, suffix.
        Ref<Array<Ref<System::Object>>> first = Array<Ref<System::Object>>::New(8);
        first->at(0) = System::ToString(TotalRounds);
        first->at(1) = texts::RulesSummaryS1();
        first->at(2) = System::ToString(FinishedRounds);
        first->at(3) = texts::RulesSummaryS2();
        first->at(4) = System::ToString(TotalRounds);
        first->at(5) = texts::RulesSummaryS3();
        first->at(6) = System::ToString(Multiplier);
        first->at(7) = texts::RulesMultiplierSuffix();
        lines->at(0) = String::Concat(first);
        lines->at(1) = SessionController::GameVariantName(SubMode, -1);
        // A null RoomNumber makes PadRoomNumber take the current room's number instead, so a
        // current room must exist in that case.
        lines->at(2) = StateOwnerId < 0 ? String::Concat(texts::RulesRoomPrefix(), RoomSession::get_Instance()->PadRoomNumber(RoomNumber))
                                        : String::Concat(texts::RulesOwnerPrefix(), System::ToString(StateOwnerId));
        // Entries 0 to 2 are the heading, the variant name and the room or owner, so rule line i
        // lands at i + 3. The array was sized for exactly that.
        for (int32_t i = 0; i < Lines->get_Count(); ++i)
            lines->at(i + 3) = Lines->get_Item(i);
        return lines;
    }

    // Each variant's Build here calls this first, so these two lines open the list and the
    // variant's own texts start at index 2.
    void RoomRulesDescription::AddCommonLines(bool variantG)
    {
        AddLine(String::Concat(System::ToString(Rules->TotalRounds), variantG ? texts::RulesHandsSuffix() : texts::RulesRoundsSuffix()));
        AddLine(String::Concat(System::ToString(Multiplier), texts::RulesMultiplierSuffix()));
    }

    void RoomRulesDescription::AddLine(Ref<String> line) { Lines->Add(line); }

    char16_t RoomRulesDescription::At(int32_t index) { return Rules->OptionText->get_Chars(index); }

    // The range tests come before get_Chars, which raises on a bad index; the order of the
    // conditions is what makes a short text answer false.
    bool RoomRulesDescription::IsWithin(int32_t index, char16_t c)
    {
        const StringRef text = Rules->OptionText;
        return index >= 0 && index < text->get_Length() && text->get_Chars(index) == c;
    }

    // Goes through a one-character string, so '7' gives 7 while a character that is not a digit
    // raises FormatException. DigitCode, by contrast, returns a raw difference for such a
    // character.
    int32_t RoomRulesDescription::Digit(int32_t index) { return System::Parse<int32_t>(System::ToString(At(index))); }

    // [SECTION] Variant A
    void RoomRulesA::Parse(Ref<RoomInfo> data)
    {
        // The base must run first, since it sets the Rules that the reads below depend on.
        // Position 6 is the highest one read, so the text needs at least 7 characters.
        RoomRulesDescription::Parse(data);
        OptionA1 = Is(1, u'1');
        OptionA3 = Is(3, u'1');
        OptionA4 = Is(4, u'1');
        OptionA2 = Is(2, u'1');
        OptionA6 = Is(6, u'1');
        OptionA5 = Is(5, u'1');
    }

    void RoomRulesA::Build()
    {
        AddCommonLines();
        // The order here is the order of the texts in kRulesA, not that of the option positions:
        // position 2 selects text 4 and position 5 text 6. With only positions 1 and 2 set to '1',
        // texts 1 and 4 are added.
        const int32_t flags[] = { OptionA1, OptionA3, OptionA4, OptionA2, OptionA6, OptionA5 };
        for (size_t i = 0; i < 6; ++i)
            if (flags[i] == 1)
                AddLine(T(texts::kRulesA, i + 1));
    }

    bool RoomRulesA::IsPastCutOff()
    {
        // Returning here also keeps the session clock from being asked at all.
        if (DateTestOff)
            return false;
        // Compare gives 0 for equal dates, so the cut-off moment itself already counts as past.
        return System::DateTime::Compare(SessionState::get_Instance()->GetNow(), LobbyScreen::CutOffDate) >= 0;
    }

    // [SECTION] Variant B
    void RoomRulesB::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        // The two flags read in opposite senses: position 25 is on only for '1', while position 26
        // is on for anything except '2'.
        OptionB25 = Is(25, u'1');
        OptionB26 = !Is(26, u'2');
    }

    void RoomRulesB::Build()
    {
        AddCommonLines();
        // Adds three texts whatever the options are. A '1' at position 25 and a '2' at position 26
        // give texts 1, 4 and 5.
        AddLine(T(texts::kRulesB, OptionB25 == 1 ? 1 : 2));
        AddLine(T(texts::kRulesB, OptionB26 ? 3 : 4));
        AddLine(T(texts::kRulesB, 5));
    }

    // [SECTION] Variant C
    void RoomRulesC::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        // Inverted: '1' at position 26 stores 0 and every other character stores 1. Position 25
        // stores 1 only for '0'. Position 14 must be a digit, or Digit raises and construction
        // fails.
        OptionC26 = !Is(26, u'1');
        OptionC25 = Is(25, u'0');
        CountC14 = Digit(14);
    }

    void RoomRulesC::Build()
    {
        AddCommonLines();
        // Lines follow the order 26, 25, 14. With '1', '0' and '2' at those positions the texts
        // are 1, 4 and 7; any count from 2 up shares text 7.
        AddLine(T(texts::kRulesC, OptionC26 != 0 ? 2 : 1));
        AddLine(T(texts::kRulesC, OptionC25 != 0 ? 4 : 3));
        AddLine(T(texts::kRulesC, CountC14 == 0 ? 5 : CountC14 == 1 ? 6 : 7));
    }

    // [SECTION] Variant D
    RoomRulesD::RoomRulesD(Ref<RoomInfo> data, int32_t typeCode)
    {
        // Must be filled before Construct, because Construct runs Parse and Parse indexes this
        // table.
        ValueTable = Array<int32_t>::New(6);
        for (int32_t i = 0; i < 6; ++i)
            ValueTable->at(i) = texts::kRulesDValues[i];
        Construct(data, typeCode);
    }

    void RoomRulesD::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        OptionD34 = Is(34, u'2');
        OptionD26 = Is(26, u'2');
        // '0' means no value and skips the table, so digits 1 to 5 pick the entries with the same
        // index.
        if (Is(31, u'0'))
            ValueD31 = 0;
        else
        {
            // A character that is not a digit counts as 0 here and takes entry 0 of the table,
            // unlike a real '0', which stores the value 0.
            int32_t d = 0;
            if (!System::TryParse<int32_t>(System::ToString(At(31)), d))
                d = 0;
            ValueD31 = ValueTable->at(d);  // a digit of 6 or more: IndexOutOfRangeException
        }
        // On for every character but '1'.
        OptionD32 = !Is(32, u'1');
    }

    void RoomRulesD::Build()
    {
        AddCommonLines();
        AddLine(T(texts::kRulesD, OptionD34 != 0 ? 2 : 1));
        // A value of 0 borrows text 2 of variant B's table; any other value is printed as a number
        // with the cap suffix.
        AddLine(ValueD31 != 0 ? String::Concat(System::ToString(ValueD31), texts::RulesCapSuffix()) : T(texts::kRulesB, 2));
        AddLine(T(texts::kRulesD, OptionD32 != 0 ? 4 : 3));
        // One row of text numbers per sub mode: sub mode 1 adds texts 5, 8 and 9. SubMode is
        // parsed from a setting without a range limit, so it is tested before it indexes the rows;
        // outside 0 to 2 nothing is added.
        const int8_t more[3][3] = { { 5, 6, 7 }, { 5, 8, 9 }, { 10, 11, 9 } };
        if (SubMode >= 0 && SubMode <= 2)
            for (int8_t n : more[SubMode])
                AddLine(T(texts::kRulesD, (size_t)n));
    }

    // [SECTION] Variant E
    void RoomRulesE::Parse(Ref<RoomInfo> data)
    {
        // Stays outside the try block: without Rules there is nothing to describe, so a failure in
        // the base still ends construction.
        RoomRulesDescription::Parse(data);
        try
        {
            ReadOptions();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // After logging, Parse returns normally and Construct goes on to Build, which works
            // with whatever ReadOptions had stored by then.
            Ref<String> sep = texts::RulesLogSeparator();
            Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(6);
            parts->at(0) = texts::RulesReadFailed();
            parts->at(1) = System::ToString(SessionController::PageCode);
            parts->at(2) = sep;
            parts->at(3) = Rules->OptionText;
            parts->at(4) = sep;
            parts->at(5) = w.Exception()->get_Message();
            LevelLog::Info(String::Concat(parts));
        }
    }

    void RoomRulesE::ReadOptions()
    {
        // The order decides what survives a short text, as the first read past the end stops the
        // rest. With 30 characters and a '1' at position 29, everything down to ChoiceE29 is
        // stored and the read of position 35 raises.
        OptionE25 = Is(25, u'1');
        OptionE16 = Is(16, u'2') || Is(16, u'3');
        OptionE32 = Is(32, u'1');
        OptionE3 = Is(3, u'1');
        OptionE0 = Is(0, u'0');
        OptionE26 = Is(26, u'1');
        OptionE27 = Is(27, u'1');
        OptionE28 = Is(28, u'1');
        // Position 29 wins; position 34 is looked at only when 29 is not '1'.
        ChoiceE29 = Is(29, u'1') ? 1 : Is(34, u'1') ? 2 : 0;
        OptionE35 = Is(35, u'1');
        // Stored one lower than the digit, so '0' and '1' give -1 and 0, for which Build adds
        // nothing, while '2' gives 1.
        ValueE31 = Digit(31) - 1;
        OptionE33 = Is(33, u'1');
        // True for digits 3 to 9.
        OptionE10 = (uint32_t)Digit(10) > 2u;
    }

    void RoomRulesE::Build()
    {
        AddCommonLines();
        // Sub mode 2 leaves out this first choice. A trace for sub mode 1 with OptionE3 and
        // OptionE33 on, OptionE32, OptionE16 and OptionE10 off, and '3' at position 31: texts 1,
        // 3, 5, 6, 7, 19, 21.
        if (SubMode != 2)
        {
            AddLine(T(texts::kRulesE, OptionE32 != 0 ? 2 : 1));
            if (SubMode == 1 && OptionE3)
                AddLine(T(texts::kRulesE, 3));
        }
        AddLine(T(texts::kRulesE, OptionE16 ? 4 : 5));
        // Three exclusive branches: sub mode 1 comes first, then OptionE0, and the finer options
        // are shown only when neither holds.
        if (SubMode == 1)
        {
            AddLine(T(texts::kRulesE, 6));
            AddLine(T(texts::kRulesE, 7));
        }
        else if (OptionE0)
        {
            AddLine(T(texts::kRulesE, 8));
            AddLine(T(texts::kRulesE, 6));
        }
        else
        {
            if (ChoiceE29 > 0)
                AddLine(T(texts::kRulesE, ChoiceE29 == 1 ? 9 : 10));
            if (OptionE35)
                AddLine(T(texts::kRulesE, 11));
            // Exactly one text comes from here, the first flag that is set winning: OptionE26 (a
            // text borrowed from variant C), OptionE27, OptionE28, and text 15 when none is.
            AddLine(OptionE26 ? T(texts::kRulesC, 1) : T(texts::kRulesE, OptionE27 ? 13 : OptionE28 ? 14 : 15));
            if (OptionE25)
                AddLine(T(texts::kRulesE, 16));
        }
        if (OptionE10)
            AddLine(T(texts::kRulesE, 17));
        if (ValueE31 >= 1)
        {
            AddLine(T(texts::kRulesE, ValueE31 == 1 ? 18 : 19));
            AddLine(T(texts::kRulesE, OptionE33 != 0 ? 21 : 20));
        }
    }

    // Adds what is left of the limit: a limit of 100 with 30 used appends 70 between prefix and
    // suffix. Nothing is appended once the used value reaches the limit.
    Ref<String> RoomRulesE::GetText()
    {
        Ref<String> text = RoomRulesDescription::GetText();
        const int32_t left = LimitValue - UsedValue;
        if (left > 0)
            text = String::Concat(text, texts::RulesLeftPrefix(), System::ToString(left), texts::RulesLeftSuffix());
        return text;
    }

    // [SECTION] Variant F
    void RoomRulesF::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        OptionF25 = !Is(25, u'1');
        // '1' stores 1, '2' stores 0 and anything else 2. Build maps 0, 1, 2 to texts 3, 4, 5, so
        // '2' shows text 3.
        ChoiceF4 = Is(4, u'1') ? 1 : Is(4, u'2') ? 0 : 2;
        // Two positions make one choice: '1' at position 3 gives 2 whatever position 14 holds;
        // otherwise '3' at position 14 gives 1.
        ChoiceF3 = Is(3, u'1') ? 2 : Is(14, u'3') ? 1 : 0;
        OptionF26 = !Is(26, u'1');
    }

    void RoomRulesF::Build()
    {
        AddCommonLines();
        AddLine(T(texts::kRulesF, OptionF25 != 0 ? 2 : 1));
        AddLine(T(texts::kRulesF, ChoiceF4 == 0 ? 3 : ChoiceF4 == 1 ? 4 : 5));
        AddLine(T(texts::kRulesF, ChoiceF3 == 0 ? 6 : ChoiceF3 == 1 ? 7 : 8));
        AddLine(T(texts::kRulesF, OptionF26 != 0 ? 10 : 9));
    }

    // [SECTION] Variant G
    void RoomRulesG::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        CountG25 = Digit(25);
    }

    void RoomRulesG::Build()
    {
        AddCommonLines(true);
        // The numbering runs backwards: 3 shows text 1, 2 shows text 2, 1 shows text 3, and any
        // other digit text 4.
        AddLine(T(texts::kRulesG, CountG25 == 3 ? 1 : CountG25 == 2 ? 2 : CountG25 == 1 ? 3 : 4));
        // Shared with variant F, so a change to that entry of kRulesF shows in both variants.
        AddLine(T(texts::kRulesF, 8));
        AddLine(T(texts::kRulesG, 6));
    }

    // [SECTION] The factory
    Ref<RoomRulesDescription> RoomSession::CreateRules(Ref<RoomInfo> data, int32_t gameType)
    {
        // Resolved before the switch, so the error line below names the actual type.
        if (gameType == -1)
            gameType = SessionController::CurrentGameType();
        switch (gameType)
        {
        // The second argument is what GameType will hold, and it need not equal the case value:
        // type 1005 builds a RoomRulesD that stores 28.
        case 1: return New<RoomRuleSet1>(data, 1);
        case 3: return New<RoomRuleSet3>(data, 3);
        case 9: return New<RoomRuleSet9>(data, 9);
        case 15:
        case 16: return New<RoomRulesA>(data, gameType);
        case 22: return New<RoomRuleRecord>(data, 22);
        case 24: return New<FlagRoomRuleRecord>(data, 24);
        case 25: return New<ModeRoomRuleRecord>(data, 25);
        case 1001: return New<RoomRulesE>(data, 1001);
        case 1005: return New<RoomRulesD>(data, 28);
        case 1007: return New<RoomRulesB>(data, 29);
        case 1009: return New<RoomRulesC>(data, 31);
        case 1011: return New<RoomRulesF>(data, 32);
        case 1013: return New<RoomRulesG>(data, 8);
        default:
            LevelLog::Error(String::Concat(texts::RulesUnknownType(), System::ToString(gameType)));
            return nullptr;
        }
    }
}

// The class is abstract, Build being pure virtual, so no constructor is listed here, unlike for
// the variants below.
QUORAX_REGISTER(game::RoomRulesDescription, game::kGameImage)
{
    QUORAX_FIELD(GameType);
    QUORAX_FIELD(SubMode);
    QUORAX_FIELD(RoomNumber);
    QUORAX_FIELD(DateTestOff);
    QUORAX_FIELD(LimitValue);
    QUORAX_FIELD(OwnerId);
    QUORAX_FIELD(StateOwnerId);
    QUORAX_FIELD(UsedValue);
    QUORAX_FIELD(ExtraValue);
    QUORAX_FIELD(Rules);
    QUORAX_FIELD(FinishedRounds);
    QUORAX_FIELD(CurrentRound);
    QUORAX_FIELD(TotalRounds);
    QUORAX_FIELD(Multiplier);
    QUORAX_FIELD(TimeValue);
    QUORAX_FIELD(Lines);
    QUORAX_METHOD(GetText);
    QUORAX_METHOD(Parse);
    QUORAX_METHOD(Build);
    QUORAX_METHOD(IsPastCutOff);
    QUORAX_METHOD(GetSummaryLines);
}

QUORAX_REGISTER(game::RoomRulesA, game::kGameImage)
{
    QUORAX_FIELD(OptionA1);
    QUORAX_FIELD(OptionA3);
    QUORAX_FIELD(OptionA4);
    QUORAX_FIELD(OptionA2);
    QUORAX_FIELD(OptionA6);
    QUORAX_FIELD(OptionA5);
    // The constructor without arguments runs neither Parse nor Build and creates no Lines list;
    // only the one with a room record yields a filled description.
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}

QUORAX_REGISTER(game::RoomRulesB, game::kGameImage)
{
    QUORAX_FIELD(OptionB25);
    QUORAX_FIELD(OptionB26);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}

QUORAX_REGISTER(game::RoomRulesC, game::kGameImage)
{
    QUORAX_FIELD(OptionC26);
    QUORAX_FIELD(OptionC25);
    QUORAX_FIELD(CountC14);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}

QUORAX_REGISTER(game::RoomRulesD, game::kGameImage)
{
    QUORAX_FIELD(ValueTable, QUORAX_PRIVATE);
    QUORAX_FIELD(OptionD34);
    QUORAX_FIELD(OptionD26);
    QUORAX_FIELD(ValueD31);
    QUORAX_FIELD(OptionD32);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}

QUORAX_REGISTER(game::RoomRulesE, game::kGameImage)
{
    QUORAX_FIELD(OptionE25);
    QUORAX_FIELD(OptionE16);
    QUORAX_FIELD(OptionE32);
    QUORAX_FIELD(OptionE3);
    QUORAX_FIELD(OptionE0);
    QUORAX_FIELD(OptionE26);
    QUORAX_FIELD(OptionE27);
    QUORAX_FIELD(OptionE28);
    QUORAX_FIELD(ChoiceE29);
    QUORAX_FIELD(OptionE35);
    QUORAX_FIELD(ValueE31);
    QUORAX_FIELD(OptionE33);
    QUORAX_FIELD(OptionE10);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}

QUORAX_REGISTER(game::RoomRulesF, game::kGameImage)
{
    QUORAX_FIELD(OptionF25);
    QUORAX_FIELD(ChoiceF4);
    QUORAX_FIELD(ChoiceF3);
    QUORAX_FIELD(OptionF26);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}

QUORAX_REGISTER(game::RoomRulesG, game::kGameImage)
{
    QUORAX_FIELD(CountG25);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}

