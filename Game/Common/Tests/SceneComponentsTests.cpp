// The small scene components: the animator parameter resets (their calls recorded), the mesh
// UV grid over a fake mesh's UV channel, the client set-up component with its routines
// caught as they start, the UI bootstrap and the fixed line of a text list, and the position markers
// below the game root's UI object.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/AnimatorResets.h"
#include "Game/Session/AppServices.h"
#include "Game/Requests/ClientSetup.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/PositionMarkers.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/UI/UiBootstrap.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PanelBase.h"
#include "Game/UI/ScrollingTextList.h"
#include "Game/UI/Tests/Support/TextListBuilder.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/QuoraxKeptRefs.h"

using namespace game_test;
using MorvaEngine::Vector2;

QUORAX_REGISTER(game_test::SizedText, "SceneComponentsTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::Recorder;
    // The recorder's names are compared as whole strings, so both constants must keep the exact
    // signature, parameter types included. A mismatch would drop the calls from AnimatorCalls and
    // make the checks for an empty list pass.
    constexpr const char* kSetBool = "MorvaEngine.Animator::SetBoolString(System.String,System.Boolean)";
    constexpr const char* kSetInt = "MorvaEngine.Animator::SetIntegerString(System.String,System.Int32)";

    class SceneComponentsTest : public GameTest
    {
    protected:
        Ref<MorvaEngine::Animator> NewAnimator()
        {
            return Cast<MorvaEngine::Animator>(Engine().AddComponent(Engine().CreateGameObject("figure"), ClassOf<MorvaEngine::Animator>()));
        }
        // The animator calls in order, as "name(args)" without the receiver.
        static std::vector<std::string> AnimatorCalls()
        {
            // The short name is what lies between "::" and "(", for example SetBoolString. The
            // arguments start after the first ", ", which removes the receiver and leaves the
            // parameter name and its value.
            std::vector<std::string> calls;
            for (const fake_engine::RecordedCall& c : Recorder().All())
                if (c.name == kSetBool || c.name == kSetInt)
                    calls.push_back(c.name.substr(c.name.find("::") + 2, c.name.find('(') - c.name.find("::") - 2) + " " +
                                    c.args.substr(c.args.find(", ") + 2));
            return calls;
        }
    };

    // Both behaviours are called through the base type, as a state machine would call them.
    // Entering a state must leave the animator's parameters alone; the resets belong to the exit.
    TEST_F(SceneComponentsTest, ResetsRunWhenTheStateIsLeft)
    {
        Ref<MorvaEngine::Animator> animator = NewAnimator();
        Ref<MorvaEngine::StateMachineBehaviour> intReset = New<game::AnimatorIntReset>();
        Ref<MorvaEngine::StateMachineBehaviour> paramReset = New<game::AnimatorParamReset>();
        // Clears what creating the animator and the behaviours may have recorded. It is repeated
        // before the second exit, so that each list holds one behaviour's calls.
        Recorder().Reset();
        intReset->OnStateEnter(animator, MorvaEngine::AnimatorStateInfo{}, 0);
        paramReset->OnStateEnter(animator, MorvaEngine::AnimatorStateInfo{}, 0);
        EXPECT_TRUE(AnimatorCalls().empty());

        intReset->OnStateExit(animator, MorvaEngine::AnimatorStateInfo{}, 0);
        EXPECT_EQ(std::vector<std::string>{ "SetIntegerString \"action\", 0" }, AnimatorCalls());
        Recorder().Reset();
        paramReset->OnStateExit(animator, MorvaEngine::AnimatorStateInfo{}, 1);
        // The order is compared too: the bool goes first, then the three integers. The exit is
        // reported for layer 1 here and for layer 0 above.
        const std::vector<std::string> expected = { "SetBoolString \"busy\", false", "SetIntegerString \"action\", 0",
                                                    "SetIntegerString \"pose\", 0", "SetIntegerString \"effect\", 0" };
        EXPECT_EQ(expected, AnimatorCalls());
    }

    // Builds grids over a fake mesh whose UVs the test chooses, so the expected cell coordinates
    // can be worked out by hand. The texture width can be changed to reach the case of an atlas
    // without cells.
    class MeshUVGridTest : public SceneComponentsTest
    {
    protected:
        // A grid over the atlas 1024 x 512 with 80 x 120 cells and margin 2, its mesh's UVs
        // the given ones.
        Ref<game::MeshUVGrid> MakeGrid(int32_t mode, std::vector<Vector2> uvs, int32_t width = 1024)
        {
            Ref<MorvaEngine::Mesh> mesh = New<MorvaEngine::Mesh>();
            Ref<game::MeshUVGrid::UVList> list = New<game::MeshUVGrid::UVList>();
            Ref<System::Collections::Generic::List<MorvaEngine::Vector3>> vertices = New<System::Collections::Generic::List<MorvaEngine::Vector3>>();
            for (const Vector2& uv : uvs)
            {
                list->Add(uv);
                // One vertex for each UV keeps the two channels equally long. The vertices are
                // handed to the mesh before the UVs that belong to them.
                vertices->Add(MorvaEngine::Vector3(uv.x, uv.y, 0));
            }
            mesh->SetVertices(vertices);
            mesh->SetUVs(0, list);
            Ref<game::MeshUVGridSettings> settings = New<game::MeshUVGridSettings>();
            settings->textureWidth = width;
            settings->textureHeight = 512;
            settings->cellWidth = 80;
            settings->cellHeight = 120;
            settings->cellMargin = 2;
            settings->mesh = mesh;
            Ref<game::MeshUVGrid> grid = AddScript<game::MeshUVGrid>("card");
            grid->settings = settings;
            grid->mode = mode;
            // Init runs last, when the settings, their mesh and the mode are already in place.
            grid->Init();
            return grid;
        }
    };

    // A cell takes its margin on both sides, so the step across is (80 + 2 * 2) / 1024 =
    // 0.08203125 and the step down is -(120 + 2 * 2) / 512 = -0.2421875. The second is negative
    // because rows are counted against the direction of v.
    TEST_F(MeshUVGridTest, GridSizeAndCellStep)
    {
        Ref<game::MeshUVGrid> grid = MakeGrid(1, { Vector2(0, 1) });
        EXPECT_FLOAT_EQ(0.08203125f, grid->get_CellSize().x);
        EXPECT_FLOAT_EQ(-0.2421875f, grid->get_CellSize().y);
        ASSERT_EQ(1, grid->get_BaseUVs()->get_Count());
        // The counts are read after a first GetCell, an order the other grid tests keep too. 1024
        // / 84 leaves 12 whole columns and 512 / 124 leaves 4 whole rows; the remainders are not
        // used.
        grid->GetCell(0, 0);
        EXPECT_EQ(12, grid->get_Columns());
        EXPECT_EQ(4, grid->get_Rows());
    }

    // The point (0, 1) lands on the cell's starting corner and (1, 0) on the opposite one. For
    // column 5, u runs from 0.41015625 to 0.4921875; for row 3, v runs from -0.7265625 to
    // -0.96875. Column 11 and row 3 are the last ones of this atlas.
    TEST_F(MeshUVGridTest, ModeOneScalesTheUnitSquareIntoEachCell)
    {
        Ref<game::MeshUVGrid> grid = MakeGrid(1, { Vector2(0, 1), Vector2(1, 0) });
        const Vector2 step = grid->get_CellSize();
        for (int32_t i : { 0, 5, 11 })
        {
            for (int32_t j : { 0, 3 })
            {
                Ref<game::MeshUVGrid::UVList> cell = grid->GetCell(i, j);
                ASSERT_EQ(2, cell->get_Count());
                EXPECT_FLOAT_EQ(step.x * i, cell->get_Item(0).x);
                EXPECT_FLOAT_EQ(step.y * j, cell->get_Item(0).y);
                EXPECT_FLOAT_EQ(step.x * (i + 1), cell->get_Item(1).x);
                EXPECT_FLOAT_EQ(step.y * (j + 1), cell->get_Item(1).y);
            }
        }
    }

    // Mode 0 keeps the mesh's own UVs and shifts them by whole steps. For cell (2, 1), u becomes
    // 0.25 + 0.1640625 = 0.4140625 and v becomes 0.5 - 0.2421875 = 0.2578125.
    TEST_F(MeshUVGridTest, ModeZeroOffsetsOtherModesGiveEmptyCells)
    {
        Ref<game::MeshUVGrid> offsetGrid = MakeGrid(0, { Vector2(0.25f, 0.5f) });
        const Vector2 step = offsetGrid->get_CellSize();
        Ref<game::MeshUVGrid::UVList> cell = offsetGrid->GetCell(2, 1);
        ASSERT_EQ(1, cell->get_Count());
        EXPECT_FLOAT_EQ(0.25f + 2 * step.x, cell->get_Item(0).x);
        EXPECT_FLOAT_EQ(0.5f + step.y, cell->get_Item(0).y);

        // Another mode still yields a list for each cell, with no points in it, and the column
        // count is worked out as usual. A caller gets an empty list and not null.
        Ref<game::MeshUVGrid> emptyGrid = MakeGrid(2, { Vector2(0, 1), Vector2(1, 0) });
        EXPECT_EQ(0, emptyGrid->GetCell(3, 2)->get_Count());
        EXPECT_EQ(12, emptyGrid->get_Columns());
    }

    // The checks compare pointers. One coordinate outside the grid is enough to get cell (0, 0);
    // the other is not kept and nothing is clamped to the edge. As the stored lists are handed
    // out, a caller that changes one changes it for everybody.
    TEST_F(MeshUVGridTest, OutsideTheGridIsCellZeroAndCellsAreBuiltOnce)
    {
        Ref<game::MeshUVGrid> grid = MakeGrid(1, { Vector2(0, 1) });
        Ref<game::MeshUVGrid::UVList> first = grid->GetCell(0, 0);
        EXPECT_EQ(first.Get(), grid->GetCell(-1, 0).Get());
        EXPECT_EQ(first.Get(), grid->GetCell(grid->get_Columns(), 0).Get());
        EXPECT_EQ(first.Get(), grid->GetCell(0, grid->get_Rows()).Get());
        EXPECT_EQ(first.Get(), grid->GetCell(0, -1).Get());
        EXPECT_NE(first.Get(), grid->GetCell(1, 0).Get());
        EXPECT_EQ(grid->GetCell(1, 0).Get(), grid->GetCell(1, 0).Get());  // the stored list, not a copy
    }

    // A width of 50 is less than the 84 of one cell, so there are no columns. Cell zero, the
    // fallback for indexes outside the grid, does not exist either, and GetCell raises.
    TEST_F(MeshUVGridTest, AnAtlasSmallerThanOneCellHasNoCells)
    {
        Ref<game::MeshUVGrid> grid = MakeGrid(1, { Vector2(0, 1) }, 50);
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { grid->GetCell(0, 0); }));
        EXPECT_EQ(0, grid->get_Columns());
    }
}

