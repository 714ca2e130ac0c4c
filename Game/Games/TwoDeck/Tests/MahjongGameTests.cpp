// The tile game object: the typed current accessor, registration and release, the table
// record intake (raw handler, wrong lengths, kinds), the player text, the leave code and the
// code and seated notices.
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"

#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"

namespace mahjong_game_tests
{
    using namespace game_test;
    using game::GameBase;
    using game::MahjongGame;
    using game::MahjongTable;
    using Strings = std::vector<std::string>;

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    // The game object works through static slots and the request singleton, so the fixture fills
    // them before each test and empties them afterwards; a registration or log sink left behind
    // would carry over into the next test.
    class MahjongGameTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the release unloads the unused assets
            GameBase::current = nullptr;
            GameBase::registrationCount = 0;
            api = game::RequestApi::get_Instance();
            me = New<game::PlayerInfo>();
            me->UserId = 41;
            me->Nickname = S("own");
            api->myPlayer = me;
            api->players = New<game::RequestApi::PlayerList>();
            // The user's own player takes index 0 of the list, which the player text test relies
            // on.
            api->players->Add(me);
            // Each line is kept as its level, a space and the text, for example "0 Tile table code
            // 100", so one string comparison checks both.
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t level, Ref<System::String> text) {
                levelLines.push_back(std::to_string(level) + " " + Utf8(text));
            });
            // The game is created but not registered; tests that need it as the current game call
            // SetCurrent themselves.
            tileGame = New<MahjongGame>();
            game::SessionController::Instance = AddScript<game::SessionController>("Session");  // the release clears its seated flag
        }
        void TearDown() override
        {
            // The sink's lambda holds a pointer to this fixture, so it must go before the fixture
            // is destroyed.
            game::LevelLog::sink = nullptr;
            api->myPlayer = nullptr;
            api->players = New<game::RequestApi::PlayerList>();
            // The flag lives in the singleton and would otherwise stay on for later tests.
            api->codeLogOn = false;
            game::SessionController::Instance = nullptr;
            GameBase::current = nullptr;
            GameBase::registrationCount = 0;
            GameTest::TearDown();
        }
        // Builds a table message: byte 0 is the kind and each later byte holds its own index
        // modulo 256, so a shifted or cut copy shows up in the values. Length 0 gives an empty
        // payload with no kind byte.
        static Ref<System::String> Payload(int32_t length, uint8_t kind)
        {
            Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(length);
            if (length > 0)
                bytes->at(0) = kind;
            for (int32_t i = 1; i < length; ++i)
                bytes->at(i) = static_cast<uint8_t>(i);
            return System::Convert::ToBase64String(bytes);
        }

        Ref<game::RequestApi> api;
        Ref<game::PlayerInfo> me;
        Ref<MahjongGame> tileGame;
        Strings levelLines;
    };

    TEST_F(MahjongGameTest, TheCurrentTileGameIsOnlyAMahjongGame)
    {
        EXPECT_EQ(MahjongTable::get_Current().Get(), nullptr);
        // The two-deck rules occupy the same current-game slot as the tile game, so the typed
        // accessor must check what it finds there and give null for an object of another type.
        Ref<game::twodeck::TwoDeckRules> rules = New<game::twodeck::TwoDeckRules>();
        GameBase::SetCurrent(rules);
        EXPECT_EQ(MahjongTable::get_Current().Get(), nullptr);
        GameBase::SetCurrent(nullptr);
        MahjongGame::SetCurrent(tileGame);
        EXPECT_EQ(MahjongTable::get_Current().Get(), tileGame.Get());
    }

    // Registrations are counted, not tied to one object: two SetCurrent calls need two releases
    // before the slot is cleared, whichever object is released first.
    TEST_F(MahjongGameTest, ASecondRegistrationWinsWithAWarningAndReleaseUnregistersOnce)
    {
        MahjongGame::SetCurrent(tileGame);
        Ref<MahjongGame> newer = New<MahjongGame>();
        {
            GameLogCapture log;
            MahjongGame::SetCurrent(newer);
            EXPECT_TRUE(log.Contains("registered while another one is"));
        }
        EXPECT_EQ(MahjongTable::get_Current().Get(), newer.Get());
        // Set beforehand so that the null check below proves the release resets this slot; it
        // would pass trivially if the slot started out empty.
        MahjongTable::s_ReleasedGame = tileGame;
        newer->Release();
        EXPECT_EQ(GameBase::registrationCount, 1);
        EXPECT_EQ(MahjongTable::get_Current().Get(), newer.Get());  // the first registration still holds
        EXPECT_EQ(MahjongTable::s_ReleasedGame.Get(), nullptr);
        // The count falls from 1 to 0 and the slot is cleared, although it held the newer game and
        // not the one released here.
        tileGame->Release();
        EXPECT_EQ(MahjongTable::get_Current().Get(), nullptr);
    }

    // A raw handler replaces the normal intake: it gets the decoded bytes, and neither the record,
    // the game log nor the level log shows any trace of the message.
    TEST_F(MahjongGameTest, ARawHandlerTakesTheBytesAndTheRecordStays)
    {
        std::vector<int32_t> lengths;
        tileGame->rawDataHandler = System::Action<Ref<Array<uint8_t>>>::Create([&](Ref<Array<uint8_t>> bytes) { lengths.push_back(bytes->get_Length()); });
        GameLogCapture log;
        tileGame->OnTableData(Payload(game::mahjong136::GameRecord::kSize, 2));
        EXPECT_EQ(lengths, (std::vector<int32_t>{ 168 }));
        EXPECT_EQ(tileGame->record.stored.Get(), nullptr);  // never converted
        EXPECT_FALSE(log.Contains("Tile table record"));
        EXPECT_TRUE(levelLines.empty());
    }

    // The kind is taken from byte 0 and the stored array starts at byte 1, so stored index i holds
    // payload byte i + 1. Index 166 is therefore byte 167, the last of the 168.
    TEST_F(MahjongGameTest, AFullRecordIsStoredAndItsKindNamed)
    {
        GameLogCapture log;
        tileGame->OnTableData(Payload(game::mahjong136::GameRecord::kSize, 1));
        EXPECT_EQ(tileGame->record.kind, 1);
        ASSERT_NE(tileGame->record.stored.Get(), nullptr);
        // This 1 is the value of payload byte 1, not the kind, which happens to be 1 as well.
        EXPECT_EQ(tileGame->record.stored->at(0), 1);
        EXPECT_EQ(tileGame->record.stored->at(166), 167);
        EXPECT_TRUE(log.Contains("Tile table record of 168 bytes, kind deal"));
        EXPECT_TRUE(levelLines.empty());
    }

    TEST_F(MahjongGameTest, APayloadOfAnotherLengthIsLoggedAndDropped)
    {
        // A valid record of kind 3 goes in first so that the bad payloads have something to
        // overwrite. They carry kind 0 or no byte at all, so even a partial store would change the
        // kind checked below.
        tileGame->OnTableData(Payload(game::mahjong136::GameRecord::kSize, 3));
        // One byte short, one byte long and empty: the length must match exactly, and a longer
        // payload is not cut to fit.
        for (int32_t length : { 167, 169, 0 })
        {
            GameLogCapture log;
            tileGame->OnTableData(Payload(length, 0));
            EXPECT_TRUE(log.Contains("dropped: bytes " + std::to_string(length))) << length;
            EXPECT_EQ(tileGame->record.kind, 3) << length;  // the previous record stays
        }
    }

    // The intake lets the decoding error through to its caller as a FormatException, and nothing
    // has been stored by then.
    TEST_F(MahjongGameTest, ATextThatIsNotBase64FailsAfterThePanelsAreHidden)
    {
        EXPECT_TRUE(Raises<System::FormatException>([&] { tileGame->OnTableData(S("not base64!")); }));
        EXPECT_EQ(tileGame->record.stored.Get(), nullptr);
    }

    // The name and the info line are independent: kinds 4 and 5 have no name but write one level
    // line, kinds 0 to 3 and 10 have a name and write none, and kind 9 has neither.
    TEST_F(MahjongGameTest, KindsAreNamedAndResultKindsAddTheInfoLine)
    {
        struct Case
        {
            int32_t kind;
            bool named;
            bool infoLine;
        };
        for (const Case& c : { Case{ 0, true, false }, Case{ 1, true, false }, Case{ 2, true, false }, Case{ 3, true, false },
                               Case{ 4, false, true }, Case{ 5, false, true }, Case{ 10, true, false }, Case{ 9, false, false },
                               Case{ -1, false, false } })
        {
            EXPECT_EQ(Utf8(MahjongGame::KindName(c.kind)).empty(), !c.named) << c.kind;
            // A negative kind can only be asked of KindName; in the payload's unsigned byte, -1
            // would arrive as 255.
            if (c.kind < 0)
                continue;
            // The lines gather over the whole test, so they are emptied here to count those of
            // this kind alone.
            levelLines.clear();
            tileGame->OnTableData(Payload(game::mahjong136::GameRecord::kSize, static_cast<uint8_t>(c.kind)));
            EXPECT_EQ(levelLines.size(), c.infoLine ? 1u : 0u) << c.kind;
        }
        EXPECT_NE(Utf8(MahjongGame::KindName(0)), Utf8(MahjongGame::KindName(10)));
    }

    // The argument is a position in the request API's player list, not a user id: index 1 finds
    // the player with id 42.
    TEST_F(MahjongGameTest, PlayerTextIsTheNicknameAtAListIndex)
    {
        Ref<game::PlayerInfo> other = New<game::PlayerInfo>();
        other->UserId = 42;
        other->Nickname = S("other");
        api->players->Add(other);
        // A null entry inside the list is a different case from an index outside it, such as -1 or
        // 7; each must give an empty text.
        api->players->Add(Ref<game::PlayerInfo>());
        EXPECT_EQ(Utf8(MahjongGame::PlayerTextAt(1)), "other");
        EXPECT_EQ(Utf8(MahjongGame::PlayerTextAt(0)), "own");
        EXPECT_EQ(Utf8(MahjongGame::PlayerTextAt(-1)), "");
        EXPECT_EQ(Utf8(MahjongGame::PlayerTextAt(2)), "");  // no player: a negative id
        EXPECT_EQ(Utf8(MahjongGame::PlayerTextAt(7)), "");
    }

    TEST_F(MahjongGameTest, LeavingAsksCodeTwoOnlyWhileTheUsersAttributeThreeIsTwo)
    {
        struct Case
        {
            int32_t state;
            int32_t subState;
            const char* line;
        };
        // State 4 plays as 2 (sub-state 1 as 3), state 3 as 1.
        for (const Case& c : { Case{ 4, 0, "Exit code 2" }, Case{ 4, 1, "Exit code 1" }, Case{ 3, 0, "Exit code 1" } })
        {
            // This is the same object the request API holds as its own player, so changing it in
            // place is enough for the game to see the new state.
            me->State = c.state;
            me->SubState = c.subState;
            GameLogCapture log;
            tileGame->RequestLeave();
            EXPECT_TRUE(log.Contains(c.line)) << c.state << " " << c.subState;
        }
    }

    // The flag and the code decide only about the log line: with the flag off, 100 writes nothing,
    // and with it on, 99 still writes nothing. The handler receives all three codes in order
    // either way.
    TEST_F(MahjongGameTest, CodeOneHundredIsLoggedOnlyWithTheRequestFlag)
    {
        std::vector<int32_t> codes;
        tileGame->codeHandler = System::Action<int32_t>::Create([&](int32_t code) { codes.push_back(code); });
        tileGame->OnCode(100);
        EXPECT_TRUE(levelLines.empty());
        api->codeLogOn = true;
        tileGame->OnCode(99);
        EXPECT_TRUE(levelLines.empty());
        tileGame->OnCode(100);
        EXPECT_EQ(levelLines, (Strings{ "0 Tile table code 100" }));
        EXPECT_EQ(codes, (std::vector<int32_t>{ 100, 99, 100 }));
    }

    TEST_F(MahjongGameTest, PlayerTextAndSeatedNoticesReachTheirHandlers)
    {
        Strings calls;
        tileGame->playerTextHandler = System::Action<Ref<System::Object>, int32_t>::Create(
            [&](Ref<System::Object> source, int32_t value) { calls.push_back(Utf8(Cast<System::String>(source)) + " " + std::to_string(value)); });
        tileGame->seatedHandler = System::Action<>::Create([&] { calls.push_back("seated"); });
        {
            GameLogCapture log;
            tileGame->OnPlayerText(S("who"), 6);
            EXPECT_TRUE(log.Contains("Player text from who, value 6"));
        }
        tileGame->OnSeatedChanged();
        EXPECT_EQ(calls, (Strings{ "who 6", "seated" }));
        // Being the first level line, this also shows that the player text notice before it wrote
        // only to the game log.
        EXPECT_EQ(levelLines.front(), "0 The tile game's seated state changed.");
        // Without handlers the notices still run.
        Ref<MahjongGame> bare = New<MahjongGame>();
        EXPECT_NO_THROW(bare->OnPlayerText(S("who"), 1));
        EXPECT_NO_THROW(bare->OnCode(3));
    }
}
