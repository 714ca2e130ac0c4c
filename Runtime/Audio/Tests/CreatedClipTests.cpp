// Clips that do not come from an asset: script clips (their user sound, the managed reader
// and position callbacks, clips filled by SetData), downloads (URL typing, refusals, the file
// callbacks over the byte source) and what the callbacks do without their clip.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <atomic>
#include <string.h>

#include "Managed/Api/Audio/Audio.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Core/Startup/DownloadByteSource.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Tools/SoundBankWriter/SoundBankWriter.h"

namespace created_clip_tests
{
using namespace audiotest;
using quorax::Ref;
using Reader = MorvaEngine::AudioClip::PCMReaderCallback;
using Position = MorvaEngine::AudioClip::PCMSetPositionCallback;

namespace
{
// What the managed callbacks saw; they may run on the kit's stream thread.
struct ScriptCalls
{
    std::atomic<int> reads{0};
    // The value -1 means that no callback has reported yet, as 0 would be a possible length or
    // position.
    std::atomic<int> lastLength{-1};
    std::atomic<int> lastPosition{-1};
    std::atomic<int> positions{0};
    std::atomic<bool> offMainThread{false};
};
ScriptCalls& Calls()
{
    static ScriptCalls s_Calls;
    return s_Calls;
}
void ResetCalls()
{
    // The counters are static and outlive a test, so each test starts by clearing them; a test
    // also clears them midway to see only what follows.
    Calls().reads = 0;
    Calls().lastLength = -1;
    Calls().lastPosition = -1;
    Calls().positions = 0;
    Calls().offMainThread = false;
}

void NoteRead(const Ref<quorax::Array<float>>& data)
{
    Calls().reads.fetch_add(1);
    // Counted in floats, the array's elements, not in bytes or frames.
    Calls().lastLength = data->get_Length();
    // Stays true once set: a single read away from the main thread is enough, and later
    // main-thread reads do not clear it.
    if (!Thread::CurrentThreadIsMainThread())
        Calls().offMainThread = true;
}

Ref<Reader> FillingReader(float value)
{
    // The value is captured by copy, because the delegate is called long after this function has
    // returned.
    return Reader::Create([value](Ref<quorax::Array<float>> data) {
        NoteRead(data);
        for (float& sample : *data)
            sample = value;
    });
}

Ref<Reader> ThrowingReader()
{
    return Reader::Create([](Ref<quorax::Array<float>> data) {
        NoteRead(data);
        // Writes one sample before throwing, so a test can tell whether a half-filled array
        // reaches the kit's buffer.
        data->at(0) = 0.75f;
        quorax::Throw(quorax::New<System::InvalidOperationException>(QUORAX_STR("reader failed")));
    });
}

Ref<Position> NotingPosition()
{
    return Position::Create([](int32_t position) {
        // The position is stored before the count goes up, so whoever sees the new count also
        // finds the position.
        Calls().lastPosition = position;
        Calls().positions.fetch_add(1);
    });
}

// Managed exceptions as the log hands them on (from any thread), while it lives.
class ExceptionLog
{
public:
    ExceptionLog()
    {
        // The pointer is set before the callback is registered and cleared after it is
        // unregistered, so Note finds a live log in between. One ExceptionLog at a time, as there
        // is a single pointer.
        s_Current = this;
        GetEngineCallbacks().logCallbacks.Register(&Note);
    }
    ~ExceptionLog()
    {
        GetEngineCallbacks().logCallbacks.Unregister(&Note);
        s_Current = nullptr;
    }
    ExceptionLog(const ExceptionLog&) = delete;
    ExceptionLog& operator=(const ExceptionLog&) = delete;

    // Exceptions whose message holds text.
    int Count(const std::string& text)
    {
        Mutex::AutoLock lock(m_Mutex);
        int count = 0;
        // Matches part of a message, since a logged exception carries more than the text given to
        // its constructor.
        for (const std::string& message : m_Messages)
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    static void Note(const core::string& message, const core::string&, int logType, bool)
    {
        // Plain messages, warnings and errors pass by; only the exception type is kept.
        if (s_Current == nullptr || logType != kLogTypeException)
            return;
        Mutex::AutoLock lock(s_Current->m_Mutex);
        s_Current->m_Messages.push_back(message.c_str());
    }

    static ExceptionLog* s_Current;
    Mutex m_Mutex;
    std::vector<std::string> m_Messages;
};
ExceptionLog* ExceptionLog::s_Current = nullptr;

// A download's body that arrives when the test says so.
class TestByteSource final : public DownloadByteSource
{
public:
    // The flag is raised by the destructor, so it must outlive the source. It may be null when a
    // test does not care about the lifetime.
    TestByteSource(std::vector<uint8_t> body, bool* destroyed) : m_Body(std::move(body)), m_Destroyed(destroyed) {}
    ~TestByteSource() override
    {
        if (m_Destroyed != nullptr)
            *m_Destroyed = true;
    }
    bool IsDone() override
    {
        Require();
        return m_Done;
    }
    void Lock() override
    {
        m_Mutex.Lock();
        // The depth changes only while the mutex is held: raised after locking, lowered before
        // unlocking. It tells the queries that the lock is held, though not by which thread.
        ++m_Depth;
        ++locks;
    }
    void Unlock() override
    {
        --m_Depth;
        m_Mutex.Unlock();
    }
    uint32_t GetExpectedSize() override
    {
        // Each query first checks the lock; a call made without it still gets its answer but is
        // counted, so the test fails at its end and not in the middle of a kit callback.
        Require();
        // The whole body's size, even while only part of it has arrived; GetAvailableSize gives
        // the part at hand.
        return (uint32_t)m_Body.size();
    }
    const uint8_t* GetReceivedData() override
    {
        Require();
        return m_Body.data();
    }
    uint32_t GetAvailableSize() override
    {
        Require();
        return m_Received;
    }

