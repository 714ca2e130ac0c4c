#pragma once
// The out-of-memory report: printed to the console, then logged as an error with the
// out-of-memory flag (0x8011). Its text comes in a 32 KiB buffer from the scratch label
// (may fail); without that buffer a 512-byte stack buffer holds it, without the
// allocator overview. A failure while this thread writes a report prints only the
// first line, so the report never recurses.

#include <stddef.h>
#include "Runtime/Core/Memory/MemoryLabels.h"

class BaseAllocator;

struct OutOfMemoryReportBuffer
{
    void* (*take)(size_t size);  // null when no buffer can be had
    void (*release)(void* buffer);
};

enum : size_t
{
    kOutOfMemoryReportBufferSize = 32 * 1024,
    kOutOfMemoryReportStackBufferSize = 512,
};

void WriteOutOfMemoryReport(size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file,
                            BaseAllocator* const* allocators, int allocatorCount, const OutOfMemoryReportBuffer& buffer);
