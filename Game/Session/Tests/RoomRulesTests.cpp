// The room-rules descriptions: the base reading of a room record, each variant's option
// positions and display lines, the summary lines, variant A's cut-off and the factory.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include "Game/Common/Panels/RoomRuleSetTexts.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Common/SessionTexts.h"

namespace room_rules_tests
{

namespace
{
    using namespace room_test;
    using game::RoomRulesDescription;
    namespace texts = game::session_texts;

    // A room whose option text is 50 '0' characters with the given positions replaced.
    Ref<RoomInfo> RulesRoom(const std::vector<std::pair<int, char>>& options = {}, std::vector<const char*> settings = { "0", "1" },
                            int length = 50)
    {
        // The text is length characters of '0', so tests name just the positions that differ. A
        // position has to lie inside length, because text[i] is written without a range check: at
        // length 30 the last usable one is 29.
        Ref<RoomInfo> room = MakeRoom("42", { { 700, "Ann" } });
        std::string text(length, '0');
        for (const auto& [i, c] : options)
            text[i] = c;
        room->Rules->OptionText = Str(text.c_str());
        room->Rules->Settings = Array<Ref<System::String>>::New((int32_t)settings.size());
        for (size_t i = 0; i < settings.size(); ++i)
            room->Rules->Settings->at((int32_t)i) = Str(settings[i]);
        // 700 is Ann's id, the value the summary shows in place of the room number in state 5.
        room->OwnerId = 700;
        return room;
    }

    template<class T>
    Ref<T> Rules(Ref<RoomInfo> room, int32_t type)
    {
        return Cast<T>(RoomSession::CreateRules(room, type));
    }

