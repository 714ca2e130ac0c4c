/*
 * Builds, reads, compares and prints a flat pre-order array of nodes in which depth alone encodes
 * the links between parent and child. Names sit outside the nodes as offsets. ReadBinary picks one
 * of two stored forms: the block form copies the node array whole and then validates it, while the
 * nested form grows it node by node through recursion. Both read through a local cursor, so the
 * caller's position moves on success alone, but the tree may already be overwritten when a read
 * fails. Navigation, equality and the dump rely on the depth order that the readers enforce.
 */
#include "Runtime/Objects/Serialize/TypeTree.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/BaseObjects/CommonStringTable.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"

namespace
{
    const char kInvalidHeaderMessage[] = "Fatal error while reading file. Header is invalid!";

    TypeTreeNode NewNode(uint8_t depth)
    {
        TypeTreeNode node;
        node.version = 1;
        node.depth = depth;
        node.isArray = 0;
        node.typeNameOffset = 0;
        node.nameOffset = 0;
        node.byteSize = -1;
        node.index = -1;
        node.metaFlags = 0;
        return node;
    }

    uint16_t Swap16(uint16_t v) { return (uint16_t)((v >> 8) | (v << 8)); }
    uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

    // Leaves the cursor where it was when fewer than four bytes remain. The copy goes through
    // memcpy because the input may not be aligned for a 32-bit read.
    bool ReadUInt32(const uint8_t** cursor, const uint8_t* end, bool swapBytes, uint32_t* value)
    {
        if (end - *cursor < 4)
            return false;
        memcpy(value, *cursor, 4);
        if (swapBytes)
            *value = Swap32(*value);
        *cursor += 4;
        return true;
    }

    // A zero-ended text that ends before end.
    const char* ReadText(const uint8_t** cursor, const uint8_t* end)
    {
        if (*cursor >= end)
            return nullptr;
        // The search stops at end, so a text whose zero is missing is refused rather than read
        // past the input. The result points into the input and lives no longer than it; StoreName
        // makes the lasting copy.
        const uint8_t* zero = static_cast<const uint8_t*>(memchr(*cursor, 0, (size_t)(end - *cursor)));
        if (zero == nullptr)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(*cursor);
        *cursor = zero + 1;
        return text;
    }

    // A name offset that names a zero-ended text inside its buffer.
    bool IsValidNameOffset(int32_t offset, const dynamic_array<char>& buffer)
    {
        const uint32_t raw = (uint32_t)offset;
        // Bit 31 picks the buffer: 0x80000005 is checked as position 5 of the common strings,
        // 0x00000005 as position 5 of the tree's own buffer, where a closing zero must also
        // follow, since strcmp and the like run on until they meet one.
        if (raw & TypeTree::kCommonStringBit)
            return (raw & ~TypeTree::kCommonStringBit) < CommonStringTable::kBufferSize;
        return raw < buffer.size() && memchr(buffer.data() + raw, 0, buffer.size() - raw) != nullptr;
    }
}

// [SECTION] TypeTree
TypeTree::TypeTree(MemLabelIdentifier label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    m_Nodes.PushBack(NewNode(0));
}

TypeTree::TypeTree(const TypeTree& other)
    : m_Nodes(other.m_Nodes), m_StringBuffer(other.m_StringBuffer), m_ByteOffsets(other.m_ByteOffsets)
{
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    m_Nodes = other.m_Nodes;
    m_StringBuffer = other.m_StringBuffer;
    m_ByteOffsets = other.m_ByteOffsets;
    return *this;
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.PushBack(NewNode(0));
}

TypeTreeIterator TypeTree::Root() const
{
    return m_Nodes.empty() ? TypeTreeIterator() : TypeTreeIterator(this, 0);
}

