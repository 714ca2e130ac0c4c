// MorvaEngine.ManagedBehaviour: delayed calls and coroutines, each one internal call.
#include "Managed/Api/Components/Components.h"

#include "Managed/Api/Logging/Debug.h"

namespace MorvaEngine
{
    namespace
    {
        using Q = QuoraxObject*;
        using IEnumeratorRef = Ref<System::Collections::IEnumerator>;

        Ref<Coroutine> WrapCoroutine(Q object) { return Ref<Coroutine>::FromObject(object); }
        Q RoutineObject(const IEnumeratorRef& routine) { return routine.GetObject(); }
    }

    void ManagedBehaviour::Invoke(Ref<System::String> methodName, float time)
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::Invoke(System.String,System.Single)", void (*)(Q, Q, float))(
            this, methodName.GetObject(), time);
    }

    void ManagedBehaviour::InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate)
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
                     void (*)(Q, Q, float, float))(this, methodName.GetObject(), time, repeatRate);
    }

    void ManagedBehaviour::CancelInvoke() { Internal_CancelInvokeAll(); }

    void ManagedBehaviour::CancelInvoke(Ref<System::String> methodName)
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)", void (*)(Q, Q))(this, methodName.GetObject());
    }

    void ManagedBehaviour::Internal_CancelInvokeAll()
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::Internal_CancelInvokeAll()", void (*)(Q))(this);
    }

    bool ManagedBehaviour::IsInvoking() { return Internal_IsInvokingAll(); }

    bool ManagedBehaviour::IsInvoking(Ref<System::String> methodName)
    {
        return QUORAX_ICALL("MorvaEngine.ManagedBehaviour::IsInvoking(System.String)", int32_t (*)(Q, Q))(this, methodName.GetObject()) != 0;
    }

    bool ManagedBehaviour::Internal_IsInvokingAll()
    {
        return QUORAX_ICALL("MorvaEngine.ManagedBehaviour::Internal_IsInvokingAll()", int32_t (*)(Q))(this) != 0;
    }

    Ref<Coroutine> ManagedBehaviour::StartCoroutine(IEnumeratorRef routine) { return StartCoroutine_Auto_Internal(routine); }

    Ref<Coroutine> ManagedBehaviour::StartCoroutine_Auto(IEnumeratorRef routine) { return StartCoroutine_Auto_Internal(routine); }

    Ref<Coroutine> ManagedBehaviour::StartCoroutine_Auto_Internal(IEnumeratorRef routine)
    {
        return WrapCoroutine(QUORAX_ICALL("MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)",
                                          Q (*)(Q, Q))(this, RoutineObject(routine)));
    }

    Ref<Coroutine> ManagedBehaviour::StartCoroutine(Ref<System::String> methodName, Ref<System::Object> value)
    {
        return WrapCoroutine(QUORAX_ICALL("MorvaEngine.ManagedBehaviour::StartCoroutine(System.String,System.Object)",
                                          Q (*)(Q, Q, Q))(this, methodName.GetObject(), value.GetObject()));
    }

    Ref<Coroutine> ManagedBehaviour::StartCoroutine(Ref<System::String> methodName) { return StartCoroutine(methodName, nullptr); }

    void ManagedBehaviour::StopCoroutine(Ref<System::String> methodName)
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::StopCoroutine(System.String)", void (*)(Q, Q))(this, methodName.GetObject());
    }

    void ManagedBehaviour::StopCoroutine(IEnumeratorRef routine) { StopCoroutineViaEnumerator_Auto(routine); }

    void ManagedBehaviour::StopCoroutine(Ref<Coroutine> routine) { StopCoroutine_Auto(routine); }

    void ManagedBehaviour::StopCoroutineViaEnumerator_Auto(IEnumeratorRef routine)
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)", void (*)(Q, Q))(
            this, RoutineObject(routine));
    }

    void ManagedBehaviour::StopCoroutine_Auto(Ref<Coroutine> routine)
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::StopCoroutine_Auto(MorvaEngine.Coroutine)", void (*)(Q, Q))(this, routine.GetObject());
    }

    void ManagedBehaviour::StopAllCoroutines()
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::StopAllCoroutines()", void (*)(Q))(this);
    }

    bool ManagedBehaviour::get_useGUILayout()
    {
        return QUORAX_ICALL("MorvaEngine.ManagedBehaviour::get_useGUILayout()", int32_t (*)(Q))(this) != 0;
    }

    void ManagedBehaviour::set_useGUILayout(bool value)
    {
        QUORAX_ICALL("MorvaEngine.ManagedBehaviour::set_useGUILayout(System.Boolean)", void (*)(Q, int32_t))(this, value ? 1 : 0);
    }

    void ManagedBehaviour::print(Ref<System::Object> message) { Debug::Log(message); }
}

QUORAX_REGISTER(MorvaEngine::ManagedBehaviour, MorvaEngine::kImage)
{
    using MorvaEngine::Coroutine;
    using IEnumeratorRef = Ref<System::Collections::IEnumerator>;
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Invoke);
    QUORAX_METHOD(InvokeRepeating);
    QUORAX_OVERLOAD(CancelInvoke, void());
    QUORAX_OVERLOAD(CancelInvoke, void(Ref<System::String>));
    QUORAX_METHOD(Internal_CancelInvokeAll, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(IsInvoking, bool());
    QUORAX_OVERLOAD(IsInvoking, bool(Ref<System::String>));
    QUORAX_METHOD(Internal_IsInvokingAll, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(StartCoroutine, Ref<Coroutine>(IEnumeratorRef));
    QUORAX_METHOD(StartCoroutine_Auto);
    QUORAX_METHOD(StartCoroutine_Auto_Internal, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(StartCoroutine, Ref<Coroutine>(Ref<System::String>, Ref<System::Object>));
    QUORAX_OVERLOAD(StartCoroutine, Ref<Coroutine>(Ref<System::String>));
    QUORAX_OVERLOAD(StopCoroutine, void(Ref<System::String>));
    QUORAX_OVERLOAD(StopCoroutine, void(IEnumeratorRef));
    QUORAX_OVERLOAD(StopCoroutine, void(Ref<Coroutine>));
    QUORAX_METHOD(StopCoroutineViaEnumerator_Auto, QUORAX_PRIVATE);
    QUORAX_METHOD(StopCoroutine_Auto, QUORAX_PRIVATE);
    QUORAX_METHOD(StopAllCoroutines);
    QUORAX_METHOD(get_useGUILayout);
    QUORAX_METHOD(set_useGUILayout);
    QUORAX_METHOD(print);
}
