// Full-screen movies on a started controller: the engine paused from the start and resumed
// at the finish, the movie started at the next run-loop turn, the movie player's
// notifications, the cancel-on-touch view, the player view controller's presentation and
// its replaced status-bar and orientation answers.
#include <gtest/gtest.h>

#include "Classes/MoviePlayback.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/UI/MorvaViewControllerBaseiOS.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Media/Media.h"

namespace movie_playback_tests
{

namespace
{
    // Each test starts with the controller running and the engine not paused, so a later true from
    // PlayerRecordingIsPaused comes from the playback under test.
    class MoviePlaybackTest : public shell_test::ControllerTest
    {
    protected:
        void SetUp() override
        {
            ControllerTest::SetUp();
            media::ResetMedia();
            // Whatever Start prints is captured and dropped to keep the test log readable. The
            // capture must be closed before a test opens its own, as gtest allows one stdout
            // capturer at a time.
            testing::internal::CaptureStdout();
            Start();
            testing::internal::GetCapturedStdout();
            // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so
            // the media and the controller are reset even then.
            ASSERT_FALSE(PlayerRecordingIsPaused());
        }
        void TearDown() override
        {
            // This turn runs while the media and the controller still exist; after the resets
            // below, queued work would find them gone.
            host::RunLoop::Main().RunTurn();  // players let go at the finish
            media::ResetMedia();
            ControllerTest::TearDown();
        }
        host::View* Root() { return controller->rootView(); }
        // A playback only queues its start when constructed. Until a test runs this turn,
        // moviePlayer() and videoViewController() stay null.
        void NextTurn() { host::RunLoop::Main().RunTurn(); }
        // Keys, the hop to the main queue, the item's status.
        void LoadVideo()
        {
            // Each step leaves work for the one after it, so the order counts: the turn in the
            // middle carries the loaded keys over to the main queue, and only then does the second
            // pass have an item status to deliver.
            media::RunPendingMediaWork();
            NextTurn();
            media::RunPendingMediaWork();
        }
        // Compares pointers among direct children only; a view nested deeper is not found. The
        // cancel-view test therefore checks root to cancel view and cancel view to movie view
        // separately.
        static bool Contains(host::View* parent, host::View* child)
        {
            for (host::View* v : parent->GetSubviews())
                if (v == child)
                    return true;
            return false;
        }
    };
}

// [SECTION] Movie player playback
TEST_F(MoviePlaybackTest, TheMoviePlayerStartsAtTheNextTurnWithTheEnginePaused)
{
    // After the URL come the background colour, the control style (2), the scaling mode (1) and
    // whether touches cancel; the player's getters below read the first three back.
    MPVideoPlayback playback("file:///intro.mp4", 0x000000FF, 2, 1, false);
    // The constructor itself pauses the engine and sets Current, one turn before there is a
    // player.
    EXPECT_TRUE(PlayerRecordingIsPaused());
    EXPECT_EQ(&playback, MPVideoPlayback::Current());
    EXPECT_EQ(nullptr, playback.moviePlayer()) << "not before the next turn";
    EXPECT_EQ(1u, host::NotificationCenter::Default().GetObserverCount(kMorvaViewDidLayoutSubviews));
    EXPECT_EQ(0u, host::NotificationCenter::Default().GetObserverCount(kMorvaViewWillLayoutSubviews))
        << "only what the playback handles";
    NextTurn();
    media::MoviePlayer* movie = playback.moviePlayer();
    ASSERT_NE(nullptr, movie);
    EXPECT_TRUE(movie->IsPrepared());
    EXPECT_EQ(2, movie->GetControlStyle());
    EXPECT_EQ(1, movie->GetScalingMode());
    EXPECT_EQ(0x000000FFu, movie->GetBackgroundColor());
    EXPECT_TRUE(Contains(Root(), movie->GetView()));

    // The root view's bounds change: the player view follows at the next layout notice.
    Root()->SetBounds(host::MakeRect(0, 0, 300, 200));
    // The notice is posted by hand in place of a layout pass. The new width of 300 reaches the
    // player's view through the playback's observer for this notice.
    host::NotificationCenter::Default().Post(kMorvaViewDidLayoutSubviews, nullptr, nullptr);
    EXPECT_EQ(300.0, movie->GetView()->GetFrame().size.width);

    media::PostAudioRouteChange();
    EXPECT_EQ(1, movie->GetPlayCount()) << "a route change plays again";

    // The player's own notification drives the whole finish: the playback drops the player,
    // resumes the engine, clears Current and removes its layout and route-change observers.
    movie->Post(media::kMoviePlaybackDidFinish);
    EXPECT_EQ(nullptr, playback.moviePlayer());
    EXPECT_FALSE(PlayerRecordingIsPaused());
    EXPECT_EQ(nullptr, MPVideoPlayback::Current());
    EXPECT_EQ(0u, host::NotificationCenter::Default().GetObserverCount(kMorvaViewDidLayoutSubviews));
    EXPECT_EQ(0u, media::GetAudioRouteChangeObserverCount());
    // finish() has to bear repetition, because the playback's destructor still runs at the end of
    // the scope after a movie that has already finished.
    playback.finish();  // again: nothing left to release
    EXPECT_FALSE(PlayerRecordingIsPaused());
}

TEST_F(MoviePlaybackTest, AMovieWithoutSourceOrMediaFinishesAtOnce)
{
    struct Case
    {
        media::MovieNotification kind;
        int32_t sourceType, mediaTypes;
        bool finishes;
    };
    // Zero means nothing usable was found and ends the movie. The value not under test is kept at
    // 1, so only the posted kind can cause the finish. The last row uses 3 to show that any
    // non-zero media type goes on, not just 1.
    const Case cases[] = {
        {media::kMovieSourceTypeAvailable, 0, 1, true},
        {media::kMovieSourceTypeAvailable, 1, 1, false},
        {media::kMovieMediaTypesAvailable, 1, 0, true},
        {media::kMovieMediaTypesAvailable, 1, 3, false},
    };
    for (const Case& c : cases)
    {
        media::MediaScript script;
        script.movieSourceType = c.sourceType;
        script.movieMediaTypes = c.mediaTypes;
        // Scripted before the playback exists and again for each row under the same URL, so the
        // player made at the next turn reports this row's values.
        media::ScriptMedia("file:///m.mp4", script);
        MPVideoPlayback playback("file:///m.mp4", 0, 0, 1, false);
        NextTurn();
        ASSERT_NE(nullptr, playback.moviePlayer());
        playback.moviePlayer()->Post(c.kind);
        EXPECT_EQ(c.finishes, playback.moviePlayer() == nullptr);
        // Engine and player must agree: a finished movie has resumed the engine, while one still
        // playing keeps it paused.
        EXPECT_EQ(!c.finishes, PlayerRecordingIsPaused());
    }
    // Rows two and four are still playing when their playback leaves scope, and row four is the
    // last, so this holds only if destruction resumes the engine too.
    EXPECT_FALSE(PlayerRecordingIsPaused()) << "each playback resumed the engine at its end";
}

TEST_F(MoviePlaybackTest, TheScreensExactAspectSwitchesAspectFitToFill)
{
    const host::Rect bounds = Root()->GetBounds();
    struct Case
    {
        float width, height;
        int32_t scaling, expected;
    };
    // With root bounds W by H, a 2W by 2H movie has the same aspect, so mode 1 (fit) becomes 2
    // (fill). Mode 0 stays 0 at that same aspect, as only fit is switched. The W by W movie keeps
    // mode 1, which relies on the root view not being square.
    const Case cases[] = {
        {(float)bounds.size.width * 2, (float)bounds.size.height * 2, 1, 2},
        {(float)bounds.size.width * 2, (float)bounds.size.height * 2, 0, 0},
        {(float)bounds.size.width, (float)bounds.size.width, 1, 1},
    };
    for (const Case& c : cases)
    {
        media::MediaScript script;
        script.naturalWidth = c.width;
        script.naturalHeight = c.height;
        media::ScriptMedia("file:///m.mp4", script);
        MPVideoPlayback playback("file:///m.mp4", 0, 0, c.scaling, false);
        NextTurn();
        // The switch waits for this notification, since the movie's aspect is not known when the
        // player is made.
        playback.moviePlayer()->Post(media::kMovieNaturalSizeAvailable);
        EXPECT_EQ(c.expected, playback.moviePlayer()->GetScalingMode());
    }
}

TEST_F(MoviePlaybackTest, ATouchEndingOnTheCancelViewEndsTheMovie)
{
    MPVideoPlayback playback("file:///m.mp4", 0, 0, 1, true);
    NextTurn();
    CancelOnTouchView* cancel = playback.cancelOnTouchView();
    ASSERT_NE(nullptr, cancel);
    EXPECT_TRUE(Contains(Root(), cancel));
    EXPECT_TRUE(Contains(cancel, playback.moviePlayer()->GetView()));
    // An empty touch set is enough: what counts is which touch method is called, not the touches
    // in it.
    const host::TouchSet none{nullptr, 0};
    const host::Event event{};
    cancel->TouchesBegan(none, event);
    cancel->TouchesMoved(none, event);
    EXPECT_NE(nullptr, playback.moviePlayer());
    // The playback lets go of the cancel view during this call, so the local pointer must not be
    // used afterwards.
    cancel->TouchesEnded(none, event);
    EXPECT_EQ(nullptr, playback.moviePlayer());
    EXPECT_EQ(nullptr, playback.cancelOnTouchView());
    EXPECT_FALSE(PlayerRecordingIsPaused());
}

TEST_F(MoviePlaybackTest, APlaybackGoneBeforeItsTurnStartsNothing)
{
    // Taken as baselines, because the started controller may already own subviews and media
    // objects.
    const size_t subviews = Root()->GetSubviews().size();
    const int live = media::GetLiveMediaObjectCount();
    {
        // The scope closes with the start still queued on the run loop. The turn below then runs
        // without a playback, and the queued start must notice that instead of using the destroyed
        // object.
        MPVideoPlayback playback("file:///m.mp4", 0, 0, 1, false);
    }
    EXPECT_FALSE(PlayerRecordingIsPaused());
    NextTurn();
    EXPECT_EQ(subviews, Root()->GetSubviews().size());
    EXPECT_EQ(live, media::GetLiveMediaObjectCount()) << "no movie player was made";
}

// [SECTION] Player view controller playback
TEST_F(MoviePlaybackTest, ThePlayerViewControllerIsPresentedOnceTheVideoIsReady)
{
    ASSERT_TRUE(AVKitVideoPlayback::IsSupported());
    const host::Rect bounds = Root()->GetBounds();
    media::MediaScript script;
    script.naturalWidth = (float)bounds.size.width;
    script.naturalHeight = (float)bounds.size.height;
    media::ScriptMedia("file:///clip.mp4", script);
    // Here the arguments after the background colour are the playback controls (hidden), the video
    // gravity and cancel-on-touch (on).
    AVKitVideoPlayback playback("file:///clip.mp4", 0x112233FF, false, "AVLayerVideoGravityResizeAspect", true);
    EXPECT_TRUE(PlayerRecordingIsPaused());
    NextTurn();
    host::ViewController* movie = playback.videoViewController();
    ASSERT_NE(nullptr, movie);
    media::PlayerViewControllerState* state = media::GetPlayerViewControllerState(movie);
    ASSERT_NE(nullptr, state);
    EXPECT_FALSE(state->showsPlaybackControls);
    EXPECT_EQ(0x112233FFu, state->backgroundColor);
    EXPECT_FALSE(state->allowsPictureInPicture);
    // As the transitioning delegate, the playback hears of a dismissal it did not start itself;
    // the test calls that delegate method by hand further down.
    EXPECT_EQ(&playback, state->transitioningDelegate);
    ASSERT_NE(nullptr, playback.cancelOnTouchView());
    EXPECT_TRUE(Contains(movie->GetView(), playback.cancelOnTouchView()));
    EXPECT_EQ(nullptr, controller->rootViewController()->GetPresentedViewController()) << "not before the video is ready";

    LoadVideo();
    EXPECT_EQ(playback.videoPlayer()->player(), state->player);
    // Aspect became AspectFill because the scripted video has exactly the root view's size, the
    // same rule as mode 1 to 2 in the movie player.
    EXPECT_EQ("AVLayerVideoGravityResizeAspectFill", state->videoGravity) << "the screen's exact aspect";
    EXPECT_TRUE(playback.videoPlayer()->isPlaying());
    EXPECT_EQ(movie, controller->topMostController());
    // Replaced answers of the class: controls hidden, so the status bar is too.
    EXPECT_TRUE(movie->PrefersStatusBarHidden());
    EXPECT_EQ(controller->rootViewController()->SupportedInterfaceOrientations(), movie->SupportedInterfaceOrientations());

    // The argument is the gesture's state: 1 leaves the movie on, and 3, the ended state, finishes
    // it.
    playback.handleTap(1);
    EXPECT_NE(nullptr, playback.videoViewController()) << "a tap that has not ended";
    // The delegate must compare the dismissed controller with its own; here it gets the root
    // controller and keeps playing. Its null answer asks for no custom animation.
    EXPECT_EQ(nullptr, playback.animationControllerForDismissedController(controller->rootViewController()));
    EXPECT_NE(nullptr, playback.videoViewController()) << "another controller dismissed";
    playback.handleTap(3);
    EXPECT_EQ(nullptr, playback.videoViewController());
    EXPECT_EQ(nullptr, controller->rootViewController()->GetPresentedViewController()) << "dismissed";
    EXPECT_EQ(nullptr, AVKitVideoPlayback::Current());
    EXPECT_FALSE(PlayerRecordingIsPaused());
    playback.finish();
}

TEST_F(MoviePlaybackTest, TheVideosEndOrErrorFinishesThePlayerViewControllerMovie)
{
    media::MediaScript failing;
    failing.itemFails = true;
    // Only the bad URL is scripted to fail; the clip loads normally, so the loop covers both ways
    // to the finish.
    media::ScriptMedia("file:///bad.mp4", failing);
    for (const char* url : {"file:///clip.mp4", "file:///bad.mp4"})
    {
        SCOPED_TRACE(url);
        AVKitVideoPlayback playback(url, 0, true, "AVLayerVideoGravityResizeAspect", false);
        NextTurn();
        testing::internal::CaptureStdout();
        LoadVideo();
        testing::internal::GetCapturedStdout();
        // For the bad URL the error has already finished the playback inside LoadVideo, and the
        // player is null. Only the good clip still has to be played to its end.
        if (playback.videoPlayer() != nullptr)
            media::PlayItemToEnd(*playback.videoPlayer()->player()->GetCurrentItem());
        EXPECT_EQ(nullptr, playback.videoPlayer());
        EXPECT_EQ(nullptr, playback.videoViewController());
        EXPECT_FALSE(PlayerRecordingIsPaused());
        // Runs what the finish left queued before the next URL's playback is built.
        NextTurn();
    }
}

TEST_F(MoviePlaybackTest, WithoutThePlayerViewControllerClassNothingPlaysAndTheEngineGoesOn)
{
    // Has to come before the playback is built. Without the class no controller is made at the
    // turn, and the engine must not be left paused for a movie that cannot end.
    media::SetPlayerViewControllerClassPresent(false);
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    AVKitVideoPlayback playback("file:///clip.mp4", 0, true, "AVLayerVideoGravityResizeAspect", false);
    NextTurn();
    EXPECT_EQ(nullptr, playback.videoViewController());
    EXPECT_FALSE(PlayerRecordingIsPaused());
}

}  // namespace movie_playback_tests
