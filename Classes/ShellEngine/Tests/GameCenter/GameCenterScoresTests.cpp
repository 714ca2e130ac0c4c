// Score reports, the platform-level score load, leaderboard loads that fill the managed
// leaderboard record through its GcLeaderboard and its holder, and the leaderboard view.
#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"

namespace game_center_scores_tests
{

using ::testing::ElementsAre;

namespace
{
    // The date and the formatted value are the same for every score made here, so each one reads
    // 1000 and v in ScoreText, where an integer division drops the fraction of 1000.75. The
    // arguments run board, value, rank, player, while the text runs board, value, player, seconds,
    // formatted value, rank.
    gc::ScorePtr Score(const char* board, int64_t value, int32_t rank, const char* player)
    {
        gc::ScorePtr score = std::make_shared<gc::Score>();
        score->leaderboardIdentifier = board;
        score->value = value;
        score->rank = rank;
        score->playerID = player;
        score->formattedValue = "v";
        score->date = 1000.75;
        return score;
    }

    // Board "b", the first two friends' scores of today.
    Ref<SocialLeaderboard> FriendsToday()
    {
        Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
        board->set_id(Str("b"));
        board->set_range(SocialRange(1, 2));
        board->set_userScope(SocialUserScope::FriendsOnly);
        board->set_timeScope(SocialTimeScope::Today);
        return board;
    }

    std::string ScoresText(const Ref<SocialLeaderboard>& board) { return ListText(board->get_scores(), &ScoreText); }
}

TEST_F(GameCenterTest, ScoreReportsAnswerWithTheirResults)
{
    SignedInPlayer();
    Platform()->ReportScore(42, Str("board"), BoolAnswer("first"));
    EXPECT_TRUE(gc::CallLogContains("NewScore board"));
    EXPECT_TRUE(gc::CallLogContains("ReportScore board 42"));
    // The switch and the error are set between the two reports, so the first takes the newer path
    // and succeeds, while the second logs NewScoreCategory and answers false.
    gc::SetNewerApi(false);
    gc::SetReportError(gc::MakeError("denied"));
    Platform()->ReportScore(43, Str("board"), BoolAnswer("second"));
    EXPECT_TRUE(gc::CallLogContains("NewScoreCategory board"));
    // Neither result has reached its delegate yet. Both wait for the player loop's step, and one
    // Frame is run for each of the two.
    EXPECT_TRUE(Answers().empty());
    Frame();
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("first true", "second false"));
}

TEST_F(GameCenterTest, PlatformLevelLoadAsksForTheFirstRankOfAllTime)
{
    SignedInPlayer();
    // 2^32 + 5 is 4294967301, which would come out as 5 if a step on the way cut the value to 32
    // bits.
    gc::ScorePtr top = Score("board", (int64_t(1) << 32) + 5, 1, "p1");
    // Without a formatted value the record's string is null, and the expected text shows the null
    // marker of Utf8 in its place.
    top->hasFormattedValue = false;
    gc::SetLeaderboardScores("board", {top, Score("board", 3, 2, "p2")});
    // The range asked for is 1,1, so the score of rank 2 set above stays out of the answer. The
    // delegate has run by the time the call returns, with no Frame in between.
    Platform()->LoadScores(Str("board"), ScoresAnswer("scores"));
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=board time=2 players=0 range=1,1"));
    EXPECT_THAT(Answers(), ElementsAre("scores [board:4294967301:p1:1000:<null>:1]"));
}

TEST_F(GameCenterTest, FailedPlatformLevelLoadAnswersAnEmptyArrayAtOnce)
{
    SignedInPlayer();
    gc::SetLoadScoresError(gc::MakeError("offline"));
    Platform()->LoadScores(Str("board"), ScoresAnswer("scores"));
    // A failure gives an empty array, not a null one, which ListText would write as (null). The
    // queue count then shows that no result is left waiting for a Frame.
    EXPECT_THAT(Answers(), ElementsAre("scores []"));
    EXPECT_EQ(GameCenterResultQueueGetCount(), 0u);
}

