/*
 * Packs a text into one binary frame and unpacks it again. On the way out, Encode runs the text
 * through UTF-8, Compress and Encrypt, then has a FrameRecord write the header in front. The way
 * back takes two calls: TryDecode cuts one frame out of a receive buffer and leaves its payload
 * packed, then DecodePayload undoes the steps in reverse order, guided by the record's flags. The
 * key and sequence counter belong to each codec, while the two cipher factories are shared by them
 * all. Size caps are read from WireSettings at each use.
 */
#include "Game/Session/Wire/FrameCodec.h"

#include <stdio.h>

#include "Game/Session/Wire/WireConstants.h"
#include "Game/Session/Wire/WireSettings.h"
#include "Game/Common/GzipStreamWrappers.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Aes.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/Threading/Interlocked.h"

namespace game
{
    using System::Security::Cryptography::Aes;
    using System::Security::Cryptography::ICryptoTransform;
    using System::Threading::Volatile;
    using ByteArray = FrameCodec::ByteArray;
    using TransformFactory = System::Func<Ref<Aes>, Ref<ICryptoTransform>>;

    namespace
    {
    }

    namespace
    {
        // The encryptor and decryptor makers, shared by every codec (made once; a race makes
        // two equal ones).
        Ref<TransformFactory> s_EncryptorFactory;
        Ref<TransformFactory> s_DecryptorFactory;

        // The encrypt flag counts only while the slot is empty, so slot and flag must always be
        // passed as a matching pair: a wrong first call would leave the wrong direction in the
        // slot for every later caller. Threads racing here are harmless because the lambdas
        // capture nothing.
        Ref<TransformFactory> Factory(Ref<TransformFactory>& slot, bool encrypt)
        {
            Ref<TransformFactory> factory = Volatile::Read(slot);
            if (factory.Get() != nullptr)
                return factory;
            factory = encrypt ? TransformFactory::Create([](Ref<Aes> aes) { return aes->CreateEncryptor(); })
                              : TransformFactory::Create([](Ref<Aes> aes) { return aes->CreateDecryptor(); });
            // Pairs with the volatile read above: a thread that sees the pointer also sees the
            // finished delegate behind it.
            Volatile::Write(slot, factory);
            return factory;
        }

        // Inflates into a stream capped by the settings.
        Ref<BoundedMemoryStream> Inflate(const ByteArray& bytes) { return GzipStreamWrappers::InflateBounded(bytes, WireSettings::get_MaxInflatedBytes()); }

        // Encrypt and Decrypt must start from the same 16 bytes, one AES block; in CBC a different
        // IV would garble the first block of the text.
        ByteArray Iv()
        {
            ByteArray iv = Array<uint8_t>::New(16);
            __builtin_memcpy(iv->data(), wire::kAesIV, 16);
            return iv;
        }

        // Most significant byte first, whatever the machine's own order: 300 is 0x0000012C and is
        // written 00 00 01 2C. Single-byte writes also suit the header's unaligned offsets 3 and
        // 7.
        void PutInt32(uint8_t* at, int32_t value)
        {
            const uint32_t v = (uint32_t)value;
            at[0] = (uint8_t)(v >> 24);
            at[1] = (uint8_t)(v >> 16);
            at[2] = (uint8_t)(v >> 8);
            at[3] = (uint8_t)v;
        }

        // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would
        // overflow when shifted by 24. FF FF FF FF reads as -1, which TryDecode then refuses.
        int32_t GetInt32(const uint8_t* at) { return (int32_t)((uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | at[3]); }

        // For headers that more data cannot mend, as opposed to TryDecode's false, which asks the
        // caller to wait.
        [[noreturn]] void RaiseFormat(const char* message)
        {
            Throw(New<System::FormatException>(Ref<System::String>(QuoraxStringNew(message))));
        }
    }