    // Takes the total received so far, not an increment, and caps it at the body: Arrive(6) then
    // Arrive(10) leaves a 10-byte body complete. It locks the mutex directly, so the test's own
    // calls do not add to locks.
    void Arrive(uint32_t bytes)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Received = bytes < m_Body.size() ? bytes : (uint32_t)m_Body.size();
        m_Done = m_Received == m_Body.size();
    }

    std::atomic<int> locks{0};
    std::atomic<int> unlockedReads{0};  // queries made without the lock

private:
    void Require()
    {
        if (m_Depth <= 0)
            unlockedReads.fetch_add(1);
    }

    std::vector<uint8_t> m_Body;
    bool* m_Destroyed;
    Mutex m_Mutex;
    int m_Depth = 0;
    uint32_t m_Received = 0;
    bool m_Done = false;
};

class CreatedClipTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        // The manager has to be awake with a running system before the module is created and clips
        // are opened.
        Open();
        ResetCalls();
        CreateAudioModule();
    }
    void TearDown() override
    {
        // The module goes before the base class deletes the clips and the manager.
        DestroyAudioModule();
        AudioManagerTest::TearDown();
    }

    AudioClip* NewClip()
    {
        AudioClip* clip = AudioClip::Construct();
        // The fixture owns the clip from here on. A test that deletes a clip itself has to take it
        // out of m_Components first, or TearDown would delete it again.
        m_Components.push_back(clip);
        return clip;
    }
    static Ref<MorvaEngine::AudioClip> Managed(AudioClip* clip)
    {
        return Ref<MorvaEngine::AudioClip>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(clip)));
    }
    // AudioClip.Create as the managed API runs it: construct, the callbacks, then the init.
    AudioClip* ScriptClip(const char* name, int32_t frames, int16_t channels, int32_t frequency, bool stream,
                          Ref<Reader> reader = nullptr, Ref<Position> position = nullptr)
    {
        // The callbacks are attached before InitFromScript because opening a non-streamed clip
        // already calls the reader; one added later would miss that read.
        AudioClip* clip = NewClip();
        Ref<MorvaEngine::AudioClip> managed = Managed(clip);
        if (reader.Get() != nullptr)
            managed->add_pcmReaderCallback(reader);
        if (position.Get() != nullptr)
            managed->add_pcmSetPositionCallback(position);
        // Holds even for a clip whose sound could not be opened; a test has to look at m_Sound to
        // learn that.
        EXPECT_TRUE(clip->InitFromScript(name, frames, channels, frequency, stream));
        return clip;
    }

    static std::vector<float> ReadAll(AudioClip* clip)
    {
        // The vector counts floats while GetSamples takes frames: 1000 stereo frames need 2000
        // floats.
        std::vector<float> samples((size_t)clip->get_samples() * (size_t)clip->get_channels());
        EXPECT_TRUE(clip->GetSamples(samples.data(), (unsigned int)clip->get_samples(), 0));
        return samples;
    }
    static kitfake::CreatedSound LastCreated()
    {
        const std::vector<kitfake::CreatedSound> created = kitfake::CreatedSounds();
        EXPECT_FALSE(created.empty());
        // With nothing created, a default value is returned, so the test reports the failure above
        // and does not read from an empty vector.
        return created.empty() ? kitfake::CreatedSound{} : created.back();
    }
    // A playback of the clip at full gain, unpanned.
    static SoundChannel PlayFlat(AudioClip* clip)
    {
        SoundChannel channel = clip->CreateChannel(true);
        EXPECT_FALSE(channel.IsNull());
        if (channel.IsNull())
            return channel;
        // The pan level is set while the channel has not been let go yet, so the first rendered
        // block is already free of 3D effects and can be compared sample by sample.
        EXPECT_EQ(channel->set3DPanLevel(0.0f), soundkit::kOk);
        channel->m_Paused = false;
        channel->UpdatePauseState();
        return channel;
    }
    static std::vector<float> Left(const std::vector<float>& stereo)
    {
        std::vector<float> left;
        // Takes the even indices of interleaved stereo: {a, b, c, d} gives {a, c}.
        for (size_t i = 0; i < stereo.size(); i += 2)
            left.push_back(stereo[i]);
        return left;
    }
    std::vector<float> LeftOfFlatPlay(AudioClip* clip, int blocks)
    {
        SoundChannel channel = PlayFlat(clip);
        // An empty result makes the caller's comparison fail when no channel could be made.
        return channel.IsNull() ? std::vector<float>() : Left(Render(blocks));
    }

    static TestByteSource* NewSource(std::vector<uint8_t> body, bool* destroyed = nullptr)
    {
        // Made on the heap because ownership passes on with Download: the source is destroyed with
        // the clip's use of it, or at once when the download is refused.
        return MORVA_NEW(TestByteSource, kMemAudio)(std::move(body), destroyed);
    }
    static std::vector<uint8_t> RampWav(unsigned int frames)
    {
        const std::vector<int16_t> ramp = Ramp(frames);
        return soundbank::WriteWav(ramp.data(), frames, 1, kRate, soundkit::kSoundFormatPcm16);
    }
    AudioClip* Download(TestByteSource* source, const char* url, bool stream, bool compressed = false, int type = 0)
    {
        // Type 0 leaves the type to the URL's extension; any other value takes precedence over it.
        AudioClip* clip = GetIAudio()->CreateAudioClipFromStream(source, url, stream, compressed, type);
        // A refused download yields null, which must not enter the list that TearDown deletes.
        if (clip != nullptr)
            m_Components.push_back(clip);
        return clip;
    }
};

