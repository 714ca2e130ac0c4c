// Non-blocking opens on the loader thread: loading, then ready or error for good; held
// opens; a callback that keeps answering not-ready times out on the kit clock; releasing a
// sound that is still opening.
#include <string.h>

#include <atomic>
#include <thread>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"
#include "Tools/SoundBankWriter/SoundBankWriter.h"

namespace loadingtests
{
using namespace soundkit;
using namespace soundkit::testing;

// Drives non-blocking opens and checks what a sound answers while its open is pending, finished or
// cut off. createSound returns kOk before the outcome is known, so a test polls the open state or
// waits on a counter before it judges a result. The first two tests open WAV files from a
// temporary folder, and the first holds its opens to fix their order. The others open through
// callbacks that keep answering not-ready, on a virtual clock the tests advance by hand, while
// waits for the loader thread run on real time.
OpenState StateOf(Sound* sound)
{
    OpenState state = kOpenStateLoading;
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), kOk);
    return state;
}

// The loader runs on its own thread: waits (on real time, generously) for the open to end.
OpenState SettledState(Sound* sound)
{
    // At least 1 ms passes per turn, so the wait gives up after 20 seconds or a little more.
    for (int i = 0; i < 20000; ++i)
    {
        const OpenState state = StateOf(sound);
        if (state != kOpenStateLoading)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Still loading after the whole wait: the caller's comparison then fails instead of the run
    // hanging.
    return kOpenStateLoading;
}

class LoadingTest : public KitFixture
{
protected:
    void TearDown() override
    {
        // The hold takes no system and so outlasts a test that stops at a failed ASSERT; clearing
        // it first keeps it from reaching the teardown or the next test.
        Test_HoldNonBlockingOpens(false);
        KitFixture::TearDown();
    }

    std::string WriteWav(const char* name, unsigned int frames = 4000)
    {
        const std::vector<int16_t> pcm = ToPcm16(SineFloats(frames, 1, 48000, 250.0));
        m_Folder.Write(name, soundbank::WriteWav(pcm.data(), frames, 1, 48000, kSoundFormatPcm16));
        return m_Folder.Path(name);
    }

    TempFolder m_Folder;
};

TEST_F(LoadingTest, AHeldOpenReadsLoadingUntilReleasedThenItsOutcome)
{
    Start();
    const std::string good = WriteWav("good.wav");
    m_Folder.Write("bad.wav", std::vector<uint8_t>(200, 0x42));
    // The hold must be on before the two createSound calls. Switching it off afterwards does not
    // let those two go: they still read loading until Test_FinishOpen ends each one.
    Test_HoldNonBlockingOpens(true);
    Sound* ready = nullptr;
    Sound* corrupt = nullptr;
    ASSERT_EQ(m_System->createSound(good.c_str(), kNonBlocking, nullptr, &ready), kOk);
    ASSERT_EQ(m_System->createSound(m_Folder.Path("bad.wav").c_str(), kNonBlocking, nullptr, &corrupt), kOk);
    Test_HoldNonBlockingOpens(false);
    EXPECT_EQ(StateOf(ready), kOpenStateLoading);
    unsigned int length = 0;
    EXPECT_EQ(ready->getLength(&length, kTimeUnitPcm), kErrNotReady);
    Channel* channel = nullptr;
    EXPECT_EQ(m_System->playSound(kChannelFree, ready, false, &channel), kErrNotReady);

    ASSERT_EQ(Test_FinishOpen(ready, kOpenStateReady), kOk);
    EXPECT_EQ(StateOf(ready), kOpenStateReady);
    ASSERT_EQ(ready->getLength(&length, kTimeUnitPcm), kOk);
    EXPECT_EQ(length, 4000u);
    // Ready is only what the test asks for. The file is 200 bytes of 0x42 with no RIFF header, so
    // the open ends in error although finishing it returns kOk.
    ASSERT_EQ(Test_FinishOpen(corrupt, kOpenStateReady), kOk);
    EXPECT_EQ(StateOf(corrupt), kOpenStateError) << "the data decides";
    EXPECT_EQ(corrupt->getLength(&length, kTimeUnitPcm), kErrFormat) << "the open's failure";
}

TEST_F(LoadingTest, EveryNonBlockingOpenEndsReadyOrInError)
{
    Start();
    const std::string good = WriteWav("good.wav");
    m_Folder.Write("short.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F'});
    struct Case
    {
        const char* what;
        std::string path;
        Mode mode;
        unsigned int offset;
        unsigned int length;
        OpenState expected;
        Result failure;  // what the sound's calls answer once its open failed
    };
    // The last row asks for 100000 bytes from offset 10, while 4000 mono 16-bit frames hold 8000
    // bytes of samples plus a header. Rows with offset and length 0 set no range.
    const Case cases[] = {
        {"a sample", good, kCreateSample, 0, 0, kOpenStateReady, kOk},
        {"a stream", good, kCreateStream, 0, 0, kOpenStateReady, kOk},
        {"a missing file", m_Folder.Path("missing.wav"), kCreateSample, 0, 0, kOpenStateError, kErrFileNotFound},
        {"a damaged header", m_Folder.Path("short.wav"), kCreateSample, 0, 0, kOpenStateError, kErrFormat},
        {"a range past the end", good, kCreateSample, 10, 100000, kOpenStateError, kErrFileEof},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CreateSoundExInfo exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = sizeof(exinfo);
        exinfo.fileoffset = c.offset;
        exinfo.length = c.length;
        Sound* sound = nullptr;
        // Even the missing file gets kOk and a sound here; the failure shows later, in the open
        // state and in what getLength returns.
        ASSERT_EQ(m_System->createSound(c.path.c_str(), c.mode | kNonBlocking, &exinfo, &sound), kOk);
        // Waiting comes before getLength, which would answer kErrNotReady on a sound still
        // loading.
        EXPECT_EQ(SettledState(sound), c.expected);
        unsigned int frames = 0;
        EXPECT_EQ(sound->getLength(&frames, kTimeUnitPcm), c.failure);
        EXPECT_EQ(sound->release(), kOk);
    }
}

// A body that never arrives.
struct Stall
{
    // The loader thread counts up while the test thread reads, hence the atomic.
    std::atomic<int> opens{0};
};

// The name is not text: the tests pass the address of a Stall as the name, and it is cast back
// here to count the call. This works because createSound hands the callback the same pointer, and
// the Stall has to stay alive until the open is over.
Result StallOpen(const char* name, int, unsigned int*, void**, void**)
{
    ++reinterpret_cast<Stall*>(const_cast<char*>(name))->opens;
    return kErrNotReady;
}
Result StallClose(void*, void*) { return kOk; }
Result StallRead(void*, void*, unsigned int, unsigned int* read, void*)
{
    *read = 0;
    return kErrNotReady;
}
Result StallSeek(void*, unsigned int, void*) { return kErrNotReady; }

// Zeroing first leaves the fields not set here at 0 or null, and cbsize gives the structure's
// size.
CreateSoundExInfo StallInfo()
{
    CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.useropen = StallOpen;
    exinfo.userclose = StallClose;
    exinfo.userread = StallRead;
    exinfo.userseek = StallSeek;
    return exinfo;
}

TEST_F(LoadingTest, ACallbackThatStaysNotReadyIsPolledUntilThirtySecondsOfKitTime)
{
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.virtualClock = true;
    options.sinkFrames = 0;
    Start(options);
    Stall stall;
    CreateSoundExInfo exinfo = StallInfo();
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(&stall), kNonBlocking | kCreateSample, &exinfo, &sound), kOk);
    for (int i = 0; i < 20000 && stall.opens.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Kit time has stood still since the open, so a second call by now would mean the loader polls
    // on real time.
    ASSERT_EQ(stall.opens.load(), 1) << "asked again only once the kit clock moves";
    // Ten seconds of kit time in 10 ms steps: asked again, still loading.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(m_System->advanceClock(480), kOk);
    // The 1000 steps of 480 frames make 480000 frames, ten seconds at 48000 Hz. The loader may lag
    // behind them, so its second call gets real time to arrive. The upper bound of 1001 is the
    // first call plus one per step.
    for (int i = 0; i < 20000 && stall.opens.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(stall.opens.load(), 2) << "polled as the clock moves";
    EXPECT_LE(stall.opens.load(), 1001) << "at most once per 10 ms of kit time";
    EXPECT_EQ(StateOf(sound), kOpenStateLoading);
    // Past thirty seconds without progress the open fails. The loader may be between polls
    // when the clock jumps: it sees the time at its next poll, which a clock step brings.
    ASSERT_EQ(m_System->advanceClock(48000 * 21), kOk);
    // The jump of 48000 * 21 frames adds 21 seconds to the ten already run, so kit time stands at
    // 31 seconds, past the limit of thirty.
    OpenState state = StateOf(sound);
    for (int i = 0; i < 20000 && state == kOpenStateLoading; ++i)
    {
        // Every tenth turn (i = 9, 19, ...) moves the clock another 10 ms, since real time alone
        // does not bring the next poll.
        if (i % 10 == 9)
            ASSERT_EQ(m_System->advanceClock(480), kOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state = StateOf(sound);
    }
    EXPECT_EQ(state, kOpenStateError);
    // Read a second time to show that the error stays.
    EXPECT_EQ(StateOf(sound), kOpenStateError);
}

TEST_F(LoadingTest, ReleasingASoundThatIsStillOpeningCancelsItsOpen)
{
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.virtualClock = true;
    options.sinkFrames = 0;
    Start(options);
    Stall stall;
    CreateSoundExInfo exinfo = StallInfo();
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(&stall), kNonBlocking | kCreateStream, &exinfo, &sound), kOk);
    for (int i = 0; i < 20000 && stall.opens.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The callback has been entered, so the release below meets an open the loader has really
    // begun.
    ASSERT_GT(stall.opens.load(), 0);
    // The loader waits on the kit clock, which does not move: release must still end it.
    ASSERT_EQ(sound->release(), kOk);
    // Left unset because only the return code counts: after release the handle is refused instead
    // of reading as loading.
    OpenState state;
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), kErrInvalidHandle);
}

TEST_F(LoadingTest, ClosingTheSystemEndsAnOpenInFlight)
{
    KitOptions options;
    options.output = kOutputTypeNoSound;
    options.virtualClock = true;
    options.sinkFrames = 0;
    Start(options);
    Stall stall;
    CreateSoundExInfo exinfo = StallInfo();
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(&stall), kNonBlocking, &exinfo, &sound), kOk);
    for (int i = 0; i < 20000 && stall.opens.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The sound is neither released nor finished and the clock stands still, so close itself has
    // to end the open. It must do so before the local stall goes out of scope, as the callback
    // writes to it.
    EXPECT_EQ(m_System->close(), kOk);
}
}  // namespace loadingtests
