// The table motion and pick components: the area flyers' pick and glide, the tween flyers'
// kinds, the pile dropper's rising drops, the frame-rate meter and the animator state reset,
// the slot buttons, the frame forwarder and the piece row over its pieces.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Tests/CallLog.h"
#include "Game/Common/SpriteFrame.h"
#include "Game/Common/Tween.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/PanelHost.h"
#include "Game/UI/TableMotion.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace table_motion_tests
{

namespace
{
    using namespace game_test;
    using fake_engine::CoroutineDriver;
    using fake_engine::Recorder;
    using MorvaEngine::Vector3;
    // The Recorder files engine calls under their full signatures, so a fake answer or a count
    // only applies when the string matches the engine's spelling to the letter. An answer set with
    // SetResult stays in force until the next one for the same key.
    constexpr const char* kRandomFloat = "MorvaEngine.Random::Range(System.Single,System.Single)";
    constexpr const char* kRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    // Compares each axis on its own. The default tolerance of 1e-5 is far below the smallest
    // height step tested here (0.002), so a piece or target that is one step too low or too high
    // fails. A NaN on an axis fails too, since its comparison is false.
    bool Near(Vector3 a, Vector3 b, float e = 1e-5f) { return fabsf(a.x - b.x) <= e && fabsf(a.y - b.y) <= e && fabsf(a.z - b.z) <= e; }

    class TableMotionTest : public GameTest
    {
    protected:
        // The base fixture comes first because the fakes are installed on top of the engine it
        // sets up.
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the engine's random numbers
            CoroutineDriver::Install();
        }
        // Some tests end while a glide is still running. Coroutines are stopped before the base
        // teardown, so none outlives the objects it moves or counts in the next test's Running().
        void TearDown() override
        {
            CoroutineDriver::StopAll();
            GameTest::TearDown();
        }
        // A bare transform that serves as an area corner or a destination; tests read its position
        // back through the flyer's target.
        Ref<MorvaEngine::Transform> At(Vector3 p)
        {
            Ref<MorvaEngine::Transform> t = Engine().CreateGameObject("marker")->get_transform();
            t->set_position(p);
            return t;
        }
        // n area pairs, pair k from (k, 0, k) to (k + 1, 0, k + 1).
        void Areas(Ref<Array<Ref<MorvaEngine::Transform>>>& a, Ref<Array<Ref<MorvaEngine::Transform>>>& b, int32_t n)
        {
            // Both arrays are replaced through the references, so a flyer's own fields can be
            // passed in. All corners lie at height 0, so a target's y comes from its raise alone.
            // In x and z pair k spans k to k + 1: a random answer of 2.5 lies in the middle of
            // pair 2, which is area kind 3.
            a = Array<Ref<MorvaEngine::Transform>>::New(n);
            b = Array<Ref<MorvaEngine::Transform>>::New(n);
            for (int32_t k = 0; k < n; ++k)
            {
                a->at(k) = At(Vector3((float)k, 0, (float)k));
                b->at(k) = At(Vector3((float)k + 1, 0, (float)k + 1));
            }
        }
        Ref<TweenCall> LastTween() { return LastLaunchedTween(); }
    };

    // [SECTION] Area flyers
    TEST_F(TableMotionTest, AreaFlyerPicksAPointOfItsAreaRaisedByItsLevel)
    {
        Ref<game::AreaFlyerFour> flyer = AddScript<game::AreaFlyerFour>("chip");
        Areas(flyer->AreaA, flyer->AreaB, 4);
        // Kinds count from 1 and 0 is the special case below, so kind 3 means the pair at index 2.
        flyer->AreaKind = 3;
        // The random integer becomes the Level, and each level raises the target by 0.004 for this
        // flyer: 4 * 0.004 = 0.016. The random float answers for x and z alike, hence 2.5 on both
        // axes.
        Recorder().SetResult(kRandomInt, 4);
        Recorder().SetResult(kRandomFloat, 2.5f);
        flyer->Start();
        EXPECT_EQ(flyer->Level, 4);
        EXPECT_TRUE(Near(flyer->TargetPoint, Vector3(2.5f, 0.016f, 2.5f)));
        EXPECT_EQ(CoroutineDriver::Running(), 1);

        // Kind 0: the old target, raised again.
        CoroutineDriver::StopAll();
        // With kind 0 no area is read and the raise adds up: level 2 gives 0.008 on top of the old
        // 0.016, so y becomes 0.024.
        flyer->AreaKind = 0;
        Recorder().SetResult(kRandomInt, 2);
        // Update picks only on request and clears the flag, so one request gives one pick.
        flyer->RepickRequested = true;
        flyer->Update();
        EXPECT_FALSE(flyer->RepickRequested);
        EXPECT_TRUE(Near(flyer->TargetPoint, Vector3(2.5f, 0.016f + 0.008f, 2.5f)));

        // Frozen: nothing changes.
        flyer->Frozen = true;
        // The request is raised again while frozen. Had Update served it, the level of 2 would
        // have lifted y from 0.024 to 0.032.
        flyer->RepickRequested = true;
        flyer->Update();
        EXPECT_TRUE(Near(flyer->TargetPoint, Vector3(2.5f, 0.024f, 2.5f)));
    }

    TEST_F(TableMotionTest, AreaFlyerGlidesThenStraightensAndStops)
    {
        Ref<game::AreaFlyerThree> flyer = AddScript<game::AreaFlyerThree>("chip");
        Areas(flyer->AreaA, flyer->AreaB, 3);
        flyer->AreaKind = 1;
        // Level 1 raises this flyer's target by 0.01, a larger step than the 0.004 of the
        // four-area flyer.
        Recorder().SetResult(kRandomInt, 1);
        Recorder().SetResult(kRandomFloat, 0.0f);
        // Two units from the target along z, so the glide needs several frames and Start must
        // leave one coroutine running.
        flyer->get_transform()->set_position(Vector3(0, 0, 2));
        flyer->Start();
        ASSERT_EQ(CoroutineDriver::Running(), 1);
        const Vector3 target = flyer->TargetPoint;  // (0, 0.01, 0)
        // Larger than any distance here, so the first comparison holds.
        float last = 1e9f;
        // The frame limit keeps a glide that never arrives from hanging the test; the Running()
        // check after the loop then reports it.
        for (int frame = 0; frame < 200 && CoroutineDriver::Running() > 0; ++frame)
        {
            // Measured before each frame is run, so every pass compares the result of the previous
            // frame. A stall or an overshoot that ends farther away breaks the strict decrease.
            const float d = Vector3::Distance(flyer->get_transform()->get_position(), target);
            EXPECT_LT(d, last);
            last = d;
            CoroutineDriver::Frame(0.05f);  // t = 0.5 a frame
        }
        EXPECT_EQ(CoroutineDriver::Running(), 0);
        EXPECT_FALSE(flyer->Moving);
        // Arrival means being within 0.01 of the target, not exactly on it, so the test allows the
        // same distance.
        EXPECT_LT(Vector3::Distance(flyer->get_transform()->get_position(), target), 0.01f);

        // Already within the arrival distance: no glide.
        flyer->Moving = true;
        // Kind 0 keeps the x and z set by hand below and only adds the raise.
        flyer->AreaKind = 0;
        // The random integer is still 1, so Pick adds 0.01 to this y. Taking 0.01 off beforehand
        // and adding 0.001 leaves the final target 0.001 above the flyer, well inside the arrival
        // distance of 0.01.
        flyer->TargetPoint = Vector3(flyer->get_transform()->get_position().x, flyer->get_transform()->get_position().y - 0.01f + 0.001f,
                                     flyer->get_transform()->get_position().z);
        flyer->Pick();
        EXPECT_EQ(CoroutineDriver::Running(), 0);
    }

    // [SECTION] Tween flyers
    TEST_F(TableMotionTest, TweenFlyerKindsJumpOrNot)
    {
        Ref<game::TweenFlyerA> flyer = AddScript<game::TweenFlyerA>("piece");
        // A new flyer already has its move pending, which is why Start moves it without a request.
        // The ten seconds are the default that the tween's time argument is checked against later.
        EXPECT_TRUE(flyer->PendingMove);
        EXPECT_EQ(flyer->TweenTime, 10.0f);
        Areas(flyer->AreaA, flyer->AreaB, 5);
        // The points stand at x = 10 to 14 and y = 1, away from all areas, so a position tells
        // whether it came from a point or from an area.
        flyer->Points = Array<Ref<MorvaEngine::Transform>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            flyer->Points->at(i) = At(Vector3(10.0f + i, 1, 0));
        // No marker stands here, so a jump before the tween would show at once.
        flyer->get_transform()->set_position(Vector3(-3, -3, -3));

        // Kind 7: straight to Points[1], from where it is.
        flyer->Kind = 7;
        flyer->Start();
        // Start uses up the pending move; otherwise the next Update would launch a second tween.
        EXPECT_FALSE(flyer->PendingMove);
        // Launching a tween only records the call here and no frame is run, so a changed position
        // could only come from a jump.
        EXPECT_TRUE(Near(flyer->get_transform()->get_position(), Vector3(-3, -3, -3)));
        Ref<TweenCall> tween = LastTween();
        // An assertion, because the lines below read through this reference.
        ASSERT_NE(tween.Get(), nullptr);
        EXPECT_EQ(Utf8(tween->kind), "MoveTo");
        // The tween takes its arguments as a table of boxed values by name, so each has to be
        // unboxed to the exact type that was stored.
        EXPECT_TRUE(Near(Unbox<Vector3>(tween->arguments->get_Item(Ref<System::String>(QuoraxStringNew(game::Tween::kPosition)))),
                         Vector3(11, 1, 0)));
        EXPECT_EQ(Unbox<float>(tween->arguments->get_Item(Ref<System::String>(QuoraxStringNew(game::Tween::kTime)))), 10.0f);

        // Kind 2 on request: to Points[1] first, then towards a point of area 2.
        Recorder().SetResult(kRandomFloat, 1.5f);
        // Kind 2 uses the same Points[1] as kind 7 but jumps there first. Its area is the pair at
        // index 1, from 1 to 2 on x and z, so the random answer of 1.5 is its centre.
        flyer->Kind = 2;
        flyer->Update();
        EXPECT_EQ(LaunchedTweens(), 1);  // no request yet
        // With the request set, one Update does the jump, the pick and the launch, and takes the
        // request back.
        flyer->PendingMove = true;
        flyer->Update();
        EXPECT_FALSE(flyer->PendingMove);
        EXPECT_TRUE(Near(flyer->get_transform()->get_position(), Vector3(11, 1, 0)));
        EXPECT_TRUE(Near(flyer->TargetPoint, Vector3(1.5f, 0, 1.5f)));  // at A's height
        // The count goes from 1 to 2: the jump itself is no tween, and the idle Update before
        // added none.
        EXPECT_EQ(LaunchedTweens(), 2);
    }

    // [SECTION] PileDropper
    TEST_F(TableMotionTest, DropsPileUpWhereTheRayHits)
    {
        Ref<game::PileDropper> dropper = AddScript<game::PileDropper>("table");
        dropper->PickCamera = AddScript<MorvaEngine::Camera>("camera");
        // Which prefab gets picked does not matter: the clone call is given a fixed result below.
        // The array only has to be filled.
        dropper->Prefabs = Array<Ref<MorvaEngine::GameObject>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            dropper->Prefabs->at(i) = Engine().CreateGameObject("prefab");

        // A miss must leave the count at 0 as well as clone nothing, because the count sets the
        // height of the next drop.
        dropper->Drop();  // nothing hit
        EXPECT_EQ(dropper->DropCount, 0);
        EXPECT_EQ(Recorder().Count(kClone), 0u);

        // The hit stays registered for all three drops, so each ray ends at the same point (1, 2,
        // 3) and only the drop count can change the height.
        fake_engine::SpatialFakes::Get().AddHit(Vector3(1, 2, 3), Vector3(0, 1, 0), 5.0f, dropper->get_gameObject());
        // The n-th drop lies n * 0.002 above the hit: the third is at 2 + 3 * 0.002 = 2.006. The
        // first is already raised by one step.
        const float expected[] = { 2.002f, 2.004f, 2.006f };
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<MorvaEngine::GameObject> piece = Engine().CreateGameObject("piece");
            // Set anew for each pass, so every Drop receives its own object and the earlier pieces
            // keep their places.
            Recorder().SetObjectResult(kClone, piece.GetObject());
            dropper->Drop();
            // The world position is checked after parenting, so attaching the piece to the table
            // must not shift it.
            EXPECT_EQ(piece->get_transform()->get_parent().Get(), dropper->get_transform().Get()) << i;
            EXPECT_TRUE(Near(piece->get_transform()->get_position(), Vector3(1, expected[i], 3))) << i;
        }
        EXPECT_EQ(dropper->DropCount, 3);
    }

    // [SECTION] FrameRateMeter, AnimatorStateReset
    TEST_F(TableMotionTest, FrameRateOverHalfSeconds)
    {
        Ref<game::FrameRateMeter> meter = AddScript<game::FrameRateMeter>("fps");
        EXPECT_EQ(meter->Unused, 0.01f);
        // The clock is set before Start, which takes it as the beginning of the interval. A meter
        // that counted from zero would see ten seconds on its first frame and report at once.
        Engine().realtimeSinceStartup = 10.0f;
        meter->Start();
        for (int32_t frame = 1; frame <= 30; ++frame)
        {
            // The time is computed from the frame number rather than summed, so rounding errors do
            // not pile up. Frame 25 stands at half a second, which is not yet past it; frame 26,
            // at 0.52 s, is the first to measure.
            Engine().realtimeSinceStartup = 10.0f + 0.02f * (float)frame;
            meter->Update();
            if (frame < 26)
            {
                EXPECT_EQ(meter->FramesPerSecond, 0.0f) << frame;  // not past half a second yet
            }
        }
        // 26 frames in 0.52 s make 50. Frames 27 to 30 belong to the next interval and leave the
        // value alone. The tolerance is wide because differences of single-precision times near 10
        // are coarse.
        EXPECT_NEAR(meter->FramesPerSecond, 26.0f / 0.52f, 1e-2f);

        // 30 frames in 0.6 s, measured at once: 50.
        Ref<game::FrameRateMeter> second = AddScript<game::FrameRateMeter>("fps2");
        // A second meter with its own start time; the first is not updated any more, so moving the
        // clock back does not disturb it.
        Engine().realtimeSinceStartup = 0.0f;
        second->Start();
        Engine().realtimeSinceStartup = 0.3f;
        // These 29 updates all see 0.3 s: they are counted but measure nothing. The thirtieth, at
        // 0.6 s, divides all 30 by the time passed: 30 / 0.6 = 50.
        for (int32_t frame = 1; frame < 30; ++frame)
            second->Update();
        Engine().realtimeSinceStartup = 0.6f;
        second->Update();
        EXPECT_NEAR(second->FramesPerSecond, 50.0f, 1e-4f);
    }

    TEST_F(TableMotionTest, StateResetClearsItsIntegerAndFlag)
    {
        // Created directly, not added to a game object: the animator arrives as an argument of the
        // callback.
        Ref<game::AnimatorStateReset> reset = New<game::AnimatorStateReset>();
        Ref<MorvaEngine::Animator> animator = AddScript<MorvaEngine::Animator>("dealer");
        reset->OnStateExit(animator, MorvaEngine::AnimatorStateInfo{}, 0);
        // The expected ids are hashed from the same deployment names the reset uses, so the test
        // holds whatever those names are.
        const int32_t intId = MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(game::deployment::kStateResetInt)));
        const int32_t flagId = MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(game::deployment::kStateResetFlag)));
        EXPECT_EQ(reset->IntId, intId);
        EXPECT_EQ(reset->FlagId, flagId);
        const std::string ints = Recorder().Last("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)")->args;
        const std::string flags = Recorder().Last("MorvaEngine.Animator::SetBoolID(System.Int32,System.Boolean)")->args;
        // The recorded arguments are one line of text with the object in front, so the test looks
        // for the id and value pair inside it.
        EXPECT_NE(ints.find(std::to_string(intId) + ", 0"), std::string::npos) << ints;
        EXPECT_NE(flags.find(std::to_string(flagId) + ", false"), std::string::npos) << flags;
    }

    // [SECTION] SlotNameButton
    TEST_F(TableMotionTest, SlotNamesPickTheirSlotAndOthersNothing)
    {
        // A slot selects the bull table's chip kind of that number.
        Ref<game::CardGame3View> view = AddScript<game::CardGame3View>("Table");
        // A slot button holds no reference to the table; the view and the rules are reached
        // through statics, so both must exist before the first click.
        game::CardGame3View::instance = view;
        Ref<game::cardgame3::CardGame3Rules> rules = game::cardgame3::CardGame3Rules::EnsureCurrent();
        // Slot names count from index 0 and chip kinds from 1: the name at index 0 selects kind 1,
        // and the last selects kSlotNameCount.
        for (int32_t i = 0; i < game::deployment::kSlotNameCount; ++i)
        {
            Ref<game::SlotNameButton> button = AddScript<game::SlotNameButton>(game::deployment::kSlotNames[i]);
            EXPECT_TRUE(game::SlotNameButton::IsSlotName(button));
            button->OnClick();
            EXPECT_EQ(i + 1, rules->selectedChipKind) << i;
        }
        // A name outside the list must leave the choice as it was, which is the kind of the last
        // slot clicked in the loop.
        Ref<game::SlotNameButton> other = AddScript<game::SlotNameButton>("slot7");
        EXPECT_FALSE(game::SlotNameButton::IsSlotName(other));
        other->OnClick();
        EXPECT_EQ(game::deployment::kSlotNameCount, rules->selectedChipKind);
        // These statics outlive the test, so they are cleared lest the next one find this table.
        game::CardGame3View::instance = nullptr;
        game::TableRulesBase::SetCurrent(nullptr);
    }

    // The UI names no game: with the table's hooks taken away, a slot's chip choice and an
    // area pick are logged and skipped (the table there chooses nothing).
    TEST_F(TableMotionTest, WithoutTheTablesHooksChipsAndPicksAreLoggedAndSkipped)
    {
        // The hooks are statics shared by the whole test program, so they are kept here and put
        // back below.
        const auto savedChip = game::SlotNameButton::selectChip;
        const game::PanelHost::PickTable savedPick = game::PanelHost::pickTable;
        // Proves that the hooks are registered to begin with, so that taking them away means
        // something. A failed assertion leaves the test here, before anything has been changed.
        ASSERT_NE(savedChip, nullptr);
        ASSERT_NE(savedPick.carriedBy, nullptr);
        ASSERT_NE(savedPick.pick, nullptr);
        game::SlotNameButton::selectChip = nullptr;
        // An empty table takes both of its functions away at once.
        game::PanelHost::pickTable = game::PanelHost::PickTable{};
        // Static, so the sink below can write to it without a capture. It keeps its contents
        // between repeated runs in one process, hence the clear.
        static std::vector<std::string> s_Errors;
        s_Errors.clear();
        Ref<game::LevelLogSink> before = game::LevelLog::sink;
        // Only level 2 is collected, so messages of other levels cannot upset the exact comparison
        // at the end.
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            if (level == 2)
                s_Errors.push_back(quorax_test::Utf8(text));
        });
        Ref<MorvaEngine::GameObject> table = Engine().CreateGameObject("Table");
        game::CardGame3View::instance = AddScriptTo<game::CardGame3View>(table);
        Ref<game::cardgame3::CardGame3Rules> rules = game::cardgame3::CardGame3Rules::EnsureCurrent();
        // Taken after the rules exist and before the click; the click on the slot at index 1 would
        // otherwise choose kind 2.
        const int32_t chosen = rules->selectedChipKind;
        AddScript<game::SlotNameButton>(game::deployment::kSlotNames[1])->OnClick();
        Ref<game::PanelHost> pick = AddScript<game::PanelHost>(game::deployment::kPickNames[0]);
        pick->clickTarget = table;
        pick->OnObjectClicked();
        // The sink goes back as soon as the clicks are done, and the hooks with it, so later tests
        // log and pick as usual.
        game::LevelLog::sink = before;
        game::SlotNameButton::selectChip = savedChip;
        game::PanelHost::pickTable = savedPick;
        EXPECT_EQ(rules->selectedChipKind, chosen);
        const std::vector<std::string> expected = {
            "Nothing registered takes the table's chip choice.",
            "Nothing registered takes the table's area pick.",
        };
        // Comparing the whole list checks the order too, and that each missing hook is reported
        // exactly once.
        EXPECT_EQ(s_Errors, expected);
        game::PanelHost::Instance = nullptr;
        game::CardGame3View::instance = nullptr;
        game::TableRulesBase::SetCurrent(nullptr);
    }

    // [SECTION] SpriteFrameForwarder
    TEST_F(TableMotionTest, TheForwarderHandsTheFrameToItsComponentWhenThereIsOne)
    {
        // Starts without a component, so the first call has to pass without an error.
        Ref<game::SpriteFrameForwarder> forwarder = AddScript<game::SpriteFrameForwarder>("forwarder");
        forwarder->SetFrame(3);  // none set: nothing
        Ref<game::SpriteFrame> frames = AddScript<game::SpriteFrame>("frames");
        forwarder->Frames = frames;
        forwarder->SetFrame(4);
        EXPECT_EQ(frames->get_Frame(), 4);
        // Negative frames are handed on as they are, neither clamped nor skipped.
        forwarder->SetFrame(-1);
        EXPECT_EQ(frames->get_Frame(), -1);
        Engine().Destroy(frames);  // gone: equals null, nothing reaches it
        forwarder->SetFrame(7);
        // The forwarder still holds its reference to the destroyed component, so a bare pointer
        // check would let the 7 through. The engine's own equality with null stops it. The field
        // is read directly, and the -1 from before shows that nothing arrived.
        EXPECT_EQ(frames->Frame, -1);
    }

    // [SECTION] PieceRow and its pieces
    std::vector<std::string> s_Changes;
    constexpr const char* kGetEnabled = "MorvaEngine.Renderer::get_enabled()";
    constexpr const char* kSetEnabled = "MorvaEngine.Renderer::set_enabled(System.Boolean)";

    class PieceRowTest : public TableMotionTest
    {
    protected:
        void SetUp() override
        {
            TableMotionTest::SetUp();
            // The list is shared by all pieces of a test, in the order they announce, and would
            // otherwise carry over from the previous test.
            s_Changes.clear();
        }
        // With 0 renderers a piece keeps and announces values without touching any renderer, which
        // suits tests that look at values alone.
        Ref<game::PieceView> Piece(const std::string& name, int32_t renderers)
        {
            Ref<game::PieceView> piece = AddScript<game::PieceView>(name.c_str());
            piece->renderers = Array<Ref<MorvaEngine::Renderer>>::New(renderers);
            for (int32_t i = 0; i < renderers; ++i)
                piece->renderers->at(i) = Cast<MorvaEngine::Renderer>(Engine().AddComponent(piece->get_gameObject(), ClassOf<MorvaEngine::SkinnedMeshRenderer>()));
            // The delegate captures nothing and writes to the shared list as from>to, so one text
            // shows both sides of a change.
            piece->onValueChanged = game::PieceView::ValueChanged::Create([](int32_t from, int32_t to) {
                s_Changes.push_back(std::to_string(from) + ">" + std::to_string(to));
            });
            return piece;
        }
        // The record type the row accepts; any other object is refused, as the row test shows.
        static Ref<game::PieceRecord> Values(std::vector<int32_t> values)
        {
            Ref<game::PieceRecord> record = New<game::PieceRecord>();
            record->values = New<System::Collections::Generic::List<int32_t>>();
            for (int32_t v : values)
                record->values->Add(v);
            return record;
        }
    };

    TEST_F(PieceRowTest, APieceAnnouncesEachChangeOnceAndShowsOrHidesItsRenderers)
    {
        Ref<game::PieceView> piece = Piece("tile", 2);
        // A fixed answer: the fake does not follow set_enabled. The test therefore has to switch
        // it by hand after each hide or show.
        Recorder().SetResult(kGetEnabled, true);
        piece->SetValue(25);   // shown already: the renderers are left alone
        piece->SetValue(25);   // the same value: no call
        // Values are compared as bytes: 281 = 256 + 25 has the low byte 25, so it counts as the
        // value already there and announces nothing.
        piece->SetValue(281);  // the same low byte
        EXPECT_EQ(Recorder().Count(kSetEnabled), 0u);
        // -1 is the empty piece. It is hidden with one call for each of the two renderers, which
        // makes the count 2.
        piece->SetValue(-1);
        EXPECT_EQ(Recorder().Count(kSetEnabled), 2u);
        EXPECT_EQ(Recorder().Last(kSetEnabled)->args, "<SkinnedMeshRenderer>, false");
        Recorder().SetResult(kGetEnabled, false);
        // 0 is a value like others, not the empty one, so both renderers are switched back on and
        // the count goes from 2 to 4.
        piece->SetValue(0);  // blank: shown
        EXPECT_EQ(Recorder().Count(kSetEnabled), 4u);
        EXPECT_EQ(Recorder().Last(kSetEnabled)->args, "<SkinnedMeshRenderer>, true");
        Recorder().SetResult(kGetEnabled, true);
        // 200 does not fit a signed byte and is kept as 200 - 256 = -56. Judged by that byte the
        // piece would be hidden; judged by 200 it stays shown.
        piece->SetValue(200);  // kept as a signed byte, shown by the full value
        EXPECT_EQ(piece->GetValue(), -56);
        // The new side carries the full value (200), not the stored byte. The repeated 25 and the
        // 281 are absent.
        EXPECT_EQ(s_Changes, (std::vector<std::string>{ "0>25", "25>-1", "-1>0", "0>200" }));

        Ref<game::PieceView> bare = Piece("bare", 0);  // no renderers: visibility ignored
        bare->SetValue(-1);
        // Still 4, which covers two things: the bare piece made no call, and neither did the 200
        // before it.
        EXPECT_EQ(Recorder().Count(kSetEnabled), 4u);
        EXPECT_EQ(bare->GetValue(), -1);
    }

    TEST_F(PieceRowTest, ARowShowsTheRecordsValuesAndEmptiesThePiecesPastItsEnd)
    {
        Ref<game::PieceRow> row = AddScript<game::PieceRow>("row");
        row->PieceViews = Array<Ref<game::PieceView>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            row->PieceViews->at(i) = Piece("piece" + std::to_string(i), 0);
        // The last piece gets a value first, so that emptying it is seen on a filled piece. The
        // list is then cleared of this change.
        row->PieceViews->at(4)->SetValue(9);
        s_Changes.clear();
        // Calling through the base type checks that the row's own handling is reached from there.
        Ref<game::PieceGroup> group = row;  // reached through the group's step
        group->SetPieces(Values({ 11, 12, 13 }));
        std::vector<int32_t> shown;
        for (Ref<game::PieceView> piece : *row->PieceViews)
            shown.push_back(piece->GetValue());
        // Three values for five pieces: the pieces at index 3 and 4 get -1 instead of keeping what
        // they showed.
        EXPECT_EQ(shown, (std::vector<int32_t>{ 11, 12, 13, -1, -1 }));
        // Pieces are set from first to last. The one at index 3 announces 0>-1, since a fresh 0 is
        // not the same as empty.
        EXPECT_EQ(s_Changes, (std::vector<std::string>{ "0>11", "0>12", "0>13", "0>-1", "9>-1" }));

        // A longer record fills only the pieces there are; a record of another kind is refused.
        group->SetPieces(Values({ 1, 2, 3, 4, 5, 6 }));
        // Six values meet five pieces: the last piece takes the fifth, and the sixth is dropped
        // without an error.
        EXPECT_EQ(row->PieceViews->at(4)->GetValue(), 5);
        // Caught by hand because the managed error sits inside a wrapper, and its type can only be
        // checked after unwrapping.
        try
        {
            group->SetPieces(New<System::Object>());
            ADD_FAILURE() << "no error";
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            EXPECT_NE(As<System::InvalidCastException>(w.Exception()).Get(), nullptr);
        }
        // The refusal comes before any piece is touched, so the row still shows the previous
        // record.
        EXPECT_EQ(row->PieceViews->at(0)->GetValue(), 1);
    }
}

}  // namespace table_motion_tests
