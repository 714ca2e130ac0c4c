// The tween engine's frame cost against a plain loop easing as many values into as many
// transforms through the same transform calls:
//   - BM_TweenFrame/N: one frame of N running move tweens (each component's Update and
//     LateUpdate, as the engine's update lists call them);
//   - BM_TweenIdenticalRequest/N: the same frame with, for each of the N objects, the same
//     move requested again: launched, woken, found identical in its conflict check, discarded
//     and destroyed at the frame's end;
//   - BM_TweenRegistryScan/N: counting by type, pausing and resuming every tween with N leaked
//     tables in the registry (their components destroyed without a discard);
//   - BM_PlainEase/N: the yardstick, N positions eased by the same curve and written.
// The engine side is the fake engine's scene, with transforms, clock and destruction answered
// by small natives of this program (the fake's own note every call); the moves are the
// engine's own move-to kind.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/ManagedBenchmarkMain.h"
#include "Game/Common/Tween.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Iterator.h"

using namespace quorax;
using game::Tween;
using MorvaEngine::Vector3;

namespace
{
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr float kLongRun = 1.0e6f;  // seconds: the tweens never end while measured

    // [SECTION] The engine side: positions by instance ID, the clock, destruction at frame end.
    std::vector<Vector3> s_Positions;
    std::vector<QuoraxGCHandle> s_Destroyed;
    float s_Time = 0.0f, s_Realtime = 0.0f;

    Vector3& PositionOf(QuoraxObject* transform)
    {
        const size_t index = (size_t)Ref<MorvaEngine::Object>::FromObject(transform)->GetInstanceID() / 2;
        if (index >= s_Positions.size())
            s_Positions.resize(index + 1024, Vector3(0, 0, 0));
        return s_Positions[index];
    }
    void GetPosition(QuoraxObject* self, Vector3* value) { *value = PositionOf(self); }
    void SetPosition(QuoraxObject* self, Vector3* value) { PositionOf(self) = *value; }
    float DeltaTime() { return kFrame; }
    float GameTime() { return s_Time; }
    float Realtime() { return s_Realtime; }
    void Destroy(QuoraxObject* object, float) { s_Destroyed.push_back(QuoraxGCHandleNew(object, false)); }

    void EndOfFrame()
    {
        const bool destroyed = !s_Destroyed.empty();
        for (QuoraxGCHandle h : s_Destroyed)
        {
            fake_engine::FakeEngine::Get().Destroy(Ref<MorvaEngine::Object>::FromObject(QuoraxGCHandleGetTarget(h)));
            QuoraxGCHandleFree(h);
        }
        s_Destroyed.clear();
        s_Time += kFrame;
        s_Realtime += kFrame;
        if (destroyed)
            fake_engine::FakeEngine::Get().ForgetDestroyed();  // as the engine frees them
        fake_engine::FakeEngine::Get().queries.clear();   // the fake notes every component query
        fake_engine::FakeEngine::Get().addedTypes.clear();
    }

    void Setup()
    {
        static bool s_Done = false;
        if (s_Done)
            return;
        s_Done = true;
        fake_engine::FakeEngine::Get().Install();
        fake_engine::SpatialFakes::Get().Install();
        QuoraxAddInternalCall("MorvaEngine.Transform::INTERNAL_get_position(MorvaEngine.Vector3&)", reinterpret_cast<const void*>(&GetPosition));
        QuoraxAddInternalCall("MorvaEngine.Transform::INTERNAL_set_position(MorvaEngine.Vector3&)", reinterpret_cast<const void*>(&SetPosition));
        QuoraxAddInternalCall("MorvaEngine.Time::get_deltaTime()", reinterpret_cast<const void*>(&DeltaTime));
        QuoraxAddInternalCall("MorvaEngine.Time::get_time()", reinterpret_cast<const void*>(&GameTime));
        QuoraxAddInternalCall("MorvaEngine.Time::get_realtimeSinceStartup()", reinterpret_cast<const void*>(&Realtime));
        QuoraxAddInternalCall("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)", reinterpret_cast<const void*>(&Destroy));
    }

    // A tween launched as the engine would start it: woken inside the add, started before its
    // first update (no delay: the start coroutine begins the run in its first step).
    Ref<Tween> Wake(const Ref<MorvaEngine::GameObject>& go)
    {
        Ref<Array<Ref<Tween>>> tweens = go->GetComponents<Tween>();
        Ref<Tween> tween = tweens->at(tweens->get_Length() - 1);
        tween->Awake();
        return tween;
    }
    void Begin(const Ref<Tween>& tween) { tween->Start()->MoveNext(); }

    struct Scene
    {
        Ref<Array<Ref<MorvaEngine::GameObject>>> objects;
        Ref<Array<Ref<Tween>>> tweens;
    };

    // One scene per benchmark and size, made at its first run and kept for its repetitions
    // (static storage: a root), so the heap does not grow from one repetition to the next.
    enum SceneUse
    {
        kFrameScene,
        kRequestScene,
        kScanScene,
        kPlainScene,
        kSceneUses
    };
    constexpr int32_t kSizes[] = { 100, 500, 1000 };
    Scene s_Scenes[kSceneUses][std::size(kSizes)];

    Scene MakeScene(int32_t count);

