// The internal calls of GameCenterPlatform and GcLeaderboard: their rows are entered with
// their bindings, and each hands its converted arguments on.
#include <set>
#include <string>

#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptBindings/Platform/GameCenterPlatformBindings.h"
#include "Runtime/Scripting/ScriptBindings/Platform/GcLeaderboardBindings.h"

using ::testing::ElementsAre;
namespace gcp = GameCenterPlatformBindings;

namespace
{
    ScriptingArrayPtr Strings(std::initializer_list<const char*> items)
    {
        ScriptingClassPtr stringClass = ScriptingClassFromImage(ScriptingGetCorlibImage(), "System", "String");
        ScriptingArrayPtr array = ScriptingArrayNew(stringClass, sizeof(void*), (int32_t)items.size());
        int32_t i = 0;
        for (const char* item : items)
            ScriptingArraySetElement(array, i++, item != nullptr ? reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(item)) : nullptr);
        return array;
    }

    std::string Text(ScriptingStringPtr text) { return text != nullptr ? ScriptingStringToCore(text).c_str() : "(null)"; }

    ScriptingObjectPtr NewLeaderboardObject()
    {
        ScriptingImagePtr image = ScriptingClassGetImage(GetCoreManagedClassLookup()->gameCenterPlatform);
        return ScriptingObjectNew(ScriptingClassFromImage(image, "MorvaEngine.SocialPlatforms.GameCenter", "GcLeaderboard"));
    }
}

TEST_F(GameCenterTest, EveryGameCenterRowIsEnteredWithItsBinding)
{
    struct Visit
    {
        std::set<std::string> names;
        const void* dispose = nullptr;
    } visit;
    ForEachInternalCallRow(
        [](const InternalCallRow& row, void* data) {
            Visit& v = *static_cast<Visit*>(data);
            const std::string name = row.name;
            if (name.rfind("MorvaEngine.SocialPlatforms.GameCenter.", 0) != 0)
                return;
            EXPECT_NE(row.function, nullptr) << name;
            v.names.insert(name);
            if (name == "MorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose")
                v.dispose = row.function;
        },
        &visit);
    int platform = 0, leaderboard = 0;
    for (const std::string& name : visit.names)
        (name.find(".GameCenterPlatform::") != std::string::npos ? platform : leaderboard)++;
    EXPECT_EQ(platform, 18);
    EXPECT_EQ(leaderboard, 3);
    EXPECT_EQ(visit.dispose, reinterpret_cast<const void*>(&GcLeaderboardBindings::Dispose));
}

TEST_F(GameCenterTest, PlayerCallsAnswerManagedValues)
{
    gc::SetClassInstalled("GKLocalPlayer", false);
    EXPECT_EQ(Text(gcp::Internal_UserName()), "");
    EXPECT_EQ(Text(gcp::Internal_UserID()), "");
    EXPECT_EQ(gcp::Internal_Authenticated(), 0);
    gcp::Internal_Authenticate();
    EXPECT_THAT(Calls(), ElementsAre("AuthenticateCallbackWrapper 0 GameCenter is not supported"));

    gc::SetClassInstalled("GKLocalPlayer", true);
    ResetGameCenterForTests();
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    player->isAuthenticated = true;
    player->isUnderage = true;
    player->alias = "Zoë";
    player->playerID = "G:7";
    EXPECT_EQ(gcp::Internal_Authenticated(), 1);
    EXPECT_EQ(gcp::Internal_Underage(), 1);
    EXPECT_EQ(Text(gcp::Internal_UserName()), "Zoë");
    EXPECT_EQ(Text(gcp::Internal_UserID()), "G:7");
    EXPECT_NE(gcp::Internal_UserImage(), nullptr);
}