// A maximum range above the largest int32 reaches the record whole.
TEST_F(GameCenterTest, LeaderboardLoadFillsTheRecordThenAnswers)
{
    SignedInPlayer();
    // Three scores are on the board but the range is 1,2, so p3 must not appear. The value -1
    // checks that the sign survives.
    gc::SetLeaderboardScores("b", {Score("b", -1, 1, "p1"), Score("b", 9, 2, "p2"), Score("b", 1, 3, "p3")});
    // Read as a signed 32-bit number, 3000000000 would turn into -1294967296.
    gc::SetLeaderboardFacts(3000000000u, "Best", Score("b", 9, 2, "p2"));
    Ref<SocialLeaderboard> board = FriendsToday();
    Platform()->LoadScores(board, BoolAnswer("board"));
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=b time=0 players=1 range=1,2"));
    EXPECT_EQ(ScoresText(board), "[b:-1:p1:1000:v:1,b:9:p2:1000:v:2]");
    EXPECT_EQ(ScoreText(board->get_localUserScore()), "b:9:p2:1000:v:2");
    EXPECT_EQ(board->get_maxRange(), 3000000000u);
    EXPECT_EQ(Utf8(board->get_title()), "Best");
    // The record is already filled although the delegate has not run, so a delegate can read the
    // new scores from the board.
    EXPECT_TRUE(Answers().empty());
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("board true"));
    EXPECT_FALSE(Platform()->GetLoading(board));
}

TEST_F(GameCenterTest, FailedLeaderboardLoadCallsNoSetter)
{
    SignedInPlayer();
    gc::SetLoadScoresError(gc::MakeError("offline"));
    Ref<SocialLeaderboard> board = FriendsToday();
    // The text alone would not show a setter that stored an equal new object, so the score array
    // and the local score are also compared by identity below.
    const std::string before = Utf8(board->ToString());
    const ScoreArray scores = board->get_scores();
    const Ref<SocialScore> local = board->get_localUserScore();
    Platform()->LoadScores(board, BoolAnswer("board"));
    EXPECT_EQ(Utf8(board->ToString()), before);
    EXPECT_EQ(board->get_scores().Get(), scores.Get());
    EXPECT_EQ(board->get_localUserScore().Get(), local.Get());
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("board false"));
}

TEST_F(GameCenterTest, LeaderboardOfPlayersFallsBackToAllPlayersWhenTheyCannotLoad)
{
    Ref<GcLeaderboard> load = New<GcLeaderboard>(New<SocialLeaderboard>());
    gc::AddKnownPlayer(gc::MakePlayer("p1", "P"));
    load->Internal_LoadScores(Str("b"), 1, 10, Ids({"p1"}), 0, 2, nullptr);
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboardPlayers 1"));
    // This holds although "NewLeaderboardPlayers 1" is in the log, so CallLogContains does not
    // match on the mere beginning of an entry.
    EXPECT_FALSE(gc::CallLogContains("NewLeaderboard"));
    // With this error p1 can no longer be loaded as a player, and the board is made by the plain
    // NewLeaderboard instead.
    gc::SetLoadPlayersError(gc::MakeError("offline"));
    load->Internal_LoadScores(Str("b"), 1, 10, Ids({"p1"}), 0, 2, nullptr);
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboard"));
    // The older path is given the identifiers themselves, so the player error that is still set
    // does not stop it.
    gc::SetNewerApi(false);
    load->Internal_LoadScores(Str("b"), 1, 10, Ids({"p1"}), 0, 2, nullptr);
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboardPlayerIDs 1"));
    load->Dispose();
}

TEST_F(GameCenterTest, LoadingIsTrueWhileTheAnswerIsOutstanding)
{
    SignedInPlayer();
    // Deferred delivery has to be on before the load starts, or the completion would already have
    // run when GetLoading is read. Loading ends with the completion itself; no Frame is needed for
    // it.
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    Ref<SocialLeaderboard> board = FriendsToday();
    Platform()->LoadScores(board, nullptr);
    EXPECT_TRUE(Platform()->GetLoading(board));
    gc::RunDeferredCompletions();
    EXPECT_FALSE(Platform()->GetLoading(board));
}

