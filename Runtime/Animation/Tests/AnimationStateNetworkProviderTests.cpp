// The animation state network provider: counts, records written with zero padding, records
// read back (enable, weight, wrapped time) and counts beyond the states clamped.
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

namespace animation_state_network_provider_tests
{
namespace
{
    using legacyanimationtest::AddPosition;

    class NetworkProviderTest : public ::testing::Test, public legacyanimationtest::LegacyAnimationFixture
    {
    protected:
        void SetUp() override
        {
            provider = GetIAnimationStateNetworkProvider();
            // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
            // provider without checking it again.
            ASSERT_NE(nullptr, provider) << "registered at the module's start";
        }
        void AddClips()
        {
            // The order matters: Walk becomes state 0 and Run state 1, and the tests address the
            // records by these positions.
            for (const char* name : {"Walk", "Run"})
            {
                AnimationClip* clip = AddClip(name);
                // The second key at 2 s makes the clip two seconds long, the length by which
                // looping times are wrapped.
                AddPosition(*clip, "", {{0.0f, Vector3f(0.0f, 0.0f, 0.0f)}, {2.0f, Vector3f(1.0f, 0.0f, 0.0f)}});
                clip->m_WrapMode = kWrapModeLoop;
            }
            animation->BuildStates();
        }
        IAnimationStateNetworkProvider* provider = nullptr;
    };

    // A nonzero fill byte, so that a zero written by the provider can be told from memory it did
    // not touch.
    const uint8_t kStale = 0xAB;
}

TEST_F(NetworkProviderTest, WithoutClipsThereAreNoStatesAndNothingIsWritten)
{
    EXPECT_EQ(0, provider->GetStateCount(*animation));
    AnimationStateNetworkRecord records[2];
    memset(records, kStale, sizeof(records));
    provider->WriteStates(*animation, records, 2);
    // The comparison goes byte by byte so that a write into the padding would be noticed as well.
    for (size_t i = 0; i < sizeof(records); ++i)
        EXPECT_EQ(kStale, reinterpret_cast<const uint8_t*>(records)[i]) << i;
}

TEST_F(NetworkProviderTest, WrittenRecordsHoldEnabledWeightAndTimeWithZeroPadding)
{
    AddClips();
    ASSERT_EQ(2, provider->GetStateCount(*animation));
    // Walk stays disabled, so the two records must differ and a swapped order would be caught.
    Enable("Run", 0.25f, 1.5);
    AnimationStateNetworkRecord records[3];
    memset(records, kStale, sizeof(records));
    // The buffer has room for three records, but the third must keep its fill bytes because there
    // are two states.
    provider->WriteStates(*animation, records, 3);  // one more than there are states

    EXPECT_EQ(0, records[0].enabled);
    EXPECT_EQ(1, records[1].enabled);
    EXPECT_EQ(0.25f, records[1].weight);
    EXPECT_EQ(1.5f, records[1].time);
    for (int i = 0; i < 2; ++i)
        for (uint8_t pad : records[i].padding)
            EXPECT_EQ(0, pad) << i;
    EXPECT_EQ(kStale, records[2].enabled) << "clamped to the state count";
    // A negative count has to be accepted without a crash; no expectation follows, so returning is
    // the whole check.
    provider->WriteStates(*animation, records, -1);
}

TEST_F(NetworkProviderTest, ReadRecordsSetTheStatesAndWrapTheirTime)
{
    AddClips();
    AnimationState& walk = Enable("Walk", 1.0f, 0.5);
    AnimationStateNetworkRecord records[4] = {};
    // A disabled record still delivers its weight and time. The nonzero padding must have no
    // influence on the result.
    records[0] = {0, {7, 7, 7}, 0.5f, 0.75f};
    // The state keeps the full time 5.0; the wrapped time is 5.0 - 2 * 2.0 = 1.0.
    records[1] = {1, {0, 0, 0}, 0.8f, 5.0f};  // beyond the clip's end of 2
    // Four records meet two states, so the last two are ignored and no state is added for them.
    provider->ReadStates(*animation, records, 4);

    EXPECT_FALSE(walk.IsEnabled());
    EXPECT_EQ(0.5f, walk.GetWeight());
    EXPECT_EQ(0.75, walk.GetTime());
    AnimationState& run = *State("Run");
    EXPECT_TRUE(run.IsEnabled());
    EXPECT_EQ(0.8f, run.GetWeight());
    EXPECT_EQ(5.0, run.GetTime());
    EXPECT_NEAR(1.0f, run.GetWrappedTime(), 1e-6f);
    // After the time was set from outside, the state is back to searching for its next event
    // instead of going on from an old position.
    EXPECT_EQ(AnimationState::kEventSearch, run.GetFlags() & AnimationState::kEventPositionMask);
    EXPECT_EQ(2, animation->GetStateCount());
}

// A record with enabled 0 keeps the time the state was enabled at: its next update moves it
// by the time since then.
TEST_F(NetworkProviderTest, DisablingKeepsTheEnableTime)
{
    AddClips();
    // Taken before the state is enabled, so that the updates below can be given as offsets from
    // the enable time.
    const double t0 = EngineTime();
    AnimationState& walk = Enable("Walk", 1.0f, 0.0);
    AnimationStateNetworkRecord off = {0, {0, 0, 0}, 1.0f, 0.0f};
    AnimationStateNetworkRecord on = {1, {0, 0, 0}, 1.0f, 0.0f};
    provider->ReadStates(*animation, &off, 1);
    walk.SetFlag(AnimationState::kEnabled, true);  // back on without a new enable time
    walk.Update(*animation, t0 + 0.5);
    EXPECT_NEAR(0.5, walk.GetTime(), 1e-6);
    // The record sets the time back to 0 but leaves the last update at t0 + 0.5. The update at t0
    // + 0.75 therefore adds 0.25; had the start gone back to t0, the result would be 0.75.
    provider->ReadStates(*animation, &on, 1);  // already enabled: the time stays
    walk.Update(*animation, t0 + 0.75);
    EXPECT_NEAR(0.25, walk.GetTime(), 1e-6);
}

}  // namespace animation_state_network_provider_tests