// [SECTION] Script clips
TEST_F(CreatedClipTest, AScriptClipOpensAUserSoundOfFloatsOfItsShape)
{
    struct Case
    {
        bool stream;
        soundkit::Mode mode;
    };
    // The modes are pinned as numbers here and spelled as flags below, so a change of either the
    // choice of flags or a flag's value is noticed. Both share 0x452; the sample adds 0x100, the
    // stream 0x80.
    for (const Case& c : {Case{false, 0x552}, Case{true, 0x4D2}})
    {
        SCOPED_TRACE(c.stream);
        AudioClip* clip = ScriptClip("voice", 1000, 2, 22050, c.stream);
        const kitfake::CreatedSound created = LastCreated();
        EXPECT_EQ(created.mode, c.mode);
        EXPECT_EQ(created.mode, soundkit::kOpenUser | soundkit::kLoopNormal | soundkit::k3D | soundkit::kSoftware |
                                    (c.stream ? soundkit::kCreateStream : soundkit::kCreateSample));
        // In bytes: 1000 frames * 2 channels * 4 bytes per float.
        EXPECT_EQ(created.length, 8000u);
        EXPECT_EQ(created.format, soundkit::kSoundFormatPcmFloat);
        EXPECT_EQ(created.channels, 2);
        EXPECT_EQ(created.frequency, 22050);
        EXPECT_TRUE(created.reader);
        EXPECT_STREQ(clip->GetName(), "voice");
        ASSERT_TRUE(clip->IsLegacy());
        EXPECT_TRUE(clip->GetLegacyData()->createdByScript);
        EXPECT_EQ(clip->m_BitsPerSample, 32);
        // The getters answer the sound.
        clip->m_Frequency = 1;
        // The stored fields are made wrong on purpose; a getter that read them would answer 7
        // channels or 1 Hz.
        clip->m_Channels = 7;
        EXPECT_EQ(clip->get_samples(), 1000);
        EXPECT_EQ(clip->get_channels(), 2);
        EXPECT_EQ(clip->get_frequency(), 22050);
        // 1000 / 22050 is 45.35 ms, cut to 45 ms.
        EXPECT_EQ(clip->get_length(), 0.045f) << "whole milliseconds of 1000 frames at 22050 Hz";
    }
}

TEST_F(CreatedClipTest, AVoiceClipWithoutAReaderPlaysExactlyWhatItsScriptSet)
{
    // Exactly as long as the two blocks rendered at the end, so the looping sound is heard once
    // and the output has the size of the data.
    const unsigned int frames = BlockLength() * 2;
    AudioClip* clip = ScriptClip("voice", (int32_t)frames, 1, kRate, false);
    const std::vector<float> before = ReadAll(clip);
    for (float sample : before)
        ASSERT_EQ(sample, 0.0f);
    std::vector<float> data(frames);
    // Runs from -100 / 128 to 99 / 128. Multiples of 1/128 are exact in a float and stay below
    // full scale, which allows comparing the output for equality.
    for (unsigned int k = 0; k < frames; ++k)
        data[k] = (float)((int)(k % 200) - 100) / 128.0f;
    ASSERT_TRUE(clip->SetSamples(data.data(), frames, 0));
    // Writing samples also links the clip into a list through this node.
    EXPECT_TRUE(clip->m_ModifiedClipNode.IsInList());
    EXPECT_EQ(LeftOfFlatPlay(clip, 2), data);
}

TEST_F(CreatedClipTest, AClipWithoutAReaderHearsNothingOfAnotherClipsReader)
{
    // The first clip's reader fills the shared array with its value at open.
    AudioClip* loud = ScriptClip("loud", 8192, 1, kRate, false, FillingReader(0.5f));
    ASSERT_GT(Calls().reads.load(), 0);
    for (float sample : ReadAll(loud))
        ASSERT_EQ(sample, 0.5f);
    // Same length as the first clip and opened right after it, so anything left in the shared
    // array would show up here as 0.5.
    AudioClip* quiet = ScriptClip("quiet", 8192, 1, kRate, false);
    for (float sample : ReadAll(quiet))
        ASSERT_EQ(sample, 0.0f);
}

TEST_F(CreatedClipTest, TheReaderGetsAnArrayOfTheReadsLength)
{
    // The reader runs during this call, before the direct calls below.
    AudioClip* clip = ScriptClip("voice", 100, 1, kRate, false, FillingReader(0.25f));
    EXPECT_EQ(Calls().lastLength.load(), 100) << "at open: the whole sample in one read";
    soundkit::Sound* sound = KitSoundOf(clip->m_Sound);
    struct Case
    {
        unsigned int bytes;
        int floats;
    };
    // A float is 4 bytes, so 4096 bytes ask for 1024 floats. The sizes go up and then down to 3,
    // so an array kept from a larger read would be reported with the wrong length.
    for (const Case& c : {Case{4096, 1024}, Case{16384, 4096}, Case{12, 3}})
    {
        SCOPED_TRACE(c.bytes);
        // One float more than the read, holding 9, shows whether the callback writes past its end.
        std::vector<float> buffer(c.bytes / 4 + 1, 9.0f);
        EXPECT_EQ(AudioClip::ScriptPCMReadCallback(sound, buffer.data(), c.bytes), soundkit::kOk);
        EXPECT_EQ(Calls().lastLength.load(), c.floats);
        for (int i = 0; i < c.floats; ++i)
            ASSERT_EQ(buffer[(size_t)i], 0.25f) << i;
        EXPECT_EQ(buffer[(size_t)c.floats], 9.0f) << "nothing past the read";
    }
}

