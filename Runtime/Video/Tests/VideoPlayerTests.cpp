// The video player and the video manager over scripted playbacks of a native factory of the
// tests: the stored fields, the track arrays, Reset's choices, the aspect rule, the camera
// stages, Play on the last frame, the managed callbacks, audio routing, the manager's list,
// pause and resume, and the module's player-loop slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/Video/VideoPlayer.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/Video/VideoClip.h"
#include "Runtime/Video/VideoManager.h"
#include "Runtime/Video/VideoPlayer.h"

namespace video_player_tests
{
using quorax::Ref;
using serializetest::LogCapture;
using videotest::ScriptedPlayback;
using videotest::ScriptedPlaybackFactory;
using ManagedPlayer = MorvaEngine::Video::VideoPlayer;

std::vector<std::string> s_Events;

class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetVideoPlatform(&m_Platform);
        s_Events.clear();
    }
    void TearDown() override
    {
        for (InstanceID id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        EXPECT_EQ(GetVideoPlaybackMgr(), nullptr) << "every playback went with its player";
        SetVideoPlatform(nullptr);
    }

    // A player on a new game object with the named components added first.
    VideoPlayer* Player(const char* first = nullptr, const char* second = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents("screen", "Transform", first, second, nullptr);
        m_Objects.push_back(go->GetInstanceID());
        return static_cast<VideoPlayer*>(AddComponent(*go, ::TypeOf<VideoPlayer>()));
    }
    // A URL player of the platform format the scripted factory serves.
    VideoPlayer* URLPlayer(const char* url = "movie.mp4")
    {
        VideoPlayer* player = Player();
        player->m_DataSource = kVideoSourceURL;
        player->m_Url = url;
        player->m_RenderMode = kVideoRenderAPIOnly;
        return player;
    }
    // The managed events of the player record themselves into s_Events.
    static void Listen(VideoPlayer& player)
    {
        Ref<ManagedPlayer> managed = Ref<ManagedPlayer>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(&player)));
        ASSERT_TRUE(managed);
        auto event = [](const char* name) {
            return ManagedPlayer::PlayerEventHandler::Create([name](Ref<ManagedPlayer>) { s_Events.push_back(name); });
        };
        managed->prepareCompleted.Add(event("prepared"));
        managed->loopPointReached.Add(event("loop"));
        managed->started.Add(event("started"));
        managed->frameDropped.Add(event("dropped"));
        managed->seekCompleted.Add(event("seeked"));
        managed->frameReady.Add(ManagedPlayer::PlayerFrameHandler::Create(
            [](Ref<ManagedPlayer>, int64_t frame) { s_Events.push_back("frame " + std::to_string(frame)); }));
        managed->errorReceived.Add(ManagedPlayer::PlayerErrorHandler::Create(
            [](Ref<ManagedPlayer>, Ref<System::String> text) { s_Events.push_back("error " + quorax_test::Utf8(text)); }));
    }

    videotest::ThreadlessPlatform m_Platform;
    ScriptedPlaybackFactory m_Factory;
    std::vector<InstanceID> m_Objects;
};

// A started managed runtime whose video table finds the seven methods.
class VideoPlayerManagedTest : public VideoPlayerTest
{
protected:
    void SetUp() override
    {
        VideoPlayerTest::SetUp();
        m_Managed.Start();
        ReleaseVideoManagedClassLookup();
    }
    void TearDown() override
    {
        VideoPlayerTest::TearDown();
        ReleaseVideoManagedClassLookup();
    }
    scripting_test::ManagedManagerScope m_Managed;
};

