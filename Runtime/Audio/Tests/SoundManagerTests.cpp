// The sound manager: flushing, unloading a clip's sounds, the end of play mode, opens that
// never finish and the main-thread rule (the update's allocations: ScenarioUpdateAllocations).
#include <signal.h>
#include <stdio.h>

#include <thread>

#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"

namespace audiotest
{
namespace
{
// Adds two files to the fake kit and a helper that makes a clip with its sound already open, for
// the tests that match sounds by resource.
class SoundManagerTest : public SoundLayerTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, and the files are added on top of the layer it prepares.
        SoundLayerTest::SetUp();
        // Both files have the same content, so the tests can tell their sounds apart only by path.
        kitfake::AddFile("Sounds/a.resource", Ramp(9600));
        kitfake::AddFile("Sounds/b.resource", Ramp(9600));
    }
    // A clip whose sound is opened for its resource.
    SampleClip* ClipWithSound(const char* path, uint64_t offset, uint64_t size)
    {
        SampleClip* clip = MakeClip(path, offset, size);
        // The clip is passed as the sound's owner as well as through its resource. Unloading can
        // go by either, as the tests below show.
        clip->m_Sound = m_Manager->GetHandle(clip->GetResource(), -1, soundkit::k2D, 0, clip);
        EXPECT_FALSE(clip->m_Sound.IsNull());
        return clip;
    }
};

// A flush with nothing to destroy must cost nothing. A position that waits to be retried serves as
// the detector, since an update would send it again.
TEST_F(SoundManagerTest, FlushingWithNothingDisposedDoesNotUpdate)
{
    SoundHandle handle = MemorySound(9600);
    SoundChannel channel = handle.CreateChannel(false);
    // Makes just the next setPosition fail as not ready, which leaves the channel with a position
    // to retry.
    ASSERT_EQ(soundkit::Test_InjectFault("Channel::setPosition", soundkit::kErrNotReady, 1), soundkit::kOk);
    channel->SetPositionPCM(100);
    // Recording starts after the failed attempt, so that attempt is not mistaken for a retry.
    kitfake::StartRecording();
    // The test clock moves when it is read, so an unchanged s_Now means nobody asked for the time.
    const double before = s_Now;
    m_Manager->FlushDisposedSounds();
    EXPECT_TRUE(kitfake::CallsNamed("setPosition").empty()) << "an update would have retried the position";
    EXPECT_EQ(s_Now, before) << "nor was the clock read";

    // With one sound disposed, the flush does its work at once, with no separate call to Update.
    handle.GetInstance()->Dispose();
    m_Manager->FlushDisposedSounds();
    EXPECT_TRUE(channel.IsNull());
    EXPECT_TRUE(handle.IsNull());
}

// A sound matches when path, offset and size are all equal. The last three rows differ from the
// clip in one of them at a time.
TEST_F(SoundManagerTest, UnloadingAClipDisposesOnlyTheSoundsOfItsResource)
{
    SampleClip* clip = ClipWithSound("Sounds/a.resource", 0, 2000);
    struct Case
    {
        const char* what;
        const char* path;
        uint64_t offset;
        uint64_t size;
        bool disposed;
    };
    // The first row is another clip with the same resource, and it loses its sound too.
    const Case cases[] = {
        {"the same resource", "Sounds/a.resource", 0, 2000, true},
        {"another offset", "Sounds/a.resource", 2000, 2000, false},
        {"another size", "Sounds/a.resource", 0, 4000, false},
        {"another file", "Sounds/b.resource", 0, 2000, false},
    };
    std::vector<SampleClip*> others;
    for (const Case& c : cases)
        others.push_back(ClipWithSound(c.path, c.offset, c.size));
    // No clip is given, so this sound can be found by its resource alone. The update below moves
    // it to the loaded list.
    SoundHandle loaded = m_Manager->GetHandle(clip->GetResource(), -1, soundkit::kNonBlocking, 0, nullptr);
    m_Manager->Update();
    ASSERT_EQ(loaded->GetLoadState(), SoundHandle::kLoadStateLoaded);
    // Holds back this one open and lets later ones run freely again.
    soundkit::Test_HoldNonBlockingOpens(true);
    SoundHandle held = m_Manager->GetHandle(clip->GetResource(), -1, soundkit::kNonBlocking, 0, nullptr);
    soundkit::Test_HoldNonBlockingOpens(false);
    // The kit is done, but without an update the manager still has the sound in its loading list.
    // An update added before UnloadClip would leave that list untested.
    FinishOpen(held);
    ASSERT_EQ(held->GetLoadState(), SoundHandle::kLoadStateLoadingContainer) << "still in the loading list";
    SoundChannel playing = clip->m_Sound.CreateChannel(false);
    // Registered so that the last check can show that unloading also takes the clip out of the
    // list of modified clips.
    m_Manager->RegisterModifiedClip(clip);

    m_Manager->UnloadClip(clip);
    EXPECT_TRUE(clip->m_Sound.IsNull());
    EXPECT_TRUE(playing.IsNull()) << "its channels were stopped";
    EXPECT_TRUE(loaded.IsNull()) << "from the loaded list";
    EXPECT_TRUE(held.IsNull()) << "from the loading list";
    // others[i] was made from cases[i], so the two must stay in the same order.
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_EQ(others[i]->m_Sound.IsNull(), cases[i].disposed) << cases[i].what;
    EXPECT_FALSE(clip->m_ModifiedClipNode.IsInList());
}

