// [SECTION] Objects and classes: System.Object, class queries and casts, boxes, array
// classes and arrays, static constructors, the runtime's checks.

#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include <exception>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"

using namespace quorax;
using quorax::internal::kRuntimeLabel;

// [SECTION] System.Object
const QuoraxClass* QuoraxObject::QuoraxGetClass() const { return ClassOf<QuoraxObject>(); }

// The class comes from the virtual QuoraxGetClass, so a derived object that doesn't override
// ToString still prints its own name. Boxed<T>::ToString falls back to this for value types
// without a ToString.
Ref<QuoraxString> QuoraxObject::ToString()
{
    core::string name;
    internal::AppendFullName(name, QuoraxGetClass());
    return Ref<QuoraxString>(QuoraxStringNewLength(name.c_str(), name.size()));
}

// Identity only. Boxed<T> overrides both this and GetHashCode to compare values, and an override
// of one needs a matching override of the other so that equal objects hash alike.
bool QuoraxObject::Equals(Ref<QuoraxObject> other) { return other.Get() == this; }
int32_t QuoraxObject::GetHashCode() { return QuoraxObjectGetHashCode(this); }

// [SECTION] Object functions
QuoraxObject* QuoraxObjectNew(const QuoraxClass* klass)
{
    if (klass == nullptr)
        ThrowArgumentNull("klass");
    // MakeClass leaves newRaw null for interfaces and for classes flagged abstract, and
    // MakeArrayClass never sets it, since an array also needs a length.
    if (klass->newRaw == nullptr)
    {
        core::string message("Cannot create an instance of ");
        internal::AppendFullName(message, klass);
        message += " because it is abstract, an interface or an array class.";
        Throw(New<System::MemberAccessException>(Ref<QuoraxString>(QuoraxStringNew(message.c_str()))));
    }
    // The result is zeroed memory with its vtable set and no instance constructor run. NewRaw does
    // run the class's own static constructor first. QuoraxObjectRunDefaultConstructor is the
    // separate second step, so a caller can fill fields in between.
    return klass->newRaw();
}

void QuoraxObjectRunDefaultConstructor(QuoraxObject* object)
{
    if (object == nullptr)
        detail::ThrowNullReference();
    // Uses the object's actual class, so the most derived constructor runs, whatever type the
    // caller knows the object by.
    const QuoraxClass* klass = object->QuoraxGetClass();
    if (klass->runDefaultConstructor == nullptr)
    {
        core::string message("No parameterless constructor defined for type '");
        internal::AppendFullName(message, klass);
        message += "'.";
        ThrowMissingMethod(message.c_str());
    }
    // Constructs in place over the existing object. Fields that the constructor doesn't assign
    // keep the values they had before this call.
    klass->runDefaultConstructor(object);
}

const QuoraxClass* QuoraxObjectGetClass(const QuoraxObject* object)
{
    return object != nullptr ? object->QuoraxGetClass() : nullptr;
}

QuoraxObject* QuoraxObjectIsInstance(QuoraxObject* object, const QuoraxClass* klass)
{
    if (object == nullptr || klass == nullptr)
        return nullptr;
    // Hands back the same pointer, not a copy, so the result doubles as a yes/no answer. Null
    // means a failed test, a null object or a null class.
    return QuoraxClassIsAssignableFrom(klass, object->QuoraxGetClass()) ? object : nullptr;
}

QuoraxObject* QuoraxValueBox(const QuoraxClass* valueClass, const void* value)
{
    // MakeClass sets box only for primitives, enums and structs, so this test also turns away
    // reference classes, interfaces and arrays.
    if (valueClass == nullptr || valueClass->box == nullptr)
        ThrowArgument("QuoraxValueBox needs a value type");
    // BoxValue copies valueSize bytes' worth of T from value, so value must point to a live T of
    // exactly this class.
    return valueClass->box(value);
}

void* QuoraxObjectUnbox(QuoraxObject* object)
{
    // Skips the 16-byte header (vtable pointer and monitor). This points into the box rather than
    // at a copy, so writing through it changes the boxed value. No class is checked here, and null
    // gives null, whereas Unbox<T> checks the type and raises on null.
    return object != nullptr ? reinterpret_cast<char*>(object) + 16 : nullptr;
}

