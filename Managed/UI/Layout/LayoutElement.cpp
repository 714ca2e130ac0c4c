#include "Managed/UI/Layout/LayoutElement.h"

QUORAX_REGISTER(MorvaEngine::UI::LayoutElement, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_PreferredHeight, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(set_preferredHeight);
}