// With no resource to tell the sounds apart, a match on resource alone would take all three. Only
// the sound owned by the unloaded clip may go.
TEST_F(SoundManagerTest, UnloadingAClipWithoutResourceKeepsTheOtherClipsSounds)
{
    SampleClip* first = MakeClip();
    SampleClip* second = MakeClip();
    first->m_Sound = MemorySound(480, 0, first);
    second->m_Sound = MemorySound(480, 0, second);
    // Has neither a resource nor a clip, so it must not be taken for a sound of the clip being
    // unloaded.
    SoundHandle unowned = MemorySound(480);
    m_Manager->UnloadClip(first);
    EXPECT_TRUE(first->m_Sound.IsNull());
    EXPECT_FALSE(second->m_Sound.IsNull());
    EXPECT_FALSE(unowned.IsNull());
}

// Leaving play mode empties the list of modified clips. Clips that preload keep their sound and
// clips loaded on demand lose it.
TEST_F(SoundManagerTest, TheEndOfPlayModeVisitsEveryRegisteredClip)
{
    struct Case
    {
        const char* what;
        bool preload;
        bool stillOpening;
        bool soundStays;
        bool warns;
    };
    // The last row comes after two clips whose sounds are dropped, so it shows that the walk goes
    // on although clips leave the list on the way.
    const Case cases[] = {
        {"preloaded", true, false, true, false},
        {"loaded on demand", false, false, false, false},
        {"loaded on demand, still opening", false, true, false, true},
        {"preloaded, second", true, false, true, false},
    };
    std::vector<SampleClip*> clips;
    for (const Case& c : cases)
    {
        SampleClip* clip = MakeClip();
        clip->m_PreloadAudioData = c.preload;
        clip->m_Sound = c.stillOpening ? HeldSound(480, clip) : MemorySound(480, 0, clip);
        // The kit has opened it, the manager has not seen that yet.
        if (c.stillOpening)
            FinishOpen(clip->m_Sound);
        m_Manager->RegisterModifiedClip(clip);
        clips.push_back(clip);
    }
    // Loaded on demand like the second row but not registered: the walk follows the list, so this
    // clip keeps its sound.
    SampleClip* unregistered = MakeClip();
    unregistered->m_PreloadAudioData = false;
    unregistered->m_Sound = MemorySound(480, 0, unregistered);

    LogRecorder log;
    // Raised through the engine callback rather than by calling the manager, so the manager's
    // subscription is tested too.
    GetEngineCallbacks().exitPlayMode.Invoke();
    for (size_t i = 0; i < clips.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        EXPECT_FALSE(clips[i]->m_ModifiedClipNode.IsInList());
        EXPECT_EQ(clips[i]->m_Sound.IsNull(), !cases[i].soundStays);
    }
    int warnings = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
    {
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the rest of the message open.
        if (entry.message.rfind("Dynamically unloading a sound that hasn't finished loading yet.", 0) == 0)
        {
            ++warnings;
            // Tied to the table order: index 2 is the clip that is still opening.
            EXPECT_EQ(entry.instanceID, clips[2]->GetInstanceID());
        }
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(unregistered->m_Sound.IsNull());
}

// The kit cannot drop a sound while it opens, so both ways of getting rid of it wait first. After
// the limit they log one error and release it anyway.
TEST_F(SoundManagerTest, AnOpenThatNeverFinishesIsReleasedAfterTenSeconds)
{
    struct Case
    {
        const char* what;
        bool destroyManager;  // else: unloaded with its clip
    };
    for (const Case& c : {Case{"unloading its clip", false}, Case{"destroying the manager", true}})
    {
        SCOPED_TRACE(c.what);
        // A row that follows one which destroyed the manager gets a new one, on the same test
        // clock.
        if (m_Manager == nullptr)
        {
            m_Manager = MORVA_NEW(SoundManager, kMemAudio)(&TestClock);
            InstallSoundLayer(m_Manager, m_System);
        }
        SampleClip* clip = MakeClip();
        SoundHandle handle = HeldSound(480, clip);
        soundkit::Sound* sound = KitSoundOf(handle);
        SoundChannel waiting = handle.CreateChannel(false);
        LogRecorder log;
        // Time is taken from the test clock, so the ten seconds are simulated and the test does
        // not really wait that long.
        const double before = s_Now;
        if (c.destroyManager)
            DestroyManager();
        else
            m_Manager->UnloadClip(clip);
        EXPECT_GE(s_Now - before, SoundManager::kOpenWaitSeconds) << "it waited on the clock";
        // The margin of 3 seconds leaves room for clock steps past the limit, yet would catch a
        // second full wait.
        EXPECT_LE(s_Now - before, SoundManager::kOpenWaitSeconds + 3.0);
        std::vector<LogRecorder::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Sound still opening after 10 s; releasing it");
        // The error carries the clip's ID, which ties the message to the clip even though its
        // sound is released.
        EXPECT_EQ(entries[0].instanceID, clip->GetInstanceID());
        EXPECT_FALSE(KitSoundAlive(sound));
        EXPECT_TRUE(handle.IsNull());
        EXPECT_TRUE(waiting.IsNull());
        // Comes last because the check above still reads the clip's ID.
        DestroyClip(clip);
    }
}

TEST_F(SoundManagerTest, AnOpenThatFinishesIsWaitedForWithoutAnError)
{
    SoundHandle handle = HeldSound(480);
    soundkit::Sound* sound = KitSoundOf(handle);
    // Disposing empties the handle, which is why the kit sound was fetched first and is what
    // FinishOpen is given.
    handle.GetInstance()->Dispose();
    // Must come before the flush. With the open still pending, the flush would wait out the limit
    // and log the error of the test above.
    FinishOpen(sound);
    LogRecorder log;
    m_Manager->FlushDisposedSounds();
    EXPECT_FALSE(KitSoundAlive(sound));
    EXPECT_TRUE(log.Entries().empty());
}

// Off the main thread, a sound-layer operation logs its signature and stops at a trap.
TEST_F(SoundManagerTest, AnOperationOffTheMainThreadTraps)
{
    // In this style the child process runs the test program afresh instead of just forking, which
    // suits a test that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        // A regular expression searched for in the child's standard error, hence the escaped
        // brackets in the signatures below.
        const char* pattern;
        std::function<void()> call;
    };
    SoundHandle handle = MemorySound(480);
    SoundManager* manager = m_Manager;
    const Case cases[] = {
        {"Function void SoundManager::Update\\(\\) may only be called from main thread!", [manager] { manager->Update(); }},
        {"Function SoundChannel SoundHandle::CreateChannel\\(bool\\) may only be called from main thread!",
         [&handle] { handle.CreateChannel(false); }},
    };
    for (const Case& c : cases)
    {
        // The block runs in a child process, so the trap does not end the test program. A call
        // that fails to trap reaches exit(0), which is not the expected signal, and the row fails.
        EXPECT_EXIT(
            {
                // The console goes to standard output; the death test reads standard error.
                SetPrintfConsoleHook([](int, const char*, va_list) { return false; });
                GetEngineCallbacks().logCallbacks.Register(
                    [](const core::string& message, const core::string&, int, bool) { fprintf(stderr, "%s\n", message.c_str()); });
                std::thread other(c.call);
                other.join();
                fprintf(stderr, "returned\n");
                exit(0);
            },
            ::testing::KilledBySignal(SIGTRAP), c.pattern);
    }
}

