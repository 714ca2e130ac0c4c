// The Game Center platform over recorded internal calls: requests signed out and signed in,
// the local user, sign-in completions, the profile and description caches the engine fills,
// the completions it delivers, leaderboard loads and the Gc… records' conversions.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/SocialPlatforms/GameCenterPlatform.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace game_center_platform_tests
{

using namespace api_test;
using namespace MorvaEngine;
using namespace MorvaEngine::SocialPlatforms;
using namespace MorvaEngine::SocialPlatforms::GameCenter;
using fake_engine::Recorder;

namespace
{
    using Q = QuoraxObject*;

// The constants and the registration table both spell their names through these literal-joining
// macros, so a count or a lookup by constant finds the call registered under the same text. The
// argument must be a string literal, because the join happens in the preprocessor's output and not
// at run time.
#define GC_CALL(member) "MorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" member
#define GC_BOARD_CALL(member) "MorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::" member
    constexpr const char* kAuthenticate = GC_CALL("Internal_Authenticate()");
    constexpr const char* kAuthenticated = GC_CALL("Internal_Authenticated()");
    constexpr const char* kUserName = GC_CALL("Internal_UserName()");
    constexpr const char* kUserID = GC_CALL("Internal_UserID()");
    constexpr const char* kUnderage = GC_CALL("Internal_Underage()");
    constexpr const char* kUserImage = GC_CALL("Internal_UserImage()");
    constexpr const char* kLoadFriends = GC_CALL("Internal_LoadFriends(System.Object)");
    constexpr const char* kLoadUsers = GC_CALL("Internal_LoadUsers(System.String[],System.Object)");
    constexpr const char* kLoadDescriptions = GC_CALL("Internal_LoadAchievementDescriptions(System.Object)");
    constexpr const char* kLoadAchievements = GC_CALL("Internal_LoadAchievements(System.Object)");
    constexpr const char* kReportProgress = GC_CALL("Internal_ReportProgress(System.String,System.Double,System.Object)");
    constexpr const char* kReportScore = GC_CALL("Internal_ReportScore(System.Int64,System.String,System.Object)");
    constexpr const char* kLoadScores = GC_CALL("Internal_LoadScores(System.String,System.Object)");
    constexpr const char* kShowAchievements = GC_CALL("Internal_ShowAchievementsUI()");
    constexpr const char* kShowLeaderboards = GC_CALL("Internal_ShowLeaderboardUI()");
    constexpr const char* kShowSpecific = GC_CALL("Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)");
    constexpr const char* kReset = GC_CALL("Internal_ResetAllAchievements()");
    constexpr const char* kBanner = GC_CALL("Internal_ShowDefaultAchievementBanner(System.Boolean)");
    constexpr const char* kBoardLoad =
        GC_BOARD_CALL("Internal_LoadScores(System.String,System.Int32,System.Int32,System.String[],System.Int32,System.Int32,System.Object)");
    constexpr const char* kBoardLoading = GC_BOARD_CALL("Loading()");
    constexpr const char* kBoardDispose = GC_BOARD_CALL("Dispose()");
    constexpr const char* kTextureCreate =
        "MorvaEngine.Texture2D::Internal_Create(MorvaEngine.Texture2D,System.Int32,System.Int32,MorvaEngine.TextureFormat,"
        "System.Boolean,System.Boolean,System.IntPtr)";

    // The calls that must stay at zero when a request is refused signed out.
    // Internal_Authenticated is left out, since the platform asks it in order to refuse; so are
    // the specific leaderboard, reset and banner calls, which go down without a sign-in test.
    const char* const kRequestCalls[] = { kAuthenticate, kLoadFriends, kLoadUsers, kLoadDescriptions, kLoadAchievements, kReportProgress,
                                          kReportScore, kLoadScores, kShowAchievements, kShowLeaderboards, kBoardLoad, kBoardLoading };

    // The flag lasts for the whole process, so SetUp can call this before each test while the
    // calls are added to the runtime a single time.
    void InstallGameCenterCalls()
    {
        static bool s_Installed = false;
        if (s_Installed)
            return;
        s_Installed = true;
        // Each entry gives the return type and then the argument types, which must agree with the
        // signature in the name: a reference travels as Q, System.Int64 as int64_t. The
        // GcLeaderboard calls are instance calls, so their list starts with one extra Q for the
        // object itself; the platform's calls are static and have none.
        const fake_engine::CallRegistration kCalls[] = {
            RECORDED(GC_CALL("Internal_Authenticate()"), void),
            RECORDED(GC_CALL("Internal_Authenticated()"), bool),
            RECORDED(GC_CALL("Internal_UserName()"), Q),
            RECORDED(GC_CALL("Internal_UserID()"), Q),
            RECORDED(GC_CALL("Internal_Underage()"), bool),
            RECORDED(GC_CALL("Internal_UserImage()"), Q),
            RECORDED(GC_CALL("Internal_LoadFriends(System.Object)"), void, Q),
            RECORDED(GC_CALL("Internal_LoadUsers(System.String[],System.Object)"), void, Q, Q),
            RECORDED(GC_CALL("Internal_LoadAchievementDescriptions(System.Object)"), void, Q),
            RECORDED(GC_CALL("Internal_LoadAchievements(System.Object)"), void, Q),
            RECORDED(GC_CALL("Internal_ReportProgress(System.String,System.Double,System.Object)"), void, Q, double, Q),
            RECORDED(GC_CALL("Internal_ReportScore(System.Int64,System.String,System.Object)"), void, int64_t, Q, Q),
            RECORDED(GC_CALL("Internal_LoadScores(System.String,System.Object)"), void, Q, Q),
            RECORDED(GC_CALL("Internal_ShowAchievementsUI()"), void),
            RECORDED(GC_CALL("Internal_ShowLeaderboardUI()"), void),
            RECORDED(GC_CALL("Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)"), void, Q, int32_t),
            RECORDED(GC_CALL("Internal_ResetAllAchievements()"), void),
            RECORDED(GC_CALL("Internal_ShowDefaultAchievementBanner(System.Boolean)"), void, bool),
            RECORDED(GC_BOARD_CALL("Internal_LoadScores(System.String,System.Int32,System.Int32,System.String[],System.Int32,System.Int32,"
                                   "System.Object)"),
                     void, Q, Q, int32_t, int32_t, Q, int32_t, int32_t, Q),
            RECORDED(GC_BOARD_CALL("Loading()"), bool, Q),
            RECORDED(GC_BOARD_CALL("Dispose()"), void, Q),
        };
        for (const fake_engine::CallRegistration& call : kCalls)
            QuoraxAddInternalCall(call.name, call.function);
    }
#undef GC_CALL
#undef GC_BOARD_CALL

    // The answers delegates received, as texts, in order.
    std::vector<std::string>& Answers()
    {
        // The list outlives a test, which is why SetUp empties it: the tests compare the whole
        // list, and an answer left from an earlier test would break them.
        static std::vector<std::string> s_Answers;
        return s_Answers;
    }

    std::string Flag(bool value) { return value ? "true" : "false"; }

    // The delegate keeps the pointer and not a copy of the label, so pass a string literal or
    // other text that outlives the delegate. BoolAnswer("friends") called with false adds "friends
    // false".
    BoolCallback BoolAnswer(const char* label)
    {
        return System::Action<bool>::Create([label](bool value) { Answers().push_back(std::string(label) + " " + Flag(value)); });
    }

    // A friend Ann with id "a" and state 3 reads "Ann:a:true:3". A null profile reads "null",
    // which lets a test see the empty slots of a freshly sized cache.
    std::string ProfileText(const Ref<ISocialUserProfile>& p)
    {
        if (p.Get() == nullptr)
            return "null";
        return Utf8(p->get_userName()) + ":" + Utf8(p->get_id()) + ":" + Flag(p->get_isFriend()) + ":" +
               std::to_string((int32_t)p->get_state());
    }

    // Reads board, value, player, date in ticks, formatted value and rank, in that order. There is
    // no null test as in ProfileText, so the score must exist.
    std::string ScoreText(const Ref<SocialScore>& s)
    {
        return Utf8(s->get_leaderboardID()) + ":" + std::to_string(s->get_value()) + ":" + Utf8(s->get_userID()) + ":" +
               std::to_string(s->get_date().get_Ticks()) + ":" + Utf8(s->get_formattedValue()) + ":" + std::to_string(s->get_rank());
    }

    // A null array gives "(null)" and an empty one "[]", so a test can tell the two apart. The
    // second parameter is a plain function pointer; a caller that passes a lambda has to name T
    // itself, because a lambda is not converted while T is being deduced.
    template<class T>
    std::string ListText(const Ref<Array<Ref<T>>>& items, std::string (*text)(const Ref<T>&))
    {
        if (items.Get() == nullptr)
            return "(null)";
        std::string out = "[";
        for (int32_t i = 0; i < items->get_Length(); ++i)
            out += (i > 0 ? "," : "") + text(items->at(i));
        return out + "]";
    }

    // The last arrays handed to a delegate (static storage: the collector sees them).
    Ref<Array<Ref<ISocialUserProfile>>> s_LastProfiles;
    Ref<Array<Ref<ISocialAchievementDescription>>> s_LastDescriptions;
    Ref<Array<Ref<ISocialAchievement>>> s_LastAchievements;
    Ref<Array<Ref<ISocialScore>>> s_LastScores;

    // The array is stored as it was received, without a copy, so a test can compare its identity
    // or watch later changes to it. ListText accepts a null array here; the three delegates below
    // read the length directly and expect an array.
    ProfilesCallback ProfilesAnswer()
    {
        return ProfilesCallback::Type::Create([](Ref<Array<Ref<ISocialUserProfile>>> profiles) {
            s_LastProfiles = profiles;
            Answers().push_back("profiles " + ListText<ISocialUserProfile>(profiles, &ProfileText));
        });
    }
    DescriptionsCallback DescriptionsAnswer()
    {
        return DescriptionsCallback::Type::Create([](Ref<Array<Ref<ISocialAchievementDescription>>> descriptions) {
            s_LastDescriptions = descriptions;
            Answers().push_back("descriptions " + std::to_string(descriptions->get_Length()));
        });
    }
    AchievementsCallback AchievementsAnswer()
    {
        return AchievementsCallback::Type::Create([](Ref<Array<Ref<ISocialAchievement>>> achievements) {
            s_LastAchievements = achievements;
            Answers().push_back("achievements " + std::to_string(achievements->get_Length()));
        });
    }
    ScoresCallback ScoresAnswer()
    {
        return ScoresCallback::Type::Create([](Ref<Array<Ref<ISocialScore>>> scores) {
            s_LastScores = scores;
            Answers().push_back("scores " + std::to_string(scores->get_Length()));
        });
    }

    // A null alias becomes a null managed string, which stands for a player without a name; the id
    // must be real text. isFriend stays a number, as in the engine's record, so that tests can
    // send values other than 0 and 1.
    GcUserProfileData Profile(const char* alias, const char* id, int32_t isFriend, Ref<Texture2D> image)
    {
        GcUserProfileData data{};
        data.alias = alias != nullptr ? Str(alias) : nullptr;
        data.playerID = Str(id);
        data.isFriend = isFriend;
        data.image = image;
        return data;
    }

    // The value comes in two halves, high times 2^32 plus low, and the date is in whole seconds
    // since 1970. The formatted value is the same for all scores made here, so tests can expect
    // "fmt".
    GcScoreData Score(const char* board, uint32_t low, int32_t high, int32_t date, const char* player, int32_t rank)
    {
        GcScoreData data{};
        data.m_Category = Str(board);
        data.m_ValueLow = low;
        data.m_ValueHigh = high;
        data.m_Date = date;
        data.m_FormattedValue = Str("fmt");
        data.m_PlayerID = Str(player);
        data.m_Rank = rank;
        return data;
    }

    // The image is left null by the zeroed record, so an image found later in the cache must have
    // come through SetAchievementDescriptionImage.
    GcAchievementDescriptionData Description(const char* id, int32_t hidden, int32_t points)
    {
        GcAchievementDescriptionData data{};
        data.m_Identifier = Str(id);
        data.m_Title = Str("title");
        data.m_AchievedDescription = Str("won");
        data.m_UnachievedDescription = Str("not yet");
        data.m_IsHidden = hidden;
        data.m_MaximumPoints = points;
        return data;
    }

    // A tick is 100 nanoseconds, hence 10000000 to the second. The seconds are taken as 64 bits
    // because the product for a present-day date, such as 1700000000, is far beyond 32 bits.
    int64_t TicksSinceEpoch(int64_t seconds) { return System::DateTime(1970, 1, 1, 0, 0, 0).get_Ticks() + seconds * 10000000; }

    // A leaderboard record of another kind than the platform's.
    class OtherLeaderboard final : public System::Object
    {
        // The managed name has an empty namespace, so the cast errors below quote it as plain
        // 'OtherLeaderboard'. The class implements the interface without being a
        // SocialLeaderboard, which is the one property those tests need.
        QUORAX_CLASS(OtherLeaderboard, "", "OtherLeaderboard", System::Object, ISocialLeaderboard)

    public:
        Ref<System::String> get_id() { return QUORAX_STR("other"); }
        SocialRange get_range() { return SocialRange(1, 1); }
        TextArray GetUserFilter() { return nullptr; }
        SocialUserScope get_userScope() { return SocialUserScope::Global; }
        SocialTimeScope get_timeScope() { return SocialTimeScope::AllTime; }
    };

    // The platform keeps its pending delegates, caches, local user and loads in static fields, so
    // a new instance alone would not isolate a test. The fixture puts those fields back before
    // each test and then makes the instance.
    class GameCenterApiTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            ApiTest::SetUp();
            InstallGameCenterCalls();
            ResetPlatform();
            Answers().clear();
            m_Platform = New<GameCenterPlatform>();
        }
        void TearDown() override
        {
            // These references are static and would keep the test's arrays reachable after it
            // ends, so they are dropped before the base class tears down.
            s_LastProfiles = nullptr;
            s_LastDescriptions = nullptr;
            s_LastAchievements = nullptr;
            s_LastScores = nullptr;
            ApiTest::TearDown();
        }

        // The platform's static state as its static constructor leaves it.
        static void ResetPlatform()
        {
            // The static constructor has to run first. Left for a later first use, it would run
            // after this method and replace the values set below.
            TypeInit<GameCenterPlatform>();
            const Ref<System::Type> type = TypeOf<GameCenterPlatform>();
            // A null object selects a static field, which is found by its name as text. Renaming
            // one of these fields in the platform therefore has to be followed here, and the
            // compiler will not point it out.
            SetField(nullptr, type, "s_PendingAuthCallback", nullptr);
            // The caches start as empty arrays and not as null, so their length can be read before
            // the engine has sized them.
            SetField(nullptr, type, "s_DescriptionCache", Array<Ref<SocialAchievementDescription>>::New(0));
            SetField(nullptr, type, "s_FriendCache", Array<Ref<SocialUserProfile>>::New(0));
            SetField(nullptr, type, "s_UserCache", Array<Ref<SocialUserProfile>>::New(0));
            SetField(nullptr, type, "s_PendingResetCallback", nullptr);
            // With no local user stored, the next get_localUser makes a new one that has the
            // default id and can be filled again.
            SetField(nullptr, type, "s_LocalUser", nullptr);
            // GetLoading searches this list, so a load kept from an earlier test could otherwise
            // take part in the search.
            SetField(nullptr, type, "s_LeaderboardLoads", New<System::Collections::Generic::List<Ref<GcLeaderboard>>>());
        }

        // Sets what the internal calls will answer and does not touch the platform, which notices
        // the change when it next asks. The id and the name are set for a signed-out player too,
        // because a failed sign-in still reads them to fill the local user.
        static void SignIn(bool signedIn, const char* id = "G:1")
        {
            Recorder().SetResult(kAuthenticated, signedIn);
            Recorder().SetObjectResult(kUserID, Str(id).GetObject());
            Recorder().SetObjectResult(kUserName, Str("Ann").GetObject());
        }

        // Counts the log entries whose message is exactly this text, each comparison adding 0 or
        // 1. Other messages in the sink do not disturb the count.
        static int Notices(fake_engine::LogSink& sink, Ref<System::String> text)
        {
            int n = 0;
            for (const fake_engine::LogSink::Entry& e : sink.entries)
                n += e.message == Utf8(text);
            return n;
        }

        // One sum for all the request calls, so that a refused request is also caught when it
        // reaches the engine through a different call than its own.
        static size_t RequestCalls()
        {
            size_t n = 0;
            for (const char* call : kRequestCalls)
                n += Recorder().Count(call);
            return n;
        }

        Ref<ISocialService> Service() { return m_Platform; }
        // More than a plain read: the platform may create the local user here and fill it from the
        // engine, so an added call can change the recorded counts.
        Ref<ISocialLocalUser> LocalUser() { return Service()->get_localUser(); }

        Ref<GameCenterPlatform> m_Platform;
    };

}

