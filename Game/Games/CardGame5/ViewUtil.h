#pragma once
// [SECTION] Helpers of card table game 5 that the session screens share. First cuts:
//   - ViewUtil.InstantiateUnder (name, parent): the prefab asset of that name (the asset
//     loader, kind 3) instantiated under parent keeping its local values; null when the
//     asset does not load or is no game object.
//   - NumberText.Format (value): the value with two decimals, then without the zeros that
//     end its fraction and without a point that no digit follows (4.50 gives 4.5, 3.00 3).

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class GameObject;
    class Transform;
}

namespace game
{
    class ViewUtil final : public System::Object
    {
        QUORAX_CLASS(ViewUtil, "", "ViewUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<MorvaEngine::GameObject> InstantiateUnder(Ref<System::String> name, Ref<MorvaEngine::Transform> parent);
    };

    class NumberText final : public System::Object
    {
        QUORAX_CLASS(NumberText, "", "NumberText", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<System::String> Format(float value);
    };
}
