// The out-of-memory report: its writer with injected allocators and buffers, and the
// running manager with a request the system cannot serve.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <new>
#include <string>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Memory/OutOfMemoryReport.h"
#include "Runtime/Core/Tests/MemoryTestSupport.h"

namespace memory_report_tests
{

// Requests the system cannot serve must fail softly here, not stop the run.
#if defined(MORVA_ASAN)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#elif defined(MORVA_TSAN)
// C linkage makes this the one global function of that name despite the enclosing namespace, so
// the sanitizer runtime still finds it.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

using memory_test::OutputCapture;

namespace
{
    // The trailing newline belongs to the constant: it is also compared as a whole report when
    // nothing else fits.
    const char kFirstLine[] = "Could not allocate memory: System out of memory!\n";
    // No address space holds this, whatever the overcommit setting.
    const size_t kImpossibleSize = size_t(1) << 60;

    // Supplies only a name and three fixed counters, which is what an overview line shows. Each
    // request answers null, so a report cannot get working memory from an allocator it lists.
    class FakeAllocator : public BaseAllocator
    {
    public:
        FakeAllocator(const char* name, size_t used, size_t peak, size_t reserved) : BaseAllocator(name)
        {
            // The counters belong to the base class, so they are assigned in the body and not in
            // the initializer list.
            m_UsedBytes = used;
            m_PeakUsedBytes = peak;
            m_ReservedBytes = reserved;
        }
        void* Allocate(size_t, size_t) override { return nullptr; }
        void* Reallocate(void*, size_t, size_t) override { return nullptr; }
        void Deallocate(void*) override {}
        bool Owns(const void*) const override { return false; }
        size_t GetAllocationSize(const void*) const override { return 0; }
    };

    // The buffer callbacks are plain functions with no context argument, so their counts have to
    // live in globals.
    int g_Takes = 0;
    int g_Releases = 0;
    size_t g_TakenSize = 0;
    void* TakeFromSystem(size_t size)
    {
        ++g_Takes;
        g_TakenSize = size;
        return malloc(size);
    }
    // The attempt is counted although it yields nothing, which pushes the writer onto its stack
    // buffer.
    void* TakeNothing(size_t)
    {
        ++g_Takes;
        return nullptr;
    }
    // free accepts null, but the counter still moves, so releasing a buffer that was never
    // obtained would show up in g_Releases.
    void Release(void* buffer)
    {
        ++g_Releases;
        free(buffer);
    }
    const OutOfMemoryReportBuffer kScratchBuffer = { TakeFromSystem, Release };
    const OutOfMemoryReportBuffer kNoScratchBuffer = { TakeNothing, Release };

    class OutOfMemoryReportTest : public ::testing::Test
    {
    protected:
        // g_TakenSize is not reset and keeps the value of an earlier test, so it says something
        // only once g_Takes is known to be nonzero.
        void SetUp() override { g_Takes = g_Releases = 0; }

        // Used, peak and reserved differ in both fakes, so a report that mixes up the columns or
        // the allocators cannot match.
        FakeAllocator m_Default{ "ALLOC_DEFAULT", 1, 2, 3 };
        FakeAllocator m_Gfx{ "ALLOC_GFX", 10, 20, 30 };
        BaseAllocator* m_List[2] = { &m_Default, &m_Gfx };
        OutputCapture m_Capture;
    };

