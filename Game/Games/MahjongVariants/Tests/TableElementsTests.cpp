// The table element bases: the way from an element to its table and its view, and the single
// piece group's one piece.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Games/Mahjong136/ControllerBase.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"
#include "Game/Games/Mahjong136/Table/TableController.h"
#include "Game/Games/MahjongVariants/TableElements.h"
#include "Game/UI/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace table_elements_tests
{
    using namespace game_test;

    class TableElementsTest : public GameTest
    {
    protected:
        size_t Plays()
        {
            size_t plays = 0;
            for (const fake_engine::RecordedCall& call : fake_engine::Recorder().All())
                plays += call.name.rfind("MorvaEngine.Animator::Play", 0) == 0;
            return plays;
        }
        Ref<game::SinglePieceGroup> Group(int32_t pieceCount)
        {
            Ref<game::SinglePieceGroup> group = AddScript<game::SinglePieceGroup>("Single");
            group->animator = AddScript<MorvaEngine::Animator>("Animator");
            group->pieces = New<game::PieceGroup::PieceList>();
            for (int32_t i = 0; i < pieceCount; ++i)
            {
                Ref<game::PieceView> piece = AddScript<game::PieceView>("Piece");
                piece->value = -1;
                piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
                group->pieces->Add(piece);
            }
            return group;
        }
    };

    TEST_F(TableElementsTest, AnElementReachesItsTableThroughItsOwnerView)
    {
        Ref<game::TablePanelBase> panel = AddScript<game::TablePanelBase>("Panel");
        EXPECT_EQ(panel->get_Table().Get(), nullptr);  // no owner yet
        EXPECT_EQ(panel->get_TableView().Get(), nullptr);
        Ref<game::MahjongTable> table = AddScript<game::MahjongTable>("Table");
        Ref<game::TableController> view = AddScript<game::TableController>("View");
        view->screen = table;
        panel->ownerView = view;
        EXPECT_EQ(panel->get_Table().Get(), table.Get());
        EXPECT_EQ(panel->get_TableView().Get(), view.Get());
        // An owner of another controller class is no table view; a destroyed one leads nowhere.
        Ref<game::ControllerBase> plain = AddScript<game::ControllerBase>("Plain");
        plain->screen = table;
        panel->ownerView = plain;
        EXPECT_EQ(panel->get_TableView().Get(), nullptr);
        EXPECT_EQ(panel->get_Table().Get(), table.Get());
        Engine().Destroy(plain);
        EXPECT_EQ(panel->get_Table().Get(), nullptr);
    }

    TEST_F(TableElementsTest, TheSinglePieceShowsTheExtraTileAsASignedByte)
    {
        Ref<game::MahjongRoundState> state = New<game::MahjongRoundState>();
        struct Case
        {
            uint8_t code;
            int8_t shown;
        };
        for (const Case& c : { Case{ 23, 23 }, Case{ 200, -56 }, Case{ 127, 127 } })
        {
            Ref<game::SinglePieceGroup> group = Group(2);
            state->extraTileCode = c.code;
            fake_engine::Recorder().Reset();
            group->SetPieces(state);
            EXPECT_EQ(Plays(), 1u) << int(c.code);
            EXPECT_EQ(group->pieces->get_Item(0)->value, c.shown) << int(c.code);
            EXPECT_EQ(group->pieces->get_Item(1)->value, -1) << int(c.code);  // only the first
        }
    }

    TEST_F(TableElementsTest, ASinglePieceGroupWithoutPiecesPlaysNothing)
    {
        Ref<game::SinglePieceGroup> group = Group(0);
        fake_engine::Recorder().Reset();
        group->SetPieces(New<game::MahjongRoundState>());
        group->pieces = nullptr;
        group->SetPieces(New<game::MahjongRoundState>());
        EXPECT_EQ(Plays(), 0u);
    }
}
