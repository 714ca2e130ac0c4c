#pragma once
// [SECTION] TypeTreeTransfer: generates a TypeTree from a transfer routine. No data
// moves; each field becomes a node with its name, type name, fixed byte size (-1 when
// variable), version, index, meta flags and, when it lies inside the described object,
// its byte offset.
//
//   TypeTree tree;
//   GenerateTypeTree(object, tree, kNoTransferFlags);   // an engine object (TransferUtility.h)
//   GenerateTypeTree(value, "m_Value", tree);            // any transferable value
//   DumpTypeTree(tree) == "Base MyClass size=8 flags=0x0\n  int m_A size=4 flags=0x0\n ..."

#include "Runtime/Objects/Serialize/TransferBase.h"
#include "Runtime/Objects/Serialize/TypeTree.h"

class TypeTreeTransfer : public TransferBase
{
public:
    // object and objectSize: the range whose fields get byte offsets; managed: a second
    // range (the managed instance of a script component), offsets with bit 31 set.
    TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* object, size_t objectSize,
                     const void* managedObject = nullptr, size_t managedObjectSize = 0);

    static constexpr bool IsTypeTreeTransfer() { return true; }

    TypeTree& GetTypeTree() { return m_Tree; }
    // The node being filled; null before the first field and after the root has ended.
    TypeTreeIterator GetCurrentNode() const
    {
        return m_Current >= 0 ? TypeTreeIterator(&m_Tree, m_Current) : TypeTreeIterator();
    }

    // A child of the current node (the root itself for the first call), made current.
    void BeginTransfer(const char* name, const char* typeName, const void* data, int metaFlags);
    // Adds the node's byte size to its father's (-1 wins), passes 0x8000 up, father current.
    void EndTransfer();
    // An array node (is array) with its "size" child (int, 4 bytes); the element follows
    // as a child named "data".
    void BeginArrayTransfer(const char* name, const char* typeName, const void* sizeAddress, int metaFlags);
    void EndArrayTransfer();

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        TransferStructure(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T&)
    {
        SetCurrentByteSize((int32_t)sizeof(T));
    }

    template<class C>
    void TransferSTLStyleArray(C&, int metaFlags = 0)
    {
        typedef typename SerializeTraits<C>::value_type Element;
        BeginArrayTransfer("Array", "Array", nullptr, metaFlags);
        Element element{};
        Transfer(element, "data");
        if constexpr (kAlignAfterEachElement<Element>)
            Align();
        EndArrayTransfer();
    }
    template<class C>
    void TransferSTLStyleMap(C&, int metaFlags = 0)
    {
        typedef typename SerializeTraits<C>::value_type Element;
        BeginArrayTransfer("Array", "Array", nullptr, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    // An array node of type "TypelessData" with "size" and "data" (UInt8), then Align.
    void TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags = 0);
    void TransferTypelessData(uint32_t, const void*, int = 0) {}

    void SetVersion(int version);
    // The current node's last child gets 0x4000, the current node 0x8000.
    void Align();

private:
    void SetCurrentByteSize(int32_t size) { m_Tree.Nodes()[(size_t)m_Current].byteSize = size; }

    TypeTree& m_Tree;
    int m_Current;  // node index, -1 for none
    const uint8_t* m_Object;
    size_t m_ObjectSize;
    const uint8_t* m_ManagedObject;
    size_t m_ManagedObjectSize;
    int32_t m_NextIndex;
};
