#pragma once
// Helpers of the scripting bridge's tests: a scripting manager for one test, a recorder of
// log entries and console lines, and the managed-text helpers of the runtime's tests.

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

namespace scripting_test
{
    using quorax_test::Str;
    using quorax_test::Utf8;

    inline ScriptingObjectPtr Obj(QuoraxObject* object) { return reinterpret_cast<ScriptingObjectPtr>(object); }
    template<class T>
    ScriptingObjectPtr Obj(const quorax::Ref<T>& object) { return reinterpret_cast<ScriptingObjectPtr>(object.GetObject()); }
    inline ScriptingStringPtr SStr(const char* utf8) { return ScriptingStringNew(utf8); }
    template<class T>
    ScriptingClassPtr ManagedClassOf() { return reinterpret_cast<ScriptingClassPtr>(const_cast<QuoraxClass*>(quorax::ClassOf<T>())); }
    inline std::string Text(ScriptingStringPtr string) { return ScriptingStringToCore(string).c_str(); }
    inline std::string Text(ScriptingObjectPtr string) { return Text(reinterpret_cast<ScriptingStringPtr>(string)); }

    // Every log entry (message and log type) and every console line, while alive; nothing
    // reaches the console.
    class LogRecorder
    {
    public:
        struct Entry
        {
            std::string message;
            std::string stackTrace;
            int logType;
        };

        LogRecorder()
        {
            s_Current = this;
            SetPrintfConsoleHook(OnConsole);
            GetEngineCallbacks().logCallbacks.Register(OnLog);
        }
        ~LogRecorder()
        {
            GetEngineCallbacks().logCallbacks.Unregister(OnLog);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        LogRecorder(const LogRecorder&) = delete;
        LogRecorder& operator=(const LogRecorder&) = delete;

        int Count(const std::string& message) const
        {
            int count = 0;
            for (const Entry& entry : entries)
                count += entry.message == message ? 1 : 0;
            return count;
        }
        int CountStartingWith(const std::string& prefix) const
        {
            int count = 0;
            for (const Entry& entry : entries)
                count += entry.message.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
            return count;
        }
        int ConsoleCount(const std::string& line) const
        {
            int count = 0;
            for (const std::string& written : console)
                count += written == line ? 1 : 0;
            return count;
        }

        std::vector<Entry> entries;
        std::vector<std::string> console;  // each console write, formatted

    private:
        static void OnLog(const core::string& message, const core::string& stackTrace, int logType, bool)
        {
            if (s_Current != nullptr)
                s_Current->entries.push_back(Entry{message.c_str(), stackTrace.c_str(), logType});
        }
        static bool OnConsole(int, const char* format, va_list arguments)
        {
            if (s_Current != nullptr)
            {
                char text[4096];
                vsnprintf(text, sizeof(text), format, arguments);
                s_Current->console.push_back(text);
            }
            return false;
        }
        static inline LogRecorder* s_Current = nullptr;
    };

    // A ManagedManager for one test: it takes slot 5 while alive (the previous occupant comes
    // back afterwards) and is destroyed at the end. Start() runs its start-up.
    class ManagedManagerScope
    {
    public:
        explicit ManagedManagerScope(std::vector<const char*> assemblies = {"MorvaEngine.dll", "Game.dll"})
        {
            m_Previous = GetGameManagerIfExists(kManagedManagerSlot);
            m_Manager = static_cast<ManagedManager*>(
                Object::CreateInstanceOfType(TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            for (const char* name : assemblies)
                m_Manager->GetAssemblyNames().push_back(core::string(name));
            m_SavedProvider = GetScriptStackTraceProvider();
        }
        ~ManagedManagerScope()
        {
            DeleteObjectInternal(m_Manager);
            SetGameManager(kManagedManagerSlot, m_Previous);
            SetScriptStackTraceProvider(m_SavedProvider);
        }
        ManagedManagerScope(const ManagedManagerScope&) = delete;
        ManagedManagerScope& operator=(const ManagedManagerScope&) = delete;

        ManagedManager& Start()
        {
            m_Manager->AwakeAfterLoad(3);
            return *m_Manager;
        }
        ManagedManager& Load()
        {
            m_Manager->LoadAssemblies();
            return *m_Manager;
        }
        ManagedManager& operator*() { return *m_Manager; }
        ManagedManager* operator->() { return m_Manager; }

    private:
        ManagedManager* m_Manager;
        GameManager* m_Previous;
        ScriptStackTraceProvider m_SavedProvider;
    };

    // Every module table forgotten, so that the next use builds it afresh.
    inline void ReleaseManagedClassLookups()
    {
        ReleaseCoreManagedClassLookup();
        ReleaseAudioManagedClassLookup();
        ReleaseAnimationManagedClassLookup();
        ReleaseVideoManagedClassLookup();
    }
}