    Scene& SceneFor(SceneUse use, int32_t count, bool& made)
    {
        size_t size = 0;
        while (kSizes[size] != count)
            ++size;
        Scene& scene = s_Scenes[use][size];
        made = scene.objects.Get() == nullptr;
        if (made)
            scene = MakeScene(count);
        return scene;
    }

    Scene MakeScene(int32_t count)
    {
        Setup();
        TypeInit<Tween>();
        Tween::registry->Clear();
        Scene scene;
        scene.objects = Array<Ref<MorvaEngine::GameObject>>::New(count);
        scene.tweens = Array<Ref<Tween>>::New(count);
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<MorvaEngine::GameObject> go = fake_engine::FakeEngine::Get().CreateGameObject("piece");
            go->get_transform()->set_position(Vector3((float)i, 0, 0));
            scene.objects->at(i) = go;
            Tween::MoveToPosition(go, Vector3((float)i, 10, 0), kLongRun);
            scene.tweens->at(i) = Wake(go);
            Begin(scene.tweens->at(i));
        }
        EndOfFrame();
        return scene;
    }

    void RunFrame(const Scene& scene)
    {
        Ref<Tween>* tweens = scene.tweens->data();
        const int32_t count = scene.tweens->get_Length();
        for (int32_t i = 0; i < count; ++i)
            tweens[i]->Update();
        for (int32_t i = 0; i < count; ++i)
            tweens[i]->LateUpdate();
    }

    void BM_TweenFrame(benchmark::State& state)
    {
        bool made;
        Scene& scene = SceneFor(kFrameScene, (int32_t)state.range(0), made);
        for (auto _ : state)
        {
            RunFrame(scene);
            EndOfFrame();
        }
        if (scene.tweens->at(0)->progress <= 0.0f || scene.tweens->at(0)->progress >= 1.0f)
            state.SkipWithError("the tweens did not run");
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(500);

    void BM_TweenIdenticalRequest(benchmark::State& state)
    {
        bool made;
        Scene& scene = SceneFor(kRequestScene, (int32_t)state.range(0), made);
        const int32_t count = scene.objects->get_Length();
        Ref<Array<Ref<Tween>>> requests = Array<Ref<Tween>>::New(count);
        for (auto _ : state)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                Tween::MoveToPosition(scene.objects->at(i), Vector3((float)i, 10, 0), kLongRun);
                requests->at(i) = Wake(scene.objects->at(i));
            }
            for (int32_t i = 0; i < count; ++i)
                Begin(requests->at(i));
            RunFrame(scene);
            for (int32_t i = 0; i < count; ++i)
            {
                requests->at(i)->Update();  // discarded: no applier, no step
                requests->at(i)->LateUpdate();
            }
            EndOfFrame();
        }
        if (Tween::Count() != count || Tween::Count(scene.objects->at(0)) != 1)
            state.SkipWithError("an identical request was kept");
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    BENCHMARK(BM_TweenIdenticalRequest)->Arg(100);

    void BM_TweenRegistryScan(benchmark::State& state)
    {
        bool made;
        Scene& scene = SceneFor(kScanScene, (int32_t)state.range(0), made);
        if (made)
            for (int32_t i = 0; i < scene.tweens->get_Length(); ++i)
                fake_engine::FakeEngine::Get().Destroy(scene.tweens->at(i));  // leaked: the tables stay
        Ref<System::String> filter = Ref<System::String>(QuoraxStringNew("move"));
        int32_t counted = 0;
        for (auto _ : state)
        {
            counted += Tween::Count(filter);
            Tween::Pause();
            Tween::Resume();
            EndOfFrame();
        }
        benchmark::DoNotOptimize(counted);
        if (Tween::Count() != state.range(0))
            state.SkipWithError("the leaked tables went");
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    BENCHMARK(BM_TweenRegistryScan)->Arg(1000);

    // The yardstick: the same easing by the same curve, written through the same transforms.
    void BM_PlainEase(benchmark::State& state)
    {
        bool made;
        Scene& scene = SceneFor(kPlainScene, (int32_t)state.range(0), made);
        const int32_t count = scene.objects->get_Length();
        Ref<Array<Ref<MorvaEngine::Transform>>> transforms = Array<Ref<MorvaEngine::Transform>>::New(count);
        std::vector<Vector3> starts(count), ends(count);
        for (int32_t i = 0; i < count; ++i)
        {
            transforms->at(i) = scene.objects->at(i)->get_transform();
            starts[i] = Vector3((float)i, 0, 0);
            ends[i] = Vector3((float)i, 10, 0);
        }
        float elapsed = 0.0f;
        for (auto _ : state)
        {
            const float t = elapsed / kLongRun;
            for (int32_t i = 0; i < count; ++i)
            {
                const Vector3 s = starts[i], e = ends[i];
                transforms->data()[i]->set_position(Vector3(Tween::SineInOut(s.x, e.x, t), Tween::SineInOut(s.y, e.y, t), Tween::SineInOut(s.z, e.z, t)));
            }
            elapsed += kFrame;
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    BENCHMARK(BM_PlainEase)->Arg(100)->Arg(500)->Arg(1000);
}

int main(int argc, char** argv) { return RunManagedBenchmarks(argc, argv); }
