// Script filters: the block a script sees and returns, exceptions and disabled scripts, the
// bypass with the component's enabled state, a script played as a clip-less source's sound
// (through the memory sink), its destruction while playing, the listener's claim, a
// restart, and no audio module.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <string.h>

#include "Managed/Api/Components/Components.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxReflection.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

namespace AudioFilterScript
{
    // What the scripts saw last.
    inline int32_t s_Length = 0;
    inline int32_t s_Channels = 0;
    // Written by Invert alone; Tone and Throwing leave the three values as they are. They are
    // globals that outlast a test, so SetUp sets them back to zero.
    inline int32_t s_Calls = 0;

    // Writes 0.25 on the left and -0.25 on the right.
    class Tone : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Tone, "AudioFilterScript", "Tone", MorvaEngine::ManagedBehaviour)
    public:
        void OnAudioFilterRead(quorax::Ref<quorax::Array<float>> data, int32_t channels)
        {
            // The block is interleaved, so index i belongs to channel i % channels. In stereo,
            // indices 0, 2, 4 get 0.25 and 1, 3, 5 get -0.25.
            for (int32_t i = 0; i < data->get_Length(); ++i)
                data->at(i) = i % channels == 0 ? 0.25f : -0.25f;
        }
    };

    // Negating makes the script's work easy to tell from a plain copy, and it needs input: on
    // silence it gives silence, so a changed tone proves the order of the chain.
    class Invert : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Invert, "AudioFilterScript", "Invert", MorvaEngine::ManagedBehaviour)
    public:
        void OnAudioFilterRead(quorax::Ref<quorax::Array<float>> data, int32_t channels)
        {
            s_Length = data->get_Length();
            s_Channels = channels;
            ++s_Calls;
            for (int32_t i = 0; i < data->get_Length(); ++i)
                data->at(i) = -data->at(i);
        }
    };

    class Throwing : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Throwing, "AudioFilterScript", "Throwing", MorvaEngine::ManagedBehaviour)
    public:
        void OnAudioFilterRead(quorax::Ref<quorax::Array<float>> data, int32_t)
        {
            // The block is changed before the throw, so a test can tell whether a half-finished
            // block gets out: a 1.0 in the output would be it.
            data->at(0) = 1.0f;
            quorax::Throw(quorax::New<System::InvalidOperationException>(QUORAX_STR("filter failed")));
        }
    };

    // No OnAudioFilterRead: no filter.
    class Plain : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Plain, "AudioFilterScript", "Plain", MorvaEngine::ManagedBehaviour)
    };
}

QUORAX_REGISTER(AudioFilterScript::Tone, "Game.dll") { QUORAX_METHOD(OnAudioFilterRead); }
QUORAX_REGISTER(AudioFilterScript::Invert, "Game.dll") { QUORAX_METHOD(OnAudioFilterRead); }
QUORAX_REGISTER(AudioFilterScript::Throwing, "Game.dll") { QUORAX_METHOD(OnAudioFilterRead); }
// Registered without a method, which is how this class comes to have no filter callback.
QUORAX_REGISTER(AudioFilterScript::Plain, "Game.dll") {}

