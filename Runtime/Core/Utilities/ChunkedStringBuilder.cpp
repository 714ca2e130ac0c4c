/*
 * Appending copies bytes into the last chunk and links a new one only when that chunk is full, so
 * chunks before the last are full and chain order is text order. The number appenders format their
 * digits and go through the same byte append. m_Length grows with the chunks' used counts, which
 * lets JoinInto size its output once and copy chunk by chunk.
 */
#include "Runtime/Core/Utilities/ChunkedStringBuilder.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"

ChunkedStringBuilder::ChunkedStringBuilder(MemLabelIdentifier label) : m_Label(label) {}

ChunkedStringBuilder::~ChunkedStringBuilder()
{
    Clear();
}

void ChunkedStringBuilder::Clear()
{
    for (Chunk* chunk = m_First; chunk != nullptr;)
    {
        // Read the link before the free, because it lives inside the chunk.
        Chunk* next = chunk->next;
        FreeWithLabel(chunk, m_Label);
        chunk = next;
    }
    m_First = m_Last = nullptr;
    m_Length = 0;
}

void ChunkedStringBuilder::Append(const char* text)
{
    if (text != nullptr)
        Append(text, strlen(text));
}

void ChunkedStringBuilder::Append(const char* bytes, size_t length)
{
    // One append may span chunks: 700 bytes into an empty builder put 512 in the first and 188 in
    // the second.
    while (length > 0)
    {
        if (m_Last == nullptr || m_Last->used == kChunkBytes)
        {
            Chunk* chunk = (Chunk*)AllocateOrAbort(sizeof(Chunk), alignof(Chunk), m_Label, __FILE__, __LINE__);
            chunk->next = nullptr;
            chunk->used = 0;
            if (m_Last != nullptr)
                m_Last->next = chunk;
            else
                m_First = chunk;
            m_Last = chunk;
        }
        const size_t room = kChunkBytes - m_Last->used;
        const size_t take = length < room ? length : room;
        memcpy(m_Last->bytes + m_Last->used, bytes, take);
        m_Last->used += take;
        m_Length += take;
        bytes += take;
        length -= take;
    }
}

void ChunkedStringBuilder::AppendUnsigned(uint64_t value)
{
    // Twenty digits fit the largest value, 18446744073709551615. They come lowest first, so they
    // fill the array from its end; the do loop gives zero its one digit.
    char digits[20];
    size_t count = 0;
    do
    {
        digits[sizeof(digits) - 1 - count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Append(digits + sizeof(digits) - count, count);
}

void ChunkedStringBuilder::AppendSigned(int64_t value)
{
    if (value < 0)
    {
        Append("-", 1);
        // The magnitude of the most negative value does not fit a signed word.
        AppendUnsigned(0 - (uint64_t)value);
    }
    else
        AppendUnsigned((uint64_t)value);
}

void ChunkedStringBuilder::JoinInto(core::string& out) const
{
    out.resize(m_Length);
    if (m_Length == 0)
        return;
    char* at = out.begin();
    for (const Chunk* chunk = m_First; chunk != nullptr; chunk = chunk->next)
    {
        memcpy(at, chunk->bytes, chunk->used);
        at += chunk->used;
    }
}
