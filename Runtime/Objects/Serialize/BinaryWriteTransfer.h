/*
 * Writes an object's fields one after another as raw bytes, in the layout that BinaryReadTransfer
 * reads back. Transfer sends basic types to their traits, which can hand the value to
 * TransferBasicData, and sends other types through TransferStructure, which calls back into this
 * class for the members. Nothing in the stream names a field, so the order of calls is the format
 * and must match on both sides. The CachedWriter has to be initialised before the first field and
 * completed after the last.
 */
#pragma once
// [SECTION] BinaryWriteTransfer: writes the fields in order, at natural width, through a
// CachedWriter. Arrays and strings are an int32 count and the elements; alignment only
// where the routine asks for it (zero bytes).
//
//   dynamic_array<uint8_t> bytes(kMemTempAlloc);
//   MemoryCacheWriter cacher(bytes);
//   BinaryWriteTransfer transfer(kNoTransferFlags);
//   transfer.GetCachedWriter().InitWrite(cacher);
//   object.TransferBinaryWrite(transfer);
//   transfer.GetCachedWriter().CompleteWriting();

#include "Runtime/Objects/Serialize/CachedWriter.h"
#include "Runtime/Objects/Serialize/TransferBase.h"

class BinaryWriteTransfer : public TransferBase
{
public:
    enum { kRunningPlatform = -2 };

    explicit BinaryWriteTransfer(uint32_t flags = kNoTransferFlags, void* userData = nullptr,
                                 int targetPlatform = kRunningPlatform)
        : TransferBase(flags, userData), m_TargetPlatform(targetPlatform) {}

    static constexpr bool IsWriting() { return true; }

    CachedWriter& GetCachedWriter() { return m_Writer; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    void SetTargetPlatform(int platform) { m_TargetPlatform = platform; }

    template<class T>
    void Transfer(T& data, const char* = nullptr, int = 0)
    {
        // Decided at compile time, so only the branch that fits T is instantiated and a basic type
        // needs no structure routine.
        if constexpr (SerializeTraits<T>::kIsBasicType)
            SerializeTraits<T>::Transfer(data, *this);
        else
            TransferStructure(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        m_Writer.Write(data);
    }

    template<class C>
    void TransferSTLStyleArray(C& data, int = 0)
    {
        // The reader takes a negative count as corruption, so the size has to fit an int32.
        const int32_t count = (int32_t)SerializeContainer::Size(data);
        m_Writer.Write(count);
        if constexpr (SerializeContainer::IsContiguousBasicArray<C>())
        {
            const C& constData = data;  // no copy of borrowed text
            // Elements are written as one block without padding: three 4-byte values give the
            // count and then 12 bytes. An empty array writes only its count and its data pointer
            // is never used.
            if (count != 0)
                m_Writer.Write(constData.data(), (size_t)count * sizeof(*constData.data()));
        }
        else
        {
            for (auto& element : data)
            {
                Transfer(element, "data");
                // The reader aligns after the same element types; dropping this on one side would
                // shift everything that follows.
                if constexpr (kAlignAfterEachElement<typename SerializeTraits<C>::value_type>)
                    m_Writer.Align();
            }
        }
    }

    template<class C>
    void TransferSTLStyleMap(C& data, int = 0)
    {
        const int32_t count = (int32_t)data.size();
        m_Writer.Write(count);
        for (auto& element : data)
        {
            if constexpr (SerializeTraits<C>::kIsMap)
            {
                typedef typename C::key_type K;
                typedef typename C::mapped_type V;
                // The pair only points at the key and value inside the map, so nothing is copied.
                // The const_cast is there because Transfer takes non-const references; writing
                // must not alter a key, or the map's order would break.
                SerializeMapElement<K, V> pair{const_cast<K*>(&element.first), &element.second};
                Transfer(pair, "data");
            }
            else
            {
                typename C::key_type& key = const_cast<typename C::key_type&>(element);
                Transfer(key, "data");
            }
        }
    }

    void TransferTypeless(uint32_t* byteSize, const char* = nullptr, int = 0)
    {
        const int32_t count = (int32_t)*byteSize;
        m_Writer.Write(count);
    }
    void TransferTypelessData(uint32_t byteSize, const void* data, int = 0)
    {
        if (byteSize != 0)
            m_Writer.Write(data, byteSize);
        // Alignment happens even for zero bytes, because the reader aligns in that case too.
        m_Writer.Align();
    }

    void Align() { m_Writer.Align(); }

private:
    CachedWriter m_Writer;
    int m_TargetPlatform;
};