namespace audiotest
{
namespace audiocustomfiltertests
{
template<class T>
ScriptingClassPtr ScriptClass()
{
    // The casts change just the pointer's type; it still refers to the registered class of T,
    // which AddComponent takes to tell one script from another.
    return reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(quorax::ClassOf<T>()));
}

bool Logged(const serializetest::LogCapture& log, const char* text)
{
    // A substring is enough, so an entry may carry more text around the expected message.
    for (const serializetest::LogCapture::Entry& entry : log.entries)
        if (entry.message.find(text) != std::string::npos)
            return true;
    return false;
}

bool Bypassed(soundkit::DSP* dsp)
{
    // Starts as false, so a failed query is recorded and the function still returns a defined
    // value.
    bool bypass = false;
    EXPECT_EQ(dsp->getBypass(&bypass), soundkit::kOk);
    return bypass;
}

class AudioCustomFilterTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Open();
        Render(0);
        CreateAudioModule();
        // Comes last, so a test starts from zero whatever ran before it.
        AudioFilterScript::s_Length = AudioFilterScript::s_Channels = AudioFilterScript::s_Calls = 0;
    }
    void TearDown() override
    {
        // Newest first, and while the audio module still exists, since the scripts' filters are
        // taken down with their objects. Looking up by instance ID gives null for an object that
        // is already gone, and that one is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object);
        m_Objects.clear();
        DestroyAudioModule();
        AudioManagerTest::TearDown();
    }
    GameObject* MakeObject()
    {
        GameObject* go = CreateGameObjectWithComponents("filtered", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        return go;
    }
    template<class T>
    ManagedBehaviour* AddScript(GameObject& go)
    {
        // The native type is ManagedBehaviour for each script here; the class passed along is what
        // makes it a Tone or an Invert.
        return static_cast<ManagedBehaviour*>(AddComponent(go, ::TypeOf<ManagedBehaviour>(), ScriptClass<T>()));
    }
    AudioSource* AddSource(GameObject& go)
    {
        AudioSource* source = static_cast<AudioSource*>(AddComponent(go, ::TypeOf<AudioSource>()));
        // 2D: the left output carries the left samples.
        source->m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        // The key was changed through a reference, behind the curve's back. Without this call,
        // values cached earlier could still be used.
        source->m_PanLevelCustomCurve.InvalidateCache();
        return source;
    }
    // One block through the unit's read callback, as the mixer runs it.
    static void RunBlock(soundkit::DSP* dsp, std::vector<float>& in, std::vector<float>& out, unsigned int frames, int channels)
    {
        // Runs on the calling thread, with no mixer in between. Both buffers must hold at least
        // frames * channels floats; nothing here checks it.
        soundkit::DSPState state = {dsp, nullptr, 0};
        EXPECT_EQ(AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), frames, channels, channels), soundkit::kOk);
    }

    // IDs and not pointers, because a test may destroy an object before TearDown reaches it.
    std::vector<InstanceID> m_Objects;
};

TEST_F(AudioCustomFilterTest, AStereoBlockReachesTheScriptWholeAndComesBack)
{
    GameObject* go = MakeObject();
    ManagedBehaviour* script = AddScript<AudioFilterScript::Invert>(*go);
    ASSERT_NE(script, nullptr);
    soundkit::DSP* dsp = script->GetOrCreateAudioFilterDSP();
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(script->GetOrCreateAudioFilterDSP(), dsp) << "one filter per script";
    EXPECT_FALSE(Bypassed(dsp)) << "an enabled script runs";

    const unsigned int frames = 1024;
    // 1024 stereo frames are 2048 floats, the length the script must see. The output starts at
    // 7.0, outside the range of the input, so a sample nobody wrote stands out.
    std::vector<float> in(frames * 2), out(frames * 2, 7.0f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float)i / (float)in.size();
    RunBlock(dsp, in, out, frames, 2);
    EXPECT_EQ(AudioFilterScript::s_Length, 2048);
    EXPECT_EQ(AudioFilterScript::s_Channels, 2);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], -in[i]) << "sample " << i;

    // Disabled: bypassed, and a block reaching it anyway is left alone.
    script->SetEnabled(false);
    EXPECT_TRUE(Bypassed(dsp));
    // Filled again so that the earlier result cannot pass for a new one. The callback still
    // returns kOk when the script is disabled, but the count stays at 1 and the 7.0 remains.
    std::fill(out.begin(), out.end(), 7.0f);
    RunBlock(dsp, in, out, frames, 2);
    EXPECT_EQ(AudioFilterScript::s_Calls, 1);
    EXPECT_FLOAT_EQ(out[5], 7.0f);
    script->SetEnabled(true);
    EXPECT_FALSE(Bypassed(dsp));
    EXPECT_EQ(script->GetOrCreateAudioFilterDSP(), dsp) << "enabling again makes no second filter";
}

TEST_F(AudioCustomFilterTest, OnlyScriptsWithTheMethodOnActiveObjectsGetAFilter)
{
    GameObject* go = MakeObject();
    ManagedBehaviour* plain = AddScript<AudioFilterScript::Plain>(*go);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetOrCreateAudioFilterDSP(), nullptr);

    GameObject* inactive = MakeObject();
    ManagedBehaviour* script = AddScript<AudioFilterScript::Invert>(*inactive);
    // Deactivated before the filter is first asked for. GetAudioFilter is checked as well, so the
    // refusal must not leave a half-made filter behind.
    inactive->SetActive(false);
    EXPECT_EQ(script->GetOrCreateAudioFilterDSP(), nullptr);
    EXPECT_EQ(script->GetAudioFilter(), nullptr);
}

