/*
 * Declares each lookup table once, as a macro list of rows, and derives everything else from that
 * list. Here a list is expanded with the field macros to give the record struct its members;
 * ManagedClassLookup.cpp expands the same list with the row macros to get the names and offsets
 * that fill those members. Record and rows therefore cannot drift apart, and a new entry is one
 * added line plus its count in the assertions there. Each record has the same four functions: get
 * with build on demand, get without building, build, and release.
 */
#pragma once
// [SECTION] Managed class lookups: a module's managed classes and methods, found by name once.
// Native code calls managed code at fixed places (camera events, coroutine steps, stack
// traces ...) and makes objects of fixed managed classes. Each module keeps one table of
// those classes and methods (a plain record, one field per row), resolved by name when it
// is first asked for and read by field afterwards, never looked up per call.
//
//   const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
//   if (core->camera_FireOnPreCull) ...             // optional rows may be null
//
// First use builds the table and registers its builder with the engine's
// after-assemblies-loaded list (and its releaser with the before-unload list), so a table
// first built before the scripting manager loaded the assemblies is built again then. A
// missing required row is logged at each build ("Unable to find type [%s]%s.%s", "Unable
// to find method %s in [%s]%s.%s") and left null; optional rows are null silently. Every row
// is of "MorvaEngine.dll"; methods are found by name with any parameter count, in the class
// and its ancestors. Built on the main thread; readers elsewhere only read a table that
// exists (each rebuild makes a new table, earlier ones stay readable until released).
//
// Sections: the mechanism, the core table, the audio, animation, video, text, canvas, physics,
// 2D physics and navigation tables.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

// [SECTION] The mechanism
struct ManagedClassLookupRow
{
    // Unscoped inside the struct, so the row macros can write ManagedClassLookupRow::kClass and
    // store it in the uint8_t field without a cast.
    enum Kind : uint8_t
    {
        // The record field is a ScriptingClassPtr and methodName stays null.
        kClass,
        // The record field is a ScriptingMethod, and className names the class where the search
        // for the method starts.
        kMethod,
    };
    // Selects both the lookup function and the type written into the record. ResolveRow tests for
    // kClass and takes any other value as a method row.
    uint8_t kind;
    // Selects the Require or the Find function. It changes what is reported when the name is
    // missing, not what is stored, so callers of a required row can meet null as well.
    bool required;
    // The full dotted namespace, such as "MorvaEngine.Experimental.Director". Only the pointer is
    // kept, so the text must live as long as the row; the lists use string literals.
    const char* nameSpace;
    // The class name as metadata spells it. A generic class carries its number of type parameters
    // after a backtick, as in "ExposedReference`1".
    const char* className;
    // The name alone identifies the method: a row has no place for a parameter count or signature.
    // Null in class rows, where it is not read.
    const char* methodName;  // method rows
    // Computed by offsetof on the record struct, so it follows when rows are added, removed or
    // reordered. The record must stay a plain standard-layout struct for this.
    size_t offset;           // of the field in the module's record
};

// One module's table: its rows, the record size and the current table. Constant
// initialised (a module keeps one in static storage).
struct ManagedClassLookupModule
{
    // Points at a constexpr array in static storage; the module does not own it and nothing frees
    // it.
    const ManagedClassLookupRow* rows;
    // The number of entries in rows, which is also the number of fields in the record, as one list
    // produces both.
    int32_t rowCount;
    // The size of the record alone. The builder adds its own header to it when it allocates.
    size_t recordSize;
    // A function without parameters that calls BuildManagedClassLookup with this same module. Its
    // address is also the key by which the callback list checks for it and removes it, so it must
    // be the same function each time.
    void (*builder)();
    // The counterpart for ReleaseManagedClassLookup. Once registered on first use it stays in the
    // before-unload list, even after a release.
    void (*releaser)();
    // Points at the record, behind its header, and not at the start of the allocation. It changes
    // with each rebuild: a caller that keeps the old pointer goes on reading the classes found by
    // the earlier build, so ask the accessor again after assemblies were loaded.
    void* table;    // the current record, null until built
    // Points at the header of the newest retired block, unlike table. Null until the first rebuild
    // and again after a release.
    void* retired;  // the blocks of earlier records, chained ahead of each record
};

// The module's accessor: the table, built and registered on first use.
void* GetManagedClassLookup(ManagedClassLookupModule& module);
// The builder: a new table (label ScriptManager) made current, then every row resolved.
void BuildManagedClassLookup(ManagedClassLookupModule& module);
// The releaser: frees every table of the module, clears its pointer and takes the builder
// off the after-assemblies-loaded list (the next use builds and registers it again).
void ReleaseManagedClassLookup(ManagedClassLookupModule& module);

// Keeps only the field name of a class row; its strings and its required flag matter to the row
// table alone. The semicolon is part of the macro, so a list needs no separators and expands
// inside a struct body as it stands.
#define MORVA_LOOKUP_CLASS_FIELD(field, nameSpace, className, required) ScriptingClassPtr field;
// The same for a method row, with the type ScriptingMethod. The parameter count must match that of
// the METHOD entries, five against the four of CLASS.
#define MORVA_LOOKUP_METHOD_FIELD(field, nameSpace, className, methodName, required) ScriptingMethod field;