TEST_F(CreatedClipTest, AReaderThatThrowsLeavesSilence)
{
    // In place before the clip is created, since the reader already throws while the sound is
    // opened.
    ExceptionLog exceptions;
    AudioClip* clip = ScriptClip("voice", 256, 1, kRate, false, ThrowingReader());
    ASSERT_GT(Calls().reads.load(), 0);
    for (float sample : ReadAll(clip))
        ASSERT_EQ(sample, 0.0f) << "the kit's buffer was left as it was";
    EXPECT_GT(exceptions.Count("reader failed"), 0) << "the invocation logs the exception";

    // A value the reader never writes: 0.125 surviving shows that the buffer was not touched,
    // whereas 0 could also come from clearing and 0.75 from a partial copy.
    std::vector<float> buffer(16, 0.125f);
    const int before = exceptions.Count("reader failed");
    // 64 bytes are the buffer's 16 floats. The answer is still success, so the exception does not
    // turn into a kit error.
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(KitSoundOf(clip->m_Sound), buffer.data(), 64), soundkit::kOk);
    EXPECT_EQ(buffer[0], 0.125f) << "not even what the reader wrote before it threw";
    EXPECT_EQ(exceptions.Count("reader failed"), before + 1) << "and the frame goes on";
}

TEST_F(CreatedClipTest, AStreamedClipReadsOnTheKitsThreadAndHearsWhereToGoOn)
{
    // One second of sound, far more than the two blocks rendered, so the clip does not reach its
    // end here.
    AudioClip* clip = ScriptClip("tone", kRate, 1, kRate, true, FillingReader(0.5f), NotingPosition());
    const std::vector<float> left = LeftOfFlatPlay(clip, 2);
    ASSERT_EQ(left.size(), (size_t)BlockLength() * 2);
    for (float sample : left)
        ASSERT_EQ(sample, 0.5f);
    EXPECT_TRUE(Calls().offMainThread.load()) << "the stream thread called the reader";

    // Called directly with a frame number nothing else would produce, so the position noted must
    // come from this call.
    EXPECT_EQ(AudioClip::ScriptPCMSetPositionCallback(KitSoundOf(clip->m_Sound), 0, 1234, soundkit::kTimeUnitPcm), soundkit::kOk);
    EXPECT_EQ(Calls().lastPosition.load(), 1234);
    std::vector<float> read(4);
    EXPECT_FALSE(clip->GetSamples(read.data(), 4, 0)) << "a stream's samples are not reachable";
}

// The stream thread's reader and a script filter's use of its array go on while the loaded
// classes remake the shared arrays (the sanitizer build sees any access outside the locks).
TEST_F(CreatedClipTest, ReadersOnTheKitsThreadsAndTheRemakingOfTheArraysTakeTheLocks)
{
    // Three threads meet in this test: the renderer pulls the stream, the filter thread fills the
    // filter array, and this thread keeps replacing the arrays. The streamed reader adds the kit's
    // own thread.
    AudioClip* clip = ScriptClip("tone", kRate, 1, kRate, true, FillingReader(0.5f));
    SoundChannel channel = PlayFlat(clip);
    ASSERT_FALSE(channel.IsNull());
    // The thread functions are lambdas without captures that receive one void*, so all they share
    // lives here. The vector is not atomic: the renderer alone fills it, and it is read after that
    // thread has been joined.
    struct Shared
    {
        soundkit::System* system;
        ScriptSampleBuffers* buffers;
        unsigned int block;
        std::vector<float> rendered;
        std::atomic<bool> done{false};
        std::atomic<int> filterUses{0};
        std::atomic<int> wrongFilterLengths{0};
    } shared;
    shared.system = System();
    shared.buffers = m_Manager->GetScriptSampleBuffers();
    shared.block = BlockLength();
    constexpr int kBlocks = 96;

    Thread renderer;
    renderer.SetName("Test renderer");
    ASSERT_TRUE(renderer.Run(
        [](void* data) -> void* {
            Shared& s = *static_cast<Shared*>(data);
            // Under load the renderer could finish before the filter thread ever runs;
            // start once the filter holds the arrays, so the two overlap.
            while (s.filterUses.load() == 0)
                Thread::Sleep(0.0001);
            std::vector<float> frames((size_t)s.block * 2);
            for (int b = 0; b < kBlocks; ++b)
            {
                unsigned int read = 0;
                // A failure leaves the loop but still reaches the line that sets done; otherwise
                // the filter thread would spin forever. The missing frames then fail the size
                // check at the end.
                if (s.system->renderBlocks(1) != soundkit::kOk ||
                    s.system->readMemorySink(frames.data(), s.block, &read) != soundkit::kOk)
                    break;
                // Appends only the frames the sink returned, two floats for each.
                s.rendered.insert(s.rendered.end(), frames.begin(), frames.begin() + (ptrdiff_t)read * 2);
            }
            s.done = true;
            return nullptr;
        },
        &shared));
    Thread filter;
    filter.SetName("Test filter");
    ASSERT_TRUE(filter.Run(
        [](void* data) -> void* {
            Shared& s = *static_cast<Shared*>(data);
            while (!s.done)
            {
                // Length, array and element address are obtained and used under one hold of the
                // lock; if it were dropped in between, a remake could replace the array. It is
                // released on every pass so that the remaking gets its turn.
                Mutex::AutoLock lock(s.buffers->GetFilterLock());
                const int32_t length = s.buffers->GetFilterLength();
                ScriptingArrayPtr array = s.buffers->GetFilterArray(length);
                // Counted and checked later by the main thread, because a mismatch here should not
                // end the thread early.
                if (ScriptingArrayLength(array) != length)
                    s.wrongFilterLengths.fetch_add(1);
                float* samples = static_cast<float*>(ScriptingArrayElementAddress(array, sizeof(float), 0));
                for (int32_t i = 0; i < length; ++i)
                    samples[i] = 0.25f;
                s.filterUses.fetch_add(1);
            }
            return nullptr;
        },
        &shared));
    // Bounded: the managed heap of the never-collecting run keeps every old array.
    int remade = 0;
    // Ends with the renderer or after 400 rounds, whichever comes first; the renderer finishes its
    // 96 blocks without needing more remakes.
    for (; !shared.done && remade < 400; ++remade)
    {
        AudioManager::RecreateScriptSampleBuffers();
        Thread::Sleep(0.0005);
    }
    // Both threads use shared, which lives on this stack, so they are joined before its results
    // are read and before it goes out of scope.
    renderer.WaitForExit(false);
    filter.WaitForExit(false);
    EXPECT_GT(remade, 0);
    EXPECT_GT(shared.filterUses.load(), 0);
    EXPECT_EQ(shared.wrongFilterLengths.load(), 0);
    const std::vector<float> left = Left(shared.rendered);
    // A complete count means no block was lost to an error; for 256-frame blocks that is 24576
    // samples. The loop below then checks that no remake let silence or the filter's 0.25 into the
    // stream.
    ASSERT_EQ(left.size(), (size_t)shared.block * kBlocks);
    for (size_t k = 0; k < left.size(); ++k)
        ASSERT_EQ(left[k], 0.5f) << k;
    EXPECT_TRUE(Calls().offMainThread.load());
}

