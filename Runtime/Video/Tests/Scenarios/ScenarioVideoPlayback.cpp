// Two video players end to end in the headless player on the virtual clock. The data folder
// holds two WebM/VP8 clips stored as byte ranges of one resource file ("videos.resource",
// with filler before and between them) and a render texture of each clip's size; "ScreenA"
// plays clip A (20 frames, a stereo Vorbis track into its AudioSource) once, "ScreenB" loops
// clip B (10 frames) and is sent back with a seek. After every 20 ms frame each target must
// hold the frame of its playback's time (frame i from i / 25 s on), matching a processor
// decode of the same bytes; B must wrap and land on the seek's frame; and the ring of A's
// audio source must have received exactly the PCM the media decodes for the frames shown.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/VideoAudioChannel.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Video/Media/MediaAttributes.h"
#include "Runtime/Video/Media/VP8VideoMedia.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Playback/VideoClipPlayback.h"
#include "Runtime/Video/Tests/WebMTestWriter.h"
#include "Runtime/Video/VideoClip.h"
#include "Runtime/Video/VideoPlayer.h"

namespace scenario_video_playback
{
    // Half of a 0.04 s clip frame, so each picture is normally seen on two steps.
    constexpr double kFrameTime = 0.02;
    constexpr double kFps = 25.0;
    // At 25 frames a second A lasts 0.8 s and B 0.4 s, short enough for A to end and B to start
    // over within the 60 steps of Play.
    constexpr int kFramesA = 20, kFramesB = 10;
    constexpr int kWidthA = 64, kHeightA = 48, kSizeB = 32;
    constexpr int kTolerance = 3;
    const char* const kResourceName = "videos.resource";

    std::string s_BuildBundle;  // the child's bundle folder
    // Index 0 is A and index 1 is B, here and in every other pair in this scenario. MakeAssets
    // fills the ids and SetPlayer reads them, so it has to run first.
    InstanceID s_Clips[2] = {kInstanceIDNone, kInstanceIDNone};
    InstanceID s_Targets[2] = {kInstanceIDNone, kInstanceIDNone};

    // [SECTION] The data folder
    std::vector<uint8_t> ClipBytes(bool first)
    {
        webmtest::WebMSpec spec;
        spec.width = first ? kWidthA : kSizeB;
        spec.height = first ? kHeightA : kSizeB;
        spec.frames = first ? kFramesA : kFramesB;
        spec.fps = kFps;
        // In nanoseconds: 40000000 is 0.04 s, one frame at kFps. Change the two together, or the
        // stored duration will contradict the rate the checks use.
        spec.defaultDuration = 40000000;
        // With 5 as the interval, the seek in Play to frame 5 lands on a multiple of it; frames in
        // between depend on earlier ones.
        spec.keyFrameEvery = 5;
        if (first)
        {
            // The track keeps the defaults of AudioTrackSpec. MakeAssets states two channels at
            // 48000 Hz for it by hand, which has to agree with them.
            spec.audio.push_back(webmtest::AudioTrackSpec());
            // 20 / 25 gives 0.8 s, so the sound is as long as the picture.
            spec.audioSeconds = kFramesA / kFps;
        }
        return webmtest::WriteWebM(spec).bytes;
    }

