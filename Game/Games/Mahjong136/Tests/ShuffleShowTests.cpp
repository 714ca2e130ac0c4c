// The centre board's shuffle show: its three waits and the reset, shaking left set by a
// dispose in the middle, and more markers than the show can animate.
#include "Game/Tests/GameTestSupport.h"

#include <vector>

#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace shuffle_show_tests
{
    using namespace game_test;
    using game::CentreBoard;
    using Routine = Ref<System::Collections::IEnumerator>;

    // Runs the shuffle coroutine by hand, so no real time passes. Waits steps it to its end and
    // collects the seconds of each wait, while single MoveNext calls stop it between waits so that
    // the shaking flag can be read there. Fill gives the shared board its markers, pieces and
    // anchors; a test that leaves it out runs the show on a bare board. What the show did is then
    // read from the flag, the piece positions and the captured log.
    class ShuffleShowTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            board = AddScript<CentreBoard>("Centre");
        }
        void Fill(int32_t markers, int32_t pieces)
        {
            board->markers = Array<Ref<MorvaEngine::Component>>::New(markers);
            for (int32_t i = 0; i < markers; ++i)
                board->markers->at(i) = AddScript<CentreBoard>("Marker");
            board->pieces = Array<Ref<MorvaEngine::Component>>::New(pieces);
            board->anchors = Array<Ref<game::ShufflePath>>::New(pieces);
            for (int32_t i = 0; i < pieces; ++i)
            {
                board->pieces->at(i) = AddScript<CentreBoard>("Piece");
                // The start lies off zero so that the checks after the show can fail: an untouched
                // piece would still read x 1 and z 3.
                board->pieces->at(i)->get_transform()->set_localPosition(MorvaEngine::Vector3(1.0f, 2.0f, 3.0f));
                Ref<game::ShufflePath> path = New<game::ShufflePath>();
                path->nodes = Array<Ref<MorvaEngine::Transform>>::New(1);
                path->nodes->at(0) = Engine().CreateGameObject("Node")->get_transform();
                board->anchors->at(i) = path;
            }
        }
        // The seconds of each wait until the routine ends.
        static std::vector<float> Waits(Routine routine)
        {
            std::vector<float> waits;
            // The cast takes every yielded value for a WaitForSeconds, so this helper fits only
            // routines that yield nothing else.
            while (routine->MoveNext())
                waits.push_back(As<MorvaEngine::WaitForSeconds>(routine->get_Current())->seconds);
            return waits;
        }
        Ref<CentreBoard> board;
    };

    TEST_F(ShuffleShowTest, WithoutPiecesTheShowOnlyWaitsAndResets)
    {
        // Set beforehand, so the false at the end shows that the routine cleared the flag and not
        // that it was never set.
        board->shaking = true;
        EXPECT_EQ(Waits(board->Shuffle()), (std::vector<float>{ 0.5f, 1.0f, 0.5f }));
        EXPECT_FALSE(board->shaking);
    }

    TEST_F(ShuffleShowTest, ShakingLastsTheSecondWaitAndADisposeThereLeavesItSet)
    {
        Routine routine = board->Shuffle();
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_FALSE(board->shaking);
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_TRUE(board->shaking);
        // Dispose ends the routine while it is suspended in its second wait. The steps after that
        // wait never run, so the flag stays set until ResetPieces clears it.
        As<System::IDisposable>(routine)->Dispose();
        EXPECT_FALSE(routine->MoveNext());
        EXPECT_TRUE(board->shaking);
        board->ResetPieces();
        EXPECT_FALSE(board->shaking);
    }

    TEST_F(ShuffleShowTest, MoreMarkersThanTheShowTakesAnimateFourAndLogOnce)
    {
        Fill(6, 6);
        GameLogCapture log;
        EXPECT_EQ(Waits(board->Shuffle()).size(), 3u);
        size_t lines = 0;
        for (const std::string& m : log.Messages())
            lines += m.find("more markers") != std::string::npos;
        EXPECT_EQ(lines, 1u);
        // All six pieces are checked, so the return to zero has to cover the pieces beyond the
        // four animated ones too.
        for (int32_t i = 0; i < 6; ++i)
        {
            const MorvaEngine::Vector3 at = board->pieces->at(i)->get_transform()->get_localPosition();
            EXPECT_EQ(at.x, 0.0f) << i;
            EXPECT_EQ(at.z, 0.0f) << i;
        }
    }
}
