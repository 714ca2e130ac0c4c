#pragma once
// Helpers of the scripting bridge's tests: a scripting manager for one test, the log capture
// of the object model's tests, and the managed-text helpers of the runtime's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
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

    // Log entries and console writes while alive (serializetest::LogCapture).
    using serializetest::LogCapture;

    // A ManagedManager for one test: it takes slot 5 while alive (the previous occupant comes
    // back afterwards) and is destroyed at the end. Start() runs its start-up.
    class ManagedManagerScope
    {
    public:
        explicit ManagedManagerScope(std::vector<const char*> assemblies = {"MorvaEngine.dll", "Game.dll"})
        {
            m_Previous = GetGameManagerIfExists(kManagedManagerSlot);
            m_Manager = static_cast<ManagedManager*>(
                Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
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

    // A managed List<T>'s fields as results lists see them: the backing array at 16, the
    // count at 24, the version at 28.
    struct ListFields
    {
        void* header[2];
        QuoraxArray* items;
        int32_t count;
        int32_t version;
    };
    template<class List>
    const ListFields& ListFieldsOf(const quorax::Ref<List>& list)
    {
        return *reinterpret_cast<const ListFields*>(list.GetObject());
    }

    // Every module table forgotten, so that the next use builds it afresh.
    inline void ReleaseManagedClassLookups()
    {
        ReleaseCoreManagedClassLookup();
        ReleaseAudioManagedClassLookup();
        ReleaseAnimationManagedClassLookup();
        ReleaseVideoManagedClassLookup();
        ReleaseTextManagedClassLookup();
        ReleaseCanvasManagedClassLookup();
        ReleasePhysicsManagedClassLookup();
        ReleasePhysics2DManagedClassLookup();
        ReleaseNavigationManagedClassLookup();
    }
}
