// The threaded device: the command stream's layout, the render-thread worker, the
// recording client (forwarding and threaded) and their replay on a recording device.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/Creation/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Tests/ThreadedTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace threaded_device_tests
{

using namespace threaded_test;

// [SECTION] Command table and layout
TEST(GfxCommandTable, KnowsCommandsAndReservedIds)
{
    // Id and name are looked up in both directions: 10026 is the number under which "SetViewport"
    // is stored, so renumbering a command breaks this check even when writer and reader still
    // agree with each other.
    EXPECT_TRUE(IsGfxCommandId(10026));
    EXPECT_STREQ(GetGfxCommandName(10026), "SetViewport");
    EXPECT_STREQ(GetGfxCommandName(kGfxCommandQuit), "Quit");
    // These numbers look like command ids but name no command. The lookup has to refuse each by
    // itself rather than by a simple range test; 10021, for one, lies between the ids 10007 and
    // 10026 that are in use. The worker test below feeds 10021 through the stream to see what
    // happens to it there.
    for (uint32_t reserved : {10021u, 10111u, 10119u, 10140u, 10000u, 10183u})
        EXPECT_FALSE(IsGfxCommandId(reserved)) << reserved;
    // Compared for equality, not masked, so the command must carry this flag and no other. The
    // cast only gives both sides one type.
    EXPECT_EQ(GetGfxCommandFlags(kGfxCommandFinish), (uint32_t)kGfxCommandReplies);
    EXPECT_EQ(GetGfxCommandFlags(kGfxCommandDrawBuffers), (uint32_t)kGfxCommandReleasesRead);
}

struct AlignmentCase
{
    int leadingWords;     // 32-bit items before the 64-bit one
    size_t expectedEnd;   // stream position after the 64-bit item
};

class GfxStreamAlignment : public ::testing::TestWithParam<AlignmentCase>
{
};

// Padding depends on the position in the stream. With three leading words the position is 12, the
// 64-bit item moves up to 16 and ends at 24; with two it is already at 8, needs no padding and
// ends at 16.
TEST_P(GfxStreamAlignment, PadsA64BitItemToEightAndReadsItBack)
{
    GrowableStream s;
    for (int i = 0; i < GetParam().leadingWords; ++i)
        WriteGfxPayload(s.stream, GfxCmdU32{(uint32_t)i + 7});
    WriteGfxPayload(s.stream, GfxCmdPointer{0x1122334455667788ull});
    EXPECT_EQ(s.stream.GetRecordedSize(), GetParam().expectedEnd);
    s.stream.WriteSubmitData();

    // Reads must mirror the writes in type, count and order. Items carry no type of their own, so
    // the reader finds the padding by arriving at the same position the writer was at.
    for (int i = 0; i < GetParam().leadingWords; ++i)
        EXPECT_EQ(ReadGfxPayload<GfxCmdU32>(s.stream).value, (uint32_t)i + 7);
    EXPECT_EQ(ReadGfxPayload<GfxCmdPointer>(s.stream).value, 0x1122334455667788ull);
}

INSTANTIATE_TEST_SUITE_P(Offsets, GfxStreamAlignment,
                         ::testing::Values(AlignmentCase{0, 8}, AlignmentCase{1, 16}, AlignmentCase{2, 16},
                                           AlignmentCase{3, 24}));

TEST(GfxStreamLayout, InlineBlocksArePaddedToFour)
{
    GrowableStream s;
    const char bytes[5] = {'a', 'b', 'c', 'd', 'e'};
    // Five bytes take up eight. The word written next starts at offset 8, and the reader, told the
    // same length 5, has to skip the three padding bytes to find 99 there.
    WriteGfxInlineBlock(s.stream, bytes, 5);
    EXPECT_EQ(s.stream.GetRecordedSize(), 8u);
    WriteGfxPayload(s.stream, GfxCmdU32{99});
    s.stream.WriteSubmitData();
    EXPECT_EQ(memcmp(ReadGfxInlineBlock(s.stream, 5), bytes, 5), 0);
    EXPECT_EQ(ReadGfxPayload<GfxCmdU32>(s.stream).value, 99u);
}

// The total is 10016 bytes: 4 for the count, 10000 of data and three markers of 4. The last chunk
// of 1808 bytes is already a multiple of four, so no padding is added to it.
TEST(GfxStreamLayout, StreamedBlocksGoInMarkedChunksOfAtMost4096)
{
    GrowableStream s;
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 7);
    WriteGfxStreamedBlock(s.stream, data.data(), data.size());
    // The count, then 4096 + 4096 + 1808 bytes, each followed by its marker.
    EXPECT_EQ(s.stream.GetRecordedSize(), 4u + 4096 + 4 + 4096 + 4 + 1808 + 4);
    // Looks at the raw words without reading them off the stream, so the block read further down
    // still starts at the count. A full chunk is 1024 words: word 0 is the count, words 1 to 1024
    // the first chunk, word 1025 its marker, and word 2050 the marker of the second chunk.
    const int32_t* words = (const int32_t*)s.stream.GetReadBuffer();
    EXPECT_EQ(words[0], 10000);
    EXPECT_EQ(words[1 + 1024], (int32_t)kGfxStreamMarker);
    EXPECT_EQ(words[1 + 1024 + 1 + 1024], (int32_t)kGfxStreamMarker);

    std::vector<uint8_t> back(data.size());
    ReadGfxStreamedBlock(s.stream, back.data(), back.size());
    EXPECT_EQ(back, data);
}

// The block is larger than the ring, so it can only pass if writer and reader work at the same
// time and space already read is used again.
TEST(GfxStreamLayout, AStreamedMebibytePassesASmallRing)
{
    ThreadedStreamBuffer ring;
    ring.Create(ThreadedStreamBuffer::kModeThreaded, kSmallRing, kMemGfxThread);
    std::vector<uint8_t> data(1 << 20);
    // Mixing in the higher bits makes neighbouring chunks differ: byte 0 is 0, but byte 4096 is 0
    // ^ 16 = 16. With the low bits alone every 4096-byte chunk would look the same, and a chunk
    // repeated or swapped with its neighbour would go unnoticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i ^ (i >> 8));
    std::vector<uint8_t> back(data.size());
    // The reader needs its own thread, since the writer has to wait whenever the ring is full. No
    // submit call follows the write, so the join ends only if the block writer publishes its
    // chunks itself. Ring and destination are captured by reference and must stay alive until the
    // join.
    std::thread reader([&] { ReadGfxStreamedBlock(ring, back.data(), back.size()); });
    WriteGfxStreamedBlock(ring, data.data(), data.size());
    reader.join();
    EXPECT_EQ(back, data);
}

// [SECTION] Worker, driven on the test thread
namespace
{
    // A worker reading a growable stream on the calling thread.
    class WorkerFixture
    {
    public:
        WorkerFixture() : worker(&s.stream, kSmallRing)
        {
            real = MORVA_NEW(RecordingGfxDevice, kMemGfxDevice)();
            // The flag is true here, where nothing in the fixture deletes the device.
            // NothingRunsAfterQuit passes false and deletes its device itself; the two must be
            // kept in step, or a device is deleted twice or not at all.
            worker.SetRealDevice(real, true);
        }
        // Publishes what was recorded, then executes exactly the given number of commands on the
        // calling thread. The number has to match the commands written, counting unknown ids too,
        // because each id takes one turn of ExecuteCommand.
        void Run(int commands)
        {
            s.stream.WriteSubmitData();
            for (int i = 0; i < commands; ++i)
                worker.ExecuteCommand();
        }
        // Declared before the worker because members are built in declaration order: the worker is
        // given the stream's address in its constructor, and on destruction it goes away before
        // the stream does.
        GrowableStream s;
        GfxDeviceWorker worker;
        RecordingGfxDevice* real;
    };
}

