/*
 * Finds the fields a caller asks for by name in a stored type tree and works out where their bytes
 * lie, so data written with another layout can still be read. BeginTransfer pushes an entry for
 * the field it found, lookups of children work on the top entry, and EndTransfer pops it, so the
 * calls must be paired. An entry remembers where its last lookup stopped, which makes fields asked
 * for in stored order cheap to find. Arrays have a second stack that counts elements. An optional
 * plan holds facts about the stored nodes, worked out in advance, that shorten lookups.
 */
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"

#include <link.h>
#include <string.h>

#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"

namespace
{
    // The largest int32_t: as a cached index it compares greater than any smaller element index,
    // so it means that nothing is cached.
    constexpr int32_t kNoCachedIndex = 0x7FFFFFFF;
    constexpr uint32_t kAlignmentFlags = kAlignBytesFlag | kAnyChildUsesAlignBytesFlag;

    // Such a node's stored bytes cannot be skipped by its byte size alone.
    bool IsVariableOrAligned(const TypeTreeNode& node)
    {
        return node.byteSize < 0 || (node.metaFlags & kAlignmentFlags) != 0;
    }

    bool IsInSet(const RenamedFieldTable::Entry* entries, size_t count, const char* name)
    {
        for (size_t i = 0; i < count; ++i)
            if (strcmp(entries[i].formerName, name) == 0)
                return true;
        return false;
    }

    // An array's element is its second child (the first is "size").
    TypeTreeIterator ArrayElement(const TypeTreeIterator& array)
    {
        const TypeTreeIterator size = array.FirstChild();
        // An array node without children gives a null iterator, which callers have to test before
        // using the element.
        return size.IsNull() ? size : size.NextSibling();
    }

    uint64_t AlignedAfter(const TypeTreeNode& node, uint64_t position)
    {
        // Rounds up to a multiple of 4 counted from the stream's start: 13 becomes 16, 16 stays.
        return (node.metaFlags & kAlignBytesFlag) ? (position + 3) & ~(uint64_t)3 : position;
    }

    bool SameNodeForPlainRead(const TypeTreeIterator& a, const TypeTreeIterator& b, uint32_t alignmentMask)
    {
        const TypeTreeNode& x = a.GetNode();
        const TypeTreeNode& y = b.GetNode();
        return x.byteSize == y.byteSize && x.version == y.version && x.isArray == y.isArray &&
               (x.metaFlags & alignmentMask) == (y.metaFlags & alignmentMask) && strcmp(a.GetName(), b.GetName()) == 0 &&
               strcmp(a.GetType(), b.GetType()) == 0;
    }

    // The given mask applies to the top node alone; nodes below are compared with both alignment
    // flags. Padding after an inner node shifts what follows it, so a difference there rules out a
    // plain read.
    bool SameSubtreeForPlainRead(const TypeTreeIterator& a, const TypeTreeIterator& b, uint32_t alignmentMask)
    {
        if (!SameNodeForPlainRead(a, b, alignmentMask))
            return false;
        TypeTreeIterator x = a.FirstChild();
        TypeTreeIterator y = b.FirstChild();
        for (; !x.IsNull() && !y.IsNull(); x = x.NextSibling(), y = y.NextSibling())
        {
            if (!SameSubtreeForPlainRead(x, y, kAlignmentFlags))
                return false;
        }
        // Both child lists must end together; a field more on either side makes the layouts
        // differ.
        return x.IsNull() && y.IsNull();
    }
}

// [SECTION] Names asked for
namespace
{
    // The main program's segments that are mapped without write access: string literals
    // lie there, and the program is never unloaded, so a pointer into them keeps its text.
    struct ReadOnlySegments
    {
        // Segments beyond this number are not recorded, so texts in them simply count as not
        // read-only.
        enum { kMost = 8 };
        uintptr_t begin[kMost];
        uintptr_t end[kMost];
        int count = 0;
    };

