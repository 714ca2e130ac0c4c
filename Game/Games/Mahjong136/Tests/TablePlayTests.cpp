// The 136-tile table's play follow-ups: the dice throws of a deal, the wait for the user's
// throw, the holds and echo of a discard, the claims, the tile moves and the picking.
#include "Game/Tests/GameTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Common/SmallHelpers.h"
#include "Game/Common/Tween.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Common/Mahjong/HandAnimator.h"
#include "Game/Games/Common/Mahjong/PlayTexts.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Mahjong136/Tests/PlayFixture.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/CameraRig.h"
#include "Game/Games/Common/Mahjong/TableUiBase.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Game/UI/Tests/LeftRaycaster.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace table_play_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;
    using game::MahjongTable;
    using game::PieceView;
    using game::TileBoard;
    using MorvaEngine::Vector3;
    using Strings = std::vector<std::string>;

    // The game time that At counts from. A test sets it just before it starts the coroutine it
    // wants to time; without that, the notes count from whatever an earlier test or case left
    // here.
    float s_TimeBase = 0.0f;

    // What happened at which game time since s_TimeBase, to a tenth of a second.
    std::string At(const char* what, int32_t value)
    {
        char time[16];
        // Rounding to a tenth absorbs the frame or two by which a wait can end late: a hand played
        // 2.01 s after the base at position 1 gives "hand 1 @2.0". snprintf cuts the text at the
        // buffer's size, so a very long time is shortened, not written past the end.
        std::snprintf(time, sizeof(time), "%.1f", MorvaEngine::Time::get_time() - s_TimeBase);
        return std::string(what) + " " + std::to_string(value) + " @" + time;
    }

    // A variant that notes its throws, discard hands, tile moves and actions.
    class PlayTable final : public MahjongTable
    {
        QUORAX_CLASS(PlayTable, "", "TablePlayTestTable", MahjongTable)

    public:
        PlayTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        Ref<game::TableUiHub> GetHud() override { return hud; }
        int32_t GetSeatCountValue() override { return seatCount; }
        // Notes the codes joined by commas and sends nothing on. The array {4, 2, 23, 0} becomes
        // "send 4,2,23,0", which the picking tests compare as a whole.
        void SendAction(Ref<Array<int32_t>> action) override
        {
            std::string text;
            for (int32_t i = 0; i < action->get_Length(); ++i)
                text += (i ? "," : "") + std::to_string(action->at(i));
            calls.push_back("send " + text);
        }
        // Notes the first code of the event and does not pass the event to the base class, so a
        // queued echo is visible in calls but is not played.
        void EnqueueEvent(TableEvent& event) override { calls.push_back("queue " + std::to_string(event.codes->at(0))); }
        // The override is a plain function, not a coroutine, so the note is taken at the moment of
        // the call and not at the first MoveNext. With noteThrows off the real wait is returned,
        // which the test of the wait itself needs; with it on, the throw becomes a short coroutine
        // that needs no user.
        Ref<System::Collections::IEnumerator> AwaitDiceThrow(int32_t position) override
        {
            if (!noteThrows)
                return MahjongTable::AwaitDiceThrow(position);
            calls.push_back("throw " + std::to_string(position));
            return MahjongTable::RunAfterReveal(0);
        }
        // Notes the time and leaves out the real hand, so a test of the base method has to call it
        // by its qualified name, MahjongTable::PlayDiscardHand.
        Ref<System::Collections::IEnumerator> PlayDiscardHand(int32_t position) override
        {
            calls.push_back(At("hand", position));
            return MahjongTable::RunAfterReveal(0);
        }
        Ref<System::Collections::IEnumerator> AnimateDiscard(Ref<PieceView> drawn, int32_t leaving, Ref<PieceList> hand, int32_t insert,
                                                             int32_t position) override
        {
            // With moveTiles on, the base class picks a move and calls one of the three overrides
            // below, which note their name and then run the real move. With it off, the time of
            // the call is noted and no tile moves.
            if (moveTiles)
                return MahjongTable::AnimateDiscard(drawn, leaving, hand, insert, position);
            calls.push_back(At("animate", position));
            return MahjongTable::RunAfterReveal(0);
        }
        Ref<System::Collections::IEnumerator> MoveTileToHand(Ref<PieceView> drawn, Ref<PieceList> hand, int32_t insert, int32_t second,
                                                             int32_t position) override
        {
            calls.push_back("to hand, insert " + std::to_string(insert));
            return MahjongTable::MoveTileToHand(drawn, hand, insert, second, position);
        }
        Ref<System::Collections::IEnumerator> MoveTileWithHand(Ref<PieceView> drawn, int32_t leaving, int32_t insert, Ref<PieceList> hand,
                                                               int32_t position) override
        {
            calls.push_back("with hand, leaving " + std::to_string(leaving));
            return MahjongTable::MoveTileWithHand(drawn, leaving, insert, hand, position);
        }
        // Runs the real method after the note, also for an insert of -1, where there is no gap to
        // close. The note therefore tells that this path was chosen, not that pieces slid.
        Ref<System::Collections::IEnumerator> CloseHandGap(int32_t insert, Ref<PieceList> hand, int32_t position) override
        {
            calls.push_back("close gap, insert " + std::to_string(insert));
            return MahjongTable::CloseHandGap(insert, hand, position);
        }
        // With drawnLeavesFirst, a variant's choice: the drawn tile that leaves is index 0 and
        // still shows while it moves (the base choice hides it and reports -1).
        void ChooseLeavingPiece(Ref<PieceList> pieces, Ref<PieceView> drawn, int32_t position, int32_t& removed, int32_t& insert) override
        {
            // The variant's choice applies only when the drawn tile has the value of the discarded
            // one. Otherwise a piece of the hand is leaving and the base class must find its
            // index.
            if (!drawnLeavesFirst || drawn->GetValue() != GetRoundData()->get_ActTile())
                return MahjongTable::ChooseLeavingPiece(pieces, drawn, position, removed, insert);
            removed = 0;
            insert = 0;
        }

        Ref<game::TableScene> scene;
        Ref<game::TableUiHub> hud;
        // What GetSeatCountValue returns. Tests set it to kSingleThrow to get the deal with one
        // dice throw instead of two.
        int32_t seatCount = 0;
        bool noteThrows = false;
        bool moveTiles = false;  // the discard's own choice of tile move, not a note
        bool drawnLeavesFirst = false;
        Strings calls;

    protected:
        void Finalize() override
        {
            // The noted strings are handed to EndMembers before the base class finalizes, while
            // the object's own members can still be reached. HandEndTable does the same with
            // itemHooks.
            game_test::EndMembers(calls);
            MahjongTable::Finalize();
        }
    };
}

