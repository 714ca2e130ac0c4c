/*
 * Checks the parts of the library that need little set-up: the allocator and error hooks, default
 * structures, the chunked texture reader, buffer sizes, task running, and the life of an update
 * manager with and without a worker thread. Input files are built byte by byte with Put32 and
 * PutTag and read through BytesStream. The hooks are global, so a test that installs one takes it
 * out again; the recorders behind them write to file-level variables that the tests then read.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/GIKit/GIKit.h"
#include "Platform/GIKit/GIKitThreads.h"
#include "Platform/GIKit/GIUpdateManager.h"

namespace gikit_tests
{
    // A stream over a byte vector.
    class BytesStream : public gikit::IGeoStream
    {
    public:
        explicit BytesStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
        // Reads everything asked for or nothing: if too few bytes are left, the position jumps to
        // the end, m_Ok turns false for good and 0 comes back. With 10 bytes and the position at
        // 8, asking for 4 gives 0, not 2.
        size_t Read(void* buffer, size_t elementSize, size_t count) override
        {
            const size_t n = elementSize * count;
            if (n == 0)
                return 0;
            if (m_Position + n > m_Bytes.size())
            {
                m_Ok = false;
                m_Position = m_Bytes.size();
                return 0;
            }
            memcpy(buffer, m_Bytes.data() + m_Position, n);
            m_Position += n;
            return count;
        }
        int64_t Tell() override { return int64_t(m_Position); }
        // Takes a position without checking it. One past the end makes the next non-empty Read
        // fail, and BytesLeft then answers 0 instead of wrapping around.
        bool Seek(int64_t p) override { m_Position = size_t(p); return true; }
        bool IsEof() override { return m_Position >= m_Bytes.size(); }
        bool IsOk() override { return m_Ok; }
        size_t Write(const void*, size_t, size_t) override { return 0; }
        int64_t BytesLeft() override { return m_Position <= m_Bytes.size() ? int64_t(m_Bytes.size() - m_Position) : 0; }

    private:
        std::vector<uint8_t> m_Bytes;
        size_t m_Position = 0;
        bool m_Ok = true;
    };

    // Writes the low byte first whatever the machine's byte order, so 4 becomes 04 00 00 00.
    void Put32(std::vector<uint8_t>& b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

    // FORM/RTEX with VERS, an unknown odd-sized chunk and a BODY of w x h texels.
    std::vector<uint8_t> RGBXFile(int32_t w, int32_t h, uint32_t bodyTexels, const char* formType = "RTEX")
    {
        std::vector<uint8_t> payload;
        PutTag(payload, formType);
        PutTag(payload, "VERS"); Put32(payload, 4); Put32(payload, 1);
        // The size says 3, but a zero byte follows to keep the next chunk on an even offset. A
        // reader that skipped only 3 bytes would miss the BODY tag.
        PutTag(payload, "ODDX"); Put32(payload, 3); payload.push_back(7); payload.push_back(8); payload.push_back(9); payload.push_back(0);
        // The texel count is separate from w and h so that a test can write a header that claims
        // more texels than the chunk holds.
        PutTag(payload, "BODY"); Put32(payload, 16 + 4 * bodyTexels);
        Put32(payload, uint32_t(w)); Put32(payload, uint32_t(h)); Put32(payload, 0xAAAA); Put32(payload, 0xBBBB);
        for (uint32_t i = 0; i < bodyTexels; ++i)
            Put32(payload, 0x01020300u + i);
        std::vector<uint8_t> file;
        // The FORM size counts the form type and the chunks but not its own 8 byte header. A 2 x 2
        // file with 4 texels gives 4 + 12 + 12 + 40 = 68.
        PutTag(file, "FORM"); Put32(file, uint32_t(payload.size()));
        file.insert(file.end(), payload.begin(), payload.end());
        return file;
    }

    std::vector<std::string> s_Errors;
    void RecordError(const char* message) { s_Errors.push_back(message); }

    // Installs the recorder for one scope; the destructor removes it even when an ASSERT leaves
    // the test early.
    struct ErrorCapture
    {
        ErrorCapture() { s_Errors.clear(); gikit::SetErrorHandler(RecordError); }
        ~ErrorCapture() { gikit::SetErrorHandler(nullptr); }
    };

    // Blocks handed out and not yet freed, since CountingFree takes one away.
    int s_Allocations = 0;
    std::string s_LastDescription;
    void* CountingAllocate(size_t size, size_t alignment, const char* description)
    {
        ++s_Allocations;
        s_LastDescription = description;
        // The size is rounded up to a multiple of the alignment, as aligned_alloc may require: 40
        // bytes at 16 become 48.
        return aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void CountingFree(void* p) { --s_Allocations; free(p); }

    TEST(GIKitAllocator, InstalledAllocatorSeesEveryAllocationWithItsDescription)
    {
        const gikit::Allocator counting = {CountingAllocate, CountingFree};
        gikit::SetAllocator(&counting);
        void* p = gikit::AllocateAligned(40, 16, "test block");
        EXPECT_EQ(1, s_Allocations);
        EXPECT_EQ("test block", s_LastDescription);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
        EXPECT_EQ(nullptr, gikit::AllocateAligned(0, 16, "nothing"));
        // Freed while the counting allocator is still installed, so the block goes back to where
        // it came from. The count then ends at 0, which shows that neither the empty request nor
        // the null pointer disturbed it.
        gikit::FreeAligned(p);
        gikit::FreeAligned(nullptr);
        EXPECT_EQ(0, s_Allocations);
        gikit::SetAllocator(nullptr);
    }

    TEST(GIKitStructures, DefaultsMarkTheIdentifierInvalidAndGuidsOrderByTwoWords)
    {
        gikit::RadSystemCore core;
        EXPECT_FALSE(core.m_SystemId.IsValid());
        EXPECT_EQ(nullptr, core.m_OutputData.m_DataStart);
        gikit::Guid a, b;
        a.a = 1; a.b = 9;
        b.a = 2; b.b = 0;
        EXPECT_TRUE(a < b);
        // With equal first words the second decides: {1, 0} comes before {1, 9}.
        b.a = 1;
        EXPECT_TRUE(b < a);
        core.m_MetaData.m_OutputWidth = 64;
        core.m_MetaData.m_OutputHeight = 33;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(gikit::GetTextureSize(&core, 1, w, h));
        // Level 1 halves both sides and drops the remainder, so 33 becomes 16.
        EXPECT_EQ(32, w);
        EXPECT_EQ(16, h);
        EXPECT_FALSE(gikit::GetTextureSize(nullptr, 1, w, h));
    }

    TEST(GIKitRGBXTexture, ReadsTheBodySkipsUnknownChunksAndRejectsBadInput)
    {
        ErrorCapture errors;
        gikit::RGBXTexture* texture = gikit::CreateRGBXTexture();
        ASSERT_NE(nullptr, texture);
        {
            BytesStream stream(RGBXFile(2, 2, 4));
            ASSERT_TRUE(texture->ReadFromStream(stream));
            EXPECT_EQ(2, texture->GetWidth());
            EXPECT_EQ(2, texture->GetHeight());
            EXPECT_EQ(1u, texture->GetVersion());
            EXPECT_EQ(0xBBBBu, texture->GetBodyWord(1));
            EXPECT_EQ(0x03, texture->GetTexels()[3].r);
            // The unknown chunk is reported but does not make the read fail.
            ASSERT_EQ(1u, s_Errors.size());
            EXPECT_EQ("Unknown block : ODDX\n", s_Errors[0]);
        }
        struct Case { const char* name; std::vector<uint8_t> bytes; const char* message; };
        std::vector<uint8_t> truncated = RGBXFile(2, 2, 4);
        // Leaves 27 of the 32 bytes that BODY announces.
        truncated.resize(truncated.size() - 5);
        // A null message leaves the reported errors unchecked. In the last case 0x10000 x 0x10000
        // wraps to 0 in 32 bits, which would agree with the empty BODY if the product were not
        // computed in a wider type.
        const Case cases[] = {
            {"wrong form type", RGBXFile(1, 1, 1, "XTEX"), "Stream is not a GeoRGBXTexture object"},
            {"truncated", truncated, nullptr},
            {"texels beyond the chunk", RGBXFile(4, 4, 1), nullptr},
            {"oversized", RGBXFile(5000, 1, 0), nullptr},
            {"width times height past 32 bits", RGBXFile(0x10000, 0x10000, 0), nullptr},
        };
        for (const Case& c : cases)
        {
            s_Errors.clear();
            BytesStream stream(c.bytes);
            EXPECT_FALSE(texture->ReadFromStream(stream)) << c.name;
            // The good file above has already filled this texture, so a failed read must also drop
            // the old texels.
            EXPECT_EQ(nullptr, texture->GetTexels()) << c.name;
            if (c.message)
            {
                EXPECT_EQ(std::vector<std::string>{c.message}, s_Errors) << c.name;
            }
        }
        gikit::DestroyRGBXTexture(texture);
    }

    TEST(GIKitBuffers, SizesFollowTheInputsAndCreatedBuffersAreZero)
    {
        gikit::InputWorkspace workspace;
        EXPECT_EQ(0u, gikit::CalcAlbedoBufferSize(&workspace));
        alignas(16) int32_t precomp[4] = {3, 0, 0, 0};
        workspace.m_InputWorkspacePrecomp.m_DataStart = precomp;
        workspace.m_InputWorkspacePrecomp.m_Length = 16;
        // A header of 16 bytes and 16 more for each of 3 clusters make 64, the size of the memory
        // below.
        ASSERT_EQ(16u + 3 * 16, gikit::CalcAlbedoBufferSize(&workspace));
        alignas(16) uint8_t memory[64];
        // A non-zero fill, so the zeros found from byte 16 on must come from CreateAlbedoBuffer.
        memset(memory, 0xEE, sizeof(memory));
        gikit::AlbedoBuffer* albedo = gikit::CreateAlbedoBuffer(&workspace, memory);
        EXPECT_EQ(3, gikit::GetClusterCount(albedo));
        for (size_t i = 16; i < sizeof(memory); ++i)
            ASSERT_EQ(0, memory[i]);
        // The block records its own kind: read as an emissive buffer, it gives -1 rather than a
        // count.
        EXPECT_EQ(-1, gikit::GetClusterCount(reinterpret_cast<gikit::EmissiveBuffer*>(memory)));
        precomp[0] = -1;
        EXPECT_EQ(0u, gikit::CalcEmissiveBufferSize(&workspace));

        gikit::ClusterAlbedoWorkspaceMaterialData materials;
        materials.m_MaterialGuids.m_Length = 32;
        EXPECT_EQ(16u + 2 * 16, gikit::CalcDynamicMaterialWorkspaceSize(&materials));
        // A GUID takes 16 bytes, so 32 hold two, while 17 is no whole number of them.
        materials.m_MaterialGuids.m_Length = 17;
        EXPECT_EQ(0u, gikit::CalcDynamicMaterialWorkspaceSize(&materials));
        EXPECT_EQ(0u, gikit::CalcDynamicMaterialWorkspaceSize(nullptr));
    }

    struct Counter : gikit::ITaskCancel
    {
        int calls = 0;
        int cancelAfter = 1000;
        bool IsCancelled() override { return calls >= cancelAfter; }
    };
    // Returns true while work is left, so the fifth call is the last.
    bool CountToFive(void* data)
    {
        Counter& c = *static_cast<Counter*>(data);
        return ++c.calls < 5;
    }

    TEST(GIKitTasks, RunTaskRepeatsWhileWorkIsLeftAndStopsWhenCancelled)
    {
        Counter counter;
        gikit::RunTask(gikit::Task{CountToFive, &counter, nullptr});
        EXPECT_EQ(5, counter.calls);
        Counter cancelled;
        cancelled.cancelAfter = 2;
        // The counter is both data and canceller here: its second call brings about the stop that
        // is noticed before a third.
        gikit::RunTask(gikit::Task{CountToFive, &cancelled, &cancelled});
        EXPECT_EQ(2, cancelled.calls);
        gikit::RunTask(gikit::Task{});
    }

    // A thread factory over std::thread, standing in for the engine's.
    void* StartStdThread(void (*entry)(void*), void* argument, const char*)
    {
        return new std::thread(entry, argument);
    }
    // The thread must be joined before the delete, because destroying a joinable std::thread
    // terminates the program.
    void JoinStdThread(void* thread)
    {
        std::thread* t = static_cast<std::thread*>(thread);
        t->join();
        delete t;
    }
    const gikit::ThreadFactory kStdThreadFactory = {StartStdThread, JoinStdThread};

    // Blocks the worker until released, so the queue can be seen busy.
    struct GateCommand : gikit::Command
    {
        // Must outlive the command, and another thread has to set it: run directly on the caller
        // with the gate closed, the command would spin forever.
        std::atomic<bool>* open;
        explicit GateCommand(std::atomic<bool>* o) : open(o) {}
        void Execute(gikit::BaseUpdateManager&) override
        {
            while (!open->load())
                std::this_thread::yield();
        }
    };

    TEST(GIKitUpdateManager, ImmediateModeRunsEachRequestAtOnce)
    {
        // A worker is asked for, but with no factory installed the manager works on the calling
        // thread.
        gikit::CpuUpdateManager manager{gikit::UpdateManagerProperties{nullptr, true, {}}};
        EXPECT_FALSE(manager.IsThreaded());
        manager.SetUpdateCounter(-1);
        EXPECT_EQ(-1, manager.GetUpdateCounter());
        gikit::UpdateManagerWorkerProperties properties;
        properties.m_SolveStepsPerUpdate = 3;
        manager.SetWorkerProperties(properties);
        manager.Update();
        EXPECT_EQ(3, manager.GetCompletedSolveSteps());
        EXPECT_TRUE(manager.CanStartUpdate());
        manager.FlushCommands();
        manager.ShutdownWorker();
    }

    TEST(GIKitUpdateManager, ThreadedWorkerRunsQueuedCommandsInOrderAndFlushWaitsForThem)
    {
        gikit::SetThreadFactory(&kStdThreadFactory);
        {
            gikit::CpuUpdateManager manager{gikit::UpdateManagerProperties{nullptr, true, {}}};
            // The manager took what it needs in its constructor, so clearing the factory here
            // disturbs neither the running worker nor its later join.
            gikit::SetThreadFactory(nullptr);
            ASSERT_TRUE(manager.IsThreaded());
            std::atomic<bool> open{false};
            // The gate holds the worker, so the counter command waits behind it and CanStartUpdate
            // must answer false.
            manager.Enqueue<GateCommand>(&open);
            manager.SetUpdateCounter(-1);
            EXPECT_FALSE(manager.CanStartUpdate());
            // The gate has to open before the flush, which would otherwise never return.
            open = true;
            manager.FlushCommands();
            EXPECT_TRUE(manager.CanStartUpdate());
            // An update flushes what is queued, then queues its solve step.
            manager.Update();
            manager.FlushCommands();
            EXPECT_EQ(1, manager.GetCompletedSolveSteps());
            EXPECT_EQ(-1, manager.GetUpdateCounter());
            // What is queued at shut-down still runs.
            manager.Update();
            manager.ShutdownWorker();
            EXPECT_FALSE(manager.IsThreaded());
            EXPECT_EQ(2, manager.GetCompletedSolveSteps());
        }
    }

    // A thread group that records what it was asked.
    struct RecordingGroup : gikit::IThreadGroup
    {
        // The first element gains 1 for a start, 10 for a stop and 100 for a release, so 111 means
        // one of each; the second counts Execute calls. The array belongs to the test because
        // Release deletes the group.
        int* events;
        explicit RecordingGroup(int* e) : events(e) {}
        void Release() override { events[0] += 100; delete this; }
        void Start() override { events[0] += 1; }
        void Stop() override { events[0] += 10; }
        int32_t GetNumThreads() override { return 2; }
        void Execute(const gikit::Task* tasks) override
        {
            for (int i = 0; i < 2; ++i)
                gikit::RunTask(tasks[i]);
            events[1] += 1;
        }
    };

    TEST(GIKitUpdateManager, MultithreadManagerStartsRunsAndReleasesItsGroup)
    {
        int events[2] = {0, 0};
        {
            gikit::MultithreadCpuUpdateManager manager{gikit::UpdateManagerProperties{new RecordingGroup(events), false, {}}};
            EXPECT_EQ(1, events[0]);
            manager.Update();
            EXPECT_EQ(1, events[1]);
            gikit::InputWorkspace workspace;
            gikit::PrecomputedVisibilityData visibility;
            gikit::BaseSystem* system = manager.CreateSystem(&workspace, &visibility);
            ASSERT_NE(nullptr, system);
            EXPECT_EQ(&workspace, system->GetInputWorkspace());
            // The caller owns what CreateSystem returns and takes it apart in two steps, the
            // destructor and then FreeAligned.
            system->~BaseSystem();
            gikit::FreeAligned(system);
            EXPECT_EQ(nullptr, manager.CreateSystem(nullptr, &visibility));
        }
        // Checked after the inner scope, since the stop and the release come with the manager's
        // destruction.
        EXPECT_EQ(111, events[0]);
    }
}