// An id that is not handled is skipped as a bare word. The two bad ids are written without
// payload, so the next word is again a command id and SetViewport still finds its rectangle. The
// message names the id read just before, even if that one was not handled either: 20000 is
// reported after 10021.
TEST(GfxDeviceWorkerTest, UnknownIdsAreReportedAndReadingGoesOn)
{
    WorkerFixture f;
    WriteGfxCommand(f.s.stream, kGfxCommandBlendBarrier);
    WriteGfxCommand(f.s.stream, (GfxCommandId)10021);
    WriteGfxCommand(f.s.stream, (GfxCommandId)20000);
    WriteGfxCommand(f.s.stream, kGfxCommandSetViewport);
    WriteGfxPayload(f.s.stream, GfxCmdRect{RectInt{1, 2, 3, 4}});

    threads_test::LogCapture log;
    f.Run(4);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Gfx command not handled: 10021 (Last command: 10007)",
                                                        "Gfx command not handled: 20000 (Last command: 10021)"}));
    EXPECT_EQ(f.real->GetLog(), (std::vector<std::string>{"BlendBarrier()", "SetViewport((1,2,3,4))"}));
}

struct BufferWriteCase
{
    uint64_t offset;
    bool writes;
};

class WorkerBufferWrite : public ::testing::TestWithParam<BufferWriteCase>
{
};

TEST_P(WorkerBufferWrite, ChecksTheRangeAgainstTheRealBuffer)
{
    WorkerFixture f;
    GfxBuffer* realBuffer = f.real->CreateBuffer(BufferDesc(16), nullptr, 0);
    // The command carries the address of this proxy, and the worker goes through it to the real
    // buffer. It may live on the stack because the command is executed before the test returns.
    ThreadedBuffer proxy(BufferDesc(16));
    proxy.SetRealBuffer(realBuffer);
    f.real->ClearLog();

    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = (uint8_t)(i + 1);
    WriteGfxCommand(f.s.stream, kGfxCommandEndBufferWrite);
    // The payload announces 16 bytes and the inline block follows it in the stream, also in the
    // cases where the write will be refused.
    WriteGfxPayload(f.s.stream, GfxCmdEndBufferWrite{GfxPointerBits(&proxy), GetParam().offset, 16});
    WriteGfxInlineBlock(f.s.stream, bytes, 16);

    threads_test::LogCapture log;
    f.Run(1);
    const std::vector<uint8_t>* stored = f.real->GetBufferBytes(realBuffer);
    ASSERT_NE(stored, nullptr);
    // A refused write must leave the device alone: no BeginBufferWrite call, and the first byte
    // still 0. The source bytes start at 1, so a 0 there cannot have come from them.
    if (GetParam().writes)
    {
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(memcmp(stored->data(), bytes, 16), 0);
    }
    else
    {
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Illegal offset/size in BeginBufferWrite()"});
        EXPECT_EQ(f.real->CountCalls("BeginBufferWrite"), 0);
        EXPECT_EQ((*stored)[0], 0);
    }
    // The proxy drops its pointer before the real buffer is deleted, so it holds no dangling
    // address when it is destroyed at the end of the scope.
    proxy.SetRealBuffer(nullptr);
    f.real->DeleteBuffer(realBuffer);
}

// All writes are 16 bytes into a 16-byte buffer. Offset 1 would end at 17. Offset ~0 - 4 is there
// for the wrap: adding 16 in 64 bits gives 11, which looks as if it fitted, so the check must not
// simply compare offset + size with the buffer's size.
INSTANTIATE_TEST_SUITE_P(Offsets, WorkerBufferWrite,
                         ::testing::Values(BufferWriteCase{0, true}, BufferWriteCase{1, false},
                                           BufferWriteCase{~0ull - 4, false}));

// The payload and the device call order their values differently: the payload holds 5, 0, 4 and
// then the pointer, while the call takes 5, the pointer and the size 4. Swapped arguments would
// show in the logged line.
TEST(GfxDeviceWorkerTest, ComputeReadBackGetsItsParametersInDeclarationOrder)
{
    WorkerFixture f;
    uint8_t destination[4];
    WriteGfxCommand(f.s.stream, kGfxCommandGetComputeBufferData);
    WriteGfxPayload(f.s.stream, GfxCmdGetComputeData{5, 0, 4, GfxPointerBits(destination)});
    // The reply is signalled; take it so the semaphore ends balanced.
    f.Run(1);
    f.worker.WaitForReply();
    ASSERT_EQ(f.real->GetLog().size(), 1u);
    EXPECT_EQ(f.real->GetLog()[0], "GetComputeBufferData(5, ptr, 4)");
}

// Adding one to 0xFFFFFFFF gives 0, which is passed over in favour of 1. Zero is kept out of the
// sequence because it is what the forwarding client returns when there is no fence.
TEST(GfxDeviceWorkerTest, TheFenceSkipsZeroWhenItWraps)
{
    WorkerFixture f;
    f.worker.SetCPUFenceForTests(0xFFFFFFFFu);
    WriteGfxCommand(f.s.stream, kGfxCommandInsertCPUFence);
    f.Run(1);
    EXPECT_EQ(f.worker.GetCPUFence(), 1u);
    // Takes the one signal the command left behind. Without that signal this call would block, so
    // returning is part of the test.
    f.worker.WaitForFence();  // signalled once
}

// The whole batch is submitted at once, so the second BlendBarrier is already in the ring when
// Quit is read. A count of 1 shows that the worker leaves its loop at Quit and does not empty the
// ring first.
TEST(GfxDeviceWorkerTest, NothingRunsAfterQuit)
{
    ThreadedStreamBuffer ring;
    ring.Create(ThreadedStreamBuffer::kModeThreaded, kSmallRing, kMemGfxThread);
    RecordingGfxDevice* real = MORVA_NEW(RecordingGfxDevice, kMemGfxDevice)();
    GfxDeviceWorker* worker = MORVA_NEW(GfxDeviceWorker, kMemGfxThread)(&ring, kSmallRing);
    worker->SetRealDevice(real, false);
    ASSERT_TRUE(worker->Startup(true));
    WriteGfxCommand(ring, kGfxCommandBlendBarrier);
    WriteGfxCommand(ring, kGfxCommandQuit);
    WriteGfxCommand(ring, kGfxCommandBlendBarrier);
    ring.WriteSubmitData();
    worker->WaitForReply();
    // After the join no other thread touches the recorder, which makes the count below final. The
    // device was handed over with false, so it outlives the worker and is deleted here afterwards.
    MORVA_DELETE(worker, kMemGfxThread);  // joins the thread
    EXPECT_EQ(real->CountCalls("BlendBarrier"), 1);
    MORVA_DELETE(real, kMemGfxDevice);
}

// [SECTION] Client, not threaded
TEST(GfxDeviceClientForwarding, EveryOperationReachesTheRealDeviceAtOnce)
{
    ClientFixture f(false);
    GfxDeviceClient& client = *f.client;
    EXPECT_FALSE(client.IsRenderThreaded());
    client.SetViewport(RectInt{0, 0, 64, 32});
    DeviceBlendState* state = client.CreateBlendState(BlendState(15));
    client.SetBlendState(state);
    GfxBuffer* buffer = client.CreateBuffer(BufferDesc(8), nullptr, 0);
    client.DeleteBuffer(buffer);
    client.Finish();
    // The log is read without a drain. In forwarding mode each call has run on the real device by
    // the time it returns, on this very thread.
    const std::vector<std::string> log = f.real->GetLog();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "SetViewport((0,0,64,32))");
    // rfind with start position 0 can match only at the very beginning, so this tests for a
    // prefix. The arguments of the creation call are left out of the comparison.
    EXPECT_EQ(log[1].rfind("CreateBlendState(", 0), 0u);
    EXPECT_EQ(log[2], "SetBlendState(blend#1)") << "the real device's own object, not a proxy";
    EXPECT_EQ(log[3].rfind("CreateBuffer(", 0), 0u);
    EXPECT_EQ(log[4], "DeleteBuffer(buffer#1)");
    EXPECT_EQ(log[5], "Finish()");
    // Context 0's stream was never given storage.
    EXPECT_EQ(client.GetCommandStream().GetMode(), (int)ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(client.GetCommandStream().GetReadBuffer(), nullptr);
}

