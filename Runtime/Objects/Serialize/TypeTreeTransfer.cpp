/*
 * Builds a type tree from the Begin and End calls of a transfer, without reading the field values.
 * m_Current is the index of the open node, or -1 when none is open; BeginTransfer appends a child
 * and moves down to it, and EndTransfer adds its size to the parent and moves back up, so the
 * calls must pair. The tree must already hold its root, which the first field fills.
 */
#include "Runtime/Objects/Serialize/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* object, size_t objectSize,
                                   const void* managedObject, size_t managedObjectSize)
    : TransferBase(flags), m_Tree(tree), m_Current(-1), m_Object(static_cast<const uint8_t*>(object)),
      m_ObjectSize(objectSize), m_ManagedObject(static_cast<const uint8_t*>(managedObject)),
      m_ManagedObjectSize(managedObjectSize), m_NextIndex(0)
{
}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, const void* data, int metaFlags)
{
    int node = 0;
    uint32_t flags = (uint32_t)metaFlags;
    if (m_Current < 0)
    {
        // The first field fills the root, with its flags as given.
        TypeTreeNode& root = m_Tree.Nodes()[0];
        root.typeNameOffset = m_Tree.StoreName(typeName);
        root.nameOffset = m_Tree.StoreName(name);
    }
    else
    {
        // Read before AppendChild, which may move the nodes. The masked bit speaks of the parent's
        // own children, so a new child does not take it over.
        const uint32_t inherited = m_Tree.Nodes()[(size_t)m_Current].metaFlags & ~(uint32_t)kAnyChildUsesAlignBytesFlag;
        node = m_Tree.AppendChild(m_Current, typeName, name);
        flags |= inherited;
    }
    TypeTreeNode& n = m_Tree.Nodes()[(size_t)node];
    n.metaFlags = flags;
    n.byteSize = 0;
    if ((m_Flags & kSkipIndexedFields) && (flags & kIgnoreInIndexing))
        n.index = -1;
    else
        n.index = m_NextIndex++;

    const uint8_t* address = static_cast<const uint8_t*>(data);
    // An address outside both objects, such as a temporary, records no offset. Bit 31 marks the
    // managed object: 16 bytes into it gives 0x80000010.
    if (address != nullptr && m_Object != nullptr && address >= m_Object && (size_t)(address - m_Object) < m_ObjectSize)
        m_Tree.SetByteOffset(node, (int32_t)(address - m_Object));
    else if (address != nullptr && m_ManagedObject != nullptr && address >= m_ManagedObject &&
             (size_t)(address - m_ManagedObject) < m_ManagedObjectSize)
        m_Tree.SetByteOffset(node, (int32_t)((uint32_t)(address - m_ManagedObject) | TypeTree::kCommonStringBit));
    m_Current = node;
}

void TypeTreeTransfer::EndTransfer()
{
    const TypeTreeIterator father = TypeTreeIterator(&m_Tree, m_Current).Father();
    if (father.IsNull())
    {
        m_Current = -1;
        return;
    }
    const TypeTreeNode node = m_Tree.Nodes()[(size_t)m_Current];
    TypeTreeNode& parent = m_Tree.Nodes()[(size_t)father.GetIndex()];
    // A variable size sticks: children of 4 and 1 add up to 5, but one child of -1 makes the
    // parent -1 whatever follows.
    if (node.byteSize == -1 || parent.byteSize == -1)
        parent.byteSize = -1;
    else
        parent.byteSize += node.byteSize;
    if (node.metaFlags & kAnyChildUsesAlignBytesFlag)
        parent.metaFlags |= kAnyChildUsesAlignBytesFlag;
    m_Current = father.GetIndex();
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, const void* sizeAddress, int metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Tree.Nodes()[(size_t)m_Current].isArray = 1;
    BeginTransfer("size", "int", sizeAddress, kNoMetaFlags);
    SetCurrentByteSize(4);
    EndTransfer();
}

void TypeTreeTransfer::EndArrayTransfer()
{
    // Set before EndTransfer, which passes the -1 on to the parent and then leaves the node.
    SetCurrentByteSize(-1);
    EndTransfer();
}

void TypeTreeTransfer::TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", byteSize, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, kNoMetaFlags);
    SetCurrentByteSize(1);
    EndTransfer();
    EndArrayTransfer();
    // The array is closed by now, so it is the last child of the current node and takes the align
    // flag.
    Align();
}

void TypeTreeTransfer::SetVersion(int version)
{
    TransferBase::SetVersion(version);
    if (m_Current >= 0)
        m_Tree.Nodes()[(size_t)m_Current].version = (int16_t)version;
}

void TypeTreeTransfer::Align()
{
    if (m_Current < 0)
        return;
    const TypeTreeIterator last = TypeTreeIterator(&m_Tree, m_Current).LastChild();
    if (last.IsNull())
        return;
    m_Tree.Nodes()[(size_t)last.GetIndex()].metaFlags |= kAlignBytesFlag;
    // EndTransfer later hands this bit up to the ancestors.
    m_Tree.Nodes()[(size_t)m_Current].metaFlags |= kAnyChildUsesAlignBytesFlag;
}
