#include "Managed/UI/Layout/LayoutGroup.h"

#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace MorvaEngine::UI
{
    void LayoutGroup::SetDirty()
    {
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(GetComponent<RectTransform>());
    }
}

// The instances of the setter's types that exist so far (the grid's corner, axis and
// constraint enums add theirs).
QUORAX_REGISTER(MorvaEngine::UI::LayoutGroup, MorvaEngine::UI::kUiImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetDirty, QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (bool), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (int32_t), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (float), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (Ref<MorvaEngine::RectOffset>), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (MorvaEngine::TextAnchor), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (MorvaEngine::Vector2), QUORAX_PROTECTED);
}