    int AddMainProgramSegments(dl_phdr_info* info, size_t, void* data)
    {
        ReadOnlySegments& segments = *static_cast<ReadOnlySegments*>(data);
        for (int i = 0; i < (int)info->dlpi_phnum && segments.count < ReadOnlySegments::kMost; ++i)
        {
            const ElfW(Phdr)& header = info->dlpi_phdr[i];
            if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0)
                continue;
            // Header addresses are relative to where the program was loaded, so the load address
            // is added to make them comparable with pointers.
            segments.begin[segments.count] = (uintptr_t)(info->dlpi_addr + header.p_vaddr);
            segments.end[segments.count] = segments.begin[segments.count] + (uintptr_t)header.p_memsz;
            ++segments.count;
        }
        return 1;  // the main program comes first; libraries may be unloaded
    }

    bool IsInReadOnlyProgramData(const char* text)
    {
        // Collected once, on the first call, and shared by later ones.
        static const ReadOnlySegments s_Segments = [] {
            ReadOnlySegments segments;
            dl_iterate_phdr(AddMainProgramSegments, &segments);
            return segments;
        }();
        const uintptr_t at = (uintptr_t)text;
        for (int i = 0; i < s_Segments.count; ++i)
        {
            // The whole text, its terminator included, lies in the segment.
            if (at >= s_Segments.begin[i] && at < s_Segments.end[i])
                return strnlen(text, s_Segments.end[i] - at) < s_Segments.end[i] - at;
        }
        return false;
    }
}

// Replaces the known pointer only by one whose text cannot change or vanish. A name held in a
// temporary buffer leaves it as it was, since the pointer would outlive its text.
void ConvertingReadTransfer::RememberText(const char*& known, const char* asked)
{
    if (IsInReadOnlyProgramData(asked))
        known = asked;
}

// [SECTION] Plans
ConvertingReadPlan::ConvertingReadPlan(const TypeTree& stored) : m_Stored(stored), m_Nodes(kMemTypeTree)
{
    // A single pass turns node depths into sibling links. For depths 0, 1, 2, 1 the last node
    // finds node 1 still waiting at depth 1 and becomes its next sibling.
    const size_t count = (size_t)stored.GetNodeCount();
    m_Nodes.resize(count, Node{"", "", nullptr, nullptr, -1, 0, nullptr, 0, false, false, false, kShapeWalked, false},
                   true);
    // The last node seen at each depth waits for its next sibling.
    int32_t open[256];
    int deepest = -1;
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTreeNode& node = stored.Nodes()[i];
        m_Nodes[i].name = stored.GetName(node.nameOffset);
        m_Nodes[i].type = stored.GetName(node.typeNameOffset);
        // The asked-for texts start as the stored ones, so they are valid to compare with before
        // any lookup has been made.
        m_Nodes[i].nameAsked = m_Nodes[i].name;
        m_Nodes[i].typeAsked = m_Nodes[i].type;
        m_Nodes[i].byteSize = node.byteSize;
        // A byte size alone tells where a node's data ends only when nothing inside is aligned;
        // the node's own trailing alignment is kept apart in alignsAfter.
        m_Nodes[i].skipsBySize = node.byteSize >= 0 && (node.metaFlags & kAnyChildUsesAlignBytesFlag) == 0;
        m_Nodes[i].alignsAfter = (node.metaFlags & kAlignBytesFlag) != 0;
        const int depth = node.depth;
        if (depth <= deepest && open[depth] >= 0)
            m_Nodes[(size_t)open[depth]].nextSibling = (int32_t)i;
        // Nodes at greater depths belong to a parent that is now complete and must not be linked
        // to children of the next one.
        for (int d = depth + 1; d <= deepest; ++d)
            open[d] = -1;
        // The array starts uninitialised, so depths that are jumped over are marked as having no
        // node waiting.
        for (int d = deepest + 1; d < depth; ++d)
            open[d] = -1;
        open[depth] = (int32_t)i;
        deepest = depth;
    }
    // Runs after the pass because a node's next sibling becomes known only when that sibling is
    // reached. The last child of a parent keeps false, and FindField then scans in the ordinary
    // way.
    for (Node& node : m_Nodes)
        node.nameDiffersFromNext = node.nextSibling >= 0 && strcmp(node.name, m_Nodes[(size_t)node.nextSibling].name) != 0;
}

