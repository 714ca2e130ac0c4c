// The host's touch, controller and language stand-ins.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Platform/Host/HostInputStandIn.h"
#include "Platform/Host/HostLanguageStandIn.h"

namespace host_input_tests
{

namespace
{
    // Fields that aren't passed stay zero through the empty initialiser, so two records differ in
    // finger, phase and kind alone.
    TouchRecord Touch(int finger, int phase, int kind)
    {
        TouchRecord touch = {};
        touch.fingerId = finger;
        touch.phase = phase;
        touch.type = kind;
        return touch;
    }

    // Published touches and joystick names outlive a test, so both are emptied after each one. The
    // language isn't covered here; the test that changes it puts it back itself.
    class HostInput : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            HostStandInClearTouches();
            HostStandInSetJoystickNames(nullptr, 0);
        }
    };
}

TEST_F(HostInput, TheTouchRecordHasTheManagedLayout)
{
    // A field added, resized or moved ahead of one of these shifts its offset and fails here,
    // before code that shares the record by raw layout reads the wrong bytes.
    EXPECT_EQ(offsetof(TouchRecord, position), 4u);
    EXPECT_EQ(offsetof(TouchRecord, deltaPosition), 20u);
    EXPECT_EQ(offsetof(TouchRecord, tapCount), 32u);
    EXPECT_EQ(offsetof(TouchRecord, phase), 36u);
    EXPECT_EQ(offsetof(TouchRecord, type), 40u);
    EXPECT_EQ(offsetof(TouchRecord, azimuthAngle), 64u);
}

TEST_F(HostInput, FingersDownLeaveOutEndedCancelledAndIndirectTouches)
{
    const TouchRecord touches[] = {
        Touch(0, TouchRecord::kBegan, TouchRecord::kDirect),  Touch(1, TouchRecord::kMoved, TouchRecord::kStylus),
        Touch(2, TouchRecord::kEnded, TouchRecord::kDirect),  Touch(3, TouchRecord::kCancelled, TouchRecord::kDirect),
        Touch(4, TouchRecord::kStationary, TouchRecord::kIndirect),
        Touch(5, TouchRecord::kStationary, TouchRecord::kDirect),
    };
    HostStandInSetTouches(touches, 6);
    EXPECT_EQ(GetTouchCount(), 6);
    // Fingers 0, 1 and 5 make the 3: finger 2 has ended, 3 is cancelled and 4 is indirect. A
    // stylus counts like a direct touch.
    EXPECT_EQ(CountActiveNonIndirectTouches(), 3);

    TouchRecord out = {};
    ASSERT_TRUE(GetTouchRecord(5, out));
    EXPECT_EQ(out.fingerId, 5);
    // Six touches have indices 0 to 5, so 6 and -1 are refused. A refused read leaves the record
    // as it was, still holding finger 5.
    EXPECT_FALSE(GetTouchRecord(6, out));
    EXPECT_FALSE(GetTouchRecord(-1, out));
    EXPECT_EQ(out.fingerId, 5);

    HostStandInClearTouches();
    EXPECT_EQ(GetTouchCount(), 0);
    EXPECT_EQ(CountActiveNonIndirectTouches(), 0);
}

TEST_F(HostInput, AtMostOneHundredTwentyEightTouchesArePublished)
{
    std::vector<TouchRecord> many(200, Touch(0, TouchRecord::kBegan, TouchRecord::kDirect));
    HostStandInSetTouches(many.data(), (int)many.size());
    EXPECT_EQ(GetTouchCount(), kHostStandInMaxTouches);
    // A negative count publishes an empty list, and it replaces the earlier touches rather than
    // leaving them in place.
    HostStandInSetTouches(many.data(), -3);
    EXPECT_EQ(GetTouchCount(), 0);
}

TEST_F(HostInput, JoystickNamesReplaceTheListAndAreCut)
{
    std::vector<core::string> names;
    // An entry already in the list shows that the names replace it: two remain afterwards, not
    // three.
    names.emplace_back("stale");
    const std::string longName(300, 'n');
    const char* const reported[] = {"[basic,wired] joystick 0 by Vendor", longName.c_str()};
    HostStandInSetJoystickNames(reported, 2);
    // The counter is cleared just before the question, so the 1 below belongs to this single call.
    HostStandInResetJoystickNamesCallCount();
    GetJoystickNames(names);
    EXPECT_EQ(HostStandInGetJoystickNamesCallCount(), 1);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].c_str(), reported[0]);
    // The 300-character name is cut to one less than the capacity, which leaves room for the
    // terminating zero.
    EXPECT_EQ(names[1].size(), (size_t)kHostStandInJoystickNameCapacity - 1);

    HostStandInSetJoystickNames(nullptr, 0);
    GetJoystickNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(HostInput, TheLanguageIsUnknownUntilSet)
{
    // This holds as long as nothing earlier in the process has left a language set, which is why
    // the last line of the test restores the unknown value.
    EXPECT_EQ(HostGetSystemLanguage(), 42);
    HostStandInSetSystemLanguage(10);
    EXPECT_EQ(HostGetSystemLanguage(), 10);
    HostStandInSetSystemLanguage(kHostSystemLanguageUnknown);
}

}  // namespace host_input_tests
