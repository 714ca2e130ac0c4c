// [SECTION] Delegates: combination, removal, equality, reflection-made delegates.
#include "Platform/ClassLibrary/Delegate.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include "Platform/ClassLibrary/Action.h"

using namespace quorax;
using System::Delegate;
using System::DelegateArray;
using System::MulticastDelegate;
using System::Object;

namespace
{
    [[noreturn]] void ThrowBindFailure()
    {
        Throw(New<System::ArgumentException>(
            QUORAX_STR("Cannot bind to the target method because its signature or security transparency is not compatible with "
                       "that of the delegate type.")));
    }

    // The single delegates of d: its list, or d alone.
    int32_t SingleCount(Delegate* d)
    {
        MulticastDelegate* m = static_cast<MulticastDelegate*>(d);
        return m->InvocationList() != nullptr ? m->InvocationList()->get_Length() : 1;
    }

    Delegate* SingleAt(Delegate* d, int32_t index)
    {
        DelegateArray* list = static_cast<MulticastDelegate*>(d)->InvocationList();
        return list != nullptr ? list->data()[index].Get() : d;
    }

    bool AcceptsParameter(const QuoraxParameter& delegateParameter, const QuoraxParameter& methodParameter)
    {
        if ((delegateParameter.flags & kQuoraxParameterByRef) != (methodParameter.flags & kQuoraxParameterByRef))
            return false;
        const QuoraxClass* given = delegateParameter.klass();
        const QuoraxClass* wanted = methodParameter.klass();
        if (given == wanted)
            return true;
        if ((methodParameter.flags & kQuoraxParameterByRef) != 0 || (wanted->flags & kQuoraxClassValueType) != 0 ||
            (given->flags & kQuoraxClassValueType) != 0)
            return false;
        return QuoraxClassIsAssignableFrom(wanted, given);  // contravariant reference parameters
    }

    bool FitsInvoke(const QuoraxClass* delegateClass, const ::MethodInfo* method)
    {
        const ::MethodInfo* invoke = QuoraxClassGetMethodFromName(delegateClass, "Invoke", -1);
        if (invoke == nullptr || invoke->parameterCount != method->parameterCount)
            return false;
        for (int32_t i = 0; i < invoke->parameterCount; ++i)
            if (!AcceptsParameter(invoke->parameters[i], method->parameters[i]))
                return false;
        const QuoraxClass* wanted = invoke->returnClass();
        const QuoraxClass* given = method->returnClass();
        if (wanted == given)
            return true;
        const bool bothReferences = (wanted->flags & kQuoraxClassValueType) == 0 && (given->flags & kQuoraxClassValueType) == 0;
        return bothReferences && QuoraxClassIsAssignableFrom(wanted, given);  // covariant reference results
    }
}

// [SECTION] Helpers of the typed layer
const ::MethodInfo* quorax::detail::FindRegisteredMethod(const QuoraxClass* klass, QuoraxInvoker invoker)
{
    for (const QuoraxClass* k = klass; k != nullptr; k = k->parent)
    {
        const int32_t count = QuoraxClassGetMethodCount(k);
        for (int32_t i = 0; i < count; ++i)
        {
            const ::MethodInfo* method = QuoraxClassGetMethod(k, i);
            if (method->invoker == invoker)
                return method;
        }
    }
    return nullptr;
}

void quorax::detail::ThrowDelegateWithoutMethod() { ThrowNullReference(); }

void quorax::detail::ThrowNullThis()
{
    Throw(New<System::ArgumentException>(QUORAX_STR("Delegate to an instance method cannot have null 'this'.")));
}

// [SECTION] Delegate
Ref<Object> Delegate::get_Target() { return m_Target; }

Ref<System::Reflection::MethodInfo> Delegate::get_Method() { return System::Reflection::MethodInfo::FromMethod(m_Method); }

Ref<DelegateArray> Delegate::GetInvocationList()
{
    Ref<DelegateArray> list = DelegateArray::New(1);
    list->data()[0] = Ref<Delegate>(this);
    return list;
}

bool Delegate::SameSingle(const Delegate* other) const
{
    return QuoraxGetClass() == other->QuoraxGetClass() && m_Target.GetObject() == other->m_Target.GetObject() &&
           m_Method == other->m_Method;
}

