// The internal calls of MorvaEngine.WWW over the engine's download object.
#include "Runtime/Network/ScriptBindings/WWWBindings.h"

#include <strings.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/Network/WWW/WWW.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    const char kWWWDisposedText[] = "WWW class has already been disposed.";
    const int kWWWTextureAwakeMode = 4;  // made from code
    // Tells a missing body from an empty array, whose length is 0.
    const int64_t kWWWNoBody = -1;

    // Raises when the wrapper holds no download, so callers can use the reference without a check.
    WWW& WWWOf(ScriptingObjectPtr self)
    {
        return *ScriptingPointerWrapperToNative<WWW>(self, kWWWDisposedText);
    }

    ScriptingStringPtr ManagedText(const core::string& text)
    {
        return ScriptingStringNewWithLength(text.c_str(), text.size());
    }
}

namespace WWWBindings
{
    // Turns the managed arguments into native ones, starts the download and stores it in the
    // wrapper, where the other calls find it until DestroyWWW takes it out.
    void InitWWW(ScriptingObjectPtr self, ScriptingStringPtr url, ScriptingArrayPtr postData, ScriptingArrayPtr headers)
    {
        const core::string text = ScriptingStringToCore(url);
        WWWHeaderMap map;
        const int32_t strings = ScriptingArrayLength(headers);
        // Steps through name and value pairs. With five strings the pairs start at 0 and 2, and
        // the string at index 4 has no partner, so the loop ends before it.
        for (int32_t i = 0; i + 1 < strings; i += 2)
        {
            const core::string name = ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(headers, i)));
            map[name] = ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(headers, i + 1)));
        }
        // The pointer leads straight into the managed array, with elements of one byte; the length
        // on the next line has to come from the same array.
        const void* body = postData != nullptr ? ScriptingArrayElementAddress(postData, 1, 0) : nullptr;
        const int64_t bodyLength = postData != nullptr ? ScriptingArrayLength(postData) : kWWWNoBody;
        // A download begun on https stays there: no redirect takes it, or its form, to plain http.
        const bool httpsOnly = strncasecmp(text.c_str(), "https:", 6) == 0;
        WWW* www = WWW::Create(text.c_str(), body, bodyLength, map, false, Hash128(), 0, httpsOnly);
        SetCachedNativePointer(self, www);
    }

    void DestroyWWW(ScriptingObjectPtr self, ScriptingBool cancel)
    {
        WWW* www = static_cast<WWW*>(GetCachedNativePointer(self));
        // Cleared before the download is destroyed, so the wrapper never points at a dying object.
        // A second dispose then finds null and does nothing, while the accessors raise.
        SetCachedNativePointer(self, nullptr);
        if (www != nullptr)
            www->Destroy(ScriptingBoolToNative(cancel));
    }

    ScriptingStringPtr get_responseHeadersString(ScriptingObjectPtr self)
    {
        return ManagedText(WWWOf(self).GetResponseHeaders());
    }

    ScriptingArrayPtr get_bytes(ScriptingObjectPtr self)
    {
        WWW& www = WWWOf(self);
        core::string error(kMemTempAlloc);
        // Only a download that is still running without an error gives the empty array. After a
        // failure the code goes on and returns whatever had arrived.
        if (!www.GetError(error) && !www.IsDownloadComplete())
            return ScriptingByteArrayNew(nullptr, 0);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // The bytes are copied twice: into a temporary native array, then into the managed one,
        // which stays valid after the download is gone.
        www.CopyData(bytes);
        return ScriptingByteArrayNew(bytes.data(), bytes.size());
    }

    ScriptingStringPtr get_error(ScriptingObjectPtr self)
    {
        core::string error(kMemTempAlloc);
        // Null tells the script that there is no error.
        if (!WWWOf(self).GetError(error))
            return nullptr;
        return ManagedText(error);
    }

    ScriptingObjectPtr GetTexture(ScriptingObjectPtr self, ScriptingBool markNonReadable)
    {
        // Looked up before the texture is made, so a disposed object raises without leaving an
        // unused texture behind.
        WWW& www = WWWOf(self);
        Texture2D* texture = NewTexture2D(kMemTexture, kWWWTextureAwakeMode);
        // An unfinished download still yields a texture: LoadImage runs without bytes, and the
        // partial body is never decoded.
        if (!www.IsDownloadComplete())
        {
            LoadImage(*texture, nullptr, 0, 0, ScriptingBoolToNative(markNonReadable));
            return GetOrCreateManagedWrapper(texture);
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // From here on the body is complete; LoadImage decides whether it is a picture.
        www.CopyData(bytes);
        LoadImage(*texture, bytes.data(), bytes.size(), 0, ScriptingBoolToNative(markNonReadable));
        return GetOrCreateManagedWrapper(texture);
    }

    ScriptingBool get_isDone(ScriptingObjectPtr self)
    {
        return ScriptingBoolFromNative(WWWOf(self).IsDone());
    }

    ScriptingObjectPtr get_assetBundle(ScriptingObjectPtr self)
    {
        return GetOrCreateManagedWrapper(GetAssetBundleOfDownload(WWWOf(self)));
    }
}
