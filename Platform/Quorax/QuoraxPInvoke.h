#pragma once
// [SECTION] Calling native libraries from managed code: platform calls by library and entry
// name, on the pattern of internal calls, with one cached slot per call site:
//   int32_t IsOk(void* buffer) { return QUORAX_PINVOKE("aicard", "isOK", int32_t (*)(void*))(buffer); }
// The first call loads "lib<library>.so" from the native-library directory (settable; by
// default the executable's directory), then through the loader's search path, and looks
// the entry up. A miss of either raises EntryPointNotFoundException with "Unable to find
// method for p/invoke: '<entry>'" (the log names the loader's reason) and leaves the slot
// empty, so a later call tries again; after a hit the slot is used directly. Loaded
// libraries are never closed: their handles are kept for the process.

#include <stdint.h>

struct QuoraxPInvokeSlot
{
    const char* library;  // "aicard" for libaicard.so
    const char* entry;    // the exported name
    void* function;       // null until resolved; written once with release order
};

// The directory the libraries are looked for first; null or "" restores the executable's.
void QuoraxSetNativeLibraryDirectory(const char* directory);
// Fills the slot and answers the function, or raises as above.
void* QuoraxResolvePInvoke(QuoraxPInvokeSlot* slot);
// Called with the slot at each resolution (a test counts lookups); null removes it.
typedef void (*QuoraxPInvokeResolveHook)(const QuoraxPInvokeSlot* slot);
void QuoraxSetPInvokeResolveHook(QuoraxPInvokeResolveHook hook);

namespace quorax::detail
{
    template<class F>
    inline F PInvoke(QuoraxPInvokeSlot& slot)
    {
        void* function = __atomic_load_n(&slot.function, __ATOMIC_ACQUIRE);
        if (__builtin_expect(function == nullptr, 0))
            function = QuoraxResolvePInvoke(&slot);
        return reinterpret_cast<F>(function);
    }
}

#define QUORAX_PINVOKE(Library, Entry, ...)                                           \
    (::quorax::detail::PInvoke<__VA_ARGS__>([]() -> QuoraxPInvokeSlot& {              \
        static constinit QuoraxPInvokeSlot s_Slot = { Library, Entry, nullptr };      \
        return s_Slot;                                                                \
    }()))