TEST(GfxDeviceClientForwarding, FencesAndOwnershipAreNoOps)
{
    ClientFixture f(false);
    EXPECT_EQ(f.client->InsertCPUFence(), 0u);
    EXPECT_EQ(f.client->GetNextCPUFence(), 0u);
    // Fence 5 was not handed out by anyone. Here the wait simply returns, whereas the threaded
    // client reports a fence it has not issued, as CPUFences shows.
    f.client->WaitOnCPUFence(5);
    f.client->AcquireThreadOwnership();
    f.client->ReleaseThreadOwnership();
    EXPECT_TRUE(f.real->GetLog().empty());
}

// [SECTION] Client, threaded
TEST(GfxDeviceClientThreaded, MirroredStateAnswersAtOnce)
{
    ClientFixture f(true);
    GfxDeviceClient& client = *f.client;
    EXPECT_FALSE(client.IsScissorEnabled()) << "not set yet";
    client.SetViewport(RectInt{1, 2, 30, 40});
    // Read back before anything is drained. The render thread may not have reached the command
    // yet, so the answer has to come from the client's own copy.
    EXPECT_EQ(client.GetViewport(), (RectInt{1, 2, 30, 40}));
    client.SetScissorRect(RectInt{5, 6, 7, 8});
    // Setting a rectangle also switches the scissor on; there is no separate enable call.
    EXPECT_TRUE(client.IsScissorEnabled());
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());
    EXPECT_EQ(f.Drain(), (std::vector<std::string>{"SetViewport((1,2,30,40))", "SetScissorRect((5,6,7,8))",
                                                   "DisableScissor()"}));
}

// Passing back the value just read, or the starting value 0, counts as no change and puts nothing
// in the stream. Only the step from 0 to 2 is recorded, and the second drain shows that line alone
// because the first one emptied the log.
TEST(GfxDeviceClientThreaded, UnchangedFlagsRecordNothing)
{
    ClientFixture f(true);
    f.client->SetInvertProjectionMatrix(f.client->GetInvertProjectionMatrix());
    f.client->SetSinglePassStereo(0);
    EXPECT_TRUE(f.Drain().empty());
    f.client->SetSinglePassStereo(2);
    EXPECT_EQ(f.Drain(), std::vector<std::string>{"SetSinglePassStereo(2)"});
}

// The client compares descriptions, not calls. Three creations give two proxies and two creation
// lines, since the second BlendState(15) is answered with the first pointer. A caller may
// therefore hold the same state as another caller and cannot treat it as its own.
TEST(GfxDeviceClientThreaded, EqualStateDescriptionsShareOneProxy)
{
    ClientFixture f(true);
    DeviceBlendState* a = f.client->CreateBlendState(BlendState(15));
    DeviceBlendState* b = f.client->CreateBlendState(BlendState(15));
    DeviceBlendState* c = f.client->CreateBlendState(BlendState(14));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    f.client->SetBlendState(c);
    const std::vector<std::string> log = f.Drain();
    ASSERT_EQ(log.size(), 3u) << "one creation per distinct description";
    EXPECT_EQ(log[0].rfind("CreateBlendState(", 0), 0u);
    EXPECT_EQ(log[1].rfind("CreateBlendState(", 0), 0u);
    EXPECT_EQ(log[2], "SetBlendState(blend#2)") << "the worker passes the real state";
}

TEST(GfxDeviceClientThreaded, BufferWritesStageOnTheMainThread)
{
    ClientFixture f(true);
    GfxBuffer* buffer = f.client->CreateBuffer(BufferDesc(32), nullptr, 0);
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    // The client hands out staging memory of its own, so no round trip to the render thread is
    // needed to start a write.
    uint8_t* staged = (uint8_t*)f.client->BeginBufferWrite(buffer, 0, 0);
    ASSERT_NE(staged, nullptr);
    EXPECT_EQ(proxy->GetStagingSize(), 32u) << "offset and size 0: the whole buffer";
    // Zero bytes written: the staging memory is given up and no command is recorded. This is why
    // the log below holds one write and not two.
    f.client->EndBufferWrite(buffer, 0);
    EXPECT_EQ(proxy->GetStagingData(), nullptr);

    staged = (uint8_t*)f.client->BeginBufferWrite(buffer, 8, 4);
    memcpy(staged, "wxyz", 4);
    // Ends the write with the number of bytes really used. The worker later makes both calls on
    // the real buffer, Begin at offset 8 with size 4 and then End.
    f.client->EndBufferWrite(buffer, 4);
    const std::vector<std::string> log = f.Drain();
    // Drain has taken the lines out of the recorder, so a count on the device is now 0. Lines must
    // be looked up in the returned copy.
    EXPECT_EQ(f.real->CountCalls("BeginBufferWrite"), 0);
    ASSERT_EQ(log.size(), 3u) << "creation, then one write: the empty one recorded nothing";
    EXPECT_EQ(log[1], "BeginBufferWrite(buffer#1, 8, 4)");
    const std::vector<uint8_t>* bytes = f.real->GetBufferBytes(proxy->GetRealBuffer());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(memcmp(bytes->data() + 8, "wxyz", 4), 0);
    f.client->DeleteBuffer(buffer);
    EXPECT_EQ(f.Drain(), std::vector<std::string>{"DeleteBuffer(buffer#1)"});
}

TEST(GfxDeviceClientThreaded, UploadsLargerThanTheRingArriveWhole)
{
    ClientFixture f(true);
    std::vector<uint8_t> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t)(i * 13 + 1);
    GfxBuffer* buffer = f.client->CreateBuffer(BufferDesc(data.size()), data.data(), 0);
    // The real buffer is made by the render thread. Until the stream has been drained the proxy
    // has none to give, and the recorder's bytes could still be changing.
    f.Drain();
    const std::vector<uint8_t>* bytes = f.real->GetBufferBytes(static_cast<ThreadedBuffer*>(buffer)->GetRealBuffer());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, data);
    f.client->DeleteBuffer(buffer);
}

TEST(GfxDeviceClientThreaded, CubeArraySizesAreCheckedIn64Bits)
{
    ClientFixture f(true);
    std::vector<uint8_t> faces(4096 * 6 * 2);
    // i * 5 repeats every 256 bytes and so would make all twelve faces equal. Adding i / 4096
    // shifts each face by its index: face 0 starts with 0, face 1 with 1, so faces in the wrong
    // order are noticed.
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = (uint8_t)(i * 5 + i / 4096);
    f.client->UploadTextureCubeArray(7, faces.data(), 4096, 32, 2, 4, 1, 0, 0);
    threads_test::LogCapture log;
    // Two cubes have twelve faces, and 12 * 2^30 bytes is 3 * 2^32. Cut to 32 bits that product is
    // 0, which would slip past a size check. The call must be refused before the data is touched,
    // because the vector holds only 49152 bytes.
    f.client->UploadTextureCubeArray(8, faces.data(), (size_t)1 << 30, 32, 2, 4, 1, 0, 0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"UploadTextureCubeArray: data size overflows"});
    const std::vector<std::string> lines = f.Drain();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("UploadTextureCubeArray(7, ptr, 4096, 32, 2", 0), 0u);
    // Six faces of two cubes arrive: 49152 bytes, as they were.
    EXPECT_EQ(f.real->GetLastCubeArrayBytes().size(), 49152u);
    EXPECT_EQ(f.real->GetLastCubeArrayBytes(), faces);
}

