// The table's small services: the result's end (saved tiles back, coroutines stopped, the done
// flag), the effect clip names, and the centre board's marker animation.
#include "Game/Tests/GameTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "Game/Common/SeatTiles.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace table_services_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;
    using game::MahjongTable;
    using SeatTilesArray = Array<Ref<game::SeatTiles>>;

    // A table reduced to what FinishResult needs from outside: the scene comes from a field, and a
    // redraw of the board is only counted, so no pieces have to be built. LateMark is the
    // coroutine that shows whether running coroutines were stopped.
    class ServicesTable final : public MahjongTable
    {
        QUORAX_CLASS(ServicesTable, "", "TableServicesTestTable", MahjongTable)

    public:
        ServicesTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        void RefreshBoard() override { ++redraws; }
        // Sets its flag one frame after it starts, unless stopped before.
        Ref<System::Collections::IEnumerator> LateMark(Ref<game::DoneFlag> flag)
        {
            // Yielding null gives up control until the next frame, so the flag can't be set within
            // StartCoroutine itself, and FinishResult has a chance to stop the coroutine first.
            co_yield nullptr;
            flag->done = true;
        }

        Ref<game::TableScene> scene;
        int32_t redraws = 0;
    };
}
QUORAX_REGISTER(table_services_tests::ServicesTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_services_tests
{
    Ref<System::String> ServicesText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    class TableServicesTest : public GameTest
    {
    protected:
        // Builds the table with its scene, board and round in that order, each hanging on the one
        // before, as GetRoundData has to lead to the round made here.
        void SetUp() override
        {
            GameTest::SetUp();
            // Installed before a test starts a coroutine, because ScriptRunner::Frame is what
            // moves coroutines on in these tests.
            ScriptRunner::Install();
            table = AddScript<ServicesTable>("Table");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            table->scene->board->round = New<game::MahjongRoundState>();
            // Kept in a field so that a test can tell by identity whether the round still has this
            // array or was given another.
            live = SeatTilesArray::New(4);
            table->GetRoundData()->set_SeatTiles(live);
        }

        Ref<ServicesTable> table;
        Ref<SeatTilesArray> live;
    };

    TEST_F(TableServicesTest, FinishingARevealPutsTheSavedTilesBackAndRedraws)
    {
        // The array's four entries stay null. That is enough here, because it is compared by
        // identity and the redraw that would read the tiles is replaced by a counter.
        Ref<SeatTilesArray> saved = SeatTilesArray::New(4);
        table->savedSeatTiles = saved;
        Ref<game::DoneFlag> late = New<game::DoneFlag>();
        // The coroutine is now waiting at its yield, so one more frame would set the flag.
        table->StartCoroutine(table->LateMark(late));
        table->FinishResult();
        EXPECT_EQ(table->GetRoundData()->get_SeatTiles().Get(), saved.Get());
        EXPECT_EQ(table->savedSeatTiles.Get(), saved.Get());  // the table keeps its copy
        EXPECT_EQ(table->redraws, 1);
        EXPECT_TRUE(table->resultDone->done);
        // LateMark needs one frame after its start. Two are run, so a flag that is still false
        // means it was stopped and not merely late.
        ScriptRunner::Frame(0.1f);
        ScriptRunner::Frame(0.1f);
        EXPECT_FALSE(late->done);  // stopped
    }

    TEST_F(TableServicesTest, FinishingWithoutASavedCopyOnlyStopsAndMarksDone)
    {
        // No saved copy is set in this test, so the live array must stay and nothing is redrawn.
        // Stopping the coroutines and setting the done flag don't depend on the copy.
        Ref<game::DoneFlag> late = New<game::DoneFlag>();
        table->StartCoroutine(table->LateMark(late));
        table->FinishResult();
        EXPECT_EQ(table->GetRoundData()->get_SeatTiles().Get(), live.Get());
        EXPECT_EQ(table->redraws, 0);
        EXPECT_TRUE(table->resultDone->done);
        ScriptRunner::Frame(0.1f);
        ScriptRunner::Frame(0.1f);
        EXPECT_FALSE(late->done);
    }

    TEST_F(TableServicesTest, EffectClipsAreNamedPrefixInfixNameSuffix)
    {
        std::vector<std::string> lines;
        // The sink is shared by the whole program and its lambda refers to the local list, so it
        // has to be removed before this test ends, or later log lines would be written to a dead
        // vector. It is cleared before the first assertion, which could leave the test early.
        game::LevelLog::sink = game::LevelLogSink::Create([&](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
        Ref<game::TableSound> sound = New<game::TableSound>();
        sound->prefix = ServicesText("mj/");
        // An empty effect name isn't skipped: it still leads to a search, and the name is then
        // just prefix, infix and suffix.
        sound->PlayEffect(ServicesText(""));
        sound->PlayEffect(ServicesText("discard"));
        game::LevelLog::sink = nullptr;
        // No clip of those names is loaded here: the sound player names what it looked for.
        const std::string infix = game::TableSound::kEffectInfix, suffix = game::TableSound::kSuffix;
        // Asserted, not just expected, because the next two checks index into the list.
        ASSERT_EQ(lines.size(), 2u);
        // Compares the end of the line, since the log puts other text before the clip name. The 3
        // is the length of "mj/", and the 10 in the next check is that plus the 7 letters of
        // "discard". A line shorter than this would make the subtraction wrap around and substr
        // throw.
        EXPECT_EQ(lines[0].substr(lines[0].size() - (3 + infix.size() + suffix.size())), "mj/" + infix + suffix);
        EXPECT_EQ(lines[1].substr(lines[1].size() - (10 + infix.size() + suffix.size())), "mj/" + infix + "discard" + suffix);
    }

    // Counts recorded calls whose name starts with the Play prefix, since the last reset of the
    // recorder.
    size_t AnimatorPlays()
    {
        size_t plays = 0;
        for (const fake_engine::RecordedCall& call : fake_engine::Recorder().All())
            plays += call.name.rfind("MorvaEngine.Animator::Play", 0) == 0;
        return plays;
    }

    TEST_F(TableServicesTest, AMarkerPlaysOnlyThroughALiveAnimator)
    {
        Ref<game::CentreBoard> centre = AddScript<game::CentreBoard>("Centre");
        // The array holds plain components, so a slot may have something other than an animator.
        // The three slots cover a live animator, a destroyed one and a transform.
        centre->markers = Array<Ref<MorvaEngine::Component>>::New(3);
        Ref<MorvaEngine::Animator> live = AddScript<MorvaEngine::Animator>("Live");
        Ref<MorvaEngine::Animator> gone = AddScript<MorvaEngine::Animator>("Gone");
        centre->markers->at(0) = live;
        centre->markers->at(1) = gone;
        centre->markers->at(2) = AddScript<MorvaEngine::Transform>("Plain");
        // The slot keeps its reference to the destroyed animator, so a plain null check on the
        // reference wouldn't be enough to skip it.
        Engine().Destroy(gone);
        fake_engine::Recorder().Reset();
        centre->PlayMarker(1);
        centre->PlayMarker(2);
        EXPECT_EQ(AnimatorPlays(), 0u);
        // The live marker comes last and gives one play, which shows that the zero before it isn't
        // due to a recorder that misses these calls.
        centre->PlayMarker(0);
        EXPECT_EQ(AnimatorPlays(), 1u);
    }

    TEST_F(TableServicesTest, OneMarkerIsHighlightedAtATimeAndNoneForMinusOneOrPastTheEnd)
    {
        Ref<game::CentreBoard> centre = AddScript<game::CentreBoard>("Centre");
        centre->markers = Array<Ref<MorvaEngine::Component>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            centre->markers->at(i) = AddScript<MorvaEngine::Animator>("Marker");
        // Writes the markers' enabled states as one digit each, so "010" means that the second
        // alone is lit and a single comparison covers all three.
        auto lit = [&] {
            std::string out;
            for (int32_t i = 0; i < 3; ++i)
                out += Cast<MorvaEngine::Animator>(centre->markers->at(i))->get_enabled() ? "1" : "0";
            return out;
        };
        // The cases run in this order on one board, so each starts from the state the last one
        // left. -1 has to put out marker 2, and 3, which equals the array's length, has to put out
        // marker 0 without reading past the end.
        const struct
        {
            int32_t index;
            const char* lit;
        } cases[] = { { 1, "010" }, { 2, "001" }, { -1, "000" }, { 0, "100" }, { 3, "000" } };
        for (const auto& c : cases)
        {
            centre->SelectMarker(c.index);
            EXPECT_EQ(c.lit, lit()) << c.index;
        }
    }

    TEST_F(TableServicesTest, TheMovableMarkerIsNudgedFromItsKeptPlaceAndPutBackButNotWhileARecordingPlays)
    {
        Ref<game::CentreBoard> centre = AddScript<game::CentreBoard>("Centre");
        centre->markers = Array<Ref<MorvaEngine::Component>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            centre->markers->at(i) = AddScript<MorvaEngine::Transform>("Marker");
        Ref<MorvaEngine::Transform> marker = centre->markers->at(game::CentreBoard::kMovableMarker)->get_transform();
        // A place away from zero, so that an offset from the kept place can be told from a fixed
        // position.
        marker->set_localPosition(MorvaEngine::Vector3(5.0f, 6.0f, 7.0f));
        // The place must be saved before the first nudge, because both the nudge and the restoring
        // start from it.
        centre->SaveMarker();
        centre->NudgeMarker();
        // The second nudge changes nothing: both set the kept place plus (60, 120), giving (65,
        // 126). If they added up, the result would be (125, 246).
        centre->NudgeMarker();
        EXPECT_EQ(MorvaEngine::Vector3(65.0f, 126.0f, 7.0f), marker->get_localPosition());
        centre->RestoreMarker();
        EXPECT_EQ(MorvaEngine::Vector3(5.0f, 6.0f, 7.0f), marker->get_localPosition());
        // The flag sits on a shared instance, so it is put back right after the call and before
        // the check, to keep it from reaching other tests.
        game::ResumeState::get_Instance()->isPlayback = true;
        centre->NudgeMarker();
        game::ResumeState::get_Instance()->isPlayback = false;
        EXPECT_EQ(MorvaEngine::Vector3(5.0f, 6.0f, 7.0f), marker->get_localPosition());
    }

    TEST_F(TableServicesTest, WhileShakingThePiecesSpinAroundTheBoardAThousandDegreesASecond)
    {
        Ref<game::CentreBoard> centre = AddScript<game::CentreBoard>("Centre");
        centre->pieces = Array<Ref<MorvaEngine::Component>>::New(1);
        centre->pieces->at(0) = AddScript<MorvaEngine::Transform>("Piece");
        Ref<MorvaEngine::Transform> piece = centre->pieces->at(0)->get_transform();
        // One unit from the centre along x, so after a turn by an angle the coordinates are simply
        // its cosine and sine.
        piece->set_position(MorvaEngine::Vector3(1.0f, 0.0f, 0.0f));
        // Sets the frame time that Update reads: 1000 degrees a second for 0.01 seconds is a turn
        // of 10 degrees.
        ScriptRunner::Frame(0.01f);
        centre->Update();  // not shaking
        EXPECT_EQ(MorvaEngine::Vector3(1.0f, 0.0f, 0.0f), piece->get_position());
        // Set after the frame has run, so the single Update below makes the one turn that is
        // measured.
        centre->shaking = true;
        centre->Update();  // 10 degrees about the axis opposite to the board's forward (0, 0, 1)
        const float radians = 10.0f * 3.14159265f / 180.0f;
        // The piece ends near (0.985, -0.174). The negative y shows the direction of the turn,
        // which the x value alone would not. The tolerance allows for float rounding in the
        // rotation.
        EXPECT_NEAR(std::cos(radians), piece->get_position().x, 1e-4f);
        EXPECT_NEAR(-std::sin(radians), piece->get_position().y, 1e-4f);
    }
}
