#pragma once
// [SECTION] BlobWrite: writes blob structures into one relocatable block of bytes.
// A blob is a block in which structures point at each other by relative offsets (the
// distance from the pointer field to its target, 0 for none) instead of addresses, so it
// can be copied as bytes. The writer lays a structure out as the target platform would:
//
//   dynamic_array<uint8_t> bytes(kMemTempAlloc);
//   BlobWrite writer(bytes, kNoTransferFlags, BlobWrite::kRunningPlatform);
//   writer.Transfer(constant, "Base");   // the first structure starts the blob
//
// - A structure that starts an area (the first one, and every pointer's target) is
//   reserved in full (its size on the target, zero-filled) at the end of the output, after
//   rounding the output length up to its alignment; its fields are then written into it in
//   order, each at the next offset (from the output's start) that is a multiple of its
//   alignment. A structure inside a structure starts at its alignment and takes its size.
// - Sizes and alignments on the target come from running the structure's routine once
//   without writing: values count their natural size, relative pointers 8 bytes on target
//   platforms 19, 24, 25 and -2 (the running platform), else 4.
// - Option kSwapEndianess writes values and offsets byte-swapped.
//
// A blob structure's routine writes a relative pointer, then right after it its target:
//   transfer.WriteOffsetPointer(target != nullptr, &record, alignof(Target));
//   if (target != nullptr)
//       transfer.Transfer(*target, "data");              // one structure or value
// or, for an array's elements,
//   transfer.WriteOffsetPointer(count != 0, &record, alignof(Element));
//   transfer.TransferArrayTarget(elements, count);
// The target starts its own area; should its alignment on the target exceed the one
// given, the pointer and the record are corrected to where it went.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/TransferBase.h"

class BlobWrite : public TransferBase
{
public:
    enum { kRunningPlatform = -2 };

    // Where a relative pointer and its target went; every member kNoTarget without one.
    struct OffsetRecord
    {
        size_t fieldPosition;
        size_t targetStart;
        size_t outputLength;  // before the target was appended
    };
    static constexpr size_t kNoTarget = 0xFFFFF;

    // The caller owns output; the blob is appended to what it holds.
    BlobWrite(dynamic_array<uint8_t>& output, uint32_t flags, int targetPlatform);

    static constexpr bool IsWriting() { return true; }

    int GetTargetPlatform() const { return m_TargetPlatform; }
    bool Uses8ByteOffsets() const { return m_Use8ByteOffsets; }
    bool IsSwapping() const { return m_Swap; }
    // Kept for the blob code's callers; the writer copies every structure.
    bool IsReducingCopies() const { return m_ReduceCopies; }
    void SetReduceCopies(bool reduce) { m_ReduceCopies = reduce; }
    // The next structure written starts a new area at the end of the output.
    bool IsPushPending() const { return m_PushPending; }

    // [SECTION] Areas
    // A new area of size bytes (zero-filled) at the output length rounded up to alignment.
    void Push(size_t size, const void* source, size_t alignment);
    void Pop();

    // [SECTION] Field calls
    template<class T>
    void Transfer(T& data, const char* = nullptr, int = 0)
    {
        if (m_Measure.active)
        {
            MeasureField(data);
            return;
        }
        const bool push = m_PushPending || m_Areas.empty();
        if constexpr (SerializeTraits<T>::kIsBasicType)
        {
            if (push)
                Push(sizeof(T), &data, alignof(T));
            SerializeTraits<T>::Transfer(data, *this);
            if (push)
                Pop();
        }
        else
        {
            const Layout layout = MeasureStructure(data);
            if (push)
            {
                Push(layout.size, &data, layout.alignment);
                TransferStructure(data, *this);
                Pop();
            }
            else
            {
                const size_t start = BeginInnerStructure(layout.alignment);
                TransferStructure(data, *this);
                EndInnerStructure(start, layout.size);
            }
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        if (m_Measure.active)
            AddToMeasure(sizeof(T), alignof(T));
        else
            WriteValue(&data, sizeof(T), alignof(T));
    }

    // A relative pointer field in the top area (at its width's alignment): the distance to
    // the output length rounded up to alignment when hasTarget, else 0. The target written
    // next starts its own area there. record may be null, else it must live until the
    // target is written.
    void WriteOffsetPointer(bool hasTarget, OffsetRecord* record, size_t alignment);

    // The next field starts at a multiple of alignment, and the structure being written is
    // aligned to at least that (vectors that live in 16-byte lanes ask for 16 first).
    void AlignTo(size_t alignment)
    {
        if (m_Measure.active)
            AddToMeasure(0, alignment);
        else if (!m_Areas.empty())
            AlignTopArea(alignment);
    }

    // The elements of an array a relative pointer points at, as one area.
    template<class T>
    void TransferArrayTarget(T* elements, size_t count)
    {
        if (m_Measure.active)
        {
            m_Measure.skipNext = false;
            return;
        }
        if (elements == nullptr || count == 0)
        {
            m_PushPending = false;
            m_Pending.active = false;
            return;
        }
        Layout element = {sizeof(T), alignof(T)};
        if constexpr (!SerializeTraits<T>::kIsBasicType)
            element = MeasureStructure(elements[0]);
        Push(element.size * count, elements, element.alignment);
        for (size_t i = 0; i < count; ++i)
            Transfer(elements[i], "data");
        Pop();
    }

private:
    struct Area
    {
        size_t start;    // in the output
        size_t written;  // bytes written so far, padding included
        const void* source;
        size_t size;
    };
    struct Layout
    {
        size_t size;
        size_t alignment;
    };
    // The pointer whose target the next Push starts.
    struct PendingPointer
    {
        bool active;
        size_t fieldPosition;
        size_t targetStart;
        OffsetRecord* record;
    };
    // The sizing pass: a structure's routine run without writing.
    struct Measure
    {
        bool active;
        bool skipNext;  // the next field is a pointer's target: not part of the structure
        size_t size;
        size_t alignment;
    };

    template<class T>
    void MeasureField(T& data)
    {
        if (m_Measure.skipNext)
        {
            m_Measure.skipNext = false;
            return;
        }
        if constexpr (SerializeTraits<T>::kIsBasicType)
            AddToMeasure(sizeof(T), alignof(T));
        else
        {
            const Layout layout = MeasureStructure(data);
            AddToMeasure(layout.size, layout.alignment);
        }
    }

    template<class T>
    Layout MeasureStructure(T& data)
    {
        const Measure outer = m_Measure;
        m_Measure = Measure{true, false, 0, 1};
        TransferStructure(data, *this);
        const Layout layout = {RoundUp(m_Measure.size, m_Measure.alignment), m_Measure.alignment};
        m_Measure = outer;
        return layout;
    }

    static size_t RoundUp(size_t value, size_t alignment)
    {
        return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
    }

    void AddToMeasure(size_t size, size_t alignment);
    void WriteValue(const void* value, size_t size, size_t alignment);
    size_t BeginInnerStructure(size_t alignment);
    void EndInnerStructure(size_t start, size_t size);
    // The top area's written count moved to the next multiple of alignment; the position.
    size_t AlignTopArea(size_t alignment);
    void Store(size_t position, const void* value, size_t size);
    void StoreOffset(size_t position, int64_t distance);

    dynamic_array<uint8_t>& m_Output;
    int m_TargetPlatform;
    bool m_PushPending;
    bool m_ReduceCopies;
    bool m_Use8ByteOffsets;
    bool m_Swap;
    dynamic_array<Area> m_Areas;  // the area stack
    Measure m_Measure;
    PendingPointer m_Pending;
};