    // [SECTION] FrameRecord
    FrameRecord::FrameRecord(int32_t version, bool compressed, bool encrypted, int32_t sequence, bool requestFlag, ByteArray payload)
    {
        // Checked here so that ToBytes can take the length without a test of its own.
        if (payload.Get() == nullptr)
            Throw(New<System::ArgumentNullException>(QUORAX_STR("payload"), QUORAX_STR("A frame needs a payload.")));
        this->version = version;
        this->payload = payload;
        this->compressed = compressed;
        this->encrypted = encrypted;
        this->sequence = sequence;
        this->requestFlag = requestFlag;
    }

    FrameRecord::FrameRecord(bool compressed, bool encrypted, int32_t sequence, bool requestFlag, ByteArray payload)
        : FrameRecord(wire::kFrameVersion, compressed, encrypted, sequence, requestFlag, payload)
    {
    }

    // With version 1, no flags but the request flag, sequence 7 and 5 payload bytes, the result is
    // 21 bytes: 01 00 00, 00 00 00 05, 00 00 00 07, 01, four zeros, then the payload.
    ByteArray FrameRecord::ToBytes()
    {
        const int32_t length = payload->get_Length();
        ByteArray bytes = Array<uint8_t>::New(wire::kFrameHeaderBytes + length);
        uint8_t* at = bytes->data();
        at[0] = (uint8_t)version;
        at[1] = compressed ? 1 : 0;
        at[2] = encrypted ? 1 : 0;
        PutInt32(at + 3, length);
        PutInt32(at + 7, sequence);
        at[11] = requestFlag ? 1 : 0;  // 12..15 stay zero
        if (length > 0)
            __builtin_memcpy(at + wire::kFrameHeaderBytes, payload->data(), (size_t)length);
        return bytes;
    }

    // [SECTION] FrameCodec
    FrameCodec::FrameCodec(bool compress, ByteArray key)
    {
        this->compress = compress;
        this->key = key;
    }

    // A null or an object of another type clears the key: Encode then sends unencrypted frames,
    // and Decrypt raises.
    void FrameCodec::SetKeyObject(Ref<System::Object> value) { key = As<Array<uint8_t>>(value); }

    ByteArray FrameCodec::Encode(Ref<System::String> text, int32_t* sequenceOut, bool requestFlag, int32_t givenSequence)
    {
        ByteArray bytes = System::Text::Encoding::get_UTF8()->GetBytes(text);
        bool compressed = false;
        // Counts UTF-8 bytes, not characters: 1024 bytes go as they are, 1025 are compressed.
        if (compress && bytes->get_Length() > wire::kCompressAbove)
        {
            bytes = Compress(bytes);
            compressed = true;
        }
        // Encryption comes after compression because cipher text hardly shrinks, and
        // DecodePayloadBytes relies on this order.
        const bool encrypted = key.Get() != nullptr;
        if (encrypted)
            bytes = Encrypt(bytes);
        // A positive given number is used as it is. With 0 or less, a request draws the next
        // number from the counter, atomically, so concurrent calls get different ones; anything
        // else is sent as 0. So 12 stays 12, and -3 without the request flag becomes 0, neither
        // touching the counter.
        int32_t sequence;
        if (givenSequence <= 0 && requestFlag)
            sequence = System::Threading::Interlocked::Increment(sequenceCounter);
        else
            sequence = givenSequence < 0 ? 0 : givenSequence;
        *sequenceOut = sequence;
        return New<FrameRecord>(wire::kFrameVersion, compressed, encrypted, sequence, requestFlag, bytes)->ToBytes();
    }

