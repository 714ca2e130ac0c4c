// A video player end to end through the platform back end in the headless player on the
// virtual clock. The data folder holds a ".mp4" clip (a stand-in movie of the platform's)
// stored as a byte range of a resource file ("platform.resource", with filler before and
// after it), a render texture of the clip's size, and "Screen" with an AudioSource and a
// VideoPlayer whose one audio track plays through the source. The platform back end opens
// the range through "morvavideo": every byte of it must come through the loader's
// resource-loading delegate. After every 20 ms frame the target must hold the frame of the
// playback's time (frame i from i / 10 s on, each a colour of its own), the clip must
// end there, and the source's ring must hold exactly the tapped track's PCM up to the end.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Platform/Media/Media.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/VideoAudioChannel.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Video/Platform/AVFoundationMediaLoader.h"
#include "Runtime/Video/Platform/AVFoundationVideoPlayback.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"
#include "Runtime/Video/VideoClip.h"
#include "Runtime/Video/VideoPlayer.h"

namespace scenario_platform_video
{
    // Five of these steps make up one 0.1 s clip frame, so each picture is checked on several
    // steps in a row and a late or early switch shows up.
    constexpr double kFrameTime = 0.02;
    constexpr float kFps = 10.0f;
    constexpr int kFrames = 12;
    constexpr int kWidth = 48, kHeight = 32;
    constexpr uint32_t kChannels = 2;
    constexpr double kSampleRate = 48000.0;
    // Allowed difference per 8-bit channel. It must stay well below the 20 by which red and green
    // change from one clip frame to the next, or a neighbouring frame would pass for the right
    // one.
    constexpr int kTolerance = 2;
    const char* const kResourceName = "platform.resource";

    std::string s_BuildBundle;  // the child's bundle folder
    // MakeAssets fills both ids and SetPlayer reads them, so the assets have to be made before the
    // component fields are set; otherwise the player would refer to nothing.
    InstanceID s_Clip = kInstanceIDNone;
    InstanceID s_Target = kInstanceIDNone;

    // Packs RGBA with red in the top byte: frame 0 gives (10, 250, 40, 255) and frame 11 gives
    // (230, 30, 200, 255). The steps fit a byte only up to frame 12; at 13 red would be 270 and
    // green -10, so a longer clip needs smaller steps.
    uint32_t FrameColor(int frame)
    {
        // Distinct and far apart: the red, green and blue steps differ per frame.
        return (uint32_t)(20 * frame + 10) << 24 | (uint32_t)(250 - 20 * frame) << 16 | (uint32_t)(frame % 2 ? 200 : 40) << 8 | 0xFF;
    }

    // The one description of the movie. MakeAssets writes the file from it, and Play works out the
    // expected colours, length and sample count from the same constants, so change the constants
    // rather than single fields here.
    media::MediaScript Facts()
    {
        media::MediaScript facts;
        facts.naturalWidth = kWidth;
        facts.naturalHeight = kHeight;
        facts.durationSeconds = (double)kFrames / (double)kFps;
        facts.frameRate = kFps;
        facts.frameInterval = 1.0 / kFps;
        facts.timeScale = 600;
        for (int i = 0; i < kFrames; ++i)
            facts.frameColors.push_back(FrameColor(i));
        // The track's id is 2, while Play reaches the same track by its position, 0. The formats
        // below form a parallel list with one entry per id.
        facts.audioTrackIds = {2};
        media::AudioTrackFormat stereo;
        stereo.channels = kChannels;
        stereo.sampleRate = kSampleRate;
        stereo.language = "eng";
        facts.audioTrackFormats = {stereo};
        return facts;
    }