QUORAX_REGISTER(table_play_tests::PlayTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ui_test::LeftRaycaster, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_play_tests
{
    // Adds a HUD with its effects to the table of PlayFixture, enough for a deal, a discard or a
    // claim to run without a plate or panel. The tests drive the table's coroutines with Frames
    // and read the outcome from the table's calls, the log, the tweens and the pieces.
    class TablePlayTest : public mahjong136_test::PlayFixture<PlayTable>
    {
    protected:
        void SetUp() override
        {
            PlayFixture::SetUp();
            table->hud = AddScript<game::TableUiHub>("Hud");
            table->hud->effects = AddScript<game::TableEffects>("Effects");
            table->hud->effects->hub = table->hud;
            table->hud->owner = table;
            // The list needs an entry for each of the four slots, but the entries may be null
            // here: a played effect still writes its voice line, and that line is what SeatEffects
            // counts.
            table->hud->effects->seatEffects = New<game::TableEffects::SeatEffectList>();
            for (int32_t i = 0; i < 4; ++i)
                table->hud->effects->seatEffects->Add(nullptr);
            SetDice();
            // Gives every seat a tile on the table, so a discard or claim meets no seat with an
            // empty row.
            for (int32_t seat = 0; seat < 4; ++seat)
                Round()->get_SeatTiles()->at(seat)->tableTiles->Add(11);
            Round()->set_SeatBytesF(Array<uint8_t>::New(4));
        }
        // Overwrites just the leading codes and leaves the rest as they were. After {
        // kEventDiscard, 0, 0, 1 }, setting { kEventSeatSignal, 3 } keeps the 1 at index 3, so a
        // test that depends on a later code must write it again.
        void SetCodes(std::vector<int32_t> values)
        {
            for (size_t i = 0; i < values.size(); ++i)
                Round()->get_Codes()->at((int32_t)i) = values[i];
        }
        // The seat effect a slot played, as its voice line names it.
        int32_t SeatEffects(int32_t slot, int32_t kind)
        {
            // Counts log lines since the log was last cleared, so tests that loop over cases clear
            // log.lines first. The middle argument 1 asks for an effect's line; a spoken tile is
            // looked up with 0.
            return log.Count(mahjong136_test::SeatVoice(slot, 1, std::to_string(kind)).c_str());
        }
    };

    // [SECTION] Deal and dice
    TEST_F(TablePlayTest, OneThrowShowsTheLargerDieFirst)
    {
        GiveDice();
        table->noteThrows = true;
        table->seatCount = MahjongTable::kSingleThrow;
        Round()->set_BasePosition(1);
        Ref<Array<int32_t>> first = Round()->GetDiceMatrix()->at(0);
        // With two equal dice the larger-first order could not be told from the order in the
        // matrix. A pair of 2 and 5, for example, must show 5 on die 0 and 2 on die 1.
        ASSERT_NE(first->at(0), first->at(1));
        table->StartCoroutine(table->RollDiceOnce());
        Frames(1.1f);
        EXPECT_EQ(Strings{ "throw 1" }, table->calls);
        EXPECT_TRUE(Shows(std::max(first->at(0), first->at(1)), 0));
        EXPECT_TRUE(Shows(std::min(first->at(0), first->at(1)), 1));
    }

    TEST_F(TablePlayTest, TwoThrowsTheSecondFromTheSeatTheFirstPointsAt)
    {
        GiveDice();
        table->noteThrows = true;
        Round()->set_BasePosition(1);
        table->seatPanels->frozen = true;  // the player count without a table record
        table->seatPanels->frozenPlayerCount = 4;
        // The second thrower is worked out from the sum of the first pair, counted from base
        // position 1 among four players. The sum has to come from pair 0, as pair 1 belongs to the
        // throw being looked for.
        const int32_t second = game::SeatUtil::DiceSeat(4, 1, Round()->GetDicePairSum(0));
        table->StartCoroutine(table->RollDiceTwice());
        Frames(1.1f);
        EXPECT_EQ(Strings{ "throw 1" }, table->calls);
        board->ClearDiceRolling();  // the turn's completion message, as the engine delivers it
        Frames(0.25f);
        EXPECT_EQ((Strings{ "throw 1", "throw " + std::to_string(second) }), table->calls);
        // The second pair is shown in matrix order, die 0 first. It is not sorted by size as the
        // single throw is.
        Ref<Array<int32_t>> pair = Round()->GetDiceMatrix()->at(1);
        Frames(1.1f);
        EXPECT_TRUE(Shows(pair->at(0), 0));
        EXPECT_TRUE(Shows(pair->at(1), 1));
    }

    TEST_F(TablePlayTest, TheThrowWaitIsTheSeatedUsersOwnOnly)
    {
        struct Case
        {
            bool seated, resuming;
            int32_t position;
            bool waits;
        };
        // Three conditions must hold together for a wait: the user is seated, no playback is
        // running, and the thrower is at screen position 0. The first three cases break one
        // condition each; the last meets them all.
        for (const Case c : { Case{ false, false, 0, false }, Case{ true, true, 0, false }, Case{ true, false, 2, false }, Case{ true, false, 0, true } })
        {
            game::SessionController::Instance->IsSeated = c.seated;
            game::ResumeState::get_Instance()->isPlayback = c.resuming;
            Ref<System::Collections::IEnumerator> wait = table->AwaitDiceThrow(c.position);
            // The coroutine is stepped by hand. A first MoveNext that returns false means it ended
            // without giving up a single frame, so a table that does not wait loses no time on it.
            EXPECT_EQ(c.waits, wait->MoveNext()) << c.position;
            EXPECT_EQ(c.waits, table->awaitingThrow) << c.position;
            if (!c.waits)
                continue;
            // A further step without a throw keeps waiting. Clearing awaitingThrow is what lets
            // the next step end the coroutine.
            EXPECT_TRUE(wait->MoveNext());
            table->awaitingThrow = false;  // the throw action
            EXPECT_FALSE(wait->MoveNext());
        }
        game::ResumeState::get_Instance()->isPlayback = false;
    }

    // [SECTION] Discards and claims
    TEST_F(TablePlayTest, ADiscardAfterASignallingSeatHoldsTwoOrFourSeconds)
    {
        struct Case
        {
            bool hold;
            int32_t declared;
            const char* hand;
            const char* animate;
        };
        // The hold delays the hand by 2 s, or by 4 s when the discard is declared. A declared
        // discard also puts 1 s between the hand and the tile move, which gives 4.0 and 5.0 in the
        // last case.
        for (const Case c : { Case{ false, 0, "hand 1 @0.0", "animate 1 @0.0" }, Case{ true, 0, "hand 1 @2.0", "animate 1 @2.0" },
                              Case{ true, 1, "hand 1 @4.0", "animate 1 @5.0" } })
        {
            s_TimeBase = MorvaEngine::Time::get_time();
            table->calls.clear();
            log.lines.clear();
            table->holdBeforeDiscard = c.hold;
            SetCodes({ MahjongTable::kEventDiscard, 0, 0, c.declared });
            Round()->set_ActPosition(1);
            Round()->set_IsServerEvent(true);
            table->StartCoroutine(table->PlayDiscard());
            // The run must outlast the latest note, due at 5.0 s, or the last case would miss its
            // tile move. The small second argument keeps the notes close to their exact tenth.
            Frames(5.5f, 0.01f);
            EXPECT_EQ((Strings{ c.hand, c.animate }), table->calls);
            // The hold serves one discard. If it stayed set, the next seat's discard would be held
            // up as well.
            EXPECT_FALSE(table->holdBeforeDiscard);
            EXPECT_EQ(c.declared, SeatEffects(1, MahjongTable::kDeclaredEffect)) << c.hand;
        }
    }

    TEST_F(TablePlayTest, ASignalFromASeatWhosePlayerHasTheStatusHoldsTheNextDiscard)
    {
        // Server seat 3 signals: screen position 1 from view seat 0, the plate of player 77.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // The player list belongs to the shared RequestApi, so it is exchanged for a list of one
        // and put back at the end of the test.
        Ref<game::RequestApi::PlayerList> savedPlayers = api->get_Players();
        api->set_Players(New<game::RequestApi::PlayerList>());
        Ref<game::PlayerInfo> player = New<game::PlayerInfo>();
        player->UserId = 77;
        api->get_Players()->Add(player);
        table->viewSeat = 0;
        table->seatPanels->seats->at(1)->seat = 0;
        struct Case
        {
            int32_t secondaryId;  // below 0: attribute 13 is 1
            int32_t declared;
            const char* hand;
            const char* animate;
        };
        // The signal decides the hold and the declaration decides the second between hand and tile
        // move, independently of each other. That is why the last case, without a hold but
        // declared, still moves its tile at 1.0 s.
        for (const Case c : { Case{ -4, 0, "hand 1 @2.0", "animate 1 @2.0" }, Case{ -4, 1, "hand 1 @4.0", "animate 1 @5.0" },
                              Case{ 4, 0, "hand 1 @0.0", "animate 1 @0.0" }, Case{ 4, 1, "hand 1 @0.0", "animate 1 @1.0" } })
        {
            const std::string label = std::to_string(c.secondaryId) + " declared " + std::to_string(c.declared);
            player->SecondaryId = c.secondaryId;
            // Cleared before each signal, so a hold seen afterwards was set by this case's
            // PlaySeatSignal and not by the case before.
            table->holdBeforeDiscard = false;
            SetCodes({ MahjongTable::kEventSeatSignal, 3 });
            table->StartCoroutine(table->PlaySeatSignal());
            Frames(0.02f);
            EXPECT_EQ(0, Running()) << label;
            EXPECT_EQ(c.secondaryId < 0, table->holdBeforeDiscard) << label;

            // The time base is taken after the signal's own frames; taken earlier, those frames
            // would be added to the discard's notes.
            s_TimeBase = MorvaEngine::Time::get_time();
            table->calls.clear();
            log.lines.clear();
            SetCodes({ MahjongTable::kEventDiscard, 0, 0, c.declared });
            Round()->set_ActPosition(1);
            Round()->set_IsServerEvent(true);
            table->StartCoroutine(table->PlayDiscard());
            Frames(5.5f, 0.01f);
            EXPECT_EQ((Strings{ c.hand, c.animate }), table->calls) << label;
            EXPECT_FALSE(table->holdBeforeDiscard) << label;
            EXPECT_EQ(c.declared, SeatEffects(1, MahjongTable::kDeclaredEffect)) << label;
        }
        api->set_Players(savedPlayers);
    }

    TEST_F(TablePlayTest, TheOwnDiscardTheEchoShowedIsNotAnimatedAgain)
    {
        // The two flags put the table in the state after the user's own discard was sent and its
        // echo asked for. The server's copy for position 0 must then bring no hand and no tile
        // move, and it clears discardSent so that the next discard can go out.
        table->discardSent = true;
        table->echoPending = true;
        SetCodes({ MahjongTable::kEventDiscard, 0, 0, 0 });
        Round()->set_ActPosition(0);
        Round()->set_IsServerEvent(true);
        table->StartCoroutine(table->PlayDiscard());
        Frames(0.1f);
        EXPECT_FALSE(table->discardSent);
        EXPECT_TRUE(table->calls.empty());
    }

    TEST_F(TablePlayTest, TheDiscardingSeatSpeaksItsTileAndWithoutTheAnimatedHandEndsAtOnce)
    {
        Round()->set_ActTile(23);
        table->settings->secondSwitch = false;
        // The qualified call goes past the noting override to the real method. With secondSwitch
        // off it speaks the tile and finishes in its first step, and the voice is that of seat 2
        // alone, not of its neighbour.
        Ref<System::Collections::IEnumerator> hand = table->MahjongTable::PlayDiscardHand(2);
        EXPECT_FALSE(hand->MoveNext());
        EXPECT_EQ(1, log.Count(mahjong136_test::SeatVoice(2, 0, "23").c_str()));
        EXPECT_EQ(0, log.Count(mahjong136_test::SeatVoice(1, 0, "23").c_str()));
    }

    TEST_F(TablePlayTest, AClaimOfKindSevenTakesItsSeatFromTheCodes)
    {
        table->viewSeat = 0;
        Round()->set_TurnPosition(3);
        SetCodes({ MahjongTable::kEventMeldLast, 2 });
        // A marker value: if this claim took a tile as drawn, as the other kind does further down,
        // the 255 would be replaced.
        Round()->get_SeatTiles()->at(3)->drawnTile = 255;
        table->StartCoroutine(table->PlayMeld());
        const int32_t position = game::SeatUtil::RelativeSeat(2, 0);
        // The seat from the codes and the turn position must differ, or the test could not tell
        // which of the two the claim used.
        ASSERT_NE(3, position);
        EXPECT_EQ(1, SeatEffects(position, 2));
        EXPECT_EQ(0, SeatEffects(3, 2));
        EXPECT_EQ(255, Round()->get_SeatTiles()->at(3)->drawnTile);  // no tile taken as drawn

        log.lines.clear();
        SetCodes({ MahjongTable::kEventMeldFirst, 2 });
        // Read before the claim starts, so the comparison does not depend on what the coroutine
        // does to the hand. This kind takes its seat from the turn position, 3, although code 1
        // still says 2, and stores the hand's first tile as the drawn one.
        const uint8_t first = (uint8_t)Round()->get_SeatTiles()->at(3)->hand->get_Item(0);
        table->StartCoroutine(table->PlayMeld());
        EXPECT_EQ(1, SeatEffects(3, 0));
        EXPECT_EQ(first, Round()->get_SeatTiles()->at(3)->drawnTile);
        Frames(0.02f);
        EXPECT_EQ(0, Running());
    }

    // [SECTION] Tile moves
    class TileMoveTest : public TablePlayTest
    {
    protected:
        void SetUp() override
        {
            TablePlayTest::SetUp();
            for (int32_t k = 0; k < mahjong136_test::kHandPieces; ++k)
            {
                Ref<PieceView> piece = Piece(0, TileBoard::kHand, k);
                piece->get_transform()->set_localPosition(Vector3(0.1f * (float)k, 0.0f, 0.0f));
                // The rest pose is saved after the piece has been placed, so x = 0.1 * k becomes
                // its slot: piece 4 rests at 0.4. Saved earlier, a move would put the pieces back
                // somewhere else.
                piece->SaveRestPose();
            }
            drawn = Piece(0, TileBoard::kDrawn, 0);
            drawn->SetValue(25);
            parent = drawn->get_transform()->get_parent();
            // The drawn tile travels by its parent's transform, which is why the tests count
            // tweens on the parent's object. A start at x = 2 lies apart from the hand's slots, so
            // a parent left behind in the hand is noticed.
            parent->set_position(Vector3(2.0f, 0.0f, 0.0f));
        }
        Ref<MahjongTable::PieceList> Hand() { return board->get_Seats()->at(0)->groups->at(TileBoard::kHand)->pieces; }
        // True when the hand is back on its slots and the drawn tile's parent is home. Hand pieces
        // may be off by 1e-5, for float rounding; the parent must be exactly 2, so stopping a
        // tween near its end is not enough.
        bool AtSlots()
        {
            for (int32_t k = 0; k < mahjong136_test::kHandPieces; ++k)
                if (std::fabs(Piece(0, TileBoard::kHand, k)->get_transform()->get_localPosition().x - 0.1f * (float)k) > 1e-5f)
                    return false;
            return parent->get_position().x == 2.0f;
        }
        // Adds up the running tweens of the hand's pieces. The parent of the drawn tile is not
        // included and is counted separately.
        int32_t HandTweens()
        {
            int32_t n = 0;
            for (int32_t k = 0; k < mahjong136_test::kHandPieces; ++k)
                n += game::Tween::Count(Piece(0, TileBoard::kHand, k)->get_gameObject());
            return n;
        }
        Ref<PieceView> drawn;
        Ref<MorvaEngine::Transform> parent;
    };

    TEST_F(TileMoveTest, TheDrawnTileItselfMovesIntoTheHandInEightTenths)
    {
        table->StartCoroutine(table->MoveTileToHand(drawn, Hand(), 4, 0, 0));
        EXPECT_FALSE(table->pickEnabled);
        EXPECT_EQ(1, game::Tween::Count(parent->get_gameObject()));
        // The two checks enclose the move's 0.8 s: at 0.78 s picking must still be off, at 0.81 s
        // the coroutine has ended and picking is on again. A pick in between could take hold of a
        // tile in motion.
        Frames(0.78f);
        EXPECT_FALSE(table->pickEnabled);
        Frames(0.03f);
        EXPECT_TRUE(table->pickEnabled);
        EXPECT_EQ(0, Running());
        EXPECT_TRUE(AtSlots());
    }

    // The base choice sends the drawn tile into the hand when hand piece 0 leaves; its own
    // discard of the drawn tile hides that piece and closes no gap. Only a variant that
    // reports index 0 for the drawn tile moves the drawn tile itself.
    TEST_F(TileMoveTest, TheUsersDiscardChoosesTheTileMoveByTheLeavingIndexAndTheDrawnPiece)
    {
        struct Case
        {
            int32_t leaves;  // the hand piece that leaves, -1 the drawn tile
            bool variant;    // the variant-like choice for the drawn tile
            const char* move;
            bool eightTenths;  // picking is off while the drawn tile moves over tileMoveTime
        };
        // The leaving index alone picks the move: 0 sends the drawn tile into the hand, 5 has it
        // carried there, and -1 closes a gap that does not exist. The last case discards the drawn
        // tile too, but the variant reports 0 for it and so gets the first move.
        for (const Case c : { Case{ 0, false, "to hand, insert 0", true }, Case{ 5, false, "with hand, leaving 5", false },
                              Case{ -1, false, "close gap, insert -1", false }, Case{ -1, true, "to hand, insert 0", true } })
        {
            const std::string label = std::to_string(c.leaves) + (c.variant ? " variant" : " base");
            for (int32_t k = 0; k < 13; ++k)
                Piece(0, TileBoard::kHand, k)->SetValue(11 + k);
            // Set for each case again, because a discard of the drawn tile hides this piece and
            // the next case needs it showing 25.
            drawn->SetValue(25);
            // The rules object's hand after the discard: the drawn tile taken in.
            Ref<System::Collections::Generic::List<int8_t>> codes = New<System::Collections::Generic::List<int8_t>>();
            // The pieces hold 11 to 23. If piece 5 leaves, 16 is skipped and the drawn 25 is
            // added, so the hand keeps 13 codes; if the drawn tile leaves, all 13 stay and 25 is
            // not added.
            for (int32_t k = 0; k < 13; ++k)
                if (k != c.leaves)
                    codes->Add((int8_t)(11 + k));
            if (c.leaves >= 0)
                codes->Add(25);
            Round()->get_SeatTiles()->at(0)->hand = codes;
            Round()->set_WildTiles(Array<int8_t>::New(2));
            // The discarded value has to agree with the piece: 16 for piece 5, or 25 when the
            // drawn tile itself goes.
            Round()->set_ActTile(c.leaves >= 0 ? 11 + c.leaves : 25);
            // An empty reference says that no piece of the hand was picked, which stands for the
            // drawn tile. The value alone could not say that when the hand holds the same tile.
            table->discardTile = c.leaves >= 0 ? Piece(0, TileBoard::kHand, c.leaves) : Ref<PieceView>();
            table->drawnLeavesFirst = c.variant;
            table->moveTiles = true;
            table->pickEnabled = true;
            table->calls.clear();
            log.lines.clear();
            SetCodes({ MahjongTable::kEventDiscard, 0, 0, 0 });
            Round()->set_ActPosition(0);
            Round()->set_IsServerEvent(true);
            s_TimeBase = MorvaEngine::Time::get_time();
            table->StartCoroutine(table->PlayDiscard());
            Frames(0.1f);
            EXPECT_EQ((Strings{ "hand 0 @0.0", c.move }), table->calls) << label;
            EXPECT_EQ(c.eightTenths ? 1 : 0, game::Tween::Count(parent->get_gameObject())) << label;
            EXPECT_EQ(!c.eightTenths, table->pickEnabled) << label;
            // Picking is looked at 0.1, 0.75 and 0.85 s after the start. A move over 0.8 s has it
            // off at the first two and on at the third; the other moves have it on each time.
            Frames(0.65f);
            EXPECT_EQ(!c.eightTenths, table->pickEnabled) << label;
            Frames(0.1f);
            EXPECT_TRUE(table->pickEnabled) << label;
            EXPECT_EQ(0, Running()) << label;
            EXPECT_EQ(0, game::Tween::Count(parent->get_gameObject()) + HandTweens()) << label;  // nothing moves on
            EXPECT_TRUE(AtSlots()) << label;
            EXPECT_EQ(0, log.Errors()) << label;
        }
    }

    TEST_F(TileMoveTest, LateInAGameAMoveStillPutsEveryPieceBackAtItsSlot)
    {
        // Far into the game the clock's coarse steps end a wait a frame before the tweens,
        // which sum the frames' lengths.
        AddScriptTo<game::HandAnimator>(drawn->get_gameObject());
        for (const float late : { 1000.3f, 3000.7f, 20000.1f })
        {
            // A float near 20000 steps by about 0.002, against 0.00006 near 1000. The three values
            // thus try three sizes of rounding error in the same waits.
            ScriptRunner::Frame(late);
            table->StartCoroutine(table->MoveTileToHand(drawn, Hand(), 4, 0, 0));
            Frames(0.85f);
            EXPECT_EQ(0, Running()) << late;
            EXPECT_TRUE(AtSlots()) << late;
            // The moves run one after another on the same pieces, so a slot missed by one would
            // also spoil the next. Each gets a little more time than it needs: 0.85 s for 0.8 s,
            // and 0.55 s for the half-second gap.
            table->StartCoroutine(table->CloseHandGap(3, Hand(), 0));
            Frames(0.55f);
            EXPECT_EQ(0, Running()) << late;
            EXPECT_TRUE(AtSlots()) << late;
            table->StartCoroutine(table->MoveTileWithHand(drawn, 5, 1, Hand(), 0));
            Frames(0.4f);
            EXPECT_EQ(0, Running()) << late;
            EXPECT_TRUE(AtSlots()) << late;
            // A tween that outlives its coroutine could pull a piece off its slot after the first
            // check. The extra 0.2 s lets such a tween show itself before the slots are compared
            // again.
            Frames(0.2f);
            EXPECT_EQ(0, game::Tween::Count(parent->get_gameObject()) + HandTweens()) << late;
            EXPECT_TRUE(AtSlots()) << late;
        }
    }

    TEST_F(TileMoveTest, ATileCarriedByTheHandSlidesInFifteenThousandthsBetweenTheStageWaits)
    {
        // The carried move needs a HandAnimator on the drawn tile's object; without one it ends at
        // once and no piece slides, as the next test shows.
        AddScriptTo<game::HandAnimator>(drawn->get_gameObject());
        table->StartCoroutine(table->MoveTileWithHand(drawn, 5, 1, Hand(), 0));
        EXPECT_FALSE(table->pickEnabled);
        EXPECT_EQ(0, HandTweens());  // the hand has not picked the tile up yet
        Frames(0.1f);                 // the stage-0 wait's poll sees the tile carried
        // The sliding range includes both ends, the insert index 1 and the leaving index 5, so 5 -
        // 1 + 1 = 5 pieces move.
        EXPECT_EQ(5, HandTweens());   // pieces 1 to 5 slide
        Frames(0.02f);
        EXPECT_EQ(0, HandTweens());  // 0.015 s
        EXPECT_FALSE(table->pickEnabled);
        Frames(0.1f);
        EXPECT_EQ(0, Running());
        // The carried piece is emptied at the end, as its tile now belongs to the hand. If it kept
        // its value, the tile would show twice.
        EXPECT_EQ(PieceView::kNone, drawn->GetValue());
        EXPECT_TRUE(table->pickEnabled);
        EXPECT_TRUE(AtSlots());
    }

    TEST_F(TileMoveTest, WithoutAHandAnimatorTheCarriedMoveEndsAtOnce)
    {
        Ref<System::Collections::IEnumerator> move = table->MoveTileWithHand(drawn, 5, 1, Hand(), 0);
        // Nothing is left half done when the animator is absent: the move ends in its first step,
        // the drawn piece keeps its 25, and picking stays on.
        EXPECT_FALSE(move->MoveNext());
        EXPECT_EQ(0, HandTweens());
        EXPECT_EQ(25, drawn->GetValue());
        EXPECT_TRUE(table->pickEnabled);
    }

    TEST_F(TileMoveTest, ClosingNoGapChangesNothingAndLeavesPickingOn)
    {
        // Switched off first, so that finding it on afterwards proves that the call turns it on
        // even when there is no gap.
        table->pickEnabled = false;
        Ref<System::Collections::IEnumerator> close = table->CloseHandGap(-1, Hand(), 0);
        EXPECT_FALSE(close->MoveNext());
        EXPECT_EQ(0, HandTweens());
        EXPECT_TRUE(table->pickEnabled);

        table->StartCoroutine(table->CloseHandGap(3, Hand(), 0));
        // The pieces from the insert index to the end of the hand slide, so an insert of 3 leaves
        // pieces 0, 1 and 2 where they are.
        EXPECT_EQ(mahjong136_test::kHandPieces - 3, HandTweens());
        Frames(0.51f);
        EXPECT_TRUE(AtSlots());
        EXPECT_TRUE(table->pickEnabled);
    }
}

namespace table_play_tests
{
    // [SECTION] Picking
    class PickingTest : public TablePlayTest
    {
    protected:
        void SetUp() override
        {
            TablePlayTest::SetUp();
            scene->camera = Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject("Camera"), ClassOf<MorvaEngine::Camera>()));
            // The piece that shows a tile while it is dragged. It starts at -1, empty, and the
            // drag test checks that it takes the tile's value and is emptied on release.
            board->heldTileExtra = AddScript<PieceView>("Drag");
            board->heldTileExtra->value = -1;
            table->pickEnabled = true;
            table->discardAllowed = true;
            // The two seats count differently: viewSeat 2 is the user's server seat, which goes
            // into the sent codes, while turn position 0 is the user's own place on the screen.
            // The values differ on purpose, so a mix-up would show in "send 4,2,23,0".
            table->viewSeat = 2;
            Round()->set_TurnPosition(0);
            // The draw is the last event, so the first discard is allowed without any further
            // event.
            SetCodes({ MahjongTable::kEventDraw });
            tile = Piece(0, TileBoard::kHand, 4);
            tile->SetValue(23);
            tile->get_gameObject()->set_layer(MahjongTable::kPickLayer);
            Ref<MorvaEngine::Collider> collider =
                Cast<MorvaEngine::Collider>(Engine().AddComponent(tile->get_gameObject(), ClassOf<MorvaEngine::Collider>()));
            // The fake physics reports a hit on this collider, so a press that gets as far as the
            // pieces finds hand piece 4. The pick layer and the collider belong to the same
            // object, as the hit must lead back to its PieceView.
            fake_engine::SpatialFakes::Get().AddHit(Vector3(0, 0, 0), Vector3(0, 1, 0), 1.0f, collider);
        }
        void TearDown() override
        {
            // Key bits and recorded results live in the shared fake engine, not in the fixture. A
            // held button or a device platform left there would change the next test's picking.
            Engine().keysDown.reset();
            Engine().keysHeld.reset();
            Engine().keysUp.reset();
            fake_engine::Recorder().Reset();
            TablePlayTest::TearDown();
        }
        void Pointer(float x, float y)
        {
            Engine().mousePosition[0] = x;
            Engine().mousePosition[1] = y;
        }
        // One frame of picking with the button going down, held or going up.
        void Press(float x, float y)
        {
            Pointer(x, y);
            Engine().keysDown.set(kMouse0);
            table->PickUpdate();
            // The down bit lasts one PickUpdate and then gives way to the held bit, as with a real
            // button. Left set, the following Move would count as a new press.
            Engine().keysDown.reset(kMouse0);
            Engine().keysHeld.set(kMouse0);
        }
        void Move(float x, float y)
        {
            Pointer(x, y);
            table->PickUpdate();
        }
        void Release(float x, float y)
        {
            Pointer(x, y);
            // Held and up must not be set in the same frame, so the held bit goes first. The up
            // bit is cleared again after its one update.
            Engine().keysHeld.reset(kMouse0);
            Engine().keysUp.set(kMouse0);
            table->PickUpdate();
            Engine().keysUp.reset(kMouse0);
        }
        // Press and release at the same place with no Move between them, so no drag begins.
        void Tap() { Press(100, 100), Release(100, 100); }
        static constexpr size_t kMouse0 = 323;
        Ref<PieceView> tile;
    };

    TEST_F(PickingTest, ATapRaisesATileAndASecondTapInTurnSendsItsDiscard)
    {
        Tap();
        EXPECT_EQ(tile.Get(), table->get_SelectedTile().Get());
        EXPECT_TRUE(table->calls.empty());
        Tap();
        // The sent codes carry the view seat 2 and the tile's value 23. The first tap must have
        // sent nothing, or this list would hold two entries.
        EXPECT_EQ(Strings{ "send 4,2,23,0" }, table->calls);
        EXPECT_TRUE(table->discardSent);
    }

    TEST_F(PickingTest, TouchingTheRaisedTileOutOfTurnSendsNothing)
    {
        Round()->set_TurnPosition(1);
        Tap();
        Tap();
        EXPECT_TRUE(table->calls.empty());
        // The second tap is ignored instead of being taken as a change of mind: the tile stays
        // raised, ready for when the turn comes.
        EXPECT_EQ(tile.Get(), table->get_SelectedTile().Get());
    }

    TEST_F(PickingTest, ADragDiscardsOnlyWhenReleasedMoreThanASeventhAbove)
    {
        struct Case
        {
            int32_t platform;  // 0 the editor (600), 8 a device (540)
            float above;
            bool discards;
        };
        // The limit is a seventh of the height, about 85.7 for 600 and 77.1 for 540, and a release
        // exactly on it does not discard. Half a unit more does.
        for (const Case c : { Case{ 0, 600.0f / 7.0f, false }, Case{ 0, 600.0f / 7.0f + 0.5f, true }, Case{ 8, 540.0f / 7.0f, false },
                              Case{ 8, 540.0f / 7.0f + 0.5f, true } })
        {
            fake_engine::Recorder().SetResult("MorvaEngine.Application::get_platform()", c.platform);
            table->calls.clear();
            // A discard sent in the case before would block this one, and a tile still raised
            // would turn the press into a second tap, so both are undone before each case.
            table->discardSent = false;
            table->SelectTile(nullptr);
            Press(100, 0);  // from 0: the release height is the distance exactly
            Move(100, c.above);
            EXPECT_TRUE(table->dragging);
            EXPECT_EQ(23, board->heldTileExtra->GetValue());
            Release(100, c.above);
            EXPECT_EQ(c.discards, !table->calls.empty()) << c.platform << " " << c.above;
            // A drag that ends too low is not lost: the tile stays selected. After a discard the
            // selection is empty.
            EXPECT_EQ(c.discards ? nullptr : tile.Get(), table->get_SelectedTile().Get()) << c.above;
            EXPECT_EQ(PieceView::kNone, board->heldTileExtra->GetValue());
            EXPECT_FALSE(table->dragging);
        }
    }

    TEST_F(PickingTest, AValueZeroTileReleasedHighIsSelected)
    {
        // The release is 200 above the press, well over the limit on either platform, so the value
        // 0 is the one thing that stops the discard here.
        tile->SetValue(0);
        Press(100, 100);
        Move(100, 300);
        Release(100, 300);
        EXPECT_TRUE(table->calls.empty());
        EXPECT_EQ(tile.Get(), table->get_SelectedTile().Get());
    }

    TEST_F(PickingTest, ASecondDiscardWaitsForATurnEvent)
    {
        table->Discard(23);
        // The first call set discardSent, and the draw code still in place from SetUp does not
        // release it, so tile 24 is dropped. The stage code below does, and then 24 goes out.
        table->Discard(24);
        EXPECT_EQ(Strings{ "send 4,2,23,0" }, table->calls);
        SetCodes({ MahjongTable::kEventStage });
        table->Discard(24);
        EXPECT_EQ((Strings{ "send 4,2,23,0", "send 4,2,24,0" }), table->calls);
    }

    TEST_F(PickingTest, TheEchoIsQueuedOnlyWhileTheClockShowsMoreThanASecond)
    {
        for (const int32_t seconds : { 1, 2 })
        {
            table->calls.clear();
            // Both flags are left set by the case before: the first would stop the discard, the
            // second would make the echo look queued when it was not.
            table->discardSent = false;
            table->echoPending = false;
            board->clockSeconds = seconds;
            table->Discard(23);
            EXPECT_EQ(seconds > 1, table->echoPending) << seconds;
            // With 1 on the clock there is the send alone; with 2 the echo is queued as well. The
            // limit is therefore strictly more than a second.
            EXPECT_EQ(seconds > 1 ? 2u : 1u, table->calls.size()) << seconds;
        }
        // The loop clears calls at its start, so this is the last entry of the 2-second case. It
        // shows that the send comes first and the queued echo after it.
        EXPECT_EQ("queue 4", table->calls.back());
    }

    TEST_F(PickingTest, ATouchOverTheUiClearsTheSelection)
    {
        using MorvaEngine::EventSystems::EventSystem;
        Tap();
        ASSERT_EQ(tile.Get(), table->get_SelectedTile().Get());
        Ref<EventSystem> system = AddScript<EventSystem>("EventSystem");
        EventSystem::set_current(system);
        Ref<ui_test::LeftRaycaster> raycaster = AddScript<ui_test::LeftRaycaster>("Canvas");  // UI left of x = 100
        raycaster->Enable();
        // x = 50 is over the raycaster's part of the screen, while Tap's x = 100 is not. In turn,
        // with the tile already raised, this tap would otherwise send the discard.
        Press(50, 100), Release(50, 100);
        EXPECT_EQ(nullptr, table->get_SelectedTile().Get());
        EXPECT_TRUE(table->calls.empty());  // the second tap sent no discard
        raycaster->Disable();
        // The current event system is global. If it stayed set, presses in later tests would still
        // be checked against this one.
        EventSystem::set_current(nullptr);
    }

    TEST_F(PickingTest, ASelectionShowsTheHintMarkersAgainOnlyWhileTheirSwitchIsOn)
    {
        Ref<game::ActionPanel> panel = AddScript<game::ActionPanel>("Actions");
        panel->table = table;
        table->hud->actionPanel = panel;
        panel->hintMarkers = AddScript<game::MarkerSet>("Markers");
        panel->hintMarkers->markers = Array<Ref<MorvaEngine::GameObject>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            panel->hintMarkers->markers->at(i) = Engine().CreateGameObject("Marker");
            // The markers start hidden, so one found active later was switched on by the
            // selection.
            panel->hintMarkers->markers->at(i)->SetActive(false);
        }
        scene->cameraRig = AddScript<game::CameraRig>("Rig");
        scene->cameraRig->markerCamera = AddScript<MorvaEngine::Camera>("MarkerCamera");
        Ref<game::RoundEntry> hint = New<game::RoundEntry>();
        hint->first = 23;  // the picked tile's code
        Round()->set_Entries(New<System::Collections::Generic::List<Ref<game::RoundEntry>>>());
        Round()->get_Entries()->Add(hint);
        // The count is kept apart from the list, so both are set; an entry in the list alone is
        // not enough for the round state to be consistent.
        Round()->set_EntryCount(1);
        auto shown = [&] {
            return (panel->hintMarkers->markers->at(0)->get_activeSelf() ? 1 : 0) + (panel->hintMarkers->markers->at(1)->get_activeSelf() ? 1 : 0);
        };

        Tap();  // switched off: the markers stay hidden
        ASSERT_EQ(tile.Get(), table->get_SelectedTile().Get());
        EXPECT_EQ(0, shown());
        // The selection is dropped first, since a second tap on the raised tile would send its
        // discard instead of selecting it again.
        table->SelectTile(nullptr);
        panel->hintsShown = true;
        Tap();
        ASSERT_EQ(tile.Get(), table->get_SelectedTile().Get());
        EXPECT_EQ(1, shown()) << "one marker over the one hint tile of the hand";
    }

    TEST_F(PickingTest, PickingOffOrAPressOnNothingClearsTheSelection)
    {
        Tap();
        ASSERT_EQ(tile.Get(), table->get_SelectedTile().Get());
        table->pickEnabled = false;
        // The tap does two things with picking off: it raises no tile and it takes back the one
        // raised before. The board's highlight must go with the selection, or like tiles would
        // stay marked.
        Tap();
        EXPECT_EQ(nullptr, table->get_SelectedTile().Get());
        EXPECT_EQ(TileBoard::kNoHighlight, board->get_HighlightCode());
    }
}