QUORAX_REGISTER(OtherLeaderboard, "Assembly-CSharp.dll") {}

// [SECTION] Requests
struct SignedOutCase
{
    // Becomes part of the test's name, so it must be unique in the suite and made of letters and
    // digits, as GoogleTest requires.
    const char* name;
    std::function<void(Ref<ISocialService>)> request;  // with a delegate of its kind
    const char* answer;                                 // "" when nothing answers
};

class SignedOutRequests : public GameCenterApiTest, public ::testing::WithParamInterface<SignedOutCase>
{
};

TEST_P(SignedOutRequests, AnswerAtOnceWithoutTheServiceAndLogTheNotice)
{
    SignIn(false);
    // The sink has to exist before the request runs, because the notice is logged during the
    // request itself.
    fake_engine::LogSink sink;
    GetParam().request(Service());
    // An empty expected answer covers the requests that take no delegate and the one that is given
    // a null delegate; for those the list must stay empty.
    if (GetParam().answer[0] != '\0')
        EXPECT_EQ(Answers(), (std::vector<std::string>{ GetParam().answer }));
    else
        EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(RequestCalls(), 0u);
    // Exactly one notice is expected for each request, including those that have nobody to answer.
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterNotSignedIn()), 1);
}

// A refused list request answers with an empty array and not with null, hence "profiles []" and
// not "profiles (null)". GetLoading takes no delegate, so its case adds the returned value to the
// answers itself and can be checked in the same way.
INSTANTIATE_TEST_SUITE_P(
    GameCenter, SignedOutRequests,
    ::testing::Values(
        SignedOutCase{ "LoadFriends", [](Ref<ISocialService> s) { s->LoadFriends(s->get_localUser(), BoolAnswer("friends")); }, "friends false" },
        SignedOutCase{ "LoadUsers", [](Ref<ISocialService> s) { s->LoadUsers(Array<Ref<System::String>>::New(1), ProfilesAnswer()); },
                       "profiles []" },
        SignedOutCase{ "LoadAchievementDescriptions", [](Ref<ISocialService> s) { s->LoadAchievementDescriptions(DescriptionsAnswer()); },
                       "descriptions 0" },
        SignedOutCase{ "LoadAchievements", [](Ref<ISocialService> s) { s->LoadAchievements(AchievementsAnswer()); }, "achievements 0" },
        SignedOutCase{ "ReportProgress", [](Ref<ISocialService> s) { s->ReportProgress(Str("a"), 50.0, BoolAnswer("progress")); },
                       "progress false" },
        SignedOutCase{ "ReportScore", [](Ref<ISocialService> s) { s->ReportScore(7, Str("board"), BoolAnswer("score")); }, "score false" },
        SignedOutCase{ "LoadScoresOfACategory", [](Ref<ISocialService> s) { s->LoadScores(Str("board"), ScoresAnswer()); }, "scores 0" },
        SignedOutCase{ "LoadScoresOfALeaderboard", [](Ref<ISocialService> s) { s->LoadScores(s->CreateLeaderboard(), BoolAnswer("board")); },
                       "board false" },
        SignedOutCase{ "GetLoading",
                       [](Ref<ISocialService> s) { Answers().push_back("loading " + Flag(s->GetLoading(s->CreateLeaderboard()))); },
                       "loading false" },
        SignedOutCase{ "ShowAchievementsUI", [](Ref<ISocialService> s) { s->ShowAchievementsUI(); }, "" },
        SignedOutCase{ "ShowLeaderboardUI", [](Ref<ISocialService> s) { s->ShowLeaderboardUI(); }, "" },
        SignedOutCase{ "NullDelegate", [](Ref<ISocialService> s) { s->ReportScore(7, Str("board"), nullptr); }, "" }),
    [](const ::testing::TestParamInfo<SignedOutCase>& info) { return std::string(info.param.name); });

