// The wire path of the game connection against the libraries doing the same work directly
// (aims: encoding at most 1.5x, cutting at most 2x):
//   encoding a 1 KiB and a 16 KiB body (header JSON, MD5 checksum with the salt, Base64,
//   the binary frame with gzip) against OpenSSL's MD5 and Base64 plus zlib on the same bytes;
//   cutting 1,000 frames out of one 1 MiB buffer (frame header, inflate, Base64, the text
//   frame's lengths and header JSON) against OpenSSL's Base64 decoding plus zlib's inflate.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "Game/Session/Wire/FrameCodec.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Wire/WireConstants.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

using namespace quorax;
using game::FrameCodec;
using game::FrameRecord;
using game::MsgHead;
using game::PackUtil;

namespace
{
    // A body like the game's: JSON records with varied numbers, so gzip has work to do.
    std::string Body(size_t bytes, uint32_t seed)
    {
        std::string body = "[";
        uint32_t x = seed * 2654435761u + 1;
        while (body.size() + 64 < bytes)
        {
            x = x * 1103515245u + 12345u;
            body += "{\"Seat\":" + std::to_string(x % 4) + ",\"Coins\":" + std::to_string(x % 1000003) + ",\"Name\":\"p" +
                    std::to_string((x >> 8) % 9973) + "\"},";
        }
        body.resize(bytes - 1, ' ');
        body += "]";
        return body;
    }

    Ref<MsgHead> Header()
    {
        Ref<MsgHead> h = New<MsgHead>(125013);
        h->UserId = 8801;
        h->Version = wire::kProtocolVersion;
        h->Session = Ref<System::String>(QuoraxStringNew("a1b2c3d4e5f60718"));
        return h;
    }

