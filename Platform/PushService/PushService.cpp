/*
 * The service calls and the test-side queries work on one static record, s_StandIn, with no lock
 * around it. Calls that carry state store it first, cut to fixed buffers, then write one text line
 * into a ring of recent calls; AddAlias and SetTags end by running the completion before they
 * return. The text getters hand out pointers into that record, so what a caller holds changes with
 * later calls. State carries over from one use to the next until PushStandInReset runs.
 */
#include "Platform/PushService/PushService.h"
#include "Platform/PushService/PushServiceStandIn.h"

#include <stdio.h>
#include <string.h>

#include "Platform/Host/HostPropertyList.h"

namespace
{
    // Counts the terminating zero, so a stored text holds at most 255 characters.
    const size_t kTextCapacity = 256;
    const size_t kTokenCapacity = 256;

    struct StandIn
    {
        char calls[kPushStandInKeptCalls][kPushStandInCallCapacity];
        // Counts every call since the last reset, not the lines still held, and so also picks the
        // next ring slot.
        size_t callCount;
        char appKey[kTextCapacity];
        char channel[kTextCapacity];
        uint8_t token[kTokenCapacity];
        size_t tokenSize;
        char alias[kTextCapacity];
        char aliasType[kTextCapacity];
        char tags[kTextCapacity];
        bool autoAlert = true;
        int payloads;
        char payloadKeys[kTextCapacity];
        // Stays in force for every later completion until it is set again or reset.
        int32_t completionResult;
    };
    // Static storage starts as zeros, so texts are empty and counts 0 before any reset; only
    // autoAlert starts otherwise.
    StandIn s_StandIn;

    // Taking the array by reference ties the bound to the real buffer size. Null is stored as an
    // empty text, longer text is cut and terminated.
    void Copy(char (&destination)[kTextCapacity], const char* source)
    {
        snprintf(destination, kTextCapacity, "%s", source != nullptr ? source : "");
    }

    // Hands out the next ring slot and counts it at once, so the caller must fill it. After 64
    // calls the 65th gets slot 0 again and overwrites the oldest line.
    char* NextLine()
    {
        char* line = s_StandIn.calls[s_StandIn.callCount % kPushStandInKeptCalls];
        ++s_StandIn.callCount;
        return line;
    }
}

void PushService::SetLogEnabled(bool enabled)
{
    snprintf(NextLine(), kPushStandInCallCapacity, "setLogEnabled:%d", enabled ? 1 : 0);
}

void PushService::Setup(const host::PropertyList&, const char* appKey, const char* channel, bool production)
{
    Copy(s_StandIn.appKey, appKey);
    Copy(s_StandIn.channel, channel);
    // Prints the stored copies, which are never null and bounded: two texts of 255 characters plus
    // the labels make 538, within the line capacity.
    snprintf(NextLine(), kPushStandInCallCapacity, "setup:%s channel:%s production:%d", s_StandIn.appKey, s_StandIn.channel,
             production ? 1 : 0);
}

void PushService::RegisterForRemoteNotificationConfig(uint32_t types, void*)
{
    snprintf(NextLine(), kPushStandInCallCapacity, "registerForRemoteNotificationConfig:%u", types);
}

void PushService::RegisterDeviceToken(const void* token, size_t size)
{
    // Null gives size 0 and a longer token is cut, so 300 bytes are kept, and logged, as 256.
    s_StandIn.tokenSize = token != nullptr ? (size < kTokenCapacity ? size : kTokenCapacity) : 0;
    if (s_StandIn.tokenSize != 0)
        memcpy(s_StandIn.token, token, s_StandIn.tokenSize);
    snprintf(NextLine(), kPushStandInCallCapacity, "registerDeviceToken:%zu bytes", s_StandIn.tokenSize);
}

void PushService::AddAlias(const char* alias, const char* aliasType, PushServiceCompletion completion, void* context)
{
    Copy(s_StandIn.alias, alias);
    Copy(s_StandIn.aliasType, aliasType);
    snprintf(NextLine(), kPushStandInCallCapacity, "addAlias:%s type:%s", s_StandIn.alias, s_StandIn.aliasType);
    if (completion != nullptr)
        completion(context, s_StandIn.completionResult, s_StandIn.alias);
}

