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
// elements read in order are walked once. With a plan, a stored node remembers the name and
// type pointers that matched it when they lie in the program's read-only data (literals,
// whose text never changes): the same pointer matches again without comparing; any other
// pointer, or a name in writable memory, is compared every time.
//
// Bounds: the reader covers the object's byte range; stored counts are checked against the
// bytes left before anything is allocated, and a position outside the range fails the
// reader (the corruption message, zeros from then on).
//
// Plain fields: with a plan (ConvertingReadPlan, kept beside the stored tree), a structure,
// string or container whose stored subtree equals the tree its C++ type generates (checked
// once per stored node and type) is read whole by the plain kind, without a lookup per
// field inside; only when its stored data lies wholly in the range, so that neither way
// fails the reader and both read the same values. End() may then answer a position up to
// the alignment behind the last value read, still inside the range.
//
// Sections: results, plans, the transfer (set-up, lookups, versions, field calls),
// definitions.

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "Runtime/Objects/Serialize/BinaryReadTransfer.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Serialize/TypeTreeTransfer.h"

class RenamedFieldTable;

// [SECTION] Results of BeginTransfer
enum ConvertingReadResult : int
{
    kStoredFieldMissing = 0,         // nothing was pushed
    kStoredFieldMatches = 1,         // same type name (or forced): read it as usual
    kStoredFieldMatchesAsBytes = 2,  // as 1, fixed size with no alignment inside: its bytes may be copied
    kStoredFieldNeedsConversion = -1,  // another type name: the converter, or null when there is none
};

// [SECTION] Plans: what the converting reads of one stored tree learn for the next ones.
// Per stored node, whether the C++ type last read there reads it plainly. One reader at a
// time; the stored tree must outlive the plan.
class ConvertingReadPlan
{
public:
    explicit ConvertingReadPlan(const TypeTree& stored);
    ConvertingReadPlan(const ConvertingReadPlan&) = delete;
    ConvertingReadPlan& operator=(const ConvertingReadPlan&) = delete;

    const TypeTree& GetStoredTree() const { return m_Stored; }
    // Whether the last read of the stored node found the C++ type read there laid out as
    // stored (and so read it with the plain kind when its data lay in the range).
    bool ReadsPlainly(int storedNodeIndex) const
    {
        return storedNodeIndex >= 0 && (size_t)storedNodeIndex < m_Nodes.size() && m_Nodes[(size_t)storedNodeIndex].plain;
    }

private:
    friend class ConvertingReadTransfer;
    enum Shape : uint8_t
    {
        kShapeFixed,    // byteSize bytes
        kShapeCounted,  // an int32 count, then count elements of elementSize bytes
        kShapeWalked,   // anything else: walked along the tree
    };
    struct Node
    {
        const char* name;  // the node's, resolved once
        const char* type;
        // Pointers asked for that held the same text as name and type and lie in the
        // program's read-only data (their text never changes): equal again without a
        // comparison. The node's own pointers until then.
        const char* nameAsked;
        const char* typeAsked;
        int32_t nextSibling;      // index, -1 for none
        int32_t elementSize;      // kShapeCounted
        const void* checkedType;  // the type the answer is for, null before the first check
        int32_t byteSize;         // the node's, and whether its size alone skips it
        bool skipsBySize;
        bool alignsAfter;
        bool plain;
        Shape shape;  // of a plain node's stored data
        bool nameDiffersFromNext;  // its name is not that of its next sibling
    };
    const TypeTree& m_Stored;
    dynamic_array<Node> m_Nodes;
};

// [SECTION] The transfer
class ConvertingReadTransfer : public TransferBase
{
public:
    // Reads [position, position + size) of the cacher as data laid out by the stored tree
    // (which must outlive the transfer). renamedFields: former names of this read only,
    // consulted with the process table. kept: a block the previous read of the cacher left
    // locked, taken over when it holds position; the block the read ends in is left there.
    ConvertingReadTransfer(const TypeTreeIterator& storedRoot, CacheReaderBase& cacher, uint64_t position,
                           uint64_t size, uint32_t flags, MemLabelIdentifier objectLabel, void* userData = nullptr,
                           const RenamedFieldTable* renamedFields = nullptr, CachedReaderKeptBlock* kept = nullptr);
    ~ConvertingReadTransfer();
    ConvertingReadTransfer(const ConvertingReadTransfer&) = delete;
    ConvertingReadTransfer& operator=(const ConvertingReadTransfer&) = delete;

    // Reads plain fields through the plan (made for the stored tree of this read; ignored
    // otherwise), and records what it learns there. Before the first lookup.
    void UsePlan(ConvertingReadPlan* plan);

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsConvertingRead() { return true; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }

