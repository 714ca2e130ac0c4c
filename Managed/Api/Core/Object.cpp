/*
 * Gives scripts the engine's objects: methods turn their arguments into plain pointers and
 * integers, call a native function named by its managed signature, and wrap the answer in a typed
 * reference. The Instantiate overloads pick one of four Internal_ calls, by whether a parent and
 * whether a position and rotation are given. Shorter overloads of the destroy methods fill in
 * defaults and call the longer ones. The type shares one static, instanceIdOffset, which starts at
 * -1 and is filled on first demand. ScriptableObject announces itself to the engine from its
 * constructor.
 */
#include "Managed/Api/Core/Object.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    namespace
    {
        using Q = QuoraxObject*;
        using ObjectArrayRef = Ref<Array<Ref<Object>>>;

        // Native calls answer untyped object pointers; this and WrapArray give them their managed
        // type.
        Ref<Object> Wrap(Q object) { return Ref<Object>::FromObject(object); }
        ObjectArrayRef WrapArray(Q array) { return ObjectArrayRef::FromObject(array); }
    }

    void Object::StaticConstructor()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // Native code uses this offset directly, so a field placed before nativePtr must not
        // compile.
        static_assert(offsetof(Object, nativePtr) == 16, "the engine reads and writes the native pointer at 16");
