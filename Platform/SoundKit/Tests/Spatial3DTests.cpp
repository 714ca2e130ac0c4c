// 3D channels: panning by the listener, spread, the blend with the 2D pan, rolloff from the
// callback and by default, and where the callback runs. A constant mono sound of 0.5 shows
// each side's gain in every output frame.
#include <math.h>

#include <atomic>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Plays a constant mono sound through the kit and compares left and right output samples with
// gains worked out by hand. The parameterised test sets up the listener and a paused channel from
// a table row, calls update so that the 3D gains are computed, then renders one block and reads
// it. A recording callback reports through a global pointer, which has to be set before the
// callback is registered. The later tests check when a rolloff answer takes effect, which thread
// asks for it, and how the 3D setters answer bad arguments.
constexpr float kLevel = 0.5f;
// The sine and cosine of 45 degrees, which is what both sides get from a 3D source straight ahead.
constexpr float kHalf = 0.70710678f;

// Carries a test's chosen answer into the callback and its observations back out. The counter and
// the thread flag are atomic because a call from a mixer thread would write them while the test
// thread reads them.
struct RolloffRecord
{
    std::atomic<int> calls{0};
    std::atomic<bool> offThread{false};
    // Has no initial value, so a test must set it before the callback can run and compare against
    // it.
    pthread_t expected;
    Channel* channel = nullptr;
    float distance = -1.0f;
    float answer = 1.0f;
};
// The callback's arguments carry no user pointer, so it finds the running test's record here.
// RecordRolloff dereferences this unchecked, so it must be set before a call can arrive.
RolloffRecord* g_Rolloff = nullptr;

float RecordRolloff(Channel* channel, float distance)
{
    RolloffRecord& r = *g_Rolloff;
    ++r.calls;
    if (!pthread_equal(pthread_self(), r.expected))
        r.offThread = true;
    r.channel = channel;
    r.distance = distance;
    return r.answer;
}

struct PanCase
{
    const char* name;
    Vector listenerForward;
    Vector position;
    float panLevel;
    float spread;
    float pan;
    Mode mode;
    float minDistance, maxDistance;
    float rolloff;  // the callback's answer; negative: no callback
    float left, right;
};

// The 3D sides follow the cosine and sine of 45 degrees plus half the angle to the right. At 45
// degrees right that makes 67.5: 0.5 * 0.3827 = 0.191 left and 0.5 * 0.9239 = 0.462 right. A
// centred 2D pan instead gives both sides gain 1, so pan level 0.5 with a source on the right
// gives left (1 + 0) / 2 and right (1 + 1) / 2. Spread 180 gives left (0 + 0.7071) / 2. Default
// rolloff is min over distance, held between min and max: distance 10 with max 4 gives 1 / 4.
const PanCase kPanCases[] = {
    {"FrontIsEqual", {0, 0, 1}, {0, 0, 5}, 1, 0, 0, k3D, 1, 10000, 1, kLevel * kHalf, kLevel * kHalf},
    {"RightIsLouderOnTheRight", {0, 0, 1}, {5, 0, 0}, 1, 0, 0, k3D, 1, 10000, 1, 0, kLevel},
    {"LeftIsLouderOnTheLeft", {0, 0, 1}, {-5, 0, 0}, 1, 0, 0, k3D, 1, 10000, 1, kLevel, 0},
    {"FortyFiveDegreesRight", {0, 0, 1}, {5, 0, 5}, 1, 0, 0, k3D, 1, 10000, 1, kLevel * 0.38268343f, kLevel * 0.92387953f},
    {"BehindPansLikeInFront", {0, 0, 1}, {0, 0, -5}, 1, 0, 0, k3D, 1, 10000, 1, kLevel * kHalf, kLevel * kHalf},
    {"AboveCountsAsInFront", {0, 0, 1}, {0, 5, 0}, 1, 0, 0, k3D, 1, 10000, 1, kLevel * kHalf, kLevel * kHalf},
    {"ListenerTurnedRightHearsForwardOnTheLeft", {1, 0, 0}, {0, 0, 5}, 1, 0, 0, k3D, 1, 10000, 1, kLevel, 0},
    {"Spread360IsEqual", {0, 0, 1}, {5, 0, 0}, 1, 360, 0, k3D, 1, 10000, 1, kLevel * kHalf, kLevel * kHalf},
    {"Spread180IsHalfwayToEqual", {0, 0, 1}, {5, 0, 0}, 1, 180, 0, k3D, 1, 10000, 1, kLevel * kHalf * 0.5f,
     kLevel * (1.0f + kHalf) * 0.5f},
    {"PanLevelZeroIsThe2DPan", {0, 0, 1}, {5, 0, 0}, 0, 0, -1, k3D, 1, 10000, 1, kLevel, 0},
    {"PanLevelHalfBlends", {0, 0, 1}, {5, 0, 0}, 0.5f, 0, 0, k3D, 1, 10000, 1, kLevel * 0.5f, kLevel},
    {"PanLevelAboveOneActsAsOne", {0, 0, 1}, {5, 0, 0}, 1.5f, 0, -1, k3D, 1, 10000, 1, 0, kLevel},
    {"CallbackScalesThe3DPart", {0, 0, 1}, {0, 0, 5}, 1, 0, 0, k3D, 1, 10000, 0.25f, kLevel * 0.25f * kHalf,
     kLevel * 0.25f * kHalf},
    {"CallbackLeavesThe2DPart", {0, 0, 1}, {0, 0, 5}, 0.5f, 0, 0, k3D, 1, 10000, 0, kLevel * 0.5f, kLevel * 0.5f},
    {"DefaultRolloffAtTwiceMin", {0, 0, 1}, {0, 0, 2}, 1, 0, 0, k3D, 1, 10000, -1, kLevel * 0.5f * kHalf,
     kLevel * 0.5f * kHalf},
    {"DefaultRolloffInsideMinIsFull", {0, 0, 1}, {0, 0, 0.5f}, 1, 0, 0, k3D, 1, 10000, -1, kLevel * kHalf,
     kLevel * kHalf},
    {"DefaultRolloffHeldAtMax", {0, 0, 1}, {0, 0, 10}, 1, 0, 0, k3D, 1, 4, -1, kLevel * 0.25f * kHalf,
     kLevel * 0.25f * kHalf},
    {"TwoDModeIgnoresPosition", {0, 0, 1}, {5, 0, 0}, 1, 0, 0, k2D, 1, 10000, 0, kLevel, kLevel},
};