int32_t TypeTree::StoreName(const char* text)
{
    if (text == nullptr)
        text = "";
    if (const char* common = FindCommonString(text))
        return (int32_t)((uint32_t)(common - GetCommonStringBuffer()) | kCommonStringBit);
    const size_t length = strlen(text);
    const char* buffer = m_StringBuffer.data();
    const size_t size = m_StringBuffer.size();
    // Walks the buffer entry by entry, so a match starts at an entry and not inside one. With foo
    // and bar stored, each with its zero, bar gives 4, while ar matches no entry and goes in at 8.
    for (size_t at = 0; at < size;)
    {
        const size_t entry = strnlen(buffer + at, size - at);
        if (entry == length && memcmp(buffer + at, text, length) == 0 && at + length < size)
            return (int32_t)at;
        at += entry + 1;
    }
    const size_t at = m_StringBuffer.size();
    m_StringBuffer.resize_without_fill(at + length + 1);
    memcpy(m_StringBuffer.data() + at, text, length + 1);
    return (int32_t)at;
}

int TypeTree::AppendChild(int parentIndex, const char* typeName, const char* name)
{
    TypeTreeNode node = NewNode((uint8_t)(m_Nodes[(size_t)parentIndex].depth + 1));
    node.typeNameOffset = StoreName(typeName);
    node.nameOffset = StoreName(name);
    m_Nodes.PushBack(node);
    return (int)m_Nodes.size() - 1;
}

void TypeTree::SetByteOffset(int nodeIndex, int32_t offset)
{
    if (m_ByteOffsets.size() <= (size_t)nodeIndex)
        m_ByteOffsets.resize((size_t)nodeIndex + 1, -1);
    m_ByteOffsets[(size_t)nodeIndex] = offset;
}

// [SECTION] Binary forms
bool TypeTree::ReadBinary(const uint8_t** cursor, const uint8_t* end, int formatVersion, bool swapBytes)
{
    if (UsesBlockForm(formatVersion))
        return ReadBlockForm(cursor, end, swapBytes);
    return ReadNestedForm(cursor, end, formatVersion, swapBytes);
}

bool TypeTree::ReadBlockForm(const uint8_t** cursor, const uint8_t* end, bool swapBytes)
{
    const uint8_t* at = *cursor;
    uint32_t count = 0;
    uint32_t stringSize = 0;
    if (!ReadUInt32(&at, end, swapBytes, &count) || !ReadUInt32(&at, end, swapBytes, &stringSize))
        return false;
    // Worked out in 64 bits so that a large count cannot wrap: 0x10000000 nodes need 6442450944
    // bytes, which 32 bits would cut to 2147483648.
    const uint64_t needed = (uint64_t)24 * count + stringSize;
    if ((uint64_t)(end - at) < needed || count == 0)
        return false;

    m_Nodes.resize_without_fill(count, true);
    memcpy(m_Nodes.data(), at, (size_t)count * sizeof(TypeTreeNode));
    at += (size_t)count * sizeof(TypeTreeNode);
    m_StringBuffer.resize_without_fill(stringSize, true);
    if (stringSize != 0)
        memcpy(m_StringBuffer.data(), at, stringSize);
    at += stringSize;
    // Offsets of an earlier tree would otherwise be taken for those of the new nodes.
    m_ByteOffsets.clear();

    if (swapBytes)
    {
        // The depth and isArray fields are single bytes and have no byte order. The swap comes
        // before validation, which reads the name offsets as native values.
        for (TypeTreeNode& node : m_Nodes)
        {
            node.version = (int16_t)Swap16((uint16_t)node.version);
            node.typeNameOffset = (int32_t)Swap32((uint32_t)node.typeNameOffset);
            node.nameOffset = (int32_t)Swap32((uint32_t)node.nameOffset);
            node.byteSize = (int32_t)Swap32((uint32_t)node.byteSize);
            node.index = (int32_t)Swap32((uint32_t)node.index);
            node.metaFlags = Swap32(node.metaFlags);
        }
    }
    if (!ValidateBlockForm())
        return false;
    *cursor = at;
    return true;
}

// Names inside their buffers; depth 0 once, at the start; each node at most one level
// deeper than the one before it.
bool TypeTree::ValidateBlockForm() const
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = m_Nodes[i];
        if (!IsValidNameOffset(node.typeNameOffset, m_StringBuffer) || !IsValidNameOffset(node.nameOffset, m_StringBuffer))
            return false;
        // FirstChild looks for a depth exactly one greater and Father for one exactly one less, so
        // a jump would leave nodes unreachable. Depths 0 1 2 1 pass; 0 2 and 0 1 0 fail. The sum
        // is an int, so depth 255 does not wrap.
        if (i == 0 ? node.depth != 0 : node.depth == 0 || node.depth > m_Nodes[i - 1].depth + 1)
            return false;
    }
    return true;
}