// [SECTION] Set-up
ConvertingReadTransfer::ConvertingReadTransfer(const TypeTreeIterator& storedRoot, CacheReaderBase& cacher,
                                               uint64_t position, uint64_t size, uint32_t flags,
                                               MemLabelIdentifier objectLabel, void* userData,
                                               const RenamedFieldTable* renamedFields, CachedReaderKeptBlock* kept)
    : TransferBase(flags, userData), m_MemoryLabel(objectLabel), m_SwappedPlainKind((flags & kSwapEndianess) != 0),
      m_Cache(m_SwappedPlainKind ? (new (&m_SwappedPlain) SwappedBinaryReadTransfer(flags, userData, objectLabel))
                                       ->GetCachedReader()
                                 : (new (&m_Plain) BinaryReadTransfer(flags, userData, objectLabel))->GetCachedReader()),
      m_Kept(kept), m_Plan(nullptr), m_PlainLimit(0), m_PlainEnd(0), m_LastLookupExact(false), m_FoundPosition(0),
      m_ObjectStart(position),
      m_ObjectSize(size), m_StoredRoot(storedRoot), m_CurrentEntry(nullptr), m_CurrentArrayEntry(nullptr),
      m_FieldStack(kMemTempAlloc), m_ArrayStack(kMemTempAlloc), m_DidReadLastField(false),
      m_RenamedFields(renamedFields)
{
    // Both stacks are pointed at storage inside this object and then cleared, so that no
    // uninitialised entry counts as an open field or array.
    FieldEntry* fields = reinterpret_cast<FieldEntry*>(m_InlineFields);
    m_FieldStack.assign_external(fields, fields + kInlineFields);
    m_FieldStack.clear();
    ArrayEntry* arrays = reinterpret_cast<ArrayEntry*>(m_InlineArrays);
    m_ArrayStack.assign_external(arrays, arrays + kInlineArrays);
    m_ArrayStack.clear();
    if (kept != nullptr)
        m_Cache.InitRead(*kept, cacher, position, size);
    else
        m_Cache.InitRead(cacher, position, size);
}

// The constructor built just one of the two transfers, chosen by this flag, so the same flag must
// choose the destructor. m_Cache refers to the reader inside that transfer and is not valid
// afterwards.
ConvertingReadTransfer::~ConvertingReadTransfer()
{
    if (m_SwappedPlainKind)
        m_SwappedPlain.~SwappedBinaryReadTransfer();
    else
        m_Plain.~BinaryReadTransfer();
}

// Plan nodes are addressed by their index in the stored tree. A plan made from another tree, or a
// root that is not node 0, would pair fields with the wrong facts, so the plan is dropped and
// lookups go on without one.
void ConvertingReadTransfer::UsePlan(ConvertingReadPlan* plan)
{
    if (plan == nullptr || m_StoredRoot.IsNull() || &plan->GetStoredTree() != m_StoredRoot.GetTree() ||
        m_StoredRoot.GetIndex() != 0)
    {
        m_Plan = nullptr;
        return;
    }
    m_Plan = plan;
    // An object size that wraps past the 64-bit range counts as having no end of its own; the
    // source's length then sets the limit.
    const uint64_t end = m_ObjectStart + m_ObjectSize < m_ObjectStart ? UINT64_MAX : m_ObjectStart + m_ObjectSize;
    const uint64_t source = m_Cache.GetSourceLength();
    // An object at 100 of size 50 in a source of 140 bytes gives 140: measured data must lie in
    // the object and also exist in the source.
    m_PlainLimit = end < source ? end : source;
}

// [SECTION] Lookups
void ConvertingReadTransfer::PushField(const TypeTreeIterator& node, const char* typeName, uint64_t position)
{
    // The slot may still hold values of an entry popped earlier, so the members are set one by one
    // below. scanChild is not, and means something only once scanStarted is true.
    m_FieldStack.resize_without_fill(m_FieldStack.size() + 1);  // written in place
    FieldEntry& entry = m_FieldStack.back();
    entry.storedNode = node;
    entry.expectedType = typeName;
    entry.position = position;
    entry.expectedVersion = 1;
    entry.scanPosition = position;
    // 0 stands for an end that is not known.
    entry.scanChildEnd = 0;
    entry.scanStarted = false;
    entry.isArray = node.GetNode().isArray != 0;
    // Growing the stack can move its entries, so the pointer is taken again after each push.
    m_CurrentEntry = &entry;
}

// Each result except kStoredFieldMissing leaves an entry on the stack that EndTransfer must pop,
// also when the type needs a conversion. With no field open, the stored root is taken whatever its
// name is; a different name is logged and the read goes on.
int ConvertingReadTransfer::BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter,
                                          bool forceMatch)
{
    // The first lookup is the root.
    if (m_CurrentEntry == nullptr)
    {
        if (converter != nullptr)
            *converter = nullptr;
        m_DidReadLastField = false;
        if (m_StoredRoot.IsNull())
            return kStoredFieldMissing;
        if (!SameStoredName(m_StoredRoot, name))
            ErrorString("name != m_OldBaseType.Name()");
        PushField(m_StoredRoot, typeName, m_ObjectStart);
        return kStoredFieldMatches;
    }
    // The lookup works on the parent's entry, so the child can be pushed only after it.
    const int result = FindField(name, typeName, converter, forceMatch);
    if (result != kStoredFieldMissing)
        PushField(m_FoundNode, typeName, m_FoundPosition);
    return result;
}

