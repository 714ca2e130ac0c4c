#pragma once
// What a vertex helper holds, read back for tests (the UI's and the game's): its triangle
// indices in order, and whether it holds exactly the graphics' default quad.

#include <vector>

#include "Managed/Api/Tests/ApiTestSupport.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace ui_test
{
    inline std::vector<int32_t> IndicesOf(quorax::Ref<MorvaEngine::UI::VertexHelper> vh)
    {
        using IndexList = System::Collections::Generic::List<int32_t>;
        quorax::Ref<IndexList> indices = quorax::Cast<IndexList>(api_test::GetField(vh, quorax::TypeOf<MorvaEngine::UI::VertexHelper>(), "m_Indices"));
        std::vector<int32_t> got;
        for (int32_t i = 0; i < indices->get_Count(); ++i)
            got.push_back(indices->get_Item(i));
        return got;
    }

    // Four vertices at (x0, y0), (x0, y1), (x1, y1), (x1, y0) with texture coordinates (0, 0),
    // (0, 1), (1, 1), (1, 0), and the triangles (0, 1, 2), (2, 3, 0).
    inline ::testing::AssertionResult IsDefaultQuad(quorax::Ref<MorvaEngine::UI::VertexHelper> vh, float x0, float y0, float x1, float y1)
    {
        using MorvaEngine::Vector2;
        using MorvaEngine::Vector3;
        if (vh->get_currentVertCount() != 4)
            return ::testing::AssertionFailure() << vh->get_currentVertCount() << " vertices";
        const Vector3 corners[] = { Vector3(x0, y0), Vector3(x0, y1), Vector3(x1, y1), Vector3(x1, y0) };
        const Vector2 uvs[] = { Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) };
        for (int32_t i = 0; i < 4; ++i)
        {
            MorvaEngine::UIVertex v{};
            vh->PopulateUIVertex(v, i);
            if (!(v.position == corners[i]) || !(v.uv0 == uvs[i]))
                return ::testing::AssertionFailure() << "vertex " << i << " at (" << v.position.x << ", " << v.position.y << ") uv ("
                                                     << v.uv0.x << ", " << v.uv0.y << ")";
        }
        if (IndicesOf(vh) != std::vector<int32_t>{ 0, 1, 2, 2, 3, 0 })
            return ::testing::AssertionFailure() << "other triangles";
        return ::testing::AssertionSuccess();
    }
}
