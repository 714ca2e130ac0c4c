#pragma once
// [SECTION] ConvertingReadTransfer: reads data whose stored layout differs from the class's.
// When a file's stored type tree differs from the class's current one, the object is read
// by field name: the class's routine asks for each field by name and type, the transfer
// finds it in the stored tree (also under its former names, RenamedFields.h), positions the
// reader on its stored bytes and says how to read it. Fields the data lacks keep their
// values (the object is reset before the read); fields of another type go through the
// conversion table (TypeConversions.h) or keep their values when it has no converter.
//
//   ConvertingReadTransfer transfer(storedTree.Root(), cacher, start, byteSize, flags, label);
//   object.TransferConvertingRead(transfer);   // opens the root "Base" with the class name
//   transfer.End();
//
// Lookups: fields read in stored order are found by a forward scan that continues where
// the previous one stopped; only a failed scan rescans the structure from its start (also
// under former names). Skipping a stored field is arithmetic when its size is fixed; array
// elements of variable size are walked, and the last element position is cached so that
// elements read in order are walked once.
//
// Bounds: the reader covers the object's byte range; stored counts are checked against the
// bytes left before anything is allocated, and a position outside the range fails the
// reader (the corruption message, zeros from then on).
//
// Sections: results, the transfer (set-up, lookups, versions, field calls), definitions.

#include <stdint.h>

#include "Runtime/Objects/Serialize/BinaryReadTransfer.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Runtime/Objects/Serialize/TypeTree.h"

class RenamedFieldTable;

// [SECTION] Results of BeginTransfer
enum ConvertingReadResult : int
{
    kStoredFieldMissing = 0,         // nothing was pushed
    kStoredFieldMatches = 1,         // same type name (or forced): read it as usual
    kStoredFieldMatchesAsBytes = 2,  // as 1, fixed size with no alignment inside: its bytes may be copied
    kStoredFieldNeedsConversion = -1,  // another type name: the converter, or null when there is none
};

// [SECTION] The transfer
class ConvertingReadTransfer : public TransferBase
{
public:
    // Reads [position, position + size) of the cacher as data laid out by the stored tree
    // (which must outlive the transfer). renamedFields: former names of this read only,
    // consulted with the process table.
    ConvertingReadTransfer(const TypeTreeIterator& storedRoot, CacheReaderBase& cacher, uint64_t position,
                           uint64_t size, uint32_t flags, MemLabelIdentifier objectLabel, void* userData = nullptr,
                           const RenamedFieldTable* renamedFields = nullptr);
    ~ConvertingReadTransfer();
    ConvertingReadTransfer(const ConvertingReadTransfer&) = delete;
    ConvertingReadTransfer& operator=(const ConvertingReadTransfer&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsConvertingRead() { return true; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }

    MemLabelIdentifier GetMemoryLabel() const { return m_MemoryLabel; }
    CachedReader& GetCachedReader() { return m_Cache; }
    // Ends the reader; answers its final position.
    uint64_t End() { return m_Cache.End(); }

    // [SECTION] Lookups
    // The first call names the root (it is checked against the stored root's name, logged
    // when it differs, and read anyway). Every result but 0 pushed an entry that EndTransfer
    // removes. converter may be null when the caller converts nothing.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter, bool forceMatch = false);
    void EndTransfer();
    // False when the array is missing. Otherwise the stored count (through a converter when
    // "size" is stored as another type; unchanged when "size" is missing) and the array is
    // current: read the elements with BeginTransfer("data", element type), once per element
    // or once for the whole run. A count that does not fit the bytes left fails the reader
    // and reads as 0.
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& count);
    void EndArrayTransfer();
    // The element the next "data" lookup of the current array positions (elements may be
    // read out of order; in order is cheapest). Nothing outside an array.
    void SetArrayElementIndex(int32_t index);
    // Moves the stored field being read to another copy of it at position (the next element
    // of an array of fixed-size elements, found once): its fields are then looked up there,
    // from the first. A position outside the object fails the reader; nothing at the root.
    void MoveStoredField(uint64_t position);

    // The stored field being read (the root before the first lookup) and where its bytes are.
    TypeTreeIterator GetStoredNode() const;
    uint64_t GetStoredPosition() const;
    // A value of the stored field at its position, byte-swapped for other-order data.
    template<class T>
    void ReadStoredValue(T& value);

    // Replaces the expected type name of the structure being read (the key of its former
    // field names).
    void SetExpectedTypeName(const char* typeName);

    // True when the last lookup found its field and ended it.
    bool DidReadLastField() const { return m_DidReadLastField; }

    // [SECTION] Versions of the structure being read
    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsStoredVersion(int version) const;
    bool IsStoredVersionAtMost(int version) const;

    // [SECTION] Field calls (the routine contract, TransferUtility.h)
    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = kNoMetaFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = kNoMetaFlags);

    template<class T>
    void TransferBasicData(T& data) { ReadStoredValue(data); }

    template<class C>
    void TransferSTLStyleArray(C& data, int metaFlags = kNoMetaFlags);
    template<class C>
    void TransferSTLStyleMap(C& data, int metaFlags = kNoMetaFlags);

    // The stored byte count, 0 when the field is missing.
    void TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags = kNoMetaFlags);
    // The bytes behind the count TransferTypeless read (nothing when either is 0 or null).
    void TransferTypelessData(uint32_t byteSize, void* data, int metaFlags = kNoMetaFlags);

    // Positions come from the stored tree, so there is nothing to skip.
    void Align() {}