#pragma GCC diagnostic pop
        // -1 means the engine has not been asked yet; AskInstanceIdOffset tests for exactly this
        // value.
        instanceIdOffset = -1;
    }

    bool Object::Equals(Ref<System::Object> other)
    {
        Ref<Object> engineObject = As<Object>(other);
        // As gives null for an object of another type. Without this exit, such an object would be
        // compared as if the caller had passed null.
        if (other.Get() != nullptr && engineObject.Get() == nullptr)
            return false;
        // The engine's own comparison decides, not a plain comparison of the two references; a
        // null other gets here as well.
        return CompareObjects(Ref<Object>(this), engineObject);
    }

    int32_t Object::GetHashCode() { return System::Object::GetHashCode(); }

    Ref<System::String> Object::ToString()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.Object::ToString()", QuoraxString* (*)(Q))(this));
    }

    // [SECTION] Identity and names
    Ref<System::String> Object::get_name()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.Object::get_name()", QuoraxString* (*)(Q))(this));
    }

    void Object::set_name(Ref<System::String> value)
    {
        QUORAX_ICALL("MorvaEngine.Object::set_name(System.String)", void (*)(Q, Q))(this, value.GetObject());
    }

    HideFlags Object::get_hideFlags()
    {
        // The flags cross as a 32-bit integer in both directions, so the casts here and in the
        // setter have to match.
        return (HideFlags)QUORAX_ICALL("MorvaEngine.Object::get_hideFlags()", int32_t (*)(Q))(this);
    }

    void Object::set_hideFlags(HideFlags value)
    {
        QUORAX_ICALL("MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)", void (*)(Q, int32_t))(this, (int32_t)value);
    }

    // Returns the cached offset of the instance ID inside the native object, asking the engine
    // while the cache still holds -1.
    int32_t Object::AskInstanceIdOffset()
    {
        // Must come before the test: the static constructor writes the -1, and a static still
        // holding its initial zero would pass for an answer.
        TypeInit<Object>();
        // Every writer stores the same answer, so no lock.
        if (instanceIdOffset == -1)
            instanceIdOffset = GetOffsetOfInstanceIDInCPlusPlusObject();
        return instanceIdOffset;
    }

    int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
    {
        return QUORAX_ICALL("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", int32_t (*)())();
    }

    bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
    {
        // The native function answers a 32-bit integer; any nonzero value counts as true.
        return QUORAX_ICALL("MorvaEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)", int32_t (*)(int32_t))(instanceID) != 0;
    }

    void Object::EnsureRunningOnMainThread() { QUORAX_ICALL("MorvaEngine.Object::EnsureRunningOnMainThread()", void (*)())(); }

    // [SECTION] Cloning
    void Object::RequireArgument(Ref<System::Object> arg, Ref<System::String> message)
    {
        // Tests the bare reference, unlike the parent checks below, which go through op_Equality.
        if (arg.Get() == nullptr)
            Throw(New<System::ArgumentException>(message));
    }

    // Gives the Instantiate overloads one common message for a null source.
    void Object::RequireSource(Ref<System::Object> original) { RequireArgument(original, ApiTexts::InstantiateNullSource()); }

    Ref<Object> Object::Instantiate(Ref<Object> original)
    {
        RequireSource(original);
        return Internal_CloneSingle(original);
    }

    // Clones at a given position and rotation, without a parent. Null is rejected first, then
    // ScriptableObject, each with an ArgumentException of its own text.
    Ref<Object> Object::Instantiate(Ref<Object> original, const Vector3& position, const Quaternion& rotation)
    {
        RequireSource(original);
        // As answers non-null for ScriptableObject and for classes derived from it, so subclasses
        // are refused too.
        if (As<ScriptableObject>(original).Get() != nullptr)
            Throw(New<System::ArgumentException>(ApiTexts::InstantiateScriptableObject()));
        return Internal_InstantiateSingle(original, position, rotation);
    }

    Ref<Object> Object::Instantiate(Ref<Object> original, const Vector3& position, const Quaternion& rotation, Ref<Transform> parent)
    {
        // The parent is tested first: with none, the call becomes the plain positioned clone and
        // parent is not passed on.
        if (op_Equality(parent, nullptr))
            return Internal_InstantiateSingle(original, position, rotation);
        RequireSource(original);
        // parent moves from last place to second here, the order the native function expects.
        return Internal_InstantiateSingleWithParent(original, parent, position, rotation);
    }

    // The false reaches the engine as worldPositionStays, so this overload does not ask for the
    // world position to be kept.
    Ref<Object> Object::Instantiate(Ref<Object> original, Ref<Transform> parent) { return Instantiate(original, parent, false); }

    // Clones without an explicit position. Without a parent there is nothing for
    // instantiateInWorldSpace to refer to, and the flag is dropped.
    Ref<Object> Object::Instantiate(Ref<Object> original, Ref<Transform> parent, bool instantiateInWorldSpace)
    {
        if (op_Equality(parent, nullptr))
            return Internal_CloneSingle(original);
        RequireSource(original);
        return Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace);
    }

    Ref<Object> Object::Internal_CloneSingle(Ref<Object> data)
    {
        return Wrap(QUORAX_ICALL("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)", Q (*)(Q))(data.GetObject()));
    }

    Ref<Object> Object::Internal_CloneSingleWithParent(Ref<Object> data, Ref<Transform> parent, bool worldPositionStays)
    {
        // The signature text and the function pointer type describe the same call and must change
        // together: Object, Transform and Boolean in the text are Q, Q and int32_t in the type.
        return Wrap(QUORAX_ICALL("MorvaEngine.Object::Internal_CloneSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,"
                                 "System.Boolean)",
                                 Q (*)(Q, Q, int32_t))(data.GetObject(), parent.GetObject(), worldPositionStays ? 1 : 0));
    }

    // The position and rotation cross by address, matching the & in the signature text. The
    // addresses are those of the caller's own values, so they are good only while the call runs.
    Ref<Object> Object::Internal_InstantiateSingle(Ref<Object> data, const Vector3& pos, const Quaternion& rot)
    {
        return Wrap(QUORAX_ICALL("MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,"
                                 "MorvaEngine.Quaternion&)",
                                 Q (*)(Q, const Vector3*, const Quaternion*))(data.GetObject(), &pos, &rot));
    }

    Ref<Object> Object::Internal_InstantiateSingleWithParent(Ref<Object> data, Ref<Transform> parent, const Vector3& pos,
                                                             const Quaternion& rot)
    {
        // Parameter order is object, parent, position, rotation, in the text, the pointer type and
        // the arguments alike. The two Q arguments have the same type, so the compiler would not
        // notice them swapped.
        return Wrap(QUORAX_ICALL("MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(MorvaEngine.Object,"
                                 "MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                                 Q (*)(Q, Q, const Vector3*, const Quaternion*))(data.GetObject(), parent.GetObject(), &pos, &rot));
    }

    // [SECTION] Destruction and finds
    void Object::Destroy(Ref<Object> obj, float t)
    {
        QUORAX_ICALL("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)", void (*)(Q, float))(obj.GetObject(), t);
    }

    // A delay of zero goes through the same native entry as a timed destroy.
    void Object::Destroy(Ref<Object> obj) { Destroy(obj, 0.0f); }

    void Object::DestroyImmediate(Ref<Object> obj, bool allowDestroyingAssets)
    {
        // The flag is widened to 1 or 0 because the native function takes a 32-bit integer for a
        // Boolean.
        QUORAX_ICALL("MorvaEngine.Object::DestroyImmediate(MorvaEngine.Object,System.Boolean)", void (*)(Q, int32_t))(
            obj.GetObject(), allowDestroyingAssets ? 1 : 0);
    }

    // Passes false, so destroying assets has to be requested through the longer overload.
    void Object::DestroyImmediate(Ref<Object> obj) { DestroyImmediate(obj, false); }

    // Has a native entry of its own and does not pass through Destroy.
    void Object::DestroyObject(Ref<Object> obj, float t)
    {
        QUORAX_ICALL("MorvaEngine.Object::DestroyObject(MorvaEngine.Object,System.Single)", void (*)(Q, float))(obj.GetObject(), t);
    }

    void Object::DestroyObject(Ref<Object> obj) { DestroyObject(obj, 0.0f); }

    void Object::DontDestroyOnLoad(Ref<Object> target)
    {
        QUORAX_ICALL("MorvaEngine.Object::DontDestroyOnLoad(MorvaEngine.Object)", void (*)(Q))(target.GetObject());
    }

    Ref<Array<Ref<Object>>> Object::FindObjectsOfType(Ref<System::Type> type)
    {
        return WrapArray(QUORAX_ICALL("MorvaEngine.Object::FindObjectsOfType(System.Type)", Q (*)(Q))(type.GetObject()));
    }

    // Runs the full search and keeps the first element, so it costs as much as FindObjectsOfType.
    // With several matches, the order of the engine's array decides which one is returned.
    Ref<Object> Object::FindObjectOfType(Ref<System::Type> type)
    {
        Ref<Array<Ref<Object>>> objects = FindObjectsOfType(type);
        if (objects->get_Length() > 0)
            return objects->at(0);
        // An empty array is an ordinary result and gives null, not an exception.
        return nullptr;
    }

    Ref<Array<Ref<Object>>> Object::FindSceneObjectsOfType(Ref<System::Type> type)
    {
        return WrapArray(QUORAX_ICALL("MorvaEngine.Object::FindSceneObjectsOfType(System.Type)", Q (*)(Q))(type.GetObject()));
    }

    Ref<Array<Ref<Object>>> Object::FindObjectsOfTypeIncludingAssets(Ref<System::Type> type)
    {
        return WrapArray(QUORAX_ICALL("MorvaEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)", Q (*)(Q))(type.GetObject()));
    }

    // [SECTION] ScriptableObject
    ScriptableObject::ScriptableObject() { Internal_CreateScriptableObject(Ref<ScriptableObject>(this)); }

    void ScriptableObject::Internal_CreateScriptableObject(Ref<ScriptableObject> self)
    {
        QUORAX_ICALL("MorvaEngine.ScriptableObject::Internal_CreateScriptableObject(MorvaEngine.ScriptableObject)", void (*)(Q))(
            self.GetObject());
    }

    // Looks the class up by name on the native side; this path does not go through
    // CreateInstanceFromType.
    Ref<ScriptableObject> ScriptableObject::CreateInstance(Ref<System::String> className)
    {
        return Ref<ScriptableObject>::FromObject(
            QUORAX_ICALL("MorvaEngine.ScriptableObject::CreateInstance(System.String)", Q (*)(Q))(className.GetObject()));
    }

    // The overload for a type only forwards, because the native function is bound under the name
    // CreateInstanceFromType.
    Ref<ScriptableObject> ScriptableObject::CreateInstance(Ref<System::Type> type) { return CreateInstanceFromType(type); }

    Ref<ScriptableObject> ScriptableObject::CreateInstanceFromType(Ref<System::Type> type)
    {
        return Ref<ScriptableObject>::FromObject(
            QUORAX_ICALL("MorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type)", Q (*)(Q))(type.GetObject()));
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::HideFlags, MorvaEngine::kImage);

// Lists what the runtime can see of Object. Helpers left out, such as RequireSource and
// AskInstanceIdOffset, can be called from C++ only.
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
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(get_name);
    QUORAX_METHOD(set_name);
    QUORAX_METHOD(get_hideFlags);
    QUORAX_METHOD(set_hideFlags);
    QUORAX_METHOD(GetInstanceID);
    QUORAX_METHOD(GetNativePtr, QUORAX_PRIVATE);
    QUORAX_METHOD(GetOffsetOfInstanceIDInCPlusPlusObject, QUORAX_PRIVATE);
    QUORAX_METHOD(DoesObjectWithInstanceIDExist, QUORAX_PRIVATE);
    QUORAX_METHOD(EnsureRunningOnMainThread, QUORAX_PRIVATE);
    // Five functions are called Instantiate, so each entry spells out the signature that selects
    // one. A changed parameter list has to be changed here as well.
    QUORAX_OVERLOAD(Instantiate, Ref<MorvaEngine::Object>(Ref<MorvaEngine::Object>));
    QUORAX_OVERLOAD(Instantiate, Ref<MorvaEngine::Object>(Ref<MorvaEngine::Object>, const MorvaEngine::Vector3&, const MorvaEngine::Quaternion&));
    QUORAX_OVERLOAD(Instantiate, Ref<MorvaEngine::Object>(Ref<MorvaEngine::Object>, const MorvaEngine::Vector3&, const MorvaEngine::Quaternion&,
                                                          Ref<MorvaEngine::Transform>));
    QUORAX_OVERLOAD(Instantiate, Ref<MorvaEngine::Object>(Ref<MorvaEngine::Object>, Ref<MorvaEngine::Transform>));
    QUORAX_OVERLOAD(Instantiate, Ref<MorvaEngine::Object>(Ref<MorvaEngine::Object>, Ref<MorvaEngine::Transform>, bool));
    QUORAX_METHOD(Internal_CloneSingle, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_CloneSingleWithParent, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_InstantiateSingle, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_InstantiateSingleWithParent, QUORAX_PRIVATE);
    // The Destroy, DestroyImmediate and DestroyObject pairs differ only in their last parameter,
    // and both forms of each are registered.
    QUORAX_OVERLOAD(Destroy, void(Ref<MorvaEngine::Object>, float));
    QUORAX_OVERLOAD(Destroy, void(Ref<MorvaEngine::Object>));
    QUORAX_OVERLOAD(DestroyImmediate, void(Ref<MorvaEngine::Object>, bool));
    QUORAX_OVERLOAD(DestroyImmediate, void(Ref<MorvaEngine::Object>));
    QUORAX_OVERLOAD(DestroyObject, void(Ref<MorvaEngine::Object>, float));
    QUORAX_OVERLOAD(DestroyObject, void(Ref<MorvaEngine::Object>));
    QUORAX_METHOD(DontDestroyOnLoad);
    QUORAX_OVERLOAD(FindObjectsOfType, Ref<quorax::Array<Ref<MorvaEngine::Object>>>(Ref<System::Type>));
    QUORAX_OVERLOAD(FindObjectOfType, Ref<MorvaEngine::Object>(Ref<System::Type>));
    QUORAX_METHOD(FindSceneObjectsOfType);
    QUORAX_METHOD(FindObjectsOfTypeIncludingAssets);
    QUORAX_METHOD(RequireArgument, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::ScriptableObject, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Internal_CreateScriptableObject, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(CreateInstance, Ref<MorvaEngine::ScriptableObject>(Ref<System::String>));
    // Told apart from the entry above only by its parameter: a Type here, a class name there.
    QUORAX_OVERLOAD(CreateInstance, Ref<MorvaEngine::ScriptableObject>(Ref<System::Type>));
    QUORAX_METHOD(CreateInstanceFromType, QUORAX_PRIVATE);
}
