#include "Game/Common/GzipStreamWrappers.h"

#include <stdio.h>

#include "Game/Common/CompressedStreamHelper.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/IO/Stream.h"

namespace game
{
    void GzipStreamWrappers::Compress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> destination)
    {
        CompressedStreamHelper::get_Instance()->Compress(source, destination, Array<uint8_t>::New(kCopyBufferSize), 0, 0);
    }

    void GzipStreamWrappers::Decompress(Ref<System::IO::Stream> source, Ref<System::IO::Stream> destination)
    {
        CompressedStreamHelper::get_Instance()->Decompress(source, destination, Array<uint8_t>::New(kCopyBufferSize), 0, 0, true);
    }

    Ref<BoundedMemoryStream> GzipStreamWrappers::InflateBounded(Ref<Array<uint8_t>> bytes, int32_t limit)
    {
        // The smallest gzip member: a 10-byte header, an empty block, the 8-byte trailer.
        constexpr int32_t kGzipMemberMinimumBytes = 20;
        constexpr int64_t kFirstCapacity = 4096;
        const int32_t length = bytes->get_Length();
        int64_t capacity = (int64_t)length * 4;  // a typical ratio, when no size is declared
        if (length >= kGzipMemberMinimumBytes)
        {
            const uint8_t* trailer = bytes->data() + length - 4;
            capacity = (int64_t)((uint32_t)trailer[0] | (uint32_t)trailer[1] << 8 | (uint32_t)trailer[2] << 16 | (uint32_t)trailer[3] << 24);
            if (capacity > limit)
                BoundedMemoryStream::Refuse(limit);
        }
        if (capacity < kFirstCapacity)
            capacity = kFirstCapacity;
        if (capacity > limit)
            capacity = limit;
        Ref<BoundedMemoryStream> plain = New<BoundedMemoryStream>(limit, (int32_t)capacity);
        Decompress(New<System::IO::MemoryStream>(bytes, false), plain);
        return plain;
    }

    void BoundedMemoryStream::Refuse(int32_t limit)
    {
        char message[96];
        snprintf(message, sizeof(message), "The payload inflates to more than %d bytes.", limit);
        Throw(New<System::IO::InvalidDataException>(Ref<System::String>(QuoraxStringNew(message))));
    }

    void BoundedMemoryStream::Write(ByteArray buffer, int32_t offset, int32_t count)
    {
        if (get_Position() + count > m_Limit)
            Refuse(m_Limit);
        MemoryStream::Write(buffer, offset, count);
    }

    void BoundedMemoryStream::WriteByte(uint8_t value)
    {
        if (get_Position() + 1 > m_Limit)
            Refuse(m_Limit);
        MemoryStream::WriteByte(value);
    }
}

QUORAX_REGISTER(game::GzipStreamWrappers, game::kGameImage)
{
    QUORAX_METHOD(Compress);
    QUORAX_METHOD(Decompress);
}

QUORAX_REGISTER(game::BoundedMemoryStream, game::kGameImage)
{
    QUORAX_FIELD(m_Limit, QUORAX_PRIVATE);
}
