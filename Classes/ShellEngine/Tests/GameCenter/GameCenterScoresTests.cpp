// Score reports, the platform-level score load, leaderboards bound to managed GcLeaderboard
// objects through their holders, and the leaderboard view.
#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"

using ::testing::ElementsAre;

namespace
{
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

    ScriptingObjectPtr NewLeaderboard()
    {
        return ScriptingObjectNew(ScriptingClassFromImage(GetCoreManagedClassLookup()->gameCenterPlatform != nullptr
                                                              ? ScriptingClassGetImage(GetCoreManagedClassLookup()->gameCenterPlatform)
                                                              : nullptr,
                                                          "MorvaEngine.SocialPlatforms.GameCenter", "GcLeaderboard"));
    }
}

TEST_F(GameCenterTest, ScoreReportQueuesTheResult)
{
    GameCenterReportScore(42, "board", NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("NewScore board"));
    EXPECT_TRUE(gc::CallLogContains("ReportScore board 42"));
    gc::SetNewerApi(false);
    gc::SetReportError(gc::MakeError("denied"));
    GameCenterReportScore(43, "board", NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("NewScoreCategory board"));
    Frame();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("ScoreCallbackWrapper cb=0 1", "ScoreCallbackWrapper cb=1 0"));
}

TEST_F(GameCenterTest, PlatformLevelLoadAsksForTheFirstRankOfAllTime)
{
    gc::ScorePtr top = Score("board", (int64_t(1) << 32) + 5, 1, "p1");
    top->hasFormattedValue = false;
    gc::SetLeaderboardScores("board", {top, Score("board", 3, 2, "p2")});
    GameCenterLoadScores("board", NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=board time=2 players=0 range=1,1"));
    EXPECT_THAT(Calls(), ElementsAre("ScoreLoaderCallbackWrapper cb=0 [board:5:1:1000:(null):p1:1]"));
}

TEST_F(GameCenterTest, FailedPlatformLevelLoadAnswersAnEmptyArrayAtOnce)
{
    gc::SetLoadScoresError(gc::MakeError("offline"));
    GameCenterLoadScores("board", NewCallbackObject());
    EXPECT_THAT(Calls(), ElementsAre("ScoreLoaderCallbackWrapper cb=0 []"));
    EXPECT_EQ(GameCenterResultQueueGetCount(), 0u);
}

TEST_F(GameCenterTest, LeaderboardLoadFillsTheManagedLeaderboardThenAnswers)
{
    gc::SetLeaderboardScores("b", {Score("b", -1, 1, "p1"), Score("b", 9, 2, "p2"), Score("b", 1, 3, "p3")});
    gc::SetLeaderboardFacts(40, "Best", Score("b", 9, 2, "p2"));
    ScriptingObjectPtr board = NewLeaderboard();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(GcLeaderboardIsLoading(board));
    GcLeaderboardLoadScores(board, "b", 1, 2, nullptr, 0, 1, 0, NewCallbackObject());
    EXPECT_NE(GetCachedNativePointer(board), nullptr);
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=b time=0 players=1 range=1,2"));
    EXPECT_THAT(Calls(), ElementsAre("GcLeaderboard.SetScores [b:-1:-1:1000:v:p1:1,b:9:0:1000:v:p2:2]",
                                     "GcLeaderboard.SetLocalScore b:9:0:1000:v:p2:2", "GcLeaderboard.SetMaxRange 40",
                                     "GcLeaderboard.SetTitle Best"));
    Frame();
    EXPECT_EQ(Calls().back(), "LeaderboardCallbackWrapper cb=0 1");
    GcLeaderboardDispose(board);
    EXPECT_EQ(GetCachedNativePointer(board), nullptr);
    EXPECT_FALSE(GcLeaderboardIsLoading(board));
    GcLeaderboardDispose(board);
}

TEST_F(GameCenterTest, FailedLeaderboardLoadCallsNoSetter)
{
    gc::SetLoadScoresError(gc::MakeError("offline"));
    ScriptingObjectPtr board = NewLeaderboard();
    GcLeaderboardLoadScores(board, "b", 1, 10, nullptr, 0, 0, 2, NewCallbackObject());
    EXPECT_TRUE(Calls().empty());
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("LeaderboardCallbackWrapper cb=0 0"));
    GcLeaderboardDispose(board);
}

