#include "Game/Common/CardMesh.h"

#include <iterator>

#include "Game/Common/CardMeshTexts.h"
#include "Game/Common/GameText.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Color;
    using MorvaEngine::Debug;
    using MorvaEngine::Object;

    namespace
    {
        // Card index 52..58 to the cell number of the 16-column layout.
        constexpr int32_t kSpecialCells[] = {
            13,  // 52
            14,  // 53
            15,  // 54
            15,  // 55
            15,  // 56
            15,  // 57
            28,  // 58
        };
        static_assert(std::size(kSpecialCells) == CardIndex::kLastSpecialFace - CardIndex::kOrdinaryCards + 1);
    }

    // [SECTION] CardMesh
    void CardMesh::SetCard(int32_t index)
    {
        if (!Object::op_Implicit(atlas))
            LevelLog::Error(Text(card_mesh_texts::kNoAtlasForCard));
        const int32_t style = atlas->mode;  // no atlas: the null-reference error
        if (style == kThirteenColumns)
            SetCell(index % kSuitColumns, index / kSuitColumns, false);
        else if (style == kSixteenColumns)
        {
            const int32_t cell = CardIndex::ToGrid16(index);
            SetCell(cell % kGridColumns, cell / kGridColumns, false);
        }
    }

    void CardMesh::SetCell(int32_t newColumn, int32_t newRow, bool force)
    {
        Ref<MorvaEngine::Mesh> mesh = GetMesh(false);
        if (!Object::op_Implicit(mesh))
        {
            Debug::LogError(Text(card_mesh_texts::kNoMesh));
            return;
        }
        if (!Object::op_Implicit(atlas))
        {
            Debug::LogError(Text(card_mesh_texts::kNoAtlas));
            return;
        }
        // Before the first write the mesh shows its template's UVs, whatever the cached cell.
        if (!force && cellWritten && newColumn == column && newRow == row)
            return;
        mesh->SetUVs(0, atlas->GetCell(newColumn, newRow));
        row = newRow;
        column = newColumn;
        cellWritten = true;
    }

    void CardMesh::SetColor(bool force, Color newColour)
    {
        Ref<MorvaEngine::Mesh> mesh = GetMesh(false);
        if (!Object::op_Implicit(mesh))
            return;
        if (!force && Color::op_Equality(newColour, colour))
            return;
        const int32_t count = mesh->get_vertexCount();
        if (colourBuffer.Get() == nullptr || colourBuffer->get_Length() != count)
            colourBuffer = Array<Color>::New(count);
        for (int32_t i = 0; i < count; ++i)
            colourBuffer->at(i) = newColour;
        mesh->set_colors(colourBuffer);
        colour = newColour;
    }

    void CardMesh::SetCellAndColor(int32_t newColumn, int32_t newRow, bool forceCell, bool forceColor, Color newColour)
    {
        SetColor(forceColor, newColour);
        SetCell(newColumn, newRow, forceCell);
    }

    void CardMesh::SetTileCode(int32_t code) { SetCell(code % kTileCodeBase - 1, code / kTileCodeBase - 1, false); }

    void CardMesh::SetSevenColumnIndex(int32_t n) { SetCell((n - 1) % 7, (n - 1) / 7, false); }

    Ref<MorvaEngine::Mesh> CardMesh::GetMesh(bool assignTemplate)
    {
        if (!Object::op_Implicit(meshFilter))
            meshFilter = GetComponent<MorvaEngine::MeshFilter>();
        if (!Object::op_Implicit(meshFilter))
            return nullptr;
        if (assignTemplate && Object::op_Implicit(atlas))
            meshFilter->set_mesh(atlas->settings->mesh);
        return meshFilter->get_mesh();
    }

    void CardMesh::Refresh(bool assignTemplate)
    {
        Ref<MorvaEngine::Mesh> mesh = GetMesh(assignTemplate);
        if (!Object::op_Implicit(mesh))
        {
            Debug::LogError(Text(card_mesh_texts::kRefreshWithoutMesh));
            return;
        }
        SetColor(true, colour);
        SetCell(column, row, true);
    }

    void CardMesh::SetCardOn(Ref<CardMesh> mesh, int32_t index)
    {
        if (!Object::op_Implicit(mesh))
            return;
        (void)mesh->atlas->mode;  // a card mesh without atlas: the null-reference error
        mesh->SetCell(index % kSuitColumns, index / kSuitColumns, false);
    }

    // [SECTION] CardIndex
    int32_t CardIndex::ToGrid16(int32_t index)
    {
        if (index < kOrdinaryCards)
            return index % CardMesh::kSuitColumns + index / CardMesh::kSuitColumns * CardMesh::kGridColumns;
        if (index <= kLastSpecialFace)
            return kSpecialCells[index - kOrdinaryCards];
        return index;
    }

    int32_t CardIndex::FromValue(int32_t value) { return value == kBackValue ? kBackIndex : FromValueMod54(value); }

    int32_t CardIndex::FromValueMod54(int32_t value)
    {
        const int32_t m = value % kDeckFaces;
        return m == 0 ? kDeckFaces - 1 : m - 1;
    }

    int32_t CardIndex::FromCode(int32_t suit, int32_t number)
    {
        if (suit >= 1 && suit <= 4)
        {
            const int32_t m = number % kNumbersPerSuit;
            return (suit - 1) * CardMesh::kSuitColumns + (m == 0 ? 0 : m - 1);
        }
        if (suit == kJokerSuit && number == kSmallJoker)
            return kOrdinaryCards;
        if (suit == kJokerSuit && number == kBigJoker)
            return kOrdinaryCards + 1;
        return kEmptyIndex;
    }

    // [SECTION] CardSelection
    void CardSelection::ToggleSelected(Ref<Object> target)
    {
        if (Object::op_Inequality(Selected, target))
            Selected = target;
        else
            Selected = nullptr;
    }

    void CardSelection::ClearSelected(Ref<Object> target)
    {
        if (Object::op_Equality(Selected, target))
            Selected = nullptr;
    }

    // [SECTION] Companions
    void CardValueFace::set_Value(int32_t v)
    {
        value = v;
        CardMesh::SetCardOn(cardMesh, v);
    }

    void CardCellFace::set_Column(int32_t v)
    {
        column = v;
        Apply();
    }

    void CardCellFace::set_Row(int32_t v)
    {
        row = v;
        Apply();
    }

    void CardCellFace::Apply()
    {
        if (Object::op_Implicit(cardMesh))
            cardMesh->SetCell(column, row, false);
    }

    void CardTint::SetColor(float r, float g, float b, float a)
    {
        colour = Color(r, g, b, a);
        if (Object::op_Implicit(firstMesh))
            firstMesh->SetColor(false, colour);
        if (Object::op_Implicit(secondMesh))
            secondMesh->SetColor(false, colour);
    }

    void CardRendererSwitch::set_Visible(bool v)
    {
        visible = v;
        if (Object::op_Implicit(cardRenderer))
            cardRenderer->set_enabled(v);
    }
}

