#pragma once
// [SECTION] MorvaEngine.UI.LayoutGroup, first cut: the base of the layout groups, as far as
// their property setters go. SetProperty stores a changed value and marks the group for a
// layout rebuild (SetDirty); an equal value changes nothing. SetDirty does nothing while the
// group is not active, otherwise marks the group's layout for rebuild.

#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Platform/ClassLibrary/Collections/Comparers.h"

namespace MorvaEngine::UI
{
    class LayoutGroup : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(LayoutGroup, "MorvaEngine.UI", "LayoutGroup", EventSystems::UIBehaviour)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

    protected:
        // References: both null, or current.Equals(value), is no change; values by their
        // equality (the type's Equals, else the bits; NaN equals NaN).
        template<class T>
        void SetProperty(T& currentValue, T newValue)
        {
            if constexpr (quorax::detail::IsRefType<T>::value)
            {
                if ((currentValue.Get() == nullptr && newValue.Get() == nullptr) ||
                    (currentValue.Get() != nullptr &&
                     currentValue.GetObject()->Equals(Ref<System::Object>::FromObject(newValue.GetObject()))))
                    return;
            }
            else if (quorax::collections::DefaultEquals(currentValue, newValue))
                return;
            currentValue = newValue;
            SetDirty();
        }

        // Marks the layout for rebuild; nothing while the group is not active.
        virtual void SetDirty();
    };
}
