// What the game server sends: after a mode byte and a piece byte, the input is the byte
// stream of a connection. Binary streams are cut into frames by the frame codec once whole
// and once as the bytes arrive in pieces (both must cut the same frames and fail alike),
// each frame must be what its header says, and its payload is decrypted (mode: a key) and
// inflated, also by the compressed-stream helper. Text streams are cut at the terminator.
// Every wire text is read as the connection reads it (Base64 of the bytes, lengths, header
// JSON, checksum when the mode asks), and a header and body that read must come back the
// same from their own wire text.
#include <string.h>

#include <string>
#include <vector>

#include "Game/Session/Wire/FrameCodec.h"
#include "Game/Common/CompressedStreamHelper.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Wire/WireConstants.h"
#include "Game/Session/Wire/WireSettings.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    enum Mode : uint8_t
    {
        kModeText = 1,     // Base64 texts ended by the terminator, else binary frames
        kModeKey = 2,      // the codec holds the key below
        kModeVerify = 4,   // checksums are verified
    };
    const int32_t kInflateCap = 1 << 20;

    typedef Ref<Array<uint8_t>> ByteArray;
    typedef Ref<System::String> StringRef;

    // Static storage: the collector sees it.
    Ref<game::FrameCodec> s_Plain;
    Ref<game::FrameCodec> s_Keyed;

    bool HasSurrogates(const StringRef& text)
    {
        for (int32_t i = 0; i < text->get_Length(); ++i)
            if (text->Chars()[i] >= 0xD800 && text->Chars()[i] <= 0xDFFF)
                return true;
        return false;
    }

    // The Base64 of a wire text read from its bytes (as the connection does) and from its
    // string (as PackUtil does) must agree.
    void CompareBase64(const uint8_t* bytes, int32_t length)
    {
        const StringRef fromBytes = fuzz::Managed([&] {
            return System::Text::Encoding::get_UTF8()->GetString(System::detail::FromBase64Ascii(bytes, length));
        });
        const StringRef fromText = fuzz::Managed([&] {
            ByteArray array = fuzz::ManagedBytes(bytes, (size_t)length);
            return game::PackUtil::FromBase64(System::Text::Encoding::get_UTF8()->GetString(array));
        });
        if ((fromBytes.Get() == nullptr) != (fromText.Get() == nullptr))
            fuzz::Fail("server frame: Base64 from bytes and from text disagree on what reads");
        if (fromBytes.Get() != nullptr && !fuzz::SameText(fromBytes, fromText))
            fuzz::Fail("server frame: Base64 from bytes and from text read other texts");
    }

    void ReadWireText(const uint8_t* bytes, int32_t length, bool verify)
    {
        CompareBase64(bytes, length);
        Ref<game::MsgHead> header;
        const StringRef body = fuzz::Managed([&] {
            ByteArray array = fuzz::ManagedBytes(bytes, (size_t)length);
            return game::PackUtil::ParseText<game::MsgHead>(System::Text::Encoding::get_UTF8()->GetString(array), &header, verify);
        });
        if (body.Get() == nullptr || header.Get() == nullptr)
            return;
        const StringRef json = game::PackUtil::ToJson(header);
        const Ref<game::MsgHead> again = fuzz::Managed([&] { return game::PackUtil::ParseJson<game::MsgHead>(json); });
        if (again.Get() == nullptr || !fuzz::SameText(game::PackUtil::ToJson(again), json))
            fuzz::Fail("server frame: a header does not read back from its own JSON");
        // UTF-8 cannot carry a lone surrogate: such texts do not come back unit for unit.
        if (HasSurrogates(body) || HasSurrogates(json))
            return;
        const StringRef wire = game::PackUtil::EncodeText(header, body, true);
        Ref<game::MsgHead> rereadHeader;
        const StringRef reread = fuzz::Managed([&] { return game::PackUtil::ParseText<game::MsgHead>(wire, &rereadHeader, true); });
        if (reread.Get() == nullptr || rereadHeader.Get() == nullptr)
            fuzz::Fail("server frame: a message does not read back from its own wire text");
        if (!fuzz::SameText(reread, body) || !fuzz::SameText(game::PackUtil::ToJson(rereadHeader), json))
            fuzz::Fail("server frame: a message read back from its own wire text differs");
    }

    void Inflate(const game::FrameRecord& record)
    {
        const ByteArray inflated = fuzz::Managed([&] { return game::FrameCodec::Decompress(record.payload); });
        if (inflated.Get() != nullptr && inflated->get_Length() > kInflateCap)
            fuzz::Fail("server frame: a payload inflated past the cap");
        // The helper has no cap of its own: only payloads the codec inflated within it.
        if (inflated.Get() == nullptr)
            return;
        const Ref<System::IO::MemoryStream> plain = New<System::IO::MemoryStream>();
        const bool helped = fuzz::Managed([&] {
            game::CompressedStreamHelper::get_Instance()->Decompress(New<System::IO::MemoryStream>(record.payload, false), plain,
                                                                     Array<uint8_t>::New(4096), 0, 0, true);
            return true;
        });
        if (!helped)
            return;
        const ByteArray helper = plain->ToArray();
        if (helper->get_Length() != inflated->get_Length() ||
            (helper->get_Length() != 0 && memcmp(helper->data(), inflated->data(), (size_t)helper->get_Length()) != 0))
            fuzz::Fail("server frame: the stream helper and the codec inflate differently");
    }

    void ReadFrame(const Ref<game::FrameRecord>& record, bool keyed, bool verify)
    {
        game::FrameCodec* codec = keyed ? s_Keyed.Get() : s_Plain.Get();
        int32_t length = 0;
        const ByteArray text = fuzz::Managed([&] { return codec->DecodePayloadBytes(record, &length); });
        if (text.Get() == nullptr)
            return;
        if (length < 0 || length > text->get_Length() || (record->compressed && length > kInflateCap))
            fuzz::Fail("server frame: a decoded payload's length is out of range");
        if (record->compressed && !record->encrypted)
            Inflate(*record);
        ReadWireText(text->data(), length, verify);
    }

    // One frame's bytes as the codec would write them back, for comparing cuts.
    std::string Describe(const Ref<game::FrameRecord>& record)
    {
        const ByteArray bytes = record->ToBytes();
        return std::string((const char*)bytes->data(), (size_t)bytes->get_Length());
    }

    // Cuts frames from [0, end) of stream with cursor moving on; false when the codec raised.
    bool Cut(const ByteArray& stream, int32_t& cursor, int32_t end, std::vector<std::string>& frames, bool read, uint8_t mode)
    {
        for (;;)
        {
            Ref<game::FrameRecord> record;
            int32_t used = 0;
            // 1 a frame, 2 waiting for more, 0 raised.
            const int found = fuzz::Managed([&] { return game::FrameCodec::TryDecode(stream, cursor, end - cursor, &record, &used) ? 1 : 2; });
            if (found != 1 && (record.Get() != nullptr || used != 0))
                fuzz::Fail("server frame: bytes used without a frame");
            if (found == 0)
                return false;
            if (found == 2)
            {
                // A header the codec takes, with all of its payload there, is a frame.
                if (end - cursor >= wire::kFrameHeaderBytes)
                {
                    const uint8_t* at = stream->data() + cursor;
                    const uint32_t length = (uint32_t)at[3] << 24 | (uint32_t)at[4] << 16 | (uint32_t)at[5] << 8 | at[6];
                    if (at[0] <= wire::kFrameVersion && length > 0 && length <= (uint32_t)game::WireSettings::get_MaxFramePayload() &&
                        (at[7] & 0x80) == 0 && (int64_t)(end - cursor) >= (int64_t)length + wire::kFrameHeaderBytes)
                        fuzz::Fail("server frame: a whole frame was not cut");
                }
                return true;
            }
            const std::string written = Describe(record);
            if (used != (int32_t)written.size() || used > end - cursor)
                fuzz::Fail("server frame: a frame used other bytes than it holds");
            // What was read is written back, but for the flags' values and the reserved bytes.
            std::string read16((const char*)stream->data() + cursor, (size_t)used);
            for (int i : { 1, 2, 11 })
                read16[i] = read16[i] != 0 ? 1 : 0;
            memset(&read16[12], 0, 4);
            if (read16 != written)
                fuzz::Fail("server frame: a frame does not write back as it was read");
            frames.push_back(written);
            cursor += used;
            if (read)
                ReadFrame(record, (mode & kModeKey) != 0, (mode & kModeVerify) != 0);
        }
    }

    void BinaryStream(const uint8_t* data, size_t size, size_t piece, uint8_t mode)
    {
        const ByteArray stream = fuzz::ManagedBytes(data, size);
        std::vector<std::string> whole, pieces;
        int32_t cursor = 0;
        const bool wholeOk = Cut(stream, cursor, (int32_t)size, whole, true, mode);

        cursor = 0;
        bool piecesOk = true;
        for (size_t arrived = 0; arrived < size && piecesOk;)
        {
            arrived = size - arrived < piece ? size : arrived + piece;
            piecesOk = Cut(stream, cursor, (int32_t)arrived, pieces, false, mode);
        }
        if (wholeOk != piecesOk || whole != pieces)
            fuzz::Fail("server frame: frames cut as bytes arrive differ from the whole stream's");
    }

    void TextStream(const uint8_t* data, size_t size, uint8_t mode)
    {
        size_t start = 0;
        for (size_t at = 0; at + wire::kTerminatorLength <= size; ++at)
        {
            if (memcmp(data + at, wire::kTerminator, wire::kTerminatorLength) != 0)
                continue;
            ReadWireText(data + start, (int32_t)(at - start), (mode & kModeVerify) != 0);
            start = at + wire::kTerminatorLength;
            at = start - 1;
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    game::WireSettings::set_MaxInflatedBytes(kInflateCap);
    s_Plain = New<game::FrameCodec>(true, ByteArray());
    s_Keyed = New<game::FrameCodec>(true, fuzz::ManagedBytes(fuzz::kFrameKey, sizeof(fuzz::kFrameKey)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte();
    const size_t piece = 1 + (size_t)input.Byte() * 17;
    if ((mode & kModeText) != 0)
        TextStream(input.Rest(), input.Left(), mode);
    else
        BinaryStream(input.Rest(), input.Left(), piece, mode);
    fuzz::ReleaseFreedShadow();
    return 0;
}