QUORAX_REGISTER(game::CardMesh, game::kGameImage)
{
    QUORAX_FIELD(meshFilter, QUORAX_PRIVATE);
    QUORAX_FIELD(atlas);
    QUORAX_FIELD(colour, QUORAX_PRIVATE);
    QUORAX_FIELD(row, QUORAX_PRIVATE);
    QUORAX_FIELD(column, QUORAX_PRIVATE);
    QUORAX_FIELD(cellWritten, QUORAX_PRIVATE);
    QUORAX_FIELD(colourBuffer, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetCard);
    QUORAX_METHOD(SetCell);
    QUORAX_METHOD(SetColor);
    QUORAX_METHOD(SetCellAndColor);
    QUORAX_METHOD(SetTileCode);
    QUORAX_METHOD(SetSevenColumnIndex);
    QUORAX_METHOD(GetMesh);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(RefreshMesh);
    QUORAX_METHOD(SetCardOn);
}

QUORAX_REGISTER(game::CardIndex, game::kGameImage)
{
    QUORAX_METHOD(ToGrid16);
    QUORAX_METHOD(FromValue);
    QUORAX_METHOD(FromValueMod54);
    QUORAX_METHOD(FromCode);
}

QUORAX_REGISTER(game::CardSelection, game::kGameImage)
{
    QUORAX_FIELD(Selected);
    QUORAX_METHOD(ToggleSelected);
    QUORAX_METHOD(ClearSelected);
}

QUORAX_REGISTER(game::CardValueFace, game::kGameImage)
{
    QUORAX_FIELD(cardMesh);
    QUORAX_FIELD(value, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Value);
    QUORAX_METHOD(set_Value);
}

QUORAX_REGISTER(game::CardCellFace, game::kGameImage)
{
    QUORAX_FIELD(cardMesh);
    QUORAX_FIELD(column, QUORAX_PRIVATE);
    QUORAX_FIELD(row, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Column);
    QUORAX_METHOD(get_Row);
    QUORAX_METHOD(set_Column);
    QUORAX_METHOD(set_Row);
}

QUORAX_REGISTER(game::CardTint, game::kGameImage)
{
    QUORAX_FIELD(firstMesh);
    QUORAX_FIELD(secondMesh);
    QUORAX_FIELD(colour, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Color);
    QUORAX_METHOD(SetColor);
    QUORAX_METHOD(SetColorRGBA);
}

QUORAX_REGISTER(game::CardRendererSwitch, game::kGameImage)
{
    QUORAX_FIELD(cardRenderer);
    QUORAX_FIELD(visible, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Visible);
    QUORAX_METHOD(set_Visible);
}

QUORAX_REGISTER(game::CardValueForwarder, game::kGameImage)
{
    QUORAX_FIELD(cardMesh);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetValue);
}

QUORAX_REGISTER(game::SevenColumnCardMesh, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetIndex);
}
