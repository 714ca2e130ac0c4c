#pragma once
// [SECTION] MorvaEngine.SocialPlatforms.GameCenter: the social service over the platform's
// game service. GameCenterPlatform sends each request down through one internal call with
// the caller's delegate as an untyped object; the engine answers by calling the static entry
// points below by name, handing the delegate back:
//   - cache fills (Clear…, Set…) come straight from the service's handlers, on any thread;
//   - completions (Trigger…, …CallbackWrapper) come from the Game Center queue, one per
//     frame at the end of the frame, on the main thread.
// The static state is not locked. The Gc… records are the value types the engine fills in
// place: the shell's records mirror them field for field (Classes/ShellEngine/GameCenter.cpp),
// so their fields keep this order.
//
// Index: the service interface | records | GcLeaderboard | GameCenterPlatform.

#include "Managed/Api/SocialPlatforms/SocialRecords.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine::SocialPlatforms
{
    // [SECTION] The service interface
    using BoolCallback = Ref<System::Action<bool>>;
    using AuthenticateCallback = Ref<System::Action<bool, Ref<System::String>>>;
    using ProfilesCallback = Ref<System::Action<Ref<Array<Ref<ISocialUserProfile>>>>>;
    using AchievementsCallback = Ref<System::Action<Ref<Array<Ref<ISocialAchievement>>>>>;
    using DescriptionsCallback = Ref<System::Action<Ref<Array<Ref<ISocialAchievementDescription>>>>>;
    using ScoresCallback = Ref<System::Action<Ref<Array<Ref<ISocialScore>>>>>;

    class ISocialService
    {
        QUORAX_INTERFACE(ISocialService, "MorvaEngine.SocialPlatforms", "ISocialService")

    public:
        struct Table
        {
            Ref<ISocialLocalUser> (*get_localUser)(QuoraxObject* self);
            void (*Authenticate)(QuoraxObject* self, Ref<ISocialLocalUser> user, BoolCallback callback);
            void (*AuthenticateWithError)(QuoraxObject* self, Ref<ISocialLocalUser> user, AuthenticateCallback callback);
            void (*LoadFriends)(QuoraxObject* self, Ref<ISocialLocalUser> user, BoolCallback callback);
            void (*LoadUsers)(QuoraxObject* self, TextArray userIDs, ProfilesCallback callback);
            void (*LoadAchievementDescriptions)(QuoraxObject* self, DescriptionsCallback callback);
            void (*LoadAchievements)(QuoraxObject* self, AchievementsCallback callback);
            void (*ReportProgress)(QuoraxObject* self, Ref<System::String> id, double progress, BoolCallback callback);
            void (*ReportScore)(QuoraxObject* self, int64_t score, Ref<System::String> board, BoolCallback callback);
            void (*LoadScores)(QuoraxObject* self, Ref<System::String> category, ScoresCallback callback);
            void (*LoadLeaderboardScores)(QuoraxObject* self, Ref<ISocialLeaderboard> board, BoolCallback callback);
            bool (*GetLoading)(QuoraxObject* self, Ref<ISocialLeaderboard> board);
            void (*ShowAchievementsUI)(QuoraxObject* self);
            void (*ShowLeaderboardUI)(QuoraxObject* self);
            Ref<ISocialLeaderboard> (*CreateLeaderboard)(QuoraxObject* self);
            Ref<ISocialAchievement> (*CreateAchievement)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_localUser(); },
            [](QuoraxObject* self, Ref<ISocialLocalUser> user, BoolCallback callback) { Self<C>(self)->Authenticate(user, callback); },
            [](QuoraxObject* self, Ref<ISocialLocalUser> user, AuthenticateCallback callback) { Self<C>(self)->Authenticate(user, callback); },
            [](QuoraxObject* self, Ref<ISocialLocalUser> user, BoolCallback callback) { Self<C>(self)->LoadFriends(user, callback); },
            [](QuoraxObject* self, TextArray userIDs, ProfilesCallback callback) { Self<C>(self)->LoadUsers(userIDs, callback); },
            [](QuoraxObject* self, DescriptionsCallback callback) { Self<C>(self)->LoadAchievementDescriptions(callback); },
            [](QuoraxObject* self, AchievementsCallback callback) { Self<C>(self)->LoadAchievements(callback); },
            [](QuoraxObject* self, Ref<System::String> id, double progress, BoolCallback callback) {
                Self<C>(self)->ReportProgress(id, progress, callback);
            },
            [](QuoraxObject* self, int64_t score, Ref<System::String> board, BoolCallback callback) {
                Self<C>(self)->ReportScore(score, board, callback);
            },
            [](QuoraxObject* self, Ref<System::String> category, ScoresCallback callback) { Self<C>(self)->LoadScores(category, callback); },
            [](QuoraxObject* self, Ref<ISocialLeaderboard> board, BoolCallback callback) { Self<C>(self)->LoadScores(board, callback); },
            [](QuoraxObject* self, Ref<ISocialLeaderboard> board) { return Self<C>(self)->GetLoading(board); },
            [](QuoraxObject* self) { Self<C>(self)->ShowAchievementsUI(); },
            [](QuoraxObject* self) { Self<C>(self)->ShowLeaderboardUI(); },
            [](QuoraxObject* self) { return Self<C>(self)->CreateLeaderboard(); },
            [](QuoraxObject* self) { return Self<C>(self)->CreateAchievement(); },
        };
        Ref<ISocialLocalUser> get_localUser() { return QuoraxTable().get_localUser(QuoraxThis()); }
        void Authenticate(Ref<ISocialLocalUser> user, BoolCallback callback) { QuoraxTable().Authenticate(QuoraxThis(), user, callback); }
        void Authenticate(Ref<ISocialLocalUser> user, AuthenticateCallback callback)
        {
            QuoraxTable().AuthenticateWithError(QuoraxThis(), user, callback);
        }
        void LoadFriends(Ref<ISocialLocalUser> user, BoolCallback callback) { QuoraxTable().LoadFriends(QuoraxThis(), user, callback); }
        void LoadUsers(TextArray userIDs, ProfilesCallback callback) { QuoraxTable().LoadUsers(QuoraxThis(), userIDs, callback); }
        void LoadAchievementDescriptions(DescriptionsCallback callback) { QuoraxTable().LoadAchievementDescriptions(QuoraxThis(), callback); }
        void LoadAchievements(AchievementsCallback callback) { QuoraxTable().LoadAchievements(QuoraxThis(), callback); }
        void ReportProgress(Ref<System::String> id, double progress, BoolCallback callback)
        {
            QuoraxTable().ReportProgress(QuoraxThis(), id, progress, callback);
        }
        void ReportScore(int64_t score, Ref<System::String> board, BoolCallback callback)
        {
            QuoraxTable().ReportScore(QuoraxThis(), score, board, callback);
        }
        void LoadScores(Ref<System::String> category, ScoresCallback callback) { QuoraxTable().LoadScores(QuoraxThis(), category, callback); }
        void LoadScores(Ref<ISocialLeaderboard> board, BoolCallback callback)
        {
            QuoraxTable().LoadLeaderboardScores(QuoraxThis(), board, callback);
        }
        bool GetLoading(Ref<ISocialLeaderboard> board) { return QuoraxTable().GetLoading(QuoraxThis(), board); }
        void ShowAchievementsUI() { QuoraxTable().ShowAchievementsUI(QuoraxThis()); }
        void ShowLeaderboardUI() { QuoraxTable().ShowLeaderboardUI(QuoraxThis()); }
        Ref<ISocialLeaderboard> CreateLeaderboard() { return QuoraxTable().CreateLeaderboard(QuoraxThis()); }
        Ref<ISocialAchievement> CreateAchievement() { return QuoraxTable().CreateAchievement(QuoraxThis()); }
    };
}

