/*
 * Gives keyword names process-wide indices and converts between space-separated text, bit sets and
 * name lists. One registry behind one read-write spin lock holds the names, reachable by bisection
 * in strcmp order and directly by index. It is built under the write lock, by
 * CreateKeywordRegistry or by the first GetOrCreateKeyword. ParseKeywordString goes through
 * GetOrCreateKeyword and KeywordSetToNames back through GetKeywordName; the name pointers handed
 * out belong to the registry and end with DestroyKeywordRegistry.
 */
#include "Runtime/Shaders/Base/ShaderKeywords.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/LogMessageOnce.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Shaders/Base/NameSearch.h"

namespace
{
    // The order is the numbering: an entry's position becomes its index, so inserting one
    // renumbers those after it. The names must differ, as CreateRegistryLocked inserts each
    // without looking at found.
    const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
        "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_DEPTH", "SHADOWS_SCREEN",
        "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_ON",
        "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON", "LIGHTMAP_SHADOW_MIXING", "SHADOWS_SHADOWMASK", "FOG_LINEAR",
        "FOG_EXP", "FOG_EXP2", "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "MORVA_HDR_ON",
        "LOD_FADE_PERCENTAGE", "LOD_FADE_CROSSFADE", "INSTANCING_ON", "PROCEDURAL_INSTANCING_ON",
        "MORVA_SINGLE_PASS_STEREO", "ETC1_EXTERNAL_ALPHA", "STEREO_INSTANCING_ON", "STEREO_MULTIVIEW_ON",
        "EDITOR_VISUALIZATION",
    };

    // Names in strcmp order with their indices; the names by index are the same copies.
    struct KeywordRegistry
    {
        struct Entry
        {
            char* name;
            int32_t index;
        };
        // Entries shift when a smaller name arrives but keywords keep their index, so the index is
        // stored beside the name.
        Entry sorted[kMaxShaderKeywords];
        const char* byIndex[kMaxShaderKeywords];
        int count;

        // The position where name is or would go.
        int LowerBound(const char* name, bool& found) const
        {
            return (int)LowerBoundByName(
                (size_t)count, name, [this](size_t i) { return sorted[i].name; }, strcmp, found);
        }

        // Takes copy; the registry has room.
        int Insert(int position, char* copy)
        {
            // Opens a gap at position; the ranges overlap, hence memmove. With count 5 and
            // position 2, entries 2 to 4 move to 3 to 5.
            memmove(&sorted[position + 1], &sorted[position], (size_t)(count - position) * sizeof(Entry));
            // The count before the increment is the new index, so indices run without gaps in
            // order of arrival.
            sorted[position] = Entry{copy, count};
            byIndex[count] = copy;
            return count++;
        }
    };

    // Null before creation and after destruction; read and written only with s_RegistryLock held.
    constinit KeywordRegistry* s_Registry = nullptr;
    constinit ReadWriteSpinLock s_RegistryLock;

    char* CopyName(const char* name)
    {
        const size_t length = strlen(name);
        // The registry keeps its own copy, so callers may pass short-lived text such as the piece
        // in ParseKeywordString.
        char* copy = static_cast<char*>(AllocateOrAbort(length + 1, 1, kMemShader, __FILE__, __LINE__));
        memcpy(copy, name, length + 1);
        return copy;
    }

    // With the write lock held.
    void CreateRegistryLocked()
    {
        if (s_Registry != nullptr)
            return;
        KeywordRegistry* registry = MORVA_NEW(KeywordRegistry, kMemShader)();
        registry->count = 0;
        for (const char* name : kBuiltinKeywords)
        {
            bool found = false;
            const int position = registry->LowerBound(name, found);
            registry->Insert(position, CopyName(name));
        }
        s_Registry = registry;
    }

    // Walks the registry's names, so the caller must hold the lock.
    void ReportKeywordLimit(const KeywordRegistry& registry, const char* name)
    {
        core::string text = Format("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\n"
                                   "You will have to delete some shaders or make them use less keywords.\n"
                                   "Keywords used in project now:",
                                   (int)kMaxShaderKeywords, name);
        for (int i = 0; i < registry.count; ++i)
        {
            text += " ";
            text += registry.sorted[i].name;
        }
        LogMessageOnce(text.c_str(), kLogModeError, 0);
    }
}

void CreateKeywordRegistry()
{
    ReadWriteSpinLock::AutoWriteLock lock(s_RegistryLock);
    CreateRegistryLocked();
}