struct SignedInCase
{
    const char* name;
    std::function<void(Ref<ISocialService>)> request;
    // One of the full-name constants above; the recorder is asked for its count and its last
    // arguments under this text.
    const char* call;
    // Objects are written as their type in angle brackets, strings in quotes and null as null. An
    // empty text means a call without arguments.
    const char* args;  // the recorded arguments
};

class SignedInRequests : public GameCenterApiTest, public ::testing::WithParamInterface<SignedInCase>
{
};

// The delegate travels down with the request and is answered later through one of the platform's
// callback methods. No such method runs here, so an answer at this point would mean the platform
// had replied by itself.
TEST_P(SignedInRequests, GoDownWithTheDelegateAndAnswerNothingYet)
{
    SignIn(true);
    GetParam().request(Service());
    EXPECT_TRUE(Answers().empty());
    // This stops the test when nothing was recorded, since the next line reads through the last
    // recorded call.
    ASSERT_EQ(Recorder().Count(GetParam().call), 1u);
    EXPECT_EQ(Recorder().Last(GetParam().call)->args, GetParam().args);
}

// The reported score is 2^40 + 3 = 1099511627779, too large for 32 bits, so a narrowing on the way
// down would show in the text. That case also passes a null delegate, which must reach the engine
// as null and not be refused.
INSTANTIATE_TEST_SUITE_P(
    GameCenter, SignedInRequests,
    ::testing::Values(
        SignedInCase{ "LoadFriends", [](Ref<ISocialService> s) { s->LoadFriends(s->get_localUser(), BoolAnswer("friends")); }, kLoadFriends,
                      "<Action`1>" },
        SignedInCase{ "LoadUsers", [](Ref<ISocialService> s) { s->LoadUsers(Array<Ref<System::String>>::New(2), ProfilesAnswer()); },
                      kLoadUsers, "<String[]>, <Action`1>" },
        SignedInCase{ "LoadAchievementDescriptions", [](Ref<ISocialService> s) { s->LoadAchievementDescriptions(DescriptionsAnswer()); },
                      kLoadDescriptions, "<Action`1>" },
        SignedInCase{ "LoadAchievements", [](Ref<ISocialService> s) { s->LoadAchievements(AchievementsAnswer()); }, kLoadAchievements,
                      "<Action`1>" },
        SignedInCase{ "ReportProgress", [](Ref<ISocialService> s) { s->ReportProgress(Str("a"), 12.5, BoolAnswer("progress")); },
                      kReportProgress, "\"a\", 12.5, <Action`1>" },
        SignedInCase{ "ReportScore", [](Ref<ISocialService> s) { s->ReportScore((int64_t(1) << 40) + 3, Str("board"), nullptr); },
                      kReportScore, "1099511627779, \"board\", null" },
        SignedInCase{ "LoadScoresOfACategory", [](Ref<ISocialService> s) { s->LoadScores(Str("board"), ScoresAnswer()); }, kLoadScores,
                      "\"board\", <Action`1>" },
        SignedInCase{ "ShowAchievementsUI", [](Ref<ISocialService> s) { s->ShowAchievementsUI(); }, kShowAchievements, "" },
        SignedInCase{ "ShowLeaderboardUI", [](Ref<ISocialService> s) { s->ShowLeaderboardUI(); }, kShowLeaderboards, "" }),
    [](const ::testing::TestParamInfo<SignedInCase>& info) { return std::string(info.param.name); });

