#pragma once
// [SECTION] ChunkedStringBuilder: a text built in a chain of fixed 512-byte chunks and joined
// into one engine string at the end, so appending never moves what is already written
// (request bodies of many events). Appends C texts, byte ranges and the decimal text of
// signed and unsigned integers. One thread at a time.
//
//   ChunkedStringBuilder body(kMemCloudService);
//   body.Append("{\"events\":[");  body.AppendUnsigned(count);  body.Append("]}");
//   core::string text(kMemCloudService);  body.JoinInto(text);

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/CoreString.h"

class ChunkedStringBuilder
{
public:
    enum : size_t { kChunkBytes = 512 };

    explicit ChunkedStringBuilder(MemLabelIdentifier label);
    ~ChunkedStringBuilder();
    ChunkedStringBuilder(const ChunkedStringBuilder&) = delete;
    ChunkedStringBuilder& operator=(const ChunkedStringBuilder&) = delete;

    void Append(const char* text);
    void Append(const char* bytes, size_t length);
    void Append(const core::string& text) { Append(text.c_str(), text.size()); }
    void AppendSigned(int64_t value);
    void AppendUnsigned(uint64_t value);

    size_t GetLength() const { return m_Length; }
    // Replaces out's text with everything appended so far (the builder keeps it).
    void JoinInto(core::string& out) const;
    // Frees every chunk; the builder is empty again.
    void Clear();

private:
    struct Chunk
    {
        Chunk* next;
        size_t used;
        char bytes[kChunkBytes];
    };

    MemLabelIdentifier m_Label;
    Chunk* m_First = nullptr;
    Chunk* m_Last = nullptr;
    size_t m_Length = 0;
};
