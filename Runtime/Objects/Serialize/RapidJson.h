#pragma once
// [SECTION] rapidjson, the one way in.
// Every unit that uses rapidjson includes it through this header, so that all of them see
// the same settings:
// - NaN, Infinity and -Infinity are written as bare tokens by both writers, and NaN, Inf
//   and Infinity (with an optional minus) are accepted when parsing;
// - everything rapidjson allocates (value pools, parse stacks, output buffers, the objects
//   it creates for itself) goes through the memory manager in the temporary label.
// Keep it out of widely included headers: JsonValueFwd.h names the types.

#include <stddef.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Serialize/JsonValueFwd.h"

#if defined(RAPIDJSON_RAPIDJSON_H_)
#error "rapidjson was included before RapidJson.h: include it only through this header"
#endif

#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#define RAPIDJSON_PARSE_DEFAULT_FLAGS kParseNanAndInfFlag
#define RAPIDJSON_NEW(x) new (kMemTempAlloc, 16, __FILE__, __LINE__) x
#define RAPIDJSON_DELETE(x) MorvaDeleteObject((x), kMemTempAlloc)

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// rapidjson's allocator concept over the temporary label. rapidjson cannot continue
// without memory, so a failure aborts with the out-of-memory report.
class JsonTempLabelAllocator
{
public:
    static const bool kNeedFree = true;

    void* Malloc(size_t size)
    {
        if (size == 0)
            return nullptr;
        return AllocateOrAbort(size, 16, kMemTempAlloc, __FILE__, __LINE__);
    }
    void* Realloc(void* original, size_t, size_t newSize)
    {
        if (newSize == 0)
        {
            Free(original);
            return nullptr;
        }
        if (original == nullptr)
            return Malloc(newSize);
        return ReallocateOrAbort(original, newSize, 16, kMemTempAlloc, __FILE__, __LINE__);
    }
    static void Free(void* pointer)
    {
        if (pointer != nullptr)
            FreeWithLabel(pointer, kMemTempAlloc);
    }
};

// A document's value pool grows in chunks of this many bytes.
const size_t kJsonPoolChunkSize = 64 * 1024;

typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<char>, JsonTempLabelAllocator> JsonStringBuffer;
typedef rapidjson::Writer<JsonStringBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonTempLabelAllocator>
    JsonCompactWriter;
typedef rapidjson::PrettyWriter<JsonStringBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonTempLabelAllocator>
    JsonPrettyWriter;