    MemLabelIdentifier GetMemoryLabel() const { return m_MemoryLabel; }
    CachedReader& GetCachedReader() { return m_Cache; }
    // Ends the reader; answers its final position.
    uint64_t End() { return m_Kept != nullptr ? m_Cache.End(*m_Kept) : m_Cache.End(); }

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
        uint64_t scanChildEnd;    // behind scanChild's stored data when a plain read measured it, else 0
        TypeTreeIterator scanChild;  // where the next lookup starts, once scanStarted
        bool scanStarted;            // else the next lookup starts at the first child
        bool isArray;                // the stored node's
    };
    struct ArrayEntry
    {
        int32_t elementCounter;
        int64_t cachedPosition;  // -1 at start
        int32_t cachedIndex;     // 0x7FFFFFFF at start
    };

    void PushField(const TypeTreeIterator& node, const char* typeName, uint64_t position);
    // BeginTransfer below the root without the push: the field in m_FoundNode and
    // m_FoundPosition.
    int FindField(const char* name, const char* typeName, ConversionFunction* converter, bool forceMatch);
    template<class T>
    void ReadStoredValueAt(T& value, uint64_t position);
    // The position behind the stored data of the node that starts at position.
    uint64_t SkipStoredData(const TypeTreeIterator& node, uint64_t position);
    // False (the reader failed, message) when count elements of at least minimumBytes
    // each do not fit from position to the end of the range.
    bool CheckStoredCount(int32_t count, uint64_t minimumBytes, uint64_t position);
    int32_t ReadStoredInt32At(uint64_t position);
    bool IsFormerName(const char* typeName, const char* currentName, const char* storedName) const;
    // A plan node's text against a name asked for; known: the node's pointer that matched
    // before (nameAsked or typeAsked), updated when this one may stand for the text.
    static bool SameText(const char* stored, const char*& known, const char* asked)
    {
        if (asked == known)
            return true;
        if (strcmp(stored, asked) != 0)
            return false;
        RememberText(known, asked);
        return true;
    }
    static void RememberText(const char*& known, const char* asked);
    bool SameStoredName(const TypeTreeIterator& node, const char* name) const
    {
        if (m_Plan == nullptr)
            return strcmp(node.GetName(), name) == 0;
        ConvertingReadPlan::Node& n = m_Plan->m_Nodes[(size_t)node.GetIndex()];
        return SameText(n.name, n.nameAsked, name);
    }
    bool SameStoredType(const TypeTreeIterator& node, const char* typeName) const
    {
        if (m_Plan == nullptr)
            return strcmp(node.GetType(), typeName) == 0;
        ConvertingReadPlan::Node& n = m_Plan->m_Nodes[(size_t)node.GetIndex()];
        return SameText(n.type, n.typeAsked, typeName);
    }
    // Through the plan when there is one.
    const char* StoredName(const TypeTreeIterator& node) const
    {
        return m_Plan != nullptr ? m_Plan->m_Nodes[(size_t)node.GetIndex()].name : node.GetName();
    }
    const char* StoredType(const TypeTreeIterator& node) const
    {
        return m_Plan != nullptr ? m_Plan->m_Nodes[(size_t)node.GetIndex()].type : node.GetType();
    }
    TypeTreeIterator NextStoredSibling(const TypeTreeIterator& node) const
    {
        if (m_Plan == nullptr)
            return node.NextSibling();
        const int32_t next = m_Plan->m_Nodes[(size_t)node.GetIndex()].nextSibling;
        return next >= 0 ? TypeTreeIterator(node.GetTree(), next) : TypeTreeIterator();
    }

    // [SECTION] Plain fields
    template<class T>
    struct TypeTag
    {
        static constexpr char tag = 0;
    };
    template<class T>
    bool CanReadPlain(T& data, const char* name, const char* typeName, int metaFlags);
    // Once per stored node and type: the type's own tree against the stored subtree.
    template<class T>
    void CheckPlainType(ConvertingReadPlan::Node& node, T& data, const char* name, const char* typeName,
                        int metaFlags);
    // What FindField finds for a field read in stored order, without a call: the next
    // sibling of the field the scan starts at, when that one's end is known and the names
    // and the type match (false: FindField decides).
    bool StepToNextField(const char* name, const char* typeName);
    // The same for the first lookup in a field, which starts at its first child.
    bool StepToFirstField(const char* name, const char* typeName);
    template<class T>
    void ReadPlain(T& data, const char* name);
    // The field just found may go to the plain kind: found by its own name, the reader
    // whole, the data's byte order that of the plain kind.
    bool MayReadPlain() const
    {
        return m_LastLookupExact && !m_Cache.IsOutOfBounds() && ConvertEndianess() == m_SwappedPlainKind;
    }
    // Sets node.plain and node.shape for the found node against the generated tree.
    void CheckPlain(ConvertingReadPlan::Node& node, const TypeTree& generated) const;
    // The stored subtree against the tree the C++ type generated: alike in all the plain
    // read depends on (sizes, versions, names, types, array and alignment flags; the
    // root's own trailing alignment is its parent's business).
    // True when the current field's stored data lies wholly in the range and its counts
    // pass every check either way makes; sets m_PlainEnd behind it (before its own trailing
    // alignment). Never fails the reader.
    bool MeasurePlainField(const ConvertingReadPlan::Node& node);
    bool MeasureStored(const TypeTreeIterator& node, uint64_t position, uint64_t& end);
    // Ends a field read without an entry of its own; end: behind its data before its own
    // trailing alignment.
    void EndFoundField(uint64_t end);
    // The same for a value: its end is known when its size alone skips it.
    void EndFoundLeaf();

    MemLabelIdentifier m_MemoryLabel;
    // The plain kind of the data's byte order; its reader is the one every read goes
    // through, so a plain field reads on where the converting read stands.
    union
    {
        BinaryReadTransfer m_Plain;
        SwappedBinaryReadTransfer m_SwappedPlain;
    };
    bool m_SwappedPlainKind;
    CachedReader& m_Cache;
    CachedReaderKeptBlock* m_Kept;  // null: the read's block is let go of at its end
    ConvertingReadPlan* m_Plan;
    uint64_t m_PlainLimit;  // the range's end within the source
    uint64_t m_PlainEnd;    // set by MeasurePlainField
    bool m_LastLookupExact; // the last lookup found its field under the name asked for
    TypeTreeIterator m_FoundNode;  // of the last lookup below the root
    uint64_t m_FoundPosition;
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
    ReadStoredValueAt(value, GetStoredPosition());
}

