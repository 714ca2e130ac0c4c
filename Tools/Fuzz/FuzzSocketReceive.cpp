// The game connection's own receive buffering: after a mode byte and a count byte, that many
// chunk lengths, then the byte stream of a connection. The stream reaches the client as one
// completion (or as few as its receive buffer allows) and once more in the input's chunks;
// both must queue the same messages and fail alike, but for the text cap, which the chunks
// may reach before the whole stream's terminator arrives. After every completion the
// buffered bytes stay inside the stream buffer, and after one that went through a text
// stream keeps no terminator uncut.
#include <string.h>

#include <string>
#include <vector>

#include "Game/Session/Wire/FrameCodec.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Wire/WireConstants.h"
#include "Game/Session/Wire/WireSettings.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    enum Mode : uint8_t
    {
        kModeText = 1,  // Base64 texts ended by the terminator, else binary frames
        kModeKey = 2,   // the codec holds the key below
    };
    // Small, so that inputs of a few kilobytes reach the text cap (the long seed text does).
    const int32_t kTextCap = 2048;
    const char kTextCapRaised[] = "text cap";

    std::string Narrow(const Ref<System::String>& text)
    {
        if (text.Get() == nullptr)
            return "<null>";
        std::string out;
        for (int32_t i = 0; i < text->get_Length(); ++i)
        {
            const char16_t unit = text->Chars()[i];
            out.push_back((char)(unit & 0xFF));
            out.push_back((char)(unit >> 8));
        }
        return out;
    }

    // What one way of delivering the stream came to.
    struct Outcome
    {
        std::vector<std::string> messages;  // header JSON and body of each queued message
        std::string raised;                 // empty when every completion went through
    };
}

namespace game
{
    struct SocketClientReceiveSeam
    {
        static void Start(SocketClient& client, uint8_t mode, const Ref<FrameCodec>& codec)
        {
            client.BinaryFrames = (mode & kModeText) == 0;
            client.Codec = codec;
            client.ResetReceived();
            client.ReceiveQueue->Clear();
            client.m_QueuedCount = 0;
            client.m_QueuedBytes = 0;
        }

        // One completion of count bytes; false when it raised (the connection then closes).
        static bool Complete(SocketClient& client, const uint8_t* bytes, int32_t count, Outcome& outcome)
        {
            memcpy(client.ReceiveBuffer->data(), bytes, (size_t)count);
            try
            {
                client.Received(count);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                const Ref<System::String> message = w.Exception()->get_Message();
                outcome.raised = Narrow(message);
                if (message.Get() != nullptr && message->Contains(QUORAX_STR("without a frame terminator")))
                    outcome.raised = kTextCapRaised;
            }
            Drain(client, outcome);
            CheckBuffer(client, outcome.raised.empty());
            return outcome.raised.empty();
        }

    private:
        static void Drain(SocketClient& client, Outcome& outcome)
        {
            while (client.ReceiveQueue->get_Count() > 0)
            {
                const Ref<ReceivedMessage> message = client.ReceiveQueue->Dequeue();
                --client.m_QueuedCount;  // as the main thread's dispatch does
                client.m_QueuedBytes -= message->Bytes;
                const std::string header = message->Header.Get() != nullptr ? Narrow(PackUtil::ToJson(message->Header)) : "<null>";
                outcome.messages.push_back(header + '\n' + Narrow(message->Body));
            }
        }

        // A completion that raised stops cutting where it was (the connection closes).
        static void CheckBuffer(SocketClient& client, bool completed)
        {
            const int32_t cursor = client.m_StreamCursor, count = client.m_StreamCount;
            const int32_t capacity = client.StreamBuffer.Get() != nullptr ? client.StreamBuffer->get_Length() : 0;
            if (cursor < 0 || cursor > count || count > capacity)
                fuzz::Fail("socket receive: the buffered bytes left the stream buffer");
            if (client.BinaryFrames || !completed)
                return;
            if (client.m_ScanFrom < cursor || client.m_ScanFrom > count)
                fuzz::Fail("socket receive: the terminator search starts outside the buffered bytes");
            const uint8_t* bytes = client.StreamBuffer->data();
            for (int32_t at = cursor; at + wire::kTerminatorLength <= count; ++at)
                if (memcmp(bytes + at, wire::kTerminator, (size_t)wire::kTerminatorLength) == 0)
                    fuzz::Fail("socket receive: a terminated text was left uncut");
        }
    };
}

namespace
{
    using game::SocketClientReceiveSeam;

    // Static storage: the collector sees it.
    Ref<game::SocketClient> s_Whole;
    Ref<game::SocketClient> s_Chunked;
    Ref<game::FrameCodec> s_Plain;
    Ref<game::FrameCodec> s_Keyed;

    Outcome Deliver(game::SocketClient& client, uint8_t mode, const uint8_t* data, size_t size, const std::vector<size_t>& chunks)
    {
        Outcome outcome;
        SocketClientReceiveSeam::Start(client, mode, (mode & kModeKey) != 0 ? s_Keyed : s_Plain);
        size_t next = 0;
        for (size_t at = 0; at < size;)
        {
            size_t count = chunks.empty() ? size - at : chunks[next++ % chunks.size()];
            if (count > size - at)
                count = size - at;
            if (count > (size_t)game::SocketClient::kReceiveBufferSize)
                count = (size_t)game::SocketClient::kReceiveBufferSize;
            if (!SocketClientReceiveSeam::Complete(client, data + at, (int32_t)count, outcome))
                break;
            at += count;
        }
        return outcome;
    }

    bool IsPrefix(const std::vector<std::string>& part, const std::vector<std::string>& whole)
    {
        if (part.size() > whole.size())
            return false;
        for (size_t i = 0; i < part.size(); ++i)
            if (part[i] != whole[i])
                return false;
        return true;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0]);
    game::WireSettings::set_MaxInflatedBytes(1 << 20);
    game::WireSettings::set_MaxTextFrameBytes(kTextCap);
    s_Whole = New<game::SocketClient>();
    s_Chunked = New<game::SocketClient>();
    s_Plain = New<game::FrameCodec>(true, Ref<Array<uint8_t>>());
    s_Keyed = New<game::FrameCodec>(true, fuzz::ManagedBytes(fuzz::kFrameKey, sizeof(fuzz::kFrameKey)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t mode = input.Byte();
    std::vector<size_t> chunks(input.Byte() % 16);
    for (size_t& chunk : chunks)
        chunk = 1 + (size_t)input.Byte() * 3;
    if (chunks.empty())
        chunks.push_back(1);  // byte by byte

    const Outcome whole = Deliver(*s_Whole.Get(), mode, input.Rest(), input.Left(), {});
    const Outcome chunked = Deliver(*s_Chunked.Get(), mode, input.Rest(), input.Left(), chunks);
    // Only the text cap depends on how the bytes arrive: the chunks may pass it within a
    // text whose terminator the whole stream already holds.
    const bool capFirst = (mode & kModeText) != 0 && chunked.raised == kTextCapRaised;
    if (capFirst ? !IsPrefix(chunked.messages, whole.messages) : whole.messages != chunked.messages || whole.raised != chunked.raised)
        fuzz::Fail("socket receive: the stream cut in chunks queues other messages than the whole stream");
    fuzz::ReleaseFreedShadow();
    return 0;
}