namespace MorvaEngine::SocialPlatforms::GameCenter
{
    using Records::SocialAchievement;
    using Records::SocialAchievementDescription;
    using Records::SocialLeaderboard;
    using Records::SocialLocalUser;
    using Records::SocialScore;
    using Records::SocialUserProfile;

    // [SECTION] Records the engine fills. Dates are whole seconds since 1970-01-01 00:00:00.
    struct GcUserProfileData
    {
        QUORAX_STRUCT(GcUserProfileData, "MorvaEngine.SocialPlatforms.GameCenter", "GcUserProfileData")
        Ref<System::String> alias;
        Ref<System::String> playerID;
        int32_t isFriend;  // 1: a friend
        Ref<Texture2D> image;

        Ref<SocialUserProfile> ToRecord() const;  // state 3
        // The record at index when it lies inside the cache; else a notice and nothing stored.
        void StoreInto(ProfileArray cache, int32_t index) const;
    };

    struct GcAchievementData
    {
        QUORAX_STRUCT(GcAchievementData, "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementData")
        Ref<System::String> m_Identifier;
        double m_PercentComplete;
        int32_t m_IsCompleted;
        int32_t m_IsHidden;
        int32_t m_LastReportedDate;

        Ref<SocialAchievement> ToRecord() const;
    };

