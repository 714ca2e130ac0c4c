#pragma once
// [SECTION] Type trees: the description of a class's serialized fields.
// A TypeTree is a flat array of nodes in pre-order (each node followed by its whole
// subtree, depth 0 for the root), a buffer of the names that are not common strings, and
// per node the byte offset of the field inside the object (-1 unknown).
//
// Sections: node, TypeTree, TypeTreeIterator, equality, binary forms, text dump.
//
// Names: an offset with bit 31 set points into the common string buffer
// (CommonStringTable.h), otherwise into the tree's own buffer.
//
// Text dump (DumpTypeTree), one line per node, two spaces of indentation per depth:
//   <type> <name> size=<byte size>[ version=<v>][ array] flags=0x<meta flags hex>
// e.g.
//   Base MyClass size=-1 flags=0x8000
//     string m_Name size=-1 flags=0x4000
//       Array Array size=-1 array flags=0x4001
//   ...
// Tests of every area compare a class's generated tree with the expected text this way.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/CommonStringTable.h"

// [SECTION] Node: 24 bytes, also its form in the block-form binary tree.
struct TypeTreeNode
{
    int16_t version;        // the class's serialization version for this field
    uint8_t depth;          // 0 for the root, parent + 1 for a child
    uint8_t isArray;        // 1 for array nodes
    int32_t typeNameOffset;
    int32_t nameOffset;
    int32_t byteSize;       // fixed size of the field's data, -1 when variable
    int32_t index;          // running number in transfer order, -1 for none
    uint32_t metaFlags;
};
static_assert(sizeof(TypeTreeNode) == 24, "the node is its binary form");

class TypeTreeIterator;

// [SECTION] TypeTree
class TypeTree
{
public:
    enum : uint32_t { kCommonStringBit = 0x80000000u };

    // One root: version 1, depth 0, not an array, flags 0, names at offset 0, byte size -1,
    // index -1.
    explicit TypeTree(MemLabelIdentifier label = kMemTypeTree);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Back to the single new root.
    void Reset();

    TypeTreeIterator Root() const;
    int GetNodeCount() const { return (int)m_Nodes.size(); }

    dynamic_array<TypeTreeNode>& Nodes() { return m_Nodes; }
    const dynamic_array<TypeTreeNode>& Nodes() const { return m_Nodes; }
    dynamic_array<char>& StringBuffer() { return m_StringBuffer; }
    const dynamic_array<char>& StringBuffer() const { return m_StringBuffer; }
    dynamic_array<int32_t>& ByteOffsets() { return m_ByteOffsets; }
    const dynamic_array<int32_t>& ByteOffsets() const { return m_ByteOffsets; }

    // The offset for a name: a common string's (bit 31 set), an identical text of the
    // tree's buffer, or the text appended to the buffer.
    int32_t StoreName(const char* text);
    // The text of a stored offset; "" for an offset outside its buffer.
    const char* GetName(int32_t offset) const;

    // Appends a node after the last one as a child of parentIndex (depth + 1), every field
    // as a new child has it (version 1, flags 0, byte size -1, index -1); answers its index.
    // The parent must be the last node or an ancestor of it (pre-order).
    int AppendChild(int parentIndex, const char* typeName, const char* name);
    // The node's byte offset; grows the offsets with -1 as needed.
    void SetByteOffset(int nodeIndex, int32_t offset);

    // [SECTION] Binary forms, as a serialized file of that format version stores a type's
    // tree: the block form for versions 10 and 12+, the nested form otherwise. Reads from
    // *cursor up to end and moves *cursor behind the tree. False for a malformed tree
    // (the nested form's limits log "Fatal error while reading file. Header is invalid!");
    // the caller discards the tree then.
    bool ReadBinary(const uint8_t** cursor, const uint8_t* end, int formatVersion, bool swapBytes);
    static bool UsesBlockForm(int formatVersion) { return formatVersion >= 12 || formatVersion == 10; }

