/*
 * Plays the messaging service in memory: one static record holds the calls made, the answers a
 * test scripted and the messages still to be delivered. Each service call first writes a line into
 * a ring of recent calls and then answers from that record. Sent requests are also kept whole and,
 * for sign-ins, passed to a granter if one is set. Traffic back to the application goes through
 * HandleOpenURL, which prefers a scripted response, then a granter's oauth URL, then a scripted
 * request. Nothing is locked, so all calls belong on one thread.
 */
#include "Platform/MessagingService/WXApi.h"
#include "Platform/MessagingService/WXApiStandIn.h"

#include <inttypes.h>
#include <stdio.h>

#include <string.h>

#include <deque>
#include <string>

namespace
{
    struct StandIn
    {
        char calls[kWXStandInKeptCalls][kWXStandInCallCapacity];
        // Counts all calls since the reset, not just those still held. It has no initialiser
        // because static storage is zeroed before anything runs.
        size_t callCount;
        char appId[64];
        bool registerResult = true;
        bool handleResult = false;
        bool installed = false;
        bool responsePending = false;
        WXResponse response;
        char responseCode[256];
        char responseState[256];
        bool sendResult = true;
        std::deque<WXRequest> sent;
        size_t sentTotal = 0;
        const void* authViewController = nullptr;
        WXApiDelegate* authDelegate = nullptr;
        bool requestPending = false;
        WXRequest request;
        WXStandInGranter granter = nullptr;
        void* granterContext = nullptr;
    };
    StandIn s_StandIn;

    void Record(const char* format, const char* text, long long number = 0)
    {
        // The count modulo the ring size picks the slot, so call 64 overwrites call 0. Text beyond
        // the slot's capacity is cut. The text is always passed before the number, which is why
        // formats without text still hold a "%s"; arguments a format does not use are ignored.
        char* line = s_StandIn.calls[s_StandIn.callCount % kWXStandInKeptCalls];
        snprintf(line, kWXStandInCallCapacity, format, text != nullptr ? text : "", number);
        ++s_StandIn.callCount;
    }
}

bool WXApi::RegisterApp(const char* appId, bool enableMTA)
{
    Record("registerApp:%s enableMTA:%lld", appId, enableMTA ? 1 : 0);
    snprintf(s_StandIn.appId, sizeof(s_StandIn.appId), "%s", appId != nullptr ? appId : "");
    return s_StandIn.registerResult;
}

bool WXApi::RegisterAppSupportContentFlag(uint64_t flag)
{
    Record("registerAppSupportContentFlag:%s%lld", "", (long long)flag);
    return true;
}

namespace
{
    int HexDigit(char c)
    {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }

    std::string QueryDecode(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // An escape needs two more characters, both hexadecimal digits; otherwise the percent
            // sign is copied as it stands. "a%2Bb" becomes "a+b": the decoded plus is appended
            // directly and is not turned into a space as a literal plus is.
            const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
            if (low >= 0)
                out += (char)(high * 16 + low), i += 2;
            else
                out += text[i] == '+' ? ' ' : text[i];
        }
        return out;
    }

    // The value of name in a query ("a=1&b=2"), decoded; false when it is not there.
    bool QueryValue(const std::string& query, const char* name, std::string* value)
    {
        const size_t length = strlen(name);
        for (size_t at = 0; at <= query.size();)
        {
            size_t end = query.find('&', at);
            end = end == std::string::npos ? query.size() : end;
            // The part must be longer than the name, so the character after the name exists and
            // can be tested for "=". For "xcode=1" the comparison starts at "x" and fails, so a
            // longer name that ends the same way does not match.
            if (end - at > length && query.compare(at, length, name) == 0 && query[at + length] == '=')
            {
                *value = QueryDecode(query.substr(at + length + 1, end - at - length - 1));
                return true;
            }
            at = end + 1;
        }
        return false;
    }

    // A granter's answer: "<registered id>://oauth?..." with its code and state.
    bool ReadGrantURL(const char* url, std::string* code, std::string* state, bool* granted)
    {
        // Without a registered id no URL can be recognised as this application's.
        if (url == nullptr || s_StandIn.appId[0] == 0)
            return false;
        const std::string prefix = std::string(s_StandIn.appId) + "://oauth?";
        if (strncmp(url, prefix.c_str(), prefix.size()) != 0)
            return false;
        const std::string query = url + prefix.size();
        *granted = QueryValue(query, "code", code) && !code->empty();
        // A missing state becomes empty text, while a missing or empty code leaves the grant
        // refused. The URL is recognised in both cases.
        if (!QueryValue(query, "state", state))
            state->clear();
        return true;
    }
}

bool WXApi::HandleOpenURL(const char* url, WXApiDelegate* delegate)
{
    Record("handleOpenURL:%s", url);
    std::string code, state;
    bool granted = false;
    if (s_StandIn.responsePending && delegate != nullptr)
    {
        // Cleared before the callback, so a delegate that opens another URL from inside it does
        // not receive the same response again.
        s_StandIn.responsePending = false;
        delegate->OnResponse(s_StandIn.response);
    }
    else if (s_StandIn.granter != nullptr && ReadGrantURL(url, &code, &state, &granted))
    {
        // The response points into the two local strings, so a delegate must copy what it wants to
        // keep. A refused sign-in carries a null code.
        const WXResponse response{kWXResponseSignIn, granted ? 0 : (int32_t)kWXStandInRefusedCode, granted ? code.c_str() : nullptr,
                                  state.c_str()};
        if (delegate != nullptr)
            delegate->OnResponse(response);
        return true;
    }
    if (s_StandIn.requestPending && delegate != nullptr)
    {
        s_StandIn.requestPending = false;
        // The delegate gets a copy, so it may script the next request during the callback without
        // changing the one it is reading.
        const WXRequest request = s_StandIn.request;
        delegate->OnRequest(request);
    }
    return s_StandIn.handleResult;
}