TEST_F(CreatedClipTest, AClipWithoutAScriptRecordIsRefusedByTheCallbacks)
{
    // An asset clip with a real, loaded sound, so the callbacks find the clip through the sound
    // and refuse it only because it holds no script data.
    kitfake::AddFile("Sounds/asset.resource", Ramp(480));
    AudioClip* asset = NewClip();
    asset->m_Resource.m_Source = "Sounds/asset.resource";
    asset->LoadSound();
    soundkit::Sound* sound = KitSoundOf(asset->m_Sound);
    ASSERT_NE(sound, nullptr);
    // Created after the asset has loaded, so the two entries expected below come from the
    // callbacks alone.
    LogRecorder log;
    float buffer[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(sound, buffer, sizeof(buffer)), soundkit::kErrFileEof);
    EXPECT_EQ(AudioClip::ScriptPCMSetPositionCallback(sound, 0, 5, soundkit::kTimeUnitPcm), soundkit::kErrFileCouldNotSeek);
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message,
              "Trying to call static FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND *, void *, unsigned int) on non-legacy "
              "AudioClip!");
    EXPECT_EQ(entries[1].message,
              "Trying to call static FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND *, int, unsigned int, FMOD_TIMEUNIT) "
              "on non-legacy AudioClip!");
    EXPECT_EQ(entries[0].instanceID, asset->GetInstanceID());
    EXPECT_EQ(buffer[0], 0.5f);

    // A sound whose user data is no instance's, or whose clip has gone, is not read.
    log.Clear();
    EXPECT_EQ(sound->setUserData(nullptr), soundkit::kOk);
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(sound, buffer, sizeof(buffer)), soundkit::kErrFileEof);
    EXPECT_EQ(AudioClip::ScriptPCMSetPositionCallback(sound, 0, 5, soundkit::kTimeUnitPcm), soundkit::kErrFileCouldNotSeek);
    AudioClip* script = ScriptClip("voice", 64, 1, kRate, false, FillingReader(0.5f));
    soundkit::Sound* orphan = KitSoundOf(script->m_Sound);
    // Keeps the kit sound alive beyond its clip; without this handle the sound could be disposed
    // of with the clip, leaving no orphan to call back on.
    SoundHandle keep = script->m_Sound;
    // The clip was added last, so this removes it from the fixture's list before it is deleted by
    // hand.
    m_Components.pop_back();
    DeleteObjectInternal(script);
    // The reader already ran when the clip was opened; clearing the counts makes any later call
    // visible.
    ResetCalls();
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(orphan, buffer, sizeof(buffer)), soundkit::kErrFileEof);
    EXPECT_EQ(Calls().reads.load(), 0);
    // A sound without a clip is refused silently, unlike the asset clip above, which logs an error
    // for each call.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(CreatedClipTest, ALengthBeyondThirtyOneBitsOfBytesOpensNothing)
{
    struct Case
    {
        int32_t frames;
        int16_t channels;
    };
    // 2^30 + 1 frames of 4 channels wrap to 16 bytes in 32 bits; 2^28 mono frames are 2^30.
    for (const Case& c : {Case{0x40000001, 4}, Case{0x7FFFFFFF, 1}})
    {
        // Taken without wrapping, the first case needs 2^34 + 16 bytes and the second 2^33 - 4,
        // both beyond what a 32-bit length can hold.
        SCOPED_TRACE(c.frames);
        const size_t before = kitfake::CreatedSounds().size();
        LogRecorder log;
        // InitFromScript still answers true, which ScriptClip expects; the failure shows in the
        // empty sound and the log.
        AudioClip* clip = ScriptClip("huge", c.frames, c.channels, 8000, false);
        EXPECT_TRUE(clip->m_Sound.IsNull());
        EXPECT_EQ(kitfake::CreatedSounds().size(), before) << "the kit is not asked";
        ASSERT_EQ(log.Entries().size(), 1u);
        // Only the middle of the message is compared: what stands before and after it is left
        // open.
        EXPECT_NE(log.Entries()[0].message.find(
                      ") : Error executing GetSoundManager()->CreateSoundInternal(GetName(), mode, &exinfo, m_Sound, 0, this) ("),
                  std::string::npos)
            << log.Entries()[0].message;
        // With no sound to ask, the getter answers 0 and not the requested length.
        EXPECT_EQ(clip->get_samples(), 0);
    }
}

TEST_F(CreatedClipTest, TheFramesOfAnArraySplitByChannelsNeverRunPastIt)
{
    AudioClip* clip = ScriptClip("stereo", 1000, 2, kRate, false);
    std::vector<float> data(2000);
    // Steps of 1/4096 up to 1999 / 4096 are exact in a float and differ for each index, so a
    // shifted sample would be caught.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (float)i / 4096.0f;
    ASSERT_TRUE(clip->SetSamples(data.data(), 1000, 0));
    // 1001 floats of a stereo clip are 500 whole frames.
    LogRecorder log;
    std::vector<float> read(1001, -1.0f);
    // Integer division gives 1001 / 2 = 500 frames, which fill 1000 floats and leave the last at
    // -1.
    ASSERT_TRUE(clip->GetSamples(read.data(), (unsigned int)read.size() / (unsigned int)clip->get_channels(), 0));
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(read[i], data[i]) << i;
    EXPECT_EQ(read[1000], -1.0f);
    // Frames from the array's length always fit it, so the sound layer's refusal of a range
    // longer than the array (answered true, nothing copied) is never met on this path.
    EXPECT_TRUE(log.Entries().empty());
}