namespace table_play_tests
{
    // [SECTION] The dice and indicator stages
    class StagePlayTest : public TablePlayTest
    {
    protected:
        // The stages reach for the action panel and the wild tile display, so both must be there.
        // The display gets an array of no numbers, which leaves it nothing to fill in.
        void SetUp() override
        {
            TablePlayTest::SetUp();
            table->hud->actionPanel = AddScript<game::ActionPanel>("Actions");
            table->hud->actionPanel->table = table;
            table->hud->wildTile = AddScript<game::WildTileDisplay>("Wild");
            table->hud->wildTile->numbers = Array<Ref<game::SpriteNumber>>::New(0);
        }
    };

    TEST_F(StagePlayTest, TheDiceStageBreaksTheWallThrowsTheThirdPairAndRevealsTheBreak)
    {
        GiveDice();
        table->noteThrows = true;
        table->config.wildOptions->at(0) = 1;
        Ref<Array<uint8_t>> special = Array<uint8_t>::New(1);
        // The special tile is the code the wall's break has to show. It is written into the wall
        // in the coroutine's first step, so it can be checked before any frame has run.
        special->at(0) = 37;
        Round()->set_SpecialTiles(special);
        Round()->set_BasePosition(3);
        SetCodes({ MahjongTable::kEventStage, MahjongTable::kStageDice });
        table->StartCoroutine(table->PlayStage());
        EXPECT_EQ(37, board->GetWallCode(Round()->GetTailPosition()));
        EXPECT_EQ(Strings{ "throw 3" }, table->calls);
        // The stage throws the third pair, index 2; the deal's two throws have used 0 and 1.
        Ref<Array<int32_t>> third = Round()->GetDiceMatrix()->at(2);
        Frames(1.1f);
        EXPECT_TRUE(Shows(third->at(0), 0));
        EXPECT_TRUE(Shows(third->at(1), 1));
        board->ClearDiceRolling();
        // After the dice stop, the wait grows with the throw by 0.05 s a point: a sum of 7 gives
        // 0.2 + 0.35 + 0.2 = 0.75 s. The dice decide the sum, so the time is worked out instead of
        // fixed.
        Frames(0.2f + 0.05f * (float)Round()->GetDicePairSum(2) + 0.2f);
        // The break tile turned to the break code; then the reveal's second of showing it.
        EXPECT_EQ(37, board->get_BreakPieces()->at(0)->GetValue());
        EXPECT_GT(Running(), 0);
        Frames(1.1f);
        EXPECT_EQ(0, Running());
    }