namespace
{
    using game::ClientSetup;

    // The base is 10000 for each unit of gameId, so 3 gives 30000, and a new component's 110000
    // corresponds to 11. Without a reply the user number is 10000.
    TEST_F(SceneComponentsTest, ClientIdBaseAndUserNumber)
    {
        Ref<ClientSetup> setup = AddScript<ClientSetup>("client");
        EXPECT_EQ(110000, setup->get_IdBase());
        EXPECT_EQ(10000, setup->GetUserNumber());
        setup->gameId = 3;
        EXPECT_EQ(30000, setup->get_IdBase());
    }

    // The reply's number becomes the user number and its text the shared API's identity text. The
    // mode text is not part of the reply; it is the component's own constant.
    TEST_F(SceneComponentsTest, AnIdentityReplyReachesTheRequestApi)
    {
        Ref<ClientSetup> setup = AddScript<ClientSetup>("client");
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // The capture must exist before the call, since it has to see the line logged while the
        // reply is handled.
        GameLogCapture log;
        setup->OnIdentityReply(QUORAX_STR("{\"number\":4711,\"text\":\"guest-9\"}"));
        EXPECT_EQ("guest-9", Utf8(api->identityText));
        EXPECT_EQ(ClientSetup::kModeText, Utf8(api->modeText));
        EXPECT_EQ(4711, setup->GetUserNumber());
        EXPECT_TRUE(log.Contains(std::string(ClientSetup::kIdentityLog) + "4711" + ClientSetup::kIdentitySeparator + "guest-9"));
    }

