/*
 * Builds the out-of-memory text in one buffer, then sends it to the console and to the log. The
 * buffer comes from the caller's take callback; when that yields null, a stack array takes its
 * place and the per-allocator overview is dropped. A per-thread flag spans the whole report, so a
 * failure raised while reporting ends in one console line instead of recursing.
 */
#include "Runtime/Core/Memory/OutOfMemoryReport.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/BaseAllocator.h"

namespace
{
    const char kFirstLine[] = "Could not allocate memory: System out of memory!";
    const char kOverviewTitle[] = "Memory overview\n\n";
    const int kOutOfMemoryLogMode = kLogModeOutOfMemory | kLogModeFatal | kLogModeError;  // 0x8011
    const size_t kOverviewLineBufferSize = 256;

    // Per thread, so a report on one thread does not shorten another's; constinit rules out
    // dynamic initialisation on first use.
    constinit thread_local bool t_WritingReport = false;

    // Appends one overview line per allocator; stops at the first that no longer fits.
    size_t AppendOverview(char* text, size_t length, size_t capacity, BaseAllocator* const* allocators, int count)
    {
        const size_t titleLength = sizeof(kOverviewTitle) - 1;
        // Needs length < capacity, which the caller has checked; otherwise the unsigned difference
        // would wrap.
        if (capacity - length < titleLength + 1)
            return length;
        memcpy(text + length, kOverviewTitle, titleLength + 1);
        length += titleLength;

        for (int i = 0; i < count; ++i)
        {
            const BaseAllocator* a = allocators[i];
            char line[kOverviewLineBufferSize];
            int lineLength = snprintf(line, sizeof(line), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                                      a->GetName(), a->GetUsedBytes(), a->GetPeakUsedBytes(), a->GetReservedBytes());
            if (lineLength < 0 || (size_t)lineLength >= sizeof(line))
                continue;  // an oversized line is left out
            // Equality stops too, since the terminator needs a byte: with 20 bytes left, a
            // 20-character line is refused and a 19-character one fits.
            if ((size_t)lineLength >= capacity - length)
                break;
            memcpy(text + length, line, (size_t)lineLength + 1);
            length += (size_t)lineLength;
        }
        return length;
    }
}

void WriteOutOfMemoryReport(size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file,
                            BaseAllocator* const* allocators, int allocatorCount, const OutOfMemoryReportBuffer& buffer)
{
    if (t_WritingReport)
    {
        PrintfConsole("%s\n", kFirstLine);
        return;
    }
    t_WritingReport = true;

    char stackText[kOutOfMemoryReportStackBufferSize];
    char* heapText = static_cast<char*>(buffer.take(kOutOfMemoryReportBufferSize));
    char* text = heapText != nullptr ? heapText : stackText;
    const size_t capacity = heapText != nullptr ? (size_t)kOutOfMemoryReportBufferSize : sizeof(stackText);

    int length = snprintf(text, capacity, "%s\nRequested %zu bytes, alignment %zu, label %s\nAt line %d of %s\n", kFirstLine,
                          size, alignment, GetMemLabelName(label), line, file != nullptr ? file : "");
    // snprintf returns the untruncated length, so a long file path lands here and the short
    // message replaces the cut text.
    if (length < 0 || (size_t)length >= capacity)
    {
        PrintfConsole("%s\n", kFirstLine);
        LogMessage("Could not allocate memory: System out of memory!\n", 0, "", 0, kOutOfMemoryLogMode);
    }
    else
    {
        if (heapText != nullptr)
            AppendOverview(text, (size_t)length, capacity, allocators, allocatorCount);
        PrintfConsole("%s", text);
        LogMessage(text, 0, "", 0, kOutOfMemoryLogMode);
    }

    // Released while the flag is still set, so a failure inside release also takes the short path.
    if (heapText != nullptr)
        buffer.release(heapText);
    t_WritingReport = false;
}
