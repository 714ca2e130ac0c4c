#pragma once
// [SECTION] MorvaEngine.UI.SetPropertyUtility: the set-if-changed setters behind the widgets'
// properties. Each answers whether it stored (the widget refreshes only then).
//   SetStruct<T>: value types, compared by the default equality comparer of T.
//   SetClass<T>: references; both null, or current.Equals(value), is no change.
//   SetColor: colours, unchanged only when all four channels are exactly equal.

#include "Managed/Api/Math/Color.h"
#include "Managed/UI/UICommon.h"
#include "Platform/ClassLibrary/Collections/Comparers.h"

namespace MorvaEngine::UI
{
    class SetPropertyUtility final : public System::Object
    {
        QUORAX_CLASS(SetPropertyUtility, "MorvaEngine.UI", "SetPropertyUtility", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        static bool SetColor(Color& currentValue, Color newValue)
        {
            if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b && currentValue.a == newValue.a)
                return false;
            currentValue = newValue;
            return true;
        }

        template<class T>
        static bool SetStruct(T& currentValue, T newValue)
        {
            if (System::Collections::Generic::EqualityComparer<T>::get_Default()->Equals(currentValue, newValue))
                return false;
            currentValue = newValue;
            return true;
        }

        template<class T>
        static bool SetClass(Ref<T>& currentValue, Ref<T> newValue)
        {
            if ((currentValue.Get() == nullptr && newValue.Get() == nullptr) ||
                (currentValue.Get() != nullptr && currentValue.GetObject()->Equals(Ref<System::Object>::FromObject(newValue.GetObject()))))
                return false;
            currentValue = newValue;
            return true;
        }
    };
}
