#pragma once
// [SECTION] The object runtime and Foundation subset of this platform layer.
// Objects are counted intrusively: an object is born with one reference owned by its
// maker; Retain adds one, Release drops one and destroys the object at zero. Autorelease
// hands the caller's reference to the innermost pool of the calling thread, which drops it
// when the pool is popped. Objects that "new..." calls make come back owned; the others
// (command buffers, encoders, strings made by the String* helpers) come back autoreleased.
//
//   objc::AutoreleasePool pool;                 // pushed here, popped at scope end
//   objc::String* text = objc::StringWithUTF8String("main");
//   objc::StrongRef<objc::String> kept(text);   // survives the pool
//
// Blocks are std::function (ObjCBlocks.h). Classes are looked up by name in a registry
// that answers null for a class the system lacks; property and selector presence are
// flags of the class record, set by the device profile of the stand-in.
// Any thread; each thread has its own pool stack.
//
// Index: [SECTION] Objects, References, Autorelease pools, Strings and errors, Classes.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

namespace objc
{
    // [SECTION] Objects
    class Object
    {
    public:
        Object();
        virtual ~Object();
        Object(const Object&) = delete;
        Object& operator=(const Object&) = delete;

        void Retain();
        void Release();
        // The reference goes to the calling thread's innermost pool; answers this. Without
        // a pool the reference is kept and reported, as the platform does (it leaks).
        Object* Autorelease();
        int GetRetainCount() const;

    private:
        int m_RetainCount;  // changed with atomic builtins
    };

    // Objects alive in the process (leak checks in tests).
    int GetLiveObjectCount();

    // [SECTION] References
    template<class T> inline T* Retain(T* object)
    {
        if (object != nullptr)
            object->Retain();
        return object;
    }
    inline void Release(Object* object)
    {
        if (object != nullptr)
            object->Release();
    }
    template<class T> inline T* Autorelease(T* object)
    {
        if (object != nullptr)
            object->Autorelease();
        return object;
    }

    // A strong reference: retains what it is given (Adopt takes an owned one as is).
    template<class T> class StrongRef
    {
    public:
        StrongRef() : m_Object(nullptr) {}
        explicit StrongRef(T* object) : m_Object(Retain(object)) {}
        StrongRef(const StrongRef& other) : m_Object(Retain(other.m_Object)) {}
        StrongRef& operator=(const StrongRef& other) { Reset(other.m_Object); return *this; }
        ~StrongRef() { Release(m_Object); }

        void Reset(T* object = nullptr)
        {
            Retain(object);
            Release(m_Object);
            m_Object = object;
        }
        void Adopt(T* owned)
        {
            Release(m_Object);
            m_Object = owned;
        }
        T* Get() const { return m_Object; }
        T* operator->() const { return m_Object; }
        explicit operator bool() const { return m_Object != nullptr; }

    private:
        T* m_Object;
    };

    // [SECTION] Autorelease pools
    class AutoreleasePool
    {
    public:
        AutoreleasePool();
        ~AutoreleasePool();  // releases every reference handed to it, last first
        AutoreleasePool(const AutoreleasePool&) = delete;
        AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    private:
        size_t m_Mark;  // the thread's pending count when pushed
    };
    int GetAutoreleasePoolDepth();
    // Pushes a pool, runs run(data), pops the pool: the render thread's per-command wrapper.
    void RunInAutoreleasePool(void (*run)(void*), void* data);
    // Pools RunInAutoreleasePool pushed since start-up (any thread).
    int GetWrappedPoolCount();
    // References waiting in the calling thread's pools.
    int GetPendingAutoreleaseCount();

    // [SECTION] Strings and errors
    enum StringEncoding
    {
        kASCIIStringEncoding = 1,
        kUTF8StringEncoding = 4,
    };

    class String : public Object
    {
    public:
        explicit String(const core::string& text) : m_Text(text) {}
        const char* UTF8String() const { return m_Text.c_str(); }
        size_t GetLength() const { return m_Text.size(); }
        const core::string& GetText() const { return m_Text; }

    private:
        core::string m_Text;
    };

    // Autoreleased; null for null.
    String* StringWithUTF8String(const char* text);
    // Owned (initWithBytes:length:encoding:); null when an ASCII text holds a byte above 127.
    String* NewStringWithBytes(const void* bytes, size_t length, int encoding);

    // An error as the caller sees it: its localized description and failure reason, each
    // possibly absent.
    class Error : public Object
    {
    public:
        Error(const char* description, const char* failureReason);
        // Null when absent.
        const char* GetLocalizedDescription() const { return m_HasDescription ? m_Description.c_str() : nullptr; }
        const char* GetLocalizedFailureReason() const { return m_HasReason ? m_Reason.c_str() : nullptr; }

    private:
        core::string m_Description;
        core::string m_Reason;
        bool m_HasDescription;
        bool m_HasReason;
    };
    // Autoreleased.
    Error* MakeError(const char* description, const char* failureReason);

    // [SECTION] Classes
    // A class as the registry knows it: its name and which properties and selectors it
    // has (the system version decides; the stand-in's profile sets them).
    struct ClassRecord
    {
        enum { kMaxNames = 8 };
        const char* name;
        const char* properties[kMaxNames];
        const char* selectors[kMaxNames];

        bool HasProperty(const char* property) const;
        bool RespondsToSelector(const char* selector) const;
    };

    // Registers (or replaces) a class by name; the record is copied, its strings kept by
    // pointer. False when the table is full or the name empty.
    bool RegisterClass(const ClassRecord& record);
    void UnregisterClass(const char* name);
    // Null when no class of that name is registered.
    const ClassRecord* ClassNamed(const char* name);
    // Sets or clears one property / selector of a registered class. False when the class
    // is unknown or its list is full.
    bool SetClassProperty(const char* className, const char* property, bool present);
    bool SetClassSelector(const char* className, const char* selector, bool present);
}
