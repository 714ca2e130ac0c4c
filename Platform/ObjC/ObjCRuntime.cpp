/*
 * Counts references, drains autorelease pools and keeps a table of class records. An object starts
 * with one reference; Autorelease parks a reference on a list that belongs to the calling thread,
 * and a pool's destructor drops whatever was parked after that pool was pushed. Pools therefore
 * have to be popped in the reverse order of their creation, on the thread that made them. The
 * class table is shared by the whole process and is read and changed under one mutex, while the
 * object counts use atomic builtins instead.
 */
#include "Platform/ObjC/ObjCRuntime.h"

#include <string.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"

namespace objc
{
    namespace
    {
        int g_LiveObjects = 0;

        // One flat list serves all nested pools of a thread: a pool is only a mark into pending,
        // and depth tells whether any pool exists at all, which an empty list could not.
        struct ThreadPools
        {
            std::vector<Object*> pending;
            int depth = 0;
        };
        thread_local ThreadPools t_Pools;

        enum { kMaxClasses = 64 };
        std::mutex g_ClassMutex;
        ClassRecord g_Classes[kMaxClasses];
        int g_ClassCount = 0;

        // The caller must hold g_ClassMutex. Only the first g_ClassCount slots are compared; names
        // stay unique because RegisterClass overwrites a match instead of adding a second record.
        ClassRecord* FindClassLocked(const char* name)
        {
            for (int i = 0; i < g_ClassCount; ++i)
                if (strcmp(g_Classes[i].name, name) == 0)
                    return &g_Classes[i];
            return nullptr;
        }

        bool HasName(const char* const* names, const char* name)
        {
            for (int i = 0; i < ClassRecord::kMaxNames; ++i)
                if (names[i] != nullptr && strcmp(names[i], name) == 0)
                    return true;
            return false;
        }

        bool SetName(const char** names, const char* name, bool present)
        {
            // The whole array is searched before a slot is filled, since clearing leaves null
            // holes. With {"a", null, "b"}, setting "b" finds slot 2; taking the first hole at
            // once would store "b" twice, and one later clear would not remove it.
            for (int i = 0; i < ClassRecord::kMaxNames; ++i)
                if (names[i] != nullptr && strcmp(names[i], name) == 0)
                {
                    if (!present)
                        names[i] = nullptr;
                    return true;
                }
            // Clearing a name that is not there counts as success; only adding to a full array
            // answers false.
            if (!present)
                return true;
            for (int i = 0; i < ClassRecord::kMaxNames; ++i)
                if (names[i] == nullptr)
                {
                    // Only the pointer is stored, so the text must outlive the record.
                    names[i] = name;
                    return true;
                }
            return false;
        }
    }

    // [SECTION] Objects
    Object::Object() : m_RetainCount(1) { __atomic_add_fetch(&g_LiveObjects, 1, __ATOMIC_RELAXED); }
    Object::~Object() { __atomic_sub_fetch(&g_LiveObjects, 1, __ATOMIC_RELAXED); }

    void Object::Retain() { __atomic_add_fetch(&m_RetainCount, 1, __ATOMIC_RELAXED); }

    void Object::Release()
    {
        // The acquire-release order makes writes other threads did before dropping their
        // references visible to the thread that reaches zero and runs the destructor.
        if (__atomic_sub_fetch(&m_RetainCount, 1, __ATOMIC_ACQ_REL) == 0)
            delete this;
    }

    Object* Object::Autorelease()
    {
        if (t_Pools.depth == 0)
        {
            ErrorString("Object autoreleased with no pool in place - just leaking");
            return this;
        }
        // The count does not change here: the caller's existing reference is now the pool's to
        // drop. An object autoreleased twice is listed twice and released twice.
        t_Pools.pending.push_back(this);
        return this;
    }

    int Object::GetRetainCount() const { return __atomic_load_n(&m_RetainCount, __ATOMIC_RELAXED); }

    int GetLiveObjectCount() { return __atomic_load_n(&g_LiveObjects, __ATOMIC_RELAXED); }

    // [SECTION] Autorelease pools
    AutoreleasePool::AutoreleasePool() : m_Mark(t_Pools.pending.size()) { ++t_Pools.depth; }

    namespace
    {
        std::atomic<int> s_WrappedPools{0};
    }

