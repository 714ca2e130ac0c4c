// The media stand-in's playback: a player's end at the duration (once per pass, with its
// action at the end), seek completions on the high queue (unfinished when a later seek came
// first), the video output's frames for an item time, audio mixes with taps on the audio
// thread (prepared once, a block per process call, what the platform still plays), the
// failure switches, camera sessions, and the notifications posted from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Media/Media.h"

namespace media_playback_tests
{

namespace
{
    // The fixture keeps a balance of live media objects: a test has to delete or release all it
    // created in its own body, since TearDown compares the count with the one SetUp took.
    class MediaPlayback : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            media::ResetMedia();
            HostUseVirtualClock(true);
            m_Live = media::GetLiveMediaObjectCount();
        }
        void TearDown() override
        {
            // Settling comes first, so steps still on their way can finish and drop what they hold
            // before the count is compared.
            media::SettleMedia();
            media::ResetMedia();
            HostUseVirtualClock(false);
            EXPECT_EQ(m_Live, media::GetLiveMediaObjectCount()) << "every media object was released";
        }
        // A ready item of the script's URL.
        media::PlayerItem* ReadyItem(const char* url, const media::MediaScript& script)
        {
            // The script has to be registered under the URL before the asset is created from the
            // same URL. The caller owns the returned item and deletes it. The checks here are
            // EXPECTs because gtest's ASSERT macros need a function that returns void.
            media::ScriptMedia(url, script);
            media::Asset* asset = media::Asset::CreateURLAsset(url);
            media::PlayerItem* item = media::PlayerItem::Create(asset);
            // Only the caller's reference to the asset goes here. The item is used long after
            // this, so it can't lean on that reference.
            asset->Release();
            media::RunPendingMediaWork();
            EXPECT_EQ(item->GetStatus(), media::kItemReadyToPlay);
            return item;
        }
        int m_Live = 0;
    };

    // The offset is worked out from the width alone, so rows must be packed without padding at 4
    // bytes a pixel, and x and y must lie inside the buffer. In an 8 by 4 frame, pixel (7, 3)
    // starts at byte (3 * 8 + 7) * 4 = 124, the last of 128 bytes.
    uint32_t PixelAt(host::PixelBuffer* buffer, int x, int y)
    {
        const host::PixelBufferAttributes* attributes = host::GetPixelBufferAttributes(buffer);
        const uint8_t* p = host::GetPixelBufferBaseAddress(buffer) + ((size_t)y * attributes->width + x) * 4;
        // Memory order is B, G, R, A: the bytes FF 00 00 FF read back as 0x0000FFFF, opaque blue.
        // The casts keep the shift by 24 out of signed int.
        return (uint32_t)p[2] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[0] << 8 | p[3];  // as 0xRRGGBBAA
    }

    // A tap that records what the platform gave it and passes the audio on untouched.
    struct TapLog
    {
        // Held by the prepare and process callbacks while they write. The tests read the log
        // without it, but only after SettleMedia or RenderAudioBlock has returned.
        std::mutex lock;
        // Two entries for each prepare call, the maximum frame count and then the channel count,
        // so a second call would show as four entries.
        std::vector<int64_t> prepared;
        // One entry for each process call: the frames asked for, or -1 when the pull of the source
        // audio failed.
        std::vector<int64_t> blocks;
        // Samples of successful pulls, appended block after block. As long as no block failed,
        // index f is frame f counted from the first block.
        std::vector<float> firstChannel;
        int finalized = 0;
        // Sticky: a single process call on the main thread sets it for good.
        bool onMain = false;
        bool silence = false;  // take the block from the platform
    };

    // The lambdas capture nothing. The log travels as clientInfo, init puts it into the tap's
    // storage, and the other callbacks fetch it from there. The log must therefore outlive the
    // tap, whose finalize still writes to it at the last release.
    media::AudioTapCallbacks RecordingTap(TapLog& log)
    {
        media::AudioTapCallbacks callbacks = {};
        callbacks.clientInfo = &log;
        callbacks.init = [](media::AudioProcessingTap*, void* client, void** storage) { *storage = client; };
        callbacks.finalize = [](media::AudioProcessingTap* tap) { ++static_cast<TapLog*>(tap->GetStorage())->finalized; };
        callbacks.prepare = [](media::AudioProcessingTap* tap, int64_t maxFrames, const media::AudioFormat& format) {
            TapLog& log = *static_cast<TapLog*>(tap->GetStorage());
            std::lock_guard<std::mutex> guard(log.lock);
            log.prepared.push_back(maxFrames);
            log.prepared.push_back(format.channelsPerFrame);
        };
        // The source audio is pulled first, outside the lock, and the pull itself fills flagsOut
        // and framesOut. Unless silence is set, nothing is changed after that, which is what
        // passes the audio on untouched.
        callbacks.process = [](media::AudioProcessingTap* tap, int64_t frames, uint32_t, media::AudioBufferList* buffers,
                               int64_t* framesOut, uint32_t* flagsOut) {
            TapLog& log = *static_cast<TapLog*>(tap->GetStorage());
            const int32_t status = tap->GetSourceAudio(frames, buffers, flagsOut, framesOut);
            std::lock_guard<std::mutex> guard(log.lock);
            log.onMain |= media::IsMainThread();
            log.blocks.push_back(status == 0 ? frames : -1);
            // Reads a run of floats from the first buffer, which is channel 0 alone only while
            // each channel has a buffer of its own.
            const float* first = static_cast<const float*>(buffers->buffers[0].data);
            // The status is part of the loop condition, so a failed pull leaves its -1 in blocks
            // but adds no samples.
            for (int64_t f = 0; status == 0 && f < frames; ++f)
                log.firstChannel.push_back(first[f]);
            // Taking the block means handing back nothing: every buffer's size and the frame count
            // go to zero, so the platform has no audio left to play.
            if (log.silence)
            {
                for (uint32_t c = 0; c < buffers->numberBuffers; ++c)
                    buffers->buffers[c].dataByteSize = 0;
                *framesOut = 0;
            }
        };
        return callbacks;
    }

    // An item whose one audio track (id 2) goes through a recording tap.
    media::AudioProcessingTap* AttachTap(media::PlayerItem& item, TapLog& log)
    {
        // The mix and its input are released once the item has the mix, but the tap's creation
        // reference goes to the caller, who must release it. Until then the tap isn't finalized,
        // even if the item is already deleted.
        media::AudioProcessingTap* tap = nullptr;
        EXPECT_EQ(media::AudioProcessingTap::Create(RecordingTap(log), media::kTapCreationPostEffects, &tap), 0);
        media::AudioMixInputParameters* input = media::AudioMixInputParameters::CreateForTrackID(2);
        input->SetAudioTapProcessor(tap);
        media::AudioMix* mix = media::AudioMix::Create({input});
        item.SetAudioMix(mix);
        mix->Release();
        input->Release();
        return tap;
    }
}

