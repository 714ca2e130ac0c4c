/*
 * Turns a seat's melds into placed and tinted pieces, with kPiecesPerMeld consecutive pieces set
 * aside for each meld. SetMelds gives the pieces their tile values, Layout then walks the melds,
 * moving a shared cursor along the row and collecting claimed pieces in highlighted, and ApplyTint
 * colours those. The order matters, because some claims are found by reading values back from the
 * pieces. LayoutMeldClaimed places a meld at the same cursor but turns the claimed tile sideways
 * instead of listing it.
 */
#include "Game/Common/MeldGroup.h"

#include "Game/Common/GameText.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/TileMetrics.h"
#include "Game/Common/SeatUtil.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Vector3;

    namespace
    {
        // [SECTION] The meld record's fields the layout reads
        int32_t TypeOf(const MeldGroup::Meld& m) { return m.kind; }
        // The cast makes a byte of 128 or more negative, so 255 reads as -1 and the meld counts as
        // concealed.
        bool IsConcealed(const MeldGroup::Meld& m) { return (int8_t)m.sourceSeat < 0; }
        int32_t TileOf(const MeldGroup::Meld& m, int32_t i) { return m.tiles->at(i); }
        int32_t ClaimedValue(const MeldGroup::Meld& m) { return m.third; }
        int32_t ClaimedPosition(const MeldGroup::Meld& m) { return m.trailing; }

        // Types whose claimed tile is known by its value.
        bool ClaimedByValue(int32_t type) { return type == 1 || type == 2 || type == 11; }

        constexpr const char* kSidewaysQuadLog = "MeldGroup: quad with a claimed tile at ";
    }

    MeldGroup::MeldGroup() : meldSpacing(SeatUtil::get_tileWidth() * kSpacingInTiles), cursor(0.0f)
    {
        tintColours = Array<Color>::New(1);
        tintColours->at(0) = Color(0.91f, 0.878f, 0.878f, 1.0f);
    }

    void MeldGroup::Start() { highlighted = New<System::Collections::Generic::List<int32_t>>(); }

    void MeldGroup::SetPieces(Ref<System::Object> record)
    {
        // The board hands every group the seat's record; the melds come bound (Bind) instead.
        Ref<MeldList> melds = As<MeldList>(record);
        if (melds.Get() != nullptr)
            SetMelds(melds);
    }

    void MeldGroup::SetMelds(Ref<MeldList> melds)
    {
        PieceGroup::SetPieces(melds);
        const int32_t n = pieces->get_Count();
        for (int32_t k = 0; k < kMelds; ++k)
        {
            // A meld whose pieces are not all there is skipped: with 4 pieces per meld, 10 pieces
            // serve melds 0 and 1, which need 4 and 8, but not meld 2, which needs 12.
            if (n < kPiecesPerMeld * k + kPiecesPerMeld)
                continue;
            const bool present = k < melds->get_Count();
            const Meld meld = present ? melds->get_Item(k) : Meld {};
            for (int32_t i = 0; i < 3; ++i)
                pieces->get_Item(kPiecesPerMeld * k + i)->SetValue(present ? TileOf(meld, i) : -1);
            Ref<PieceView> fourth = pieces->get_Item(kPiecesPerMeld * k + 3);
            if (!present)
                fourth->SetValue(-1);
            else if (TypeOf(meld) == kQuad)
                fourth->SetValue(TileOf(meld, 0));
        }
    }

    // Gives an upright tile's centre from the meld's start. A sideways tile takes up a thickness
    // instead of a width, so later tiles shift. With width 3 and thickness 2, a sideways tile at
    // index 1 covers 3 to 5, and index 2 gets 2 + 3 + 1.5 = 6.5, covering 5 to 8.
    float MeldGroup::TileOffset(bool afterSideways, int32_t i)
    {
        const float w = SeatUtil::get_tileWidth();
        return afterSideways ? TileMetrics::TileThickness + w * (float)(i - 1) + w * 0.5f : w * (float)i + w * 0.5f;
    }

    void MeldGroup::Place(int32_t piece, float x, float y, float z, float rotationX, float rotationY, float rotationZ)
    {
        Ref<MorvaEngine::Transform> transform = pieces->get_Item(piece)->get_transform();
        transform->set_localPosition(Vector3(x, y, z));
        transform->set_localEulerAngles(Vector3(rotationX, rotationY, rotationZ));
    }

    // Matching by value marks each tile equal to the claimed one; otherwise the position counts
    // from 1, so 2 marks index 1 and 0 marks none.
    bool MeldGroup::IsClaimed(int32_t piece, int32_t i, const Meld& meld)
    {
        if (ClaimedByValue(TypeOf(meld)))
            return (uint8_t)pieces->get_Item(piece)->GetValue() == ClaimedValue(meld);
        return i == ClaimedPosition(meld) - 1;
    }

    // Needs the list made in Start and pieces for each meld, since the skip in SetMelds is not
    // repeated here.
    void MeldGroup::Layout(Ref<MeldList> melds)
    {
        cursor = 0.0f;
        highlighted->Clear();
        for (int32_t k = 0; k < melds->get_Count(); ++k)
            LayoutMeld(k, melds->get_Item(k));
        AfterLayout();
    }

    void MeldGroup::LayoutMeld(int32_t index, Meld meld)
    {
        const float t = TileMetrics::TileThickness;
        const int32_t first = kPiecesPerMeld * index;
        if (TypeOf(meld) == kQuad)
        {
            const float faceOfRow = TileMetrics::RevealAll || !IsConcealed(meld) ? kFaceUp : kFaceDown;
            for (int32_t i = 0; i < 3; ++i)
            {
                const int32_t piece = first + i;
                Place(piece, cursor + TileOffset(false, i), pieces->get_Item(piece)->baseHeight, t * 0.5f, faceOfRow, 0.0f, 0.0f);
            }
            const int32_t top = first + 3;
            // The fourth tile lies on the middle one. On the own side it is face up even over a
            // concealed, face-down row, which keeps the quad readable there; on other sides it
            // follows the row.
            const float faceOfTop = TileMetrics::RevealAll || side == kOwnSide ? kFaceUp : faceOfRow;
            Place(top, cursor + TileOffset(false, 1), pieces->get_Item(top)->baseHeight + TileMetrics::StackHeight, t * 0.5f, faceOfTop, 0.0f, 0.0f);
            cursor += meldSpacing;
            return;
        }
        const float turn = side == kOppositeSide ? 180.0f : 0.0f;
        for (int32_t i = 0; i < 3; ++i)
        {
            const int32_t piece = first + i;
            // Quads have returned above, so only other melds add to the list.
            if (IsClaimed(piece, i, meld))
                highlighted->Add(piece);
            Place(piece, cursor + TileOffset(false, i), pieces->get_Item(piece)->baseHeight, t * 0.5f, kFaceUp, 0.0f, turn);
        }
        cursor += meldSpacing;
    }

    void MeldGroup::LayoutMeldClaimed(int32_t index, Meld meld)
    {
        const float w = SeatUtil::get_tileWidth();
        const float t = TileMetrics::TileThickness;
        const int32_t first = kPiecesPerMeld * index;
        const bool quad = TypeOf(meld) == kQuad;
        if (quad && IsConcealed(meld))
        {
            for (int32_t i = 0; i < kPiecesPerMeld; ++i)
            {
                const int32_t piece = first + i;
                // On the own side only the first tile is face up, even under RevealAll, which
                // opens all the tiles on other sides.
                float face = kFaceDown;
                if (TileMetrics::RevealAll && side != kOwnSide)
                    face = kFaceUp;
                else if (i == 0 && side == kOwnSide)
                    face = kFaceUp;
                Place(piece, cursor + ((float)i + 0.5f) * w, pieces->get_Item(piece)->baseHeight, t * 0.5f, face, 0.0f, 0.0f);
            }
            cursor += kPiecesPerMeld * w;
            return;
        }
        bool sideways = false;
        for (int32_t i = 0; i < 3; ++i)
        {
            const int32_t piece = first + i;
            const float height = pieces->get_Item(piece)->baseHeight;
            const bool claimed = quad ? i == ClaimedPosition(meld) - 1 : IsClaimed(piece, i, meld);
            if (claimed)
            {
                if (quad)
                    MorvaEngine::Debug::LogError(System::String::Concat(Text(kSidewaysQuadLog), System::ToString(i)));
                // Turned, the tile takes t along the row and w in depth, so the centre offsets
                // swap and its edge stays in line with the upright tiles.
                Place(piece, cursor + w * (float)i + t * 0.5f, height, w * 0.5f, kFaceUp, quad ? kSidewaysQuad : kSideways, 0.0f);
                sideways = true;
            }
            else
                Place(piece, cursor + TileOffset(sideways, i), height, t * 0.5f, kFaceUp, 0.0f, 0.0f);
        }
        if (quad)
        {
            const int32_t top = first + 3;
            // Depth centre 1.5w against 0.5w puts the fourth tile edge to edge with the sideways
            // one. ClaimedPosition has to be 1 to 3 to match a tile of the row.
            Place(top, cursor + w * (float)(ClaimedPosition(meld) - 1) + t * 0.5f, pieces->get_Item(top)->baseHeight, w * 1.5f, kFaceUp,
                  kSidewaysQuad, 0.0f);
        }
        cursor += meldSpacing;
    }

    void MeldGroup::ApplyTint()
    {
        // Clearing first drops the tints of an earlier layout, even when nothing is highlighted
        // now.
        ClearTints();
        if (highlighted.Get() == nullptr || tintColours->get_Length() == 0)
            return;
        for (int32_t i = 0; i < highlighted->get_Count(); ++i)
            pieces->get_Item(highlighted->get_Item(i))->SetTint(tintColours->at(0));
    }
}

QUORAX_REGISTER(game::MeldGroup, game::kGameImage)
{
    QUORAX_FIELD(side);
    QUORAX_FIELD(highlighted);
    QUORAX_FIELD(tintColours);
    QUORAX_FIELD(meldSpacing);
    QUORAX_FIELD(cursor);
    QUORAX_FIELD(melds);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(SetPieces);
    QUORAX_METHOD(SetMelds);
    QUORAX_METHOD(Layout);
    QUORAX_METHOD(LayoutMeld);
    QUORAX_METHOD(LayoutMeldClaimed);
    QUORAX_METHOD(ApplyTint);
    QUORAX_METHOD(TileOffset);
    QUORAX_METHOD(Bind);
}
