// The stored connect configuration ("config"), read back on every start: the input is the
// document text handed to the listener registry with the "connect" and "prefs" listeners.
// Lists never end up empty, longer than the first 20 entries or holding 0, and the resume
// time-out never becomes 0.
#include <string>

#include "Runtime/Network/Connect/ConnectConfig.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz_connect_config
{
    using namespace MorvaEngine::Connect;

    void ReadConnect(void* config, const core::string&, JsonReadTransfer& reader)
    {
        static_cast<ConnectConfig*>(config)->Read(reader);
    }

    void ReadPrefs(void* store, const core::string&, JsonReadTransfer& reader)
    {
        static_cast<RemoteSettingsStore*>(store)->Read(reader);
    }

    void Quiet() {}

    void CheckList(const dynamic_array<int32_t>& list)
    {
        if (list.empty() || list.size() > ConnectConfig::kMaxListEntries)
            fuzz::Fail("a list is empty or longer than its limit");
        for (int32_t value : list)
            if (value == 0)
                fuzz::Fail("a list holds 0");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    MorvaEngine::Connect::RemoteSettingsStore::SetNotifier(&fuzz_connect_config::Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_connect_config;
    const std::string text((const char*)data, size);
    ConnectConfig config;
    RemoteSettingsStore store;
    ConfigHandler* handler = ConfigHandler::Create();
    handler->GetListeners("connect").Register(nullptr, &ReadConnect, &config);
    handler->GetListeners("prefs").Register(nullptr, &ReadPrefs, &store);
    handler->ParseConfig(text.c_str());
    handler->Release();
    CheckList(config.appRunningTimeoutInSec);
    CheckList(config.session.dispatchRetryInSec);
    if (config.session.resumeTimeoutInSec == 0)
        fuzz::Fail("the resume time-out became 0");
    return 0;
}