    enum { kMaxNestedChildren = 5000, kMaxNestedDepth = 50 };

private:
    bool ReadBlockForm(const uint8_t** cursor, const uint8_t* end, bool swapBytes);
    bool ReadNestedForm(const uint8_t** cursor, const uint8_t* end, int formatVersion, bool swapBytes);
    bool ReadNestedNode(const uint8_t** cursor, const uint8_t* end, int formatVersion, bool swapBytes, int nodeIndex,
                        int depth);
    bool ValidateBlockForm() const;

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
};

// [SECTION] TypeTreeIterator: {tree, node index}; a null tree is the null iterator.
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, int index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    int GetIndex() const { return m_Index; }
    const TypeTreeNode& GetNode() const { return m_Tree->Nodes()[m_Index]; }

    // The next node when it lies one level deeper, else null.
    TypeTreeIterator FirstChild() const;
    // The next node of the same depth before any shallower one, else null.
    TypeTreeIterator NextSibling() const;
    // The nearest earlier node one level up; null for the root.
    TypeTreeIterator Father() const;
    TypeTreeIterator LastChild() const;
    int GetChildCount() const;
    // The child of that name, else null.
    TypeTreeIterator FindChild(const char* name) const;

    const char* GetName() const { return m_Tree->GetName(GetNode().nameOffset); }
    const char* GetType() const { return m_Tree->GetName(GetNode().typeNameOffset); }
    // -1 when the offsets array is shorter.
    int32_t GetByteOffset() const;

    bool operator==(const TypeTreeIterator& other) const { return m_Tree == other.m_Tree && m_Index == other.m_Index; }
    bool operator!=(const TypeTreeIterator& other) const { return !(*this == other); }

private:
    const TypeTree* m_Tree;
    int m_Index;
};

// Inline: the converting read resolves names and steps through children for every field.
inline const char* TypeTree::GetName(int32_t offset) const
{
    const uint32_t raw = (uint32_t)offset;
    if (raw & kCommonStringBit)
    {
        const uint32_t at = raw & ~kCommonStringBit;
        return at < CommonStringTable::kBufferSize ? GetCommonStringBuffer() + at : "";
    }
    return raw < m_StringBuffer.size() ? m_StringBuffer.data() + raw : "";
}

inline TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    if (IsNull())
        return TypeTreeIterator();
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->Nodes();
    const size_t next = (size_t)m_Index + 1;
    if (next < nodes.size() && nodes[next].depth == nodes[(size_t)m_Index].depth + 1)
        return TypeTreeIterator(m_Tree, (int)next);
    return TypeTreeIterator();
}

inline TypeTreeIterator TypeTreeIterator::NextSibling() const
{
    if (IsNull())
        return TypeTreeIterator();
    const dynamic_array<TypeTreeNode>& nodes = m_Tree->Nodes();
    const int depth = nodes[(size_t)m_Index].depth;
    for (size_t i = (size_t)m_Index + 1; i < nodes.size(); ++i)
    {
        if (nodes[i].depth == depth)
            return TypeTreeIterator(m_Tree, (int)i);
        if (nodes[i].depth < depth)
            break;
    }
    return TypeTreeIterator();
}

// [SECTION] Equality: byte sizes, versions, names, type names and the 0x4000 flags agree,
// children pairwise equal with the same count. Is-array, index, other flags and byte
// offsets are not compared. Two null iterators are equal.
bool IsTypeTreeEqual(const TypeTreeIterator& a, const TypeTreeIterator& b);
inline bool IsTypeTreeEqual(const TypeTree& a, const TypeTree& b) { return IsTypeTreeEqual(a.Root(), b.Root()); }

// [SECTION] Text dump (format at the top); withIndex adds " index=<i>" to each line.
void DumpTypeTree(const TypeTreeIterator& root, core::string& out, bool withIndex = false);
core::string DumpTypeTree(const TypeTree& tree, bool withIndex = false);
