/*
 * Serves the social API through Game Center: requests leave through internal calls, and the engine
 * answers by calling static entry points. Loads and reports first pass VerifyAuthentication;
 * without a sign-in the callback gets false or an empty array. Friends, users and achievement
 * descriptions arrive in pieces: a Clear method sizes a static cache, Set methods fill its slots
 * by index, image setters add textures, and a Trigger method delivers it. Sign-in and reset send
 * no callback to the engine, so their delegates wait in static slots. Each leaderboard load has
 * its own GcLeaderboard, kept in a static list.
 */
#include "Managed/Api/SocialPlatforms/GameCenterPlatform.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Texture.h"

namespace MorvaEngine::SocialPlatforms::GameCenter
{
    namespace
    {
        using Q = QuoraxObject*;

        // Converts the engine's count of seconds since the start of 1970: 0 gives 1 January 1970
        // and 86400 gives 2 January. A negative count gives an earlier date.
        System::DateTime SinceEpoch(int32_t seconds) { return System::DateTime(1970, 1, 1, 0, 0, 0).AddSeconds((double)seconds); }

        // Both ends are tested because the index comes from the engine: with length 3 the valid
        // ones are 0, 1 and 2, and with length 0 there is none.
        bool Inside(int32_t index, int32_t length) { return index >= 0 && index < length; }

        // Gives the raw pointer returned by an internal call its managed type, which must be the
        // type that the call really returns.
        template<class T>
        Ref<T> Returned(Q object)
        {
            return Ref<T>::FromObject(object);
        }

        using BoolAction = System::Action<bool>;
    }

// Joins the class prefix to a member signature by literal concatenation, so the argument must
// itself be a string literal. With "Loading()" the leaderboard variant below yields the prefix
// ending in GcLeaderboard:: followed by Loading().
#define MORVA_GAME_CENTER(member) "MorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" member
#define MORVA_GC_LEADERBOARD(member) "MorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::" member

    // [SECTION] Records
    Ref<SocialUserProfile> GcUserProfileData::ToRecord() const
    {
        // Only the exact value 1 marks a friend, unlike the achievement flags, where any non-zero
        // value counts. The data carries no presence, so the state is set to Offline for every
        // profile.
        return New<SocialUserProfile>(alias, playerID, isFriend == 1, SocialUserState::Offline, image);
    }

    // Shared by SetFriends and SetUser. The cache reference is passed by value, but it still
    // points at the shared array, so the write is seen by everyone who holds that array. An index
    // outside it is logged and the profile dropped; the array never grows here.
    void GcUserProfileData::StoreInto(ProfileArray cache, int32_t index) const
    {
        if (!Inside(index, cache->get_Length()))
        {
            Debug::Log(ApiTexts::GameCenterProfileIndex());
            return;
        }
        cache->at(index) = ToRecord();
    }

    Ref<SocialAchievement> GcAchievementData::ToRecord() const
    {
        // The flags arrive as integers and any non-zero value counts as true; the date arrives as
        // seconds and is converted by SinceEpoch.
        return New<SocialAchievement>(m_Identifier, m_PercentComplete, m_IsCompleted != 0, m_IsHidden != 0, SinceEpoch(m_LastReportedDate));
    }

    Ref<SocialAchievementDescription> GcAchievementDescriptionData::ToRecord() const
    {
        // The image passed here is the one in the data; SetAchievementDescriptionImage can replace
        // it later in the cached record.
        return New<SocialAchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription,
                                                 m_IsHidden != 0, m_MaximumPoints);
    }

    // Joins the two halves of a 64-bit score. The high half passes through uint32_t so that the
    // shift works on an unsigned value, and its top bit becomes the sign of the result. High 1 and
    // low 5 give 4294967296 + 5 = 4294967301; high -1 and low 0 give -4294967296.
    int64_t GcScoreData::Value() const { return (int64_t)(((uint64_t)(uint32_t)m_ValueHigh << 32) | (uint64_t)m_ValueLow); }

    Ref<SocialScore> GcScoreData::ToRecord() const
    {
        return New<SocialScore>(m_Category, Value(), m_PlayerID, SinceEpoch(m_Date), m_FormattedValue, m_Rank);
    }

    namespace
    {
        // Builds a new array of the same length and order, so an empty input gives an empty array,
        // not null. Used both for leaderboard loads and for scores loaded by category.
        ScoreArray ScoresOf(const Ref<Array<GcScoreData>>& scores)
        {
            ScoreArray records = Array<Ref<SocialScore>>::New(scores->get_Length());
            for (int32_t i = 0; i < scores->get_Length(); ++i)
                records->at(i) = scores->at(i).ToRecord();
            return records;
        }
    }

    // [SECTION] GcLeaderboard
    GcLeaderboard::GcLeaderboard(Ref<SocialLeaderboard> board)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(GcLeaderboard, m_NativeBoard) == 16, "the engine keeps its request in the first field");
