#pragma once
// What a vertex helper holds, read back for tests (the UI's and the game's): its triangle
// indices in order.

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
}
