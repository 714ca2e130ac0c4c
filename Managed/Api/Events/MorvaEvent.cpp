/*
 * Keeps an event's stored and code-added listeners in one call list and runs them on each
 * invocation. Stored listeners become calls only while the dirty flag is set: an invocation checks
 * the flag, has the stored group bind itself into the list, then runs the list with the event's
 * arguments. Binding comes back here to find each listener's method by name, and the derived event
 * supplies the signature and the call for listeners that receive the event's own values.
 * Deserialization drops the bound calls and sets the flag again, whereas calls added by code are
 * attached at once.
 */
#include "Managed/Api/Events/MorvaEvent.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/Object.h"

namespace MorvaEngine::Events
{
    // [SECTION] MorvaEventBase
    MorvaEventBase::MorvaEventBase()
    {
        // Nothing is bound yet, so the flag starts true and the first invocation does the binding.
        m_PersistentDirty = true;
        m_Calls = New<ListenerCallList>();
        m_PersistentGroup = New<PersistentListenerGroup>();
        RefreshEventTypeName();
    }

    void MorvaEventBase::RefreshEventTypeName()
    {
        m_EventTypeName = GetType()->get_FullName();
    }

    Ref<System::String> MorvaEventBase::ToString()
    {
        // The qualified call skips virtual dispatch; a plain ToString() would come back to this
        // override and recurse without end.
        return System::String::Concat(System::Object::ToString(), ApiTexts::EventTextSeparator(), GetType()->get_FullName());
    }

    void MorvaEventBase::OnBeforeSerialize()
    {
        // What is written names the object's class, also for a class deriving from an event
        // (whose constructor ran after ours).
        RefreshEventTypeName();
    }

    void MorvaEventBase::OnAfterDeserialize()
    {
        // Calls bound before the load came from the earlier stored data, so they must go before
        // another invocation can run them.
        MarkPersistentDirty();
        RefreshEventTypeName();
    }

    void MorvaEventBase::AttachCall(Ref<ListenerCall> call)
    {
        m_Calls->AddRuntimeCall(call);
    }

    void MorvaEventBase::DetachCalls(Ref<System::Object> target, MethodRef method)
    {
        m_Calls->RemoveRuntimeCalls(target, method);
    }

    // Takes an argument array that is already filled. The argument-less event comes through here;
    // the typed events build their own EventArguments and go to InvokeFrom directly.
    void MorvaEventBase::InvokeWithArguments(Ref<ObjectArray> args)
    {
        InvokeFrom(EventArguments(args));
    }

    void MorvaEventBase::InvokeFrom(const EventArguments& arguments)
    {
        // Has to precede running the list, or the first invocation after construction or a load
        // would miss the stored listeners.
        BindPersistentIfDirty();
        m_Calls->InvokeFrom(arguments);
    }

    void MorvaEventBase::MarkPersistentDirty()
    {
        m_Calls->ClearPersistentCalls();
        m_PersistentDirty = true;
    }

    void MorvaEventBase::BindPersistentIfDirty()
    {
        if (!m_PersistentDirty)
            return;
        // A binding pass that raised left what it had bound; start again from none, so a later
        // pass does not bind those listeners twice.
        m_Calls->ClearPersistentCalls();
        m_PersistentGroup->BindAll(m_Calls, Ref<MorvaEventBase>(this));
        // Reached only when BindAll returns; if it raises, the flag stays true and the next
        // invocation binds again.
        m_PersistentDirty = false;
    }

    MethodRef MorvaEventBase::ResolveMethod(Ref<PersistentListener> listener)
    {
        // Stands when the listener stores no type name. Only mode ObjectArgument uses this type;
        // ResolveMethodForMode ignores it for the others.
        Ref<System::Type> argumentType = TypeOf<MorvaEngine::Object>();
        Ref<ListenerArguments> arguments = listener->get_arguments();
        if (!System::String::IsNullOrEmpty(arguments->get_objectArgumentAssemblyTypeName()))
            argumentType = detail::ResolveStoredTypeName(arguments->get_objectArgumentAssemblyTypeName());
        return ResolveMethodForMode(listener->get_methodName(), listener->get_target(), listener->get_mode(), argumentType);
    }

    MethodRef MorvaEventBase::ResolveMethodForMode(Ref<System::String> name, Ref<System::Object> targetObj, ListenerArgumentMode mode,
                                                   Ref<System::Type> argumentType)
    {
        // The modes with one fixed argument only pick their type in the switch and share the
        // lookup below it. For IntArgument and the name "SetCount", types becomes { int32 } and
        // the search is for a SetCount that accepts one int.
        Ref<System::Type> single;
        switch (mode)
        {
            case ListenerArgumentMode::UseEventArguments:
                return FindMethodForEvent(name, targetObj);
            case ListenerArgumentMode::NoArgument:
                return FindListenerMethod(targetObj, name, TypeArray::New(0));
            case ListenerArgumentMode::ObjectArgument:
                single = argumentType.Get() != nullptr ? argumentType : TypeOf<MorvaEngine::Object>();
                break;
            case ListenerArgumentMode::IntArgument:
                single = TypeOf<int32_t>();
                break;
            case ListenerArgumentMode::FloatArgument:
                single = TypeOf<float>();
                break;
            case ListenerArgumentMode::StringArgument:
                single = TypeOf<System::String>();
                break;
            case ListenerArgumentMode::BoolArgument:
                single = TypeOf<bool>();
                break;
            default:
                // A mode value that no case names resolves to no method, and CreateRuntimeCall
                // then makes no call for that listener.
                return nullptr;
        }
        Ref<TypeArray> types = TypeArray::New(1);
        types->at(0) = single;
        return FindListenerMethod(targetObj, name, types);
    }