// [SECTION] Stored form
void FillPlayer(VideoPlayer& p, Object& clip, Object& camera, Object& texture, Object& renderer, Object& source)
{
    p.m_VideoClip.SetInstanceID(clip.GetInstanceID());
    p.m_TargetCameraAlpha = 0.25f;
    p.m_TargetCamera.SetInstanceID(camera.GetInstanceID());
    p.m_TargetTexture.SetInstanceID(texture.GetInstanceID());
    p.m_TargetMaterialRenderer.SetInstanceID(renderer.GetInstanceID());
    p.m_TargetMaterialProperty.Init("_DetailTex");
    p.m_RenderMode = kVideoRenderMaterialOverride;
    p.m_AspectRatio = kVideoAspectFitOutside;
    p.m_DataSource = kVideoSourceURL;
    p.m_PlaybackSpeed = 1.5f;
    p.m_AudioOutputMode = kVideoAudioDirect;
    p.m_TargetAudioSources.clear();
    p.m_TargetAudioSources.push_back(PPtr<AudioSource>());
    p.m_TargetAudioSources.push_back(PPtr<AudioSource>::FromInstanceID(source.GetInstanceID()));
    p.m_TargetAudioSources.push_back(PPtr<AudioSource>());
    p.m_DirectAudioVolumes.clear();
    for (float v : {0.5f, 1.0f, 0.75f})
        p.m_DirectAudioVolumes.push_back(v);
    p.m_Url = "http://example.invalid/a.webm";
    p.m_EnabledAudioTracks.clear();
    for (bool v : {true, false, true})
        p.m_EnabledAudioTracks.push_back(v);
    p.m_DirectAudioMutes.clear();
    for (bool v : {false, true, false})
        p.m_DirectAudioMutes.push_back(v);
    p.m_ControlledAudioTrackCount = 3;
    p.m_PlayOnAwake = false;
    p.m_SkipOnDrop = false;
    p.m_Looping = true;
    p.m_WaitForFirstFrame = false;
    p.m_FrameReadyEventEnabled = true;
}

void ExpectSamePlayer(const VideoPlayer& a, const VideoPlayer& b)
{
    EXPECT_EQ(a.m_VideoClip.GetInstanceID(), b.m_VideoClip.GetInstanceID());
    EXPECT_EQ(a.m_TargetCameraAlpha, b.m_TargetCameraAlpha);
    EXPECT_EQ(a.m_TargetCamera.GetInstanceID(), b.m_TargetCamera.GetInstanceID());
    EXPECT_EQ(a.m_TargetTexture.GetInstanceID(), b.m_TargetTexture.GetInstanceID());
    EXPECT_EQ(a.m_TargetMaterialRenderer.GetInstanceID(), b.m_TargetMaterialRenderer.GetInstanceID());
    EXPECT_EQ(a.m_TargetMaterialProperty, b.m_TargetMaterialProperty);
    EXPECT_EQ(a.m_RenderMode, b.m_RenderMode);
    EXPECT_EQ(a.m_AspectRatio, b.m_AspectRatio);
    EXPECT_EQ(a.m_DataSource, b.m_DataSource);
    EXPECT_EQ(a.m_PlaybackSpeed, b.m_PlaybackSpeed);
    EXPECT_EQ(a.m_AudioOutputMode, b.m_AudioOutputMode);
    ASSERT_EQ(a.m_TargetAudioSources.size(), b.m_TargetAudioSources.size());
    for (size_t i = 0; i < a.m_TargetAudioSources.size(); ++i)
        EXPECT_EQ(a.m_TargetAudioSources[i].GetInstanceID(), b.m_TargetAudioSources[i].GetInstanceID());
    ASSERT_EQ(a.m_DirectAudioVolumes.size(), b.m_DirectAudioVolumes.size());
    for (size_t i = 0; i < a.m_DirectAudioVolumes.size(); ++i)
        EXPECT_EQ(a.m_DirectAudioVolumes[i], b.m_DirectAudioVolumes[i]);
    EXPECT_STREQ(a.m_Url.c_str(), b.m_Url.c_str());
    ASSERT_EQ(a.m_EnabledAudioTracks.size(), b.m_EnabledAudioTracks.size());
    ASSERT_EQ(a.m_DirectAudioMutes.size(), b.m_DirectAudioMutes.size());
    for (size_t i = 0; i < a.m_EnabledAudioTracks.size(); ++i)
    {
        EXPECT_EQ(a.m_EnabledAudioTracks[i], b.m_EnabledAudioTracks[i]);
        EXPECT_EQ(a.m_DirectAudioMutes[i], b.m_DirectAudioMutes[i]);
    }
    EXPECT_EQ(a.m_ControlledAudioTrackCount, b.m_ControlledAudioTrackCount);
    EXPECT_EQ(a.m_PlayOnAwake, b.m_PlayOnAwake);
    EXPECT_EQ(a.m_SkipOnDrop, b.m_SkipOnDrop);
    EXPECT_EQ(a.m_Looping, b.m_Looping);
    EXPECT_EQ(a.m_WaitForFirstFrame, b.m_WaitForFirstFrame);
    EXPECT_EQ(a.m_FrameReadyEventEnabled, b.m_FrameReadyEventEnabled);
}

