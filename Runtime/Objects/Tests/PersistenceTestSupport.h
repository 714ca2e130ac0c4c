#pragma once
// Test support for the persistent manager: small serializable classes (class IDs 900600 to
// 900604) that record their reads and wake-ups, a fixture with a fresh manager of its own
// and a folder of files written by the project's writer, and a capture of log entries and
// console lines.
//
// Files are written under the fixture's folder and reached through path remaps, so their
// names (what externals store) stay relative, as in a build's data folder.

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Persistence/InstanceIDMap.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace persistencetest
{
    // What the test classes saw, in order. Reads may happen on a loading thread: guarded.
    struct Journal
    {
        struct Awake
        {
            InstanceID instanceID;
            int mode;
        };
        std::mutex mutex;
        std::vector<InstanceID> reads;
        std::vector<Awake> awakes;
        // Run at the start of every read of a PersistenceThing (on the reading thread).
        std::function<void(Object&)> readHook;

        void Clear()
        {
            std::lock_guard<std::mutex> lock(mutex);
            reads.clear();
            awakes.clear();
            readHook = nullptr;
        }
        std::vector<InstanceID> Reads()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return reads;
        }
        std::vector<InstanceID> AwakeOrder()
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::vector<InstanceID> ids;
            for (const Awake& a : awakes)
                ids.push_back(a.instanceID);
            return ids;
        }
    };
    Journal& GetJournal();
    void RecordRead(Object& object);
    void RecordAwake(Object& object, int mode);
}

// [SECTION] Test classes
// A value, a reference and a direct pointer.
class PersistenceThing : public EditorExtension
{
    MORVA_OBJECT_CLASS(PersistenceThing, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 900600 };
    PersistenceThing(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

    void AwakeAfterLoad(int mode) override
    {
        ++m_Awakes;
        persistencetest::RecordAwake(*this, mode);
    }
    void AwakeAfterLoadThreaded() override { ++m_ThreadedAwakes; }

    int32_t m_Value = 0;
    PPtr<Object> m_Link;
    PersistenceThing* m_Direct = nullptr;

    int m_Reads = 0;
    int m_Awakes = 0;
    int m_ThreadedAwakes = 0;

protected:
    ~PersistenceThing() override {}
};

// A game manager: woken in the first awake list.
class PersistenceManagerThing : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(PersistenceManagerThing, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 900601 };
    PersistenceManagerThing(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}
    void AwakeAfterLoad(int mode) override { persistencetest::RecordAwake(*this, mode); }

    int32_t m_Value = 0;

protected:
    ~PersistenceManagerThing() override {}
};

// A component (its row derives from Component): woken in the list of other components.
class PersistenceComponentThing : public EditorExtension
{
    MORVA_OBJECT_CLASS(PersistenceComponentThing, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 900602 };
    PersistenceComponentThing(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
    void AwakeAfterLoad(int mode) override { persistencetest::RecordAwake(*this, mode); }

    int32_t m_Value = 0;

protected:
    ~PersistenceComponentThing() override {}
};

// Its row is abstract, so the class has no factory: a class stripped from the build. Made
// by hand only to be written.
class PersistenceStrippedThing : public EditorExtension
{
    MORVA_OBJECT_CLASS(PersistenceStrippedThing, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 900603 };
    PersistenceStrippedThing(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

    int32_t m_Value = 0;

protected:
    ~PersistenceStrippedThing() override {}
};

namespace persistencetest
{
    // [SECTION] Log and console capture
    class Capture
    {
    public:
        Capture()
        {
            s_Current = this;
            SetPrintfConsoleHook(OnConsole);
            GetEngineCallbacks().logCallbacks.Register(OnLog);
        }
        ~Capture()
        {
            GetEngineCallbacks().logCallbacks.Unregister(OnLog);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::vector<std::string> Messages()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Messages;
        }
        std::vector<std::string> ConsoleLines()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Console;
        }
        int Count(const std::string& message)
        {
            int n = 0;
            for (const std::string& m : Messages())
                n += m == message;
            return n;
        }
        void Clear()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Messages.clear();
            m_Console.clear();
        }

    private:
        static bool OnConsole(int, const char* format, va_list args)
        {
            char buffer[4096];
            vsnprintf(buffer, sizeof(buffer), format, args);
            if (s_Current != nullptr)
            {
                std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
                s_Current->m_Console.push_back(buffer);
            }
            return false;
        }
        static void OnLog(const core::string& message, const core::string&, int, bool)
        {
            if (s_Current == nullptr || strcmp(message.c_str(), "Using memoryadresses from more that 16GB of memory") == 0)
                return;
            std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
            s_Current->m_Messages.push_back(message.c_str());
        }

        std::mutex m_Mutex;
        std::vector<std::string> m_Messages;
        std::vector<std::string> m_Console;
        static inline Capture* s_Current = nullptr;
    };

    // [SECTION] The fixture
    // A fresh persistent manager for each test (the process one is put back afterwards),
    // whose IDs start far above those of any other live object, and a folder of files.
    class PersistenceTest : public ::testing::Test
    {
    protected:
        enum : InstanceID { kFirstHighestID = 100000000 };

