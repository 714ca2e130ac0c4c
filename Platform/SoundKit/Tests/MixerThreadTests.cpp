// The paced output's mixer thread: driven by the virtual clock for exact checks, and in
// real time for liveness and for calls racing the mix (run these under the tsan preset).
#include <atomic>
#include <thread>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Checks the output whose mixer thread renders by itself, first on a virtual clock moved by the
// test, then in real time. On the virtual clock, advanceClock makes whole blocks due, and the
// tests compare drained samples, the clock and the callbacks with exact values. Callbacks wait for
// update, which delivers them on the thread that calls it. The real-time tests let the thread pace
// itself while they poll the clock or keep calling into the system.
constexpr unsigned int kMixerThreadBlock = 1024;

class MixerThreadTest : public KitFixture
{
protected:
    // The block length stays at its default, which the tests using this take to be
    // kMixerThreadBlock frames.
    void StartVirtual(int softwareChannels = 32)
    {
        KitOptions options;
        options.output = kOutputTypeNoSound;
        options.virtualClock = true;
        options.softwareChannels = softwareChannels;
        Start(options);
    }
};

TEST_F(MixerThreadTest, VirtualClockGrantsExactlyTheBlocksDue)
{
    StartVirtual();
    Sound* ramp = MakeRamp(3000);
    Play(ramp);
    EXPECT_EQ(m_System->renderBlocks(1), kErrUnsupported) << "the thread renders";
    ASSERT_EQ(m_System->advanceClock(kMixerThreadBlock / 2), kOk);
    EXPECT_EQ(Clock(), 0u) << "half a block is not due yet";
    // The half block from the first step still counts: 512 + 512 + 2048 = 3072 frames, exactly
    // three blocks.
    ASSERT_EQ(m_System->advanceClock(kMixerThreadBlock / 2 + 2 * kMixerThreadBlock), kOk);
    EXPECT_EQ(Clock(), 3u * kMixerThreadBlock);
    std::vector<float> out = Drain();
    ASSERT_EQ(out.size(), 3u * kMixerThreadBlock * 2);
    // The ramp fills 3000 of the 3072 frames, so the last 72 must be silent. Only the left sample
    // of each stereo pair is compared.
    for (unsigned int k = 0; k < 3 * kMixerThreadBlock; ++k)
        ASSERT_EQ(out[2 * k], k < 3000 ? RampValue(k) : 0.0f) << k;
}

TEST_F(MixerThreadTest, CallbacksRunOnTheCallersThreadNeverTheMixers)
{
    StartVirtual(1);
    Sound* shortRamp = MakeRamp(500);
    Sound* longRamp = MakeRamp(4000);
    CallbackLog& ending = NewLog();
    CallbackLog& demoted = NewLog();
    Play(shortRamp, false, &ending);
    Channel* quiet = Play(longRamp, false, &demoted);
    ASSERT_EQ(quiet->setPriority(0), kOk);  // takes the one real voice from the ending channel
    // 2048 frames outlast the 500-frame ramp, so its channel reaches its end even though it has
    // lost the real voice.
    ASSERT_EQ(m_System->advanceClock(2 * kMixerThreadBlock), kOk);
    EXPECT_TRUE(ending.records.empty()) << "nothing reaches the engine from the mixer thread";
    std::atomic<bool> done{false};
    pthread_t caller;
    // A thread of its own lets the recorded ids tell update's caller from both the test's thread
    // and the mixer. After the join, caller and the records can be read here.
    std::thread other([&] {
        caller = pthread_self();
        EXPECT_EQ(m_System->update(), kOk);
        done = true;
    });
    other.join();
    ASSERT_TRUE(done);
    ASSERT_GE(ending.records.size(), 2u);
    EXPECT_EQ(ending.Count(kChannelCallbackTypeVirtualVoice), 1);
    EXPECT_EQ(ending.Count(kChannelCallbackTypeEnd), 1);
    for (const CallbackRecord& r : ending.records)
        EXPECT_TRUE(pthread_equal(r.thread, caller)) << "callback type " << r.type;
}

TEST_F(MixerThreadTest, RealTimePacingMixesOnItsOwn)
{
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.blockLength = 256;
    Start(options);
    Sound* ramp = MakeRamp(1000, 48000, kLoopNormal);
    Play(ramp);
    // 40 blocks are about 0.2 s of audio; the bound only keeps a broken thread from hanging.
    for (int i = 0; i < 1000 && Clock() < 40u * 256; ++i)
        Thread::Sleep(0.01);
    EXPECT_GE(Clock(), 40u * 256);
    ASSERT_EQ(m_System->close(), kOk);
}

TEST_F(MixerThreadTest, CallsRaceTheMixWithoutLosingAnEnd)
{
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.blockLength = 64;
    options.maxChannels = 64;
    // With 64 channels over 8 real voices, up to 56 can be virtual, so voices change hands during
    // the race.
    options.softwareChannels = 8;
    options.sinkFrames = 0;
    Start(options);
    Sound* ramp = MakeRamp(300);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("racing", &group), kOk);
    CallbackLog& log = NewLog();
    int played = 0;
    for (int i = 0; i < 2000; ++i)
    {
        Channel* channel = nullptr;
        Result result = m_System->playSound(kChannelFree, ramp, false, &channel);
        if (result == kOk)
        {
            ++played;
            // The channel is already playing here. Its end is still counted, because ends wait for
            // this thread, and by then the log and the callback are attached.
            ASSERT_EQ(channel->setUserData(&log), kOk);
            ASSERT_EQ(channel->setCallback(RecordCallback), kOk);
            ASSERT_EQ(channel->setVolume((float)(i % 10) / 10.0f), kOk);
            ASSERT_EQ(channel->setChannelGroup(i % 2 == 0 ? group : nullptr), kOk);
            if (i % 7 == 0)
            {
                ASSERT_EQ(channel->setPosition(100, kTimeUnitPcm), kOk);
            }
            if (i % 5 == 0)
            {
                ASSERT_EQ(channel->stop(), kOk);
            }
        }
        else
        {
            ASSERT_EQ(result, kErrChannelAlloc);
        }
        if (i % 3 == 0)
        {
            void *p1, *p2;
            unsigned int l1, l2;
            ASSERT_EQ(ramp->lock(0, 64, &p1, &p2, &l1, &l2), kOk);
            // Changes a sample that the mixer may be reading for other channels at this moment.
            static_cast<int16_t*>(p1)[0] = (int16_t)i;
            ASSERT_EQ(ramp->unlock(p1, p2, l1, l2), kOk);
            ASSERT_EQ(group->setVolume((float)(i % 4) / 4.0f), kOk);
        }
        ASSERT_EQ(m_System->update(), kOk);
    }
    // Channels still playing get their end from close, so the count can be compared only after it.
    ASSERT_EQ(m_System->close(), kOk);
    EXPECT_EQ(log.Count(kChannelCallbackTypeEnd), played) << "every channel ended exactly once";
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