template<class T>
void ConvertingReadTransfer::ReadStoredValueAt(T& value, uint64_t position)
{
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
void ConvertingReadTransfer::TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags)
{
    ConversionFunction converter = nullptr;
    int result;
    // Objects are only ever the root; below it a value of the stored type, or a field the
    // plain kind reads, needs no entry of its own.
    if constexpr (!std::is_base_of<Object, T>::value)
    {
        if (m_CurrentEntry != nullptr)
        {
            if (StepToNextField(name, typeName))
                result = kStoredFieldMatches;
            else
            {
                result = FindField(name, typeName, &converter, false);
                if (result == kStoredFieldMissing)
                    return;
            }
            if (result > 0)
            {
                if constexpr (std::is_arithmetic<T>::value || std::is_enum<T>::value)
                {
                    typedef typename std::conditional<std::is_enum<T>::value, std::underlying_type<T>,
                                                      std::type_identity<T>>::type::type Stored;
                    ReadStoredValueAt(reinterpret_cast<Stored&>(data), m_FoundPosition);
                    EndFoundLeaf();
                    return;
                }
                else if (m_Plan != nullptr && CanReadPlain(data, name, typeName, metaFlags))
                {
                    ReadPlain(data, name);
                    EndFoundField(m_PlainEnd);
                    return;
                }
            }
            PushField(m_FoundNode, typeName, m_FoundPosition);
        }
        else
            result = BeginTransfer(name, typeName, &converter);
    }
    else
        result = BeginTransfer(name, typeName, &converter);
    if (result == kStoredFieldMissing)
        return;
    if (result > 0)
        SerializeTraits<T>::Transfer(data, *this);
    else if (converter != nullptr)
        converter(&data, *this);
    EndTransfer();
}

template<class T>
bool ConvertingReadTransfer::CanReadPlain(T& data, const char* name, const char* typeName, int metaFlags)
{
    if (!MayReadPlain())
        return false;
    ConvertingReadPlan::Node& node = m_Plan->m_Nodes[(size_t)m_FoundNode.GetIndex()];
    if (node.checkedType != &TypeTag<T>::tag)
        CheckPlainType(node, data, name, typeName, metaFlags);
    return node.plain && MeasurePlainField(node);
}

template<class T>
__attribute__((noinline)) void ConvertingReadTransfer::CheckPlainType(ConvertingReadPlan::Node& node, T& data,
                                                                      const char* name, const char* typeName,
                                                                      int metaFlags)
{
    TypeTree generated(kMemTypeTree);
    TypeTreeTransfer generate(generated, m_Flags | kGenerateTreeForComparison, nullptr, 0);
    generate.TransferWithTypeString(data, name, typeName, metaFlags);
    CheckPlain(node, generated);
    node.checkedType = &TypeTag<T>::tag;
}