// [SECTION] URLs
TEST_F(CreatedClipTest, TheTypeOfAURLIsItsLastComponentsExtension)
{
    struct Case
    {
        const char* url;
        int32_t type;
        bool streamable;
    };
    // The extension is compared without regard to case and runs to the end of the string, so a
    // query spoils it: "mp3?x=1" is unknown. A dot in a directory name does not count, and "oggs"
    // is not "ogg". MPEG has a type but is not streamable; tracker files count as streamable here
    // although a streamed download of them is refused.
    const Case cases[] = {
        {"http://host/music/song.MP3", soundkit::kSoundTypeMpeg, false},
        {"http://host/music/song.mp3?x=1", soundkit::kSoundTypeUnknown, false},
        {"http://host/a.b/song.mp2", soundkit::kSoundTypeMpeg, false},
        {"http://host/clip.ogg", soundkit::kSoundTypeOggVorbis, true},
        {"clip.Wav", soundkit::kSoundTypeWav, true},
        {"http://host/tune.it", soundkit::kSoundTypeIt, true},
        {"http://host/tune.XM", soundkit::kSoundTypeXm, true},
        {"http://host/tune.s3m", soundkit::kSoundTypeS3m, true},
        {"http://host/tune.mod", soundkit::kSoundTypeMod, true},
        {"http://host/clip.oggs", soundkit::kSoundTypeUnknown, false},
        {"http://host/sounds.ogg/clip", soundkit::kSoundTypeUnknown, false},
        {"http://host/noextension", soundkit::kSoundTypeUnknown, false},
        {"", soundkit::kSoundTypeUnknown, false},
        {nullptr, soundkit::kSoundTypeUnknown, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url != nullptr ? c.url : "<null>");
        EXPECT_EQ(GuessAudioType(c.url), c.type);
        EXPECT_EQ(IsStreamableURL(c.url), c.streamable);
        // The module's interface must agree with the free function.
        EXPECT_EQ(GetIAudio()->IsStreamableURL(c.url), c.streamable);
    }
}

// [SECTION] Downloads
TEST_F(CreatedClipTest, ADownloadWithoutAPlayableTypeIsRefusedAndDestroyed)
{
    struct Case
    {
        const char* url;
        bool stream;
        int type;
        std::string message;
    };
    // One download of unknown type and two streamed tracker files. In the last case the given type
    // S3M wins over the .ogg in the URL, so the type passed in decides.
    const Case cases[] = {
        {"http://host/song.mp3?x=1", false, 0,
         "Unable to determine the audio type from the URL (http://host/song.mp3?x=1) . Please specify the type."},
        {"http://host/tune.xm", true, 0,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
        {"http://host/clip.ogg", true, soundkit::kSoundTypeS3m,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        bool destroyed = false;
        dynamic_array<Object*> clips(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<AudioClip>(), clips);
        // Counting all clips before and after shows whether the refused download leaves behind a
        // clip object that no returned pointer reveals.
        const size_t before = clips.size();
        LogRecorder log;
        // The source holds a full WAV, but nothing has arrived; the refusal rests on type and
        // kind, not on the data.
        EXPECT_EQ(Download(NewSource(RampWav(64), &destroyed), c.url, c.stream, false, c.type), nullptr);
        EXPECT_TRUE(destroyed);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.message);
        EXPECT_EQ(log.Entries()[0].mode, kLogModeError);
        // Emptied so that the second search is counted on its own.
        clips.clear();
        Object::FindObjectsOfType(::TypeOf<AudioClip>(), clips);
        EXPECT_EQ(clips.size(), before) << "the clip went too";
    }
}

TEST_F(CreatedClipTest, ADownloadOpensOnceItsBodyIsCompleteUnlessItStreams)
{
    const unsigned int frames = 600;
    const std::vector<uint8_t> wav = RampWav(frames);
    TestByteSource* source = NewSource(wav);
    // Half of the file, so the expected size is known but the source is not done.
    source->Arrive((uint32_t)wav.size() / 2);
    const size_t before = kitfake::CreatedSounds().size();
    AudioClip* clip = Download(source, "http://host/clip.wav", false);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->m_Sound.IsNull()) << "half the body";
    EXPECT_EQ(kitfake::CreatedSounds().size(), before);
    // Asking again before the body is complete changes nothing and answers false.
    EXPECT_FALSE(clip->Reload());

    source->Arrive((uint32_t)wav.size());
    // The arrival alone does not open the sound; this call does.
    ASSERT_TRUE(clip->Reload());
    const kitfake::CreatedSound created = LastCreated();
    EXPECT_EQ(created.mode, soundkit::kIgnoreTags | soundkit::kSoftware | soundkit::k3D | soundkit::kLoopOff | soundkit::kCreateSample);
    EXPECT_TRUE(created.ownFiles);
    EXPECT_EQ(created.suggestedType, soundkit::kSoundTypeWav);
    EXPECT_EQ(clip->get_samples(), (int32_t)frames);
    EXPECT_EQ(clip->get_channels(), 1);
    EXPECT_EQ(clip->get_frequency(), kRate);
    const std::vector<float> samples = ReadAll(clip);
    for (unsigned int k = 0; k < frames; ++k)
        ASSERT_EQ(samples[k], RampValue(k)) << k;
    EXPECT_EQ(source->unlockedReads.load(), 0) << "every read of the source under its lock";
    // Without this, zero unlocked reads could also mean that the source was never asked.
    EXPECT_GT(source->locks.load(), 0);

    // A streamed download opens with its first bytes.
    TestByteSource* streamed = NewSource(wav);
    // 64 bytes of a body whose samples alone take 1200, so opening cannot have waited for the
    // rest.
    streamed->Arrive(64);
    AudioClip* live = Download(streamed, "http://host/clip.wav", true);
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(live->m_Sound.IsNull());
    EXPECT_NE(LastCreated().mode & soundkit::kCreateStream, 0u);
}

