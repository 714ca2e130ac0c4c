#pragma once
// [SECTION] Constants through allocators, and the stored forms of their links and arrays.
// For the units that transfer constant records (heavy: includes the transfer kinds).
//
// Shapes (a record's fields, in its declaration order):
//   OffsetPtr<T> field     transfer.Transfer(m_Skeleton, "m_Skeleton")
//       "OffsetPtr" with child "data" of T's type; binary: T's fields in its place. A null
//       pointer gets a default T from the transfer's allocator before it is read or written
//       (a writer without allocator writes a default T without linking it).
//   counted array          TransferConstantArray(transfer, m_Values, m_Count, "m_Values")
//       a uint32 count and an OffsetPtr to count elements; "vector" with "Array" ("size",
//       "data"); binary: int32 count, then the elements (values and kStoredAsInMemory
//       records in one block, other records field by field). A read gives new storage (the old
//       block stays in its allocator); the count is only written when the field is read.
//   fixed-capacity array   TransferStaticArray(transfer, m_Index, "m_Index")
//       N elements inline; "staticvector" with "Array"; binary: int32 count then that many
//       elements; the writer stores N. A read stores at most N elements (the rest of the
//       stream's elements are skipped) and answers how many it stored.
//   blob root of an asset  TransferConstantBlob(transfer, blobAllocator, m_Root, "m_Root", m_Size, "m_Size")
//       the size ("unsigned int"), then the root record. A reader or writer without a root
//       reserves the size (a reader at most the bytes left in its stream, times the blob's
//       memory per stored byte where its records grow in memory) in the asset's
//       chained allocator and creates a default root; the allocator is the transfer's while
//       the blob is transferred. The tree is made from a default root; the remap skips it.
//
// Stored counts are outside input: count × stored element size must fit the bytes left
// before anything is allocated. A refused count, a missing allocator or a null allocation
// fails the reader as any read past its range does (the corruption message, zeros from then
// on) and leaves count 0 and a null pointer. The persistent-reference remap visits nothing.

#include <new>
#include <type_traits>
#include <stdint.h>
#include <string.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Objects/Serialize/BinaryReadTransfer.h"
#include "Runtime/Objects/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Serialize/TypeTreeTransfer.h"

namespace kinetra
{
    // [SECTION] Creation
    // A blob's records come from its chained allocator, thousands a read: bump inline there.
    __attribute__((always_inline)) inline void* AllocateConstantStorage(memory::Allocator& allocator, size_t size, size_t alignment)
    {
        if (memory::ChainedAllocator* chained = allocator.AsChained())
            return chained->AllocateInline(size, alignment);
        return allocator.Allocate(size, alignment);
    }

    // A default record, or null. The storage is zeroed first, so padding and anything the
    // record's defaults leave alone never carries old bytes into a blob.
    template<class T>
    __attribute__((always_inline)) inline T* NewConstant(memory::Allocator& allocator)
    {
        void* storage = AllocateConstantStorage(allocator, sizeof(T), alignof(T));
        if (storage == nullptr)
            return nullptr;
        memset(storage, 0, sizeof(T));
        return new (storage) T();
    }

    template<class T>
    struct IsOffsetPtr : std::false_type
    {
    };
    template<class U>
    struct IsOffsetPtr<OffsetPtr<U>> : std::true_type
    {
    };

    // count fresh elements (values zero, records default-constructed), or null; the caller
    // keeps 0 for no storage.
    template<class T>
    T* NewConstantArray(memory::Allocator& allocator, uint32_t count)
    {
        if (count == 0)
            return nullptr;
        void* storage = AllocateConstantStorage(allocator, (size_t)count * sizeof(T), alignof(T));
        if (storage == nullptr)
            return nullptr;
        T* elements = static_cast<T*>(storage);
        // A link is one 8-byte distance its constructor zeroes: links need no fill first.
        static_assert(sizeof(OffsetPtr<int>) == sizeof(int64_t));
        if constexpr (!IsOffsetPtr<T>::value)
            memset((void*)elements, 0, (size_t)count * sizeof(T));
        if constexpr (!std::is_arithmetic_v<T>)
        {
            for (uint32_t i = 0; i < count; ++i)
                new (&elements[i]) T();
        }
        return elements;
    }

