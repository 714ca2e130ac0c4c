#include "Managed/Api/SocialPlatforms/SocialRecords.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace MorvaEngine::SocialPlatforms::Records
{
    namespace
    {
        template<class T> Ref<System::String> Text(T value) { return System::ToString(value); }

        // The fields with the one separator between each two.
        Ref<System::String> Joined(std::initializer_list<Ref<System::String>> parts)
        {
            Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
            bool first = true;
            for (const Ref<System::String>& part : parts)
            {
                if (!first)
                    text->Append(ApiTexts::SocialFieldSeparator());
                text->Append(part);
                first = false;
            }
            return text->ToString();
        }

        // Each label followed by its value.
        Ref<System::String> Labelled(Ref<Array<Ref<System::String>>> labels, std::initializer_list<Ref<System::String>> values)
        {
            Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
            int32_t i = 0;
            for (const Ref<System::String>& value : values)
            {
                text->Append(labels->at(i++));
                text->Append(value);
            }
            return text->ToString();
        }
    }

    // [SECTION] Profiles
    SocialUserProfile::SocialUserProfile()
    {
        m_UserName = ApiTexts::SocialPlaceholderUserName();
        m_ID = ApiTexts::SocialDefaultUserID();
        m_IsFriend = false;
        m_State = SocialUserState::Offline;
        m_Image = New<Texture2D>(32, 32);
    }

    SocialUserProfile::SocialUserProfile(Ref<System::String> name, Ref<System::String> id, bool friendFlag, SocialUserState state,
                                         Ref<Texture2D> image)
    {
        m_UserName = name;
        m_ID = id;
        m_IsFriend = friendFlag;
        m_State = state;
        m_Image = image;
    }

    Ref<System::String> SocialUserProfile::ToString()
    {
        return Joined({ m_ID, m_UserName, Text(m_IsFriend), Text((int32_t)m_State) });
    }

    SocialLocalUser::SocialLocalUser()
    {
        m_Friends = Array<Ref<SocialUserProfile>>::New(0);
        m_Authenticated = false;
        m_Underage = false;
    }

    // [SECTION] Achievements
    SocialAchievement::SocialAchievement(Ref<System::String> id, double percentCompleted, bool completed, bool hidden,
                                         System::DateTime lastReportedDate)
    {
        m_ID = id;
        m_PercentCompleted = percentCompleted;
        m_Completed = completed;
        m_Hidden = hidden;
        m_LastReportedDate = lastReportedDate;
    }

    SocialAchievement::SocialAchievement(Ref<System::String> id, double percentCompleted)
        : SocialAchievement(id, percentCompleted, false, false, System::DateTime::MinValue)
    {
    }

    SocialAchievement::SocialAchievement() : SocialAchievement(ApiTexts::SocialPlaceholderAchievement(), 0.0) {}

    Ref<System::String> SocialAchievement::ToString()
    {
        return Joined({ m_ID, Text(m_PercentCompleted), Text(m_Completed), Text(m_Hidden), m_LastReportedDate.ToString() });
    }

    SocialAchievementDescription::SocialAchievementDescription(Ref<System::String> id, Ref<System::String> title, Ref<Texture2D> image,
                                                               Ref<System::String> achievedDescription,
                                                               Ref<System::String> unachievedDescription, bool hidden, int32_t points)
    {
        m_ID = id;
        m_Title = title;
        m_Image = image;
        m_AchievedDescription = achievedDescription;
        m_UnachievedDescription = unachievedDescription;
        m_Hidden = hidden;
        m_Points = points;
    }

    Ref<System::String> SocialAchievementDescription::ToString()
    {
        return Joined({ m_ID, m_Title, m_AchievedDescription, m_UnachievedDescription, Text(m_Points), Text(m_Hidden) });
    }

    // [SECTION] Scores and leaderboards
    SocialScore::SocialScore(Ref<System::String> leaderboardID, int64_t value)
        : SocialScore(leaderboardID, value, ApiTexts::SocialDefaultUserID(), System::DateTime::get_Now(), ApiTexts::SocialEmpty(), -1)
    {
    }

    SocialScore::SocialScore(Ref<System::String> leaderboardID, int64_t value, Ref<System::String> userID, System::DateTime date,
                             Ref<System::String> formattedValue, int32_t rank)
    {
        m_LeaderboardID = leaderboardID;
        m_Value = value;
        m_UserID = userID;
        m_Date = date;
        m_FormattedValue = formattedValue;
        m_Rank = rank;
    }

    Ref<System::String> SocialScore::ToString()
    {
        return Labelled(ApiTexts::SocialScoreLabels(), { Text(m_Rank), Text(m_Value), m_LeaderboardID, m_UserID, m_Date.ToString() });
    }

    SocialLeaderboard::SocialLeaderboard()
    {
        m_ID = ApiTexts::SocialPlaceholderBoard();
        m_Title = m_ID;
        m_Loading = false;
        m_UserScope = SocialUserScope::Global;
        m_Range = SocialRange(1, 10);
        m_TimeScope = SocialTimeScope::AllTime;
        m_LocalUserScore = New<SocialScore>(ApiTexts::SocialPlaceholderBoard(), (int64_t)0);
        m_MaxRange = 0;
        m_Scores = Array<Ref<SocialScore>>::New(0);
        m_UserFilter = Array<Ref<System::String>>::New(0);
    }

    Ref<System::String> SocialLeaderboard::ToString()
    {
        return Labelled(ApiTexts::SocialLeaderboardLabels(),
                        { m_ID, m_Title, Text(m_Loading), Text(m_Range.from), Text(m_Range.count), Text(m_MaxRange),
                          Text(m_Scores->get_Length()), Text((int32_t)m_UserScope), Text((int32_t)m_TimeScope),
                          Text(m_UserFilter->get_Length()) });
    }
}