class PanTest : public KitFixture, public ::testing::WithParamInterface<PanCase>
{
protected:
    void SetUp() override
    {
        Start();
        g_Rolloff = &m_Rolloff;
        m_Rolloff.expected = pthread_self();
    }
    void TearDown() override
    {
        // The record stays reachable until the base teardown is done, so a callback arriving
        // during it would not meet a null pointer.
        KitFixture::TearDown();
        g_Rolloff = nullptr;
    }
    RolloffRecord m_Rolloff;
};

TEST_P(PanTest, SidesGetTheirGains)
{
    const PanCase& p = GetParam();
    const Vector up{0, 1, 0};
    // Sets the orientation alone. The distance expected at the end is measured from the origin, so
    // the listener must still be there.
    ASSERT_EQ(m_System->set3DListenerAttributes(0, nullptr, nullptr, &p.listenerForward, &up), kOk);
    // Zero is a real answer that silences the 3D part, so it registers the callback. A negative
    // value leaves the default rolloff in force.
    if (p.rolloff >= 0.0f)
    {
        m_Rolloff.answer = p.rolloff;
        ASSERT_EQ(m_System->set3DRolloffCallback(RecordRolloff), kOk);
    }
    // Starts paused so that no frame is mixed before all the settings are in place.
    Channel* channel = Play(MakeConstant(kLevel, 4096), true);
    ASSERT_EQ(channel->setMode(p.mode), kOk);
    // The k2D row makes these 3D calls too, and they must succeed there even though the position
    // has no effect on its sound.
    ASSERT_EQ(channel->set3DAttributes(&p.position, nullptr), kOk);
    ASSERT_EQ(channel->set3DMinMaxDistance(p.minDistance, p.maxDistance), kOk);
    ASSERT_EQ(channel->set3DPanLevel(p.panLevel), kOk);
    ASSERT_EQ(channel->set3DSpread(p.spread), kOk);
    ASSERT_EQ(channel->setPan(p.pan), kOk);
    ASSERT_EQ(channel->setPaused(false), kOk);
    // This is the step that asks the callback. The expected count of 1 relies on there being a
    // single update.
    ASSERT_EQ(m_System->update(), kOk);
    std::vector<float> out = Render(1);
    ASSERT_EQ(out.size(), 2u * 1024);
    EXPECT_NEAR(out[0], p.left, 1e-6f);
    EXPECT_NEAR(out[1], p.right, 1e-6f);
    // Compares the first and last frame exactly, so a gain that ramped within the block would
    // fail.
    EXPECT_EQ(out[2 * 1023], out[0]) << "every frame alike";
    EXPECT_EQ(out[2 * 1023 + 1], out[1]);
    if (p.rolloff >= 0.0f && (p.mode & k3D) != 0)
    {
        EXPECT_EQ(m_Rolloff.calls.load(), 1);
        EXPECT_EQ(m_Rolloff.channel, channel);
        const float d = sqrtf(p.position.x * p.position.x + p.position.y * p.position.y + p.position.z * p.position.z);
        EXPECT_FLOAT_EQ(m_Rolloff.distance, d);
    }
    else
    {
        EXPECT_EQ(m_Rolloff.calls.load(), 0) << "only 3D channels with a callback set are asked";
    }
}