#pragma GCC diagnostic pop
        // Null means that no engine request is attached yet.
        m_NativeBoard = nullptr;
        m_GenericLeaderboard = board;
    }

    // Converts the engine's scores and stores them in the script's leaderboard, so the caller
    // reads results from the board it passed to LoadScores. Without a board the data is ignored,
    // as in the three setters that follow.
    void GcLeaderboard::SetScores(Ref<Array<GcScoreData>> scores)
    {
        if (m_GenericLeaderboard.Get() != nullptr)
            m_GenericLeaderboard->SetScores(ScoresOf(scores));
    }

    void GcLeaderboard::SetLocalScore(GcScoreData score)
    {
        // The local player's score is kept apart from the list that SetScores delivers.
        if (m_GenericLeaderboard.Get() != nullptr)
            m_GenericLeaderboard->SetLocalUserScore(score.ToRecord());
    }

    void GcLeaderboard::SetMaxRange(uint32_t maxRange)
    {
        if (m_GenericLeaderboard.Get() != nullptr)
            m_GenericLeaderboard->SetMaxRange(maxRange);
    }

    void GcLeaderboard::SetTitle(Ref<System::String> title)
    {
        if (m_GenericLeaderboard.Get() != nullptr)
            m_GenericLeaderboard->SetTitle(title);
    }

    void GcLeaderboard::Internal_LoadScores(Ref<System::String> category, int32_t from, int32_t count, TextArray userIDs,
                                            int32_t playerScope, int32_t timeScope, Ref<System::Object> callback)
    {
        // The object itself goes first, because the call belongs to an instance and the engine
        // keeps its request in that instance. The scopes cross as plain integers and the callback
        // as an untyped object.
        QUORAX_ICALL(MORVA_GC_LEADERBOARD("Internal_LoadScores(System.String,System.Int32,System.Int32,System.String[],System.Int32,"
                                          "System.Int32,System.Object)"),
                     void (*)(Q, Q, int32_t, int32_t, Q, int32_t, int32_t, Q))(this, category.GetObject(), from, count, userIDs.GetObject(),
                                                                                playerScope, timeScope, callback.GetObject());
    }

    bool GcLeaderboard::Loading() { return QUORAX_ICALL(MORVA_GC_LEADERBOARD("Loading()"), bool (*)(Q))(this); }

    // Callable directly as well as from Finalize, so the engine can receive this call more than
    // once for the same object.
    void GcLeaderboard::Dispose() { QUORAX_ICALL(MORVA_GC_LEADERBOARD("Dispose()"), void (*)(Q))(this); }

    // Releases the engine's side when the object is collected. The list s_LeaderboardLoads holds a
    // reference to each load started by LoadScores, so a load is not collected while it is in that
    // list.
    void GcLeaderboard::Finalize()
    {
        try
        {
            Dispose();
        }
        catch (...)
        {
            // The base finalizer must run on the failing path too, and the exception then
            // continues unchanged.
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    // [SECTION] GameCenterPlatform: state
    void GameCenterPlatform::StaticConstructor()
    {
        s_PendingAuthCallback = nullptr;
        s_DescriptionCache = Array<Ref<SocialAchievementDescription>>::New(0);
        s_FriendCache = Array<Ref<SocialUserProfile>>::New(0);
        s_UserCache = Array<Ref<SocialUserProfile>>::New(0);
        s_PendingResetCallback = nullptr;
        s_LocalUser = nullptr;
        s_LeaderboardLoads = New<System::Collections::Generic::List<Ref<GcLeaderboard>>>();
    }

    // Creating an instance also makes sure that the static state is set up; the object itself gets
    // no data here.
    GameCenterPlatform::GameCenterPlatform() { TypeInit<GameCenterPlatform>(); }

    // Creates the local user's record on first use and returns the same object from then on, so
    // references held by scripts see later updates. It does not ask the engine anything;
    // CurrentLocalUser does that.
    Ref<SocialLocalUser> GameCenterPlatform::LocalUser()
    {
        TypeInit<GameCenterPlatform>();
        if (s_LocalUser.Get() == nullptr)
            s_LocalUser = New<SocialLocalUser>();
        return s_LocalUser;
    }

    // Gate for the requests that need a signed-in player. It reads the flag stored in the local
    // user's record, which PopulateLocalUser sets, and logs a message when the answer is no.
    bool GameCenterPlatform::VerifyAuthentication()
    {
        TypeInit<GameCenterPlatform>();
        // CurrentLocalUser may fill the record first, so a sign-in that the engine already holds
        // counts even before AuthenticateCallbackWrapper has run.
        if (CurrentLocalUser()->get_authenticated())
            return true;
        Debug::Log(ApiTexts::GameCenterNotSignedIn());
        return false;
    }

    // [SECTION] Requests
    void GameCenterPlatform::Authenticate(Ref<ISocialLocalUser> user, BoolCallback callback)
    {
        AuthenticateCallback wrapped = System::Action<bool, Ref<System::String>>::Create([callback](bool success, Ref<System::String>) {
            // The wrapper is never null, so the missing callback has to be caught here.
            if (callback.Get() != nullptr)
                callback->Invoke(success);
        });
        // The call goes through the interface, with the wrapped delegate selecting the overload
        // that starts the sign-in.
        Ref<ISocialService>(Ref<GameCenterPlatform>(this))->Authenticate(user, wrapped);
    }

    void GameCenterPlatform::Authenticate(Ref<ISocialLocalUser>, AuthenticateCallback callback)
    {
        // Must come before the store: StaticConstructor sets the slot to null and would wipe out a
        // delegate stored earlier.
        TypeInit<GameCenterPlatform>();
        // There is one slot, so a second sign-in started before the first is answered replaces the
        // first delegate. The slot is filled before the engine is called, so even an immediate
        // answer finds it.
        s_PendingAuthCallback = callback;
        Internal_Authenticate();
    }

    Ref<ISocialLocalUser> GameCenterPlatform::get_localUser() { return CurrentLocalUser(); }

    // Returns the local user's record, filling it at most when needed: the engine reports a
    // sign-in while the record still has the default ID. Once a real ID is stored, further calls
    // do not fetch the name, ID and image again.
    Ref<SocialLocalUser> GameCenterPlatform::CurrentLocalUser()
    {
        Ref<SocialLocalUser> user = LocalUser();
        // PopulateLocalUser writes into the same object that user refers to, so the return below
        // already shows the new values.
        if (Internal_Authenticated() && user->get_id() == ApiTexts::SocialDefaultUserID())
            PopulateLocalUser();
        return user;
    }

    void GameCenterPlatform::LoadFriends(Ref<ISocialLocalUser>, BoolCallback callback)
    {
        // The refusal is delivered at once, before this method returns, whereas an accepted
        // request is answered through TriggerFriendsCallbackWrapper. Callers must be ready for a
        // callback during the call.
        if (VerifyAuthentication())
            Internal_LoadFriends(callback);
        else if (callback.Get() != nullptr)
            callback->Invoke(false);
    }

    void GameCenterPlatform::LoadUsers(TextArray userIDs, ProfilesCallback callback)
    {
        // Without a sign-in the callback gets an empty array, not null, so it can loop over the
        // result without a test.
        if (VerifyAuthentication())
            Internal_LoadUsers(userIDs, callback);
        else if (callback.Get() != nullptr)
            callback->Invoke(Array<Ref<SocialUserProfile>>::New(0));
    }

    void GameCenterPlatform::LoadAchievementDescriptions(DescriptionsCallback callback)
    {
        // The descriptions come back through the cache and TriggerAchievementDescriptionCallback.
        if (VerifyAuthentication())
            Internal_LoadAchievementDescriptions(callback);
        else if (callback.Get() != nullptr)
            callback->Invoke(Array<Ref<SocialAchievementDescription>>::New(0));
    }

    void GameCenterPlatform::LoadAchievements(AchievementsCallback callback)
    {
        // Unlike the descriptions, achievements come back in one array through
        // AchievementCallbackWrapper and are not cached.
        if (VerifyAuthentication())
            Internal_LoadAchievements(callback);
        else if (callback.Get() != nullptr)
            callback->Invoke(Array<Ref<SocialAchievement>>::New(0));
    }

    void GameCenterPlatform::ReportProgress(Ref<System::String> id, double progress, BoolCallback callback)
    {
        // The progress is passed on as given, without a range check on this side.
        if (VerifyAuthentication())
            Internal_ReportProgress(id, progress, callback);
        else if (callback.Get() != nullptr)
            callback->Invoke(false);
    }

    void GameCenterPlatform::ReportScore(int64_t score, Ref<System::String> board, BoolCallback callback)
    {
        // The board's ID reaches the engine as its category argument.
        if (VerifyAuthentication())
            Internal_ReportScore(score, board, callback);
        else if (callback.Get() != nullptr)
            callback->Invoke(false);
    }

    void GameCenterPlatform::LoadScores(Ref<System::String> category, ScoresCallback callback)
    {
        // This overload delivers the scores to the callback; the leaderboard overload stores them
        // in the board and reports only success or failure.
        if (VerifyAuthentication())
            Internal_LoadScores(category, callback);
        else if (callback.Get() != nullptr)
            callback->Invoke(Array<Ref<SocialScore>>::New(0));
    }

    // Loads scores into the given leaderboard. A GcLeaderboard is created for the request and
    // carries the results back to the board, while the callback gets only a bool.
    void GameCenterPlatform::LoadScores(Ref<ISocialLeaderboard> board, BoolCallback callback)
    {
        if (!VerifyAuthentication())
        {
            if (callback.Get() != nullptr)
                callback->Invoke(false);
            return;
        }
        // The interface is narrowed to the concrete record because GcLeaderboard writes its
        // results through SocialLeaderboard's setters.
        Ref<SocialLeaderboard> record = Cast<SocialLeaderboard>(board);
        Ref<GcLeaderboard> load = New<GcLeaderboard>(record);
        // Added before the request starts, so GetLoading can find the load at once. The list's
        // reference also keeps the object from being finalized, which would dispose of the
        // engine's request.
        s_LeaderboardLoads->Add(load);
        TextArray filter = board->GetUserFilter();
        // An empty filter is sent as null, so both ways of naming no users look the same to the
        // engine. A filter with one or more IDs is passed unchanged.
        if (filter.Get() != nullptr && filter->get_Length() == 0)
            filter = nullptr;
        const SocialRange range = board->get_range();
        load->Internal_LoadScores(board->get_id(), range.from, range.count, filter, (int32_t)board->get_userScope(),
                                  (int32_t)board->get_timeScope(), callback);
    }

    // Searches the loads in the order they were started and asks the first one that belongs to the
    // board. A board that was never loaded, or a missing sign-in, gives false.
    bool GameCenterPlatform::GetLoading(Ref<ISocialLeaderboard> board)
    {
        if (!VerifyAuthentication())
            return false;
        for (int32_t i = 0; i < s_LeaderboardLoads->get_Count(); ++i)
        {
            Ref<GcLeaderboard> load = s_LeaderboardLoads->get_Item(i);
            if (load->IsFor(Cast<SocialLeaderboard>(board)))
                return load->Loading();
        }
        return false;
    }

    void GameCenterPlatform::ShowAchievementsUI()
    {
        // There is no callback to answer, so without a sign-in the logged message is the only sign
        // that nothing was shown.
        if (VerifyAuthentication())
            Internal_ShowAchievementsUI();
    }

    void GameCenterPlatform::ShowLeaderboardUI()
    {
        if (VerifyAuthentication())
            Internal_ShowLeaderboardUI();
    }

    // Makes an empty local record; the engine is not involved until the board is passed to
    // LoadScores.
    Ref<ISocialLeaderboard> GameCenterPlatform::CreateLeaderboard() { return New<SocialLeaderboard>(); }

    Ref<ISocialAchievement> GameCenterPlatform::CreateAchievement() { return New<SocialAchievement>(); }

    void GameCenterPlatform::ShowLeaderboardUI(Ref<System::String> leaderboardID, SocialTimeScope timeScope)
    {
        // This overload goes straight to the engine without the sign-in check of the overload that
        // takes no arguments.
        Internal_ShowSpecificLeaderboardUI(leaderboardID, (int32_t)timeScope);
    }

    void GameCenterPlatform::ResetAllAchievements(BoolCallback callback)
    {
        TypeInit<GameCenterPlatform>();
        // Stored before the engine call, as for sign-in, because the internal call takes no
        // callback. A later reset replaces the delegate.
        s_PendingResetCallback = callback;
        Internal_ResetAllAchievements();
    }

    void GameCenterPlatform::ShowDefaultAchievementBanner(bool value) { Internal_ShowDefaultAchievementBanner(value); }

    // [SECTION] Entry points of the engine
    void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, Ref<System::String> error)
    {
        TypeInit<GameCenterPlatform>();
        // Comes before the delegate so that it already sees the new name, ID and sign-in state. It
        // also runs when no delegate is waiting, which keeps the record current.
        PopulateLocalUser();
        // Cleared before the call: a delegate that signs in again keeps its new delegate.
        PendingAuthenticate callback = s_PendingAuthCallback;
        if (callback.Get() == nullptr)
            return;
        s_PendingAuthCallback = nullptr;
        // Only a result of 1 counts as success; the error text is passed on in either case.
        callback->Invoke(result == 1, error);
    }

    // Copies the engine's current player data into the shared record. The sign-in flag is written
    // here from the engine's answer, and VerifyAuthentication later relies on that stored copy.
    void GameCenterPlatform::PopulateLocalUser()
    {
        Ref<SocialLocalUser> user = LocalUser();
        user->SetAuthenticated(Internal_Authenticated());
        user->SetUserName(Internal_UserName());
        user->SetUserID(Internal_UserID());
        user->SetUnderage(Internal_Underage());
        user->SetImage(Internal_UserImage());
    }

    // Takes the cache by reference because a new array must replace the one in the static field.
    // An array that already has the right length is kept together with its entries: going from 5
    // to 5 changes nothing, going from 5 to 3 gives a new array of 3 empty slots.
    void GameCenterPlatform::ResizeProfileCache(ProfileArray& cache, int32_t size)
    {
        if (cache.Get() == nullptr || cache->get_Length() != size)
            cache = Array<Ref<SocialUserProfile>>::New(size);
    }

    // Adds an image to a profile that is already cached, so the profile for this index has to be
    // stored first. An index outside the array leaves two log messages and drops the texture.
    void GameCenterPlatform::SafeSetUserImage(ProfileArray& cache, Ref<Texture2D> texture, int32_t index)
    {
        if (!Inside(index, cache->get_Length()))
        {
            Debug::Log(ApiTexts::GameCenterProfileImageIndex());
            Debug::Log(ApiTexts::GameCenterProfileImageDropped());
            return;
        }
        cache->at(index)->SetImage(texture);
    }

    // First step of a friends delivery: sets how many slots SetFriends may fill. The users' cache
    // has its own sizing and is not touched.
    void GameCenterPlatform::ClearFriends(int32_t size)
    {
        TypeInit<GameCenterPlatform>();
        ResizeProfileCache(s_FriendCache, size);
    }

    void GameCenterPlatform::ClearUsers(int32_t size)
    {
        TypeInit<GameCenterPlatform>();
        ResizeProfileCache(s_UserCache, size);
    }

    void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
    {
        TypeInit<GameCenterPlatform>();
        // The engine's data is turned into a record on the way in, so the cache holds only
        // finished profiles.
        data.StoreInto(s_FriendCache, index);
    }

    void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
    {
        TypeInit<GameCenterPlatform>();
        data.StoreInto(s_UserCache, index);
    }

    void GameCenterPlatform::SetFriendImage(Ref<Texture2D> texture, int32_t index)
    {
        TypeInit<GameCenterPlatform>();
        SafeSetUserImage(s_FriendCache, texture, index);
    }

    void GameCenterPlatform::SetUserImage(Ref<Texture2D> texture, int32_t index)
    {
        TypeInit<GameCenterPlatform>();
        SafeSetUserImage(s_UserCache, texture, index);
    }

    void GameCenterPlatform::TriggerFriendsCallbackWrapper(Ref<System::Object> callback, int32_t result)
    {
        TypeInit<GameCenterPlatform>();
        // The friends are stored in the local user before the callback runs, so the callback can
        // read them there. This happens whatever the result is.
        if (s_FriendCache.Get() != nullptr)
            LocalUser()->SetFriends(s_FriendCache);
        if (callback.Get() != nullptr)
            Cast<BoolAction>(callback)->Invoke(result == 1);
    }

    // Last step of a users delivery. The callback gets the cache array itself, not a copy, so
    // later writes to the same array are visible to whoever kept it.
    void GameCenterPlatform::TriggerUsersCallbackWrapper(Ref<System::Object> callback)
    {
        TypeInit<GameCenterPlatform>();
        if (callback.Get() != nullptr)
            Cast<ProfilesCallback::Type>(callback)->Invoke(s_UserCache);
    }

    void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
    {
        TypeInit<GameCenterPlatform>();
        // Same rule as ResizeProfileCache, for the descriptions: a new array only when the length
        // changes.
        if (s_DescriptionCache.Get() == nullptr || s_DescriptionCache->get_Length() != size)
            s_DescriptionCache = Array<Ref<SocialAchievementDescription>>::New(size);
    }

    // Expects ClearAchievementDescriptions to have made room for the index, and has to run before
    // the image for that index is set.
    void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
    {
        TypeInit<GameCenterPlatform>();
        s_DescriptionCache->at(index) = data.ToRecord();
    }

    void GameCenterPlatform::SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t index)
    {
        TypeInit<GameCenterPlatform>();
        // An image for an unknown index is logged and dropped, and the cached descriptions stay as
        // they are.
        if (!Inside(index, s_DescriptionCache->get_Length()))
        {
            Debug::Log(ApiTexts::GameCenterDescriptionImageIndex());
            return;
        }
        s_DescriptionCache->at(index)->SetImage(texture);
    }

    void GameCenterPlatform::TriggerAchievementDescriptionCallback(Ref<System::Object> callback)
    {
        TypeInit<GameCenterPlatform>();
        if (callback.Get() == nullptr || s_DescriptionCache.Get() == nullptr)
            return;
        // An empty result is logged but still delivered, so the caller learns that the load has
        // ended.
        if (s_DescriptionCache->get_Length() == 0)
            Debug::Log(ApiTexts::GameCenterNoAchievementDescriptions());
        Cast<DescriptionsCallback::Type>(callback)->Invoke(s_DescriptionCache);
    }

    void GameCenterPlatform::AchievementCallbackWrapper(Ref<System::Object> callback, Ref<Array<GcAchievementData>> achievements)
    {
        // Returning first avoids converting records that nobody would receive. No static state is
        // used here, hence no TypeInit.
        if (callback.Get() == nullptr)
            return;
        if (achievements->get_Length() == 0)
            Debug::Log(ApiTexts::GameCenterNoAchievements());
        // A new array for each answer, so a caller may keep or change it without affecting later
        // loads.
        Ref<Array<Ref<SocialAchievement>>> records = Array<Ref<SocialAchievement>>::New(achievements->get_Length());
        for (int32_t i = 0; i < achievements->get_Length(); ++i)
            records->at(i) = achievements->at(i).ToRecord();
        // The delegate comes as a plain object and is cast to the type that LoadAchievements
        // accepted; the types on both sides have to be changed together.
        Cast<AchievementsCallback::Type>(callback)->Invoke(records);
    }

    void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<System::Object> callback, Ref<Array<GcScoreData>> scores)
    {
        // The scores are converted only if there is a callback to take them.
        if (callback.Get() != nullptr)
            Cast<ScoresCallback::Type>(callback)->Invoke(ScoresOf(scores));
    }

    void GameCenterPlatform::ProgressCallbackWrapper(Ref<System::Object> callback, bool success)
    {
        // Answers ReportProgress. The engine already gives a bool here, so there is no comparison
        // with 1 as in the sign-in and friends answers.
        if (callback.Get() != nullptr)
            Cast<BoolAction>(callback)->Invoke(success);
    }

    void GameCenterPlatform::ScoreCallbackWrapper(Ref<System::Object> callback, bool success)
    {
        if (callback.Get() != nullptr)
            Cast<BoolAction>(callback)->Invoke(success);
    }

    void GameCenterPlatform::LeaderboardCallbackWrapper(Ref<System::Object> callback, bool success)
    {
        // Carries only the outcome; the scores themselves reach the board through GcLeaderboard's
        // setters.
        if (callback.Get() != nullptr)
            Cast<BoolAction>(callback)->Invoke(success);
    }

    // Takes no callback argument, so the delegate comes from the slot that ResetAllAchievements
    // filled.
    void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
    {
        TypeInit<GameCenterPlatform>();
        if (s_PendingResetCallback.Get() != nullptr)
            s_PendingResetCallback->Invoke(result);
    }

    // [SECTION] Internal calls
    void GameCenterPlatform::Internal_Authenticate() { QUORAX_ICALL(MORVA_GAME_CENTER("Internal_Authenticate()"), void (*)())(); }
    // Asks the engine each time, whereas the flag in the local user's record is a copy from the
    // last PopulateLocalUser.
    bool GameCenterPlatform::Internal_Authenticated() { return QUORAX_ICALL(MORVA_GAME_CENTER("Internal_Authenticated()"), bool (*)())(); }
    Ref<System::String> GameCenterPlatform::Internal_UserName()
    {
        return Returned<System::String>(QUORAX_ICALL(MORVA_GAME_CENTER("Internal_UserName()"), Q (*)())());
    }
    Ref<System::String> GameCenterPlatform::Internal_UserID()
    {
        return Returned<System::String>(QUORAX_ICALL(MORVA_GAME_CENTER("Internal_UserID()"), Q (*)())());
    }
    bool GameCenterPlatform::Internal_Underage() { return QUORAX_ICALL(MORVA_GAME_CENTER("Internal_Underage()"), bool (*)())(); }
    Ref<Texture2D> GameCenterPlatform::Internal_UserImage()
    {
        return Returned<Texture2D>(QUORAX_ICALL(MORVA_GAME_CENTER("Internal_UserImage()"), Q (*)())());
    }
    void GameCenterPlatform::Internal_LoadFriends(Ref<System::Object> callback)
    {
        // The delegate crosses as an untyped object and TriggerFriendsCallbackWrapper casts it
        // back to an action taking a bool, so nothing else may be passed here.
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_LoadFriends(System.Object)"), void (*)(Q))(callback.GetObject());
    }
    void GameCenterPlatform::Internal_LoadUsers(TextArray userIDs, Ref<System::Object> callback)
    {
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_LoadUsers(System.String[],System.Object)"), void (*)(Q, Q))(userIDs.GetObject(),
                                                                                                         callback.GetObject());
    }
    void GameCenterPlatform::Internal_LoadAchievementDescriptions(Ref<System::Object> callback)
    {
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_LoadAchievementDescriptions(System.Object)"), void (*)(Q))(callback.GetObject());
    }
    void GameCenterPlatform::Internal_LoadAchievements(Ref<System::Object> callback)
    {
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_LoadAchievements(System.Object)"), void (*)(Q))(callback.GetObject());
    }
    void GameCenterPlatform::Internal_ReportProgress(Ref<System::String> id, double progress, Ref<System::Object> callback)
    {
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_ReportProgress(System.String,System.Double,System.Object)"), void (*)(Q, double, Q))(
            id.GetObject(), progress, callback.GetObject());
    }
    void GameCenterPlatform::Internal_ReportScore(int64_t score, Ref<System::String> category, Ref<System::Object> callback)
    {
        // The score crosses as one 64-bit value, while scores coming back arrive in two halves and
        // are joined by GcScoreData::Value.
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_ReportScore(System.Int64,System.String,System.Object)"), void (*)(int64_t, Q, Q))(
            score, category.GetObject(), callback.GetObject());
    }
    void GameCenterPlatform::Internal_LoadScores(Ref<System::String> category, Ref<System::Object> callback)
    {
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_LoadScores(System.String,System.Object)"), void (*)(Q, Q))(category.GetObject(),
                                                                                                        callback.GetObject());
    }
    void GameCenterPlatform::Internal_ShowAchievementsUI() { QUORAX_ICALL(MORVA_GAME_CENTER("Internal_ShowAchievementsUI()"), void (*)())(); }
    void GameCenterPlatform::Internal_ShowLeaderboardUI() { QUORAX_ICALL(MORVA_GAME_CENTER("Internal_ShowLeaderboardUI()"), void (*)())(); }
    void GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(Ref<System::String> leaderboardID, int32_t timeScope)
    {
        // The time scope was already turned into an integer by ShowLeaderboardUI, to match
        // System.Int32 in the signature.
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)"), void (*)(Q, int32_t))(
            leaderboardID.GetObject(), timeScope);
    }
    void GameCenterPlatform::Internal_ResetAllAchievements()
    {
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_ResetAllAchievements()"), void (*)())();
    }
    void GameCenterPlatform::Internal_ShowDefaultAchievementBanner(bool value)
    {
        QUORAX_ICALL(MORVA_GAME_CENTER("Internal_ShowDefaultAchievementBanner(System.Boolean)"), void (*)(bool))(value);
    }