TEST_F(AudioCustomFilterTest, AScriptThatThrowsLeavesTheOutputAlone)
{
    GameObject* go = MakeObject();
    ManagedBehaviour* script = AddScript<AudioFilterScript::Throwing>(*go);
    soundkit::DSP* dsp = script->GetOrCreateAudioFilterDSP();
    ASSERT_NE(dsp, nullptr);
    // 32 stereo frames. The script sets its first sample to 1.0 before it throws, so an output of
    // zeros shows that the block is copied back only after a call that succeeds.
    std::vector<float> in(64, 0.5f), out(64, 0.0f);
    RunBlock(dsp, in, out, 32, 2);
    EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

// [SECTION] Played as the sound
TEST_F(AudioCustomFilterTest, AClipLessSourcePlaysItsScriptAndTheNextScriptFiltersIt)
{
    GameObject* go = MakeObject();
    AudioSource* source = AddSource(*go);
    ManagedBehaviour* tone = AddScript<AudioFilterScript::Tone>(*go);
    ASSERT_NE(tone, nullptr);
    // With no clip set, the source looks to the scripts on its object and takes Tone as its sound.
    // m_PlayingSource records that claim.
    source->Play(0.0);
    m_Manager->Update();
    const std::vector<float> played = Render(1);
    ASSERT_FALSE(played.empty());
    EXPECT_FLOAT_EQ(played[0], 0.25f);
    EXPECT_FLOAT_EQ(played[1], -0.25f);
    EXPECT_EQ(tone->GetAudioFilter()->m_PlayingSource, source);

    ManagedBehaviour* invert = AddScript<AudioFilterScript::Invert>(*go);
    // The source is stopped and played again so that the script added meanwhile gets into the
    // chain. Stopping also gives up the claim on Tone, which the next check confirms.
    source->Stop(true);
    EXPECT_EQ(tone->GetAudioFilter()->m_PlayingSource, nullptr);
    source->Play(0.0);
    m_Manager->Update();
    Render(1);
    // Looks at the second block after the restart; the first is rendered and dropped.
    const std::vector<float> inverted = Render(1);
    ASSERT_FALSE(inverted.empty());
    // Tone makes 0.25 and Invert turns it into -0.25. In the other order Tone would overwrite the
    // block and 0.25 would come out, so this also fixes the order as that of the components.
    EXPECT_FLOAT_EQ(inverted[0], -0.25f);
    EXPECT_FLOAT_EQ(inverted[1], 0.25f);
    EXPECT_GT(AudioFilterScript::s_Calls, 0);
    (void)invert;
}

TEST_F(AudioCustomFilterTest, AThrowingScriptAfterTheToneGivesSilence)
{
    GameObject* go = MakeObject();
    AudioSource* source = AddSource(*go);
    AddScript<AudioFilterScript::Tone>(*go);
    // Added after Tone, so it filters the tone. Expected is silence: neither the 0.25 that went in
    // nor the 1.0 written before the throw.
    AddScript<AudioFilterScript::Throwing>(*go);
    source->Play(0.0);
    m_Manager->Update();
    const std::vector<float> played = Render(2);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played, std::vector<float>(played.size(), 0.0f));
}

TEST_F(AudioCustomFilterTest, DestroyingThePlayedScriptStopsTheSourceFirst)
{
    GameObject* go = MakeObject();
    AudioSource* source = AddSource(*go);
    ManagedBehaviour* tone = AddScript<AudioFilterScript::Tone>(*go);
    source->Play(0.0);
    m_Manager->Update();
    EXPECT_TRUE(source->IsPlaying());
    // The source must let go during the destruction itself: IsPlaying is asked right after, with
    // no manager update in between.
    DestroyObjectImmediate(tone);
    EXPECT_FALSE(source->IsPlaying());
    // Two floats per frame, as the output is stereo. Rendering once more shows that the mixer no
    // longer reaches the destroyed script.
    EXPECT_EQ(Render(1), std::vector<float>(BlockLength() * 2, 0.0f));
}

