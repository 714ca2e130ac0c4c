// Asset bundles above the archive layer, as a download hands them over: the input written
// as a bundle file, opened, integrated (its serialized file mounted, its AssetBundle object
// and container read), and unloaded with everything it loaded. A bundle that fails to
// integrate says why and leaves no file mounted.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    std::string s_Path;

    void RemoveBundleFile() { unlink(s_Path.c_str()); }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    const char* base = getenv("TMPDIR");
    s_Path = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/morva_fuzz_bundle_" + std::to_string(getpid());
    atexit(RemoveBundleFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = fopen(s_Path.c_str(), "wb");
    if (file == nullptr)
        fuzz::Fail("the bundle file cannot be written");
    fwrite(data, 1, size, file);
    fclose(file);
    AssetBundleLoadResult result("fuzz");
    AssetBundleIntegration integration;
    if (OpenAssetBundleArchive(s_Path.c_str(), 0, 0, result, integration.archive) != kAssetBundleOpened)
        return 0;
    const InstanceID id = IntegrateAssetBundle(integration, result);
    if (id == kInstanceIDNone)
    {
        if (result.GetCode() == 0)
            fuzz::Fail("a bundle that did not integrate gave no reason");
        return 0;
    }
    AssetBundle* bundle = PPtr<AssetBundle>::FromInstanceID(id).Get();
    if (bundle == nullptr)
        fuzz::Fail("an integrated bundle has no object");
    UnloadAssetBundleFiles(*bundle, true);
    return 0;
}