// A short cut for a caller that asks for the first child with its exact name and type. It needs a
// plan to be set, and it records the find without pushing an entry. A false answer leaves the scan
// state alone, so an ordinary lookup can follow. Arrays are refused because their elements depend
// on the element counter.
bool ConvertingReadTransfer::StepToFirstField(const char* name, const char* typeName)
{
    FieldEntry& entry = *m_CurrentEntry;
    if (entry.isArray)
        return false;
    const TypeTreeIterator first = entry.storedNode.FirstChild();
    if (first.IsNull())
        return false;
    ConvertingReadPlan::Node& node = m_Plan->m_Nodes[(size_t)first.GetIndex()];
    if (!SameText(node.name, node.nameAsked, name) || !SameText(node.type, node.typeAsked, typeName))
        return false;
    m_DidReadLastField = false;
    entry.scanChild = first;
    entry.scanPosition = entry.position;
    entry.scanChildEnd = 0;
    entry.scanStarted = true;
    m_LastLookupExact = true;
    m_FoundNode = first;
    m_FoundPosition = entry.position;
    return true;
}

// Leaves the node and its position in m_FoundNode and m_FoundPosition. The scan then rests on the
// found field, not behind it, so asking for the same name again finds it again. With 4-byte fields
// a and b stored at 100, asking for b after a skips from 100 to 104; asking for a afterwards runs
// off the end and finds it in the second pass.
int ConvertingReadTransfer::FindField(const char* name, const char* typeName, ConversionFunction* converter,
                                      bool forceMatch)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastField = false;

    // Forward from where the previous lookup stopped, then once more from the start, where
    // a former name matches as well.
    FieldEntry& entry = *m_CurrentEntry;
    // The first lookup in a field starts at its first child, found only then: most fields
    // are leaves and never look up.
    TypeTreeIterator match;
    uint64_t position = 0;
    bool exact = true;
    // Fields read in stored order: when the next sibling has the name, the field the scan
    // starts at has another one, so the scan would pass it and stop there.
    const ConvertingReadPlan::Node* scanned =
        m_Plan != nullptr && entry.scanStarted ? &m_Plan->m_Nodes[(size_t)entry.scanChild.GetIndex()] : nullptr;
    if (scanned != nullptr && scanned->nameDiffersFromNext &&
        SameStoredName(TypeTreeIterator(entry.scanChild.GetTree(), scanned->nextSibling), name))
    {
        // An end measured earlier spares walking the field; 0 means there is none, and
        // SkipStoredData works it out.
        position = entry.scanChildEnd != 0 && !m_Cache.IsOutOfBounds() ? entry.scanChildEnd
                                                                       : SkipStoredData(entry.scanChild, entry.scanPosition);
        match = TypeTreeIterator(entry.scanChild.GetTree(), scanned->nextSibling);
    }
    else
    {
        match = entry.scanStarted ? entry.scanChild : entry.storedNode.FirstChild();
        position = entry.scanStarted ? entry.scanPosition : entry.position;
        // A plain read measured where the field the scan starts at ends.
        uint64_t knownEnd = entry.scanStarted ? entry.scanChildEnd : 0;
        while (!match.IsNull() && !SameStoredName(match, name))
        {
            position = knownEnd != 0 && !m_Cache.IsOutOfBounds() ? knownEnd : SkipStoredData(match, position);
            // The known end belongs to the field the scan started at, so those after it have to be
            // measured.
            knownEnd = 0;
            match = NextStoredSibling(match);
        }
    }
    if (match.IsNull())
    {
        // Former names are tried in this pass alone, so a field further on that bears the current
        // name is preferred to one with a former name.
        match = entry.storedNode.FirstChild();
        position = entry.position;
        while (!match.IsNull())
        {
            if (SameStoredName(match, name))
                break;
            if (IsFormerName(entry.expectedType, name, StoredName(match)))
            {
                exact = false;
                break;
            }
            position = SkipStoredData(match, position);
            match = NextStoredSibling(match);
        }
        // Nothing in the entry has changed yet, so after a missing field the next lookup goes on
        // from the old place.
        if (match.IsNull())
            return kStoredFieldMissing;
    }
    // The remembered end is valid for one field at one position and is dropped as soon as the scan
    // rests anywhere else.
    if (match != entry.scanChild || position != entry.scanPosition || !entry.scanStarted)
        entry.scanChildEnd = 0;
    entry.scanChild = match;
    entry.scanPosition = position;
    entry.scanStarted = true;
    m_LastLookupExact = exact;

    // An array's element: the counter says which one.
    if (entry.storedNode.GetNode().isArray && match.GetIndex() != entry.storedNode.GetIndex() + 1 &&
        m_CurrentArrayEntry != nullptr)
    {
        // The node right after the array's own is its size, which is not counted. scanPosition
        // keeps the position of element 0, and the element's offset goes into the local position
        // only, so later lookups start from the same base.
        ArrayEntry& array = *m_CurrentArrayEntry;
        const int32_t index = array.elementCounter;
        const TypeTreeNode& element = match.GetNode();
        if (IsVariableOrAligned(element))
        {
            int32_t walked = 0;
            uint64_t at = position;
            // Continues from the last element found instead of element 0. With elements of 8 and
            // 12 bytes from 104, finding element 1 caches 112, and element 2 then needs one step
            // to 124. Going back to a lower index walks from the start again.
            if (array.cachedIndex <= index && array.cachedPosition >= 0)
            {
                walked = array.cachedIndex;
                at = (uint64_t)array.cachedPosition;
            }
            while (walked < index)
            {
                const uint64_t next = SkipStoredData(match, at);
                // The walk depends only on the position: an element that takes no bytes
                // means every later one takes none either.
                if (next == at)
                    break;
                at = next;
                ++walked;
            }
            array.cachedIndex = index;
            array.cachedPosition = (int64_t)at;
            position = at;
        }
        else
            position += (uint64_t)index * (uint64_t)element.byteSize;
        // The next lookup gets the following element without being told; the test keeps index + 1
        // from overflowing.
        if (index < kNoCachedIndex)
            array.elementCounter = index + 1;
    }

    m_FoundNode = match;
    m_FoundPosition = position;

    const TypeTreeNode& stored = match.GetNode();
    if (forceMatch || SameStoredType(match, typeName))
    {
        if (stored.byteSize < 0)
            return kStoredFieldMatches;
        // A fixed size without alignment flags means no padding is involved, which the distinct
        // result tells the caller.
        return (stored.metaFlags & kAlignmentFlags) == 0 ? kStoredFieldMatchesAsBytes : kStoredFieldMatches;
    }
    // The result asks for a conversion whatever is found here, so the converter must be tested
    // before it is called, as BeginArrayTransfer does.
    if (converter != nullptr)
        *converter = FindConversion(match.GetType(), typeName);
    return kStoredFieldNeedsConversion;
}

