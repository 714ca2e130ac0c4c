/*
 * Both calls end in the engine's Destroy, but they differ in their null test and only one detaches
 * a game object first.
 */
#include "Managed/UI/Utility/Misc.h"

#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    void Misc::Destroy(Ref<MorvaEngine::Object> obj)
    {
        // The conversion also turns away a destroyed object, where DestroyImmediate tests only the
        // reference.
        if (!MorvaEngine::Object::op_Implicit(obj))
            return;
        if (Ref<GameObject> go = As<GameObject>(obj); go.Get() != nullptr)
            go->get_transform()->SetParent(nullptr);  // (set_parent would warn for a rect transform)
        MorvaEngine::Object::Destroy(obj);
    }

    void Misc::DestroyImmediate(Ref<MorvaEngine::Object> obj)
    {
        if (obj.Get() == nullptr)
            return;
        MorvaEngine::Object::Destroy(obj);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Misc, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(Destroy);
    QUORAX_METHOD(DestroyImmediate);
}