bool TypeTree::ReadNestedForm(const uint8_t** cursor, const uint8_t* end, int formatVersion, bool swapBytes)
{
    // ReadNestedNode fills a node that already exists; the reset supplies the root at index 0.
    Reset();
    const uint8_t* at = *cursor;
    if (!ReadNestedNode(&at, end, formatVersion, swapBytes, 0, 0))
        return false;
    *cursor = at;
    return true;
}

bool TypeTree::ReadNestedNode(const uint8_t** cursor, const uint8_t* end, int formatVersion, bool swapBytes,
                              int nodeIndex, int depth)
{
    // The root is depth 0, so 49 is the deepest level accepted. The limit bounds the recursion and
    // keeps the depth within its 8 bits.
    if (depth >= kMaxNestedDepth)
    {
        ErrorString(kInvalidHeaderMessage);
        return false;
    }
    const char* typeName = ReadText(cursor, end);
    const char* name = typeName != nullptr ? ReadText(cursor, end) : nullptr;
    if (name == nullptr)
        return false;
    // The two spellings are mapped to the names that the conversion table is keyed by, so that
    // stored and expected types can match by text.
    if (strcmp(typeName, "SInt32") == 0)
        typeName = "int";
    else if (strcmp(typeName, "UInt32") == 0)
        typeName = "unsigned int";
    // Stored before the node is taken by reference: storing may grow the buffers.
    const int32_t typeNameOffset = StoreName(typeName);
    const int32_t nameOffset = StoreName(name);

    // The stored order is byte size, index, is-array, version, meta flags, child count. Format 2
    // has one more word after the byte size, read and dropped; format 3 has no index and no meta
    // flags, so those keep the -1 and 0 set here.
    uint32_t byteSize = 0, index = (uint32_t)-1, isArray = 0, version = 0, metaFlags = 0, skipped = 0, childCount = 0;
    if (!ReadUInt32(cursor, end, swapBytes, &byteSize))
        return false;
    if (formatVersion == 2 && !ReadUInt32(cursor, end, swapBytes, &skipped))
        return false;
    if (formatVersion != 3 && !ReadUInt32(cursor, end, swapBytes, &index))
        return false;
    if (!ReadUInt32(cursor, end, swapBytes, &isArray) || !ReadUInt32(cursor, end, swapBytes, &version))
        return false;
    if (formatVersion != 3 && !ReadUInt32(cursor, end, swapBytes, &metaFlags))
        return false;
    if (!ReadUInt32(cursor, end, swapBytes, &childCount))
        return false;

    // Not used once the loop below starts, as PushBack may move the nodes.
    TypeTreeNode& node = m_Nodes[(size_t)nodeIndex];
    node.typeNameOffset = typeNameOffset;
    node.nameOffset = nameOffset;
    node.byteSize = (int32_t)byteSize;
    node.index = (int32_t)index;
    node.isArray = (uint8_t)(isArray & 0xFF);
    node.version = (int16_t)version;
    node.metaFlags = metaFlags;

    if (childCount > (uint32_t)kMaxNestedChildren)
    {
        ErrorString(kInvalidHeaderMessage);
        return false;
    }
    for (uint32_t i = 0; i < childCount; ++i)
    {
        // A child's whole subtree is read before the next child is added, which yields pre-order;
        // the new child is therefore the last node when its index is taken.
        m_Nodes.PushBack(NewNode((uint8_t)(depth + 1)));
        if (!ReadNestedNode(cursor, end, formatVersion, swapBytes, (int)m_Nodes.size() - 1, depth + 1))
            return false;
    }
    return true;
}