inline bool ConvertingReadTransfer::StepToNextField(const char* name, const char* typeName)
{
    FieldEntry& entry = *m_CurrentEntry;
    if (m_Plan == nullptr)
        return false;
    if (!entry.scanStarted)
        return StepToFirstField(name, typeName);
    if (entry.scanChildEnd == 0 || entry.isArray || m_Cache.IsOutOfBounds())
        return false;
    ConvertingReadPlan::Node* nodes = m_Plan->m_Nodes.data();
    const ConvertingReadPlan::Node& scanned = nodes[(size_t)entry.scanChild.GetIndex()];
    if (!scanned.nameDiffersFromNext)
        return false;
    ConvertingReadPlan::Node& next = nodes[(size_t)scanned.nextSibling];
    if (!SameText(next.name, next.nameAsked, name) || !SameText(next.type, next.typeAsked, typeName))
        return false;
    m_DidReadLastField = false;
    const uint64_t position = entry.scanChildEnd;
    entry.scanChild = TypeTreeIterator(entry.scanChild.GetTree(), scanned.nextSibling);
    entry.scanPosition = position;
    entry.scanChildEnd = 0;
    m_LastLookupExact = true;
    m_FoundNode = entry.scanChild;
    m_FoundPosition = position;
    return true;
}

inline void ConvertingReadTransfer::EndFoundField(uint64_t end)
{
    m_DidReadLastField = true;
    // The next lookup skips this field by its end (an array element other than the first
    // lies elsewhere than the scan position).
    FieldEntry& parent = *m_CurrentEntry;
    if (parent.scanPosition != m_FoundPosition)
        return;
    const bool aligns = m_Plan != nullptr ? m_Plan->m_Nodes[(size_t)m_FoundNode.GetIndex()].alignsAfter
                                          : (m_FoundNode.GetNode().metaFlags & kAlignBytesFlag) != 0;
    parent.scanChildEnd = aligns ? (end + 3) & ~(uint64_t)3 : end;
}

inline void ConvertingReadTransfer::EndFoundLeaf()
{
    int32_t byteSize;
    bool skipsBySize;
    if (m_Plan != nullptr)
    {
        const ConvertingReadPlan::Node& node = m_Plan->m_Nodes[(size_t)m_FoundNode.GetIndex()];
        byteSize = node.byteSize;
        skipsBySize = node.skipsBySize;
    }
    else
    {
        const TypeTreeNode& node = m_FoundNode.GetNode();
        byteSize = node.byteSize;
        skipsBySize = node.byteSize >= 0 && (node.metaFlags & kAnyChildUsesAlignBytesFlag) == 0;
    }
    if (skipsBySize)
        EndFoundField(m_FoundPosition + (uint64_t)byteSize);
    else
        m_DidReadLastField = true;
}

inline bool ConvertingReadTransfer::MeasurePlainField(const ConvertingReadPlan::Node& node)
{
    const uint64_t position = m_FoundPosition;
    if (position > m_PlainLimit)
        return false;
    const uint64_t left = m_PlainLimit - position;
    if (node.shape == ConvertingReadPlan::kShapeFixed)
    {
        const uint64_t size = (uint64_t)node.byteSize;
        if (size > left)
            return false;
        m_PlainEnd = position + size;
        return true;
    }
    if (node.shape == ConvertingReadPlan::kShapeCounted)
    {
        if (left < 4)
            return false;
        int32_t count = 0;
        m_Cache.ReadAt(count, position);
        if (m_SwappedPlainKind)
            SwapEndianBytes(count);
        const uint64_t size = (uint64_t)node.elementSize;
        if (count < 0 || (uint64_t)count * (size > 1 ? size : 1) > left - 4)
            return false;
        m_PlainEnd = position + 4 + (uint64_t)count * size;
        return true;
    }
    return MeasureStored(m_FoundNode, position, m_PlainEnd);
}

template<class T>
void ConvertingReadTransfer::ReadPlain(T& data, const char* name)
{
    m_Cache.SetPositionInRange(m_FoundPosition);
    if (m_SwappedPlainKind)
    {
        m_SwappedPlain.SetFlags(m_Flags);
        m_SwappedPlain.SetUserData(m_UserData);
        m_SwappedPlain.SetAllocator(m_Allocator);
        m_SwappedPlain.Transfer(data, name);
    }
    else
    {
        m_Plain.SetFlags(m_Flags);
        m_Plain.SetUserData(m_UserData);
        m_Plain.SetAllocator(m_Allocator);
        m_Plain.Transfer(data, name);
    }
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
    SerializeContainer::AdoptLabelForRead(data, m_MemoryLabel);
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
            else
            {
                // Resizing left the elements unset: what no stored value reaches reads as zero.
                for (int32_t i = 0; i < count; ++i)
                    elements[i] = Stored();
                if (result > 0)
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
                    first = count;  // no stored elements
            }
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