        void SetUp() override
        {
            GetJournal().Clear();
            if (InstanceIDTable* table = GetInstanceIDTable())
            {
                for (size_t p = table->Begin(); p != table->End(); p = table->SkipEmptyBuckets(p + 1))
                    m_LiveBefore.insert(table->GetInstanceIDAt(p));
            }
            m_Previous = SetPersistentManagerForTests(nullptr);
            m_Manager = MORVA_NEW(PathNamePersistentManager, kMemSerialization)(2);
            m_Manager->GetInstanceIDMap().SetHighestID(kFirstHighestID);
            m_Directory = std::filesystem::temp_directory_path() /
                          ("morva_persistence_" + std::to_string(getpid()) + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::remove_all(m_Directory);
            std::filesystem::create_directories(m_Directory);
        }

        void TearDown() override
        {
            DestroyLoadedObjects();
            for (Object* object : m_Sources)
                DeleteObjectInternal(object);
            m_Sources.clear();
            GetJournal().Clear();
            MORVA_DELETE(m_Manager, kMemSerialization);
            m_Manager = nullptr;
            SetPersistentManagerForTests(m_Previous);
            if (m_Previous != nullptr)
                RegisterTypeConversions();
            for (const std::string& path : m_Written)
                AsyncReadManager::CloseCachedFile(core::string(path.c_str()));
            std::error_code ignored;
            std::filesystem::remove_all(m_Directory, ignored);
        }

        PersistentManager& Manager() { return *m_Manager; }

        // Every object the test loaded: queued ones and newly registered positive IDs.
        void DestroyLoadedObjects()
        {
            dynamic_array<InstanceID> queued(kMemDefault);
            m_Manager->CollectQueuedInstanceIDs(queued);
            AwakeFromLoadQueue drained(kMemDefault);
            m_Manager->MoveObjectsToAwakeQueue(queued.data(), (int)queued.size(), drained);
            for (int list = 0; list < AwakeFromLoadQueue::kQueueCount; ++list)
            {
                for (const AwakeFromLoadQueue::Item& item : drained.GetQueue(list))
                    DeleteObjectInternal(item.object);
            }
            std::vector<InstanceID> loaded;
            if (InstanceIDTable* table = GetInstanceIDTable())
            {
                for (size_t p = table->Begin(); p != table->End(); p = table->SkipEmptyBuckets(p + 1))
                {
                    const InstanceID id = table->GetInstanceIDAt(p);
                    if (id > 0 && m_LiveBefore.count(id) == 0)
                        loaded.push_back(id);
                }
            }
            for (InstanceID id : loaded)
            {
                if (Object* object = Object::IDToPointer(id))
                    DeleteObjectInternal(object);
            }
        }

        // A run-time object to write; destroyed at the end of the test.
        template<class T>
        T* Source(int32_t value = 0)
        {
            T* object = static_cast<T*>(
                Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            object->m_Value = value;
            m_Sources.push_back(object);
            return object;
        }
        PersistenceStrippedThing* StrippedSource(int32_t value)
        {
            PersistenceStrippedThing* object =
                MORVA_NEW(PersistenceStrippedThing, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault);
            object->AssignNewInstanceID();
            object->m_Value = value;
            m_Sources.push_back(object);
            return object;
        }

        std::string PathOf(const std::string& name) const { return (m_Directory / name).string(); }

        // Writes file `file` of the writer under its name in the folder and remaps the name
        // to it (with the manager of the test).
        void WriteAndRemap(SerializedFileWriter& writer, int file, const std::string& name)
        {
            const std::string path = PathOf(name);
            AsyncReadManager::CloseCachedFile(core::string(path.c_str()));
            ASSERT_TRUE(writer.WriteToDisk(file, path.c_str())) << name;
            m_Written.push_back(path);
            m_Manager->SetPathRemap(core::string(name.c_str()), core::string(path.c_str()));
        }

        // One file of PersistenceThing objects at the local IDs, values 10 x local ID.
        void WriteThings(const std::string& name, const std::vector<int64_t>& localIDs)
        {
            SerializedFileWriter writer;
            const int file = writer.AddFile(name.c_str());
            for (int64_t localID : localIDs)
                ASSERT_TRUE(writer.AddObject(file, *Source<PersistenceThing>((int32_t)(10 * localID)), localID));
            WriteAndRemap(writer, file, name);
        }

        InstanceID IDOf(const std::string& name, int64_t localID)
        {
            return m_Manager->GetInstanceIDFromPathAndPathID(core::string(name.c_str()), localID);
        }

        template<class T = Object>
        T* Load(const std::string& name, int64_t localID)
        {
            return PPtr<T>::FromInstanceID(IDOf(name, localID)).Get();
        }

        PersistentManager* m_Previous = nullptr;
        PersistentManager* m_Manager = nullptr;
        std::filesystem::path m_Directory;
        std::vector<Object*> m_Sources;
        std::vector<std::string> m_Written;
        std::set<InstanceID> m_LiveBefore;
    };
}
