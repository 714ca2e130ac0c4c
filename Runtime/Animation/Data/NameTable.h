#pragma once
// [SECTION] Name tables: name IDs (CRC-32 of a name or a path) back to their text, as the
// controller and the avatar keep them ("m_TOS").
//
// Stored form: a "map" of "pair" {"first" "unsigned int", "second" "string"}, each pair
// followed by an alignment, keys ascending. A read empties the table first and keeps the
// first of duplicate keys; a converting read of data without the field leaves it as it is.
// The table holds no references: callers keep it out of the remap.

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <vector>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Utilities/CoreString.h"

typedef std::map<uint32_t, core::string, std::less<uint32_t>,
                 LabelledAllocator<std::pair<const uint32_t, core::string>, kMemAnimation>>
    AnimationNameTable;

// One stored entry: the key, the text, then the stream aligned.
struct AnimationNameTableEntry
{
    uint32_t first = 0;
    core::string second;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
        transfer.Align();
    }
};

template<class TransferFunction>
void TransferNameTable(TransferFunction& transfer, AnimationNameTable& table, const char* name)
{
    typedef std::vector<AnimationNameTableEntry, LabelledAllocator<AnimationNameTableEntry, kMemAnimation>> Entries;
    Entries entries;
    if constexpr (TransferFunction::IsReading())
    {
        transfer.TransferWithTypeString(entries, name, "map");
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (!transfer.DidReadLastField())
                return;  // not stored: the table stays
        }
        table.clear();
        for (const AnimationNameTableEntry& entry : entries)
            table.insert(AnimationNameTable::value_type(entry.first, entry.second));  // the first of a key wins
    }
    else
    {
        entries.reserve(table.size());
        for (const AnimationNameTable::value_type& entry : table)
            entries.push_back(AnimationNameTableEntry{entry.first, entry.second});
        transfer.TransferWithTypeString(entries, name, "map");
    }
}