// These three requests do not test the sign-in: they reach the engine while signed out and log no
// notice, unlike those of the signed-out suite.
TEST_F(GameCenterApiTest, RequestsWithoutASignInTestGoDownSignedOut)
{
    SignIn(false);
    fake_engine::LogSink sink;
    GameCenterPlatform::ShowLeaderboardUI(Str("weekly"), SocialTimeScope::Week);
    // The scope goes down as its number. Week is 1; the leaderboard tests further down show Today
    // as 0 and AllTime as 2.
    EXPECT_EQ(Recorder().Last(kShowSpecific)->args, "\"weekly\", 1");
    GameCenterPlatform::ShowDefaultAchievementBanner(true);
    EXPECT_EQ(Recorder().Last(kBanner)->args, "true");
    // The internal reset call has no parameter for a delegate, so the platform holds the delegate
    // in a static field until the engine triggers the answer.
    GameCenterPlatform::ResetAllAchievements(BoolAnswer("reset"));
    EXPECT_EQ(Recorder().Count(kReset), 1u);
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterNotSignedIn()), 0);

    // The reset delegate is kept after use: a second answer reaches it again.
    GameCenterPlatform::TriggerResetAchievementCallback(true);
    GameCenterPlatform::TriggerResetAchievementCallback(false);
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "reset true", "reset false" }));
}

TEST_F(GameCenterApiTest, CreatedRecordsTakeTheirDefaults)
{
    // The service returns the interface. The cast reaches the record's own members and at the same
    // time checks which class the platform creates.
    Ref<SocialLeaderboard> board = Cast<SocialLeaderboard>(Service()->CreateLeaderboard());
    EXPECT_EQ(10, board->get_range().count);
    EXPECT_EQ(SocialTimeScope::AllTime, board->get_timeScope());
    Ref<SocialAchievement> achievement = Cast<SocialAchievement>(Service()->CreateAchievement());
    EXPECT_EQ(Utf8(ApiTexts::SocialPlaceholderAchievement()), Utf8(achievement->get_id()));
}

// [SECTION] The local user and sign-in
TEST_F(GameCenterApiTest, LocalUserBeforeAnySignInHasTheDefaultIdAndIsNotAuthenticated)
{
    SignIn(false);
    Ref<ISocialLocalUser> user = LocalUser();
    EXPECT_EQ(Utf8(ApiTexts::SocialDefaultUserID()), Utf8(Ref<ISocialUserProfile>(user)->get_id()));
    EXPECT_FALSE(user->get_authenticated());
    // Both counts are read before LocalUser runs again below, so they describe a single fetch of
    // the user.
    EXPECT_EQ(Recorder().Count(kAuthenticated), 1u);
    EXPECT_EQ(Recorder().Count(kUserID), 0u) << "not filled while signed out";
    // Compares the objects and not their ids, since two separate users could both carry the
    // default id.
    EXPECT_EQ(user.GetObject(), LocalUser().GetObject()) << "made once";
}

// The platform fills the user when the player is signed in and the stored id is still the default
// one. After the first fill the id is "G:7", so the second LocalUser does not ask the engine for
// the id again.
TEST_F(GameCenterApiTest, LocalUserIsFilledOnceWhileTheDefaultIdLasts)
{
    SignIn(true, "G:7");
    // The underage flag and the image must be set before the first LocalUser call, because that
    // call reads them and the later one does not refill the user.
    Recorder().SetResult(kUnderage, true);
    Ref<Texture2D> photo = New<Texture2D>(8, 8);
    Recorder().SetObjectResult(kUserImage, photo.GetObject());
    Ref<ISocialLocalUser> user = LocalUser();
    Ref<ISocialUserProfile> profile = user;
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_TRUE(user->get_underage());
    EXPECT_EQ("Ann", Utf8(profile->get_userName()));
    EXPECT_EQ("G:7", Utf8(profile->get_id()));
    EXPECT_EQ(photo.GetObject(), profile->get_image().GetObject());
    LocalUser();
    EXPECT_EQ(Recorder().Count(kUserID), 1u) << "the id is no longer the default";
}

