#pragma once
// [SECTION] MorvaEngine.UI.Dropdown, first cut: the component lookup its list building uses.

#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::UI
{
    class Dropdown : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(Dropdown, "MorvaEngine.UI", "Dropdown", EventSystems::UIBehaviour)

    protected:
        // The T on go when there is one that exists, else a new one added.
        template<class T>
        static Ref<T> GetOrAddComponent(Ref<GameObject> go)
        {
            Ref<T> component = go->GetComponent<T>();
            if (!Object::op_Implicit(component))
                component = go->AddComponent<T>();
            return component;
        }
    };
}
