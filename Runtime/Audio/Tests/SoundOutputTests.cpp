// What a channel of the sound layer does to the kit's mix, heard through the memory sink of
// the deterministic output.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

namespace audiotest
{
namespace
{
class SoundOutputTest : public SoundLayerTest
{
};

TEST_F(SoundOutputTest, AChannelPlaysItsSamplesUnchangedHalvesThemAtVolumeHalfAndStopsInSilence)
{
    SoundHandle handle = MemorySound(kBlock * 8);
    ASSERT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());

    // Mono into stereo at the kit's rate: both sides carry the ramp as it is.
    std::vector<float> block = Render(1);
    ASSERT_EQ(block.size(), kBlock * 2);
    for (unsigned int k = 0; k < kBlock; ++k)
    {
        ASSERT_EQ(block[2 * k], RampValue(k)) << "frame " << k;
        ASSERT_EQ(block[2 * k + 1], RampValue(k)) << "frame " << k;
    }

    channel->m_Volume = 0.5f;
    channel->UpdateVolume();
    block = Render(1);
    for (unsigned int k = 0; k < kBlock; ++k)
        ASSERT_EQ(block[2 * k], RampValue(kBlock + k) * 0.5f) << "frame " << kBlock + k;

    channel->Stop();
    EXPECT_TRUE(channel.IsNull());
    block = Render(1);
    for (float sample : block)
        ASSERT_EQ(sample, 0.0f);
}

TEST_F(SoundOutputTest, AChannelStartedPausedIsSilentUntilItsOwnerUnpausesIt)
{
    SoundHandle handle = MemorySound(kBlock * 4);
    SoundChannel channel = handle.CreateChannel(true);
    for (float sample : Render(1))
        ASSERT_EQ(sample, 0.0f);
    channel->m_Paused = false;
    channel->UpdatePauseState();
    const std::vector<float> block = Render(1);
    EXPECT_EQ(block[0], RampValue(0)) << "it starts from its first frame";
    channel->Stop();
}
}  // namespace
}  // namespace audiotest