    TEST_F(OutOfMemoryReportTest, ScratchBufferReportListsEveryAllocator)
    {
        WriteOutOfMemoryReport(100, 16, kMemDefault, 12, "a.cpp", m_List, 2, kScratchBuffer);

        const std::string expected = std::string(kFirstLine) +
                                     "Requested 100 bytes, alignment 16, label Default\n"
                                     "At line 12 of a.cpp\n"
                                     "Memory overview\n\n"
                                     "[ ALLOC_DEFAULT ] used: 1B | peak: 2B | reserved: 3B \n"
                                     "[ ALLOC_GFX ] used: 10B | peak: 20B | reserved: 30B \n";
        // ASSERT is needed here because the lines below index into the vector; EXPECT would carry
        // on and read past its end.
        ASSERT_GE(m_Capture.console.size(), 2u);
        EXPECT_EQ(m_Capture.console[0].kind, 5);  // printed first
        EXPECT_EQ(m_Capture.console[0].text, expected);
        EXPECT_EQ(m_Capture.console[1].kind, 0);  // then logged as an error
        ASSERT_EQ(m_Capture.logs.size(), 1u);
        EXPECT_EQ(m_Capture.logs[0].message, expected);
        EXPECT_EQ(m_Capture.logs[0].logType, (int)kLogTypeError);
        // One take and one release cover both outputs: the text is built once, then printed and
        // logged from the same buffer.
        EXPECT_EQ(g_Takes, 1);
        EXPECT_EQ(g_TakenSize, 32u * 1024u);
        EXPECT_EQ(g_Releases, 1);
    }

    // Label value 500 is printed as "Custom". Without scratch memory the overview title is missing
    // too, although two allocators are passed in.
    TEST_F(OutOfMemoryReportTest, WithoutScratchBufferTheStackTextHasNoOverview)
    {
        WriteOutOfMemoryReport(100, 32, (MemLabelIdentifier)500, 7, "b.cpp", m_List, 2, kNoScratchBuffer);

        const std::string expected = std::string(kFirstLine) +
                                     "Requested 100 bytes, alignment 32, label Custom\n"
                                     "At line 7 of b.cpp\n";
        ASSERT_FALSE(m_Capture.console.empty());
        EXPECT_EQ(m_Capture.console[0].text, expected);
        ASSERT_EQ(m_Capture.logs.size(), 1u);
        EXPECT_EQ(m_Capture.logs[0].message, expected);
        // A take that returned null must not be paired with a release.
        EXPECT_EQ(g_Releases, 0);
    }

    // The 600 character file name belongs to the third line, yet the second line disappears as
    // well: the stack text is not cut at the point of overflow but falls back to the first line as
    // a whole.
    TEST_F(OutOfMemoryReportTest, TextTooLongForTheStackBufferGivesTheFirstLineOnly)
    {
        const std::string file(600, 'f');
        WriteOutOfMemoryReport(100, 16, kMemDefault, 1, file.c_str(), m_List, 2, kNoScratchBuffer);
        ASSERT_FALSE(m_Capture.console.empty());
        EXPECT_EQ(m_Capture.console[0].text, kFirstLine);
        ASSERT_EQ(m_Capture.logs.size(), 1u);
        EXPECT_EQ(m_Capture.logs[0].message, kFirstLine);
    }

    // The name alone has 250 characters and the fixed parts with zero counters add 41, giving 291.
    // Such a line is skipped and the listing goes on, so ALLOC_GFX after it still appears. Running
    // out of room in the whole buffer is different, as that ends the listing.
    TEST_F(OutOfMemoryReportTest, OverviewLineLongerThan255CharactersIsLeftOut)
    {
        const std::string longName(250, 'n');
        FakeAllocator wide(longName.c_str(), 0, 0, 0);
        BaseAllocator* list[3] = { &m_Default, &wide, &m_Gfx };
        WriteOutOfMemoryReport(1, 16, kMemDefault, 1, "c.cpp", list, 3, kScratchBuffer);
        const std::string& text = m_Capture.console[0].text;
        EXPECT_NE(text.find("[ ALLOC_DEFAULT ]"), std::string::npos);
        EXPECT_EQ(text.find(longName), std::string::npos);
        EXPECT_NE(text.find("[ ALLOC_GFX ]"), std::string::npos);
    }

    // Room left in the 32 KiB buffer after the head lines decides how much overview fits:
    // the title needs 18 bytes with its terminator, each line its length plus one.
    const char kOverviewLine[] = "[ ALLOC_DEFAULT ] used: 1B | peak: 2B | reserved: 3B \n";
    // sizeof counts the terminator, hence the minus one; the result is 54.
    const size_t kLineLength = sizeof(kOverviewLine) - 1;
    struct RoomCase
    {
        // Bytes of the 32768 that remain once the head lines are written, with the terminator
        // still to be placed in them.
        size_t room;
        bool title;
        size_t lines;
    };
    class OutOfMemoryRoomTest : public OutOfMemoryReportTest, public ::testing::WithParamInterface<RoomCase> {};

