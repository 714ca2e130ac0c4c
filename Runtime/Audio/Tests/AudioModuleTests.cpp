// The audio module: its publication and player-loop slots over its life, the conditions of
// its three hooks, what it forwards to the audio settings, and the video texture list.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/VideoTextureList.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace audio_module_tests
{
using namespace audiotest;

// A video texture that notes its calls in a shared list.
class FakeVideoTexture : public VideoTextureListEntry
{
public:
    // Keeps a reference to the shared list, so the list must be declared before the textures that
    // write to it.
    FakeVideoTexture(std::vector<std::string>& calls, const char* name) : m_Calls(calls), m_Name(name) {}
    // Leaving the list in the destructor keeps the walks from meeting a destroyed texture. It also
    // runs for textures that were never added.
    ~FakeVideoTexture() override { VideoTextureList::Remove(*this); }
    void Pause() override
    {
        // The call is noted first and then passed to the base class, which keeps the playing state
        // that the tests read through IsPlaying.
        Note("pause");
        VideoTextureListEntry::Pause();
    }
    void Stop() override
    {
        Note("stop");
        VideoTextureListEntry::Stop();
    }
    void Update() override
    {
        Note("update");
        m_DidUpdateThisFrame = true;
        // Lets a test change the list from inside a walk, while the list is calling this texture.
        if (onUpdate)
            onUpdate();
    }
    void UnloadFromGPU(bool) override { Note("unload"); }
    void ReloadToGPU() override { Note("reload"); }
    void FirstNotification() override { Note("first"); }
    void SecondNotification() override { Note("second"); }
    std::function<void()> onUpdate;

private:
    // An entry is the name and the call, such as "a pause", so one list shows the order across
    // several textures.
    void Note(const char* call) { m_Calls.push_back(m_Name + " " + call); }
    std::vector<std::string>& m_Calls;
    std::string m_Name;
};

// Restores the frame flags the hooks read.
class FrameFlags
{
public:
    // Takes both flags when constructed and puts them back when destroyed, so they are also
    // restored when a failed ASSERT leaves the test early.
    FrameFlags() : m_Playing(g_IsWorldPlayingThisFrame), m_Rendering(IsFrameRenderingEnabled()) {}
    ~FrameFlags()
    {
        g_IsWorldPlayingThisFrame = m_Playing;
        SetFrameRenderingEnabled(m_Rendering);
    }

private:
    bool m_Playing;
    bool m_Rendering;
};

// The module is created after the audio manager and destroyed before it, so it has a manager to
// forward to for its whole life.
class AudioModuleTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        CreateAudioModule();
    }
    void TearDown() override
    {
        DestroyAudioModule();
        AudioManagerTest::TearDown();
    }
};

TEST(AudioModuleLifeTest, TheModuleIsPublishedWithItsSlotsOnlyWhileItExists)
{
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    GlobalCallbacks callbacks;
    RegisterAudioModule(callbacks);
    // Registering again must not add the callbacks a second time; each count below stays at 1.
    // Registering alone neither creates the module nor fills a slot.
    RegisterAudioModule(callbacks);
    EXPECT_EQ(callbacks.initializeModules.GetNumRegistered(), 1u);
    EXPECT_EQ(callbacks.loadModules.GetNumRegistered(), 1u);
    EXPECT_EQ(callbacks.cleanupModules.GetNumRegistered(), 1u);
    EXPECT_EQ(GetIAudio(), nullptr);
    for (int slot : {(int)kAudioFixedUpdateSlot, (int)kAudioUpdateSlot, (int)kAudioVideoTextureSlot})
        EXPECT_EQ(table.slots[slot], nullptr) << slot;

    // This is the point where the module comes to life: the interface is published and its three
    // player-loop slots are filled together.
    callbacks.initializeModules.Invoke();
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    for (int slot : {(int)kAudioFixedUpdateSlot, (int)kAudioUpdateSlot, (int)kAudioVideoTextureSlot})
        EXPECT_NE(table.slots[slot], nullptr) << slot;
    CreateAudioModule();
    // A second create keeps the existing object, so pointers already handed out stay valid.
    EXPECT_EQ(GetIAudio(), audio) << "one module";

    // Cleanup must empty the slots as well as the interface, or the player loop would go on
    // calling into a module that is gone.
    callbacks.cleanupModules.Invoke();
    EXPECT_EQ(GetIAudio(), nullptr);
    for (int slot : {(int)kAudioFixedUpdateSlot, (int)kAudioUpdateSlot, (int)kAudioVideoTextureSlot})
        EXPECT_EQ(table.slots[slot], nullptr) << slot;
    DestroyAudioModule();  // twice is harmless
}