    TEST_F(StagePlayTest, TheIndicatorStageFlipsTheTileAfterTheBreakBeforeTheHandRecord)
    {
        // The indicator's tile is the code at index 14, behind the stage and twelve zeros. The
        // codes array must hold at least these fifteen entries.
        SetCodes({ MahjongTable::kEventStage, MahjongTable::kStageIndicator, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45 });
        table->StartCoroutine(table->PlayStage());
        Ref<PieceView> indicator = board->GetWallPiece(Round()->GetTailPosition() + 1);
        EXPECT_EQ(45, indicator->GetValue());
        EXPECT_EQ(1, game::Tween::Count(indicator->get_gameObject()));  // the lift
        // The stage is still running at 1.4 s and over at 1.6 s, so a shorter or longer showing of
        // the indicator fails one of the two checks.
        Frames(1.4f);
        EXPECT_GT(Running(), 0);
        Frames(0.2f);
        EXPECT_EQ(0, Running());
    }
}

namespace table_play_tests
{
    // [SECTION] The hand's end
    // Engine log lines holding `part`.
    int32_t EngineLines(GameLogCapture& capture, const char* part)
    {
        int32_t n = 0;
        for (const std::string& line : capture.Messages())
            n += line.find(part) != std::string::npos;
        return n;
    }

