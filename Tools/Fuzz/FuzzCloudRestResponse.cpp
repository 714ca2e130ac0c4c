// A response as the cloud services' REST client reads it: the input is split at its first
// 0xFF byte into the download's header text and its error text. The status is never
// negative, success is exactly 200-204, and every stored header name is upper case without
// a line break.
#include <string.h>

#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Network/Cloud/RestClient.h"
#include "Runtime/Network/Tests/ScriptedWWW.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz_cloud_rest_response
{
    std::string g_Headers, g_Error;

    WWW* Scripted(const char*, const void*, int64_t, const MorvaEngine::CloudWebService::WWWRestHeaderMap&)
    {
        return MORVA_NEW(cloud_test::ScriptedWWW, kMemWebRequest)(g_Headers, g_Error, "body");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    MorvaEngine::CloudWebService::WWWRestClient::SetRequestFactory(&fuzz_cloud_rest_response::Scripted);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_cloud_rest_response;
    using namespace MorvaEngine::CloudWebService;
    const uint8_t* split = size != 0 ? (const uint8_t*)memchr(data, 0xFF, size) : nullptr;
    const size_t headerSize = split != nullptr ? (size_t)(split - data) : size;
    g_Headers.assign((const char*)data, headerSize);
    g_Error = split != nullptr ? std::string((const char*)split + 1, size - headerSize - 1) : std::string();

    WWWRestClient client;
    RestDownloader downloader;
    client.SetDownloader(&downloader);
    if (!client.Send())
        fuzz::Fail("the scripted request was not made");
    client.Update();
    const int32_t status = client.GetResponseCode();
    if (status < 0)
        fuzz::Fail("a negative status");
    if (!downloader.IsDone() || downloader.HasFailed() != !(status >= 200 && status <= 204))
        fuzz::Fail("success does not match the status");
    for (const auto& entry : client.GetResponseHeaders())
        for (char c : entry.first)
            if ((c >= 'a' && c <= 'z') || c == '\n')
                fuzz::Fail("a stored header name is not upper case or holds a line break");
    return 0;
}
