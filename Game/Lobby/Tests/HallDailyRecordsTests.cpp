// The hall's daily records: shown from the request API by date key, asked for again (60050 on
// the HTTP test server's gate) unless they reach yesterday, the first entry list of a date
// kept, and the records carried over a restart by the saved-record file.
#include "Game/Lobby/Tests/Support/HallWebFixture.h"

#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_daily_records_tests
{
    using namespace lobby_test;
    namespace hall = game::lobby_texts::hall;

    class HallDailyRecordsTest : public HallWebTest
    {
    protected:
        void SetUp() override
        {
            HallWebTest::SetUp();
            clock.emplace();
            clock->SetLocal(System::DateTime(2024, 3, 10, 12, 0, 0));
            api->previousScene = 4;
            OpenOnTheRunner();
        }
        void TearDown() override
        {
            api->dailyRecords = nullptr;
            HallWebTest::TearDown();
            clock.reset();
        }
        // A day text of the answer: its date and one entry titled title.
        static std::string Day(const std::string& date, const std::string& title)
        {
            return "{\"date\":\"" + date + "T08:30:00\",\"itemsJson\":\"[{\\\"title\\\":\\\"" + title + "\\\",\\\"amount\\\":5,\\\"timeText\\\":\\\"08:30\\\"}]\"}";
        }
        static Ref<Array<Ref<System::String>>> Days(std::vector<std::string> texts)
        {
            Ref<Array<Ref<System::String>>> out = Array<Ref<System::String>>::New((int32_t)texts.size());
            for (size_t i = 0; i < texts.size(); ++i)
                out->at((int32_t)i) = S(texts[i]);
            return out;
        }
        static std::vector<std::string> Shown(Ref<game::ListView> list, bool titles)
        {
            std::vector<std::string> out;
            for (int32_t i = 0; list->items.Get() != nullptr && i < list->items->get_Count(); ++i)
            {
                Ref<System::Object> data = Cast<game::ListEntry>(list->items->get_Item(i))->data;
                out.push_back(titles ? Utf8(Cast<game::DayRecordEntry>(data)->title) : Utf8(data->ToString()));
            }
            return out;
        }
        std::vector<std::string> Dates() { return Shown(controller->recordsPanel->dateList, false); }
        std::vector<std::string> Details() { return Shown(controller->recordsPanel->detailList, true); }
        // The web requests started so far (a request starts at once when it is sent).
        static int32_t Started() { return fake_engine::NetworkFakes::Get().RequestCount(); }
        std::optional<TestClock> clock;
    };

    TEST_F(HallDailyRecordsTest, RecordsWithoutYesterdayAreShownAndAskedForAgain)
    {
        api->set_DailyRecords(Days({ Day("2024-03-07", "a"), Day("2024-03-05", "b") }));
        int32_t before = Started();
        screen->ShowDailyRecords();
        EXPECT_EQ(Dates(), (std::vector<std::string>{ "2024-03-07", "2024-03-05" }));
        EXPECT_EQ(Details(), (std::vector<std::string>{ "a" }));
        EXPECT_EQ(Started(), before + 1);
        ASSERT_TRUE(WaitForPosts(hall::kDailyRecordsId, 1));
        // With yesterday's date nothing more is asked.
        api->set_DailyRecords(Days({ Day("2024-03-09", "c"), Day("2024-03-07", "a") }));
        before = Started();
        screen->ShowDailyRecords();
        EXPECT_EQ(Dates(), (std::vector<std::string>{ "2024-03-09", "2024-03-07" }));
        EXPECT_EQ(Details(), (std::vector<std::string>{ "c" }));
        EXPECT_EQ(Started(), before);
        // No records at all: asked for.
        api->set_DailyRecords(nullptr);
        screen->ShowDailyRecords();
        ASSERT_TRUE(WaitForPosts(hall::kDailyRecordsId, 2));
    }

    TEST_F(HallDailyRecordsTest, ADateKeepsTheEntriesItWasFirstLoadedWith)
    {
        api->set_DailyRecords(Days({ Day("2024-03-09", "first"), Day("2024-03-09", "second"), "not a day" }));
        screen->LoadDailyRecords();
        EXPECT_EQ(Dates(), (std::vector<std::string>{ "2024-03-09", "2024-03-09" }));
        EXPECT_EQ(screen->recordsByDate->get_Count(), 1);
        EXPECT_EQ(Details(), (std::vector<std::string>{ "first" }));
        // A later answer with other entries for the date changes nothing of it.
        api->set_DailyRecords(Days({ Day("2024-03-09", "third") }));
        screen->LoadDailyRecords();
        EXPECT_EQ(Details(), (std::vector<std::string>{ "first" }));
        // A date without entries shows an empty list.
        screen->ShowRecordsOfDate(S("2020-01-01"));
        EXPECT_TRUE(Details().empty());
        screen->ShowRecordsOfDate(nullptr);
        EXPECT_TRUE(Details().empty());
    }

    TEST_F(HallDailyRecordsTest, TheAnswerIsKeptInTheRecordFileAndReadBackByTheNextHall)
    {
        Ref<Array<Ref<System::String>>> answer = Days({ Day("2024-03-09", "kept") });
        screen->OnDailyRecords(answer);
        EXPECT_EQ(api->get_DailyRecords().Get(), answer.Get());
        EXPECT_EQ(Utf8(game::HallScreen::GetYesterdayKey()), "2024-03-09");
        screen->OnDestroy();
        screen = nullptr;
        api->dailyRecords = nullptr;
        Build();
        OpenOnTheRunner();
        ASSERT_NE(api->get_DailyRecords().Get(), nullptr);
        ASSERT_EQ(api->get_DailyRecords()->get_Length(), 1);
        EXPECT_EQ(Utf8(api->get_DailyRecords()->at(0)), Day("2024-03-09", "kept"));
        const int32_t before = Started();
        screen->ShowDailyRecords();
        EXPECT_EQ(Details(), (std::vector<std::string>{ "kept" }));
        EXPECT_EQ(Started(), before);
    }

    TEST_F(HallDailyRecordsTest, WithoutItsFileTheAnswerStaysInMemoryOnly)
    {
        std::filesystem::remove(folder + hall::kRecordFile);
        screen->OnDailyRecords(Days({ Day("2024-03-09", "memory") }));
        EXPECT_EQ(api->get_DailyRecords()->get_Length(), 1);
        EXPECT_FALSE(Exists(hall::kRecordFile));
    }
}
