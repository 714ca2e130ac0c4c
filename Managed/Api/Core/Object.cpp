#include "Managed/Api/Core/Object.h"

#include <stddef.h>

namespace MorvaEngine
{
    void Object::StaticConstructor()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(Object, nativePtr) == 16, "the engine reads and writes the native pointer at 16");
#pragma GCC diagnostic pop
        instanceIdOffset = -1;
    }

    bool Object::CompareObjects(Ref<Object> lhs, Ref<Object> rhs)
    {
        TypeInit<Object>();
        const bool lhsNull = lhs.Get() == nullptr;
        const bool rhsNull = rhs.Get() == nullptr;
        if (lhsNull && rhsNull)
            return true;
        if (rhsNull)
            return !IsNativeAlive(lhs);
        if (lhsNull)
            return !IsNativeAlive(rhs);
        return ReferenceEquals(lhs, rhs);
    }

    bool Object::IsNativeAlive(Ref<Object> o)
    {
        TypeInit<Object>();
        return o->nativePtr != nullptr;
    }

    bool Object::op_Equality(Ref<Object> x, Ref<Object> y)
    {
        return CompareObjects(x, y);
    }

    bool Object::op_Inequality(Ref<Object> x, Ref<Object> y)
    {
        return !CompareObjects(x, y);
    }

    bool Object::op_Implicit(Ref<Object> exists)
    {
        return !CompareObjects(exists, Ref<Object>());
    }

    bool Object::Equals(Ref<System::Object> other)
    {
        Ref<Object> engineObject = As<Object>(other);
        if (other.Get() != nullptr && engineObject.Get() == nullptr)
            return false;
        return CompareObjects(Ref<Object>(this), engineObject);
    }

    Ref<System::String> Object::get_name()
    {
        return Ref<System::String>(
            QUORAX_ICALL("MorvaEngine.Object::get_name()", QuoraxString* (*)(QuoraxObject*))(this));
    }

    int32_t Object::GetInstanceID()
    {
        TypeInit<Object>();
        if (nativePtr == nullptr)
            return 0;
        // Every writer stores the same answer, so no lock.
        if (instanceIdOffset == -1)
            instanceIdOffset = GetOffsetOfInstanceIDInCPlusPlusObject();
        int32_t id;
        __builtin_memcpy(&id, static_cast<const char*>(nativePtr) + instanceIdOffset, sizeof(id));
        return id;
    }

    int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
    {
        TypeInit<Object>();
        return QUORAX_ICALL("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", int32_t (*)())();
    }

    ScriptableObject::ScriptableObject()
    {
        Internal_CreateScriptableObject(Ref<ScriptableObject>(this));
    }

    void ScriptableObject::Internal_CreateScriptableObject(Ref<ScriptableObject> self)
    {
        QUORAX_ICALL("MorvaEngine.ScriptableObject::Internal_CreateScriptableObject(MorvaEngine.ScriptableObject)",
                     void (*)(QuoraxObject*))(self.GetObject());
    }
}

QUORAX_REGISTER(MorvaEngine::Object, MorvaEngine::kImage)
{
    QUORAX_FIELD(nativePtr, QUORAX_PRIVATE);
    QUORAX_FIELD(instanceIdOffset, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(CompareObjects, QUORAX_PRIVATE);
    QUORAX_METHOD(IsNativeAlive, QUORAX_PRIVATE);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(op_Inequality);
    QUORAX_METHOD(op_Implicit);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(get_name);
    QUORAX_METHOD(GetInstanceID);
    QUORAX_METHOD(GetNativePtr, QUORAX_PRIVATE);
    QUORAX_METHOD(GetOffsetOfInstanceIDInCPlusPlusObject, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::ScriptableObject, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Internal_CreateScriptableObject, QUORAX_PRIVATE);
}