TEST_F(GameCenterTest, LoadCallsHandOnTheirConvertedArguments)
{
    gc::AddKnownPlayer(gc::MakePlayer("a", "A"));
    gcp::Internal_LoadUsers(Strings({"a", nullptr, "ü"}), NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("LoadPlayers a,,ü"));
    gcp::Internal_LoadUsers(nullptr, NewCallbackObject());
    gcp::Internal_LoadFriends(NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("LoadFriendPlayers"));
    gcp::Internal_LoadAchievements(NewCallbackObject());
    gcp::Internal_LoadAchievementDescriptions(NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("LoadAchievements"));
    EXPECT_TRUE(gc::CallLogContains("LoadAchievementDescriptions"));
    gcp::Internal_LoadScores(ScriptingStringNew("böard"), NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=böard time=2 players=0 range=1,1"));
}

TEST_F(GameCenterTest, ReportCallsHandOnValueIdentifierAndBanner)
{
    gcp::Internal_ReportScore((int64_t(1) << 32) + 5, ScriptingStringNew("board"), NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("ReportScore board 4294967301"));
    gcp::Internal_ShowDefaultAchievementBanner(1);
    gcp::Internal_ReportProgress(ScriptingStringNew("ach"), 12.5, NewCallbackObject());
    EXPECT_TRUE(gc::CallLogContains("ReportAchievement ach 12.5 banner=1"));
    gcp::Internal_ResetAllAchievements();
    EXPECT_TRUE(gc::CallLogContains("ResetAchievements"));
    Frame();
    Frame();
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("ScoreCallbackWrapper cb=0 1", "ProgressCallbackWrapper cb=1 1", "TriggerResetAchievementCallback 1"));
}

TEST_F(GameCenterTest, ViewCallsShowTheServiceViews)
{
    gcp::Internal_ShowAchievementsUI();
    auto* view = dynamic_cast<gc::GameCenterViewController*>(m_Root.GetPresentedViewController());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewState(), 1);
    view->Finish();
    gcp::Internal_ShowLeaderboardUI();
    view = dynamic_cast<gc::GameCenterViewController*>(m_Root.GetPresentedViewController());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewState(), 0);
    view->Finish();
    gcp::Internal_ShowSpecificLeaderboardUI(ScriptingStringNew("top"), 1);
    std::vector<core::string> log = gc::GetCallLog();
    EXPECT_EQ(log[log.size() - 2], "SetLeaderboardIdentifier top");
    EXPECT_EQ(log.back(), "SetTimeScope 1");
}

TEST_F(GameCenterTest, LeaderboardLoadStoresItsHolderAndDisposeTwiceReleasesOnce)
{
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    gc::AddKnownPlayer(gc::MakePlayer("p", "P"));
    ScriptingObjectPtr board = NewLeaderboardObject();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(GcLeaderboardBindings::Loading(board), 0);
    GcLeaderboardBindings::Internal_LoadScores(board, ScriptingStringNew("b"), 3, 7, Strings({"p"}), 1, 0, NewCallbackObject());
    EXPECT_NE(GetCachedNativePointer(board), nullptr);
    gc::RunDeferredCompletions();  // the players answer; the scores wait
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboardPlayers 1"));
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=b time=0 players=1 range=3,7"));
    EXPECT_EQ(GcLeaderboardBindings::Loading(board), 1);
    GcLeaderboardBindings::Dispose(board);
    EXPECT_EQ(GetCachedNativePointer(board), nullptr);
    EXPECT_EQ(GcLeaderboardBindings::Loading(board), 0);
    GcLeaderboardBindings::Dispose(board);
    gc::RunDeferredCompletions();
    EXPECT_TRUE(Calls().empty()) << "no setter after Dispose";
    Frame();
    EXPECT_THAT(Calls(), ElementsAre("LeaderboardCallbackWrapper cb=0 1"));

    // An empty player array is a leaderboard of those players, unlike none.
    GcLeaderboardBindings::Internal_LoadScores(board, ScriptingStringNew("b"), 1, 1, Strings({}), 0, 0, NewCallbackObject());
    gc::RunDeferredCompletions();
    EXPECT_TRUE(gc::CallLogContains("LoadPlayers "));
    GcLeaderboardBindings::Dispose(board);
}
