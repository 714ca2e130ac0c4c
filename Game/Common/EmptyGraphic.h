#pragma once
// [SECTION] EmptyGraphic: a UI graphic that draws nothing but still takes raycasts (an
// invisible hit area). Its vertex helper form clears what it is given, so the shared helper
// never carries another graphic's quads into this one; the legacy mesh form only logs, since
// nothing should reach it.

#include "Game/GameImages.h"
#include "Managed/UI/Core/Graphic.h"

namespace game
{
    class EmptyGraphic final : public MorvaEngine::UI::Graphic
    {
        QUORAX_CLASS(EmptyGraphic, "", "EmptyGraphic", MorvaEngine::UI::Graphic)

    public:
        static constexpr const char* kMeshFormError = "EmptyGraphic: the legacy mesh form builds nothing";

        EmptyGraphic() {}
        void OnPopulateMesh(Ref<MorvaEngine::UI::VertexHelper> vh) override;
        void OnPopulateMesh(Ref<MorvaEngine::Mesh> m) override;
        void OnFillVertices(Ref<System::Collections::Generic::List<MorvaEngine::UIVertex>> vbo) override { (void)vbo; }
        void SetNativeSize() override {}
    };
}
