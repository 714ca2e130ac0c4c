// The small scene components: the animator parameter resets (their calls recorded), the mesh
// UV grid over a fake mesh's UV channel, the client set-up component with its routines
// caught as they start, the UI bootstrap and the fixed line of a text list, ...
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/AnimatorResets.h"
#include "Game/Common/AppServices.h"
#include "Game/Common/ClientSetup.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/UiBootstrap.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/PanelBase.h"
#include "Game/UI/TextListWidget.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace game_test;
using MorvaEngine::Vector2;

namespace
{
    using fake_engine::Recorder;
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
            std::vector<std::string> calls;
            for (const fake_engine::RecordedCall& c : Recorder().All())
                if (c.name == kSetBool || c.name == kSetInt)
                    calls.push_back(c.name.substr(c.name.find("::") + 2, c.name.find('(') - c.name.find("::") - 2) + " " +
                                    c.args.substr(c.args.find(", ") + 2));
            return calls;
        }
    };

    TEST_F(SceneComponentsTest, ResetsRunWhenTheStateIsLeft)
    {
        Ref<MorvaEngine::Animator> animator = NewAnimator();
        Ref<MorvaEngine::StateMachineBehaviour> intReset = New<game::AnimatorIntReset>();
        Ref<MorvaEngine::StateMachineBehaviour> paramReset = New<game::AnimatorParamReset>();
        Recorder().Reset();
        intReset->OnStateEnter(animator, MorvaEngine::AnimatorStateInfo{}, 0);
        paramReset->OnStateEnter(animator, MorvaEngine::AnimatorStateInfo{}, 0);
        EXPECT_TRUE(AnimatorCalls().empty());

        intReset->OnStateExit(animator, MorvaEngine::AnimatorStateInfo{}, 0);
        EXPECT_EQ(std::vector<std::string>{ "SetIntegerString \"action\", 0" }, AnimatorCalls());
        Recorder().Reset();
        paramReset->OnStateExit(animator, MorvaEngine::AnimatorStateInfo{}, 1);
        const std::vector<std::string> expected = { "SetBoolString \"busy\", false", "SetIntegerString \"action\", 0",
                                                    "SetIntegerString \"pose\", 0", "SetIntegerString \"effect\", 0" };
        EXPECT_EQ(expected, AnimatorCalls());
    }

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
            grid->Init();
            return grid;
        }
    };

    TEST_F(MeshUVGridTest, GridSizeAndCellStep)
    {
        Ref<game::MeshUVGrid> grid = MakeGrid(1, { Vector2(0, 1) });
        EXPECT_FLOAT_EQ(0.08203125f, grid->get_CellSize().x);
        EXPECT_FLOAT_EQ(-0.2421875f, grid->get_CellSize().y);
        ASSERT_EQ(1, grid->get_BaseUVs()->get_Count());
        grid->GetCell(0, 0);
        EXPECT_EQ(12, grid->get_Columns());
        EXPECT_EQ(4, grid->get_Rows());
    }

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

    TEST_F(MeshUVGridTest, ModeZeroOffsetsOtherModesGiveEmptyCells)
    {
        Ref<game::MeshUVGrid> offsetGrid = MakeGrid(0, { Vector2(0.25f, 0.5f) });
        const Vector2 step = offsetGrid->get_CellSize();
        Ref<game::MeshUVGrid::UVList> cell = offsetGrid->GetCell(2, 1);
        ASSERT_EQ(1, cell->get_Count());
        EXPECT_FLOAT_EQ(0.25f + 2 * step.x, cell->get_Item(0).x);
        EXPECT_FLOAT_EQ(0.5f + step.y, cell->get_Item(0).y);

        Ref<game::MeshUVGrid> emptyGrid = MakeGrid(2, { Vector2(0, 1), Vector2(1, 0) });
        EXPECT_EQ(0, emptyGrid->GetCell(3, 2)->get_Count());
        EXPECT_EQ(12, emptyGrid->get_Columns());
    }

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

    TEST_F(SceneComponentsTest, ClientIdBaseAndUserNumber)
    {
        Ref<ClientSetup> setup = AddScript<ClientSetup>("client");
        EXPECT_EQ(110000, setup->get_IdBase());
        EXPECT_EQ(10000, setup->GetUserNumber());
        setup->gameId = 3;
        EXPECT_EQ(30000, setup->get_IdBase());
    }

    TEST_F(SceneComponentsTest, AnIdentityReplyReachesTheRequestApi)
    {
        Ref<ClientSetup> setup = AddScript<ClientSetup>("client");
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        GameLogCapture log;
        setup->OnIdentityReply(QUORAX_STR("{\"number\":4711,\"text\":\"guest-9\"}"));
        EXPECT_EQ("guest-9", Utf8(api->identityText));
        EXPECT_EQ(ClientSetup::kModeText, Utf8(api->modeText));
        EXPECT_EQ(4711, setup->GetUserNumber());
        EXPECT_TRUE(log.Contains(std::string(ClientSetup::kIdentityLog) + "4711" + ClientSetup::kIdentitySeparator + "guest-9"));
    }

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
    std::vector<Ref<System::Collections::IEnumerator>>* s_Started;
    QuoraxObject* CatchRoutine(QuoraxObject*, QuoraxObject* routine)
    {
        s_Started->push_back(Ref<System::Collections::IEnumerator>::FromObject(routine));
        return nullptr;
    }

    TEST_F(SceneComponentsTest, BeginSetsUpOnceAndStartsFiveWaits)
    {
        Ref<ClientSetup> setup = AddScript<ClientSetup>("client");
        std::vector<Ref<System::Collections::IEnumerator>> started;
        s_Started = &started;
        fake_engine::CoroutineHooks::SetStart(&CatchRoutine);
        setup->Begin();
        EXPECT_TRUE(game::AppServices::get_IsSetUp());
        ASSERT_EQ(1u, started.size());
        Ref<System::Collections::IEnumerator> startup = started[0];
        {
            GameLogCapture log;
            ASSERT_TRUE(startup->MoveNext());
            EXPECT_EQ(1 + 5u, started.size());  // all five at once, within the first step
            EXPECT_EQ(2u, log.Messages().size());
        }
        EXPECT_EQ(1111, Unbox<int32_t>(startup->get_Current()));
        EXPECT_FALSE(startup->MoveNext());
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
        fake_engine::CoroutineHooks::SetStart(nullptr);
    }
}

