// A seat's piece group set: initialising clears the laid-down flag, a missing group array is
// logged by the refresh, and a group number outside the set is an index error.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PieceGroup.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace piece_group_set_tests
{

using namespace game_test;

namespace
{
    class PieceGroupSetTest : public GameTest
    {
    protected:
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
    };

    TEST_F(PieceGroupSetTest, InitialisingTheGroupsClearsTheLaidDownFlagAndSkipsMissingGroups)
    {
        Ref<game::PieceGroupSet> set = New<game::PieceGroupSet>();
        ASSERT_EQ(set->groups->get_Length(), 7);
        set->groups->at(2) = AddScript<game::PieceGroup>("Discards");
        set->tilted = true;
        set->ForEachC(3);
        EXPECT_FALSE(set->tilted);
        EXPECT_EQ(set->groups->at(2)->state, 3);
        set->SetTilted(true);  // no hand or drawn group: only the flag
        EXPECT_TRUE(set->tilted);
    }

    TEST_F(PieceGroupSetTest, ARefreshWithoutGroupsIsLoggedAndAGroupOutsideTheSetIsAnIndexError)
    {
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t level, Ref<System::String> text) {
            lines.push_back(std::to_string(level) + " " + Utf8(text));
        });
        Ref<game::PieceGroupSet> set = New<game::PieceGroupSet>();
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { set->RestorePositions(7); }));
        set->groups = nullptr;
        set->ForEachB(nullptr, 0);
        EXPECT_EQ(lines, (std::vector<std::string>{ std::string("2 ") + game::PieceGroupSet::kNoGroupsLog }));
    }
}

}  // namespace piece_group_set_tests
