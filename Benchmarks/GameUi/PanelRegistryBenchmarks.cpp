// The panel registry's round trip against the container work it stands on:
//   100 panels opened (queued behind one another), each bound when the host's load of the one
//   before it completes (a host binding at the next frame), then each closed (by identity),
//   with every scene unload succeeding, and with the two prefixed unloads failing as they do
//   for a scene loaded under its plain name;
//   against a plain managed list appending 100 records and removing each by identity.
// The engine side is the fake engine (names, components, transforms, unloads by name).
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/ManagedBenchmarkMain.h"
#include "Game/Common/PanelView.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Tests/RecordingHost.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/PanelTexts.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace quorax;
using game::PanelRecord;
using game::PanelRegistry;
using game::PanelView;
using game_test::RecordingHost;

namespace
{
    constexpr int kPanels = 100;

    struct Scene
    {
        Ref<RecordingHost> host;
        Ref<Array<Ref<PanelView>>> views;
        Ref<Array<Ref<System::String>>> specs;
        std::vector<std::string> names;
    };

    Scene& Setup()
    {
        static Scene scene;
        if (scene.views.Get() != nullptr)
            return scene;
        fake_engine::FakeEngine::Get().Install();
        fake_engine::SpatialFakes::Get().Install();
        fake_engine::FakeEngine::Get().transformClass = ClassOf<MorvaEngine::RectTransform>();
        game::BaseFun::SetEngineVersionForTests(560);
        scene.host = New<RecordingHost>();
        scene.host->bindMode = RecordingHost::kNextFrame;
        scene.host->noting = false;
        scene.views = Array<Ref<PanelView>>::New(kPanels);
        scene.specs = Array<Ref<System::String>>::New(kPanels);
        for (int i = 0; i < kPanels; ++i)
        {
            const std::string name = "Panel" + std::to_string(i);
            scene.names.push_back(name);
            Ref<MorvaEngine::GameObject> object = fake_engine::FakeEngine::Get().CreateGameObject(name.c_str());
            scene.views->at(i) = Cast<PanelView>(fake_engine::FakeEngine::Get().AddComponent(object, ClassOf<PanelView>()));
            scene.specs->at(i) = Ref<System::String>(QuoraxStringNew(("P" + std::to_string(i) + "*" + name).c_str()));
        }
        return scene;
    }

    void LoadScenes(const Scene& scene, bool withPrefixedNames)
    {
        std::vector<std::string>& loaded = fake_engine::Forwarders().loadedScenes;
        loaded.clear();
        for (const std::string& name : scene.names)
        {
            loaded.push_back(name);
            if (withPrefixedNames)
            {
                loaded.push_back(game::panel_texts::kUnloadPrefixA + name);
                loaded.push_back(game::panel_texts::kUnloadPrefixB + name);
            }
        }
    }

    void RoundTrip(benchmark::State& state, bool withPrefixedNames)
    {
        Scene& scene = Setup();
        PanelRegistry::ResetForTests();
        PanelRegistry::Host = scene.host;
        for (auto _ : state)
        {
            state.PauseTiming();
            fake_engine::Recorder().Reset();  // the fake notes every engine call: keep its notes short
            LoadScenes(scene, withPrefixedNames);
            for (int i = 0; i < kPanels; ++i)
            {
                scene.views->at(i)->Record = nullptr;
                scene.host->Prepare(scene.views->at(i));
            }
            state.ResumeTiming();
            Ref<PanelRecord> records[kPanels];
            for (int i = 0; i < kPanels; ++i)
                records[i] = PanelRegistry::Open(scene.specs->at(i));
            for (int i = 0; i < kPanels; ++i)
                scene.host->NextFrame();  // binds the loaded one; the next starts loading
            for (int i = 0; i < kPanels; ++i)
                PanelRegistry::Close(records[i], -1);
            benchmark::DoNotOptimize(PanelRegistry::Depth);
        }
        if (PanelRegistry::GetPanels()->get_Count() != 0 || PanelRegistry::Depth != -1)
            state.SkipWithError("the table did not empty");
        state.SetItemsProcessed(state.iterations() * kPanels);
    }

    void BM_PanelOpenBindClose(benchmark::State& state) { RoundTrip(state, true); }
    BENCHMARK(BM_PanelOpenBindClose);

    void BM_PanelOpenBindCloseFailingPrefixedUnloads(benchmark::State& state) { RoundTrip(state, false); }
    BENCHMARK(BM_PanelOpenBindCloseFailingPrefixedUnloads);

    // The yardstick: the same number of records through a plain list.
    void BM_ListAppendRemove(benchmark::State& state)
    {
        Setup();
        using RecordList = System::Collections::Generic::List<Ref<System::Object>>;
        Ref<RecordList> list = New<RecordList>();
        Ref<System::Object> records[kPanels];
        for (int i = 0; i < kPanels; ++i)
            records[i] = New<System::Object>();
        for (auto _ : state)
        {
            for (int i = 0; i < kPanels; ++i)
                list->Add(records[i]);
            for (int i = 0; i < kPanels; ++i)
                list->Remove(records[i]);
            benchmark::DoNotOptimize(list->get_Count());
        }
        state.SetItemsProcessed(state.iterations() * kPanels);
    }
    BENCHMARK(BM_ListAppendRemove);
}

int main(int argc, char** argv) { return RunManagedBenchmarks(argc, argv); }