TEST(GfxDeviceClientThreaded, CPUFences)
{
    ClientFixture f(true);
    GfxDeviceClient& client = *f.client;
    {
        threads_test::LogCapture log;
        // One past the last fence handed out. No command will ever raise the worker to it, so the
        // client reports it and returns instead of waiting.
        client.WaitOnCPUFence(client.GetLastCPUFence() + 1);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"CPU fence is invalid or very old!"});
    }
    const uint32_t fence = client.InsertCPUFence();
    EXPECT_EQ(fence, 1u);
    client.WaitOnCPUFence(fence);
    EXPECT_GE(client.GetWorker()->GetCPUFence(), fence);

    // Across the wrap: the largest value is followed by 1.
    client.Finish();
    client.SetLastCPUFenceForTests(0xFFFFFFFFu);
    client.GetWorker()->SetCPUFenceForTests(0xFFFFFFFFu);
    EXPECT_EQ(client.GetNextCPUFence(), 1u);
    EXPECT_EQ(client.InsertCPUFence(), 1u);
    client.WaitOnCPUFence(1);
    // Before the command runs the worker's fence is 0xFFFFFFFF, which is greater than 1. A wait
    // that merely asked for "at least 1" would return at once and could leave the old value here;
    // finding 1 shows that the wait understands the wrap.
    EXPECT_EQ(client.GetWorker()->GetCPUFence(), 1u);
}

// Ownership is counted. Two acquires and one release leave a depth of one, so the main thread
// still has the device; the second release brings it to zero and recording starts again.
TEST(GfxDeviceClientThreaded, NestedOwnershipBracketsHandTheDeviceOverOnce)
{
    ClientFixture f(true);
    GfxDeviceClient& client = *f.client;
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsRecordingCommands()) << "the main thread keeps the device";
    EXPECT_TRUE(IsRealGfxDeviceThread());
    client.SetViewport(RectInt{0, 0, 1, 1});  // straight to the real device
    // Counted without a drain: the call has already run on this thread. Had it been recorded, the
    // count could still be 0.
    EXPECT_EQ(f.real->CountCalls("SetViewport"), 1);
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsRecordingCommands());
    // The worker takes the device back in its own time. Finish makes sure that has happened before
    // the acquires are counted.
    f.client->Finish();
    // Worker release, main acquire, main release, worker acquire: one hand-over each way.
    EXPECT_EQ(f.real->CountCalls("AcquireThreadOwnership"), 2);
    EXPECT_EQ(f.real->CountCalls("ReleaseThreadOwnership"), 2);
}

// Two presents in one frame must count as one for the frame pacing, which BeginFrame checks. Three
// frames give the six present lines expected below.
TEST(GfxDeviceClientThreaded, TwoPresentsThenBeginFrameWaitOnce)
{
    ClientFixture f(true);
    for (int frame = 0; frame < 3; ++frame)
    {
        f.client->BeginFrame();
        f.client->EndFrame();
        f.client->PresentFrame(-1);
        f.client->PresentFrame(-1);
    }
    // Each BeginFrame waited once for the pair before it; a second signal per pair would
    // let a later wait pass early, one signal too few would hang here.
    f.client->BeginFrame();
    const std::vector<std::string> log = f.Drain();
    EXPECT_EQ(std::count(log.begin(), log.end(), "PresentFrame(-1)"), 6);
    EXPECT_EQ(log.back(), "BeginFrame()");
}

// Each request does two things: it shows the copy left by the request before it and asks the
// render thread for a new one. The first copy is made before drawCalls is set to 5, so the second
// call shows 0 and only the third shows 5. Readers of these statistics are always one request
// behind.
TEST(GfxDeviceClientThreaded, StatisticsShowThePreviousRequest)
{
    ClientFixture f(true);
    f.client->SynchronizeStats();
    f.client->Finish();
    // The recorder is changed directly from the test thread. That works because the Finish above
    // has left the render thread with nothing to do.
    f.real->GetFrameStats().GetCounters().drawCalls = 5;
    f.client->SynchronizeStats();
    EXPECT_EQ(f.client->GetFrameStats().GetCounters().drawCalls, 0u) << "the copy made before the change";
    f.client->Finish();
    f.client->SynchronizeStats();
    EXPECT_EQ(f.client->GetFrameStats().GetCounters().drawCalls, 5u);
}

TEST(GfxDeviceClientThreaded, EndFrameOutsideAFrameDoesNothing)
{
    ClientFixture f(true);
    f.client->EndFrame();
    EXPECT_TRUE(f.Drain().empty());
}

// Traced: the jobs pass adds one declaration and keeps it over the frame's end, so 1 is left. The
// second pass adds another, making 2, and its frame end clears them all to 0. The order true, then
// false matters, as the second pass counts on what the first one left.
TEST(GfxDeviceClientThreaded, GraphicsJobsSkipTheDeclarationStepAtFrameEnd)
{
    gfxtest::PlayerSettingsScope settings;
    ClientFixture f(true);
    VertexChannelLayout layout = {};
    size_t pending = 0;
    for (bool jobs : {true, false})
    {
        settings.Get().graphicsJobs = jobs;
        // A different format in each pass makes it a new layout. With the same one the cache would
        // already know it and the pending count would not rise.
        layout.channels[0].format = jobs ? 1 : 2;
        f.client->GetVertexDeclaration(layout);
        ASSERT_EQ(GetSharedVertexDeclarationCache()->GetPendingCount(), ++pending);
        f.client->BeginFrame();
        f.client->EndFrame();
        EXPECT_EQ(GetSharedVertexDeclarationCache()->GetPendingCount(), jobs ? 1u : 0u);
        EXPECT_EQ(f.client->ShouldProcessFrameEnd(), !jobs);
    }
}

// Each of these calls is turned away on the main thread, before anything is written to the stream.
// The nine streams are one more than the limit, and the null and zero handles are answered with
// null without asking the render thread.
TEST(GfxDeviceClientThreaded, RefusedAndEmptyCallsRecordNothing)
{
    ClientFixture f(true);
    EXPECT_EQ(f.client->GetNativeVertexBufferPointer(nullptr), nullptr);
    EXPECT_EQ(f.client->GetNativeComputeBufferPointer(0), nullptr);
    VertexStreamSource streams[9] = {};
    threads_test::LogCapture log;
    f.client->DrawBuffers(nullptr, streams, 9, nullptr, 0, nullptr, 0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"DrawBuffers: 9 vertex streams exceed the limit of 8"});
    EXPECT_TRUE(f.Drain().empty());
    EXPECT_TRUE(f.real->GetLog().empty()) << "not even an ownership bracket";
}

// [SECTION] GPU programs made on the render thread
TEST(GfxDeviceClientThreaded, ProgramRequestsFromAnotherThreadLeaveTheStreamIntact)
{
    ClientFixture f(true);
    EXPECT_FALSE(IsRealGfxDeviceThread()) << "the worker owns the device";
    CreateGpuProgramOutput output = {};
    const char source[] = "program";
    f.client->CreateGpuProgram(1, source, sizeof(source), output);
    EXPECT_EQ(f.Drain().size(), 1u);

    std::atomic<bool> done{false};
    std::thread other([&] {
        CreateGpuProgramOutput otherOutput = {};
        f.client->CreateGpuProgram(2, source, sizeof(source), otherOutput);
        done = true;
    });
    int recorded = 0;
    // The main thread keeps recording while the other one waits for its program, which is what
    // makes the two overlap. The signal publishes each viewport so the render thread keeps moving.
    // If the other thread is done before the first turn, recorded is 0 and the checks still hold.
    while (!done.load())
    {
        f.client->SetViewport(RectInt{recorded, 0, 1, 1});
        f.client->SignalRenderThread();
        ++recorded;
    }
    other.join();
    const std::vector<std::string> log = f.Drain();
    int viewports = 0;
    int programs = 0;
    for (const std::string& line : log)
    {
        // Each viewport carries its running number as x, and a line counts only if it has the
        // number due next. After a lost or swapped viewport the counter stops, and the total falls
        // short. The comma in the prefix keeps number 1 from matching 10.
        if (line.rfind("SetViewport((" + std::to_string(viewports) + ",", 0) == 0)
            ++viewports;
        else if (line.rfind("CreateGpuProgram(2", 0) == 0)
            ++programs;
    }
    EXPECT_EQ(viewports, recorded) << "every viewport, in order";
    EXPECT_EQ(programs, 1);
}

