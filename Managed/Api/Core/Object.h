#pragma once
// [SECTION] MorvaEngine.Object: the managed handle of an engine object, and
// MorvaEngine.ScriptableObject, the base of script objects without a game object.
//
// The handle owns no engine state: its first field is the native object's address, written
// by the engine when it binds the wrapper and zeroed when the native object is destroyed.
// A handle whose native object is gone compares equal to null (==, !=, truth test), while
// two live handles are equal only when they are the same managed object.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class Object : public System::Object
    {
        QUORAX_CLASS(Object, "MorvaEngine", "Object", System::Object)
        QUORAX_CCTOR(Object)

    public:
        Object() { TypeInit<Object>(); }

        // Both null, or one null and the other's native object gone: equal; else identity.
        static bool CompareObjects(Ref<Object> lhs, Ref<Object> rhs);
        // The native object still exists; NullReferenceException for null.
        static bool IsNativeAlive(Ref<Object> o);
        static bool op_Equality(Ref<Object> x, Ref<Object> y);
        static bool op_Inequality(Ref<Object> x, Ref<Object> y);
        static bool op_Implicit(Ref<Object> exists);
        // False for a reference that is no engine object; else CompareObjects.
        bool Equals(Ref<System::Object> other) override;

        Ref<System::String> get_name();
        // 0 for a destroyed object; else the ID read from the native object (no engine call
        // after the first, which asks the engine where the ID lies).
        int32_t GetInstanceID();
        void* GetNativePtr() const { return nativePtr; }
        static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();

    private:
        void* nativePtr;  // 16: the native engine object; zero once it is gone
        static inline int32_t instanceIdOffset;  // -1 until the engine was asked
    };

    class ScriptableObject : public Object
    {
        QUORAX_CLASS(ScriptableObject, "MorvaEngine", "ScriptableObject", Object)

    public:
        // Creates the native object for this instance (the engine keeps one that already
        // exists: CreateInstance makes the native side first).
        ScriptableObject();
        static void Internal_CreateScriptableObject(Ref<ScriptableObject> self);
    };
}
