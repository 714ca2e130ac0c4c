// Download and upload handlers: progress with and without an announced length, the bounded
// reserve of an announced length, and the raw upload handler's reads.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Network/WebRequest/DownloadHandler.h"
#include "Runtime/Network/WebRequest/UploadHandler.h"

namespace handler_tests
{
    // Releases a handler when the test leaves.
    template<class Handler>
    struct Held
    {
        // Takes over the reference that Create returned and does not retain another. Keep one Held
        // per reference, since each releases once at the end of its scope.
        explicit Held(Handler* h) : handler(h) {}
        ~Held() { handler->Release(); }
        Handler* operator->() const { return handler; }
        Handler* handler;
    };

    // The byte value is arbitrary: the tests that use it compare sizes and progress, not contents.
    std::vector<uint8_t> Chunk(size_t size) { return std::vector<uint8_t>(size, 0x5A); }

    // 250 of 1000 announced bytes give 0.25. Completing the content then sets progress to 1
    // although 750 bytes never came, so completion overrides the ratio.
    TEST(DownloadHandlerBuffer, ProgressIsReceivedOverAnnouncedLength)
    {
        Held<DownloadHandlerBuffer> buffer(DownloadHandlerBuffer::Create());
        EXPECT_EQ(buffer->GetProgress(), 0.0f) << "nothing reserved yet";
        buffer->OnReceiveContentLength(1000);
        const std::vector<uint8_t> bytes = Chunk(250);
        EXPECT_EQ(buffer->OnReceiveData(bytes.data(), bytes.size()), 250u);
        EXPECT_FLOAT_EQ(buffer->GetProgress(), 0.25f);
        EXPECT_EQ(buffer->GetContentLength(), 1000u);
        EXPECT_EQ(buffer->GetBytesReceived(), 250u);
        buffer->OnCompleteContent();
        EXPECT_EQ(buffer->GetProgress(), 1.0f);
        EXPECT_TRUE(buffer->IsDone());
    }

    // The sizes add up to 1, 8, 108, 4204, 9204, 74740 and 74743 bytes, and the bounds are checked
    // after each step, so they have to hold across small and large growth alike.
    TEST(DownloadHandlerBuffer, WithoutAnAnnouncementProgressStaysAtOneHalfOrMoreWhileDataArrives)
    {
        Held<DownloadHandlerBuffer> buffer(DownloadHandlerBuffer::Create());
        for (size_t size : {1u, 7u, 100u, 4096u, 5000u, 65536u, 3u})
        {
            const std::vector<uint8_t> bytes = Chunk(size);
            // A length of 0 stands for no announcement. Repeating it before each chunk checks that
            // it does not upset what has already arrived.
            buffer->OnReceiveContentLength(0);
            buffer->OnReceiveData(bytes.data(), bytes.size());
            EXPECT_GE(buffer->GetProgress(), 0.5f) << buffer->GetDataSize();
            EXPECT_LE(buffer->GetProgress(), 1.0f);
        }
        // Received data alone does not finish the handler; that takes OnCompleteContent.
        EXPECT_FALSE(buffer->IsDone());
    }

    // The announced length and the reserved memory are separate: capacity stays within
    // kDownloadReserveLimit while the full length still divides the progress, 1000 / 1e12 = 1e-9.
    TEST(DownloadHandlerBuffer, AHugeAnnouncementIsNotReservedAndStillCounts)
    {
        Held<DownloadHandlerBuffer> buffer(DownloadHandlerBuffer::Create());
        const uint64_t announced = 1000000000000ull;
        buffer->OnReceiveContentLength(announced);
        EXPECT_LE(buffer->GetCapacity(), kDownloadReserveLimit);
        EXPECT_EQ(buffer->GetContentLength(), announced);
        const std::vector<uint8_t> bytes = Chunk(1000);
        buffer->OnReceiveData(bytes.data(), bytes.size());
        EXPECT_FLOAT_EQ(buffer->GetProgress(), 1e-9f);
        // Declared after the Held, so it is destroyed first and the lock is gone before the
        // handler is released.
        DownloadHandlerBuffer::ReadLock lock(*buffer.handler);
        EXPECT_EQ(lock.Size(), 1000u);
    }

