#pragma once
// [SECTION] The transfer routine contract: what every serializable class writes, once.
//
// A class describes its serialized fields in one templated Transfer, run over every
// transfer kind (binary write and read, byte-swapped read, converting read, reference
// remapping, type-tree generation; for value types also JSON write and read,
// JsonWriteTransfer.h and JsonReadTransfer.h; blob structures run over BlobWrite.h). Its
// field order is the file format, and the tree it generates must match what it reads.
//
//   // Foo.h
//   class Foo : public NamedObject
//   {
//       MORVA_OBJECT_CLASS(Foo, NamedObject)
//       MORVA_DECLARE_TRANSFERS()
//       ...
//   };
//   // Foo.cpp
//   #include "Runtime/Objects/Serialize/TransferUtility.h"
//   template<class TransferFunction>
//   void Foo::Transfer(TransferFunction& transfer)
//   {
//       Super::Transfer(transfer);               // the base's fields first
//       transfer.SetVersion(2);                  // when the class has a serialization version
//       transfer.Transfer(m_Enabled, "m_Enabled");
//       transfer.Align();                        // after fields shorter than 4 bytes
//       transfer.Transfer(m_Title, "m_Title");   // core::string or SharedString
//       transfer.Align();                        // and after strings
//       transfer.Transfer(m_Values, "m_Values"); // dynamic_array / std::vector: "vector"
//       transfer.Transfer(m_Table, "m_Table");   // std::map: "map" of "pair"; std::set: "set"
//       transfer.Transfer(m_Target, "m_Target"); // PPtr<T> or a direct T* to an engine object
//       transfer.Transfer(m_Stream, "m_Stream"); // StreamingInfo
//       TransferTypelessBytes(transfer, m_Blob, "m_Blob");  // raw bytes, aligned after
//       if (transfer.IsReading()) ...           // kind queries: TransferBase.h
//   }
//   MORVA_IMPLEMENT_TRANSFERS(Foo)
//
// Field calls: transfer.Transfer(field, name[, metaFlags]) for any type SerializeTraits
// knows (basic values, enums, strings, arrays, maps, sets, pairs, references, and every
// structure with `static const char* GetTypeString()` and its own templated Transfer).
// Names should be string literals or other texts that outlive the transfer.
//
// Byte layout (all binary kinds): fields in order at natural width, no padding; Align
// writes/skips zero bytes up to a multiple of 4 from the stream start; arrays and strings
// are an int32 count then the elements; references are (int32, int64), 12 bytes.
//
// A kind provides (ConvertingReadTransfer.h as well): the queries of TransferBase.h;
// Transfer, TransferWithTypeString(data, name, typeName, metaFlags), TransferBasicData,
// TransferSTLStyleArray(container, metaFlags), TransferSTLStyleMap(container, metaFlags),
// TransferTypeless(&byteSize, name, metaFlags), TransferTypelessData(byteSize, data),
// SetVersion, Align; reading kinds also GetMemoryLabel() (the object's label).
//
// Sections: kinds, streaming references, typeless data, trees of objects and values,
// memory round trips, entry-point helper.

#include "Runtime/Objects/Serialize/BinaryReadTransfer.h"
#include "Runtime/Objects/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacheWriter.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Serialize/SerializeTraits.h"
#include "Runtime/Objects/Serialize/StreamingInfo.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Serialize/TypeTreeTransfer.h"

// [SECTION] Streaming references: StreamingInfo.h.

// [SECTION] Typeless data: an int32 byte count, the bytes, then alignment; a tree node of
// type "TypelessData". The pair of calls, for any kind:
//   transfer.TransferTypeless(&size, "m_Data");     // the count (a reader gets the stored one)
//   ... a reader makes room for size bytes ...
//   transfer.TransferTypelessData(size, bytes);     // the bytes, then Align
// Both calls always run. TransferTypelessBytes does this for a byte array.
template<class TransferFunction>
void TransferTypelessBytes(TransferFunction& transfer, dynamic_array<uint8_t>& bytes, const char* name,
                           int metaFlags = kNoMetaFlags)
{
    uint32_t size = (uint32_t)bytes.size();
    transfer.TransferTypeless(&size, name, metaFlags);
    if constexpr (TransferFunction::IsReading())
    {
        if (!transfer.DidReadLastField())
            return;
        bytes.resize_without_fill(size, true);
    }
    transfer.TransferTypelessData(size, bytes.data(), metaFlags);
}