    // Needs no key or codec. After true, the caller moves its offset on by *consumed and may call
    // again for the next frame in the same buffer. The header is judged as soon as its 16 bytes
    // are there, so a bad length raises at once instead of waiting for a payload.
    bool FrameCodec::TryDecode(ByteArray bytes, int32_t offset, int32_t count, Ref<FrameRecord>* record, int32_t* consumed)
    {
        *record = nullptr;
        *consumed = 0;
        if (bytes.Get() == nullptr)
            ThrowArgumentNull("bytes");
        // Subtracting avoids the overflow that offset + count could have. In a 100-byte array,
        // offset 90 with count 20 raises, as 90 > 80.
        if (offset < 0 || count < 0 || offset > bytes->get_Length() - count)
            Throw(New<System::ArgumentOutOfRangeException>(QUORAX_STR("count")));
        if (count < wire::kFrameHeaderBytes)
            return false;
        const uint8_t* at = bytes->data() + offset;
        const int32_t version = at[0];
        if (version > wire::kFrameVersion)
        {
            char message[96];
            snprintf(message, sizeof(message), "Frame version %d is not supported; this client reads version %d.", version,
                     wire::kFrameVersion);
            RaiseFormat(message);
        }
        const bool compressed = at[1] != 0;
        const bool encrypted = at[2] != 0;
        const int32_t length = GetInt32(at + 3);
        if (length <= 0)
            RaiseFormat("The frame header is malformed.");
        const int32_t sequence = GetInt32(at + 7);
        if (sequence < 0)
            RaiseFormat("The frame header is malformed.");
        // Tested before the array is made, so a header cannot ask for more memory than the cap.
        if (length > WireSettings::get_MaxFramePayload())
        {
            // Two ten-digit numbers bring this message to 78 characters, so it fits.
            char message[96];
            snprintf(message, sizeof(message), "The frame announces %d payload bytes; at most %d are accepted.", length,
                     WireSettings::get_MaxFramePayload());
            RaiseFormat(message);
        }
        const bool requestFlag = at[11] != 0;
        // Added in 64 bits, as the cap can be set close to the int32 maximum, where 16 more would
        // overflow. A length of 100 needs a count of 116.
        if ((int64_t)count < (int64_t)length + wire::kFrameHeaderBytes)
            return false;  // the rest of the frame is still on its way
        // The record gets its own copy, so the caller may reuse the receive buffer.
        ByteArray payload = Array<uint8_t>::New(length);
        __builtin_memcpy(payload->data(), at + wire::kFrameHeaderBytes, (size_t)length);
        *record = New<FrameRecord>(version, compressed, encrypted, sequence, requestFlag, payload);
        *consumed = length + wire::kFrameHeaderBytes;
        return true;
    }

    Ref<System::String> FrameCodec::DecodePayload(Ref<FrameRecord> record)
    {
        int32_t length = 0;
        ByteArray bytes = DecodePayloadBytes(record, &length);
        // Passes length, not the array's size: an inflated buffer can have spare bytes after the
        // text.
        return System::Text::Encoding::get_UTF8()->GetString(bytes, 0, length);
    }

    // A payload neither encrypted nor compressed comes back as the record's own array, so writing
    // to it changes the record.
    FrameCodec::ByteArray FrameCodec::DecodePayloadBytes(Ref<FrameRecord> record, int32_t* length)
    {
        ByteArray bytes = record->payload;
        if (record->encrypted)
            bytes = Decrypt(bytes);
        if (!record->compressed)
        {
            *length = bytes->get_Length();
            return bytes;
        }
        Ref<BoundedMemoryStream> plain = Inflate(bytes);  // read in place: no copy of the bytes
        *length = (int32_t)plain->get_Length();
        return plain->GetBuffer();
    }

    // Needs a key of a size AES accepts; Encode calls it only with a key set. PKCS7 always adds 1
    // to 16 bytes: 100 become 112, and 16 become 32.
    ByteArray FrameCodec::Encrypt(ByteArray bytes)
    {
        Ref<Aes> aes = Aes::Create();
        aes->set_Key(key);
        aes->set_IV(Iv());
        aes->set_Padding(System::Security::Cryptography::PaddingMode::PKCS7);
        Ref<ICryptoTransform> transform = Factory(s_EncryptorFactory, true)->Invoke(aes);
        ByteArray result = transform->TransformFinalBlock(bytes, 0, bytes->get_Length());
        aes->Dispose();
        return result;
    }

