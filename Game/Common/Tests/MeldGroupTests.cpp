// The meld row of a 136-tile seat on the fake engine: tile values per meld, the claimed tiles
// a layout collects, which tiles of a quad lie face up, the turn of the seat across the
// table, and the claimed-sideways style.
#include "Game/Common/Tests/Support/CardRig.h"

#include <math.h>

#include <initializer_list>
#include <vector>

#include "Game/Common/MeldGroup.h"
#include "Game/Common/TileMetrics.h"
#include "Game/Common/SeatUtil.h"
#include "Managed/Api/Math/Geometry.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace meld_group_tests
{

using namespace game_test;
using game::MeldGroup;
using MorvaEngine::Quaternion;

namespace
{
    // The quad's kind is read from MeldGroup::kQuad, but these two are written out here and have
    // to match the kind values MeldGroup compares against.
    constexpr int32_t kTriplet = 3;
    constexpr int32_t kSequence = 1;

    class MeldGroupTest : public CardRigTest
    {
    protected:
        void SetUp() override
        {
            CardRigTest::SetUp();
            // The tile width is static and outlives the test, so it is read before the next line
            // overwrites it, and TearDown puts it back.
            savedWidth = game::SeatUtil::get_tileWidth();
            // Round sizes keep the expected positions easy to work out: half a tile is 1, half a
            // thickness 0.5, and a stacked tile sits 1.5 up.
            game::SeatUtil::set_tileWidth(2.0f);
            game::TileMetrics::TileThickness = 1.0f;
            game::TileMetrics::StackHeight = 1.5f;
            game::TileMetrics::RevealAll = false;
            group = AddScript<MeldGroup>("Melds");
            group->Start();
            // Each meld owns four pieces whatever its kind, so sixteen pieces hold four melds and
            // tile k of meld m is piece 4 * m + k.
            for (int32_t i = 0; i < 16; ++i)
                group->pieces->Add(AddScript<game::PieceView>("Tile"));
            melds = New<MeldGroup::MeldList>();
        }
        void TearDown() override
        {
            // The width goes back to the saved value, the other sizes to their named defaults. A
            // size left changed here would shift the layouts of later tests in the same process.
            game::SeatUtil::set_tileWidth(savedWidth);
            game::TileMetrics::TileThickness = game::TileMetrics::kDefaultTileThickness;
            game::TileMetrics::StackHeight = game::TileMetrics::kDefaultStackHeight;
            game::TileMetrics::RevealAll = false;
            CardRigTest::TearDown();
        }
        float savedWidth = 0.0f;
        // Builds one meld record. A claimed tile is named either by its value, kept in third, or
        // by its one-based position, kept in trailing; zero in both means that nothing was
        // claimed.
        static MeldGroup::Meld Meld(int32_t type, std::initializer_list<int32_t> tiles, int32_t claimedValue = 0, int32_t claimedPosition = 0,
                                    bool concealed = false)
        {
            MeldGroup::Meld m {};
            m.kind = (uint8_t)type;
            // The seat number 0xff marks a concealed meld, one that took no tile from another
            // seat; an open meld gets seat 0 here.
            m.sourceSeat = concealed ? (uint8_t)0xff : 0;
            // Three values are stored even for a quad, whose tiles are all alike. The loop below
            // does not check the count, so a list may hold at most three tiles.
            m.tiles = Array<uint8_t>::New(3);
            int32_t i = 0;
            for (int32_t t : tiles)
                m.tiles->at(i++) = (uint8_t)t;
            m.third = (uint8_t)claimedValue;
            m.trailing = (uint8_t)claimedPosition;
            return m;
        }
        std::vector<int32_t> Highlighted()
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < group->highlighted->get_Count(); ++i)
                out.push_back(group->highlighted->get_Item(i));
            return out;
        }
        // Piece i lies turned by these Euler angles.
        bool TurnedBy(int32_t i, float x, float y, float z)
        {
            const Quaternion actual = group->pieces->get_Item(i)->get_transform()->get_localRotation();
            // A quaternion and its negative describe the same turn, so the dot product may come
            // out near 1 or near -1 and the sign is dropped. The limit of 0.9999 lets through a
            // difference of about 1.6 degrees.
            return fabsf(Quaternion::Dot(actual, Quaternion::Euler(x, y, z))) > 0.9999f;
        }
        MorvaEngine::Vector3 At(int32_t i) { return group->pieces->get_Item(i)->get_transform()->get_localPosition(); }
        // The face-up (90) or face-down (270) x rotation of pieces first .. first + 3.
        std::vector<int32_t> Faces(int32_t first)
        {
            std::vector<int32_t> faces;
            // A piece in neither pose gives -1, so a tile with an extra half turn shows up in the
            // comparison instead of passing for face up.
            for (int32_t i = first; i < first + 4; ++i)
                faces.push_back(TurnedBy(i, 90, 0, 0) ? 90 : TurnedBy(i, 270, 0, 0) ? 270 : -1);
            return faces;
        }

        Ref<MeldGroup> group;
        Ref<MeldGroup::MeldList> melds;
    };

    TEST_F(MeldGroupTest, ALayoutCollectsTheClaimedTilesByPositionOrValue)
    {
        // The tiles of a triplet are equal and the value cannot single one out, so the position
        // does: position 2 is the second tile, piece 1.
        melds->Add(Meld(kTriplet, { 7, 7, 7 }, 0, 2));
        // A sequence names its claimed tile by value: 4 is the second of 3, 4, 5, and the second
        // meld starts at piece 4, which gives piece 5.
        melds->Add(Meld(kSequence, { 3, 4, 5 }, 4));
        group->SetMelds(melds);
        group->Layout(melds);
        EXPECT_EQ((std::vector<int32_t> { 1, 5 }), Highlighted());
        EXPECT_FLOAT_EQ(14.0f, group->cursor);  // two melds of 3.5 tile widths

        // Tiles of a meld step one width from the cursor, half a thickness off the row.
        EXPECT_FLOAT_EQ(1.0f, At(0).x);
        // Tile 0 has its centre half a width past the cursor, at 1, and tile 2 lies two widths
        // further on: 1 + 2 * 2 = 5. The first meld moves the cursor to 7, so the next one starts
        // at 7 + 1 = 8.
        EXPECT_FLOAT_EQ(5.0f, At(2).x);
        EXPECT_FLOAT_EQ(8.0f, At(4).x);
        EXPECT_FLOAT_EQ(0.5f, At(4).z);

        // The claimed tiles tinted, the others white.
        Ref<game::MeshUVGrid> atlas = MakeAtlas(0, 10, 5);
        for (int32_t i : { 0, 1, 5 })
            group->pieces->get_Item(i)->cardMesh = MakeCard(atlas);
        // Red beforehand, so that finding white afterwards proves ApplyTint writes the colour of
        // an unclaimed tile and does not just leave it alone.
        group->pieces->get_Item(0)->cardMesh->SetColor(false, MorvaEngine::Color(1, 0, 0, 1));
        group->ApplyTint();
        EXPECT_TRUE(ColoursOf(MeshOf(group->pieces->get_Item(0)->cardMesh))[0] == MorvaEngine::Color::get_white());
        for (int32_t i : { 1, 5 })
            EXPECT_TRUE(ColoursOf(MeshOf(group->pieces->get_Item(i)->cardMesh))[0] == MorvaEngine::Color(0.91f, 0.878f, 0.878f, 1.0f)) << i;

        group->Layout(melds);  // the cursor starts again
        // A cursor carried over from the first layout would end at 28.
        EXPECT_FLOAT_EQ(14.0f, group->cursor);
    }

    TEST_F(MeldGroupTest, AConcealedQuadShowsOnlyTheUsersStackedTile)
    {
        melds->Add(Meld(game::MeldGroup::kQuad, { 9, 9, 9 }, 0, 0, true));
        group->SetMelds(melds);
        // The record holds three values, so the fourth piece takes its value from the meld being a
        // quad.
        EXPECT_EQ(9, group->pieces->get_Item(3)->GetValue());

        // Side 0 is the user's own seat, where the stacked fourth tile is turned up.
        group->side = 0;
        group->Layout(melds);
        EXPECT_EQ((std::vector<int32_t> { 270, 270, 270, 90 }), Faces(0));
        EXPECT_FLOAT_EQ(3.0f, At(3).x);  // over the middle tile
        EXPECT_FLOAT_EQ(1.5f, At(3).y);

        // On another side the same quad stays face down throughout, the stacked tile included.
        group->side = 1;
        group->Layout(melds);
        EXPECT_EQ((std::vector<int32_t> { 270, 270, 270, 270 }), Faces(0));

        // RevealAll outranks the side, which is still 1 here.
        game::TileMetrics::RevealAll = true;
        group->Layout(melds);
        EXPECT_EQ((std::vector<int32_t> { 90, 90, 90, 90 }), Faces(0));
        EXPECT_TRUE(Highlighted().empty());
    }

    TEST_F(MeldGroupTest, TheSeatAcrossTurnsUprightTilesOfNonQuads)
    {
        melds->Add(Meld(kTriplet, { 2, 2, 2 }, 0, 1));
        melds->Add(Meld(game::MeldGroup::kQuad, { 6, 6, 6 }));
        group->SetMelds(melds);
        group->side = 2;
        group->Layout(melds);
        // Piece 3 is left out, as a triplet has no fourth tile.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(TurnedBy(i, 90, 0, 180)) << i;
        for (int32_t i = 4; i < 8; ++i)
            EXPECT_TRUE(TurnedBy(i, 90, 0, 0)) << i;
        // Laying out again for another side drops the half turn, so the rotation is set afresh and
        // not added to the old one.
        group->side = 1;
        group->Layout(melds);
        EXPECT_TRUE(TurnedBy(0, 90, 0, 0));
    }

    TEST_F(MeldGroupTest, TileValuesPerMeld)
    {
        melds->Add(Meld(game::MeldGroup::kQuad, { 8, 8, 8 }));
        melds->Add(Meld(kSequence, { 1, 2, 3 }));
        group->SetMelds(melds);
        // The quad's slot now holds a triplet, so pieces 0 to 2 are rewritten from 8 to 5.
        melds->set_Item(0, Meld(kTriplet, { 5, 5, 5 }));
        group->SetMelds(melds);
        EXPECT_EQ(5, group->pieces->get_Item(0)->GetValue());
        EXPECT_EQ(8, group->pieces->get_Item(3)->GetValue());  // a triplet leaves piece 3 as the quad had it
        EXPECT_EQ(3, group->pieces->get_Item(6)->GetValue());
        // Two melds cover pieces 0 to 7; the pieces past the last meld are set to -1.
        for (int32_t i = 8; i < 16; ++i)
            EXPECT_EQ(-1, group->pieces->get_Item(i)->GetValue()) << i;
        // Through the base a list of melds sets the values; another record changes nothing.
        melds->set_Item(1, Meld(kSequence, { 4, 5, 6 }));
        group->SetPieces(melds);
        EXPECT_EQ(6, group->pieces->get_Item(6)->GetValue());
        group->SetPieces(New<game::PieceRecord>());
        EXPECT_EQ(6, group->pieces->get_Item(6)->GetValue());

        // Too few pieces for a meld: that meld is skipped.
        group->pieces->Clear();
        // Six pieces hold the first meld in 0 to 3, but the second would need 4 to 7.
        for (int32_t i = 0; i < 6; ++i)
            group->pieces->Add(AddScript<game::PieceView>("Short"));
        group->SetMelds(melds);
        EXPECT_EQ(5, group->pieces->get_Item(0)->GetValue());
        // Zero is what the new piece held, so the skipped meld wrote neither a tile nor the -1 of
        // an unused piece.
        EXPECT_EQ(0, group->pieces->get_Item(4)->GetValue());
    }

    TEST_F(MeldGroupTest, TheClaimedStyleLaysTheClaimedTileSideways)
    {
        melds->Add(Meld(kSequence, { 3, 4, 5 }, 4));
        group->SetMelds(melds);
        // Called directly and without Layout, so the cursor carries on from one call to the next.
        // The value 4 picks piece 1 as the sideways tile.
        group->LayoutMeldClaimed(0, melds->get_Item(0));
        EXPECT_TRUE(TurnedBy(1, 90, -90, 0));
        EXPECT_FLOAT_EQ(2.0f + 0.5f, At(1).x);
        EXPECT_FLOAT_EQ(1.0f, At(1).z);
        EXPECT_TRUE(TurnedBy(2, 90, 0, 0));
        EXPECT_FLOAT_EQ(1.0f + 2.0f + 1.0f, At(2).x);  // after the sideways tile
        // The same 3.5 widths as a meld of the plain layout.
        EXPECT_FLOAT_EQ(7.0f, group->cursor);

        // A concealed quad: four tiles in a row, the user's first face up.
        melds->Add(Meld(game::MeldGroup::kQuad, { 9, 9, 9 }, 0, 0, true));
        group->SetMelds(melds);
        group->LayoutMeldClaimed(1, melds->get_Item(1));
        // Here the first of the four is face up, whereas Layout shows the stacked last one. The
        // row takes four full widths, so the cursor moves on by 8.
        EXPECT_EQ((std::vector<int32_t> { 90, 270, 270, 270 }), Faces(4));
        EXPECT_FLOAT_EQ(7.0f + 8.0f, group->cursor);
    }
}

}  // namespace meld_group_tests
