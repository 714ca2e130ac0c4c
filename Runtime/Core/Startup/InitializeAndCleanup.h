#pragma once
// [SECTION] Start-up and shut-down hooks registered during static initialisation.
// Units register an initialise and a clean-up function from their static initialisers
// (InitializeAndCleanupRegistrar); the engine core runs the initialisers in ascending
// order at launch, walks them again at module initialisation (only new entries run) and
// runs every clean-up in reverse at shut-down. Clean-ups also run where the initialiser
// never did, so each must cope with nothing having been set up.
//
// Registered statics are process-wide objects built on this: created at registration
// (mode 0), by the initialisers (mode 1) or on first use (mode 2), and always destroyed by
// the clean-up walk. Their holders are constant-initialised, so they can be used from any
// static initialiser regardless of unit order.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryManager.h"

typedef void (*RegistrarFunction)(void* userData);

enum RegisteredStaticMode : int
{
    kRegisteredStaticCreateNow = 0,
    kRegisteredStaticCreateAtInitialize = 1,
    kRegisteredStaticCreateOnFirstUse = 2,
};

// The holder of a registered static: the first five fields are its record (object,
// memory label, alignment, names cut to 31 characters), the two functions make and
// destroy the object in that label.
struct RegisteredStaticData
{
    enum { kNameLength = 32 };
    typedef void* (*CreateFunction)(const RegisteredStaticData& holder);
    typedef void (*DestroyFunction)(void* object, MemLabelIdentifier label);

    void* object;
    int32_t label;
    uint64_t alignment;
    char name[kNameLength];
    char areaName[kNameLength];
    CreateFunction create;
    DestroyFunction destroy;

    constexpr RegisteredStaticData(MemLabelIdentifier memLabel, size_t objectAlignment, const char* staticName,
                                   const char* area, CreateFunction createFunction, DestroyFunction destroyFunction)
        : object(nullptr), label(memLabel), alignment(objectAlignment), name(), areaName(),
          create(createFunction), destroy(destroyFunction)
    {
        CopyName(name, staticName);
        CopyName(areaName, area);
    }

    // The object, created now when it does not exist yet.
    void* Get();
    // Destroys the object if there is one; a later Get makes a new one.
    void Destroy();

private:
    static constexpr void CopyName(char (&to)[kNameLength], const char* from)
    {
        int i = 0;
        for (; from != nullptr && i < kNameLength - 1 && from[i] != 0; ++i)
            to[i] = from[i];
        for (; i < kNameLength; ++i)
            to[i] = 0;
    }
};

template<class T>
class RegisteredStatic : public RegisteredStaticData
{
public:
    constexpr RegisteredStatic(MemLabelIdentifier memLabel, size_t objectAlignment, const char* staticName = "",
                               const char* area = "")
        : RegisteredStaticData(memLabel, objectAlignment, staticName, area, &CreateObject, &DestroyObject)
    {
    }

    T* Get() { return static_cast<T*>(RegisteredStaticData::Get()); }
    T* GetIfExists() const { return static_cast<T*>(object); }

private:
    // A process singleton cannot do without its object: creation aborts with the
    // out-of-memory report rather than answering null.
    static void* CreateObject(const RegisteredStaticData& holder)
    {
        return new ((MemLabelIdentifier)holder.label, (size_t)holder.alignment, __FILE__, __LINE__) T();
    }
    static void DestroyObject(void* object, MemLabelIdentifier label) { MorvaDeleteObject(static_cast<T*>(object), label); }
};

// The fixed-capacity table behind the process registrar; instantiable on its own for tests.
class InitializeAndCleanupTable
{
public:
    enum { kMaxEntries = 400 };

    constexpr InitializeAndCleanupTable() : m_Entries(), m_Count(0) {}

    // Appends an entry; with kMaxEntries held already the process ends with status -1.
    void Register(RegistrarFunction initialize, RegistrarFunction cleanup, int order, void* userData);
    // Registers the holder's destroy (and, in mode 1, its create) in this table; mode 0
    // creates the object now.
    void RegisterStatic(RegisteredStaticData& holder, RegisteredStaticMode mode, int order = 0);

    void ExecuteInitializations();
    void ExecuteCleanup();

    int GetCount() const { return m_Count; }
    // Whether the entry is held; *initialized (when given) tells whether its initialiser ran.
    bool Find(RegistrarFunction initialize, RegistrarFunction cleanup, const void* userData,
              bool* initialized = nullptr) const;
    // The registered static of that name in this table, or null.
    const RegisteredStaticData* FindRegisteredStatic(const char* name) const;

private:
    struct Entry
    {
        int32_t order = 0;
        void* userData = nullptr;
        RegistrarFunction initialize = nullptr;
        RegistrarFunction cleanup = nullptr;
        bool initialized = false;
    };

    void SortByOrder();

    Entry m_Entries[kMaxEntries];
    int32_t m_Count;
};

InitializeAndCleanupTable& GetInitializeAndCleanupTable();

void RegisterInitializeAndCleanup(RegistrarFunction initialize, RegistrarFunction cleanup, int order = 0,
                                  void* userData = nullptr);
void ExecuteInitializations();
void ExecuteCleanup();

// A static object of this class registers its functions during static initialisation.
class InitializeAndCleanupRegistrar
{
public:
    InitializeAndCleanupRegistrar(RegistrarFunction initialize, RegistrarFunction cleanup, int order = 0,
                                  void* userData = nullptr)
    {
        RegisterInitializeAndCleanup(initialize, cleanup, order, userData);
    }
};

// A static object of this class registers a registered static with the process registrar.
class RegisteredStaticRegistrar
{
public:
    RegisteredStaticRegistrar(RegisteredStaticData& holder, RegisteredStaticMode mode, int order = 0)
    {
        GetInitializeAndCleanupTable().RegisterStatic(holder, mode, order);
    }
};
