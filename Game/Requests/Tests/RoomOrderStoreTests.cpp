// The room order store: which entries are listed and in which order, its file, the region
// pair and the region game ids read through the request API.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Requests/ChannelConfig.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackTables.h"
#include "Game/Common/DataTables.h"
#include "Game/Requests/RegionChoice.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace room_order_store_tests
{

using namespace game_test;
using game::RequestApi;
using game::RoomEntry;
using game::RoomOrderStore;

namespace
{
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    struct Room
    {
        int32_t kind;
        int32_t category;
        int32_t baseScore;
        int32_t state = 0;
        int32_t inMode0 = 1;
        int32_t inMode1 = 0;
        int32_t group = 0;
    };

    class RoomOrderStoreTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char pattern[] = "/tmp/morva-roomorder-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            store = RoomOrderStore::get_Instance();
            RoomOrderStore::filePath = S(FilePath());
            RoomOrderStore::table = nullptr;
            RoomOrderStore::mode = 0;
            api = RequestApi::get_Instance();
            m_SavedRooms = api->rooms;
            api->rooms = New<RequestApi::RoomEntryList>();
            // Table 184: column 2 holds the game ids of region row r in row r.
            using namespace data_table_builder;
            DataTable ids;
            ids.columns = { { data_table::kInt32, true }, { data_table::kInt32 }, { data_table::kText } };
            const char* cells[] = { "40", "11_0_x_12_11", "13_-4_14", "", "", "", "" };
            for (int64_t row = 0; row < 7; ++row)
                ids.rows.push_back({ row, int64_t(0), std::string(cells[row]) });
            m_Host.Put(DataTablePath("cfg", 184), BuildDataTable(ids));
            game::DataTables::Load(S("cfg"), 184, true);
            fake_engine::SettingsFakes::Get().Install();
            game::ChannelConfig::set_ChannelIndex(0);
        }
        void TearDown() override
        {
            fake_engine::SettingsFakes::Get().Reset();
            game::ChannelConfig::set_ChannelIndex(0);
            api->rooms = m_SavedRooms;
            m_SavedRooms = nullptr;
            RoomOrderStore::table = nullptr;
            RoomOrderStore::mode = 0;
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }
        static void SetRegion(const char* region, const char* place)
        {
            MorvaEngine::PlayerPrefs::SetString(S(RoomOrderStore::kRegionKey), S(region));
            MorvaEngine::PlayerPrefs::SetString(S(RoomOrderStore::kPlaceKey), S(place));
        }
        std::string FilePath() { return m_Folder + RoomOrderStore::kFileName; }
        void WriteFile(const std::vector<std::string>& lines)
        {
            std::ofstream out(FilePath());
            for (const std::string& line : lines)
                out << line << "\n";
        }
        std::string ReadFile()
        {
            std::ifstream in(FilePath());
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        void AddRooms(const std::vector<Room>& rooms)
        {
            for (const Room& r : rooms)
            {
                Ref<RoomEntry> e = New<RoomEntry>();
                e->kind = r.kind;
                e->category = r.category;
                e->baseScore = r.baseScore;
                e->state = r.state;
                e->inMode0 = r.inMode0;
                e->inMode1 = r.inMode1;
                e->group = r.group;
                e->Name = S("room " + std::to_string(r.kind));
                api->rooms->Add(e);
            }
        }
        static std::vector<int32_t> Kinds(RoomOrderStore::EntryArray entries)
        {
            std::vector<int32_t> kinds;
            for (int32_t i = 0; entries.Get() != nullptr && i < entries->get_Length(); ++i)
                kinds.push_back(entries->at(i)->kind);
            return kinds;
        }
        std::string Stored(int32_t kind) { return Utf8(RoomOrderStore::table->GetValue(S(std::to_string(kind)))); }
        std::vector<int32_t> RegionIds()
        {
            Ref<System::Collections::Generic::List<int32_t>> ids = api->GetRegionGameIds();
            std::vector<int32_t> out;
            for (int32_t i = 0; i < ids->get_Count(); ++i)
                out.push_back(ids->get_Item(i));
            return out;
        }

        std::string m_Folder;
        TestHost m_Host;
        // Static: the fixture itself lives where the collector does not look.
        static inline Ref<RequestApi::RoomEntryList> m_SavedRooms;
        static inline Ref<RoomOrderStore> store;
        static inline Ref<RequestApi> api;
    };

    TEST_F(RoomOrderStoreTest, GroupsAlternateEachHighestScoreFirst)
    {
        WriteFile({ "version=2", "1=T0", "2=T0", "3=T0", "4=T0", "5=T0", "6=T0" });
        AddRooms({ { 1, 3, 5 }, { 2, 4, 9 }, { 3, 2, 7 },
                   { 4, 0, 50 },                       // category 0: never listed
                   { 5, 3, 60, 1 },                    // state 1
                   { 6, 3, 70, 0, 0, 1 } });           // mode 1 only
        store->BuildOrdered(0);
        EXPECT_EQ(Kinds(store->GetOrderedFor(0)), (std::vector<int32_t>{ 2, 3, 1 }));
        EXPECT_EQ(Kinds(store->GetOrdered()), (std::vector<int32_t>{ 2, 3, 1 }));
        store->BuildOrdered(1);
        EXPECT_EQ(Kinds(store->GetOrderedFor(1)), (std::vector<int32_t>{ 6 }));
        EXPECT_EQ(store->GetOrderedFor(2).Get(), nullptr);
    }

    TEST_F(RoomOrderStoreTest, StoredScoreAddsToTheBaseScoreAndGroupsFallBackToEachOther)
    {
        // Group B alone after group A runs out: 1 (A, 2 + 10), then 3 and 2 (B, 8 and 5).
        WriteFile({ "version=2", "1=T2", "2=T5", "3=T1" });
        AddRooms({ { 1, 5, 10 }, { 2, 1, 0 }, { 3, -2, 7 } });
        store->BuildOrdered(0);
        EXPECT_EQ(Kinds(store->orderedMode0), (std::vector<int32_t>{ 1, 3, 2 }));
    }

    TEST_F(RoomOrderStoreTest, HiddenEntryIsShownByItsCategoryOrStaysOut)
    {
        WriteFile({ "version=2", "1=F3", "2=F3", "3=T0" });
        AddRooms({ { 1, 4, 1 }, { 2, 1, 100 }, { 3, 1, 2 } });
        store->BuildOrdered(0);
        EXPECT_EQ(Stored(1), "T3");
        EXPECT_EQ(Stored(2), "F3");
        // 1 takes part with 3 + 1 in group A; 2 is left out.
        EXPECT_EQ(Kinds(store->orderedMode0), (std::vector<int32_t>{ 1, 3 }));
    }

    TEST_F(RoomOrderStoreTest, AnotherVersionStartsAnewWithDefaultLinesByTheRegionIds)
    {
        WriteFile({ "version=1", "mode=1", "11=F0", "20=T0" });
        SetRegion("North", "North City");
        AddRooms({ { 11, 1, 4 }, { 20, 3, 6 } });
        store->BuildOrdered(0);
        EXPECT_EQ(RoomOrderStore::get_Mode(), 0);  // the dropped file's mode line is gone too
        EXPECT_EQ(Stored(11), "T4");               // kind 11 is among the region ids
        EXPECT_EQ(Stored(20), "T6");               // not among them, but its category shows it
        EXPECT_EQ(Utf8(RoomOrderStore::table->GetValue(S("version"))), "2");
        EXPECT_NE(ReadFile().find("version=1"), std::string::npos);  // not written by the build
        RoomOrderStore::Save();
        EXPECT_EQ(ReadFile(), "version=2\n11=T4\n20=T6\n");
    }

    TEST_F(RoomOrderStoreTest, TheFileModeIsReadOnFirstBuild)
    {
        WriteFile({ "version=2", "mode=1" });
        store->BuildOrdered(0);
        EXPECT_EQ(RoomOrderStore::get_Mode(), 1);
    }

    TEST_F(RoomOrderStoreTest, SetModeSavesOnlyAChange)
    {
        RoomOrderStore::Load();
        RoomOrderStore::SetMode(2);
        EXPECT_EQ(RoomOrderStore::get_Mode(), 0);
        RoomOrderStore::SetMode(0);
        EXPECT_EQ(ReadFile(), "");
        RoomOrderStore::SetMode(1);
        EXPECT_EQ(RoomOrderStore::get_Mode(), 1);
        EXPECT_EQ(ReadFile(), "version=2\nmode=1\n");
    }

    TEST_F(RoomOrderStoreTest, ModeChosenBeforeTheFirstBuildIsSaved)
    {
        WriteFile({ "version=2", "5=T1" });
        RoomOrderStore::SetMode(1);
        EXPECT_EQ(ReadFile(), "version=2\n5=T1\nmode=1\n");
    }

    TEST_F(RoomOrderStoreTest, RegionChoiceNeedsBothTextsElseTheChannelFallback)
    {
        struct
        {
            const char* region;
            const char* place;
            int32_t channel;
            const char* expected;
        } cases[] = {
            { "South", "River Town", 0, "South/River Town" },
            { "South", "", 0, "North/North City" },
            { "", "River Town", 0, "North/North City" },
            { "", "River Town", 2, "Central/Central" },
        };
        for (const auto& c : cases)
        {
            SetRegion(c.region, c.place);
            game::ChannelConfig::set_ChannelIndex(c.channel);
            game::RegionChoice pair = store->GetRegionPair();
            EXPECT_EQ(Utf8(pair.Province) + "/" + Utf8(pair.City), c.expected) << c.region << "/" << c.place;
            EXPECT_FALSE(pair.IsEmpty());
        }
        EXPECT_TRUE(game::RegionChoice(S("North"), S("")).IsEmpty());
    }

    TEST_F(RoomOrderStoreTest, RegionGameIdsReadTheRowAndItsSecondRow)
    {
        SetRegion("North", "North Port");
        EXPECT_EQ(RegionIds(), (std::vector<int32_t>{ 11, 12, 11, 13, 14 }));
        // A place outside the region's row: the fallback pair (North, North City) is read.
        SetRegion("North", "River Town");
        EXPECT_EQ(RegionIds(), (std::vector<int32_t>{ 11, 12, 11, 13, 14 }));
        // Central maps to itself: its row twice.
        game::ChannelConfig::set_ChannelIndex(1);
        SetRegion("", "");
        EXPECT_EQ(RegionIds(), (std::vector<int32_t>{ 40, 40 }));
    }

    TEST_F(RoomOrderStoreTest, RegionTableLookups)
    {
        int32_t row = 0, column = 0;
        api->LookupTable(S("South"), S("River Town"), row, column);
        EXPECT_EQ(row, 3);
        EXPECT_EQ(column, 2);
        api->LookupTable(S("Nowhere"), S("River Town"), row, column);
        EXPECT_EQ(row, -1);
        EXPECT_EQ(column, -1);
        EXPECT_EQ(game::PackTables::SecondRow(3), 4);
        EXPECT_EQ(game::PackTables::SecondRow(-1), -1);
        EXPECT_EQ(game::PackTables::SecondRow(99), -1);
    }

    TEST_F(RoomOrderStoreTest, SyncFlagsFollowsTheRegionIdsAndSaves)
    {
        WriteFile({ "version=2", "11=F5", "20=T6" });
        SetRegion("North", "North City");
        AddRooms({ { 11, 1, 0 }, { 20, 3, 0 }, { 30, 3, 0 } });
        store->SyncFlags();
        EXPECT_EQ(ReadFile(), "version=2\n11=T5\n20=F6\n");  // 30 has no line and gets none
    }

    TEST_F(RoomOrderStoreTest, GroupOneListsTheListedEntriesOfTheGroupWithCategoryOne)
    {
        AddRooms({ { 1, 1, 0, 0, 1, 0, 7 }, { 2, -1, 0, 2, 1, 0, 7 }, { 3, 2, 0, 0, 1, 0, 7 }, { 4, 1, 0, 0, 1, 0, 8 },
                   { 5, 1, 0, 1, 1, 0, 7 }, { 6, 1, 0, 0, 0, 1, 7 } });
        GameLogCapture log;
        EXPECT_EQ(Kinds(RoomOrderStore::ListGroupOne(7)), (std::vector<int32_t>{ 1, 2 }));
        EXPECT_TRUE(log.Contains("group one entry 2 7 room 2"));
        RoomOrderStore::mode = 1;
        EXPECT_EQ(Kinds(RoomOrderStore::ListGroupOne(7)), (std::vector<int32_t>{ 6 }));
    }

    TEST_F(RoomOrderStoreTest, SortRowsIsASelectionSortOverTheFirstCount)
    {
        Ref<Array<int32_t>> rows = Array<int32_t>::New(10);
        const int32_t values[10] = { 0, 5, 1, 3, 2, 5, 3, 1, 4, 0 };
        for (int32_t i = 0; i < 10; ++i)
            rows->at(i) = values[i];
        RoomOrderStore::SortRows(rows, 4);  // the fifth row stays last
        std::vector<int32_t> order;
        for (int32_t i = 0; i < 5; ++i)
            order.push_back(rows->at(2 * i));
        EXPECT_EQ(order, (std::vector<int32_t>{ 3, 1, 2, 0, 4 }));  // a swap carried 0 past 2
    }

    TEST_F(RoomOrderStoreTest, FlagsAndKindChecks)
    {
        EXPECT_EQ(RoomOrderStore::FlagForKind(1), u'F');
        EXPECT_EQ(RoomOrderStore::FlagForKind(-1), u'F');
        EXPECT_EQ(RoomOrderStore::FlagForKind(2), u'T');
        EXPECT_EQ(RoomOrderStore::FlagForKind(-3), u'T');
        Ref<RoomEntry> e = New<RoomEntry>();
        e->kind = 4;
        EXPECT_TRUE(RoomOrderStore::ContainsKind(nullptr, e));
        Ref<System::Collections::Generic::List<int32_t>> ids = New<System::Collections::Generic::List<int32_t>>();
        EXPECT_FALSE(RoomOrderStore::ContainsKind(ids, e));
        ids->Add(4);
        EXPECT_TRUE(RoomOrderStore::ContainsKind(ids, e));
        RoomOrderStore::Load();
        EXPECT_EQ(store->GetEntryText(nullptr, ids).Get(), nullptr);
        EXPECT_EQ(Utf8(store->GetEntryText(e, nullptr)), "");
        RoomOrderStore::SetEntryText(S("T1"), nullptr);
        EXPECT_EQ(RoomOrderStore::table->Count(), 1);
    }
}

}  // namespace room_order_store_tests
