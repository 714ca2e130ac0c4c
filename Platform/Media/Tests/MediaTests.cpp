// The media stand-in: times, asset key loads and item status waiting for the pending work,
// the player on the virtual host clock, the frame reader's frames and end, route changes
// and the movie player's notifications.
#include <gtest/gtest.h>

#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostViews.h"
#include "Platform/Media/Media.h"

namespace media_tests
{

namespace
{
    // Tests here run on reset media and a virtual clock, so playback time moves when a test
    // advances it and not with the wall clock. The number of live objects taken at the start is
    // the baseline for the leak check at the end, so a test has to release its own assets,
    // samples, movies and retained images before it returns.
    class Media : public ::testing::Test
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
            // The reset comes before the comparison, so whatever the media layer itself gives up
            // on a reset is not counted against the test.
            media::ResetMedia();
            HostUseVirtualClock(false);
            EXPECT_EQ(m_Live, media::GetLiveMediaObjectCount()) << "every media object was released";
        }
        int m_Live = 0;
    };
}

TEST(MediaTime, SecondsRoundToTheTimescaleAndCompareAcrossScales)
{
    // At timescale 1 the value counts whole seconds, which shows the rounding: 2.7 becomes 3 and
    // 2.4 becomes 2, the nearest value and not the one below.
    EXPECT_EQ(3, media::MakeTimeWithSeconds(2.7, 1).value);
    EXPECT_EQ(2, media::MakeTimeWithSeconds(2.4, 1).value);
    // Times are compared by the moment they stand for, not by their raw values: 600/600 equals
    // 1/1, 599/600 lies before it, and 2/1 is 1200/600, just past 1199/600. The answer is the
    // sign, -1, 0 or 1.
    EXPECT_EQ(0, media::CompareTimes(media::MakeTime(1, 1), media::MakeTime(600, 600)));
    EXPECT_EQ(-1, media::CompareTimes(media::MakeTime(599, 600), media::MakeTime(1, 1)));
    EXPECT_EQ(1, media::CompareTimes(media::MakeTime(2, 1), media::MakeTime(1199, 600)));
    // The flags of this time are 0, so its value of 5 at scale 1 is ignored and it reads as 0
    // seconds.
    EXPECT_EQ(0.0, media::GetSeconds(media::Time{5, 1, 0, 0})) << "invalid";
}

TEST_F(Media, KeysAndItemStatusWaitForThePendingWork)
{
    media::MediaScript script;
    // One key is scripted to fail while "playable" is left alone, so a single load request has to
    // end with two different key states.
    script.tracksStatus = media::kKeyFailed;
    script.keyError = "No tracks";
    media::ScriptMedia("file:///a.mp4", script);
    media::Asset* asset = media::Asset::CreateURLAsset("file:///a.mp4");
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->IsFileURL());
    int completions = 0;
    asset->LoadValuesAsynchronously({"tracks", "playable"}, [](void* c) { ++*static_cast<int*>(c); }, &completions);
    // The request alone settles nothing. The key stays unknown and the callback stays silent until
    // the pending work runs, so code that reads a key straight after asking for it must cope with
    // the unknown state.
    EXPECT_EQ(media::kKeyUnknown, asset->GetStatusOfValue("tracks", nullptr));
    media::RunPendingMediaWork();
    // Two keys were asked for in one request, and the completion runs once for the request, not
    // once per key.
    EXPECT_EQ(1, completions);
    media::Error error;
    EXPECT_EQ(media::kKeyFailed, asset->GetStatusOfValue("tracks", &error));
    EXPECT_EQ("No tracks", error.localizedDescription);
    EXPECT_EQ(media::kKeyLoaded, asset->GetStatusOfValue("playable", nullptr));

    {
        // The block ends the item's life before the test gives up its own reference to the asset
        // below.
        media::PlayerItem item(asset);
        std::vector<int> statuses;
        item.ObserveStatus([](void* c, media::PlayerItem& i) { static_cast<std::vector<int>*>(c)->push_back(i.GetStatus()); }, &statuses);
        EXPECT_EQ((std::vector<int>{media::kItemUnknown}), statuses) << "the initial value at once";
        // Until the item is ready its duration has no flags set, which makes it an invalid time.
        // After the pending work it reads 10 seconds, a length that this script did not set.
        EXPECT_EQ(0, item.GetDuration().flags);
        media::RunPendingMediaWork();
        EXPECT_EQ((std::vector<int>{media::kItemUnknown, media::kItemReadyToPlay}), statuses);
        EXPECT_EQ(10.0, media::GetSeconds(item.GetDuration()));
    }
    asset->Release();

    media::MediaScript none;
    // Existence is looked at when the asset is created, so the script for the address has to be in
    // place before that call, which then answers null.
    none.exists = false;
    media::ScriptMedia("file:///missing.mp4", none);
    EXPECT_EQ(nullptr, media::Asset::CreateURLAsset("file:///missing.mp4"));
}