// Both end actions run through the same two passes over a 2 s item: no end at 1.5 s, one by 2.5 s,
// and a second after a seek back to zero and exactly 2.0 s more, so reaching the duration counts
// as the end.
TEST_F(MediaPlayback, ThePlayerEndsOncePerPassWithItsActionAtTheEnd)
{
    media::MediaScript script;
    script.durationSeconds = 2.0;
    for (media::ActionAtItemEnd action : {media::kActionAtItemEndPause, media::kActionAtItemEndNone})
    {
        media::PlayerItem* item = ReadyItem("file:///ends.mp4", script);
        int ends = 0;
        item->ObserveDidPlayToEnd([](void* c) { ++*static_cast<int*>(c); }, &ends);
        media::Player* player = media::Player::Create(item);
        player->SetActionAtItemEnd(action);
        player->Play();
        HostAdvanceVirtualClock(1.5);
        media::SettleMedia();
        EXPECT_EQ(ends, 0);
        HostAdvanceVirtualClock(1.0);
        media::SettleMedia();
        // The clock hasn't moved since the last settle, so this one would catch an end being
        // reported twice for the same pass.
        media::SettleMedia();
        EXPECT_EQ(ends, 1);
        // The clock has run 2.5 s, but the item's time stops at the duration. This holds for both
        // actions, although with None the rate stays at 1.
        EXPECT_EQ(media::GetSeconds(item->GetCurrentTime()), 2.0);
        EXPECT_EQ(player->GetRate(), action == media::kActionAtItemEndPause ? 0.0f : 1.0f);
        item->SeekToTime(media::kTimeZero);
        // Needed after the pause action, which left the rate at 0; with None the player is already
        // running.
        player->Play();
        HostAdvanceVirtualClock(2.0);
        media::SettleMedia();
        EXPECT_EQ(ends, 2) << "another pass, another end";
        // The player is deleted before the item it plays, the order the tests here keep
        // throughout.
        delete player;
        delete item;
    }
}

