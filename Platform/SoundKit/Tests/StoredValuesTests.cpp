// What the kit stores without mixing it yet: held non-blocking opens, and a channel's 3D
// values and reverb send with their checks.
#include <math.h>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Checks values that can be set, read back or refused without listening to any output; no test
// here renders a block. The fixture starts the system for each test and lets go of held opens
// afterwards. One test drives a held open by hand from loading to error, while the others work on
// a paused channel: they set its 3D values, compare the results and read some of them back. The
// last one makes a setter fail on purpose.
class StoredValuesTest : public KitFixture
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        // The hold is switched by a free function and not through the system, so it is turned off
        // here even when a test stops early; otherwise later opens would hang in loading.
        Test_HoldNonBlockingOpens(false);
        KitFixture::TearDown();
    }

    // The starting 1000 matches neither expected percentage, so a getter that leaves it untouched
    // fails. Loading reads 0 percent; ready and error both read 100.
    OpenState StateOf(Sound* sound)
    {
        OpenState state = kOpenStateError;
        unsigned int percent = 1000;
        EXPECT_EQ(sound->getOpenState(&state, &percent, nullptr, nullptr), kOk);
        EXPECT_EQ(percent, state == kOpenStateLoading ? 0u : 100u);
        return state;
    }
};

TEST_F(StoredValuesTest, AHeldNonBlockingOpenLoadsUntilItIsFinished)
{
    // Must come before the open, because the hold acts on opens made while it is on.
    Test_HoldNonBlockingOpens(true);
    Sound* held = MakeSound(kSoundFormatPcm16, 1, 48000, 64, kNonBlocking);
    Sound* blocking = MakeRamp(64);
    EXPECT_EQ(StateOf(held), kOpenStateLoading);
    EXPECT_EQ(StateOf(blocking), kOpenStateReady) << "only non-blocking opens are held";

    // Loading is not a state an open can finish in, so the call is refused and the sound stays as
    // it was.
    EXPECT_EQ(Test_FinishOpen(held, kOpenStateLoading), kErrInvalidParam);
    EXPECT_EQ(StateOf(held), kOpenStateLoading);
    ASSERT_EQ(Test_FinishOpen(held, kOpenStateError), kOk);
    EXPECT_EQ(StateOf(held), kOpenStateError);

    // The first sound is already finished, so this matters for the next open, which must be ready
    // at once.
    Test_HoldNonBlockingOpens(false);
    EXPECT_EQ(StateOf(MakeSound(kSoundFormatPcm16, 1, 48000, 64, kNonBlocking)), kOpenStateReady);

    // A sound whose open ended in error can still be released. After that its pointer serves just
    // as a stale handle.
    ASSERT_EQ(held->release(), kOk);
    EXPECT_EQ(Test_FinishOpen(held, kOpenStateReady), kErrInvalidHandle);
}

TEST_F(StoredValuesTest, ConeOrientationAndReverbSendReadBackAsSet)
{
    Channel* channel = Play(MakeRamp(4800), true);
    // Filled with a value that differs from the default, so the 1 must come from the getter.
    Vector cone{9.0f, 9.0f, 9.0f};
    ASSERT_EQ(channel->get3DConeOrientation(&cone), kOk);
    EXPECT_EQ(cone.z, 1.0f) << "the default faces forward";

    const Vector set{0.25f, -1.0f, 0.5f};
    ASSERT_EQ(channel->set3DConeOrientation(&set), kOk);
    ASSERT_EQ(channel->get3DConeOrientation(&cone), kOk);
    EXPECT_EQ(cone.x, 0.25f);
    EXPECT_EQ(cone.y, -1.0f);
    EXPECT_EQ(cone.z, 0.5f);

    const ReverbChannelProperties send{-10000};
    ASSERT_EQ(channel->setReverbProperties(&send), kOk);
    ReverbChannelProperties read{0};
    ASSERT_EQ(channel->getReverbProperties(&read), kOk);
    EXPECT_EQ(read.Room, -10000);

    EXPECT_EQ(channel->set3DConeOrientation(nullptr), kErrInvalidParam);
    EXPECT_EQ(channel->getReverbProperties(nullptr), kErrInvalidParam);
}

TEST_F(StoredValuesTest, ThreeDValuesAreChecked)
{
    Channel* channel = Play(MakeRamp(4800), true);
    const Vector bad{NAN, 0.0f, 0.0f};
    const Vector good{1.0f, 2.0f, 3.0f};
    // The calls run while the array is being filled, from top to bottom on the same channel; the
    // loop afterwards merely compares the stored results. Each minimum or maximum row breaks a
    // single rule: -2 with 0 has its distances in order, so the negative minimum alone is refused.
    struct Case
    {
        const char* what;
        Result result;
        Result expected;
    } cases[] = {
        {"position and velocity", channel->set3DAttributes(&good, &good), kOk},
        {"velocity only", channel->set3DAttributes(nullptr, &good), kOk},
        {"a NaN position", channel->set3DAttributes(&bad, nullptr), kErrInvalidFloat},
        {"min 0, max 0", channel->set3DMinMaxDistance(0.0f, 0.0f), kOk},
        {"min below 0", channel->set3DMinMaxDistance(-2.0f, 0.0f), kErrInvalidParam},
        {"max below min", channel->set3DMinMaxDistance(5.0f, 4.0f), kErrInvalidParam},
        {"infinite max", channel->set3DMinMaxDistance(1.0f, INFINITY), kErrInvalidFloat},
        {"pan level above 1 (clamped)", channel->set3DPanLevel(1.5f), kOk},
        {"NaN pan level", channel->set3DPanLevel(NAN), kErrInvalidFloat},
        {"spread above 360 (clamped)", channel->set3DSpread(400.0f), kOk},
        {"negative doppler level (clamped)", channel->set3DDopplerLevel(-1.0f), kOk},
        {"NaN cone", channel->set3DConeOrientation(&bad), kErrInvalidFloat},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    // Stopping ends the channel, so its pointer becomes a stale handle even for a value that was
    // valid before.
    ASSERT_EQ(channel->stop(), kOk);
    EXPECT_EQ(channel->set3DPanLevel(0.5f), kErrInvalidHandle) << "an ended channel";
}

TEST_F(StoredValuesTest, ThreeDCallsCanBeMadeToFail)
{
    Channel* channel = Play(MakeRamp(4800), true);
    // The 1 picks the next call by that name. The second call below is past it and succeeds.
    ASSERT_EQ(Test_InjectFault("Channel::set3DPanLevel", kErrNotReady, 1), kOk);
    EXPECT_EQ(channel->set3DPanLevel(0.5f), kErrNotReady);
    EXPECT_EQ(channel->set3DPanLevel(0.5f), kOk);
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