#undef MORVA_GAME_CENTER
#undef MORVA_GC_LEADERBOARD
}

// [SECTION] Registrations
using namespace MorvaEngine::SocialPlatforms;
using namespace MorvaEngine::SocialPlatforms::GameCenter;
using quorax::Ref;

// The interface needs its own registration beside the class, because the bool form of Authenticate
// calls through it. Names with two forms are listed with their signatures.
QUORAX_REGISTER(ISocialService, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_localUser);
    QUORAX_OVERLOAD(Authenticate, void(Ref<ISocialLocalUser>, BoolCallback));
    QUORAX_OVERLOAD(Authenticate, void(Ref<ISocialLocalUser>, AuthenticateCallback));
    QUORAX_METHOD(LoadFriends);
    QUORAX_METHOD(LoadUsers);
    QUORAX_METHOD(LoadAchievementDescriptions);
    QUORAX_METHOD(LoadAchievements);
    QUORAX_METHOD(ReportProgress);
    QUORAX_METHOD(ReportScore);
    QUORAX_OVERLOAD(LoadScores, void(Ref<System::String>, ScoresCallback));
    QUORAX_OVERLOAD(LoadScores, void(Ref<ISocialLeaderboard>, BoolCallback));
    QUORAX_METHOD(GetLoading);
    QUORAX_METHOD(ShowAchievementsUI);
    QUORAX_METHOD(ShowLeaderboardUI);
    QUORAX_METHOD(CreateLeaderboard);
    QUORAX_METHOD(CreateAchievement);
}

