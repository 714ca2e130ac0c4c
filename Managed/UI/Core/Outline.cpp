#include "Managed/UI/Core/Outline.h"

#include "Managed/UI/Utility/VertexHelper.h"

QUORAX_REGISTER(MorvaEngine::UI::Outline, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_EffectColor, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_effectColor);
    QUORAX_METHOD(set_effectColor);
    QUORAX_METHOD(ModifyMesh);
}
