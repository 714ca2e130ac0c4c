// The push-service stand-in: calls recorded with their values (never the token's bytes),
// what the service holds afterwards, completions with the scripted result.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Host/HostPropertyList.h"
#include "Platform/PushService/PushServiceStandIn.h"

namespace push_service_tests
{

TEST(PushService, CallsAreRecordedAndTheServiceKeepsWhatItWasGiven)
{
    PushStandInReset();
    PushService::SetLogEnabled(true);
    PushService::Setup(host::PropertyList::Dictionary(), "930261b162ef0319cdc37550", "APP Store", false);
    PushService::RegisterForRemoteNotificationConfig(7, nullptr);
    const uint8_t token[] = {0xde, 0xad, 0xbe, 0xef};
    PushService::RegisterDeviceToken(token, sizeof(token));
    PushService::SetAutoAlertEnabled(false);

    // Stops the test on a wrong count, since the indexed checks after it would then compare the
    // wrong lines.
    ASSERT_EQ(PushStandInGetCallCount(), 5u);
    EXPECT_STREQ(PushStandInGetCall(0), "setLogEnabled:1");
    EXPECT_STREQ(PushStandInGetCall(1), "setup:930261b162ef0319cdc37550 channel:APP Store production:0");
    EXPECT_STREQ(PushStandInGetCall(2), "registerForRemoteNotificationConfig:7");
    EXPECT_STREQ(PushStandInGetCall(3), "registerDeviceToken:4 bytes");
    EXPECT_STREQ(PushStandInGetCall(4), "setAutoAlertEnabled:0");
    EXPECT_STREQ(PushStandInGetAppKey(), "930261b162ef0319cdc37550");
    EXPECT_STREQ(PushStandInGetChannel(), "APP Store");
    uint8_t kept[8] = {};
    // The buffer is larger than the token, so the answer 4 is the token's own size, not the
    // capacity.
    EXPECT_EQ(PushStandInGetDeviceToken(kept, sizeof(kept)), 4u);
    EXPECT_EQ(kept[3], 0xef);
    EXPECT_FALSE(PushStandInIsAutoAlertEnabled());
}

TEST(PushService, AliasTagsAndPayloads)
{
    PushStandInReset();
    // The code starts at -1 so that a 0 seen later can only come from the completion.
    struct Result { int calls = 0; int32_t code = -1; std::string value; } result;
    // Captures nothing, so it converts to the plain function pointer the service takes; the result
    // travels through context instead.
    auto completion = [](void* context, int32_t code, const char* value) {
        Result& r = *static_cast<Result*>(context);
        ++r.calls;
        r.code = code;
        r.value = value;
    };
    PushService::AddAlias("111", "hhhh", completion, &result);
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.value, "111");
    EXPECT_STREQ(PushStandInGetAliasType(), "hhhh");

    // Set after the first AddAlias, which therefore still got the 0 left by the reset.
    PushStandInSetCompletionResult(6002);
    const char* tags[] = {"vip", "club"};
    PushService::SetTags(tags, 2, completion, &result);
    EXPECT_EQ(result.code, 6002);
    EXPECT_STREQ(PushStandInGetTags(), "vip,club");
    // Null texts are recorded as empty and a null completion is skipped. This is the third call
    // since the reset, hence index 2.
    PushService::AddAlias(nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(PushStandInGetCall(2), "addAlias: type:");

    host::PropertyList payload = host::PropertyList::Dictionary();
    payload.Set("aps", host::PropertyList::Dictionary());
    payload.Set("room", host::PropertyList::Integer(12));
    PushService::HandleRemoteNotification(payload);
    EXPECT_EQ(PushStandInGetHandledPayloadCount(), 1);
    // Only the top-level keys are listed, in index order; the values, a nested dictionary and a
    // number, leave no trace.
    EXPECT_STREQ(PushStandInGetLastPayloadKeys(), "aps,room");
}

}  // namespace push_service_tests