TEST_F(MediaPlayback, SeekCompletionsComeOnTheHighQueueUnfinishedWhenALaterSeekCameFirst)
{
    media::PlayerItem* item = ReadyItem("file:///seeks.mp4", media::MediaScript());
    media::Player* player = media::Player::Create(item);
    struct Heard
    {
        std::mutex lock;
        std::vector<std::pair<int, bool>> completions;
        bool onMain = false;
    } heard;
    // The contexts are passed as raw pointers and live on the test's stack, so the test has to
    // wait for both completions before it returns.
    struct Seek
    {
        Heard* heard;
        int id;
    } first{&heard, 1}, second{&heard, 2};
    auto completion = [](void* c, bool finished) {
        Seek& seek = *static_cast<Seek*>(c);
        std::lock_guard<std::mutex> guard(seek.heard->lock);
        seek.heard->completions.emplace_back(seek.id, finished);
        seek.heard->onMain |= media::IsMainThread();
    };
    // Empties the queues of earlier work, so the holding step below is the next thing the high
    // queue runs.
    media::WaitForMediaThreads();
    // The high queue is held by a step ahead of both completions, so the second seek comes
    // while the first is still on its way, whatever the machine's load.
    std::atomic<bool> release{false};
    media::DispatchAsync(
        media::kQueueHigh,
        [](void* flag) {
            while (!static_cast<std::atomic<bool>*>(flag)->load())
                std::this_thread::yield();
        },
        &release);
    player->SeekToTime(media::MakeTime(3, 1), media::kTimeZero, media::kTimeZero, completion, &first);
    player->SeekToTime(media::MakeTime(4, 1), media::kTimeZero, media::kTimeZero, completion, &second);
    // Must come before the wait: the holding step spins until it sees this, and waiting for the
    // threads first would never end.
    release = true;
    media::WaitForMediaThreads();
    // The overtaken seek is still completed, in its turn, with finished false. It isn't dropped,
    // and it also counts towards GetSeekCount, while the position is the second seek's 4 s.
    EXPECT_EQ(heard.completions, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
    EXPECT_FALSE(heard.onMain);
    EXPECT_EQ(media::GetSeconds(player->GetCurrentTime()), 4.0);
    EXPECT_EQ(player->GetSeekCount(), 2);
    EXPECT_EQ(media::CompareTimes(player->GetLastSeekToleranceAfter(), media::kTimeZero), 0);
    delete player;
    delete item;
}

// Ten frames of 0.1 s each. An item time picks the frame it falls in: 0.15 s * 10 = 1.5 gives
// frame 1, and 0.19 s gives 1.9, frame 1 again. Times past the end give the last frame.
TEST_F(MediaPlayback, TheVideoOutputGivesEachFrameOfTheItemTimeOnce)
{
    media::MediaScript script;
    script.naturalWidth = 8;
    script.naturalHeight = 4;
    script.durationSeconds = 1.0;
    script.frameRate = 10.0f;
    script.frameColors = {0xFF000080, 0x00FF00FF};
    script.bottomColor = 0x0000FFFF;
    media::PlayerItem* item = ReadyItem("file:///frames.mp4", script);
    const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, 0, 0, true, false, true};
    media::PlayerItemVideoOutput* output = media::PlayerItemVideoOutput::Create(attributes);
    EXPECT_FALSE(output->HasNewPixelBufferForItemTime(media::kTimeZero)) << "on no item";
    EXPECT_EQ(output->CopyPixelBufferForItemTime(media::kTimeZero, nullptr), nullptr);
    item->AddOutput(output);
    // Asking doesn't use the frame up. Only the copy below marks frame 1 as given, which is why
    // 0.19 s has nothing new afterwards.
    EXPECT_TRUE(output->HasNewPixelBufferForItemTime(media::MakeTimeWithSeconds(0.15, 600)));
    media::Time shown;
    host::PixelBuffer* frame = output->CopyPixelBufferForItemTime(media::MakeTimeWithSeconds(0.15, 600), &shown);
    // An ASSERT, because the lines below dereference the frame.
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(media::GetSeconds(shown), 0.1) << "frame 1 starts at 0.1 s";
    EXPECT_EQ(host::GetPixelBufferAttributes(frame)->width, 8);
    EXPECT_TRUE(host::GetPixelBufferAttributes(frame)->ioSurfaceProperties);
    EXPECT_EQ(PixelAt(frame, 0, 0), 0x00FF00FFu) << "frame 1's colour on top";
    EXPECT_EQ(PixelAt(frame, 7, 3), 0x0000FFFFu) << "the bottom colour below";
    // The copy handed its caller a reference, so each copied frame has to be released here.
    host::ReleasePixelBuffer(frame);
    EXPECT_FALSE(output->HasNewPixelBufferForItemTime(media::MakeTimeWithSeconds(0.19, 600))) << "still frame 1";
    EXPECT_TRUE(output->HasNewPixelBufferForItemTime(media::MakeTimeWithSeconds(5.0, 600))) << "the last frame, 9";
    // The frame at 5 s was only asked about and never copied, so the false that follows comes from
    // the removal and not from the frame being used up.
    item->RemoveOutput(output);
    EXPECT_FALSE(output->HasNewPixelBufferForItemTime(media::MakeTimeWithSeconds(5.0, 600)));
    delete output;

    // With splitAlpha the 4 pixel width is shared by two halves. 0x40608020 becomes 0x406080 with
    // full alpha in columns 0 and 1, and its alpha 0x20 becomes the grey 0x202020 in columns 2 and
    // 3. The pixels checked lie on either side of that border.
    media::MediaScript split;
    split.naturalWidth = 4;
    split.naturalHeight = 2;
    split.splitAlpha = true;
    split.frameColors = {0x40608020};
    media::PlayerItem* splitItem = ReadyItem("file:///split.mp4", split);
    media::PlayerItemVideoOutput* splitOutput = media::PlayerItemVideoOutput::Create(attributes);
    splitItem->AddOutput(splitOutput);
    frame = splitOutput->CopyPixelBufferForItemTime(media::kTimeZero, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(PixelAt(frame, 1, 1), 0x406080FFu) << "the colour, opaque, on the left";
    EXPECT_EQ(PixelAt(frame, 2, 0), 0x202020FFu) << "the alpha as grey on the right";
    host::ReleasePixelBuffer(frame);
    // Deleted before its output on purpose. The output belongs to the test and not to the item,
    // and it must still answer once the item is gone.
    delete splitItem;  // the output forgets its item
    EXPECT_FALSE(splitOutput->HasNewPixelBufferForItemTime(media::kTimeZero));
    delete splitOutput;
    delete item;
}

// Follows one track's frame counts: 0.05 s at 48000 Hz is 2400 frames, rendered as 1024 + 1024 +
// 352. Two forced blocks of 100 then move the track to 2600 without the platform playing them.
TEST_F(MediaPlayback, ATapIsPreparedOnceAndProcessesEachBlockOnTheAudioThread)
{
    media::MediaScript script;
    media::AudioTrackFormat stereo;
    stereo.channels = 2;
    stereo.sampleRate = 48000;
    script.audioTrackFormats = {stereo};
    media::PlayerItem* item = ReadyItem("file:///audio.mp4", script);
    TapLog log;
    media::AudioProcessingTap* tap = AttachTap(*item, log);
    media::Player* player = media::Player::Create(item);
    player->Play();
    HostAdvanceVirtualClock(0.05);  // 2400 frames
    media::SettleMedia();
    EXPECT_EQ(log.prepared, (std::vector<int64_t>{4096, 2}));
    EXPECT_EQ(log.blocks, (std::vector<int64_t>{1024, 1024, 352}));
    EXPECT_FALSE(log.onMain);
    // Guards the indexing below, which would otherwise pass without a check on an empty log.
    ASSERT_EQ(log.firstChannel.size(), 2400u);
    // Steps of 331 reach every block: 0 to 993 lie in the first, 1324 to 1986 in the second and
    // 2317 in the third. The floats are compared exactly, since untouched audio has to be
    // identical.
    for (size_t f = 0; f < log.firstChannel.size(); f += 331)
        EXPECT_EQ(log.firstChannel[f], media::SyntheticAudioSample(0, 0, (int64_t)f));
    EXPECT_EQ(media::GetPlatformAudioFrames(*item, 0), 2400) << "passed on untouched: the platform plays it";

    log.silence = true;
    // The block still goes through the tap and moves the rendered position on by 100. Only the
    // platform's count stands still.
    media::RenderAudioBlock(*item, 100);
    EXPECT_EQ(media::GetPlatformAudioFrames(*item, 0), 2400) << "taken by the tap";
    media::SetAudioTapPullFails(true);
    media::RenderAudioBlock(*item, 100);
    EXPECT_EQ(log.blocks.back(), -1);
    media::SetAudioTapPullFails(false);

    // Without the tap in the mix, the platform plays the track itself, from where the two
    // forced blocks left it up to the player's time.
    item->SetAudioMix(nullptr);
    HostAdvanceVirtualClock(0.01);
    media::SettleMedia();
    // The clock is at 0.06 s, so 0.06 * 48000 = 2880 frames are rendered. The platform plays only
    // the 280 after frame 2600, which makes 2680 in all.
    EXPECT_EQ(media::GetRenderedAudioFrames(*item, 0), 2880);
    EXPECT_EQ(media::GetPlatformAudioFrames(*item, 0), 2400 + (2880 - 2600));
    delete player;
    delete item;
    EXPECT_EQ(log.finalized, 0) << "the loader's reference";
    // The last reference: finalize runs inside this call and writes to the log, which is still
    // alive on the stack.
    tap->Release();
    EXPECT_EQ(log.finalized, 1);
}

TEST_F(MediaPlayback, ADisabledTrackIsNotRenderedAndAMixVolumeIsKeptPerTrack)
{
    media::MediaScript script;
    script.audioTrackIds = {2, 5};
    media::PlayerItem* item = ReadyItem("file:///two.mp4", script);
    // Three tracks for two audio ids, so the count isn't of the audio tracks alone.
    ASSERT_EQ(item->GetTrackCount(), 3u);
    // This 2 is a position among the three tracks, not a track id. It turns off the second audio
    // track, id 5, while id 2 keeps playing, as the frame counts at the end show. The volume calls
    // below do take ids.
    item->SetTrackEnabled(2, false);
    item->SetAudioMixVolume(2, 0.25f);
    item->SetAudioMixVolume(5, 0.5f);
    // A second value for the same id replaces the first and leaves track 5 alone.
    item->SetAudioMixVolume(2, 0.75f);
    EXPECT_EQ(item->GetMixVolume(2), 0.75f);
    EXPECT_EQ(item->GetMixVolume(5), 0.5f);
    // An id that was never given a volume answers -1, which can't be mistaken for a real volume
    // such as 0.
    EXPECT_EQ(item->GetMixVolume(9), -1.0f);
    media::Player* player = media::Player::Create(item);
    player->Play();
    HostAdvanceVirtualClock(0.1);
    media::SettleMedia();
    EXPECT_EQ(media::GetPlatformAudioFrames(*item, 0), 4800);
    EXPECT_EQ(media::GetPlatformAudioFrames(*item, 1), 0) << "disabled";
    delete player;
    delete item;
}

TEST_F(MediaPlayback, CreationsFailWhereTheScriptOrTheSwitchesSaySo)
{
    media::MediaScript script;
    script.itemCreationFails = true;
    media::ScriptMedia("file:///noitem.mp4", script);
    media::Asset* asset = media::Asset::CreateURLAsset("file:///noitem.mp4");
    // Created by hand because ReadyItem calls GetStatus on the item and so can't be used where
    // none is made.
    EXPECT_EQ(media::PlayerItem::Create(asset), nullptr);
    asset->Release();
    // Starts from a fresh script, or itemCreationFails would still be set and there would be no
    // item to try a player on.
    script = media::MediaScript();
    script.playerCreationFails = true;
    media::PlayerItem* item = ReadyItem("file:///noplayer.mp4", script);
    EXPECT_EQ(media::Player::Create(item), nullptr);
    // A failed player creation leaves the item with the caller, who still deletes it.
    delete item;

    const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, 0, 0, true, false, true};
    media::SetVideoOutputCreationFails(true);
    EXPECT_EQ(media::PlayerItemVideoOutput::Create(attributes), nullptr);
    // Each switch is turned off right after its check, so it can't affect the creations that
    // follow.
    media::SetVideoOutputCreationFails(false);
    media::SetAudioTapCreationFails(true);
    TapLog log;
    // Any non-null address will do here: it is never dereferenced, and it shows that a failed
    // Create writes null over the caller's pointer and doesn't merely leave it alone.
    media::AudioProcessingTap* tap = reinterpret_cast<media::AudioProcessingTap*>(&log);
    EXPECT_NE(media::AudioProcessingTap::Create(RecordingTap(log), media::kTapCreationPostEffects, &tap), 0);
    EXPECT_EQ(tap, nullptr);
    media::SetAudioTapCreationFails(false);
}

