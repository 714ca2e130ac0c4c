#pragma once
// [SECTION] The director's cache of script playable callbacks.
// A managed class's six callbacks are looked up by name once and kept in a set; a playable
// remembers its class's set by an encoded index (int16): 0 not resolved yet, -1 the class has
// none of the six, otherwise (position + 1) x 4 + generation. Clearing the cache moves the
// generation on (modulo 4), so every index handed out before stops resolving and its
// playable resolves again. Lookups run on the main thread only.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

enum ScriptCallbackKind : int
{
    kScriptCallbackPrepareFrame = 0,
    kScriptCallbackProcessFrame,
    kScriptCallbackOnDestroy,
    kScriptCallbackOnPlayStateChanged,
    kScriptCallbackOnGraphStart,
    kScriptCallbackOnGraphStop,
    kScriptCallbackCount,
};

enum ScriptCallbackIndexValues : int16_t
{
    kScriptCallbacksUnresolved = 0,
    kScriptCallbacksNone = -1,
};

// The callback names, in ScriptCallbackKind order.
extern const char* const kScriptCallbackNames[kScriptCallbackCount];

struct ScriptCallbackSet
{
    ScriptingMethod methods[kScriptCallbackCount];  // empty where the class has none
};

class ScriptCallbackCache
{
public:
    ScriptCallbackCache();

    // The index of the class's set: from the map, or looked up now (the class and its
    // ancestors below ScriptPlayable, skipping generic instances).
    int16_t Resolve(ScriptingClassPtr klass);
    // The set an index stands for; the empty set for an index that does not resolve.
    const ScriptCallbackSet& Get(int16_t index) const;
    // Positive, of the current generation and inside the array.
    bool Resolves(int16_t index) const;
    // Empties the map and the sets; the generation moves on.
    void Clear();
    int GetGeneration() const { return m_Generation; }

private:
    struct Entry
    {
        ScriptingClassPtr klass;
        int16_t index;
    };
    // The first entry whose class is not below klass (the map is ordered by class address).
    size_t LowerBound(ScriptingClassPtr klass) const;
    bool Find(ScriptingClassPtr klass, int16_t& index) const;
    void Insert(ScriptingClassPtr klass, int16_t index);

    dynamic_array<Entry, 16> m_Map;
    dynamic_array<ScriptCallbackSet, 16> m_Sets;
    ScriptCallbackSet m_Empty;
    int m_Generation;
};
