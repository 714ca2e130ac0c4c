#include "Runtime/Core/Logging/CrashReportRecord.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    constexpr const char kEmpty[] = "";
    CrashReportRecord s_Record = { false, kEmpty, kEmpty, kEmpty };

    const char* Copy(const char* text)
    {
        if (text == nullptr || text[0] == '\0')
            return kEmpty;
        const size_t size = strlen(text) + 1;
        char* copy = static_cast<char*>(MORVA_MALLOC(kMemString, size));
        if (copy == nullptr)
            return kEmpty;
        memcpy(copy, text, size);
        return copy;
    }

    void Release(const char* text)
    {
        if (text != kEmpty)
            MORVA_FREE(kMemString, const_cast<char*>(text));
    }
}

void RecordUnhandledManagedException(const char* type, const char* message, const char* stack)
{
    Release(s_Record.managedExceptionType);
    Release(s_Record.managedExceptionMessage);
    Release(s_Record.managedExceptionStack);
    s_Record.managedExceptionType = Copy(type);
    s_Record.managedExceptionMessage = Copy(message);
    s_Record.managedExceptionStack = Copy(stack);
    s_Record.managedExceptionPending = true;
}

const CrashReportRecord& GetCrashReportRecord() { return s_Record; }