// [SECTION] TypeTreeIterator
TypeTreeIterator TypeTreeIterator::Father() const
{
    if (IsNull())
        return TypeTreeIterator();
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->Nodes();
    const int depth = nodes[(size_t)m_Index].depth;
    // Pre-order makes the first match going backwards the parent: for depths 0 1 2 2, index 3
    // passes index 2 and stops at 1. For the root the loop does not run.
    for (int i = m_Index - 1; i >= 0; --i)
    {
        if (nodes[(size_t)i].depth == depth - 1)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastChild() const
{
    TypeTreeIterator child = FirstChild();
    if (child.IsNull())
        return child;
    for (TypeTreeIterator next = child.NextSibling(); !next.IsNull(); next = next.NextSibling())
        child = next;
    return child;
}

int TypeTreeIterator::GetChildCount() const
{
    int count = 0;
    for (TypeTreeIterator child = FirstChild(); !child.IsNull(); child = child.NextSibling())
        ++count;
    return count;
}

TypeTreeIterator TypeTreeIterator::FindChild(const char* name) const
{
    for (TypeTreeIterator child = FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        // With duplicate names the first in order wins.
        if (strcmp(child.GetName(), name) == 0)
            return child;
    }
    return TypeTreeIterator();
}

int32_t TypeTreeIterator::GetByteOffset() const
{
    const dynamic_array<int32_t>& offsets = m_Tree->ByteOffsets();
    return (size_t)m_Index < offsets.size() ? offsets[(size_t)m_Index] : -1;
}

// [SECTION] Equality
bool IsTypeTreeEqual(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    // Names are compared as text because equal names can sit at different offsets in two trees.
    // The XOR leaves the bits that differ and the mask keeps the align bit: 0x4001 against 0x0001
    // is unequal, 0x4001 against 0x4000 is not.
    if (na.byteSize != nb.byteSize || na.version != nb.version ||
        ((na.metaFlags ^ nb.metaFlags) & kAlignBytesFlag) != 0 || strcmp(a.GetName(), b.GetName()) != 0 ||
        strcmp(a.GetType(), b.GetType()) != 0)
        return false;
    TypeTreeIterator ca = a.FirstChild();
    TypeTreeIterator cb = b.FirstChild();
    for (; !ca.IsNull() && !cb.IsNull(); ca = ca.NextSibling(), cb = cb.NextSibling())
    {
        if (!IsTypeTreeEqual(ca, cb))
            return false;
    }
    // The loop ends when either side runs out; both must have, or one node has more children.
    return ca.IsNull() && cb.IsNull();
}

// [SECTION] Text dump
void DumpTypeTree(const TypeTreeIterator& root, core::string& out, bool withIndex)
{
    if (root.IsNull())
        return;
    const dynamic_array<TypeTreeNode>& nodes = root.GetTree()->Nodes();
    const int rootDepth = nodes[(size_t)root.GetIndex()].depth;
    for (size_t i = (size_t)root.GetIndex(); i < nodes.size(); ++i)
    {
        const TypeTreeNode& node = nodes[i];
        // The first node no deeper than the starting one lies outside its subtree, so an iterator
        // to an inner node prints that node and its descendants alone.
        if (i != (size_t)root.GetIndex() && node.depth <= rootDepth)
            break;
        const TypeTreeIterator it(root.GetTree(), (int)i);
        for (int d = rootDepth; d < node.depth; ++d)
            out.append("  ", 2);
        char numbers[128];
        out.append(it.GetType());
        out.push_back(' ');
        out.append(it.GetName());
        snprintf(numbers, sizeof(numbers), " size=%d", node.byteSize);
        out.append(numbers);
        if (node.version != 1)
        {
            snprintf(numbers, sizeof(numbers), " version=%d", node.version);
            out.append(numbers);
        }
        if (node.isArray)
            out.append(" array");
        if (withIndex)
        {
            snprintf(numbers, sizeof(numbers), " index=%d", node.index);
            out.append(numbers);
        }
        snprintf(numbers, sizeof(numbers), " flags=0x%x\n", node.metaFlags);
        out.append(numbers);
    }
}

core::string DumpTypeTree(const TypeTree& tree, bool withIndex)
{
    core::string out;
    DumpTypeTree(tree.Root(), out, withIndex);
    return out;
}