    // The three values are seeded with texts of their own, so that a partial update would show.
    // The one message logged carries the user number still in force, 321, read from
    // userNumberText.
    TEST_F(SceneComponentsTest, AReplyThatDoesNotReadChangesNothing)
    {
        Ref<ClientSetup> setup = AddScript<ClientSetup>("client");
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->identityText = QUORAX_STR("kept");
        api->modeText = QUORAX_STR("kept mode");
        setup->userNumberText = QUORAX_STR("321");
        GameLogCapture log;
        setup->OnIdentityReply(QUORAX_STR("{not json"));
        EXPECT_EQ("kept", Utf8(api->identityText));
        EXPECT_EQ("kept mode", Utf8(api->modeText));
        EXPECT_EQ(321, setup->GetUserNumber());
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_EQ(std::string(ClientSetup::kBadReply) + "321", log.Messages()[0]);
    }

    // The routines the component starts, caught in order.
    quorax::KeptRefs<System::Collections::IEnumerator>* s_Started;
    // Keeps the routine without running it and returns null in place of a coroutine handle. The
    // test then steps each routine by hand and decides when it goes on.
    QuoraxObject* CatchRoutine(QuoraxObject*, QuoraxObject* routine)
    {
        s_Started->push_back(Ref<System::Collections::IEnumerator>::FromObject(routine));
        return nullptr;
    }

