// The internal calls of the asset bundle classes: MorvaEngine.AssetBundle, its two request
// classes and MorvaEngine.AssetBundleManifest.
#include "Runtime/Files/ScriptBindings/AssetBundleBindings.h"

#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleAssetLoading.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/Files/AssetBundles/AssetBundleManifest.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Files/ScriptBindings/AssetBundleCreateRequestBindings.h"
#include "Runtime/Files/ScriptBindings/AssetBundleManifestBindings.h"
#include "Runtime/Files/ScriptBindings/AssetBundleRequestBindings.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace
{
    const char* const kStreamedSceneMessage = "This method cannot be used on a streamed scene AssetBundle.";

    // A new request object of the class holding the creator's reference to the operation;
    // without the class the reference goes back and the answer is null.
    ScriptingObjectPtr NewRequest(ScriptingClassPtr klass, AsyncOperation* operation)
    {
        // Callers pass their reference in and keep none, whichever way this ends, so they need no
        // cleanup of their own.
        ScriptingObjectPtr request = ScriptingObjectNewOrNull(klass);
        if (request == nullptr)
        {
            operation->Release();
            return nullptr;
        }
        SetCachedNativePointer(request, operation);
        return request;
    }

    // The receiver bundle, refused for streamed scenes.
    AssetBundle& LoadableBundle(ScriptingObjectPtr self)
    {
        // The three asset loads go through this check, so they refuse a streamed scene bundle with
        // the same message. Unload does not use it.
        AssetBundle* bundle = ScriptingObjectToNative<AssetBundle>(self);
        if (bundle->m_IsStreamedSceneAssetBundle)
            RaiseInvalidOperationException("%s", kStreamedSceneMessage);
        return *bundle;
    }

    // A null type object is caught by the null check before the class is looked up.
    ScriptingClassPtr RequestedClass(ScriptingObjectPtr type)
    {
        return ScriptingClassFromTypeObject(ScriptingNullCheck(type));
    }

    // MorvaEngine.Object[] of the objects' wrappers, in order.
    ScriptingArrayPtr ObjectArray(const dynamic_array<Object*>& objects)
    {
        // The wrappers are collected first because the array needs its length when it is made. An
        // object without a wrapper is left out, so five objects of which one has none give an
        // array of four with no gap.
        std::vector<ScriptingObjectPtr> wrappers;
        wrappers.reserve(objects.size());
        for (Object* object : objects)
        {
            if (ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(object))
                wrappers.push_back(wrapper);
        }
        ScriptingArrayPtr array =
            ScriptingArrayNew(GetCoreManagedClassLookup()->object, sizeof(ScriptingObjectPtr), (int32_t)wrappers.size());
        // Without an array the loop body does not run and null is returned.
        for (size_t i = 0; array != nullptr && i < wrappers.size(); ++i)
            ScriptingArraySetElement(array, (int32_t)i, wrappers[i]);
        return array;
    }

    // Requests are pointer wrappers around an operation, not engine objects, so they are unwrapped
    // by a different call than a bundle or a manifest.
    AssetBundleLoadAssetOperation& AssetRequest(ScriptingObjectPtr self)
    {
        return *ScriptingPointerWrapperToNative<AssetBundleLoadAssetOperation>(self);
    }
}

// [SECTION] MorvaEngine.AssetBundle
namespace AssetBundleBindings
{
    ScriptingObjectPtr LoadFromFileAsync(ScriptingStringPtr path, uint32_t crc, uint64_t offset)
    {
        // The native copy of the path is made first, and the operation is built from that copy.
        const core::string text = ScriptingStringToCore(path);
        AssetBundleLoadFromFileAsyncOperation* operation = new AssetBundleLoadFromFileAsyncOperation(text.c_str(), crc, offset);
        // Started before the request object exists, so the load is already under way when the
        // script receives it. If no request can be made, NewRequest gives back the reference but
        // does not stop the load here.
        operation->Start();
        return NewRequest(GetCoreManagedClassLookup()->assetBundleCreateRequest, operation);
    }

    ScriptingObjectPtr LoadFromMemoryAsync(ScriptingArrayPtr binary, uint32_t crc)
    {
        // Answered before an operation is created, so there is no reference to give back.
        if (binary == nullptr)
            return nullptr;
        AssetBundleLoadFromMemoryAsyncOperation* operation = new AssetBundleLoadFromMemoryAsyncOperation(crc);
        // An element size of 1 and index 0 address the first byte, and with one-byte elements the
        // array length is also the byte count.
        operation->Start(ScriptingArrayElementAddress(binary, 1, 0), (uint64_t)ScriptingArrayLength(binary));
        return NewRequest(GetCoreManagedClassLookup()->assetBundleCreateRequest, operation);
    }

