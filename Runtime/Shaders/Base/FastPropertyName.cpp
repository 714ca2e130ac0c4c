#include "Runtime/Shaders/Base/FastPropertyName.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace
{
    const char* const kNoName = "<noninit>";

    // Names in strcmp order (bisection), each a copy the table owns, and the user names by
    // index (the same copies).
    class FastPropertyNameTable
    {
    public:
        FastPropertyNameTable() : m_Sorted(kMemShader), m_UserNames(kMemShader) {}
        ~FastPropertyNameTable()
        {
            for (const Entry& entry : m_Sorted)
                MORVA_FREE(kMemShader, entry.name);
        }
        FastPropertyNameTable(const FastPropertyNameTable&) = delete;
        FastPropertyNameTable& operator=(const FastPropertyNameTable&) = delete;

        // The position where name is or would go; found tells which.
        size_t LowerBound(const char* name, bool& found) const
        {
            size_t low = 0, high = m_Sorted.size();
            while (low < high)
            {
                const size_t middle = (low + high) / 2;
                if (strcmp(m_Sorted[middle].name, name) < 0)
                    low = middle + 1;
                else
                    high = middle;
            }
            found = low < m_Sorted.size() && strcmp(m_Sorted[low].name, name) == 0;
            return low;
        }

        int32_t IndexAt(size_t position) const { return m_Sorted[position].index; }

        // Takes ownership of copy.
        void Insert(size_t position, char* copy, int32_t index)
        {
            m_Sorted.insert(m_Sorted.begin() + position, Entry{copy, index});
            if (((uint32_t)index & FastPropertyName::kBuiltinTagMask) == 0)
                m_UserNames.PushBack(copy);
        }

        int32_t NextUserIndex() const { return (int32_t)m_UserNames.size(); }

        const char* UserName(int32_t index) const
        {
            return index >= 0 && (size_t)index < m_UserNames.size() ? m_UserNames[index] : kNoName;
        }

    private:
        struct Entry
        {
            char* name;
            int32_t index;
        };
        dynamic_array<Entry> m_Sorted;
        dynamic_array<const char*> m_UserNames;
    };

    constinit RegisteredStatic<FastPropertyNameTable> s_Table(kMemShader, 16, "FastPropertyNames", "Shaders");
    RegisteredStaticRegistrar s_TableRegistrar(s_Table, kRegisteredStaticCreateOnFirstUse, 0);
    // Guards s_Table's object pointer and contents.
    constinit ReadWriteSpinLock s_TableLock;

    char* CopyName(const char* name)
    {
        const size_t length = strlen(name);
        char* copy = static_cast<char*>(AllocateOrAbort(length + 1, 1, kMemShader, __FILE__, __LINE__));
        memcpy(copy, name, length + 1);
        return copy;
    }

    // The built-in id of name, or -1.
    int32_t BuiltinId(const char* name)
    {
        int position = 0;
        if (FindBuiltinVectorParam(name, position))
            return (int32_t)(FastPropertyName::kBuiltinVectorTag | (uint32_t)position);
        if (FindBuiltinMatrixParam(name, position))
            return (int32_t)(FastPropertyName::kBuiltinMatrixTag | (uint32_t)position);
        if (FindBuiltinTextureParam(name, position))
            return (int32_t)(FastPropertyName::kBuiltinTextureTag | (uint32_t)position);
        return FastPropertyName::kNotInitialized;
    }

    // Adds name (not present at position) under the write lock.
    int32_t AddName(FastPropertyNameTable& table, size_t position, const char* name)
    {
        int32_t index = BuiltinId(name);
        if (index == FastPropertyName::kNotInitialized)
            index = table.NextUserIndex();
        table.Insert(position, CopyName(name), index);
        return index;
    }

    // The table, made on first use with "" at user index 0; called with the write lock.
    FastPropertyNameTable& MakeTable()
    {
        if (FastPropertyNameTable* table = s_Table.GetIfExists())
            return *table;
        InitBuiltinShaderParamNames();
        FastPropertyNameTable& table = *s_Table.Get();
        bool found = false;
        AddName(table, table.LowerBound("", found), "");
        return table;
    }
}

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr || strcmp(name, kNoName) == 0)
    {
        index = kNotInitialized;
        return;
    }
    bool found = false;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_TableLock);
        if (const FastPropertyNameTable* table = s_Table.GetIfExists())
        {
            const size_t position = table->LowerBound(name, found);
            if (found)
            {
                index = table->IndexAt(position);
                return;
            }
        }
    }
    ReadWriteSpinLock::AutoWriteLock lock(s_TableLock);
    FastPropertyNameTable& table = MakeTable();
    // Another thread may have added it since the shared look-up.
    const size_t position = table.LowerBound(name, found);
    index = found ? table.IndexAt(position) : AddName(table, position, name);
}

const char* FastPropertyName::GetName() const
{
    if (index == kNotInitialized)
        return kNoName;
    switch ((uint32_t)index & kBuiltinTagMask)
    {
        case kBuiltinVectorTag: return GetBuiltinVectorName(BuiltinIndex());
        case kBuiltinMatrixTag: return GetBuiltinMatrixName(BuiltinIndex());
        case kBuiltinTextureTag: return GetBuiltinTextureName(BuiltinIndex());
        default: break;
    }
    ReadWriteSpinLock::AutoReadLock lock(s_TableLock);
    const FastPropertyNameTable* table = s_Table.GetIfExists();
    return table != nullptr ? table->UserName(index) : kNoName;
}

int32_t PropertyNameToIndex(const char* name)
{
    FastPropertyName id;
    id.Init(name);
    return id.index;
}
