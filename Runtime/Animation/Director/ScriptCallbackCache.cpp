/*
 * Turns a script class into a small index that stands for its set of callback methods. Resolve
 * looks the class up in a map sorted by class address and searches for methods only on a miss; Get
 * turns the index back into the set. The low two bits of an index carry the generation, which
 * Clear advances so that indices of the previous generation stop resolving.
 */
#include "Runtime/Animation/Director/ScriptCallbackCache.h"

#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"

const char* const kScriptCallbackNames[kScriptCallbackCount] = {
    "PrepareFrame", "ProcessFrame", "OnDestroy", "OnPlayStateChanged", "OnGraphStart", "OnGraphStop",
};

namespace
{
    enum
    {
        kGenerationBits = 2,
        kGenerationMask = (1 << kGenerationBits) - 1,
        // (position + 1) x 4 + 3 must stay an int16.
        kMaxCallbackSets = (0x7FFF >> kGenerationBits) - 1,
    };

    // The class's ScriptPlayable ancestor, or null when it has none.
    ScriptingClassPtr ScriptPlayableAncestor(ScriptingClassPtr klass)
    {
        const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
        ScriptingClassPtr scriptPlayable = core != nullptr ? core->scriptPlayable : nullptr;
        // The walk starts at the parent, so the scriptPlayable class itself yields null, as does
        // any class while the core lookup is missing.
        for (ScriptingClassPtr k = ScriptingClassGetParent(klass); k != nullptr; k = ScriptingClassGetParent(k))
            if (k == scriptPlayable)
                return k;
        return nullptr;
    }
}

ScriptCallbackCache::ScriptCallbackCache() : m_Map(kMemDirector), m_Sets(kMemDirector), m_Empty(), m_Generation(0)
{
}

size_t ScriptCallbackCache::LowerBound(ScriptingClassPtr klass) const
{
    size_t low = 0, high = m_Map.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if ((uintptr_t)m_Map[middle].klass < (uintptr_t)klass)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool ScriptCallbackCache::Find(ScriptingClassPtr klass, int16_t& index) const
{
    const size_t at = LowerBound(klass);
    if (at == m_Map.size() || m_Map[at].klass != klass)
        return false;
    index = m_Map[at].index;
    return true;
}

void ScriptCallbackCache::Insert(ScriptingClassPtr klass, int16_t index)
{
    // Inserting at the lower bound keeps the map sorted, which the binary search needs.
    m_Map.insert(m_Map.begin() + LowerBound(klass), Entry{klass, index});
}

int16_t ScriptCallbackCache::Resolve(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return kScriptCallbacksNone;
    int16_t index = kScriptCallbacksUnresolved;
    if (Find(klass, index))
        return index;
    const ScriptingClassPtr stopClass = ScriptPlayableAncestor(klass);
    const ScriptingClassPtr lookupClass = FirstNonGenericAncestor(klass, stopClass);
    // A class whose lookup class was resolved before shares that index instead of storing a second
    // set.
    if (lookupClass != klass && lookupClass != nullptr && Find(lookupClass, index))
    {
        Insert(klass, index);
        return index;
    }

    ScriptCallbackSet set;
    bool any = false;
    for (int kind = 0; kind < kScriptCallbackCount; ++kind)
    {
        set.methods[kind] = FindMethodBelowClass(kScriptCallbackNames[kind], lookupClass, stopClass);
        any = any || !set.methods[kind].IsNull();
    }
    // None is cached too, so a class without callbacks is searched once per generation. At the
    // limit of 8190 sets the largest index is 8190 x 4 + 3 = 32763, which fits an int16.
    if (!any || m_Sets.size() >= (size_t)kMaxCallbackSets)
        index = kScriptCallbacksNone;
    else
    {
        m_Sets.push_back(set);
        // The size is read after the push, so the second set in generation 1 gets 2 x 4 + 1 = 9;
        // Resolves reads back generation 9 & 3 = 1 and position (9 >> 2) - 1 = 1.
        index = (int16_t)((int)m_Sets.size() * (1 << kGenerationBits) + m_Generation);
    }
    Insert(klass, index);
    if (lookupClass != klass && lookupClass != nullptr)
        Insert(lookupClass, index);
    return index;
}

bool ScriptCallbackCache::Resolves(int16_t index) const
{
    if (index <= 0 || (index & kGenerationMask) != m_Generation)
        return false;
    const int position = (index >> kGenerationBits) - 1;
    return position >= 0 && position < (int)m_Sets.size();
}

const ScriptCallbackSet& ScriptCallbackCache::Get(int16_t index) const
{
    if (!Resolves(index))
        return m_Empty;
    // The reference points into m_Sets, so a later Resolve that adds a set, or a Clear, may
    // invalidate it.
    return m_Sets[(size_t)((index >> kGenerationBits) - 1)];
}

void ScriptCallbackCache::Clear()
{
    m_Map.clear();
    m_Sets.clear();
    m_Generation = (m_Generation + 1) & kGenerationMask;
}
