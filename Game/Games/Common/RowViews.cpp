/*
 * Fills rows of pieces from value records and lays out a hand as melds, tiles and a last tile. The
 * value rows pass the record to PieceGroup first and then set the values piece by piece.
 * HandRowView.Show clears the row and hands a running x position, the pen, from one placing method
 * to the next, so the order of these calls is the order on screen.
 */
#include "Game/Games/Common/RowViews.h"

#include "Game/Common/GameText.h"
#include "Game/Common/SpriteNumber.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    // [SECTION] Value rows
    void ValueRow::SetPieces(Ref<System::Object> record)
    {
        PieceGroup::SetPieces(record);
        Ref<PieceRecord> values = As<PieceRecord>(record);
        // A record of another type comes out of As as null and leaves the pieces as the base call
        // left them.
        if (pieces.Get() == nullptr || values.Get() == nullptr || values->values.Get() == nullptr)
            return;
        // Stops at the shorter list: two values for five pieces leave pieces 2 to 4 untouched.
        for (int32_t i = 0; i < values->values->get_Count() && i < pieces->get_Count(); ++i)
            pieces->get_Item(i)->SetValue(values->values->get_Item(i));
    }

    void ByteValueRow::SetPieces(Ref<System::Object> record)
    {
        PieceGroup::SetPieces(record);
        Ref<ByteValueRecord> values = As<ByteValueRecord>(record);
        if (pieces.Get() == nullptr)
            return;
        // A null record, another type or a missing list counts as zero values, so the loop below
        // still runs and resets the whole row, unlike ValueRow.
        const int32_t count = values.Get() != nullptr && values->values.Get() != nullptr ? values->values->get_Count() : 0;
        // With two values and five pieces, pieces 2 to 4 get kNone, so no value of an earlier
        // record stays visible.
        for (int32_t i = 0; i < pieces->get_Count(); ++i)
            pieces->get_Item(i)->SetValue(i < count ? (int32_t)values->values->get_Item(i) : PieceView::kNone);
    }

    // [SECTION] The hand row
    void MeldTilesView::Show(Ref<HandMeld> meld)
    {
        for (int32_t i = 0; i < 3; ++i)
            tiles->at(i)->Show(meld->tiles->at(i));
        // The fourth tile repeats the first, so a four-tile meld of code 5 needs only three
        // entries of 5. Other kinds hide it explicitly, which also resets a view that showed four
        // before.
        tiles->at(3)->Show(meld->kind == HandMeld::kFourTiles ? meld->tiles->at(0) : SpriteNumber::kHidden);
    }

    namespace
    {
        float HandRowWidthOf(const Ref<MorvaEngine::Component>& prefab)
        {
            return Cast<MorvaEngine::RectTransform>(prefab->get_transform())->get_rect().get_width();
        }
    }

    void HandRowView::Show(Ref<HandRowRecord> hand, int32_t lastTile)
    {
        // The old children go first, or the new hand would be laid over the last one. Both gaps
        // are added even when a group is empty, so a hand without melds starts its tiles at
        // kGroupGap.
        ClearChildren();
        float pen = PlaceMelds(hand, 0.0f);
        pen += kGroupGap;
        pen = PlaceTiles(hand, pen);
        pen += kGroupGap;
        PlaceLastTile(lastTile, pen);
    }

    void HandRowView::ClearChildren()
    {
        Ref<MorvaEngine::Transform> row = get_transform();
        // Runs from the last child down, so the indexes still to visit stay valid whether or not a
        // destroyed child leaves the row at once.
        for (int32_t i = row->get_childCount() - 1; i >= 0; --i)
            Object::Destroy(row->GetChild(i)->get_gameObject());
    }

    Ref<MorvaEngine::Transform> HandRowView::Place(Ref<MorvaEngine::Component> prefab, float x)
    {
        Ref<MorvaEngine::Component> clone = Cast<MorvaEngine::Component>(Object::Instantiate(prefab));
        Ref<MorvaEngine::Transform> t = clone->get_transform();
        t->SetParent(get_transform(), false);
        // Set after the parent, so that position and scale count relative to the row. Scale 1
        // keeps the clone at the prefab width the callers use for spacing.
        t->set_localPosition(Vector3(x, 0.0f, 0.0f));
        t->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        return t;
    }

    float HandRowView::PlaceMelds(Ref<HandRowRecord> hand, float pen)
    {
        const int32_t count = hand->melds.Get() != nullptr ? hand->melds->get_Count() : 0;
        if (count == 0)
            return pen;
        const float w = HandRowWidthOf(meldPrefab);
        // x is the middle of each slot: with width 100 and pen 0, two melds stand at 50 and 150
        // and the returned pen is 200.
        for (int32_t i = 0; i < count; ++i)
            Place(meldPrefab, w * ((float)i + 0.5f) + pen)->GetComponent<MeldTilesView>()->Show(hand->melds->get_Item(i));
        return pen + w * (float)count;
    }

    float HandRowView::PlaceTiles(Ref<HandRowRecord> hand, float pen)
    {
        const int32_t n = hand->tiles.Get() != nullptr ? hand->tiles->get_Count() : 0;
        if (n == 0)
            return pen;
        const float w = HandRowWidthOf(tilePrefab) - kTileOverlap;
        for (int32_t i = 0; i < n; ++i)
        {
            // The list runs from right to left. With a step of 40, pen 10 and three tiles, item 0
            // stands at 110 and item 2 at 30, and the pen moves to 130.
            const int32_t slot = n - 1 - i;
            Place(tilePrefab, w * ((float)slot + 0.5f) + pen)->GetComponent<SpriteNumber>()->Show(hand->tiles->get_Item(i));
        }
        return pen + w * (float)n;
    }

    void HandRowView::PlaceLastTile(int32_t lastTile, float pen)
    {
        // Zero or a negative code means no last tile, and nothing is placed.
        if (lastTile <= 0)
            return;
        // Half the full width, without the overlap, puts the tile's left edge at the pen.
        pen += HandRowWidthOf(tilePrefab) * 0.5f;
        Place(tilePrefab, pen)->GetComponent<SpriteNumber>()->Show(lastTile);
    }

    // [SECTION] ObjectUtil
    void ObjectUtil::Deactivate(Ref<System::Object> object)
    {
        // Null and objects that are not game objects are ignored without a log line.
        Ref<MorvaEngine::GameObject> go = As<MorvaEngine::GameObject>(object);
        if (go.Get() == nullptr)
            return;
        MorvaEngine::Debug::Log(System::String::Concat(go->get_name(), game::Text(kDeactivatedLog)));
        go->SetActive(false);
    }
}

QUORAX_REGISTER(game::ByteValueRecord, game::kGameImage)
{
    QUORAX_FIELD(values);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::ValueRow, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetPieces);
}

QUORAX_REGISTER(game::ByteValueRow, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetPieces);
}

QUORAX_REGISTER(game::HandMeld, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(tiles);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::HandRowRecord, game::kGameImage)
{
    QUORAX_FIELD(tiles);
    QUORAX_FIELD(melds);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::MeldTilesView, game::kGameImage)
{
    QUORAX_FIELD(tiles);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
}

// The placing steps are listed next to Show; the shared helper Place has no entry.
QUORAX_REGISTER(game::HandRowView, game::kGameImage)
{
    QUORAX_FIELD(meldPrefab);
    QUORAX_FIELD(tilePrefab);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(ClearChildren);
    QUORAX_METHOD(PlaceMelds);
    QUORAX_METHOD(PlaceTiles);
    QUORAX_METHOD(PlaceLastTile);
}

QUORAX_REGISTER(game::ObjectUtil, game::kGameImage) { QUORAX_METHOD(Deactivate); }
