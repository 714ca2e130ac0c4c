// [SECTION] The reachability walk: from given roots and the registered statics, through
// registered reference fields, inline value types, array elements and conservatively
// scanned blocks (coroutine frames), reporting the objects of a filter class. Objects of
// classes without a complete registration are read conservatively: a word counts as a
// reference only when it is the start of a collector block whose first word is the vtable
// of a registered class, so nothing else is ever taken for an object.

#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include <string.h>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Platform/Quorax/QuoraxMetadataInternal.h"
#include "Runtime/Core/Memory/MemoryManager.h"

using quorax::internal::kRuntimeLabel;

// Finds the objects reachable from chosen roots and hands those of a wanted class to a callback in
// batches. A walk is opened once, fed any number of single roots or all registered statics, and
// then closed; the state carries the visited set, the unread stack and the unreported batch
// between those calls. Reaching an object marks it, batches it if it matches, and stacks it;
// draining pops objects and reads their fields, which reach further ones. The collector stays
// disabled from begin to end, so a begun walk must be ended.
struct QuoraxLivenessState
{
    QuoraxLivenessState() : pending(kMemTempAlloc), batch(kMemTempAlloc), visited(kMemTempAlloc) {}

    const QuoraxClass* filter;
    int32_t capacity;
    QuoraxLivenessReport report;
    void* userData;
    dynamic_array<QuoraxObject*> pending;  // reached, not yet read
    dynamic_array<QuoraxObject*> batch;    // found, not yet reported
    dynamic_array<uintptr_t> visited;      // open-addressing set of objects and blocks; 0 = empty
    size_t visitedCount = 0;
};

namespace
{
    // The size is a power of two, so the mask takes the place of a modulo. Block addresses share
    // zero low bits; multiplying and then dropping the lowest 17 bits keeps those zeros out of the
    // slot number, where they would pile keys onto a few slots.
    size_t Slot(uintptr_t key, size_t mask)
    {
        uint64_t h = (uint64_t)key * 0x9E3779B97F4A7C15ull;
        return (size_t)(h >> 17) & mask;
    }

    // Adds key; false when it was there already.
    bool Insert(QuoraxLivenessState* s, uintptr_t key)
    {
        // Keeps the table at most half full, so a probe always meets a 0 and ends. The first
        // insert sees size 0 and allocates 1024 slots; those take 512 keys, and the next insert
        // (513 * 2 > 1024) doubles the table.
        if ((s->visitedCount + 1) * 2 > s->visited.size())
        {
            dynamic_array<uintptr_t> old(kMemTempAlloc);
            old.swap(s->visited);
            const size_t size = old.size() < 1024 ? 1024 : old.size() * 2;
            s->visited.resize(size, 0, true);
            for (uintptr_t k : old)
                if (k != 0)
                {
                    // Slots depend on the mask, so old keys must be placed anew after growing.
                    // They are known to be distinct, so the probe looks for a free slot without
                    // comparing, and visitedCount stays as it was.
                    size_t i = Slot(k, size - 1);
                    while (s->visited[i] != 0)
                        i = (i + 1) & (size - 1);
                    s->visited[i] = k;
                }
        }
        const size_t mask = s->visited.size() - 1;
        size_t i = Slot(key, mask);
        while (s->visited[i] != 0)
        {
            if (s->visited[i] == key)
                return false;
            i = (i + 1) & mask;
        }
        s->visited[i] = key;
        ++s->visitedCount;
        return true;
    }

    // Empties the batch even when there is no report callback, so a walk without one still runs
    // with a bounded batch.
    void Flush(QuoraxLivenessState* s)
    {
        if (!s->batch.empty() && s->report != nullptr)
            s->report(s->batch.data(), (int32_t)s->batch.size(), s->userData);
        s->batch.clear();
    }

