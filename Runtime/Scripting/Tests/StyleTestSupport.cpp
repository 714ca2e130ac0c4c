/*
 * Gives the serializer's tests a managed style object with a real native record behind it, and the
 * surroundings the serializer needs to recognise it. The constructor makes the record, Finalize
 * deletes it, and the registration at the end exposes the pointer field, the constructor and the
 * after-read method to the runtime. The after-read counter and the throw switch are static, so all
 * styles share them, and entering a ScopedStyleModule resets both. Keep that scope alive around
 * any transfer that should see the style class.
 */
#include "Runtime/Scripting/Tests/StyleTestSupport.h"

#include <stddef.h>

#include <atomic>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Scripting/Serialization/JsonSerializeModule.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace StyleTest
{
    Style::Style()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Style has virtual methods through its base, so it is not standard layout and GCC warns
        // about offsetof. A field declared ahead of m_Ptr would move it off byte 16 and stop the
        // build here.
        static_assert(offsetof(Style, m_Ptr) == 16, "the serializer finds the record through the first field");
#pragma GCC diagnostic pop
        m_Ptr = MORVA_NEW(::GUIStyle, kMemDefault)();
    }

    void Style::Finalize()
    {
        MORVA_DELETE(static_cast<::GUIStyle*>(m_Ptr), kMemDefault);
        m_Ptr = nullptr;
        System::Object::Finalize();
    }

    void Style::InternalOnAfterDeserialize()
    {
        // Counted before the throw, so a refused read still shows up in s_AfterReads.
        ++s_AfterReads;
        if (s_Throw)
            Throw(New<System::InvalidOperationException>(QUORAX_STR("style refused")));
    }
}

namespace StyleTest
{
    namespace
    {
        std::atomic<int> s_FontLookups{0};

        QuoraxObject* FontDuringLoading(QuoraxObject*)
        {
            ++s_FontLookups;
            return nullptr;
        }
        QuoraxObject* NoBackground(QuoraxObject*) { return nullptr; }
    }

    void InstallApiStyleNatives()
    {
        static const bool s_Installed = [] {
            QuoraxAddInternalCall("MorvaEngine.GUIStyle::GetFontInternalDuringLoadingThread()",
                                  reinterpret_cast<const void*>(&FontDuringLoading));
            QuoraxAddInternalCall("MorvaEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()",
                                  reinterpret_cast<const void*>(&NoBackground));
            return true;
        }();
        (void)s_Installed;
    }

    int ApiStyleFontLookups() { return s_FontLookups; }
}

QUORAX_REGISTER(StyleTest::Style, "MorvaEngine.dll")
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(InternalOnAfterDeserialize);
}

namespace scripting_test
{
    ScopedStyleModule::ScopedStyleModule(bool json, ScriptingClassPtr styleClass) : m_Json(json)
    {
        StyleTest::Style::s_AfterReads = 0;
        StyleTest::Style::s_Throw = false;
        m_Module.styleClass = styleClass != nullptr ? styleClass : ManagedClassOf<StyleTest::Style>();
        SetIIMGUI(&m_Module);
        // The providers are rebuilt after SetIIMGUI so that they see the class reported by
        // m_Module; the JSON tables follow them.
        InitializeSerializationCommandProviders();
        if (m_Json)
            BuildJsonTransferTables();
    }

    ScopedStyleModule::~ScopedStyleModule()
    {
        // m_Module dies with this scope, so the global pointer is dropped before the providers are
        // rebuilt without it.
        SetIIMGUI(nullptr);
        InitializeSerializationCommandProviders();
        if (m_Json)
            BuildJsonTransferTables();
        StyleTest::Style::s_Throw = false;
    }
}
