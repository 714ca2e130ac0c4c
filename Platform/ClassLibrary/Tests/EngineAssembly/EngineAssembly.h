#pragma once
// [SECTION] The test engine assembly: the classes of "MorvaEngine.dll" that the managed API
// (Managed/Api, morva::managed_api) does not hold yet, for the test executables that run the
// scripting bridge over the real API: the property name and exposed reference records, the
// mouse events' entry points, the Game Center
// platform with its records and leaderboard, and the stack-trace helpers the engine calls by
// name (StackTraceUtility). Each goes once the API holds it: no executable may hold two
// classes of one name. Entry points count their calls (CallCount), so that a test can see
// the engine reach them; the Game Center ones also record their arguments.
//
// Link morva::test_engine_assembly (whole: it registers its classes at static
// initialisation; it brings the managed API). The C++ namespace is TestEngine; the managed
// names are the engine's.
//
// Index: call counts | records | entry points of the engine.

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Rendering/Shader.h"

namespace TestEngine
{
    using namespace quorax;

    // [SECTION] Call counts of the entry points that do nothing else.
    int32_t CallCount(const char* name);
    void ResetCallCounts();
    void CountCall(const char* name);

    using MorvaEngine::kStaticClassFlags;
    using MorvaEngine::Texture;

    // [SECTION] Records
    struct PropertyName
    {
        QUORAX_STRUCT(PropertyName, "MorvaEngine", "PropertyName")
        int32_t id;
    };

    // A reference resolved by name where it is used, with the object to fall back to.
    template<class T>
    struct ExposedReference
    {
        QUORAX_GENERIC_STRUCT(ExposedReference, "MorvaEngine.dll", "MorvaEngine", "ExposedReference`1")
        PropertyName exposedName;
        Ref<MorvaEngine::Object> defaultValue;
    };
    template<class T>
    QUORAX_DESCRIBE(ExposedReference<T>)
    {
        QUORAX_SERIALIZABLE();
        QUORAX_FIELD(exposedName);
        QUORAX_FIELD(defaultValue);
    }

    namespace SocialPlatforms::GameCenter
    {
        struct GcUserProfileData
        {
            QUORAX_STRUCT(GcUserProfileData, "MorvaEngine.SocialPlatforms.GameCenter", "GcUserProfileData")
            Ref<System::String> m_UserName;
            Ref<System::String> m_UserId;
            int32_t m_IsFriend;
            Ref<Texture> m_Image;
        };

        struct GcAchievementData
        {
            QUORAX_STRUCT(GcAchievementData, "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementData")
            Ref<System::String> m_Identifier;
            double m_PercentCompleted;
            int32_t m_Completed;
            int32_t m_Hidden;
            int32_t m_LastReportedDate;
        };

        struct GcAchievementDescriptionData
        {
            QUORAX_STRUCT(GcAchievementDescriptionData, "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData")
            Ref<System::String> m_Identifier;
            Ref<System::String> m_Title;
            Ref<Texture> m_Image;
            Ref<System::String> m_AchievedDescription;
            Ref<System::String> m_UnachievedDescription;
            int32_t m_Hidden;
            int32_t m_Points;
        };

        struct GcScoreData
        {
            QUORAX_STRUCT(GcScoreData, "MorvaEngine.SocialPlatforms.GameCenter", "GcScoreData")
            Ref<System::String> m_Category;
            int32_t m_ValueLow;
            int32_t m_ValueHigh;
            int32_t m_Date;
            Ref<System::String> m_FormattedValue;
            Ref<System::String> m_PlayerId;
            int32_t m_Rank;
        };

        // [SECTION] Entry points of the engine (they count their calls; the Game Center ones
        // also record their arguments as text, see GetGameCenterCall)
        class GameCenterPlatform final : public System::Object
        {
            QUORAX_CLASS(GameCenterPlatform, "MorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", System::Object)

