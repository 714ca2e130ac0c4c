#include "Classes/PlatformBridge/MessagingStandInApp.h"

#include <strings.h>

#include <string>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/PlatformBridge/BridgeSettings.h"
#include "Classes/PlatformBridge/MyIAPMorvaManager.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostPropertyList.h"
#include "Platform/MessagingService/WXApiStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    const char kGrantPath[] = "/messaging/grant";
    const char kMessagingAppSource[] = "com.messaging.app";  // the application that opens ours
    // A code is a short text: a longer reply is no grant.
    const uint64_t kGrantReplyLimitBytes = 4096;
    const uint32_t kGrantTimeoutSeconds = 30;

    struct Grant
    {
        std::string state;
        std::string received;
        int64_t status = 0;
        bool failed = false;
        MorvaWWWConnectionDelegate* connection = nullptr;
        Mutex lock;
    };

    // The messaging app hands the application its answer.
    void OpenApplication(const std::string& code, const std::string& state)
    {
        std::string url = std::string(WXStandInGetRegisteredAppId()) + "://oauth?";
        if (!code.empty())
            url += "code=" + MyIAPMorvaManager::PercentEncode(code) + "&";
        url += "state=" + MyIAPMorvaManager::PercentEncode(state);
        host::Application::Shared().OpenURL(url.c_str(), kMessagingAppSource, host::PropertyList());
    }

    // A code is printable ASCII without blanks.
    bool IsCode(const std::string& text)
    {
        if (text.empty())
            return false;
        for (unsigned char c : text)
            if (c <= ' ' || c > '~')
                return false;
        return true;
    }

    void GrantError(void* udata, int64_t code, const char*)
    {
        if (code >= 0)
            return;
        Grant& g = *static_cast<Grant*>(udata);
        Mutex::AutoLock lock(g.lock);
        g.failed = true;
    }

    void GrantResponse(void* udata, int64_t status, uint64_t, const char*)
    {
        Grant& g = *static_cast<Grant*>(udata);
        Mutex::AutoLock lock(g.lock);
        g.status = status;
    }

    void GrantData(void* udata, const void* bytes, uint64_t length, uint64_t)
    {
        Grant& g = *static_cast<Grant*>(udata);
        Mutex::AutoLock lock(g.lock);
        g.received.append(static_cast<const char*>(bytes), (size_t)length);
    }

    void GrantEndedOnMain(void* data)
    {
        Grant* g = static_cast<Grant*>(data);
        std::string code;
        bool failed;
        int64_t status;
        {
            Mutex::AutoLock lock(g->lock);
            failed = g->failed;
            status = g->status;
            code.swap(g->received);
        }
        while (!code.empty() && (code.back() == '\n' || code.back() == '\r'))
            code.pop_back();
        const bool granted = !failed && status >= 200 && status <= 299 && IsCode(code);
        if (!granted)
        {
            // The code is a credential: never logged.
            ErrorString(failed ? "The messaging app's stand-in could not reach the platform's grant; the sign-in failed"
                               : Format("The platform's messaging grant answered status %d; the sign-in failed", (int)status).c_str());
            code.clear();
        }
        OpenApplication(code, g->state);
        WebRequestConnectionDestroy(g->connection);
        delete g;
    }

    void GrantFinished(void* udata)
    {
        PlatformEventQueueAdd(&GrantEndedOnMain, udata);
    }

    const WebRequestReportSink kGrantSink = {&GrantError, &GrantResponse, &GrantData, &GrantFinished, nullptr};

    void GrantSignIn(void*, const WXRequest& request)
    {
        const BridgeSettings& settings = GetBridgeSettings();
        std::string base = settings.webHostBase;
        if (!BridgeWebHostUsable(settings))
        {
            if (strncasecmp(base.c_str(), "http://", 7) != 0)
                ErrorString("The messaging app's stand-in has no https platform web host (webHostBase or platformHost); the sign-in failed");
            OpenApplication(std::string(), request.state);
            return;
        }
        const bool https = strncasecmp(base.c_str(), "https://", 8) == 0;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        Grant* g = new Grant;
        g->state = request.state;
        g->connection = WebRequestConnectionCreateWithSink(g, &kGrantSink, "GET", nullptr, (base + kGrantPath).c_str());
        WebRequestConnectionSetHttpsOnly(g->connection, https);
        WebRequestConnectionSetBodyLimit(g->connection, kGrantReplyLimitBytes);
        WebRequestConnectionStart(g->connection, nullptr, 0, false, kGrantTimeoutSeconds);
    }
}

void UseMessagingStandInApp(bool on)
{
    WXStandInSetGranter(on ? &GrantSignIn : nullptr, nullptr);
}