private:
    struct FieldEntry
    {
        TypeTreeIterator storedNode;
        const char* expectedType;
        uint64_t position;        // of the node's stored data
        int32_t expectedVersion;  // 1 until the structure calls SetVersion
        uint64_t scanPosition;    // of scanChild
        TypeTreeIterator scanChild;  // where the next lookup starts, once scanStarted
        bool scanStarted;            // else the next lookup starts at the first child
    };
    struct ArrayEntry
    {
        int32_t elementCounter;
        int64_t cachedPosition;  // -1 at start
        int32_t cachedIndex;     // 0x7FFFFFFF at start
    };

    void PushField(const TypeTreeIterator& node, const char* typeName, uint64_t position);
    // The position behind the stored data of the node that starts at position.
    uint64_t SkipStoredData(const TypeTreeIterator& node, uint64_t position);
    // False (the reader failed, message) when count elements of at least minimumBytes
    // each do not fit from position to the end of the range.
    bool CheckStoredCount(int32_t count, uint64_t minimumBytes, uint64_t position);
    int32_t ReadStoredInt32At(uint64_t position);
    bool IsFormerName(const char* typeName, const char* currentName, const char* storedName) const;

    MemLabelIdentifier m_MemoryLabel;
    CachedReader m_Cache;
    uint64_t m_ObjectStart;
    uint64_t m_ObjectSize;
    TypeTreeIterator m_StoredRoot;
    FieldEntry* m_CurrentEntry;       // top of the field stack, null when empty
    ArrayEntry* m_CurrentArrayEntry;  // top of the array stack, null when empty
    dynamic_array<FieldEntry> m_FieldStack;
    dynamic_array<ArrayEntry> m_ArrayStack;
    // The stacks start in these (raw: nothing to construct per object); deeper structures
    // move them to the heap.
    enum { kInlineFields = 16, kInlineArrays = 8 };
    alignas(FieldEntry) unsigned char m_InlineFields[kInlineFields * sizeof(FieldEntry)];
    alignas(ArrayEntry) unsigned char m_InlineArrays[kInlineArrays * sizeof(ArrayEntry)];
    bool m_DidReadLastField;
    const RenamedFieldTable* m_RenamedFields;
};

// [SECTION] Definitions
template<class T>
void ConvertingReadTransfer::ReadStoredValue(T& value)
{
    const uint64_t position = GetStoredPosition();
    if constexpr (__is_same(T, bool))
    {
        uint8_t byte = 0;
        m_Cache.ReadAt(byte, position);
        value = byte != 0;
    }
    else
    {
        m_Cache.ReadAt(value, position);
        if (ConvertEndianess())
            SwapEndianBytes(value);
    }
}

template<class T>
void ConvertingReadTransfer::TransferWithTypeString(T& data, const char* name, const char* typeName, int)
{
    ConversionFunction converter = nullptr;
    const int result = BeginTransfer(name, typeName, &converter);
    if (result == kStoredFieldMissing)
        return;
    if (result > 0)
        SerializeTraits<T>::Transfer(data, *this);
    else if (converter != nullptr)
        converter(&data, *this);
    EndTransfer();
}

template<class C>
void ConvertingReadTransfer::TransferSTLStyleArray(C& data, int)
{
    typedef typename SerializeTraits<C>::value_type Element;
    int32_t count = (int32_t)SerializeContainer::Size(data);
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    if (count < 0)
        count = 0;
    SerializeContainer::ResizeForRead(data, (size_t)count);
    if constexpr (SerializeContainer::IsContiguousBasicArray<C>())
    {
        auto* elements = SerializeContainer::Data(data);
        typedef typename std::remove_reference<decltype(*elements)>::type Stored;
        int32_t first = 0;
        if (count > 0)
        {
            // One lookup decides for the whole run: identical fixed-size elements are copied.
            ConversionFunction converter = nullptr;
            const int result = BeginTransfer("data", SerializeTraits<Element>::GetTypeString(), &converter);
            if (result == kStoredFieldMatchesAsBytes && GetStoredNode().GetNode().byteSize == (int32_t)sizeof(Stored))
            {
                m_Cache.SetPosition(GetStoredPosition());
                m_Cache.ReadDirect(elements, (size_t)count * sizeof(Stored));
                if constexpr (__is_same(Stored, bool))
                    NormalizeStoredBools(elements, (size_t)count);
                if (ConvertEndianess() && sizeof(Stored) > 1)
                {
                    for (int32_t i = 0; i < count; ++i)
                        SwapEndianBytes(elements[i]);
                }
                first = count;
            }
            else if (result > 0)
            {
                TransferBasicData(elements[0]);
                first = 1;
            }
            else if (result < 0)
            {
                if (converter != nullptr)
                    converter(&elements[0], *this);
                first = 1;
            }
            else
                first = count;  // no stored elements: they keep what resizing gave them
            if (result != kStoredFieldMissing)
                EndTransfer();
        }
        for (int32_t i = first; i < count; ++i)
            Transfer(elements[i], "data");
    }
    else
    {
        for (auto& element : data)
            Transfer(element, "data");
    }
    EndArrayTransfer();
}

template<class C>
void ConvertingReadTransfer::TransferSTLStyleMap(C& data, int)
{
    typedef typename SerializeTraits<C>::value_type Element;
    int32_t count = (int32_t)data.size();
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    data.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        Element element{};
        Transfer(element, "data");
        data.insert(static_cast<Element&&>(element));
    }
    EndArrayTransfer();
}