    void Reach(QuoraxLivenessState* s, QuoraxObject* object)
    {
        // Marking comes before reading, which is what ends the walk on cycles: an object that
        // refers back to itself fails the insert here and is neither reported nor stacked again.
        if (object == nullptr || !Insert(s, reinterpret_cast<uintptr_t>(object)))
            return;
        const QuoraxClass* klass = object->QuoraxGetClass();
        if (s->filter == nullptr || QuoraxClassHasParent(klass, s->filter))
        {
            s->batch.PushBack(object);
            if ((int32_t)s->batch.size() >= s->capacity)
                Flush(s);
        }
        // Stacked whether or not the filter matched, since an object of another class may lead to
        // matching ones.
        s->pending.PushBack(object);
    }

    // A word read conservatively: only the start of a block that is a registered object.
    void ReachWord(QuoraxLivenessState* s, uintptr_t word)
    {
        // The cheap tests come first: null and words not aligned to 8 bytes cannot start an
        // object, and this spares a collector lookup for most plain data such as small odd
        // integers.
        if (word == 0 || (word & 7) != 0)
            return;
        void* base = GC_base(reinterpret_cast<void*>(word));
        if (base == nullptr || reinterpret_cast<uintptr_t>(base) != word)
            return;
        if (quorax::internal::IsKnownVtable(*static_cast<void* const*>(base)))
            Reach(s, static_cast<QuoraxObject*>(base));
    }

    void ScanWords(QuoraxLivenessState* s, const void* begin, size_t bytes)
    {
        // A tail shorter than a word is left out: 20 bytes are read as two words.
        const uintptr_t* words = static_cast<const uintptr_t*>(begin);
        for (size_t i = 0; i < bytes / sizeof(uintptr_t); ++i)
            ReachWord(s, words[i]);
    }

    void ScanBlock(QuoraxLivenessState* s, void* pointer)
    {
        if (pointer == nullptr)
            return;
        // Unlike ReachWord, a pointer into the middle of a block is accepted and moved back to its
        // start. The start goes into the same visited set as objects, so a block shared by several
        // fields is scanned once.
        void* base = GC_base(pointer);
        if (base == nullptr || !Insert(s, reinterpret_cast<uintptr_t>(base)))
            return;
        ScanWords(s, base, GC_size(base));
    }

    bool IsReference(const QuoraxClass* type) { return (type->flags & kQuoraxClassValueType) == 0; }

    bool HoldsReferences(const QuoraxClass* type)
    {
        return (type->flags & kQuoraxClassPointerFree) == 0 && type->typeCode != kQuoraxTypeCodeString;
    }

    void ScanValue(QuoraxLivenessState* s, const QuoraxClass* valueClass, const char* value);

    void ScanField(QuoraxLivenessState* s, const QuoraxField& field, const char* address)
    {
        if ((field.options & kQuoraxFieldScanConservatively) != 0)
        {
            ScanBlock(s, *reinterpret_cast<void* const*>(address));
            return;
        }
        const QuoraxClass* type = field.type();
        if (IsReference(type))
            Reach(s, *reinterpret_cast<QuoraxObject* const*>(address));
        else if (HoldsReferences(type))
            ScanValue(s, type, address);
    }

    // A value type's data at value (no header): its fields' offsets count the box's header.
    void ScanValue(QuoraxLivenessState* s, const QuoraxClass* valueClass, const char* value)
    {
        if ((valueClass->flags & kQuoraxClassRegistered) == 0)
        {
            ScanWords(s, value, valueClass->valueSize);
            return;
        }
        // Offsets include the 16-byte header of the boxed form, which a value stored inline lacks:
        // a field at offset 24 lies at value + 8.
        for (int32_t i = 0; i < valueClass->fieldCount; ++i)
            if ((valueClass->fields[i].flags & kQuoraxFieldStatic) == 0)
                ScanField(s, valueClass->fields[i], value + valueClass->fields[i].offset - 16);
    }

