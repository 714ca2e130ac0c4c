// The seat player model (announcements by slot and code, the user id's nickname first, the
// score, the refresh's failure log), the tile-code successor rule, the hand record's seat
// entries by player count, the hand summary, the tile table's two lookups, the tile badge,
// and the diagnostics' verbose table-data lines.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/GameDiagnostics.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Mahjong136/TileBadge.h"
#include "Game/Common/DataTables.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/HashSet.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace seat_player_tests
{

using namespace game_test;
using game::SeatPlayer;
using game::TileSeatBoard;

namespace
{
    // Records what the seat model tells the outside. The board's three callbacks write into one
    // list, so a test can check the order of announcements of different types, and the log sink
    // collects the messages. The tests make their own SeatPlayer on the shared board, change it
    // through its setters, and compare the recorded strings.
    class SeatPlayerTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            game::SeatUtil::set_playerCount(4);
            // Playback changes what counts as seated, so each test starts with it off.
            game::ResumeState::get_Instance()->isPlayback = false;
            api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            board = New<TileSeatBoard>();
            // A report reads slot:code=value, so "1:6=1" is the switch with code 6 turned on at
            // slot 1.
            board->onSeatSwitch = TileSeatBoard::SwitchCallback::Create([this](int32_t slot, int32_t code, bool v) {
                reports.push_back(std::to_string(slot) + ":" + std::to_string(code) + "=" + (v ? "1" : "0"));
            });
            board->onSeatValue = TileSeatBoard::ValueCallback::Create([this](int32_t slot, int32_t code, int32_t v) {
                reports.push_back(std::to_string(slot) + ":" + std::to_string(code) + "=" + std::to_string(v));
            });
            // A null text is written as the word null, so it can be told from an empty one.
            board->onSeatText = TileSeatBoard::TextCallback::Create([this](int32_t slot, int32_t code, Ref<System::String> v) {
                reports.push_back(std::to_string(slot) + ":" + std::to_string(code) + "=" + (v.Get() != nullptr ? Utf8(v) : "null"));
            });
            // Each entry begins with the log level and a space. The tests check the level by this
            // prefix.
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t level, Ref<System::String> text) {
                logLines.push_back(std::to_string(level) + " " + Utf8(text));
            });
        }
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        // The session instance set by some tests is cleared as well, or the next test would find a
        // seated session.
        void TearDown() override
        {
            api->players = New<game::RequestApi::PlayerList>();
            api->myPlayer = nullptr;
            game::LevelLog::sink = nullptr;
            game::SessionController::Instance = nullptr;
            GameTest::TearDown();
        }
        // Adds a player to the shared list and returns it. The order of calls matters, because a
        // seat finds its player by position in that list.
        Ref<game::PlayerInfo> AddPlayer(int32_t userId, const char* nickname)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->UserId = userId;
            // The second id is offset by 1000, so a test can see which of the two ids a model
            // took: player 71 has 1071 here.
            p->SecondaryId = userId + 1000;
            p->Nickname = Ref<System::String>(QuoraxStringNew(nickname));
            p->Coins = 250;
            api->players->Add(p);
            return p;
        }

        Ref<game::RequestApi> api;
        Ref<TileSeatBoard> board;
        std::vector<std::string> reports;
        std::vector<std::string> logLines;
    };

    TEST_F(SeatPlayerTest, TheSlotComesFromTheBaseSeatAndTheSeatIsHalvedOnTwoPlayerTables)
    {
        // Seat 1 seen from base seat 3 gives slot (3 - 1 + 4) % 4 = 2.
        Ref<SeatPlayer> p = New<SeatPlayer>(1, 3, board);
        EXPECT_EQ(p->get_slot(), 2);
        EXPECT_EQ(p->get_seat(), 1);
        EXPECT_EQ(p->get_PlayerId(), -1);
        // The count is read when get_seat is called and is not stored in the model. With two
        // players, table seat 2 is reported as seat 1.
        game::SeatUtil::set_playerCount(2);
        EXPECT_EQ(New<SeatPlayer>(2, 0, board)->get_seat(), 1);
        // A seat number out of range gives a slot outside 0..3: logged at level 2 and kept.
        Ref<SeatPlayer> odd = New<SeatPlayer>(9, 0, board);
        // This is what (0 - 9 + 4) % 4 gives: -5 divided by 4 leaves -1, since the remainder keeps
        // the sign in C++. Such a slot must not be used as an array index.
        EXPECT_EQ(odd->get_slot(), -1);
        // Exactly one line also shows that the two models made before it logged nothing.
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_EQ(logLines[0].substr(0, 2), "2 ");
    }

    // A setter compares the new value with the stored one, and reports the slot, the code and the
    // value only when they differ. The code names the property, so a listener can tell the marks,
    // numbers and texts apart.
    TEST_F(SeatPlayerTest, AValueSetToItsValueAnnouncesNothingAndAChangeAnnouncesItsCode)
    {
        Ref<SeatPlayer> p = New<SeatPlayer>(3, 0, board);  // slot 1
        // These are the values a new model already has: false, 0 and null. Setting them again is
        // no change.
        p->SetMarkA(false);
        p->SetCoins(0);
        p->SetNickname(nullptr);
        EXPECT_TRUE(reports.empty());
        p->SetStatusFlag(true);
        p->SetMarkA(true);
        p->SetMarkB(true);
        p->SetMarkC(true);
        p->SetMarkD(true);
        p->SetSlotValue(4);
        p->SetCoins(90);
        p->SetLevel(2);
        p->SetHandScore(-8);
        p->SetNickname(QUORAX_STR("Ann"));
        // markB is already on, so this call must leave no second "1:7=1" in the list below.
        p->SetMarkB(true);
        p->SetNickname(QUORAX_STR("Ann"));  // equal text, another string object
        // The list follows the order of the calls and not the order of the codes: the status flag
        // with code 5 comes first and the nickname with code 9 last.
        EXPECT_EQ(reports, (std::vector<std::string>{ "1:5=1", "1:6=1", "1:7=1", "1:8=1", "1:1=1", "1:0=4", "1:3=90", "1:4=2", "1:10=-8",
                                                      "1:9=Ann" }));
        // Without a callback the value is still stored.
        board->onSeatValue = nullptr;
        p->SetCoins(91);
        EXPECT_EQ(p->get_coins(), 91);
    }

    TEST_F(SeatPlayerTest, ANewUserIdAnnouncesTheNicknameBeforeItself)
    {
        AddPlayer(55, "Bo");
        Ref<SeatPlayer> p = New<SeatPlayer>(0, 0, board);
        // Setting the id looks up the player with that id and takes over the nickname.
        p->SetUserId(55);
        // Code 9, the nickname, comes before code 2, the id. A listener that reacts to the id can
        // therefore already read the matching name.
        EXPECT_EQ(reports, (std::vector<std::string>{ "0:9=Bo", "0:2=55" }));
        reports.clear();
        // The same id again is no change, so neither the lookup's nickname nor the id is
        // announced.
        p->SetUserId(55);
        EXPECT_TRUE(reports.empty());
    }

    TEST_F(SeatPlayerTest, TheScoreCountsTheHandScoreOnlyWithTheMultiplierSwitchOn)
    {
        Ref<SeatPlayer> p = New<SeatPlayer>(0, 0, board);
        p->SetCoins(300);
        p->SetHandScore(12);
        // The hand score of 12 is stored but left out while the switch is off, so the score equals
        // the coins.
        EXPECT_EQ(p->GetScore(), 300);
        board->scoreMultiplierOn = true;
        game::SessionController::Instance = New<game::SessionController>();
        // With the switch on, the hand score is multiplied by the rate and added: 300 + 12 * 1 =
        // 312.
        game::SessionController::Instance->set_IsSeated(true);  // the rate is 1 while seated
        EXPECT_EQ(p->GetScore(), 312);
    }

    TEST_F(SeatPlayerTest, RefreshReadsTheTablesPlayerAndLogsTheStepThatFailed)
    {
        AddPlayer(70, "Me");
        AddPlayer(71, "You");
        // The own player is the first in the list, so seat 0 stands for player 70 and the next
        // seat for player 71.
        api->myPlayer = api->players->get_Item(0);
        Ref<SeatPlayer> other = New<SeatPlayer>(1, 0, board);  // slot 3, the table's player 1
        other->Refresh();
        EXPECT_EQ(other->get_PlayerId(), 71);
        // The model's userId is taken from the player's SecondaryId, 71 + 1000, while its PlayerId
        // holds the UserId 71. The two must not be mixed up.
        EXPECT_EQ(other->get_userId(), 1071);
        EXPECT_EQ(other->get_coins(), 250);
        EXPECT_TRUE(logLines.empty());
        // Seated without a room: taking the coins from the session fails, and is logged.
        game::SessionController::Instance = New<game::SessionController>();
        game::SessionController::Instance->set_IsSeated(true);
        Ref<SeatPlayer> own = New<SeatPlayer>(0, 0, board);
        own->Refresh();
        // The player id is set although the refresh failed: what was read before the failing step
        // stays in the model, and the exception does not reach the caller.
        EXPECT_EQ(own->get_PlayerId(), 70);
        ASSERT_EQ(logLines.size(), 1u);
        // rfind with position 0 tests whether the line starts with this text. The leading 0 is the
        // log level, and what follows the colon is not compared.
        EXPECT_EQ(logLines[0].rfind("0 Seat player refresh failed at step 2: ", 0), 0u) << logLines[0];
    }

    TEST_F(SeatPlayerTest, WithoutACurrentTileTableNoSeatIsSeated)
    {
        Ref<SeatPlayer> p = New<SeatPlayer>(0, 0, board);
        // A valid player id alone is not enough outside playback; the current tile table is needed
        // as well.
        p->playerId = 5;
        EXPECT_FALSE(p->IsSeated());
        // In playback the player id alone decides, so the same model now counts as seated.
        game::ResumeState::get_Instance()->isPlayback = true;
        EXPECT_TRUE(p->IsSeated());
        // An id of -1 means no player, and playback does not change that.
        p->playerId = -1;
        EXPECT_FALSE(p->IsSeated());
        // ResumeState is shared, so playback is switched off again for tests that do not use this
        // fixture.
        game::ResumeState::get_Instance()->isPlayback = false;
    }

    // Codes run in closed groups: 11 to 19, 21 to 29, 71 to 74, 77 to 79 and 91 to 98. The last
    // code of a group is followed by its first, so 74 goes to 71 and not on to 77. These functions
    // need no table or session, hence a plain TEST.
    TEST(TileCodeTest, SuccessorsWrapInTheirGroupsAndPredecessorsGoBack)
    {
        const struct
        {
            int32_t code, next;
        } cases[] = { { 19, 11 }, { 29, 21 }, { 74, 71 }, { 77, 78 }, { 79, 77 }, { 98, 91 }, { 95, 96 }, { 11, 12 }, { 71, 72 } };
        // Each pair is read in both directions, so one row checks the successor and the
        // predecessor: 19 leads to 11, and 11 leads back to 19.
        for (const auto& c : cases)
        {
            EXPECT_EQ(game::TileCodes::NextTileCode(c.code), c.next) << c.code;
            EXPECT_EQ(game::SeatUtil::PrevTileCode(c.next), c.code) << c.next;
        }
        // A negative code belongs to no group, and both functions answer -1 for it.
        EXPECT_EQ(game::TileCodes::NextTileCode(-5), -1);
        EXPECT_EQ(game::SeatUtil::PrevTileCode(-5), -1);
    }

    TEST_F(SeatPlayerTest, TheHonourSetsHoldTheWindsAndDragons)
    {
        Ref<game::TileCodes> codes = New<game::TileCodes>();
        // The winds are the group of four codes and the dragons the group of three; the honours
        // hold both, 4 + 3 = 7.
        EXPECT_EQ(codes->winds->get_Count(), 4);
        EXPECT_EQ(codes->dragons->get_Count(), 3);
        EXPECT_EQ(codes->honours->get_Count(), 7);
        EXPECT_TRUE(codes->honours->Contains(74));
        EXPECT_TRUE(codes->honours->Contains(77));
        // 75 lies in the gap between 74 and 77, so a plain range test from 71 to 79 would be wrong
        // here.
        EXPECT_FALSE(codes->honours->Contains(75));
    }

    // The server array: d[j + 6] amounts 100 + j, d[j + 10] flags (j odd set), d[j + 15] extras 200 + j.
    Ref<Array<int32_t>> HandData(int32_t length)
    {
        Ref<Array<int32_t>> d = Array<int32_t>::New(length);
        d->at(1) = 2;
        // The higher byte is set on purpose. Read without the mask the value would be 281 and no
        // tile code.
        d->at(14) = 0x119;  // the low byte is the indicator: 0x19 = 25
        for (int32_t j = 0; j < 4; ++j)
        {
            d->at(j + 6) = 100 + j;
            d->at(j + 10) = j % 2;
            // The guard lets a shorter array be built: with length 16 only the first extra, d[15],
            // is written.
            if (j + 15 < length)
                d->at(j + 15) = 200 + j;
        }
        return d;
    }

    // Entry k takes the server index c = (baseSeat - k + 4) % 4. With three players c = 3 has no
    // seat, and with two players only even values take part and are halved. An entry without a
    // seat keeps its zeros, so a reader must expect gaps between the filled ones.
    TEST_F(SeatPlayerTest, AHandRecordFillsTheSeatsThatTakePartFromTheirScaledIndex)
    {
        const struct
        {
            int32_t players, baseSeat;
            // For two players and base seat 0, k = 0 gives c = 0 and amount 100, while k = 2 gives
            // c = 2, read at index 1, and amount 101. The odd values at k = 1 and k = 3 stay
            // empty.
            std::vector<int32_t> amounts;  // by entry k; 0 for an entry left empty
        } cases[] = {
            { 4, 1, { 101, 100, 103, 102 } },
            { 3, 1, { 101, 100, 0, 102 } },  // c = (1 - k + 4) mod 4: 1, 0, 3, 2; c = 3 is left out
            { 2, 0, { 100, 0, 101, 0 } },    // even c only, read at c / 2
        };
        for (const auto& c : cases)
        {
            game::SeatUtil::set_playerCount(c.players);
            Ref<game::HandRecord> record = New<game::HandRecord>(HandData(19), c.baseSeat);
            EXPECT_EQ(record->indicator, 25);
            EXPECT_EQ(record->dealer, 2);
            // The wild tile is the one that follows the indicator: 25 gives 26.
            EXPECT_EQ(record->GetWildTile(), 26);
            for (int32_t k = 0; k < 4; ++k)
            {
                Ref<game::HandSeatRecord> entry = record->seats->at(k);
                EXPECT_EQ(entry->amount, c.amounts[k]) << c.players << " k=" << k;
                // Zero can mark an empty entry because the amounts in the test data start at 100.
                if (c.amounts[k] != 0)
                {
                    // The amount tells which index was read: 103 means index 3, whose flag is set
                    // because 3 is odd and whose extra is 203. This shows that amount, flag and
                    // extra come from the same index.
                    EXPECT_EQ(entry->flag, (c.amounts[k] - 100) % 2 == 1);
                    EXPECT_EQ(entry->extra, c.amounts[k] + 100);
                }
                else
                    EXPECT_FALSE(entry->flag);
            }
        }
        // Too short for the record, or for an entry that must be filled.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { New<game::HandRecord>(HandData(14), 0); }));
        // With four players all entries must be filled, and the extra of index 1 would be at
        // d[16], just past an array of length 16.
        game::SeatUtil::set_playerCount(4);
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { New<game::HandRecord>(HandData(16), 0); }));
        // A record made without data still has its four places, so code that walks the seats needs
        // no special case for it.
        EXPECT_EQ(New<game::HandRecord>()->seats->get_Length(), 4);
    }

    TEST_F(SeatPlayerTest, AHandSummaryIsAnEmptyContainerAVariantFillsFromAHand)
    {
        // Three players with base seat 1 leave out the entry at k = 2, as the cases of the test
        // above show.
        game::SeatUtil::set_playerCount(3);
        Ref<game::HandRecord> hand = New<game::HandRecord>(HandData(19), 1);
        Ref<game::HandSummary> summary = New<game::HandSummary>();
        ASSERT_EQ(summary->pair->get_Length(), game::HandSummary::kPairLength);
        ASSERT_EQ(summary->seats->get_Length(), game::HandSummary::kSeatCount);
        EXPECT_EQ(summary->pair->at(0), 0);
        EXPECT_EQ(summary->pair->at(1), 0);
        // The array exists from the start, but its places are null until somebody fills them, so
        // they must be checked before use.
        for (int32_t k = 0; k < game::HandSummary::kSeatCount; ++k)
            EXPECT_EQ(summary->seats->at(k).Get(), nullptr) << "the variant makes the entries";
        // A variant's fill: one entry per seat that takes part in the hand.
        for (int32_t k = 0; k < game::HandSummary::kSeatCount; ++k)
            if (hand->seats->at(k)->amount != 0)
                summary->seats->at(k) = New<game::SummarySeatRecord>();
        summary->pair->at(0) = hand->dealer;
        EXPECT_NE(summary->seats->at(0).Get(), nullptr);
        EXPECT_EQ(summary->seats->at(2).Get(), nullptr);  // the seat a three-player table leaves out
        EXPECT_EQ(summary->pair->at(0), 2);
        // The index equal to the count is one past the end, and the managed array raises instead
        // of reading on.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { summary->seats->at(game::HandSummary::kSeatCount); }));
    }

    TEST_F(SeatPlayerTest, TheTileTableReadsNamesAndNumbersOfTable200)
    {
        // Before loading, the name is null and the number is 0. A key missing from a loaded table
        // gives -1 instead, so the two situations can be told apart.
        EXPECT_EQ(game::TileTable::GetName(7).Get(), nullptr) << "the table is not loaded";
        EXPECT_EQ(game::TileTable::GetNumber(7), 0);
        game_test::TestHost host;
        using namespace data_table_builder;
        DataTable tiles;
        // The key comes first, then the number, then the name. The rows must follow this order and
        // these types.
        tiles.columns = { { data_table::kInt32, true }, { data_table::kInt32 }, { data_table::kText } };
        tiles.rows = { { int64_t(7), int64_t(40), std::string("Seven") }, { int64_t(8), int64_t(80), std::string("Eight") } };
        // The built table has to be in place before Load, which looks it up under the same folder
        // and table number.
        host.Put(DataTablePath("cfg", game::TileTable::kTable), BuildDataTable(tiles));
        game::DataTables::Load(Str("cfg"), game::TileTable::kTable, true);
        EXPECT_EQ(Utf8(game::TileTable::GetName(8)), "Eight");
        EXPECT_EQ(game::TileTable::GetNumber(7), 40);
        EXPECT_EQ(game::TileTable::GetNumber(99), -1);  // a key the table does not hold
    }

    TEST_F(SeatPlayerTest, ATileBadgeShowsTheTileAndItsCountOrHidesBoth)
    {
        game::BundleManager::loadMode = 0;
        // The loader makes a sprite named after the resource it was asked for, so the checks below
        // can read from the name which picture the badge requested.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String> sub) {
            const std::string wanted = Utf8(sub);
            return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), wanted.c_str()));
        });
        Ref<game::TileBadge> badge = AddScript<game::TileBadge>("Badge");
        badge->image = AddScript<MorvaEngine::UI::Image>("Tile");
        badge->number = AddScript<game::SpriteNumber>("Count");
        // Two digit places, although the count used here needs only one.
        badge->number->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            badge->number->images->at(i) = AddScript<MorvaEngine::UI::Image>("Digit");
        // Show takes a boxed value: tile 25 with a count of 3.
        badge->Show(quorax::Box(game::TileCount(25, 3)));
        EXPECT_TRUE(badge->image->get_enabled());
        ASSERT_NE(badge->image->get_sprite().Get(), nullptr);
        EXPECT_EQ(Utf8(badge->image->get_sprite()->get_name()), std::string(game::TileBadge::kSpritePrefix) + "25");
        // A single digit goes into the last place, index 1, so the number is aligned to the right.
        EXPECT_TRUE(badge->number->images->at(1)->get_enabled());
        EXPECT_EQ(Utf8(badge->number->images->at(1)->get_sprite()->get_name()), "3");
        // Null means there is no tile. Picture and count are both switched off, so no old number
        // stays behind.
        badge->Show(nullptr);
        EXPECT_FALSE(badge->image->get_enabled());
        EXPECT_FALSE(badge->number->images->at(1)->get_enabled()) << "the count hidden";
        // A boxed int is not a TileCount, and unboxing it as one raises an exception instead of
        // showing a wrong tile.
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { badge->Show(quorax::Box(int32_t(5))); }));
        // The loader is static and would otherwise serve these named sprites to later tests.
        game::BundleManager::resourceLoader = nullptr;
    }

    TEST_F(SeatPlayerTest, TheDiagnosticsLogTableDataOnlyWhileAVerboseInstanceLives)
    {
        // Without an instance the static call must return quietly, since callers do not check for
        // one first.
        game::GameDiagnostics::LogTableData(1, 40);  // no instance
        Ref<game::GameDiagnostics> diagnostics = AddScript<game::GameDiagnostics>("Diagnostics");
        // Awake is called by hand and makes this object the current instance. The next call still
        // logs nothing, because verbose is off.
        diagnostics->Awake();
        game::GameDiagnostics::LogTableData(1, 40);  // not verbose
        EXPECT_TRUE(logLines.empty());
        diagnostics->verbose = true;
        game::GameDiagnostics::LogTableData(2, 120);
        ASSERT_EQ(logLines.size(), 1u);
        // The level is 0, followed by the table number 2 and the length 120, each after its own
        // fixed text.
        EXPECT_EQ(logLines[0], std::string("0 ") + game::GameDiagnostics::kTableDataLog + "2" + game::GameDiagnostics::kTableDataLengthLog + "120");
        diagnostics->OnDestroy();
        // The object is still referenced here and still verbose, but OnDestroy has cleared the
        // instance, so the count of lines stays at 1.
        game::GameDiagnostics::LogTableData(2, 120);
        EXPECT_EQ(logLines.size(), 1u);
        EXPECT_EQ(game::GameDiagnostics::Instance.Get(), nullptr);
    }
}

}  // namespace seat_player_tests