// The four Gc data types below are plain carriers from the engine; each is turned into a Social
// record before a script sees it.
QUORAX_REGISTER(GcUserProfileData, MorvaEngine::kImage)
{
    QUORAX_FIELD(alias);
    QUORAX_FIELD(playerID);
    QUORAX_FIELD(isFriend);
    QUORAX_FIELD(image);
}
QUORAX_REGISTER(GcAchievementData, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Identifier);
    QUORAX_FIELD(m_PercentComplete);
    QUORAX_FIELD(m_IsCompleted);
    QUORAX_FIELD(m_IsHidden);
    QUORAX_FIELD(m_LastReportedDate);
}
QUORAX_REGISTER(GcAchievementDescriptionData, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Identifier);
    QUORAX_FIELD(m_Title);
    QUORAX_FIELD(m_Image);
    QUORAX_FIELD(m_AchievedDescription);
    QUORAX_FIELD(m_UnachievedDescription);
    QUORAX_FIELD(m_IsHidden);
    QUORAX_FIELD(m_MaximumPoints);
}
QUORAX_REGISTER(GcScoreData, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Category);
    // The score is registered as its two halves; the joined value exists only as the result of
    // Value.
    QUORAX_FIELD(m_ValueLow);
    QUORAX_FIELD(m_ValueHigh);
    QUORAX_FIELD(m_Date);
    QUORAX_FIELD(m_FormattedValue);
    QUORAX_FIELD(m_PlayerID);
    QUORAX_FIELD(m_Rank);
}