void PushService::SetTags(const char* const* tags, int count, PushServiceCompletion completion, void* context)
{
    s_StandIn.tags[0] = 0;
    for (int i = 0; tags != nullptr && i < count; ++i)
    {
        const size_t used = strlen(s_StandIn.tags);
        // Appends at the current end. Once 255 characters are used, one byte is left and only the
        // terminator is written, so further tags drop out. A null tag still takes its place: "a",
        // null, "b" gives "a,,b".
        snprintf(s_StandIn.tags + used, kTextCapacity - used, "%s%s", i == 0 ? "" : ",", tags[i] != nullptr ? tags[i] : "");
    }
    snprintf(NextLine(), kPushStandInCallCapacity, "setTags:%s", s_StandIn.tags);
    if (completion != nullptr)
        completion(context, s_StandIn.completionResult, s_StandIn.tags);
}

void PushService::HandleRemoteNotification(const host::PropertyList& userInfo)
{
    ++s_StandIn.payloads;
    s_StandIn.payloadKeys[0] = 0;
    for (size_t i = 0; i < userInfo.GetCount(); ++i)
    {
        const char* key = userInfo.KeyAt(i);
        if (key == nullptr)
            break;
        const size_t used = strlen(s_StandIn.payloadKeys);
        snprintf(s_StandIn.payloadKeys + used, kTextCapacity - used, "%s%s", i == 0 ? "" : ",", key);
    }
    snprintf(NextLine(), kPushStandInCallCapacity, "handleRemoteNotification");
}

void PushService::SetAutoAlertEnabled(bool enabled)
{
    s_StandIn.autoAlert = enabled;
    snprintf(NextLine(), kPushStandInCallCapacity, "setAutoAlertEnabled:%d", enabled ? 1 : 0);
}

size_t PushStandInGetCallCount() { return s_StandIn.callCount; }

const char* PushStandInGetCall(size_t index)
{
    // Refuses indexes not reached yet and those overwritten in the ring. With 70 calls made, index
    // 5 gives null (5 + 64 < 70), while 6 is the oldest still held.
    if (index >= s_StandIn.callCount || index + kPushStandInKeptCalls < s_StandIn.callCount)
        return nullptr;
    return s_StandIn.calls[index % kPushStandInKeptCalls];
}

const char* PushStandInGetAppKey() { return s_StandIn.appKey; }
const char* PushStandInGetChannel() { return s_StandIn.channel; }

// Copies no more than capacity but answers the full kept size, so a null out can be used to ask
// for the size alone.
size_t PushStandInGetDeviceToken(uint8_t* out, size_t capacity)
{
    if (out != nullptr)
        memcpy(out, s_StandIn.token, s_StandIn.tokenSize < capacity ? s_StandIn.tokenSize : capacity);
    return s_StandIn.tokenSize;
}

const char* PushStandInGetAlias() { return s_StandIn.alias; }
const char* PushStandInGetAliasType() { return s_StandIn.aliasType; }
const char* PushStandInGetTags() { return s_StandIn.tags; }
bool PushStandInIsAutoAlertEnabled() { return s_StandIn.autoAlert; }
int PushStandInGetHandledPayloadCount() { return s_StandIn.payloads; }
const char* PushStandInGetLastPayloadKeys() { return s_StandIn.payloadKeys; }
void PushStandInSetCompletionResult(int32_t resultCode) { s_StandIn.completionResult = resultCode; }

// The ring lines and token bytes stay in memory; the zero count and size are what make them
// unreachable.
void PushStandInReset()
{
    s_StandIn.callCount = 0;
    s_StandIn.appKey[0] = s_StandIn.channel[0] = s_StandIn.alias[0] = s_StandIn.aliasType[0] = s_StandIn.tags[0] = 0;
    s_StandIn.tokenSize = 0;
    s_StandIn.autoAlert = true;
    s_StandIn.payloads = 0;
    s_StandIn.payloadKeys[0] = 0;
    s_StandIn.completionResult = 0;
}
