#pragma once
// [SECTION] The chip-betting rules' scene steps, shared by their source files: each skips a
// missing (or destroyed) object, an array that is missing and an index outside it.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game::chipgame::scene
{
    using ObjectRef = Ref<MorvaEngine::GameObject>;
    using ObjectArray = Ref<Array<ObjectRef>>;

    template<class T>
    bool Alive(const Ref<T>& object)
    {
        return MorvaEngine::Object::op_Implicit(Ref<MorvaEngine::Object>(object));
    }

    template<class T>
    ObjectRef ObjectOf(const Ref<T>& component)
    {
        return Alive(component) ? component->get_gameObject() : ObjectRef();
    }

    inline void Show(const ObjectRef& object, bool shown)
    {
        if (Alive(object))
            object->SetActive(shown);
    }

    inline bool IsShown(const ObjectRef& object) { return Alive(object) && object->get_activeSelf(); }

    inline void ShowAt(const ObjectArray& objects, int32_t index, bool shown)
    {
        if (objects.Get() != nullptr && index >= 0 && index < objects->get_Length())
            Show(objects->at(index), shown);
    }

    inline void ShowAll(const ObjectArray& objects, bool shown)
    {
        for (int32_t i = 0; objects.Get() != nullptr && i < objects->get_Length(); ++i)
            Show(objects->at(i), shown);
    }

    inline Ref<System::String> Text(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }
}
