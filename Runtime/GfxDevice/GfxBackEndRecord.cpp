#include "Runtime/GfxDevice/GfxBackEndRecord.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace
{
    enum
    {
        kMaxKeptEntries = 1024,
        kMaxEntryBytes = 255,
    };

    // Entries are zero-terminated texts back to back; starts[i] is where entry i begins.
    struct BackEndRecord
    {
        dynamic_array<char> text{kMemGfxDevice};
        dynamic_array<uint32_t> starts{kMemGfxDevice};

        // Drops the older half, so a long run keeps a bounded record.
        void DropOldestHalf()
        {
            const size_t dropped = starts.size() / 2;
            const uint32_t cut = starts[dropped];
            memmove(text.data(), text.data() + cut, text.size() - cut);
            text.resize_without_fill(text.size() - cut);
            for (size_t i = dropped; i < starts.size(); ++i)
                starts[i - dropped] = starts[i] - cut;
            starts.resize_without_fill(starts.size() - dropped);
        }

        void Add(const char* entry, size_t length)
        {
            if (starts.size() >= kMaxKeptEntries)
                DropOldestHalf();
            const size_t at = text.size();
            starts.PushBack((uint32_t)at);
            text.resize_without_fill(at + length + 1);
            memcpy(text.data() + at, entry, length);
            text[at + length] = '\0';
        }
    };

    constinit RegisteredStatic<BackEndRecord> s_Record(kMemGfxDevice, alignof(BackEndRecord), "GfxBackEndRecord",
                                                       "GfxDevice");
    RegisteredStaticRegistrar s_RecordRegistrar(s_Record, kRegisteredStaticCreateOnFirstUse, 0);
}

int GfxBackEndRecordCount()
{
    const BackEndRecord* record = s_Record.GetIfExists();
    return record != nullptr ? (int)record->starts.size() : 0;
}

const char* GfxBackEndRecordAt(int index)
{
    const BackEndRecord* record = s_Record.GetIfExists();
    if (record == nullptr || index < 0 || (size_t)index >= record->starts.size())
        return nullptr;
    return record->text.data() + record->starts[(size_t)index];
}

void GfxBackEndRecordClear()
{
    if (BackEndRecord* record = s_Record.GetIfExists())
    {
        record->text.clear();
        record->starts.clear();
    }
}

void GfxBackEndRecordAdd(const char* format, ...)
{
    char entry[kMaxEntryBytes + 1];
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(entry, sizeof(entry), format, args);
    va_end(args);
    if (written < 0)
        return;
    const size_t length = (size_t)written < sizeof(entry) ? (size_t)written : sizeof(entry) - 1;
    s_Record.Get()->Add(entry, length);
}