// GoogleTest builds the test names from this text, so row names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Channels, PanTest, ::testing::ValuesIn(kPanCases),
                         [](const ::testing::TestParamInfo<PanCase>& info) { return std::string(info.param.name); });

class RolloffTest : public KitFixture
{
protected:
    void TearDown() override
    {
        KitFixture::TearDown();
        g_Rolloff = nullptr;
    }
    RolloffRecord m_Rolloff;
};

TEST_F(RolloffTest, AnswerHoldsFromTheNextUpdateOn)
{
    Start();
    g_Rolloff = &m_Rolloff;
    m_Rolloff.expected = pthread_self();
    m_Rolloff.answer = 0.5f;
    ASSERT_EQ(m_System->set3DRolloffCallback(RecordRolloff), kOk);
    Channel* channel = Play(MakeConstant(kLevel, 4096), false);
    ASSERT_EQ(channel->setMode(k3D), kOk);
    // No update has run yet, so the callback has not been asked and its 0.5 must not be heard.
    std::vector<float> before = Render(1);
    EXPECT_NEAR(before[0], kLevel * kHalf, 1e-6f) << "a new channel starts at gain 1";
    ASSERT_EQ(m_System->update(), kOk);
    // A mixer that asked again would be heard here: 0.5 * 0.1 * 0.7071 = 0.035 instead of 0.177.
    m_Rolloff.answer = 0.1f;  // the next update's answer
    std::vector<float> after = Render(2);
    EXPECT_NEAR(after[0], kLevel * 0.5f * kHalf, 1e-6f);
    // Index 2 * 1024 is the left sample of the second block's first frame.
    EXPECT_NEAR(after[2 * 1024], kLevel * 0.5f * kHalf, 1e-6f) << "until the next update";
    EXPECT_EQ(m_Rolloff.calls.load(), 1);
}

TEST_F(RolloffTest, CallbackRunsInUpdateOnItsCallerNeverOnTheMixerThread)
{
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.virtualClock = true;
    Start(options);
    g_Rolloff = &m_Rolloff;
    m_Rolloff.expected = pthread_self();
    m_Rolloff.answer = 0.25f;
    ASSERT_EQ(m_System->set3DRolloffCallback(RecordRolloff), kOk);
    // The 4096 frames last exactly four blocks: three mixed before the update and one after it.
    Channel* channel = Play(MakeConstant(kLevel, 4096), false);
    ASSERT_EQ(channel->setMode(k3D), kOk);
    ASSERT_EQ(m_System->advanceClock(3 * 1024), kOk);
    EXPECT_EQ(m_Rolloff.calls.load(), 0) << "the mixer never calls it";
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(m_Rolloff.calls.load(), 1);
    EXPECT_FALSE(m_Rolloff.offThread.load());
    // Throws away what was mixed before the update, so the next Drain returns just the block with
    // the new gain.
    Drain();
    ASSERT_EQ(m_System->advanceClock(1024), kOk);
    std::vector<float> out = Drain();
    ASSERT_EQ(out.size(), 2u * 1024);
    EXPECT_NEAR(out[0], kLevel * 0.25f * kHalf, 1e-6f);
}

TEST_F(RolloffTest, RemovingTheCallbackRestoresTheDefault)
{
    Start();
    g_Rolloff = &m_Rolloff;
    m_Rolloff.expected = pthread_self();
    m_Rolloff.answer = 0.0f;
    ASSERT_EQ(m_System->set3DRolloffCallback(RecordRolloff), kOk);
    Channel* channel = Play(MakeConstant(kLevel, 4096), false);
    ASSERT_EQ(channel->setMode(k3D), kOk);
    ASSERT_EQ(m_System->update(), kOk);
    EXPECT_EQ(Render(1)[0], 0.0f);
    // No update stands between the removal and the render, so the default has to come back at
    // once, without waiting for one as a new answer does.
    ASSERT_EQ(m_System->set3DRolloffCallback(nullptr), kOk);
    EXPECT_NEAR(Render(1)[0], kLevel * kHalf, 1e-6f) << "at the listener: full";
}

// The call is a plain function pointer, so a row can use a lambda only if it captures nothing.
struct ArgumentCase
{
    const char* call;
    Result (*make)(System*, Channel*);
    Result expected;
};