bool Delegate::Equals(Ref<Object> other)
{
    Ref<Delegate> d = As<Delegate>(other);
    if (d.Get() == nullptr || d->QuoraxGetClass() != QuoraxGetClass())
        return false;
    if (d.Get() == this)
        return true;
    const int32_t count = SingleCount(this);
    if (SingleCount(d.Get()) != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!SingleAt(this, i)->SameSingle(SingleAt(d.Get(), i)))
            return false;
    return true;
}

int32_t Delegate::GetHashCode()
{
    // The last method's: a combined delegate copies it, so equal delegates hash alike.
    const uintptr_t method = reinterpret_cast<uintptr_t>(m_Method);
    return (int32_t)(uint32_t)(method >> 3) ^ (m_Target.Get() != nullptr ? QuoraxObjectGetHashCode(m_Target.GetObject()) : 0);
}

bool Delegate::op_Equality(Ref<Delegate> a, Ref<Delegate> b)
{
    if (a.Get() == nullptr || b.Get() == nullptr)
        return a.Get() == b.Get();
    return a->Equals(b);
}

namespace
{
    // The delegate of klass calling list's singles (at least one) in order.
    Ref<Delegate> MakeCombined(const QuoraxClass* klass, Ref<DelegateArray> list)
    {
        if (list->get_Length() == 1)
            return list->data()[0];
        return MulticastDelegate::MakeMulticast(klass, list);
    }
}

Ref<Delegate> MulticastDelegate::MakeMulticast(const QuoraxClass* klass, Ref<DelegateArray> list)
{
    Ref<MulticastDelegate> d = Ref<MulticastDelegate>::FromObject(QuoraxObjectNew(klass));
    Delegate* last = list->data()[list->get_Length() - 1].Get();
    Delegate* combined = d.Get();
    combined->m_Target = last->m_Target;
    combined->m_Invoke = last->m_Invoke;
    combined->m_Method = last->m_Method;
    d->m_InvocationList = list;
    return d;
}

Ref<Delegate> Delegate::Combine(Ref<Delegate> a, Ref<Delegate> b)
{
    if (a.Get() == nullptr)
        return b;
    if (b.Get() == nullptr)
        return a;
    if (a->QuoraxGetClass() != b->QuoraxGetClass())
        Throw(New<ArgumentException>(QUORAX_STR("Delegates must be of the same type.")));
    const int32_t countA = SingleCount(a.Get());
    const int32_t countB = SingleCount(b.Get());
    Ref<DelegateArray> list = DelegateArray::New(countA + countB);
    for (int32_t i = 0; i < countA; ++i)
        list->data()[i] = Ref<Delegate>(SingleAt(a.Get(), i));
    for (int32_t i = 0; i < countB; ++i)
        list->data()[countA + i] = Ref<Delegate>(SingleAt(b.Get(), i));
    return MulticastDelegate::MakeMulticast(a->QuoraxGetClass(), list);
}

Ref<Delegate> Delegate::Combine(Ref<DelegateArray> delegates)
{
    Ref<Delegate> result;
    if (delegates.Get() == nullptr)
        return result;
    for (Ref<Delegate> d : *delegates)
        result = Combine(result, d);
    return result;
}

Ref<Delegate> Delegate::Remove(Ref<Delegate> source, Ref<Delegate> value)
{
    if (source.Get() == nullptr)
        return source;
    if (value.Get() == nullptr)
        return source;
    if (source->QuoraxGetClass() != value->QuoraxGetClass())
        Throw(New<ArgumentException>(QUORAX_STR("Delegates must be of the same type.")));
    const int32_t sourceCount = SingleCount(source.Get());
    const int32_t valueCount = SingleCount(value.Get());
    for (int32_t start = sourceCount - valueCount; start >= 0; --start)
    {
        bool match = true;
        for (int32_t i = 0; i < valueCount && match; ++i)
            match = SingleAt(source.Get(), start + i)->SameSingle(SingleAt(value.Get(), i));
        if (!match)
            continue;
        const int32_t left = sourceCount - valueCount;
        if (left == 0)
            return Ref<Delegate>();
        Ref<DelegateArray> kept = DelegateArray::New(left);
        int32_t n = 0;
        for (int32_t i = 0; i < sourceCount; ++i)
            if (i < start || i >= start + valueCount)
                kept->data()[n++] = Ref<Delegate>(SingleAt(source.Get(), i));
        return MakeCombined(source->QuoraxGetClass(), kept);
    }
    return source;
}

