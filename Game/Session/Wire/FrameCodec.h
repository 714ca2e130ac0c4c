#pragma once
// [SECTION] The binary frame of the game connection: FrameRecord (one frame) and FrameCodec.
// Layout (WireConstants.h): version, compressed, encrypted (a byte each), payload length
// and sequence (big-endian int32), request flag, 4 reserved bytes, then the payload.
//   Encode: UTF-8 of the text; gzip when compression is on and it is longer than 1024
//     bytes; AES-CBC when a key is set; then header and payload.
//   TryDecode: false with 0 used while the bytes hold no whole frame; raises for a version
//     above 1, a length of 0 or less or above WireSettings' cap, a negative sequence.
//   DecodePayload: decrypts, then inflates (at most WireSettings' cap), then UTF-8.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace System::IO
{
    class Stream;
}

namespace game
{
    class FrameRecord final : public System::Object
    {
        QUORAX_CLASS(FrameRecord, "", "FrameRecord", System::Object)

    public:
        using ByteArray = Ref<Array<uint8_t>>;

        // ArgumentNullException for a null payload.
        FrameRecord(int32_t version, bool compressed, bool encrypted, int32_t sequence, bool requestFlag, ByteArray payload);
        FrameRecord(bool compressed, bool encrypted, int32_t sequence, bool requestFlag, ByteArray payload);

        ByteArray ToBytes();

        int32_t version;
        ByteArray payload;
        bool compressed;
        bool encrypted;
        int32_t sequence;
        bool requestFlag;
    };

    class FrameCodec final : public System::Object
    {
        QUORAX_CLASS(FrameCodec, "", "FrameCodec", System::Object, System::IDisposable)

    public:
        using ByteArray = Ref<Array<uint8_t>>;

        FrameCodec(bool compress, ByteArray key);

        ByteArray get_Key() { return key; }
        void set_Key(ByteArray value) { key = value; }
        void SetKeyObject(Ref<System::Object> value);  // a byte array, else no key

        // sequenceOut: the sequence written (a fresh one when a request flag asks for one).
        ByteArray Encode(Ref<System::String> text, int32_t* sequenceOut, bool requestFlag, int32_t givenSequence);
        static bool TryDecode(ByteArray bytes, int32_t offset, int32_t count, Ref<FrameRecord>* record, int32_t* consumed);
        Ref<System::String> DecodePayload(Ref<FrameRecord> record);
        // What DecodePayload reads as UTF-8: the first *length bytes of the array returned.
        ByteArray DecodePayloadBytes(Ref<FrameRecord> record, int32_t* length);

        ByteArray Encrypt(ByteArray bytes);
        ByteArray Decrypt(ByteArray bytes);
        static ByteArray Compress(ByteArray bytes);
        static ByteArray Decompress(ByteArray bytes);
        static void CopyStream(Ref<System::IO::Stream> source, Ref<System::IO::Stream> target, int32_t bufferSize);

        void Dispose();

        bool compress;
        ByteArray key;
        int32_t sequenceCounter;
        bool disposed;
    };
}