void DestroyKeywordRegistry()
{
    ReadWriteSpinLock::AutoWriteLock lock(s_RegistryLock);
    if (s_Registry == nullptr)
        return;
    // byIndex points at the same copies, so they are freed through sorted alone.
    for (int i = 0; i < s_Registry->count; ++i)
        MORVA_FREE(kMemShader, s_Registry->sorted[i].name);
    MORVA_DELETE(s_Registry, kMemShader);
    s_Registry = nullptr;
}

// Searches under the shared lock first and takes the write lock only for a name not found there.
// Between the two locks another thread may add the name or destroy the registry, so the second
// part creates and searches again and never reuses the first position. Null counts as the empty
// name, which takes an index like any other.
int GetOrCreateKeyword(const char* name)
{
    if (name == nullptr)
        name = "";
    {
        ReadWriteSpinLock::AutoReadLock lock(s_RegistryLock);
        if (s_Registry != nullptr)
        {
            bool found = false;
            const int position = s_Registry->LowerBound(name, found);
            if (found)
                return s_Registry->sorted[position].index;
            if (s_Registry->count >= kMaxShaderKeywords)
            {
                ReportKeywordLimit(*s_Registry, name);
                return kMaxShaderKeywords - 1;
            }
        }
    }
    // Copied before the write lock is taken, so other threads don't spin during this allocation.
    char* copy = CopyName(name);
    int result = kMaxShaderKeywords - 1;
    bool full = false;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_RegistryLock);
        CreateRegistryLocked();
        bool found = false;
        const int position = s_Registry->LowerBound(name, found);
        if (found)
        {
            result = s_Registry->sorted[position].index;
        }
        else if (s_Registry->count < kMaxShaderKeywords)
        {
            result = s_Registry->Insert(position, copy);
            // The registry owns the copy now, and null keeps the free below away from it. When
            // another thread added the name first, copy is still set and is freed.
            copy = nullptr;
        }
        else
        {
            full = true;  // others filled it meanwhile
        }
    }
    if (copy != nullptr)
        MORVA_FREE(kMemShader, copy);
    if (full)
    {
        // Reporting waits until the write lock is released and then reads under the shared lock;
        // the registry may be gone by then, hence the null check.
        ReadWriteSpinLock::AutoReadLock lock(s_RegistryLock);
        if (s_Registry != nullptr)
            ReportKeywordLimit(*s_Registry, name);
    }
    return result;
}

const char* GetKeywordName(int index)
{
    ReadWriteSpinLock::AutoReadLock lock(s_RegistryLock);
    if (s_Registry == nullptr || index < 0 || index >= s_Registry->count)
        return "";
    return s_Registry->byIndex[index];
}

int GetKeywordCount()
{
    // Doesn't create the registry, so the answer before first use is 0, not 32.
    ReadWriteSpinLock::AutoReadLock lock(s_RegistryLock);
    return s_Registry != nullptr ? s_Registry->count : 0;
}

void ParseKeywordString(const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    if (text == nullptr)
        return;
    core::string piece;
    // Each round skips spaces and takes the run up to the next space or the end. "SPOT  POINT "
    // gives SPOT and POINT; the trailing space then leads to the terminator and the break.
    for (const char* p = text;;)
    {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        const char* end = p;
        while (*end != ' ' && *end != '\0')
            ++end;
        piece.assign(p, (size_t)(end - p));
        set.Enable(GetOrCreateKeyword(piece.c_str()));
        p = end;
    }
}

void KeywordSetToNames(const ShaderKeywordSet& set, dynamic_array<const char*>& names)
{
    names.clear();
    for (int i = 0; i < kMaxShaderKeywords; ++i)
    {
        // A bit whose index has no registered name adds "", which sorts to the front.
        if (set.IsEnabled(i))
            names.PushBack(GetKeywordName(i));
    }
    // strcmp orders by unsigned bytes, a prefix first.
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return strcmp(a, b) < 0; });
}

void JoinKeywordNames(const dynamic_array<const char*>& names, core::string& text)
{
    size_t length = 0;
    for (const char* name : names)
        length += strlen(name);
    // The check keeps size() - 1 from wrapping round on an empty list. "FOG_EXP" and "SPOT" need 7
    // + 4 + 1 = 12.
    if (!names.empty())
        length += names.size() - 1;
    // The names must not point into text, since its content goes before they are read.
    text.clear();
    text.reserve(length);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i != 0)
            text += " ";
        text += names[i];
    }
}
