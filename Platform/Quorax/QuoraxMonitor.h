#pragma once
// [SECTION] lock (obj) { ... } in managed code: a scope that holds obj's monitor.
//   { quorax::Lock lock(m_Gate); ... }
// The monitor is re-entrant; Monitor.Wait / Pulse are QuoraxMonitorWait / Pulse.

#include "Platform/Quorax/QuoraxObject.h"

namespace quorax
{
    class Lock
    {
    public:
        template<class T>
        explicit Lock(const Ref<T>& object) : m_Object(object.GetObject()) { QuoraxMonitorEnter(m_Object); }
        ~Lock() { QuoraxMonitorExit(m_Object); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        QuoraxObject* m_Object;  // on the stack for the scope: a root
    };
}
