#pragma once
// [SECTION] The JSON value tree's types by name, without rapidjson itself.
// Headers that hand JSON values around (the JSON transfers) name them through these
// declarations; only units that work on the values include RapidJson.h, the one header
// through which rapidjson is included.

namespace rapidjson
{
    template<typename CharType> struct UTF8;
    template<typename BaseAllocator> class MemoryPoolAllocator;
    template<typename Encoding, typename Allocator> class GenericValue;
    template<typename Encoding, typename Allocator, typename StackAllocator> class GenericDocument;
}

// Chunks, parse stacks and output buffers in the temporary memory label (RapidJson.h).
class JsonTempLabelAllocator;
// The value allocator of a document: a pool over the temporary label, freed as a whole.
typedef rapidjson::MemoryPoolAllocator<JsonTempLabelAllocator> JsonMemoryPool;
typedef rapidjson::GenericValue<rapidjson::UTF8<char>, JsonMemoryPool> JsonValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<char>, JsonMemoryPool, JsonTempLabelAllocator> JsonDocument;