    ScriptingObjectPtr LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
    {
        // The bundle is checked before the type, so a streamed scene bundle is refused whatever
        // type was asked for.
        AssetBundle& bundle = LoadableBundle(self);
        ScriptingClassPtr klass = RequestedClass(type);
        ScriptingStringArgument text(name);
        return GetOrCreateManagedWrapper(LoadAssetFromBundle(bundle, text.c_str(), klass));
    }

    ScriptingObjectPtr LoadAssetAsync_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type)
    {
        // The refusals happen here, during the script's call, and not later when the request is
        // asked for its result.
        AssetBundle& bundle = LoadableBundle(self);
        ScriptingClassPtr klass = RequestedClass(type);
        ScriptingStringArgument text(name);
        // The new operation's reference passes straight to NewRequest. Unlike the two bundle loads
        // above, no separate Start call is made.
        AssetBundleLoadAssetOperation* request = AssetBundleLoadAssetOperation::Create(bundle, text.c_str(), klass, false);
        return NewRequest(GetCoreManagedClassLookup()->assetBundleRequest, request);
    }

    ScriptingArrayPtr LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                      ScriptingObjectPtr type)
    {
        AssetBundle& bundle = LoadableBundle(self);
        ScriptingClassPtr klass = RequestedClass(type);
        dynamic_array<Object*> loaded(kMemTempAlloc);
        {
            // The inner scope ends the string argument's life once the load is done, before the
            // wrappers and the array are created.
            ScriptingStringArgument text(name);
            LoadAssetWithSubAssetsFromBundle(bundle, text.c_str(), klass, loaded);
        }
        return ObjectArray(loaded);
    }

    void Unload(ScriptingObjectPtr self, ScriptingBool unloadAllLoadedObjects)
    {
        // Takes the bundle without LoadableBundle, because a bundle of streamed scenes must be
        // unloadable too.
        UnloadAssetBundleFiles(*ScriptingObjectToNative<AssetBundle>(self), ScriptingBoolToNative(unloadAllLoadedObjects));
    }
}

// [SECTION] MorvaEngine.AssetBundleCreateRequest
namespace AssetBundleCreateRequestBindings
{
    ScriptingObjectPtr get_assetBundle(ScriptingObjectPtr self)
    {
        // The pointer is read again on every pass: a request freed meanwhile raises.
        while (!ScriptingPointerWrapperToNative<AssetBundleLoadFromAsyncOperation>(self)->IsDone())
        {
            // The caller blocks this thread, so the thread runs the integration steps itself. When
            // a step had nothing to do, the short sleep keeps the loop from spinning while the job
            // works.
            if (!GetPreloadManager().IntegrateStep(PreloadManager::kIntegrateForceActivation, INT32_MAX))
                Thread::Sleep(0.001);  // the background job is still reading
        }
        // The loop keeps no pointer, so the operation is fetched once more. It hands out the
        // bundle's instance ID, and the wrapper is looked up from that.
        AssetBundleLoadFromAsyncOperation* operation = ScriptingPointerWrapperToNative<AssetBundleLoadFromAsyncOperation>(self);
        return ScriptingWrapperForInstanceID(operation->GetAssetBundleInstanceID());
    }

    void DisableCompatibilityChecks(ScriptingObjectPtr self)
    {
        ScriptingPointerWrapperToNative<AssetBundleLoadFromAsyncOperation>(self)->DisableCompatibilityChecks();
    }
}

// [SECTION] MorvaEngine.AssetBundleRequest
namespace AssetBundleRequestBindings
{
    ScriptingObjectPtr get_asset(ScriptingObjectPtr self)
    {
        dynamic_array<Object*> loaded(kMemTempAlloc);
        AssetRequest(self).GetResult(true, loaded);
        // Only the first object is used, even if more were delivered; an empty result gives null
        // instead of an access to element 0.
        return loaded.empty() ? nullptr : GetOrCreateManagedWrapper(loaded[0]);
    }

    ScriptingArrayPtr get_allAssets(ScriptingObjectPtr self)
    {
        dynamic_array<Object*> loaded(kMemTempAlloc);
        // Passes false where get_asset passes true, and turns the whole result into an array.
        AssetRequest(self).GetResult(false, loaded);
        return ObjectArray(loaded);
    }
}

// [SECTION] MorvaEngine.AssetBundleManifest
namespace AssetBundleManifestBindings
{
    ScriptingArrayPtr GetAllAssetBundles(ScriptingObjectPtr self)
    {
        std::vector<core::string> names;
        // The names are copied to native strings first, which fixes the array's length before any
        // managed string is created.
        ScriptingObjectToNative<AssetBundleManifest>(self)->GetAllAssetBundles(names);
        ScriptingArrayPtr array =
            ScriptingArrayNew(GetManagedManager().GetCommonClasses().string, sizeof(ScriptingObjectPtr), (int32_t)names.size());
        for (size_t i = 0; array != nullptr && i < names.size(); ++i)
            ScriptingArraySetElement(array, (int32_t)i,
                                     reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(names[i].c_str())));
        return array;
    }
}