// The parent's entry becomes current again with its scan state intact. Once the stack is empty,
// the next BeginTransfer starts from the root again.
void ConvertingReadTransfer::EndTransfer()
{
    if (!m_FieldStack.empty())
        m_FieldStack.pop_back();
    m_CurrentEntry = m_FieldStack.empty() ? nullptr : &m_FieldStack.back();
    m_DidReadLastField = true;
}

// On success a field entry and an array entry are open, and EndArrayTransfer closes both. When the
// field is missing, nothing is pushed and count keeps the caller's value.
bool ConvertingReadTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& count)
{
    if (BeginTransfer(name, typeName, nullptr) == kStoredFieldMissing)
        return false;

    ConversionFunction converter = nullptr;
    const int sizeResult = BeginTransfer("size", "int", &converter);
    if (sizeResult != kStoredFieldMissing)
    {
        // Taken while the size field is still the current entry: the elements follow its 4 bytes.
        const uint64_t elementsStart = GetStoredPosition() + 4;
        if (sizeResult > 0)
        {
            int32_t stored = 0;
            ReadStoredValue(stored);
            count = stored;
        }
        else if (converter != nullptr)
            converter(&count, *this);
        EndTransfer();

        // Elements take at least their fixed size, and at least one byte, each.
        const TypeTreeIterator element = ArrayElement(m_CurrentEntry->storedNode);
        const int32_t elementSize = element.IsNull() ? 1 : element.GetNode().byteSize;
        // A count of 1000 with 12-byte elements needs 12000 bytes in the rest of the object. If
        // they are not there, the reader fails and the caller sees an empty array instead of
        // sizing a container from a corrupt count.
        if (!CheckStoredCount(count, elementSize > 1 ? (uint64_t)elementSize : 1, elementsStart))
            count = 0;
    }

    ArrayEntry array;
    array.elementCounter = 0;
    array.cachedPosition = -1;
    array.cachedIndex = kNoCachedIndex;
    // Pushed after the size lookup, so the counter starts at the first element. An array inside an
    // element gets its own entry and leaves the outer counter alone.
    m_ArrayStack.PushBack(array);
    m_CurrentArrayEntry = &m_ArrayStack.back();
    m_DidReadLastField = false;
    return true;
}