TEST_F(SoundManagerTest, ASoundOpenedOnAnotherThreadIsIntegratedOnTheMainThread)
{
    // A clip's loading-thread preparation: the open runs there, the lists are the main thread's.
    SampleClip* clip = MakeClip("Sounds/a.resource", 0, 2000);
    SoundHandle::Instance* instance = nullptr;
    // Starts as an error, so a loader that stored no result would fail the check.
    soundkit::Result result = soundkit::kErrInternal;
    std::thread loader([&] { result = CreateSoundInstance(&instance, "Sounds/a.resource", soundkit::k2D, clip, 2000, 0, nullptr); });
    // The thread writes instance and result by reference, so neither may be read before the join.
    loader.join();
    ASSERT_EQ(result, soundkit::kOk);
    EXPECT_EQ(instance->GetSampleClip(), clip);
    // The open leaves the manager's lists alone; the sound enters them when it is integrated
    // below.
    EXPECT_FALSE(instance->m_ManagerNode.IsInList());
    // Handed over as still loading, it comes back as loaded from the same call because its open
    // has already finished. No update is needed in between.
    clip->m_Sound = m_Manager->IntegrateFMODSound(instance, clip->GetResource(), 0, -1, SoundHandle::kLoadStateLoadingContainer);
    EXPECT_EQ(clip->m_Sound->GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_FALSE(clip->m_Sound.CreateChannel(false).IsNull());

    // One that fails there is destroyed there.
    std::thread failing([&] { result = CreateSoundInstance(&instance, "Sounds/none.resource", soundkit::k2D, clip, 0, 0, nullptr); });
    LogRecorder log;
    failing.join();
    EXPECT_NE(result, soundkit::kOk);
    // The pointer still held the first sound before this call, so null shows that the failed open
    // cleared it.
    EXPECT_EQ(instance, nullptr);
}
}  // namespace
}  // namespace audiotest