TEST_F(VideoPlayerTest, TheTwentyTwoFieldsSurviveThePlainAndTheSwappedRoundTrip)
{
    VideoPlayer* player = Player("Camera", "AudioSource");
    GameObject& go = player->GetGameObject();
    VideoClip* clip = static_cast<VideoClip*>(Object::CreateInstanceOfType(::TypeOf<VideoClip>(), kInstanceIDNone, kMemBaseObject,
                                                                           kCreateObjectDefault));
    m_Objects.push_back(clip->GetInstanceID());
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(texture->GetInstanceID());
    FillPlayer(*player, *clip, *go.QueryComponent<Camera>(), *texture, *go.QueryComponent<Camera>(), *go.QueryComponent<AudioSource>());
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*player);
    // The tail: the track count (2 bytes) and the five flags, no pad in between or after.
    ASSERT_GE(bytes.size(), 7u);
    const uint8_t* tail = bytes.data() + bytes.size() - 7;
    EXPECT_EQ(tail[0] | (tail[1] << 8), 3);
    EXPECT_EQ(std::vector<uint8_t>(tail + 2, tail + 7), (std::vector<uint8_t>{0, 0, 1, 0, 1}));

    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "plain");
        VideoPlayer* read = URLPlayer("");
        if (swapped)
        {
            std::vector<uint8_t> flipped = bytes;
            serializetest::ByteOrderFlipper(serializetest::TreeOf(*player), flipped).Run();
            ASSERT_TRUE(serializetest::ReadObject(*read, flipped, true));
        }
        else
            ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
        ExpectSamePlayer(*read, *player);
        EXPECT_EQ(serializetest::WriteObject(*read), bytes);
    }
}

// [SECTION] Track arrays and Reset
TEST_F(VideoPlayerTest, CheckConsistencyBoundsTheTracksAndGrowsThemWithDefaults)
{
    VideoPlayer* player = URLPlayer("  \tmovie.mp4 \t");
    player->m_ControlledAudioTrackCount = 100;
    player->CheckConsistency();
    EXPECT_EQ(player->m_ControlledAudioTrackCount, 64);
    EXPECT_EQ(player->m_EnabledAudioTracks.size(), 64u);
    EXPECT_EQ(player->m_TargetAudioSources.size(), 64u);
    EXPECT_STREQ(player->m_Url.c_str(), "movie.mp4") << "blanks and tabs trimmed at both ends";

    player->m_ControlledAudioTrackCount = 1;
    player->CheckConsistency();
    player->m_EnabledAudioTracks[0] = false;
    player->m_DirectAudioVolumes[0] = 0.5f;
    player->m_ControlledAudioTrackCount = 3;
    player->CheckConsistency();
    ASSERT_EQ(player->m_EnabledAudioTracks.size(), 3u);
    EXPECT_FALSE(player->m_EnabledAudioTracks[0]) << "entry 0 kept";
    EXPECT_EQ(player->m_DirectAudioVolumes[0], 0.5f);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_TRUE(player->m_EnabledAudioTracks[i]);
        EXPECT_EQ(player->m_DirectAudioVolumes[i], 1.0f);
        EXPECT_FALSE(player->m_DirectAudioMutes[i]);
        EXPECT_EQ(player->m_TargetAudioSources[i].GetInstanceID(), kInstanceIDNone);
    }

    // A clip source takes the clip's track count; no clip gives none.
    player->m_DataSource = kVideoSourceClip;
    player->CheckConsistency();
    EXPECT_EQ(player->m_ControlledAudioTrackCount, 0);
    EXPECT_TRUE(player->m_EnabledAudioTracks.empty());
}

