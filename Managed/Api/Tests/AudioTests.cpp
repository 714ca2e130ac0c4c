// Audio sources, clips made from code with their reader and position callbacks, and the
// configuration-changed notice, against the fake engine.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <atomic>
#include <thread>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

namespace audio_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Forwarders;
using fake_engine::Recorder;

namespace
{
    using Reader = AudioClip::PCMReaderCallback;
    using Position = AudioClip::PCMSetPositionCallback;

    // The managed target that the reader and position delegates are bound to; its fields show
    // whether and how the callbacks ran.
    class Voice final : public System::Object
    {
        QUORAX_CLASS(Voice, "", "Voice", System::Object)

    public:
        void Read(Ref<Array<float>> data)
        {
            reads.fetch_add(1);
            // A new array holds zeros, so 0.5 in its last element proves that the handler ran over
            // the whole buffer and wrote into the caller's array.
            for (float& sample : *data)
                sample = 0.5f;
        }
        void Seek(int32_t position) { lastPosition = position; }
        // No test resets this counter, and the thread test compares it with an exact total, so it
        // relies on a new object starting at zero.
        std::atomic<int32_t> reads;
        int32_t lastPosition;
    };

    class AudioTest : public ApiTest
    {
    protected:
        // A clip without readers holds a null delegate, not an empty one, so null has to be turned
        // into 0 before the invocation list is asked for. A reader added twice counts as two.
        static int32_t ReaderCount(Ref<AudioClip> clip)
        {
            Ref<Reader> reader = clip->GetReaderCallback();
            return reader.Get() == nullptr ? 0 : reader->GetInvocationList()->get_Length();
        }
    };

    // The recorder finds calls by this exact text, parameter types included, so a changed
    // signature has to be changed here too.
    constexpr const char* kConstruct = "MorvaEngine.AudioClip::Construct_Internal()";
    constexpr const char* kInit = "MorvaEngine.AudioClip::Init_Internal(System.String,System.Int32,System.Int32,System.Int32,System.Boolean)";
}

QUORAX_REGISTER(Voice, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(Read);
    QUORAX_METHOD(Seek);
}

TEST_F(AudioTest, TheShortPlaysFillTheirDefaults)
{
    // Objects appear in the recorded arguments as their type name in angle brackets and plain
    // values as text, which is the form the expectations below use.
    Ref<AudioSource> source = Cast<AudioSource>(Engine().AddComponent(Engine().CreateGameObject("Speaker"), ClassOf<AudioSource>()));
    Ref<AudioClip> clip = Ref<AudioClip>::FromObject(fake_engine::NewEngineObject(ClassOf<AudioClip>(), "chip"));
    source->PlayOneShot(clip);
    EXPECT_EQ("<AudioSource>, <AudioClip>, 1", Recorder().Last("MorvaEngine.AudioSource::PlayOneShot(MorvaEngine.AudioClip,System.Single)")->args);
    source->PlayOneShot(clip, 0.25f);
    EXPECT_EQ("<AudioSource>, <AudioClip>, 0.25", Recorder().Last("MorvaEngine.AudioSource::PlayOneShot(MorvaEngine.AudioClip,System.Single)")->args);
    source->Play();
    // Both forms of Play end in the same engine call; the one without an argument passes 0.
    EXPECT_EQ("<AudioSource>, 0", Recorder().Last("MorvaEngine.AudioSource::Play(System.UInt64)")->args);
    source->Play(44100);
    EXPECT_EQ("<AudioSource>, 44100", Recorder().Last("MorvaEngine.AudioSource::Play(System.UInt64)")->args);
}

TEST_F(AudioTest, CreateChecksItsArgumentsBeforeAnythingIsMade)
{
    // A null message means that a NullReferenceException is expected; otherwise the case expects
    // an ArgumentException with exactly that text.
    struct Case
    {
        const char* name;
        int32_t length, channels, frequency;
        Ref<System::String> (*message)();
    };
    const Case cases[] = {
        { nullptr, 0, 1, 44100, nullptr },  // the null name wins over the length
        { "voice", 0, 1, 44100, &ApiTexts::ClipLengthNotPositive },
        { "voice", -5, 1, 44100, &ApiTexts::ClipLengthNotPositive },
        { "voice", 100, 0, 44100, &ApiTexts::ClipChannelsNotPositive },
        { "voice", 100, 1, 0, &ApiTexts::ClipFrequencyNotPositive },
    };
    for (const Case& c : cases)
    {
        Ref<System::String> name = c.name != nullptr ? Str(c.name) : Ref<System::String>();
        // Wrapped in a lambda so that the call runs inside the helper that catches the exception.
        auto create = [&] { AudioClip::Create(name, c.length, c.channels, c.frequency, false); };
        if (c.message == nullptr)
            Raised<System::NullReferenceException>(create);
        else
            EXPECT_EQ(Utf8(c.message()), RaisedMessage<System::ArgumentException>(create));
    }
    // Checked in two ways, through the recorded call and through the fake's own count, once all
    // the bad cases have run.
    EXPECT_EQ(0u, Recorder().Count(kConstruct));
    EXPECT_EQ(0, Forwarders().clipsConstructed);
}