// Signed out, get_localUser does not fill the user, as an earlier test shows. If the delegate sees
// "G:late", the completion must have filled the user before calling it.
TEST_F(GameCenterApiTest, FailedSignInPopulatesTheLocalUserBeforeTheDelegateGetsFalseAndTheError)
{
    SignIn(false, "G:late");
    Service()->Authenticate(LocalUser(), AuthenticateCallback::Type::Create([](bool success, Ref<System::String> error) {
        // A second platform instance is enough to read the result, because the local user is
        // static and shared by all instances.
        Ref<ISocialUserProfile> seen = New<GameCenterPlatform>()->get_localUser();
        Answers().push_back("signed " + Flag(success) + " " + Utf8(error) + " as " + Utf8(seen->get_id()));
    }));
    EXPECT_EQ(Recorder().Count(kAuthenticate), 1u);
    EXPECT_TRUE(Answers().empty());
    // The engine reports success as a number: 0 reaches the delegate as false and 1 as true, with
    // the error text passed along.
    GameCenterPlatform::AuthenticateCallbackWrapper(0, Str("cancelled"));
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "signed false cancelled as G:late" }));
    // The user's flag follows what Internal_Authenticated answers, and that is still false here.
    EXPECT_FALSE(LocalUser()->get_authenticated());
    // The delegate was cleared: a later answer calls nothing.
    GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr);
    EXPECT_EQ(Answers().size(), 1u);
}

// There is one slot for the pending sign-in delegate, so the second request overwrites the first,
// although both go down to the engine. The first completion answers "second" and empties the slot;
// the next one finds nothing to call.
TEST_F(GameCenterApiTest, ASecondSignInBeforeTheFirstCompletesLeavesOnlyTheNewestDelegate)
{
    SignIn(false);
    Service()->Authenticate(LocalUser(), BoolAnswer("first"));
    Service()->Authenticate(LocalUser(), BoolAnswer("second"));
    GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr);
    GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr);
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "second true" }));
    EXPECT_EQ(Recorder().Count(kAuthenticate), 2u);
}

// The slot must be emptied before the delegate is called. With the opposite order, the clearing
// would remove the "retry" delegate stored during the call, and the second completion would answer
// nothing.
TEST_F(GameCenterApiTest, ADelegateThatSignsInAgainKeepsItsNewDelegate)
{
    SignIn(false);
    Ref<ISocialService> service = Service();
    // The service is captured by value, so the delegate holds its own reference for the time when
    // it signs in again.
    service->Authenticate(LocalUser(), AuthenticateCallback::Type::Create([service](bool success, Ref<System::String>) {
        Answers().push_back("first " + Flag(success));
        service->Authenticate(service->get_localUser(), BoolAnswer("retry"));
    }));
    GameCenterPlatform::AuthenticateCallbackWrapper(0, Str("offline"));
    GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr);
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "first false", "retry true" }));
}

TEST_F(GameCenterApiTest, ANullBoolDelegateIsWrappedAndNeverCalled)
{
    SignIn(false);
    // The typed empty callback selects the overload that takes a bool delegate; a bare nullptr
    // would fit the overload with the error text just as well.
    Service()->Authenticate(LocalUser(), BoolCallback());
    GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr);
    EXPECT_TRUE(Answers().empty());
    // The wrapper around the null delegate changes nothing about the completion itself: the engine
    // is still asked once for the id.
    EXPECT_EQ(Recorder().Count(kUserID), 1u) << "the local user is still filled";
}

// [SECTION] Profiles
TEST_F(GameCenterApiTest, FriendsFillTheCacheAndBecomeTheLocalUsersFriends)
{
    SignIn(true);
    Ref<Texture2D> placeholder = New<Texture2D>(4, 4);
    Ref<Texture2D> photo = New<Texture2D>(50, 40);
    // The cache must be sized before it is filled, since an index beyond its length is logged and
    // dropped.
    GameCenterPlatform::ClearFriends(3);
    // The three profiles send 1, 0 and 2 as the friend number. The expected text shows that 1
    // alone counts as a friend: 2 becomes false like 0.
    GameCenterPlatform::SetFriends(Profile("Ann", "a", 1, placeholder), 0);
    GameCenterPlatform::SetFriends(Profile(nullptr, "b", 0, placeholder), 1);
    GameCenterPlatform::SetFriends(Profile("Cy", "c", 2, placeholder), 2);
    // Replaces the image that came with profile 0 and leaves the others with their placeholder,
    // which the two image checks below confirm.
    GameCenterPlatform::SetFriendImage(photo, 0);
    // This step hands the cached friends to the local user as well as answering the delegate, so
    // the friends are read after it.
    GameCenterPlatform::TriggerFriendsCallbackWrapper(BoolAnswer("friends"), 1);
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "friends true" }));
    ProfileArray friends = Cast<SocialLocalUser>(LocalUser())->get_friends();
    EXPECT_EQ("[Ann:a:true:3,<null>:b:false:3,Cy:c:false:3]", ListText<SocialUserProfile>(friends, [](const Ref<SocialUserProfile>& p) {
                  return ProfileText(p);
              }));
    EXPECT_EQ(photo.GetObject(), friends->at(0)->get_image().GetObject());
    EXPECT_EQ(placeholder.GetObject(), friends->at(1)->get_image().GetObject());

    GameCenterPlatform::TriggerFriendsCallbackWrapper(BoolAnswer("again"), 0);
    // A null delegate adds no answer, so the last entry is still the one from the failed load just
    // before it.
    GameCenterPlatform::TriggerFriendsCallbackWrapper(nullptr, 1);
    EXPECT_EQ(Answers().back(), "again false");
}

TEST_F(GameCenterApiTest, AUserCacheOfTheSameLengthKeepsItsEntriesAndTheDelegateGetsTheCacheItself)
{
    GameCenterPlatform::ClearUsers(2);
    GameCenterPlatform::SetUser(Profile("Ann", "a", 0, nullptr), 0);
    GameCenterPlatform::SetUser(Profile("Bob", "b", 1, nullptr), 1);
    // Asking for the length the cache already has leaves the entries in place, so Ann and Bob
    // survive. The later request for 3 makes a new array of nulls, and the old array stays with
    // whoever holds it.
    GameCenterPlatform::ClearUsers(2);
    GameCenterPlatform::TriggerUsersCallbackWrapper(ProfilesAnswer());
    Ref<Array<Ref<ISocialUserProfile>>> first = s_LastProfiles;
    GameCenterPlatform::ClearUsers(3);
    GameCenterPlatform::TriggerUsersCallbackWrapper(ProfilesAnswer());
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "profiles [Ann:a:false:3,Bob:b:true:3]", "profiles [null,null,null]" }));
    EXPECT_NE(first.GetObject(), s_LastProfiles.GetObject());
    // The array handed over is the cache: the next fill changes it.
    GameCenterPlatform::SetUser(Profile("Cy", "c", 0, nullptr), 2);
    EXPECT_EQ("Cy:c:false:3", ProfileText(s_LastProfiles->at(2)));
}

