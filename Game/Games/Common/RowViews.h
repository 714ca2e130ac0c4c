#pragma once
// [SECTION] Small views the table views and room screens share:
//   - ValueRow and ByteValueRow: piece groups that copy a record's values onto their pieces
//     in order. ValueRow stops at the shorter of the two and leaves further pieces as they
//     are; ByteValueRow sets every piece, -1 past the end of the record's list.
//   - MeldTilesView: one meld's tiles; the fourth shows the first value again for a meld of
//     four and is hidden otherwise.
//   - HandRowView: a player's tiles from a hand record, left to right: the melds at the meld
//     prefab's width, 20 apart from the loose tiles (the first value rightmost, at the tile
//     prefab's width less 5), then 20 and the last tile when there is one (above 0).
//   - ObjectUtil.Deactivate: a game object deactivated with a log line naming it.
// Main thread only.

#include "Game/Common/PieceGroup.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class SpriteNumber;

    // The values a ByteValueRow shows.
    class ByteValueRecord final : public System::Object
    {
        QUORAX_CLASS(ByteValueRecord, "", "ByteValueRecord", System::Object)

    public:
        ByteValueRecord() {}
        Ref<System::Collections::Generic::List<int8_t>> values;
    };

    class ValueRow final : public PieceGroup
    {
        QUORAX_CLASS(ValueRow, "", "ValueRow", PieceGroup)

    public:
        ValueRow() {}
        void SetPieces(Ref<System::Object> record) override;  // a PieceRecord
    };

    class ByteValueRow final : public PieceGroup
    {
        QUORAX_CLASS(ByteValueRow, "", "ByteValueRow", PieceGroup)

    public:
        ByteValueRow() {}
        void SetPieces(Ref<System::Object> record) override;  // a ByteValueRecord
    };

    class HandMeld final : public System::Object
    {
        QUORAX_CLASS(HandMeld, "", "HandMeld", System::Object)

    public:
        static constexpr int32_t kFourTiles = 4;
        HandMeld() {}
        int32_t kind;
        Ref<Array<int32_t>> tiles;
    };

    class HandRowRecord final : public System::Object
    {
        QUORAX_CLASS(HandRowRecord, "", "HandRowRecord", System::Object)

    public:
        HandRowRecord() {}
        Ref<System::Collections::Generic::List<int32_t>> tiles;
        Ref<System::Collections::Generic::List<Ref<HandMeld>>> melds;
    };

    class MeldTilesView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MeldTilesView, "", "MeldTilesView", MorvaEngine::ManagedBehaviour)

    public:
        MeldTilesView() {}
        void Show(Ref<HandMeld> meld);

        Ref<Array<Ref<SpriteNumber>>> tiles;  // four
    };

    class HandRowView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(HandRowView, "", "HandRowView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kGroupGap = 20.0f;
        static constexpr float kTileOverlap = 5.0f;

        HandRowView() {}
        void Show(Ref<HandRowRecord> hand, int32_t lastTile);
        void ClearChildren();
        float PlaceMelds(Ref<HandRowRecord> hand, float pen);
        float PlaceTiles(Ref<HandRowRecord> hand, float pen);
        void PlaceLastTile(int32_t lastTile, float pen);

        Ref<MeldTilesView> meldPrefab;
        Ref<SpriteNumber> tilePrefab;

    private:
        Ref<MorvaEngine::Transform> Place(Ref<MorvaEngine::Component> prefab, float x);
    };

    class ObjectUtil final : public System::Object
    {
        QUORAX_CLASS(ObjectUtil, "", "ObjectUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kDeactivatedLog = " is deactivated";
        static void Deactivate(Ref<System::Object> object);
    };
}