    // Records of 4-byte values stored as they lie in memory (kStoredAsInMemory, and the
    // 2D positions of blend trees): an array of them is read as one block.
    template<class T>
    constexpr bool IsConstantStoredAsInMemory()
    {
        if constexpr (__is_same(T, Vector2f))
            return true;
        else if constexpr (requires { T::kStoredAsInMemory; })
            return T::kStoredAsInMemory && sizeof(T) % 4 == 0;
        else
            return false;
    }

    // count elements for a block read that overwrites every byte (values, or records without
    // padding), so not zeroed first; or null.
    template<class T>
    __attribute__((always_inline)) inline T* NewConstantArrayForBlockRead(memory::Allocator& allocator, uint32_t count)
    {
        return static_cast<T*>(AllocateConstantStorage(allocator, (size_t)count * sizeof(T), alignof(T)));
    }

    // The size an element takes at least in the binary stream.
    template<class T>
    constexpr size_t StoredElementSize()
    {
        if constexpr (IsConstantStoredAsInMemory<T>())
            return sizeof(T);
        else
            return SerializeTraits<T>::kMinimumByteSize > 0 ? SerializeTraits<T>::kMinimumByteSize : 1;
    }

    // [SECTION] Read failures
    template<class TransferFunction>
    void FailConstantRead(TransferFunction& transfer)
    {
        transfer.GetCachedReader().CheckReadLength(UINT64_MAX);
    }

    template<class TransferFunction>
    memory::Allocator* ConstantReadAllocator(TransferFunction& transfer)
    {
        memory::Allocator* allocator = transfer.GetAllocator();
        if (allocator == nullptr)
        {
            ErrorString("An animation constant is read without an allocator on the transfer");
            FailConstantRead(transfer);
        }
        return allocator;
    }