        public:
            QUORAX_CLASS_FLAGS(kStaticClassFlags)
            static void AchievementCallbackWrapper(Ref<System::Object> callback, Ref<quorax::Array<GcAchievementData>> achievements);
            static void AuthenticateCallbackWrapper(int32_t result, Ref<System::String> error);
            static void ClearAchievementDescriptions(int32_t size);
            static void ClearFriends(int32_t size);
            static void ClearUsers(int32_t size);
            static void LeaderboardCallbackWrapper(Ref<System::Object> callback, int32_t result);
            static void PopulateLocalUser(GcUserProfileData& data, int32_t authenticated);
            static void ProgressCallbackWrapper(Ref<System::Object> callback, int32_t success);
            static void SafeSetUserImage(Ref<Texture> image, int32_t index);
            static void ScoreCallbackWrapper(Ref<System::Object> callback, int32_t result);
            static void ScoreLoaderCallbackWrapper(Ref<System::Object> callback, Ref<quorax::Array<GcScoreData>> scores);
            static void SetAchievementDescription(GcAchievementDescriptionData& data, int32_t index);
            static void SetAchievementDescriptionImage(Ref<Texture> image, int32_t index);
            static void SetFriendImage(Ref<Texture> image, int32_t index);
            static void SetFriends(GcUserProfileData& data, int32_t index);
            static void SetUser(GcUserProfileData& data, int32_t index);
            static void SetUserImage(Ref<Texture> image, int32_t index);
            static void TriggerAchievementDescriptionCallback(Ref<System::Object> callback);
            static void TriggerFriendsCallbackWrapper(Ref<System::Object> callback, int32_t result);
            static void TriggerResetAchievementCallback(int32_t result);
            static void TriggerUsersCallbackWrapper(Ref<System::Object> callback);
        };

        // A leaderboard bound to a native holder (its first field); its setters record too.
        class GcLeaderboard final : public System::Object
        {
            QUORAX_CLASS(GcLeaderboard, "MorvaEngine.SocialPlatforms.GameCenter", "GcLeaderboard", System::Object)

        public:
            void* GetInternalLeaderboard() const { return m_InternalLeaderboard; }
            void SetScores(Ref<quorax::Array<GcScoreData>> scores);
            void SetLocalScore(GcScoreData& score);
            void SetMaxRange(Ref<System::Object> maxRange);
            void SetTitle(Ref<System::String> title);

        private:
            void* m_InternalLeaderboard;
        };

        // The calls recorded so far, one text each, in order:
        //   "AuthenticateCallbackWrapper 1 (null)", "ClearUsers 2",
        //   "SetUser 0 <name> <id> <friend> image=<i>", "SetUserImage 0 image=<i>",
        //   "TriggerUsersCallbackWrapper cb=<c>", "TriggerFriendsCallbackWrapper cb=<c> 1",
        //   "AchievementCallbackWrapper cb=<c> [<id>:<percent>:<completed>:<hidden>:<date>,...]",
        //   "SetAchievementDescription 0 <id> <title> image=<i> <achieved> <unachieved> <hidden> <points>",
        //   "ScoreLoaderCallbackWrapper cb=<c> [<board>:<low>:<high>:<date>:<text>:<player>:<rank>,...]",
        //   "GcLeaderboard.SetScores [...]", "GcLeaderboard.SetMaxRange 40", ...
        // Null strings read "(null)"; <i> and <c> number the distinct textures and callback
        // objects in the order they first arrived (-1 for null); RecordedGameCenterObject
        // gives them back (the records keep them reachable until cleared).
        int32_t GetGameCenterCallCount();
        // The index-th record (UTF-8, "" outside the range).
        void GetGameCenterCall(int32_t index, char* out, int32_t capacity);
        void ClearGameCenterCalls();
        Ref<System::Object> RecordedGameCenterImage(int32_t index);
        Ref<System::Object> RecordedGameCenterCallback(int32_t index);
        // Whether the index-th record was made on the main thread.
        bool GameCenterCallWasOnMainThread(int32_t index);
    }

    // Counts its calls ("SendMouseEvents.DoSendMouseEvents", and the argument under
    // "SendMouseEvents.DoSendMouseEvents(1)" when it is 1) in place of the API's dispatch,
    // whose camera and input calls the engine tests do not serve: MouseEventsProbe.h points
    // the engine's lookup row at it.
    class MouseEventsProbe final : public System::Object
    {
        QUORAX_CLASS(MouseEventsProbe, "TestEngine", "MouseEventsProbe", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void DoSendMouseEvents(int32_t skipRTCameras);
    };
}