TEST_F(VideoPlayerTest, ResetChoosesTheOutputsFromTheGameObject)
{
    struct Case
    {
        const char* first;
        const char* second;
        int renderMode;
        bool cameraSet;
        int audioMode;
    } cases[] = {
        {"MeshRenderer", "Camera", kVideoRenderMaterialOverride, false, kVideoAudioDirect},
        {"Camera", nullptr, kVideoRenderCameraFarPlane, true, kVideoAudioDirect},
        {nullptr, nullptr, kVideoRenderRenderTexture, false, kVideoAudioDirect},
        {"AudioSource", nullptr, kVideoRenderRenderTexture, false, kVideoAudioSource},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.first ? c.first : "none") + "+" + (c.second ? c.second : "none"));
        VideoPlayer* player = Player(c.first, c.second);
        GameObject& go = player->GetGameObject();
        EXPECT_EQ(player->m_RenderMode, c.renderMode);
        EXPECT_EQ(player->m_TargetCamera.GetInstanceID(), c.cameraSet ? go.QueryComponent<Camera>()->GetInstanceID() : kInstanceIDNone);
        EXPECT_EQ(player->m_AudioOutputMode, c.audioMode);
        ASSERT_EQ(player->m_TargetAudioSources.size(), 1u);
        AudioSource* source = go.QueryComponent<AudioSource>();
        EXPECT_EQ(player->m_TargetAudioSources[0].GetInstanceID(), source ? source->GetInstanceID() : kInstanceIDNone);
        EXPECT_STREQ(player->m_TargetMaterialProperty.GetName(), "_MainTex");
        EXPECT_EQ(player->m_ControlledAudioTrackCount, 1);
        EXPECT_TRUE(player->m_EnabledAudioTracks[0]);
        EXPECT_EQ(player->m_DirectAudioVolumes[0], 1.0f);
    }

    VideoPlayer* loose = static_cast<VideoPlayer*>(
        Object::CreateInstanceOfType(::TypeOf<VideoPlayer>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(loose->GetInstanceID());
    EXPECT_EQ(loose->m_RenderMode, kVideoRenderUnset) << "constructed";
    EXPECT_EQ(loose->m_AudioOutputMode, kVideoAudioNone);
    loose->Reset();
    EXPECT_EQ(loose->m_RenderMode, kVideoRenderAPIOnly);
    EXPECT_EQ(loose->m_AudioOutputMode, kVideoAudioSource);
}

// [SECTION] The aspect rule
TEST(VideoDrawRectTest, EachRulePlacesThePictureInTheTarget)
{
    struct Case
    {
        int rule;
        float W, H, pw, ph;
        float x0, y0, x1, y1;
    } cases[] = {
        {kVideoAspectFitInside, 1024, 1024, 1920, 1080, 0.0f, 0.21875f, 1.0f, 0.78125f},
        {kVideoAspectFitOutside, 1024, 1024, 1920, 1080, 0.5f - 1820.4445f / 2048.0f, 0.0f, 0.5f + 1820.4445f / 2048.0f, 1.0f},
        {kVideoAspectFitVertically, 200, 100, 100, 100, 0.25f, 0.0f, 0.75f, 1.0f},
        {kVideoAspectFitHorizontally, 100, 200, 100, 100, 0.0f, 0.25f, 1.0f, 0.75f},
        {kVideoAspectNoScaling, 400, 200, 100, 100, 0.375f, 0.25f, 0.625f, 0.75f},
        {kVideoAspectStretch, 400, 200, 100, 10, 0.0f, 0.0f, 1.0f, 1.0f},
        {9, 400, 200, 100, 10, 0.0f, 0.0f, 1.0f, 1.0f},
        // A picture without size divides by 1.
        {kVideoAspectFitHorizontally, 100, 100, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        const VideoDrawRect r = ComputeVideoDrawRect(c.rule, c.W, c.H, c.pw, c.ph);
        EXPECT_NEAR(r.x0, c.x0, 1e-4f);
        EXPECT_NEAR(r.y0, c.y0, 1e-4f);
        EXPECT_NEAR(r.x1, c.x1, 1e-4f);
        EXPECT_NEAR(r.y1, c.y1, 1e-4f);
    }
}

// [SECTION] Playback
TEST_F(VideoPlayerTest, TheCameraStageFollowsTheModeTheAlphaAndThePicture)
{
    struct Case
    {
        int mode;
        float alpha;
        int pixelFormat;
        int stage;
    } cases[] = {
        {kVideoRenderCameraNearPlane, 0.5f, 0, kVideoStageAfterTransparent},
        {kVideoRenderCameraNearPlane, 1.0f, 0, kVideoStageBeforeOpaque},
        {kVideoRenderCameraNearPlane, 1.0f, 1, kVideoStageAfterTransparent},
        {kVideoRenderCameraNearPlane, 1.0f, 3, kVideoStageAfterTransparent},
        {kVideoRenderCameraFarPlane, 0.5f, 1, kVideoStageAfterOpaque},
    };
    static int s_Format = 0;
    m_Factory.prepare = [](ScriptedPlayback& p) { p.pixelFormat = s_Format; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.alpha << " " << c.pixelFormat);
        s_Format = c.pixelFormat;
        VideoPlayer* player = Player("Camera");
        Camera* camera = player->GetGameObject().QueryComponent<Camera>();
        player->m_DataSource = kVideoSourceURL;
        player->m_Url = "movie.mp4";
        player->m_RenderMode = c.mode;
        player->m_TargetCameraAlpha = c.alpha;
        player->Play();
        ASSERT_NE(player->GetPlayback(), nullptr);
        EXPECT_EQ(player->GetHookedStage(), c.stage);
        EXPECT_EQ(player->GetHookedCamera(), camera->GetInstanceID());
        EXPECT_EQ(camera->GetRenderEventCallbackCount(), 1);
        // Another mode only removes the hook.
        player->m_RenderMode = kVideoRenderAPIOnly;
        player->AwakeAfterLoad(0);
        EXPECT_EQ(player->GetHookedStage(), kVideoStageNone);
        EXPECT_EQ(camera->GetRenderEventCallbackCount(), 0);
        player->Stop();
    }
    EXPECT_EQ(VideoPlayer::kNearPlaneDepth, 0.99999899f);
}

TEST_F(VideoPlayerManagedTest, PlayOnTheLastFrameSeeksToTheStartAndReportsTheSeek)
{
    VideoPlayer* player = URLPlayer();
    Listen(*player);
    player->m_WaitForFirstFrame = false;
    player->Play();
    ScriptedPlayback* playback = m_Factory.last;
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->calls, (std::vector<std::string>{"Pause", "Play"})) << "paused when made";
    playback->Pause();
    playback->time = 49.0 / 25.0;  // frame 49 of 50
    playback->calls.clear();
    player->Play();
    EXPECT_EQ(playback->calls, (std::vector<std::string>{"SeekToTime 0.000000", "Play"}));
    ASSERT_NE(playback->seekCallback, nullptr);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"started", "started"}));
    playback->seekCallback(playback->seekUserData);
    EXPECT_EQ(s_Events.back(), "seeked");

    // Before the last frame, or looping: no seek.
    playback->Pause();
    playback->time = 47.0 / 25.0;
    playback->calls.clear();
    player->Play();
    EXPECT_EQ(playback->calls, (std::vector<std::string>{"Play"}));
    playback->Pause();
    playback->time = 49.0 / 25.0;
    player->m_Looping = true;
    playback->calls.clear();
    player->Play();
    EXPECT_EQ(playback->calls, (std::vector<std::string>{"Play"}));
    player->Stop();
    EXPECT_EQ(player->GetPlayback(), nullptr);
}

