#pragma once
// [SECTION] CardMesh: a card or tile face on a 3D mesh. The face is an atlas cell (the card
// atlas is the mesh UV grid, whose mode is the atlas's layout: 0 a 13-column grid, 1 a
// 16-column grid with special faces); showing one rewrites UV channel 0, tinting writes one
// colour into every vertex. The last cell and colour written are cached, so a card that does
// not change costs nothing: writes happen only when the cell or colour differs (or forced);
// the first cell is always written (a new mesh shows its template's UVs, not cell 0, 0).
// The colour buffer is kept between calls and reallocated only when the mesh's vertex count
// changes (a mesh swapped for a larger one would otherwise overrun it).
//
// [SECTION] CardIndex: the card games' one card index rule. ToGrid16: a card index (row x 13
// + column, 52..58 the special faces) to its cell number (row x 16 + column) in the 16-column
// layout. FromValue: 54 for 10000; otherwise m = value mod 54 (sign of the value), 53 when m
// is 0, else m - 1. FromCode: a suit (1..4, 5 the jokers) and number as signed bytes give
// 0..51, 52 and 53 for the jokers' numbers 92 and 93, 54 for the empty code and anything
// else. Numbers 1..13 take columns 0..12; 14 (mod 14 = 0) takes column 0.
// [SECTION] CardSelection: the one selected card object of a table.
// [SECTION] The companions, each driving a card mesh from one property: CardValueFace,
// CardCellFace, CardTint, CardRendererSwitch and CardValueForwarder.
// [SECTION] SevenColumnCardMesh: a card mesh over a 7-column atlas grid, addressed 0-based.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace MorvaEngine
{
    class Mesh;
    class MeshFilter;
    class Renderer;
}

namespace game
{
    class MeshUVGrid;

    class CardMesh : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardMesh, "", "CardMesh", MorvaEngine::ManagedBehaviour)

    public:
        enum AtlasStyle : int32_t
        {
            kThirteenColumns = 0,
            kSixteenColumns = 1,
        };
        static constexpr int32_t kSuitColumns = 13;
        static constexpr int32_t kGridColumns = 16;

        CardMesh() {}

        void SetCard(int32_t index);
        void SetCell(int32_t column, int32_t row, bool force);
        void SetColor(bool force, MorvaEngine::Color colour);
        void SetCellAndColor(int32_t column, int32_t row, bool forceCell, bool forceColor, MorvaEngine::Color colour);
        // A tile code's cell: the code's tens digit less one the row, its units digit less one
        // the column (11 at 0, 0; 79 at 8, 6), so every group has a row of its own.
        static constexpr int32_t kTileCodeBase = 10;
        void SetTileCode(int32_t code);
        void SetSevenColumnIndex(int32_t n);
        // The chip atlas's cell of a chip kind (index = kind - 1): column index mod 7, row index / 6.
        void SetChipCell(int32_t index) { SetCell(index % kChipColumns, index / kChipRowDivisor, false); }
        static constexpr int32_t kChipColumns = 7;
        static constexpr int32_t kChipRowDivisor = 6;
        Ref<MorvaEngine::Mesh> GetMesh(bool assignTemplate);
        void Refresh(bool assignTemplate);
        void RefreshMesh() { Refresh(true); }
        static void SetCardOn(Ref<CardMesh> mesh, int32_t index);

        MorvaEngine::Color get_Color() { return colour; }
        int32_t get_Row() { return row; }
        int32_t get_Column() { return column; }

    private:
        Ref<MorvaEngine::MeshFilter> meshFilter;

    public:
        Ref<MeshUVGrid> atlas;

    private:
        MorvaEngine::Color colour;
        int32_t row;
        int32_t column;
        bool cellWritten;  // a cell's UVs are on the mesh (the cache above means something)
        Ref<Array<MorvaEngine::Color>> colourBuffer;
    };

    class CardIndex final : public System::Object
    {
        QUORAX_CLASS(CardIndex, "", "CardIndex", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kOrdinaryCards = 52;
        static constexpr int32_t kLastSpecialFace = 58;
        static constexpr int32_t kDeckFaces = 54;
        static constexpr int32_t kBackValue = 10000;
        static constexpr int32_t kBackIndex = 54;
        static constexpr int32_t kEmptyIndex = 54;
        static constexpr int32_t kJokerSuit = 5;
        static constexpr int32_t kSmallJoker = 92;  // '\'
        static constexpr int32_t kBigJoker = 93;    // ']'
        static constexpr int32_t kNumbersPerSuit = 14;

        static int32_t ToGrid16(int32_t index);
        static int32_t FromValue(int32_t value);
        // Without the 10000 case (10000 shows 9).
        static int32_t FromValueMod54(int32_t value);
        static int32_t FromCode(int32_t suit, int32_t number);
    };

    class CardSelection final : public System::Object
    {
        QUORAX_CLASS(CardSelection, "", "CardSelection", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        static void ToggleSelected(Ref<MorvaEngine::Object> target);
        static void ClearSelected(Ref<MorvaEngine::Object> target);

        static inline Ref<MorvaEngine::Object> Selected;
    };

    // [SECTION] Companions
    class CardValueFace : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardValueFace, "", "CardValueFace", MorvaEngine::ManagedBehaviour)

    public:
        CardValueFace() {}
        int32_t get_Value() { return value; }
        void set_Value(int32_t v);

        Ref<CardMesh> cardMesh;

    private:
        int32_t value;
    };

    class CardCellFace : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardCellFace, "", "CardCellFace", MorvaEngine::ManagedBehaviour)

    public:
        CardCellFace() {}
        int32_t get_Column() { return column; }
        int32_t get_Row() { return row; }
        void set_Column(int32_t v);
        void set_Row(int32_t v);

        Ref<CardMesh> cardMesh;

    private:
        void Apply();
        int32_t column;
        int32_t row;
    };

    class CardTint : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardTint, "", "CardTint", MorvaEngine::ManagedBehaviour)

    public:
        CardTint() : colour(1.0f, 1.0f, 1.0f, 1.0f) {}
        MorvaEngine::Color get_Color() { return colour; }
        void SetColor(float r, float g, float b, float a);
        void SetColorRGBA(float r, float g, float b, float a) { SetColor(r, g, b, a); }

        Ref<CardMesh> firstMesh;
        Ref<CardMesh> secondMesh;

    private:
        MorvaEngine::Color colour;
    };

    class CardRendererSwitch : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardRendererSwitch, "", "CardRendererSwitch", MorvaEngine::ManagedBehaviour)

    public:
        CardRendererSwitch() {}
        bool get_Visible() { return visible; }
        void set_Visible(bool v);

        Ref<MorvaEngine::Renderer> cardRenderer;

    private:
        bool visible;
    };

    // Forwards a value to its card mesh without keeping it.
    class CardValueForwarder : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CardValueForwarder, "", "CardValueForwarder", MorvaEngine::ManagedBehaviour)

    public:
        CardValueForwarder() {}
        void SetValue(int32_t v) { CardMesh::SetCardOn(cardMesh, v); }

        Ref<CardMesh> cardMesh;
    };

    class SevenColumnCardMesh : public CardMesh
    {
        QUORAX_CLASS(SevenColumnCardMesh, "", "SevenColumnCardMesh", CardMesh)

    public:
        static constexpr int32_t kColumns = 7;

        SevenColumnCardMesh() {}
        void SetIndex(int32_t n) { SetCell(n % kColumns, n / kColumns, false); }
    };
}
