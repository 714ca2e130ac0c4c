// Data blocks and the data producer: block folders and files, closing rules, the flush timer
// and reading archived blocks back.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Host/HostPathsStandIn.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Cloud/DataBlock.h"
#include "Runtime/Network/Cloud/DataProducer.h"
#include "Runtime/Network/Tests/CloudTestSupport.h"

namespace cloud_producer_tests
{
    using namespace MorvaEngine::CloudWebService;
    using namespace cloud_test;

    CloudEventRecord* MakeRecord(const std::string& text, int32_t flags = 0, int32_t group = kEventGroupDefault, const char* url = "")
    {
        CloudEventRecord* record = CloudEventRecord::Create();
        record->text = text.c_str();
        record->flags = flags;
        record->group = group;
        record->url = url;
        return record;
    }

    // Records what the producer tells its listener; takes nothing.
    struct BlockLog : IDataProducerListener
    {
        struct Closed
        {
            std::string folder;
            size_t events;
            std::string group;
        };
        void OnDataBlockStarted(DataBlock& block) override { started.push_back(block.folderName.c_str()); }
        void OnDataBlockClosed(DataBlock& block) override
        {
            closed.push_back({block.folderName.c_str(), block.events.size(), block.groupText.c_str()});
        }
        std::vector<std::string> started;
        std::vector<Closed> closed;
    };

