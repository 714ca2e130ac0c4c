// The way from the hall to the club screen and back, as the player takes it: the hall's club
// command switches the scene, the hall's scene goes and the club's comes (its data wait, poll
// and pump running on the script runner's clock), the club's back action switches to the hall
// again, whose scene is built anew and entered. Fifty such round trips leave as many live
// objects (the scene's and those managed statics reach), registered handlers and panels as
// the first one did. The test plays the player's frame: the scripts, the root's queued
// main-thread calls, the canvases' rebuild pass.
#include <map>
#include <string>

#include "Game/Common/GameRoot.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubScreen.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/Tests/Support/ClubScene.h"
#include "Game/Lobby/Tests/Support/HallFixture.h"
#include "Game/Tests/SceneProbe.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Delegate.h"
#include "Platform/Quorax/QuoraxApi.h"

namespace club_round_trip_tests
{
    using namespace lobby_test;
    using fake_engine::ScriptRunner;
    namespace club = game::lobby_texts::club;

    constexpr int32_t kBackAction = 4;  // the club's back to the hall
    constexpr int kRoundTrips = 50;
    constexpr int32_t kEntryPanels[] = { 1, 8 };  // what the hall's entry loads

    // What a leak would leave more of.
    struct Census
    {
        int32_t sceneObjects;     // game objects and components not destroyed
        int32_t reachable;        // managed objects that managed statics reach
        int32_t reachableEngine;  // of those, engine objects
        int32_t delegates;        // of those, delegates: the registered handlers
        int32_t clubHandlers;     // the club service's message handlers
        int32_t panels;           // live panels in the scene
        int32_t records;          // the panel registry's records
        int32_t coroutines;       // running on the script runner
        bool operator==(const Census&) const = default;
    };

    std::ostream& operator<<(std::ostream& out, const Census& c)
    {
        return out << "scene objects " << c.sceneObjects << ", reachable " << c.reachable << " (engine " << c.reachableEngine
                   << ", delegates " << c.delegates << "), club handlers " << c.clubHandlers << ", panels " << c.panels
                   << ", records " << c.records << ", coroutines " << c.coroutines;
    }

    // Objects of the class (null: any) that managed statics reach.
    int32_t Reachable(const QuoraxClass* filter)
    {
        int32_t count = 0;
        QuoraxLivenessState* walk = QuoraxLivenessBegin(
            filter, 256, [](QuoraxObject**, int32_t n, void* found) { *static_cast<int32_t*>(found) += n; }, &count);
        QuoraxLivenessFromStatics(walk);
        QuoraxLivenessEnd(walk);
        return count;
    }

    // The same by class name, to tell what a failing census left behind.
    using ClassCounts = std::map<std::string, int32_t>;
    ClassCounts ReachableByClass()
    {
        ClassCounts counts;
        QuoraxLivenessState* walk = QuoraxLivenessBegin(
            nullptr, 256,
            [](QuoraxObject** objects, int32_t n, void* found) {
                for (int32_t i = 0; i < n; ++i)
                {
                    char name[256];
                    QuoraxClassGetFullName(objects[i]->QuoraxGetClass(), name, sizeof(name));
                    ++(*static_cast<ClassCounts*>(found))[name];
                }
            },
            &counts);
        QuoraxLivenessFromStatics(walk);
        QuoraxLivenessEnd(walk);
        return counts;
    }

    std::string Grown(const ClassCounts& before, const ClassCounts& after)
    {
        std::string grown;
        for (const auto& [name, count] : after)
        {
            const auto was = before.find(name);
            const int32_t previous = was != before.end() ? was->second : 0;
            if (count > previous)
                grown += name + " " + std::to_string(previous) + " -> " + std::to_string(count) + "\n";
        }
        return grown;
    }