// [SECTION] Replay equivalence
namespace
{
    // What the setup creates and the frames use. Each device needs its own set: with a threaded
    // client these pointers are proxies of that client, and they mean nothing to another device.
    struct ScriptObjects
    {
        GfxBuffer* vertices = nullptr;
        GfxBuffer* indices = nullptr;
        DeviceBlendState* blend = nullptr;
        DeviceDepthState* depth = nullptr;
        DeviceRasterState* raster = nullptr;
        DeviceStencilState* stencil = nullptr;
        RenderSurfaceBase* colorTarget = nullptr;
        RenderSurfaceBase* depthTarget = nullptr;
        ComputeProgram* program = nullptr;
        ComputeBufferID constants[2] = {};
        GPUSkinPoseBuffer* pose = nullptr;
        DynamicChunkHandle chunk;
    };

    // The job does nothing and ignores its argument. The replay compares that the scheduling call
    // arrives, not what a job computes.
    void NoJob(void*) {}

    // Repeatable filler: byte i is i * 31 + seed, cut to eight bits, so seed 1 gives 1, 32, 63.
    // The same seed gives the same bytes in each run, and a seed one higher changes every byte,
    // which tells the frames' data apart.
    std::vector<uint8_t> Pattern(size_t size, int seed)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (uint8_t)(i * 31 + seed);
        return bytes;
    }

    // The order of the creation calls is part of the comparison, since the recorder numbers its
    // objects as they are made. The data vectors live only as long as this function, so the device
    // must be done with their bytes when each call returns.
    void ScriptSetup(GfxDevice& device, ScriptObjects& objects)
    {
        // Larger than the test ring: streamed in chunks.
        const std::vector<uint8_t> big = Pattern(200 * 1024, 1);
        objects.vertices = device.CreateBuffer(BufferDesc(big.size()), big.data(), 0);
        objects.indices = device.CreateBuffer(BufferDesc(64), nullptr, 0);
        objects.blend = device.CreateBlendState(BlendState(15));
        GfxDepthState depth = {1, 4};
        objects.depth = device.CreateDepthState(depth);
        GfxRasterState raster = {2, 1, 0.5f};
        objects.raster = device.CreateRasterState(raster);
        GfxStencilState stencil = {};
        stencil.enabled = 1;
        objects.stencil = device.CreateStencilState(stencil);
        // Both surfaces are 32 by 32. With different sizes the client would log a mismatch each
        // time they are bound together.
        objects.colorTarget = device.CreateRenderColorSurface(50, 32, 32, 1, 1, 2, 0, 0);
        objects.depthTarget = device.CreateRenderDepthSurface(51, 32, 32, 1, 1, 2, 1, 0);
        const std::vector<uint8_t> code = Pattern(5000, 4);
        objects.program = device.CreateComputeProgram(code.data(), code.size());
        const uint32_t sizes[2] = {16, 64};
        device.CreateComputeConstantBuffers(2, sizes, objects.constants);
        objects.pose = device.CreateGPUSkinPoseBuffer();
    }

    // The families beyond the basic frame: targets, surfaces, the dynamic buffer, immediate
    // mode, compute, textures, properties, jobs, skinning, statistics and names.
    void ScriptResources(GfxDevice& device, ScriptObjects& objects, int frame)
    {
        // The number comes from a static counter and not from the frame argument, so it differs
        // between one run of the script and the next. Comparable drops the SetDynamicVBOFrame
        // lines for that reason among others.
        device.SetDynamicVBOFrame(DynamicVBO::AdvanceMainThreadFrame());
        device.BeginFrameStats();
        SetRenderTargets(device, MakeRenderTargetSetup(1, &objects.colorTarget, objects.depthTarget));
        ColorRGBAf black;
        black.r = black.g = black.b = black.a = 0;
        device.Clear(kGfxClearAll, black, 1.0f, 0);
        DynamicVBO& vbo = *device.GetDynamicVBO();
        // Room for four vertices of 16 bytes, which are the 64 bytes copied below, and six indices
        // for two triangles. The chunk is released with the counts actually filled before it is
        // drawn. If no chunk were given, the draw would be missing and the total in the long run
        // below would not come out.
        if (vbo.AcquireChunk(16, 4, 6, kDynamicTopologyTriangles, objects.chunk))
        {
            const std::vector<uint8_t> vertices = Pattern(64, frame);
            memcpy(objects.chunk.vertexPointer, vertices.data(), vertices.size());
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            memcpy(objects.chunk.indexPointer, indices, sizeof(indices));
            vbo.ReleaseChunk(objects.chunk, 4, 6);
            vbo.DrawChunk(objects.chunk, 1, 1, nullptr);
        }
        device.ImmediateBegin(0, -1);
        device.ImmediateColor(1, 0, 0, 1);
        device.ImmediateVertex(0, 0, 0);
        device.ImmediateVertex(1, 0, 0);
        device.ImmediateVertex(0, 1, (float)frame);
        device.ImmediateEnd();
        device.ResolveColorSurface(objects.colorTarget, objects.colorTarget);
        // A local copy of the pointer is passed, so the entry in objects stays as it is for the
        // next frame and the teardown, whatever the call does with its argument.
        RenderSurfaceBase* discarded = objects.depthTarget;
        device.DiscardContents(discarded);
        // The client binds a missing depth as the back buffer's; the script names it.
        RenderSurfaceBase* backBuffer = device.GetBackBufferColorSurface();
        SetRenderTargets(device, MakeRenderTargetSetup(1, &backBuffer, device.GetBackBufferDepthSurface()));

        device.DispatchComputeProgram(objects.program, 1, 2, (uint32_t)frame);
        // One block for both constant buffers: bytes 0 to 15 for the first and 16 to 79 for the
        // second, 80 in all. The sizes match those given when the buffers were created.
        const std::vector<uint8_t> constants = Pattern(80, frame);
        const uint32_t sizes[2] = {16, 64};
        const uint32_t offsets[2] = {0, 16};
        const int32_t bindPoints[2] = {0, 1};
        device.UpdateComputeConstantBuffers(2, objects.constants, 3, constants.data(), sizes, offsets, bindPoints);
        device.SetRandomWriteTargetBuffer(0, frame + 1);
        device.ClearRandomWriteTargets();
        device.DrawProcedural(0, 3, frame + 1);

        const std::vector<uint8_t> faces = Pattern(6 * 64, frame);
        device.UploadTextureCube(frame + 200, faces.data(), faces.size(), 64, 4, 4, 1, 0, 0);
        device.CopyTexture(frame + 200, frame + 201);
        device.SetTextureName(frame + 200, "cube");
        device.SetBufferName(objects.vertices, "vertices");

        ShaderPropertySheet sheet(kMemTempAlloc);
        // The value changes with the frame, so the sheet's contents differ from one frame to the
        // next although the sheet itself is a new local each time.
        sheet.SetFloat(PropertyNameToIndex("_ReplayGloss"), 0, (float)frame);
        device.SetShaderPropertiesCopied(sheet);
        uint8_t jobData[32] = {};
        GeometryJobInstruction job = {1, 0, jobData, objects.vertices, 0, 16, nullptr, 0, 0};
        device.ScheduleGeometryJobs(&NoJob, &job, 1);
        GPUSkinPoseData bones = {nullptr, 4, JobFence()};
        device.UpdateSkinPoseBuffer(objects.pose, &bones);
        GPUSkinningInfo skin = {objects.vertices, 16, 0, objects.indices, objects.pose, objects.vertices, 4, 1, 0, false};
        device.SkinOnGPU(skin);
        uint8_t pixels[16] = {};
        // Two by two pixels fill the 16 bytes. The array is on this stack, so a threaded client
        // has to wait for the result before it returns.
        device.CaptureScreenshot(0, 0, 2, 2, pixels);
        device.EndFrameStats();
    }

    // One frame of the script, with many arguments taken from the frame number so that a frame
    // lost, repeated or swapped gives a line that differs. The flag adds uploads larger than the
    // ring; the long run sets it only now and then.
    void ScriptFrame(GfxDevice& device, ScriptObjects& objects, int frame, bool large)
    {
        device.BeginFrame();
        Matrix4x4f matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, (float)frame, 2, 3, 1);
        device.SetViewMatrix(matrix);
        device.SetProjectionMatrix(matrix);
        device.SetWorldMatrix(matrix);
        device.SetViewport(RectInt{0, 0, 100 + frame % 7, 50});
        device.SetScissorRect(RectInt{1, 1, 10, 10});
        device.DisableScissor();
        device.SetBlendState(objects.blend);
        device.SetDepthState(objects.depth);
        device.SetRasterState(objects.raster);
        device.SetStencilState(objects.stencil, frame & 3);
        device.SetInvertCulling((frame & 1) != 0);
        device.SetGlobalDepthBias(0.25f, (float)frame);
        ColorRGBAf color;
        color.r = 0.5f;
        color.g = 0.25f;
        color.b = 0.125f;
        color.a = 1;
        device.Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
        GfxTextureBinding textures[2] = {{0, 0, frame}, {1, 1, frame + 1}};
        device.SetTextures(kShaderStageFragment, 2, textures);
        device.SetTextureParams(frame, 2, 1, 0, 1, 0.5f, true, 0, (frame & 1) != 0 ? 1 : 0);

        // The pointer is the real device's memory in the direct run and the client's staging
        // memory in the threaded one. Both must take the whole 64-byte buffer, and EndBufferWrite
        // is called only if Begin gave a pointer.
        uint8_t* write = (uint8_t*)device.BeginBufferWrite(objects.indices, 0, 64);
        if (write != nullptr)
        {
            for (int i = 0; i < 64; ++i)
                write[i] = (uint8_t)(frame + i);
            device.EndBufferWrite(objects.indices, 64);
        }
        const VertexStreamSource streams[2] = {{objects.vertices, 16}, {objects.vertices, 32}};
        DrawBuffersRange range = {0, 0, 6, 0, 0, 4, 1, 0};
        device.DrawBuffers(objects.indices, streams, 2, &range, 1, nullptr, 3);

        if (large)
        {
            // 160 * 160 texels of 4 bytes are 102400 bytes, exactly the 100 KiB made here.
            const std::vector<uint8_t> texels = Pattern(100 * 1024, frame);
            device.UploadTexture2D(frame + 100, texels.data(), texels.size(), 160, 160, 4, 1, 0, 0);
            // UpdateBuffer is given no size, so the data must cover the whole vertex buffer: 200
            // KiB, the same as in the setup.
            const std::vector<uint8_t> update = Pattern(200 * 1024, frame + 3);
            device.UpdateBuffer(objects.vertices, update.data(), 0);
        }

        uint8_t readBack[16] = {};
        device.GetComputeBufferData(3, readBack, sizeof(readBack));
        ScriptResources(device, objects, frame);

        // The forwarding client returns 0 and the threaded one a running number. The results
        // differ by design, so both calls are among the lines left out of the comparison.
        const uint32_t fence = device.InsertCPUFence();
        device.WaitOnCPUFence(fence);
        // Inside the bracket SetWireframe goes straight to the real device. Its line must still
        // come after the commands recorded before it, so taking the device has to wait for the
        // render thread. The hand-over lines themselves are removed before logs are compared.
        device.AcquireThreadOwnership();
        device.SetWireframe((frame & 2) != 0);
        device.ReleaseThreadOwnership();

        device.EndFrame();
        device.PresentFrame(-1);
    }

    void ScriptTeardown(GfxDevice& device, ScriptObjects& objects)
    {
        device.DestroyRenderSurface(objects.colorTarget);
        device.DestroyRenderSurface(objects.depthTarget);
        device.DestroyComputeProgram(objects.program);
        device.DestroyComputeConstantBuffers(2, objects.constants);
        // A device that makes no pose buffers gives the direct script none to delete.
        if (objects.pose != nullptr)
            device.DeleteGPUSkinPoseBuffer(objects.pose);
        device.DeleteBuffer(objects.vertices);
        device.DeleteBuffer(objects.indices);
        // Comes last so that the render thread has run everything, deletions included, before
        // RunScript takes the log.
        device.Finish();
    }

    // Lines the client answers itself, or that only the threaded path makes.
    std::vector<std::string> Comparable(const std::vector<std::string>& log)
    {
        std::vector<std::string> kept;
        for (const std::string& line : WithoutHandOvers(log))
        {
            // The client keeps its own projection and frame counter: it asks the real device.
            // Composites the client runs itself reach the real device as their parts; the
            // render thread checks the device before each dynamic-buffer chunk.
            static const char* const kSkipped[] = {"InsertCPUFence(", "WaitOnCPUFence(", "OnFramePresentHook(",
                                                   "CalculateDeviceProjectionMatrix(", "GetCurrentFrameCounter(",
                                                   "CreateRenderColorSurface(", "CreateRenderDepthSurface(",
                                                   "DestroyRenderSurface(", "SyncPendingJobFences(",
                                                   "IsValidState(", "HasRandomWriteTargets(",
                                                   "SetDynamicVBOFrame(", "GetBackBufferColorSurface(",
                                                   "GetBackBufferDepthSurface("};
            bool skipped = false;
            // The prefixes end in the opening bracket, so a call whose name merely begins the same
            // way is kept.
            for (const char* prefix : kSkipped)
                skipped = skipped || line.rfind(prefix, 0) == 0;
            if (skipped)
                continue;
            kept.push_back(line);
        }
        return kept;
    }

    // Equal logs, or where they part.
    ::testing::AssertionResult SameLog(const std::vector<std::string>& got, const std::vector<std::string>& expected)
    {
        for (size_t i = 0; i < got.size() && i < expected.size(); ++i)
        {
            if (got[i] != expected[i])
                return ::testing::AssertionFailure() << "line " << i << ": " << got[i] << "\n expected " << expected[i];
        }
        if (got.size() != expected.size())
            return ::testing::AssertionFailure() << got.size() << " lines, expected " << expected.size();
        return ::testing::AssertionSuccess();
    }

    // The script drives one device and the log is read from another: the client and the recorder
    // behind it. In the direct run both arguments are the same object.
    std::vector<std::string> RunScript(GfxDevice& device, RecordingGfxDevice& real, int frames)
    {
        ScriptObjects objects;
        ScriptSetup(device, objects);
        for (int frame = 0; frame < frames; ++frame)
            ScriptFrame(device, objects, frame, true);
        ScriptTeardown(device, objects);
        return Comparable(real.TakeLog());
    }
}

