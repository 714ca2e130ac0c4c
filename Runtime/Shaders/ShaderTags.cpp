/*
 * Interns tag texts in one shared table and hands out small integer ids, so that comparing tags is
 * comparing integers. The table keeps two views of the same text copies, one by id and one sorted
 * for bisection. InitShaderTags fills it from two fixed lists and records the ids in s_WellKnown
 * and s_PassTypes, which the lookups at the end read without touching the table. GetShaderTagID
 * searches under the shared lock and takes the exclusive lock just to add.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Shaders/Base/NameSearch.h"

namespace
{
    // The order matters: entry i has to receive id i to match WellKnownShaderTag, so a new text
    // goes in at the position of its enum value and must not repeat an earlier one in another
    // case.
    const char* const kWellKnownTexts[Pictrix::kWellKnownShaderTagCount] = {
        "<invalid>", "LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex", "VertexLM",
        "VertexLMRGBM", "true", "QUEUE", "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR",
        "SHADOWSUPPORT", "PASSFLAGS", "RenderType", "DisableBatching", "LodFading", "RenderPipeline",
    };
    // Indexed by pass type. A name that differs from a well-known text only in case shares its id:
    // VERTEX gets 4 and SHADOWCASTER 2, while ALWAYS is new and gets 18, the first id after the
    // well-known ones.
    const char* const kPassTypeNames[Pictrix::kShaderPassTypeCount] = {
        "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD", "PREPASSBASE",
        "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META", "MOTIONVECTORS", "NEVEREXECUTED",
    };

    // Texts in case-insensitive order (bisection); the texts by id are the same copies.
    class TagTable
    {
    public:
        TagTable() : m_Sorted(kMemShader), m_ById(kMemShader) {}
        ~TagTable()
        {
            // Each copy stands in m_ById once, so every text is freed a single time; m_Sorted
            // holds just ids.
            for (const char* text : m_ById)
                MORVA_FREE(kMemShader, const_cast<char*>(text));
        }
        TagTable(const TagTable&) = delete;
        TagTable& operator=(const TagTable&) = delete;

        // Bisects over m_Sorted, turning each position into a text through m_ById. Without a match
        // the result is the position where the text has to be inserted to keep the order.
        size_t LowerBound(const char* text, bool& found) const
        {
            return LowerBoundByName(
                m_Sorted.size(), text, [this](size_t i) { return m_ById[m_Sorted[i]]; }, StrICmp, found);
        }
        Pictrix::ShaderTag IdAt(size_t position) const { return m_Sorted[position]; }
        // Takes copy; its id is the entry count.
        Pictrix::ShaderTag Insert(size_t position, char* copy)
        {
            // Taken before PushBack, so it equals the index the text gets in m_ById. An insertion
            // shifts positions in m_Sorted but leaves the ids already handed out valid.
            const Pictrix::ShaderTag id = (Pictrix::ShaderTag)m_ById.size();
            m_ById.PushBack(copy);
            m_Sorted.insert(m_Sorted.begin() + position, id);
            return id;
        }
        const char* TextOf(Pictrix::ShaderTag id) const
        {
            return id >= 0 && (size_t)id < m_ById.size() ? m_ById[id] : nullptr;
        }

    private:
        dynamic_array<Pictrix::ShaderTag> m_Sorted;
        dynamic_array<const char*> m_ById;
    };

    constinit TagTable* s_Table = nullptr;
    constinit ReadWriteSpinLock s_TableLock;
    constinit Pictrix::ShaderTag s_WellKnown[Pictrix::kWellKnownShaderTagCount] = {};
    constinit Pictrix::ShaderTag s_PassTypes[Pictrix::kShaderPassTypeCount] = {};

    char* CopyText(const char* text)
    {
        const size_t length = strlen(text);
        char* copy = static_cast<char*>(AllocateOrAbort(length + 1, 16, kMemShader, __FILE__, __LINE__));
        memcpy(copy, text, length + 1);
        return copy;
    }

    // Interns text in table (no lock: start-up, or with the write lock held).
    Pictrix::ShaderTag InternLocked(TagTable& table, const char* text)
    {
        bool found = false;
        const size_t position = table.LowerBound(text, found);
        return found ? table.IdAt(position) : table.Insert(position, CopyText(text));
    }
}

namespace Pictrix
{
    void InitShaderTags()
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_TableLock);
        if (s_Table != nullptr)
            return;
        TagTable* table = MORVA_NEW(TagTable, kMemShader)();
        for (int i = 0; i < kWellKnownShaderTagCount; ++i)
            s_WellKnown[i] = InternLocked(*table, kWellKnownTexts[i]);
        for (int i = 0; i < kShaderPassTypeCount; ++i)
            s_PassTypes[i] = InternLocked(*table, kPassTypeNames[i]);
        // Published after both lists are interned and still under the write lock, so a reader
        // holding the lock finds either no table or a filled one.
        s_Table = table;
    }

    void CleanupShaderTags()
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_TableLock);
        if (s_Table == nullptr)
            return;
        MORVA_DELETE(s_Table, kMemShader);
        s_Table = nullptr;
        // A later table numbers from 0 again: the well-known tags get their ids back, but other
        // texts are numbered by their new order, so an id kept across the clean-up may name
        // another text.
        memset(s_WellKnown, 0, sizeof(s_WellKnown));
        memset(s_PassTypes, 0, sizeof(s_PassTypes));
    }

    ShaderTag GetShaderTagID(const char* text)
    {
        if (text == nullptr || text[0] == '\0')
            return 0;
        {
            // This scope closes before the write lock is taken further down, which would otherwise
            // wait for this thread's own read lock.
            ReadWriteSpinLock::AutoReadLock lock(s_TableLock);
            if (s_Table != nullptr)
            {
                bool found = false;
                const size_t position = s_Table->LowerBound(text, found);
                if (found)
                    return s_Table->IdAt(position);
            }
        }
        // Without a table (before start-up or after shut-down) one is made, so ids stay
        // consistent with the well-known ones.
        if (s_Table == nullptr)
            InitShaderTags();
        // Copied before the write lock is taken, so the allocation does not keep other threads
        // spinning.
        char* copy = CopyText(text);
        ShaderTag id = 0;
        {
            ReadWriteSpinLock::AutoWriteLock lock(s_TableLock);
            if (s_Table != nullptr)
            {
                bool found = false;
                // Searched again, because another thread may have added the text or shifted the
                // positions since the read lock was released.
                const size_t position = s_Table->LowerBound(text, found);
                if (found)
                {
                    id = s_Table->IdAt(position);
                }
                else
                {
                    id = s_Table->Insert(position, copy);
                    // The table owns the copy now. A copy still set after this block was not
                    // needed and is freed.
                    copy = nullptr;
                }
            }
        }
        if (copy != nullptr)
            MORVA_FREE(kMemShader, copy);
        return id;
    }

    ShaderTag GetShaderTagID(const core::string& text)
    {
        return GetShaderTagID(text.c_str());
    }

    core::string GetShaderTagName(ShaderTag tag)
    {
        if (tag == 0)
            return core::string();
        ReadWriteSpinLock::AutoReadLock lock(s_TableLock);
        const char* text = s_Table != nullptr ? s_Table->TextOf(tag) : nullptr;
        return core::string(text != nullptr ? text : "<unknown tag>");
    }

    ShaderTag GetWellKnownShaderTag(WellKnownShaderTag which)
    {
        return which >= 0 && which < kWellKnownShaderTagCount ? s_WellKnown[which] : 0;
    }

    ShaderTag GetPassTypeShaderTag(int passType)
    {
        return passType >= 0 && passType < kShaderPassTypeCount ? s_PassTypes[passType] : 0;
    }

    int FindPassTypeForShaderTag(ShaderTag tag)
    {
        // Before InitShaderTags the s_PassTypes entries are all 0, so tag 0 would otherwise match
        // pass type 0.
        if (tag == 0)
            return -1;
        for (int i = 0; i < kShaderPassTypeCount; ++i)
        {
            if (s_PassTypes[i] == tag)
                return i;
        }
        return -1;
    }
}