    struct GcAchievementDescriptionData
    {
        QUORAX_STRUCT(GcAchievementDescriptionData, "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData")
        Ref<System::String> m_Identifier;
        Ref<System::String> m_Title;
        Ref<Texture2D> m_Image;
        Ref<System::String> m_AchievedDescription;
        Ref<System::String> m_UnachievedDescription;
        int32_t m_IsHidden;
        int32_t m_MaximumPoints;

        Ref<SocialAchievementDescription> ToRecord() const;
    };

    struct GcScoreData
    {
        QUORAX_STRUCT(GcScoreData, "MorvaEngine.SocialPlatforms.GameCenter", "GcScoreData")
        Ref<System::String> m_Category;  // the leaderboard id
        uint32_t m_ValueLow;             // the 64-bit score, low half first
        int32_t m_ValueHigh;
        int32_t m_Date;
        Ref<System::String> m_FormattedValue;
        Ref<System::String> m_PlayerID;
        int32_t m_Rank;

        int64_t Value() const;
        Ref<SocialScore> ToRecord() const;
    };

    // [SECTION] GcLeaderboard: one leaderboard load and the record it fills. The engine keeps
    // its request in m_NativeBoard (zero when there is none) and calls the Set… members by
    // name while the scores arrive; each does nothing without a record.
    class GcLeaderboard final : public System::Object
    {
        QUORAX_CLASS(GcLeaderboard, "MorvaEngine.SocialPlatforms.GameCenter", "GcLeaderboard", System::Object)

    public:
        explicit GcLeaderboard(Ref<SocialLeaderboard> board);

        bool IsFor(Ref<SocialLeaderboard> board) { return ReferenceEquals(board, m_GenericLeaderboard); }
        void SetScores(Ref<Array<GcScoreData>> scores);
        void SetLocalScore(GcScoreData score);
        void SetMaxRange(uint32_t maxRange);
        void SetTitle(Ref<System::String> title);

        // userIDs null: every player.
        void Internal_LoadScores(Ref<System::String> category, int32_t from, int32_t count, TextArray userIDs, int32_t playerScope,
                                 int32_t timeScope, Ref<System::Object> callback);
        bool Loading();
        void Dispose();
        // Dispose, then the base finalisation (also when Dispose throws).
        void Finalize() override;

        void* GetNativeBoard() const { return m_NativeBoard; }

    private:
        void* m_NativeBoard;
        Ref<SocialLeaderboard> m_GenericLeaderboard;
    };

    // [SECTION] GameCenterPlatform. A request made while the local user is not signed in logs
    // the notice and answers at once (false, or an empty array); a null delegate is never
    // called. The entry points the engine calls are public here for tests, private to scripts.
    class GameCenterPlatform final : public System::Object
    {
        QUORAX_CLASS(GameCenterPlatform, "MorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", System::Object, ISocialService)
        QUORAX_CCTOR(GameCenterPlatform)

    public:
        GameCenterPlatform();  // all state is static

        // Requests
        // Wraps the delegate and calls the other overload through the service interface.
        void Authenticate(Ref<ISocialLocalUser> user, BoolCallback callback);
        // The newest delegate waits for the engine's answer (an earlier one is dropped).
        void Authenticate(Ref<ISocialLocalUser> user, AuthenticateCallback callback);
        // Made on first use; filled from the platform while it reports signed in and the
        // user still has the default id.
        Ref<ISocialLocalUser> get_localUser();
        void LoadFriends(Ref<ISocialLocalUser> user, BoolCallback callback);
        void LoadUsers(TextArray userIDs, ProfilesCallback callback);
        void LoadAchievementDescriptions(DescriptionsCallback callback);
        void LoadAchievements(AchievementsCallback callback);
        void ReportProgress(Ref<System::String> id, double progress, BoolCallback callback);
        void ReportScore(int64_t score, Ref<System::String> board, BoolCallback callback);
        void LoadScores(Ref<System::String> category, ScoresCallback callback);
        // board must be a SocialLeaderboard (InvalidCastException otherwise); every load is
        // kept for GetLoading for the rest of the run.
        void LoadScores(Ref<ISocialLeaderboard> board, BoolCallback callback);
        bool GetLoading(Ref<ISocialLeaderboard> board);
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        Ref<ISocialLeaderboard> CreateLeaderboard();
        Ref<ISocialAchievement> CreateAchievement();
        // Without a sign-in test:
        static void ShowLeaderboardUI(Ref<System::String> leaderboardID, SocialTimeScope timeScope);
        static void ResetAllAchievements(BoolCallback callback);  // the delegate is kept after use
        static void ShowDefaultAchievementBanner(bool value);

