/*
 * Keeps one process-wide table of initialise and clean-up hooks, filled from static initialisers
 * through the free functions at the end. The start-up walk sorts the table by order and runs what
 * has not run yet; the shut-down walk goes through the same array backwards. Registered statics
 * use the same table: the holder travels as the entry's user data, and two small adapters turn the
 * plain hook call into Get or Destroy on it.
 */
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

#include <string.h>
#include <unistd.h>

namespace
{
    // Constant-initialised: registrations from any unit's static initialiser find it ready.
    constinit InitializeAndCleanupTable s_Registrar;

    void CreateRegisteredStatic(void* holder) { static_cast<RegisteredStaticData*>(holder)->Get(); }
    void DestroyRegisteredStatic(void* holder) { static_cast<RegisteredStaticData*>(holder)->Destroy(); }
}

void* RegisteredStaticData::Get()
{
    if (object == nullptr)
        object = create(*this);
    return object;
}

void RegisteredStaticData::Destroy()
{
    void* toDestroy = object;
    // Cleared before the destroy function runs, so a nested Destroy finds nothing to destroy twice
    // and a nested Get does not return the dying object.
    object = nullptr;
    if (toDestroy != nullptr)
        destroy(toDestroy, (MemLabelIdentifier)label);
}

void InitializeAndCleanupTable::Register(RegistrarFunction initialize, RegistrarFunction cleanup, int order, void* userData)
{
    // Runs during static initialisation, where nothing can be reported yet.
    if (m_Count >= kMaxEntries)
        _exit(-1);
    Entry& e = m_Entries[m_Count];
    e.order = order;
    e.userData = userData;
    e.initialize = initialize;
    e.cleanup = cleanup;
    e.initialized = false;
    ++m_Count;
}

void InitializeAndCleanupTable::RegisterStatic(RegisteredStaticData& holder, RegisteredStaticMode mode, int order)
{
    if (mode == kRegisteredStaticCreateNow)
        holder.Get();
    // In modes 0 and 2 the initialise function is null, which the start-up walk skips. The
    // clean-up is registered in every mode, since Destroy does nothing for an object never made.
    Register(mode == kRegisteredStaticCreateAtInitialize ? &CreateRegisteredStatic : nullptr, &DestroyRegisteredStatic,
             order, &holder);
}

void InitializeAndCleanupTable::SortByOrder()
{
    // Insertion sort: at most a few hundred entries, and it needs no memory of its own.
    for (int i = 1; i < m_Count; ++i)
    {
        const Entry moving = m_Entries[i];
        int j = i;
        // The strict comparison keeps equal orders in registration order: orders 0, 5, 0 become 0,
        // 0, 5 with the first zero still first.
        for (; j > 0 && m_Entries[j - 1].order > moving.order; --j)
            m_Entries[j] = m_Entries[j - 1];
        m_Entries[j] = moving;
    }
}

void InitializeAndCleanupTable::ExecuteInitializations()
{
    SortByOrder();
    // The count is re-read on every step: an initialiser may register further entries,
    // which run at the end of this walk.
    for (int i = 0; i < m_Count; ++i)
    {
        Entry& e = m_Entries[i];
        if (e.initialize == nullptr || e.initialized)
            continue;
        // Marked first, so a nested walk started by the initialiser does not run it again.
        e.initialized = true;
        const RegistrarFunction initialize = e.initialize;
        // Nothing of e is read after this call: a nested walk sorts the table again, and the slot
        // may then hold another entry.
        initialize(e.userData);
    }
}

void InitializeAndCleanupTable::ExecuteCleanup()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup(m_Entries[i].userData);
    }
}

bool InitializeAndCleanupTable::Find(RegistrarFunction initialize, RegistrarFunction cleanup, const void* userData,
                                     bool* initialized) const
{
    for (int i = 0; i < m_Count; ++i)
    {
        const Entry& e = m_Entries[i];
        if (e.initialize == initialize && e.cleanup == cleanup && e.userData == userData)
        {
            if (initialized != nullptr)
                *initialized = e.initialized;
            return true;
        }
    }
    return false;
}

const RegisteredStaticData* InitializeAndCleanupTable::FindRegisteredStatic(const char* name) const
{
    for (int i = 0; i < m_Count; ++i)
    {
        const Entry& e = m_Entries[i];
        // The destroy adapter marks an entry as a registered static. Only then is userData known
        // to be a holder, so the cast below must stay behind this test.
        if (e.cleanup != &DestroyRegisteredStatic)
            continue;
        const RegisteredStaticData* holder = static_cast<const RegisteredStaticData*>(e.userData);
        if (strcmp(holder->name, name) == 0)
            return holder;
    }
    return nullptr;
}

InitializeAndCleanupTable& GetInitializeAndCleanupTable()
{
    return s_Registrar;
}

void RegisterInitializeAndCleanup(RegistrarFunction initialize, RegistrarFunction cleanup, int order, void* userData)
{
    s_Registrar.Register(initialize, cleanup, order, userData);
}

void ExecuteInitializations()
{
    s_Registrar.ExecuteInitializations();
}

void ExecuteCleanup()
{
    s_Registrar.ExecuteCleanup();
}