    // Begin sets the services up at once and starts one startup routine. That routine's first step
    // starts the five waits, so six routines are caught in all, the startup at index 0.
    TEST_F(SceneComponentsTest, BeginSetsUpOnceAndStartsFiveWaits)
    {
        Ref<ClientSetup> setup = AddScript<ClientSetup>("client");
        quorax::KeptRefs<System::Collections::IEnumerator> started;
        s_Started = &started;
        // The hook has to be in place before Begin, which starts the first routine itself.
        fake_engine::CoroutineHooks::SetStart(&CatchRoutine);
        setup->Begin();
        EXPECT_TRUE(game::AppServices::get_IsSetUp());
        ASSERT_EQ(1u, started.size());
        Ref<System::Collections::IEnumerator> startup = started[0];
        {
            GameLogCapture log;
            // The first step starts the waits, writes two log lines and yields the boxed 1111. The
            // next step ends the routine.
            ASSERT_TRUE(startup->MoveNext());
            EXPECT_EQ(1 + 5u, started.size());  // all five at once, within the first step
            EXPECT_EQ(2u, log.Messages().size());
        }
        EXPECT_EQ(1111, Unbox<int32_t>(startup->get_Current()));
        EXPECT_FALSE(startup->MoveNext());
        // Starts at 1 to leave out the startup routine. Each wait yields null three times, then
        // the boxed 222, and then ends, so it takes five MoveNext calls to run out.
        for (size_t i = 1; i < started.size(); ++i)
        {
            Ref<System::Collections::IEnumerator> wait = started[i];
            for (int step = 0; step < 3; ++step)
            {
                ASSERT_TRUE(wait->MoveNext());
                EXPECT_EQ(nullptr, wait->get_Current().Get());
            }
            ASSERT_TRUE(wait->MoveNext());
            EXPECT_EQ(222, Unbox<int32_t>(wait->get_Current()));
            EXPECT_FALSE(wait->MoveNext());
        }
        EXPECT_TRUE(Raises<System::NotSupportedException>([&] { started[1]->Reset(); }));
        // Taken out at the end, because the hook would otherwise go on writing through s_Started
        // to a list that ends with this test.
        fake_engine::CoroutineHooks::SetStart(nullptr);
    }
}

