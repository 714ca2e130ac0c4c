#pragma once
// [SECTION] MorvaEngine.UI.Outline: the shadow effect four times, offset by the effect distance
// diagonally ((x, y), (x, -y), (-x, y), (-x, -y)), so the graphic gets an outline. The mesh
// ends with the four shadow blocks first and the graphic's own triangles last (on top); the
// list it works in comes from the pool with room for all five blocks from the start.
// PositionAsUV1 copies each vertex's position into its second UV set, for shaders that need
// it; it writes whether or not it is enabled. Main thread only.

#include "Managed/UI/Core/Shadow.h"

namespace MorvaEngine::UI
{
    class Outline : public Shadow
    {
        QUORAX_CLASS(Outline, "MorvaEngine.UI", "Outline", Shadow)

    public:
        void ModifyMesh(Ref<VertexHelper> vh) override;
        using Shadow::ModifyMesh;
    };

    class PositionAsUV1 : public BaseMeshEffect
    {
        QUORAX_CLASS(PositionAsUV1, "MorvaEngine.UI", "PositionAsUV1", BaseMeshEffect)

    public:
        void ModifyMesh(Ref<VertexHelper> vh) override;
        using BaseMeshEffect::ModifyMesh;
    };
}
