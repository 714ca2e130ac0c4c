// Scene loading: a writer-built level file of 10,000 game objects, each with a transform and
// two small components, loaded through RuntimeSceneManager::LoadSceneNow against
// PersistentManager::LoadFileCompletely of the same file (aim: within 1.5x, the scene
// machinery's overhead). The scene reads on the loading thread, so both are timed by the
// clock, not the main thread's CPU. Both report the process's peak resident size
// (peak_rss_kib).
// Quick run: morva_objects_bench --benchmark_filter=SceneLoad

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Persistence/InstanceIDMap.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformSceneRoots.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// Two components with nothing of their own: the load cost is the object model's.
class SceneLoadBenchFirst : public Morva::Component
{
    MORVA_OBJECT_CLASS(SceneLoadBenchFirst, Morva::Component)
public:
    // The same number stands in the class row below the class; the two have to be changed
    // together.
    enum { kClassID = 901640 };
    SceneLoadBenchFirst(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

protected:
    ~SceneLoadBenchFirst() override {}
};
MORVA_ADD_CLASS_ROW(SceneLoadBenchFirst, "", 901640, 2, false);

class SceneLoadBenchSecond : public Morva::Component
{
    MORVA_OBJECT_CLASS(SceneLoadBenchSecond, Morva::Component)
public:
    enum { kClassID = 901641 };
    SceneLoadBenchSecond(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

protected:
    ~SceneLoadBenchSecond() override {}
};
MORVA_ADD_CLASS_ROW(SceneLoadBenchSecond, "", 901641, 2, false);

namespace
{
    // Each game object brings a transform and two components, so the level file holds 40,000
    // objects.
    const int kGameObjects = 10000;
    // The names that loads ask for; Register maps each to its real path in the temporary folder.
    const char* const kLevelName = "level0";
    const char* const kSharedAssetsName = "sharedassets0.assets";