TEST(AudioModuleLifeTest, WithoutAudioSettingsTheModuleAnswersNothingAndChangesNothing)
{
    // This test uses no fixture because it needs the manager to be absent. Every call below must
    // cope with that.
    ASSERT_EQ(GetAudioManagerIfExists(), nullptr);
    CreateAudioModule();
    IAudio* audio = GetIAudio();
    soundkit::Guid guid = {};
    EXPECT_FALSE(audio->SelectOutputDriver(&guid));
    EXPECT_EQ(audio->GetOutputDriverCount(), 0);
    EXPECT_TRUE(audio->IsAudioDisabled());
    // These calls have no result to check. They pass if they return without a manager to act on.
    audio->SetRecordDeviceGUID(&guid);
    audio->SetApplicationPause(true);
    audio->Update();
    audio->FixedUpdate();
    audio->ApplySettings(0);
    // A download's clip is made, but no sound opens without a sound system.
    AudioClip* clip = audio->CreateAudioClipFromStream(nullptr, "http://host/clip.ogg", false, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->m_Sound.IsNull());
    // The clip belongs to the caller, so the test deletes it.
    DeleteObjectInternal(clip);
    EXPECT_TRUE(audio->IsStreamableURL("http://host/clip.ogg")) << "the URL alone decides";
    EXPECT_EQ(audio->CreateCustomFilter(nullptr), nullptr) << "no filter without its script";
    EXPECT_EQ(audio->GetFilterDSP(nullptr), nullptr);
    EXPECT_EQ(audio->GetOrCreateFilterDSP(nullptr), nullptr);
    audio->DestroyCustomFilter(nullptr);
    audio->SetDSPBypass(nullptr, true);
    DestroyAudioModule();
}

TEST_F(AudioModuleTest, TheHooksRunUnderTheirConditions)
{
    FrameFlags flags;
    Open();
    AudioTestSource* source = MakeComponent<AudioTestSource>("s");
    // The source notes its calls under the name "s", which makes each hook visible as "fixed s" or
    // "update s".
    m_Manager->AddActiveSource(source);
    std::vector<std::string> textureCalls;
    FakeVideoTexture texture(textureCalls, "t");
    VideoTextureList::Add(texture);
    // The list updates playing textures only, so without this the last check could not see the
    // hook run.
    texture.Play();
    PlayerLoopSlots& table = GetPlayerLoopSlots();

    g_IsWorldPlayingThisFrame = false;
    // The slots are called directly, as the player loop would, so each condition can be tried
    // alone.
    table.slots[kAudioFixedUpdateSlot]();
    EXPECT_TRUE(ComponentCalls().empty()) << "no fixed step while the world is not playing";
    g_IsWorldPlayingThisFrame = true;
    table.slots[kAudioFixedUpdateSlot]();
    EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"fixed s"}));

    ComponentCalls().clear();
    // The flag is put back to false on purpose: the per-frame update must run even when the world
    // is not playing.
    g_IsWorldPlayingThisFrame = false;
    table.slots[kAudioUpdateSlot]();
    EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"update s"})) << "every frame";

    // The video hook has three conditions, and they are lifted one at a time: first rendering is
    // off, then it is on but there is no device, then the device is lost. The texture is updated
    // once all three are met.
    SetFrameRenderingEnabled(false);
    table.slots[kAudioVideoTextureSlot]();
    SetFrameRenderingEnabled(true);
    table.slots[kAudioVideoTextureSlot]();
    EXPECT_TRUE(textureCalls.empty()) << "no rendering, or no device";
    GfxDeviceNull device;
    // Makes the null device the current one until the end of the test.
    managertest::ScopedGfxDevice current(&device);
    device.SetDeviceLost(true, false);
    table.slots[kAudioVideoTextureSlot]();
    EXPECT_TRUE(textureCalls.empty()) << "a lost device";
    device.SetDeviceLost(false, false);
    table.slots[kAudioVideoTextureSlot]();
    EXPECT_EQ(textureCalls, (std::vector<std::string>{"t update"}));
}

