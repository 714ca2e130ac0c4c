// The card mesh over card atlases on the fake engine: the cell each card index shows in both
// layouts, the cached cell and colour, a mesh swapped behind the card, the card index of the
// 16-column layout, the selection and the companions.
#include "Game/Common/Tests/Support/CardRig.h"

#include <tuple>

#include "Game/Common/CardMesh.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace card_mesh_tests
{

using namespace game_test;
using game::CardMesh;
using MorvaEngine::Color;

namespace
{
    using Cell = std::pair<int32_t, int32_t>;
    // The answer of CellOf for a mesh that shows no cell of the atlas, as on a fresh card. Cells
    // are written as column, then row.
    constexpr Cell kNoCell { -1, -1 };
    // The recorder files engine calls under their full signature, so this text has to match it
    // exactly.
    constexpr const char* kSetEnabled = "MorvaEngine.Renderer::set_enabled(System.Boolean)";

    class CardMeshTest : public CardRigTest
    {
    protected:
        // Every style but the sixteen-column one gets 13 by 5 cells, including the plain 0 that
        // several tests pass. Tests that need another size call MakeAtlas themselves.
        Ref<game::MeshUVGrid> Atlas(int32_t style)
        {
            return style == CardMesh::kSixteenColumns ? MakeAtlas(style, 16, 4) : MakeAtlas(style, 13, 5);
        }
    };

    TEST_F(CardMeshTest, AFreshCardWritesItsFirstCellThenOnlyWhenTheCellChanges)
    {
        Ref<game::MeshUVGrid> atlas = Atlas(CardMesh::kThirteenColumns);
        Ref<CardMesh> card = MakeCard(atlas);
        EXPECT_EQ(kNoCell, CellOf(card, atlas));
        // Cell (0, 0) is the cached cell of a fresh card: it is written all the same.
        card->SetCard(0);
        EXPECT_EQ(Cell(0, 0), CellOf(card, atlas));
        card->SetCard(1);
        EXPECT_EQ(Cell(1, 0), CellOf(card, atlas));
        // The same cell again writes nothing: UVs set behind its back stay.
        MeshOf(card)->SetUVs(0, atlas->GetCell(5, 2));
        // The card still has (1, 0) cached, so it skips the write and the mesh keeps (5, 2).
        // Anyone who changes the UVs directly therefore cannot rely on SetCard to restore them.
        card->SetCard(1);
        EXPECT_EQ(Cell(5, 2), CellOf(card, atlas));
        // A different cell is written again and replaces the foreign UVs too.
        card->SetCard(0);
        EXPECT_EQ(Cell(0, 0), CellOf(card, atlas));
    }

    TEST_F(CardMeshTest, CardIndexToCellInEitherLayout)
    {
        // With 13 columns the index is divided by 13: 51 is 3 * 13 + 12, so column 12, row 3. With
        // 16 columns it first goes through ToGrid16: 58 becomes 28, which is 16 + 12, so column
        // 12, row 1.
        const std::tuple<int32_t, int32_t, Cell> cases[] = {
            { CardMesh::kThirteenColumns, 51, { 12, 3 } },
            { CardMesh::kThirteenColumns, 14, { 1, 1 } },
            { CardMesh::kSixteenColumns, 51, { 12, 3 } },
            { CardMesh::kSixteenColumns, 52, { 13, 0 } },
            { CardMesh::kSixteenColumns, 53, { 14, 0 } },
            { CardMesh::kSixteenColumns, 55, { 15, 0 } },
            { CardMesh::kSixteenColumns, 58, { 12, 1 } },
            { CardMesh::kSixteenColumns, 60, { 12, 3 } },
        };
        for (const auto& [style, index, cell] : cases)
        {
            Ref<game::MeshUVGrid> atlas = Atlas(style);
            // A new card for each row, so no cell cached by an earlier case can cause a write to
            // be skipped.
            Ref<CardMesh> card = MakeCard(atlas);
            card->SetCard(index);
            EXPECT_EQ(cell, CellOf(card, atlas)) << "style " << style << ", card " << index;
        }
    }

    TEST_F(CardMeshTest, OtherStylesShowNothing)
    {
        Ref<game::MeshUVGrid> atlas = MakeAtlas(2, 13, 4);
        Ref<CardMesh> card = MakeCard(atlas);
        card->SetCard(5);
        // Index 5 would be column 5 in a 13-column layout. Column and Row still at 0 show that a
        // style the card does not know leaves the cell alone.
        EXPECT_EQ(0, card->get_Column());
        EXPECT_EQ(0, card->get_Row());
    }

    TEST_F(CardMeshTest, ToGrid16)
    {
        // The grid has three more columns than a suit has faces, so each new suit skips ahead: 13
        // becomes 16, and 51 becomes 12 + 3 * 16 = 60. Beyond the special faces, and for -1, the
        // index comes back unchanged.
        const std::pair<int32_t, int32_t> cases[] = { { 0, 0 }, { 13, 16 }, { 51, 60 }, { 52, 13 }, { 57, 15 }, { 58, 28 }, { 59, 59 }, { -1, -1 } };
        for (const auto& [index, cell] : cases)
            EXPECT_EQ(cell, game::CardIndex::ToGrid16(index)) << index;
        // Every ordinary face against the closed form, the special faces against their table.
        for (int32_t index = 0; index < 52; ++index)
            EXPECT_EQ(index % 13 + index / 13 * 16, game::CardIndex::ToGrid16(index)) << index;
        // The entries are for the indexes 52 to 58. Four of them, 54 to 57, share cell 15, so the
        // mapping cannot be turned back into a card index.
        const int32_t special[] = { 13, 14, 15, 15, 15, 15, 28 };
        for (int32_t k = 0; k < 7; ++k)
            EXPECT_EQ(special[k], game::CardIndex::ToGrid16(52 + k)) << 52 + k;
    }

    TEST_F(CardMeshTest, TileCodesAndSevenColumnIndexes)
    {
        Ref<game::MeshUVGrid> atlas = MakeAtlas(CardMesh::kThirteenColumns, 13, 7);
        // Every group its own row: the second and third number suits do not share faces.
        const std::pair<int32_t, Cell> tiles[] = { { 25, { 4, 1 } }, { 11, { 0, 0 } }, { 39, { 8, 2 } }, { 31, { 0, 2 } }, { 71, { 0, 6 } }, { 79, { 8, 6 } } };
        for (const auto& [code, cell] : tiles)
        {
            Ref<CardMesh> card = MakeCard(atlas);
            // Moves the card to a cell that no row expects, so the result has to come from the
            // tile code.
            card->SetCell(3, 3, false);
            card->SetTileCode(code);
            EXPECT_EQ(cell, CellOf(card, atlas)) << code;
        }
        Ref<CardMesh> seventh = MakeCard(atlas);
        seventh->SetSevenColumnIndex(8);
        // This index counts from 1: 8 is the first cell of the second row of seven.
        EXPECT_EQ(Cell(0, 1), CellOf(seventh, atlas));

        // SetIndex counts from 0 instead: 13 is 1 * 7 + 6, and 7 lands on the cell that
        // SetSevenColumnIndex reaches with 8. Swapping the two calls shifts each card by one.
        const std::pair<int32_t, Cell> zeroBased[] = { { 13, { 6, 1 } }, { 7, { 0, 1 } } };
        for (const auto& [n, cell] : zeroBased)
        {
            Ref<game::SevenColumnCardMesh> card = MakeCard<game::SevenColumnCardMesh>(atlas);
            card->SetIndex(n);
            EXPECT_EQ(cell, CellOf(card, atlas)) << n;
        }
    }

    TEST_F(CardMeshTest, TheSameColourIsWrittenOnce)
    {
        Ref<CardMesh> card = MakeCard(Atlas(0));
        const Color grey(0.5f, 0.5f, 0.5f, 1.0f);
        card->SetColor(false, grey);
        std::vector<Color> colours = ColoursOf(MeshOf(card));
        // One colour for each of the four vertices of the card's mesh.
        ASSERT_EQ(4u, colours.size());
        for (const Color& c : colours)
            EXPECT_TRUE(c == grey);

        // Written behind the card's back: an unforced write of the same colour keeps it.
        Ref<Array<Color>> red = Array<Color>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            red->at(i) = Color(1, 0, 0, 1);
        MeshOf(card)->set_colors(red);
        // A new Color with equal components still counts as the same colour, so the cached value
        // is compared and nothing is written.
        card->SetColor(false, Color(0.5f, 0.5f, 0.5f, 1.0f));
        EXPECT_TRUE(ColoursOf(MeshOf(card))[0] == Color(1, 0, 0, 1));
        // The first argument forces the write even though the cached colour is equal.
        card->SetColor(true, grey);
        EXPECT_TRUE(ColoursOf(MeshOf(card))[0] == grey);
    }

    TEST_F(CardMeshTest, ALargerMeshGetsAColourForEveryVertex)
    {
        Ref<CardMesh> card = MakeCard(Atlas(0));
        card->SetColor(false, Color(0.5f, 0.5f, 0.5f, 1.0f));
        // The swap comes after a first SetColor, when the card has already coloured a mesh of four
        // vertices. An array kept at that size would be too short for this one.
        card->GetComponent<MorvaEngine::MeshFilter>()->set_mesh(MakeMesh(24));
        // White differs from the cached grey, so the write happens without being forced.
        card->SetColor(false, Color::get_white());
        std::vector<Color> colours = ColoursOf(MeshOf(card));
        ASSERT_EQ(24u, colours.size());
        EXPECT_TRUE(colours[23] == Color::get_white());
    }

    TEST_F(CardMeshTest, RefreshReappliesTheCellAndColourToAReplacedMesh)
    {
        Ref<game::MeshUVGrid> atlas = Atlas(0);
        Ref<CardMesh> card = MakeCard(atlas);
        const Color tint(0.71f, 0.71f, 0.71f, 1.0f);
        card->SetCard(7);
        card->SetColor(false, tint);
        Ref<MorvaEngine::Mesh> replacement = MakeMesh(4);
        // The new mesh is placed in the atlas settings, not on the card; Refresh has to fetch it
        // from there.
        atlas->settings->mesh = replacement;
        card->Refresh(true);
        EXPECT_EQ(replacement.GetObject(), MeshOf(card).GetObject());
        // Neither SetCard nor SetColor is called again, so the cell and the tint can only come
        // from what the card has cached.
        EXPECT_EQ(Cell(7, 0), CellOf(card, atlas));
        EXPECT_TRUE(ColoursOf(replacement)[3] == tint);
    }

    TEST_F(CardMeshTest, MissingMeshOrAtlas)
    {
        GameLogCapture log;
        Ref<CardMesh> bare = AddScript<CardMesh>("bare");
        // This card has an atlas but no mesh, the reverse of the one further down.
        bare->atlas = Atlas(0);
        bare->SetCell(1, 1, false);
        bare->SetColor(true, Color::get_white());
        bare->Refresh(false);
        EXPECT_EQ(0, bare->get_Column());
        // Three calls leave two messages and raise nothing, and the column stays at 0 although 1
        // was asked for.
        EXPECT_EQ(2u, log.Messages().size());

        Ref<CardMesh> noAtlas = MakeCard(nullptr);
        log.Clear();
        noAtlas->SetCell(1, 1, false);
        EXPECT_EQ(1u, log.Messages().size());
        // SetCell only logs a missing atlas, but SetCard raises, and so does the static helper
        // that is given the same card.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { noAtlas->SetCard(1); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { CardMesh::SetCardOn(noAtlas, 1); }));
        // A null card is accepted and ignored, in contrast to a card without an atlas.
        CardMesh::SetCardOn(nullptr, 1);
    }

    TEST_F(CardMeshTest, Selection)
    {
        Ref<MorvaEngine::GameObject> x = Engine().CreateGameObject("x");
        Ref<MorvaEngine::GameObject> y = Engine().CreateGameObject("y");
        // The selection is static and outlives a test, so it is cleared before the first toggle.
        game::CardSelection::Selected = nullptr;
        game::CardSelection::ToggleSelected(x);
        EXPECT_EQ(x.GetObject(), game::CardSelection::Selected.GetObject());
        game::CardSelection::ToggleSelected(x);
        EXPECT_EQ(nullptr, game::CardSelection::Selected.Get());
        game::CardSelection::ToggleSelected(x);
        // Clearing names the object that gives up the selection. Another object's call must not
        // take it away from x.
        game::CardSelection::ClearSelected(y);
        EXPECT_EQ(x.GetObject(), game::CardSelection::Selected.GetObject());
        game::CardSelection::ClearSelected(x);
        EXPECT_EQ(nullptr, game::CardSelection::Selected.Get());

        // A destroyed selection equals null.
        game::CardSelection::ToggleSelected(y);
        Engine().Destroy(y);
        // The destroyed object still sits in Selected but compares equal to the null passed in, so
        // the call matches and clears it. The next line checks the raw pointer, which a destroyed
        // object left in place would fail.
        game::CardSelection::ClearSelected(nullptr);
        EXPECT_EQ(nullptr, game::CardSelection::Selected.Get());
    }

    TEST_F(CardMeshTest, CompanionsDriveTheirMeshes)
    {
        Ref<game::MeshUVGrid> atlas = Atlas(0);
        Ref<CardMesh> first = MakeCard(atlas);
        Ref<CardMesh> second = MakeCard(atlas);

        Ref<game::CardValueFace> face = AddScript<game::CardValueFace>("face");
        face->cardMesh = first;
        // 27 is 2 * 13 + 1, so column 1, row 2.
        face->set_Value(27);
        EXPECT_EQ(27, face->get_Value());
        EXPECT_EQ(Cell(1, 2), CellOf(first, atlas));

        Ref<game::CardCellFace> cell = AddScript<game::CardCellFace>("cell");
        cell->set_Column(3);  // no mesh yet: stored only
        cell->cardMesh = second;
        // Setting the row applies the whole cell, so the column 3 stored before there was a mesh
        // takes effect now.
        cell->set_Row(2);
        EXPECT_EQ(Cell(3, 2), CellOf(second, atlas));

        Ref<game::CardTint> tint = AddScript<game::CardTint>("tint");
        EXPECT_TRUE(tint->get_Color() == Color::get_white());
        // Only the second mesh is set. The tint has to cope with the missing one, and the first
        // card must stay without colours.
        tint->secondMesh = second;
        tint->SetColorRGBA(0.25f, 0.5f, 0.75f, 1.0f);
        EXPECT_TRUE(ColoursOf(MeshOf(second))[0] == Color(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_TRUE(ColoursOf(MeshOf(first)).empty());

        Ref<game::CardValueForwarder> forwarder = AddScript<game::CardValueForwarder>("forwarder");
        forwarder->cardMesh = second;
        // The second card shows (3, 2) from the cell face above, so reaching (0, 0) proves a
        // write.
        forwarder->SetValue(0);
        EXPECT_EQ(Cell(0, 0), CellOf(second, atlas));

        Ref<game::CardRendererSwitch> toggle = AddScript<game::CardRendererSwitch>("switch");
        toggle->set_Visible(true);  // no renderer: stored only
        EXPECT_EQ(0u, fake_engine::Recorder().Count(kSetEnabled));
        // The renderer is added only now, after the visibility was set once without one, so the
        // engine call expected below can come only from the next set_Visible.
        toggle->cardRenderer = Cast<MorvaEngine::Renderer>(Engine().AddComponent(first->get_gameObject(), ClassOf<MorvaEngine::Renderer>()));
        toggle->set_Visible(false);
        EXPECT_FALSE(toggle->get_Visible());
        EXPECT_EQ("<Renderer>, false", fake_engine::Recorder().Last(kSetEnabled)->args);
    }
}

}  // namespace card_mesh_tests
