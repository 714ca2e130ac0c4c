/*
 * Turns the listeners stored with an event into calls the event can run. The group walks its
 * stored entries in order, skips those without a target or method name, and has each remaining one
 * create its call. For that the listener asks the event to resolve the method, then picks the kind
 * of call from its argument mode: one that receives the event's values, one without arguments, or
 * one with a fixed stored value. Entries that yield no call are left out without an error. Type
 * names stored for object arguments are resolved here too, for the method lookup and for the check
 * of the stored object.
 */
#include "Managed/Api/Events/PersistentListeners.h"

#include <limits.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Platform/ClassLibrary/String.h"

namespace MorvaEngine::Events
{
    namespace
    {
        // A comma outside generic-argument brackets opens the assembly part.
        bool HasAssemblyPart(System::String* name)
        {
            // Depth counts open brackets. In "Game.Item, Game" the comma is at depth 0, so the
            // name has an assembly part; in "Game.Box`1[[Game.Item, Game]]" it is at depth 2 and
            // belongs to the generic argument, so the result is false.
            int32_t depth = 0;
            const char16_t* chars = name->Chars();
            for (int32_t i = 0; i < name->get_Length(); ++i)
            {
                if (chars[i] == u'[')
                    ++depth;
                else if (chars[i] == u']')
                    --depth;
                else if (chars[i] == u',' && depth == 0)
                    return true;
            }
            return false;
        }
    }

    // Never returns null: a name that is null or cannot be found gives MorvaEngine::Object, so
    // callers use the result unchecked.
    Ref<System::Type> detail::ResolveStoredTypeName(Ref<System::String> typeName)
    {
        if (typeName.Get() != nullptr)
        {
            // A name without an assembly is tried in the engine's assembly first, because GetType
            // on a bare name searches only the calling assembly and the core library. If both know
            // the name, the engine's class wins.
            if (!HasAssemblyPart(typeName.Get()))
                if (Ref<System::Type> type = System::Type::GetType(System::String::Concat(typeName, ApiTexts::EngineAssemblySuffix())); type.Get() != nullptr)
                    return type;
            if (Ref<System::Type> type = System::Type::GetType(typeName); type.Get() != nullptr)
                return type;
        }
        return TypeOf<MorvaEngine::Object>();
    }

    // [SECTION] ListenerArguments
    void ListenerArguments::TrimTypeName()
    {
        if (System::String::IsNullOrEmpty(m_ObjectTypeName))
            return;
        const Ref<System::String> markers[] = { ApiTexts::AssemblyVersionMarker(), ApiTexts::AssemblyCultureMarker(),
                                                ApiTexts::AssemblyKeyTokenMarker() };
        // The markers may stand in any order, so the earliest one found decides. With markers at
        // 20, 37 and 53, cut ends as 20 and the first 20 characters stay. INT_MAX means that none
        // was found and the name is kept whole.
        int32_t cut = INT_MAX;
        for (const Ref<System::String>& marker : markers)
        {
            // Ordinal comparison keeps the result independent of the user's culture.
            const int32_t at = m_ObjectTypeName->IndexOf(marker, System::StringComparison::Ordinal);
            if (at != -1 && at < cut)
                cut = at;
        }
        if (cut != INT_MAX)
            m_ObjectTypeName = m_ObjectTypeName->Substring(0, cut);
    }

    // [SECTION] PersistentListener
    PersistentListener::PersistentListener()
    {
        m_ArgumentMode = ListenerArgumentMode::UseEventArguments;
        // ResolveMethod reads the arguments of every listener, whatever its mode, and does not
        // test them for null, so they exist from the start.
        m_ListenerArguments = New<ListenerArguments>();
        m_ListenerState = ListenerState::OnAtRuntime;
    }

    // BindAll asks this before CreateRuntimeCall, because the method lookup reads the target's
    // class. The target is compared through the engine object's own operator, not as a bare
    // pointer.
    bool PersistentListener::IsValid()
    {
        return MorvaEngine::Object::op_Inequality(m_TargetObject, nullptr) && !System::String::IsNullOrEmpty(m_MethodToCall);
    }

    // Null means that there is nothing to bind: no event, a listener switched off, or no matching
    // method. BindAll skips such a listener and goes on with the next.
    Ref<ListenerCall> PersistentListener::CreateRuntimeCall(Ref<MorvaEventBase> theEvent)
    {
        if (theEvent.Get() == nullptr || m_ListenerState == ListenerState::Off)
            return nullptr;
        // The event does the lookup because in mode UseEventArguments the parameter types depend
        // on the event's class.
        MethodRef method = theEvent->ResolveMethod(Ref<PersistentListener>(this));
        if (method.Get() == nullptr)
            return nullptr;
        Ref<System::Object> target = m_TargetObject;
        // The method was resolved for this same mode, so its parameters fit the call made here; a
        // new mode needs a case in ResolveMethodForMode as well. Fixed values are read now, at
        // binding: an IntArgument listener storing 7 passes 7 on each invocation, whatever the
        // event was invoked with.
        switch (m_ArgumentMode)
        {
            case ListenerArgumentMode::UseEventArguments:
                return theEvent->CreateCall(target, method);
            case ListenerArgumentMode::NoArgument:
                return New<DelegateCall<>>(target, method);
            case ListenerArgumentMode::ObjectArgument:
                return CreateObjectArgumentCall(m_TargetObject, method, m_ListenerArguments);
            case ListenerArgumentMode::IntArgument:
                return New<FixedArgumentCall<int32_t>>(target, method, m_ListenerArguments->get_intArgument());
            case ListenerArgumentMode::FloatArgument:
                return New<FixedArgumentCall<float>>(target, method, m_ListenerArguments->get_floatArgument());
            case ListenerArgumentMode::StringArgument:
                return New<FixedArgumentCall<Ref<System::String>>>(target, method, m_ListenerArguments->get_stringArgument());
            case ListenerArgumentMode::BoolArgument:
                return New<FixedArgumentCall<bool>>(target, method, m_ListenerArguments->get_boolArgument());
        }
        // Reached only for a mode without a case above, for which ResolveMethodForMode has already
        // returned no method.
        return nullptr;
    }

