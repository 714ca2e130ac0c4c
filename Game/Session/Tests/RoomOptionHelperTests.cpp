// The room-creation dialogs' helper: the option text, digit conversions, the division that
// never traps and the ratio input.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include <climits>
#include <cstdlib>

#include "Game/Session/Room/RoomOptionHelper.h"
#include "Game/Common/UiItem.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"

namespace room_option_helper_tests
{

namespace
{
    using namespace room_test;
    using game::RoomOptionHelper;
    namespace texts = game::session_texts;

    // Adds nothing to RoomTest; deriving gives these tests their own suite name while they keep
    // its set-up, its controller and its current game entry.
    class RoomOptionHelperTest : public RoomTest
    {
    };

    TEST_F(RoomOptionHelperTest, OptionTextsChangeOnePositionAtATime)
    {
        Ref<System::String> fresh = RoomOptionHelper::NewOptionText();
        // A fresh option text is fifty '0' characters, so valid positions run from 0 to 49.
        EXPECT_EQ(Utf8(fresh), std::string(50, '0'));
        Ref<System::String> changed = RoomOptionHelper::SetOptionChar(fresh, 3, u'1');
        // A change yields another string object and leaves the source text as it was; callers must
        // keep the returned reference or the change is lost.
        EXPECT_NE(changed.Get(), fresh.Get());
        EXPECT_EQ(Utf8(changed), std::string(50, '0').replace(3, 1, "1"));
        EXPECT_EQ(Utf8(fresh), std::string(50, '0'));
        // Writing the character already in place returns the same object, so reference equality
        // tells whether anything changed.
        EXPECT_EQ(RoomOptionHelper::SetOptionChar(changed, 3, u'1').Get(), changed.Get());
        EXPECT_EQ(Utf8(RoomOptionHelper::SetOptionChar(fresh, 49, u'7')), std::string(49, '0') + "7");

        // An index equal to the length is the first one past the end: 0 for an empty text, 50 for
        // a fresh one. Both log the index and return an empty text, not the original, so a caller
        // that stores the result loses its options. A negative index takes another path and
        // raises.
        EXPECT_EQ(Utf8(RoomOptionHelper::SetOptionChar(Str(""), 0, u'1')), "");
        EXPECT_TRUE(Logged(2, Utf8(texts::OptionIndexPast()) + "0"));
        EXPECT_EQ(Utf8(RoomOptionHelper::SetOptionChar(fresh, 50, u'1')), "");
        EXPECT_TRUE(Logged(2, Utf8(texts::OptionIndexPast()) + "50"));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { RoomOptionHelper::SetOptionChar(fresh, -1, u'1'); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { RoomOptionHelper::SetOptionChar(nullptr, 0, u'1'); }));
    }

    TEST_F(RoomOptionHelperTest, DigitsAndDivision)
    {
        // ':' and '/' are the characters just after '9' and just before '0', so they pin both ends
        // of the digit range. DigitCode returns the character code (48 to 57), with 0 for a
        // non-digit, while CharToDigit returns the digit's value.
        EXPECT_EQ(RoomOptionHelper::DigitCode(u':'), 0);
        EXPECT_EQ(RoomOptionHelper::DigitCode(u'/'), 0);
        EXPECT_EQ(RoomOptionHelper::DigitCode(u'0'), 48);
        EXPECT_EQ(RoomOptionHelper::DigitCode(u'9'), 57);
        EXPECT_EQ(RoomOptionHelper::CharToDigit(u'7'), 7);
        EXPECT_EQ(RoomOptionHelper::DigitToChar(7), u'7');
        // 65537 + 48 is 65585; less 65536 that leaves 49, the code of '1'.
        EXPECT_EQ(RoomOptionHelper::DigitToChar(65536 + 1), u'1');  // kept to 16 bits

        // Quotients round toward zero, so -7 / 2 is -3 and not -4. A zero divisor gives 0.
        // INT32_MIN / -1 has no 32-bit result and is undefined in plain C++; here it must come
        // back as INT32_MIN.
        const struct
        {
            int32_t a, b, quotient;
        } cases[] = { { -7, 2, -3 }, { 7, -2, -3 }, { 5, 0, 0 }, { 9, -1, -9 }, { INT32_MIN, -1, INT32_MIN }, { INT32_MIN, 2, INT32_MIN / 2 } };
        for (const auto& c : cases)
            EXPECT_EQ(RoomOptionHelper::SafeDivide(c.a, c.b), c.quotient) << c.a << " / " << c.b;

        EXPECT_EQ(RoomOptionHelper::BaseDate().get_Ticks(), System::DateTime(2000, 1, 1, 0, 0, 0).get_Ticks());
        EXPECT_EQ(RoomOptionHelper::MaxSlots, 8);
    }