QUORAX_REGISTER(GcLeaderboard, MorvaEngine::kImage)
{
    // Registration and field order are separate matters: the position the engine relies on is
    // guarded by the assertion in the constructor.
    QUORAX_FIELD(m_NativeBoard, QUORAX_PRIVATE);
    QUORAX_FIELD(m_GenericLeaderboard, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<SocialLeaderboard>);
    QUORAX_METHOD(IsFor);
    // The setters have no caller in the platform code above, so a rename has to keep these names
    // in step with the engine.
    QUORAX_METHOD(SetScores);
    QUORAX_METHOD(SetLocalScore);
    QUORAX_METHOD(SetMaxRange);
    QUORAX_METHOD(SetTitle);
    QUORAX_METHOD(Internal_LoadScores);
    QUORAX_METHOD(Loading);
    QUORAX_METHOD(Dispose);
}

QUORAX_REGISTER(GameCenterPlatform, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_PendingAuthCallback, QUORAX_PRIVATE);
    QUORAX_FIELD(s_DescriptionCache, QUORAX_PRIVATE);
    QUORAX_FIELD(s_FriendCache, QUORAX_PRIVATE);
    QUORAX_FIELD(s_UserCache, QUORAX_PRIVATE);
    QUORAX_FIELD(s_PendingResetCallback, QUORAX_PRIVATE);
    QUORAX_FIELD(s_LocalUser, QUORAX_PRIVATE);
    QUORAX_FIELD(s_LeaderboardLoads, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(Authenticate, void(Ref<ISocialLocalUser>, BoolCallback));
    QUORAX_OVERLOAD(Authenticate, void(Ref<ISocialLocalUser>, AuthenticateCallback));
    QUORAX_METHOD(get_localUser);
    QUORAX_METHOD(LoadFriends);
    QUORAX_METHOD(LoadUsers);
    QUORAX_METHOD(LoadAchievementDescriptions);
    QUORAX_METHOD(LoadAchievements);
    QUORAX_METHOD(ReportProgress);
    QUORAX_METHOD(ReportScore);
    QUORAX_OVERLOAD(LoadScores, void(Ref<System::String>, ScoresCallback));
    QUORAX_OVERLOAD(LoadScores, void(Ref<ISocialLeaderboard>, BoolCallback));
    QUORAX_METHOD(GetLoading);
    QUORAX_METHOD(ShowAchievementsUI);
    QUORAX_OVERLOAD(ShowLeaderboardUI, void());
    QUORAX_OVERLOAD(ShowLeaderboardUI, void(Ref<System::String>, SocialTimeScope));
    QUORAX_METHOD(CreateLeaderboard);
    QUORAX_METHOD(CreateAchievement);
    QUORAX_METHOD(ResetAllAchievements);
    QUORAX_METHOD(ShowDefaultAchievementBanner);
    QUORAX_METHOD(VerifyAuthentication, QUORAX_PRIVATE);
    // From here on the entry points are private to scripts but still registered, since the engine
    // reaches them by name. Renaming one means changing the engine's side as well.
    QUORAX_METHOD(AuthenticateCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(PopulateLocalUser, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearFriends, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearUsers, QUORAX_PRIVATE);
    QUORAX_METHOD(SetFriends, QUORAX_PRIVATE);
    QUORAX_METHOD(SetUser, QUORAX_PRIVATE);
    QUORAX_METHOD(SetFriendImage, QUORAX_PRIVATE);
    QUORAX_METHOD(SetUserImage, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerFriendsCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerUsersCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearAchievementDescriptions, QUORAX_PRIVATE);
    QUORAX_METHOD(SetAchievementDescription, QUORAX_PRIVATE);
    QUORAX_METHOD(SetAchievementDescriptionImage, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerAchievementDescriptionCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(AchievementCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(ScoreLoaderCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(ProgressCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(ScoreCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(LeaderboardCallbackWrapper, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerResetAchievementCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(ResizeProfileCache, QUORAX_PRIVATE);
    QUORAX_METHOD(SafeSetUserImage, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_Authenticate, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_Authenticated, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_UserName, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_UserID, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_Underage, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_UserImage, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_LoadFriends, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_LoadUsers, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_LoadAchievementDescriptions, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_LoadAchievements, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_ReportProgress, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_ReportScore, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_LoadScores, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_ShowAchievementsUI, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_ShowLeaderboardUI, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_ShowSpecificLeaderboardUI, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_ResetAllAchievements, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_ShowDefaultAchievementBanner, QUORAX_PRIVATE);
}
