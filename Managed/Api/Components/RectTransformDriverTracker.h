#pragma once
// [SECTION] MorvaEngine.RectTransformDriverTracker: how layout code tells the editor which
// rect-transform properties it drives. The player keeps nothing: both members do nothing.

#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    enum class DrivenTransformProperties : int32_t {};  // flags, passed through
    QUORAX_ENUM(DrivenTransformProperties, "MorvaEngine", "DrivenTransformProperties")

    struct RectTransformDriverTracker
    {
        QUORAX_STRUCT(RectTransformDriverTracker, "MorvaEngine", "RectTransformDriverTracker")

        void Add(Ref<Object> driver, Ref<RectTransform> rectTransform, DrivenTransformProperties drivenProperties);
        void Clear();
    };
}