    // The texture takes the clip's exact size, since CheckShownFrame compares it byte for byte
    // with the decoded frame. The caller has to add it to the assets and keep its id.
    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(0);
        texture->SetDepthFormat(0);
        return texture;
    }

    // The resource file beside the level (filler, A, filler, B) and the clips naming its ranges.
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        const std::vector<uint8_t> a = ClipBytes(true), b = ClipBytes(false);
        std::vector<uint8_t> file(64, 0xA5);
        // Each offset is read from the file's current size just before its clip is appended. A
        // starts at 64 and B at 64 + a.size() + 32, so mixing up the ranges or ignoring an offset
        // gives wrong bytes.
        const uint64_t offsetA = file.size();
        file.insert(file.end(), a.begin(), a.end());
        file.insert(file.end(), 32, 0x5A);
        const uint64_t offsetB = file.size();
        file.insert(file.end(), b.begin(), b.end());
        const std::string path = s_BuildBundle + "/Data/" + kResourceName;
        FILE* out = fopen(path.c_str(), "wb");
        CHECK(out != nullptr);
        // Returns before any clip or target exists, leaving all four ids at kInstanceIDNone.
        if (out == nullptr)
            return;
        fwrite(file.data(), 1, file.size(), out);
        fclose(out);

        for (int i = 0; i < 2; ++i)
        {
            VideoClip* clip = static_cast<VideoClip*>(
                Object::CreateInstanceOfType(::TypeOf<VideoClip>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            clip->SetName(i == 0 ? "A" : "B");
            clip->SetOriginalPath(core::string(i == 0 ? "Assets/A.webm" : "Assets/B.webm"));
            clip->SetSize(i == 0 ? kWidthA : kSizeB, i == 0 ? kHeightA : kSizeB);
            clip->SetFrameRate(kFps);
            clip->SetFrameCount(i == 0 ? kFramesA : kFramesB);
            clip->SetFormat(kVideoMediaWebM);
            // Only A has a track. B's three audio lists stay empty, in line with its spec and its
            // player settings.
            if (i == 0)
            {
                clip->GetAudioChannelCounts().push_back(2);
                clip->GetAudioSampleRates().push_back(48000);
                clip->GetAudioLanguages().push_back(core::string("eng"));
            }
            StreamedResource& resource = clip->GetExternalResources();
            resource.m_Source = kResourceName;
            // The range has to cover exactly the clip's own bytes, because both the player and
            // Decode use it to find the clip in the shared file.
            resource.m_Offset = i == 0 ? offsetA : offsetB;
            resource.m_Size = i == 0 ? a.size() : b.size();
            s_Clips[i] = clip->GetInstanceID();
            assets.push_back(clip);
            RenderTexture* target = i == 0 ? MakeTarget(kWidthA, kHeightA) : MakeTarget(kSizeB, kSizeB);
            s_Targets[i] = target->GetInstanceID();
            assets.push_back(target);
        }
    }

    // Only the address matters: SetPlayer takes a non-null pointer to mean ScreenB, and the value
    // is not read.
    int s_Second = 1;

    // One setter serves both screens and tells them apart by the user data: null selects clip A
    // with sound, anything else selects clip B without.
    void SetPlayer(GameObject& gameObject, void* which)
    {
        const int i = which != nullptr ? 1 : 0;
        VideoPlayer* player = gameObject.QueryComponent<VideoPlayer>();
        CHECK(player != nullptr);
        if (player == nullptr)
            return;
        player->m_VideoClip.SetInstanceID(s_Clips[i]);
        player->m_TargetTexture.SetInstanceID(s_Targets[i]);
        player->m_RenderMode = kVideoRenderRenderTexture;
        player->m_DataSource = kVideoSourceClip;
        // Only B loops. A has to stop at its end, because Play checks that it is no longer playing
        // and that its ring holds one pass of sound.
        player->m_Looping = i == 1;
        player->m_PlayOnAwake = true;
        player->m_WaitForFirstFrame = true;
        if (i == 0)
        {
            player->m_AudioOutputMode = kVideoAudioSource;
            player->m_ControlledAudioTrackCount = 1;
            // The lists are cleared before the push so that each has one entry, for the one
            // controlled track.
            player->m_EnabledAudioTracks.clear();
            player->m_EnabledAudioTracks.push_back(true);
            player->m_TargetAudioSources.clear();
            player->m_TargetAudioSources.push_back(PPtr<AudioSource>(gameObject.QueryComponent<AudioSource>()));
            player->m_DirectAudioVolumes.clear();
            player->m_DirectAudioVolumes.push_back(1.0f);
            player->m_DirectAudioMutes.clear();
            player->m_DirectAudioMutes.push_back(false);
        }
        else
        {
            player->m_AudioOutputMode = kVideoAudioNone;
            player->m_ControlledAudioTrackCount = 0;
        }
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        DataFolderNativeObject a, b;
        a.path = "ScreenA";
        a.components = {"AudioSource", "VideoPlayer"};
        a.setFields = &SetPlayer;
        b.path = "ScreenB";
        b.components = {"VideoPlayer"};
        b.setFields = &SetPlayer;
        // The counterpart for a is left unset, and SetPlayer relies on it being null by default.
        b.userData = &s_Second;
        options.m_NativeObjects = {a, b};
        options.makeLevelObjects = &MakeAssets;
        return options;
    }

    // [SECTION] The references: the same bytes decoded on the processor
    struct Reference
    {
        std::vector<std::vector<uint8_t>> frames;  // RGBA, bottom row first
        std::vector<float> pcm;                    // track 0, every frame's in order
        std::vector<size_t> pcmAfterFrame;         // floats decoded up to and with frame i
        int width = 0, height = 0;
    };

    // Decodes the clip's byte range without the player, to give the pictures and samples the
    // player is measured against. It returns false for a range outside the file, a failed open or
    // a failed frame, and out may then be partly filled.
    bool Decode(const std::vector<uint8_t>& file, const VideoClip& clip, Reference& out)
    {
        const StreamedResource& resource = clip.GetExternalResources();
        // Checked before the pointer into the file is formed, so a bad range can't lead to a read
        // past the buffer.
        if (resource.m_Offset + resource.m_Size > file.size())
            return false;
        VP8VideoMedia media;
        if (!media.OpenProvider(MORVA_NEW(VideoDataMemoryProvider, kMemVideo)(file.data() + resource.m_Offset, resource.m_Size),
                                "reference.webm", nullptr))
            return false;
        uint32_t width = 0, height = 0;
        media.GetAttributes().GetSize(width, height);
        out.width = (int)width;
        out.height = (int)height;
        // The track is enabled ahead of the decode loop so that the samples belonging to the first
        // frame are collected too.
        const bool audio = media.GetAttributes().GetAudioTrackCount() > 0;
        if (audio)
            media.EnableAudioTrack(0, true);
        for (int64_t i = 0; i < media.GetFrameCount(); ++i)
        {
            ImageBuffer image(out.width, out.height, kTexFormatRGBA32);
            if (!media.DecodeNextFrameRGBA(&image))
                return false;
            // Rows are copied one by one because the image's row stride may be larger than width *
            // 4. The result is tightly packed like ReadTarget's output, so the two can be compared
            // by plain index.
            const uint8_t* data = image.GetImageData();
            std::vector<uint8_t> rgba((size_t)out.width * out.height * 4);
            for (int y = 0; y < out.height; ++y)
                memcpy(&rgba[(size_t)y * out.width * 4], data + (size_t)y * image.GetRowBytes(), (size_t)out.width * 4);
            out.frames.push_back(rgba);
            if (audio)
            {
                // Samples are taken after each decoded frame and appended at once, which keeps pcm
                // in playing order.
                dynamic_array<float> samples(kMemVideo);
                media.ReadAudioSamples(0, samples);
                out.pcm.insert(out.pcm.end(), samples.begin(), samples.end());
            }
            out.pcmAfterFrame.push_back(out.pcm.size());
        }
        return true;
    }

    // Reads the whole target into tightly packed RGBA. The target has to be active for the
    // readback, and it is deactivated again on success and failure alike.
    bool ReadTarget(RenderTexture& target, std::vector<uint8_t>& rgba)
    {
        const int w = target.GetWidth(), h = target.GetHeight();
        rgba.assign((size_t)w * h * 4, 0);
        ImageView view(w, h, w * 4, kTexFormatRGBA32, rgba.data());
        RenderTexture::SetActive(&target);
        const bool read = GetGraphicsDevice().ReadbackImage(view, 0, 0, w, h, 0, 0);
        RenderTexture::SetActive(nullptr);
        return read;
    }

    // Images of different sizes score 256. The loop over their common part can add at most 255, so
    // that result stands and is above any tolerance.
    int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int worst = a.size() == b.size() ? 0 : 256;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            worst = std::max(worst, abs((int)a[i] - (int)b[i]));
        return worst;
    }

    // Real time for the decoder threads to fill what the virtual clock will ask for next.
    void WaitForDecoders(VideoPlayback* playback)
    {
        // The cast is unchecked, so callers may pass only a VideoClipPlayback or null; null ends
        // the wait at once.
        VideoClipPlayback* clip = static_cast<VideoClipPlayback*>(playback);
        // Bounded to 2000 sleeps of 1 ms, roughly two seconds. If decoding is still behind by
        // then, the play goes on and the frame checks decide, instead of the scenario hanging.
        for (int i = 0; i < 2000 && clip != nullptr && clip->NeedsDecoding(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    struct Screen
    {
        VideoPlayer* player = nullptr;
        RenderTexture* target = nullptr;
        Reference reference;
        int framesShown = 0;
        // Counts every backward step of the playback time, whatever caused it.
        int wraps = 0;
        // Starts below any real time, so the first reading, even 0, is not taken for a wrap.
        double lastTime = -1.0;
    };

    // The target holds the frame of the playback's time.
    void CheckShownFrame(Screen& screen, const char* name, int frame)
    {
        VideoPlayback* playback = screen.player->GetPlayback();
        // Steps before the player is prepared are skipped and leave framesShown and lastTime
        // untouched.
        if (playback == nullptr || !screen.player->IsPrepared())
            return;
        const double t = playback->GetTime();
        // The margin keeps rounding noise between two nearly equal times from counting as a wrap.
        if (t + 1e-9 < screen.lastTime)
            ++screen.wraps;
        screen.lastTime = t;
        // The 0.01 is a hundredth of a frame, 0.4 ms. A time of 0.12 s held slightly low gives
        // 2.9999 and would floor to frame 2 without it. For A standing at 0.8 s the product is 20,
        // which the clamp turns into its last frame, 19.
        const int expected = std::min((int)floor(t * kFps + 0.01), (int)screen.reference.frames.size() - 1);
        std::vector<uint8_t> rgba;
        CHECK(ReadTarget(*screen.target, rgba));
        const int difference = LargestDifference(rgba, screen.reference.frames[(size_t)expected]);
        if (difference > kTolerance)
        {
            // Runs only after a mismatch and only feeds the message: a close match with a
            // neighbouring frame points to timing, while no close match points to the picture
            // itself. On a tie the earlier frame is kept.
            int best = -1, bestDifference = 256;
            for (size_t i = 0; i < screen.reference.frames.size(); ++i)
            {
                const int d = LargestDifference(rgba, screen.reference.frames[i]);
                if (d < bestDifference)
                {
                    best = (int)i;
                    bestDifference = d;
                }
            }
            printf("%s, frame %d: at %.3f s the target differs from frame %d by %d (closest: frame %d by %d)\n", name, frame, t,
                   expected, difference, best, bestDifference);
        }
        CHECK(difference <= kTolerance);
        // Counts every compared step, also those that failed the comparison.
        ++screen.framesShown;
    }

    // A counter instead of a flag, so that Play can tell a callback made once from one made twice.
    int s_SeekDone = 0;
    void OnSeek(void*) { ++s_SeekDone; }

    // [SECTION] The play
    void Play(const std::string& bundle, int argc, char** argv)
    {
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        Screen screens[2];
        const char* names[2] = {"ScreenA", "ScreenB"};
        std::vector<uint8_t> file;
        {
            FILE* in = fopen((bundle + "/Data/" + kResourceName).c_str(), "rb");
            CHECK(in != nullptr);
            if (in == nullptr)
                return;
            // The length comes from seeking to the end, and the position has to go back to the
            // start before the read.
            fseek(in, 0, SEEK_END);
            file.resize((size_t)ftell(in));
            fseek(in, 0, SEEK_SET);
            CHECK(fread(file.data(), 1, file.size(), in) == file.size());
            fclose(in);
        }
        for (int i = 0; i < 2; ++i)
        {
            GameObject* go = scenario::FindGameObject(names[i]);
            CHECK(go != nullptr);
            if (go == nullptr)
                return;
            screens[i].player = go->QueryComponent<VideoPlayer>();
            CHECK(screens[i].player != nullptr);
            if (screens[i].player == nullptr)
                return;
            screens[i].target = screens[i].player->m_TargetTexture;
            VideoClip* clip = screens[i].player->m_VideoClip;
            CHECK(clip != nullptr && screens[i].target != nullptr);
            if (clip == nullptr || screens[i].target == nullptr)
                return;
            // The references are decoded in full before the first Frame call, so this work takes
            // no virtual time from the players.
            CHECK(Decode(file, *clip, screens[i].reference));
            CHECK(screens[i].player->GetPlayback() != nullptr);
        }
        if (screens[0].player->GetPlayback() == nullptr || screens[1].player->GetPlayback() == nullptr)
            return;

        // 60 steps of 0.02 s make 1.2 s: enough for A's 0.8 s to run out and for B's 0.4 s loop to
        // wrap, take the seek and wrap again.
        const int kTotalFrames = 60;
        bool seekAsked = false;
        // A negative value means not recorded yet, so B's time is stored once, on the first pass
        // after the one that asked for the seek in which the callback is seen to have run.
        double seekTime = -1.0;
        for (int frame = 0; frame < kTotalFrames; ++frame)
        {
            // Both players are waited for before the shared clock moves. The clock doesn't wait
            // for the decoder threads, so a step taken too early could ask for a picture that
            // isn't decoded yet.
            for (Screen& screen : screens)
                WaitForDecoders(screen.player->GetPlayback());
            scenario::Frame(kFrameTime);
            for (int i = 0; i < 2; ++i)
                CheckShownFrame(screens[i], names[i], frame);
            VideoPlayback* b = screens[1].player->GetPlayback();
            // After B's first wrap, back to frame 5.
            if (!seekAsked && screens[1].wraps == 1)
            {
                // 5 / 25 gives 0.2 s, the middle of B's 0.4 s.
                b->SeekToTime(5.0 / kFps, &OnSeek, nullptr);
                seekAsked = true;
            }
            else if (seekAsked && s_SeekDone == 1 && seekTime < 0.0)
                seekTime = b->GetTime();
        }
        // A has 20 frames and each spans about two steps, so a correct run compares clearly more
        // than 20 times.
        CHECK(screens[0].framesShown > kFramesA);
        CHECK(screens[1].framesShown > kFramesB);
        CHECK(screens[1].wraps >= 2);  // the first on its own, the seek's jump back
        CHECK(s_SeekDone == 1);
        // The lower bound allows for rounding below 0.2 s. The upper one, 0.28 s, leaves two clip
        // frames, or four steps, for B to play on before its time is recorded.
        CHECK(seekTime >= 5.0 / kFps - 1e-6 && seekTime < 7.0 / kFps);
        VideoPlayback* a = screens[0].player->GetPlayback();
        CHECK(!a->IsPlaying());  // A reached its end and stands there

        // A's audio: every frame was shown once, so the ring got the PCM of all of them.
        CHECK(a->GetAudioTrackTableSize() >= 1);
        VideoAudioChannel* channel = a->GetAudioTrackTableSize() >= 1 ? a->GetAudioTrackEntry(0).stream : nullptr;
        CHECK(channel != nullptr);
        if (channel == nullptr)
            return;
        const std::vector<float>& pcm = screens[0].reference.pcm;
        // Without this, a decode that gave no samples would match an empty ring and the audio
        // checks would pass without testing anything.
        CHECK(!pcm.empty());
        const uint32_t written = channel->m_Ring.GetWritePosition();
        // The write position counts bytes and pcm.size() counts floats, hence the factor of
        // sizeof(float).
        if (written != pcm.size() * sizeof(float))
            printf("the ring received %u bytes, the media decoded %zu\n", written, pcm.size() * sizeof(float));
        CHECK(written == pcm.size() * sizeof(float));
        // The contents can be compared from the first sample only while the read position is 0.
        // Once the source has consumed some, the length check above is the one that applies.
        if (channel->m_Ring.GetReadPosition() == 0)
        {
            // Nothing consumed: the ring's bytes are the PCM itself.
            std::vector<float> ring(pcm.size());
            // Takes the number of floats and the channel count, 2 for A's stereo track.
            channel->m_Ring.Read(ring.data(), (uint32_t)ring.size(), 2);
            // A byte comparison without tolerance: both sides have to hold the very same float
            // values.
            CHECK(memcmp(ring.data(), pcm.data(), pcm.size() * sizeof(float)) == 0);
        }
    }
}

int main(int argc, char** argv)
{
    // Stored before Run so that MakeAssets knows where to write the resource file. Without --build
    // the folder stays empty, and Play uses the bundle path it is handed instead.
    if (argc >= 3 && strcmp(argv[1], "--build") == 0)
        scenario_video_playback::s_BuildBundle = argv[2];
    return scenario::Run(argc, argv,
                         {"morva_video_playback", &scenario_video_playback::Options, &scenario_video_playback::Play,
                          "video playback scenario passed"});
}