Ref<Delegate> Delegate::RemoveAll(Ref<Delegate> source, Ref<Delegate> value)
{
    for (;;)
    {
        Ref<Delegate> next = Remove(source, value);
        if (ReferenceEquals(next, source))
            return source;
        source = next;
    }
}

Ref<Delegate> Delegate::CreateDelegate(Ref<Type> type, Ref<Object> target, Ref<Reflection::MethodInfo> method)
{
    if (type.Get() == nullptr)
        ThrowArgumentNull("type");
    if (method.Get() == nullptr)
        ThrowArgumentNull("method");
    const QuoraxClass* klass = type->Class();
    if (klass == nullptr || (klass->flags & kQuoraxClassAbstract) != 0 || !QuoraxClassHasParent(klass, ClassOf<MulticastDelegate>()))
        Throw(New<ArgumentException>(QUORAX_STR("Type must derive from Delegate."), QUORAX_STR("type")));
    const ::MethodInfo* m = method->Method();
    const bool isStatic = (m->flags & kQuoraxMethodStatic) != 0;
    if ((m->flags & (kQuoraxMethodConstructor | kQuoraxMethodGenericDefinition)) != 0 || !FitsInvoke(klass, m))
        ThrowBindFailure();
    if (isStatic)
    {
        if (target.Get() != nullptr)
            ThrowBindFailure();
    }
    else
    {
        if (target.Get() == nullptr)
            quorax::detail::ThrowNullThis();
        if (!QuoraxClassIsAssignableFrom(m->klass, target->QuoraxGetClass()))
            ThrowBindFailure();
    }
    Ref<Delegate> d = Ref<Delegate>::FromObject(QuoraxObjectNew(klass));
    d->m_Target = isStatic ? Ref<Object>() : target;
    d->m_Invoke = nullptr;
    d->m_Method = m;
    return d;
}

Ref<Delegate> Delegate::CreateDelegate(Ref<Type> type, Ref<Reflection::MethodInfo> method)
{
    if (method.Get() != nullptr && (method->Method()->flags & kQuoraxMethodStatic) == 0)
        ThrowBindFailure();
    return CreateDelegate(type, Ref<Object>(), method);
}

// [SECTION] MulticastDelegate
Ref<DelegateArray> MulticastDelegate::GetInvocationList()
{
    if (m_InvocationList.Get() == nullptr)
        return Delegate::GetInvocationList();
    const int32_t count = m_InvocationList->get_Length();
    Ref<DelegateArray> copy = DelegateArray::New(count);
    for (int32_t i = 0; i < count; ++i)
        copy->data()[i] = m_InvocationList->data()[i];
    return copy;
}

// [SECTION] Registration
QUORAX_REGISTER(System::Delegate, kCorlib)
{
    QUORAX_FIELD(m_Target, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Invoke, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Method, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Target);
    QUORAX_METHOD(get_Method);
    QUORAX_METHOD(GetInvocationList);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_OVERLOAD(Combine, Ref<Delegate>(Ref<Delegate>, Ref<Delegate>));
    QUORAX_OVERLOAD(Combine, Ref<Delegate>(Ref<DelegateArray>));
    QUORAX_METHOD(Remove);
    QUORAX_METHOD(RemoveAll);
    QUORAX_OVERLOAD(CreateDelegate, Ref<Delegate>(Ref<System::Type>, Ref<Object>, Ref<System::Reflection::MethodInfo>));
    QUORAX_OVERLOAD(CreateDelegate, Ref<Delegate>(Ref<System::Type>, Ref<System::Reflection::MethodInfo>));
}

QUORAX_REGISTER(System::MulticastDelegate, kCorlib)
{
    QUORAX_FIELD(m_InvocationList, QUORAX_PRIVATE);
    QUORAX_METHOD(GetInvocationList);
}

QUORAX_REGISTER(System::Action<>, kCorlib)
{
    QUORAX_METHOD(Invoke);
}