    // Derives the argument type from the stored name just as ResolveMethod does, so the object is
    // checked against the type the method was looked up with.
    Ref<ListenerCall> PersistentListener::CreateObjectArgumentCall(Ref<MorvaEngine::Object> target, MethodRef method,
                                                                   Ref<ListenerArguments> arguments)
    {
        Ref<System::String> typeName = arguments->get_objectArgumentAssemblyTypeName();
        Ref<System::Type> argumentType =
            System::String::IsNullOrEmpty(typeName) ? TypeOf<MorvaEngine::Object>() : detail::ResolveStoredTypeName(typeName);
        Ref<MorvaEngine::Object> value = arguments->get_objectArgument();
        // An object that does not fit the stored type is replaced by null, and the listener is
        // still called. With stored type Panel and a Button that does not derive from it, the
        // method receives null. The null test comes first because GetType needs an object.
        if (MorvaEngine::Object::op_Inequality(value, nullptr) && !argumentType->IsAssignableFrom(value->GetType()))
            value = nullptr;
        // The C++ template argument is only the base class, so the actual argument type goes along
        // separately; the method may declare a derived class.
        return New<FixedArgumentCall<Ref<MorvaEngine::Object>>>(target, method, value, argumentType);
    }

    // [SECTION] PersistentListenerGroup
    PersistentListenerGroup::PersistentListenerGroup()
    {
        m_StoredListeners = New<ListenerList>();
    }

    // Adds to the list without clearing it, so the caller has to empty the persistent calls first
    // or listeners are bound twice. Stored order becomes call order: of three entries with the
    // second switched off, the first and third are added, in that order.
    void PersistentListenerGroup::BindAll(Ref<ListenerCallList> calls, Ref<MorvaEventBase> theEvent)
    {
        Ref<ListenerList::Enumerator> listeners = m_StoredListeners->GetEnumerator();
        while (listeners->MoveNext())
        {
            Ref<PersistentListener> listener = listeners->get_Current();
            if (!listener->IsValid())
                continue;
            Ref<ListenerCall> call = listener->CreateRuntimeCall(theEvent);
            if (call.Get() != nullptr)
                calls->AddPersistentCall(call);
        }
    }
}

using namespace MorvaEngine;
using namespace MorvaEngine::Events;

QUORAX_REGISTER_TYPE(ListenerArgumentMode, kImage);
QUORAX_REGISTER_TYPE(ListenerState, kImage);

// Field names are the keys of the stored data. Renaming a field loses its stored value unless the
// old name is added as another FormerlySerializedAs attribute.
QUORAX_REGISTER(ListenerArguments, kImage)
{
    using Serialization::FormerlySerializedAsAttribute;
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_ObjectValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "objectArgument"));
    QUORAX_FIELD(m_ObjectTypeName, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "objectArgumentAssemblyTypeName"));
    QUORAX_FIELD(m_IntValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField), QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "intArgument"));
    QUORAX_FIELD(m_FloatValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "floatArgument"));
    QUORAX_FIELD(m_StringValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "stringArgument"));
    // The one field here without a second name; its value loads only from "m_BoolValue".
    QUORAX_FIELD(m_BoolValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_objectArgument);
    QUORAX_METHOD(get_objectArgumentAssemblyTypeName);
    QUORAX_METHOD(get_intArgument);
    QUORAX_METHOD(get_floatArgument);
    QUORAX_METHOD(get_stringArgument);
    QUORAX_METHOD(get_boolArgument);
    QUORAX_METHOD(TrimTypeName, QUORAX_PRIVATE);
    QUORAX_METHOD(OnBeforeSerialize);
    QUORAX_METHOD(OnAfterDeserialize);
}

QUORAX_REGISTER(PersistentListener, kImage)
{
    using Serialization::FormerlySerializedAsAttribute;
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_TargetObject, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField), QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "instance"));
    QUORAX_FIELD(m_MethodToCall, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "methodName"));
    QUORAX_FIELD(m_ArgumentMode, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField), QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "mode"));
    QUORAX_FIELD(m_ListenerArguments, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "arguments"));
    // Accepts data under two further names, "m_Enabled" and "enabled".
    QUORAX_FIELD(m_ListenerState, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "m_Enabled"), QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "enabled"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_target);
    QUORAX_METHOD(get_methodName);
    QUORAX_METHOD(get_mode);
    QUORAX_METHOD(get_arguments);
    QUORAX_METHOD(IsValid);
    QUORAX_METHOD(CreateRuntimeCall);
    QUORAX_METHOD(CreateObjectArgumentCall, QUORAX_PRIVATE);
}

// Only the listener entries are stored; the calls made from them live in the event's call list and
// are created again by BindAll.
QUORAX_REGISTER(PersistentListenerGroup, kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_StoredListeners, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, "m_Listeners"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(BindAll);
}
