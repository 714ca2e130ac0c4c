/*
 * Three scope-bound helpers that replace or hold process-wide state and give it back in their
 * destructors. The log recorder installs itself as the stack-trace provider, so a logged message
 * reaches its static callback, which copies the details into a list guarded by a mutex. The
 * manager scope puts a fresh object in a global slot and restores the earlier occupant before it
 * deletes its own. The handle wrapper owns at most one GC handle. None of them can be copied,
 * since a copy would restore or free the same state twice.
 */
#pragma once
// Helpers of the engine-service binding tests: the full log entries (mode, file, line,
// context) while alive, and global managers put into their slots for one test.
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace scripting_test
{
    // Every entry that LogMessage makes while alive, as the stack-trace provider sees it.
    class LogEntryRecorder
    {
    public:
        struct Entry
        {
            std::string message;
            std::string file;
            int line;
            int mode;
            int instanceID;
        };

        // The old provider and the per-type settings are read before anything is overwritten.
        // s_Current is set before the provider goes in, because Record dereferences it without a
        // null check.
        LogEntryRecorder()
        {
            m_SavedProvider = GetScriptStackTraceProvider();
            for (int type = 0; type < kLogTypeCount; ++type)
                m_SavedTypes[type] = GetStackTraceLogType(type);
            s_Current = this;
            SetScriptStackTraceProvider(&Record);
            SetAllStackTraceLogTypes(kStackTraceScriptOnly);
            SetPrintfConsoleHook(&Silence);
        }
        // The provider is put back before s_Current becomes null, so no new message is sent to
        // Record without a recorder behind it. s_Current ends as null and not as an earlier
        // recorder, so only one may be alive at a time.
        ~LogEntryRecorder()
        {
            SetPrintfConsoleHook(nullptr);
            for (int type = 0; type < kLogTypeCount; ++type)
                SetStackTraceLogType(type, m_SavedTypes[type]);
            SetScriptStackTraceProvider(m_SavedProvider);
            s_Current = nullptr;
        }
        LogEntryRecorder(const LogEntryRecorder&) = delete;
        LogEntryRecorder& operator=(const LogEntryRecorder&) = delete;

        // Returns a copy made under the lock, so the caller can walk it while other threads go on
        // logging.
        std::vector<Entry> Entries()
        {
            Mutex::AutoLock lock(m_Mutex);
            return m_Entries;
        }

    private:
        // Static because the provider is a plain function pointer; the instance is found through
        // s_Current.
        static void Record(const core::string& message, core::string&, core::string&, int, core::string& file, int* line,
                           int mode, int instanceID)
        {
            Mutex::AutoLock lock(s_Current->m_Mutex);
            s_Current->m_Entries.push_back({message.c_str(), file.c_str(), *line, mode, instanceID});
        }
        static bool Silence(int, const char*, va_list) { return false; }

        static inline LogEntryRecorder* s_Current = nullptr;
        ScriptStackTraceProvider m_SavedProvider;
        int m_SavedTypes[kLogTypeCount];
        Mutex m_Mutex;
        std::vector<Entry> m_Entries;
    };

    // A new manager of type T in its slot for the scope; the previous occupant comes back.
    template<class T>
    class ScopedGlobalManager
    {
    public:
        // The occupant is remembered before the slot is overwritten.
        explicit ScopedGlobalManager(int slot) : m_Slot(slot)
        {
            m_Previous = GetGameManagerIfExists(slot);
            m_Manager = CreateTestObject<T>();
            SetGameManager(slot, m_Manager);
        }
        // The slot is switched back first, so it never points at a deleted manager.
        ~ScopedGlobalManager()
        {
            SetGameManager(m_Slot, m_Previous);
            DeleteObjectInternal(m_Manager);
        }
        ScopedGlobalManager(const ScopedGlobalManager&) = delete;
        ScopedGlobalManager& operator=(const ScopedGlobalManager&) = delete;

        T* operator->() { return m_Manager; }
        T& operator*() { return *m_Manager; }

    private:
        int m_Slot;
        GameManager* m_Previous;
        T* m_Manager;
    };

    // Keeps a managed object alive from memory the collector does not scan (a fixture).
    class StrongHandle
    {
    public:
        StrongHandle() = default;
        ~StrongHandle() { Reset(nullptr); }
        StrongHandle(const StrongHandle&) = delete;
        StrongHandle& operator=(const StrongHandle&) = delete;

        // Frees the held handle before making a new one; null just frees. Between the two steps
        // the new object is kept alive only by the caller's own reference.
        void Reset(ScriptingObjectPtr object)
        {
            if (m_Handle != kScriptingGCHandleNone)
                ScriptingGCHandleFree(m_Handle);
            m_Handle = object != nullptr ? ScriptingGCHandleNew(object, false) : kScriptingGCHandleNone;
        }
        ScriptingObjectPtr Get() const { return ScriptingGCHandleGetTarget(m_Handle); }

    private:
        ScriptingGCHandleValue m_Handle = kScriptingGCHandleNone;
    };
}