namespace
{
    // The UI framework's set-up installs the sink that writes the levelled log to the engine's.
    TEST_F(SceneComponentsTest, EnsureUiSetsTheServiceUpOnceAndWarnsAboutTheLogLevel)
    {
        // The level is a static shared with other tests, so it is kept here and put back at the
        // end. It is set to 1 for the warning the first call is expected to give.
        const int32_t keptLevel = game::BaseFun::sharedLogLevel;
        game::BaseFun::sharedLogLevel = 1;
        {
            GameLogCapture log;
            game::UiBootstrap::EnsureUi();
            EXPECT_TRUE(log.Contains(game::UiBootstrap::kEnsureLog));
            const std::vector<std::string> messages = log.Messages();
            // The messages are counted and not merely searched, so a warning given twice in one
            // call would fail.
            EXPECT_EQ(1, std::count(messages.begin(), messages.end(), std::string(game::UiBootstrap::kLogLevelWarning)));
        }
        EXPECT_NE(nullptr, game::GameUi::Instance.Get());
        // The UI service and the panel registry's host must be the same object, not two instances
        // of the service.
        EXPECT_EQ(game::GameUi::Instance.Get(), game::PanelRegistry::Host.Get());
        {
            // A second capture sees just the second call. Its empty log shows that neither the
            // set-up line nor the warning is repeated.
            GameLogCapture log;
            game::UiBootstrap::EnsureUi();
            EXPECT_TRUE(log.Messages().empty());
        }
        game::BaseFun::sharedLogLevel = keptLevel;
    }

    // Start is called by hand, as no engine loop runs here. The next clone is prepared with a
    // height of 30 before that, and with this one line the content height becomes exactly 30.
    TEST_F(SceneComponentsTest, FixedLineAdderAppendsItsLineAndTheListGrows)
    {
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        Ref<game::ScrollingTextList> list = TextListBuilder::List(300.0f, 100.0f, 10, false);
        TextListBuilder::NextClone(30.0f, 10.0f, false);
        Ref<game::FixedLineAdder> adder = AddScript<game::FixedLineAdder>("adder");
        adder->textList = list;
        adder->Start();
        ASSERT_EQ(1, list->get_Count());
        EXPECT_EQ(game::FixedLineAdder::kLine, Utf8(list->GetRecord(0)->secondText));
        EXPECT_EQ(30.0f, list->ContentHeight);
        // This fixture has no TearDown for the transform class and the spatial fakes, so the test
        // puts both back itself.
        Engine().transformClass = nullptr;
        fake_engine::SpatialFakes::Get().Reset();
    }
}

namespace
{
    // Sets up a game root with a UI object for the markers to hang under. The root is a single
    // shared instance, so it is forgotten before this one wakes and again afterwards; otherwise a
    // test could meet another test's UI object.
    class PositionMarkersTest : public SceneComponentsTest
    {
    protected:
        void SetUp() override
        {
            SceneComponentsTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // a UI scene
            ForgetRootInstance();
            ui = Engine().CreateGameObject("UI");
            Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
            root->uiRoot = ui;
            // Awake is called by hand, after uiRoot is set and before the markers component is
            // added.
            root->Awake();
            markers = AddScript<game::PositionMarkers>("Table");
        }
        void TearDown() override
        {
            ForgetRootInstance();
            fake_engine::SpatialFakes::Get().Reset();
            SceneComponentsTest::TearDown();
        }
        // Gives each position its own values: index i becomes (i, 2 * i, 0.5). A marker placed at
        // another index's position, or with x and y exchanged, can be told apart from index 1 on.
        static Ref<Array<MorvaEngine::Vector3>> Positions(int32_t n)
        {
            Ref<Array<MorvaEngine::Vector3>> p = Array<MorvaEngine::Vector3>::New(n);
            for (int32_t i = 0; i < n; ++i)
                p->at(i) = MorvaEngine::Vector3((float)i, 2.0f * i, 0.5f);
            return p;
        }
        // Lists the indexes of the enabled markers. The marker array has to exist already, so the
        // tests call ShowMarkers first, if need be with no positions.
        std::vector<int> Shown()
        {
            std::vector<int> shown;
            for (int32_t i = 0; i < markers->get_Markers()->get_Length(); ++i)
                if (markers->get_Markers()->at(i)->get_enabled())
                    shown.push_back(i);
            return shown;
        }
        Ref<MorvaEngine::GameObject> ui;
        Ref<game::PositionMarkers> markers;
    };