int32_t QuoraxObjectGetHashCode(const QuoraxObject* object)
{
    // The collector never moves objects, so the address is a stable identity.
    const uintptr_t address = reinterpret_cast<uintptr_t>(object);
    // The first shift drops the low four bits, and the second folds in the high bits that the cut
    // to 32 would lose. For example 0x7f0000001230 gives 0x7f000000123 ^ 0x7f0, whose low 32 bits
    // are 0x6d3. Distinct objects may share a hash.
    return (int32_t)(uint32_t)((address >> 4) ^ (address >> 36));
}

// [SECTION] Classes
const char* QuoraxClassGetName(const QuoraxClass* klass) { return klass != nullptr ? klass->name : ""; }
const char* QuoraxClassGetNamespace(const QuoraxClass* klass) { return klass != nullptr ? klass->nameSpace : ""; }
const QuoraxClass* QuoraxClassGetParent(const QuoraxClass* klass) { return klass != nullptr ? klass->parent : nullptr; }
const QuoraxClass* QuoraxClassGetElementClass(const QuoraxClass* klass) { return klass != nullptr ? klass->elementClass : nullptr; }
uint32_t QuoraxClassGetFlags(const QuoraxClass* klass) { return klass != nullptr ? klass->flags : 0; }
uint32_t QuoraxClassGetInstanceSize(const QuoraxClass* klass) { return klass != nullptr ? klass->instanceSize : 0; }
uint32_t QuoraxClassGetValueSize(const QuoraxClass* klass) { return klass != nullptr ? klass->valueSize : 0; }

// Appends to the text already there, so callers can build a message around the name. A null class
// adds nothing, and an empty namespace adds no leading dot.
void quorax::internal::AppendFullName(core::string& text, const QuoraxClass* klass)
{
    if (klass == nullptr)
        return;
    if (klass->nameSpace != nullptr && klass->nameSpace[0] != '\0')
    {
        text += klass->nameSpace;
        text += '.';
    }
    text += klass->name;
}

size_t QuoraxClassGetFullName(const QuoraxClass* klass, char* buffer, size_t capacity)
{
    core::string name;
    internal::AppendFullName(name, klass);
    if (buffer != nullptr && capacity != 0)
    {
        // Leaves one byte for the terminator. "System.Object" with a capacity of 8 copies 7
        // characters, "System.", and then the null.
        const size_t n = name.size() < capacity - 1 ? name.size() : capacity - 1;
        memcpy(buffer, name.c_str(), n);
        buffer[n] = '\0';
    }
    // The full length without the terminator, even when the copy was cut short or no buffer was
    // given. A caller can ask with a null buffer, then allocate this length plus one.
    return name.size();
}

namespace
{
    // Open addressing over a power of two at least twice the interface count: a probe ends at
    // the interface or at an empty slot.
    struct InterfaceSet
    {
        // The slot count minus one. The count is a power of two, so "& mask" wraps a probe round
        // to slot 0.
        uint32_t mask;
        const QuoraxClass* slots[1];  // mask + 1 of them
    };