TEST_F(CreatedClipTest, TheOpenModeOfADownloadFollowsItsTypeAndKind)
{
    // The two sets differ in one flag: MPEG data gets kMpegSearch where the other types get
    // kIgnoreTags.
    constexpr soundkit::Mode kOther = soundkit::kIgnoreTags | soundkit::kSoftware | soundkit::k3D | soundkit::kLoopOff;
    constexpr soundkit::Mode kMpeg = soundkit::kMpegSearch | soundkit::kSoftware | soundkit::k3D | soundkit::kLoopOff;
    struct Case
    {
        const char* what;
        const char* url;
        int type;
        bool compressed;
        soundkit::Mode mode;
        bool opens;
    };
    // The body is the same WAV in all cases; only URL, given type and compression choose the mode.
    // The .bin name has no known extension, so raw PCM must be named by its type.
    const Case cases[] = {
        {"kept coded", "http://host/a.wav", 0, true, kOther | soundkit::kCreateCompressedSample, true},
        {"raw PCM", "http://host/a.bin", soundkit::kSoundTypeRaw, false, kOther | soundkit::kCreateSample | soundkit::kOpenRaw, false},
        {"MPEG, which the kit cannot decode", "http://host/a.mp3", 0, false, kMpeg | soundkit::kCreateSample, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestByteSource* source = NewSource(RampWav(64));
        // More than the body holds, which Arrive caps, so the download is complete.
        source->Arrive(100000);
        LogRecorder log;
        AudioClip* clip = Download(source, c.url, false, c.compressed, c.type);
        ASSERT_NE(clip, nullptr);
        // The fake notes failed opens as well, so the mode can be checked even where no sound
        // results.
        EXPECT_EQ(LastCreated().mode, c.mode);
        EXPECT_EQ(!clip->m_Sound.IsNull(), c.opens);
        // The clip itself exists even when its sound does not open; the failure is found in the
        // manager's last error and in one log line with an empty resource name.
        if (!c.opens)
        {
            EXPECT_NE(m_Manager->GetLastErrorResult(), soundkit::kOk) << "the manager keeps the kit's answer";
            EXPECT_EQ(m_Manager->GetLastErrorText(), (soundkit::ErrorString)(m_Manager->GetLastErrorResult()));
            // The source's address is no name to print.
            EXPECT_EQ(log.Count(std::string("Error: Cannot create FMOD::Sound instance for resource , (") +
                                m_Manager->GetLastErrorText().c_str() + ")"),
                      1);
        }
    }
}

TEST_F(CreatedClipTest, ATrackerDownloadOpensAsASampleOnceComplete)
{
    // The fake then opens such files as mono PCM16 of their plain bytes, which is why the body
    // below is a bare ramp without any tracker header.
    kitfake::AcceptTrackerTypes(true);
    const std::vector<int16_t> ramp = Ramp(300);
    std::vector<uint8_t> body(ramp.size() * 2);
    memcpy(body.data(), ramp.data(), body.size());
    TestByteSource* source = NewSource(body);
    // 10 of 600 bytes: the clip is made but its sound has to wait, as a tracker file is opened
    // only when complete.
    source->Arrive(10);
    AudioClip* clip = Download(source, "http://host/tune.xm", false);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->m_Sound.IsNull());
    source->Arrive((uint32_t)body.size());
    ASSERT_TRUE(clip->Reload());
    EXPECT_EQ(LastCreated().suggestedType, soundkit::kSoundTypeXm);
    EXPECT_NE(LastCreated().mode & soundkit::kCreateSample, 0u);
    // 600 bytes of mono PCM16 are 300 frames.
    EXPECT_EQ(clip->get_samples(), 300);
}

// A playing stream plays on after its clip has gone (the sound is disposed once its channel
// has ended): the bytes it reads stay until the kit closes its file.
TEST_F(CreatedClipTest, TheBytesOfADownloadLiveUntilTheKitClosesItsFile)
{
    // Below the 4095 frames up to which the ramp matches RampValue, and long enough that the
    // stream is still playing when its clip is deleted after one block.
    constexpr unsigned int kFrames = 4000;
    struct Case
    {
        const char* what;
        bool stream;
        bool liveAfterTheClip;
    };
    // The stream keeps its file open while it plays, so the source outlives the clip. The sample
    // was read whole when opened, so its source goes with the clip, yet its playback has to go on
    // just the same.
    for (const Case& c : {Case{"a stream", true, true}, Case{"a sample, read whole at open", false, false}})
    {
        SCOPED_TRACE(c.what);
        bool destroyed = false;
        const std::vector<uint8_t> wav = RampWav(kFrames);
        TestByteSource* source = NewSource(wav, &destroyed);
        source->Arrive((uint32_t)wav.size());
        AudioClip* clip = Download(source, "http://host/clip.wav", c.stream);
        ASSERT_NE(clip, nullptr);
        SoundChannel channel = PlayFlat(clip);
        ASSERT_FALSE(channel.IsNull());
        std::vector<float> left = Left(Render(1));
        // Taken off the fixture's list first, since the next line deletes the clip.
        m_Components.pop_back();
        DeleteObjectInternal(clip);
        EXPECT_EQ(destroyed, !c.liveAfterTheClip);
        // Rounds up: 4000 frames in blocks of 256 need (4000 + 255) / 256 = 16 blocks, or 4096
        // frames. With the block already rendered, that covers the whole clip and lets the channel
        // end.
        const int blocks = (int)((kFrames + BlockLength() - 1) / BlockLength());
        const std::vector<float> after = Left(Render(blocks));
        left.insert(left.end(), after.begin(), after.end());
        ASSERT_GE(left.size(), (size_t)kFrames);
        // The comparison runs across the point where the clip was deleted, so a gap or a jump
        // there would show.
        for (unsigned int k = 0; k < kFrames; ++k)
            ASSERT_EQ(left[k], RampValue(k)) << k;
        // The channel's end reaches the sound layer, which disposes of the sound.
        EXPECT_EQ(System()->update(), soundkit::kOk);
        GetSoundManager()->Update();
        EXPECT_TRUE(destroyed) << "freed with the kit's file";
        if (!destroyed)
            MORVA_DELETE(source, kMemAudio);
    }
}

