#include "Runtime/Scripting/Tests/StyleTestSupport.h"

#include <stddef.h>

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
        ++s_AfterReads;
        if (s_Throw)
            Throw(New<System::InvalidOperationException>(QUORAX_STR("style refused")));
    }
}

QUORAX_REGISTER(StyleTest::Style, "MorvaEngine.dll")
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(InternalOnAfterDeserialize);
}

namespace scripting_test
{
    ScopedStyleModule::ScopedStyleModule(bool json) : m_Json(json)
    {
        StyleTest::Style::s_AfterReads = 0;
        StyleTest::Style::s_Throw = false;
        m_Module.styleClass = ManagedClassOf<StyleTest::Style>();
        SetIIMGUI(&m_Module);
        InitializeSerializationCommandProviders();
        if (m_Json)
            BuildJsonTransferTables();
    }

    ScopedStyleModule::~ScopedStyleModule()
    {
        SetIIMGUI(nullptr);
        InitializeSerializationCommandProviders();
        if (m_Json)
            BuildJsonTransferTables();
        StyleTest::Style::s_Throw = false;
    }
}
