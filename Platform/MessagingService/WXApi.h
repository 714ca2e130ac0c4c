#pragma once
// [SECTION] The messaging service's SDK, as the shell calls it: application registration,
// the content it supports, and the hand-off of URLs that the messaging app opens the
// application with. This machine has no messaging app: the stand-in records every call
// and answers what a test scripted (WXApiStandIn.h). Main thread.

#include <stdint.h>

// A response the messaging app sends back through an opened URL (sign-in, sharing).
struct WXResponse
{
    int32_t type;         // kWXResponseSignIn or kWXResponseShare
    int32_t errorCode;    // 0 success, negative failures as the service numbers them
    const char* code;     // sign-in: the authorisation code; null otherwise
    const char* state;    // sign-in: the state text the request carried; null otherwise
};

enum { kWXResponseSignIn = 1, kWXResponseShare = 2 };

// What receives the responses a URL carries (the shell's messaging bridge).
class WXApiDelegate
{
public:
    virtual ~WXApiDelegate() {}
    virtual void OnResponse(const WXResponse& response) = 0;
};

class WXApi
{
public:
    // appId: "wx" and 16 hexadecimal digits. Answers the scripted result (true by default).
    static bool RegisterApp(const char* appId, bool enableMTA);
    static bool RegisterAppSupportContentFlag(uint64_t flag);
    // A URL from the messaging app: the scripted response (if any) goes to the delegate;
    // answers the scripted result (false by default: not the service's URL).
    static bool HandleOpenURL(const char* url, WXApiDelegate* delegate);
    static bool IsWXAppInstalled();
};