// [SECTION] The core table: 106 class rows, 55 method rows.
// CLASS(field, namespace, class, required), METHOD(field, namespace, class, method, required)
#define MORVA_CORE_MANAGED_CLASS_ROWS(CLASS, METHOD)                                                                     \
    CLASS(androidJNIHelperInternal, "MorvaEngine", "_AndroidJNIHelper", false)                                            \
    CLASS(androidJNIHelper, "MorvaEngine", "AndroidJNIHelper", false)                                                     \
    CLASS(animationCurve, "MorvaEngine", "AnimationCurve", true)                                                          \
    METHOD(application_CallLogCallback, "MorvaEngine", "Application", "CallLogCallback", true)                            \
    METHOD(application_CallLowMemory, "MorvaEngine", "Application", "CallLowMemory", true)                                \
    CLASS(assemblyIsEditorAssembly, "MorvaEngine", "AssemblyIsEditorAssembly", true)                                      \
    CLASS(assetBundleCreateRequest, "MorvaEngine", "AssetBundleCreateRequest", true)                                      \
    CLASS(assetBundleRequest, "MorvaEngine", "AssetBundleRequest", true)                                                  \
    CLASS(asyncOperation, "MorvaEngine", "AsyncOperation", true)                                                          \
    CLASS(atomicSafetyHandle, "MorvaEngine", "AtomicSafetyHandle", false)                                                 \
    METHOD(attributeHelperEngine_CheckIsEditorScript, "MorvaEngine", "AttributeHelperEngine", "CheckIsEditorScript", true) \
    METHOD(attributeHelperEngine_GetDefaultExecutionOrderFor, "MorvaEngine", "AttributeHelperEngine",                     \
           "GetDefaultExecutionOrderFor", true)                                                                           \
    METHOD(attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, "MorvaEngine", "AttributeHelperEngine",       \
           "GetParentTypeDisallowingMultipleInclusion", true)                                                             \
    METHOD(attributeHelperEngine_GetRequiredComponents, "MorvaEngine", "AttributeHelperEngine", "GetRequiredComponents", true) \
    CLASS(behaviour, "MorvaEngine", "Behaviour", false)                                                                   \
    CLASS(bitStream, "MorvaEngine", "BitStream", false)                                                                   \
    CLASS(boneWeight, "MorvaEngine", "BoneWeight", false)                                                                 \
    CLASS(bounds, "MorvaEngine", "Bounds", false)                                                                         \
    CLASS(cacheIndex, "MorvaEngine", "CacheIndex", false)                                                                 \
    CLASS(camera, "MorvaEngine", "Camera", false)                                                                         \
    METHOD(camera_FireOnPostRender, "MorvaEngine", "Camera", "FireOnPostRender", true)                                    \
    METHOD(camera_FireOnPreCull, "MorvaEngine", "Camera", "FireOnPreCull", true)                                          \
    METHOD(camera_FireOnPreRender, "MorvaEngine", "Camera", "FireOnPreRender", true)                                      \
    CLASS(allocator, "MorvaEngine.Collections", "Allocator", false)                                                       \
    CLASS(deallocateOnJobCompletionAttribute, "MorvaEngine.Collections", "DeallocateOnJobCompletionAttribute", true)      \
    CLASS(nativeContainerAttribute, "MorvaEngine.Collections", "NativeContainerAttribute", true)                          \
    CLASS(nativeContainerSupportsAtomicWriteAttribute, "MorvaEngine.Collections",                                         \
          "NativeContainerSupportsAtomicWriteAttribute", true)                                                            \
    CLASS(nativeContainerSupportsMinMaxWriteRestrictionAttribute, "MorvaEngine.Collections",                              \
          "NativeContainerSupportsMinMaxWriteRestrictionAttribute", true)                                                 \
    CLASS(readOnlyAttribute, "MorvaEngine.Collections", "ReadOnlyAttribute", true)                                        \
    CLASS(readWriteAttribute, "MorvaEngine.Collections", "ReadWriteAttribute", true)                                      \
    CLASS(writeOnlyAttribute, "MorvaEngine.Collections", "WriteOnlyAttribute", true)                                      \
    CLASS(color, "MorvaEngine", "Color", false)                                                                           \
    CLASS(color32, "MorvaEngine", "Color32", false)                                                                       \
    CLASS(component, "MorvaEngine", "Component", true)                                                                    \
    CLASS(contextMenu, "MorvaEngine", "ContextMenu", true)                                                                \
    CLASS(coroutine, "MorvaEngine", "Coroutine", true)                                                                    \
    METHOD(cullingGroup_SendEvents, "MorvaEngine", "CullingGroup", "SendEvents", true)                                    \
    CLASS(defaultExecutionOrder, "MorvaEngine", "DefaultExecutionOrder", false)                                           \
    CLASS(diagnosticSwitch, "MorvaEngine", "DiagnosticSwitch", false)                                                     \
    METHOD(diagnosticSwitch_AppendDiagnosticSwitchToList, "MorvaEngine", "DiagnosticSwitch", "AppendDiagnosticSwitchToList", false) \
    CLASS(display, "MorvaEngine", "Display", false)                                                                       \
    METHOD(display_FireDisplaysUpdated, "MorvaEngine", "Display", "FireDisplaysUpdated", true)                            \
    METHOD(display_RecreateDisplayList, "MorvaEngine", "Display", "RecreateDisplayList", true)                            \
    METHOD(enumInfo_CreateEnumInfoFromNativeEnum, "MorvaEngine", "EnumInfo", "CreateEnumInfoFromNativeEnum", false)       \
    CLASS(morvaEventBase, "MorvaEngine.Events", "MorvaEventBase", false)                                                  \
    CLASS(playable, "MorvaEngine.Experimental.Director", "Playable", true)                                                \
    CLASS(scriptPlayable, "MorvaEngine.Experimental.Director", "ScriptPlayable", true)                                    \
    CLASS(playableGraph, "MorvaEngine.Experimental.Director", "PlayableGraph", false)                                     \
    CLASS(playableHandle, "MorvaEngine.Experimental.Director", "PlayableHandle", false)                                   \
    CLASS(playableOutput, "MorvaEngine.Experimental.Director", "PlayableOutput", false)                                   \
    CLASS(scriptPlayableOutput, "MorvaEngine.Experimental.Director", "ScriptPlayableOutput", false)                       \
    CLASS(cullingParameters, "MorvaEngine.Experimental.Rendering", "CullingParameters", false)                            \
    CLASS(cullResults, "MorvaEngine.Experimental.Rendering", "CullResults", false)                                        \
    CLASS(drawShadowsSettings, "MorvaEngine.Experimental.Rendering", "DrawShadowsSettings", false)                        \
    CLASS(shadowSplitData, "MorvaEngine.Experimental.Rendering", "ShadowSplitData", false)                                \
    CLASS(visibleLight, "MorvaEngine.Experimental.Rendering", "VisibleLight", false)                                      \
    CLASS(visibleReflectionProbe, "MorvaEngine.Experimental.Rendering", "VisibleReflectionProbe", false)                  \
    METHOD(renderPipelineManager_DoRenderLoop_Internal, "MorvaEngine.Experimental.Rendering", "RenderPipelineManager",    \
           "DoRenderLoop_Internal", true)                                                                                 \
    METHOD(renderPipelineManager_CleanupRenderPipeline, "MorvaEngine.Experimental.Rendering", "RenderPipelineManager",    \
           "CleanupRenderPipeline", true)                                                                                 \
    CLASS(exposedReference, "MorvaEngine", "ExposedReference`1", false)                                                   \
    CLASS(gradient, "MorvaEngine", "Gradient", true)                                                                      \
    CLASS(gradientAlphaKey, "MorvaEngine", "GradientAlphaKey", false)                                                     \
    CLASS(gradientColorKey, "MorvaEngine", "GradientColorKey", false)                                                     \
    CLASS(helpURLAttribute, "MorvaEngine", "HelpURLAttribute", false)                                                     \
    CLASS(hideInInspector, "MorvaEngine", "HideInInspector", false)                                                       \
    CLASS(hostData, "MorvaEngine", "HostData", false)                                                                     \
    CLASS(imageEffectOpaque, "MorvaEngine", "ImageEffectOpaque", false)                                                   \
    CLASS(imageEffectTransformsToLDR, "MorvaEngine", "ImageEffectTransformsToLDR", false)                                 \
    CLASS(localNotification, "MorvaEngine.iOS", "LocalNotification", true)                                                \
    CLASS(remoteNotification, "MorvaEngine.iOS", "RemoteNotification", true)                                              \
    CLASS(onDemandResourcesRequest, "MorvaEngine.iOS", "OnDemandResourcesRequest", false)                                 \
    CLASS(iSerializationCallbackReceiver, "MorvaEngine", "ISerializationCallbackReceiver", true)                          \
    METHOD(iSerializationCallbackReceiver_OnAfterDeserialize, "MorvaEngine", "ISerializationCallbackReceiver",            \
           "OnAfterDeserialize", false)                                                                                   \
    METHOD(iSerializationCallbackReceiver_OnBeforeSerialize, "MorvaEngine", "ISerializationCallbackReceiver",             \
           "OnBeforeSerialize", false)                                                                                    \
    CLASS(keyframe, "MorvaEngine", "Keyframe", true)                                                                      \
    CLASS(layerMask, "MorvaEngine", "LayerMask", false)                                                                   \
    CLASS(lightmapData, "MorvaEngine", "LightmapData", false)                                                             \
    CLASS(lod, "MorvaEngine", "LOD", false)                                                                               \
    CLASS(matrix4x4, "MorvaEngine", "Matrix4x4", false)                                                                   \
    CLASS(managedBehaviour, "MorvaEngine", "ManagedBehaviour", true)                                                      \
    METHOD(playerConnection_ConnectedCallbackInternal, "MorvaEngine.Networking.PlayerConnection", "PlayerConnection",     \
           "ConnectedCallbackInternal", true)                                                                             \
    METHOD(playerConnection_DisconnectedCallback, "MorvaEngine.Networking.PlayerConnection", "PlayerConnection",          \
           "DisconnectedCallback", true)                                                                                  \
    METHOD(playerConnection_MessageCallbackInternal, "MorvaEngine.Networking.PlayerConnection", "PlayerConnection",       \
           "MessageCallbackInternal", true)                                                                               \
    CLASS(networkMessageInfo, "MorvaEngine", "NetworkMessageInfo", false)                                                 \
    CLASS(networkPlayer, "MorvaEngine", "NetworkPlayer", false)                                                           \
    CLASS(networkViewID, "MorvaEngine", "NetworkViewID", false)                                                           \
    CLASS(object, "MorvaEngine", "Object", true)                                                                          \
    CLASS(preferBinarySerialization, "MorvaEngine", "PreferBinarySerialization", true)                                    \
    CLASS(plane, "MorvaEngine", "Plane", false)                                                                           \
    CLASS(proceduralPropertyDescription, "MorvaEngine", "ProceduralPropertyDescription", false)                           \
    CLASS(customSampler, "MorvaEngine.Profiling", "CustomSampler", false)                                                 \
    CLASS(recorder, "MorvaEngine.Profiling", "Recorder", false)                                                           \
    CLASS(sampler, "MorvaEngine.Profiling", "Sampler", false)                                                             \
    CLASS(propertyName, "MorvaEngine", "PropertyName", false)                                                             \
    CLASS(quaternion, "MorvaEngine", "Quaternion", false)                                                                 \
    CLASS(rect, "MorvaEngine", "Rect", false)                                                                             \
    CLASS(rectOffset, "MorvaEngine", "RectOffset", false)                                                                 \
    METHOD(rectTransform_SendReapplyDrivenProperties, "MorvaEngine", "RectTransform", "SendReapplyDrivenProperties", true) \
    CLASS(commandBuffer, "MorvaEngine.Rendering", "CommandBuffer", false)                                                 \
    CLASS(graphicsDeviceType, "MorvaEngine.Rendering", "GraphicsDeviceType", false)                                       \
    CLASS(reflectionProbeBlendInfo, "MorvaEngine.Rendering", "ReflectionProbeBlendInfo", false)                           \
    CLASS(sphericalHarmonicsL2, "MorvaEngine.Rendering", "SphericalHarmonicsL2", false)                                   \
    CLASS(resourceRequest, "MorvaEngine", "ResourceRequest", true)                                                        \
    CLASS(renderTexture, "MorvaEngine", "RenderTexture", false)                                                           \
    CLASS(resolution, "MorvaEngine", "Resolution", false)                                                                 \
    CLASS(rpc, "MorvaEngine", "RPC", false)                                                                               \
    CLASS(sceneManager, "MorvaEngine.SceneManagement", "SceneManager", true)                                              \
    METHOD(sceneManager_Internal_ActiveSceneChanged, "MorvaEngine.SceneManagement", "SceneManager",                       \
           "Internal_ActiveSceneChanged", true)                                                                           \
    METHOD(sceneManager_Internal_SceneLoaded, "MorvaEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded", true) \
    METHOD(sceneManager_Internal_SceneUnloaded, "MorvaEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded", true) \
    CLASS(scriptableObject, "MorvaEngine", "ScriptableObject", true)                                                      \
    METHOD(sendMouseEvents_DoSendMouseEvents, "MorvaEngine", "SendMouseEvents", "DoSendMouseEvents", true)                \
    METHOD(sendMouseEvents_SetMouseMoved, "MorvaEngine", "SendMouseEvents", "SetMouseMoved", true)                        \
    CLASS(formerlySerializedAsAttribute, "MorvaEngine.Serialization", "FormerlySerializedAsAttribute", true)              \
    CLASS(serializeField, "MorvaEngine", "SerializeField", true)                                                          \
    CLASS(serializePrivateVariables, "MorvaEngine", "SerializePrivateVariables", true)                                    \
    CLASS(setupCoroutine, "MorvaEngine", "SetupCoroutine", true)                                                          \
    METHOD(setupCoroutine_InvokeMember, "MorvaEngine", "SetupCoroutine", "InvokeMember", true)                            \
    METHOD(setupCoroutine_InvokeMoveNext, "MorvaEngine", "SetupCoroutine", "InvokeMoveNext", true)                        \
    CLASS(gameCenterPlatform, "MorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", true)                       \
    MORVA_CORE_GAME_CENTER_METHOD_ROWS(METHOD)                                                                            \
    CLASS(gcAchievementData, "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementData", true)                         \
    CLASS(gcAchievementDescriptionData, "MorvaEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", true)   \
    CLASS(gcScoreData, "MorvaEngine.SocialPlatforms.GameCenter", "GcScoreData", true)                                     \
    CLASS(gcUserProfileData, "MorvaEngine.SocialPlatforms.GameCenter", "GcUserProfileData", true)                         \
    METHOD(stackTraceUtility_ExtractStackTrace, "MorvaEngine", "StackTraceUtility", "ExtractStackTrace", true)            \
    METHOD(stackTraceUtility_PostprocessStacktrace, "MorvaEngine", "StackTraceUtility", "PostprocessStacktrace", true)    \
    METHOD(stackTraceUtility_ExtractStringFromExceptionInternal, "MorvaEngine", "StackTraceUtility",                      \
           "ExtractStringFromExceptionInternal", true)                                                                    \
    METHOD(stackTraceUtility_SetProjectFolder, "MorvaEngine", "StackTraceUtility", "SetProjectFolder", true)              \
    CLASS(texture, "MorvaEngine", "Texture", false)                                                                       \
    CLASS(trackedReference, "MorvaEngine", "TrackedReference", false)                                                     \
    METHOD(unhandledExceptionHandler_RegisterUECatcher, "MorvaEngine", "UnhandledExceptionHandler", "RegisterUECatcher", true) \
    CLASS(morvaException, "MorvaEngine", "MorvaException", true)                                                          \
    CLASS(vector2, "MorvaEngine", "Vector2", false)                                                                       \
    CLASS(vector3, "MorvaEngine", "Vector3", false)                                                                       \
    CLASS(vector4, "MorvaEngine", "Vector4", false)                                                                       \
    CLASS(waitForEndOfFrame, "MorvaEngine", "WaitForEndOfFrame", true)                                                    \
    CLASS(waitForFixedUpdate, "MorvaEngine", "WaitForFixedUpdate", true)                                                  \
    CLASS(waitForSeconds, "MorvaEngine", "WaitForSeconds", true)                                                          \
    CLASS(www, "MorvaEngine", "WWW", false)                                                                               \
    CLASS(yieldInstruction, "MorvaEngine", "YieldInstruction", false)