    class ClubRoundTripTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            ScriptRunner::Install();
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            loader = AddScript<game::ScreenLoader>("Loader");
            game::GameRoot::screenLoader = loader;
            service = game::ClubService::get_Instance();
            service->clubModel->Reset();
            service->clubModel->changed = nullptr;
            game::ClubListModel::ClearStatics();
            for (int32_t k : kEntryPanels)
                ServePanel<game::PanelBase>(k);
        }
        void TearDown() override
        {
            if (clubScreen.Get() != nullptr && game::ClubListModel::currentView.Get() == clubScreen.Get())
                clubScreen->OnDestroy();
            game::GameRoot::screenLoader = nullptr;
            game::ClubListModel::ClearStatics();
            clubScreen = nullptr;
            loader = nullptr;
            service = nullptr;
            HallTest::TearDown();
        }

        // The hall as the engine opens it: the controller's start attaches the screen (woken
        // by the runner), the first frame starts it, the registry's open hook enters it.
        void OpenHall()
        {
            controller->Start();
            screen = Cast<game::HallScreen>(controller->screen);
            ASSERT_NE(screen.Get(), nullptr);
            Frame(0.0f);
            screen->OnOpen();
        }
        // The next entry's sub-panels: their clones, answered in load order.
        void QueueEntryPanels()
        {
            for (int32_t k : kEntryPanels)
            {
                GameObjectRef clone = Engine().CreateGameObject((std::string(hall_texts::kPanelNames[k]) + "(Clone)").c_str());
                AddScriptTo<game::PanelBase>(clone);
                fake_engine::Recorder().QueueObjectResult(kCloneSingle, clone.GetObject());
            }
        }
        // A player frame: the scripts, the root's queued main-thread calls (its Update), then the
        // canvases' rebuild pass before they render.
        static void Frame(float deltaTime)
        {
            ScriptRunner::Frame(deltaTime);
            game::GameRoot::get_Instance()->Update();
            MorvaEngine::Canvas::SendWillRenderCanvases();
        }
        void Run(float seconds)
        {
            for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f)
                Frame(0.05f);
        }
        // The scene's objects go at the end of the frame, as a scene switch takes them. The
        // fake host never ends a scene load (in the player the loading screen ends its own, and
        // the next single load replaces the scene): the switches' scene records are closed here.
        void Leave(GameObjectRef sceneRoot)
        {
            MorvaEngine::Object::Destroy(sceneRoot);
            const Ref<System::String> scenes[] = { S(hall_texts::kClubLoadScene), api->GetSceneName(hall_texts::kClubScene),
                                                   api->GetSceneName(club::kHallScene) };
            Ref<game::PanelRegistry::RecordList> records = game::PanelRegistry::GetPanels();
            for (int32_t i = records->get_Count() - 1; i >= 0; --i)
                for (const Ref<System::String>& scene : scenes)
                    if (i < records->get_Count() && System::String::op_Equality(records->get_Item(i)->GetPart1(), scene))
                        game::PanelRegistry::Close(records->get_Item(i), i);
            Frame(0.05f);
        }

        void RoundTrip(SceneProbe& scenes)
        {
            screen->RunCommand(S("club"));
            ASSERT_EQ(scenes.Entered().back(), hall_texts::kClubScene);
            Leave(hall);

            club_test::ClubScene club;
            club.c->Awake();
            clubScreen = Cast<game::ClubScreen>(club.c->screen);
            ASSERT_NE(clubScreen.Get(), nullptr);
            clubScreen->view = club.c;
            Frame(0.0f);
            ASSERT_EQ(game::ClubListModel::currentView.Get(), clubScreen.Get());
            Run(1.1f);  // the data wait, a poll and the pump
            ASSERT_EQ(ClubHandlers(), 1);

            Ref<game::UiItem> back = Item(club::kActionNames[kBackAction]);
            clubScreen->OnClick(back, nullptr);
            ASSERT_EQ(scenes.Entered().back(), club::kHallScene);
            MorvaEngine::Object::Destroy(back->get_gameObject());
            Leave(club.root);
            ASSERT_EQ(game::ClubListModel::currentView.Get(), nullptr);

            Build();
            QueueEntryPanels();
            OpenHall();
        }

        int32_t ClubHandlers()
        {
            Ref<game::ClubService::MessageHandler> handlers = service->messageReceived.Get();
            return handlers.Get() != nullptr ? handlers->GetInvocationList()->get_Length() : 0;
        }

        Census Count()
        {
            QuoraxGCCollect();
            return Census{
                Engine().LiveObjectCount(),
                Reachable(nullptr),
                Reachable(ClassOf<MorvaEngine::Object>()),
                Reachable(ClassOf<System::Delegate>()),
                ClubHandlers(),
                Engine().LiveObjectCount(ClassOf<game::PanelView>()),
                game::PanelRegistry::GetPanels()->get_Count(),
                ScriptRunner::RunningCoroutines(),
            };
        }

        Ref<game::ScreenLoader> loader;
        Ref<game::ClubService> service;
        Ref<game::ClubScreen> clubScreen;
    };

    TEST_F(ClubRoundTripTest, FiftyRoundTripsThroughTheHallLeaveTheCountsAtTheBaseline)
    {
        SceneProbe scenes;
        OpenHall();
        // The first round trip makes what lives once per process (the club service, its model).
        RoundTrip(scenes);
        const Census baseline = Count();
        const ClassCounts classes = ReachableByClass();
        EXPECT_GT(baseline.sceneObjects, 0);
        EXPECT_GT(baseline.reachableEngine, 0);
        for (int round = 0; round < kRoundTrips; ++round)
        {
            RoundTrip(scenes);
            if (HasFatalFailure())
                return;
        }
        EXPECT_EQ(Count(), baseline) << Grown(classes, ReachableByClass());
        EXPECT_EQ(scenes.Count(hall_texts::kClubScene), kRoundTrips + 1);
    }
}
