// The managed platform, the bindings and the shell's social platform together: what a
// script sees of sign-in, the caches, null delegates, empty answers, leaderboard filters
// and requests made while signed out.
#include <functional>

#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace game_center_end_to_end_tests
{

using ::testing::ElementsAre;
using serializetest::LogCapture;

TEST_F(GameCenterTest, LocalUserBeforeAnySignInHasTheDefaultIdAndIsNotAuthenticated)
{
    gc::GetLocalPlayer()->playerID = "G:9";
    Ref<SocialLocalUser> user = User();
    EXPECT_EQ(Utf8(user->get_id()), "0");
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_EQ(User().Get(), user.Get()) << "one local user";
}

// The delegate reads the local user as the answer left it.
TEST_F(GameCenterTest, FailedSignInPopulatesTheLocalUserBeforeTheDelegateGetsFalseAndTheError)
{
    gc::LocalPlayerPtr player = gc::GetLocalPlayer();
    player->playerID = "G:9";
    player->alias = "Ann";
    AuthenticateCallback answer = AuthenticateCallback::Type::Create([](bool signedIn, Ref<System::String> error) {
        Ref<SocialLocalUser> user = User();
        Record("auth " + Flag(signedIn) + " " + Utf8(error) + ", user " + Utf8(user->get_userName()) + " " + Utf8(user->get_id()) + " " +
               Flag(user->get_authenticated()));
    });
    Platform()->Authenticate(LocalUser(), answer);
    player->FinishSignIn(false, gc::MakeError("cancelled by user"));
    EXPECT_TRUE(Answers().empty());
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("auth false cancelled by user, user Ann G:9 false"));

    // Signing in again: an error without a description gives null.
    Platform()->Authenticate(LocalUser(), AuthenticateAnswer("again"));
    player->FinishSignIn(false, gc::MakeError(nullptr));
    Frame();
    EXPECT_EQ(Answers().back(), "again false <null>");
}

// The engine's call (through the class table's row) with the cache's own length.
TEST_F(GameCenterTest, ClearingDescriptionsToTheCurrentLengthKeepsTheEntries)
{
    SignedInPlayer();
    GameCenterPlatform::ClearAchievementDescriptions(2);
    GameCenterPlatform::SetAchievementDescription(DescriptionData("one"), 0);
    GameCenterPlatform::SetAchievementDescription(DescriptionData("two"), 1);
    auto clear = [](int32_t size) {
        ScriptingInvocation invocation(GetCoreManagedClassLookup()->gameCenterPlatform_ClearAchievementDescriptions);
        invocation.AddInt(size);
        invocation.Invoke();
    };
    clear(2);
    GameCenterPlatform::TriggerAchievementDescriptionCallback(DescriptionsAnswer("same"));
    clear(1);
    GameCenterPlatform::TriggerAchievementDescriptionCallback(DescriptionsAnswer("other"));
    EXPECT_THAT(Answers(), ElementsAre("same [one:T:won:not yet:false:5:-,two:T:won:not yet:false:5:-]", "other [null]"));
}

// Each request answers its null delegate with nothing, not even the notice of an empty answer.
TEST_F(GameCenterTest, NullDelegatesGetNoCallAndNoNotice)
{
    SignedInPlayer();
    LogCapture log;
    Ref<ISocialService> platform = Platform();
    platform->LoadAchievementDescriptions(nullptr);
    platform->LoadAchievements(nullptr);
    platform->LoadUsers(Ids({"nobody"}), nullptr);
    platform->LoadFriends(LocalUser(), nullptr);
    platform->ReportScore(1, Str("b"), nullptr);
    platform->ReportProgress(Str("a"), 10, nullptr);
    platform->LoadScores(Str("b"), nullptr);
    platform->LoadScores(platform->CreateLeaderboard(), nullptr);
    GameCenterPlatform::ResetAllAchievements(nullptr);
    while (GameCenterResultQueueGetCount() > 0)
        Frame();
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(log.Count(Utf8(ApiTexts::GameCenterNoAchievementDescriptions())), 0);
    EXPECT_EQ(log.Count(Utf8(ApiTexts::GameCenterNoAchievements())), 0);
}

TEST_F(GameCenterTest, AnEmptyAchievementListLogsAndStillCallsBackWithAnEmptyArray)
{
    SignedInPlayer();
    LogCapture log;
    Platform()->LoadAchievements(AchievementsAnswer("achievements"));
    EXPECT_THAT(Answers(), ElementsAre("achievements []"));
    EXPECT_EQ(log.Count(Utf8(ApiTexts::GameCenterNoAchievements())), 1);
}