bool WXApi::IsWXAppInstalled()
{
    Record("isWXAppInstalled%s", "");
    return s_StandIn.installed || s_StandIn.granter != nullptr;
}

namespace
{
    void KeepRequest(const WXRequest& request)
    {
        // Drops the oldest request once 16 are held, while the total goes on counting.
        if (s_StandIn.sent.size() == kWXStandInKeptRequests)
            s_StandIn.sent.pop_front();
        s_StandIn.sent.push_back(request);
        ++s_StandIn.sentTotal;
    }
}

bool WXApi::SendReq(const WXRequest& request)
{
    Record("sendReq:%s%lld", "", (long long)request.kind);
    KeepRequest(request);
    return s_StandIn.sendResult;
}

bool WXApi::SendAuthReq(const WXRequest& request, const void* viewController, WXApiDelegate* delegate)
{
    Record("sendAuthReq:%s", request.scope.c_str());
    KeepRequest(request);
    s_StandIn.authViewController = viewController;
    s_StandIn.authDelegate = delegate;
    // Runs last, after the request and delegate are stored, so a granter that answers at once
    // finds them in place.
    if (s_StandIn.granter != nullptr)
        s_StandIn.granter(s_StandIn.granterContext, request);
    return s_StandIn.sendResult;
}

void WXStandInSetGranter(WXStandInGranter granter, void* context)
{
    s_StandIn.granter = granter;
    s_StandIn.granterContext = context;
}

void WXStandInSetSendResult(bool result)
{
    s_StandIn.sendResult = result;
}

size_t WXStandInGetSentRequestCount()
{
    return s_StandIn.sentTotal;
}

bool WXStandInGetSentRequest(size_t index, WXRequest& out)
{
    // Index of the oldest request still held. After 20 sends with 16 kept it is 4, so index 4
    // reads the front of the queue and index 3 is refused.
    const size_t first = s_StandIn.sentTotal - s_StandIn.sent.size();
    if (index < first || index >= s_StandIn.sentTotal)
        return false;
    out = s_StandIn.sent[index - first];
    return true;
}

const void* WXStandInGetAuthViewController()
{
    return s_StandIn.authViewController;
}

WXApiDelegate* WXStandInGetAuthDelegate()
{
    return s_StandIn.authDelegate;
}

void WXStandInScriptRequest(const WXRequest& request)
{
    s_StandIn.request = request;
    s_StandIn.requestPending = true;
}

size_t WXStandInGetCallCount()
{
    return s_StandIn.callCount;
}

const char* WXStandInGetCall(size_t index)
{
    // After 67 calls index 2 is gone, as 2 + 64 is below 67, and index 3 is the oldest left. The
    // pointer returned leads into the ring, and its text changes when later calls come round to
    // that slot.
    if (index >= s_StandIn.callCount || index + kWXStandInKeptCalls < s_StandIn.callCount)
        return nullptr;
    return s_StandIn.calls[index % kWXStandInKeptCalls];
}

const char* WXStandInGetRegisteredAppId()
{
    return s_StandIn.appId;
}

void WXStandInSetRegisterResult(bool result)
{
    s_StandIn.registerResult = result;
}

void WXStandInSetHandleOpenURLResult(bool result)
{
    s_StandIn.handleResult = result;
}

void WXStandInSetInstalled(bool installed)
{
    s_StandIn.installed = installed;
}

void WXStandInScriptResponse(const WXResponse& response)
{
    s_StandIn.response = response;
    snprintf(s_StandIn.responseCode, sizeof(s_StandIn.responseCode), "%s", response.code != nullptr ? response.code : "");
    snprintf(s_StandIn.responseState, sizeof(s_StandIn.responseState), "%s", response.state != nullptr ? response.state : "");
    s_StandIn.response.code = response.code != nullptr ? s_StandIn.responseCode : nullptr;
    s_StandIn.response.state = response.state != nullptr ? s_StandIn.responseState : nullptr;
    s_StandIn.responsePending = true;
}

void WXStandInReset()
{
    // The old lines stay in the ring but can no longer be reached, since reads are checked against
    // the count.
    s_StandIn.callCount = 0;
    s_StandIn.appId[0] = 0;
    s_StandIn.registerResult = true;
    s_StandIn.handleResult = false;
    s_StandIn.installed = false;
    s_StandIn.responsePending = false;
    s_StandIn.sendResult = true;
    s_StandIn.sent.clear();
    s_StandIn.sentTotal = 0;
    s_StandIn.authViewController = nullptr;
    s_StandIn.authDelegate = nullptr;
    s_StandIn.requestPending = false;
    s_StandIn.granter = nullptr;
    s_StandIn.granterContext = nullptr;
}
