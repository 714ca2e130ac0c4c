// The room rules of game types 22, 24 and 25 over option texts: the values and flags read
// at their positions, the rule lines after the two common ones, texts one character too
// short, and the factory's choice of record by game type.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <utility>
#include <vector>

#include "Game/Common/FlagRoomRuleRecordTexts.h"
#include "Game/Common/ModeRoomRuleRecordTexts.h"
#include "Game/Common/RoomRuleRecordTexts.h"
#include "Game/Session/Room/RoomRuleRecords.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Common/SessionTexts.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace room_rule_record_tests
{

using namespace game_test;
using game::FlagRoomRuleRecord;
using game::ModeRoomRuleRecord;
using game::RoomRuleRecord;

namespace
{
    // Room stores this count and Expected builds the first common line from it, so changing the
    // number moves both sides together.
    constexpr int32_t kRounds = 8;

    // A room whose option text is `length` zeros with the given positions replaced.
    Ref<game::RoomInfo> Room(int length, const std::vector<std::pair<int, char>>& at)
    {
        // The replacements are written through plain indexing, so each position must be below
        // `length`. A case for a shorter text has to pass an empty list, as the length test does.
        std::string text((size_t)length, '0');
        for (const auto& [i, c] : at)
            text[(size_t)i] = c;
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->RoomNumber = Ref<System::String>(QuoraxStringNew("123456"));
        room->Rules = New<game::RoomRule>();
        room->Rules->TotalRounds = kRounds;
        room->Rules->OptionText = Ref<System::String>(QuoraxStringNew(text.c_str()));
        // Both settings are filled because the common lines depend on them: with "0" and an empty
        // second entry the multiplier line reads "1", which is what Expected writes as its second
        // line.
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        room->Rules->Settings->at(0) = Ref<System::String>(QuoraxStringNew("0"));
        room->Rules->Settings->at(1) = Ref<System::String>(QuoraxStringNew(""));  // no multiplier: 1
        return room;
    }

    // Copies the description's lines into plain strings, so a whole record can be compared in one
    // step and a missing, extra or reordered line fails the test.
    std::vector<std::string> Lines(const Ref<game::RoomRulesDescription>& d)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < d->Lines->get_Count(); ++i)
            out.push_back(Utf8(d->Lines->get_Item(i)));
        return out;
    }

    // The two common lines, then the record's own.
    std::vector<std::string> Expected(const std::vector<const char*>& own)
    {
        namespace session = game::session_texts;
        // The round line comes before the multiplier line. With kRounds at 8 the first entry is
        // "8" followed by the suffix text.
        std::vector<std::string> lines = { std::to_string(kRounds) + Utf8(session::RulesRoundsSuffix()),
                                           "1" + Utf8(session::RulesMultiplierSuffix()) };
        for (const char* line : own)
            lines.push_back(line);
        return lines;
    }

    // Position 52 gives ValueA and position 53 gives ValueB, each as the character minus '0'.
    // Flags sit at positions 4 to 6. ValueA also picks the flag texts: zero takes the set without
    // A, any other value here takes the set with A.
    TEST(RoomRuleRecordTest, ValuesAtTheEndAndFlagsAtFourToSixChooseTheLines)
    {
        namespace texts = game::room_rule_record_texts;
        struct Case
        {
            std::vector<std::pair<int, char>> at;
            int32_t a, b;
            std::vector<const char*> own;
        };
        // First row traced: '1' at 52 and '3' at 53 give A = 1 and B = 3, so the lines are
        // kValueA[1] and kValueB[3]. Positions 4 and 6 hold '1', so entries 0 and 2 of the with-A
        // flag texts follow. The entry index is the position minus 4.
        const Case cases[] = {
            { { { 4, '1' }, { 5, '0' }, { 6, '1' }, { 52, '1' }, { 53, '3' } }, 1, 3,
              { texts::kValueA[1], texts::kValueB[3], texts::kFlagsWithA[0], texts::kFlagsWithA[2] } },
            { { { 5, '1' }, { 53, '4' } }, 0, 4, { texts::kValueA[0], texts::kValueB[4], texts::kFlagsWithoutA[1] } },
            // Not digits: the raw difference, and no line of its own; A is not 0, so the first set.
            { { { 6, '1' }, { 52, 'x' }, { 53, '9' } }, 'x' - '0', 9, { texts::kFlagsWithA[2] } },
            { { { 4, '2' }, { 52, '2' }, { 53, '0' } }, 2, 0, { texts::kValueB[0] } },  // only '1' sets a flag
        };
        for (const Case& c : cases)
        {
            // The record is built directly with its type code, without the factory, and on a text
            // of exactly the minimum length, so position 53 has to lie inside that minimum.
            Ref<RoomRuleRecord> r = New<RoomRuleRecord>(Room(RoomRuleRecord::kTextLength, c.at), 22);
            EXPECT_EQ(r->GameType, 22);
            EXPECT_EQ(r->ValueA, c.a);
            EXPECT_EQ(r->ValueB, c.b);
            EXPECT_EQ(Lines(r), Expected(c.own)) << Utf8(r->Rules->OptionText);
        }
    }

    // Position 2 is ValueA and position 3 is ValueB. Positions 4 to 9 carry flags 1 to 6,
    // positions 0 and 1 carry flags 7 and 8, and position 2 is read a second time as flag 9, which
    // is set when the character is '1'.
    TEST(RoomRuleRecordTest, FlagRecordReadsPositionTwoAsValueAndAsFlagNine)
    {
        namespace texts = game::flag_room_rule_record_texts;
        struct Case
        {
            std::vector<std::pair<int, char>> at;
            int32_t a, b;
            std::vector<int32_t> flagsSet;
            std::vector<const char*> own;
        };
        // In the first row position 2 holds '2', so A is 2 while flag 9 stays clear. In the second
        // it holds '1', so A is 1 and flag 9 is set as well. Flag n shows kFlags[n - 1], which is
        // why flag 9 brings kFlags[8].
        const Case cases[] = {
            { { { 0, '1' }, { 1, '1' }, { 2, '2' }, { 3, '1' } }, 2, 1, { 7, 8 },
              { texts::kValueA[2], texts::kValueB[1], texts::kFlags[6], texts::kFlags[7] } },
            { { { 2, '1' }, { 4, '1' }, { 5, '1' }, { 6, '1' }, { 7, '1' }, { 8, '1' }, { 9, '1' } }, 1, 0, { 1, 2, 3, 4, 5, 6, 9 },
              { texts::kValueA[1], texts::kValueB[0], texts::kFlags[0], texts::kFlags[1], texts::kFlags[2], texts::kFlags[3],
                texts::kFlags[4], texts::kFlags[5], texts::kFlags[8] } },
            { { { 2, '3' }, { 3, '7' } }, 3, 7, {}, {} },  // values past the tables show nothing
        };
        for (const Case& c : cases)
        {
            Ref<FlagRoomRuleRecord> r = New<FlagRoomRuleRecord>(Room(FlagRoomRuleRecord::kTextLength, c.at), 24);
            EXPECT_EQ(r->ValueA, c.a);
            EXPECT_EQ(r->ValueB, c.b);
            std::vector<int32_t> set;
            // Flag numbers start at 1, unlike the text table's indexes, so the loop runs up to and
            // including kFlagCount.
            for (int32_t n = 1; n <= FlagRoomRuleRecord::kFlagCount; ++n)
                if (r->GetFlag(n))
                    set.push_back(n);
            EXPECT_EQ(set, c.flagsSet);
            EXPECT_EQ(Lines(r), Expected(c.own)) << Utf8(r->Rules->OptionText);
        }
    }

    // D is read at position 52, the mode at 53 and ValueC at 58. The flags at 4 to 7 are the same
    // in every row, so a change in the shown flag lines can come from D alone.
    TEST(RoomRuleRecordTest, ModeRecordShowsItsFlagsOnlyWhileDIsZero)
    {
        namespace texts = game::mode_room_rule_record_texts;
        const std::vector<std::pair<int, char>> flags = { { 4, '1' }, { 5, '0' }, { 6, '1' }, { 7, '1' } };
        struct Case
        {
            char d, mode;
            std::vector<const char*> own;
        };
        // With D = 2 there is no D line and the flags stay hidden, leaving the mode line. With D =
        // 0 the set flags at 4 and 6 add kFlags[0] and kFlags[2]. Mode 4 has no text, so the last
        // row differs from the third by the missing mode line.
        const Case cases[] = {
            { '2', '1', { texts::kModes[1] } },  // no D text and no flag texts
            { '1', '3', { texts::kValueD[1], texts::kModes[3] } },
            { '0', '0', { texts::kValueD[0], texts::kModes[0], texts::kFlags[0], texts::kFlags[2] } },  // flag 4 has no text
            { '0', '4', { texts::kValueD[0], texts::kFlags[0], texts::kFlags[2] } },
        };
        for (const Case& c : cases)
        {
            // A copy for each case, so the positions appended below do not pile up in the shared
            // flag list.
            std::vector<std::pair<int, char>> at = flags;
            at.push_back({ 52, c.d });
            at.push_back({ 53, c.mode });
            at.push_back({ 58, '6' });
            Ref<ModeRoomRuleRecord> r = New<ModeRoomRuleRecord>(Room(ModeRoomRuleRecord::kTextLength, at), 25);
            EXPECT_EQ(r->ValueC, 6);
            EXPECT_EQ(r->ValueD, c.d - '0');
            EXPECT_EQ(r->Mode, c.mode - '0');
            // Flag 4 is read in every case, whether or not D lets the flag lines appear.
            EXPECT_TRUE(r->Flag4);
            EXPECT_EQ(Lines(r), Expected(c.own)) << Utf8(r->Rules->OptionText);
        }
    }

    // Each kTextLength has to be the exact minimum: one character less raises, the exact length
    // builds a record. A record that starts to read a later position must raise its constant too.
    TEST(RoomRuleRecordTest, TextsOneCharacterShortRaiseIndexOutOfRange)
    {
        const std::pair<int32_t, int32_t> shortest[] = { { 22, RoomRuleRecord::kTextLength },
                                                         { 24, FlagRoomRuleRecord::kTextLength },
                                                         { 25, ModeRoomRuleRecord::kTextLength } };
        for (const auto& row : shortest)
        {
            // Named copies: lambdas capture no structured bindings before clang 16.
            const int32_t type = row.first;
            const int32_t length = row.second;
            EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { game::RoomSession::CreateRules(Room(length - 1, {}), type); }))
                << type;
            // An empty text raises in the same way as one that is a single character short; it
            // does not yield a record with default values.
            EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { game::RoomSession::CreateRules(Room(0, {}), type); })) << type;
            EXPECT_NE(game::RoomSession::CreateRules(Room(length, {}), type).Get(), nullptr) << type;
        }
    }

    TEST(RoomRuleRecordTest, TheFactoryMakesEachGamesRecordWithItsTypeCode)
    {
        // One room serves all three types, so its text must be long enough for each record. A text
        // below a record's minimum would raise inside CreateRules before the type could be
        // checked.
        Ref<game::RoomInfo> room = Room(ModeRoomRuleRecord::kTextLength, {});
        Ref<game::RoomRulesDescription> d22 = game::RoomSession::CreateRules(room, 22);
        Ref<game::RoomRulesDescription> d24 = game::RoomSession::CreateRules(room, 24);
        Ref<game::RoomRulesDescription> d25 = game::RoomSession::CreateRules(room, 25);
        // As gives null when the object is of another class, so a non-null result shows which
        // record the factory chose.
        EXPECT_NE(As<RoomRuleRecord>(d22).Get(), nullptr);
        EXPECT_NE(As<FlagRoomRuleRecord>(d24).Get(), nullptr);
        EXPECT_NE(As<ModeRoomRuleRecord>(d25).Get(), nullptr);
        EXPECT_EQ(d24->GameType, 24);
        EXPECT_EQ(d25->GameType, 25);
    }
}

}
