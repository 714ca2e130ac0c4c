// The room number pad: digits into its slots, the completed number handed over and the pad
// cleared, backspace and a full pad without a handler.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/RoomNumberPad.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"

namespace room_number_pad_tests
{
using namespace game_test;
using game::RoomNumberPad;

namespace
{
    // Written by a lambda without captures, hence not fixture members. The digits never give a
    // negative number, so -1 means nothing was handed over.
    int32_t s_Completed;
    int32_t s_CompletedCalls;

    class RoomNumberPadTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_Completed = -1;
            s_CompletedCalls = 0;
            // The slots must exist before Clear puts the pad into its empty state, from which
            // every test starts.
            pad = AddScript<RoomNumberPad>("Pad");
            pad->slots = Array<Ref<MorvaEngine::UI::Text>>::New(6);
            for (int32_t i = 0; i < 6; ++i)
                pad->slots->at(i) = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject(("Slot" + std::to_string(i)).c_str(), pad->get_gameObject()));
            pad->Clear();
        }
        // A bar follows each slot, filled or not, so six empty slots read "||||||" and a lone 8 in
        // the first reads "8||||||".
        std::string Slots()
        {
            std::string text;
            for (int32_t i = 0; i < pad->slots->get_Length(); ++i)
                text += Utf8(pad->slots->at(i)->get_text()) + "|";
            return text;
        }
        // Called only by tests that want completion. Without it the pad stays full after the sixth
        // digit.
        void Handle()
        {
            pad->onComplete = System::Action<int32_t>::Create([](int32_t number) {
                s_Completed = number;
                ++s_CompletedCalls;
            });
        }
        Ref<RoomNumberPad> pad;
    };

    TEST_F(RoomNumberPadTest, SixDigitsHandTheNumberOverAndLeaveThePadEmpty)
    {
        Handle();
        for (int32_t d : { 1, 2, 3, 4, 5 })
            pad->AddDigit(d);
        // Five digits must not complete the number; the sixth does so within its own AddDigit
        // call.
        EXPECT_EQ(s_CompletedCalls, 0);
        EXPECT_EQ(Slots(), "1|2|3|4|5||");
        pad->AddDigit(6);
        EXPECT_EQ(s_CompletedCalls, 1);
        EXPECT_EQ(s_Completed, 123456);
        EXPECT_EQ(pad->position, 0);
        EXPECT_EQ(Slots(), "||||||");
    }

    TEST_F(RoomNumberPadTest, ALeadingZeroIsPartOfTheTextButNotOfTheNumber)
    {
        Handle();
        for (int32_t d : { 0, 4, 2, 1, 7, 3 })
            pad->AddDigit(d);
        // The slots took 0, 4, 2, 1, 7, 3, and as a number 042173 is 42173.
        EXPECT_EQ(s_Completed, 42173);
    }

    TEST_F(RoomNumberPadTest, BackspaceEmptiesTheLastFilledSlotAndDoesNothingOnAnEmptyPad)
    {
        pad->Backspace();
        EXPECT_EQ(pad->position, 0);
        EXPECT_EQ(Slots(), "||||||");
        pad->AddDigit(8);
        pad->AddDigit(9);
        pad->Backspace();
        EXPECT_EQ(pad->position, 1);
        EXPECT_EQ(Slots(), "8||||||");
    }

    TEST_F(RoomNumberPadTest, WithoutAHandlerAFullPadIgnoresFurtherDigits)
    {
        // The seventh digit is dropped: it neither overwrites the 6 nor moves the position past
        // the last slot.
        for (int32_t d : { 1, 2, 3, 4, 5, 6, 7 })
            pad->AddDigit(d);
        EXPECT_EQ(pad->position, 6);
        EXPECT_EQ(Slots(), "1|2|3|4|5|6|");
        pad->Clear();
        EXPECT_EQ(pad->position, 0);
        EXPECT_EQ(Slots(), "||||||");
    }
}
}