TEST(GfxDeviceReplay, DirectForwardedAndThreadedGiveTheSameLog)
{
    const int kFrames = 6;
    RecordingGfxDevice direct;
    const std::vector<std::string> expected = RunScript(direct, direct, kFrames);
    // Guards against a hollow pass: two empty logs would be equal as well.
    ASSERT_GT(expected.size(), 100u);

    ClientFixture forwarded(false);
    EXPECT_TRUE(SameLog(RunScript(*forwarded.client, *forwarded.real, kFrames), expected));

    ClientFixture threaded(true);
    EXPECT_TRUE(SameLog(RunScript(*threaded.client, *threaded.real, kFrames), expected));
}

// Runs the same binding once forwarded and once threaded. The four stages left null must be
// reported as inactive, for which the geometry stage stands as the example.
TEST(GfxDeviceReplay, ShaderBindingIsTheSameForwardedAndThreaded)
{
    GpuProgram vertexProgram;
    vertexProgram.m_Stage = kShaderStageVertex;
    GpuProgram fragmentProgram;
    fragmentProgram.m_Stage = kShaderStageFragment;
    GpuProgramParameters parameters;
    parameters.Finalize();
    // Only the head of a sub-program is built here and then cast to the full type. That holds only
    // while the code called reads nothing beyond these three members, so a further read there
    // needs a fuller object here.
    SubProgramHead vertex = {&parameters, nullptr, &vertexProgram};
    SubProgramHead fragment = {&parameters, nullptr, &fragmentProgram};
    const Pictrix::SubProgram* stages[6] = {};
    stages[kShaderStageVertex] = (const Pictrix::SubProgram*)&vertex;
    stages[kShaderStageFragment] = (const Pictrix::SubProgram*)&fragment;

    std::vector<std::string> logs[2];
    for (int threaded = 0; threaded < 2; ++threaded)
    {
        ClientFixture f(threaded != 0);
        f.client->SetShadersMainThread(stages, nullptr, nullptr);
        EXPECT_TRUE(f.client->IsShaderActive(kShaderStageVertex));
        EXPECT_TRUE(f.client->IsShaderActive(kShaderStageFragment));
        EXPECT_FALSE(f.client->IsShaderActive(kShaderStageGeometry));
        logs[threaded] = f.Drain();
    }
    EXPECT_EQ(logs[0], logs[1]);
    ASSERT_EQ(logs[1].size(), 1u);
    EXPECT_EQ(logs[1][0].rfind("SetShadersThreadable(", 0), 0u);
}

