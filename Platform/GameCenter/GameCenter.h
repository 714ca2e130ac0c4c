#pragma once
// [SECTION] The game service, in place of the phone's game-service kit: a recording stand-in
// with scripted answers. Its classes are found by name (or are absent: the kit's framework
// or any one class can be taken away), the local player authenticates through a handler
// the system may call again, players and friends answer with photos or errors,
// achievements, descriptions, scores and leaderboards answer what the test scripted, and a
// view controller stands in for the service's own view.
//
// Completions either run at once on the calling thread or wait until the test runs them,
// on a thread of its choosing (RunDeferredCompletions) or posted to the main run loop.
// The calls the glue makes are recorded in order ("LoadScores id=board scope=2 range=1,1").
// Objects are reference counted (std::shared_ptr stands in for the kit's retain counts).
//
// Index: [SECTION] Stand-in control, Errors and images, Players, Local player,
// Achievements, Scores and leaderboards, View controller.

#include <stdint.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace gamecenter
{
    // [SECTION] Stand-in control
    extern const char kFrameworkPath[];  // "/System/Library/Frameworks/GameKit.framework"

    // True when the kit's bundle at path loads (the stand-in's path only, unless removed).
    bool LoadFramework(const char* path);
    // True when a class of that name exists (after LoadFramework).
    bool LookUpClass(const char* name);

    // Tests: what is installed. The framework and every class are there until removed; the
    // newer kit calls are answered until SetNewerApi(false).
    void SetFrameworkInstalled(bool installed);
    void SetClassInstalled(const char* name, bool installed);
    void SetNewerApi(bool newer);
    bool IsNewerApi();

    enum DeliveryMode
    {
        kDeliverAtOnce,    // completions run inside the call that started them
        kDeliverDeferred,  // completions wait for RunDeferredCompletions
    };
    void SetDeliveryMode(DeliveryMode mode);
    // Runs the completions waiting so far, oldest first, on the calling thread (those they
    // start wait for the next run); answers how many ran.
    int RunDeferredCompletions();
    // Runs the oldest waiting completion; false when none waits.
    bool RunOneDeferredCompletion();
    // Posts one main-run-loop task that runs the completions waiting then.
    void PostDeferredCompletionsToMainRunLoop();
    size_t GetDeferredCompletionCount();

    // The calls recorded so far, in order (any thread).
    std::vector<core::string> GetCallLog();
    bool CallLogContains(const char* entry);
    void RecordCall(const core::string& entry);

    // Tests: everything as at start (players, achievements, scores, scripts, log, modes).
    void ResetStandIn();

    // [SECTION] Errors and images
    struct Error
    {
        core::string localizedDescription;
        bool hasDescription = true;
    };
    typedef std::shared_ptr<const Error> ErrorPtr;
    ErrorPtr MakeError(const char* description);  // null description: an error without one

    // A picture of the kit: its size in points and its PNG encoding.
    struct Image
    {
        double width = 0.0;
        double height = 0.0;
        core::string png;
    };
    typedef std::shared_ptr<const Image> ImagePtr;
    ImagePtr MakeImage(double width, double height, const char* png);

    typedef std::function<void(ImagePtr, ErrorPtr)> ImageHandler;

    // [SECTION] Players
    class Player
    {
    public:
        virtual ~Player() = default;
        core::string playerID;
        bool hasAlias = true;
        core::string alias;
        bool isFriend = false;
        // The photo's answer: the image and/or the error; never answered when told so.
        ImagePtr photo;
        ErrorPtr photoError;
        bool photoNeverAnswers = false;

        // Photo size 0 is small. Records "LoadPhoto <id>".
        void LoadPhotoForSize(int size, ImageHandler done);
    };
    typedef std::shared_ptr<Player> PlayerPtr;
    typedef std::function<void(const std::vector<PlayerPtr>*, ErrorPtr)> PlayersHandler;

    PlayerPtr MakePlayer(const char* playerID, const char* alias, bool isFriend = false);
    // Players the kit knows by identifier.
    void AddKnownPlayer(PlayerPtr player);
    // The known players of the identifiers (unknown ones left out; none at all: a null list);
    // a scripted error answers a null list with it. Records "LoadPlayers a,b".
    void LoadPlayersForIdentifiers(const std::vector<core::string>& identifiers, PlayersHandler done);
    void SetLoadPlayersError(ErrorPtr error);

    // [SECTION] Local player
    class LocalPlayer : public Player
    {
    public:
        typedef std::function<void(host::ViewController*, ErrorPtr)> AuthenticateHandler;

        bool isAuthenticated = false;
        bool isUnderage = false;

        // Newer kit: the handler stays installed; the system calls it at once with the sign-in
        // view (when one is scripted) or with the result, and again whenever it wants.
        bool RespondsToSetAuthenticateHandler() const { return IsNewerApi(); }
        void SetAuthenticateHandler(AuthenticateHandler handler);
        // Older kit: one answer.
        void AuthenticateWithCompletionHandler(std::function<void(ErrorPtr)> done);

        bool RespondsToLoadFriendPlayers() const { return IsNewerApi(); }
        void LoadFriendPlayers(PlayersHandler done);
        void LoadFriends(std::function<void(const std::vector<core::string>*, ErrorPtr)> done);

        // Scripted: the view the kit asks to show at sign-in (not owned; null: none), the
        // result of a sign-in without a view, the friends (null list when hasFriendList is
        // false) and their error.
        host::ViewController* signInView = nullptr;
        bool authenticatesAtOnce = false;
        ErrorPtr authenticationError;
        std::vector<PlayerPtr> friends;
        bool hasFriendList = true;
        ErrorPtr friendsError;

        // Tests, as the system: the user finished signing in (the player's flag is set, then
        // the installed handler or pending completion is called without a view, on the
        // calling thread).
        void FinishSignIn(bool authenticated, ErrorPtr error);
        bool HasAuthenticateHandler() const;

    private:
        AuthenticateHandler m_Handler;
        std::function<void(ErrorPtr)> m_PendingCompletion;
    };
    typedef std::shared_ptr<LocalPlayer> LocalPlayerPtr;
    // The process's local player (null when its class is absent).
    LocalPlayerPtr GetLocalPlayer();

    // [SECTION] Achievements
    class Achievement
    {
    public:
        core::string identifier;
        double percentComplete = 0.0;
        bool hidden = false;
        double lastReportedDate = 0.0;  // seconds since 1970-01-01 UTC
        bool showsCompletionBanner = false;
        bool IsCompleted() const { return percentComplete >= 100.0; }
        // Older kit. Records "ReportAchievement <id> <percent> banner=<0|1>".
        void ReportWithCompletionHandler(std::function<void(ErrorPtr)> done);
    };
    typedef std::shared_ptr<Achievement> AchievementPtr;
    AchievementPtr MakeAchievement(const char* identifier, double percent = 0.0);  // initWithIdentifier:

    // The player's achievements (scripted; a scripted error answers a null list).
    void LoadAchievements(std::function<void(const std::vector<AchievementPtr>*, ErrorPtr)> done);
    void SetPlayerAchievements(const std::vector<AchievementPtr>& achievements);
    void SetLoadAchievementsError(ErrorPtr error);
    // Newer kit: a list at once (each recorded as above).
    bool RespondsToReportAchievements();
    void ReportAchievements(const std::vector<AchievementPtr>& achievements, std::function<void(ErrorPtr)> done);
    void SetReportError(ErrorPtr error);  // achievements and scores
    // Records "ResetAchievements".
    void ResetAchievements(std::function<void(ErrorPtr)> done);
    void SetResetError(ErrorPtr error);

    class AchievementDescription
    {
    public:
        core::string identifier;
        core::string title;
        core::string achievedDescription;
        core::string unachievedDescription;
        bool hidden = false;
        int32_t maximumPoints = 0;
        ImagePtr image;
        ErrorPtr imageError;
        // Records "LoadImage <id>".
        void LoadImage(ImageHandler done);
    };
    typedef std::shared_ptr<AchievementDescription> AchievementDescriptionPtr;
    void LoadAchievementDescriptions(std::function<void(const std::vector<AchievementDescriptionPtr>*, ErrorPtr)> done);
    void SetAchievementDescriptions(const std::vector<AchievementDescriptionPtr>& descriptions);
    void SetLoadDescriptionsError(ErrorPtr error);

    // [SECTION] Scores and leaderboards
    class Score
    {
    public:
        core::string leaderboardIdentifier;  // the category on the older kit
        int64_t value = 0;
        double date = 0.0;  // seconds since 1970-01-01 UTC
        bool hasFormattedValue = true;
        core::string formattedValue;
        core::string playerID;
        int32_t rank = 0;
        // Older kit. Records "ReportScore <board> <value>".
        void ReportWithCompletionHandler(std::function<void(ErrorPtr)> done);
    };
    typedef std::shared_ptr<Score> ScorePtr;
    // initWithLeaderboardIdentifier: on the newer kit, initWithCategory: on the older
    // (recorded as "NewScore <id>" or "NewScoreCategory <id>").
    ScorePtr MakeScore(const char* leaderboardIdentifier);
    bool RespondsToReportScores();
    void ReportScores(const std::vector<ScorePtr>& scores, std::function<void(ErrorPtr)> done);

    class Leaderboard : public std::enable_shared_from_this<Leaderboard>
    {
    public:
        core::string identifier;  // the category on the older kit
        int32_t timeScope = 2;
        int32_t playerScope = 0;
        int32_t rangeLocation = 1;
        int32_t rangeLength = 25;
        uint32_t maxRange = 0;
        bool hasTitle = false;
        core::string title;
        ScorePtr localPlayerScore;
        std::vector<PlayerPtr> players;          // initWithPlayers:
        std::vector<core::string> playerIDs;     // initWithPlayerIDs:

        bool IsLoading() const;
        // The scripted scores of the identifier whose rank lies in the range; maxRange,
        // title and local score from the script. Records
        // "LoadScores id=<id> time=<t> players=<p> range=<location>,<length>".
        void LoadScores(std::function<void(const std::vector<ScorePtr>*, ErrorPtr)> done);

    private:
        std::atomic<int> m_Loading{0};
    };
    typedef std::shared_ptr<Leaderboard> LeaderboardPtr;
    LeaderboardPtr MakeLeaderboard();  // records "NewLeaderboard"
    LeaderboardPtr MakeLeaderboardWithPlayers(const std::vector<PlayerPtr>& players);      // "NewLeaderboardPlayers n"
    LeaderboardPtr MakeLeaderboardWithPlayerIDs(const std::vector<core::string>& ids);     // "NewLeaderboardPlayerIDs n"
    // Scripted answers of every leaderboard of that identifier.
    void SetLeaderboardScores(const char* identifier, const std::vector<ScorePtr>& scores);
    void SetLeaderboardFacts(uint32_t maxRange, const char* title, ScorePtr localPlayerScore);
    void SetLoadScoresError(ErrorPtr error);

    // [SECTION] View controller
    class GameCenterViewController;
    class GameCenterControllerDelegate
    {
    public:
        virtual ~GameCenterControllerDelegate() = default;
        virtual void GameCenterViewControllerDidFinish(GameCenterViewController* controller) = 0;
    };

    // The service's own view (leaderboards 0, achievements 1). Its setters are recorded
    // ("SetViewState 0", "SetLeaderboardIdentifier b", "SetLeaderboardCategory b",
    // "SetTimeScope 1").
    class GameCenterViewController : public host::ViewController
    {
    public:
        void SetGameCenterDelegate(GameCenterControllerDelegate* delegate) { m_Delegate = delegate; }
        GameCenterControllerDelegate* GetGameCenterDelegate() const { return m_Delegate; }
        void SetViewState(int32_t state);
        int32_t GetViewState() const { return m_ViewState; }
        bool RespondsToLeaderboardIdentifier() const { return IsNewerApi(); }
        void SetLeaderboardIdentifier(const core::string& identifier);
        void SetLeaderboardCategory(const core::string& category);
        void SetLeaderboardTimeScope(int32_t scope);
        // Tests, as the user: the view is done (its delegate is told).
        void Finish();

    private:
        GameCenterControllerDelegate* m_Delegate = nullptr;
        int32_t m_ViewState = -1;
    };
    // A new controller (the caller owns it); null when its class is absent.
    GameCenterViewController* NewGameCenterViewController();
}