TEST_F(MediaPlayback, CameraSessionsAreNoneUntilCapturesAreAvailable)
{
    media::SetCameraDevices({{"Front", true}});
    media::CameraCapture* record = media::CreateCameraCapture();
    EXPECT_EQ(media::CreateCameraSession(0, 640, 480, 30, record), nullptr) << "an empty stub by default";
    // Odd starting values, so that a call on no session can be seen to leave both outputs
    // untouched.
    int32_t width = 7, height = 9;
    media::GetCameraFrameSize(nullptr, &width, &height);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(media::GetCameraVideoRotationAngle(nullptr), 0);
    EXPECT_FALSE(media::IsCameraVideoVerticallyMirrored(nullptr));

    media::SetCameraCapturesAvailable(true);
    // Only one device is listed, so index 1 is out of range even though captures are now
    // available.
    EXPECT_EQ(media::CreateCameraSession(1, 640, 480, 30, record), nullptr) << "no such device";
    void* session = media::CreateCameraSession(0, 640, 480, 30, record);
    ASSERT_NE(session, nullptr);
    media::StartCameraSession(session);
    // The frame is 2 by 1 although 640 by 480 was asked for. GetCameraFrameSize reports the
    // delivered size, while the session record keeps the requested one.
    media::DeliverCameraFrame(session, 2, 1, 0x11223344);
    EXPECT_TRUE(record->newFrame);
    // Delivery only flags the frame on the capture record, and the pixels are fetched separately
    // by CopyCameraFrame.
    EXPECT_FALSE(record->bufferCurrent);
    media::GetCameraFrameSize(session, &width, &height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    // 2 * 1 pixels of 4 bytes. The colour 0x11223344 is R, G, B, A and comes out as 33 22 11 44
    // for each pixel. The copy takes no size, so the caller's array must be large enough.
    uint8_t pixels[8] = {};
    media::CopyCameraFrame(session, pixels);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0x44}))
        << "BGRA bytes";
    media::CameraSessionRecord asked;
    ASSERT_TRUE(media::GetCameraSessionRecord(session, asked));
    EXPECT_EQ(asked.width, 640);
    EXPECT_EQ(asked.starts, 1);
    EXPECT_EQ(asked.copies, 1);
    media::StopAndReleaseCameraSession(session);
    EXPECT_FALSE(media::GetCameraSessionRecord(session, asked));
    // The capture record is the test's own. The session was given a pointer to it, so it's
    // destroyed only after the session has stopped.
    media::DestroyCameraCapture(record);
}

