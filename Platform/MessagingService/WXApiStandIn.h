#pragma once
// Controls and record of the messaging-service stand-in, for tests. Each call is recorded
// as one line: "registerApp:<id> enableMTA:<0|1>", "registerAppSupportContentFlag:<n>",
// "handleOpenURL:<url>", "isWXAppInstalled", "sendReq:<kind number>", "sendAuthReq:<scope>".
// Sent requests are kept whole (the last kWXStandInKeptRequests).
// With a granter (the messaging app of a desktop run), the app counts as installed, each
// sign-in request goes to the granter, and a URL "<registered id>://oauth?code=C&state=S"
// hands the delegate a granted sign-in (code C, state S); one without a code, a failed one.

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
// The messaging app's side of a sign-in: called with each sign-in request (after it is
// recorded); it answers later by opening the application with an oauth URL (above).
typedef void (*WXStandInGranter)(void* context, const WXRequest& request);
// Null: no granter (the app's installed state is the scripted one again).
void WXStandInSetGranter(WXStandInGranter granter, void* context);
enum { kWXStandInRefusedCode = -1 };  // the error code of an oauth URL without a code

// Forgets the record and every scripted answer.
void WXStandInReset();