// Both items have a status change waiting when the first is deleted. Running the pending work must
// pass over the dead item and still reach the second one.
TEST_F(Media, AnItemDestroyedBeforeItsStatusChangeIsSkipped)
{
    media::Asset* asset = media::Asset::CreateURLAsset("file:///a.mp4");
    media::PlayerItem* first = new media::PlayerItem(asset);
    media::PlayerItem second(asset);
    struct Context
    {
        media::PlayerItem* victim;
        int calls = 0;
    } context{first};
    second.ObserveStatus([](void* c, media::PlayerItem& i) {
        Context& ctx = *static_cast<Context*>(c);
        // The observer is also called at once with the initial unknown status, so counting just
        // the ready status makes the expected total 1 and not 2.
        if (i.GetStatus() == media::kItemReadyToPlay)
            ++ctx.calls;
    }, &context);
    delete first;
    media::RunPendingMediaWork();
    EXPECT_EQ(1, context.calls);
    asset->Release();
}

TEST_F(Media, ThePlayerRunsOnTheHostClockUpToTheDuration)
{
    media::Asset* asset = media::Asset::CreateURLAsset("file:///a.mp4");
    media::PlayerItem item(asset);
    media::RunPendingMediaWork();
    media::Player player(&item);
    EXPECT_EQ(0.0, media::GetSeconds(player.GetCurrentTime()));
    player.Play();
    // Position follows the host clock while playing: 1.5 seconds of clock give 1.5 seconds of
    // media. The 5 seconds that pass after the pause add nothing.
    HostAdvanceVirtualClock(1.5);
    EXPECT_DOUBLE_EQ(1.5, media::GetSeconds(player.GetCurrentTime()));
    player.Pause();
    HostAdvanceVirtualClock(5);
    EXPECT_DOUBLE_EQ(1.5, media::GetSeconds(player.GetCurrentTime()));
    // Seeking to 9 and playing for 5 seconds would reach 14, but the item is 10 seconds long and
    // the position stops there.
    player.SeekToTime(media::MakeTime(9, 1));
    player.Play();
    HostAdvanceVirtualClock(5);
    EXPECT_DOUBLE_EQ(10.0, media::GetSeconds(player.GetCurrentTime())) << "held at the end";
    asset->Release();
}

