// The small shared components: the dice sorted in the caller's array, the frame reveal's
// cycle, the drift's three snaps, the effect player's state names and the row layout's
// positions and refusal.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/EmptyGraphic.h"
#include "Game/Common/SmallComponentTexts.h"
#include "Game/Common/SmallComponents.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace small_shared_components_tests
{
    using namespace game_test;
    using MorvaEngine::Vector3;

    class SmallSharedComponentsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            s_Logged.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Logged.push_back(Utf8(text)); });
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
        static bool Logged(const std::string& part)
        {
            for (const std::string& line : s_Logged)
                if (line.find(part) != std::string::npos)
                    return true;
            return false;
        }
        static inline std::vector<std::string> s_Logged;
    };

    TEST_F(SmallSharedComponentsTest, DiceSortTheCallersArray)
    {
        Ref<game::DiceDisplay> dice = AddScript<game::DiceDisplay>("Dice");
        for (int32_t i = 0; i < 3; ++i)
            dice->items->Add(AddScript<game::UiItem>("Die"));
        Ref<Array<int32_t>> values = Array<int32_t>::New(3);
        values->at(0) = 5;
        values->at(1) = 2;
        values->at(2) = 4;
        dice->ShowSame(6, 1);
        EXPECT_TRUE(dice->allSame);
        dice->ShowSorted(values, 0);
        EXPECT_EQ(values->at(0), 2);
        EXPECT_EQ(values->at(1), 4);
        EXPECT_EQ(values->at(2), 5);
        EXPECT_FALSE(dice->allSame);
        EXPECT_EQ(dice->extraValue, 0);
    }

    TEST_F(SmallSharedComponentsTest, ImageSequenceRevealsOneMoreFramePerStep)
    {
        Ref<game::ImageSequence> sequence = AddScript<game::ImageSequence>("Reveal");
        for (int32_t i = 0; i < 3; ++i)
            sequence->frameObjects->Add(Engine().CreateGameObject("Frame", sequence->get_gameObject()));
        sequence->step = 2.0f;
        Engine().deltaTime = 0.5f;
        Engine().time = 0.0f;
        sequence->Start();
        // Not yet: the step is 2 frame times (1 s).
        Engine().time = 1.0f;
        sequence->Update();
        EXPECT_TRUE(sequence->frameObjects->get_Item(0)->get_activeSelf());
        const int32_t expected[] = { 0, 1, 2, 3, 0, 1 };
        for (int32_t shownNow : expected)
        {
            Engine().time += 1.5f;
            sequence->Update();
            int32_t active = 0;
            for (int32_t i = 0; i < 3; ++i)
                active += sequence->frameObjects->get_Item(i)->get_activeSelf() ? 1 : 0;
            EXPECT_EQ(active, shownNow);
            EXPECT_TRUE(shownNow == 0 || sequence->frameObjects->get_Item(shownNow - 1)->get_activeSelf());
        }
    }

    TEST_F(SmallSharedComponentsTest, PositionDriftStopsAfterTheThirdSnapBack)
    {
        Ref<game::PositionDrift> drift = AddScript<game::PositionDrift>("Drift");
        Ref<MorvaEngine::GameObject> target = Engine().CreateGameObject("Target");
        drift->target = target->get_transform();
        Engine().time = 0.0f;
        drift->Start();
        auto x = [&] { return target->get_transform()->get_position().x; };
        for (int32_t cycle = 1; cycle <= 3; ++cycle)
        {
            Engine().time += 1.0f;
            drift->Update();
            EXPECT_GT(x(), 0.05f) << cycle;
            Engine().time += 3.0f;
            drift->Update();
            EXPECT_FLOAT_EQ(x(), 0.0f) << cycle;
            EXPECT_EQ(drift->cycles, cycle);
        }
        Engine().time += 1.0f;
        drift->Update();
        EXPECT_FLOAT_EQ(x(), 0.0f);
    }

    TEST_F(SmallSharedComponentsTest, EffectStateNamesFallBackToTheDefault)
    {
        namespace texts = game::small_component_texts;
        EXPECT_EQ(Utf8(game::EffectPlayer::StateName(1)), texts::kEffectStates[1]);
        EXPECT_EQ(Utf8(game::EffectPlayer::StateName(3)), texts::kEffectDefaultState);
        EXPECT_EQ(Utf8(game::EffectPlayer::StateName(-1)), texts::kEffectDefaultState);
    }

    TEST_F(SmallSharedComponentsTest, ChildRowLayoutCentresUpToThreeAndLogsMore)
    {
        Ref<game::ChildRowLayout> layout = AddScript<game::ChildRowLayout>("Row");
        layout->children = Array<Ref<MorvaEngine::GameObject>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            layout->children->at(i) = Engine().CreateGameObject("Child", layout->get_gameObject());
        Ref<System::Collections::Generic::List<int32_t>> items = New<System::Collections::Generic::List<int32_t>>();
        items->Add(1);
        items->Add(2);
        layout->Arrange(items);
        EXPECT_FLOAT_EQ(layout->children->at(0)->get_transform()->get_localPosition().x, -80.0f);
        EXPECT_FLOAT_EQ(layout->children->at(1)->get_transform()->get_localPosition().x, 80.0f);
        EXPECT_FLOAT_EQ(layout->children->at(1)->get_transform()->get_localPosition().y, 15.0f);
        EXPECT_FALSE(layout->children->at(2)->get_activeSelf());
        items->Add(3);
        items->Add(4);
        layout->Arrange(items);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(layout->children->at(i)->get_activeSelf(), i < 4) << i;
        EXPECT_TRUE(Logged(game::small_component_texts::kRowLayoutError));
        EXPECT_FLOAT_EQ(layout->children->at(0)->get_transform()->get_localPosition().x, -80.0f);  // not moved
    }

    TEST_F(SmallSharedComponentsTest, TheEmptyGraphicLeavesNoGeometry)
    {
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("HitArea");
        Engine().AddComponent(go, ClassOf<MorvaEngine::RectTransform>());
        Ref<game::EmptyGraphic> graphic = AddScriptTo<game::EmptyGraphic>(go);
        Ref<MorvaEngine::UI::VertexHelper> vh = New<MorvaEngine::UI::VertexHelper>();
        vh->AddVert(Vector3(1, 2, 0), MorvaEngine::Color32(255, 255, 255, 255), MorvaEngine::Vector2(0, 0));
        graphic->OnPopulateMesh(vh);
        EXPECT_EQ(vh->get_currentVertCount(), 0);
        graphic->OnPopulateMesh(Ref<MorvaEngine::Mesh>());
        EXPECT_TRUE(Logged(game::EmptyGraphic::kMeshFormError));
        EXPECT_TRUE(graphic->get_raycastTarget());
    }
}
