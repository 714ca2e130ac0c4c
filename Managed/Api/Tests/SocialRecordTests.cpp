// The social service's records: their defaults and text forms.

#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/SocialPlatforms/SocialRecords.h"
#include "Managed/Api/Tests/ApiTestSupport.h"

namespace social_record_tests
{

using namespace api_test;
using namespace MorvaEngine;
using namespace MorvaEngine::SocialPlatforms;
using namespace MorvaEngine::SocialPlatforms::Records;

namespace
{
    class SocialRecordTest : public ApiTest
    {
    };
}

TEST_F(SocialRecordTest, ANewLeaderboardAsksForTheFirstTenOfAllTimeWithNothingLoaded)
{
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    EXPECT_EQ(1, board->get_range().from);
    EXPECT_EQ(10, board->get_range().count);
    EXPECT_EQ(SocialUserScope::Global, board->get_userScope());
    EXPECT_EQ(SocialTimeScope::AllTime, board->get_timeScope());
    EXPECT_EQ(0, board->GetUserFilter()->get_Length());
    EXPECT_EQ(0, board->get_scores()->get_Length());
    EXPECT_FALSE(board->get_loading());
    EXPECT_EQ(0u, board->get_maxRange());
    EXPECT_EQ(Utf8(board->get_id()), Utf8(board->get_title()));
    EXPECT_EQ(Utf8(board->get_id()), Utf8(board->get_localUserScore()->get_leaderboardID()));

    // Read through the record interface, as the platform does.
    Ref<ISocialLeaderboard> asInterface = Cast<ISocialLeaderboard>(board);
    EXPECT_EQ(10, asInterface->get_range().count);
    EXPECT_EQ(SocialTimeScope::AllTime, asInterface->get_timeScope());
}

TEST_F(SocialRecordTest, TheLeaderboardTextShowsCountsNotContents)
{
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    board->set_id(Str("weekly"));
    Ref<Array<Ref<SocialScore>>> scores = Array<Ref<SocialScore>>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        scores->at(i) = New<SocialScore>(Str("secret-board"), (int64_t)(100 + i));
    board->SetScores(scores);
    board->SetMaxRange(40);
    board->SetTitle(Str("Weekly"));
    const std::string text = Utf8(board->ToString());
    EXPECT_EQ("ID: 'weekly' Title: 'Weekly' Loading: 'False' Range: [1,10] MaxRange: '40' Scores: '3' UserScope: '0' TimeScope: '2' "
              "UserFilter: '0",
              text);
    EXPECT_EQ(std::string::npos, text.find("secret-board"));
}

TEST_F(SocialRecordTest, ScoresAchievementsAndProfilesTakeTheirDefaults)
{
    Ref<SocialScore> score = New<SocialScore>(Str("board"), (int64_t)5000000000LL);
    EXPECT_EQ(-1, score->get_rank());
    EXPECT_EQ("0", Utf8(score->get_userID()));
    EXPECT_EQ("", Utf8(score->get_formattedValue()));
    EXPECT_EQ(5000000000LL, score->get_value());
    Ref<SocialScore> full = New<SocialScore>(Str("board"), (int64_t)7, Str("p1"), System::DateTime(2020, 1, 2), Str("7 pts"), 3);
    EXPECT_EQ(0u, Utf8(full->ToString()).find("Rank: '3' Value: '7' Category: 'board' PlayerID: 'p1' Date: '"));

    Ref<SocialAchievement> achievement = New<SocialAchievement>(Str("first-win"), 50.0);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    EXPECT_TRUE(achievement->get_lastReportedDate() == System::DateTime::MinValue);
    Ref<SocialAchievement> placeholder = New<SocialAchievement>();
    EXPECT_EQ("unknown", Utf8(placeholder->get_id()));
    EXPECT_EQ(0.0, placeholder->get_percentCompleted());

    Ref<SocialUserProfile> profile = New<SocialUserProfile>();
    ASSERT_TRUE(profile->get_image().Get() != nullptr);
    EXPECT_EQ(32, profile->get_image()->get_width());
    EXPECT_EQ(32, profile->get_image()->get_height());
    EXPECT_EQ(SocialUserState::Offline, profile->get_state());
    EXPECT_EQ("0 - Uninitialized - False - 3", Utf8(profile->ToString()));

    Ref<SocialLocalUser> local = New<SocialLocalUser>();
    EXPECT_EQ("0", Utf8(local->get_id()));
    EXPECT_FALSE(local->get_authenticated());
    EXPECT_EQ(0, local->get_friends()->get_Length());
    EXPECT_EQ(32, Cast<ISocialUserProfile>(local)->get_image()->get_width());

    Ref<SocialAchievementDescription> description =
        New<SocialAchievementDescription>(Str("d"), Str("Title"), nullptr, Str("won"), Str("not yet"), true, 25);
    EXPECT_EQ("d - Title - won - not yet - 25 - True", Utf8(description->ToString()));
}

}  // namespace social_record_tests