    // Objects that run autoreleases are released before this returns, because the local pool is
    // destroyed at the closing brace.
    void RunInAutoreleasePool(void (*run)(void*), void* data)
    {
        s_WrappedPools.fetch_add(1, std::memory_order_relaxed);
        AutoreleasePool pool;
        run(data);
    }

    int GetWrappedPoolCount() { return s_WrappedPools.load(std::memory_order_relaxed); }

    // With a mark of 1 and three pending entries, the last two are released and the first stays
    // for the outer pool.
    AutoreleasePool::~AutoreleasePool()
    {
        // A release may autorelease again (into this pool), so drain until back at the mark.
        while (t_Pools.pending.size() > m_Mark)
        {
            // The entry leaves the list before Release, because a destructor may push to the same
            // vector. Depth drops only after the loop, so such a push still finds a pool.
            Object* object = t_Pools.pending.back();
            t_Pools.pending.pop_back();
            object->Release();
        }
        --t_Pools.depth;
    }

    int GetAutoreleasePoolDepth() { return t_Pools.depth; }
    int GetPendingAutoreleaseCount() { return (int)t_Pools.pending.size(); }

    // [SECTION] Strings and errors
    String* StringWithUTF8String(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        return Autorelease(new String(core::string(text)));
    }

    String* NewStringWithBytes(const void* bytes, size_t length, int encoding)
    {
        // Bytes are read as unsigned so that values above 127 compare as such; a signed char would
        // make them negative and let them pass.
        const unsigned char* p = static_cast<const unsigned char*>(bytes);
        if (p == nullptr && length != 0)
            return nullptr;
        // Only ASCII input is checked; for any other encoding value the bytes are taken as they
        // are.
        if (encoding == kASCIIStringEncoding)
            for (size_t i = 0; i < length; ++i)
                if (p[i] > 127)
                    return nullptr;
        return new String(core::string(reinterpret_cast<const char*>(p), length));
    }

    // The flags keep an absent text apart from an empty one, as both are stored as "".
    Error::Error(const char* description, const char* failureReason)
        : m_Description(description != nullptr ? description : ""),
          m_Reason(failureReason != nullptr ? failureReason : ""),
          m_HasDescription(description != nullptr),
          m_HasReason(failureReason != nullptr)
    {
    }

    Error* MakeError(const char* description, const char* failureReason)
    {
        return Autorelease(new Error(description, failureReason));
    }

    // [SECTION] Classes
    bool ClassRecord::HasProperty(const char* property) const { return HasName(properties, property); }
    bool ClassRecord::RespondsToSelector(const char* selector) const { return HasName(selectors, selector); }

    bool RegisterClass(const ClassRecord& record)
    {
        if (record.name == nullptr || record.name[0] == '\0')
            return false;
        std::lock_guard<std::mutex> lock(g_ClassMutex);
        ClassRecord* existing = FindClassLocked(record.name);
        // Looking for the name first lets a replacement succeed even when all 64 slots are taken.
        if (existing == nullptr)
        {
            if (g_ClassCount == kMaxClasses)
                return false;
            existing = &g_Classes[g_ClassCount++];
        }
        *existing = record;
        return true;
    }

    // The last record is copied into the freed slot to keep the table dense, so order is not
    // preserved: removing slot 0 of three moves slot 2 there and leaves a count of 2.
    void UnregisterClass(const char* name)
    {
        std::lock_guard<std::mutex> lock(g_ClassMutex);
        ClassRecord* existing = FindClassLocked(name);
        if (existing == nullptr)
            return;
        *existing = g_Classes[--g_ClassCount];
    }

    // The result points into the table itself, so later changes to that slot show through it.
    const ClassRecord* ClassNamed(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> lock(g_ClassMutex);
        return FindClassLocked(name);
    }

    bool SetClassProperty(const char* className, const char* property, bool present)
    {
        std::lock_guard<std::mutex> lock(g_ClassMutex);
        ClassRecord* record = FindClassLocked(className);
        return record != nullptr && SetName(record->properties, property, present);
    }

    bool SetClassSelector(const char* className, const char* selector, bool present)
    {
        std::lock_guard<std::mutex> lock(g_ClassMutex);
        ClassRecord* record = FindClassLocked(className);
        return record != nullptr && SetName(record->selectors, selector, present);
    }
}
