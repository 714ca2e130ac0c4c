// Achievement descriptions with their images, achievement loads, the cache that decides
// whether progress is reported, resets and the achievements view, from the managed
// platform's requests to its delegates.
#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"

namespace game_center_achievements_tests
{

using ::testing::ElementsAre;
using serializetest::LogCapture;

namespace
{
    struct ProgressCase
    {
        const char* name;
        double cached;  // < 0: not cached
        double report;
        bool sent;
        const char* answer;
    };

    class GameCenterProgressTest : public GameCenterTest, public ::testing::WithParamInterface<ProgressCase>
    {
    };

    gc::AchievementDescriptionPtr Description(const char* id, bool imageFails)
    {
        gc::AchievementDescriptionPtr d = std::make_shared<gc::AchievementDescription>();
        d->identifier = id;
        d->title = core::string("T-") + id;
        d->achievedDescription = "done";
        d->unachievedDescription = "todo";
        d->hidden = true;
        d->maximumPoints = 10;
        d->image = gc::MakeImage(64, 64, id);
        if (imageFails)
            d->imageError = gc::MakeError("broken");
        return d;
    }
}

TEST_P(GameCenterProgressTest, ReportsOnlyWhatWouldRaiseTheAchievement)
{
    const ProgressCase& c = GetParam();
    SignedInPlayer();
    if (c.cached >= 0)
        gc::SetPlayerAchievements({gc::MakeAchievement("a", c.cached)});
    Platform()->ReportProgress(Str("a"), c.report, BoolAnswer("progress"));
    char sent[64];
    snprintf(sent, sizeof(sent), "ReportAchievement a %g banner=0", c.report);
    EXPECT_EQ(gc::CallLogContains(sent), c.sent);
    EXPECT_TRUE(Answers().empty());
    Frame();
    EXPECT_THAT(Answers(), ElementsAre(c.answer));
}

INSTANTIATE_TEST_SUITE_P(Cache, GameCenterProgressTest,
                         ::testing::Values(ProgressCase{"AtTheSameProgress", 50, 50, false, "progress false"},
                                           ProgressCase{"Higher", 50, 60, true, "progress true"},
                                           ProgressCase{"Lower", 50, 40, false, "progress false"},
                                           ProgressCase{"Completed", 100, 100, false, "progress false"},
                                           ProgressCase{"NotCached", -1, 30, true, "progress true"}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST_F(GameCenterTest, ReportingTwiceUsesTheCacheAndTheBanner)
{
    SignedInPlayer();
    gc::SetPlayerAchievements({gc::MakeAchievement("a", 50)});
    Platform()->ReportProgress(Str("a"), 50, BoolAnswer("first"));
    EXPECT_TRUE(gc::CallLogContains("LoadAchievements"));
    GameCenterPlatform::ShowDefaultAchievementBanner(true);
    Platform()->ReportProgress(Str("a"), 60, BoolAnswer("second"));
    EXPECT_EQ(gc::GetCallLog().back(), "ReportAchievement a 60 banner=1");
    int loads = 0;
    for (const core::string& entry : gc::GetCallLog())
        loads += entry == "LoadAchievements" ? 1 : 0;
    EXPECT_EQ(loads, 1);
    Frame();
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("first false", "second true"));
}

TEST_F(GameCenterTest, FirstReportAnswersFalseWhenTheLoadBeforeItFails)
{
    SignedInPlayer();
    gc::SetLoadAchievementsError(gc::MakeError("offline"));
    Platform()->ReportProgress(Str("a"), 10, BoolAnswer("progress"));
    EXPECT_FALSE(gc::CallLogContains("ReportAchievement a 10 banner=0"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("progress false"));
}

TEST_F(GameCenterTest, OlderKitReportsTheAchievementItself)
{
    gc::SetNewerApi(false);
    SignedInPlayer();
    gc::SetReportError(gc::MakeError("denied"));
    Platform()->ReportProgress(Str("x"), 10, BoolAnswer("progress"));
    EXPECT_TRUE(gc::CallLogContains("ReportAchievement x 10 banner=0"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("progress false"));
}

// The records are stored as the load answers; the images, one of which fails, follow one by
// one, and the delegate is queued after the third.
TEST_F(GameCenterTest, DescriptionsWithOneFailingImageAnswerOnceAfterTheThird)
{
    SignedInPlayer();
    gc::SetAchievementDescriptions({Description("d0", false), Description("d1", true), Description("d2", false)});
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    Platform()->LoadAchievementDescriptions(DescriptionsAnswer("descriptions"));
    EXPECT_EQ(gc::RunDeferredCompletions(), 1);
    ASSERT_TRUE(gc::RunOneDeferredCompletion());
    ASSERT_TRUE(gc::RunOneDeferredCompletion());
    EXPECT_EQ(GameCenterResultQueueGetCount(), 0u);
    ASSERT_TRUE(gc::RunOneDeferredCompletion());
    EXPECT_EQ(GameCenterResultQueueGetCount(), 1u);
    EXPECT_TRUE(Answers().empty());
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("descriptions [d0:T-d0:done:todo:true:10:64x64:d0,d1:T-d1:done:todo:true:10:-,"
                                       "d2:T-d2:done:todo:true:10:64x64:d2]"));
}

TEST_F(GameCenterTest, FailedDescriptionLoadEmptiesTheCacheThenAnswersInTheNextFrame)
{
    SignedInPlayer();
    GameCenterPlatform::ClearAchievementDescriptions(1);
    GameCenterPlatform::SetAchievementDescription(DescriptionData("old"), 0);
    gc::SetLoadDescriptionsError(gc::MakeError("offline"));
    LogCapture log;
    Platform()->LoadAchievementDescriptions(DescriptionsAnswer("descriptions"));
    EXPECT_EQ(GameCenterResultQueueGetCount(), 2u);
    Frame();
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(log.Count(Utf8(ApiTexts::GameCenterNoAchievementDescriptions())), 0);
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("descriptions []"));
    EXPECT_EQ(log.Count(Utf8(ApiTexts::GameCenterNoAchievementDescriptions())), 1);
}

TEST_F(GameCenterTest, NoDescriptionsAnswerWithTheNotice)
{
    SignedInPlayer();
    LogCapture log;
    Platform()->LoadAchievementDescriptions(DescriptionsAnswer("descriptions"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("descriptions []"));
    EXPECT_EQ(log.Count(Utf8(ApiTexts::GameCenterNoAchievementDescriptions())), 1);
}

TEST_F(GameCenterTest, AchievementLoadFillsRecordsAndAFailedOneKeepsTheCache)
{
    SignedInPlayer();
    gc::AchievementPtr done = gc::MakeAchievement("a", 100);
    done->hidden = true;
    done->lastReportedDate = 1700000000.9;
    gc::SetPlayerAchievements({done, gc::MakeAchievement("b", 25.5)});
    Platform()->LoadAchievements(AchievementsAnswer("achievements"));
    EXPECT_THAT(Answers(), ElementsAre("achievements [a:100:true:true:1700000000,b:25.5:false:false:0]"));

    gc::SetLoadAchievementsError(gc::MakeError("offline"));
    ClearAnswers();
    Platform()->LoadAchievements(AchievementsAnswer("achievements"));
    EXPECT_THAT(Answers(), ElementsAre("achievements []"));
    // The earlier cache still answers: "a" is complete, so nothing is sent.
    Platform()->ReportProgress(Str("a"), 100, BoolAnswer("progress"));
    Frame();
    EXPECT_EQ(Answers().back(), "progress false");
    EXPECT_FALSE(gc::CallLogContains("ReportAchievement a 100 banner=0"));
}

TEST_F(GameCenterTest, ResetAnswersWithTheResultWithoutASignIn)
{
    gc::SetResetError(gc::MakeError("nope"));
    GameCenterPlatform::ResetAllAchievements(BoolAnswer("reset"));
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("reset false"));
}

TEST_F(GameCenterTest, AchievementsViewTakesTheFocusUntilFinished)
{
    SignedInPlayer();
    Platform()->ShowAchievementsUI();
    gc::GameCenterViewController* view = dynamic_cast<gc::GameCenterViewController*>(m_Root.GetPresentedViewController());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewState(), 1);
    EXPECT_THAT(Focus(), ElementsAre(0));
    view->Finish();
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
    EXPECT_THAT(Focus(), ElementsAre(0, 1));
    // A new view after the first finished.
    Platform()->ShowAchievementsUI();
    EXPECT_NE(m_Root.GetPresentedViewController(), nullptr);
}

TEST_F(GameCenterTest, MissingViewClassShowsNothingAndKeepsTheFocus)
{
    SignedInPlayer();
    gc::SetClassInstalled("GKGameCenterViewController", false);
    Platform()->ShowAchievementsUI();
    Platform()->ShowLeaderboardUI();
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
    EXPECT_TRUE(Focus().empty());
}

}  // namespace game_center_achievements_tests
