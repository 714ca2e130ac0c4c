#include "Managed/Api/Events/ListenerCalls.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/StringHelper.h"

namespace MorvaEngine::Events
{
    // [SECTION] Helpers
    bool detail::IsObjectAlive(const Ref<System::Object>& target)
    {
        Ref<MorvaEngine::Object> engineObject = As<MorvaEngine::Object>(target);
        if (engineObject.Get() == nullptr)
            return true;
        return MorvaEngine::Object::op_Inequality(engineObject, nullptr);
    }

    bool detail::DelegateMatches(System::Delegate* d, const Ref<System::Object>& target, const MethodRef& method)
    {
        Ref<System::Delegate> checkedDelegate(d);
        return ReferenceEquals(checkedDelegate->get_Target(), target) && method.Get() != nullptr && d->Method() == method->Method();
    }

    void detail::CheckArgumentCount(const Ref<ObjectArray>& arguments, int32_t count)
    {
        if (arguments->get_Length() != count)
            Throw(New<System::ArgumentException>(ApiTexts::ListenerArgumentCount()));
    }

    // [SECTION] ListenerCall
    ListenerCall::ListenerCall(Ref<System::Object> target, MethodRef method)
    {
        if (target.Get() == nullptr)
            ThrowArgumentNull("target");
        if (method.Get() == nullptr)
            ThrowArgumentNull("method");
    }

    bool ListenerCall::IsTargetAlive(Ref<System::Delegate> action)
    {
        return detail::IsObjectAlive(action->get_Target());
    }

    void ListenerCall::CheckArgumentClass(Ref<System::Object> argument, const QuoraxClass* expected)
    {
        if (argument.Get() == nullptr || QuoraxObjectIsInstance(argument.GetObject(), expected) != nullptr)
            return;
        Ref<ObjectArray> types = ObjectArray::New(2);
        types->at(0) = argument->GetType();
        types->at(1) = System::Type::FromClass(expected);
        Throw(New<System::ArgumentException>(StringHelper::Format(ApiTexts::ListenerArgumentType(), types)));
    }

    // [SECTION] DelegateCall<>
    DelegateCall<>::DelegateCall(Ref<System::Object> target, MethodRef method) : ListenerCall(target, method)
    {
        Ref<MorvaAction<>> made = Cast<MorvaAction<>>(DelegateHelpers::CreateBound(method, TypeOf<MorvaAction<>>(), target));
        m_Delegate = Cast<MorvaAction<>>(System::Delegate::Combine(m_Delegate, made));
    }

    DelegateCall<>::DelegateCall(Ref<MorvaAction<>> action)
    {
        m_Delegate = Cast<MorvaAction<>>(System::Delegate::Combine(m_Delegate, action));
    }

    void DelegateCall<>::Invoke(Ref<ObjectArray>)
    {
        if (IsTargetAlive(m_Delegate))
            m_Delegate->Invoke();
    }

    bool DelegateCall<>::Find(Ref<System::Object> targetObj, MethodRef method)
    {
        return detail::DelegateMatches(m_Delegate.Get(), targetObj, method);
    }

    // [SECTION] FixedArgumentCall over engine objects
    FixedArgumentCall<Ref<MorvaEngine::Object>>::FixedArgumentCall(Ref<System::Object> target, MethodRef method,
                                                                   Ref<MorvaEngine::Object> argument, Ref<System::Type> argumentType)
        : ListenerCall(target, method)
    {
        if (argumentType.Get() == nullptr)
            ThrowArgumentNull("argumentType");
        m_Target = target;
        m_Method = method;
        m_ArgumentType = argumentType;
        m_Arguments = ObjectArray::New(1);
        m_Arguments->at(0) = argument;
        // The call goes straight to the method's invoker: it must be an instance method of
        // the target's class with one parameter.
        const ::MethodInfo* record = method->Method();
        if (!QuoraxMethodIsInstance(record) || QuoraxMethodGetParameterCount(record) != 1 ||
            QuoraxObjectIsInstance(target.GetObject(), QuoraxMethodGetClass(record)) == nullptr)
            Throw(New<System::ArgumentException>(ApiTexts::ObjectArgumentMethodMismatch()));
        const QuoraxClass* parameter = QuoraxMethodGetParameterClass(record, 0);
        if (QuoraxClassIsValueType(parameter))
            m_DefaultValue = Ref<System::Object>::FromObject(QuoraxObjectNew(parameter));
    }

