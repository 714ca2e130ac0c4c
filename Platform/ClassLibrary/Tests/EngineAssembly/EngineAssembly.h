#pragma once
// [SECTION] The test engine assembly: the classes of "MorvaEngine.dll" that the managed API
// (Managed/Api, morva::managed_api) does not hold yet, for the test executables that run the
// scripting bridge over the real API: the property name and exposed reference records, and
// a probe in place of the mouse events' dispatch. Each goes once the API holds it: no
// executable may hold two classes of one name. Entry points count their calls (CallCount),
// so that a test can see the engine reach them.
//
// Link morva::test_engine_assembly (whole: it registers its classes at static
// initialisation; it brings the managed API). The C++ namespace is TestEngine; the managed
// names are the engine's.
//
// Index: call counts | records | entry points of the engine.

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Rendering/Shader.h"

namespace TestEngine
{
    using namespace quorax;

    // [SECTION] Call counts of the entry points that do nothing else.
    int32_t CallCount(const char* name);
    void ResetCallCounts();
    void CountCall(const char* name);

    using MorvaEngine::kStaticClassFlags;

    // [SECTION] Records
    struct PropertyName
    {
        QUORAX_STRUCT(PropertyName, "MorvaEngine", "PropertyName")
        int32_t id;
    };

    // A reference resolved by name where it is used, with the object to fall back to.
    template<class T>
    struct ExposedReference
    {
        QUORAX_GENERIC_STRUCT(ExposedReference, "MorvaEngine.dll", "MorvaEngine", "ExposedReference`1")
        PropertyName exposedName;
        Ref<MorvaEngine::Object> defaultValue;
    };
    template<class T>
    QUORAX_DESCRIBE(ExposedReference<T>)
    {
        QUORAX_SERIALIZABLE();
        QUORAX_FIELD(exposedName);
        QUORAX_FIELD(defaultValue);
    }

    // Counts its calls ("SendMouseEvents.DoSendMouseEvents", and the argument under
    // "SendMouseEvents.DoSendMouseEvents(1)" when it is 1) in place of the API's dispatch,
    // whose camera and input calls the engine tests do not serve: MouseEventsProbe.h points
    // the engine's lookup row at it.
    class MouseEventsProbe final : public System::Object
    {
        QUORAX_CLASS(MouseEventsProbe, "TestEngine", "MouseEventsProbe", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void DoSendMouseEvents(int32_t skipRTCameras);
    };
}
