#pragma once
// [SECTION] MorvaEngine.SocialPlatforms.Records: the plain records the social service hands
// to game code (profiles, the local user, achievements and their descriptions, scores,
// leaderboards, the range of a leaderboard query) and the record interfaces they implement.
// They hold data only; the Game Center platform fills them through the Set… members.
//
// Index: enumerations and the range | interfaces | records.

#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace MorvaEngine
{
    class Texture2D;
}

namespace MorvaEngine::SocialPlatforms
{
    // [SECTION] Enumerations and the range
    enum class SocialUserState : int32_t
    {
        Online = 0,
        OnlineAndAway = 1,
        OnlineAndBusy = 2,
        Offline = 3,  // every profile the platform creates, and new ones
        Playing = 4,
    };
    QUORAX_ENUM(SocialUserState, "MorvaEngine.SocialPlatforms", "SocialUserState")

    enum class SocialUserScope : int32_t
    {
        Global = 0,
        FriendsOnly = 1,
    };
    QUORAX_ENUM(SocialUserScope, "MorvaEngine.SocialPlatforms", "SocialUserScope")

    enum class SocialTimeScope : int32_t
    {
        Today = 0,
        Week = 1,
        AllTime = 2,
    };
    QUORAX_ENUM(SocialTimeScope, "MorvaEngine.SocialPlatforms", "SocialTimeScope")

    struct SocialRange
    {
        QUORAX_STRUCT(SocialRange, "MorvaEngine.SocialPlatforms", "SocialRange")
        SocialRange() = default;
        SocialRange(int32_t fromValue, int32_t valueCount) : from(fromValue), count(valueCount) {}
        int32_t from = 0;
        int32_t count = 0;
    };

    namespace Records
    {
        class SocialUserProfile;
        class SocialScore;
    }
    using ProfileArray = Ref<Array<Ref<Records::SocialUserProfile>>>;
    using ScoreArray = Ref<Array<Ref<Records::SocialScore>>>;
    using TextArray = Ref<Array<Ref<System::String>>>;

    // [SECTION] Interfaces (the getters game code reads)
    class ISocialUserProfile
    {
        QUORAX_INTERFACE(ISocialUserProfile, "MorvaEngine.SocialPlatforms", "ISocialUserProfile")

    public:
        struct Table
        {
            Ref<System::String> (*get_userName)(QuoraxObject* self);
            Ref<System::String> (*get_id)(QuoraxObject* self);
            bool (*get_isFriend)(QuoraxObject* self);
            SocialUserState (*get_state)(QuoraxObject* self);
            Ref<Texture2D> (*get_image)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_userName(); }, [](QuoraxObject* self) { return Self<C>(self)->get_id(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_isFriend(); }, [](QuoraxObject* self) { return Self<C>(self)->get_state(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_image(); },
        };
        Ref<System::String> get_userName() { return QuoraxTable().get_userName(QuoraxThis()); }
        Ref<System::String> get_id() { return QuoraxTable().get_id(QuoraxThis()); }
        bool get_isFriend() { return QuoraxTable().get_isFriend(QuoraxThis()); }
        SocialUserState get_state() { return QuoraxTable().get_state(QuoraxThis()); }
        Ref<Texture2D> get_image() { return QuoraxTable().get_image(QuoraxThis()); }
    };

    class ISocialLocalUser
    {
        QUORAX_INTERFACE(ISocialLocalUser, "MorvaEngine.SocialPlatforms", "ISocialLocalUser", ISocialUserProfile)

    public:
        struct Table
        {
            ProfileArray (*get_friends)(QuoraxObject* self);
            bool (*get_authenticated)(QuoraxObject* self);
            bool (*get_underage)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_friends(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_authenticated(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_underage(); },
        };
        ProfileArray get_friends() { return QuoraxTable().get_friends(QuoraxThis()); }
        bool get_authenticated() { return QuoraxTable().get_authenticated(QuoraxThis()); }
        bool get_underage() { return QuoraxTable().get_underage(QuoraxThis()); }
    };

