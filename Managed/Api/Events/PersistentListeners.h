#pragma once
// [SECTION] The stored listeners of an event (namespace MorvaEngine.Events): what scene and
// prefab data keep with the component that owns the event, and how a stored record becomes
// a bound call.
//   - ListenerArguments: the fixed argument values of the modes that take one, and the type
//     name an object argument must have.
//   - PersistentListener: target, method name, mode, arguments and state of one listener.
//   - PersistentListenerGroup: the stored listeners in order.
// Only the serializer writes the fields; their earlier names (FormerlySerializedAs) are read
// too. A record whose target is gone, whose method name is empty, whose state is off, whose
// mode is unknown or whose method is not found is left unbound without a word.

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Events/ListenerCalls.h"

namespace MorvaEngine::Events
{
    class MorvaEventBase;

    enum class ListenerArgumentMode : int32_t
    {
        UseEventArguments = 0,
        NoArgument = 1,
        ObjectArgument = 2,
        IntArgument = 3,
        FloatArgument = 4,
        StringArgument = 5,
        BoolArgument = 6,
    };
    QUORAX_ENUM(ListenerArgumentMode, "MorvaEngine.Events", "ListenerArgumentMode")

    // Off listeners are never bound; the two on states behave alike.
    enum class ListenerState : int32_t
    {
        Off = 0,
        On = 1,
        OnAtRuntime = 2,  // what a new listener starts with
    };
    QUORAX_ENUM(ListenerState, "MorvaEngine.Events", "ListenerState")

    namespace detail
    {
        // A stored type name as a type: first with the engine's assembly appended (when the
        // name has no assembly part), then as stored, else the engine object type. Never null,
        // never raises.
        Ref<System::Type> ResolveStoredTypeName(Ref<System::String> typeName);
    }

    class ListenerArguments final : public System::Object
    {
        QUORAX_CLASS(ListenerArguments, "MorvaEngine.Events", "ListenerArguments", System::Object, ISerializationCallbackReceiver)

    public:
        Ref<MorvaEngine::Object> get_objectArgument() const { return m_ObjectValue; }
        // Empty or null: the engine object type.
        Ref<System::String> get_objectArgumentAssemblyTypeName() const { return m_ObjectTypeName; }
        int32_t get_intArgument() const { return m_IntValue; }
        float get_floatArgument() const { return m_FloatValue; }
        Ref<System::String> get_stringArgument() const { return m_StringValue; }
        bool get_boolArgument() const { return m_BoolValue; }

        // Both keep only the type and assembly parts of the object type name.
        void OnBeforeSerialize() { TrimTypeName(); }
        void OnAfterDeserialize() { TrimTypeName(); }

    private:
        void TrimTypeName();

        Ref<MorvaEngine::Object> m_ObjectValue;
        Ref<System::String> m_ObjectTypeName;
        int32_t m_IntValue;
        float m_FloatValue;
        Ref<System::String> m_StringValue;
        bool m_BoolValue;
    };

    class PersistentListener final : public System::Object
    {
        QUORAX_CLASS(PersistentListener, "MorvaEngine.Events", "PersistentListener", System::Object)

    public:
        PersistentListener();  // empty arguments, state OnAtRuntime

        Ref<MorvaEngine::Object> get_target() const { return m_TargetObject; }
        Ref<System::String> get_methodName() const { return m_MethodToCall; }
        ListenerArgumentMode get_mode() const { return m_ArgumentMode; }
        Ref<ListenerArguments> get_arguments() const { return m_ListenerArguments; }

        // The target still exists and the method name is neither null nor empty.
        bool IsValid();
        // The bound call for theEvent, or null (no event, state off, no method, unknown mode).
        // Errors of the method search and of delegate creation propagate.
        Ref<ListenerCall> CreateRuntimeCall(Ref<MorvaEventBase> theEvent);
        // A fixed-argument call passing the stored object as the stored type (the engine object
        // type when none is named); an existing object of another type is passed as null.
        static Ref<ListenerCall> CreateObjectArgumentCall(Ref<MorvaEngine::Object> target, MethodRef method,
                                                          Ref<ListenerArguments> arguments);

    private:
        Ref<MorvaEngine::Object> m_TargetObject;
        Ref<System::String> m_MethodToCall;
        ListenerArgumentMode m_ArgumentMode;
        Ref<ListenerArguments> m_ListenerArguments;
        ListenerState m_ListenerState;
    };

    class PersistentListenerGroup final : public System::Object
    {
        QUORAX_CLASS(PersistentListenerGroup, "MorvaEngine.Events", "PersistentListenerGroup", System::Object)

    public:
        using ListenerList = System::Collections::Generic::List<Ref<PersistentListener>>;

        PersistentListenerGroup();

        // The bound call of every valid listener, in stored order, into calls' persistent list.
        // A change of the stored list during the walk raises the enumerator's error.
        void BindAll(Ref<ListenerCallList> calls, Ref<MorvaEventBase> theEvent);

    private:
        Ref<ListenerList> m_StoredListeners;
    };
}
