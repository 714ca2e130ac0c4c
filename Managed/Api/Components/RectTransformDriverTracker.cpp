#include "Managed/Api/Components/RectTransformDriverTracker.h"

namespace MorvaEngine
{
    void RectTransformDriverTracker::Add(Ref<Object>, Ref<RectTransform>, DrivenTransformProperties) {}
    void RectTransformDriverTracker::Clear() {}
}

QUORAX_REGISTER_TYPE(MorvaEngine::DrivenTransformProperties, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::RectTransformDriverTracker, MorvaEngine::kImage)
{
    QUORAX_METHOD(Add);
    QUORAX_METHOD(Clear);
}
