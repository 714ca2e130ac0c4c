/*
 * Lays structures out in the output buffer through a stack of areas, where the top area receives
 * the next field. Transfer in the header first measures a structure, then pushes an area for it or
 * places it inside the current one. WriteOffsetPointer stores a provisional distance and leaves a
 * pending record, which the next Push uses to start the target and, if needed, correct that
 * distance. The target must therefore be written directly after its pointer.
 */
#include "Runtime/Objects/Serialize/BlobWrite.h"

#include <string.h>

static_assert(sizeof(size_t) == 8, "areas are 32 bytes");

namespace
{
    // Target platforms whose blobs hold 8-byte relative pointers.
    bool Uses8ByteOffsetsOn(int targetPlatform)
    {
        return targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25 ||
               targetPlatform == BlobWrite::kRunningPlatform;
    }
}

// m_PushPending starts true so that the first structure opens an area. An empty measure has
// alignment 1, the neutral value for the maximum taken in AddToMeasure.
BlobWrite::BlobWrite(dynamic_array<uint8_t>& output, uint32_t flags, int targetPlatform)
    : TransferBase(flags), m_Output(output), m_TargetPlatform(targetPlatform), m_PushPending(true),
      m_ReduceCopies(false), m_Use8ByteOffsets(Uses8ByteOffsetsOn(targetPlatform)),
      m_Swap((flags & kSwapEndianess) != 0), m_Areas(kMemTempAlloc), m_Measure{false, false, 0, 1},
      m_Pending{false, 0, 0, nullptr}
{
    static_assert(sizeof(Area) == 32);
    m_Areas.reserve(128);
}

void BlobWrite::Push(size_t size, const void* source, size_t alignment)
{
    const size_t length = m_Output.size();
    size_t start = RoundUp(length, alignment);
    if (m_Pending.active)
    {
        m_Pending.active = false;
        // The pointer may have promised more alignment than the target needs. With length 20, a
        // promise of 16 and a need of 4, start moves from 20 to 32 and the stored distance stays
        // right.
        if (start < m_Pending.targetStart)
            start = RoundUp(m_Pending.targetStart, alignment);
        if (start != m_Pending.targetStart)
        {
            // The target needs more alignment than the pointer was given.
            StoreOffset(m_Pending.fieldPosition, (int64_t)(start - m_Pending.fieldPosition));
            if (m_Pending.record != nullptr)
                m_Pending.record->targetStart = start;
        }
    }
    m_Areas.PushBack(Area{start, 0, source, size});
    if (start + size > m_Output.size())
        m_Output.resize(start + size, 0);
    // Cleared so that the fields of this area, or the elements of an array target, are placed
    // inside it and do not open areas of their own.
    m_PushPending = false;
}

void BlobWrite::Pop()
{
    if (!m_Areas.empty())
        m_Areas.pop_back();
}

void BlobWrite::AddToMeasure(size_t size, size_t alignment)
{
    m_Measure.size = RoundUp(m_Measure.size, alignment) + size;
    if (alignment > m_Measure.alignment)
        m_Measure.alignment = alignment;
}

size_t BlobWrite::AlignTopArea(size_t alignment)
{
    Area& area = m_Areas.back();
    // Alignment counts from the start of the output, not of the area. With start 16, written 5 and
    // alignment 4, the position is 24 and written becomes 8.
    const size_t position = RoundUp(area.start + area.written, alignment);
    area.written = position - area.start;
    return position;
}

void BlobWrite::Store(size_t position, const void* value, size_t size)
{
    // A routine that writes past its structure's size still stays inside the output.
    if (position + size > m_Output.size())
        m_Output.resize(position + size, 0);
    // Taken after the resize, which may move the buffer.
    uint8_t* out = m_Output.data() + position;
    const uint8_t* in = static_cast<const uint8_t*>(value);
    if (m_Swap)
    {
        for (size_t i = 0; i < size; ++i)
            out[i] = in[size - 1 - i];
    }
    else
        memcpy(out, in, size);
}

void BlobWrite::WriteValue(const void* value, size_t size, size_t alignment)
{
    if (m_Areas.empty())
        return;
    const size_t position = AlignTopArea(alignment);
    Store(position, value, size);
    m_Areas.back().written += size;
}

size_t BlobWrite::BeginInnerStructure(size_t alignment)
{
    if (m_Areas.empty())
        return 0;
    AlignTopArea(alignment);
    return m_Areas.back().written;
}

void BlobWrite::EndInnerStructure(size_t start, size_t size)
{
    if (m_Areas.empty())
        return;
    Area& area = m_Areas.back();
    // Adds the tail padding: a 4-byte and a 1-byte field leave written at 5, and a measured size
    // of 8 moves it to 8. A routine that wrote further keeps its larger count.
    if (area.written < start + size)
        area.written = start + size;
}

void BlobWrite::WriteOffsetPointer(bool hasTarget, OffsetRecord* record, size_t alignment)
{
    const size_t width = m_Use8ByteOffsets ? 8 : 4;
    if (m_Measure.active)
    {
        AddToMeasure(width, width);
        // While measuring, the target must not count towards the structure that holds the pointer.
        // MeasureField or TransferArrayTarget skips it and clears the flag.
        m_Measure.skipNext = hasTarget;
        return;
    }
    m_PushPending = hasTarget;
    OffsetRecord written = {kNoTarget, kNoTarget, kNoTarget};
    if (m_Areas.empty())
    {
        if (record != nullptr)
            *record = written;
        return;
    }
    const size_t position = AlignTopArea(width);
    int64_t distance = 0;
    if (hasTarget)
    {
        const size_t targetStart = RoundUp(m_Output.size(), alignment);
        // The distance runs from the pointer field itself, not from its area, which keeps it valid
        // when the whole block is moved.
        distance = (int64_t)(targetStart - position);
        written = OffsetRecord{position, targetStart, m_Output.size()};
    }
    StoreOffset(position, distance);
    m_Areas.back().written += width;
    if (record != nullptr)
        *record = written;
    // Without a target this is inactive, so a later Push leaves the zero distance alone. The
    // record pointer is kept until that Push, which may still update targetStart.
    m_Pending = PendingPointer{hasTarget, position, written.targetStart, record};
}

void BlobWrite::StoreOffset(size_t position, int64_t distance)
{
    if (m_Use8ByteOffsets)
        Store(position, &distance, 8);
    else
    {
        const int32_t narrow = (int32_t)distance;
        Store(position, &narrow, 4);
    }
}