    class ProducerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Producer.Initialize(m_Folder.Path().c_str(), &m_Jobs));
            m_Producer.SetListener(&m_Log);
        }
        void Queue(const std::string& text, int32_t flags = 0, int32_t group = kEventGroupDefault, const char* url = "")
        {
            CloudEventRecord* record = MakeRecord(text, flags, group, url);
            ASSERT_TRUE(m_Producer.QueueEvent(record));
            record->Release();
            m_Jobs.RunAll();
        }
        std::string BlockFile(const std::string& folder, const char* file) const
        {
            return ReadFileText(m_Folder.Path() + "/" + folder + "/" + file);
        }

        VirtualClock m_Clock;
        ScratchFolder m_Folder;
        ManualScheduler m_Jobs;
        BlockLog m_Log;
        DataProducer m_Producer;
    };

    TEST_F(ProducerTest, TheThirdEventOfThreeClosesAndSavesTheBlock)
    {
        ASSERT_TRUE(m_Producer.Start("{\"session\":1}", 3, 60));
        HostStandInClearBackupExclusionCalls();
        Queue("{\"a\":1}");
        Queue("{\"a\":2}");
        EXPECT_TRUE(m_Log.closed.empty());
        Queue("{\"a\":3}");
        ASSERT_EQ(m_Log.closed.size(), 1u);
        const std::string folder = m_Log.closed[0].folder;
        EXPECT_EQ(m_Log.closed[0].events, 3u);
        EXPECT_EQ(BlockFile(folder, "s"), "{\"session\":1}");
        EXPECT_EQ(BlockFile(folder, "e"), "{\"a\":1}\n{\"a\":2}\n{\"a\":3}\n");
        EXPECT_EQ(BlockFile(folder, "g"), "<missing>");
        // Everything made for the block is kept out of device backups.
        std::set<std::string> marked;
        HostBackupExclusionCall call;
        for (size_t i = 0; HostStandInGetBackupExclusionCall(i, call); ++i)
            if (call.exclude)
                marked.insert(call.path);
        const std::string base = m_Folder.Path() + "/" + folder;
        EXPECT_EQ(marked, (std::set<std::string>{base, base + "/s", base + "/e"}));
        // Its slot is free again: the listener did not hold it.
        EXPECT_EQ(m_Producer.GetCurrentSlot(), (int32_t)DataProducer::kNoOpenBlock);
        EXPECT_FALSE(m_Producer.GetBlock(0).inUse);
    }

    TEST_F(ProducerTest, DeliveryFlagsCloseOrSaveAtOnce)
    {
        ASSERT_TRUE(m_Producer.Start("{}", 100, 60));
        Queue("{\"urgent\":1}", kDeliverCloseBlock);
        ASSERT_EQ(m_Log.closed.size(), 1u);
        EXPECT_EQ(BlockFile(m_Log.closed[0].folder, "e"), "(1){\"urgent\":1}\n");

        Queue("{\"saved\":1}", kDeliverSaveBlock);
        ASSERT_EQ(m_Log.started.size(), 1u);  // the block's first event: the dispatcher is told
        EXPECT_EQ(m_Log.closed.size(), 1u);
        EXPECT_EQ(BlockFile(m_Log.started[0], "e"), "(2){\"saved\":1}\n");
        Queue("{\"saved\":2}", kDeliverSaveBlock);
        EXPECT_EQ(m_Log.started.size(), 1u);
        EXPECT_EQ(BlockFile(m_Log.started[0], "e"), "(2){\"saved\":1}\n(2){\"saved\":2}\n");
    }

    TEST_F(ProducerTest, RawAndFormatTwoEventsStartBlocksOfTheirOwn)
    {
        ASSERT_TRUE(m_Producer.Start("{}", 100, 60));
        Queue("{\"raw\":1}", 0, kEventGroupRaw, "http://a/1");
        Queue("{\"raw\":2}", 0, kEventGroupRaw, "http://a/2");
        ASSERT_EQ(m_Log.closed.size(), 1u);  // the second raw event closed the first's block
        EXPECT_EQ(m_Log.closed[0].group, "3|http://a/1");
        EXPECT_EQ(BlockFile(m_Log.closed[0].folder, "g"), "3|http://a/1");

        Queue("{\"plain\":1}");                 // closes the second raw block
        Queue("{\"two\":1}", 0, kEventGroupFormat2);  // closes the plain one
        ASSERT_EQ(m_Log.closed.size(), 3u);
        EXPECT_EQ(m_Log.closed[1].group, "3|http://a/2");
        EXPECT_EQ(m_Log.closed[2].group, "");
        ASSERT_TRUE(m_Producer.RequestFlush());
        m_Jobs.RunAll();
        ASSERT_EQ(m_Log.closed.size(), 4u);
        EXPECT_EQ(m_Log.closed[3].group, "2");
        EXPECT_EQ(m_Log.closed[3].events, 1u);
    }

    TEST_F(ProducerTest, AMaximumOfZeroSendsEveryEventAloneWithDistinctIds)
    {
        ASSERT_TRUE(m_Producer.Start("{}", 0, 60));
        for (int i = 0; i < 3; ++i)
            Queue("{\"n\":" + std::to_string(i) + "}");
        ASSERT_EQ(m_Log.closed.size(), 3u);
        std::set<std::string> folders;
        for (const BlockLog::Closed& closed : m_Log.closed)
        {
            EXPECT_EQ(closed.events, 1u);
            folders.insert(closed.folder);
        }
        EXPECT_EQ(folders.size(), 3u);  // the same second, different counters
    }

    TEST_F(ProducerTest, TheTimerClosesAnOpenBlockAfterItsAgeOnlyWhileRunning)
    {
        ASSERT_TRUE(m_Producer.Start("{}", 100, 30));
        Queue("{\"a\":1}");
        m_Producer.CheckTimer();  // the first frame that sees the block starts its clock
        VirtualClock::Advance(29);
        m_Producer.CheckTimer();
        m_Jobs.RunAll();
        EXPECT_TRUE(m_Log.closed.empty());

        ASSERT_TRUE(m_Producer.Pause(false));
        VirtualClock::Advance(60);
        m_Producer.CheckTimer();
        m_Jobs.RunAll();
        EXPECT_TRUE(m_Log.closed.empty());

        ASSERT_TRUE(m_Producer.Start("{}", 100, 30));
        m_Producer.CheckTimer();
        m_Jobs.RunAll();
        EXPECT_TRUE(m_Log.closed.empty());  // Start cleared the timer: the block waits for the next event
        Queue("{\"a\":2}");
        m_Producer.CheckTimer();
        VirtualClock::Advance(30);
        m_Producer.CheckTimer();
        m_Jobs.RunAll();
        ASSERT_EQ(m_Log.closed.size(), 1u);
        EXPECT_EQ(m_Log.closed[0].events, 2u);
    }

    TEST_F(ProducerTest, StopClosesTheOpenBlockWithoutOfferingIt)
    {
        ASSERT_TRUE(m_Producer.Start("{\"h\":1}", 100, 60));
        Queue("{\"a\":1}");
        const int32_t slot = m_Producer.GetCurrentSlot();
        ASSERT_NE(slot, (int32_t)DataProducer::kNoOpenBlock);
        ASSERT_TRUE(m_Producer.Stop());
        EXPECT_TRUE(m_Log.closed.empty());
        const std::vector<std::string> folders = ListNames(m_Folder.Path());
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_EQ(BlockFile(folders[0], "e"), "{\"a\":1}\n");
        EXPECT_FALSE(m_Producer.Stop());
        EXPECT_FALSE(m_Producer.QueueEvent(nullptr));
        EXPECT_TRUE(m_Producer.Shutdown());
        EXPECT_FALSE(m_Producer.Start("{}", 1, 1));
    }

    // Holds every block it is offered, as a busy dispatcher would not.
    struct Holder : IDataProducerListener
    {
        void OnDataBlockStarted(DataBlock&) override {}
        void OnDataBlockClosed(DataBlock& block) override { block.heldByDispatcher = true; }
    };

    TEST_F(ProducerTest, WithEveryBlockHeldTheEventIsDropped)
    {
        Holder holder;
        m_Producer.SetListener(&holder);
        ASSERT_TRUE(m_Producer.Start("{}", 1, 60));
        for (int i = 0; i < 5; ++i)
            Queue("{\"n\":" + std::to_string(i) + "}");
        EXPECT_EQ(ListNames(m_Folder.Path()).size(), 4u);
        EXPECT_EQ(m_Producer.GetCurrentSlot(), (int32_t)DataProducer::kNoOpenBlock);
    }

    // [SECTION] Reading blocks back
    struct LineCase
    {
        const char* line;
        int32_t flags;
        const char* text;
    };

    TEST(DataBlockLines, AFlagPrefixIsANumberInParentheses)
    {
        const LineCase cases[] = {
            {"(1){\"a\":1}", 1, "{\"a\":1}"},
            {"(x){\"a\":1}", 0, "(x){\"a\":1}"},
            {"(){\"a\":1}", 0, "(){\"a\":1}"},
            {"(12)", 12, ""},
            {"(4294967295)x", -1, "x"},
            {"(4294967296)x", 0, "(4294967296)x"},
            {"{\"plain\":1}", 0, "{\"plain\":1}"},
            {"(3", 0, "(3"},
        };
        for (const LineCase& c : cases)
        {
            int32_t flags = 99;
            core::string text;
            ParseEventLine(c.line, strlen(c.line), flags, text);
            EXPECT_EQ(flags, c.flags) << c.line;
            EXPECT_STREQ(text.c_str(), c.text) << c.line;
        }
    }

    TEST(DataBlockLoad, LinesSplitAcrossReadsComeBackWholeAndAnUnfinishedOneIsDropped)
    {
        ScratchFolder folder;
        std::string events;
        std::vector<std::string> lines;
        for (int i = 0; i < 40; ++i)
        {
            std::string line = "{\"n\":" + std::to_string(i) + ",\"pad\":\"" + std::string((size_t)(i * 37) % 700, 'x') + "\"}";
            lines.push_back(line);
            events += (i % 3 == 0 ? "(2)" : "") + line + "\n";
        }
        events += "\n{\"unfinished\":";
        WriteFileText(folder.Path() + "/170000000012345.00000000/e", events);
        WriteFileText(folder.Path() + "/170000000012345.00000000/s", "{\"s\":1}");
        WriteFileText(folder.Path() + "/170000000012345.00000000/g", "2");

        DataBlock block;
        block.archiveFolder = folder.Path().c_str();
        char buffer[2048];
        ASSERT_TRUE(block.Load("170000000012345.00000000", buffer, sizeof(buffer)));
        EXPECT_EQ(block.blockId, 170000000012345ull);
        EXPECT_EQ(block.creationTime, 1700000000u);
        EXPECT_EQ(block.creationCounter, 12345u);
        EXPECT_STREQ(block.sessionHeader.c_str(), "{\"s\":1}");
        EXPECT_STREQ(block.groupText.c_str(), "2");
        ASSERT_EQ(block.events.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_STREQ(block.events[i]->text.c_str(), lines[i].c_str()) << i;
            EXPECT_EQ(block.events[i]->flags, i % 3 == 0 ? 2 : 0) << i;
        }
        EXPECT_FALSE(block.dirty);
    }

    TEST(DataBlockLoad, AnOverlongLineIsDroppedAndMissingFilesFail)
    {
        ScratchFolder folder;
        const std::string name = "1.x";
        WriteFileText(folder.Path() + "/" + name + "/e",
                      "{\"a\":1}\n" + std::string(DataBlock::kMaxCarriedLine + 10, 'y') + "\n{\"b\":2}\n");
        DataBlock block;
        block.archiveFolder = folder.Path().c_str();
        char buffer[2048];
        ASSERT_TRUE(block.Load(name.c_str(), buffer, sizeof(buffer)));
        ASSERT_EQ(block.events.size(), 2u);
        EXPECT_STREQ(block.events[1]->text.c_str(), "{\"b\":2}");

        DataBlock empty;
        empty.archiveFolder = folder.Path().c_str();
        EXPECT_FALSE(empty.Load("2.y", buffer, sizeof(buffer)));
        EXPECT_FALSE(empty.Load(name.c_str(), nullptr, 0) && !empty.events.empty());
    }

    TEST(DataBlockLoad, AZeroFlagWithoutTextIsAnEmptyLineAndFlagsReadBackAsWritten)
    {
        ScratchFolder folder;
        const std::string name = "3.z";
        WriteFileText(folder.Path() + "/" + name + "/e", "(0)\n(0)(3)x\n(4294967295)\n");
        DataBlock block;
        block.archiveFolder = folder.Path().c_str();
        char buffer[64];
        ASSERT_TRUE(block.Load(name.c_str(), buffer, sizeof(buffer)));
        ASSERT_EQ(block.events.size(), 2u);
        EXPECT_EQ(block.events[0]->flags, 0);
        EXPECT_STREQ(block.events[0]->text.c_str(), "(3)x");
        EXPECT_EQ(block.events[1]->flags, -1);
        EXPECT_STREQ(block.events[1]->text.c_str(), "");

        // Saved and read again, the unflagged text does not turn into a flag.
        block.folderName = "4.z";
        block.headerDirty = true;
        ASSERT_TRUE(block.Save());
        DataBlock again;
        again.archiveFolder = folder.Path().c_str();
        ASSERT_TRUE(again.Load("4.z", buffer, sizeof(buffer)));
        ASSERT_EQ(again.events.size(), 2u);
        EXPECT_EQ(again.events[0]->flags, 0);
        EXPECT_STREQ(again.events[0]->text.c_str(), "(3)x");
        EXPECT_EQ(again.events[1]->flags, -1) << "the top bit set";
    }

    TEST(DataBlockDelete, RemovesTheFolderAndEmptiesTheEvents)
    {
        ScratchFolder folder;
        WriteFileText(folder.Path() + "/3.z/e", "{}\n");
        DataBlock block;
        block.archiveFolder = folder.Path().c_str();
        EXPECT_TRUE(block.Delete("3.z"));
        EXPECT_FALSE(PathExists(folder.Path() + "/3.z"));
        EXPECT_TRUE(block.Delete("never.made"));
    }
}
