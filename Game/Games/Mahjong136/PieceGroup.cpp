/*
 * Changes a piece's value and carries the change on to its listener and its renderers. SetValue
 * drives the chain through RefreshFace to SetVisible, while SetColor is a separate path to the
 * card mesh.
 */
#include "Game/Games/Mahjong136/PieceGroup.h"

#include "Game/Common/CardMesh.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    void PieceView::SetValue(int32_t newValue)
    {
        // Only the low byte is compared: with 5 stored, a new value of 261 also becomes 5 and
        // nothing happens.
        const int8_t stored = static_cast<int8_t>(newValue);
        if (stored == value)
            return;
        // Runs before the store, so a handler that calls GetValue still reads the old value.
        if (onValueChanged.Get() != nullptr)
            onValueChanged->Invoke(value, newValue);
        value = stored;
        RefreshFace(newValue);
    }

    void PieceView::RefreshFace(int32_t shown) { SetVisible(shown >= 0); }

    void PieceView::SetVisible(bool visible)
    {
        if (renderers.Get() == nullptr || renderers->get_Length() == 0 || renderers->at(0)->get_enabled() == visible)
            return;
        // Reached only when the first renderer's state differs, so repeated calls with the same
        // state write nothing.
        for (Ref<MorvaEngine::Renderer> renderer : *renderers)
            renderer->set_enabled(visible);
    }

    void PieceView::SetColor(MorvaEngine::Color colour)
    {
        if (MorvaEngine::Object::op_Implicit(cardMesh))
            cardMesh->SetColor(false, colour);
    }

    void PieceGroup::SetPieces(Ref<System::Object>) {}
}

QUORAX_REGISTER(game::PieceView, game::kGameImage)
{
    QUORAX_FIELD(value);
    QUORAX_FIELD(renderers);
    QUORAX_FIELD(onValueChanged);
    QUORAX_FIELD(baseHeight);
    QUORAX_FIELD(cardMesh);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetValue);
    QUORAX_METHOD(GetValue);
    QUORAX_METHOD(RefreshFace);
    QUORAX_METHOD(SetVisible);
    QUORAX_METHOD(SetColor);
}
QUORAX_REGISTER(game::PieceGroup, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetPieces);
    QUORAX_METHOD(AfterLayout);
}
QUORAX_REGISTER(game::PieceRecord, game::kGameImage)
{
    QUORAX_FIELD(values);
    QUORAX_CONSTRUCTOR();
}
