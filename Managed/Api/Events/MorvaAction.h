#pragma once
// [SECTION] MorvaEngine.Events.MorvaAction and MorvaAction<T0..T3>: the listener delegates of
// the events. MorvaAction<> is the plain class "MorvaAction"; each arity of the others is a
// generic definition of its own ("MorvaAction`1" ... "MorvaAction`4"). A combined delegate
// calls its members in the order they were combined.
//   Ref<MorvaAction<bool>> a = MorvaAction<bool>::Bind<&Toggle::OnChanged>(toggle);

#include "Managed/Api/Core/DelegateHelpers.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine::Events
{
    namespace detail
    {
        constexpr const char* kActionNames[] = { "MorvaAction", "MorvaAction`1", "MorvaAction`2", "MorvaAction`3", "MorvaAction`4" };
    }

    template<class... T>
    class MorvaAction final : public System::MulticastDelegate,
                              public quorax::DelegateType<MorvaAction<T...>, void(T...)>,
                              public AsyncInvoke<MorvaAction<T...>, void(T...)>
    {
        static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4, "MorvaAction takes at most 4 arguments");
        QUORAX_GENERIC_CLASS(MorvaAction, kImage, "MorvaEngine.Events", detail::kActionNames[sizeof...(T)], System::MulticastDelegate)
    };

    template<>
    class MorvaAction<> final : public System::MulticastDelegate,
                                public quorax::DelegateType<MorvaAction<>, void()>,
                                public AsyncInvoke<MorvaAction<>, void()>
    {
        QUORAX_CLASS(MorvaAction, "MorvaEngine.Events", "MorvaAction", System::MulticastDelegate)
    };

    template<class... T>
    QUORAX_DESCRIBE(MorvaAction<T...>)
    {
        QUORAX_METHOD(Invoke);
        QUORAX_METHOD(BeginInvoke);
        QUORAX_METHOD(EndInvoke);
    }
}