    // [SECTION] Encoding
    void BM_EncodeFrame(benchmark::State& state)
    {
        Ref<MsgHead> header = Header();
        Ref<System::String> body = Ref<System::String>(QuoraxStringNew(Body((size_t)state.range(0), 1).c_str()));
        Ref<FrameCodec> codec = New<FrameCodec>(true, Ref<Array<uint8_t>>());
        const uint64_t collections = QuoraxGCCollectionCount();
        for (auto _ : state)
        {
            int32_t sequence = 0;
            Ref<Array<uint8_t>> frame = codec->Encode(PackUtil::EncodeText(header, body, true), &sequence, false, 0);
            benchmark::DoNotOptimize(frame.Get());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
        state.counters["collections"] = benchmark::Counter((double)(QuoraxGCCollectionCount() - collections), benchmark::Counter::kAvgIterations);
    }
    BENCHMARK(BM_EncodeFrame)->Arg(1024)->Arg(16384);

    // zlib's memory from the memory manager, as the class library's gzip stream takes it:
    // the yardstick pays for compression, not for the system allocator.
    voidpf ZAlloc(voidpf, uInt items, uInt size) { return MORVA_MALLOC(kMemIO, (size_t)items * size); }
    void ZFree(voidpf, voidpf address) { FreeWithLabel(address, kMemIO); }

    std::vector<uint8_t> GzipLevel6(const std::string& bytes)
    {
        z_stream z = {};
        z.zalloc = &ZAlloc;
        z.zfree = &ZFree;
        deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        std::vector<uint8_t> out(deflateBound(&z, (uLong)bytes.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = (uInt)bytes.size();
        z.next_out = out.data();
        z.avail_out = (uInt)out.size();
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }

    void BM_EncodeFrameLibraries(benchmark::State& state)
    {
        const std::string header = "{\"MsgId\":125013,\"UserId\":8801,\"Version\":9,\"Session\":\"a1b2c3d4e5f60718\"}";
        const std::string body = Body((size_t)state.range(0), 1);
        const std::string salt = wire::kDefaultSalt;
        for (auto _ : state)
        {
            const std::string content = header + body;
            const std::string salted = content + salt;
            unsigned char digest[16];
            unsigned int size = 0;
            EVP_Digest(salted.data(), salted.size(), digest, &size, EVP_md5(), nullptr);
            char hex[33];
            for (int i = 0; i < 16; ++i)
                snprintf(hex + 2 * i, 3, "%02X", digest[i]);
            char lengths[17];
            snprintf(lengths, sizeof(lengths), "%08zx%08zx", header.size(), body.size());
            const std::string text = lengths + content + hex;
            std::string wireText(4 * ((text.size() + 2) / 3) + 1, '\0');
            wireText.resize((size_t)EVP_EncodeBlock(reinterpret_cast<unsigned char*>(wireText.data()),
                                                    reinterpret_cast<const unsigned char*>(text.data()), (int)text.size()));
            std::vector<uint8_t> payload = GzipLevel6(wireText);
            std::vector<uint8_t> frame(16);
            frame.insert(frame.end(), payload.begin(), payload.end());
            benchmark::DoNotOptimize(frame.data());
        }
        state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
    }
    BENCHMARK(BM_EncodeFrameLibraries)->Arg(1024)->Arg(16384);

    // [SECTION] Cutting
    constexpr int kFrames = 1000;

    // 1,000 binary frames from the loopback server's encoder, about 1 MiB in all.
    const std::vector<uint8_t>& Stream()
    {
        static const std::vector<uint8_t> stream = [] {
            std::vector<uint8_t> bytes;
            loopback::ServerOptions options;
            for (int i = 0; i < kFrames; ++i)
            {
                const std::vector<uint8_t> frame = loopback::EncodeFrame({ 125000 + i, Body(2600, (uint32_t)i) }, options);
                bytes.insert(bytes.end(), frame.begin(), frame.end());
            }
            return bytes;
        }();
        return stream;
    }

    void BM_CutFrames(benchmark::State& state)
    {
        const std::vector<uint8_t>& stream = Stream();
        Ref<Array<uint8_t>> buffer = Array<uint8_t>::New((int32_t)stream.size());
        memcpy(buffer->data(), stream.data(), stream.size());
        Ref<FrameCodec> codec = New<FrameCodec>(true, Ref<Array<uint8_t>>());
        const uint64_t collections = QuoraxGCCollectionCount();
        for (auto _ : state)
        {
            int32_t cursor = 0, count = 0;
            for (;;)
            {
                Ref<FrameRecord> record;
                int32_t used = 0;
                if (!FrameCodec::TryDecode(buffer, cursor, buffer->get_Length() - cursor, &record, &used))
                    break;
                cursor += used;
                // The receive path's split (SocketClient::Enqueue).
                int32_t length = 0;
                Ref<Array<uint8_t>> wireText = codec->DecodePayloadBytes(record, &length);
                Ref<System::String> text =
                    System::Text::Encoding::get_UTF8()->GetString(System::detail::FromBase64Ascii(wireText->data(), length));
                const int32_t h = PackUtil::ParseHex(text->Substring(0, 8));
                const int32_t b = PackUtil::ParseHex(text->Substring(8, 8));
                Ref<MsgHead> header = PackUtil::ParseJson<MsgHead>(text->Substring(16, h));
                Ref<game::ReceivedMessage> message = New<game::ReceivedMessage>(header, text->Substring(16 + h, b));
                benchmark::DoNotOptimize(message.Get());
                ++count;
            }
            if (count != kFrames)
                state.SkipWithError("not every frame was cut");
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)stream.size());
        state.counters["collections"] = benchmark::Counter((double)(QuoraxGCCollectionCount() - collections), benchmark::Counter::kAvgIterations);
    }
    BENCHMARK(BM_CutFrames)->Unit(benchmark::kMillisecond);

    void BM_CutFramesLibraries(benchmark::State& state)
    {
        const std::vector<uint8_t>& stream = Stream();
        std::vector<char> plain(1 << 20);
        std::vector<unsigned char> decoded(1 << 20);
        for (auto _ : state)
        {
            size_t cursor = 0;
            int count = 0;
            while (stream.size() - cursor >= 16)
            {
                const uint8_t* at = stream.data() + cursor;
                const uint32_t length = (uint32_t)at[3] << 24 | (uint32_t)at[4] << 16 | (uint32_t)at[5] << 8 | at[6];
                const uint8_t* payload = at + 16;
                size_t wireLength = length;
                const char* wireText = reinterpret_cast<const char*>(payload);
                if (at[1] != 0)
                {
                    z_stream z = {};
                    z.zalloc = &ZAlloc;
                    z.zfree = &ZFree;
                    inflateInit2(&z, 15 + 16);
                    z.next_in = const_cast<Bytef*>(payload);
                    z.avail_in = length;
                    z.next_out = reinterpret_cast<Bytef*>(plain.data());
                    z.avail_out = (uInt)plain.size();
                    inflate(&z, Z_FINISH);
                    wireLength = z.total_out;
                    inflateEnd(&z);
                    wireText = plain.data();
                }
                const int n = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(wireText), (int)wireLength);
                benchmark::DoNotOptimize(n);
                benchmark::DoNotOptimize(decoded.data());
                cursor += 16 + length;
                ++count;
            }
            if (count != kFrames)
                state.SkipWithError("not every frame was cut");
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)stream.size());
    }
    BENCHMARK(BM_CutFramesLibraries)->Unit(benchmark::kMillisecond);
}
