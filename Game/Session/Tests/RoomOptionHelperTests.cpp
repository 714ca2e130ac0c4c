// The room-creation dialogs' helper: the option text, digit conversions, the division that
// never traps and the ratio input.
#include "Game/Session/Tests/Support/RoomFixture.h"

#include <climits>
#include <cstdlib>

#include "Game/Session/Room/RoomOptionHelper.h"
#include "Game/Session/Room/SessionTexts.h"

namespace
{
    using namespace room_test;
    using game::RoomOptionHelper;
    namespace texts = game::session_texts;

    class RoomOptionHelperTest : public RoomTest
    {
    };

    TEST_F(RoomOptionHelperTest, OptionTextsChangeOnePositionAtATime)
    {
        Ref<System::String> fresh = RoomOptionHelper::NewOptionText();
        EXPECT_EQ(Utf8(fresh), std::string(50, '0'));
        Ref<System::String> changed = RoomOptionHelper::SetOptionChar(fresh, 3, u'1');
        EXPECT_NE(changed.Get(), fresh.Get());
        EXPECT_EQ(Utf8(changed), std::string(50, '0').replace(3, 1, "1"));
        EXPECT_EQ(Utf8(fresh), std::string(50, '0'));
        EXPECT_EQ(RoomOptionHelper::SetOptionChar(changed, 3, u'1').Get(), changed.Get());
        EXPECT_EQ(Utf8(RoomOptionHelper::SetOptionChar(fresh, 49, u'7')), std::string(49, '0') + "7");

        EXPECT_EQ(Utf8(RoomOptionHelper::SetOptionChar(Str(""), 0, u'1')), "");
        EXPECT_TRUE(Logged(2, Utf8(texts::OptionIndexPast()) + "0"));
        EXPECT_EQ(Utf8(RoomOptionHelper::SetOptionChar(fresh, 50, u'1')), "");
        EXPECT_TRUE(Logged(2, Utf8(texts::OptionIndexPast()) + "50"));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { RoomOptionHelper::SetOptionChar(fresh, -1, u'1'); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { RoomOptionHelper::SetOptionChar(nullptr, 0, u'1'); }));
    }

    TEST_F(RoomOptionHelperTest, DigitsAndDivision)
    {
        EXPECT_EQ(RoomOptionHelper::DigitCode(u':'), 0);
        EXPECT_EQ(RoomOptionHelper::DigitCode(u'/'), 0);
        EXPECT_EQ(RoomOptionHelper::DigitCode(u'0'), 48);
        EXPECT_EQ(RoomOptionHelper::DigitCode(u'9'), 57);
        EXPECT_EQ(RoomOptionHelper::CharToDigit(u'7'), 7);
        EXPECT_EQ(RoomOptionHelper::DigitToChar(7), u'7');
        EXPECT_EQ(RoomOptionHelper::DigitToChar(65536 + 1), u'1');  // kept to 16 bits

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
            game::NoticeService::get_ShownTexts()->Clear();
            helper->RatioInput->set_text(Str(c.text));
            EXPECT_EQ(helper->ReadRatio(), c.result);
            std::vector<std::string> expected;
            if (c.notice != nullptr)
                expected.push_back(Utf8(std::string(c.notice) == "range" ? texts::RatioOutOfRange() : texts::RatioNotANumber()));
            EXPECT_EQ(Notices(), expected);
        }
        game::NoticeService::get_ShownTexts()->Clear();
        helper->RatioInput->set_text(Str(""));
        EXPECT_EQ(helper->ReadRatio(), 1.0f);
        EXPECT_EQ(Utf8(helper->RatioInput->get_text()), Utf8(texts::RatioDefault()));
        EXPECT_EQ(Notices(), (std::vector<std::string>{ Utf8(texts::RatioEmpty()) }));
        helper->RatioInput->set_text(nullptr);
        EXPECT_EQ(helper->ReadRatio(), 1.0f);
    }
    // The type initialiser runs once per process, so it is watched in a process of its own
    // (the test runs again there, from its start).
    TEST(RoomTypeInitialiserTest, ThePageCodeStartsAt0AndTheFiveDirectionNamesAreSet)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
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