// Makes the enclosing array current again, so its counter carries on where it was, and then pops
// the array's field entry.
void ConvertingReadTransfer::EndArrayTransfer()
{
    if (!m_ArrayStack.empty())
        m_ArrayStack.pop_back();
    m_CurrentArrayEntry = m_ArrayStack.empty() ? nullptr : &m_ArrayStack.back();
    EndTransfer();
}

void ConvertingReadTransfer::SetArrayElementIndex(int32_t index)
{
    // A negative index becomes 0. The cached walk is kept, because FindField uses it only for its
    // own index or a higher one.
    if (m_CurrentArrayEntry != nullptr)
        m_CurrentArrayEntry->elementCounter = index > 0 ? index : 0;
}

// Points the current field at another place in the object, so its children are then looked up
// there. The root cannot be moved, hence the test for two entries.
void ConvertingReadTransfer::MoveStoredField(uint64_t position)
{
    if (m_CurrentEntry == nullptr || m_FieldStack.size() < 2)
        return;
    if (position < m_ObjectStart)
    {
        // No stored field lies before the object, so the reader is made to fail by asking for
        // UINT64_MAX bytes from a valid position.
        m_Cache.SetPosition(m_ObjectStart);
        m_Cache.CheckReadLength(UINT64_MAX);
        return;
    }
    const int32_t byteSize = m_CurrentEntry->storedNode.GetNode().byteSize;
    if (!CheckStoredCount(1, byteSize > 0 ? (uint64_t)byteSize : 0, position))
        return;
    // The scan state was measured from the old position, so it is reset together with it.
    m_CurrentEntry->position = position;
    m_CurrentEntry->scanPosition = position;
    m_CurrentEntry->scanChildEnd = 0;
    m_CurrentEntry->scanStarted = false;
}

TypeTreeIterator ConvertingReadTransfer::GetStoredNode() const
{
    return m_CurrentEntry != nullptr ? m_CurrentEntry->storedNode : m_StoredRoot;
}

uint64_t ConvertingReadTransfer::GetStoredPosition() const
{
    return m_CurrentEntry != nullptr ? m_CurrentEntry->position : m_ObjectStart;
}

void ConvertingReadTransfer::SetExpectedTypeName(const char* typeName)
{
    if (m_CurrentEntry != nullptr)
        m_CurrentEntry->expectedType = typeName;
}

bool ConvertingReadTransfer::IsFormerName(const char* typeName, const char* currentName, const char* storedName) const
{
    // The table given to this transfer is asked first; the global one is consulted only if that
    // gives no match, and it may not exist.
    if (m_RenamedFields != nullptr && m_RenamedFields->IsFormerName(typeName, currentName, storedName))
        return true;
    const RenamedFieldTable* global = GetRenamedFieldTableIfExists();
    if (global == nullptr)
        return false;
    size_t count = 0;
    const RenamedFieldTable::Entry* entries = global->Find(typeName, currentName, &count);
    return IsInSet(entries, count, storedName);
}

// [SECTION] Skipping stored data
int32_t ConvertingReadTransfer::ReadStoredInt32At(uint64_t position)
{
    // Moves the shared cursor behind the value, so whoever reads field data after a walk has to
    // place the cursor again.
    int32_t value = 0;
    m_Cache.ReadAt(value, position);
    if (ConvertEndianess())
        SwapEndianBytes(value);
    return value;
}

// The product cannot overflow, as count is below 2^31 and the callers' sizes come from int32_t
// values. For an object at 100 of size 50, 20 bytes are left at 130: five 4-byte elements pass,
// six fail the reader. A count of 0 passes while the reader is intact.
bool ConvertingReadTransfer::CheckStoredCount(int32_t count, uint64_t minimumBytes, uint64_t position)
{
    const uint64_t end = m_ObjectStart + m_ObjectSize;
    const uint64_t left = position <= end ? end - position : 0;
    if (count >= 0 && (uint64_t)count * minimumBytes <= left && !m_Cache.IsOutOfBounds())
        return true;
    // Fail the reader as a read past the range would: the message, zeros from now on.
    m_Cache.SetPosition(position);
    // A negative count has no byte length, so the largest possible one is asked for.
    m_Cache.CheckReadLength(count < 0 ? UINT64_MAX : (uint64_t)count * minimumBytes);
    return false;
}