    TEST(DownloadHandlerBuffer, TheBytesArriveInOrder)
    {
        Held<DownloadHandlerBuffer> buffer(DownloadHandlerBuffer::Create());
        buffer->OnReceiveData("abc", 3);
        // A chunk of size zero between two others must neither end the content nor alter it.
        buffer->OnReceiveData("", 0);
        buffer->OnReceiveData("de", 2);
        DownloadHandlerBuffer::ReadLock lock(*buffer.handler);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(lock.Data()), lock.Size()), "abcde");
    }

    // Counts references by hand and so does without Held: Create gives one, Retain makes two, the
    // first Release leaves one and the last gives up the handler. No use of buffer may follow that
    // last call.
    TEST(DownloadHandler, AnotherHolderKeepsTheHandler)
    {
        DownloadHandlerBuffer* buffer = DownloadHandlerBuffer::Create();
        buffer->Retain();
        buffer->Release();
        buffer->OnReceiveData("x", 1);  // still alive: the second reference
        EXPECT_EQ(buffer->GetDataSize(), 1u);
        buffer->Release();
    }

    // The request is given as element size and count, but the expected result is in bytes: two
    // elements of two bytes answer 4.
    struct ReadCase
    {
        uint64_t elementSize, count, expected;
    };

    TEST(UploadHandlerRaw, ReadsAdvanceToTheEndThenAnswerZero)
    {
        // Ten bytes are used up in turn: 4 leave 6, then 4 leave 2, the request for 100 gets those
        // 2, and the last read gets 0.
        Held<UploadHandlerRaw> raw(UploadHandlerRaw::Create("0123456789", 10));
        const ReadCase cases[] = {{1, 4, 4}, {2, 2, 4}, {1, 100, 2}, {1, 5, 0}};
        // One read asks for 100 bytes, more than fit here; that works because a read gives no more
        // than remains of the 10-byte payload.
        char out[16];
        for (const ReadCase& c : cases)
            EXPECT_EQ(raw->Read(out, c.elementSize, c.count), c.expected);
        EXPECT_EQ(raw->GetRemaining(), 0u);
        EXPECT_FLOAT_EQ(raw->GetProgress(), 1.0f);
        // Puts the read position back to the start, so the same payload can be read a second time.
        raw->Rewind();
        EXPECT_EQ(raw->GetRemaining(), 10u);
        EXPECT_EQ(raw->GetProgress(), 0.0f);
        EXPECT_EQ(raw->Read(out, 1, 3), 3u);
        EXPECT_EQ(std::string(out, 3), "012");
    }

    // The size decides, not the pointer: a null and a non-null source of size 0 behave alike. A
    // read then answers kUploadReadFailed, unlike the 0 given at the end of a real payload, so
    // callers can tell the two apart.
    TEST(UploadHandlerRaw, WithoutPayloadNothingRemainsAndAReadFails)
    {
        for (const char* bytes : {static_cast<const char*>(nullptr), "unused"})
        {
            Held<UploadHandlerRaw> raw(UploadHandlerRaw::Create(bytes, 0));
            EXPECT_EQ(raw->GetRemaining(), 0u);
            EXPECT_EQ(raw->GetData(), nullptr);
            EXPECT_FLOAT_EQ(raw->GetProgress(), 1.0f);
            char out[4];
            EXPECT_EQ(raw->Read(out, 1, 4), kUploadReadFailed);
        }
    }

    TEST(UploadHandlerRaw, TheHandlerKeepsItsOwnCopy)
    {
        char payload[] = "abc";
        Held<UploadHandlerRaw> raw(UploadHandlerRaw::Create(payload, 3));
        // Changed after Create and before the read; a handler that kept only the pointer would now
        // give "Xbc".
        payload[0] = 'X';
        char out[3];
        raw->Read(out, 1, 3);
        EXPECT_EQ(std::string(out, 3), "abc");
    }
}