TEST(GfxDeviceReplay, TenThousandThreadedFramesRunThrough)
{
    ClientFixture f(true);
    ScriptObjects objects;
    ScriptSetup(*f.client, objects);
    int draws = 0;
    for (int frame = 0; frame < 10000; ++frame)
    {
        // Every five hundredth frame, twenty in all, carries the large uploads; the rest keep to
        // small commands so that the run stays short.
        ScriptFrame(*f.client, objects, frame, frame % 500 == 0);
        // The draws are counted before Drain empties the log. Both draws of a frame come before
        // its fence, which the script waits on, so they have been logged by now. Emptying the log
        // each thousand frames also keeps it from growing through the whole run.
        if (frame % 1000 == 999)
            draws += f.real->CountCalls("DrawBuffers"), f.Drain();
    }
    ScriptTeardown(*f.client, objects);
    draws += f.real->CountCalls("DrawBuffers");
    EXPECT_EQ(draws, 20000) << "each frame's draw and its dynamic-buffer chunk";
}

// [SECTION] Creation through the client path
namespace
{
    // Notes on the render thread whether it is the render thread.
    class ProbeDevice : public RecordingGfxDevice
    {
    public:
        void Flush() override
        {
            // Asked inside the call, so the answer concerns the thread that runs Flush and not the
            // one that requested it.
            flushedOnRenderThread = IsRenderThread();
            RecordingGfxDevice::Flush();
        }
        // Atomic because the render thread writes it and the test thread reads it.
        std::atomic<bool> flushedOnRenderThread{false};
    };

    // The probe made last, for the tests to look at. It is not deleted through this pointer: it
    // goes with the client that was given it, and the pointer is reset before the next test.
    ProbeDevice* s_Probe = nullptr;
    bool s_RefuseReal = false;
    GfxDevice* MakeProbe(int32_t)
    {
        if (s_RefuseReal)
            return nullptr;
        s_Probe = MORVA_NEW(ProbeDevice, kMemGfxDevice)();
        return s_Probe;
    }

    std::string s_Console;
    // Appends what is printed, cut to 255 characters. Since the text adds up, a test that compares
    // it whole also shows that nothing else was printed.
    bool KeepConsole(int, const char* format, va_list args)
    {
        char text[256];
        vsnprintf(text, sizeof(text), format, args);
        s_Console += text;
        return true;
    }

    class ClientCreationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Probe = nullptr;
            s_RefuseReal = false;
            s_Console.clear();
            SetPrintfConsoleHook(&KeepConsole);
            GfxDeviceCreationSeam seam;
            seam.createRealDevice = &MakeProbe;
            seam.commandStreamSize = kSmallRing;
            SetGfxDeviceCreationSeam(seam);
        }
        void TearDown() override
        {
            // The device goes first, while the hook and the seam are still in place. The threading
            // mode is global and is put back to direct, or later tests would start in the mode of
            // this one. TearDown also runs after a failed assertion in the test, which is why the
            // device is a member and not a local.
            if (m_Device != nullptr)
                MORVA_DELETE(m_Device, kMemGfxDevice);
            SetPrintfConsoleHook(nullptr);
            ResetGfxDeviceCreationSeam();
            SetGfxThreadingMode(kGfxThreadingModeDirect);
        }
        GfxDevice* m_Device = nullptr;
    };
}

TEST_F(ClientCreationTest, ThreadedStartsTheRenderThread)
{
    m_Device = CreateGfxDevice(kGfxRendererMetal, kGfxCreateThreaded);
    ASSERT_NE(m_Device, nullptr);
    GfxDeviceClient& client = *static_cast<GfxDeviceClient*>(m_Device);
    EXPECT_EQ(s_Console, "GfxDevice: creating device client; threaded=1\n");
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
    ASSERT_NE(client.GetWorker(), nullptr);
    const Thread* thread = client.GetWorker()->GetThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_STREQ(thread->GetName(), "MorvaGfxDeviceWorker");
    EXPECT_EQ(thread->GetTemporaryAllocatorSize(), 262144u);
    EXPECT_EQ(&GetRealGraphicsDevice(), s_Probe);
    EXPECT_TRUE(IsRenderThreadPresent());
    EXPECT_FALSE(IsRenderThread());
    // Flush is only recorded here. Finish waits until the render thread has run it, so the flag
    // read next is settled.
    client.Flush();
    client.Finish();
    EXPECT_TRUE(s_Probe->flushedOnRenderThread.load());
    // Creation borrowed the device once around the hook; the render thread called it too.
    const std::vector<std::string> log = s_Probe->GetLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "ReservedThreadableHook(false)"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ReservedThreadableHook(true)"), 1);
}

// Without the threaded flag a client and a worker are still made, but the worker has no thread and
// calls go straight through. A worker that is not null therefore does not mean there is a render
// thread.
TEST_F(ClientCreationTest, OneCoreForwardsWithoutAThread)
{
    m_Device = CreateGfxDevice(kGfxRendererMetal, 0);
    ASSERT_NE(m_Device, nullptr);
    GfxDeviceClient& client = *static_cast<GfxDeviceClient*>(m_Device);
    EXPECT_EQ(s_Console, "GfxDevice: creating device client; threaded=0\n");
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeClientWorker);
    EXPECT_FALSE(client.IsRenderThreaded());
    EXPECT_EQ(client.GetWorker()->GetThread(), nullptr);
    EXPECT_FALSE(IsRenderThreadPresent());
}