// The clip goes while its stream reads on: the reads in flight finish without it, and the
// later ones find no clip.
TEST_F(CreatedClipTest, AStreamedScriptClipDestroyedWhilePlayingIsLetGo)
{
    AudioClip* clip = ScriptClip("tone", kRate, 1, kRate, true, FillingReader(0.5f));
    SoundChannel channel = PlayFlat(clip);
    Render(2);
    ASSERT_GT(Calls().reads.load(), 0);
    // Taken while the clip still exists; afterwards the playing channel keeps the sound alive for
    // the direct callback below.
    soundkit::Sound* sound = KitSoundOf(clip->m_Sound);
    m_Components.pop_back();
    DeleteObjectInternal(clip);
    float buffer[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    // The callback finds no clip for the sound, answers end of file and leaves the buffer as it
    // was.
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(sound, buffer, sizeof(buffer)), soundkit::kErrFileEof);
    EXPECT_EQ(buffer[0], 0.25f);
    // These blocks let the stream move on before the count is taken; the next four must then add
    // no call to the reader.
    Render(4);
    const int reads = Calls().reads.load();
    Render(4);
    EXPECT_EQ(Calls().reads.load(), reads) << "no script runs for a clip that has gone";
    // Letting go of the channel first allows the manager's update to dispose of the sound.
    channel = SoundChannel();
    GetSoundManager()->Update();
}

TEST_F(CreatedClipTest, TheDownloadFileCallbacksReadWhatHasArrived)
{
    std::vector<uint8_t> body(10);
    // Byte i holds i + 1, so each value read tells its offset.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (uint8_t)(i + 1);
    TestByteSource source(body, nullptr);
    // The source's address travels in place of a file name. It is converted to the base class
    // first, because the callbacks turn it back into a DownloadByteSource pointer, and the handle
    // is compared with that same pointer below.
    const char* name = reinterpret_cast<const char*>(static_cast<DownloadByteSource*>(&source));
    unsigned int size = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    // A null name is an invalid parameter, while a source without any bytes yet is merely not
    // ready and can be tried again.
    EXPECT_EQ(DownloadFileOpen(nullptr, 0, &size, &handle, &userData), soundkit::kErrInvalidParam);
    EXPECT_EQ(DownloadFileOpen(name, 0, &size, &handle, &userData), soundkit::kErrNotReady) << "nothing yet";

    source.Arrive(6);
    ASSERT_EQ(DownloadFileOpen(name, 0, &size, &handle, &userData), soundkit::kOk);
    EXPECT_EQ(size, 10u) << "the expected size";
    EXPECT_EQ(handle, static_cast<void*>(static_cast<DownloadByteSource*>(&source)));
    DownloadFileHandle* file = static_cast<DownloadFileHandle*>(userData);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->position, 0u);
    EXPECT_EQ(file->expectedSize, 10u);

    uint8_t buffer[16] = {};
    // Starts at a value no read here returns, so a count that was not written would be noticed.
    unsigned int read = 99;
    // Takes bytes 1 to 4 of the 6 that have arrived. The next read asks for 8, gets the remaining
    // 5 and 6, and is told it is at the end.
    EXPECT_EQ(DownloadFileRead(handle, buffer, 4, &read, userData), soundkit::kOk);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(buffer[3], 4);
    // At the end of what arrived: what there was, and the end of the file.
    EXPECT_EQ(DownloadFileRead(handle, buffer, 8, &read, userData), soundkit::kErrFileEof);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(buffer[1], 6);
    EXPECT_EQ(file->position, 6u);

    // Seeking is limited by what has arrived, here 6 bytes, as well as by the expected size of 10.
    EXPECT_EQ(DownloadFileSeek(handle, 7, userData), soundkit::kErrFileCouldNotSeek) << "not arrived";
    source.Arrive(10);
    EXPECT_EQ(DownloadFileSeek(handle, 11, userData), soundkit::kErrFileCouldNotSeek) << "past the expected size";
    // Offset 8 holds the value 9.
    EXPECT_EQ(DownloadFileSeek(handle, 8, userData), soundkit::kOk);
    EXPECT_EQ(DownloadFileRead(handle, buffer, 2, &read, userData), soundkit::kOk);
    EXPECT_EQ(buffer[0], 9);
    // A position beyond the bytes at hand waits for them.
    file->position = 12;
    EXPECT_EQ(DownloadFileRead(handle, buffer, 2, &read, userData), soundkit::kErrNotReady);

    // Each callback refuses a null handle, even when valid user data comes with it.
    EXPECT_EQ(DownloadFileRead(nullptr, buffer, 2, &read, userData), soundkit::kErrInvalidParam);
    EXPECT_EQ(DownloadFileSeek(nullptr, 0, userData), soundkit::kErrInvalidParam);
    EXPECT_EQ(DownloadFileClose(nullptr, userData), soundkit::kErrInvalidParam);
    // The last use of the handle and its user data; nothing may go through file after this.
    EXPECT_EQ(DownloadFileClose(handle, userData), soundkit::kOk);
    EXPECT_EQ(source.unlockedReads.load(), 0);
}
}  // namespace
}  // namespace created_clip_tests