    // [SECTION] OffsetPtr fields (OffsetPtr<T>::Transfer comes here)
    // Inline: a controller read links about 1,900 records, and the record's own Transfer is
    // the call that matters.
    template<class T, class TransferFunction>
    __attribute__((always_inline)) inline void TransferOffsetTarget(OffsetPtr<T>& pointer, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        else if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            if (T* target = pointer.Get())
                transfer.Transfer(*target, "data");
            else
            {
                T scratch;
                transfer.Transfer(scratch, "data");
            }
        }
        else if constexpr (TransferFunction::IsReading())
        {
            T* target = pointer.Get();
            if (target == nullptr)
            {
                memory::Allocator* allocator = ConstantReadAllocator(transfer);
                if (allocator == nullptr)
                    return;
                target = NewConstant<T>(*allocator);
                if (target == nullptr)
                {
                    FailConstantRead(transfer);
                    return;
                }
                pointer.Set(target);
            }
            transfer.Transfer(*target, "data");
        }
        else
        {
            T* target = pointer.Get();
            if (target == nullptr && transfer.GetAllocator() != nullptr)
            {
                target = NewConstant<T>(*transfer.GetAllocator());
                pointer.Set(target);
            }
            if (target != nullptr)
                transfer.Transfer(*target, "data");
            else
            {
                T scratch;
                transfer.Transfer(scratch, "data");
            }
        }
    }

    // [SECTION] Counted arrays
    // The binary kinds' read of stored > 0 elements (the count is read, and count and data
    // cleared, by TransferConstantArray).
    template<class T, class TransferFunction>
    void ReadConstantArrayElements(TransferFunction& transfer, OffsetPtr<T>& data, uint32_t& count, int32_t stored)
    {
        CachedReader& reader = transfer.GetCachedReader();
        if (!reader.CheckReadLength((uint64_t)stored * StoredElementSize<T>()))
            return;
        memory::Allocator* allocator = ConstantReadAllocator(transfer);
        if (allocator == nullptr)
            return;
        // A block read fills every byte (zeros once the reader fails), so its storage is not
        // zeroed first.
        constexpr bool kBlock = (std::is_arithmetic_v<T> && !__is_same(T, bool)) || IsConstantStoredAsInMemory<T>();
        T* elements = kBlock ? NewConstantArrayForBlockRead<T>(*allocator, (uint32_t)stored)
                             : NewConstantArray<T>(*allocator, (uint32_t)stored);
        if (elements == nullptr)
        {
            FailConstantRead(transfer);
            return;
        }
        data.Set(elements);
        count = (uint32_t)stored;
        if constexpr (std::is_arithmetic_v<T> && !__is_same(T, bool))
        {
            reader.ReadDirect(elements, (size_t)stored * sizeof(T));
            if (transfer.ConvertEndianess())
            {
                for (int32_t i = 0; i < stored; ++i)
                    SwapEndianBytes(elements[i]);
            }
        }
        else if constexpr (IsConstantStoredAsInMemory<T>())
        {
            static_assert(__is_same(T, Vector2f) || SerializeTraits<T>::kMinimumByteSize == sizeof(T),
                          "a record read as a block has no padding");
            reader.ReadDirect(elements, (size_t)stored * sizeof(T));
            if (transfer.ConvertEndianess())
            {
                uint32_t* words = reinterpret_cast<uint32_t*>(elements);
                for (size_t i = 0, n = (size_t)stored * sizeof(T) / 4; i < n; ++i)
                    SwapEndianBytes(words[i]);
            }
        }
        else
        {
            for (int32_t i = 0; i < stored; ++i)
                transfer.Transfer(elements[i], "data");
        }
    }

    template<class T, class TransferFunction>
    void TransferConstantArrayOfKind(TransferFunction& transfer, OffsetPtr<T>& data, uint32_t& count, const char* name)
    {
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        else if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            transfer.BeginTransfer(name, "vector", &data, kNoMetaFlags);
            transfer.BeginArrayTransfer("Array", "Array", &count, kNoMetaFlags);
            T element{};
            transfer.Transfer(element, "data");
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else if constexpr (TransferFunction::IsConvertingRead())
        {
            ConversionFunction converter = nullptr;
            const int found = transfer.BeginTransfer(name, "vector", &converter);
            if (found == kStoredFieldMissing)
                return;
            int32_t stored = (int32_t)count;
            if (found < 0 || !transfer.BeginArrayTransfer("Array", "Array", stored))
            {
                transfer.EndTransfer();  // another stored type: nothing converts to an array
                return;
            }
            count = 0;
            data.Set(nullptr);
            if (stored > 0)
            {
                memory::Allocator* allocator = ConstantReadAllocator(transfer);
                T* elements = allocator != nullptr ? NewConstantArray<T>(*allocator, (uint32_t)stored) : nullptr;
                if (elements == nullptr)
                {
                    if (allocator != nullptr)
                        FailConstantRead(transfer);
                }
                else
                {
                    data.Set(elements);
                    count = (uint32_t)stored;
                    for (int32_t i = 0; i < stored; ++i)
                        transfer.Transfer(elements[i], "data");
                }
            }
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else
        {
            static_assert(!TransferFunction::IsReading(), "the binary kinds read in TransferConstantArray");
            T* elements = data.Get();
            int32_t stored = elements != nullptr ? (int32_t)count : 0;
            transfer.TransferBasicData(stored);
            for (int32_t i = 0; i < stored; ++i)
                transfer.Transfer(elements[i], "data");
        }
    }

    // Most stored arrays of a controller are empty: the binary kinds read and test the count
    // inline, and only a non-empty array calls on.
    template<class T, class TransferFunction>
    __attribute__((always_inline)) inline void TransferConstantArray(TransferFunction& transfer, OffsetPtr<T>& data,
                                                                     uint32_t& count, const char* name)
    {
        if constexpr (!TransferFunction::IsRemapPPtrTransfer() && !TransferFunction::IsTypeTreeTransfer() &&
                      !TransferFunction::IsConvertingRead() && TransferFunction::IsReading())
        {
            int32_t stored = 0;
            transfer.TransferBasicData(stored);
            count = 0;
            data.Set(nullptr);
            if (stored > 0)
                ReadConstantArrayElements(transfer, data, count, stored);
            else if (stored < 0)
                FailConstantRead(transfer);
        }
        else
            TransferConstantArrayOfKind(transfer, data, count, name);
    }

    // [SECTION] Fixed-capacity arrays
    // Elements are 4-byte values or records of a fixed stored size (kMinimumByteSize).
    template<class T, uint32_t N, class TransferFunction>
    uint32_t TransferStaticArray(TransferFunction& transfer, T (&elements)[N], const char* name)
    {
        static_assert(!__is_same(T, bool), "fixed-capacity arrays hold 4-byte values or records");
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return N;
        else if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            transfer.BeginTransfer(name, "staticvector", elements, kNoMetaFlags);
            transfer.BeginArrayTransfer("Array", "Array", nullptr, kNoMetaFlags);
            T element = T();
            transfer.Transfer(element, "data");
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
            return N;
        }
        else if constexpr (TransferFunction::IsConvertingRead())
        {
            ConversionFunction converter = nullptr;
            const int found = transfer.BeginTransfer(name, "staticvector", &converter);
            if (found == kStoredFieldMissing)
                return N;
            int32_t stored = (int32_t)N;
            if (found < 0 || !transfer.BeginArrayTransfer("Array", "Array", stored))
            {
                transfer.EndTransfer();
                return N;
            }
            const uint32_t kept = stored <= 0 ? 0u : (uint32_t)stored < N ? (uint32_t)stored : N;
            for (uint32_t i = 0; i < kept; ++i)
                transfer.Transfer(elements[i], "data");
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
            return kept;
        }
        else if constexpr (TransferFunction::IsReading())
        {
            int32_t stored = 0;
            transfer.TransferBasicData(stored);
            CachedReader& reader = transfer.GetCachedReader();
            if (stored < 0)
            {
                FailConstantRead(transfer);
                return 0;
            }
            constexpr size_t kStoredSize = StoredElementSize<T>();
            if (!reader.CheckReadLength((uint64_t)stored * kStoredSize))
                return 0;
            const uint32_t kept = (uint32_t)stored < N ? (uint32_t)stored : N;
            if constexpr (std::is_arithmetic_v<T>)
            {
                reader.ReadDirect(elements, (size_t)kept * sizeof(T));
                if (transfer.ConvertEndianess())
                {
                    for (uint32_t i = 0; i < kept; ++i)
                        SwapEndianBytes(elements[i]);
                }
            }
            else
            {
                for (uint32_t i = 0; i < kept; ++i)
                    transfer.Transfer(elements[i], "data");
            }
            reader.Skip((int64_t)((uint32_t)stored - kept) * (int64_t)kStoredSize);
            return kept;
        }
        else
        {
            int32_t stored = (int32_t)N;
            transfer.TransferBasicData(stored);
            for (uint32_t i = 0; i < N; ++i)
            {
                if constexpr (std::is_arithmetic_v<T>)
                    transfer.TransferBasicData(elements[i]);
                else
                    transfer.Transfer(elements[i], "data");
            }
            return N;
        }
    }

    // [SECTION] Blob roots
    // bytesPerStoredByte: how much memory one stored byte may stand for in the blob (a stored
    // empty link of 4 bytes becomes a record and its 8-byte link), so that a correct size
    // still lands in one block while the reservation stays bounded by the input.
    // sizeMetaFlags: the meta flags of the size's node.
    template<class T, class TransferFunction>
    void TransferConstantBlob(TransferFunction& transfer, memory::ChainedAllocator& allocator, T*& root,
                              const char* rootName, uint32_t& size, const char* sizeName, uint32_t bytesPerStoredByte = 1,
                              int sizeMetaFlags = 0)
    {
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        else if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            transfer.Transfer(size, sizeName, sizeMetaFlags);
            T scratch;
            transfer.Transfer(scratch, rootName);
        }
        else
        {
            memory::Allocator* previous = transfer.GetAllocator();
            transfer.SetAllocator(&allocator);
            transfer.Transfer(size, sizeName, sizeMetaFlags);
            if (root == nullptr)
            {
                uint64_t reserve = size;
                if constexpr (TransferFunction::IsReading())
                {
                    const uint64_t left = transfer.GetCachedReader().GetBytesLeft() * bytesPerStoredByte;
                    reserve = reserve < left ? reserve : left;
                }
                allocator.Reserve((size_t)reserve);
                root = NewConstant<T>(allocator);
            }
            if (root != nullptr)
                transfer.Transfer(*root, rootName);
            else if constexpr (TransferFunction::IsReading())
                FailConstantRead(transfer);
            else
            {
                T scratch;
                transfer.Transfer(scratch, rootName);
            }
            transfer.SetAllocator(previous);
        }
    }
}
