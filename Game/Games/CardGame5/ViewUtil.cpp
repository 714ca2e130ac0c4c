/*
 * Puts a named prefab under a parent transform and turns a float into its shortest text of at most
 * two decimals.
 */
#include "Game/Games/CardGame5/ViewUtil.h"

#include "Game/Common/AssetLoader.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::GameObject;

    Ref<GameObject> ViewUtil::InstantiateUnder(Ref<System::String> name, Ref<MorvaEngine::Transform> parent)
    {
        Ref<GameObject> prefab = As<GameObject>(AssetLoader::Load(name, nullptr, 3, true));
        if (!MorvaEngine::Object::op_Implicit(prefab))
            return nullptr;
        return As<GameObject>(MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(prefab), parent, false));
    }

    Ref<System::String> NumberText::Format(float value)
    {
        Ref<System::String> text = System::ToString(value, QUORAX_STR("F2"));
        // Text without a point, such as NaN, goes back whole.
        if (text->IndexOf(u'.') < 0)
            return text;
        // The zeros go before the point: 100.00 becomes "100." and then "100", its whole-number
        // zeros shielded by the point.
        return text->TrimEnd(u'0')->TrimEnd(u'.');
    }
}

QUORAX_REGISTER(game::ViewUtil, game::kGameImage)
{
    QUORAX_METHOD(InstantiateUnder);
}

QUORAX_REGISTER(game::NumberText, game::kGameImage)
{
    QUORAX_METHOD(Format);
}