using namespace MorvaEngine::SocialPlatforms;
using namespace MorvaEngine::SocialPlatforms::Records;

QUORAX_REGISTER_TYPE(SocialUserState, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(SocialUserScope, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(SocialTimeScope, MorvaEngine::kImage);

QUORAX_REGISTER(SocialRange, MorvaEngine::kImage)
{
    QUORAX_FIELD(from);
    QUORAX_FIELD(count);
}

QUORAX_REGISTER(ISocialUserProfile, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_userName);
    QUORAX_METHOD(get_id);
    QUORAX_METHOD(get_isFriend);
    QUORAX_METHOD(get_state);
    QUORAX_METHOD(get_image);
}
QUORAX_REGISTER(ISocialLocalUser, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_friends);
    QUORAX_METHOD(get_authenticated);
    QUORAX_METHOD(get_underage);
}
QUORAX_REGISTER(ISocialAchievement, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_id);
    QUORAX_METHOD(get_percentCompleted);
    QUORAX_METHOD(get_completed);
    QUORAX_METHOD(get_hidden);
    QUORAX_METHOD(get_lastReportedDate);
}
QUORAX_REGISTER(ISocialAchievementDescription, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_id);
    QUORAX_METHOD(get_title);
    QUORAX_METHOD(get_achievedDescription);
    QUORAX_METHOD(get_unachievedDescription);
    QUORAX_METHOD(get_hidden);
    QUORAX_METHOD(get_points);
}
QUORAX_REGISTER(ISocialScore, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_leaderboardID);
    QUORAX_METHOD(get_value);
}
QUORAX_REGISTER(ISocialLeaderboard, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_id);
    QUORAX_METHOD(get_range);
    QUORAX_METHOD(GetUserFilter);
    QUORAX_METHOD(get_userScope);
    QUORAX_METHOD(get_timeScope);
}

QUORAX_REGISTER(SocialUserProfile, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_UserName, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_IsFriend, QUORAX_PRIVATE);
    QUORAX_FIELD(m_State, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Image, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetUserName);
    QUORAX_METHOD(SetUserID);
    QUORAX_METHOD(SetImage);
    QUORAX_METHOD(ToString);
}
QUORAX_REGISTER(SocialLocalUser, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Friends, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Authenticated, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Underage, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetFriends);
    QUORAX_METHOD(SetAuthenticated);
    QUORAX_METHOD(SetUnderage);
}
QUORAX_REGISTER(SocialAchievement, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_ID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_PercentCompleted, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Completed, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Hidden, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastReportedDate, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(set_id);
    QUORAX_METHOD(set_percentCompleted);
    QUORAX_METHOD(ToString);
}
QUORAX_REGISTER(SocialAchievementDescription, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_ID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Title, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Image, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AchievedDescription, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UnachievedDescription, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Hidden, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Points, QUORAX_PRIVATE);
    QUORAX_METHOD(set_id);
    QUORAX_METHOD(SetImage);
    QUORAX_METHOD(ToString);
}
QUORAX_REGISTER(SocialScore, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_LeaderboardID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UserID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Date, QUORAX_PRIVATE);
    QUORAX_FIELD(m_FormattedValue, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Rank, QUORAX_PRIVATE);
    QUORAX_METHOD(get_leaderboardID);
    QUORAX_METHOD(set_leaderboardID);
    QUORAX_METHOD(get_value);
    QUORAX_METHOD(set_value);
    QUORAX_METHOD(ToString);
}
QUORAX_REGISTER(SocialLeaderboard, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_ID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Title, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Loading, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UserScope, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Range, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TimeScope, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LocalUserScore, QUORAX_PRIVATE);
    QUORAX_FIELD(m_MaxRange, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Scores, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UserFilter, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetLocalUserScore);
    QUORAX_METHOD(SetMaxRange);
    QUORAX_METHOD(SetScores);
    QUORAX_METHOD(SetTitle);
    QUORAX_METHOD(ToString);
}
