#pragma once
// [SECTION] VerticalGradient: a UI mesh effect that shades its graphic from bottomColor at the
// lowest vertex to topColor at the highest, by each vertex's height. A mesh of zero height
// takes the bottom colour throughout; an inactive effect leaves the mesh alone.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/UI/Core/BaseMeshEffect.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine
{
    struct UIVertex;
}

namespace game
{
    class VerticalGradient : public MorvaEngine::UI::BaseMeshEffect
    {
        QUORAX_CLASS(VerticalGradient, "", "VerticalGradient", MorvaEngine::UI::BaseMeshEffect)

    public:
        using VertexList = System::Collections::Generic::List<MorvaEngine::UIVertex>;

        VerticalGradient();
        void ModifyMesh(Ref<MorvaEngine::UI::VertexHelper> vh) override;
        // The colours in place; nothing while inactive or for an empty list.
        void Apply(Ref<VertexList> vertices);

        MorvaEngine::Color32 topColor;
        MorvaEngine::Color32 bottomColor;
    };
}