    // The twin has the same name and counters as m_Default, so both overview lines are identical
    // and a single search string counts them.
    TEST_P(OutOfMemoryRoomTest, OverviewStopsAtTheFirstLineThatDoesNotFit)
    {
        FakeAllocator twin("ALLOC_DEFAULT", 1, 2, 3);
        BaseAllocator* list[2] = { &m_Default, &twin };
        const size_t headWithoutFile = strlen(kFirstLine) + strlen("Requested 1 bytes, alignment 16, label Default\nAt line 1 of \n");
        const std::string file(32 * 1024 - headWithoutFile - GetParam().room, 'x');

        WriteOutOfMemoryReport(1, 16, kMemDefault, 1, file.c_str(), list, 2, kScratchBuffer);
        const std::string& text = m_Capture.console[0].text;
        EXPECT_EQ(text.find("Memory overview") != std::string::npos, GetParam().title);
        size_t lines = 0;
        for (size_t at = text.find(kOverviewLine); at != std::string::npos; at = text.find(kOverviewLine, at + 1))
            ++lines;
        EXPECT_EQ(lines, GetParam().lines);
    }

    // The values come in pairs, one byte short and just enough. With 17 + 54 = 71 bytes the title
    // leaves 54, but a line needs 55 with its terminator; 72 bytes admit it. The second line needs
    // 126 in the same way, and 125 still gives one.
    INSTANTIATE_TEST_SUITE_P(Room, OutOfMemoryRoomTest,
                             ::testing::Values(RoomCase{ 17, false, 0 }, RoomCase{ 18, true, 0 },
                                               RoomCase{ 17 + kLineLength, true, 0 }, RoomCase{ 18 + kLineLength, true, 1 },
                                               RoomCase{ 17 + 2 * kLineLength, true, 1 }, RoomCase{ 18 + 2 * kLineLength, true, 2 }));

    // The nested call runs while the outer report is being printed. It neither takes a buffer nor
    // writes a log entry, which is why one take and one log remain for the pair.
    TEST_F(OutOfMemoryReportTest, FailureWhileWritingAReportPrintsOnlyTheFirstLine)
    {
        m_Capture.onNextConsoleWrite = []() {
            WriteOutOfMemoryReport(8, 16, kMemString, 3, "nested.cpp", nullptr, 0, kScratchBuffer);
        };
        WriteOutOfMemoryReport(100, 16, kMemDefault, 12, "a.cpp", m_List, 2, kScratchBuffer);

        ASSERT_GE(m_Capture.console.size(), 2u);
        EXPECT_EQ(m_Capture.console[0].text, kFirstLine);  // the nested one, written from inside the print
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(m_Capture.console[1].text.rfind(kFirstLine, 0), 0u);
        EXPECT_NE(m_Capture.console[1].text.find("At line 12 of a.cpp"), std::string::npos);
        EXPECT_EQ(m_Capture.logs.size(), 1u);
        EXPECT_EQ(g_Takes, 1);

        // Once done, the next failure reports in full again.
        WriteOutOfMemoryReport(1, 16, kMemDefault, 1, "d.cpp", m_List, 2, kScratchBuffer);
        // Guards against the "report in progress" state staying set after the outer call returns.
        EXPECT_EQ(m_Capture.logs.size(), 2u);
    }