// The client and its mode are set up before the real device turns out to be missing, so both have
// to be taken back: null is returned and the mode is direct again. The member stays null, and
// TearDown has nothing to delete.
TEST_F(ClientCreationTest, AFailingRealDeviceUndoesTheClient)
{
    s_RefuseReal = true;
    EXPECT_EQ(CreateGfxDevice(kGfxRendererMetal, kGfxCreateThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    EXPECT_FALSE(IsRenderThreadPresent());
}

TEST_F(ClientCreationTest, WithoutARealDeviceTheClientHasNoRenderer)
{
    // Threading is asked for as well, but without a real device it has no effect. The factory is
    // not called at all, which the null probe pointer below shows.
    m_Device = CreateGfxDevice(kGfxRendererMetal, kGfxCreateThreaded | kGfxCreateNoRealDevice);
    ASSERT_NE(m_Device, nullptr);
    GfxDeviceClient& client = *static_cast<GfxDeviceClient*>(m_Device);
    EXPECT_EQ(client.GetRendererCode(), (int)kGfxRendererNone);
    EXPECT_EQ(client.GetMaxBufferedFrames(), 1);
    EXPECT_FALSE(client.IsRenderThreaded()) << "no worker: not threaded";
    EXPECT_EQ(client.GetRealDevice(), nullptr);
    EXPECT_EQ(s_Probe, nullptr);
    EXPECT_TRUE(client.IsValidState());
}

TEST_F(ClientCreationTest, DecisionFromFourCoresAndOneCore)
{
    // Replaces the seam from SetUp. Only the decision is asked for and no device is created, so
    // any number of cores can be tried on any machine.
    GfxDeviceCreationSeam seam;
    seam.createRealDevice = &MakeProbe;
    seam.renderingAPI = kRenderingAPIMetal;
    seam.interactive = 1;
    for (int cores : {4, 1})
    {
        seam.processorCount = cores;
        SetGfxDeviceCreationSeam(seam);
        const GfxDeviceCreationDecision decision = DecideGfxDeviceCreation();
        EXPECT_EQ(decision.threaded, cores > 1);
        EXPECT_EQ(decision.threadingMode, cores > 1 ? 1 : 2);
    }
}

// [SECTION] Both sides of a full ring keep going
TEST(GfxDeviceClientThreaded, SmallCommandsNeverFillTheRingForGood)
{
    // Viewports neither side publishes after: only the worker's 128-command release and
    // each side publishing before it sleeps keep a 64 KiB ring moving. A lost wake-up
    // would hang the recording thread, so it runs apart and the wait for it is bounded.
    const int kCommands = 40000;  // about twelve times the ring
    // -1 means not finished. The count stored later is 0 or more, so the sign alone tells the
    // waiting thread whether the recorder got through.
    std::atomic<int> reached{-1};
    std::thread recorder([&] {
        // The client is built on the thread that records, and destroyed there too. The count is
        // stored after Finish, while the fixture still exists; the join below covers its
        // destruction.
        ClientFixture f(true);
        for (int i = 0; i < kCommands; ++i)
            f.client->SetViewport(RectInt{i, 0, 1, 1});
        f.client->Finish();
        reached = f.real->CountCalls("SetViewport");
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (reached.load() < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (reached.load() < 0)
    {
        ADD_FAILURE() << "the writer and the worker wait on each other";
        abort();  // the stuck threads cannot be joined
    }
    recorder.join();
    EXPECT_EQ(reached.load(), kCommands);
}

// [SECTION] Render targets
TEST(GfxDeviceClientThreaded, RenderTargetsAreMirroredAndChecked)
{
    ClientFixture f(true);
    GfxDeviceClient& client = *f.client;
    // The sizes differ on purpose, 512 against 256, to bring on the message. It is only a message:
    // the binding is mirrored and recorded all the same, and the width reported is that of the
    // colour surface.
    RenderSurfaceBase* color = client.CreateRenderColorSurface(1, 512, 512, 1, 1, 2, 0, 0);
    RenderSurfaceBase* depth = client.CreateRenderDepthSurface(2, 256, 256, 1, 1, 2, 0, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    // Clears out the creation lines, so the single line expected later can only be the binding.
    f.Drain();

    {
        threads_test::LogCapture log;
        SetRenderTargets(client, MakeRenderTargetSetup(1, &color, depth));
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"Dimensions of color surface does not match dimensions of depth surface"});
    }
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client.GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(client.GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(client.GetActiveRenderTargetWidth(), 512);
    EXPECT_FALSE(client.IsActiveRenderTargetBackBuffer());
    std::vector<std::string> lines = f.Drain();
    ASSERT_EQ(lines.size(), 1u) << "recorded all the same: " << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("SetRenderTargetsImpl({1 colors: surface#", 0), 0u);

    {
        // A back-buffer colour is not compared; a missing depth binds the back buffer's.
        threads_test::LogCapture log;
        RenderSurfaceBase* backBuffer = client.GetBackBufferColorSurface();
        SetRenderTargets(client, MakeRenderTargetSetup(1, &backBuffer, nullptr));
        EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_TRUE(client.IsActiveRenderTargetBackBuffer());
    lines = f.Drain();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("1 colors: backBufferColor, depth backBufferDepth"), std::string::npos) << lines.back();

    // Both surfaces are destroyed after the back buffer has been bound in their place, so neither
    // is an active target at that moment.
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
}

// [SECTION] Thread-shared objects
namespace
{
    // Reports its own destruction through a counter outside the object, which can still be read
    // when the object is gone. The counter must outlive it.
    struct CountedShared : ThreadSharedObject
    {
        explicit CountedShared(std::atomic<int>* destroyed) : m_Destroyed(destroyed) {}
        ~CountedShared() override { ++*m_Destroyed; }
        std::atomic<int>* m_Destroyed;
    };
}

TEST(GfxDeviceClientThreaded, SharedObjectsAreReleasedAfterTheCommandsBeforeThem)
{
    ClientFixture f(true);
    std::atomic<int> destroyed{0};
    CountedShared* object = MORVA_NEW(CountedShared, kMemGfxThread)(&destroyed);
    // The count goes from 1 to 2 here. The client's release is recorded as a command and takes it
    // to 1 during Finish; the last Release brings it to 0 and destroys the object. If the client
    // dropped it at once, commands recorded earlier could still be using an object already gone.
    object->Retain();  // the render thread's reference
    f.client->ReleaseThreadSharedObject(object, kMemGfxThread);
    EXPECT_EQ(object->GetReferenceCount(), 2) << "not dropped on the main thread";
    f.client->Finish();
    EXPECT_EQ(object->GetReferenceCount(), 1);
    object->Release(kMemGfxThread);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(GfxDeviceClientThreaded, UploadPassesAndWaitsRunOnTheWorkerInOrder)
{
    ClientFixture f(true);
    GfxDeviceClient& client = *f.client;
    // No command: the device's wait returns at once. (A stand-in object of another type
    // would be read as a command on the render thread.)
    client.AsyncResourceUpload(2, 4, false);
    client.SyncAsyncResourceUpload(nullptr, 7, 4);
    client.SetViewport(RectInt{0, 0, 8, 8});
    const std::vector<std::string> log = f.Drain();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "AsyncResourceUpload(2, 4, false)");
    // The first argument is a pointer, whose printed form is left out; only the start of the line
    // and the two numbers at its end are compared.
    EXPECT_EQ(log[1].rfind("SyncAsyncResourceUpload(", 0), 0u);
    EXPECT_NE(log[1].find(", 7, 4)"), std::string::npos) << log[1];
    EXPECT_EQ(log[2], "SetViewport((0,0,8,8))");
}

}  // namespace threaded_device_tests
