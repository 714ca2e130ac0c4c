/*
 * Holds a fixed list of internal call names and hands it out as a pointer and a count. The array
 * sits in an unnamed namespace, so other source files reach it only through
 * ObjectAndScriptInternalCallNames. Its entries are string literals with static storage: the
 * returned pointers stay valid for the whole run and nobody frees them. Nothing is looked up or
 * bound here.
 */
#include "Managed/Api/InternalCallNames.h"

namespace MorvaEngine
{
    namespace
    {
        // Each entry is the full class name, two colons, the method and its parameter types in
        // brackets, with commas but no spaces between them; a by-reference parameter ends in &,
        // and the return type is not written. Keep the comma after every literal: without it C++
        // joins two neighbours into one long name and the count drops by one, with no compile
        // error.
        constexpr const char* kObjectAndScriptCalls[] = {
            // MorvaEngine.Object
            "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)",
            "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
            // clang-format off
            "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
            // clang-format on
            "MorvaEngine.Object::Internal_CloneSingleWithParent(MorvaEngine.Object,MorvaEngine.Transform,System.Boolean)",
            "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)",
            "MorvaEngine.Object::DestroyImmediate(MorvaEngine.Object,System.Boolean)",
            "MorvaEngine.Object::DestroyObject(MorvaEngine.Object,System.Single)",
            "MorvaEngine.Object::FindObjectsOfType(System.Type)",
            "MorvaEngine.Object::FindSceneObjectsOfType(System.Type)",
            "MorvaEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)",
            "MorvaEngine.Object::DontDestroyOnLoad(MorvaEngine.Object)",
            "MorvaEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)",
            "MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()",
            "MorvaEngine.Object::EnsureRunningOnMainThread()",
            "MorvaEngine.Object::get_name()",
            "MorvaEngine.Object::set_name(System.String)",
            "MorvaEngine.Object::get_hideFlags()",
            "MorvaEngine.Object::set_hideFlags(MorvaEngine.HideFlags)",
            "MorvaEngine.Object::ToString()",
            // MorvaEngine.ScriptableObject
            "MorvaEngine.ScriptableObject::Internal_CreateScriptableObject(MorvaEngine.ScriptableObject)",
            "MorvaEngine.ScriptableObject::CreateInstance(System.String)",
            "MorvaEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
            // MorvaEngine.ManagedBehaviour
            "MorvaEngine.ManagedBehaviour::Invoke(System.String,System.Single)",
            "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
            "MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)",
            "MorvaEngine.ManagedBehaviour::Internal_CancelInvokeAll()",
            "MorvaEngine.ManagedBehaviour::IsInvoking(System.String)",
            "MorvaEngine.ManagedBehaviour::Internal_IsInvokingAll()",
            "MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)",
            "MorvaEngine.ManagedBehaviour::StartCoroutine(System.String,System.Object)",
            "MorvaEngine.ManagedBehaviour::StopCoroutine(System.String)",
            "MorvaEngine.ManagedBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",
            "MorvaEngine.ManagedBehaviour::StopCoroutine_Auto(MorvaEngine.Coroutine)",
            "MorvaEngine.ManagedBehaviour::StopAllCoroutines()",
            "MorvaEngine.ManagedBehaviour::get_useGUILayout()",
            "MorvaEngine.ManagedBehaviour::set_useGUILayout(System.Boolean)",
            // MorvaEngine.UnhandledExceptionHandler
            "MorvaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,System.String)",
        };
    }

    // Returned by value, as the struct is just a pointer and a size; the names themselves are not
    // copied.
    InternalCallNameTable ObjectAndScriptInternalCallNames()
    {
        // The count follows the array when entries are added: three 8-byte pointers would give 24
        // / 8 = 3. The division works only here, where the array type is visible, not on the names
        // pointer. No null entry ends the list, so readers must stop at count.
        return { kObjectAndScriptCalls, sizeof(kObjectAndScriptCalls) / sizeof(kObjectAndScriptCalls[0]) };
    }
}
