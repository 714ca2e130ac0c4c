// The game-service stand-in: scripted answers, recorded calls, completions at once or
// deferred.

#include "Platform/GameCenter/GameCenter.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "Platform/Host/HostRunLoop.h"

namespace gamecenter
{
    const char kFrameworkPath[] = "/System/Library/Frameworks/GameKit.framework";

    namespace
    {
        const char* const kClassNames[] = {
            "GKLeaderboardViewController", "GKScore", "GKAchievement", "GKAchievementDescription", "GKLeaderboard",
            "GKPlayer", "GKAchievementViewController", "GKGameCenterViewController", "GKLocalPlayer",
        };

        struct StandIn
        {
            bool frameworkInstalled = true;
            std::set<std::string> removedClasses;
            bool newerApi = true;
            DeliveryMode mode = kDeliverAtOnce;
            std::vector<std::function<void()>> deferred;
            std::vector<core::string> log;

            std::map<std::string, PlayerPtr> knownPlayers;
            ErrorPtr loadPlayersError;
            LocalPlayerPtr localPlayer;

            std::vector<AchievementPtr> achievements;
            ErrorPtr loadAchievementsError;
            ErrorPtr reportError;
            ErrorPtr resetError;
            std::vector<AchievementDescriptionPtr> descriptions;
            ErrorPtr loadDescriptionsError;

            std::map<std::string, std::vector<ScorePtr>> scores;
            uint32_t maxRange = 0;
            bool hasTitle = false;
            core::string title;
            ScorePtr localPlayerScore;
            ErrorPtr loadScoresError;
        };

        std::recursive_mutex& Lock()
        {
            static std::recursive_mutex* lock = new std::recursive_mutex;
            return *lock;
        }

        StandIn& Get()
        {
            static StandIn* standIn = new StandIn;
            return *standIn;
        }

        // Runs the completion now or keeps it for the test.
        void Deliver(std::function<void()> completion)
        {
            StandIn& s = Get();
            {
                std::lock_guard<std::recursive_mutex> hold(Lock());
                if (s.mode == kDeliverDeferred)
                {
                    s.deferred.push_back(std::move(completion));
                    return;
                }
            }
            completion();
        }

        bool ClassPresent(const char* name)
        {
            StandIn& s = Get();
            std::lock_guard<std::recursive_mutex> hold(Lock());
            return s.frameworkInstalled && s.removedClasses.count(name) == 0;
        }

        core::string Joined(const std::vector<core::string>& items)
        {
            core::string out;
            for (size_t i = 0; i < items.size(); ++i)
            {
                if (i > 0)
                    out += ",";
                out += items[i];
            }
            return out;
        }

        core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
        core::string Format(const char* format, ...)
        {
            char buffer[512];
            va_list args;
            va_start(args, format);
            vsnprintf(buffer, sizeof(buffer), format, args);
            va_end(args);
            return core::string(buffer);
        }
    }

    // [SECTION] Stand-in control
    bool LoadFramework(const char* path)
    {
        RecordCall("LoadFramework");
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        return s.frameworkInstalled && path != nullptr && strcmp(path, kFrameworkPath) == 0;
    }

    bool LookUpClass(const char* name)
    {
        if (name == nullptr)
            return false;
        bool known = false;
        for (const char* candidate : kClassNames)
            known = known || strcmp(candidate, name) == 0;
        return known && ClassPresent(name);
    }

