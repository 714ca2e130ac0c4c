#pragma once
// [SECTION] Calling native code from managed code: internal calls.
// A managed method implemented by the engine calls its native function through one
// cached slot per method:
//   static void Quit() { QUORAX_ICALL("MorvaEngine.Application::Quit()", void (*)())(); }
//   int32_t get_width() { return QUORAX_ICALL("MorvaEngine.Screen::get_width()", int32_t (*)())(); }
// The first call resolves the name in the registry (QuoraxAddInternalCall): exactly, then
// by its text before "(", so bare registrations ("MorvaEngine.Application::Quit") and
// ones with the parameter list both work. A miss raises MissingMethodException naming the
// call and leaves the slot empty, so a later call tries again; after a hit the slot is
// used directly and the registry is not asked again, until the name's registration is
// replaced (tests installing their own function), which empties the slot.
// The function type is the caller's word: receivers and references arrive as raw object
// pointers or Ref<T> (the same bits), value types by value, ref/out ones by address.

#include "Platform/Quorax/QuoraxApi.h"

namespace quorax
{
    namespace detail
    {
        template<class F>
        inline F InternalCall(QuoraxInternalCallSlot& slot)
        {
            void* function = __atomic_load_n(&slot.function, __ATOMIC_ACQUIRE);
            if (__builtin_expect(function == nullptr, 0))
                function = QuoraxResolveInternalCall(&slot);
            return reinterpret_cast<F>(function);
        }
    }
}

#define QUORAX_ICALL(Name, ...)                                                                  \
    (::quorax::detail::InternalCall<__VA_ARGS__>([]() -> QuoraxInternalCallSlot& {               \
        static constinit QuoraxInternalCallSlot s_Slot = { Name, nullptr };                      \
        return s_Slot;                                                                            \
    }()))
