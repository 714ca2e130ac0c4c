#pragma once
// [SECTION] MeldGroup: one seat's row of exposed melds on a 136-tile table. Meld k uses
// pieces 4k .. 4k + 3 (up to four melds). SetMelds sets the tile values (the fourth piece
// shows the first tile for a quad, is hidden with no meld, and keeps its value otherwise);
// Layout places and turns every tile from cursor 0 in the upright style and collects the
// claimed tiles (by value for types 1, 2 and 11, by 1-based position for the others);
// LayoutMeldClaimed is the style with the claimed tile sideways (a quad's fourth tile on
// top of it); ApplyTint resets every piece to white and tints the claimed ones. Bind keeps
// the seat's meld list of the round state (the board binds group 4 of every seat).
// SetPieces takes a list of melds; any other record (the board hands every group its seat's
// record) leaves the pieces as they are.
// Tiles lie face up at x = 90 and face down at x = 270; side 0 is the user's own seat, and
// side 2 (across the table) turns upright tiles of non-quads by 180 degrees about z.
// Concealed quads stay face down but for the user's stacked fourth tile (upright style) or
// first tile (sideways style), unless every tile is revealed (TileMetrics::RevealAll).
// Sizes come from SeatUtil (the tile width) and TileMetrics, read when used; the meld
// spacing is taken at construction.
// The meld record's fields read are named once, in MeldGroup.cpp. A missing piece or tile
// value raises the runtime's index error.

#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Common/PieceGroup.h"
#include "Managed/Api/Math/Color.h"

namespace game
{
    class MeldView;

    class MeldGroup : public PieceGroup
    {
        QUORAX_CLASS(MeldGroup, "", "MeldGroup", PieceGroup)

    public:
        using Meld = mahjong136::MeldRecord;
        using MeldList = System::Collections::Generic::List<Meld>;
        using BoundMelds = System::Collections::Generic::List<Ref<MeldView>>;
        static constexpr int32_t kMelds = 4;
        static constexpr int32_t kPiecesPerMeld = 4;
        static constexpr int32_t kQuad = 4;
        static constexpr float kFaceUp = 90.0f;
        static constexpr float kFaceDown = 270.0f;
        static constexpr float kSideways = -90.0f;
        static constexpr float kSidewaysQuad = 270.0f;
        static constexpr int32_t kOwnSide = 0;
        static constexpr int32_t kOppositeSide = 2;
        static constexpr float kSpacingInTiles = 3.5f;

        MeldGroup();
        void Start();
        void SetPieces(Ref<System::Object> record) override;
        void SetMelds(Ref<MeldList> melds);
        void Layout(Ref<MeldList> melds);
        void LayoutMeld(int32_t index, Meld meld);
        void LayoutMeldClaimed(int32_t index, Meld meld);
        void ApplyTint();
        static float TileOffset(bool afterSideways, int32_t i);
        void Bind(Ref<BoundMelds> list) { melds = list; }

        int32_t side;
        Ref<System::Collections::Generic::List<int32_t>> highlighted;
        Ref<Array<MorvaEngine::Color>> tintColours;
        float meldSpacing;
        float cursor;
        Ref<BoundMelds> melds;

    private:
        void Place(int32_t piece, float x, float y, float z, float rotationX, float rotationY, float rotationZ);
        // The piece of tile i of meld k is the claimed one.
        bool IsClaimed(int32_t piece, int32_t i, const Meld& meld);
    };
}