TEST_F(AudioCustomFilterTest, ABuiltInFilterFirstOrAListenerBesideItIsNotPlayed)
{
    GameObject* go = MakeObject();
    AudioSource* source = AddSource(*go);
    // Added before the script, because the first filter on the object decides whether the source
    // can play it.
    ASSERT_NE(AddComponent(*go, ::TypeOf<AudioEchoFilter>()), nullptr);
    AddScript<AudioFilterScript::Tone>(*go);
    serializetest::LogCapture log;
    source->Play(0.0);
    EXPECT_FALSE(source->IsPlaying());
    // The name in brackets is the one MakeObject gives its objects, so changing it there breaks
    // this text.
    EXPECT_TRUE(Logged(log, "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (filtered)."));

    GameObject* both = MakeObject();
    AudioSource* second = AddSource(*both);
    ASSERT_NE(AddComponent(*both, ::TypeOf<AudioListener>()), nullptr);
    ManagedBehaviour* tone = AddScript<AudioFilterScript::Tone>(*both);
    second->Play(0.0);
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_TRUE(Logged(log, "GameObject has both an AudioSource and an AudioListener attached."));
    // A refused Play must not leave a claim behind on the script.
    EXPECT_EQ(tone->GetAudioFilter()->m_PlayingSource, nullptr);
}

// [SECTION] Restart and no module
TEST_F(AudioCustomFilterTest, ARestartKeepsEachScriptFiltersBypass)
{
    GameObject* go = MakeObject();
    ASSERT_NE(AddComponent(*go, ::TypeOf<AudioListener>()), nullptr);
    ManagedBehaviour* running = AddScript<AudioFilterScript::Invert>(*go);
    ManagedBehaviour* disabled = AddScript<AudioFilterScript::Tone>(*go);
    // Both units are made before the restart, since it can bring back the bypass only of a unit
    // that exists.
    ASSERT_NE(running->GetOrCreateAudioFilterDSP(), nullptr);
    ASSERT_NE(disabled->GetOrCreateAudioFilterDSP(), nullptr);
    disabled->SetEnabled(false);
    // Set by hand: the restart brings back what the unit had, not the component's state.
    running->GetAudioFilterDSP()->setBypass(true);

    m_Manager->RestartSoundSystem();
    // The pointers are fetched again after the restart; those from before belong to the old sound
    // system.
    ASSERT_NE(running->GetAudioFilterDSP(), nullptr) << "the listener chains it again";
    EXPECT_TRUE(Bypassed(running->GetAudioFilterDSP()));
    EXPECT_TRUE(Bypassed(disabled->GetAudioFilterDSP()));
    dynamic_array<soundkit::DSP*> dsps(kMemTempAlloc);
    // Collects the filters in component order, so the Invert added first is at index 0. The
    // bypassed units count too, hence two.
    ASSERT_TRUE(AudioBehaviour::CollectGameObjectFilterDSPs(*go, dsps, false));
    EXPECT_EQ(dsps.size(), 2u);
    EXPECT_EQ(dsps[0], running->GetAudioFilterDSP());
}

TEST_F(AudioCustomFilterTest, WithoutTheAudioModuleNoUnitIsMadeAndTheScriptNeverRuns)
{
    // Undoes the module made in SetUp, before the script is added, so the script never has a
    // chance to get a unit.
    DestroyAudioModule();
    GameObject* go = MakeObject();
    AudioSource* source = AddSource(*go);
    ManagedBehaviour* script = AddScript<AudioFilterScript::Invert>(*go);
    EXPECT_EQ(script->GetOrCreateAudioFilterDSP(), nullptr);
    EXPECT_EQ(script->GetAudioFilter(), nullptr);
    source->Play(0.0);
    m_Manager->Update();
    Render(1);
    EXPECT_EQ(AudioFilterScript::s_Calls, 0);
    // Made again because TearDown destroys the module and expects one to be there.
    CreateAudioModule();
}
}  // namespace audiocustomfiltertests
}  // namespace audiotest
