#include "Runtime/Objects/Serialize/RenamedFields.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

// [SECTION] The table
namespace
{
    int CompareKey(const RenamedFieldTable::Entry& entry, const char* className, const char* currentName)
    {
        const int byClass = strcmp(entry.className, className);
        return byClass != 0 ? byClass : strcmp(entry.currentName, currentName);
    }

    int CompareEntry(const RenamedFieldTable::Entry& a, const RenamedFieldTable::Entry& b)
    {
        const int byKey = CompareKey(a, b.className, b.currentName);
        return byKey != 0 ? byKey : strcmp(a.formerName, b.formerName);
    }

    // The first entry not ordered before the key.
    template<class Less>
    size_t LowerBound(const dynamic_array<RenamedFieldTable::Entry>& entries, Less less)
    {
        size_t first = 0;
        size_t count = entries.size();
        while (count > 0)
        {
            const size_t half = count / 2;
            if (less(entries[first + half]))
            {
                first += half + 1;
                count -= half + 1;
            }
            else
                count = half;
        }
        return first;
    }
}

void RenamedFieldTable::Add(const char* className, const char* formerName, const char* currentName)
{
    if (className == nullptr || formerName == nullptr || currentName == nullptr)
        return;
    const Entry entry = {className, currentName, formerName};
    const size_t at = LowerBound(m_Entries, [&](const Entry& e) { return CompareEntry(e, entry) < 0; });
    if (at < m_Entries.size() && CompareEntry(m_Entries[at], entry) == 0)
        return;
    m_Entries.insert(m_Entries.begin() + at, entry);
}

const RenamedFieldTable::Entry* RenamedFieldTable::Find(const char* className, const char* currentName,
                                                        size_t* count) const
{
    *count = 0;
    if (className == nullptr || currentName == nullptr || m_Entries.empty())
        return nullptr;
    const size_t first = LowerBound(m_Entries, [&](const Entry& e) { return CompareKey(e, className, currentName) < 0; });
    size_t last = first;
    while (last < m_Entries.size() && CompareKey(m_Entries[last], className, currentName) == 0)
        ++last;
    *count = last - first;
    return last != first ? m_Entries.data() + first : nullptr;
}

bool RenamedFieldTable::IsFormerName(const char* className, const char* currentName, const char* name) const
{
    size_t count;
    const Entry* entries = Find(className, currentName, &count);
    for (size_t i = 0; i < count; ++i)
        if (strcmp(entries[i].formerName, name) == 0)
            return true;
    return false;
}

// [SECTION] The process table
namespace
{
    constinit RegisteredStatic<RenamedFieldTable> s_RenamedFields(kMemSerialization, alignof(RenamedFieldTable),
                                                                  "RenamedFields", "Serialize");
    RegisteredStaticRegistrar s_RenamedFieldsRegistrar(s_RenamedFields, kRegisteredStaticCreateAtInitialize, 0);
}

RenamedFieldTable& GetRenamedFieldTable()
{
    return *s_RenamedFields.Get();
}

const RenamedFieldTable* GetRenamedFieldTableIfExists()
{
    return s_RenamedFields.GetIfExists();
}

void RegisterRenamedField(const char* className, const char* formerName, const char* currentName)
{
    GetRenamedFieldTable().Add(className, formerName, currentName);
}

void RegisterRenamedFieldInDerivedClasses(const char* baseClassName, const char* formerName, const char* currentName)
{
    TypeRegistry* registry = GetTypeRegistryIfExists();
    const TypeRecord* base = registry != nullptr ? registry->FindTypeByName(baseClassName) : nullptr;
    if (base == nullptr || !base->HasRuntimeTypeIndex())
    {
        core::string message("Renamed field of an unknown or unnumbered class: ");
        message += baseClassName != nullptr ? baseClassName : "(null)";
        ErrorString(message.c_str());
        return;
    }
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    registry->FindAllDerivedTypes(*base, derived, true);
    RenamedFieldTable& table = GetRenamedFieldTable();
    for (size_t i = 0; i < derived.size(); ++i)
        table.Add(derived[i]->className, formerName, currentName);
}