    TEST_F(RoomOptionHelperTest, RatiosOutsideTheRangeOrNotNumbersAreRefused)
    {
        Ref<RoomOptionHelper> helper = AddScript<RoomOptionHelper>("Form");
        helper->RatioInput = Child<MorvaEngine::UI::InputField>("Ratio");
        // Both bounds are accepted: 0.01 and 99 pass, 0.005 and 100 do not. A comma is skipped as
        // a group separator, so "1,5" reads as 15 and not 1.5. A refusal returns -1 with a notice
        // that tells a number out of range from text that is no number.
        const struct
        {
            const char* text;
            float result;
            const char* notice;  // null: none
        } cases[] = {
            { "0.005", -1, "range" }, { "100", -1, "range" },  { "abc", -1, "number" }, { "0.01", 0.01f, nullptr },
            { "99", 99, nullptr },    { "1,5", 15, nullptr }, { "2.5", 2.5f, nullptr },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.text);
            // Shown notices pile up across reads; without clearing them, the exact comparison
            // below would also see those of earlier cases.
            game::NoticeService::get_ShownTexts()->Clear();
            helper->RatioInput->set_text(Str(c.text));
            EXPECT_EQ(helper->ReadRatio(), c.result);
            std::vector<std::string> expected;
            if (c.notice != nullptr)
                expected.push_back(Utf8(std::string(c.notice) == "range" ? texts::RatioOutOfRange() : texts::RatioNotANumber()));
            EXPECT_EQ(Notices(), expected);
        }
        // Empty input is not refused: it reads as 1, the default text is written back into the
        // field, and one notice says so.
        game::NoticeService::get_ShownTexts()->Clear();
        helper->RatioInput->set_text(Str(""));
        EXPECT_EQ(helper->ReadRatio(), 1.0f);
        EXPECT_EQ(Utf8(helper->RatioInput->get_text()), Utf8(texts::RatioDefault()));
        EXPECT_EQ(Notices(), (std::vector<std::string>{ Utf8(texts::RatioEmpty()) }));
        // The field holds the default text from the step before; setting null must still read as
        // 1.
        helper->RatioInput->set_text(nullptr);
        EXPECT_EQ(helper->ReadRatio(), 1.0f);
    }
    // A window that records what the room screen's slots pass on.
    class RecordingWindow final : public RoomOptionHelper
    {
        QUORAX_CLASS(RecordingWindow, "RoomOptionHelperTests", "RecordingWindow", RoomOptionHelper)

    public:
        // No test passes -7, so a field still holding it shows that its handler was not called.
        RecordingWindow() : value(-7), clicked(-7) {}
        void OnItemValue(int32_t v) override { value = v; }
        // The base class answers false here; answering true lets the test see this override's
        // result come back through OnItemClick.
        bool OnClick(Ref<game::UiItem>, int32_t v) override
        {
            clicked = v;
            return true;
        }
        int32_t value;
        int32_t clicked;
    };
}
// Stands outside the unnamed namespace, which is closed above and reopened below; the class name
// still resolves because an unnamed namespace's members are visible in the enclosing one.
QUORAX_REGISTER(RecordingWindow, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
namespace
{
    TEST_F(RoomOptionHelperTest, TheWindowBaseAnswersItsDefaultsAndForwardsTheRoomScreensSlots)
    {
        Ref<RoomOptionHelper> helper = AddScript<RoomOptionHelper>("Form");
        EXPECT_EQ(helper->FreeUntil().get_Ticks(), RoomOptionHelper::BaseDate().get_Ticks());
        EXPECT_EQ(helper->RoundsStep(), RoomOptionHelper::MaxSlots);
        EXPECT_EQ(helper->Variant, 0);
        EXPECT_FALSE(helper->OnClick(nullptr, 1));
        EXPECT_FALSE(helper->OnInput(nullptr, Str("x")));
        helper->ReportCost(3, game::CostKind::Default, Str("none listening"));  // no callback: nothing

        Ref<game::RoomRule> rules = New<game::RoomRule>();
        helper->ApplyCommonOption(rules, true);
        EXPECT_TRUE(rules->SharedFlagA && rules->SharedFlagB && rules->SharedFlagC);
        // Cleared first, so that the flags found set after -3 come from that call and not from
        // ApplyCommonOption.
        RoomOptionHelper::SetAllowFlags(rules, 0);
        EXPECT_FALSE(rules->SharedFlagA || rules->SharedFlagB || rules->SharedFlagC);
        RoomOptionHelper::SetAllowFlags(rules, -3);  // any non-zero value
        EXPECT_TRUE(rules->SharedFlagA && rules->SharedFlagB && rules->SharedFlagC);

        Ref<RecordingWindow> window = AddScript<RecordingWindow>("Window");
        // OnValue must reach the OnItemValue override with its number unchanged.
        window->OnValue(2);
        EXPECT_EQ(window->value, 2);
        // A boxed integer passes through and a boxed bool becomes 1 or 0. Null and a string become
        // 0; the text "7" is not parsed.
        const struct
        {
            Ref<System::Object> argument;
            int32_t value;
        } cases[] = { { Box<int32_t>(5), 5 }, { Box(true), 1 }, { Box(false), 0 }, { nullptr, 0 }, { Str("7"), 0 } };
        for (const auto& c : cases)
        {
            EXPECT_TRUE(window->OnItemClick(Child<game::UiItem>("Item"), c.argument));
            EXPECT_EQ(window->clicked, c.value);
        }
    }

    TEST_F(RoomOptionHelperTest, ThePricesAreTheCurrentGamesCostValue)
    {
        EXPECT_EQ(controller->get_CurrentGameId(), kGame);
        EXPECT_EQ(controller->PrefillGameId, -1);
        // The premium and standard prices both read this one field, so a single change moves both.
        entry->CostValue = 6;
        EXPECT_EQ(controller->get_PremiumPrice(), 6);
        EXPECT_EQ(controller->get_StandardPrice(), 6);
        EXPECT_EQ(controller->get_PremiumKind(), game::CostKind::Default);
        EXPECT_EQ(controller->get_StandardKind(), game::CostKind::Default);
        // Renumbering the listed entry and making an unlisted one current leaves the lookup for
        // kGame + 2 with no match: the price falls to 0 and the missing id is logged.
        entry->GameId = kGame + 1;  // the current entry no longer in the list under the current id
        game::RequestApi::get_Instance()->currentEntry = New<game::GameEntry>();
        game::RequestApi::get_Instance()->currentEntry->GameId = kGame + 2;
        GameLogCapture log;
        EXPECT_EQ(controller->get_PremiumPrice(), 0);
        EXPECT_TRUE(log.Contains(std::to_string(kGame + 2)));
    }

    // The type initialiser runs once per process, so it is watched in a process of its own
    // (the test runs again there, from its start).
    TEST(RoomTypeInitialiserTest, ThePageCodeStartsAt0AndTheFiveDirectionNamesAreSet)
    {
        // The threadsafe style starts the test program anew for the child; a plain fork would
        // inherit an initialiser that had already run.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // PageCode is given the sharing code first, so that the 0 read afterwards is the
        // initialiser's own write. The child reports only through its exit code, 0 when both
        // checks hold, and _Exit leaves without running static destructors.
        EXPECT_EXIT(
            {
                SessionController::PageCode = SessionController::kSharingPageCode;
                quorax::TypeInit<SessionController>();
                Ref<Array<Ref<System::String>>> names = SessionController::DirectionNames;
                bool named = names.Get() != nullptr && names->get_Length() == 5;
                for (int32_t i = 0; named && i < 5; ++i)
                    named = !System::String::IsNullOrEmpty(names->at(i));
                std::_Exit(SessionController::PageCode == 0 && named ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace room_option_helper_tests
