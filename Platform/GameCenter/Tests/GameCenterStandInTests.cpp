// The game-service stand-in: class presence, deferred completions, the leaderboard range and
// loading flag, and the sign-in handler the system calls again.
#include <gtest/gtest.h>

#include <thread>

#include "Platform/GameCenter/GameCenter.h"

namespace game_center_stand_in_tests
{

namespace gc = gamecenter;

namespace
{
    // Scripts, modes and the call log are shared by the whole process, so the fixture resets them
    // on both sides of each test: before, to be independent of earlier ones, and after, so that a
    // deferred mode or a removed class does not leak into other suites.
    class GameCenterStandInTest : public ::testing::Test
    {
    protected:
        void SetUp() override { gc::ResetStandIn(); }
        void TearDown() override { gc::ResetStandIn(); }
    };
}

TEST_F(GameCenterStandInTest, ClassesAreFoundByNameUntilRemoved)
{
    EXPECT_TRUE(gc::LoadFramework(gc::kFrameworkPath));
    EXPECT_FALSE(gc::LoadFramework("/elsewhere"));
    EXPECT_TRUE(gc::LookUpClass("GKLocalPlayer"));
    EXPECT_FALSE(gc::LookUpClass("GKNoSuchClass"));
    // Taking away one class leaves the rest: GKScore is still found until the whole framework
    // goes, and then the view controller factory answers null too.
    gc::SetClassInstalled("GKLocalPlayer", false);
    EXPECT_FALSE(gc::LookUpClass("GKLocalPlayer"));
    EXPECT_EQ(gc::GetLocalPlayer(), nullptr);
    EXPECT_TRUE(gc::LookUpClass("GKScore"));
    gc::SetFrameworkInstalled(false);
    EXPECT_FALSE(gc::LoadFramework(gc::kFrameworkPath));
    EXPECT_FALSE(gc::LookUpClass("GKScore"));
    EXPECT_EQ(gc::NewGameCenterViewController(), nullptr);
}

TEST_F(GameCenterStandInTest, DeferredCompletionsRunOnTheThreadThatRunsThem)
{
    // Must come before the photo request: with at-once delivery the handler would run inside
    // LoadPhotoForSize, and the check that nothing is answered yet would fail.
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    gc::PlayerPtr player = gc::MakePlayer("p1", "Ann");
    player->photo = gc::MakeImage(10.6, 20.2, "png");
    std::thread::id answeredOn;
    gc::ImagePtr answered;
    player->LoadPhotoForSize(0, [&](gc::ImagePtr image, gc::ErrorPtr) {
        answeredOn = std::this_thread::get_id();
        answered = image;
    });
    EXPECT_EQ(answered, nullptr);
    ASSERT_EQ(gc::GetDeferredCompletionCount(), 1u);
    std::thread::id worker;
    // The join orders the handler's writes to the captured locals before the checks that read
    // them.
    std::thread([&] {
        worker = std::this_thread::get_id();
        EXPECT_EQ(gc::RunDeferredCompletions(), 1);
    }).join();
    EXPECT_EQ(answeredOn, worker);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->png, "png");
    EXPECT_TRUE(gc::CallLogContains("LoadPhoto p1 size=0"));
}

TEST_F(GameCenterStandInTest, LeaderboardAnswersTheRanksOfItsRangeAndLoadsUntilAnswered)
{
    std::vector<gc::ScorePtr> scores;
    for (int rank = 1; rank <= 3; ++rank)
    {
        gc::ScorePtr score = gc::MakeScore("board");
        score->rank = rank;
        scores.push_back(score);
    }
    gc::SetLeaderboardScores("board", scores);
    gc::SetLeaderboardFacts(40, "Best", nullptr);
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    gc::LeaderboardPtr board = gc::MakeLeaderboard();
    board->identifier = "board";
    // Ranks 2 to 6 are asked for and the script holds 1 to 3, so two scores match, the first with
    // rank 2.
    board->rangeLocation = 2;
    board->rangeLength = 5;
    size_t count = 0;
    board->LoadScores([&](const std::vector<gc::ScorePtr>* list, gc::ErrorPtr error) {
        // A failed ASSERT leaves only this lambda, not the test; count then stays 0 and the check
        // after the run fails as well.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(error, nullptr);
        count = list->size();
        EXPECT_EQ((*list)[0]->rank, 2);
    });
    EXPECT_TRUE(board->IsLoading());
    gc::RunDeferredCompletions();
    EXPECT_FALSE(board->IsLoading());
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(board->maxRange, 40u);
    EXPECT_EQ(board->title, "Best");
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=board time=2 players=0 range=2,5"));
}

TEST_F(GameCenterStandInTest, InstalledSignInHandlerIsCalledWithTheViewThenAgainWithTheResult)
{
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    host::ViewController signIn;
    // Set before the handler is installed, because installing calls it at once with this view;
    // FinishSignIn makes the second call, with null. The player does not own the view, so the
    // local has to outlive both calls.
    player->signInView = &signIn;
    std::vector<host::ViewController*> views;
    player->SetAuthenticateHandler([&](host::ViewController* view, gc::ErrorPtr) { views.push_back(view); });
    player->FinishSignIn(true, nullptr);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0], &signIn);
    EXPECT_EQ(views[1], nullptr);
    EXPECT_TRUE(player->isAuthenticated);
}

TEST_F(GameCenterStandInTest, OlderKitScoresUseTheCategory)
{
    gc::SetNewerApi(false);
    EXPECT_FALSE(gc::RespondsToReportScores());
    // The score itself is dropped; the log entry shows which initializer was used.
    gc::MakeScore("b");
    EXPECT_TRUE(gc::CallLogContains("NewScoreCategory b"));
}

}  // namespace game_center_stand_in_tests
