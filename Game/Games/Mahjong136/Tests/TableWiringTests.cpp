// The table's small operations: the request throttle on real time, the special tiles as
// shown, and the seat models' refresh held back while a hand is played.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Games/Mahjong136/Board/TileBoard.h"
#include "Game/Games/Mahjong136/SeatPlayer.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Game/Requests/TileSeatBoard.h"
#include "Game/UI/MahjongRoundState.h"
#include "Managed/UI/Widgets/Text.h"

namespace table_wiring_tests
{
    using namespace game_test;
    using game::MahjongTable;

    class WiringTable final : public MahjongTable
    {
        QUORAX_CLASS(WiringTable, "", "TableWiringTestTable", MahjongTable)

    public:
        WiringTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        void OnRequestKind0(int32_t value) override { requests.push_back("kind 0: " + std::to_string(value)); }
        void OnRequestKind2(int32_t value) override { requests.push_back("kind 2: " + std::to_string(value)); }

        Ref<game::TableScene> scene;
        std::vector<std::string> requests;
    };
}

QUORAX_REGISTER(table_wiring_tests::WiringTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_wiring_tests
{
    class TableWiringTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            table = AddScript<WiringTable>("Table");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            table->scene->board->round = New<game::MahjongRoundState>();
            notices = AddScript<game::NoticeService>("Notices");
            notices->Awake();
            notices->bar = AddScript<game::NoticeBar>("Bar");
            notices->bar->text = AddScript<MorvaEngine::UI::Text>("BarText");
        }
        void TearDown() override
        {
            game::NoticeService::set_Instance(nullptr);
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        Ref<WiringTable> table;
        Ref<game::NoticeService> notices;
    };

    TEST_F(TableWiringTest, TheThrottleRefusesASecondRequestInsideThreeSecondsOfRealTime)
    {
        Engine().realtimeSinceStartup = 10.0f;
        EXPECT_TRUE(table->ThrottledRequest(7, MahjongTable::kRequestKind0));
        notices->bar->get_gameObject()->SetActive(false);
        Engine().realtimeSinceStartup = 12.9f;
        EXPECT_FALSE(table->ThrottledRequest(8, MahjongTable::kRequestKind0));
        EXPECT_TRUE(notices->bar->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Utf8(notices->bar->text->get_text()), Utf8(table->tooFastText));
        EXPECT_FLOAT_EQ(notices->bar->duration, 3.0f);
        // Another kind is refused without touching the throttle.
        Engine().realtimeSinceStartup = 13.0f;
        EXPECT_FALSE(table->ThrottledRequest(9, 1));
        Engine().realtimeSinceStartup = 13.5f;
        EXPECT_TRUE(table->ThrottledRequest(10, MahjongTable::kRequestKind2));
        EXPECT_EQ(table->requests, (std::vector<std::string>{ "kind 0: 7", "kind 2: 10" }));
        EXPECT_FLOAT_EQ(table->lastRequestTime, 13.5f);
    }

    TEST_F(TableWiringTest, TheShownSpecialTilesArePrecedingCodesWhenTheOptionIsSet)
    {
        Ref<Array<uint8_t>> special = Array<uint8_t>::New(7);
        const uint8_t codes[] = { 11, 19, 71, 72, 77, 91, 255 };
        for (int32_t i = 0; i < 7; ++i)
            special->at(i) = codes[i];
        table->scene->board->round->set_SpecialTiles(special);
        EXPECT_EQ(table->GetShownSpecialTiles().Get(), nullptr);  // no wild tiles
        table->config.wildOptions = Array<uint8_t>::New(4);
        table->config.wildOptions->at(0) = 1;
        EXPECT_EQ(table->GetShownSpecialTiles().Get(), special.Get());
        table->config.showPreviousTile = 1;
        Ref<Array<uint8_t>> shown = table->GetShownSpecialTiles();
        ASSERT_NE(shown.Get(), nullptr);
        const int expected[] = { 19, 18, 74, 71, 79, 98, -1 };
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(static_cast<int8_t>(shown->at(i)), expected[i]) << i;
        table->scene->board->round = nullptr;
        EXPECT_EQ(table->GetShownSpecialTiles().Get(), nullptr);
    }

    TEST_F(TableWiringTest, SeatModelsRefreshOnlyOutsideAPlayedHand)
    {
        // The seat's player is unknown to the request API: a refresh takes the unknown coins.
        Ref<game::TileSeatBoard> panels = New<game::TileSeatBoard>();
        panels->seats = Array<Ref<game::SeatPlayer>>::New(4);
        Ref<game::SeatPlayer> seat = New<game::SeatPlayer>(1, 0, panels);
        seat->coins = 999;
        panels->seats->at(1) = seat;
        table->set_SeatPanels(panels);
        table->isPlaying = true;
        table->RefreshSeatPlayers();
        EXPECT_EQ(seat->coins, 999);
        table->isPlaying = false;
        table->drawAnnounced = true;
        table->RefreshSeatPlayers();
        EXPECT_EQ(seat->coins, 999);
        table->drawAnnounced = false;
        table->RefreshSeatPlayers();
        EXPECT_NE(seat->coins, 999);
    }
}