    void FixedArgumentCall<Ref<MorvaEngine::Object>>::Invoke(Ref<ObjectArray>)
    {
        detail::CheckArgumentCount(m_Arguments, 1);
        Ref<System::Object> value = m_Arguments->at(0);
        CheckArgumentClass(value, m_ArgumentType->Class());
        if (!detail::IsObjectAlive(m_Target))
            return;
        const ::MethodInfo* record = m_Method->Method();
        void* arguments[1] = { m_DefaultValue.Get() != nullptr ? QuoraxObjectUnbox(m_DefaultValue.GetObject()) : value.GetObject() };
        record->invoker(record, m_Target.GetObject(), arguments);
    }

    bool FixedArgumentCall<Ref<MorvaEngine::Object>>::Find(Ref<System::Object> targetObj, MethodRef method)
    {
        return ReferenceEquals(m_Target, targetObj) && method.Get() != nullptr && m_Method->Method() == method->Method();
    }

    // [SECTION] ListenerCallList
    ListenerCallList::ListenerCallList()
    {
        m_PersistentCalls = New<CallList>();
        m_RuntimeCalls = New<CallList>();
        m_ExecutingCalls = New<CallList>();
        m_NeedsRebuild = true;
    }

    void ListenerCallList::AddPersistentCall(Ref<ListenerCall> call)
    {
        m_PersistentCalls->Add(call);
        m_NeedsRebuild = true;
    }

    void ListenerCallList::AddRuntimeCall(Ref<ListenerCall> call)
    {
        m_RuntimeCalls->Add(call);
        m_NeedsRebuild = true;
    }

    void ListenerCallList::RemoveRuntimeCalls(Ref<System::Object> target, MethodRef method)
    {
        Ref<CallList> matching = New<CallList>();
        for (int32_t i = 0; i < m_RuntimeCalls->get_Count(); ++i)
        {
            Ref<ListenerCall> call = m_RuntimeCalls->get_Item(i);
            if (call->Find(target, method))
                matching->Add(call);
        }
        for (int32_t i = m_RuntimeCalls->get_Count() - 1; i >= 0; --i)
            if (matching->Contains(m_RuntimeCalls->get_Item(i)))
                m_RuntimeCalls->RemoveAt(i);
        m_NeedsRebuild = true;
    }

    void ListenerCallList::ClearPersistentCalls()
    {
        m_PersistentCalls->Clear();
        m_NeedsRebuild = true;
    }

    void ListenerCallList::Invoke(Ref<ObjectArray> args)
    {
        InvokeFrom(EventArguments(args));
    }

    void ListenerCallList::InvokeFrom(const EventArguments& arguments)
    {
        if (m_NeedsRebuild)
        {
            // In place: an outer pass of a re-entrant invocation goes on over the new snapshot.
            m_ExecutingCalls->Clear();
            m_ExecutingCalls->AddRange(m_PersistentCalls);
            m_ExecutingCalls->AddRange(m_RuntimeCalls);
            m_NeedsRebuild = false;
        }
        for (int32_t i = 0; i < m_ExecutingCalls->get_Count(); ++i)
            m_ExecutingCalls->get_Item(i)->InvokeFrom(arguments);
    }
}

using namespace MorvaEngine::Events;

QUORAX_REGISTER(ListenerCall, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(Find);
    QUORAX_METHOD(IsTargetAlive, QUORAX_PROTECTED);
}

QUORAX_REGISTER(DelegateCall<>, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Delegate, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::Object>, MethodRef);
    QUORAX_CONSTRUCTOR(Ref<MorvaAction<>>);
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(Find);
}

namespace MorvaEngine::Events
{
QUORAX_DESCRIBE(FixedArgumentCall<Ref<MorvaEngine::Object>>)
{
    QUORAX_FIELD(m_Target, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Method, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ArgumentType, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Arguments, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DefaultValue, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::Object>, MethodRef, Ref<MorvaEngine::Object>, Ref<System::Type>);
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(Find);
}
}

QUORAX_REGISTER(ListenerCallList, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_PersistentCalls, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RuntimeCalls, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ExecutingCalls, QUORAX_PRIVATE);
    QUORAX_FIELD(m_NeedsRebuild, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AddPersistentCall);
    QUORAX_METHOD(AddRuntimeCall);
    QUORAX_METHOD(RemoveRuntimeCalls);
    QUORAX_METHOD(ClearPersistentCalls);
    QUORAX_METHOD(Invoke);
}