    // A table whose reveal can end without marking itself done.
    class HandEndTable final : public MahjongTable
    {
        QUORAX_CLASS(HandEndTable, "", "TablePlayTestHandEndTable", MahjongTable)

    public:
        HandEndTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        Ref<game::TableUiHub> GetHud() override { return hud; }
        Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<game::DoneFlag> done) override
        {
            // Notes at the very start of the reveal whether the result panel was already open. The
            // panel is tested first, because some fixtures here have none; the note is then false.
            revealSawPanel = Object::op_Implicit(hud->resultPanel) && hud->resultPanel->get_gameObject()->get_activeSelf();
            if (!revealForgets)
                return MahjongTable::RunOpeningReveal(done);
            return RevealThatForgets();
        }
        Ref<System::Collections::IEnumerator> RevealThatForgets()
        {
            co_yield nullptr;  // one frame, then over with the flag still unset
        }
        // The variant's coroutines the hand end starts by name.
        Ref<System::Collections::IEnumerator> PlayAfterHandEnd()
        {
            ++afterHandStarts;
            co_return;
        }
        Ref<System::Collections::IEnumerator> PlayScoreCount()
        {
            ++scoreCountStarts;
            co_return;
        }
        void OnResultItems(int32_t position, Ref<Array<int32_t>> counts) override
        {
            (void)counts;
            // Keeps the screen position and drops the counts, so the tests can tell for which
            // seat, and how often, the hook was called.
            itemHooks.push_back(position);
        }
        Ref<game::TableScene> scene;
        Ref<game::TableUiHub> hud;
        std::vector<int32_t> itemHooks;
        // Chooses between the real reveal and one that ends without setting its flag. The hand end
        // has to come through both.
        bool revealForgets = false;
        bool revealSawPanel = false;
        int32_t afterHandStarts = 0;
        int32_t scoreCountStarts = 0;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(itemHooks);
            MahjongTable::Finalize();
        }
    };
}