    // Showing zero positions is enough to create the full set, all disabled. Later calls reuse the
    // same array and the same root, whatever count they are given.
    TEST_F(PositionMarkersTest, FourteenHiddenMarkersAreCreatedOnceUnderTheUiRoot)
    {
        markers->ShowMarkers(Positions(0));
        Ref<Array<Ref<MorvaEngine::UI::Image>>> made = markers->get_Markers();
        ASSERT_EQ(game::PositionMarkers::kMarkerCount, made->get_Length());
        EXPECT_TRUE(Shown().empty());
        Ref<MorvaEngine::Transform> rootTransform = markers->get_Root()->get_transform();
        EXPECT_EQ(ui->get_transform().Get(), rootTransform->get_parent().Get());
        EXPECT_EQ(game::PositionMarkers::kRootName, Utf8(markers->get_Root()->get_name()));
        for (int32_t i = 0; i < made->get_Length(); ++i)
        {
            Ref<MorvaEngine::UI::Image> image = made->at(i);
            EXPECT_FALSE(image->get_raycastTarget());
            EXPECT_EQ(rootTransform.Get(), image->get_transform()->get_parent().Get());
            Ref<MorvaEngine::RectTransform> rect = Cast<MorvaEngine::RectTransform>(image->get_transform());
            EXPECT_EQ(40.0f, rect->get_sizeDelta().x);
            EXPECT_EQ(46.0f, rect->get_sizeDelta().y);
            EXPECT_EQ(nullptr, image->get_sprite().Get());  // no marker sprite is loaded here
        }
        // The scale is recorded fourteen times, once for every marker.
        EXPECT_EQ(14u, Recorder().Count("MorvaEngine.Transform::INTERNAL_set_localScale(MorvaEngine.Vector3&)"));
        // Neither an explicit second creation nor another showing may build new markers. The
        // pointers checked below would differ if the array or the root had been replaced.
        markers->CreateMarkers(3);
        markers->ShowMarkers(Positions(2));
        EXPECT_EQ(made.Get(), markers->get_Markers().Get());
        EXPECT_EQ(rootTransform.Get(), markers->get_Root()->get_transform().Get());
    }

    // The markers are used from the front: n positions enable indexes 0 to n - 1 and disable the
    // others. Going from 9 to 5 hides 5 to 8, and an empty array hides them all.
    TEST_F(PositionMarkersTest, FewerPositionsHideTheRest)
    {
        markers->ShowMarkers(Positions(9));
        EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8 }), Shown());
        // Marker 8 is the last of the nine, so its expected place is (8, 16, 0.5).
        const MorvaEngine::Vector3 placed = markers->get_Markers()->at(8)->get_transform()->get_position();
        EXPECT_EQ(8.0f, placed.x);
        EXPECT_EQ(16.0f, placed.y);
        EXPECT_EQ(0.5f, placed.z);
        markers->ShowMarkers(Positions(5));
        EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3, 4 }), Shown());
        markers->ShowMarkers(Positions(0));
        EXPECT_TRUE(Shown().empty());
    }

    // The fake records destroys; the engine's take the markers with the root.
    TEST_F(PositionMarkersTest, DestroyingTheComponentDestroysTheMarkerRoot)
    {
        constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
        // Before the first ShowMarkers there is no root, so OnDestroy must cope with that and
        // destroy nothing.
        markers->OnDestroy();  // nothing created yet
        EXPECT_EQ(0u, Recorder().Count(kDestroy));
        markers->ShowMarkers(Positions(1));
        markers->OnDestroy();
        // A single destroy is recorded, for the root object and with no delay. The markers are its
        // children and get no calls of their own.
        ASSERT_EQ(1u, Recorder().Count(kDestroy));
        EXPECT_EQ("<GameObject>, 0", Recorder().Last(kDestroy)->args);
        // Destroyed through the fake engine directly, which does not add to the recorded calls.
        // The count staying at 1 shows that OnDestroy notices the root is gone.
        Engine().Destroy(markers->get_Root());  // already gone: nothing more
        markers->OnDestroy();
        EXPECT_EQ(1u, Recorder().Count(kDestroy));
    }
}