TEST_F(GameCenterTest, LeaderboardOfPlayersFallsBackToAllPlayersWhenTheyCannotLoad)
{
    ScriptingObjectPtr board = NewLeaderboard();
    gc::AddKnownPlayer(gc::MakePlayer("p1", "P"));
    const core::string ids[] = {"p1"};
    GcLeaderboardLoadScores(board, "b", 1, 10, ids, 1, 0, 2, NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboardPlayers 1"));
    gc::SetLoadPlayersError(gc::MakeError("offline"));
    GcLeaderboardLoadScores(board, "b", 1, 10, ids, 1, 0, 2, NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboard"));
    gc::SetNewerApi(false);
    GcLeaderboardLoadScores(board, "b", 1, 10, ids, 1, 0, 2, NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboardPlayerIDs 1"));
    GcLeaderboardDispose(board);
}

TEST_F(GameCenterTest, LoadingIsTrueWhileTheAnswerIsOutstanding)
{
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    ScriptingObjectPtr board = NewLeaderboard();
    GcLeaderboardLoadScores(board, "b", 1, 10, nullptr, 0, 0, 2, NewCallbackObject());
    EXPECT_TRUE(GcLeaderboardIsLoading(board));
    gc::RunDeferredCompletions();
    EXPECT_FALSE(GcLeaderboardIsLoading(board));
    GcLeaderboardDispose(board);
}

// A second load replaces (and frees) the first holder; the first load's late answer and an
// answer after Dispose reach no setter, and each callback is still answered.
TEST_F(GameCenterTest, ReplacedOrDisposedHolderCallsNoSetterOnLateAnswers)
{
    gc::SetLeaderboardScores("b", {Score("b", 1, 1, "p1")});
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    ScriptingObjectPtr board = NewLeaderboard();
    GcLeaderboardLoadScores(board, "b", 1, 10, nullptr, 0, 0, 2, NewCallbackObject());
    void* first = GetCachedNativePointer(board);
    GcLeaderboardLoadScores(board, "b", 1, 10, nullptr, 0, 0, 2, NewCallbackObject());
    EXPECT_NE(GetCachedNativePointer(board), first);
    EXPECT_EQ(gc::RunDeferredCompletions(), 2);
    int setScores = 0;
    for (const std::string& call : Calls())
        setScores += call.rfind("GcLeaderboard.SetScores", 0) == 0 ? 1 : 0;
    EXPECT_EQ(setScores, 1);

    tgc::ClearGameCenterCalls();
    GcLeaderboardLoadScores(board, "b", 1, 10, nullptr, 0, 0, 2, NewCallbackObject());
    GcLeaderboardDispose(board);
    EXPECT_FALSE(GcLeaderboardIsLoading(board));
    QuoraxGCCollect();
    gc::RunDeferredCompletions();
    EXPECT_TRUE(Calls().empty());
    while (GameCenterResultQueueGetCount() > 0)
        Frame();
    EXPECT_EQ(Calls().back(), "LeaderboardCallbackWrapper cb=2 1");
}

TEST_F(GameCenterTest, SpecificLeaderboardViewSetsTheIdentifierThenTheTimeScope)
{
    GameCenterShowSpecificLeaderboardUI("b", 1);
    std::vector<core::string> log = gc::GetCallLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "SetViewState 0");
    EXPECT_EQ(log[log.size() - 2], "SetLeaderboardIdentifier b");
    EXPECT_EQ(log[log.size() - 1], "SetTimeScope 1");
    gc::GameCenterViewController* view = dynamic_cast<gc::GameCenterViewController*>(m_Root.GetPresentedViewController());
    ASSERT_NE(view, nullptr);
    EXPECT_THAT(Focus(), ElementsAre(0));
    view->Finish();
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
    EXPECT_THAT(Focus(), ElementsAre(0, 1));
}

TEST_F(GameCenterTest, PlainLeaderboardViewSetsNeitherIdentifierNorTimeScope)
{
    GameCenterShowLeaderboardUI();
    EXPECT_EQ(gc::GetCallLog().back(), "SetViewState 0");
    EXPECT_FALSE(gc::CallLogContains("SetTimeScope 2"));
    gc::SetNewerApi(false);
    dynamic_cast<gc::GameCenterViewController*>(m_Root.GetPresentedViewController())->Finish();
    GameCenterShowSpecificLeaderboardUI("c", 0);
    EXPECT_TRUE(gc::CallLogContains("SetLeaderboardCategory c"));
}