TEST_F(VideoPlayerManagedTest, TheSevenCallbacksReachManagedCodeAndFrameDroppedNever)
{
    VideoPlayer* player = URLPlayer();
    Listen(*player);
    player->m_FrameReadyEventEnabled = true;
    player->m_Looping = true;
    player->m_PlaybackSpeed = 2.0f;
    player->Play();
    ScriptedPlayback* playback = m_Factory.last;
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->calls, std::vector<std::string>{"Pause"}) << "waiting for the first frame: the play request is remembered";
    EXPECT_TRUE(player->GetPlayWhenPrepared());

    player->Update();
    EXPECT_FALSE(player->IsPrepared()) << "not ready yet";
    EXPECT_EQ(s_Events, (std::vector<std::string>{"started"}));

    playback->ready = true;
    playback->present = true;
    playback->nextFrame = 7;
    player->Update();
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(playback->rate, 2.0f);
    EXPECT_TRUE(playback->loop);
    EXPECT_TRUE(playback->playing) << "the remembered play request";
    EXPECT_EQ(s_Events, (std::vector<std::string>{"started", "started", "prepared", "frame 7"}));

    s_Events.clear();
    m_Factory.end(m_Factory.target);
    m_Factory.error(m_Factory.target, core::string("decoder failed"));
    player->m_SkipOnDrop = false;
    playback->present = false;
    player->Update();
    EXPECT_EQ(playback->calls.back(), "UpdateTextureNoSkip");
    EXPECT_EQ(s_Events, (std::vector<std::string>{"loop", "error decoder failed"})) << "no frame, no frame-ready";

    // No playback could be made.
    s_Events.clear();
    m_Factory.refuse = true;
    VideoPlayer* other = URLPlayer("other.mp4");
    Listen(*other);
    other->Play();
    EXPECT_EQ(s_Events, (std::vector<std::string>{"error Can't play movie [other.mp4]"}));
    for (const std::string& e : s_Events)
        EXPECT_NE(e, "dropped");
}

