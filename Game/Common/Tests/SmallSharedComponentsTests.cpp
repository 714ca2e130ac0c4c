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
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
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
            Engine().transformClass = nullptr;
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

    // [SECTION] The row spawner and the score row
    TEST_F(SmallSharedComponentsTest, KeyASpawnsARowOfThirtyClones)
    {
        constexpr const char* kClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
        Ref<game::PrefabRowSpawner> spawner = AddScript<game::PrefabRowSpawner>("Spawner");
        spawner->Reset();
        EXPECT_EQ(spawner->step, 25);
        spawner->SpawnRow();  // no prefab, no parent: nothing
        EXPECT_EQ(fake_engine::Recorder().Count(kClone), 0u);
        spawner->prefab = Engine().CreateGameObject("Prefab");
        spawner->parent = Engine().CreateGameObject("Row")->get_transform();
        spawner->startX = -100;
        spawner->startY = 40;
        std::vector<Ref<MorvaEngine::GameObject>> clones;
        for (int32_t i = 0; i < game::PrefabRowSpawner::kRowLength; ++i)
        {
            clones.push_back(Engine().CreateGameObject("Clone"));
            fake_engine::Recorder().QueueObjectResult(kClone, clones.back().GetObject());
        }
        spawner->Update();  // no key: nothing
        EXPECT_EQ(fake_engine::Recorder().Count(kClone), 0u);
        Engine().keysDown.set(game::PrefabRowSpawner::kSpawnKey);
        spawner->Update();
        Engine().keysDown.reset();
        EXPECT_EQ(fake_engine::Recorder().Count(kClone), 30u);
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Transform::set_parentInternal(MorvaEngine.Transform)"), 30u);
        for (int32_t i : { 0, 1, 29 })
        {
            EXPECT_EQ(clones[i]->get_transform()->get_localPosition(), Vector3((float)(-100 + 25 * i), 40.0f, 0.0f)) << i;
        }
        EXPECT_EQ(spawner->lastClone.Get(), clones.back().Get());
    }

    TEST_F(SmallSharedComponentsTest, AScoreRowShowsItsSignsStyleAndItsIcon)
    {
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // UI objects
        Ref<game::ScoreRowView> view = AddScript<game::ScoreRowView>("Row");
        view->badgeSwitch = AddScript<game::ObjectToggle>("Badge");
        view->iconImage = AddScript<MorvaEngine::UI::Image>("Icon");
        view->scoreLabel = AddScript<game::TextLabel>("Score");
        view->nameText = AddScript<MorvaEngine::UI::Text>("Name");
        view->numberText = AddScript<MorvaEngine::UI::Text>("Number");
        Ref<Array<Ref<game::TextLabelSprites>>> styles = Array<Ref<game::TextLabelSprites>>::New(2);
        styles->at(0) = AddScript<game::TextLabelSprites>("Plus");
        styles->at(1) = AddScript<game::TextLabelSprites>("Minus");
        struct Case
        {
            int32_t score;
            int32_t style;
            const char* text;
        };
        for (const Case c : { Case{ 12, 0, "+12" }, Case{ 0, 1, "0" }, Case{ -3, 1, "-3" } })
        {
            Ref<game::ScoreRow> row = New<game::ScoreRow>();
            row->badge = c.score > 0;
            row->icon = 0;
            row->score = c.score;
            row->name = Str("Ann");
            row->number = 42;
            view->Show(row, styles);
            EXPECT_EQ(view->scoreLabel->spriteSet.Get(), styles->at(c.style).Get()) << c.score;
            EXPECT_EQ(Utf8(view->scoreLabel->get_Tag()), c.text);
            EXPECT_EQ(view->badgeSwitch->get_enabled(), c.score > 0);
            EXPECT_FALSE(view->iconImage->get_enabled());
            EXPECT_EQ(Utf8(view->nameText->get_text()), "Ann");
            EXPECT_EQ(Utf8(view->numberText->get_text()), "42");
        }
        // Without styles the score stays as it was.
        Ref<game::ScoreRow> row = New<game::ScoreRow>();
        row->score = 99;
        row->icon = 2;
        row->name = Str("Bo");
        view->Show(row, nullptr);
        EXPECT_EQ(Utf8(view->scoreLabel->get_Tag()), "-3");
        EXPECT_TRUE(view->iconImage->get_enabled());
        EXPECT_EQ(Utf8(game::ScoreRowView::IconName(2)), game::small_component_texts::kIconNames[1]);
        EXPECT_EQ(Utf8(game::ScoreRowView::IconName(4)), "");
        EXPECT_EQ(game::ScoreRowView::IconSprite(0).Get(), nullptr);
    }

    // The two behaviour-less types still come from the scene data: each must be a registered
    // class, and the event must keep the listeners its field is given.
    TEST_F(SmallSharedComponentsTest, TheMarkerGoesOnAnObjectAndThePlainEventCallsItsListeners)
    {
        Ref<game::MarkerComponent> marker = AddScript<game::MarkerComponent>("Tagged");
        ASSERT_TRUE(marker);
        EXPECT_EQ(std::string("MarkerComponent"), Utf8(marker->GetType()->get_Name()));
        Ref<game::PlainEvent> event = New<game::PlainEvent>();
        static int s_Calls;
        s_Calls = 0;
        event->AddListener(MorvaEngine::Events::MorvaAction<>::Create([] { ++s_Calls; }));
        event->Invoke();
        event->Invoke();
        EXPECT_EQ(2, s_Calls);
    }
}
