// The game base's registration, player and level lookups, scores, release and finish; the
// game helpers' variants, coded texts, message boxes and screenshot; the room member index.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <sys/stat.h>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace game_base_tests
{

using namespace game_test;
using game::GameBase;
using game::GameUtil;
using game::PlayerInfo;
using game::RequestApi;

namespace
{
    // The fake engine finds a call by this exact signature. It serves both to set the drawn number
    // and to read back the arguments of the draw.
    constexpr const char* kRandomRange = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";

    Ref<PlayerInfo> Player(int32_t userId, int32_t secondaryId)
    {
        Ref<PlayerInfo> p = New<PlayerInfo>();
        p->UserId = userId;
        p->SecondaryId = secondaryId;
        return p;
    }

    // Gives the tests a list of four entries: user 10 (the own player), a null, user 11 and user
    // 12. Their secondary ids are 5, none, 6 and 5.
    class GameBaseTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // random numbers, resources
            api = RequestApi::get_Instance();
            api->myPlayer = Player(10, 5);
            api->players = New<RequestApi::PlayerList>();
            api->players->Add(api->myPlayer);
            // The null stands for a missing entry, so lookups by user id have to step over it to
            // reach users 11 and 12.
            api->players->Add(nullptr);
            api->players->Add(Player(11, 6));
            // User 12 shares the own player's secondary id 5 while user 11 has 6; the finish test
            // tells the two apart by this.
            api->players->Add(Player(12, 5));
            // The count and the current game are statics that outlive a test, so a leftover
            // registration would shift the counts the first test expects.
            GameBase::registrationCount = 0;
            GameBase::current = nullptr;
            game::NoticeService::get_ShownTexts()->Clear();
        }
        // The singletons and statics changed by the tests are put back before the base fixture is
        // torn down, so the next test finds no table, room or controller of this one.
        void TearDown() override
        {
            GameBase::registrationCount = 0;
            GameBase::current = nullptr;
            api->myPlayer = nullptr;
            // An empty list takes the place of the players, not null, so code that walks the list
            // afterwards still has one.
            api->players = New<RequestApi::PlayerList>();
            api->tableConfig = nullptr;
            api->currentTable = nullptr;
            game::SessionController::Instance = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            GameTest::TearDown();
        }
        static inline Ref<RequestApi> api;
    };

    TEST_F(GameBaseTest, RegistrationsAreCountedAndTheNewestWins)
    {
        Ref<GameBase> a = New<GameBase>(), b = New<GameBase>();
        {
            GameLogCapture log;
            GameBase::SetCurrent(a);
            EXPECT_TRUE(log.Messages().empty());
            GameBase::SetCurrent(b);
            // The second registration, made while the first still stands, is the one that logs a
            // warning; the count is now 2.
            EXPECT_EQ(log.Messages().size(), 1u);
        }
        EXPECT_EQ(GameBase::get_Current().Get(), b.Get());
        // A null takes one registration back and clears the current game only when the count
        // reaches 0. From 2 the first null gives 1 and keeps b, the second gives 0 and clears it.
        GameBase::SetCurrent(nullptr);
        EXPECT_EQ(GameBase::current.Get(), b.Get());  // count 1
        GameBase::SetCurrent(nullptr);
        EXPECT_EQ(GameBase::current.Get(), nullptr);
        {
            GameLogCapture log;
            GameBase::SetCurrent(nullptr);
            EXPECT_EQ(GameBase::registrationCount, -1);
            EXPECT_EQ(log.Messages().size(), 1u);  // the second warning
            // This registration raises the count from -1 to 0, not to 1, so one unmatched null is
            // made up for by the next game that registers.
            GameBase::SetCurrent(a);
            EXPECT_EQ(GameBase::registrationCount, 0);
            // The capture spans both calls, so the 1 is still the warning of the null call and the
            // registration added nothing.
            EXPECT_EQ(log.Messages().size(), 1u);  // no first warning
        }
        // Nothing registered: no current game, and none is made (the checks that ask whether a
        // table is current would otherwise all pass).
        GameBase::current = nullptr;
        EXPECT_EQ(GameBase::get_Current().Get(), nullptr);
        EXPECT_EQ(GameBase::current.Get(), nullptr);
        EXPECT_EQ(game::TableRulesBase::get_Current().Get(), nullptr);
    }

    TEST_F(GameBaseTest, PlayerNumbersByKind)
    {
        // Index 2 is user 11, as the null entry takes index 1.
        Ref<PlayerInfo> p = api->players->get_Item(2);
        p->Place = 3;
        p->LevelIndex = 2;
        p->State = 4;
        p->SubState = 1;
        // The shift binds before the or, so this is 2^33 + 7. Kind 4 is expected to give 7: the
        // number is returned as 32 bits and the high part is lost.
        p->Coins = (int64_t)1 << 33 | 7;
        p->Attr0 = 100;
        p->Attr5 = 105;
        p->Attr7 = 107;
        p->Attr16 = 116;
        p->Attr17 = 117;
        p->Attr18 = 118;
        p->AutoPlay = true;
        // The fields have distinct values where possible, so a kind that reads the wrong one
        // shows. Kind 12, for example, gives the secondary id 6, and kind 19 gives the auto-play
        // flag as 1.
        const struct
        {
            int32_t kind, value;
        } cases[] = { { 0, 100 }, { 1, 3 },  { 2, 2 },  { 3, 3 },  { 4, 7 },    { 5, 105 },   { 6, 0 },    { 7, 107 },  { 8, 0 }, { 9, 0 },
                      { 10, 0 },  { 11, 0 }, { 12, 6 }, { 13, 0 }, { 14, 0 },   { 15, -1 },   { 16, 116 }, { 17, 117 }, { 18, 118 },
                      { 19, 1 },  { 20, -1 }, { -1, -1 } };
        for (const auto& c : cases)
        {
            EXPECT_EQ(GameBase::GetPlayerNumber(11, c.kind), c.value) << c.kind;
            // An unknown user gives -1 for all the kinds listed. Kinds 15, 20 and -1 give the same
            // for a known user, so a caller cannot tell the two cases apart by the result.
            EXPECT_EQ(GameBase::GetPlayerNumber(99, c.kind), -1) << c.kind;  // no such user
        }
        // Kind 3 folds two fields into one number: states 2 and 3 give 0 and 1, state 4 gives 2 or
        // 3 depending on the sub-state, and state 1 gives -1.
        const struct
        {
            int32_t state, subState, play;
        } states[] = { { 2, 0, 0 }, { 3, 0, 1 }, { 4, 1, 3 }, { 4, 0, 2 }, { 1, 0, -1 } };
        for (const auto& s : states)
        {
            p->State = s.state;
            p->SubState = s.subState;
            EXPECT_EQ(GameBase::GetPlayerNumber(11, 3), s.play) << s.state << "/" << s.subState;
        }
        // Kind 13 gave 0 for the secondary id 6 above; an id of -4 or 0 turns it into 1, and the 0
        // must also be logged.
        p->SecondaryId = -4;
        EXPECT_EQ(GameBase::GetPlayerNumber(11, 13), 1);
        p->SecondaryId = 0;
        GameLogCapture log;
        EXPECT_EQ(GameBase::GetPlayerNumber(11, 13), 1);
        EXPECT_FALSE(log.Messages().empty());
        p->AttrA = 1;
        p->AttrB = 2;
        p->AttrC = 3;
        p->AttrD = 4;
        p->Nickname = Str("Bo");
        EXPECT_EQ(Utf8(GameBase::GetPlayerText(11, 0)), "Bo");
        EXPECT_EQ(Utf8(GameBase::GetPlayerText(11, 2)), "1,2,3,4");
        // An unknown text kind and an unknown user both read as empty text, where the number
        // lookup gives -1.
        EXPECT_EQ(Utf8(GameBase::GetPlayerText(11, 7)), "");
        EXPECT_EQ(Utf8(GameBase::GetPlayerText(99, 0)), "");
    }

    TEST_F(GameBaseTest, IndexAndLevelLookupsGiveMinusOneOutsideTheirLists)
    {
        EXPECT_EQ(GameBase::GetPlayerIdAt(0), 10);
        EXPECT_EQ(GameBase::GetPlayerIdAt(1), -1);  // a missing entry
        // The valid indices are 0 to 3. The null inside the list and the positions just outside it
        // give the same -1, so callers need no check of their own.
        EXPECT_EQ(GameBase::GetPlayerIdAt(4), -1);  // the count
        EXPECT_EQ(GameBase::GetPlayerIdAt(-1), -1);
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->titleParts = New<System::Collections::Generic::List<Ref<game::TitlePart>>>();
        // The values encode their place: part 1 holds 11, 12 and 13, so the 12 expected below can
        // come only from valueB of the second part.
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<game::TitlePart> part = New<game::TitlePart>();
            part->part = Str(i == 0 ? "Gold " : "Hall");
            part->valueA = 10 * i + 1;
            part->valueB = 10 * i + 2;
            part->valueC = 10 * i + 3;
            api->tableConfig->titleParts->Add(part);
        }
        EXPECT_EQ(GameBase::GetLevelValue(1, 2), 12);
        // The part exists but the selector 4 does not; the next check turns this round, with a
        // valid selector and an index past the end.
        EXPECT_EQ(GameBase::GetLevelValue(1, 4), -1);
        EXPECT_EQ(GameBase::GetLevelValue(2, 1), -1);  // the count
        // The parts are joined without a separator; the space comes from the first part itself.
        EXPECT_EQ(Utf8(GameBase::GetRoomText(0)), "Gold Hall");
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = 3;
        api->tableConfig->levelRecords->at(0)->minCoins = 50;
        api->tableConfig->tableValue = 8;
        EXPECT_EQ(GameBase::GetLevelAttr(0, 0), 3);
        // Attribute 2 is taken from the table configuration, not from the level record, whose rate
        // is 3 and minimum 50.
        EXPECT_EQ(GameBase::GetLevelAttr(0, 2), 8);
        EXPECT_EQ(GameBase::GetLevelAttr(0, 3), 50);
        EXPECT_EQ(GameBase::GetLevelAttr(1, 0), -1);
        // The own player's LevelIndex was never set and so is 0, which leads to the rate 3 of the
        // first record.
        EXPECT_EQ(GameBase::GetMySeatValue(), 3);  // the user's level 0
        GameLogCapture log;
        // Level 0 exists, so the -1 comes from the unknown attribute 5, and that case logs exactly
        // one message.
        EXPECT_EQ(GameBase::GetLevelAttr(0, 5), -1);
        EXPECT_EQ(log.Messages().size(), 1u);
    }

    TEST_F(GameBaseTest, ScoresOfKindsFourAndFiveChangeAndLogNothing)
    {
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = 4;
        api->myPlayer->Coins = 100;
        GameLogCapture log;
        GameBase::ApplyScore(0, 4, 9);
        GameBase::ApplyScore(0, 5, 9);
        EXPECT_EQ(api->myPlayer->Coins, 100);
        EXPECT_TRUE(log.Messages().empty());
        // Kind 2 multiplies the points by the level's rate: 9 * 4 = 36, so 100 coins become 136.
        // Kinds 4 and 5 before it left the 100 alone.
        GameBase::ApplyScore(0, 2, 9);
        EXPECT_EQ(api->myPlayer->Coins, 136);
        GameBase::ApplyScore(0, 6, 9);
        // The capture has run since before the first score, so the single message covers all four
        // calls; kinds 4 and 5 were already seen to log nothing.
        EXPECT_EQ(log.Messages().size(), 1u);
    }

    // The order matters to whoever listens to the bridge: by the time it is told, the table, the
    // resume state and the seat must be cleared and the unload already requested.
    TEST_F(GameBaseTest, ReleasingClearsTheTableResumeAndSeatThenCollectsAndUnloadsBeforeTheBridgeHears)
    {
        Ref<game::SessionController> controller = AddScript<game::SessionController>("Session");
        game::SessionController::Instance = controller;
        controller->set_IsSeated(true);
        api->currentTable = New<GameBase>();
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        resume->dealIndex = 3;
        resume->isPlayback = true;
        // Forgets the engine calls made during the setup, so the unload count read in the callback
        // starts from 0.
        fake_engine::Recorder().Reset();
        std::vector<std::string> seen;
        // The state is read inside the callback, not after the release, because only there does it
        // show what was done before the bridge was told.
        game::PlatformBridge::get_Instance()->onTableReleased = System::Action<>::Create([&] {
            seen.push_back(api->currentTable.Get() == nullptr ? "no table" : "table");
            seen.push_back(resume->dealIndex == -1 && !resume->isPlayback ? "resume reset" : "resume kept");
            seen.push_back(controller->get_IsSeated() ? "seated" : "not seated");
            seen.push_back("unloads " + std::to_string(fake_engine::Recorder().Count("MorvaEngine.Resources::UnloadUnusedAssets()")));
        });
        GameBase::ReleaseTable();
        // The callback refers to locals of this test, so it must be gone before they are.
        game::PlatformBridge::get_Instance()->onTableReleased = nullptr;
        EXPECT_EQ(seen, (std::vector<std::string>{ "no table", "resume reset", "not seated", "unloads 1" }));
    }

    TEST_F(GameBaseTest, ReleasingWithoutASessionControllerStillReleasesTheTable)
    {
        // With no controller there is no seat to clear; the release must skip that step and still
        // do the others.
        Ref<game::SessionController> kept = game::SessionController::Instance;
        game::SessionController::Instance = nullptr;
        api->currentTable = New<GameBase>();
        game::ResumeState::get_Instance()->dealIndex = 3;
        fake_engine::Recorder().Reset();
        int32_t told = 0;
        game::PlatformBridge::get_Instance()->onTableReleased = System::Action<>::Create([&told] { ++told; });
        GameBase::ReleaseTable();
        game::PlatformBridge::get_Instance()->onTableReleased = nullptr;
        game::SessionController::Instance = kept;
        EXPECT_EQ(api->currentTable.Get(), nullptr);
        EXPECT_EQ(game::ResumeState::get_Instance()->dealIndex, -1);
        // Exactly one unload and one call of the bridge: the missing controller neither cuts the
        // release short nor makes it repeat a step.
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Resources::UnloadUnusedAssets()"), 1);
        EXPECT_EQ(told, 1);
    }

    // The tables' base names no lobby class: with the lobby's table-event hooks taken away, the
    // release and the closing are logged and skipped (the bridge hears nothing), the rest runs.
    TEST_F(GameBaseTest, WithoutTheLobbysTableEventHooksTheEventsAreLoggedAndSkipped)
    {
        const GameBase::TableEventHooks saved = GameBase::tableEventHooks;
        // These checks stand before the hooks are replaced: a failing ASSERT leaves the test at
        // once, and here the real hooks are still in place.
        ASSERT_NE(saved.bound, nullptr);
        ASSERT_NE(saved.released, nullptr);
        ASSERT_NE(saved.closing, nullptr);
        GameBase::tableEventHooks = GameBase::TableEventHooks{};
        // Both bridge callbacks raise the same counter, so a final 0 shows that neither event got
        // through.
        int32_t told = 0;
        game::PlatformBridge::get_Instance()->onTableReleased = System::Action<>::Create([&told] { ++told; });
        game::PlatformBridge::get_Instance()->onTableClosing = System::Action<>::Create([&told] { ++told; });
        // The sink's lambda captures nothing, so it can reach this list only because it is static.
        // A static also keeps its content when the test is repeated, hence the clear.
        static std::vector<std::string> s_Errors;
        s_Errors.clear();
        Ref<game::LevelLogSink> before = game::LevelLog::sink;
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            // Levels below 2 are dropped, so other messages of the release cannot disturb the
            // exact comparison at the end.
            if (level >= 2)
                s_Errors.push_back(quorax_test::Utf8(text));
        });
        api->currentTable = New<GameBase>();
        GameBase::ReleaseTable();
        const bool closing = GameBase::NotifyClosing();
        // The sink, the hooks and the callbacks are process-wide, so they are put back before the
        // results are checked and later tests find them as they were.
        game::LevelLog::sink = before;
        GameBase::tableEventHooks = saved;
        game::PlatformBridge::get_Instance()->onTableReleased = nullptr;
        game::PlatformBridge::get_Instance()->onTableClosing = nullptr;
        // With no hook to ask, the closing is answered with true, so a missing listener does not
        // hold it up.
        EXPECT_TRUE(closing);
        EXPECT_EQ(api->currentTable.Get(), nullptr);
        EXPECT_EQ(told, 0);
        EXPECT_EQ(s_Errors, (std::vector<std::string>{ "Nothing registered hears the table event released",
                                                       "Nothing registered hears the table event closing" }));
    }

    TEST_F(GameBaseTest, FinishingUnseatedForgetsThePlayersOfAnotherSecondaryId)
    {
        Ref<game::SessionController> controller = AddScript<game::SessionController>("Session");
        game::SessionController::Instance = controller;
        // The resume state is a singleton, so the flag is set here and does not depend on what ran
        // before.
        game::ResumeState::get_Instance()->isPlayback = false;
        int32_t finished = 0;
        GameBase::finishCallback = System::Action<>::Create([&finished] { ++finished; });
        GameBase::FinishTable();
        GameBase::finishCallback = nullptr;
        EXPECT_EQ(finished, 1);
        // The list keeps its four entries: forgetting a player nulls the entry and removes
        // nothing, so the indices of the others stay valid. As an ASSERT it also guards the
        // lookups that follow.
        ASSERT_EQ(api->players->get_Count(), 4);
        EXPECT_EQ(api->players->get_Item(0).Get(), api->myPlayer.Get());
        // User 11 has the secondary id 6 and the own player 5, so this entry is the one forgotten.
        EXPECT_EQ(api->players->get_Item(2).Get(), nullptr);
        EXPECT_EQ(api->players->get_Item(3)->UserId, 12);  // the same secondary id stays

        // Seated in a room whose rounds are all played: the notice and the room end.
        controller->set_IsSeated(true);
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->Rules = New<game::RoomRule>();
        room->Rules->TotalRounds = 4;
        room->Rules->GameId = 1005;
        // Four of four rounds are finished, which makes this the last table of the room; the
        // finish then has to end the room as well.
        room->FinishedRounds = 4;
        game::RoomSession::get_Instance()->CurrentRoom = room;
        // Cleared so that a query found after the finish can only have been made by it.
        game::RoomSession::get_Instance()->LastQuery = nullptr;
        // The finish callback was set back to null above, so this call also shows that a finish
        // works without one.
        GameBase::FinishTable();
        // The shown texts were emptied in SetUp, so the 1 covers both finishes.
        EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        // The room end: the ended room is the queried one, under a room-end query of its game.
        Ref<game::RoomSession> session = game::RoomSession::get_Instance();
        ASSERT_NE(session->LastQuery.Get(), nullptr);
        EXPECT_EQ(session->LastQuery->Kind, 1);
        EXPECT_EQ(session->LastQuery->GameId, 1005);
        EXPECT_EQ(session->LastQuery->Room.Get(), room.Get());
        EXPECT_EQ(session->QueriedRoom.Get(), room.Get());
        EXPECT_TRUE(controller->get_OpenedFromRecord());
        // Being seated changes nothing for user 12, whose entry is still in its place.
        EXPECT_EQ(api->players->get_Item(3)->UserId, 12);
    }

    // [SECTION] Game helpers
    TEST_F(GameBaseTest, RandomVariantsFollowTheDrawsBands)
    {
        // The draws sit on or next to the edges of the bands. For kind 1, a draw of 75 still gives
        // variant 2 and 76 gives 9; for kind 2, 85 gives 2 and 86 gives 22.
        const struct
        {
            int32_t kind, subKind, draw, variant;
        } cases[] = { { 1, 0, 50, 1 }, { 1, 0, 75, 2 },  { 1, 0, 76, 9 },  { 2, 0, 50, 20 }, { 2, 0, 70, 21 }, { 2, 0, 85, 2 },
                      { 2, 0, 86, 22 }, { 3, 1, 40, 14 }, { 3, 1, 71, 16 }, { 3, 2, 41, 18 }, { 3, 5, 10, 0 },  { 4, 0, 10, 33 },
                      { 7, 0, 10, 0 } };
        for (const auto& c : cases)
        {
            fake_engine::Recorder().SetResult(kRandomRange, c.draw);
            bool first = false;
            // The variant starts at -5, which no case expects, so the cases that expect 0 prove
            // that it was written and not just left alone.
            int32_t firstCount = 0, variant = -5;
            // The 33 is what kind 4 hands back as its variant, whatever was drawn. The sub-kind
            // matters to kind 3, where an unknown one such as 5 gives 0.
            GameUtil::PickRandomVariant(3, c.kind, first, firstCount, variant, 33, c.subKind);
            EXPECT_EQ(variant, c.variant) << c.kind << "/" << c.draw;
        }
        EXPECT_EQ(fake_engine::Recorder().Last(kRandomRange)->args, "1, 100");
        // Kind 2 keeps the first call's count; a count of 0 resets and leaves the variant.
        bool first = false;
        int32_t firstCount = 0, variant = 0;
        GameUtil::PickRandomVariant(3, 2, first, firstCount, variant, 0, 0);
        // The count 8 comes while the flag is already set, so the remembered count stays 3. The
        // caller owns both variables and must pass the same ones each time.
        GameUtil::PickRandomVariant(8, 2, first, firstCount, variant, 0, 0);
        EXPECT_TRUE(first);
        EXPECT_EQ(firstCount, 3);
        // A number set by hand, so the check after the reset can tell an untouched variant from
        // one that was picked again.
        variant = 42;
        GameUtil::PickRandomVariant(0, 2, first, firstCount, variant, 0, 0);
        EXPECT_FALSE(first);
        EXPECT_EQ(firstCount, 0);
        EXPECT_EQ(variant, 42);
    }

    TEST_F(GameBaseTest, CodedTextsByTheirThirdPiece)
    {
        // The third piece selects the form: 999 gives the second piece alone, 0 the text for a
        // win, 100 the one for a loss and 300 the round text, which needs five pieces.
        EXPECT_EQ(Utf8(GameUtil::FormatCodedText(Str("a|b|999"))), "b");
        EXPECT_EQ(Utf8(GameUtil::FormatCodedText(Str("a|b|0"))), "You won a coins at b");
        EXPECT_EQ(Utf8(GameUtil::FormatCodedText(Str("a|b|100"))), "You lost a coins at b");
        EXPECT_EQ(Utf8(GameUtil::FormatCodedText(Str("1|2|300|4|5"))), "Round 1 of 2: 4 against 5.");
        // The codes are matched exactly and not as ranges: 1 and 301 lie next to known codes and
        // still give an empty text.
        for (const char* other : { "a|b|1", "a|b|301", "a|b|-2" })
            EXPECT_EQ(Utf8(GameUtil::FormatCodedText(Str(other))), "") << other;
        // Too few pieces and a third piece that is no number raise different exceptions. The last
        // case has a known code, 300, but only three pieces, so it fails when the fourth is read.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { GameUtil::FormatCodedText(Str("a|b")); }));
        EXPECT_TRUE(Raises<System::FormatException>([] { GameUtil::FormatCodedText(Str("a|b|x")); }));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { GameUtil::FormatCodedText(Str("a|b|300")); }));
    }

    TEST_F(GameBaseTest, MessageBoxesTakeTheModeBeforeTheCountdown)
    {
        GameUtil::ShowMessageBox(Str("box"), Str("Title"), Str("Hello"), 1, 5, nullptr);
        // Mode and countdown have different values, 1 and 5, so swapped arguments would show as
        // "5,1,Hello".
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ "1,5,Hello" }));
    }

    TEST_F(GameBaseTest, AScreenshotIsNamedByTheLocalTimeInItsFolderUnderThePersistentData)
    {
        // A writable array and not a pointer to a literal, because mkdtemp writes the folder's
        // final name over the X characters.
        char pattern[] = "/tmp/morva_shots_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(pattern).Get());
        TestClock clock;
        // Day and month have two digits and the time parts one each, which shows in the file name
        // that they are joined unpadded: 2026, 12, 14, 9, 5, 3, 7 become 202612149537.
        clock.SetLocal(System::DateTime(2026, 12, 14, 9, 5, 3, 7));
        const std::string path = Utf8(GameUtil::SaveScreenshot());
        EXPECT_EQ(path, std::string(pattern) + "/screenshots/202612149537.png");
        struct stat info;
        // The temporary folder was just made and is empty, so the screenshots folder exists only
        // if the call created it.
        EXPECT_EQ(stat((std::string(pattern) + "/screenshots").c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(fake_engine::Recorder().Last("MorvaEngine.Application::CaptureScreenshot(System.String,System.Int32)")->args,
                  "\"" + path + "\", 0");
        ASSERT_EQ(ShownBoxes().size(), 1u);
        EXPECT_NE(ShownBoxes()[0].find(path), std::string::npos);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix: mode 1 and countdown 0.
        EXPECT_EQ(ShownBoxes()[0].rfind("1,0,", 0), 0u);
        System::IO::Directory::Delete(Str(pattern), true);
    }

    TEST_F(GameBaseTest, ACameraSnapshotRendersBothCamerasAndLandsAsPngInThePersistentData)
    {
        char pattern[] = "/tmp/morva_snap_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Ref<Array<uint8_t>> png = Array<uint8_t>::New(4);
        // The hex escape ends at the P, which is no hex digit, so the literal starts with the four
        // bytes 0x89, P, N, G.
        for (int32_t i = 0; i < 4; ++i)
            png->at(i) = (uint8_t)"\x89PNG"[i];
        TestClock clock;
        clock.SetLocal(System::DateTime(2026, 12, 14, 9, 5, 3, 7));
        auto camera = [&](const char* name) {
            return Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject(name), ClassOf<MorvaEngine::Camera>()));
        };
        Ref<MorvaEngine::Camera> a = camera("A"), b = camera("B");
        fake_engine::Recorder().Reset();  // only the snapshot's calls
        fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(pattern).Get());
        fake_engine::Recorder().SetObjectResult("MorvaEngine.Texture2D::EncodeToPNG()", png.Get());
        Ref<MorvaEngine::Texture2D> shot = GameUtil::SnapshotCameras(a, b, MorvaEngine::Rect(0, 0, 64, 32));
        EXPECT_NE(shot.Get(), nullptr);
        // One render for each camera; each also has its target texture set and then set back,
        // which makes the four calls checked next.
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Camera::Render()"), 2u);
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Camera::set_targetTexture(MorvaEngine.RenderTexture)"), 4u);  // there and back
        // The last call must set the active render texture back to null, or later drawing and
        // reading would go on using the snapshot's texture.
        EXPECT_EQ(fake_engine::Recorder().Last("MorvaEngine.RenderTexture::set_active(MorvaEngine.RenderTexture)")->args, "null");
        // The time digits are joined as for the screenshot, but the file lies directly in the
        // persistent folder, under a prefix of its own.
        const std::string path = std::string(pattern) + "/snapshot_202612149537.png";
        ASSERT_TRUE(System::IO::File::Exists(Str(path.c_str())));
        // The four bytes are the encoder's faked result, so the length shows that its output
        // reached the file without anything added.
        EXPECT_EQ(System::IO::File::ReadAllBytes(Str(path.c_str()))->get_Length(), 4);
        System::IO::Directory::Delete(Str(pattern), true);
    }

    TEST_F(GameBaseTest, TheRoomMemberIndexIsTheFirstOfAnIdAndMinusOneWithoutARoom)
    {
        Ref<game::RoomSession> session = game::RoomSession::get_Instance();
        session->CurrentRoom = nullptr;
        {
            GameLogCapture log;
            // Without a room the -1 comes with a log message, so a caller that asks too early
            // leaves a trace.
            EXPECT_EQ(session->IndexOfMember(7), -1);
            EXPECT_FALSE(log.Messages().empty());
        }
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        session->CurrentRoom = room;
        // The room exists but its member array is still null; this has to give -1 and not raise.
        EXPECT_EQ(session->IndexOfMember(7), -1);  // no member array
        room->Members = Array<Ref<game::RoomMember>>::New(4);
        // User 7 stands at 1 and 3, so the 1 expected below shows that the search stops at the
        // first match.
        const int32_t ids[4] = { 3, 7, 9, 7 };
        for (int32_t i = 0; i < 4; ++i)
        {
            room->Members->at(i) = New<game::RoomMember>();
            room->Members->at(i)->UserId = ids[i];
        }
        EXPECT_EQ(session->IndexOfMember(7), 1);
        EXPECT_EQ(session->IndexOfMember(9), 2);
        // An id that is not in a filled array gives the same -1 as a missing room or a missing
        // array.
        EXPECT_EQ(session->IndexOfMember(8), -1);
    }
}

}  // namespace game_base_tests
