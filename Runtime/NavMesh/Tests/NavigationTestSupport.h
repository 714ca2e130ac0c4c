#pragma once
// What the navigation data, settings and manager tests share: a log recorder that sees each
// entry's mode and object, tile records from tile bytes, a time manager on a clock the test
// advances, and a fixture with a fresh
// navigation manager (the NavMeshSettings class hooks run again around every test), project
// settings reset in slot 15 and the engine objects a test makes destroyed at its end.

#include <gtest/gtest.h>

#include <stdarg.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"
#include "Runtime/NavMesh/Data/NavMeshProjectSettings.h"
#include "Runtime/NavMesh/Data/NavMeshSettings.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Manager/NavigationManagerTestControls.h"
#include "Runtime/NavMesh/Store/NavMeshTestControls.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ManagedClassLookup.h"

namespace navigation_test
{
    // Every log entry while alive, with its mode and object (the stack-trace provider sees
    // them all); the console stays quiet.
    class LogRecorder
    {
    public:
        struct Entry
        {
            std::string message;
            int mode;
            int instanceID;
        };

        LogRecorder()
        {
            m_SavedProvider = GetScriptStackTraceProvider();
            for (int type = 0; type < kLogTypeCount; ++type)
                m_SavedTypes[type] = GetStackTraceLogType(type);
            s_Current = this;
            SetScriptStackTraceProvider(&Record);
            SetAllStackTraceLogTypes(kStackTraceScriptOnly);
            SetPrintfConsoleHook(&Silence);
        }
        ~LogRecorder()
        {
            SetPrintfConsoleHook(nullptr);
            for (int type = 0; type < kLogTypeCount; ++type)
                SetStackTraceLogType(type, m_SavedTypes[type]);
            SetScriptStackTraceProvider(m_SavedProvider);
            s_Current = nullptr;
        }
        LogRecorder(const LogRecorder&) = delete;
        LogRecorder& operator=(const LogRecorder&) = delete;

        int Count(const std::string& message) const
        {
            int n = 0;
            for (const Entry& entry : entries)
                n += entry.message == message ? 1 : 0;
            return n;
        }
        const Entry* Find(const std::string& message) const
        {
            for (const Entry& entry : entries)
                if (entry.message == message)
                    return &entry;
            return nullptr;
        }
        std::vector<std::string> Messages() const
        {
            std::vector<std::string> out;
            for (const Entry& entry : entries)
                out.push_back(entry.message);
            return out;
        }

        std::vector<Entry> entries;

    private:
        static void Record(const core::string& message, core::string&, core::string&, int, core::string&, int*, int mode, int instanceID)
        {
            if (s_Current != nullptr)
                s_Current->entries.push_back(Entry{message.c_str(), mode, instanceID});
        }
        static bool Silence(int, const char*, va_list) { return false; }

        static inline LogRecorder* s_Current = nullptr;
        ScriptStackTraceProvider m_SavedProvider;
        int m_SavedTypes[kLogTypeCount];
    };

    // A time manager in its slot whose real-time source is a clock the test advances;
    // Uninstall puts the previous manager and source back.
    class FrameClock
    {
    public:
        void Install(TimeManager* time)
        {
            s_Now = 100.0;
            TimeManager::SetRealTimeFunction(&Now);
            m_Time = time;
            m_Time->Reset();
            m_Time->ResetClocks(true);
            m_Previous = GetGameManagerIfExists(kTimeManagerSlot);
            SetGameManager(kTimeManagerSlot, m_Time);
        }
        void Uninstall()
        {
            SetGameManager(kTimeManagerSlot, m_Previous);
            TimeManager::SetRealTimeFunction(nullptr);
        }
        void Tick(double seconds)
        {
            s_Now += seconds;
            m_Time->Update();
        }
        TimeManager* GetTime() const { return m_Time; }

    private:
        static double Now() { return s_Now; }
        static inline double s_Now = 0.0;
        TimeManager* m_Time = nullptr;
        GameManager* m_Previous = nullptr;
    };

    inline NavMeshTileData Tile(const std::vector<uint8_t>& bytes, uint64_t hash = 0)
    {
        NavMeshTileData tile;
        tile.m_MeshData.resize_without_fill(bytes.size(), true);
        if (!bytes.empty())
            memcpy(tile.m_MeshData.data(), bytes.data(), bytes.size());
        tile.m_Hash = Hash128(hash, ~hash);
        return tile;
    }

    inline std::vector<uint8_t> BytesOf(const NavMeshTileBytes& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

    class NavigationFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NavigationManagerResetTestControls();
            NavMeshResetTestControls();
            RestartModule();
            {
                // The frame's managed table, built once here: without the scripting manager
                // its one required row is reported, which the tests that care see for
                // themselves.
                LogRecorder quiet;
                GetNavigationManagedClassLookup();
            }
            m_PreviousProject = GetGameManagerIfExists(kNavMeshProjectSettingsSlot);
            m_Project = Make<NavMeshProjectSettings>();
            m_Project->Reset();
            SetGameManager(kNavMeshProjectSettingsSlot, m_Project);
        }

        void TearDown() override
        {
            for (size_t i = m_Made.size(); i-- > 0;)
                DestroyObjectImmediate(Object::IDToPointer(m_Made[i]), true);
            m_Made.clear();
            SetGameManager(kNavMeshProjectSettingsSlot, m_PreviousProject);
            RestartModule();
            NavigationManagerResetTestControls();
            NavMeshResetTestControls();
        }

        // The class hooks as engine shut-down and start-up run them: a new manager.
        static void RestartModule()
        {
            NavMeshSettings::CleanupClass();
            NavMeshSettings::InitializeClass();
        }

        NavigationManager& Manager() { return *GetNavigationManager(); }

        template<class T>
        T* Make()
        {
            T* object = CreateTestObject<T>();
            m_Made.push_back(object->GetInstanceID());
            return object;
        }

        // A game object with a transform and the named components (class names).
        template<class... Names>
        GameObject* MakeGameObject(const char* name, Names... components)
        {
            GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", components..., nullptr);
            m_Made.push_back(gameObject->GetInstanceID());
            return gameObject;
        }

        // Data of these tiles (width 4 each) placed at the origin.
        NavMeshData* MakeData(const std::vector<std::vector<uint8_t>>& tiles, float tileWidth = 4.0f)
        {
            NavMeshData* data = Make<NavMeshData>();
            data->GetNavMeshBuildSettings() = navtest::SettingsForTileWidth(tileWidth);
            for (size_t i = 0; i < tiles.size(); ++i)
                data->GetNavMeshTiles().push_back(Tile(tiles[i], i + 1));
            return data;
        }

        // A quad tile at (x, z) of width 4.
        static std::vector<uint8_t> QuadTileBytes(int32_t x, int32_t z, int cells = 1)
        {
            return navtest::WriteNavTile(navtest::QuadTile(x, z, 4.0f, cells));
        }

        void Destroy(Object* object) { DestroyObjectImmediate(object, true); }

        NavMeshProjectSettings* m_Project = nullptr;

    private:
        std::vector<InstanceID> m_Made;
        GameManager* m_PreviousProject = nullptr;
    };
}