TEST_F(AudioModuleTest, TheModuleForwardsToTheAudioSettings)
{
    IAudio* audio = GetIAudio();
    // The settings have not been opened here, as other tests do with Open. Applying them through
    // the module is what creates the sound system.
    audio->ApplySettings(0);
    ASSERT_NE(System(), nullptr) << "the settings woke";
    EXPECT_FALSE(audio->IsAudioDisabled());
    audio->SetApplicationPause(true);
    EXPECT_TRUE(m_Manager->GetApplicationPause());
    audio->SetListenerPause(true);
    EXPECT_TRUE(m_Manager->GetListenerPause());
    audio->SetApplicationPause(false);
    audio->SetListenerPause(false);
    // Both pauses must be lifted for this to be false; either one left set would show up here.
    EXPECT_FALSE(m_Manager->IsPausedFor(false));

    SetDrivers(2);
    EXPECT_EQ(audio->GetOutputDriverCount(), 2);
    // Driver indices start at 0, so the second of the two drivers is reported as 1 after it is
    // selected by its GUID.
    const soundkit::Guid second = DriverGuid(1);
    EXPECT_TRUE(audio->SelectOutputDriver(&second));
    int driver = -1;
    ASSERT_EQ(System()->getDriver(&driver), soundkit::kOk);
    EXPECT_EQ(driver, 1);
    audio->SetRecordDeviceGUID(&second);
    EXPECT_EQ(m_Manager->GetRecordDeviceGUID().data1, second.data1);

    soundkit::DSP* master = m_Manager->GetMasterDSP();
    audio->SetDSPBypass(master, true);
    bool bypass = false;
    // Read from the unit itself and not from the module, so it proves that the setting reached the
    // sound system.
    ASSERT_EQ(master->getBypass(&bypass), soundkit::kOk);
    EXPECT_TRUE(bypass);
    audio->SetDSPBypass(master, false);

    // The frame: the settings' update, then the sound layer's, which disposes a dropped
    // sound.
    SoundHandle sound = IntegrateRampSound(*m_Manager->GetSoundManager(), 256);
    // Taken while the handle still refers to the sound, since a released handle can no longer lead
    // to it.
    soundkit::Sound* kitSound = KitSoundOf(sound);
    sound.Release();
    audio->Update();
    EXPECT_FALSE(KitSoundAlive(kitSound));
}

// [SECTION] The video texture list
TEST(VideoTextureListTest, EachWalkCallsEveryListedTextureInOrder)
{
    std::vector<std::string> calls;
    FakeVideoTexture a(calls, "a");
    FakeVideoTexture b(calls, "b");
    FakeVideoTexture unlisted(calls, "unlisted");
    VideoTextureList::Add(a);
    VideoTextureList::Add(b);
    VideoTextureList::Add(a);  // listed once
    EXPECT_TRUE(a.IsInVideoTextureList());
    EXPECT_FALSE(unlisted.IsInVideoTextureList());
    b.Play();
    // Set by hand so that the check after the walk can tell a cleared flag from one that was never
    // set.
    a.SetDidUpdateThisFrame(true);

    VideoTextureList::UpdateAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"b update"})) << "only playing textures update";
    EXPECT_FALSE(a.DidUpdateThisFrame()) << "every texture starts its frame not updated";
    EXPECT_TRUE(b.DidUpdateThisFrame());

    calls.clear();
    VideoTextureList::PauseAll();
    // Unlike updating, pausing reaches textures that are not playing: a was never started and is
    // still called.
    EXPECT_EQ(calls, (std::vector<std::string>{"a pause", "b pause"}));
    EXPECT_FALSE(b.IsPlaying());

    calls.clear();
    // The pause above stopped b, so it is started again to show that StopAll ends playback by
    // itself.
    b.Play();
    VideoTextureList::StopAll();
    // Each texture is stopped, unloaded and reloaded before the next one is touched; the walk does
    // not make three separate rounds.
    EXPECT_EQ(calls, (std::vector<std::string>{"a stop", "a unload", "a reload", "b stop", "b unload", "b reload"}));
    EXPECT_FALSE(b.IsPlaying());

    calls.clear();
    VideoTextureList::NotifyAllFirst();
    VideoTextureList::NotifyAllSecond();
    EXPECT_EQ(calls, (std::vector<std::string>{"a first", "b first", "a second", "b second"}));

    calls.clear();
    VideoTextureList::Remove(a);
    VideoTextureList::PauseAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"b pause"}));
}

TEST(VideoTextureListTest, ATextureThatGoesDuringAWalkIsSkippedAndOneThatComesWaits)
{
    std::vector<std::string> calls;
    FakeVideoTexture a(calls, "a");
    // On the heap because the walk below destroys it part way through.
    FakeVideoTexture* b = new FakeVideoTexture(calls, "b");
    FakeVideoTexture c(calls, "c");
    VideoTextureList::Add(a);
    VideoTextureList::Add(*b);
    a.Play();
    // Runs while the walk is at a. Deleting b takes it off the list through its destructor before
    // its turn comes, and c is added behind the walk's current position.
    a.onUpdate = [&] {
        delete b;
        b = nullptr;
        VideoTextureList::Add(c);
    };
    VideoTextureList::UpdateAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"a update"}));
    calls.clear();
    a.onUpdate = nullptr;
    // A second walk shows what the list holds now: a is still there, b is gone, and c has joined
    // at the end.
    VideoTextureList::PauseAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"a pause", "c pause"}));
    VideoTextureList::Remove(a);
    VideoTextureList::Remove(c);
}
}  // namespace audio_module_tests