// Answers the position behind the node, its trailing alignment included. An aligned array of five
// 1-byte elements at 100 goes to 104 after the count, to 109 after the elements and to 112 after
// rounding. Reading counts moves the cursor.
uint64_t ConvertingReadTransfer::SkipStoredData(const TypeTreeIterator& node, uint64_t position)
{
    // A failed reader only yields zeros: nothing more to learn from walking.
    if (m_Cache.IsOutOfBounds())
        return position;

    const TypeTreeNode& stored = node.GetNode();
    // Alignment inside a node makes its length depend on where it starts, so such a node is walked
    // even when it has a byte size.
    if (stored.byteSize >= 0 && (stored.metaFlags & kAnyChildUsesAlignBytesFlag) == 0)
        position += (uint64_t)stored.byteSize;
    else if (stored.isArray)
    {
        const int32_t count = ReadStoredInt32At(position);
        position += 4;
        const TypeTreeIterator element = ArrayElement(node);
        if (!element.IsNull() && count != 0)
        {
            const TypeTreeNode& elementNode = element.GetNode();
            // An element's own alignment matters here too, since the padding falls between
            // elements and a multiplication would miss it.
            if (!IsVariableOrAligned(elementNode))
            {
                if (!CheckStoredCount(count, (uint64_t)elementNode.byteSize, position))
                    return position;
                position += (uint64_t)count * (uint64_t)elementNode.byteSize;
            }
            else
            {
                if (!CheckStoredCount(count, 1, position))
                    return position;
                for (int32_t i = 0; i < count; ++i)
                {
                    const uint64_t next = SkipStoredData(element, position);
                    // Also ends the loop once the reader has failed, because the position then no
                    // longer advances.
                    if (next == position)
                        break;
                    position = next;
                }
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            position = SkipStoredData(child, position);
    }
    if (stored.metaFlags & kAlignBytesFlag)
        position = (position + 3) & ~(uint64_t)3;
    return position;
}

// [SECTION] Versions
void ConvertingReadTransfer::SetVersion(int version)
{
    // Applies to the field that is open now; one that never sets a version is compared as version
    // 1.
    if (m_CurrentEntry != nullptr)
        m_CurrentEntry->expectedVersion = version;
}

bool ConvertingReadTransfer::IsCurrentVersion() const
{
    return m_CurrentEntry != nullptr && m_CurrentEntry->storedNode.GetNode().version == m_CurrentEntry->expectedVersion;
}

bool ConvertingReadTransfer::IsStoredVersion(int version) const
{
    // Without a stored node the data counts as version 1, here and in IsStoredVersionAtMost.
    return GetStoredNode().IsNull() ? version == 1 : GetStoredNode().GetNode().version == version;
}

bool ConvertingReadTransfer::IsStoredVersionAtMost(int version) const
{
    return GetStoredNode().IsNull() ? 1 <= version : GetStoredNode().GetNode().version <= version;
}

// [SECTION] Typeless data
void ConvertingReadTransfer::TransferTypeless(uint32_t* byteSize, const char* name, int)
{
    // Only the length is found here. It becomes 0 for a missing field and for a count that the
    // rest of the object cannot hold.
    int32_t count = 0;
    if (!BeginArrayTransfer(name, "TypelessData", count))
    {
        *byteSize = 0;
        return;
    }
    *byteSize = count > 0 ? (uint32_t)count : 0;
    EndArrayTransfer();
}

void ConvertingReadTransfer::TransferTypelessData(uint32_t byteSize, void* data, int)
{
    // Reads from wherever the cursor stands, so it has to follow TransferTypeless with no other
    // read or lookup between them.
    if (byteSize != 0 && data != nullptr)
        m_Cache.ReadDirect(data, byteSize);
}

// [SECTION] Plain fields
void ConvertingReadTransfer::CheckPlain(ConvertingReadPlan::Node& node, const TypeTree& generated) const
{
    // The top node's own trailing alignment is left out of the comparison, since that padding lies
    // behind the field's data.
    node.plain = SameSubtreeForPlainRead(m_FoundNode, generated.Root(), kAnyChildUsesAlignBytesFlag);
    // The general case is set first, so the early returns below leave a shape that makes no
    // promise about the layout.
    node.shape = ConvertingReadPlan::kShapeWalked;
    node.elementSize = 0;
    if (!node.plain)
        return;
    // What MeasureStored would walk, when it comes to a size or a count and a run.
    const TypeTreeNode& top = m_FoundNode.GetNode();
    if (top.byteSize >= 0 && (top.metaFlags & kAnyChildUsesAlignBytesFlag) == 0)
    {
        node.shape = ConvertingReadPlan::kShapeFixed;
        return;
    }
    // Structures of one field down to an array of fixed-size elements, nothing aligned inside.
    TypeTreeIterator at = m_FoundNode;
    // A structure whose one field is an array of unaligned 12-byte elements ends as kShapeCounted
    // with elementSize 12. A second field beside the array, or a variable-sized element, keeps it
    // at kShapeWalked, because one count would no longer give the length.
    for (;;)
    {
        const TypeTreeNode& n = at.GetNode();
        if (n.byteSize >= 0 || (n.metaFlags & kAnyChildUsesAlignBytesFlag) != 0)
            return;
        // Padding after an inner node would be part of the field, yet count times element size
        // would not include it.
        if (at != m_FoundNode && (n.metaFlags & kAlignBytesFlag) != 0)
            return;
        if (n.isArray)
            break;
        const TypeTreeIterator child = at.FirstChild();
        if (child.IsNull() || !child.NextSibling().IsNull())
            return;
        at = child;
    }
    const TypeTreeIterator element = ArrayElement(at);
    if (element.IsNull() || IsVariableOrAligned(element.GetNode()))
        return;
    node.shape = ConvertingReadPlan::kShapeCounted;
    node.elementSize = element.GetNode().byteSize;
}

// Finds where a field's data ends without making the reader fail for a bad count or length: it
// answers false and leaves end unset. Unlike SkipStoredData, it does not include the node's own
// trailing alignment, so callers add that with AlignedAfter.
bool ConvertingReadTransfer::MeasureStored(const TypeTreeIterator& node, uint64_t position, uint64_t& end)
{
    // As SkipStoredData walks, with the stricter of the count checks either read makes.
    const TypeTreeNode& stored = node.GetNode();
    // Tested first because the subtraction below would wrap for a position past the limit.
    if (position > m_PlainLimit)
        return false;
    const uint64_t left = m_PlainLimit - position;
    if (stored.byteSize >= 0 && (stored.metaFlags & kAnyChildUsesAlignBytesFlag) == 0)
    {
        if ((uint64_t)stored.byteSize > left)
            return false;
        end = position + (uint64_t)stored.byteSize;
        return true;
    }
    if (stored.isArray)
    {
        // Reading a count that is not wholly there would make the reader fail and log, which
        // measuring must not do.
        if (left < 4)
            return false;
        const int32_t count = ReadStoredInt32At(position);
        position += 4;
        if (count < 0)
            return false;
        const TypeTreeIterator element = ArrayElement(node);
        if (!element.IsNull() && count != 0)
        {
            const TypeTreeNode& elementNode = element.GetNode();
            const uint64_t least = elementNode.byteSize > 1 ? (uint64_t)elementNode.byteSize : 1;
            // left was taken before the count was read, hence the 4. With a limit of 200 and an
            // array at 180, 16 bytes remain: four 4-byte elements fit, five do not.
            if ((uint64_t)count * least > left - 4)
                return false;
            if (!IsVariableOrAligned(elementNode))
                position += (uint64_t)count * (uint64_t)elementNode.byteSize;
            else
            {
                for (int32_t i = 0; i < count; ++i)
                {
                    uint64_t elementEnd = 0;
                    if (!MeasureStored(element, position, elementEnd))
                        return false;
                    const uint64_t next = AlignedAfter(elementNode, elementEnd);
                    // An element that takes no bytes would be measured the same way each time, so
                    // the rest are skipped.
                    if (next == position)
                        break;
                    position = next;
                }
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            uint64_t childEnd = 0;
            if (!MeasureStored(child, position, childEnd))
                return false;
            position = AlignedAfter(child.GetNode(), childEnd);
        }
    }
    // Rounding can step over the limit even when the data fits: a child ending at 197 is aligned
    // to 200, which is past a limit of 198.
    if (position > m_PlainLimit)
        return false;
    end = position;
    return true;
}