// Writes the method name once and uses it twice: MORVA_GAME_CENTER_METHOD(METHOD, SetUser) becomes
// a required row with the field gameCenterPlatform_SetUser and the method name "SetUser". Renaming
// the managed method therefore renames the field, and native code that reads the field has to
// follow.
#define MORVA_GAME_CENTER_METHOD(METHOD, name) \
    METHOD(gameCenterPlatform_##name, "MorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", #name, true)
// These 21 rows are pulled into the core list right after the gameCenterPlatform class row; with
// the 34 method rows written out there they make the 55 of the core table. The core list may name
// this macro before it is defined, because macros expand where they are used, but the definition
// has to come before the record struct below.
#define MORVA_CORE_GAME_CENTER_METHOD_ROWS(METHOD)                               \
    MORVA_GAME_CENTER_METHOD(METHOD, AchievementCallbackWrapper)                 \
    MORVA_GAME_CENTER_METHOD(METHOD, AuthenticateCallbackWrapper)                \
    MORVA_GAME_CENTER_METHOD(METHOD, ClearAchievementDescriptions)               \
    MORVA_GAME_CENTER_METHOD(METHOD, ClearFriends)                               \
    MORVA_GAME_CENTER_METHOD(METHOD, ClearUsers)                                 \
    MORVA_GAME_CENTER_METHOD(METHOD, LeaderboardCallbackWrapper)                 \
    MORVA_GAME_CENTER_METHOD(METHOD, PopulateLocalUser)                          \
    MORVA_GAME_CENTER_METHOD(METHOD, ProgressCallbackWrapper)                    \
    MORVA_GAME_CENTER_METHOD(METHOD, SafeSetUserImage)                           \
    MORVA_GAME_CENTER_METHOD(METHOD, ScoreCallbackWrapper)                       \
    MORVA_GAME_CENTER_METHOD(METHOD, ScoreLoaderCallbackWrapper)                 \
    MORVA_GAME_CENTER_METHOD(METHOD, SetAchievementDescription)                  \
    MORVA_GAME_CENTER_METHOD(METHOD, SetAchievementDescriptionImage)             \
    MORVA_GAME_CENTER_METHOD(METHOD, SetFriendImage)                             \
    MORVA_GAME_CENTER_METHOD(METHOD, SetFriends)                                 \
    MORVA_GAME_CENTER_METHOD(METHOD, SetUser)                                    \
    MORVA_GAME_CENTER_METHOD(METHOD, SetUserImage)                               \
    MORVA_GAME_CENTER_METHOD(METHOD, TriggerAchievementDescriptionCallback)      \
    MORVA_GAME_CENTER_METHOD(METHOD, TriggerFriendsCallbackWrapper)              \
    MORVA_GAME_CENTER_METHOD(METHOD, TriggerResetAchievementCallback)            \
    MORVA_GAME_CENTER_METHOD(METHOD, TriggerUsersCallbackWrapper)

// The fields follow the order of the core list, so classes and methods are mixed. Four of the
// method fields are optional and need a null test as a matter of course: the
// AppendDiagnosticSwitchToList one, CreateEnumInfoFromNativeEnum, and the two of
// ISerializationCallbackReceiver, whose class row is itself required.
struct CoreManagedClassLookup
{
    // CLASS(camera, ...) becomes "ScriptingClassPtr camera;" and METHOD(camera_FireOnPreCull, ...)
    // becomes "ScriptingMethod camera_FireOnPreCull;". The method macro is also handed on to the
    // Game Center rows, so those land in the same record. A field name may occur only once in the
    // list.
    MORVA_CORE_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// The first call may resolve all 161 rows, 106 classes and 55 methods, so it belongs on the main
// thread and costs far more than later ones, which return the stored pointer. Do not keep the
// pointer across a release, which frees the record.
CoreManagedClassLookup* GetCoreManagedClassLookup();
// Neither builds nor registers anything. During a build it can already return the new record while
// some rows are still null, so a reader has to test the field as well as the table.
CoreManagedClassLookup* GetCoreManagedClassLookupIfBuilt();  // null until first built; any thread
// Makes a new record on each call, even if one exists, and retires the old one. It does not put
// itself on the callback list; GetCoreManagedClassLookup does that, and only when it finds no
// table. Let the first build come from there, or later assembly loads will not refresh the table.
void BuildCoreManagedClassLookup();
// Invalidates each core record handed out so far, the retired ones included. With no table built
// it has nothing to free and only takes the builder off its list.
void ReleaseCoreManagedClassLookup();

// [SECTION] The audio table: 3 required method rows, 1 optional class row.
#define MORVA_AUDIO_MANAGED_CLASS_ROWS(CLASS, METHOD)                                                                    \
    METHOD(audioClip_InvokePCMReaderCallback_Internal, "MorvaEngine", "AudioClip", "InvokePCMReaderCallback_Internal", true) \
    METHOD(audioClip_InvokePCMSetPositionCallback_Internal, "MorvaEngine", "AudioClip",                                   \
           "InvokePCMSetPositionCallback_Internal", true)                                                                 \
    METHOD(audioSettings_InvokeOnAudioConfigurationChanged, "MorvaEngine", "AudioSettings",                               \
           "InvokeOnAudioConfigurationChanged", true)                                                                     \
    CLASS(webCamDevice, "MorvaEngine", "WebCamDevice", false)

// Holds three methods, two of AudioClip and one of AudioSettings, and one class. The classes of
// these methods have no rows of their own: a method row finds its class by name and does not
// depend on a class row.
struct AudioManagedClassLookup
{
    // Expands to three ScriptingMethod fields followed by the ScriptingClassPtr webCamDevice. That
    // last one is optional, so test it before making objects or arrays of the class.
    MORVA_AUDIO_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// Works on a module of its own. It is built when audio code first asks for it, whether or not the
// core table exists, and a table nobody asks for is neither resolved nor logged about.
AudioManagedClassLookup* GetAudioManagedClassLookup();
// Suits code that may run before the first audio lookup or after a release and can do without the
// table: a null answer means there is nothing to call yet.
AudioManagedClassLookup* GetAudioManagedClassLookupIfBuilt();  // null until first built; any thread
// Has the plain no-argument form that the callback lists expect. Missing methods are reported
// again at each call, because all four rows are resolved anew.
void BuildAudioManagedClassLookup();
// Leaves the other modules' tables alone; each has its own releaser in the before-unload list.
void ReleaseAudioManagedClassLookup();

// [SECTION] The animation table: 17 class rows.
#define MORVA_ANIMATION_MANAGED_CLASS_ROWS(CLASS, METHOD)                                                               \
    CLASS(animationEvent, "MorvaEngine", "AnimationEvent", true)                                                          \
    CLASS(animationState, "MorvaEngine", "AnimationState", false)                                                         \
    CLASS(animator, "MorvaEngine", "Animator", false)                                                                     \
    CLASS(animatorClipInfo, "MorvaEngine", "AnimatorClipInfo", false)                                                     \
    CLASS(animatorControllerParameter, "MorvaEngine", "AnimatorControllerParameter", false)                               \
    CLASS(animatorStateInfo, "MorvaEngine", "AnimatorStateInfo", true)                                                    \
    CLASS(animatorTransitionInfo, "MorvaEngine", "AnimatorTransitionInfo", true)                                          \
    CLASS(animationClipPlayable, "MorvaEngine.Experimental.Director", "AnimationClipPlayable", true)                      \
    CLASS(animationLayerMixerPlayable, "MorvaEngine.Experimental.Director", "AnimationLayerMixerPlayable", true)          \
    CLASS(animationMixerPlayable, "MorvaEngine.Experimental.Director", "AnimationMixerPlayable", true)                    \
    CLASS(animationOffsetPlayable, "MorvaEngine.Experimental.Director", "AnimationOffsetPlayable", true)                  \
    CLASS(animationPlayable, "MorvaEngine.Experimental.Director", "AnimationPlayable", true)                              \
    CLASS(animatorControllerPlayable, "MorvaEngine.Experimental.Director", "AnimatorControllerPlayable", true)            \
    CLASS(humanBone, "MorvaEngine", "HumanBone", true)                                                                    \
    CLASS(sharedBetweenAnimatorsAttribute, "MorvaEngine", "SharedBetweenAnimatorsAttribute", true)                        \
    CLASS(skeletonBone, "MorvaEngine", "SkeletonBone", true)                                                              \
    CLASS(stateMachineBehaviour, "MorvaEngine", "StateMachineBehaviour", true)

// Thirteen of the 17 classes are required. The optional four are animationState, animator,
// animatorClipInfo and animatorControllerParameter, and their absence leaves null without a
// message.
struct AnimationManagedClassLookup
{
    // The list has no method entries, so the method macro is passed but never applied. It still
    // has to be passed, since every list takes both parameters.
    MORVA_ANIMATION_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// The playable classes here lie in "MorvaEngine.Experimental.Director", while the core table holds
// the general ones such as playable and playableGraph. Code that needs both asks two accessors,
// and each table is built at its own first use.
AnimationManagedClassLookup* GetAnimationManagedClassLookup();
// A non-null answer says only that a build was started, not that each class was found; the
// optional classes can be null in a finished table too.
AnimationManagedClassLookup* GetAnimationManagedClassLookupIfBuilt();  // null until first built; any thread
// Class pointers copied out of the previous record are not updated by a rebuild. Read them through
// the accessor again after it.
void BuildAnimationManagedClassLookup();
// After this, GetAnimationManagedClassLookup resolves all 17 classes afresh and registers the
// builder once more.
void ReleaseAnimationManagedClassLookup();

// [SECTION] The video table: 7 required method rows.
#define MORVA_VIDEO_PLAYER_METHOD(METHOD, name) \
    METHOD(videoPlayer_##name, "MorvaEngine.Video", "VideoPlayer", #name, true)
// The CLASS parameter is unused, as the table holds methods only. Each entry goes through the
// helper macro above, which derives field and method name from one word:
// InvokeStartedCallback_Internal gives the field videoPlayer_InvokeStartedCallback_Internal.
#define MORVA_VIDEO_MANAGED_CLASS_ROWS(CLASS, METHOD)                       \
    MORVA_VIDEO_PLAYER_METHOD(METHOD, InvokeErrorReceivedCallback_Internal)   \
    MORVA_VIDEO_PLAYER_METHOD(METHOD, InvokeFrameDroppedCallback_Internal)    \
    MORVA_VIDEO_PLAYER_METHOD(METHOD, InvokeFrameReadyCallback_Internal)      \
    MORVA_VIDEO_PLAYER_METHOD(METHOD, InvokeLoopPointReachedCallback_Internal) \
    MORVA_VIDEO_PLAYER_METHOD(METHOD, InvokePrepareCompletedCallback_Internal) \
    MORVA_VIDEO_PLAYER_METHOD(METHOD, InvokeSeekCompletedCallback_Internal)   \
    MORVA_VIDEO_PLAYER_METHOD(METHOD, InvokeStartedCallback_Internal)

// All seven fields are methods of the one class VideoPlayer in "MorvaEngine.Video". If that class
// cannot be found, the seven rows are missing together.
struct VideoManagedClassLookup
{
    // Each row is expanded through two macros: the video helper first builds the full METHOD
    // arguments, then the field macro keeps the field name alone.
    MORVA_VIDEO_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// Asking for any one of the callbacks resolves all seven, so the first event pays for the whole
// table and later ones only read a field.
VideoManagedClassLookup* GetVideoManagedClassLookup();
// Lets a caller look without starting a build, which matters off the main thread, where
// GetVideoManagedClassLookup must not be the first call.
VideoManagedClassLookup* GetVideoManagedClassLookupIfBuilt();  // null until first built; any thread
// The seven rows are required, so a build with the class missing reports each of them and still
// leaves a usable record full of nulls.
void BuildVideoManagedClassLookup();
// Once it has run, method handles must be fetched again through the accessor; a pointer to the old
// record refers to freed memory.
void ReleaseVideoManagedClassLookup();

// [SECTION] The text table: 1 required method row, 5 optional class rows. The font code calls
// the rebuilt notification; the canvas renderer's and text generator's bindings make their
// results lists' arrays of the record classes.
#define MORVA_TEXT_MANAGED_CLASS_ROWS(CLASS, METHOD)                                                                     \
    CLASS(characterInfo, "MorvaEngine", "CharacterInfo", false)                                                           \
    METHOD(font_InvokeTextureRebuilt_Internal, "MorvaEngine", "Font", "InvokeTextureRebuilt_Internal", true)              \
    CLASS(textGenerator, "MorvaEngine", "TextGenerator", false)                                                           \
    CLASS(uiCharInfo, "MorvaEngine", "UICharInfo", false)                                                                 \
    CLASS(uiLineInfo, "MorvaEngine", "UILineInfo", false)                                                                 \
    CLASS(uiVertex, "MorvaEngine", "UIVertex", false)

// The one method is required and the five classes are optional, so the method's absence is logged
// while a missing record class shows only as a null field.
struct TextManagedClassLookup
{
    // The field names differ from the class names in their first letters, as uiCharInfo for
    // "UICharInfo". The lookup uses the string, so a field can be renamed without touching the
    // managed side, but the string cannot.
    MORVA_TEXT_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// Shared by font, text generator and canvas renderer code; whichever asks first triggers the build
// for the others.
TextManagedClassLookup* GetTextManagedClassLookup();
// Test the table first and then the field: the five class fields may be null even when the table
// exists.
TextManagedClassLookup* GetTextManagedClassLookupIfBuilt();  // null until first built; any thread
// Arrays and objects already made from the earlier class pointers are untouched; only the record
// that later reads go through is replaced.
void BuildTextManagedClassLookup();
// The builder and this function are a pair bound to the same static module, so the order of calls
// between different modules' releasers does not matter to their memory.
void ReleaseTextManagedClassLookup();

// [SECTION] The canvas table: 1 required method row, the canvas manager's call before the
// canvases render.
#define MORVA_CANVAS_MANAGED_CLASS_ROWS(CLASS, METHOD) \
    METHOD(canvas_SendWillRenderCanvases, "MorvaEngine", "Canvas", "SendWillRenderCanvases", true)

// A table of one field. It uses the full mechanism all the same, so the handle is refreshed after
// an assembly load and dropped at unload like those of the large tables.
struct CanvasManagedClassLookup
{
    // Expands to the single field canvas_SendWillRenderCanvases. The assertion in
    // ManagedClassLookup.cpp expects exactly one required method here.
    MORVA_CANVAS_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// Cheap enough to ask for at each use: after the first build it is a null test and a return. This
// is better than storing the method handle, which would miss a rebuild.
CanvasManagedClassLookup* GetCanvasManagedClassLookup();
// Gives the canvas record as it stands; a null here does not cause a later call to build, only
// GetCanvasManagedClassLookup does that.
CanvasManagedClassLookup* GetCanvasManagedClassLookupIfBuilt();  // null until first built; any thread
// Allocates a record even if the method is not found, so a failed lookup is not retried at each
// access but only at the next build.
void BuildCanvasManagedClassLookup();
// Calling it twice in a row is harmless to the memory, since the first call clears both the table
// and the retired chain.
void ReleaseCanvasManagedClassLookup();

// [SECTION] The physics table: 2 required class rows, 2 optional class rows and 2 required
// method rows. The collision messages make Collision objects with their ContactPoint arrays,
// the ray queries RaycastHit arrays.
#define MORVA_PHYSICS_MANAGED_CLASS_ROWS(CLASS, METHOD)                                    \
    CLASS(collision, "MorvaEngine", "Collision", true)                                    \
    CLASS(contactPoint, "MorvaEngine", "ContactPoint", false)                             \
    CLASS(controllerColliderHit, "MorvaEngine", "ControllerColliderHit", true)            \
    METHOD(physics_Raycast, "MorvaEngine", "Physics", "Raycast", true)                    \
    METHOD(physics_RaycastAll, "MorvaEngine", "Physics", "RaycastAll", true)              \
    CLASS(raycastHit, "MorvaEngine", "RaycastHit", false)

// collision and controllerColliderHit are the required classes, contactPoint and raycastHit the
// optional ones. Code that makes arrays of the latter two has to expect null without any logged
// message.
struct PhysicsManagedClassLookup
{
    // Method and class entries are interleaved, so raycastHit follows the two methods in memory.
    // Nothing may rely on the classes lying side by side; use the field names.
    MORVA_PHYSICS_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// The 3D and 2D physics tables are separate modules. Asking for this one does not resolve the 2D
// rows.
PhysicsManagedClassLookup* GetPhysicsManagedClassLookup();
// Does not wait for a build in progress; what it returns may still have null rows further down the
// list.
PhysicsManagedClassLookup* GetPhysicsManagedClassLookupIfBuilt();  // null until first built; any thread
// physics_Raycast and physics_RaycastAll are looked up by name alone, so a change of their managed
// parameters is not noticed here, only where they are called.
void BuildPhysicsManagedClassLookup();
// Frees the current record and those kept by rebuilds in one go; after two rebuilds that makes
// three blocks.
void ReleasePhysicsManagedClassLookup();

// [SECTION] The 2D physics table: 1 required and 2 optional class rows, 2 required method
// rows. The 2D collision messages make Collision2D objects with their ContactPoint2D arrays;
// the ray intersection answers a new RaycastHit2D array.
#define MORVA_PHYSICS2D_MANAGED_CLASS_ROWS(CLASS, METHOD)                             \
    CLASS(collision2D, "MorvaEngine", "Collision2D", true)                             \
    CLASS(contactPoint2D, "MorvaEngine", "ContactPoint2D", false)                      \
    METHOD(physics2D_Raycast, "MorvaEngine", "Physics2D", "Raycast", true)             \
    METHOD(physics2D_GetRayIntersectionAll, "MorvaEngine", "Physics2D", "GetRayIntersectionAll", true) \
    CLASS(raycastHit2D, "MorvaEngine", "RaycastHit2D", false)

// Mirrors the 3D record with 2D classes but is not a copy of it: it has no controller hit class,
// and its second method is GetRayIntersectionAll in place of RaycastAll.
struct Physics2DManagedClassLookup
{
    // Only collision2D among the classes is required; contactPoint2D and raycastHit2D can be null
    // silently.
    MORVA_PHYSICS2D_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// Five rows are resolved on first use. As with the other tables, the result belongs to the module,
// so the caller must not free it.
Physics2DManagedClassLookup* GetPhysics2DManagedClassLookup();
// The right choice for code that must not trigger name lookups, at the price of handling a null
// table.
Physics2DManagedClassLookup* GetPhysics2DManagedClassLookupIfBuilt();  // null until first built; any thread
// Replaces the record but keeps the old one readable, so each rebuild without a release in between
// holds on to one more record.
void BuildPhysics2DManagedClassLookup();
// Needed before a domain unload, since the fields refer to classes and methods of the domain going
// away; the next accessor call looks them up anew.
void ReleasePhysics2DManagedClassLookup();
// [SECTION] The navigation table: 1 required method row, 2 optional class rows. The navigation
// manager calls the pre-update hook once per frame; the managed API holds neither class.
#define MORVA_NAVIGATION_MANAGED_CLASS_ROWS(CLASS, METHOD)                                                   \
    METHOD(navMesh_Internal_CallOnNavMeshPreUpdate, "MorvaEngine.AI", "NavMesh", "Internal_CallOnNavMeshPreUpdate", true) \
    CLASS(navMeshBuildSource, "MorvaEngine.AI", "NavMeshBuildSource", false)                                   \
    CLASS(navMeshTriangulation, "MorvaEngine.AI", "NavMeshTriangulation", false)

// The pre-update method is required, while navMeshBuildSource and navMeshTriangulation are
// optional and stay null silently.
struct NavigationManagedClassLookup
{
    // Yields one ScriptingMethod followed by two ScriptingClassPtr fields, in the order of the
    // list above.
    MORVA_NAVIGATION_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// Although the hook is needed every frame, only the first call looks anything up. A method that
// was not found stays null until the next build, so the per-frame caller must test it.
NavigationManagedClassLookup* GetNavigationManagedClassLookup();
// Answers null again after ReleaseNavigationManagedClassLookup, until the building accessor is
// next used.
NavigationManagedClassLookup* GetNavigationManagedClassLookupIfBuilt();  // null until first built; any thread
// Runs the same steps for these three rows as for the large core table; only the module it passes
// on is different.
void BuildNavigationManagedClassLookup();
// Also takes the navigation builder off the after-assemblies-loaded list, so an assembly load
// alone does not bring the table back; a call of the accessor does.
void ReleaseNavigationManagedClassLookup();
