// [SECTION] The internal-call registry: an ordered table of (name, function), exact and
// case-sensitive, behind one lock. Filled at start-up, asked on each method's first call.
// Resolved slots are listed, so that replacing a registration (tests install their own
// function over the engine's) empties the slots that cached the old one: otherwise which
// function a method calls would depend on whether it had been called before.

#include <string.h>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

using quorax::internal::kRuntimeLabel;

namespace
{
    struct Registration
    {
        char* name;
        const void* function;
    };

    Mutex s_Mutex;
    Registration* s_Registrations;  // sorted by name (byte order)
    size_t s_Count;
    size_t s_Capacity;
    QuoraxInternalCallSlot** s_ResolvedSlots;  // every slot filled from the registry
    size_t s_ResolvedCount;
    size_t s_ResolvedCapacity;

    // name[0..length) against an entry's whole name.
    int Compare(const char* entry, const char* name, size_t length)
    {
        const int order = strncmp(entry, name, length);
        if (order != 0)
            return order;
        return entry[length] == '\0' ? 0 : 1;
    }

    // The first entry not below name; *found when it is name.
    size_t LowerBound(const char* name, size_t length, bool* found)
    {
        size_t low = 0, high = s_Count;
        while (low < high)
        {
            const size_t middle = low + (high - low) / 2;
            if (Compare(s_Registrations[middle].name, name, length) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        *found = low < s_Count && Compare(s_Registrations[low].name, name, length) == 0;
        return low;
    }

    const void* Find(const char* name, size_t length)
    {
        bool found;
        const size_t at = LowerBound(name, length, &found);
        return found ? s_Registrations[at].function : nullptr;
    }

    // Exactly, then by the text before the first "(".
    const void* Lookup(const char* resolutionName)
    {
        if (const void* function = Find(resolutionName, strlen(resolutionName)))
            return function;
        if (const char* parenthesis = strchr(resolutionName, '('))
            return Find(resolutionName, (size_t)(parenthesis - resolutionName));
        return nullptr;
    }

    // Whether a lookup of the slot's resolution name can end at the registration of
    // name[0..length): the whole name, or a bare registration of its text before "(".
    bool SlotMatchesRegistration(const char* resolutionName, const char* name, size_t length)
    {
        if (Compare(resolutionName, name, length) == 0)
            return true;
        const char* parenthesis = strchr(resolutionName, '(');
        return parenthesis != nullptr && (size_t)(parenthesis - resolutionName) == length &&
               strncmp(resolutionName, name, length) == 0;
    }

    // The slots resolved to that registration resolve again at their next call.
    void EmptyResolvedSlots(const char* name, size_t length)
    {
        size_t kept = 0;
        for (size_t i = 0; i < s_ResolvedCount; ++i)
        {
            QuoraxInternalCallSlot* slot = s_ResolvedSlots[i];
            if (SlotMatchesRegistration(slot->name, name, length))
                __atomic_store_n(&slot->function, nullptr, __ATOMIC_RELEASE);
            else
                s_ResolvedSlots[kept++] = slot;
        }
        s_ResolvedCount = kept;
    }

    // Fills the slot and lists it; two threads may resolve one slot at once, it is listed once.
    void FillSlot(QuoraxInternalCallSlot* slot, void* function)
    {
        if (__atomic_load_n(&slot->function, __ATOMIC_ACQUIRE) == nullptr)
        {
            if (s_ResolvedCount == s_ResolvedCapacity)
            {
                s_ResolvedCapacity = s_ResolvedCapacity == 0 ? 1024 : s_ResolvedCapacity * 2;
                s_ResolvedSlots = static_cast<QuoraxInternalCallSlot**>(
                    ReallocateOrAbort(s_ResolvedSlots, s_ResolvedCapacity * sizeof(QuoraxInternalCallSlot*),
                                      alignof(QuoraxInternalCallSlot*), kRuntimeLabel, __FILE__, __LINE__));
            }
            s_ResolvedSlots[s_ResolvedCount++] = slot;
        }
        __atomic_store_n(&slot->function, function, __ATOMIC_RELEASE);
    }
}

void QuoraxAddInternalCall(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    const size_t length = strlen(name);
    Mutex::AutoLock lock(s_Mutex);
    bool found;
    const size_t at = LowerBound(name, length, &found);
    if (found)
    {
        if (s_Registrations[at].function != function)
            EmptyResolvedSlots(name, length);
        s_Registrations[at].function = function;
        return;
    }
    if (s_Count == s_Capacity)
    {
        s_Capacity = s_Capacity == 0 ? 1024 : s_Capacity * 2;
        s_Registrations = static_cast<Registration*>(ReallocateOrAbort(s_Registrations, s_Capacity * sizeof(Registration),
                                                                       alignof(Registration), kRuntimeLabel, __FILE__, __LINE__));
    }
    char* copy = static_cast<char*>(AllocateOrAbort(length + 1, 1, kRuntimeLabel, __FILE__, __LINE__));
    memcpy(copy, name, length + 1);
    memmove(&s_Registrations[at + 1], &s_Registrations[at], (s_Count - at) * sizeof(Registration));
    s_Registrations[at] = { copy, function };
    ++s_Count;
}

const void* QuoraxLookupInternalCall(const char* resolutionName)
{
    if (resolutionName == nullptr)
        return nullptr;
    Mutex::AutoLock lock(s_Mutex);
    return Lookup(resolutionName);
}

void* QuoraxResolveInternalCall(QuoraxInternalCallSlot* slot)
{
    void* function = nullptr;
    {
        Mutex::AutoLock lock(s_Mutex);
        if (slot->name != nullptr)
            function = const_cast<void*>(Lookup(slot->name));
        if (function != nullptr)
            FillSlot(slot, function);
    }
    if (function == nullptr)
        quorax::ThrowMissingMethod(slot->name);
    return function;
}