    MethodRef MorvaEventBase::FindListenerMethod(Ref<System::Object> obj, Ref<System::String> name, Ref<TypeArray> argumentTypes)
    {
        using System::Reflection::BindingFlags;
        constexpr BindingFlags kFlags = BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic;
        const Ref<System::Type> root = TypeOf<System::Object>();
        // GetMethod on a class does not report private methods of its base classes, so each base
        // is asked in turn and the most derived match wins. obj must not be null, as its class is
        // read first.
        for (Ref<System::Type> type = obj->GetType(); type.Get() != nullptr && !ReferenceEquals(type, root); type = type->get_BaseType())
        {
            MethodRef method = type->GetMethod(name, kFlags, nullptr, argumentTypes, nullptr);
            if (method.Get() == nullptr)
                continue;
            // A number or a bool never binds to a method declared for objects, and the reverse.
            Ref<Array<Ref<System::Reflection::ParameterInfo>>> parameters = method->GetParameters();
            // For argument type int, the binder accepts both a float and an object parameter. The
            // float one agrees (primitive on both sides); the object one does not, and the search
            // goes on in the base class instead of ending.
            bool agrees = true;
            for (int32_t i = 0; i < parameters->get_Length() && agrees; ++i)
                agrees = argumentTypes->at(i)->get_IsPrimitive() == parameters->at(i)->get_ParameterType()->get_IsPrimitive();
            if (agrees)
                return method;
        }
        return nullptr;
    }

    // [SECTION] MorvaEvent<>
    MorvaEvent<>::MorvaEvent()
    {
        // There are no values to pass, so this one empty array serves every invocation.
        m_InvokeArray = ObjectArray::New(0);
        RefreshEventTypeName();
    }

    void MorvaEvent<>::AddListener(Ref<MorvaAction<>> call)
    {
        AttachCall(New<DelegateCall<>>(call));
    }

    void MorvaEvent<>::Invoke()
    {
        InvokeWithArguments(m_InvokeArray);
    }

    MethodRef MorvaEvent<>::FindMethodForEvent(Ref<System::String> name, Ref<System::Object> targetObj)
    {
        // The empty type array asks for a method without parameters, which is this event's
        // signature.
        return FindListenerMethod(targetObj, name, TypeArray::New(0));
    }

    Ref<ListenerCall> MorvaEvent<>::CreateCall(Ref<System::Object> target, MethodRef method)
    {
        return New<DelegateCall<>>(target, method);
    }
}

using namespace MorvaEngine;
using namespace MorvaEngine::Events;

// The listener group and the type name are what gets stored. The call list and the dirty flag stay
// out, because calls are rebuilt from the group after a load.
QUORAX_REGISTER(MorvaEventBase, kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_Calls, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    // The attribute lets data stored under the name "m_PersistentListeners" load into this field.
    QUORAX_FIELD(m_PersistentGroup, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField),
                 QUORAX_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, "m_PersistentListeners"));
    QUORAX_FIELD(m_EventTypeName, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_FIELD(m_PersistentDirty, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    // Protected for reflection but public in the C++ class, since PersistentListener calls
    // CreateCall from outside the hierarchy.
    QUORAX_METHOD(FindMethodForEvent, QUORAX_PROTECTED);
    QUORAX_METHOD(CreateCall, QUORAX_PROTECTED);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(OnBeforeSerialize);
    QUORAX_METHOD(OnAfterDeserialize);
    QUORAX_METHOD(ResolveMethod);
    QUORAX_METHOD(ResolveMethodForMode);
    QUORAX_METHOD(FindListenerMethod);
    QUORAX_METHOD(AttachCall, QUORAX_PROTECTED);
    QUORAX_METHOD(DetachCalls, QUORAX_PROTECTED);
    QUORAX_METHOD(InvokeWithArguments, QUORAX_PROTECTED);
}

QUORAX_REGISTER(MorvaEvent<>, kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_InvokeArray, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AddListener);
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(FindMethodForEvent, QUORAX_PROTECTED);
    QUORAX_METHOD(CreateCall, QUORAX_PROTECTED);
}

// The generic arities are described by a template in their header; this plain class is registered
// on its own here.
QUORAX_REGISTER(MorvaAction<>, kImage)
{
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(BeginInvoke);
    QUORAX_METHOD(EndInvoke);
}