// An empty filter asks for every player; a filter of one asks for that player.
TEST_F(GameCenterTest, ALeaderboardWithAnEmptyFilterLoadsEveryPlayer)
{
    SignedInPlayer();
    gc::AddKnownPlayer(gc::MakePlayer("p1", "P"));
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    ASSERT_EQ(board->GetUserFilter()->get_Length(), 0);
    Platform()->LoadScores(board, nullptr);
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboard"));
    EXPECT_FALSE(gc::CallLogContains("LoadPlayers "));

    gc::ResetStandIn();
    gc::AddKnownPlayer(gc::MakePlayer("p1", "P"));
    SignedInPlayer();
    SetPrivateField(board, quorax::TypeOf<SocialLeaderboard>(), "m_UserFilter", Ids({"p1"}));
    Platform()->LoadScores(board, nullptr);
    EXPECT_TRUE(gc::CallLogContains("LoadPlayers p1"));
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboardPlayers 1"));
}

TEST_F(GameCenterTest, GetLoadingForALeaderboardNeverLoadedIsFalse)
{
    SignedInPlayer();
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    Ref<ISocialLeaderboard> loading = Platform()->CreateLeaderboard();
    Platform()->LoadScores(loading, nullptr);
    EXPECT_TRUE(Platform()->GetLoading(loading));
    EXPECT_FALSE(Platform()->GetLoading(Platform()->CreateLeaderboard()));
}

namespace
{
    struct SignedOutCase
    {
        const char* name;
        std::function<void(Ref<ISocialService>)> request;
        const char* answer;
    };

    class GameCenterSignedOutTest : public GameCenterTest, public ::testing::WithParamInterface<SignedOutCase>
    {
    };
}

// Nothing reaches the service: its call log is what reading the local user left.
TEST_P(GameCenterSignedOutTest, AnswersAtOnceWithTheNoticeAndAsksNothing)
{
    Ref<ISocialService> platform = Platform();
    platform->get_localUser();
    const std::vector<core::string> before = gc::GetCallLog();
    LogCapture log;
    GetParam().request(platform);
    EXPECT_THAT(Answers(), ElementsAre(GetParam().answer));
    EXPECT_EQ(log.Count(Utf8(ApiTexts::GameCenterNotSignedIn())), 1);
    EXPECT_EQ(gc::GetCallLog(), before);
    EXPECT_EQ(GameCenterResultQueueGetCount(), 0u);
    EXPECT_EQ(m_Root.GetPresentedViewController(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, GameCenterSignedOutTest,
    ::testing::Values(
        SignedOutCase{"LoadFriends", [](Ref<ISocialService> p) { p->LoadFriends(p->get_localUser(), BoolAnswer("friends")); }, "friends false"},
        SignedOutCase{"LoadUsers", [](Ref<ISocialService> p) { p->LoadUsers(Ids({"a"}), ProfilesAnswer("users")); }, "users []"},
        SignedOutCase{"LoadAchievementDescriptions", [](Ref<ISocialService> p) { p->LoadAchievementDescriptions(DescriptionsAnswer("descriptions")); },
                      "descriptions []"},
        SignedOutCase{"LoadAchievements", [](Ref<ISocialService> p) { p->LoadAchievements(AchievementsAnswer("achievements")); },
                      "achievements []"},
        SignedOutCase{"ReportProgress", [](Ref<ISocialService> p) { p->ReportProgress(Str("a"), 50, BoolAnswer("progress")); },
                      "progress false"},
        SignedOutCase{"ReportScore", [](Ref<ISocialService> p) { p->ReportScore(5, Str("b"), BoolAnswer("score")); }, "score false"},
        SignedOutCase{"LoadScores", [](Ref<ISocialService> p) { p->LoadScores(Str("b"), ScoresAnswer("scores")); }, "scores []"},
        SignedOutCase{"LoadLeaderboardScores", [](Ref<ISocialService> p) { p->LoadScores(p->CreateLeaderboard(), BoolAnswer("board")); },
                      "board false"},
        SignedOutCase{"GetLoading",
                      [](Ref<ISocialService> p) { Record("loading " + Flag(p->GetLoading(p->CreateLeaderboard()))); }, "loading false"},
        SignedOutCase{"ShowAchievementsUI", [](Ref<ISocialService> p) { p->ShowAchievementsUI(); Record("shown"); }, "shown"},
        SignedOutCase{"ShowLeaderboardUI", [](Ref<ISocialService> p) { p->ShowLeaderboardUI(); Record("shown"); }, "shown"}),
    [](const ::testing::TestParamInfo<SignedOutCase>& info) { return std::string(info.param.name); });

}  // namespace game_center_end_to_end_tests