// These values sit at namespace scope so that the capture-free lambdas below can name them.
const float kNaN = NAN;
const Vector kUp{0, 1, 0};
const Vector kInfinite{INFINITY, 0, 0};

// Non-finite values answer kErrInvalidFloat, while finite ones out of range answer
// kErrInvalidParam. Equal distances pass, even 0 and 0. For set3DSettings, zero is accepted as the
// first argument but not as the second.
const ArgumentCase kArgumentCases[] = {
    {"set3DPanLevel(NaN)", [](System*, Channel* c) { return c->set3DPanLevel(kNaN); }, kErrInvalidFloat},
    {"set3DSpread(NaN)", [](System*, Channel* c) { return c->set3DSpread(kNaN); }, kErrInvalidFloat},
    {"set3DAttributes(infinite)", [](System*, Channel* c) { return c->set3DAttributes(&kInfinite, nullptr); },
     kErrInvalidFloat},
    {"set3DMinMaxDistance(2, 1)", [](System*, Channel* c) { return c->set3DMinMaxDistance(2, 1); }, kErrInvalidParam},
    {"set3DMinMaxDistance(-1, 0)", [](System*, Channel* c) { return c->set3DMinMaxDistance(-1, 0); },
     kErrInvalidParam},
    {"set3DMinMaxDistance(0, 0)", [](System*, Channel* c) { return c->set3DMinMaxDistance(0, 0); }, kOk},
    {"set3DConeOrientation(null)", [](System*, Channel* c) { return c->set3DConeOrientation(nullptr); },
     kErrInvalidParam},
    {"setReverbProperties(null)", [](System*, Channel* c) { return c->setReverbProperties(nullptr); },
     kErrInvalidParam},
    {"set3DListenerAttributes(1)",
     [](System* s, Channel*) { return s->set3DListenerAttributes(1, nullptr, nullptr, nullptr, &kUp); },
     kErrInvalidParam},
    {"set3DListenerAttributes(infinite)",
     [](System* s, Channel*) { return s->set3DListenerAttributes(0, &kInfinite, nullptr, nullptr, nullptr); },
     kErrInvalidFloat},
    {"set3DSettings(0, 0, 1)", [](System* s, Channel*) { return s->set3DSettings(0, 0, 1); }, kErrInvalidParam},
    {"set3DSettings(-1, 1, 1)", [](System* s, Channel*) { return s->set3DSettings(-1, 1, 1); }, kErrInvalidParam},
    {"set3DSettings(NaN, 1, 1)", [](System* s, Channel*) { return s->set3DSettings(kNaN, 1, 1); }, kErrInvalidFloat},
    {"set3DSettings(0, 1, 2)", [](System* s, Channel*) { return s->set3DSettings(0, 1, 2); }, kOk},
};

class Spatial3DArgumentTest : public KitFixture
{
};

TEST_F(Spatial3DArgumentTest, RefusedValuesAnswerTheirResults)
{
    Start();
    Channel* channel = Play(MakeConstant(kLevel, 64), true);
    // The rows share one system and channel and run in order, so an accepted row leaves its values
    // set for those after it.
    for (const ArgumentCase& a : kArgumentCases)
        EXPECT_EQ(a.make(m_System, channel), a.expected) << a.call;
}

TEST_F(Spatial3DArgumentTest, ConeAndReverbSendReadBackAsSetWithTheSendClamped)
{
    Start();
    Channel* channel = Play(MakeConstant(kLevel, 64), true);
    Vector cone{0, 0, 0};
    ASSERT_EQ(channel->get3DConeOrientation(&cone), kOk);
    EXPECT_EQ(cone.z, 1.0f) << "starts forward";
    // Not of unit length, so reading back the same numbers shows that the vector is stored without
    // being normalised.
    const Vector set{0.5f, -1, 2};
    ASSERT_EQ(channel->set3DConeOrientation(&set), kOk);
    ASSERT_EQ(channel->get3DConeOrientation(&cone), kOk);
    EXPECT_EQ(cone.x, 0.5f);
    EXPECT_EQ(cone.y, -1.0f);
    EXPECT_EQ(cone.z, 2.0f);
    // Below the range, so it must read back as -10000; 5000 further down is above it and reads
    // back as 1000.
    ReverbChannelProperties send{-20000};
    ASSERT_EQ(channel->setReverbProperties(&send), kOk);
    ASSERT_EQ(channel->getReverbProperties(&send), kOk);
    EXPECT_EQ(send.Room, -10000);
    send.Room = 5000;
    ASSERT_EQ(channel->setReverbProperties(&send), kOk);
    ASSERT_EQ(channel->getReverbProperties(&send), kOk);
    EXPECT_EQ(send.Room, 1000);
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