    class ISocialAchievement
    {
        QUORAX_INTERFACE(ISocialAchievement, "MorvaEngine.SocialPlatforms", "ISocialAchievement")

    public:
        struct Table
        {
            Ref<System::String> (*get_id)(QuoraxObject* self);
            double (*get_percentCompleted)(QuoraxObject* self);
            bool (*get_completed)(QuoraxObject* self);
            bool (*get_hidden)(QuoraxObject* self);
            System::DateTime (*get_lastReportedDate)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_id(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_percentCompleted(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_completed(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_hidden(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_lastReportedDate(); },
        };
        Ref<System::String> get_id() { return QuoraxTable().get_id(QuoraxThis()); }
        double get_percentCompleted() { return QuoraxTable().get_percentCompleted(QuoraxThis()); }
        bool get_completed() { return QuoraxTable().get_completed(QuoraxThis()); }
        bool get_hidden() { return QuoraxTable().get_hidden(QuoraxThis()); }
        System::DateTime get_lastReportedDate() { return QuoraxTable().get_lastReportedDate(QuoraxThis()); }
    };

    class ISocialAchievementDescription
    {
        QUORAX_INTERFACE(ISocialAchievementDescription, "MorvaEngine.SocialPlatforms", "ISocialAchievementDescription")

    public:
        struct Table
        {
            Ref<System::String> (*get_id)(QuoraxObject* self);
            Ref<System::String> (*get_title)(QuoraxObject* self);
            Ref<System::String> (*get_achievedDescription)(QuoraxObject* self);
            Ref<System::String> (*get_unachievedDescription)(QuoraxObject* self);
            bool (*get_hidden)(QuoraxObject* self);
            int32_t (*get_points)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_id(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_title(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_achievedDescription(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_unachievedDescription(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_hidden(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_points(); },
        };
        Ref<System::String> get_id() { return QuoraxTable().get_id(QuoraxThis()); }
        Ref<System::String> get_title() { return QuoraxTable().get_title(QuoraxThis()); }
        Ref<System::String> get_achievedDescription() { return QuoraxTable().get_achievedDescription(QuoraxThis()); }
        Ref<System::String> get_unachievedDescription() { return QuoraxTable().get_unachievedDescription(QuoraxThis()); }
        bool get_hidden() { return QuoraxTable().get_hidden(QuoraxThis()); }
        int32_t get_points() { return QuoraxTable().get_points(QuoraxThis()); }
    };

    class ISocialScore
    {
        QUORAX_INTERFACE(ISocialScore, "MorvaEngine.SocialPlatforms", "ISocialScore")

    public:
        struct Table
        {
            Ref<System::String> (*get_leaderboardID)(QuoraxObject* self);
            int64_t (*get_value)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_leaderboardID(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_value(); },
        };
        Ref<System::String> get_leaderboardID() { return QuoraxTable().get_leaderboardID(QuoraxThis()); }
        int64_t get_value() { return QuoraxTable().get_value(QuoraxThis()); }
    };

    class ISocialLeaderboard
    {
        QUORAX_INTERFACE(ISocialLeaderboard, "MorvaEngine.SocialPlatforms", "ISocialLeaderboard")

    public:
        struct Table
        {
            Ref<System::String> (*get_id)(QuoraxObject* self);
            SocialRange (*get_range)(QuoraxObject* self);
            TextArray (*GetUserFilter)(QuoraxObject* self);
            SocialUserScope (*get_userScope)(QuoraxObject* self);
            SocialTimeScope (*get_timeScope)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self) { return Self<C>(self)->get_id(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_range(); },
            [](QuoraxObject* self) { return Self<C>(self)->GetUserFilter(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_userScope(); },
            [](QuoraxObject* self) { return Self<C>(self)->get_timeScope(); },
        };
        Ref<System::String> get_id() { return QuoraxTable().get_id(QuoraxThis()); }
        SocialRange get_range() { return QuoraxTable().get_range(QuoraxThis()); }
        TextArray GetUserFilter() { return QuoraxTable().GetUserFilter(QuoraxThis()); }
        SocialUserScope get_userScope() { return QuoraxTable().get_userScope(QuoraxThis()); }
        SocialTimeScope get_timeScope() { return QuoraxTable().get_timeScope(QuoraxThis()); }
    };

    namespace Records
    {
        // [SECTION] Records
        class SocialUserProfile : public System::Object
        {
            QUORAX_CLASS(SocialUserProfile, "MorvaEngine.SocialPlatforms.Records", "SocialUserProfile", System::Object, ISocialUserProfile)

        public:
            SocialUserProfile();  // placeholder name, default id, not a friend, state 3, a 32 x 32 image
            SocialUserProfile(Ref<System::String> name, Ref<System::String> id, bool friendFlag, SocialUserState state, Ref<Texture2D> image);

            Ref<System::String> get_userName() { return m_UserName; }
            Ref<System::String> get_id() { return m_ID; }
            bool get_isFriend() { return m_IsFriend; }
            SocialUserState get_state() { return m_State; }
            Ref<Texture2D> get_image() { return m_Image; }
            void SetUserName(Ref<System::String> name) { m_UserName = name; }
            void SetUserID(Ref<System::String> id) { m_ID = id; }
            void SetImage(Ref<Texture2D> image) { m_Image = image; }
            Ref<System::String> ToString() override;  // id, name, friend, state

        private:
            Ref<System::String> m_UserName;
            Ref<System::String> m_ID;
            bool m_IsFriend;
            SocialUserState m_State;
            Ref<Texture2D> m_Image;
        };

        class SocialLocalUser final : public SocialUserProfile
        {
            QUORAX_CLASS(SocialLocalUser, "MorvaEngine.SocialPlatforms.Records", "SocialLocalUser", SocialUserProfile, ISocialLocalUser)

        public:
            SocialLocalUser();
            ProfileArray get_friends() { return m_Friends; }
            bool get_authenticated() { return m_Authenticated; }
            bool get_underage() { return m_Underage; }
            void SetFriends(ProfileArray friends) { m_Friends = friends; }
            void SetAuthenticated(bool value) { m_Authenticated = value; }
            void SetUnderage(bool value) { m_Underage = value; }

        private:
            ProfileArray m_Friends;
            bool m_Authenticated;
            bool m_Underage;
        };

        class SocialAchievement final : public System::Object
        {
            QUORAX_CLASS(SocialAchievement, "MorvaEngine.SocialPlatforms.Records", "SocialAchievement", System::Object, ISocialAchievement)

        public:
            SocialAchievement(Ref<System::String> id, double percentCompleted, bool completed, bool hidden, System::DateTime lastReportedDate);
            // Not completed, not hidden, reported at the date type's minimum.
            SocialAchievement(Ref<System::String> id, double percentCompleted);
            SocialAchievement();  // the placeholder id, 0

            Ref<System::String> get_id() { return m_ID; }
            void set_id(Ref<System::String> value) { m_ID = value; }
            double get_percentCompleted() { return m_PercentCompleted; }
            void set_percentCompleted(double value) { m_PercentCompleted = value; }
            bool get_completed() { return m_Completed; }
            bool get_hidden() { return m_Hidden; }
            System::DateTime get_lastReportedDate() { return m_LastReportedDate; }
            Ref<System::String> ToString() override;

        private:
            Ref<System::String> m_ID;
            double m_PercentCompleted;
            bool m_Completed;
            bool m_Hidden;
            System::DateTime m_LastReportedDate;
        };

        class SocialAchievementDescription final : public System::Object
        {
            QUORAX_CLASS(SocialAchievementDescription, "MorvaEngine.SocialPlatforms.Records", "SocialAchievementDescription", System::Object,
                         ISocialAchievementDescription)

        public:
            SocialAchievementDescription(Ref<System::String> id, Ref<System::String> title, Ref<Texture2D> image,
                                         Ref<System::String> achievedDescription, Ref<System::String> unachievedDescription, bool hidden,
                                         int32_t points);

            Ref<System::String> get_id() { return m_ID; }
            void set_id(Ref<System::String> value) { m_ID = value; }
            Ref<System::String> get_title() { return m_Title; }
            Ref<Texture2D> get_image() { return m_Image; }
            void SetImage(Ref<Texture2D> image) { m_Image = image; }
            Ref<System::String> get_achievedDescription() { return m_AchievedDescription; }
            Ref<System::String> get_unachievedDescription() { return m_UnachievedDescription; }
            bool get_hidden() { return m_Hidden; }
            int32_t get_points() { return m_Points; }
            Ref<System::String> ToString() override;

        private:
            Ref<System::String> m_ID;
            Ref<System::String> m_Title;
            Ref<Texture2D> m_Image;
            Ref<System::String> m_AchievedDescription;
            Ref<System::String> m_UnachievedDescription;
            bool m_Hidden;
            int32_t m_Points;
        };

        class SocialScore final : public System::Object
        {
            QUORAX_CLASS(SocialScore, "MorvaEngine.SocialPlatforms.Records", "SocialScore", System::Object, ISocialScore)

        public:
            // The default user id, now, the empty formatted value, rank -1.
            SocialScore(Ref<System::String> leaderboardID, int64_t value);
            SocialScore(Ref<System::String> leaderboardID, int64_t value, Ref<System::String> userID, System::DateTime date,
                        Ref<System::String> formattedValue, int32_t rank);

            Ref<System::String> get_leaderboardID() { return m_LeaderboardID; }
            void set_leaderboardID(Ref<System::String> value) { m_LeaderboardID = value; }
            int64_t get_value() { return m_Value; }
            void set_value(int64_t value) { m_Value = value; }
            Ref<System::String> get_userID() { return m_UserID; }
            System::DateTime get_date() { return m_Date; }
            Ref<System::String> get_formattedValue() { return m_FormattedValue; }
            int32_t get_rank() { return m_Rank; }
            Ref<System::String> ToString() override;

        private:
            Ref<System::String> m_LeaderboardID;
            int64_t m_Value;
            Ref<System::String> m_UserID;
            System::DateTime m_Date;
            Ref<System::String> m_FormattedValue;
            int32_t m_Rank;
        };

        class SocialLeaderboard final : public System::Object
        {
            QUORAX_CLASS(SocialLeaderboard, "MorvaEngine.SocialPlatforms.Records", "SocialLeaderboard", System::Object, ISocialLeaderboard)

        public:
            SocialLeaderboard();  // entries 1 to 10, user scope 0, time scope 2, nothing loaded

            Ref<System::String> get_id() { return m_ID; }
            void set_id(Ref<System::String> value) { m_ID = value; }
            SocialUserScope get_userScope() { return m_UserScope; }
            void set_userScope(SocialUserScope value) { m_UserScope = value; }
            SocialRange get_range() { return m_Range; }
            void set_range(SocialRange value) { m_Range = value; }
            SocialTimeScope get_timeScope() { return m_TimeScope; }
            void set_timeScope(SocialTimeScope value) { m_TimeScope = value; }
            Ref<System::String> get_title() { return m_Title; }
            bool get_loading() { return m_Loading; }
            Ref<SocialScore> get_localUserScore() { return m_LocalUserScore; }
            uint32_t get_maxRange() { return m_MaxRange; }
            ScoreArray get_scores() { return m_Scores; }
            TextArray GetUserFilter() { return m_UserFilter; }
            void SetLocalUserScore(Ref<SocialScore> score) { m_LocalUserScore = score; }
            void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
            void SetScores(ScoreArray scores) { m_Scores = scores; }
            void SetTitle(Ref<System::String> title) { m_Title = title; }
            // The counts of scores and filter entries, never their contents.
            Ref<System::String> ToString() override;

        private:
            Ref<System::String> m_ID;
            Ref<System::String> m_Title;
            bool m_Loading;
            SocialUserScope m_UserScope;
            SocialRange m_Range;
            SocialTimeScope m_TimeScope;
            Ref<SocialScore> m_LocalUserScore;
            uint32_t m_MaxRange;
            ScoreArray m_Scores;
            TextArray m_UserFilter;
        };
    }
}