    inline uint32_t InterfaceSlot(const QuoraxClass* interfaceClass, uint32_t mask)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(interfaceClass);
        // The slot depends on the record's address, which is fixed for the life of the process.
        // With mask 7, address 0x5010 gives (0x501 ^ 0x5) & 7 = 4.
        return (uint32_t)((address >> 4) ^ (address >> 12)) & mask;
    }

    const InterfaceSet* MakeInterfaceSet(const QuoraxClass* klass)
    {
        uint32_t count = 0;
        // Counts the whole parent chain. An interface listed twice is counted twice, which only
        // makes the table roomier.
        for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
            count += (uint32_t)k->interfaceCount;
        uint32_t size = 4;
        // Keeps at least half the slots empty, which is what ends a failed probe. Three entries
        // need 6, so size becomes 8; no entries still gives 4 empty slots, and the first look
        // answers "no".
        while (size < 2 * count)
            size *= 2;
        // InterfaceSet already contains one slot, so only size - 1 more are added.
        const size_t bytes = sizeof(InterfaceSet) + sizeof(const QuoraxClass*) * (size - 1);
        InterfaceSet* set = static_cast<InterfaceSet*>(AllocateOrAbort(bytes, alignof(InterfaceSet), kRuntimeLabel, __FILE__, __LINE__));
        memset(static_cast<void*>(set), 0, bytes);
        set->mask = size - 1;
        for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
            for (int32_t i = 0; i < k->interfaceCount; ++i)
            {
                const QuoraxClass* entry = k->interfaces[i].interfaceClass;
                uint32_t slot = InterfaceSlot(entry, set->mask);
                // Stops at an empty slot or at the same interface, so a duplicate rewrites its own
                // slot and takes no second one.
                while (set->slots[slot] != nullptr && set->slots[slot] != entry)
                    slot = (slot + 1) & set->mask;
                set->slots[slot] = entry;
            }
        return set;
    }

    // Builds the set on the first query and publishes it on the class without a lock. Threads may
    // build it at the same time, but only one set is kept, and it isn't replaced afterwards.
    const InterfaceSet* InterfaceSetOf(const QuoraxClass* klass)
    {
        const InterfaceSet* set = static_cast<const InterfaceSet*>(__atomic_load_n(&klass->interfaceSet, __ATOMIC_ACQUIRE));
        if (__builtin_expect(set != nullptr, 1))
            return set;
        const InterfaceSet* made = MakeInterfaceSet(klass);
        const void* expected = nullptr;
        // The release half makes the filled slots visible to a thread that loads the pointer with
        // acquire. On failure, expected receives the winner's set, which is returned below.
        if (__atomic_compare_exchange_n(&klass->interfaceSet, &expected, static_cast<const void*>(made), false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return made;
        FreeWithLabel(const_cast<InterfaceSet*>(made), kRuntimeLabel);  // another thread published first
        return static_cast<const InterfaceSet*>(expected);
    }

    inline bool Implements(const QuoraxClass* klass, const QuoraxClass* interfaceClass)
    {
        const InterfaceSet* set = InterfaceSetOf(klass);
        for (uint32_t slot = InterfaceSlot(interfaceClass, set->mask); set->slots[slot] != nullptr; slot = (slot + 1) & set->mask)
            if (set->slots[slot] == interfaceClass)
                return true;
        return false;
    }
}

bool QuoraxClassHasParent(const QuoraxClass* klass, const QuoraxClass* parent)
{
    if (parent == nullptr)
        return false;
    for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
        if (k == parent)
            return true;
    return false;
}

// A class counts as a subclass of itself here, because the parent walk starts at klass. With
// checkInterfaces false, an interface is looked for only along the parent chain, not among the
// implemented interfaces.
bool QuoraxClassIsSubclassOf(const QuoraxClass* klass, const QuoraxClass* other, bool checkInterfaces)
{
    if (klass == nullptr || other == nullptr)
        return false;
    if (checkInterfaces && (other->flags & kQuoraxClassInterface) != 0)
        return klass == other || Implements(klass, other);
    if (other == ClassOf<QuoraxObject>())
        return true;  // interfaces count as derived from System.Object too
    return QuoraxClassHasParent(klass, other);
}

bool QuoraxClassIsAssignableFrom(const QuoraxClass* target, const QuoraxClass* source)
{
    if (target == nullptr || source == nullptr)
        return false;
    if (target == source || target == ClassOf<QuoraxObject>())
        return true;  // every class, interface and array is an object
    // Must come before the parent walk: interfaces are kept in the interface lists, not in the
    // parent links.
    if ((target->flags & kQuoraxClassInterface) != 0)
        return Implements(source, target);
    if ((target->flags & kQuoraxClassArray) != 0)
    {
        if ((source->flags & kQuoraxClassArray) == 0)
            return false;
        // Arrays of references are covariant; arrays of values only match themselves.
        const QuoraxClass* sourceElement = source->elementClass;
        const QuoraxClass* targetElement = target->elementClass;
        const uint32_t valueType = kQuoraxClassValueType;
        // A value element has no object header and its own size, so int[] can't be read as
        // object[]. Equal array classes were already accepted above.
        if ((sourceElement->flags & valueType) != 0 || (targetElement->flags & valueType) != 0)
            return false;
        // Recurses on the elements, so string[] fits object[], and nested arrays are compared
        // level by level.
        return QuoraxClassIsAssignableFrom(targetElement, sourceElement);
    }
    return QuoraxClassHasParent(source, target);
}

const void* quorax::detail::InterfaceTableOf(const QuoraxObject* object, const QuoraxClass* interfaceClass)
{
    // Starts at the object's own class, so a derived class that lists the interface again wins
    // over its parent's table. Entries without a table are passed over. FindInterfaceTable calls
    // this when the class differs from the last one it saw; object must not be null.
    for (const QuoraxClass* k = object->QuoraxGetClass(); k != nullptr; k = k->parent)
        for (int32_t i = 0; i < k->interfaceCount; ++i)
            if (k->interfaces[i].interfaceClass == interfaceClass && k->interfaces[i].table != nullptr)
                return k->interfaces[i].table;
    ThrowInvalidCast(object, interfaceClass);
}

// [SECTION] Array classes and arrays
namespace
{
    // Array classes by index: fixed chunks, so a reader never sees storage move.
    constexpr uint32_t kArrayClassChunkBits = 8;
    // An index splits into chunk and slot: 300 is chunk 300 >> 8 = 1, slot 300 & 255 = 44. The
    // table holds 256 * 256 = 65536 array classes.
    constexpr uint32_t kArrayClassChunkSize = 1u << kArrayClassChunkBits;
    constexpr uint32_t kArrayClassChunkCount = 256;
    const QuoraxClass** s_ArrayClassChunks[kArrayClassChunkCount];
    uint32_t s_ArrayClassCount;
    Mutex s_ArrayClassMutex;

    // Call with s_ArrayClassMutex held: the count, the chunk table and the new entry are changed
    // without atomics.
    const QuoraxClass* MakeArrayClass(const QuoraxClass* element)
    {
        if (s_ArrayClassCount == kArrayClassChunkSize * kArrayClassChunkCount)
        {
            LogMessage("The managed runtime's array-class table is full", 0, "", 0, kLogModeError | kLogModeFatal);
            abort();
        }
        const uint32_t index = s_ArrayClassCount;
        const QuoraxClass**& chunk = s_ArrayClassChunks[index >> kArrayClassChunkBits];
        if (chunk == nullptr)
        {
            chunk = static_cast<const QuoraxClass**>(AllocateOrAbort(sizeof(QuoraxClass*) * kArrayClassChunkSize,
                                                                     alignof(QuoraxClass*), kRuntimeLabel, __FILE__, __LINE__));
            memset(chunk, 0, sizeof(QuoraxClass*) * kArrayClassChunkSize);
        }

        const size_t nameLength = strlen(element->name);
        // Room for the name, two brackets and the terminator: "Int32" takes 5 + 3 = 8 bytes. The 3
        // bytes copied below include the terminator.
        char* name = static_cast<char*>(AllocateOrAbort(nameLength + 3, 1, kRuntimeLabel, __FILE__, __LINE__));
        memcpy(name, element->name, nameLength);
        memcpy(name + nameLength, "[]", 3);

        QuoraxClass* klass = static_cast<QuoraxClass*>(AllocateOrAbort(sizeof(QuoraxClass), alignof(QuoraxClass), kRuntimeLabel, __FILE__, __LINE__));
        memset(static_cast<void*>(klass), 0, sizeof(QuoraxClass));
        klass->nameSpace = element->nameSpace;
        klass->name = name;
        // Lets the parent walks go from an array class to the QuoraxArray record, so casts and
        // interface lookups find what that base provides.
        klass->parent = ClassOf<QuoraxArray>();
        klass->elementClass = element;
        klass->flags = kQuoraxClassArray | kQuoraxClassSealed;
        klass->typeCode = kQuoraxTypeCodeSZArray;
        const uint32_t pointerFreeValue = kQuoraxClassValueType | kQuoraxClassPointerFree;
        // Both flags are needed. An array of a reference class holds pointers even if instances of
        // that class hold none, so the collector must scan it.
        if ((element->flags & pointerFreeValue) == pointerFreeValue)
            klass->flags |= kQuoraxClassPointerFree;
        klass->instanceSize = sizeof(QuoraxArray);
        // The size of a reference to the array, which is the element size used when arrays are
        // themselves elements, as in int[][].
        klass->valueSize = sizeof(void*);
        klass->image = element->image;
        // There is no static constructor to run, so QuoraxClassInit returns at its first test.
        __atomic_store_n(&klass->initState, kQuoraxTypeInitDone, __ATOMIC_RELAXED);
        klass->arrayClassIndex = index;

        chunk[index & (kArrayClassChunkSize - 1)] = klass;
        s_ArrayClassCount = index + 1;
        return klass;
    }
}

const QuoraxClass* QuoraxArray::QuoraxGetClass() const
{
    // One C++ type, with one vtable, serves arrays of different element types, so the class is
    // found by the stored index. No lock is needed: the entry was written before the array class
    // was published, and neither chunk nor entry moves.
    return s_ArrayClassChunks[m_ClassIndex >> kArrayClassChunkBits][m_ClassIndex & (kArrayClassChunkSize - 1)];
}

const QuoraxClass* QuoraxArrayClassOf(const QuoraxClass* elementClass)
{
    if (elementClass == nullptr)
        return nullptr;
    const QuoraxClass* arrayClass = __atomic_load_n(&elementClass->arrayClass, __ATOMIC_ACQUIRE);
    if (arrayClass != nullptr)
        return arrayClass;
    Mutex::AutoLock lock(s_ArrayClassMutex);
    // Looks again under the lock, since another thread may have made the class since the first
    // load. This keeps one array class per element class, which the pointer comparisons in the
    // casts rely on.
    arrayClass = elementClass->arrayClass;
    if (arrayClass == nullptr)
    {
        arrayClass = MakeArrayClass(elementClass);
        // Release order, paired with the acquire load above, so a thread that skips the lock sees
        // a completely filled record.
        __atomic_store_n(&const_cast<QuoraxClass*>(elementClass)->arrayClass, arrayClass, __ATOMIC_RELEASE);
    }
    return arrayClass;
}

QuoraxArray* QuoraxArrayNew(const QuoraxClass* elementClass, int32_t length)
{
    return QuoraxArrayNewCopying(elementClass, length, nullptr, 0);
}

// Pointer-free arrays come uncleared from the collector: only what the copy leaves is
// cleared (a list that grows clears its new half, not the whole array).
QuoraxArray* QuoraxArrayNewCopying(const QuoraxClass* elementClass, int32_t length, const QuoraxArray* source,
                                   int32_t count)
{
    if (elementClass == nullptr)
        ThrowArgumentNull("elementType");
    if (length < 0)
        detail::ThrowOverflow();
    // A null source or a negative count means nothing to copy, which is how QuoraxArrayNew gets a
    // plain cleared array.
    if (source == nullptr || count < 0)
        count = 0;
    // Only the counts are checked. The bytes are copied as they are, so the source's elements must
    // have the layout of elementClass.
    if (count > length || (source != nullptr && count > source->m_Length))
        detail::ThrowIndexOutOfRange();
    const QuoraxClass* arrayClass = QuoraxArrayClassOf(elementClass);
    // Widened before multiplying, so a large length doesn't overflow 32 bits.
    const size_t elementBytes = (size_t)length * elementClass->valueSize;
    const size_t copied = (size_t)count * elementClass->valueSize;
    const size_t bytes = sizeof(QuoraxArray) + elementBytes;
    void* memory;
    if ((arrayClass->flags & kQuoraxClassPointerFree) != 0)
    {
        memory = GC_malloc_atomic(bytes);
        if (memory != nullptr)
        {
            memset(memory, 0, sizeof(QuoraxArray));
            // Growing an Int32 array from 4 to 8 elements gives elementBytes 32 and copied 16, so
            // only the last 16 bytes are cleared here.
            memset(static_cast<char*>(memory) + sizeof(QuoraxArray) + copied, 0, elementBytes - copied);
        }
    }
    else
    {
        // GC_malloc returns cleared memory that the collector scans for pointers, so elements not
        // copied are already null.
        memory = GC_malloc(bytes);
    }
    if (memory == nullptr)
        internal::ThrowOutOfMemory();
    QuoraxArray* array = ::new (memory) QuoraxArray(RawTag{});
    array->m_Bounds = nullptr;
    array->m_Length = length;
    array->m_ClassIndex = arrayClass->arrayClassIndex;
    // Skipped when nothing is copied, as source may then be null.
    if (copied != 0)
        memcpy(static_cast<char*>(memory) + sizeof(QuoraxArray), reinterpret_cast<const char*>(source) + sizeof(QuoraxArray), copied);
    return array;
}

int32_t QuoraxArrayLength(const QuoraxArray* array) { return array != nullptr ? array->get_Length() : 0; }

// [SECTION] Static constructors
namespace
{
    // One lock for the state changes of every class; it is never held while a static
    // constructor runs.
    pthread_mutex_t s_InitLock = PTHREAD_MUTEX_INITIALIZER;
    // Shared by all classes, so a wake-up may concern another class. Waiters therefore read their
    // own class's state again.
    pthread_cond_t s_InitChanged = PTHREAD_COND_INITIALIZER;

    // Identifies the thread as an owner and says which class it waits for, so that two
    // threads initialising each other's classes do not wait for ever.
    struct InitWaiter
    {
        // Written only with s_InitLock held, which lets WaitWouldDeadlock read other threads'
        // records. Null while the thread isn't waiting.
        const QuoraxClass* waitingFor;
    };
    // Its address serves as the thread's identity in initOwner.
    thread_local InitWaiter t_InitWaiter;

    // Would waiting for klass close a cycle back to this thread? Then it proceeds and sees
    // partial state, as a re-entering owner does.
    bool WaitWouldDeadlock(const QuoraxClass* klass)
    {
        // Call with s_InitLock held. Suppose thread 1 runs A's constructor and waits for B, while
        // thread 2 runs B's and asks for A: A's owner is thread 1, it waits for B, and B's owner
        // is thread 2 itself, so the answer is true.
        const InitWaiter* owner = static_cast<const InitWaiter*>(klass->initOwner);
        for (int depth = 0; owner != nullptr && depth < 1024; ++depth)
        {
            if (owner == &t_InitWaiter)
                return true;
            const QuoraxClass* next = owner->waitingFor;
            // This owner is running, not blocked, so the chain ends here and waiting is possible.
            if (next == nullptr)
                return false;
            owner = static_cast<const InitWaiter*>(next->initOwner);
        }
        return false;
    }

    // Runs it; answers null, or the TypeInitializationException to store.
    QuoraxObject* RunStaticConstructor(const QuoraxClass* klass)
    {
        QuoraxObject* inner = nullptr;
        try
        {
            klass->staticConstructor();
            return nullptr;
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            // A managed exception is kept as it is and becomes the inner exception of the
            // TypeInitializationException.
            inner = wrapper.Exception().GetObject();
        }
        catch (const std::exception& error)
        {
            inner = internal::NewSystemException(error.what());
        }
        core::string name;
        internal::AppendFullName(name, klass);
        try
        {
            // Allocating here can itself raise. The exception raised then takes the place of the
            // wrapper and is stored as the failure.
            return New<System::TypeInitializationException>(Ref<QuoraxString>(QuoraxStringNew(name.c_str())),
                                                             Ref<System::Exception>::FromObject(inner))
                .GetObject();
        }
        catch (const QuoraxExceptionWrapper& wrapper)
        {
            return wrapper.Exception().GetObject();
        }
    }
}

void QuoraxClassInit(const QuoraxClass* constClass)
{
    QuoraxClass* klass = const_cast<QuoraxClass*>(constClass);
    // The path without a lock for finished classes. Acquire pairs with the release store of Done,
    // so the static fields the constructor wrote are visible.
    if (klass == nullptr || __atomic_load_n(&klass->initState, __ATOMIC_ACQUIRE) == kQuoraxTypeInitDone)
        return;
    if (klass->staticConstructor == nullptr)
    {
        // Several threads may get here together; they all store the same value, so no lock is
        // needed.
        __atomic_store_n(&klass->initState, kQuoraxTypeInitDone, __ATOMIC_RELEASE);
        return;
    }

    pthread_mutex_lock(&s_InitLock);
    for (;;)
    {
        switch (__atomic_load_n(&klass->initState, __ATOMIC_ACQUIRE))
        {
            case kQuoraxTypeInitDone:
                pthread_mutex_unlock(&s_InitLock);
                return;
            case kQuoraxTypeInitFailed:
            {
                // Each later call raises this same stored object; the constructor isn't tried
                // again.
                QuoraxObject* failure = QuoraxGCHandleGetTarget(klass->initFailure);
                pthread_mutex_unlock(&s_InitLock);
                QuoraxRaiseException(failure);
            }
            case kQuoraxTypeInitRunning:
                // Returns although the class isn't finished: either this thread is already inside
                // its constructor, or waiting would close a cycle. The caller may see static
                // fields not yet set.
                if (klass->initOwner == &t_InitWaiter || WaitWouldDeadlock(klass))
                {
                    pthread_mutex_unlock(&s_InitLock);
                    return;
                }
                t_InitWaiter.waitingFor = klass;
                // Releases s_InitLock while asleep and holds it again on return, so clearing
                // waitingFor below is still under the lock.
                pthread_cond_wait(&s_InitChanged, &s_InitLock);
                t_InitWaiter.waitingFor = nullptr;
                continue;
            default:
                break;
        }

        // Claimed under the lock, so exactly one thread leaves the loop to run the constructor.
        // Relaxed is enough, as the test outside the lock only acts on Done.
        __atomic_store_n(&klass->initState, kQuoraxTypeInitRunning, __ATOMIC_RELAXED);
        klass->initOwner = &t_InitWaiter;
        pthread_mutex_unlock(&s_InitLock);

        // Runs unlocked, because the constructor may initialise other classes and come back
        // through this function.
        QuoraxObject* failure = RunStaticConstructor(klass);

        pthread_mutex_lock(&s_InitLock);
        if (failure != nullptr)
        {
            // Stored before the state becomes Failed, since the Failed case reads the handle.
            klass->initFailure = QuoraxGCHandleNew(failure, false);
            __atomic_store_n(&klass->initState, kQuoraxTypeInitFailed, __ATOMIC_RELEASE);
        }
        else
        {
            __atomic_store_n(&klass->initState, kQuoraxTypeInitDone, __ATOMIC_RELEASE);
        }
        // Cleared before the lock is released, so no class keeps a pointer into the storage of a
        // thread that may end.
        klass->initOwner = nullptr;
        pthread_cond_broadcast(&s_InitChanged);
        pthread_mutex_unlock(&s_InitLock);
        // The thread that ran the constructor gets the same exception object that later callers
        // get.
        if (failure != nullptr)
            QuoraxRaiseException(failure);
        return;
    }
}

// [SECTION] The runtime's checks
void quorax::detail::ThrowNullReference() { Throw(New<System::NullReferenceException>()); }
void quorax::detail::ThrowIndexOutOfRange() { Throw(New<System::IndexOutOfRangeException>()); }
void quorax::detail::ThrowUnboxMismatch() { Throw(New<System::InvalidCastException>()); }
void quorax::detail::ThrowDivideByZero() { Throw(New<System::DivideByZeroException>()); }
void quorax::detail::ThrowOverflow() { Throw(New<System::OverflowException>()); }

// Reads the object's class, so object must not be null; Cast and CastExactly return early for
// null.
void quorax::detail::ThrowInvalidCast(const QuoraxObject* object, const QuoraxClass* target)
{
    internal::TextBuilder text;
    text.Append("Unable to cast object of type '");
    text.AppendFullName(object->QuoraxGetClass());
    text.Append("' to type '");
    text.AppendFullName(target);
    text.Append("'.");
    Throw(New<System::InvalidCastException>(text.ToString()));
}
