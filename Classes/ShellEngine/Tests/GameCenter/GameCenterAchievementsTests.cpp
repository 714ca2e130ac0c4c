// Achievement descriptions with their images, achievement loads, the cache that decides
// whether progress is reported, resets and the achievements view.
#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"

using ::testing::ElementsAre;

namespace
{
    struct ProgressCase
    {
        const char* name;
        double cached;   // < 0: not cached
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
    if (c.cached >= 0)
        gc::SetPlayerAchievements({gc::MakeAchievement("a", c.cached)});
    GameCenterReportProgress("a", c.report, NewCallbackObject());
    char sent[64];
    snprintf(sent, sizeof(sent), "ReportAchievement a %g banner=0", c.report);
    EXPECT_EQ(gc::CallLogContains(sent), c.sent);
    Frame();
    EXPECT_THAT(Calls(), ElementsAre(c.answer));
}

INSTANTIATE_TEST_SUITE_P(Cache, GameCenterProgressTest,
                         ::testing::Values(ProgressCase{"AtTheSameProgress", 50, 50, false, "ProgressCallbackWrapper cb=0 0"},
                                           ProgressCase{"Higher", 50, 60, true, "ProgressCallbackWrapper cb=0 1"},
                                           ProgressCase{"Lower", 50, 40, false, "ProgressCallbackWrapper cb=0 0"},
                                           ProgressCase{"Completed", 100, 100, false, "ProgressCallbackWrapper cb=0 0"},
                                           ProgressCase{"NotCached", -1, 30, true, "ProgressCallbackWrapper cb=0 1"}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST_F(GameCenterTest, ReportingTwiceUsesTheCacheAndTheBanner)
{
    gc::SetPlayerAchievements({gc::MakeAchievement("a", 50)});
    GameCenterReportProgress("a", 50, NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("LoadAchievements"));
    GameCenterSetShowDefaultAchievementBanner(true);
    GameCenterReportProgress("a", 60, NewCallbackObject());
    EXPECT_EQ(gc::GetCallLog().back(), "ReportAchievement a 60 banner=1");
    int loads = 0;
    for (const core::string& entry : gc::GetCallLog())
        loads += entry == "LoadAchievements" ? 1 : 0;
    EXPECT_EQ(loads, 1);
    Frame();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("ProgressCallbackWrapper cb=0 0", "ProgressCallbackWrapper cb=1 1"));
}

TEST_F(GameCenterTest, FirstReportAnswersZeroWhenTheLoadBeforeItFails)
{
    gc::SetLoadAchievementsError(gc::MakeError("offline"));
    GameCenterReportProgress("a", 10, NewCallbackObject());
    EXPECT_FALSE(gc::CallLogContains("ReportAchievement a 10 banner=0"));
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("ProgressCallbackWrapper cb=0 0"));
}

TEST_F(GameCenterTest, OlderKitReportsTheAchievementItself)
{
    gc::SetNewerApi(false);
    gc::SetReportError(gc::MakeError("denied"));
    GameCenterReportProgress("x", 10, NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("ReportAchievement x 10 banner=0"));
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("ProgressCallbackWrapper cb=0 0"));
}

TEST_F(GameCenterTest, DescriptionsWithOneFailingImageTriggerOnceAfterTheThird)
{
    gc::SetAchievementDescriptions({Description("d0", false), Description("d1", true), Description("d2", false)});
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    GameCenterLoadAchievementDescriptions(NewCallbackObject());
    EXPECT_EQ(gc::RunDeferredCompletions(), 1);
    EXPECT_THAT(Calls(), ElementsAre("ClearAchievementDescriptions 3", "SetAchievementDescription 0 d0 T-d0 image=-1 done todo 1 10",
                                     "SetAchievementDescription 1 d1 T-d1 image=-1 done todo 1 10",
                                     "SetAchievementDescription 2 d2 T-d2 image=-1 done todo 1 10"));
    ASSERT_TRUE(gc::RunOneDeferredCompletion());
    ASSERT_TRUE(gc::RunOneDeferredCompletion());
    EXPECT_EQ(GameCenterResultQueueGetCount(), 0u);
    ASSERT_TRUE(gc::RunOneDeferredCompletion());
    EXPECT_EQ(GameCenterResultQueueGetCount(), 1u);
    Frame();
    std::vector<std::string> calls = Calls();
    calls.erase(calls.begin(), calls.begin() + 4);
    EXPECT_THAT(calls, ElementsAre("SetAchievementDescriptionImage 0 image=0", "SetAchievementDescriptionImage 2 image=1",
                                   "TriggerAchievementDescriptionCallback cb=0"));
}

TEST_F(GameCenterTest, FailedDescriptionLoadClearsAndTriggersInTwoFrames)
{
    gc::SetLoadDescriptionsError(gc::MakeError("offline"));
    GameCenterLoadAchievementDescriptions(NewCallbackObject());
    EXPECT_TRUE(Calls().empty());
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("ClearAchievementDescriptions 0"));
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("ClearAchievementDescriptions 0", "TriggerAchievementDescriptionCallback cb=0"));
}

TEST_F(GameCenterTest, NoDescriptionsTriggerAtOnce)
{
    GameCenterLoadAchievementDescriptions(NewCallbackObject());
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("TriggerAchievementDescriptionCallback cb=0"));
}

TEST_F(GameCenterTest, AchievementLoadFillsRecordsAndAFailedOneKeepsTheCache)
{
    gc::AchievementPtr done = gc::MakeAchievement("a", 100);
    done->hidden = true;
    done->lastReportedDate = 1700000000.9;
    gc::SetPlayerAchievements({done, gc::MakeAchievement("b", 25.5)});
    GameCenterLoadAchievements(NewCallbackObject());
    EXPECT_THAT(Calls(), ElementsAre("AchievementCallbackWrapper cb=0 [a:100:1:1:1700000000,b:25.5:0:0:0]"));

    gc::SetLoadAchievementsError(gc::MakeError("offline"));
    tgc::ClearGameCenterCalls();
    GameCenterLoadAchievements(NewCallbackObject());
    EXPECT_THAT(Calls(), ElementsAre("AchievementCallbackWrapper cb=0 []"));
    // The earlier cache still answers: "a" is complete, so nothing is sent.
    GameCenterReportProgress("a", 100, NewCallbackObject());
    Frame();
    EXPECT_EQ(Calls().back(), "ProgressCallbackWrapper cb=1 0");
}

TEST_F(GameCenterTest, ResetAnswersWithTheResult)
{
    gc::SetResetError(gc::MakeError("nope"));
    GameCenterResetAllAchievements();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("TriggerResetAchievementCallback 0"));
}

TEST_F(GameCenterTest, AchievementsViewTakesTheFocusUntilFinished)
{
    GameCenterShowAchievementsUI();
    gc::GameCenterViewController* view = dynamic_cast<gc::GameCenterViewController*>(m_Root.GetPresentedViewController());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewState(), 1);
    EXPECT_THAT(Focus(), ElementsAre(0));
    view->Finish();
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
    EXPECT_THAT(Focus(), ElementsAre(0, 1));
    // A new view after the first finished.
    GameCenterShowAchievementsUI();
    EXPECT_NE(m_Root.GetPresentedViewController(), nullptr);
}

TEST_F(GameCenterTest, MissingViewClassShowsNothingAndKeepsTheFocus)
{
    gc::SetClassInstalled("GKGameCenterViewController", false);
    GameCenterShowAchievementsUI();
    GameCenterShowLeaderboardUI();
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
    EXPECT_TRUE(Focus().empty());
}