    // [SECTION] The data folder
    void MakeAssets(std::vector<Object*>& assets, void*)
    {
        const std::vector<uint8_t> movie = media::WriteStandInMovie(Facts(), 200000);
        // The filler puts the movie at offset 333 instead of 0, so a reader that ignored the
        // clip's offset would start in the 0xA5 bytes.
        std::vector<uint8_t> file(333, 0xA5);
        // Has to be taken after the filler and before the movie is appended, because the size at
        // this point is where the movie begins.
        const uint64_t offset = file.size();
        file.insert(file.end(), movie.begin(), movie.end());
        // Bytes after the range keep its end apart from the end of the file, so m_Size alone tells
        // where the movie stops.
        file.insert(file.end(), 77, 0x5A);
        const std::string path = s_BuildBundle + "/Data/" + kResourceName;
        FILE* out = fopen(path.c_str(), "wb");
        CHECK(out != nullptr);
        // Leaves before any asset is added, with both ids still kInstanceIDNone.
        if (out == nullptr)
            return;
        fwrite(file.data(), 1, file.size(), out);
        fclose(out);

        VideoClip* clip = static_cast<VideoClip*>(
            Object::CreateInstanceOfType(::TypeOf<VideoClip>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        clip->SetName("Clip");
        clip->SetOriginalPath(core::string("Assets/Clip.mp4"));
        // Size, rate, frame count and audio lists repeat by hand what Facts put into the movie, so
        // the two have to be kept in step.
        clip->SetSize(kWidth, kHeight);
        clip->SetFrameRate(kFps);
        clip->SetFrameCount(kFrames);
        clip->SetFormat(kVideoMediaPlatform);
        // The three audio lists are parallel: entry 0 of each describes the clip's only track.
        clip->GetAudioChannelCounts().push_back((uint16_t)kChannels);
        clip->GetAudioSampleRates().push_back((uint32_t)kSampleRate);
        clip->GetAudioLanguages().push_back(core::string("eng"));
        StreamedResource& resource = clip->GetExternalResources();
        // Only the file name is stored here, although the file itself was written under the
        // bundle's Data folder.
        resource.m_Source = kResourceName;
        resource.m_Offset = offset;
        resource.m_Size = movie.size();
        s_Clip = clip->GetInstanceID();
        assets.push_back(clip);

        RenderTexture* target = static_cast<RenderTexture*>(
            Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // With the target as large as the clip, every target pixel should carry the frame's one
        // colour, which lets the check run over the whole image.
        target->SetWidth(kWidth);
        target->SetHeight(kHeight);
        target->SetColorFormat(0);
        target->SetDepthFormat(0);
        s_Target = target->GetInstanceID();
        assets.push_back(target);
    }

    void SetPlayer(GameObject& gameObject, void*)
    {
        VideoPlayer* player = gameObject.QueryComponent<VideoPlayer>();
        CHECK(player != nullptr);
        if (player == nullptr)
            return;
        player->m_VideoClip.SetInstanceID(s_Clip);
        player->m_TargetTexture.SetInstanceID(s_Target);
        player->m_RenderMode = kVideoRenderRenderTexture;
        player->m_DataSource = kVideoSourceClip;
        // A single pass is what the final checks rest on: the playback has to stop on the last
        // frame, and the ring's write position has to equal one track length.
        player->m_Looping = false;
        // Play never starts the player itself, so the playback depends on this flag.
        player->m_PlayOnAwake = true;
        player->m_WaitForFirstFrame = true;
        player->m_AudioOutputMode = kVideoAudioSource;
        player->m_ControlledAudioTrackCount = 1;
        // The per-track lists are cleared first so that each ends with exactly one entry, matching
        // the controlled track count of 1.
        player->m_EnabledAudioTracks.clear();
        player->m_EnabledAudioTracks.push_back(true);
        player->m_TargetAudioSources.clear();
        // The source is looked up on the same object, so "AudioSource" has to remain among the
        // components that Options lists.
        player->m_TargetAudioSources.push_back(PPtr<AudioSource>(gameObject.QueryComponent<AudioSource>()));
        player->m_DirectAudioVolumes.clear();
        player->m_DirectAudioVolumes.push_back(1.0f);
        player->m_DirectAudioMutes.clear();
        player->m_DirectAudioMutes.push_back(false);
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        DataFolderNativeObject screen;
        screen.path = "Screen";
        screen.components = {"AudioSource", "VideoPlayer"};
        screen.setFields = &SetPlayer;
        options.m_NativeObjects = {screen};
        options.makeLevelObjects = &MakeAssets;
        return options;
    }

    // [SECTION] The checks
    bool ReadTarget(RenderTexture& target, std::vector<uint8_t>& rgba)
    {
        const int w = target.GetWidth(), h = target.GetHeight();
        rgba.assign((size_t)w * h * 4, 0);
        ImageView view(w, h, w * 4, kTexFormatRGBA32, rgba.data());
        // The readback call names no source, so the target is made active first. It is deactivated
        // afterwards whether or not the read succeeded.
        RenderTexture::SetActive(&target);
        const bool read = GetGraphicsDevice().ReadbackImage(view, 0, 0, w, h, 0, 0);
        RenderTexture::SetActive(nullptr);
        return read;
    }

    // The largest channel difference of every pixel from the colour.
    int LargestDifference(const std::vector<uint8_t>& rgba, uint32_t color)
    {
        // Unpacked in the order of the bytes in the RGBA image, so that i % 4 picks the matching
        // channel.
        const int expected[4] = {(int)(color >> 24), (int)(color >> 16 & 0xFF), (int)(color >> 8 & 0xFF), (int)(color & 0xFF)};
        // An empty image yields 256, more than two bytes can ever differ by, so it can't count as
        // a match.
        int worst = rgba.empty() ? 256 : 0;
        for (size_t i = 0; i < rgba.size(); ++i)
            worst = std::max(worst, abs((int)rgba[i] - expected[i % 4]));
        return worst;
    }

    // [SECTION] The play
    void Play(const std::string& bundle, int argc, char** argv)
    {
        SetCurrentRenderingApi(kRenderingAPIOpenGLES3);
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(GetVideoNativePlaybackFactory() == &GetAVFoundationPlaybackFactory());
        GameObject* screen = scenario::FindGameObject("Screen");
        CHECK(screen != nullptr);
        // The explicit return is needed next to the CHECK because the pointer is used right below.
        // The later pointer checks follow the same pattern.
        if (screen == nullptr)
            return;
        VideoPlayer* player = screen->QueryComponent<VideoPlayer>();
        RenderTexture* target = player != nullptr ? (RenderTexture*)player->m_TargetTexture : nullptr;
        CHECK(player != nullptr && target != nullptr);
        if (player == nullptr || target == nullptr)
            return;
        // The cast gives null both for a missing playback and for one of another type, so the
        // single check below covers the two cases.
        AVFoundationVideoPlayback* playback = dynamic_cast<AVFoundationVideoPlayback*>(player->GetPlayback());
        CHECK(playback != nullptr);
        if (playback == nullptr)
            return;
        AVFoundationMediaLoader* loader = playback->GetLoader();
        CHECK(loader->GetAsset() != nullptr && media::GetURLScheme(loader->GetAsset()->GetURL().c_str()) == "morvavideo");

        int shown = 0, lastFrame = -1;
        // 12 frames at 10 a second last 1.2 s, or 60 steps of 0.02 s. The 20 extra steps leave
        // room for preparation and for watching the last frame hold.
        const int kTotalFrames = (int)(kFrames / kFps / kFrameTime) + 20;
        for (int frame = 0; frame < kTotalFrames; ++frame)
        {
            media::SettleMedia();
            scenario::Frame(kFrameTime);
            // Steps before the playback is ready are neither compared nor counted in shown.
            if (!player->IsPrepared() || !playback->IsReady())
                continue;
            const double t = playback->GetTime();
            // The small addend absorbs rounding: a time of 0.3 s held as 0.29999999 would
            // otherwise floor to frame 2 instead of 3. From 1.2 s on the product reaches 12, and
            // the clamp keeps the last frame, 11.
            const int expected = std::min((int)floor(t * kFps + 1e-6), kFrames - 1);
            std::vector<uint8_t> rgba;
            CHECK(ReadTarget(*target, rgba));
            const int difference = LargestDifference(rgba, FrameColor(expected));
            if (difference > kTolerance)
                printf("frame %d: at %.3f s the target differs from clip frame %d by %d (%d %d %d %d)\n", frame, t, expected, difference, rgba[0], rgba[1], rgba[2], rgba[3]);
            CHECK(difference <= kTolerance);
            // Without looping or seeking, the frame index may repeat but must not go back.
            CHECK(expected >= lastFrame);
            lastFrame = expected;
            ++shown;
        }
        media::SettleMedia();
        // More checked steps than clip frames, as expected when each clip frame spans five steps.
        CHECK(shown > kFrames);
        CHECK(lastFrame == kFrames - 1);
        CHECK(!playback->IsPlaying());  // ended, and stands at the last frame

        // Every byte of the range came through the delegate.
        const VideoClip* clip = player->m_VideoClip;
        CHECK(clip != nullptr && loader->GetAsset()->GetPulledByteCount() == (int64_t)clip->GetExternalResources().m_Size);

        // The tapped track's PCM, up to the end, in the source's ring.
        VideoAudioChannel* channel = playback->GetAudioTrackTableSize() >= 1 ? playback->GetAudioTrackEntry(0).stream : nullptr;
        CHECK(channel != nullptr);
        if (channel == nullptr)
            return;
        // 1.2 s at 48000 Hz gives 57600 sample frames, which at two floats each come to 460800
        // bytes.
        const uint32_t frames = (uint32_t)(kFrames / kFps * kSampleRate);
        const uint32_t written = channel->m_Ring.GetWritePosition();
        // The ring's positions count bytes, while its Read call below is given a number of floats.
        if (written != frames * kChannels * sizeof(float))
            printf("the ring received %u bytes, the track has %zu\n", written, frames * kChannels * sizeof(float));
        CHECK(written == frames * kChannels * sizeof(float));
        const uint32_t read = channel->m_Ring.GetReadPosition();
        // A sample frame takes 8 bytes. A position inside one would make the division below drop
        // the remainder and shift the channels against each other.
        CHECK(read % (kChannels * sizeof(float)) == 0);
        const uint32_t firstFrame = read / (kChannels * sizeof(float));
        // Samples before the read position have already been consumed, so only the rest is
        // fetched: after 8000 consumed bytes the comparison starts at sample frame 1000. The
        // unsigned subtraction needs firstFrame to be no greater than frames.
        std::vector<float> ring((size_t)(frames - firstFrame) * kChannels);
        CHECK(channel->m_Ring.Read(ring.data(), (uint32_t)ring.size(), kChannels) == ring.size());
        int wrong = 0;
        // Samples are interleaved by channel and compared exactly, with no tolerance. Mismatches
        // are summed up so that a bad track prints one line instead of thousands.
        for (uint32_t f = 0; f < frames - firstFrame; ++f)
            for (uint32_t c = 0; c < kChannels; ++c)
                wrong += ring[(size_t)f * kChannels + c] != media::SyntheticAudioSample(0, c, (int64_t)(firstFrame + f)) ? 1 : 0;
        if (wrong != 0)
            printf("%d ring samples differ from the track's\n", wrong);
        CHECK(wrong == 0);
    }
}

int main(int argc, char** argv)
{
    // The folder has to be stored before Run is called, since MakeAssets builds its output path
    // from it. Testing argc first keeps argv[1] and argv[2] in range, and Run still receives the
    // full argument list.
    if (argc >= 3 && strcmp(argv[1], "--build") == 0)
        scenario_platform_video::s_BuildBundle = argv[2];
    return scenario::Run(argc, argv,
                         {"morva_platform_video", &scenario_platform_video::Options, &scenario_platform_video::Play,
                          "platform video scenario passed"});
}
