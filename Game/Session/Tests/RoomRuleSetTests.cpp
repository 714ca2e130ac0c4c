// The rule sets of games 1, 3 and 9 made by the room factory: their switches by option
// character, shorter option texts, their lines, and the exempt flag against the cut-off date.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include "Game/Session/Room/RoomRuleSet9.h"
#include "Game/Common/Panels/RoomRuleSetTexts.h"
#include "Game/Session/Room/RoomRuleSets.h"
#include "Game/Session/Room/RoomRules.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace room_rule_set_tests
{
namespace
{
    using namespace room_test;
    using game::RoomRuleSet9;
    using game::RoomRuleSet1;
    using game::RoomRuleSet3;
    namespace texts = game::room_rule_set_texts;

    // Builds the smallest room the rule factory accepts here: one member and a two-entry Settings
    // array. The second entry matters even to tests that look at options alone, since a shorter
    // array makes CreateRules raise IndexOutOfRangeException.
    Ref<RoomInfo> WithOptions(const char* options)
    {
        Ref<RoomInfo> room = MakeRoom("42", { { 700, "Ann" } });
        room->Rules->OptionText = Str(options);
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        room->Rules->Settings->at(0) = Str("0");
        room->Rules->Settings->at(1) = Str("1");
        return room;
    }
    // T has to name the class the factory makes for that type code, as the result is cast to it.
    template<class T>
    Ref<T> Make(const char* options, int32_t type)
    {
        return Cast<T>(RoomSession::CreateRules(WithOptions(options), type));
    }
    std::vector<std::string> ExtraLines(const Ref<game::RoomRulesDescription>& d)
    {
        std::vector<std::string> out;
        for (int32_t i = 2; i < d->Lines->get_Count(); ++i)  // after the rounds and the multiplier
            out.push_back(Utf8(d->Lines->get_Item(i)));
        return out;
    }

    class RoomRuleSetTest : public RoomTest
    {
    };

    // Character 0 belongs to none of the four switches, so "10000" leaves them off while "01111"
    // turns them on. A text that ends early is not an error: the characters it lacks read as off.
    TEST_F(RoomRuleSetTest, Set9ReadsItsSwitchesFromCharactersOneToFour)
    {
        const struct
        {
            const char* options;
            bool a, b, c, d;
        } cases[] = {
            { "01111", true, true, true, true },
            { "10000", false, false, false, false },
            { "1011", false, true, true, false },  // character 4 is missing
            { "0", false, false, false, false },
            { "", false, false, false, false },
        };
        for (const auto& c : cases)
        {
            Ref<RoomRuleSet9> r = Make<RoomRuleSet9>(c.options, 9);
            EXPECT_EQ(r->switchA, c.a) << c.options;
            EXPECT_EQ(r->switchB, c.b) << c.options;
            EXPECT_EQ(r->switchC, c.c) << c.options;
            EXPECT_EQ(r->switchD, c.d) << c.options;
        }
        // Characters 2 and 4 are set, so B and D are on. The off switch A still gives a line, the
        // second of its pair, while the off switch C gives none, which is why entry 1 of the
        // switch texts is absent.
        Ref<RoomInfo> room = WithOptions("00101");
        room->Rules->LimitValue = 6;
        Ref<RoomRuleSet9> r = Cast<RoomRuleSet9>(RoomSession::CreateRules(room, 9));
        EXPECT_EQ(ExtraLines(r), (std::vector<std::string>{ "6" + std::string(texts::kSet9CountUnit), texts::kSet9A[1], texts::kSet9Switches[0], texts::kSet9Switches[2] }));
    }

    // Character 0 is option A and character 1 is a digit read as a number, so "13..." gives A on
    // and a count of 3. With G off a single line stands for both G and H; with G on they give a
    // line each.
    TEST_F(RoomRuleSetTest, Set3ReadsItsOptionsAndDescribesTheGPairOnceWhenOff)
    {
        Ref<RoomRuleSet3> r = Make<RoomRuleSet3>("130000000", 3);
        EXPECT_TRUE(r->get_OptionA());
        EXPECT_EQ(r->get_OptionCount(), 3);
        EXPECT_EQ(ExtraLines(r), (std::vector<std::string>{ texts::kSet3A, texts::kSet3E[1], texts::kSet3B[1], texts::kSet3NoG, texts::kSet3F[1],
                                                            texts::kSet3C[1], texts::kSet3D[1] }));
        r = Make<RoomRuleSet3>("021111111", 3);
        EXPECT_FALSE(r->optionA);
        EXPECT_EQ(r->optionCount, 2);
        EXPECT_TRUE(r->optionB && r->optionC && r->optionD && r->optionE && r->optionF && r->optionG && r->optionH);
        EXPECT_EQ(ExtraLines(r), (std::vector<std::string>{ texts::kSet3E[0], texts::kSet3B[0], texts::kSet3G, texts::kSet3H[0], texts::kSet3F[0],
                                                            texts::kSet3C[0], texts::kSet3D[0] }));
        r = Make<RoomRuleSet3>("1", 3);  // shorter than its nine characters: the rest off
        EXPECT_TRUE(r->optionA);
        EXPECT_EQ(r->optionCount, 0);
        EXPECT_FALSE(r->optionH);
    }

    // An off flag A gives no line, whereas flag B gives one of two texts either way. Flags C and D
    // are read but add no line, so "1011" yields two lines.
    TEST_F(RoomRuleSetTest, Set1ReadsFourFlagsAndDescribesTwo)
    {
        Ref<RoomRuleSet1> r = Make<RoomRuleSet1>("1011", 1);
        EXPECT_TRUE(r->flagA);
        EXPECT_FALSE(r->flagB);
        EXPECT_TRUE(r->flagC && r->flagD);
        EXPECT_EQ(ExtraLines(r), (std::vector<std::string>{ texts::kSet1A, texts::kSet1B[1] }));
        EXPECT_EQ(ExtraLines(Make<RoomRuleSet1>("01", 1)), (std::vector<std::string>{ texts::kSet1B[0] }));
    }

    TEST_F(RoomRuleSetTest, ExemptRoomsNeverExpire)
    {
        TestClock clock;
        // One second into 20 September, the first day past the cut-off.
        clock.SetLocal(System::DateTime(2018, 9, 20, 0, 0, 1));
        const Ref<game::RoomRulesDescription> sets[] = { Make<RoomRuleSet9>("00000", 9), Make<RoomRuleSet1>("0000", 1) };
        for (const Ref<game::RoomRulesDescription>& s : sets)
        {
            EXPECT_TRUE(s->IsPastCutOff()) << s->GameType;
            // The flag is looked at on each call, so the same object changes its answer.
            s->DateTestOff = true;
            EXPECT_FALSE(s->IsPastCutOff()) << s->GameType;
        }
        // New rule sets are made for the earlier date because those above are now exempt and would
        // give false on any day.
        clock.SetLocal(System::DateTime(2018, 9, 19, 23, 0, 0));
        EXPECT_FALSE(Make<RoomRuleSet1>("0000", 1)->IsPastCutOff());
        EXPECT_FALSE(Make<RoomRuleSet3>("000000000", 3)->IsPastCutOff());
    }
}
}