    // [SECTION] Through the running manager
    TEST(MemoryOutOfMemoryTest, FailedRequestWritesTheReportAndAnswersNull)
    {
        OutputCapture capture;
        EXPECT_EQ(AllocateWithLabel(kImpossibleSize, 16, kMemDefault, kAllocateOptionNone, "oom.cpp", 77), nullptr);

        const std::string console = capture.AllConsole();
        const size_t report = console.find(kFirstLine);
        ASSERT_NE(report, std::string::npos) << console;
        // The size is 2 to the power 60 in decimal. The expected text stops at "used: " because
        // the counters of the running manager are not fixed.
        const std::string head = std::string(kFirstLine) + "Requested 1152921504606846976 bytes, alignment 16, label Default\n" +
                                 "At line 77 of oom.cpp\nMemory overview\n\n[ ALLOC_DEFAULT ] used: ";
        EXPECT_EQ(console.compare(report, head.size(), head), 0) << console.substr(report);
        // Every listed allocator, in creation order, and only those.
        size_t at = report;
        // Each search starts where the previous name was found, so a name listed out of order
        // fails as well as a missing one.
        for (const char* name : { "ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
                                  "ALLOC_PROFILER", "ALLOC_TEMP_THREAD" })
        {
            at = console.find(std::string("[ ") + name + " ] used: ", at);
            ASSERT_NE(at, std::string::npos) << name << "\n" << console.substr(report);
        }
        EXPECT_EQ(console.find("ALLOC_FALLBACK"), std::string::npos);
        ASSERT_FALSE(capture.logs.empty());
        EXPECT_EQ(capture.logs.back().message.rfind(head, 0), 0u);
        EXPECT_EQ(capture.logs.back().logType, (int)kLogTypeError);
    }

    // The option silences both the console and the log. A failed reallocation leaves the old block
    // valid and still owned by the caller, so it is freed at the end.
    TEST(MemoryOutOfMemoryTest, MayFailAnswersNullWithoutTheReport)
    {
        OutputCapture capture;
        EXPECT_EQ(AllocateWithLabel(kImpossibleSize, 16, kMemDefault, kAllocateOptionMayFail), nullptr);
        void* block = AllocateWithLabel(10, 16, kMemDefault);
        EXPECT_EQ(ReallocateWithLabel(block, kImpossibleSize, 16, kMemDefault, kAllocateOptionMayFail), nullptr);
        EXPECT_EQ(capture.AllConsole().find(kFirstLine), std::string::npos);
        EXPECT_TRUE(capture.logs.empty());
        FreeWithLabel(block, kMemDefault);
    }

    TEST(MemoryOutOfMemoryTest, NothrowNewAnswersNullAfterTheReport)
    {
        OutputCapture capture;
        EXPECT_EQ(::operator new[](kImpossibleSize, std::nothrow), nullptr);
        EXPECT_NE(capture.AllConsole().find("label NewDelete\nAt line 0 of Overloaded New[]\n"), std::string::npos);
    }

    // Death tests match the standard error of the child process, so the report has to be sent
    // there.
    bool ConsoleToStandardError(int, const char* format, va_list args)
    {
        vfprintf(stderr, format, args);
        return false;
    }

    // The hook is set inside the death statement, so it takes effect only in the child and the
    // parent's console stays as it was. The "returned" line is reached only if the allocation
    // comes back, and then the test fails because the child did not die.
    TEST(MemoryOutOfMemoryDeathTest, ThrowingNewStopsAfterTheReport)
    {
        EXPECT_DEATH(
            {
                SetPrintfConsoleHook(ConsoleToStandardError);
                void* p = ::operator new(kImpossibleSize);
                fprintf(stderr, "returned %p\n", p);
            },
            "Could not allocate memory: System out of memory!\nRequested 1152921504606846976 bytes, alignment 16, "
            "label NewDelete\nAt line 0 of Overloaded New\n");
    }

    // The pattern may match anywhere in the output, so the tail of the head lines is enough. It
    // shows that the caller's label, file and line reach the report before the stop.
    TEST(MemoryOutOfMemoryDeathTest, CheckedAllocationStopsAfterTheReport)
    {
        EXPECT_DEATH(
            {
                SetPrintfConsoleHook(ConsoleToStandardError);
                void* p = AllocateOrAbort(kImpossibleSize, 16, kMemString, "string.cpp", 5);
                fprintf(stderr, "returned %p\n", p);
            },
            "label String\nAt line 5 of string.cpp\n");
    }
}

}  // namespace memory_report_tests
