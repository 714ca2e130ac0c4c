#pragma once
// [SECTION] MorvaEngine.Object: the managed handle of an engine object, and
// MorvaEngine.ScriptableObject, the base of script objects without a game object.
//
// The handle owns no engine state: its first field is the native object's address, written
// by the engine when it binds the wrapper and zeroed when the native object is destroyed.
// A handle whose native object is gone compares equal to null (==, !=, truth test), while
// two live handles are equal only when they are the same managed object. Argument checks
// (RequireArgument) compare by reference: a destroyed object passes them and the engine
// raises its null-reference error instead.
//
// Index: HideFlags | Object | generic statics | ScriptableObject.

#include "Managed/Api/ApiCommon.h"
#include "Managed/Api/Assets/Resources.h"

namespace MorvaEngine
{
    class Transform;
    struct Vector3;
    struct Quaternion;

    // The 7 bits of an object's hide flags (the engine keeps them).
    enum class HideFlags : int32_t
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSaveInEditor = 4,
        NotEditable = 8,
        DontSaveInBuild = 16,
        DontUnloadUnusedAsset = 32,
        DontSave = 52,
        HideAndDontSave = 61,
    };
    QUORAX_ENUM(HideFlags, "MorvaEngine", "HideFlags")

    class Object : public System::Object
    {
        QUORAX_CLASS(Object, "MorvaEngine", "Object", System::Object)
        QUORAX_CCTOR(Object)

    public:
        Object() { TypeInit<Object>(); }

        // [SECTION] The null rule
        // Both null, or one null and the other's native object gone: equal; else identity.
        // Inline: every comparison of engine objects in managed code comes here.
        // Ordered for the common case, two distinct live handles: one comparison of the two
        // and one test that neither is null decide it, without reading either object.
        static bool CompareObjects(Ref<Object> lhs, Ref<Object> rhs)
        {
            Object* const l = lhs.Get();
            Object* const r = rhs.Get();
            if (l == r)
                return true;  // the same handle, or both null
            if ((l != nullptr) & (r != nullptr))
                return false;
            return (l != nullptr ? l : r)->nativePtr == nullptr;
        }
        // The native object still exists; NullReferenceException for null.
        static bool IsNativeAlive(Ref<Object> o) { return o->nativePtr != nullptr; }
        static bool op_Equality(Ref<Object> x, Ref<Object> y) { return CompareObjects(x, y); }
        static bool op_Inequality(Ref<Object> x, Ref<Object> y) { return !CompareObjects(x, y); }
        static bool op_Implicit(Ref<Object> exists) { return exists.Get() != nullptr && exists.Get()->nativePtr != nullptr; }
        // False for a reference that is no engine object; else CompareObjects.
        bool Equals(Ref<System::Object> other) override;
        int32_t GetHashCode() override;  // the managed object's identity hash, not the instance ID
        // "null" once the native object is gone; else "name (type)" from the engine.
        Ref<System::String> ToString() override;

        // [SECTION] Identity and names
        Ref<System::String> get_name();
        void set_name(Ref<System::String> value);
        HideFlags get_hideFlags();
        void set_hideFlags(HideFlags value);
        // 0 for a destroyed object; else the ID read from the native object (no engine call
        // after the first, which asks the engine where the ID lies).
        int32_t GetInstanceID()
        {
            if (nativePtr == nullptr)
                return 0;
            int32_t offset = instanceIdOffset;
            // 0 before the class initialiser ran, -1 until the engine was asked.
            if (__builtin_expect(offset <= 0, 0))
                offset = AskInstanceIdOffset();
            int32_t id;
            __builtin_memcpy(&id, static_cast<const char*>(nativePtr) + offset, sizeof(id));
            return id;
        }
        void* GetNativePtr() const { return nativePtr; }
        static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();
        static bool DoesObjectWithInstanceIDExist(int32_t instanceID);
        // MorvaException off the main thread (raised by the engine).
        static void EnsureRunningOnMainThread();

        // [SECTION] Cloning. The parent forms with a parent that counts as null clone without
        // any managed check; ScriptableObject sources cannot be placed (they have no transform).
        static Ref<Object> Instantiate(Ref<Object> original);
        static Ref<Object> Instantiate(Ref<Object> original, const Vector3& position, const Quaternion& rotation);
        static Ref<Object> Instantiate(Ref<Object> original, const Vector3& position, const Quaternion& rotation, Ref<Transform> parent);
        static Ref<Object> Instantiate(Ref<Object> original, Ref<Transform> parent);
        static Ref<Object> Instantiate(Ref<Object> original, Ref<Transform> parent, bool instantiateInWorldSpace);
        static Ref<Object> Internal_CloneSingle(Ref<Object> data);
        static Ref<Object> Internal_CloneSingleWithParent(Ref<Object> data, Ref<Transform> parent, bool worldPositionStays);
        static Ref<Object> Internal_InstantiateSingle(Ref<Object> data, const Vector3& pos, const Quaternion& rot);
        static Ref<Object> Internal_InstantiateSingleWithParent(Ref<Object> data, Ref<Transform> parent, const Vector3& pos,
                                                                const Quaternion& rot);

        // [SECTION] Destruction and finds (refusals are logged by the engine)
        static void Destroy(Ref<Object> obj, float t);
        static void Destroy(Ref<Object> obj);
        static void DestroyImmediate(Ref<Object> obj, bool allowDestroyingAssets);
        static void DestroyImmediate(Ref<Object> obj);
        static void DestroyObject(Ref<Object> obj, float t);
        static void DestroyObject(Ref<Object> obj);
        static void DontDestroyOnLoad(Ref<Object> target);
        static Ref<Array<Ref<Object>>> FindObjectsOfType(Ref<System::Type> type);
        // Element 0 of FindObjectsOfType, or null; NullReferenceException for a null array.
        static Ref<Object> FindObjectOfType(Ref<System::Type> type);
        static Ref<Array<Ref<Object>>> FindSceneObjectsOfType(Ref<System::Type> type);
        static Ref<Array<Ref<Object>>> FindObjectsOfTypeIncludingAssets(Ref<System::Type> type);

        // [SECTION] Generic statics: the untyped member, its result cast to T.
        template<class T> static Ref<T> Instantiate(Ref<T> original);
        template<class T> static Ref<T> Instantiate(Ref<T> original, Ref<Transform> parent);
        template<class T> static Ref<T> Instantiate(Ref<T> original, Ref<Transform> parent, bool worldPositionStays);
        template<class T> static Ref<T> Instantiate(Ref<T> original, const Vector3& position, const Quaternion& rotation);
        template<class T>
        static Ref<T> Instantiate(Ref<T> original, const Vector3& position, const Quaternion& rotation, Ref<Transform> parent);
        template<class T> static Ref<T> FindObjectOfType();
        template<class T> static Ref<Array<Ref<T>>> FindObjectsOfType();

        // ArgumentException with message when arg is a null reference (a destroyed object passes).
        static void RequireArgument(Ref<System::Object> arg, Ref<System::String> message);

    private:
        static void RequireSource(Ref<System::Object> original);
        static int32_t AskInstanceIdOffset();  // RequireArgument with the null-source text
        template<class T> static Ref<T> CastResult(Ref<Object> result) { return Cast<T>(result); }

        void* nativePtr;  // 16: the native engine object; zero once it is gone
        static inline int32_t instanceIdOffset;  // -1 until the engine was asked
    };

    // [SECTION] Resources' typed forms (declared in Resources.h)
    template<class T> Ref<Array<Ref<T>>> Resources::ConvertObjects(Ref<Array<Ref<MorvaEngine::Object>>> objects)
    {
        if (objects.Get() == nullptr)
            return nullptr;
        const int32_t length = objects->get_Length();
        Ref<Array<Ref<T>>> result = Array<Ref<T>>::New(length);
        for (int32_t i = 0; i < length; ++i)
            result->at(i) = Cast<T>(objects->at(i));
        return result;
    }
    template<class T> Ref<T> Resources::Load(Ref<System::String> path) { return Cast<T>(Load(path, TypeOf<T>())); }
    template<class T> Ref<T> Resources::GetBuiltinResource(Ref<System::String> path)
    {
        return Cast<T>(GetBuiltinResource(TypeOf<T>(), path));
    }

    template<class T> Ref<T> Object::Instantiate(Ref<T> original)
    {
        RequireSource(original);
        return CastResult<T>(Internal_CloneSingle(original));
    }
    template<class T> Ref<T> Object::Instantiate(Ref<T> original, Ref<Transform> parent)
    {
        return Instantiate<T>(original, parent, false);
    }
    template<class T> Ref<T> Object::Instantiate(Ref<T> original, Ref<Transform> parent, bool worldPositionStays)
    {
        return CastResult<T>(Instantiate(Ref<Object>(original), parent, worldPositionStays));
    }
    template<class T> Ref<T> Object::Instantiate(Ref<T> original, const Vector3& position, const Quaternion& rotation)
    {
        return CastResult<T>(Instantiate(Ref<Object>(original), position, rotation));
    }
    template<class T>
    Ref<T> Object::Instantiate(Ref<T> original, const Vector3& position, const Quaternion& rotation, Ref<Transform> parent)
    {
        return CastResult<T>(Instantiate(Ref<Object>(original), position, rotation, parent));
    }
    template<class T> Ref<T> Object::FindObjectOfType() { return CastResult<T>(FindObjectOfType(TypeOf<T>())); }
    template<class T> Ref<Array<Ref<T>>> Object::FindObjectsOfType()
    {
        return Resources::ConvertObjects<T>(FindObjectsOfType(TypeOf<T>()));
    }

    // [SECTION] ScriptableObject
    class ScriptableObject : public Object
    {
        QUORAX_CLASS(ScriptableObject, "MorvaEngine", "ScriptableObject", Object)

    public:
        // Creates the native object for this instance (the engine keeps one that already
        // exists: CreateInstance makes the native side first; a plain new is warned about).
        ScriptableObject();
        static void Internal_CreateScriptableObject(Ref<ScriptableObject> self);
        // Null (and logged by the engine) for a name without a script class of this kind.
        static Ref<ScriptableObject> CreateInstance(Ref<System::String> className);
        // Null for a type the engine does not know.
        static Ref<ScriptableObject> CreateInstance(Ref<System::Type> type);
        static Ref<ScriptableObject> CreateInstanceFromType(Ref<System::Type> type);
        template<class T> static Ref<T> CreateInstance() { return Cast<T>(CreateInstance(TypeOf<T>())); }
    };
}