    // A length that is not a multiple of 16 raises, and a wrong key usually shows up as a padding
    // error.
    ByteArray FrameCodec::Decrypt(ByteArray bytes)
    {
        if (key.Get() == nullptr)
            Throw(New<System::Security::Cryptography::CryptographicException>(QUORAX_STR("The frame is encrypted and no key is set.")));
        Ref<Aes> aes = Aes::Create();
        aes->set_Key(key);
        aes->set_IV(Iv());
        aes->set_Padding(System::Security::Cryptography::PaddingMode::PKCS7);
        Ref<ICryptoTransform> transform = Factory(s_DecryptorFactory, false)->Invoke(aes);
        ByteArray result = transform->TransformFinalBlock(bytes, 0, bytes->get_Length());
        aes->Dispose();
        return result;
    }

    ByteArray FrameCodec::Compress(ByteArray bytes)
    {
        // Room for what text usually packs into, so the stream rarely grows.
        Ref<System::IO::MemoryStream> packed = New<System::IO::MemoryStream>(bytes->get_Length() / 2 + 64);
        // The false makes the source stream read-only over the caller's array.
        GzipStreamWrappers::Compress(New<System::IO::MemoryStream>(bytes, false), packed);
        // Trims to the bytes written; Encode sends the array's full length, so spare capacity must
        // not remain.
        return packed->ToArray();
    }

    // Keeps the same cap as DecodePayloadBytes but returns an array of exact size, at the cost of
    // a copy.
    ByteArray FrameCodec::Decompress(ByteArray bytes) { return Inflate(bytes)->ToArray(); }

    // Short reads are fine, since just the bytes read are written; only 0 ends the loop.
    // bufferSize must be positive, and both streams stay open.
    void FrameCodec::CopyStream(Ref<System::IO::Stream> source, Ref<System::IO::Stream> target, int32_t bufferSize)
    {
        ByteArray buffer = Array<uint8_t>::New(bufferSize);
        for (;;)
        {
            const int32_t read = source->Read(buffer, 0, bufferSize);
            if (read == 0)
                return;
            target->Write(buffer, 0, read);
        }
    }

    // Encrypt and Decrypt dispose of their own Aes objects, so no cipher is left to release here.
    // Calling it twice does no harm.
    void FrameCodec::Dispose()
    {
        disposed = true;
        QuoraxGCSuppressFinalize(this);
    }
}

QUORAX_REGISTER(game::FrameRecord, game::kGameImage)
{
    QUORAX_FIELD(version);
    QUORAX_FIELD(payload);
    QUORAX_FIELD(compressed);
    QUORAX_FIELD(encrypted);
    QUORAX_FIELD(sequence);
    QUORAX_FIELD(requestFlag);
    QUORAX_CONSTRUCTOR(int32_t, bool, bool, int32_t, bool, game::FrameRecord::ByteArray);
    QUORAX_CONSTRUCTOR(bool, bool, int32_t, bool, game::FrameRecord::ByteArray);
    QUORAX_METHOD(ToBytes);
}

// Encode, TryDecode and DecodePayloadBytes, the methods with raw pointer parameters, are not in
// this list.
QUORAX_REGISTER(game::FrameCodec, game::kGameImage)
{
    QUORAX_FIELD(compress);
    QUORAX_FIELD(key);
    QUORAX_FIELD(sequenceCounter);
    QUORAX_FIELD(disposed);
    QUORAX_CONSTRUCTOR(bool, game::FrameCodec::ByteArray);
    QUORAX_METHOD(get_Key);
    QUORAX_METHOD(set_Key);
    QUORAX_METHOD(SetKeyObject);
    QUORAX_METHOD(DecodePayload);
    QUORAX_METHOD(Encrypt);
    QUORAX_METHOD(Decrypt);
    QUORAX_METHOD(Compress);
    QUORAX_METHOD(Decompress);
    QUORAX_METHOD(CopyStream);
    QUORAX_METHOD(Dispose);
}

