#include "Managed/UI/Layout/LayoutGroup.h"

namespace MorvaEngine::UI
{
    void LayoutGroup::SetDirty()
    {
        if (!IsActive())
            return;
    }
}

QUORAX_REGISTER(MorvaEngine::UI::LayoutGroup, MorvaEngine::UI::kUiImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetDirty, QUORAX_PROTECTED);
}