// How the two threads interleave isn't fixed, so only the total is checked: seeks made by the
// observer meet clock steps, time reads and deliveries on the main thread.
TEST_F(MediaPlayback, StallAndEndNotificationsMayComeFromAnotherThreadWhileTheMainThreadPlays)
{
    media::PlayerItem* item = ReadyItem("file:///threads.mp4", media::MediaScript());
    media::Player* player = media::Player::Create(item);
    struct Context
    {
        media::PlayerItem* item;
        media::Player* player;
        std::atomic<int> stalls{0};
    } context{item, player};
    // The observer seeks to the time the item already has and passes no completion, so it touches
    // the player's shared state without moving playback to a chosen place.
    item->ObservePlaybackStalled(
        [](void* c) {
            Context& ctx = *static_cast<Context*>(c);
            ctx.player->SeekToTime(ctx.item->GetCurrentTime(), media::kTimeZero, media::kTimeZero, nullptr, nullptr);
            ++ctx.stalls;
        },
        &context);
    player->Play();
    std::thread other([item] {
        for (int i = 0; i < 50; ++i)
            media::PostPlaybackStalled(*item);
    });
    for (int i = 0; i < 50; ++i)
    {
        HostAdvanceVirtualClock(0.01);
        (void)player->GetCurrentTime();
        media::DeliverMedia();
    }
    other.join();
    // Read right after the join, with no delivery in between, so every post must have run its
    // observer without waiting for a later step of the main thread.
    EXPECT_EQ(context.stalls.load(), 50);
    media::SettleMedia();
    delete player;
    delete item;
}

}  // namespace media_playback_tests