    void SetFrameworkInstalled(bool installed)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.frameworkInstalled = installed;
    }

    void SetClassInstalled(const char* name, bool installed)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        if (installed)
            s.removedClasses.erase(name);
        else
            s.removedClasses.insert(name);
    }

    void SetNewerApi(bool newer)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.newerApi = newer;
    }

    bool IsNewerApi()
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        return s.newerApi;
    }

    void SetDeliveryMode(DeliveryMode mode)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.mode = mode;
    }

    int RunDeferredCompletions()
    {
        StandIn& s = Get();
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard<std::recursive_mutex> hold(Lock());
            batch.swap(s.deferred);
        }
        for (std::function<void()>& completion : batch)
            completion();
        return (int)batch.size();
    }

    bool RunOneDeferredCompletion()
    {
        StandIn& s = Get();
        std::function<void()> completion;
        {
            std::lock_guard<std::recursive_mutex> hold(Lock());
            if (s.deferred.empty())
                return false;
            completion = std::move(s.deferred.front());
            s.deferred.erase(s.deferred.begin());
        }
        completion();
        return true;
    }

    void PostDeferredCompletionsToMainRunLoop()
    {
        host::DispatchAsyncMain([](void*) { RunDeferredCompletions(); }, nullptr);
    }

    size_t GetDeferredCompletionCount()
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        return s.deferred.size();
    }

    std::vector<core::string> GetCallLog()
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        return s.log;
    }

    bool CallLogContains(const char* entry)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        return std::find(s.log.begin(), s.log.end(), core::string(entry)) != s.log.end();
    }

    void RecordCall(const core::string& entry)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.log.push_back(entry);
    }

    void ResetStandIn()
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s = StandIn();
    }

    // [SECTION] Errors and images
    ErrorPtr MakeError(const char* description)
    {
        std::shared_ptr<Error> error = std::make_shared<Error>();
        error->hasDescription = description != nullptr;
        error->localizedDescription = description != nullptr ? description : "";
        return error;
    }

    ImagePtr MakeImage(double width, double height, const char* png)
    {
        std::shared_ptr<Image> image = std::make_shared<Image>();
        image->width = width;
        image->height = height;
        image->png = png != nullptr ? png : "";
        return image;
    }

    // [SECTION] Players
    void Player::LoadPhotoForSize(int size, ImageHandler done)
    {
        RecordCall(Format("LoadPhoto %s size=%d", playerID.c_str(), size));
        if (photoNeverAnswers || !done)
            return;
        ImagePtr image = photo;
        ErrorPtr error = photoError;
        Deliver([done, image, error]() { done(image, error); });
    }

    PlayerPtr MakePlayer(const char* playerID, const char* alias, bool isFriend)
    {
        PlayerPtr player = std::make_shared<Player>();
        player->playerID = playerID != nullptr ? playerID : "";
        player->hasAlias = alias != nullptr;
        player->alias = alias != nullptr ? alias : "";
        player->isFriend = isFriend;
        return player;
    }

    void AddKnownPlayer(PlayerPtr player)
    {
        if (!player)
            return;
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.knownPlayers[player->playerID.c_str()] = player;
    }

    void LoadPlayersForIdentifiers(const std::vector<core::string>& identifiers, PlayersHandler done)
    {
        RecordCall("LoadPlayers " + Joined(identifiers));
        StandIn& s = Get();
        std::shared_ptr<std::vector<PlayerPtr>> players;
        ErrorPtr error;
        {
            std::lock_guard<std::recursive_mutex> hold(Lock());
            error = s.loadPlayersError;
            if (!error)
            {
                for (const core::string& id : identifiers)
                {
                    auto found = s.knownPlayers.find(id.c_str());
                    if (found != s.knownPlayers.end())
                    {
                        if (!players)
                            players = std::make_shared<std::vector<PlayerPtr>>();
                        players->push_back(found->second);
                    }
                }
            }
        }
        if (!done)
            return;
        Deliver([done, players, error]() { done(players.get(), error); });
    }

    void SetLoadPlayersError(ErrorPtr error)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.loadPlayersError = error;
    }

    // [SECTION] Local player
    LocalPlayerPtr GetLocalPlayer()
    {
        if (!ClassPresent("GKLocalPlayer"))
            return nullptr;
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        if (!s.localPlayer)
            s.localPlayer = std::make_shared<LocalPlayer>();
        return s.localPlayer;
    }

    void LocalPlayer::SetAuthenticateHandler(AuthenticateHandler handler)
    {
        RecordCall("SetAuthenticateHandler");
        m_Handler = handler;
        if (!handler)
            return;
        host::ViewController* view = signInView;
        if (view == nullptr && !authenticatesAtOnce && !authenticationError)
            return;  // the system answers later (FinishSignIn)
        if (view == nullptr)
            isAuthenticated = authenticatesAtOnce && !authenticationError;
        ErrorPtr error = view == nullptr ? authenticationError : nullptr;
        Deliver([handler, view, error]() { handler(view, error); });
    }

    void LocalPlayer::AuthenticateWithCompletionHandler(std::function<void(ErrorPtr)> done)
    {
        RecordCall("AuthenticateWithCompletionHandler");
        if (!done)
            return;
        if (!authenticatesAtOnce && !authenticationError)
        {
            m_PendingCompletion = done;
            return;
        }
        isAuthenticated = authenticatesAtOnce && !authenticationError;
        ErrorPtr error = authenticationError;
        Deliver([done, error]() { done(error); });
    }

    void LocalPlayer::FinishSignIn(bool authenticated, ErrorPtr error)
    {
        isAuthenticated = authenticated;
        if (m_Handler)
            m_Handler(nullptr, error);
        else if (m_PendingCompletion)
        {
            std::function<void(ErrorPtr)> done = m_PendingCompletion;
            m_PendingCompletion = nullptr;
            done(error);
        }
    }

    bool LocalPlayer::HasAuthenticateHandler() const { return (bool)m_Handler; }

    void LocalPlayer::LoadFriendPlayers(PlayersHandler done)
    {
        RecordCall("LoadFriendPlayers");
        if (!done)
            return;
        std::shared_ptr<std::vector<PlayerPtr>> list;
        if (hasFriendList)
            list = std::make_shared<std::vector<PlayerPtr>>(friends);
        ErrorPtr error = friendsError;
        Deliver([done, list, error]() { done(list.get(), error); });
    }

    void LocalPlayer::LoadFriends(std::function<void(const std::vector<core::string>*, ErrorPtr)> done)
    {
        RecordCall("LoadFriends");
        if (!done)
            return;
        std::shared_ptr<std::vector<core::string>> ids;
        if (hasFriendList)
        {
            ids = std::make_shared<std::vector<core::string>>();
            for (const PlayerPtr& player : friends)
                ids->push_back(player->playerID);
        }
        ErrorPtr error = friendsError;
        Deliver([done, ids, error]() { done(ids.get(), error); });
    }

    // [SECTION] Achievements
    namespace
    {
        void RecordReport(const Achievement& achievement)
        {
            RecordCall(Format("ReportAchievement %s %g banner=%d", achievement.identifier.c_str(), achievement.percentComplete,
                              achievement.showsCompletionBanner ? 1 : 0));
        }

        ErrorPtr ReportError()
        {
            StandIn& s = Get();
            std::lock_guard<std::recursive_mutex> hold(Lock());
            return s.reportError;
        }
    }

    void Achievement::ReportWithCompletionHandler(std::function<void(ErrorPtr)> done)
    {
        RecordReport(*this);
        ErrorPtr error = ReportError();
        if (done)
            Deliver([done, error]() { done(error); });
    }

    AchievementPtr MakeAchievement(const char* identifier, double percent)
    {
        AchievementPtr achievement = std::make_shared<Achievement>();
        achievement->identifier = identifier != nullptr ? identifier : "";
        achievement->percentComplete = percent;
        return achievement;
    }

    void LoadAchievements(std::function<void(const std::vector<AchievementPtr>*, ErrorPtr)> done)
    {
        RecordCall("LoadAchievements");
        StandIn& s = Get();
        std::shared_ptr<std::vector<AchievementPtr>> list;
        ErrorPtr error;
        {
            std::lock_guard<std::recursive_mutex> hold(Lock());
            error = s.loadAchievementsError;
            if (!error)
                list = std::make_shared<std::vector<AchievementPtr>>(s.achievements);
        }
        if (done)
            Deliver([done, list, error]() { done(list.get(), error); });
    }

    void SetPlayerAchievements(const std::vector<AchievementPtr>& achievements)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.achievements = achievements;
    }

    void SetLoadAchievementsError(ErrorPtr error)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.loadAchievementsError = error;
    }

    bool RespondsToReportAchievements() { return ClassPresent("GKAchievement") && IsNewerApi(); }

    void ReportAchievements(const std::vector<AchievementPtr>& achievements, std::function<void(ErrorPtr)> done)
    {
        for (const AchievementPtr& achievement : achievements)
            RecordReport(*achievement);
        ErrorPtr error = ReportError();
        if (done)
            Deliver([done, error]() { done(error); });
    }

    void SetReportError(ErrorPtr error)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.reportError = error;
    }

    void ResetAchievements(std::function<void(ErrorPtr)> done)
    {
        RecordCall("ResetAchievements");
        StandIn& s = Get();
        ErrorPtr error;
        {
            std::lock_guard<std::recursive_mutex> hold(Lock());
            error = s.resetError;
        }
        if (done)
            Deliver([done, error]() { done(error); });
    }

    void SetResetError(ErrorPtr error)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.resetError = error;
    }

    void AchievementDescription::LoadImage(ImageHandler done)
    {
        RecordCall("LoadImage " + identifier);
        ImagePtr picture = image;
        ErrorPtr error = imageError;
        if (done)
            Deliver([done, picture, error]() { done(picture, error); });
    }

    void LoadAchievementDescriptions(std::function<void(const std::vector<AchievementDescriptionPtr>*, ErrorPtr)> done)
    {
        RecordCall("LoadAchievementDescriptions");
        StandIn& s = Get();
        std::shared_ptr<std::vector<AchievementDescriptionPtr>> list;
        ErrorPtr error;
        {
            std::lock_guard<std::recursive_mutex> hold(Lock());
            error = s.loadDescriptionsError;
            if (!error)
                list = std::make_shared<std::vector<AchievementDescriptionPtr>>(s.descriptions);
        }
        if (done)
            Deliver([done, list, error]() { done(list.get(), error); });
    }

    void SetAchievementDescriptions(const std::vector<AchievementDescriptionPtr>& descriptions)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.descriptions = descriptions;
    }

    void SetLoadDescriptionsError(ErrorPtr error)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.loadDescriptionsError = error;
    }

    // [SECTION] Scores and leaderboards
    void Score::ReportWithCompletionHandler(std::function<void(ErrorPtr)> done)
    {
        RecordCall(Format("ReportScore %s %lld", leaderboardIdentifier.c_str(), (long long)value));
        ErrorPtr error = ReportError();
        if (done)
            Deliver([done, error]() { done(error); });
    }

    ScorePtr MakeScore(const char* leaderboardIdentifier)
    {
        ScorePtr score = std::make_shared<Score>();
        score->leaderboardIdentifier = leaderboardIdentifier != nullptr ? leaderboardIdentifier : "";
        RecordCall((IsNewerApi() ? "NewScore " : "NewScoreCategory ") + score->leaderboardIdentifier);
        return score;
    }

    bool RespondsToReportScores() { return ClassPresent("GKScore") && IsNewerApi(); }

    void ReportScores(const std::vector<ScorePtr>& scores, std::function<void(ErrorPtr)> done)
    {
        for (const ScorePtr& score : scores)
            RecordCall(Format("ReportScore %s %lld", score->leaderboardIdentifier.c_str(), (long long)score->value));
        ErrorPtr error = ReportError();
        if (done)
            Deliver([done, error]() { done(error); });
    }

    bool Leaderboard::IsLoading() const { return m_Loading.load() > 0; }

    void Leaderboard::LoadScores(std::function<void(const std::vector<ScorePtr>*, ErrorPtr)> done)
    {
        RecordCall(Format("LoadScores id=%s time=%d players=%d range=%d,%d", identifier.c_str(), timeScope, playerScope,
                          rangeLocation, rangeLength));
        StandIn& s = Get();
        std::shared_ptr<std::vector<ScorePtr>> list;
        ErrorPtr error;
        {
            std::lock_guard<std::recursive_mutex> hold(Lock());
            error = s.loadScoresError;
            if (!error)
            {
                list = std::make_shared<std::vector<ScorePtr>>();
                auto found = s.scores.find(identifier.c_str());
                if (found != s.scores.end())
                    for (const ScorePtr& score : found->second)
                        if (score->rank >= rangeLocation && score->rank < rangeLocation + rangeLength)
                            list->push_back(score);
                maxRange = s.maxRange;
                hasTitle = s.hasTitle;
                title = s.title;
                localPlayerScore = s.localPlayerScore;
            }
        }
        ++m_Loading;
        // The kit keeps the leaderboard while it loads.
        std::shared_ptr<Leaderboard> self = shared_from_this();
        Deliver([done, list, error, self]() {
            if (done)
                done(list.get(), error);
            --self->m_Loading;
        });
    }

    LeaderboardPtr MakeLeaderboard()
    {
        RecordCall("NewLeaderboard");
        return std::make_shared<Leaderboard>();
    }

    LeaderboardPtr MakeLeaderboardWithPlayers(const std::vector<PlayerPtr>& players)
    {
        RecordCall(Format("NewLeaderboardPlayers %d", (int)players.size()));
        LeaderboardPtr board = std::make_shared<Leaderboard>();
        board->players = players;
        return board;
    }

    LeaderboardPtr MakeLeaderboardWithPlayerIDs(const std::vector<core::string>& ids)
    {
        RecordCall(Format("NewLeaderboardPlayerIDs %d", (int)ids.size()));
        LeaderboardPtr board = std::make_shared<Leaderboard>();
        board->playerIDs = ids;
        return board;
    }

    void SetLeaderboardScores(const char* identifier, const std::vector<ScorePtr>& scores)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.scores[identifier != nullptr ? identifier : ""] = scores;
    }

    void SetLeaderboardFacts(uint32_t maxRange, const char* title, ScorePtr localPlayerScore)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.maxRange = maxRange;
        s.hasTitle = title != nullptr;
        s.title = title != nullptr ? title : "";
        s.localPlayerScore = localPlayerScore;
    }

    void SetLoadScoresError(ErrorPtr error)
    {
        StandIn& s = Get();
        std::lock_guard<std::recursive_mutex> hold(Lock());
        s.loadScoresError = error;
    }

    // [SECTION] View controller
    void GameCenterViewController::SetViewState(int32_t state)
    {
        m_ViewState = state;
        RecordCall(Format("SetViewState %d", state));
    }

    void GameCenterViewController::SetLeaderboardIdentifier(const core::string& identifier)
    {
        RecordCall("SetLeaderboardIdentifier " + identifier);
    }

    void GameCenterViewController::SetLeaderboardCategory(const core::string& category)
    {
        RecordCall("SetLeaderboardCategory " + category);
    }

    void GameCenterViewController::SetLeaderboardTimeScope(int32_t scope) { RecordCall(Format("SetTimeScope %d", scope)); }

    void GameCenterViewController::Finish()
    {
        if (m_Delegate != nullptr)
            m_Delegate->GameCenterViewControllerDidFinish(this);
    }

    GameCenterViewController* NewGameCenterViewController()
    {
        if (!ClassPresent("GKGameCenterViewController"))
            return nullptr;
        return new GameCenterViewController;
    }
}
