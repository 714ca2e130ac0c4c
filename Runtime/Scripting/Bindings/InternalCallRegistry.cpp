/*
 * Keeps the generated units on a linked list threaded through the units themselves and replays
 * their rows as one sequence ordered by each row's order field. Entering a unit pushes it at the
 * front, so the list runs opposite to entry order; the visit therefore merges the units' rows by
 * order instead of walking them unit by unit.
 */
#include "Runtime/Scripting/Bindings/InternalCallRegistry.h"

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    // Constant-initialised: units enter themselves during static initialisation, in any order.
    constinit InternalCallUnit* s_Units = nullptr;
}

void AddInternalCallUnit(InternalCallUnit* unit)
{
    if (unit == nullptr)
        return;
    // Linking an entered unit again would overwrite its next pointer and could close the list into
    // a loop.
    for (const InternalCallUnit* u = s_Units; u != nullptr; u = u->next)
        if (u == unit)
            return;
    unit->next = s_Units;
    s_Units = unit;
}

const InternalCallUnit* GetInternalCallUnits()
{
    return s_Units;
}

int32_t GetInternalCallRowCount()
{
    int32_t count = 0;
    for (const InternalCallUnit* u = s_Units; u != nullptr; u = u->next)
        count += u->count;
    return count;
}

void ForEachInternalCallRow(InternalCallRowVisitor visitor, void* userData)
{
    if (visitor == nullptr)
        return;
    // A merge of the units' sorted rows: a handful of units, once at launch, no allocation.
    constexpr int kMaxUnits = 64;
    const InternalCallUnit* units[kMaxUnits];
    int32_t next[kMaxUnits];
    int unitCount = 0;
    for (const InternalCallUnit* u = s_Units; u != nullptr && unitCount < kMaxUnits; u = u->next)
    {
        units[unitCount] = u;
        next[unitCount] = 0;
        ++unitCount;
    }
    if (unitCount == kMaxUnits && units[kMaxUnits - 1]->next != nullptr)
        LogMessage("More internal-call units than the registration merge takes; the rest are left out.", 0, __FILE__, __LINE__,
                   kLogModeError);
    for (;;)
    {
        int best = -1;
        for (int i = 0; i < unitCount; ++i)
        {
            if (next[i] >= units[i]->count)
                continue;
            // Only the first unvisited row of each unit competes, which relies on every unit's
            // rows ascending: orders {0, 5} and {3} come out as 0, 3, 5.
            if (best < 0 || units[i]->rows[next[i]].order < units[best]->rows[next[best]].order)
                best = i;
        }
        if (best < 0)
            return;
        visitor(units[best]->rows[next[best]], userData);
        ++next[best];
    }
}