    template<class T>
    T* NewObject()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    // The figure is the highest the process has reached so far and never falls. A benchmark that
    // runs second therefore reports at least the peak of the first; run each in its own process to
    // compare them.
    int64_t PeakResidentKiB()
    {
        rusage usage = {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;  // KiB on Linux
    }

    // A private persistent manager and scene manager with the level file and its shared
    // assets on disk, as the player has them at its first scene; restores what it replaced.
    class SceneFixture
    {
    public:
        // Starts what the loads need, swaps in a private manager and settings, and writes the
        // files last, because Register needs the private manager. Whatever is replaced is kept in
        // a member for the destructor.
        SceneFixture()
        {
            // The benchmark main starts the object model only: the file system and the
            // read thread the loads go through.
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            if (!AsyncReadManager::IsRunning())
                CreateAsyncReadManager();
            if (GetTransformChangeDispatch() == nullptr)
                Transform::InitializeClass();
            if (GetActiveGameObjectLists() == nullptr)
                GameObject::InitializeClass();
            // Loads still under way are finished before the manager is taken away from under them.
            GetPreloadManager().CompleteAll();
            m_PreviousManager = SetPersistentManagerForTests(nullptr);
            m_Manager = MORVA_NEW(PathNamePersistentManager, kMemSerialization)(2);
            m_Manager->GetInstanceIDMap().SetHighestID(390000000);
            m_Folder = std::filesystem::temp_directory_path() / ("morva_sceneload_bench_" + std::to_string(getpid()));
            // Clears what an earlier fixture, or an earlier process with the same ID, may have
            // left in the folder.
            std::filesystem::remove_all(m_Folder);
            std::filesystem::create_directories(m_Folder);

            m_PreviousSettings = GetGameManagerIfExists(kBuildSettingsSlot);
            m_Settings = NewObject<BuildSettings>();
            m_Settings->scenes = {"Assets/Bench.morva"};
            m_Settings->AwakeAfterLoad(3);
            SetGameManager(kBuildSettingsSlot, m_Settings);
            // The level managers' slots are saved because loading and unloading scenes works on
            // them. The first such slot is stored at index 0, so the array must have room for
            // every slot from there to the end.
            for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
                m_PreviousLevelManagers[slot - kFirstLevelGameManagerSlot] = GetGameManagerIfExists(slot);
            // A scene manager that exists already is used as it is; the flag makes the destructor
            // destroy just the one created here.
            if (GetSceneManagerPtr() == nullptr)
            {
                CreateSceneManager();
                m_OwnsSceneManager = true;
            }
            // The order matters: both files are written and registered before the scene's files
            // are resolved, and the first failure stops the chain and leaves ok false.
            ok = WriteLevel() && WriteSharedAssets() && ResolveSceneFiles("", 0, files);
        }

        // Waits for running loads, then takes down scenes and loaded objects while the private
        // manager still exists to name them. The saved managers go back into their slots after
        // that.
        ~SceneFixture()
        {
            GetPreloadManager().CompleteAll();
            UnloadScenes();
            if (m_OwnsSceneManager)
                DestroySceneManager();
            DestroyLoadedObjects();
            for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
                SetGameManager(slot, m_PreviousLevelManagers[slot - kFirstLevelGameManagerSlot]);
            SetGameManager(kBuildSettingsSlot, m_PreviousSettings);
            // Destroyed after its slot has been given back, so the slot never points at a
            // destroyed object.
            DestroyObjectImmediate(m_Settings, true);
            MORVA_DELETE(m_Manager, kMemSerialization);
            SetPersistentManagerForTests(m_PreviousManager);
            if (m_PreviousManager != nullptr)
                RegisterTypeConversions();
            // Covers both files passed to Register; they are closed before their folder is
            // deleted.
            for (const std::string& file : m_Files)
                AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
            std::error_code ignored;
            std::filesystem::remove_all(m_Folder, ignored);
        }

        // Every scene with its roots and level managers.
        void UnloadScenes()
        {
            RuntimeSceneManager& manager = GetSceneManager();
            // Takes the scene at index 0 each time, because RemoveScene shortens the list. With no
            // scene loaded the loop does nothing.
            while (manager.GetSceneCount() > 0)
            {
                MorvaScene* scene = manager.GetSceneAt(0);
                scene->DestroyRoots();
                scene->DestroyLevelManagers();
                // Comes last, since the two calls before it still use the scene.
                manager.RemoveScene(scene);
            }
        }

        // The benchmark's game objects still alive (with their components); the count.
        static int DestroyBenchObjects()
        {
            // Finds the game objects through their first component. WriteLevel gives each game
            // object exactly one, so each owner is listed once and the size is the number of game
            // objects.
            dynamic_array<Object*> found(kMemTempAlloc);
            Object::FindObjectsOfType(TypeOf<SceneLoadBenchFirst>(), found);
            dynamic_array<GameObject*> owners(kMemTempAlloc);
            for (Object* object : found)
                if (GameObject* go = static_cast<SceneLoadBenchFirst*>(object)->GetGameObjectPtr())
                    owners.push_back(go);
            // A separate loop, because destroying a game object takes its components with it and
            // would leave dead pointers in the list of components still being walked.
            for (GameObject* go : owners)
                DestroyObjectImmediate(go, true);
            return (int)owners.size();
        }

        // Whatever the files' objects are still alive.
        void DestroyLoadedObjects()
        {
            // The game objects go first and take their transforms and components along. The loop
            // below then meets mostly IDs without an object, skips them, and destroys what is
            // left, such as the preload data.
            DestroyBenchObjects();
            for (const char* path : {kLevelName, kSharedAssetsName})
            {
                dynamic_array<InstanceID> loaded(kMemTempAlloc);
                m_Manager->GetLoadedInstanceIDsAtPath(core::string(path), loaded);
                for (InstanceID id : loaded)
                    if (Object* object = Object::IDToPointer(id))
                        DestroyObjectImmediate(object, true);
            }
        }

        // Destroying loaded objects marks them destroyed in their file's stream: each load
        // starts from a freshly opened file instead.
        void DropLevelStream() { m_Manager->UnloadStream(core::string(kLevelName)); }

        PersistentManager& Manager() { return *m_Manager; }

        bool ok = false;
        ResolvedSceneFiles files;

    private:
        // Writes each game object followed by its transform and its two components, with local IDs
        // counting up from 1. Game object i gets 4i + 1 and its parts the next three, so i = 2
        // takes 9 to 12.
        bool WriteLevel()
        {
            const std::string file = (m_Folder / kLevelName).string();
            SerializedFileWriter writer;
            const int index = writer.AddFile(file.c_str());
            std::vector<GameObject*> made;
            made.reserve(kGameObjects);
            bool written = true;
            int64_t localID = 1;
            for (int i = 0; i < kGameObjects; ++i)
            {
                GameObject* go = NewObject<GameObject>();
                go->Reset();
                go->SetName(("object" + std::to_string(i)).c_str());
                Transform* transform = NewObject<Transform>();
                transform->Reset();
                go->InsertTransformFirst(*transform);
                SceneLoadBenchFirst* first = NewObject<SceneLoadBenchFirst>();
                SceneLoadBenchSecond* second = NewObject<SceneLoadBenchSecond>();
                go->AppendComponentNoAwake(*first);
                go->AppendComponentNoAwake(*second);
                // The call comes before the && so that every object is still added, and the local
                // IDs still advance, after a failure.
                written = writer.AddObject(index, *go, localID++) && written;
                written = writer.AddObject(index, *transform, localID++) && written;
                written = writer.AddObject(index, *first, localID++) && written;
                written = writer.AddObject(index, *second, localID++) && written;
                made.push_back(go);
            }
            written = writer.WriteToDisk(index, file.c_str()) && written;
            // Destroying the game object also destroys the transform and components attached to
            // it, so those are not kept in a list of their own.
            for (GameObject* go : made)
                DestroyObjectImmediate(go, true);
            Register(kLevelName, file);
            return written;
        }

        // The shared assets file holds one object, a PreloadData as newly created, with local ID
        // 1.
        bool WriteSharedAssets()
        {
            const std::string file = (m_Folder / kSharedAssetsName).string();
            SerializedFileWriter writer;
            const int index = writer.AddFile(file.c_str());
            PreloadData* preload = NewObject<PreloadData>();
            const bool written = writer.AddObject(index, *preload, 1) && writer.WriteToDisk(index, file.c_str());
            DestroyObjectImmediate(preload, true);
            Register(kSharedAssetsName, file);
            return written;
        }

        // Ties a name to its path and records the path for the destructor. It runs even when
        // writing failed, so a cached file is closed in that case too.
        void Register(const char* name, const std::string& file)
        {
            m_Manager->SetPathRemap(core::string(name), core::string(file.c_str()));
            m_Files.push_back(file);
        }

        BuildSettings* m_Settings = nullptr;
        GameManager* m_PreviousSettings = nullptr;
        GameManager* m_PreviousLevelManagers[kSceneLevelManagerCount] = {};
        PersistentManager* m_PreviousManager = nullptr;
        PersistentManager* m_Manager = nullptr;
        bool m_OwnsSceneManager = false;
        std::filesystem::path m_Folder;
        std::vector<std::string> m_Files;
    };

    void BM_SceneLoad_LoadSceneNow(benchmark::State& state)
    {
        // The benchmark library may call this function several times while it settles on an
        // iteration count. Each call then builds a new fixture and writes the files again, outside
        // the timed loop.
        SceneFixture fixture;
        if (!fixture.ok)
        {
            state.SkipWithError("could not write the level file");
            return;
        }
        RuntimeSceneManager& manager = GetSceneManager();
        int64_t roots = 0;
        for (auto _ : state)
        {
            MorvaScene* scene = manager.LoadSceneNow(fixture.files, kSceneLoadFirstScene);
            if (scene == nullptr || scene->GetLoadState() != kSceneLoaded)
            {
                state.SkipWithError("the scene did not load");
                break;
            }
            roots = 0;
            // Counts the scene's roots by walking the list. The walk comes before the timer is
            // paused, so it is part of the measured time.
            for (TransformSceneRootNode* node = scene->GetRoots().front(); node != nullptr; node = scene->GetRoots().next(*node))
                ++roots;
            state.PauseTiming();
            // Scenes are unloaded first, then objects that outlived them, and the stream is
            // dropped last, after the destructions that are marked in it.
            fixture.UnloadScenes();
            fixture.DestroyLoadedObjects();
            fixture.DropLevelStream();
            state.ResumeTiming();
        }
        // WriteLevel gives no transform a parent, so each game object must appear as a root:
        // 10,000 in the last pass.
        if (roots != kGameObjects)
            state.SkipWithError("the scene lacks roots");
        state.SetItemsProcessed(state.iterations() * kGameObjects);
        state.counters["roots"] = (double)roots;
        state.counters["peak_rss_kib"] = (double)PeakResidentKiB();
    }
    BENCHMARK(BM_SceneLoad_LoadSceneNow)->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_SceneLoad_LoadFileCompletely(benchmark::State& state)
    {
        SceneFixture fixture;
        if (!fixture.ok)
        {
            state.SkipWithError("could not write the level file");
            return;
        }
        PersistentManager& persistent = fixture.Manager();
        const core::string path(kLevelName);
        int loadedCount = 0;
        for (auto _ : state)
        {
            // Loads the level file alone, without the shared assets, level managers or a scene.
            const int result = persistent.LoadFileCompletely(path);
            state.PauseTiming();
            if (result != 0)
            {
                state.SkipWithError("the file did not open");
                break;
            }
            // Enough to clear up after this load, because the level file holds nothing but the
            // game objects and their parts. The count is of game objects, not of all 40,000
            // objects.
            loadedCount = SceneFixture::DestroyBenchObjects();
            fixture.DropLevelStream();
            state.ResumeTiming();
        }
        if (loadedCount != kGameObjects)
            state.SkipWithError("the file did not load completely");
        state.SetItemsProcessed(state.iterations() * kGameObjects);
        state.counters["game_objects"] = (double)loadedCount;
        state.counters["peak_rss_kib"] = (double)PeakResidentKiB();
    }
    BENCHMARK(BM_SceneLoad_LoadFileCompletely)->Unit(benchmark::kMillisecond)->UseRealTime();
}
