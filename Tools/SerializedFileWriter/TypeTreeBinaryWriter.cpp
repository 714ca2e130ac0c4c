/*
 * Writes a flat list of tree nodes in one of two file forms, and walks the same kind of list over
 * an object's data to reverse its byte order in place. The nodes stand in depth-first order, each
 * with its depth, so a subtree is the run of deeper nodes behind its top; SubtreeEnd finds where
 * that run ends, and both the nested form and the swap step from child to child with it. The swap
 * keeps one position in the data that moves with each field, so nodes must be visited in the order
 * the fields were written.
 */
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/SerializedFileWriter/WriterByteSink.h"

namespace
{
    // The index after node i's whole subtree.
    int SubtreeEnd(const dynamic_array<TypeTreeNode>& nodes, int i)
    {
        // For the depths 0 1 2 2 1, the subtree of node 1 ends at 4 and that of node 0 at 5, the
        // list's end.
        const int depth = nodes[(size_t)i].depth;
        int j = i + 1;
        while (j < (int)nodes.size() && nodes[(size_t)j].depth > depth)
            ++j;
        return j;
    }

    int DirectChildCount(const dynamic_array<TypeTreeNode>& nodes, int i)
    {
        const int depth = nodes[(size_t)i].depth;
        const int end = SubtreeEnd(nodes, i);
        int count = 0;
        for (int j = i + 1; j < end; ++j)
            if (nodes[(size_t)j].depth == depth + 1)
                ++count;
        return count;
    }

    void WriteBlockForm(const TypeTree& tree, WriterByteSink& sink)
    {
        const dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
        const dynamic_array<char>& strings = tree.StringBuffer();
        // Both counts come first because the strings' place depends on them: a node takes 24
        // bytes, so the strings start 8 + 24 * count bytes in.
        sink.U32((uint32_t)nodes.size());
        sink.U32((uint32_t)strings.size());
        for (const TypeTreeNode& node : nodes)
        {
            sink.I16(node.version);
            sink.U8(node.depth);
            sink.U8(node.isArray);
            sink.I32(node.typeNameOffset);
            sink.I32(node.nameOffset);
            sink.I32(node.byteSize);
            sink.I32(node.index);
            sink.U32(node.metaFlags);
        }
        sink.Bytes(strings.data(), strings.size());
    }

    // The node, then its children, each in full (formats 5 to 9 and 11 store index and meta
    // flags; only 2 and 3, which the writer does not make, differ).
    int WriteNestedNode(const TypeTree& tree, int i, WriterByteSink& sink)
    {
        const dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
        const TypeTreeNode& node = nodes[(size_t)i];
        sink.Text(tree.GetName(node.typeNameOffset));
        sink.Text(tree.GetName(node.nameOffset));
        sink.I32(node.byteSize);
        sink.I32(node.index);
        sink.I32(node.isArray);
        sink.I32(node.version);
        sink.U32(node.metaFlags);
        // Written before the children, since nothing else marks where they end.
        sink.I32(DirectChildCount(nodes, i));
        int j = i + 1;
        const int end = SubtreeEnd(nodes, i);
        while (j < end)
            j = WriteNestedNode(tree, j, sink);
        return end;
    }

    void Reverse(uint8_t* p, size_t n)
    {
        // Needs n of at least 1, as n - 1 would wrap for 0; SwapNode passes 4 or a checked leaf
        // size.
        for (size_t a = 0, b = n - 1; a < b; ++a, --b)
        {
            const uint8_t t = p[a];
            p[a] = p[b];
            p[b] = t;
        }
    }

    bool IsLeafSize(int32_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

    // pos stays at or below size, which keeps size - pos from wrapping in the bounds checks.
    struct DataSwapper
    {
        const dynamic_array<TypeTreeNode>& nodes;
        uint8_t* data;
        size_t size;
        size_t pos;

        bool SwapLeaf(int32_t byteSize)
        {
            if (!IsLeafSize(byteSize) || size - pos < (size_t)byteSize)
                return false;
            Reverse(data + pos, (size_t)byteSize);
            pos += (size_t)byteSize;
            return true;
        }

        // Node i and its subtree; answers false on any disagreement with the data.
        bool SwapNode(int i)
        {
            const TypeTreeNode& node = nodes[(size_t)i];
            const int end = SubtreeEnd(nodes, i);
            if (node.isArray)
            {
                // Children: "size" (int), then "data", the element.
                const int sizeChild = i + 1;
                if (sizeChild >= end)
                    return false;
                const int dataChild = SubtreeEnd(nodes, sizeChild);
                if (dataChild >= end || size - pos < 4)
                    return false;
                // Read before the reversal, while the bytes still give the count in native order.
                int32_t count;
                memcpy(&count, data + pos, 4);
                Reverse(data + pos, 4);
                pos += 4;
                if (count < 0)
                    return false;
                const TypeTreeNode& element = nodes[(size_t)dataChild];
                // An element that is one plain leaf can be swapped in a row after a single size
                // check; an aligned one needs SwapNode for its padding.
                const bool leafElement = SubtreeEnd(nodes, dataChild) == dataChild + 1 &&
                                         (element.metaFlags & kAlignBytesFlag) == 0;
                if (leafElement)
                {
                    // The product is made in 64 bits: 0x40000000 elements of 4 bytes would wrap to
                    // 0 in 32.
                    if (!IsLeafSize(element.byteSize) || (uint64_t)(size - pos) < (uint64_t)count * (uint32_t)element.byteSize)
                        return false;
                    // Single bytes have no order, so the walk only steps over them.
                    if (element.byteSize == 1)
                        pos += (size_t)count;
                    else
                        for (int32_t k = 0; k < count; ++k)
                            SwapLeaf(element.byteSize);
                }
                else
                {
                    for (int32_t k = 0; k < count; ++k)
                        if (!SwapNode(dataChild))
                            return false;
                }
            }
            else if (end == i + 1)
            {
                // A class without fields is an empty root.
                if (node.byteSize != 0 && !SwapLeaf(node.byteSize))
                    return false;
            }
            else
            {
                for (int j = i + 1; j < end; j = SubtreeEnd(nodes, j))
                    if (!SwapNode(j))
                        return false;
            }
            if ((node.metaFlags & kAlignBytesFlag) != 0)
            {
                // Rounds up from the start of the object's data: 9 becomes 12, and 12 stays.
                const size_t aligned = (pos + 3) & ~(size_t)3;
                if (aligned > size)
                    return false;
                pos = aligned;
            }
            return true;
        }
    };
}

void WriteTypeTreeBinary(const TypeTree& tree, int formatVersion, bool bigEndian, dynamic_array<uint8_t>& out)
{
    WriterByteSink sink(out, bigEndian);
    // For an empty tree the block form still writes its two counts, while the nested form writes
    // nothing.
    if (TypeTree::UsesBlockForm(formatVersion))
        WriteBlockForm(tree, sink);
    else if (tree.GetNodeCount() != 0)
        WriteNestedNode(tree, 0, sink);
}

bool SwapObjectDataByTree(const TypeTree& tree, uint8_t* data, size_t size)
{
    if (tree.GetNodeCount() == 0)
        return size == 0;
    DataSwapper swapper{tree.Nodes(), data, size, 0};
    // A walk that stops early leaves bytes the tree does not describe, so that is a failure too.
    return swapper.SwapNode(0) && swapper.pos == size;
}