namespace
{
    // The UI framework's set-up installs the sink that writes the levelled log to the engine's.
    TEST_F(SceneComponentsTest, EnsureUiSetsTheServiceUpOnceAndWarnsAboutTheLogLevel)
    {
        const int32_t keptLevel = game::BaseFun::sharedLogLevel;
        game::BaseFun::sharedLogLevel = 1;
        {
            GameLogCapture log;
            game::UiBootstrap::EnsureUi();
            EXPECT_TRUE(log.Contains(game::UiBootstrap::kEnsureLog));
            const std::vector<std::string> messages = log.Messages();
            EXPECT_EQ(1, std::count(messages.begin(), messages.end(), std::string(game::UiBootstrap::kLogLevelWarning)));
        }
        EXPECT_NE(nullptr, game::GameUi::Instance.Get());
        EXPECT_NE(nullptr, game::PanelRegistry::instance.Get());
        {
            GameLogCapture log;
            game::UiBootstrap::EnsureUi();
            EXPECT_TRUE(log.Messages().empty());
        }
        game::BaseFun::sharedLogLevel = keptLevel;
    }

    TEST_F(SceneComponentsTest, FixedLineAdderAppendsItsLineAndTheListGrows)
    {
        Ref<game::TextListWidget> list = AddScript<game::TextListWidget>("list");
        Ref<game::TextListEntry> first = New<game::TextListEntry>();
        first->text = QUORAX_STR("two\nlines");
        list->Add(first);
        EXPECT_EQ(2 * game::TextListWidget::kLineHeight, list->get_ContentHeight());
        Ref<game::FixedLineAdder> adder = AddScript<game::FixedLineAdder>("adder");
        adder->textList = list;
        adder->Start();
        ASSERT_EQ(2, list->get_Count());
        EXPECT_EQ(game::FixedLineAdder::kLine, Utf8(list->GetEntry(1)->text));
        EXPECT_EQ(3 * game::TextListWidget::kLineHeight, list->get_ContentHeight());
    }
}
