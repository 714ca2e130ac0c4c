#pragma once
// Controls and record of the messaging-service stand-in, for tests. Each call is recorded
// as one line: "registerApp:<id> enableMTA:<0|1>", "registerAppSupportContentFlag:<n>",
// "handleOpenURL:<url>", "isWXAppInstalled", "sendReq:<kind number>", "sendAuthReq:<scope>".
// Sent requests are kept whole (the last kWXStandInKeptRequests).

#include <stddef.h>

#include "Platform/MessagingService/WXApi.h"

enum { kWXStandInKeptCalls = 64, kWXStandInCallCapacity = 512, kWXStandInKeptRequests = 16 };

size_t WXStandInGetCallCount();
// The call with that index since the last reset (cut to fit); null when no longer kept.
const char* WXStandInGetCall(size_t index);
// The id of the last registration; "" before any.
const char* WXStandInGetRegisteredAppId();

void WXStandInSetRegisterResult(bool result);
void WXStandInSetHandleOpenURLResult(bool result);
void WXStandInSetInstalled(bool installed);
// The response the next HandleOpenURL hands to its delegate (copied; once).
void WXStandInScriptResponse(const WXResponse& response);
// The answer of SendReq and SendAuthReq (true by default).
void WXStandInSetSendResult(bool result);
// Requests sent since the last reset; false when that one is no longer kept.
size_t WXStandInGetSentRequestCount();
bool WXStandInGetSentRequest(size_t index, WXRequest& out);
// The presenting object and delegate of the last sign-in request.
const void* WXStandInGetAuthViewController();
WXApiDelegate* WXStandInGetAuthDelegate();
// The request the next HandleOpenURL hands to its delegate (copied; once).
void WXStandInScriptRequest(const WXRequest& request);
// Forgets the record and every scripted answer.
void WXStandInReset();