    // Unlike a variant's own lines in BuildCase, the result includes the two common lines at the
    // front, so expected lists have to start with Common and MultiplierLine.
    std::vector<std::string> LinesOf(const Ref<RoomRulesDescription>& d)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < d->Lines->get_Count(); ++i)
            out.push_back(Utf8(d->Lines->get_Item(i)));
        return out;
    }

    // The suffix differs for variant G alone, so a test of type 1013 has to pass true.
    std::string Common(int rounds, bool variantG = false)
    {
        return std::to_string(rounds) + Utf8(variantG ? texts::RulesHandsSuffix() : texts::RulesRoundsSuffix());
    }
    std::string MultiplierLine(const char* multiplier) { return std::string(multiplier) + Utf8(texts::RulesMultiplierSuffix()); }

    class RoomRulesTest : public RoomTest
    {
    };

    // [SECTION] Base
    TEST_F(RoomRulesTest, SettingsGiveTheSubModeAndMultiplierWithTheirDefaults)
    {
        // Entry 0 is the sub-mode and entry 1 the multiplier, and each falls back by itself: "x"
        // gives a multiplier of 1 but keeps sub-mode 2, and "y" below gives sub-mode 0 but keeps
        // 1.5.
        Ref<RoomRulesDescription> d = RoomSession::CreateRules(RulesRoom({}, { "2", "x" }), 1);
        EXPECT_EQ(d->SubMode, 2);
        EXPECT_EQ(d->Multiplier, 1.0f);
        d = RoomSession::CreateRules(RulesRoom({}, { "y", "1.5" }), 1);
        EXPECT_EQ(d->SubMode, 0);
        EXPECT_EQ(d->Multiplier, 1.5f);
        EXPECT_EQ(LinesOf(d), (std::vector<std::string>{ Common(8), MultiplierLine("1.5"), game::room_rule_set_texts::kSet1B[1] }));
        EXPECT_EQ(Utf8(d->RoomNumber), "42");
        EXPECT_EQ(d->OwnerId, 700);
        // The state owner starts at -1 although the room has an owner, so the two ids are
        // separate.
        EXPECT_EQ(d->StateOwnerId, -1);
        // One settings entry, none, or no rules at all: no description.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { RoomSession::CreateRules(RulesRoom({}, { "2" }), 1); }));
        // An unreadable entry takes a default, but an absent one raises, so callers need an array
        // of at least two.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { RoomSession::CreateRules(RulesRoom({}, {}), 1); }));
        // A null option text is not treated like a short one: type 1007 raises instead of reading
        // its options as off.
        Ref<RoomInfo> bare = RulesRoom();
        bare->Rules->OptionText = nullptr;
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { RoomSession::CreateRules(bare, 1007); }));
    }

    TEST_F(RoomRulesTest, SummaryLinesShowTheRoomNumberOrTheOwner)
    {
        Ref<RoomInfo> room = RulesRoom({}, { "0", "2" });
        room->FinishedRounds = 3;
        Ref<RoomRulesDescription> d = RoomSession::CreateRules(room, 1007);
        // The summary is three heading lines followed by the description's own lines. The first
        // heading names the total of 8, the 3 finished rounds, the total again and the multiplier
        // of 2.
        Ref<Array<Ref<System::String>>> lines = d->GetSummaryLines();
        ASSERT_EQ(lines->get_Length(), d->Lines->get_Count() + 3);
        EXPECT_EQ(Utf8(lines->at(0)), "8" + Utf8(texts::RulesSummaryS1()) + "3" + Utf8(texts::RulesSummaryS2()) + "8" +
                                          Utf8(texts::RulesSummaryS3()) + "2" + Utf8(texts::RulesMultiplierSuffix()));
        EXPECT_EQ(Utf8(lines->at(1)), Utf8(SessionController::GameVariantName(0, -1)));
        // The number is padded to six digits, so "42" shows as "000042".
        EXPECT_EQ(Utf8(lines->at(2)), Utf8(texts::RulesRoomPrefix()) + "000042");
        for (int32_t i = 0; i < d->Lines->get_Count(); ++i)
            EXPECT_EQ(lines->at(i + 3).Get(), d->Lines->get_Item(i).Get());
        // State 5 swaps the room number for the owner's id. The description is made again after
        // the change, so the check holds whether the state is read at creation or when the summary
        // is built.
        room->State = 5;
        lines = RoomSession::CreateRules(room, 1007)->GetSummaryLines();
        EXPECT_EQ(Utf8(lines->at(2)), Utf8(texts::RulesOwnerPrefix()) + "700");
    }

    // The separator follows each line, the last one too, so whatever is added to the text starts
    // right after a separator.
    TEST_F(RoomRulesTest, TextJoinsTheLinesAndVariantEAddsWhatIsLeft)
    {
        Ref<RoomRulesDescription> d = RoomSession::CreateRules(RulesRoom(), 1);
        const std::string sep = Utf8(texts::RulesSeparator());
        EXPECT_EQ(Utf8(d->GetText()), Common(8) + sep + MultiplierLine("1") + sep + game::room_rule_set_texts::kSet1B[1] + sep);
        Ref<RoomInfo> room = RulesRoom();
        room->Rules->LimitValue = 5;
        Ref<game::RoomRulesE> e = Rules<game::RoomRulesE>(room, 1001);
        // The qualified call runs the base version, giving the text without variant E's addition
        // to compare against.
        const std::string base = Utf8(e->RoomRulesDescription::GetText());
        // What is left is the limit less the used value. 5 - 5 = 0 and 5 - 7 = -2 add nothing, so
        // the remainder has to be above zero; 5 - 2 adds "3".
        e->UsedValue = 5;
        EXPECT_EQ(Utf8(e->GetText()), base);
        e->UsedValue = 7;
        EXPECT_EQ(Utf8(e->GetText()), base);
        e->UsedValue = 2;
        EXPECT_EQ(Utf8(e->GetText()), base + Utf8(texts::RulesLeftPrefix()) + "3" + Utf8(texts::RulesLeftSuffix()));
    }

    // [SECTION] Option positions
    TEST_F(RoomRulesTest, VariantPositionsReadTheirCharacters)
    {
        // This option is on for '0', the character RulesRoom fills in by itself, so an untouched
        // text turns it on and '2' turns it off.
        EXPECT_TRUE(Rules<game::RoomRulesB>(RulesRoom({ { 26, '0' } }), 1007)->OptionB26);
        EXPECT_FALSE(Rules<game::RoomRulesB>(RulesRoom({ { 26, '2' } }), 1007)->OptionB26);

        // Position 29 is looked at before position 34: with '0' at 29 the '1' at 34 gives choice
        // 2, but '1' at 29 gives choice 1 even though 34 is still '1'.
        Ref<game::RoomRulesE> e = Rules<game::RoomRulesE>(RulesRoom({ { 29, '0' }, { 34, '1' }, { 31, '1' } }), 1001);
        EXPECT_EQ(e->ChoiceE29, 2);
        EXPECT_EQ(e->ValueE31, 0);
        // A '1' at position 31 leaves the value at 0 and gives neither of the two lines that '2'
        // and '3' produce in the line cases below.
        for (const std::string& line : LinesOf(e))
        {
            EXPECT_NE(line, texts::kRulesE[17]);
            EXPECT_NE(line, texts::kRulesE[18]);
        }
        EXPECT_EQ(Rules<game::RoomRulesE>(RulesRoom({ { 29, '1' }, { 34, '1' } }), 1001)->ChoiceE29, 1);
        // This option needs exactly the right digit: '3' turns it on, and '2' does not.
        EXPECT_TRUE(Rules<game::RoomRulesE>(RulesRoom({ { 10, '3' } }), 1001)->OptionE10);
        EXPECT_FALSE(Rules<game::RoomRulesE>(RulesRoom({ { 10, '2' } }), 1001)->OptionE10);

        // ChoiceF3 depends on two positions: '3' at 14 gives 1, and adding '1' at 3 raises it to
        // 2. ChoiceF4 comes from position 4, where '2' gives 0 and the unlisted digit '7' gives 2.
        Ref<game::RoomRulesF> f = Rules<game::RoomRulesF>(RulesRoom({ { 14, '3' }, { 4, '2' } }), 1011);
        EXPECT_EQ(f->ChoiceF3, 1);
        EXPECT_EQ(f->ChoiceF4, 0);
        f = Rules<game::RoomRulesF>(RulesRoom({ { 14, '3' }, { 3, '1' }, { 4, '7' } }), 1011);
        EXPECT_EQ(f->ChoiceF3, 2);
        EXPECT_EQ(f->ChoiceF4, 2);

        // Here the character is parsed as a number, so a letter raises FormatException. Settings
        // entries are more lenient and take a default.
        EXPECT_EQ(Rules<game::RoomRulesC>(RulesRoom({ { 14, '4' } }), 1009)->CountC14, 4);
        EXPECT_TRUE(Raises<System::FormatException>([] { RoomSession::CreateRules(RulesRoom({ { 14, 'x' } }), 1009); }));
        EXPECT_TRUE(Raises<System::FormatException>([] { RoomSession::CreateRules(RulesRoom({ { 25, 'x' } }), 1013); }));
    }

    TEST_F(RoomRulesTest, VariantDReadsItsValueTableByDigit)
    {
        Ref<game::RoomRulesD> d = Rules<game::RoomRulesD>(RulesRoom({ { 31, '0' } }), 1005);
        EXPECT_EQ(d->ValueD31, 0);
        // The digit is an index into the value table, not the value itself: '3' picks entry 3.
        d = Rules<game::RoomRulesD>(RulesRoom({ { 31, '3' } }), 1005);
        EXPECT_EQ(d->ValueD31, texts::kRulesDValues[3]);
        d = Rules<game::RoomRulesD>(RulesRoom({ { 31, 'x' } }), 1005);  // not a digit: entry 0
        EXPECT_EQ(d->ValueD31, texts::kRulesDValues[0]);
        // Digit 6 lies past the end of the table and raises, while a letter is taken as index 0.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { RoomSession::CreateRules(RulesRoom({ { 31, '6' } }), 1005); }));
        // 34 characters end at position 33, so reading position 34 raises. Variant D lets this out
        // to the caller, unlike variant E in the next test.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { RoomSession::CreateRules(RulesRoom({}, { "0", "1" }, 34), 1005); }));
    }

    TEST_F(RoomRulesTest, VariantECatchesAShortTextAndKeepsWhatItRead)
    {
        // PageCode is static and goes into the logged text. It is set back to 0 at the end so that
        // later tests do not see 51212.
        SessionController::PageCode = 51212;
        // 30 characters end at position 29, so reading position 32 fails midway. The three set
        // positions show which reads came before the failure and which did not.
        Ref<game::RoomRulesE> e = Rules<game::RoomRulesE>(RulesRoom({ { 25, '1' }, { 16, '3' }, { 0, '1' } }, { "0", "1" }, 30), 1001);
        ASSERT_NE(e.Get(), nullptr);
        // The log holds the page code and the whole option text; the chained replacements rebuild
        // that text with the same three positions set.
        EXPECT_TRUE(Logged(0, Utf8(texts::RulesReadFailed()) + "51212" + Utf8(texts::RulesLogSeparator()) + std::string(30, '0').replace(0, 1, "1")
                                  .replace(16, 1, "3").replace(25, 1, "1")));
        EXPECT_TRUE(e->OptionE25);
        EXPECT_TRUE(e->OptionE16);
        EXPECT_EQ(e->OptionE32, 0);  // position 32 is past the end
        // Position 0 holds '1' and yet the option is off, so it is read after position 32. Moving
        // that read earlier would change what a short text yields.
        EXPECT_FALSE(e->OptionE0);
        std::vector<std::string> lines = LinesOf(e);
        ASSERT_GE(lines.size(), 4u);
        // The lines are still built from the values read so far: entry 3 appears because of the
        // '3' at position 16, where a text of zeros gives entry 4.
        EXPECT_EQ(lines[2], texts::kRulesE[0]);
        EXPECT_EQ(lines[3], texts::kRulesE[3]);
        SessionController::PageCode = 0;
    }

    // [SECTION] Lines
    struct BuildCase
    {
        int32_t type;
        std::vector<std::pair<int, char>> options;
        // Goes into Settings entry 0, so it is text and is parsed by CreateRules.
        const char* subMode;
        std::vector<std::string> lines;  // after the two common lines
    };

    TEST_F(RoomRulesTest, EachVariantBuildsItsLines)
    {
        using texts::kRulesA, texts::kRulesB, texts::kRulesC, texts::kRulesD, texts::kRulesE, texts::kRulesF, texts::kRulesG;
        // Variant A adds a line for each position that is set and nothing for the others;
        // positions 3 and 6 give entries 1 and 4, so the line order is not the position order. The
        // other variants mostly pick one text of a pair. D, E and G borrow texts from B, C and F,
        // so editing a shared text changes several games. In variant D the sub-mode decides the
        // later lines: sub-mode 3 stops after three.
        const std::vector<BuildCase> cases = {
            { 15, {}, "0", {} },
            { 16, { { 1, '1' }, { 2, '1' }, { 3, '1' }, { 4, '1' }, { 5, '1' }, { 6, '1' } }, "0",
              { kRulesA[0], kRulesA[1], kRulesA[2], kRulesA[3], kRulesA[4], kRulesA[5] } },
            { 15, { { 3, '1' }, { 6, '1' } }, "0", { kRulesA[1], kRulesA[4] } },
            { 1007, {}, "0", { kRulesB[1], kRulesB[2], kRulesB[4] } },
            { 1007, { { 25, '1' }, { 26, '2' } }, "0", { kRulesB[0], kRulesB[3], kRulesB[4] } },
            { 1009, {}, "0", { kRulesC[1], kRulesC[3], kRulesC[4] } },
            { 1009, { { 26, '1' }, { 25, '1' }, { 14, '1' } }, "0", { kRulesC[0], kRulesC[2], kRulesC[5] } },
            { 1009, { { 14, '5' } }, "0", { kRulesC[1], kRulesC[3], kRulesC[6] } },
            { 1005, {}, "0", { kRulesD[0], kRulesB[1], kRulesD[3], kRulesD[4], kRulesD[5], kRulesD[6] } },
            { 1005, { { 34, '2' }, { 31, '2' }, { 32, '1' } }, "1",
              { kRulesD[1], std::to_string(texts::kRulesDValues[2]) + Utf8(texts::RulesCapSuffix()), kRulesD[2], kRulesD[4], kRulesD[7], kRulesD[8] } },
            { 1005, {}, "2", { kRulesD[0], kRulesB[1], kRulesD[3], kRulesD[9], kRulesD[10], kRulesD[8] } },
            { 1005, {}, "3", { kRulesD[0], kRulesB[1], kRulesD[3] } },
            // E, sub-mode 0, c[0] '0': T1, T5, T8, T6.
            { 1001, {}, "0", { kRulesE[0], kRulesE[4], kRulesE[7], kRulesE[5] } },
            { 1001, { { 32, '1' }, { 3, '1' }, { 16, '2' } }, "1", { kRulesE[1], kRulesE[2], kRulesE[3], kRulesE[5], kRulesE[6] } },
            { 1001, { { 0, '1' }, { 29, '1' }, { 35, '1' }, { 26, '1' }, { 25, '1' }, { 10, '3' }, { 31, '2' } }, "2",
              { kRulesE[4], kRulesE[8], kRulesE[10], kRulesC[0], kRulesE[15], kRulesE[16], kRulesE[17], kRulesE[19] } },
            { 1001, { { 0, '1' }, { 34, '1' }, { 27, '1' }, { 31, '3' }, { 33, '1' } }, "0",
              { kRulesE[0], kRulesE[4], kRulesE[9], kRulesE[12], kRulesE[18], kRulesE[20] } },
            { 1001, { { 0, '1' }, { 28, '1' } }, "0", { kRulesE[0], kRulesE[4], kRulesE[13] } },
            { 1001, { { 0, '1' } }, "0", { kRulesE[0], kRulesE[4], kRulesE[14] } },
            { 1011, {}, "0", { kRulesF[1], kRulesF[4], kRulesF[5], kRulesF[9] } },
            { 1011, { { 25, '1' }, { 4, '1' }, { 3, '1' }, { 26, '1' } }, "0", { kRulesF[0], kRulesF[3], kRulesF[7], kRulesF[8] } },
            { 1011, { { 4, '2' }, { 14, '3' } }, "0", { kRulesF[1], kRulesF[2], kRulesF[6], kRulesF[9] } },
            { 1013, { { 25, '3' } }, "0", { kRulesG[0], kRulesF[7], kRulesG[5] } },
            { 1013, { { 25, '2' } }, "0", { kRulesG[1], kRulesF[7], kRulesG[5] } },
            { 1013, { { 25, '1' } }, "0", { kRulesG[2], kRulesF[7], kRulesG[5] } },
            { 1013, {}, "0", { kRulesG[3], kRulesF[7], kRulesG[5] } },
        };
        for (const BuildCase& c : cases)
        {
            // The case index is worked out from the address inside the vector, so a failure names
            // its row.
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", case " << (&c - cases.data()));
            Ref<RoomRulesDescription> d = RoomSession::CreateRules(RulesRoom(c.options, { c.subMode, "1.5" }), c.type);
            // The two common lines come first for every type; only 1013 words its count
            // differently.
            std::vector<std::string> expected = { Common(8, c.type == 1013), MultiplierLine("1.5") };
            expected.insert(expected.end(), c.lines.begin(), c.lines.end());
            EXPECT_EQ(LinesOf(d), expected);
        }
    }

    // [SECTION] Cut-off and factory
    TEST_F(RoomRulesTest, VariantACutOffStartsOnTheTwentiethOfSeptember2018)
    {
        TestClock clock;
        // The rules are made before the clock is set, so the results below show that the date is
        // read when IsPastCutOff is called, not when the rules are made.
        Ref<game::RoomRulesA> a = Rules<game::RoomRulesA>(RulesRoom(), 15);
        clock.SetLocal(System::DateTime(2018, 9, 19, 23, 59, 59));
        EXPECT_FALSE(a->IsPastCutOff());
        // Midnight itself already counts as past, one second after the last moment that does not.
        clock.SetLocal(System::DateTime(2018, 9, 20, 0, 0, 0));
        EXPECT_TRUE(a->IsPastCutOff());
        a->DateTestOff = true;
        EXPECT_FALSE(a->IsPastCutOff());
        // Type 1007 gives false at the very clock value at which variant A gave true.
        EXPECT_FALSE(RoomSession::CreateRules(RulesRoom(), 1007)->IsPastCutOff());
    }

    TEST_F(RoomRulesTest, TheFactoryStoresTheTypeCodeOfItsTable)
    {
        // Each pair is the type asked for and the code stored. They agree up to 1001, but from
        // 1005 on the stored code is another number, so GameType cannot be passed back to
        // CreateRules in its place.
        const std::pair<int32_t, int32_t> codes[] = { { 1, 1 },      { 3, 3 },       { 9, 9 },       { 15, 15 },     { 16, 16 },
                                                      { 22, 22 },    { 24, 24 },     { 25, 25 },     { 1001, 1001 }, { 1005, 28 },
                                                      { 1007, 29 },  { 1009, 31 },   { 1011, 32 },   { 1013, 8 } };
        for (const auto& [type, code] : codes)
        {
            // Long enough for every game's positions (type 25 reads up to 58).
            Ref<RoomRulesDescription> d = RoomSession::CreateRules(RulesRoom({}, { "0", "1" }, 60), type);
            ASSERT_NE(d.Get(), nullptr) << type;
            EXPECT_EQ(d->GameType, code) << type;
        }
        EXPECT_NE(Rules<game::RoomRulesD>(RulesRoom(), 1005).Get(), nullptr);
        EXPECT_NE(Rules<game::RoomRulesG>(RulesRoom(), 1013).Get(), nullptr);
        // A type of -1 stands for the current entry's game, so this gives the code stored for
        // 1005, which is 28.
        entry->GameId = 1005;  // the current game entry
        EXPECT_EQ(RoomSession::CreateRules(RulesRoom(), -1)->GameType, 28);
        // An unknown type gives null and a logged error instead of an exception, so callers have
        // to check the result.
        EXPECT_EQ(RoomSession::CreateRules(RulesRoom(), 7).Get(), nullptr);
        EXPECT_TRUE(Logged(2, Utf8(texts::RulesUnknownType()) + "7"));
    }
}

}  // namespace room_rules_tests
