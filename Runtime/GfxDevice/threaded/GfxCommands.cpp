/*
 * Resolves command ids to names and moves byte blocks through the command stream. The command list
 * is expanded at compile time into an array, so a lookup is a range check and an index. Reader and
 * writer must pass the same size, since an inline block carries no length.
 */
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

#include <string.h>

namespace
{
    struct CommandInfo
    {
        uint32_t id;
        const char* name;
    };

    constexpr CommandInfo kCommands[] = {
#define MORVA_GFX_COMMAND_INFO(name, id, flags) {id, #name},
        MORVA_GFX_COMMANDS(MORVA_GFX_COMMAND_INFO)
#undef MORVA_GFX_COMMAND_INFO
    };

    // Indexed by id - first id; null for reserved ids.
    struct CommandIndex
    {
        const CommandInfo* entries[kGfxCommandLastId - kGfxCommandFirstId + 1];
        constexpr CommandIndex() : entries()
        {
            for (const CommandInfo& info : kCommands)
                entries[info.id - kGfxCommandFirstId] = &info;
        }
    };
    constexpr CommandIndex kIndex;

    const CommandInfo* FindCommand(uint32_t id)
    {
        // Checked before the subtraction, which would wrap for a smaller id.
        if (id < (uint32_t)kGfxCommandFirstId || id > (uint32_t)kGfxCommandLastId)
            return nullptr;
        return kIndex.entries[id - kGfxCommandFirstId];
    }
}

alignas(64) const uint8_t g_GfxZeroBlock[kGfxZeroBlockLimit] = {};

bool IsGfxCommandId(uint32_t id)
{
    return FindCommand(id) != nullptr;
}

const char* GetGfxCommandName(uint32_t id)
{
    const CommandInfo* info = FindCommand(id);
    return info != nullptr ? info->name : "";
}

void WriteGfxInlineBlock(ThreadedStreamBuffer& stream, const void* data, size_t size)
{
    if (size == 0)
        return;
    const size_t padded = GfxPaddedSize(size);
    char* target = (char*)stream.GetWriteDataPointer(padded, 4);
    memcpy(target, data, size);
    // A 5-byte block reserves 8 bytes, and the last 3 are zeroed so that no stale ring contents
    // travel.
    if (padded != size)
        memset(target + size, 0, padded - size);
}

const void* ReadGfxInlineBlock(ThreadedStreamBuffer& stream, size_t size)
{
    // The writer stores nothing for an empty block, so nothing may be consumed here.
    if (size == 0)
        return nullptr;
    return stream.GetReadDataPointer(GfxPaddedSize(size), 4);
}

void WriteGfxStreamedBlock(ThreadedStreamBuffer& stream, const void* data, size_t size)
{
    stream.WriteStreamingData(data, size, 4, kGfxStreamChunkSize);
}

void ReadGfxStreamedBlock(ThreadedStreamBuffer& stream, void* destination, size_t size)
{
    stream.ReadStreamingData(destination, size, 4, kGfxStreamChunkSize);
}