QUORAX_REGISTER(table_play_tests::HandEndTable, "GameTests.dll")
{
    QUORAX_CONSTRUCTOR();
    // The hand end starts these two coroutines by name, so they have to be registered under that
    // name as well as declared in the class.
    QUORAX_METHOD(PlayAfterHandEnd);
    QUORAX_METHOD(PlayScoreCount);
}

namespace table_play_tests
{
    // A tile game that counts the hand ends the table reports.
    class HandEndGame final : public game::MahjongGame
    {
        QUORAX_CLASS(HandEndGame, "", "TablePlayTestHandEndGame", game::MahjongGame)

    public:
        HandEndGame() {}
        // Does not call the base class, so the hand end's report is counted and has no other
        // effect.
        void OnHandEnd() override { ++handEnds; }
        int32_t handEnds = 0;
    };
}

QUORAX_REGISTER(table_play_tests::HandEndGame, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_play_tests
{
    // A table ready for the end of a hand, but without a result panel, plates or action panel:
    // enough for testing the steps one at a time. WholeHandEndTest adds what the complete sequence
    // needs.
    class HandEndTest : public mahjong136_test::PlayFixture<HandEndTable>
    {
    protected:
        void SetUp() override
        {
            PlayFixture::SetUp();
            table->hud = AddScript<game::TableUiHub>("Hud");
            table->hud->owner = table;
            table->hud->effects = AddScript<game::TableEffects>("Effects");
            table->hud->effects->hub = table->hud;
            table->hud->effects->seatEffects = New<game::TableEffects::SeatEffectList>();
            table->hud->effects->seatEffectsAlt = Array<Ref<game::SeatEffectAlt>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                table->hud->effects->seatEffects->Add(nullptr);
            table->hud->effects->overlay = Engine().CreateGameObject("Overlay");
            // The result is read from zero bytes, so a test has to fill in just the fields it is
            // about. Arrive does this for the tests of the whole hand end.
            table->result = game::GameUtil::BytesToStruct<MahjongTable::TableResult>(Array<uint8_t>::New(6440));
            Round()->set_SeatBytesF(Array<uint8_t>::New(4));
            // Seated is the usual case here; a test for watchers switches it off itself before it
            // starts the coroutine.
            game::SessionController::Instance->IsSeated = true;
        }
    };

    TEST_F(HandEndTest, ACountWithoutDurationIsSilentAndCorrectsTheCoinsAtOnce)
    {
        table->resultPlayers = New<game::TileSeatBoard>();
        table->resultPlayers->seats = Array<Ref<game::SeatPlayer>>::New(4);
        table->resultPlayers->seats->at(2) = New<game::SeatPlayer>();
        table->seatPanels->seats->at(2)->SetCoins(100);
        // The arguments are the old score 100, the change 25, slot 2 and a duration of 0. With no
        // duration the first step writes 125 and ends, and the count is still reported in
        // scoreCountsDone, as a longer one would have to be.
        Ref<System::Collections::IEnumerator> count = table->CountScore(100, 25, 2, 0.0f);
        EXPECT_FALSE(count->MoveNext());
        EXPECT_EQ(125, table->seatPanels->seats->at(2)->get_coins());
        EXPECT_EQ(1, table->scoreCountsDone);
        EXPECT_EQ(0, log.Count(game::play_texts::kCountSound));
    }

    TEST_F(HandEndTest, SeatedTheScoresAreTheServersToApply)
    {
        table->resultPlayers = New<game::TileSeatBoard>();
        table->resultPlayers->seats = Array<Ref<game::SeatPlayer>>::New(4);
        // All four players are present, so a missing score line means that the seated table left
        // the scores alone, not that it found nobody to score.
        for (int32_t i = 0; i < 4; ++i)
            table->resultPlayers->seats->at(i) = New<game::SeatPlayer>();
        GameLogCapture capture;
        table->StartCoroutine(table->ApplyHandScores());
        Frames(0.6f);
        EXPECT_EQ(0, Running());
        EXPECT_EQ(0, EngineLines(capture, game::play_texts::kScoreLog));
        EXPECT_EQ(1, table->scoreCountStarts);  // by the name the hand-end clean-up stops
    }

    TEST_F(HandEndTest, ARevealThatNeverMarksItselfDoneStillReleasesTheHandEnd)
    {
        for (const bool forgets : { false, true })
        {
            log.lines.clear();
            table->revealForgets = forgets;
            // The flag still says done from the hand before. It has to be cleared when the new
            // reveal starts, or a reveal that forgets to set it would pass for a finished one.
            table->resultDone->done = true;  // the last hand's
            table->StartCoroutine(table->AwaitResultReveal());
            Frames(0.05f);
            EXPECT_EQ(0, Running()) << forgets;
            EXPECT_EQ(forgets ? 1 : 0, log.Count(game::play_texts::kRevealUnsetLog)) << forgets;
            // A reveal that forgets leaves the flag false and one line in the log, yet the wait
            // ends within the same 0.05 s. The hand end therefore does not hang on the flag.
            EXPECT_EQ(!forgets, table->resultDone->done) << forgets;
        }
    }
}

namespace table_play_tests
{
    TEST_F(StagePlayTest, TheDealShowsTheDealerThrowsAndDealsWithPickingOffMeanwhile)
    {
        GiveDice();
        table->noteThrows = true;
        table->seatCount = MahjongTable::kSingleThrow;
        table->config.wildOptions->at(0) = 1;  // wild tiles: the turn starts with their stage
        Round()->set_BasePosition(2);
        table->StartCoroutine(table->PlayDeal());
        // Starting the deal throws nothing yet, as the dealer is shown first. The throw has come
        // by 1.5 s.
        EXPECT_TRUE(table->calls.empty());
        Frames(1.0f);
        EXPECT_FALSE(table->pickEnabled);
        Frames(0.5f);
        EXPECT_EQ(Strings{ "throw 2" }, table->calls);  // one throw by the dealer
        Frames(1.1f);
        // The dice have been rolling for their second; this delivers the end of the roll by hand,
        // and the deal goes on from there.
        board->ClearDiceRolling();
        // Sixteen steps of 0.05 s take 0.8 s; with 0.3 s before and 0.1 s to spare this runs 1.2
        // s. The deal's sound has been played four times by then.
        Frames(0.3f + 16 * 0.05f + 0.1f);
        EXPECT_EQ(4, log.Count(game::board_texts::kDealSound));
        Frames(1.0f);
        EXPECT_TRUE(table->pickEnabled);
        EXPECT_EQ(0, Running());
    }

    TEST_F(StagePlayTest, ADrawStartsTheClockAndDropsTheTile)
    {
        Round()->set_DrawPosition(0);
        // The time to play comes in thousandths of a second: 9000 sets the clock to 9.
        Round()->set_ShortValue(9000);
        table->drawShown = false;
        table->StartCoroutine(table->PlayDraw());
        EXPECT_TRUE(table->drawShown);
        EXPECT_EQ(9, board->clockSeconds);
        // The drop moves the group that holds the drawn tile, not the piece, so the tween is
        // counted on the group's object.
        EXPECT_EQ(1, game::Tween::Count(board->get_Seats()->at(0)->groups->at(TileBoard::kDrawn)->get_gameObject()));
        Frames(0.02f);
        EXPECT_EQ(0, Running());
    }
}

namespace table_play_tests
{
    TEST_F(TablePlayTest, TheLateStartWiresTheBoardAFrameLaterAndShowsTheLabelOnlyToWatchers)
    {
        for (const bool seated : { false, true })
        {
            game::SessionController::Instance->IsSeated = seated;
            // The first pass has wired the board, so the second must start from an empty handler
            // again; the check right after the start would otherwise find the old one.
            board->onClockWarning = nullptr;
            board->label = Engine().CreateGameObject("Label");
            table->StartCoroutine(table->StartTableLate());
            // The coroutine's first step has run here without wiring anything. The handler appears
            // one frame later, which the next check sees.
            EXPECT_EQ(nullptr, board->onClockWarning.Get()) << seated;
            Frames(0.01f);
            EXPECT_NE(nullptr, board->onClockWarning.Get()) << seated;
            EXPECT_EQ(!seated, board->label->get_activeSelf()) << seated;
        }
    }
}

namespace table_play_tests
{
    // The hand end as a whole: a HUD with seat plates, numbers, quick bar, action panel and
    // result panel, both effect rows showing the kind they played, a frozen four-player seat
    // board, a current tile game and a room whose progress file goes to a folder of its own.
    class WholeHandEndTest : public HandEndTest
    {
    protected:
        void SetUp() override
        {
            HandEndTest::SetUp();
            Ref<game::TableUiHub> hud = table->hud;
            hud->seatViews = AddScript<game::SeatInfoList>("Plates");
            hud->seatViews->owner = table;
            hud->seatViews->views = Array<Ref<game::SeatInfoView>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                hud->seatViews->views->at(i) = AddScript<game::SeatInfoView>("Plate");
                hud->seatViews->views->at(i)->root = Engine().CreateGameObject("PlateRoot");
            }
            hud->seatNumbers = AddScript<game::NumberRow>("Numbers");
            hud->seatNumbers->Digits = Array<Ref<game::SpriteNumber>>::New(0);
            hud->quickBar = Engine().CreateGameObject("QuickBar");
            hud->actionPanel = AddScript<game::ActionPanel>("Actions");
            hud->actionPanel->table = table;
            hud->resultPanel = AddScript<game::TableResultPanel>("Result");
            // Hidden from the start, so when revealSawPanel turns out true, the hand end itself
            // opened the panel, and did so before the reveal.
            hud->resultPanel->get_gameObject()->SetActive(false);
            table->seatPanels->frozen = true;
            table->seatPanels->frozenPlayerCount = 4;
            kinds = Array<Ref<MorvaEngine::Sprite>>::New(5);
            // Five separate sprites, one for each effect kind. KindOf compares references, so the
            // index of the matching sprite is the kind that was played.
            for (int32_t k = 0; k < 5; ++k)
                kinds->at(k) = New<MorvaEngine::Sprite>();
            // The base fixture filled the list with four nulls. Without clearing them the real
            // effects would land at indexes 4 to 7, where no slot looks.
            hud->effects->seatEffects->Clear();
            for (int32_t slot = 0; slot < 4; ++slot)
            {
                hud->effects->seatEffects->Add(MakeEffect<game::SeatEffect>());
                hud->effects->seatEffectsAlt->at(slot) = MakeEffect<game::SeatEffectAlt>();
                Round()->get_SeatTiles()->at(slot)->melds = New<System::Collections::Generic::List<Ref<game::MeldView>>>();
            }
            board->markerPrefab = Engine().CreateGameObject("Marker");
            board->extraRenderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
            hud->effects->overlay->SetActive(false);
            tileGame = New<HandEndGame>();
            game::MahjongGame::SetCurrent(tileGame);
            fake_engine::SettingsFakes::Get().Install();
            // mkdtemp writes the chosen name over the X's, so the pattern has to be an array that
            // can be changed, not a pointer to a literal.
            char pattern[] = "/tmp/morva-hand-end-XXXXXX";
            folder = mkdtemp(pattern);
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(folder.c_str()).Get());
            Ref<game::RoomInfo> room = New<game::RoomInfo>();
            room->RoomNumber = Str("123456");
            room->FinishedRounds = 1;
            game::RoomSession::get_Instance()->CurrentRoom = room;
        }
        void TearDown() override
        {
            // The current room and the current game are shared beyond this fixture, so they are
            // taken back before the base teardown, and the folder with the progress file is
            // removed.
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            std::filesystem::remove_all(folder);
            game::MahjongGame::SetCurrent(nullptr);
            tileGame = nullptr;
            kinds = nullptr;
            HandEndTest::TearDown();
        }
        template<class Effect>
        Ref<Effect> MakeEffect()
        {
            Ref<Effect> effect = AddScript<Effect>("Effect");
            // Every effect shares the same five sprites, so a kind means the same in both rows.
            // The one image starts without a sprite, which KindOf reads as not played.
            effect->sprites = kinds;
            effect->images = New<typename Effect::ImageList>();
            effect->images->Add(AddScript<MorvaEngine::UI::Image>("EffectImage"));
            return effect;
        }
        // The kind an effect last showed, -1 when it never played.
        template<class Effect>
        int32_t KindOf(Ref<Effect> effect)
        {
            Ref<MorvaEngine::Sprite> shown = effect->images->get_Item(0)->get_sprite();
            for (int32_t k = 0; k < kinds->get_Length(); ++k)
                if (shown.Get() != nullptr && shown.Get() == kinds->at(k).Get())
                    return k;
            return -1;
        }
        int32_t SeatKind(int32_t slot) { return KindOf(table->hud->effects->seatEffects->get_Item(slot)); }
        int32_t AltKind(int32_t slot) { return KindOf(table->hud->effects->seatEffectsAlt->at(slot)); }
        void Arrive(int32_t state, int32_t winner, int8_t source)
        {
            // The winner is a server seat, not a slot: seat 1 is shown at slot 3 from view seat 0.
            // The state is what the hand end polls for, and the other fields tell it what to show.
            table->result.winnerSeat = winner;
            table->result.winSource = source;
            table->result.winTile = kWinTile;
            table->resultState = state;
        }
        // Every seat's effects as "slot:seat kind/alternative kind", the silent ones left out.
        Strings Effects()
        {
            Strings shown;
            for (int32_t slot = 0; slot < 4; ++slot)
                if (SeatKind(slot) >= 0 || AltKind(slot) >= 0)
                    shown.push_back(std::to_string(slot) + ":" + std::to_string(SeatKind(slot)) + "/" + std::to_string(AltKind(slot)));
            return shown;
        }
        // What holds after any hand, won or drawn, once the coroutines are over. Each test adds
        // its own checks on effects, marks and scores.
        void ExpectEndedAtOnce()
        {
            EXPECT_TRUE(table->handEnded);
            EXPECT_TRUE(table->resultShown);
            EXPECT_TRUE(table->pickEnabled);
            EXPECT_TRUE(game::SeatUtil::get_handEnded());
            EXPECT_TRUE(table->revealSawPanel);
            EXPECT_FALSE(table->hud->resultPanel->get_gameObject()->get_activeSelf());
            EXPECT_EQ(1, tileGame->handEnds);
            EXPECT_EQ(1, table->scoreCountStarts);
            // The follow-up after the hand is started for a watching table and not for a seated
            // one, so the expected count depends on the session.
            EXPECT_EQ(game::SessionController::Instance->get_IsSeated() ? 0 : 1, table->afterHandStarts);
            Ref<game::PieceGroup> hand = board->get_Seats()->at(0)->groups->at(TileBoard::kHand);
            EXPECT_EQ(MahjongTable::kResultLayer, hand->get_gameObject()->get_layer());
            EXPECT_EQ(MahjongTable::kResultLayer, Piece(0, TileBoard::kDrawn, 0)->get_gameObject()->get_layer());
            EXPECT_FLOAT_EQ(MahjongTable::kEndScale, board->get_Seats()->at(3)->groups->at(TileBoard::kHand)->get_transform()->get_localScale().x);
        }
        static constexpr uint8_t kWinTile = 15;
        // The engine call through which a marker prefab is cloned. A result queued under this
        // exact name is the object the board gets back and keeps in spawned.
        static constexpr const char* kMarkerClone =
            "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
        std::string folder;
        Ref<HandEndGame> tileGame;
        Ref<Array<Ref<MorvaEngine::Sprite>>> kinds;
    };

    TEST_F(WholeHandEndTest, ADrawnHandShowsTheOverlayForTwoSecondsWithoutWinnerEffectsOrMarks)
    {
        game::SessionController::Instance->IsSeated = false;  // then the table applies the scores itself
        table->resultPlayers = New<game::TileSeatBoard>();
        table->resultPlayers->seats = Array<Ref<game::SeatPlayer>>::New(4);
        // Slots 1 and 3 stay empty, so the scores must skip null entries. Two players give the two
        // score lines counted at the end.
        for (int32_t slot : { 0, 2 })
            table->resultPlayers->seats->at(slot) = New<game::SeatPlayer>();
        GameLogCapture capture;
        table->StartCoroutine(table->PlayHandEnd());
        Frames(1.0f);
        EXPECT_FALSE(table->hud->effects->overlay->get_activeSelf());  // polling for the result
        Arrive(MahjongTable::kResultNoWinShown, 0, 0);
        Frames(0.05f);  // the poll due at 1.0 s sees it
        // The state moves on from "shown" to its final value as soon as the hand end has taken the
        // result, which tells the two apart from outside.
        EXPECT_EQ(MahjongTable::kResultNoWin, table->resultState);
        EXPECT_TRUE(table->hud->effects->overlay->get_activeSelf());
        // The overlay is up from the poll at about 1.0 s. It must still be there 1.9 s later and
        // be gone after another 0.1 s.
        Frames(1.9f);
        EXPECT_TRUE(table->hud->effects->overlay->get_activeSelf());
        Frames(0.1f);
        EXPECT_FALSE(table->hud->effects->overlay->get_activeSelf());
        Frames(3.0f);
        EXPECT_EQ(0, Running());
        ExpectEndedAtOnce();
        EXPECT_TRUE(Effects().empty());
        EXPECT_TRUE(table->itemHooks.empty());
        EXPECT_EQ(0, board->spawned->get_Count());  // no winner marked
        EXPECT_EQ(2, EngineLines(capture, game::play_texts::kScoreLog));  // the two players at slots 0 and 2
    }

    // Winner at server seat 1, which the view from seat 0 shows at slot 3; sources 0-9 name the
    // discarding seat, 10 and above a meld tile.
    struct WinCase
    {
        int8_t source;
        Strings effects;  // "slot:seat kind/alternative kind"
    };
    class WinEffectsTest : public WholeHandEndTest, public ::testing::WithParamInterface<WinCase>
    {
    };

    TEST_P(WinEffectsTest, AWinLightsItsSeatsBySourceAndEndsAsAnyHand)
    {
        // The robbed meld is present in all three cases. Only source 12 may light the winner as
        // for a meld tile; the other two show that the meld alone changes nothing.
        Ref<game::MeldView> meld = New<game::MeldView>();
        meld->kind = 4;  // robbed, of the winning tile
        meld->tiles = Array<uint8_t>::New(4);
        meld->tiles->at(0) = kWinTile;
        Round()->get_SeatTiles()->at(2)->melds->Add(meld);
        // The result is there before the hand end starts, so the first poll finds it and the whole
        // sequence fits in the frames below.
        Arrive(MahjongTable::kResultWinShown, 1, GetParam().source);
        table->StartCoroutine(table->PlayHandEnd());
        Frames(0.6f);
        EXPECT_FALSE(table->hud->effects->overlay->get_activeSelf());
        Frames(6.0f);
        EXPECT_EQ(0, Running());
        EXPECT_EQ(GetParam().effects, Effects());
        // The hook is called once, with the winner's slot 3 and not the server seat 1.
        EXPECT_EQ(std::vector<int32_t>{ 3 }, table->itemHooks);
        EXPECT_EQ(MahjongTable::kResultWin, table->resultState);
        ExpectEndedAtOnce();
    }

    INSTANTIATE_TEST_SUITE_P(Sources, WinEffectsTest,
                             ::testing::Values(WinCase{ 2, { "2:-1/1", "3:4/-1" } },  // seat effect 4; the discarder's alternative 1
                                               WinCase{ -1, { "3:-1/0" } },           // self-drawn: alternative 0 only
                                               WinCase{ 12, { "3:-1/2" } }));         // a meld tile: no discarder, alternative 2

    TEST_F(WholeHandEndTest, ASelfDrawnWinClearsTheDrawnTileBeforeItLightsTheFirstSetAsidePiece)
    {
        // Tile 17 stands both as the drawn tile and on the first set-aside piece, so the test can
        // follow when each of the two is cleared.
        Round()->get_SeatTiles()->at(3)->drawnTile = 17;
        Piece(3, TileBoard::kSetAside, 0)->SetValue(17);
        Piece(3, TileBoard::kSetAside, 1)->SetValue(18);
        Arrive(MahjongTable::kResultWinShown, 1, -1);  // at slot 3
        Ref<MorvaEngine::GameObject> marker = Engine().CreateGameObject("WinMarker");
        fake_engine::Recorder().QueueObjectResult(kMarkerClone, marker.GetObject());
        table->StartCoroutine(table->PlayHandEnd());
        // The drawn tile is cleared in the first step, before any frame. The set-aside piece with
        // the same value waits: it still shows 17 at 0.9 s and is empty by 1.1 s.
        EXPECT_EQ(game::SeatTiles::kNoTile, Round()->get_SeatTiles()->at(3)->drawnTile);
        EXPECT_EQ(17, Piece(3, TileBoard::kSetAside, 0)->GetValue());
        Frames(0.9f);
        EXPECT_EQ(17, Piece(3, TileBoard::kSetAside, 0)->GetValue());
        Frames(0.2f);
        EXPECT_EQ(PieceView::kNone, Piece(3, TileBoard::kSetAside, 0)->GetValue());
        EXPECT_EQ(Strings{ "3:-1/0" }, Effects());
        Frames(6.0f);
        EXPECT_EQ(0, Running());
        ExpectEndedAtOnce();
        // Half a second after the reveal the winner's set-aside tiles above zero are marked.
        ASSERT_EQ(1, board->spawned->get_Count());
        EXPECT_EQ(marker.Get(), board->spawned->get_Item(0).Get());
    }
}
