// GetComponent's fast path for an engine type against a plain scan of the component list
// (aim: at most 1.5x), and GetComponents filling a reused list of 16 results, which must not
// allocate managed memory after its first call (the counter "managedBytesPerCall").
#include <benchmark/benchmark.h>

#include "Platform/ClassLibrary/Collections/List.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/Quorax/Quorax.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ComponentQueries.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

using namespace quorax;

namespace QueryBench
{
    // Has no members of its own; the queries need only a script class that they can find by type.
    class Probe final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Probe, "QueryBench", "Probe", MorvaEngine::ManagedBehaviour)
    };
}

// Registered under the same assembly name that Host adds to the manager's list.
QUORAX_REGISTER(QueryBench::Probe, "Bench.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    constexpr int kScripts = 16;

    template<class T>
    ScriptingClassPtr ClassPtr() { return reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(ClassOf<T>())); }

    // A game object with a transform and 16 scripts; the world is started once per process.
    GameObject& Host()
    {
        // Each benchmark calls this before its loop, so whichever runs first pays for the start-up
        // outside its timing and the others share the same object.
        static GameObject* host = nullptr;
        if (host != nullptr)
            return *host;
        // The object model comes first, since the manager and the game object made below are
        // engine objects.
        StartObjectModel();
        FillScriptingHooks();
        InitializeScriptingManager();
        // A manager that already exists is used as it is. A new one gets its assembly names and
        // its slot before AwakeAfterLoad runs.
        if (GetManagedManagerIfExists() == nullptr)
        {
            ManagedManager* manager = static_cast<ManagedManager*>(
                Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            manager->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
            manager->GetAssemblyNames().push_back(core::string("Bench.dll"));
            SetGameManager(kManagedManagerSlot, manager);
            manager->AwakeAfterLoad(3);
        }
        // The null pointer ends the variadic list of component names. With the scripts added
        // below, the object holds 17 components.
        host = CreateGameObjectWithComponents("Host", "Transform", nullptr);
        for (int i = 0; i < kScripts; ++i)
            AddComponent(*host, ::TypeOf<ManagedBehaviour>(), ClassPtr<QueryBench::Probe>());
        return *host;
    }

    // Camera is absent: both forms walk the whole list.
    void BM_GetComponentFastPathEngineType(benchmark::State& state)
    {
        GameObject& host = Host();
        // Looked up once, outside the loop. The query itself is handed the managed type object, so
        // whatever it does to reach the engine type is timed.
        ScriptingObjectPtr type = ScriptingClassGetTypeObject(ClassPtr<MorvaEngine::Camera>());
        for (auto _ : state)
            benchmark::DoNotOptimize(QueryComponentByManagedType(host, type));
    }

    void BM_PlainComponentScan(benchmark::State& state)
    {
        GameObject& host = Host();
        // Host must have run before this, because the manager is used without a null check. The
        // native type is found once here, so the loop times only the scan.
        const TypeRecord* camera = GetManagedManagerIfExists()->NativeTypeForClass(ClassPtr<MorvaEngine::Camera>());
        for (auto _ : state)
        {
            ScriptingObjectPtr found = nullptr;
            const GameObject::ComponentArray& components = host.GetComponentArray();
            // Tests for derived types, not just an exact match. As no component matches, each pass
            // makes all 17 tests and found stays null.
            for (size_t i = 0; i < components.size(); ++i)
                if (TypeRecord::IsTypeIndexDerivedFrom((uint32_t)components[i].typeIndex, *camera))
                {
                    // A match would give the managed wrapper of the first fitting component, so
                    // the scan has the same kind of result as the query.
                    found = GetOrCreateManagedWrapper(components[i].component);
                    break;
                }
            benchmark::DoNotOptimize(found);
        }
    }

    void BM_GetComponentsIntoReusedList(benchmark::State& state)
    {
        GameObject& host = Host();
        Ref<System::Collections::Generic::List<Ref<MorvaEngine::Component>>> list =
            New<System::Collections::Generic::List<Ref<MorvaEngine::Component>>>();
        ComponentQuery query;
        query.gameObject = &host;
        query.type = ScriptingClassGetTypeObject(ClassPtr<QueryBench::Probe>());
        // The query holds only a raw pointer, so the list's Ref above must stay alive for as long
        // as the query is used.
        query.resultList = reinterpret_cast<ScriptingObjectPtr>(list.Get());
        query.includeInactive = true;
        GetComponentsImplementation(query);  // the first call grows the list's array
        // Read after the warm-up call, so the growth of the list's array isn't counted.
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
            benchmark::DoNotOptimize(GetComponentsImplementation(query));
        // The bytes are averaged over the passes, so even one stray allocation shows: 160 bytes in
        // 1000 passes would give 0.16. The test for zero iterations avoids a division by zero.
        state.counters["managedBytesPerCall"] =
            (double)(QuoraxGCGetAllocatedBytes() - before) / (double)(state.iterations() > 0 ? state.iterations() : 1);
        // The host has 16 probes, so 16 here shows that each query refilled the list; appending
        // would give a multiple that grows with the passes.
        state.counters["results"] = list->get_Count();
    }

    BENCHMARK(BM_PlainComponentScan);
    BENCHMARK(BM_GetComponentFastPathEngineType);
    BENCHMARK(BM_GetComponentsIntoReusedList);
}