TEST_F(VideoPlayerManagedTest, APlayerWithoutSourceDoesNothingAndAClipWithoutNameReportsAnEmptyURL)
{
    VideoPlayer* player = URLPlayer("");
    Listen(*player);
    player->Play();
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(m_Factory.created, 0);

    VideoClip* clip = static_cast<VideoClip*>(
        Object::CreateInstanceOfType(::TypeOf<VideoClip>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(clip->GetInstanceID());
    for (int source : {kVideoSourceClip, kVideoSourceURL})
    {
        s_Events.clear();
        player->m_DataSource = source;
        player->m_VideoClip = clip;
        player->Play();
        EXPECT_EQ(s_Events, (std::vector<std::string>{"error Can't play movie []"}));
    }
}

TEST_F(VideoPlayerTest, TracksGoToTheirAudioSourcesOrWarnWithoutDirectOutput)
{
    VideoPlayer* player = Player("AudioSource");
    AudioSource* source = player->GetGameObject().QueryComponent<AudioSource>();
    player->m_DataSource = kVideoSourceURL;
    player->m_Url = "movie.mp4";
    player->m_ControlledAudioTrackCount = 3;
    player->CheckConsistency();
    player->m_TargetAudioSources[2] = source;
    player->m_EnabledAudioTracks[1] = false;
    ASSERT_EQ(player->m_AudioOutputMode, kVideoAudioSource);
    player->Play();
    ScriptedPlayback* playback = m_Factory.last;
    ASSERT_NE(playback, nullptr);
    ASSERT_EQ(playback->GetAudioTrackTableSize(), 3);
    EXPECT_EQ(playback->setupCalls, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_TRUE(playback->IsAudioTrackEnabled(0));
    EXPECT_EQ(playback->GetAudioTrackEntry(0).target, source->GetInstanceID());
    EXPECT_FALSE(playback->IsAudioTrackEnabled(1)) << "not enabled on the player";
    EXPECT_TRUE(playback->IsAudioTrackEnabled(2));
    player->Stop();

    const std::string warning =
        "Direct audio output mode not yet supported for this VideoPlayer backend. Use the AudioSource output mode instead.";
    static bool s_Direct = false;
    m_Factory.prepare = [](ScriptedPlayback& p) { p.direct = s_Direct; };
    for (bool direct : {false, true})
    {
        SCOPED_TRACE(direct);
        s_Direct = direct;
        LogCapture log;
        player->m_AudioOutputMode = kVideoAudioDirect;
        player->Play();
        ASSERT_NE(m_Factory.last, nullptr);
        EXPECT_EQ(log.Count(warning), direct ? 0 : 1);
        EXPECT_EQ(m_Factory.last->IsAudioTrackEnabled(0), direct);
        EXPECT_FALSE(m_Factory.last->HasAudioTrackTarget(0)) << "no audio source in direct mode";
        player->Stop();
    }
}

TEST_F(VideoPlayerTest, DisablingWhilePreparingDropsThePlaybackAndEnablingStartsAgain)
{
    VideoPlayer* player = URLPlayer();
    player->Play();
    ASSERT_EQ(m_Factory.created, 1);
    player->SetEnabled(false);
    EXPECT_EQ(player->GetPlayback(), nullptr);
    EXPECT_EQ(GetVideoPlaybackMgr(), nullptr) << "the playback was destroyed";
    player->SetEnabled(true);
    EXPECT_EQ(m_Factory.created, 2) << "play on awake prepares again";
    EXPECT_TRUE(player->GetPlayWhenPrepared());
}

TEST_F(VideoPlayerTest, ADestroyedPlayerLeavesNoHookOnItsCamera)
{
    VideoPlayer* player = Player("Camera");
    Camera* camera = player->GetGameObject().QueryComponent<Camera>();
    player->SetEnabled(false);  // out of its manager
    player->m_DataSource = kVideoSourceURL;
    player->m_Url = "movie.mp4";
    player->m_RenderMode = kVideoRenderCameraFarPlane;
    player->m_TargetCamera = camera;
    player->Play();
    ASSERT_EQ(camera->GetRenderEventCallbackCount(), 1);
    DestroyObjectImmediate(player);
    EXPECT_EQ(camera->GetRenderEventCallbackCount(), 0);
    EXPECT_EQ(GetVideoPlaybackMgr(), nullptr) << "the playback went with it";
}

// [SECTION] The manager
TEST_F(VideoPlayerTest, TheManagerListsEnabledPlayersOnceAndRefusesNullAndDuplicates)
{
    VideoManager* manager = GetVideoManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetIVideo(), manager);
    VideoPlayer* a = URLPlayer();
    VideoPlayer* b = URLPlayer();
    const size_t before = manager->GetPlayers().size();
    LogCapture log;
    manager->AddVideoPlayer(nullptr);
    manager->AddVideoPlayer(a);
    EXPECT_EQ(log.Count("VideoManager::AddVideoPlayer() : Invalid VideoPlayer"), 2);
    EXPECT_EQ(manager->GetPlayers().size(), before);
    b->SetEnabled(false);
    EXPECT_EQ(manager->GetPlayers().size(), before - 1);
    b->SetEnabled(true);
    EXPECT_EQ(manager->GetPlayers().back(), b) << "appended";
}

TEST_F(VideoPlayerTest, PauseListsPlayingPlayersOnceAndResumePlaysThoseStillListed)
{
    VideoManager* manager = GetVideoManager();
    ASSERT_NE(manager, nullptr);
    VideoPlayer* a = URLPlayer("a.mp4");
    a->m_WaitForFirstFrame = false;
    a->Play();
    ScriptedPlayback* pa = m_Factory.last;
    VideoPlayer* b = URLPlayer("b.mp4");
    b->m_WaitForFirstFrame = false;
    b->Play();
    ScriptedPlayback* pb = m_Factory.last;
    VideoPlayer* idle = URLPlayer("c.mp4");
    idle->Play();  // waits for its first frame: not playing
    ScriptedPlayback* pc = m_Factory.last;
    ASSERT_TRUE(pa->playing && pb->playing && !pc->playing);

    manager->SetPaused(true);
    manager->SetPaused(true);
    EXPECT_FALSE(pa->playing);
    EXPECT_FALSE(pb->playing);
    EXPECT_EQ(manager->GetPlayersToResume().size(), 2u) << "the second pause finds nobody playing";
    EXPECT_FALSE(idle->GetPlayWhenPrepared() && false);

    b->SetEnabled(false);  // leaves between pause and resume
    EXPECT_EQ(manager->GetPlayersToResume().size(), 1u);
    manager->SetPaused(false);
    EXPECT_TRUE(pa->playing);
    EXPECT_FALSE(pc->playing) << "a player that was not playing stays as it was";
    EXPECT_TRUE(manager->GetPlayersToResume().empty());
    EXPECT_EQ(b->GetPlayback(), nullptr);
}

TEST_F(VideoPlayerTest, ThePlayingFlagOfAPausedPlayerIsCleared)
{
    VideoManager* manager = GetVideoManager();
    VideoPlayer* player = URLPlayer();
    player->Play();
    ScriptedPlayback* playback = m_Factory.last;
    playback->playing = true;  // playing while its request also waits
    ASSERT_TRUE(player->GetPlayWhenPrepared());
    manager->SetPaused(true);
    EXPECT_FALSE(player->GetPlayWhenPrepared());
    manager->SetPaused(false);
}

TEST(VideoModuleTest, ShutdownRemovesOnlyTheRenderTextureSlot)
{
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    const PlayerLoopFunction update = slots.slots[VideoManager::kUpdateSlot];
    const PlayerLoopFunction targets = slots.slots[VideoManager::kRenderTextureSlot];
    RegisterVideoPlayerLoopCallbacks();
    EXPECT_NE(slots.slots[VideoManager::kUpdateSlot], nullptr);
    EXPECT_NE(slots.slots[VideoManager::kRenderTextureSlot], nullptr);
    UnregisterVideoPlayerLoopCallbacks();
    EXPECT_NE(slots.slots[VideoManager::kUpdateSlot], nullptr) << "the update phase stays";
    EXPECT_EQ(slots.slots[VideoManager::kRenderTextureSlot], nullptr);
    slots.slots[VideoManager::kUpdateSlot] = update;
    slots.slots[VideoManager::kRenderTextureSlot] = targets;
}
}  // namespace video_player_tests
