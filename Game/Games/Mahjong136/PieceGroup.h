#pragma once
// [SECTION] Pieces of the tile and card tables, first cut:
//   PieceView: one piece's value (-1 none, 0 blank, above 0 a tile or card code, kept as a
//     signed byte). SetValue does nothing when the low byte is the stored value; otherwise it
//     calls onValueChanged (old value, new value), stores the byte and refreshes: the
//     renderers go on for 0 and above, off for -1 (the first renderer stands for all; a piece
//     without renderers ignores it). The card face comes with the card mesh.
//   PieceGroup: the base of piece groups; SetPieces (the group's record) is the step derived
//     groups override, calling the base's (empty) step first.
//   PieceRecord: a group's record: the values its pieces show, in order.
//   For the layouts: a piece's base height (its y in a row) and SetColor, which writes
//   through the piece's card mesh only when the colour differs; a group's AfterLayout, the
//   step a layout ends with (nothing in the base).

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace MorvaEngine
{
    class Renderer;
}

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class CardMesh;

    class PieceView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PieceView, "", "PieceView", MorvaEngine::ManagedBehaviour)

    public:
        using ValueChanged = System::Action<int32_t, int32_t>;
        PieceView() {}
        void SetValue(int32_t newValue);
        int32_t GetValue() { return value; }
        void RefreshFace(int32_t shown);
        void SetVisible(bool visible);

        int8_t value;
        Ref<Array<Ref<MorvaEngine::Renderer>>> renderers;
        Ref<ValueChanged> onValueChanged;

        // [SECTION] For the layouts
        void SetColor(MorvaEngine::Color colour);
        float baseHeight;
        Ref<CardMesh> cardMesh;
    };

    class PieceGroup : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PieceGroup, "", "PieceGroup", MorvaEngine::ManagedBehaviour)

    public:
        PieceGroup() {}
        virtual void SetPieces(Ref<System::Object> record);

        // [SECTION] For the layouts
        virtual void AfterLayout() {}
    };

    class PieceRecord final : public System::Object
    {
        QUORAX_CLASS(PieceRecord, "", "PieceRecord", System::Object)

    public:
        PieceRecord() {}
        Ref<System::Collections::Generic::List<int32_t>> values;
    };
}