    void ReadObject(QuoraxLivenessState* s, QuoraxObject* object)
    {
        const QuoraxClass* klass = object->QuoraxGetClass();
        if ((klass->flags & kQuoraxClassPointerFree) != 0 || klass->typeCode == kQuoraxTypeCodeString)
            return;
        const char* base = reinterpret_cast<const char*>(object);
        if ((klass->flags & kQuoraxClassArray) != 0)
        {
            const QuoraxClass* element = klass->elementClass;
            const int32_t length = QuoraxArrayLength(static_cast<QuoraxArray*>(object));
            for (int32_t i = 0; i < length; ++i)
            {
                // Elements start 32 bytes into the array and lie valueSize apart: with 12-byte
                // elements, number 3 is at base + 32 + 36 = base + 68.
                const char* at = base + 32 + (size_t)i * element->valueSize;
                if (IsReference(element))
                    Reach(s, *reinterpret_cast<QuoraxObject* const*>(at));
                else if (HoldsReferences(element))
                    ScanValue(s, element, at);
            }
            return;
        }
        if ((klass->flags & kQuoraxClassValueType) != 0)
        {
            ScanValue(s, klass, base + 16);
            return;
        }
        bool complete = true;
        // The root class, the one without a parent, is not asked for a registration. One
        // unregistered class elsewhere in the chain is enough to distrust the field lists, because
        // its fields would be missed, so the whole body after the header is scanned by words
        // instead.
        for (const QuoraxClass* k = klass; k != nullptr && k->parent != nullptr; k = k->parent)
            complete = complete && (k->flags & kQuoraxClassRegistered) != 0;
        if (!complete)
        {
            ScanWords(s, base + 16, GC_size(const_cast<char*>(base)) - 16);
            return;
        }
        for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
            for (int32_t i = 0; i < k->fieldCount; ++i)
                if ((k->fields[i].flags & kQuoraxFieldStatic) == 0)
                    ScanField(s, k->fields[i], base + k->fields[i].offset);
    }

    // An explicit stack instead of recursion: a linked list of a million nodes grows the pending
    // array and not the call stack.
    void Drain(QuoraxLivenessState* s)
    {
        while (!s->pending.empty())
        {
            QuoraxObject* object = s->pending.back();
            s->pending.pop_back();
            ReadObject(s, object);
        }
    }

    void VisitStatics(const QuoraxClass* klass, void* userData)
    {
        QuoraxLivenessState* s = static_cast<QuoraxLivenessState*>(userData);
        for (int32_t i = 0; i < klass->fieldCount; ++i)
        {
            const QuoraxField& field = klass->fields[i];
            // Literals and statics without an address have no storage to read. The remaining ones
            // are scanned like instance fields, starting from the static's own address.
            if ((field.flags & kQuoraxFieldStatic) != 0 && (field.flags & kQuoraxFieldLiteral) == 0 && field.staticAddress != nullptr)
                ScanField(s, field, static_cast<const char*>(field.staticAddress));
        }
    }
}

QuoraxLivenessState* QuoraxLivenessBegin(const QuoraxClass* filter, int32_t capacity, QuoraxLivenessReport report, void* userData)
{
    // IsKnownVtable searches the table without processing registrations itself, so they must be in
    // place before the first word is tested.
    quorax::internal::EnsureRegistrationsProcessed();
    QuoraxLivenessState* state = MORVA_NEW(QuoraxLivenessState, kRuntimeLabel)();
    state->filter = filter;
    // Zero or a negative capacity becomes 1, which reports matches one at a time.
    state->capacity = capacity > 0 ? capacity : 1;
    state->report = report;
    state->userData = userData;
    GC_disable();  // objects only the walk's own lists hold stay where they are
    return state;
}

void QuoraxLivenessFromRoot(QuoraxLivenessState* state, QuoraxObject* root)
{
    if (state == nullptr)
        return;
    // The visited set outlives the call, so an object reachable from two roots is reported for the
    // first one only. A null root adds nothing.
    Reach(state, root);
    Drain(state);
}

void QuoraxLivenessFromStatics(QuoraxLivenessState* state)
{
    if (state == nullptr)
        return;
    quorax::internal::ForEachRegisteredClass(VisitStatics, state);
    Drain(state);
}

void QuoraxLivenessEnd(QuoraxLivenessState* state)
{
    if (state == nullptr)
        return;
    // Delivers the last, partly filled batch. This has to come before the collector is enabled
    // again, because the reported objects may have no other holder the collector can see.
    Flush(state);
    GC_enable();
    MORVA_DELETE(state, kRuntimeLabel);
}
