#pragma once
// [SECTION] Generic operations of the game's own code over components and reflection:
//   - UiUtil::FindInParents<T>: the object's own T, else the nearest live parent's; T's
//     default for a null or destroyed object;
//   - UiUtil::SpawnUnder<T>: a clone of the prefab under the parent (world position not
//     kept, local scale 1) and the clone's T; NullReferenceException for a missing prefab;
//   - ReflectionUtil::SetPropertyValue<T>: sets a public instance or static property of
//     type T by name; a missing property or another type is logged to the engine log;
//   - AssetUtil::LoadTextFor<T>: the asset loaded by name (kind 3) handed to T's parser,
//     T::ParseText(text asset, argument); another kind of asset or none is handed as null;
//   - ListUtil::LastOf<T>: the element at count - 1 (the list's own error when empty);
//   - BaseFun::Contains (BaseFun.h).

#include "Game/Common/AssetLoader.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game
{
    struct UiUtil
    {
        template<class T>
        static Ref<T> FindInParents(Ref<MorvaEngine::GameObject> o)
        {
            if (!MorvaEngine::Object::op_Implicit(o))
                return nullptr;
            Ref<T> found = o->GetComponent<T>();
            if (found.Get() != nullptr)
                return found;
            for (Ref<MorvaEngine::Transform> parent = o->get_transform()->get_parent(); MorvaEngine::Object::op_Implicit(parent);
                 parent = parent->get_parent())
            {
                found = parent->get_gameObject()->GetComponent<T>();
                if (found.Get() != nullptr)
                    return found;
            }
            return nullptr;
        }

        template<class T>
        static Ref<T> SpawnUnder(Ref<MorvaEngine::GameObject> prefab, Ref<MorvaEngine::Transform> parent)
        {
            if (!MorvaEngine::Object::op_Implicit(prefab))
                quorax::detail::ThrowNullReference();
            Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
            clone->get_transform()->SetParent(parent, false);
            clone->get_transform()->set_localScale(MorvaEngine::Vector3::get_one());
            return clone->GetComponent<T>();
        }
    };

    struct ReflectionUtil
    {
        template<class T>
        static void SetPropertyValue(Ref<System::Object> target, Ref<System::String> name, Ref<T> value)
        {
            if (target.Get() == nullptr)
                quorax::detail::ThrowNullReference();
            using System::Reflection::BindingFlags;
            Ref<System::Reflection::PropertyInfo> property =
                target->GetType()->GetProperty(name, BindingFlags::Public | BindingFlags::Instance | BindingFlags::Static);
            if (property.Get() == nullptr)
            {
                MorvaEngine::Debug::LogError(System::String::Concat(QUORAX_STR("No property named "), name));
                return;
            }
            if (property->get_PropertyType().Get() != TypeOf<T>().Get())
            {
                MorvaEngine::Debug::LogError(System::String::Concat(QUORAX_STR("The property is of another type: "), name));
                return;
            }
            property->SetValue(target, value, nullptr);
        }
    };

    struct AssetUtil
    {
        template<class T>
        static auto LoadTextFor(Ref<System::String> name, Ref<System::Object> argument)
        {
            return T::ParseText(As<MorvaEngine::TextAsset>(AssetLoader::Load(name, nullptr, 3, false)), argument);
        }
    };

    struct ListUtil
    {
        template<class T>
        static T LastOf(Ref<System::Collections::Generic::IList<T>> list)
        {
            const int32_t count = Ref<System::Collections::Generic::ICollection<T>>(list)->get_Count();
            return list->get_Item(count - 1);
        }
    };
}