TEST_F(GameCenterApiTest, ProfilesAndImagesOutsideTheCacheLogAndChangeNothing)
{
    GameCenterPlatform::ClearUsers(1);
    GameCenterPlatform::SetUser(Profile("Ann", "a", 0, nullptr), 0);
    Recorder().Reset();
    fake_engine::LogSink sink;
    GameCenterPlatform::SetUser(Profile("Bob", "b", 0, nullptr), 1);
    // The friend cache is still empty here, and the index is negative as well; this covers the
    // lower bound, while the user call above covers an index equal to the length.
    GameCenterPlatform::SetFriends(Profile("Bob", "b", 0, nullptr), -1);
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterProfileIndex()), 2);
    GameCenterPlatform::SetUserImage(New<Texture2D>(2, 2), 1);
    // Making the texture for the previous line is itself recorded as a texture creation. Clearing
    // the recorder here leaves just the next call to be counted.
    Recorder().Reset();
    GameCenterPlatform::SetFriendImage(nullptr, -1);
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterProfileImageIndex()), 2);
    // A bad image index logs two messages, one for the index and one for the dropped image, so two
    // bad calls give two of each.
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterProfileImageDropped()), 2);
    EXPECT_EQ(Recorder().Count(kTextureCreate), 0u) << "no texture is made for a bad index";
    // Reads the cache back to show that the rejected calls changed neither the stored profile nor
    // its image.
    GameCenterPlatform::TriggerUsersCallbackWrapper(ProfilesAnswer());
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "profiles [Ann:a:false:3]" }));
    EXPECT_EQ(nullptr, s_LastProfiles->at(0)->get_image().Get());
}

// [SECTION] Achievements and their descriptions
TEST_F(GameCenterApiTest, DescriptionsFillTheCacheWithTheirImages)
{
    Ref<Texture2D> image = New<Texture2D>(64, 64);
    GameCenterPlatform::ClearAchievementDescriptions(2);
    GameCenterPlatform::SetAchievementDescription(Description("d0", 1, 10), 0);
    GameCenterPlatform::SetAchievementDescription(Description("d1", 0, 25), 1);
    // Only entry 1 is given an image, so the checks below can tell an image put in the right place
    // from one given to both entries.
    GameCenterPlatform::SetAchievementDescriptionImage(image, 1);
    GameCenterPlatform::TriggerAchievementDescriptionCallback(DescriptionsAnswer());
    ASSERT_EQ(Answers(), (std::vector<std::string>{ "descriptions 2" }));
    Ref<SocialAchievementDescription> second = Cast<SocialAchievementDescription>(s_LastDescriptions->at(1));
    // The text runs id, title, achieved text, unachieved text, points and hidden flag; the hidden
    // number 1 comes out as True.
    EXPECT_EQ("d0 - title - won - not yet - 10 - True", Utf8(Cast<SocialAchievementDescription>(s_LastDescriptions->at(0))->ToString()));
    EXPECT_EQ("d1 - title - won - not yet - 25 - False", Utf8(second->ToString()));
    EXPECT_EQ(image.GetObject(), second->get_image().GetObject());
    EXPECT_EQ(nullptr, Cast<SocialAchievementDescription>(s_LastDescriptions->at(0))->get_image().Get());
}

TEST_F(GameCenterApiTest, ClearingDescriptionsToTheCurrentLengthKeepsTheEntries)
{
    GameCenterPlatform::ClearAchievementDescriptions(1);
    GameCenterPlatform::SetAchievementDescription(Description("kept", 0, 1), 0);
    GameCenterPlatform::ClearAchievementDescriptions(1);
    GameCenterPlatform::TriggerAchievementDescriptionCallback(DescriptionsAnswer());
    EXPECT_EQ("kept", Utf8(s_LastDescriptions->at(0)->get_id()));
    // A different length replaces the whole cache, so the entry is not carried over when it grows
    // from 1 to 2 and index 0 is null again.
    GameCenterPlatform::ClearAchievementDescriptions(2);
    GameCenterPlatform::TriggerAchievementDescriptionCallback(DescriptionsAnswer());
    EXPECT_EQ(nullptr, s_LastDescriptions->at(0).Get());
}

TEST_F(GameCenterApiTest, DescriptionIndexesOutsideTheCache)
{
    GameCenterPlatform::ClearAchievementDescriptions(1);
    // A description outside the cache raises the runtime's index error, whereas a profile outside
    // its cache is logged. A caller must therefore size this cache before filling it.
    EXPECT_EQ("Index was outside the bounds of the array.",
              RaisedMessage<System::IndexOutOfRangeException>([] { GameCenterPlatform::SetAchievementDescription(Description("x", 0, 1), 1); }));
    fake_engine::LogSink sink;
    GameCenterPlatform::SetAchievementDescriptionImage(New<Texture2D>(2, 2), 1);
    // The image setter takes the other way and logs, for an index past the end as for a negative
    // one, and whether or not there is an image.
    GameCenterPlatform::SetAchievementDescriptionImage(nullptr, -1);
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterDescriptionImageIndex()), 2);
}

// The null test comes before the look at the cache, so without a delegate the empty cache goes
// unreported. With one, the notice is logged and the delegate still gets an empty array, which
// lets its owner finish.
TEST_F(GameCenterApiTest, TriggeringDescriptionsWithANullDelegateDoesNothingNotEvenTheNotice)
{
    fake_engine::LogSink sink;
    GameCenterPlatform::ClearAchievementDescriptions(0);
    GameCenterPlatform::TriggerAchievementDescriptionCallback(nullptr);
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterNoAchievementDescriptions()), 0);
    GameCenterPlatform::TriggerAchievementDescriptionCallback(DescriptionsAnswer());
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterNoAchievementDescriptions()), 1);
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "descriptions 0" }));
}

TEST_F(GameCenterApiTest, AchievementsAreConvertedInOrderAndAnEmptyListLogsAndStillAnswers)
{
    Ref<Array<GcAchievementData>> list = Array<GcAchievementData>::New(2);
    // The values follow the record's field order: id, percentage, completed, hidden, then the date
    // in seconds since 1970.
    list->at(0) = GcAchievementData{ Str("a"), 100.0, 1, 1, 1700000000 };
    list->at(1) = GcAchievementData{ Str("b"), 25.5, 0, 0, 0 };
    GameCenterPlatform::AchievementCallbackWrapper(AchievementsAnswer(), list);
    ASSERT_EQ(s_LastAchievements->get_Length(), 2);
    Ref<ISocialAchievement> first = s_LastAchievements->at(0);
    EXPECT_EQ("a", Utf8(first->get_id()));
    EXPECT_EQ(100.0, first->get_percentCompleted());
    EXPECT_TRUE(first->get_completed());
    EXPECT_TRUE(first->get_hidden());
    EXPECT_EQ(TicksSinceEpoch(1700000000), first->get_lastReportedDate().get_Ticks());
    EXPECT_FALSE(s_LastAchievements->at(1)->get_completed());
    // A date of 0 becomes the start of 1970 and not the earliest date DateTime can hold.
    EXPECT_EQ(TicksSinceEpoch(0), s_LastAchievements->at(1)->get_lastReportedDate().get_Ticks());

    fake_engine::LogSink sink;
    GameCenterPlatform::AchievementCallbackWrapper(nullptr, Array<GcAchievementData>::New(0));
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterNoAchievements()), 0) << "a null delegate: nothing at all";
    GameCenterPlatform::AchievementCallbackWrapper(AchievementsAnswer(), Array<GcAchievementData>::New(0));
    EXPECT_EQ(Notices(sink, ApiTexts::GameCenterNoAchievements()), 1);
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "achievements 2", "achievements 0" }));
}

