// The internal calls of GameCenterPlatform and GcLeaderboard: their rows are entered with
// their bindings, each hands its converted arguments on, and the records the shell hands
// back are checked against the managed classes' field names.
#include <set>
#include <string>

#include "Classes/ShellEngine/Tests/GameCenter/GameCenterTestSupport.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptBindings/Platform/GameCenterPlatformBindings.h"
#include "Runtime/Scripting/ScriptBindings/Platform/GcLeaderboardBindings.h"

namespace game_center_bindings_tests
{

using ::testing::ElementsAre;
using serializetest::LogCapture;
namespace gcp = GameCenterPlatformBindings;

namespace
{
    ScriptingArrayPtr Strings(std::initializer_list<const char*> items) { return reinterpret_cast<ScriptingArrayPtr>(Ids(items).GetObject()); }
    ScriptingStringPtr Text(const char* text) { return ScriptingStringNew(text); }
    std::string Text(ScriptingStringPtr text) { return text != nullptr ? ScriptingStringToCore(text).c_str() : "(null)"; }

    // One row of the class table pointing at another class for the scope.
    class SwappedClassRow
    {
    public:
        SwappedClassRow(ScriptingClassPtr CoreManagedClassLookup::*row, ScriptingClassPtr CoreManagedClassLookup::*other)
            : m_Row(row), m_Kept(GetCoreManagedClassLookup()->*row)
        {
            GetCoreManagedClassLookup()->*row = GetCoreManagedClassLookup()->*other;
        }
        ~SwappedClassRow() { GetCoreManagedClassLookup()->*m_Row = m_Kept; }

    private:
        ScriptingClassPtr CoreManagedClassLookup::*m_Row;
        ScriptingClassPtr m_Kept;
    };

    const char* const kLayoutError = "Game Center: a record class is missing or has an unexpected layout";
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

    gc::SetClassInstalled("GKLocalPlayer", true);
    ResetGameCenterForTests();
    gc::LocalPlayerPtr player = SignedInPlayer();
    player->isUnderage = true;
    player->alias = "Zoë";
    player->playerID = "G:7";
    EXPECT_EQ(gcp::Internal_Authenticated(), 1);
    EXPECT_EQ(gcp::Internal_Underage(), 1);
    EXPECT_EQ(Text(gcp::Internal_UserName()), "Zoë");
    EXPECT_EQ(Text(gcp::Internal_UserID()), "G:7");
    EXPECT_NE(As<Texture2D>(Managed(gcp::Internal_UserImage())).Get(), nullptr);
}

// Without delegates: the service is asked all the same and nothing is answered.
TEST_F(GameCenterTest, LoadCallsHandOnTheirConvertedArguments)
{
    gc::AddKnownPlayer(gc::MakePlayer("a", "A"));
    gcp::Internal_LoadUsers(Strings({"a", nullptr, "ü"}), nullptr);
    EXPECT_TRUE(gc::CallLogContains("LoadPlayers a,,ü"));
    gcp::Internal_LoadUsers(nullptr, nullptr);
    gcp::Internal_LoadFriends(nullptr);
    EXPECT_TRUE(gc::CallLogContains("LoadFriendPlayers"));
    gcp::Internal_LoadAchievements(nullptr);
    gcp::Internal_LoadAchievementDescriptions(nullptr);
    EXPECT_TRUE(gc::CallLogContains("LoadAchievements"));
    EXPECT_TRUE(gc::CallLogContains("LoadAchievementDescriptions"));
    gcp::Internal_LoadScores(Text("böard"), nullptr);
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=böard time=2 players=0 range=1,1"));
    while (GameCenterResultQueueGetCount() > 0)
        Frame();
    EXPECT_TRUE(Answers().empty());
}

TEST_F(GameCenterTest, ReportCallsHandOnValueIdentifierAndBanner)
{
    gcp::Internal_ReportScore((int64_t(1) << 32) + 5, Text("board"), Obj(BoolAnswer("score")));
    EXPECT_TRUE(gc::CallLogContains("ReportScore board 4294967301"));
    gcp::Internal_ShowDefaultAchievementBanner(1);
    gcp::Internal_ReportProgress(Text("ach"), 12.5, Obj(BoolAnswer("progress")));
    EXPECT_TRUE(gc::CallLogContains("ReportAchievement ach 12.5 banner=1"));
    gcp::Internal_ResetAllAchievements();
    EXPECT_TRUE(gc::CallLogContains("ResetAchievements"));
    Frame();
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("score true", "progress true"));
    EXPECT_EQ(GameCenterResultQueueGetCount(), 1u);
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
    gcp::Internal_ShowSpecificLeaderboardUI(Text("top"), 1);
    std::vector<core::string> log = gc::GetCallLog();
    EXPECT_EQ(log[log.size() - 2], "SetLeaderboardIdentifier top");
    EXPECT_EQ(log.back(), "SetTimeScope 1");
}