// [SECTION] Trees of objects and values
// Resets the tree and runs the object's TransferTypeTree over its own range (its class's
// instance size).
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags = kNoTransferFlags);

// The tree of any transferable value, its root named name.
template<class T>
void GenerateTypeTree(T& value, const char* name, TypeTree& tree, uint32_t flags = kNoTransferFlags)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, flags, &value, sizeof(T));
    transfer.Transfer(value, name);
}

// [SECTION] Memory round trips (object copies, tests): the value's or object's bytes as
// the binary kinds write and read them.
template<class T>
void WriteValueToMemory(T& value, dynamic_array<uint8_t>& bytes, uint32_t flags = kNoTransferFlags,
                        void* userData = nullptr)
{
    bytes.clear();
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(flags, userData);
    transfer.GetCachedWriter().InitWrite(cacher);
    transfer.Transfer(value, "Base");
    transfer.GetCachedWriter().CompleteWriting();
}

// True when the read took exactly the bytes and stayed in range.
template<class Kind = BinaryReadTransfer, class T>
bool ReadValueFromMemory(T& value, const dynamic_array<uint8_t>& bytes, uint32_t flags = kNoTransferFlags,
                         void* userData = nullptr)
{
    MemoryCacheReader cacher(bytes);
    Kind transfer(flags, userData);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    transfer.Transfer(value, "Base");
    const uint64_t end = transfer.GetCachedReader().End();
    return !transfer.GetCachedReader().IsOutOfBounds() && end == bytes.size();
}

void WriteObjectToMemory(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags = kNoTransferFlags,
                         void* userData = nullptr);
// swapped: the bytes are in the other byte order.
bool ReadObjectFromMemory(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags = kNoTransferFlags,
                          void* userData = nullptr, bool swapped = false);

// [SECTION] Entry-point helper: in the class's .cpp, after its Transfer template, defines
// the six entry points of MORVA_DECLARE_TRANSFERS (Object.h). The type-tree and converting
// entries open the root node "Base" typed with the object's class name.
#define MORVA_IMPLEMENT_TRANSFERS(TYPE)                                                      \
    void TYPE::TransferBinaryWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }    \
    void TYPE::TransferBinaryRead(BinaryReadTransfer& transfer) { Transfer(transfer); }      \
    void TYPE::TransferRemapPPtr(RemapPPtrTransfer& transfer) { Transfer(transfer); }        \
    void TYPE::TransferTypeTree(TypeTreeTransfer& transfer)                                  \
    {                                                                                        \
        transfer.TransferWithTypeString(*this, "Base", GetTypeRecord()->className, kNoMetaFlags); \
    }                                                                                        \
    void TYPE::TransferSwappedBinaryRead(SwappedBinaryReadTransfer& transfer) { Transfer(transfer); } \
    void TYPE::TransferConvertingRead(ConvertingReadTransfer& transfer)                      \
    {                                                                                        \
        transfer.TransferWithTypeString(*this, "Base", GetTypeRecord()->className, kNoMetaFlags); \
    }

// For a class others derive from in their own .cpp: its Transfer for every kind, emitted
// out of line (after MORVA_IMPLEMENT_TRANSFERS), so the derived classes' Super::Transfer links.
#define MORVA_EXPORT_TRANSFER_TEMPLATE(TYPE)                                      \
    template void TYPE::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);       \
    template void TYPE::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);         \
    template void TYPE::Transfer<RemapPPtrTransfer>(RemapPPtrTransfer&);           \
    template void TYPE::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);             \
    template void TYPE::Transfer<SwappedBinaryReadTransfer>(SwappedBinaryReadTransfer&); \
    template void TYPE::Transfer<ConvertingReadTransfer>(ConvertingReadTransfer&);