        static bool VerifyAuthentication();

        // Entry points of the engine
        static void AuthenticateCallbackWrapper(int32_t result, Ref<System::String> error);
        static void PopulateLocalUser();
        static void ClearFriends(int32_t size);
        static void ClearUsers(int32_t size);
        static void SetFriends(GcUserProfileData data, int32_t index);
        static void SetUser(GcUserProfileData data, int32_t index);
        static void SetFriendImage(Ref<Texture2D> texture, int32_t index);
        static void SetUserImage(Ref<Texture2D> texture, int32_t index);
        static void TriggerFriendsCallbackWrapper(Ref<System::Object> callback, int32_t result);
        static void TriggerUsersCallbackWrapper(Ref<System::Object> callback);
        static void ClearAchievementDescriptions(int32_t size);
        // IndexOutOfRangeException outside the cache.
        static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t index);
        static void SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t index);
        static void TriggerAchievementDescriptionCallback(Ref<System::Object> callback);
        static void AchievementCallbackWrapper(Ref<System::Object> callback, Ref<Array<GcAchievementData>> achievements);
        static void ScoreLoaderCallbackWrapper(Ref<System::Object> callback, Ref<Array<GcScoreData>> scores);
        static void ProgressCallbackWrapper(Ref<System::Object> callback, bool success);
        static void ScoreCallbackWrapper(Ref<System::Object> callback, bool success);
        static void LeaderboardCallbackWrapper(Ref<System::Object> callback, bool success);
        static void TriggerResetAchievementCallback(bool result);

        // A cache of another length becomes a new one of size empty entries; one of the right
        // length keeps its entries.
        static void ResizeProfileCache(ProfileArray& cache, int32_t size);
        // Outside the cache: two notices, nothing changes.
        static void SafeSetUserImage(ProfileArray& cache, Ref<Texture2D> texture, int32_t index);

        // Internal calls
        static void Internal_Authenticate();
        static bool Internal_Authenticated();
        static Ref<System::String> Internal_UserName();
        static Ref<System::String> Internal_UserID();
        static bool Internal_Underage();
        static Ref<Texture2D> Internal_UserImage();
        static void Internal_LoadFriends(Ref<System::Object> callback);
        static void Internal_LoadUsers(TextArray userIDs, Ref<System::Object> callback);
        static void Internal_LoadAchievementDescriptions(Ref<System::Object> callback);
        static void Internal_LoadAchievements(Ref<System::Object> callback);
        static void Internal_ReportProgress(Ref<System::String> id, double progress, Ref<System::Object> callback);
        static void Internal_ReportScore(int64_t score, Ref<System::String> category, Ref<System::Object> callback);
        static void Internal_LoadScores(Ref<System::String> category, Ref<System::Object> callback);
        static void Internal_ShowAchievementsUI();
        static void Internal_ShowLeaderboardUI();
        static void Internal_ShowSpecificLeaderboardUI(Ref<System::String> leaderboardID, int32_t timeScope);
        static void Internal_ResetAllAchievements();
        static void Internal_ShowDefaultAchievementBanner(bool value);

    private:
        // The local user, made on first use without asking the platform.
        static Ref<SocialLocalUser> LocalUser();
        // The same, filled from the platform first while it reports signed in and the user
        // still has the default id (what localUser answers).
        static Ref<SocialLocalUser> CurrentLocalUser();

        using PendingAuthenticate = Ref<System::Action<bool, Ref<System::String>>>;
        using DescriptionArray = Ref<Array<Ref<SocialAchievementDescription>>>;
        using LeaderboardLoads = Ref<System::Collections::Generic::List<Ref<GcLeaderboard>>>;

        static inline PendingAuthenticate s_PendingAuthCallback;
        static inline DescriptionArray s_DescriptionCache;
        static inline ProfileArray s_FriendCache;
        static inline ProfileArray s_UserCache;
        static inline BoolCallback s_PendingResetCallback;
        static inline Ref<SocialLocalUser> s_LocalUser;
        static inline LeaderboardLoads s_LeaderboardLoads;
    };
}
