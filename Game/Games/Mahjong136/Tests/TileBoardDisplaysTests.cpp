// The tile board's centre displays: the turn clock on real time with its tick and warning,
// the counter's music switch, the direction lights, the break marker's placement and the
// pointer's parking.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameSound.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Mahjong136/Tests/LevelLogLines.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace tile_board_displays_tests
{
    using namespace game_test;
    using game::TileBoard;
    using MorvaEngine::Material;
    using MorvaEngine::Vector3;

    // The full signature under which the recorder files the engine call. The angle is its last
    // argument, which the break marker test relies on when it cuts the number out of the recorded
    // text.
    constexpr const char* kRotateAround = "MorvaEngine.Transform::INTERNAL_CALL_RotateAroundInternal(MorvaEngine.Transform,MorvaEngine.Vector3&,System.Single)";

    Ref<Material> NewMaterial() { return New<Material>(Ref<MorvaEngine::Shader>()); }

    // Makes one renderer per seat, each on its own object, so that changing the light of one seat
    // leaves the others as they were.
    Ref<Array<Ref<MorvaEngine::Renderer>>> NewLights()
    {
        Ref<Array<Ref<MorvaEngine::Renderer>>> lights = Array<Ref<MorvaEngine::Renderer>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            lights->at(i) = Cast<MorvaEngine::Renderer>(
                FakeEngine::Get().AddComponent(FakeEngine::Get().CreateGameObject("Light"), ClassOf<MorvaEngine::Renderer>()));
        return lights;
    }

    // Builds a board whose clock and counter draw into plain materials, so a test can read the
    // shown number back from their textures. Real time moves only through Frame, and sounds, like
    // logged messages, are counted from the captured log.
    class TileBoardDisplaysTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            log.Start();
            // An arbitrary starting point; the clock works with differences from it.
            Engine().realtimeSinceStartup = 100.0f;
            board = AddScript<TileBoard>("Board");
            digits = New<game::DigitSet>();
            digits->digits = Array<Ref<MorvaEngine::Texture>>::New(10);
            // Ten separate textures, one per digit. They are told apart by identity, so their
            // content does not matter.
            for (int32_t d = 0; d < 10; ++d)
                digits->digits->at(d) = New<MorvaEngine::Texture2D>(1, 1);
            // Clock and counter share one set, which lets DigitOf read the materials of both.
            board->clockDigits = digits;
            board->counterDigits = digits;
            // Two clock materials hold tens and ones; the three counter materials hold hundreds,
            // tens and ones, in that order.
            board->clockMaterials = Array<Ref<Material>>::New(2);
            board->counterMaterials = Array<Ref<Material>>::New(3);
            for (int32_t i = 0; i < 2; ++i)
                board->clockMaterials->at(i) = NewMaterial();
            for (int32_t i = 0; i < 3; ++i)
                board->counterMaterials->at(i) = NewMaterial();
            board->clockObject = Engine().CreateGameObject("Clock");
            board->clockRenderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
            // Counts the warnings. The callback captures the fixture, so it must not be called
            // after the fixture is gone.
            board->onClockWarning = System::Action<>::Create([this] { ++warnings; });
            table = AddScript<game::MahjongTable>("Table");
            table->view = AddScript<game::TableController>("Controller");
            board->scene = AddScript<game::TableScene>("Scene");
            // The board reaches its table through the scene. The counter's music needs this path,
            // and one test below breaks it at each of its two links.
            board->scene->table = table;
            board->scene->board = board;
        }
        void TearDown() override
        {
            log.Stop();
            GameTest::TearDown();
        }
        // Finds which digit texture a material holds by comparing it with each of the ten, and
        // answers -1 if it holds none of them.
        int32_t DigitOf(Ref<Material> material)
        {
            Ref<MorvaEngine::Texture> shown = material->GetTexture(board->textureProperty);
            for (int32_t d = 0; d < 10; ++d)
                if (MorvaEngine::Object::op_Equality(shown, digits->digits->at(d)))
                    return d;
            return -1;
        }
        // Joins tens and ones, so 5 is read from the digits 0 and 5. If nothing has been drawn
        // both are -1 and the result is -11, which no real clock value can be mistaken for.
        int32_t Clock() { return DigitOf(board->clockMaterials->at(0)) * 10 + DigitOf(board->clockMaterials->at(1)); }
        int32_t Sounds(const char* name) { return log.Count(name); }
        // A frame later by this many real seconds.
        void Frame(float seconds)
        {
            // Time has to move before Update, which compares the new time with the last step.
            Engine().realtimeSinceStartup += seconds;
            board->Update();
        }

        Ref<TileBoard> board;
        Ref<game::DigitSet> digits;
        Ref<game::MahjongTable> table;
        mahjong136_test::LevelLogLines log;
        int32_t warnings = 0;
    };

    TEST_F(TileBoardDisplaysTest, TheClockCountsDownOneRealSecondAStepAndStaysAtZero)
    {
        // The start value is in milliseconds: 5000 shows as 5.
        board->StartClock(5000, false);
        EXPECT_EQ(5, Clock());
        EXPECT_EQ(0, Sounds(game::board_texts::kClockTickSound));
        Frame(0.99f);
        EXPECT_EQ(5, Clock());
        std::vector<int32_t> shown;
        std::vector<int32_t> ticks;
        for (int32_t step = 0; step < 6; ++step)
        {
            // The first of these frames brings the time since the start to 1.99 seconds, and still
            // takes a single step from 5 to 4. The sixth finds the clock at 0, where it neither
            // goes below nor ticks again.
            Frame(1.0f);
            shown.push_back(Clock());
            ticks.push_back(Sounds(game::board_texts::kClockTickSound));
        }
        EXPECT_EQ((std::vector<int32_t>{ 4, 3, 2, 1, 0, 0 }), shown);
        EXPECT_EQ((std::vector<int32_t>{ 0, 1, 2, 3, 4, 4 }), ticks);  // 3, 2, 1 and 0 tick
        // Four ticks but one warning: it is given once per countdown, not once per second.
        EXPECT_EQ(1, warnings);

        // A new countdown warns again; keeping the seconds does not.
        board->StartClock(2000, false);
        // Two seconds is already low enough to warn, so the start itself does it, without a frame
        // passing.
        EXPECT_EQ(2, warnings);
        board->StartClock(TileBoard::kKeepClockSeconds, false);
        EXPECT_EQ(2, warnings);
        // Lighting a seat arms it too.
        board->lightNormal = NewMaterial();
        board->lightLit = NewMaterial();
        board->directionLights = NewLights();
        board->LightSeat(1);
        // The seconds are kept at 2 as before, but lighting the seat made the warning ready again,
        // so this time the same call gives it.
        board->StartClock(TileBoard::kKeepClockSeconds, false);
        EXPECT_EQ(3, warnings);
    }

    TEST_F(TileBoardDisplaysTest, TheClockIgnoresTheTimeScaleAndAQuietStartDoesNotTick)
    {
        // If the clock used scaled time, half a real second would count as 25 seconds and the
        // first frame would already change it.
        MorvaEngine::Time::set_timeScale(50.0f);
        // 3 is a value that ticks when the clock counts down to it, so the silence here comes from
        // the quiet flag.
        board->StartClock(3000, true);
        EXPECT_EQ(3, Clock());
        EXPECT_EQ(0, Sounds(game::board_texts::kClockTickSound));
        Frame(0.5f);
        EXPECT_EQ(3, Clock());
        Frame(0.5f);
        EXPECT_EQ(2, Clock());
        // The scale is a global setting and is put back by hand.
        MorvaEngine::Time::set_timeScale(1.0f);
    }

    TEST_F(TileBoardDisplaysTest, KeepingTheSecondsRestartsOnlyTheSecondBoundary)
    {
        board->StartClock(9000, true);
        Frame(1.0f);
        Frame(0.8f);
        EXPECT_EQ(8, Clock());
        // Keeps the 8 on show but counts the second from now; the 0.8 seconds already passed are
        // dropped. The next step therefore comes after 0.8 + 0.2 seconds, not after 0.2.
        board->StartClock(TileBoard::kKeepClockSeconds, true);
        Frame(0.8f);
        EXPECT_EQ(8, Clock());  // 1.6 s since the last step, but the second restarted
        Frame(0.2f);
        EXPECT_EQ(7, Clock());
    }

    TEST_F(TileBoardDisplaysTest, AClockValueTheDigitsCannotShowIsLoggedAndLeftUndrawn)
    {
        // Draws a known 4 first. 120 seconds needs three digits and the clock has two, so the 4
        // must still be there afterwards.
        board->StartClock(4000, true);
        board->StartClock(120000, true);
        EXPECT_EQ(4, Clock());
        // Reading the last line of an empty list is undefined, so the test stops here if nothing
        // was logged.
        ASSERT_FALSE(log.lines.empty());
        EXPECT_NE(log.lines.back().find("2 " + std::string(game::board_texts::kClockRangeLog) + "120"), std::string::npos) << log.lines.back();
    }

    TEST_F(TileBoardDisplaysTest, ABoardWithoutDigitSetsKeepsItsClockAndCounterAndDrawsNothing)
    {
        // A scene that shows no 3D clock or counter: the values run, nothing is drawn or logged.
        board->clockDigits = nullptr;
        board->counterDigits = nullptr;
        board->clockMaterials = Array<Ref<Material>>::New(0);
        board->counterMaterials = Array<Ref<Material>>::New(0);
        // Has to cope with empty material arrays and no digit set; the materials are empty here,
        // not null.
        board->ResetClockTextures();
        board->StartClock(4000, true);
        // With nothing drawn the value is read from the field, as Clock would find no materials.
        EXPECT_EQ(4, board->clockSeconds);
        Frame(1.0f);
        EXPECT_EQ(3, board->clockSeconds);
        board->SetCounter(35);
        EXPECT_EQ(35, board->get_Counter());
        EXPECT_EQ(0, log.Count(game::board_texts::kClockRangeLog));
    }

    TEST_F(TileBoardDisplaysTest, TheCounterSwitchesTheMusicWhenItReachesTwenty)
    {
        const std::string track = "music_tension";
        board->SetCounter(20);
        // Setting the same value again is not a change, so the music is started once.
        board->SetCounter(20);
        EXPECT_EQ(1, Sounds(track.c_str()));
        EXPECT_EQ(20, board->get_Counter());
        EXPECT_EQ(0, DigitOf(board->counterMaterials->at(0)));
        EXPECT_EQ(2, DigitOf(board->counterMaterials->at(1)));
        EXPECT_EQ(0, DigitOf(board->counterMaterials->at(2)));
        // Leaves 20 so that the next call reaches it anew.
        board->SetCounter(21);
        game::GameSound::get_Instance()->currentMusic = nullptr;  // the player skips a track that is playing
        board->SetCounter(20);
        EXPECT_EQ(2, Sounds(track.c_str()));
        // 135 uses a different digit in each place, so swapped hundreds, tens or ones would show.
        board->SetCounter(135);
        EXPECT_EQ(1, DigitOf(board->counterMaterials->at(0)));
        EXPECT_EQ(3, DigitOf(board->counterMaterials->at(1)));
        EXPECT_EQ(5, DigitOf(board->counterMaterials->at(2)));
    }

    TEST_F(TileBoardDisplaysTest, ACounterOfTwentyOnABoardWithoutItsTableDrawsAndSkipsTheMusic)
    {
        Ref<game::TableScene> wired = board->scene;
        // The first pass has no scene at all, the second a scene whose table is null.
        for (bool sceneLeft : { false, true })
        {
            board->scene = sceneLeft ? wired : Ref<game::TableScene>();
            if (sceneLeft)
                wired->table = nullptr;
            // Moves the counter off 20, which the first pass left behind, so that the second pass
            // reaches it as a change again.
            board->SetCounter(0);
            board->SetCounter(20);
            EXPECT_EQ(20, board->get_Counter()) << sceneLeft;
            EXPECT_EQ(2, DigitOf(board->counterMaterials->at(1))) << sceneLeft;
        }
        EXPECT_EQ(0, Sounds("music_tension"));
        // One message for each pass, in place of the music.
        EXPECT_EQ(2, log.Count(game::board_texts::kCounterNoTableLog));
        wired->table = table;
        board->scene = wired;
    }

    TEST_F(TileBoardDisplaysTest, TheBreakMarkerStepsAlongItsSideAndTurnsToTheNextSide)
    {
        game::SeatUtil::set_wallTileCount(136);
        const int32_t perSide = game::SeatUtil::TilesPerSide();
        Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("Wall");
        Ref<MorvaEngine::GameObject> marker = Engine().CreateGameObject("Marker", parent);
        board->breakMarker = AddScriptTo<game::PieceView>(marker);
        marker->get_transform()->set_localPosition(Vector3(1.0f, 0.0f, 2.0f));
        // Stores the position (1, 0, 2) as the pose that ResetBreakMarker returns to, so it must
        // come after the marker is placed and before the loop.
        board->SaveBreakMarkerPose();

        // The turn is the engine's (its angle in radians as recorded), the step the board's.
        struct Case { int32_t w; float x; float radians; };
        // The side gives a quarter turn each, and the place within the side gives steps of 0.3
        // along x. Place 3 on the second side makes one step to 1.3 and a quarter turn; place 5 on
        // the first side makes two steps to 1.6 and no turn.
        for (const Case& c : std::vector<Case>{ { 0, 1.0f, 0.0f }, { perSide + 3, 1.3f, 1.5707964f }, { 5, 1.6f, 0.0f }, { 2 * perSide, 1.0f, 3.1415927f } })
        {
            // Without this the steps would add up from case to case: the third would start at 1.3
            // instead of 1.0.
            board->ResetBreakMarker();
            Ref<System::Collections::IEnumerator> placing = board->PlaceBreakMarker(c.w);
            EXPECT_FALSE(placing->MoveNext()) << c.w;  // one step, nothing yielded
            Vector3 at = marker->get_transform()->get_localPosition();
            EXPECT_NEAR(c.x, at.x, 1e-4f) << c.w;
            EXPECT_NEAR(2.0f, at.z, 1e-4f) << c.w;
            // Takes the most recent rotation, which the placement makes even for a turn of 0. The
            // text after the last comma is the angle.
            const std::string args = fake_engine::Recorder().Last(kRotateAround)->args;
            EXPECT_NEAR(c.radians, std::stof(args.substr(args.rfind(", ") + 2)), 1e-4f) << c.w;
        }
    }

    TEST_F(TileBoardDisplaysTest, ThePointerParksOutOfSightOrHoversUnderItsTarget)
    {
        board->pointer = Engine().CreateGameObject("Pointer")->get_transform();
        // No target: the pointer is moved to 100 on its local x axis and stays active.
        board->PointAt(Ref<MorvaEngine::Transform>());
        EXPECT_EQ(Vector3(100.0f, 0.0f, 0.0f), board->pointer->get_localPosition());
        Ref<MorvaEngine::Transform> target = Engine().CreateGameObject("Tile")->get_transform();
        target->set_position(Vector3(1.0f, 2.0f, 3.0f));
        board->PointAt(target);
        Vector3 at = board->pointer->get_position();
        // 0.18 below the target's height: 2.0 - 0.18 = 1.82, in world space, with x unchanged.
        EXPECT_NEAR(1.82f, at.y, 1e-5f);
        EXPECT_FLOAT_EQ(1.0f, at.x);
    }

    TEST_F(TileBoardDisplaysTest, LightsMarkOneSeatAndResetToNormal)
    {
        // The two colours differ clearly in green, 0.2 against 0.9, so the checks compare that
        // channel alone.
        const MorvaEngine::Color normal { 0.2f, 0.2f, 0.2f, 1.0f }, lit { 1.0f, 0.9f, 0.1f, 1.0f };
        board->lightNormal = NewMaterial();
        board->lightNormal->set_color(normal);
        board->lightLit = NewMaterial();
        board->lightLit->set_color(lit);
        board->directionLights = NewLights();
        board->LightSeat(2);
        // Checks all four lights, so a seat lit by mistake is found as well as one left dark.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(i == 2 ? lit.g : normal.g, board->directionLights->at(i)->get_material()->get_color().g) << i;
        // Seat 2 was the one that was lit, so it is the light whose return to normal is checked.
        board->ResetLights();
        EXPECT_FLOAT_EQ(normal.g, board->directionLights->at(2)->get_material()->get_color().g);
    }
}
