#pragma once
// Helpers of the event tests: scripts with listener methods (image "Assembly-CSharp.dll"),
// stored listeners written through reflection as the serializer writes them, a call
// recorder and an event that shows its call list.

#include <string>
#include <vector>

#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/Api/Tests/ApiTestSupport.h"

namespace event_test
{
    using namespace quorax;
    using namespace MorvaEngine;
    using namespace MorvaEngine::Events;

    // What the listeners saw, in order ("OnToggle(true)", "runtime(7)").
    inline std::vector<std::string>& Calls()
    {
        static std::vector<std::string> s_Calls;
        return s_Calls;
    }
    inline void Record(const std::string& call) { Calls().push_back(call); }
    inline std::string Text(bool value) { return value ? "true" : "false"; }
    inline std::string Text(const Ref<System::Object>& value)
    {
        return value.Get() == nullptr ? "null" : api_test::Utf8(value->ToString());
    }

    // A script whose methods record their calls.
    class ListenerScript : public ManagedBehaviour
    {
        QUORAX_CLASS(ListenerScript, "", "ListenerScript", ManagedBehaviour)

    public:
        void OnToggle(bool value) { Record("OnToggle(" + Text(value) + ")"); }
        void OnCount(int32_t value) { Record("OnCount(" + std::to_string(value) + ")"); }
        void OnScale(float value) { Record("OnScale(" + std::to_string(value) + ")"); }
        void OnText(Ref<System::String> value) { Record("OnText(" + Text(Ref<System::Object>(value)) + ")"); }
        void OnPing() { Record("OnPing()"); }
        void OnPong() { Record("OnPong()"); }
        void OnAnything(Ref<System::Object> value) { Record("OnAnything(" + Text(value) + ")"); }
        void OnComponent(Ref<Component> value) { Record("OnComponent(" + std::string(value.Get() == nullptr ? "null" : "component") + ")"); }
        void OnTransform(Ref<Transform> value) { Record("OnTransform(" + std::string(value.Get() == nullptr ? "null" : "transform") + ")"); }
        void OnPair(int32_t a, int32_t b) { Record("OnPair(" + std::to_string(a) + "," + std::to_string(b) + ")"); }
        static void OnStatic() { Record("OnStatic()"); }
    };

    // Take(int) is private here, so the derived class's Take(object) hides it from a lookup on
    // the derived class: the search must reach this class.
    class NumberBase : public ManagedBehaviour
    {
        QUORAX_CLASS(NumberBase, "", "NumberBase", ManagedBehaviour)

    public:
        void Take(int32_t value) { Record("NumberBase.Take(" + std::to_string(value) + ")"); }
    };

    class ObjectTaker : public NumberBase
    {
        QUORAX_CLASS(ObjectTaker, "", "ObjectTaker", NumberBase)

    public:
        void Take(Ref<System::Object> value) { Record("ObjectTaker.Take(" + Text(value) + ")"); }
    };

    // An event that shows its call list and takes calls of a test's own kind.
    class ProbeEvent : public MorvaEvent<int32_t>
    {
        QUORAX_CLASS(ProbeEvent, "", "ProbeEvent", MorvaEvent<int32_t>)

    public:
        bool NeedsRebuild() { return get_CallList()->get_NeedsRebuild(); }
        void Attach(Ref<ListenerCall> call) { AttachCall(call); }
    };

    // [SECTION] Stored listeners, written through reflection as the serializer writes them
    using api_test::GetField;
    using api_test::SetField;

    struct StoredArguments
    {
        Ref<MorvaEngine::Object> object;
        const char* objectTypeName = nullptr;
        int32_t intValue = 0;
        float floatValue = 0.0f;
        const char* stringValue = nullptr;
        bool boolValue = false;
    };

    inline Ref<PersistentListener> MakeStoredListener(Ref<MorvaEngine::Object> target, const char* method, ListenerArgumentMode mode,
                                                      const StoredArguments& arguments = {}, ListenerState state = ListenerState::OnAtRuntime)
    {
        Ref<PersistentListener> listener = New<PersistentListener>();
        const Ref<System::Type> type = TypeOf<PersistentListener>();
        SetField(listener, type, "m_TargetObject", target);
        SetField(listener, type, "m_MethodToCall", method != nullptr ? Ref<System::Object>(api_test::Str(method)) : nullptr);
        SetField(listener, type, "m_ArgumentMode", Box(mode));
        SetField(listener, type, "m_ListenerState", Box(state));
        Ref<ListenerArguments> stored = listener->get_arguments();
        const Ref<System::Type> argumentsType = TypeOf<ListenerArguments>();
        SetField(stored, argumentsType, "m_ObjectValue", arguments.object);
        if (arguments.objectTypeName != nullptr)
            SetField(stored, argumentsType, "m_ObjectTypeName", api_test::Str(arguments.objectTypeName));
        SetField(stored, argumentsType, "m_IntValue", Box(arguments.intValue));
        SetField(stored, argumentsType, "m_FloatValue", Box(arguments.floatValue));
        if (arguments.stringValue != nullptr)
            SetField(stored, argumentsType, "m_StringValue", api_test::Str(arguments.stringValue));
        SetField(stored, argumentsType, "m_BoolValue", Box(arguments.boolValue));
        return listener;
    }

    inline Ref<PersistentListenerGroup::ListenerList> StoredListeners(Ref<MorvaEventBase> theEvent)
    {
        Ref<System::Object> group = GetField(theEvent, TypeOf<MorvaEventBase>(), "m_PersistentGroup");
        return Cast<PersistentListenerGroup::ListenerList>(GetField(group, TypeOf<PersistentListenerGroup>(), "m_StoredListeners"));
    }

    // Stores the listener at the end of the event's list, as a read of the event's data would.
    inline void Store(Ref<MorvaEventBase> theEvent, Ref<PersistentListener> listener)
    {
        StoredListeners(theEvent)->Add(listener);
    }

    class EventTest : public api_test::ApiTest
    {
    protected:
        void SetUp() override
        {
            api_test::ApiTest::SetUp();
            Calls().clear();
        }
        Ref<ListenerScript> NewScript(const char* name = "Panel")
        {
            return Cast<ListenerScript>(Engine().AddComponent(Engine().CreateGameObject(name), ClassOf<ListenerScript>()));
        }
    };
}