// A second load replaces (and frees) the first holder; the first load's late answer and an
// answer after Dispose reach no setter, and each delegate is still answered.
TEST_F(GameCenterTest, ReplacedOrDisposedHolderCallsNoSetterOnLateAnswers)
{
    gc::SetLeaderboardScores("b", {Score("b", 1, 1, "p1")});
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    Ref<GcLeaderboard> load = New<GcLeaderboard>(board);
    // The array from before the loads is kept so that identity can show whether a late answer
    // replaced it, even with an equal one.
    const ScoreArray none = board->get_scores();
    load->Internal_LoadScores(Str("b"), 1, 10, nullptr, 0, 2, BoolAnswer("first"));
    void* first = load->GetNativeBoard();
    ASSERT_NE(first, nullptr);
    load->Internal_LoadScores(Str("b"), 1, 10, nullptr, 0, 2, BoolAnswer("second"));
    EXPECT_NE(load->GetNativeBoard(), first);
    ASSERT_TRUE(gc::RunOneDeferredCompletion());  // the first load's answer
    EXPECT_EQ(board->get_scores().Get(), none.Get());
    ASSERT_TRUE(gc::RunOneDeferredCompletion());
    EXPECT_EQ(ScoresText(board), "[b:1:p1:1000:v:1]");
    Frame();
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("first true", "second true"));

    const ScoreArray loaded = board->get_scores();
    gc::SetLeaderboardScores("b", {Score("b", 2, 1, "p9")});
    load->Internal_LoadScores(Str("b"), 1, 10, nullptr, 0, 2, BoolAnswer("third"));
    // Dispose comes while the third answer is outstanding. The native board is gone and Loading is
    // false at once, without waiting for the completion.
    load->Dispose();
    EXPECT_EQ(load->GetNativeBoard(), nullptr);
    EXPECT_FALSE(load->Loading());
    // A second Dispose must be tolerated. The collection that follows lets unreferenced managed
    // objects go before the late completion runs.
    load->Dispose();
    QuoraxGCCollect();
    EXPECT_EQ(gc::RunDeferredCompletions(), 1);
    EXPECT_EQ(board->get_scores().Get(), loaded.Get());
    Frame();
    EXPECT_EQ(Answers().back(), "third true");
}

TEST_F(GameCenterTest, SpecificLeaderboardViewSetsTheIdentifierThenTheTimeScopeWithoutASignIn)
{
    GameCenterPlatform::ShowLeaderboardUI(Str("b"), SocialTimeScope::Week);
    std::vector<core::string> log = gc::GetCallLog();
    // The size is asserted first because the indexes below count back from the end, and an
    // unsigned size under 3 would wrap around.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "SetViewState 0");
    EXPECT_EQ(log[log.size() - 2], "SetLeaderboardIdentifier b");
    EXPECT_EQ(log[log.size() - 1], "SetTimeScope 1");
    gc::GameCenterViewController* view = dynamic_cast<gc::GameCenterViewController*>(m_Root.GetPresentedViewController());
    ASSERT_NE(view, nullptr);
    // The focus handler gets 0 when the view is presented and 1 once it has finished.
    EXPECT_THAT(Focus(), ElementsAre(0));
    view->Finish();
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
    EXPECT_THAT(Focus(), ElementsAre(0, 1));
}

TEST_F(GameCenterTest, PlainLeaderboardViewSetsNeitherIdentifierNorTimeScope)
{
    SignedInPlayer();
    Platform()->ShowLeaderboardUI();
    // The view state is the last entry of the log, so no identifier or time scope was set after
    // it.
    EXPECT_EQ(gc::GetCallLog().back(), "SetViewState 0");
    EXPECT_FALSE(gc::CallLogContains("SetTimeScope 2"));
    gc::SetNewerApi(false);
    // The first view is finished before the next is shown, so the second call starts with nothing
    // presented.
    dynamic_cast<gc::GameCenterViewController*>(m_Root.GetPresentedViewController())->Finish();
    GameCenterPlatform::ShowLeaderboardUI(Str("c"), SocialTimeScope::Today);
    EXPECT_TRUE(gc::CallLogContains("SetLeaderboardCategory c"));
}

}  // namespace game_center_scores_tests