TEST_F(AudioTest, CallbacksAreInPlaceBeforeTheEngineMakesTheSound)
{
    Ref<Voice> voice = New<Voice>();
    Ref<AudioClip> clip = AudioClip::Create(QUORAX_STR("voice"), 8000, 1, 8000, true, Reader::Bind<&Voice::Read>(voice),
                                            Position::Bind<&Voice::Seek>(voice));
    ASSERT_TRUE(clip.Get() != nullptr);
    // The fake takes these flags while it handles the init call, so callbacks attached only after
    // that call would leave them false.
    EXPECT_TRUE(Forwarders().readerSetAtInit);
    EXPECT_TRUE(Forwarders().positionSetAtInit);
    EXPECT_EQ("<AudioClip>, \"voice\", 8000, 1, 8000, true", Recorder().Last(kInit)->args);
    EXPECT_EQ("voice", Engine().NativeOf(clip)->name);

    // A clip without callbacks must turn both flags back to false, which also shows that the true
    // values above belonged to the first clip alone.
    EXPECT_TRUE(AudioClip::Create(QUORAX_STR("beep"), 10, 2, 22050, false).Get() != nullptr);
    EXPECT_FALSE(Forwarders().readerSetAtInit);
    EXPECT_FALSE(Forwarders().positionSetAtInit);
    EXPECT_EQ(2, Forwarders().clipsConstructed);
}

TEST_F(AudioTest, ANullClipFromTheEngineRaisesAtItsFirstUse)
{
    Forwarders().constructReturnsNull = true;
    Ref<Voice> voice = New<Voice>();
    // Run once with a reader to attach and once with nothing to attach. The count at the end shows
    // that neither path gets as far as the init call with a null clip.
    Raised<System::NullReferenceException>(
        [&] { AudioClip::Create(QUORAX_STR("voice"), 10, 1, 8000, false, Reader::Bind<&Voice::Read>(voice), nullptr); });
    Raised<System::NullReferenceException>([&] { AudioClip::Create(QUORAX_STR("voice"), 10, 1, 8000, false); });
    EXPECT_EQ(0u, Recorder().Count(kInit));
}

TEST_F(AudioTest, TheEngineCallbacksReachTheHandlers)
{
    Ref<Voice> voice = New<Voice>();
    Ref<AudioClip> clip = AudioClip::Create(QUORAX_STR("voice"), 100, 1, 8000, true);
    // Four samples, all zero at the start, so the first check can tell that nothing was written
    // while no reader is attached.
    Ref<Array<float>> data = Array<float>::New(4);
    clip->InvokePCMReaderCallback_Internal(data);
    clip->InvokePCMSetPositionCallback_Internal(3);
    EXPECT_EQ(0.0f, data->at(0)) << "no reader: nothing happens";

    clip->add_pcmReaderCallback(Reader::Bind<&Voice::Read>(voice));
    clip->add_pcmSetPositionCallback(Position::Bind<&Voice::Seek>(voice));
    clip->InvokePCMReaderCallback_Internal(data);
    clip->InvokePCMSetPositionCallback_Internal(64);
    EXPECT_EQ(0.5f, data->at(3));
    EXPECT_EQ(64, voice->lastPosition);
    // The delegate removed is a newly bound one, not the object that was added. Removal therefore
    // has to match by target and method, or the count would stay at 1.
    clip->remove_pcmReaderCallback(Reader::Bind<&Voice::Read>(voice));
    EXPECT_EQ(0, ReaderCount(clip));
    EXPECT_NO_THROW(AudioSettings::InvokeOnAudioConfigurationChanged(true)) << "no handler: nothing runs";
}

TEST_F(AudioTest, TwoThreadsAddingReadersAtOnceAreBothKept)
{
    constexpr int32_t kPerThread = 200;
    Ref<AudioClip> clip = AudioClip::Create(QUORAX_STR("voice"), 100, 1, 8000, true);
    Ref<Voice> voice = New<Voice>();
    // The threads reach the clip and the voice through these handles, which the lambda captures in
    // place of the references themselves.
    QuoraxGCHandle clipHandle = QuoraxGCHandleNew(clip.GetObject(), false);
    QuoraxGCHandle voiceHandle = QuoraxGCHandleNew(voice.GetObject(), false);
    std::atomic<int> ready{ 0 };
    auto add = [&] {
        QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
        {
            // These references live in an inner block so that they are gone before the stack is
            // scrubbed and the thread is detached.
            Ref<AudioClip> target = Ref<AudioClip>::FromObject(QuoraxGCHandleGetTarget(clipHandle));
            Ref<Voice> listener = Ref<Voice>::FromObject(QuoraxGCHandleGetTarget(voiceHandle));
            // Each thread reports in and then spins until both have, so the two loops start
            // together and their adds really overlap.
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            // An add combines the current delegate with the new one and stores the result. If one
            // thread overwrote the other's store, entries would vanish and the final count would
            // fall short of 400.
            for (int32_t i = 0; i < kPerThread; ++i)
                target->add_pcmReaderCallback(Reader::Bind<&Voice::Read>(listener));
        }
        ScrubStack();
        QuoraxThreadDetach(thread);
    };
    std::thread a(add), b(add);
    // Both threads must have ended before the handles are freed, since they read their targets
    // through them.
    a.join();
    b.join();
    QuoraxGCHandleFree(clipHandle);
    QuoraxGCHandleFree(voiceHandle);
    EXPECT_EQ(2 * kPerThread, ReaderCount(clip));
    clip->InvokePCMReaderCallback_Internal(Array<float>::New(1));
    // A single invocation runs all 400 entries, although each is the same method on the same
    // target: equal delegates are kept separately, not merged.
    EXPECT_EQ(2 * kPerThread, voice->reads.load());
}

}  // namespace audio_tests
