#pragma once
// A managed GUI style for the serialization tests: its constructor makes the native style
// record its first field points at (as the GUI's own style does through its bindings) and
// it counts the after-read calls the serializer makes; stand-ins for the natives the API's
// own style calls. ScopedStyleModule stands in for the
// immediate-mode GUI module that reports the style class, and refills the providers so that
// they carry the style row while it lives.

#include "Platform/Quorax/Quorax.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Text/GUIStyle.h"

namespace StyleTest
{
    using namespace quorax;

    class Style final : public System::Object
    {
        QUORAX_CLASS(Style, "MorvaEngine", "GUIStyle", System::Object)
    public:
        Style();
        void Finalize() override;
        void InternalOnAfterDeserialize();
        ::GUIStyle& Native() { return *static_cast<::GUIStyle*>(m_Ptr); }

        static inline int s_AfterReads = 0;
        static inline bool s_Throw = false;

    private:
        void* m_Ptr;
    };
}

namespace StyleTest
{
    // The managed API's own style (MorvaEngine::GUIStyle) over the engine's style calls, with
    // counting stand-ins for the loading thread's font and background lookups of its after-read
    // method (same answers for a style without font or backgrounds). Installed once per process.
    void InstallApiStyleNatives();
    int ApiStyleFontLookups();
}

namespace scripting_test
{
    class ScopedStyleModule
    {
    public:
        // json: the JSON kinds' tables are refilled too. styleClass: the class the module
        // reports (StyleTest::Style when null).
        explicit ScopedStyleModule(bool json = false, ScriptingClassPtr styleClass = nullptr);
        ~ScopedStyleModule();
        ScopedStyleModule(const ScopedStyleModule&) = delete;
        ScopedStyleModule& operator=(const ScopedStyleModule&) = delete;

    private:
        managertest::FakeIMGUI m_Module;
        bool m_Json;
    };
}