TEST_F(GameCenterTest, LeaderboardLoadStoresItsHolderAndDisposeTwiceReleasesOnce)
{
    gc::SetDeliveryMode(gc::kDeliverDeferred);
    gc::AddKnownPlayer(gc::MakePlayer("p", "P"));
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    Ref<GcLeaderboard> load = New<GcLeaderboard>(board);
    const ScoreArray none = board->get_scores();
    EXPECT_EQ(GcLeaderboardBindings::Loading(Obj(load)), 0);
    GcLeaderboardBindings::Internal_LoadScores(Obj(load), Text("b"), 3, 7, Strings({"p"}), 1, 0, Obj(BoolAnswer("board")));
    EXPECT_NE(load->GetNativeBoard(), nullptr);
    gc::RunDeferredCompletions();  // the players answer; the scores wait
    EXPECT_TRUE(gc::CallLogContains("NewLeaderboardPlayers 1"));
    EXPECT_TRUE(gc::CallLogContains("LoadScores id=b time=0 players=1 range=3,7"));
    EXPECT_EQ(GcLeaderboardBindings::Loading(Obj(load)), 1);
    GcLeaderboardBindings::Dispose(Obj(load));
    EXPECT_EQ(load->GetNativeBoard(), nullptr);
    EXPECT_EQ(GcLeaderboardBindings::Loading(Obj(load)), 0);
    GcLeaderboardBindings::Dispose(Obj(load));
    gc::RunDeferredCompletions();
    EXPECT_EQ(board->get_scores().Get(), none.Get()) << "no setter after Dispose";
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("board true"));

    // An empty player array is a leaderboard of those players, unlike none.
    GcLeaderboardBindings::Internal_LoadScores(Obj(load), Text("b"), 1, 1, Strings({}), 0, 0, nullptr);
    gc::RunDeferredCompletions();
    EXPECT_TRUE(gc::CallLogContains("LoadPlayers "));
    GcLeaderboardBindings::Dispose(Obj(load));
}

// The achievement record has the profile's size and other field names: profiles are not
// stored through it (the slots stay empty) and the load still answers.
TEST_F(GameCenterTest, ARecordClassOfTheSameSizeUnderOtherNamesGetsNoRecords)
{
    SignedInPlayer();
    gc::AddKnownPlayer(gc::MakePlayer("b", "Bee"));
    LogCapture log;
    {
        SwappedClassRow swapped(&CoreManagedClassLookup::gcUserProfileData, &CoreManagedClassLookup::gcAchievementData);
        ASSERT_EQ(ScriptingClassGetArrayElementSize(GetCoreManagedClassLookup()->gcUserProfileData),
                  ScriptingClassGetArrayElementSize(GetCoreManagedClassLookup()->gcAchievementData));
        Platform()->LoadUsers(Ids({"b"}), ProfilesAnswer("users"));
    }
    EXPECT_EQ(log.Count(kLayoutError), 1);
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("users [null]"));

    // With the class back, the same load stores the profile.
    Platform()->LoadUsers(Ids({"b"}), ProfilesAnswer("again"));
    Frame();
    EXPECT_EQ(Answers().back(), "again [Bee:b:false:3:76x76]");
    EXPECT_EQ(log.Count(kLayoutError), 1);
}

// Scores are not handed over through a class of another layout; the facts without records
// still are, and the load answers.
TEST_F(GameCenterTest, AScoreClassOfAnotherLayoutGetsNoScores)
{
    SignedInPlayer();
    gc::ScorePtr mine = std::make_shared<gc::Score>();
    mine->leaderboardIdentifier = "b";
    gc::SetLeaderboardScores("b", {mine});
    gc::SetLeaderboardFacts(4, "Best", mine);
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    board->set_id(Str("b"));
    const ScoreArray none = board->get_scores();
    const Ref<SocialScore> local = board->get_localUserScore();
    LogCapture log;
    {
        SwappedClassRow swapped(&CoreManagedClassLookup::gcScoreData, &CoreManagedClassLookup::gcAchievementDescriptionData);
        Platform()->LoadScores(board, BoolAnswer("board"));
    }
    EXPECT_EQ(log.Count(kLayoutError), 1);
    EXPECT_EQ(board->get_scores().Get(), none.Get());
    EXPECT_EQ(board->get_localUserScore().Get(), local.Get());
    EXPECT_EQ(board->get_maxRange(), 4u);
    EXPECT_EQ(Utf8(board->get_title()), "Best");
    Frame();
    EXPECT_THAT(Answers(), ElementsAre("board true"));
}

}  // namespace game_center_bindings_tests