// [SECTION] Scores and the completions of reports
TEST_F(GameCenterApiTest, ScoresJoinTheirHalvesIntoTheSixtyFourBitValue)
{
    Ref<Array<GcScoreData>> list = Array<GcScoreData>::New(3);
    list->at(0) = Score("b", 5, 1, 1000, "p1", 1);
    list->at(1) = Score("b", 0xffffffffu, -1, 0, "p2", 2);
    list->at(2) = Score("b", 0x80000000u, 0, 7, "p3", 3);
    GameCenterPlatform::ScoreLoaderCallbackWrapper(ScoresAnswer(), list);
    ASSERT_EQ(Answers(), (std::vector<std::string>{ "scores 3" }));
    auto text = [](int32_t i) { return ScoreText(Cast<SocialScore>(s_LastScores->at(i))); };
    EXPECT_EQ("b:4294967301:p1:" + std::to_string(TicksSinceEpoch(1000)) + ":fmt:1", text(0));
    EXPECT_EQ("b:-1:p2:" + std::to_string(TicksSinceEpoch(0)) + ":fmt:2", text(1));
    EXPECT_EQ("b:2147483648:p3:" + std::to_string(TicksSinceEpoch(7)) + ":fmt:3", text(2));
    // The same list without a delegate must add no answer, so the count stays at one.
    GameCenterPlatform::ScoreLoaderCallbackWrapper(nullptr, list);
    EXPECT_EQ(Answers().size(), 1u);
}

TEST_F(GameCenterApiTest, ReportAndLoadCompletionsAnswerTheirDelegates)
{
    GameCenterPlatform::ProgressCallbackWrapper(BoolAnswer("progress"), true);
    GameCenterPlatform::ScoreCallbackWrapper(BoolAnswer("score"), false);
    GameCenterPlatform::LeaderboardCallbackWrapper(BoolAnswer("board"), true);
    // The three completions with a null delegate must pass silently; the expected list has room
    // for just the answers above them.
    GameCenterPlatform::ProgressCallbackWrapper(nullptr, true);
    GameCenterPlatform::ScoreCallbackWrapper(nullptr, true);
    GameCenterPlatform::LeaderboardCallbackWrapper(nullptr, true);
    GameCenterPlatform::TriggerResetAchievementCallback(true);  // no reset delegate yet
    EXPECT_EQ(Answers(), (std::vector<std::string>{ "progress true", "score false", "board true" }));
    // A delegate of another kind is the runtime's cast error (its names are the definitions').
    EXPECT_EQ("Unable to cast object of type 'System.Action`1' to type 'System.Action`1'.",
              RaisedMessage<System::InvalidCastException>(
                  [] { GameCenterPlatform::ScoreLoaderCallbackWrapper(BoolAnswer("wrong"), Array<GcScoreData>::New(0)); }));
}

// [SECTION] Leaderboards
TEST_F(GameCenterApiTest, ALeaderboardLoadPassesTheRecordsQueryAndAnEmptyFilterAsNull)
{
    SignIn(true);
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    board->set_id(Str("weekly"));
    board->set_range(SocialRange(3, 7));
    board->set_userScope(SocialUserScope::FriendsOnly);
    board->set_timeScope(SocialTimeScope::Today);
    Service()->LoadScores(board, BoolAnswer("board"));
    ASSERT_EQ(Recorder().Count(kBoardLoad), 1u);
    // The object comes first, as this is an instance call, then the id, the range, the filter, the
    // user scope (FriendsOnly is 1), the time scope (Today is 0) and the delegate. The record's
    // filter is an empty array, and the engine receives null in its place.
    EXPECT_EQ(Recorder().Last(kBoardLoad)->args, "<GcLeaderboard>, \"weekly\", 3, 7, null, 1, 0, <Action`1>");
    EXPECT_TRUE(Answers().empty());

    // The platform asks the engine on each GetLoading and keeps no answer of its own: the result
    // follows the change from true to false, and two calls are counted.
    Recorder().SetResult(kBoardLoading, true);
    EXPECT_TRUE(Service()->GetLoading(board));
    Recorder().SetResult(kBoardLoading, false);
    EXPECT_FALSE(Service()->GetLoading(board));
    EXPECT_EQ(Recorder().Count(kBoardLoading), 2u);
}

TEST_F(GameCenterApiTest, GetLoadingOfALeaderboardNeverLoadedIsFalseWithoutAsking)
{
    SignIn(true);
    Service()->LoadScores(Service()->CreateLeaderboard(), nullptr);
    // Set to true so that a wrong match with the loaded leaderboard would return true. Both
    // records have the same default values, so the match has to go by the object and not by its
    // id.
    Recorder().SetResult(kBoardLoading, true);
    EXPECT_FALSE(Service()->GetLoading(Service()->CreateLeaderboard()));
    EXPECT_EQ(Recorder().Count(kBoardLoading), 0u);
}

TEST_F(GameCenterApiTest, OnlyThePlatformsLeaderboardRecordsCanBeLoaded)
{
    SignIn(true);
    Ref<ISocialLeaderboard> other = New<OtherLeaderboard>();
    EXPECT_EQ("Unable to cast object of type 'OtherLeaderboard' to type 'MorvaEngine.SocialPlatforms.Records.SocialLeaderboard'.",
              RaisedMessage<System::InvalidCastException>([&] { Service()->LoadScores(other, BoolAnswer("other")); }));
    // The cast is made while comparing with a kept load. With no loads there is no comparison, so
    // the foreign record is simply reported as not loading.
    EXPECT_FALSE(Service()->GetLoading(other)) << "no load to compare with";
    // One kept load is enough for the next GetLoading to reach the comparison and raise the cast
    // error.
    Service()->LoadScores(Service()->CreateLeaderboard(), nullptr);
    EXPECT_EQ("Unable to cast object of type 'OtherLeaderboard' to type 'MorvaEngine.SocialPlatforms.Records.SocialLeaderboard'.",
              RaisedMessage<System::InvalidCastException>([&] { Service()->GetLoading(other); }));
}

