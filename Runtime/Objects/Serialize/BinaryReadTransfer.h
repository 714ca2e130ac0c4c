#pragma once
// [SECTION] BinaryReadTransfer and SwappedBinaryReadTransfer: read the fields in order
// through a CachedReader; the swapped kind byte-swaps every 2-, 4- and 8-byte value after
// reading it.
//
// Stored counts (arrays, strings, maps, typeless data) are checked against the bytes left
// in the reader's range before anything is allocated: a negative or too large count fails
// the reader (the corruption message, zeros from then on) and leaves the container empty.
//
//   MemoryCacheReader cacher(bytes);
//   BinaryReadTransfer transfer(kNoTransferFlags, nullptr, kMemBaseObject);
//   transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
//   object.TransferBinaryRead(transfer);
//   const uint64_t end = transfer.GetCachedReader().End();

#include "Runtime/Objects/Serialize/CachedReader.h"
#include "Runtime/Objects/Serialize/TransferBase.h"

// Byte order reversal of one value in place; 1-byte values are left alone.
template<class T>
inline void SwapEndianBytes(T& value)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "a basic value");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t v;
        memcpy(&v, &value, 2);
        v = (uint16_t)((v >> 8) | (v << 8));
        memcpy(&value, &v, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t v;
        memcpy(&v, &value, 4);
        v = __builtin_bswap32(v);
        memcpy(&value, &v, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t v;
        memcpy(&v, &value, 8);
        v = __builtin_bswap64(v);
        memcpy(&value, &v, 8);
    }
}

template<class Kind, bool kSwap>
class BinaryReadTransferImpl : public TransferBase
{
public:
    BinaryReadTransferImpl(uint32_t flags, void* userData, MemLabelIdentifier objectLabel)
        : TransferBase(flags, userData), m_MemoryLabel(objectLabel) {}

    static constexpr bool IsReading() { return true; }
    bool ConvertEndianess() const { return kSwap; }

    CachedReader& GetCachedReader() { return m_Reader; }
    // The label of the object being read.
    MemLabelIdentifier GetMemoryLabel() const { return m_MemoryLabel; }
    void SetMemoryLabel(MemLabelIdentifier label) { m_MemoryLabel = label; }

    template<class T>
    __attribute__((always_inline)) void Transfer(T& data, const char* = nullptr, int = 0)
    {
        if constexpr (SerializeTraits<T>::kIsBasicType)
            SerializeTraits<T>::Transfer(data, self());
        else
            TransferStructure(data, self());
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    __attribute__((always_inline)) void TransferBasicData(T& data)
    {
        if constexpr (__is_same(T, bool))
        {
            uint8_t byte = 0;  // any stored byte but 0 reads as true
            m_Reader.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Reader.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    template<class C>
    void TransferSTLStyleArray(C& data, int = 0)
    {
        typedef typename SerializeTraits<C>::value_type Element;
        const size_t count = ReadCount(SerializeTraits<Element>::kMinimumByteSize);
        SerializeContainer::AdoptLabelForRead(data, m_MemoryLabel);
        if constexpr (SerializeContainer::IsContiguousStoredAsInMemory<C>())
        {
            data.resize_without_fill(count, true);
            if (count == 0)
                return;
            m_Reader.ReadDirect(data.data(), count * sizeof(Element));
            if constexpr (kSwap)
            {
                uint32_t* words = reinterpret_cast<uint32_t*>(data.data());
                for (size_t i = 0, n = count * sizeof(Element) / 4; i < n; ++i)
                    words[i] = __builtin_bswap32(words[i]);
            }
            return;
        }
        SerializeContainer::ResizeForRead(data, count);
        if (count == 0)
            return;
        if constexpr (SerializeContainer::IsContiguousBasicArray<C>())
        {
            auto* elements = SerializeContainer::Data(data);
            m_Reader.ReadDirect(elements, count * sizeof(*elements));
            if constexpr (__is_same(std::remove_reference_t<decltype(*elements)>, bool))
                NormalizeStoredBools(elements, count);
            if constexpr (kSwap && sizeof(*elements) > 1)
            {
                for (size_t i = 0; i < count; ++i)
                    SwapEndianBytes(elements[i]);
            }
        }
        else
        {
            for (auto& element : data)
            {
                Transfer(element, "data");
                if constexpr (kAlignAfterEachElement<Element>)
                    m_Reader.Align();
            }
        }
    }

    template<class C>
    void TransferSTLStyleMap(C& data, int = 0)
    {
        typedef typename SerializeTraits<C>::value_type Element;
        const size_t count = ReadCount(SerializeTraits<Element>::kMinimumByteSize);
        data.clear();
        for (size_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element, "data");
            data.insert(static_cast<Element&&>(element));
        }
    }

    // The stored byte count (0 when it does not fit the range).
    void TransferTypeless(uint32_t* byteSize, const char* = nullptr, int = 0)
    {
        *byteSize = (uint32_t)ReadCount(1);
    }
    // Reads the bytes into data, or skips them when data is null; then aligns.
    void TransferTypelessData(uint32_t byteSize, void* data, int = 0)
    {
        if (byteSize != 0)
        {
            if (data != nullptr)
                m_Reader.ReadDirect(data, byteSize);
            else
                m_Reader.Skip(byteSize);
        }
        m_Reader.Align();
    }

    void Align() { m_Reader.Align(); }

private:
    Kind& self() { return static_cast<Kind&>(*this); }

    // An int32 count whose elements (at least minimumBytes each) fit the bytes left.
    size_t ReadCount(size_t minimumBytes)
    {
        int32_t count = 0;
        TransferBasicData(count);
        if (count <= 0)
        {
            if (count < 0)
                m_Reader.CheckReadLength(UINT64_MAX);
            return 0;
        }
        return m_Reader.CheckReadLength((uint64_t)count * minimumBytes) ? (size_t)count : 0;
    }

    CachedReader m_Reader;
    MemLabelIdentifier m_MemoryLabel;
};

class BinaryReadTransfer : public BinaryReadTransferImpl<BinaryReadTransfer, false>
{
public:
    explicit BinaryReadTransfer(uint32_t flags = kNoTransferFlags, void* userData = nullptr,
                                MemLabelIdentifier objectLabel = kMemBaseObject)
        : BinaryReadTransferImpl(flags, userData, objectLabel) {}
};

class SwappedBinaryReadTransfer : public BinaryReadTransferImpl<SwappedBinaryReadTransfer, true>
{
public:
    explicit SwappedBinaryReadTransfer(uint32_t flags = kNoTransferFlags, void* userData = nullptr,
                                       MemLabelIdentifier objectLabel = kMemBaseObject)
        : BinaryReadTransferImpl(flags, userData, objectLabel) {}

    int32_t ReadSInt32()
    {
        int32_t value = 0;
        TransferBasicData(value);
        return value;
    }
    uint32_t ReadUInt32()
    {
        uint32_t value = 0;
        TransferBasicData(value);
        return value;
    }
};