TEST_F(Media, TheReaderDecodesFramesOfTheRangeThenCompletes)
{
    media::MediaScript script;
    script.naturalWidth = 4;
    script.naturalHeight = 2;
    // With 0.35 seconds the expected frames are at 0.0, 0.1, 0.2 and 0.3; the next would fall at
    // 0.4, past the end of the range. The small 4 by 2 picture keeps each frame cheap to decode.
    script.durationSeconds = 0.35;
    media::ScriptMedia("file:///b.mp4", script);
    media::Asset* asset = media::Asset::CreateURLAsset("file:///b.mp4");
    {
        media::Error error;
        media::AssetReader reader(asset, &error);
        EXPECT_TRUE(error.localizedDescription.empty());
        reader.SetTimeRange(media::kTimeZero, media::MakeTimeWithSeconds(0.35, 600));
        media::TrackOutput output(asset, host::kPixelFormatBGRA);
        EXPECT_EQ(nullptr, output.CopyNextSampleBuffer()) << "not added";
        ASSERT_TRUE(reader.CanAddOutput(output));
        reader.AddOutput(&output);
        EXPECT_FALSE(reader.CanAddOutput(output)) << "one output";
        ASSERT_TRUE(reader.StartReading());
        std::vector<double> times;
        // Each sample copied out belongs to the caller and is released in the loop. Null ends the
        // loop, and the reader then reports completed.
        while (media::SampleBuffer* sample = output.CopyNextSampleBuffer())
        {
            times.push_back(media::GetSeconds(sample->GetPresentationTimeStamp()));
            media::ImageBuffer* image = sample->GetImageBuffer();
            EXPECT_EQ(4, image->GetWidth());
            const uint8_t* pixels = host::GetPixelBufferBaseAddress(image->GetPixelBuffer());
            // The first byte of a decoded picture carries the low byte of its frame index, which
            // proves that each sample has its own pixels. Byte 3 is the alpha of a BGRA pixel and
            // is opaque.
            EXPECT_EQ((uint8_t)sample->GetFrameIndex(), pixels[0]);
            EXPECT_EQ(0xFF, pixels[3]);
            sample->Release();
        }
        EXPECT_EQ((std::vector<double>{0.0, 0.1, 0.2, 0.3}), times);
        EXPECT_EQ(media::kReaderCompleted, reader.GetStatus());
    }
    {
        media::AssetReader reader(asset, nullptr);
        media::TrackOutput output(asset, 0x32767579);  // not BGRA
        EXPECT_FALSE(reader.CanAddOutput(output));
        // Cancelling is final even for a reader that was never started: a later start is refused.
        reader.CancelReading();
        EXPECT_EQ(media::kReaderCancelled, reader.GetStatus());
        EXPECT_FALSE(reader.StartReading());
    }
    asset->Release();
}

TEST_F(Media, AnImageOutlivesItsSampleWhileRetained)
{
    media::Asset* asset = media::Asset::CreateURLAsset("file:///a.mp4");
    media::AssetReader reader(asset, nullptr);
    media::TrackOutput output(asset, host::kPixelFormatBGRA);
    reader.AddOutput(&output);
    reader.StartReading();
    media::SampleBuffer* sample = output.CopyNextSampleBuffer();
    ASSERT_NE(sample, nullptr);
    media::ImageBuffer* image = sample->GetImageBuffer();
    // The extra reference keeps the image alive after its sample is gone. Without it the width
    // could not be read below. The 640 is the width of a clip without a script.
    image->Retain();
    sample->Release();
    EXPECT_EQ(640, image->GetWidth());
    image->Release();
    asset->Release();
}

TEST_F(Media, RouteChangesAndMovieNotificationsReachTheirObservers)
{
    int routes = 0;
    media::AddAudioRouteChangeObserver(&routes, [](void* o) { ++*static_cast<int*>(o); });
    media::PostAudioRouteChange();
    // An observer is known by the pointer it was added with, so the same pointer removes it. The
    // second post then reaches nobody and the count stays at 1.
    media::RemoveAudioRouteChangeObserver(&routes);
    media::PostAudioRouteChange();
    EXPECT_EQ(1, routes);

    media::MoviePlayer* movie = media::MoviePlayer::Create("file:///m.mp4");
    ASSERT_NE(movie, nullptr);
    std::vector<int> heard;
    movie->AddObserver(&heard, [](void* o, media::MovieNotification k) { static_cast<std::vector<int>*>(o)->push_back(k); });
    movie->Post(media::kMovieSourceTypeAvailable);
    movie->RemoveObserver(&heard);
    movie->Post(media::kMoviePlaybackDidFinish);
    EXPECT_EQ((std::vector<int>{media::kMovieSourceTypeAvailable}), heard);
    delete movie;

    media::SetPlayerViewControllerClassPresent(false);
    EXPECT_EQ(nullptr, media::CreatePlayerViewController());
    // With the class marked absent the creation answers null. The mark is set back before the next
    // creation, which has to succeed.
    media::SetPlayerViewControllerClassPresent(true);
    host::ViewController* controller = media::CreatePlayerViewController();
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(nullptr, media::GetPlayerViewControllerState(controller));
    delete controller;
}

}  // namespace media_tests
