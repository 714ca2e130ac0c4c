#pragma once
// Controls and record of the push-service stand-in, for tests. Each call is recorded as one
// line: "setLogEnabled:1", "setup:<key> channel:<channel> production:0",
// "registerForRemoteNotificationConfig:<types>", "registerDeviceToken:<N> bytes",
// "addAlias:<alias> type:<type>", "setTags:<a,b>", "handleRemoteNotification",
// "setAutoAlertEnabled:0". The token itself is kept but never written out.

#include <stddef.h>
#include <stdint.h>

#include "Platform/PushService/PushService.h"

enum { kPushStandInKeptCalls = 64, kPushStandInCallCapacity = 600 };

size_t PushStandInGetCallCount();
const char* PushStandInGetCall(size_t index);  // null when no longer kept

// What the service holds: the last setup, token, alias, tags and auto-alert switch.
const char* PushStandInGetAppKey();
const char* PushStandInGetChannel();
size_t PushStandInGetDeviceToken(uint8_t* out, size_t capacity);  // answers the token's size
const char* PushStandInGetAlias();
const char* PushStandInGetAliasType();
const char* PushStandInGetTags();  // comma-separated
bool PushStandInIsAutoAlertEnabled();
// Payloads handed over since the last reset; the last one's keys, comma-separated.
int PushStandInGetHandledPayloadCount();
const char* PushStandInGetLastPayloadKeys();

// The result code the next completions receive (0 by default).
void PushStandInSetCompletionResult(int32_t resultCode);
void PushStandInReset();