TEST_F(GameCenterApiTest, ALeaderboardWithAFilterPassesItAndEveryLoadIsKept)
{
    SignIn(true);
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    TextArray filter = board->GetUserFilter();
    EXPECT_EQ(0, filter->get_Length());
    // The record has no filter setter; the platform passes the array it holds.
    Ref<System::Type> type = TypeOf<SocialLeaderboard>();
    Ref<Array<Ref<System::String>>> ids = Array<Ref<System::String>>::New(1);
    ids->at(0) = Str("p1");
    // The field is set by its name through reflection, so this test depends on the record's
    // private field name.
    SetField(board, type, "m_UserFilter", ids);
    Service()->LoadScores(board, nullptr);
    Service()->LoadScores(board, nullptr);
    // Apart from the filter these are the record's defaults: range 1 to 10, Global as 0 and
    // AllTime as 2. A filter with an entry goes down as the array itself.
    EXPECT_EQ(Recorder().Last(kBoardLoad)->args, "<GcLeaderboard>, \"unknown-board\", 1, 10, <String[]>, 0, 2, null");
    Recorder().SetResult(kBoardLoading, true);
    EXPECT_TRUE(Service()->GetLoading(board));
    // Both loads belong to the same record, yet one question reaches the engine, because the
    // search ends at the first match.
    EXPECT_EQ(Recorder().Count(kBoardLoading), 1u) << "the first load of the record answers";
}

TEST_F(GameCenterApiTest, TheLeaderboardsSettersFillItsRecordAndDoNothingWithout)
{
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    Ref<GcLeaderboard> load = New<GcLeaderboard>(board);
    EXPECT_TRUE(load->IsFor(board));
    EXPECT_FALSE(load->IsFor(New<SocialLeaderboard>()));
    // The object is made directly and no load is started, so it holds no native board yet.
    EXPECT_EQ(nullptr, load->GetNativeBoard());
    Ref<Array<GcScoreData>> scores = Array<GcScoreData>::New(2);
    scores->at(0) = Score("b", 9, 0, 10, "p1", 1);
    scores->at(1) = Score("b", 3, 0, 10, "p2", 2);
    // The setters write through to the record given at construction, which is why the checks below
    // read the board and not the load.
    load->SetScores(scores);
    load->SetLocalScore(Score("b", 3, 0, 10, "p2", 2));
    load->SetMaxRange(40);
    load->SetTitle(Str("Best"));
    EXPECT_EQ("ID: 'unknown-board' Title: 'Best' Loading: 'False' Range: [1,10] MaxRange: '40' Scores: '2' UserScope: '0' "
              "TimeScope: '2' UserFilter: '0",
              Utf8(board->ToString()));
    EXPECT_EQ("p1", Utf8(board->get_scores()->at(0)->get_userID()));
    EXPECT_EQ(3, board->get_localUserScore()->get_value());

    // Without a record each setter has to return before it uses its argument, and so a null score
    // array, an empty score and a null title are accepted here. IsFor is false for a real board.
    Ref<GcLeaderboard> none = New<GcLeaderboard>(nullptr);
    none->SetScores(nullptr);
    none->SetLocalScore(GcScoreData{});
    none->SetMaxRange(1);
    none->SetTitle(nullptr);
    EXPECT_FALSE(none->IsFor(board));
}

TEST_F(GameCenterApiTest, FinalisingALeaderboardDisposesItsRequest)
{
    Ref<GcLeaderboard> load = New<GcLeaderboard>(nullptr);
    // Called directly, because the moment at which the collector would finalise the object cannot
    // be relied on in a test.
    load->Finalize();
    ASSERT_EQ(Recorder().Count(kBoardDispose), 1u);
    EXPECT_EQ(Recorder().Last(kBoardDispose)->args, "<GcLeaderboard>");
}

// The tests above build these records in managed code and would not notice a moved field. This one
// pins the offsets, so reordering or resizing a field in one of the records fails here.
TEST_F(GameCenterApiTest, TheRecordsKeepTheEnginesLayout)
{
    struct Field
    {
        const char* record;
        const char* name;
        // A boxed value starts with a 16 byte object header on a 64 bit runtime, so the first
        // field of each record is at 16 and lies at 0 in the bare struct.
        int32_t offset;  // in the boxed value
    };
    // The gaps come from alignment: isFriend at 32 takes 4 bytes, but the image reference after it
    // needs a multiple of 8 and goes to 40. In the same way m_Date at 32 is followed by
    // m_FormattedValue at 40.
    const Field kFields[] = {
        { "GcUserProfileData", "alias", 16 },          { "GcUserProfileData", "playerID", 24 },
        { "GcUserProfileData", "isFriend", 32 },       { "GcUserProfileData", "image", 40 },
        { "GcAchievementData", "m_Identifier", 16 },   { "GcAchievementData", "m_PercentComplete", 24 },
        { "GcAchievementData", "m_IsCompleted", 32 },  { "GcAchievementData", "m_IsHidden", 36 },
        { "GcAchievementData", "m_LastReportedDate", 40 },
        { "GcAchievementDescriptionData", "m_Identifier", 16 }, { "GcAchievementDescriptionData", "m_Title", 24 },
        { "GcAchievementDescriptionData", "m_Image", 32 },      { "GcAchievementDescriptionData", "m_AchievedDescription", 40 },
        { "GcAchievementDescriptionData", "m_UnachievedDescription", 48 },
        { "GcAchievementDescriptionData", "m_IsHidden", 56 },   { "GcAchievementDescriptionData", "m_MaximumPoints", 60 },
        { "GcScoreData", "m_Category", 16 },           { "GcScoreData", "m_ValueLow", 24 },
        { "GcScoreData", "m_ValueHigh", 28 },          { "GcScoreData", "m_Date", 32 },
        { "GcScoreData", "m_FormattedValue", 40 },     { "GcScoreData", "m_PlayerID", 48 },
        { "GcScoreData", "m_Rank", 56 },
    };
    const QuoraxImage* image = QuoraxImageFromName("MorvaEngine.dll");
    for (const Field& f : kFields)
    {
        const QuoraxClass* klass = QuoraxClassFromName(image, "MorvaEngine.SocialPlatforms.GameCenter", f.record);
        // A missing class ends the test here, before the field lookup that needs it. The streamed
        // names say which row of the table failed.
        ASSERT_NE(klass, nullptr) << f.record;
        const QuoraxField* field = QuoraxClassGetFieldFromName(klass, f.name);
        ASSERT_NE(field, nullptr) << f.record << "." << f.name;
        EXPECT_EQ(f.offset, QuoraxFieldGetOffset(field)) << f.record << "." << f.name;
    }
    // An offset does not show whether a field is signed, so the type of the low half is checked
    // separately. It must be unsigned for 0x80000000 to join as 2147483648.
    const QuoraxField* low =
        QuoraxClassGetFieldFromName(QuoraxClassFromName(image, "MorvaEngine.SocialPlatforms.GameCenter", "GcScoreData"), "m_ValueLow");
    EXPECT_STREQ("UInt32", QuoraxClassGetName(QuoraxClassFromType(QuoraxFieldGetType(low))));
}

}  // namespace game_center_platform_tests
