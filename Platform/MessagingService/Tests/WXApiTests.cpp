// The messaging-service stand-in: calls recorded in order with their values, scripted
// answers, and a scripted response handed to the URL's delegate once.
#include <gtest/gtest.h>

#include <string>

#include "Platform/MessagingService/WXApiStandIn.h"

namespace wx_api_tests
{

namespace
{
    struct Receiver : WXApiDelegate
    {
        int responses = 0;
        std::string code;
        int errorCode = 1;
        void OnResponse(const WXResponse& response) override
        {
            ++responses;
            code = response.code != nullptr ? response.code : "";
            errorCode = response.errorCode;
        }
    };
}

TEST(WXApi, CallsAreRecordedAndAnswersScripted)
{
    WXStandInReset();
    EXPECT_TRUE(WXApi::RegisterApp("wx7d03bc59e12fa640", true));
    EXPECT_TRUE(WXApi::RegisterAppSupportContentFlag(8191));
    EXPECT_FALSE(WXApi::HandleOpenURL("wx7d03bc59e12fa640://oauth?code=1", nullptr));
    EXPECT_FALSE(WXApi::IsWXAppInstalled());
    ASSERT_EQ(WXStandInGetCallCount(), 4u);
    EXPECT_STREQ(WXStandInGetCall(0), "registerApp:wx7d03bc59e12fa640 enableMTA:1");
    EXPECT_STREQ(WXStandInGetCall(1), "registerAppSupportContentFlag:8191");
    EXPECT_STREQ(WXStandInGetCall(2), "handleOpenURL:wx7d03bc59e12fa640://oauth?code=1");
    EXPECT_STREQ(WXStandInGetCall(3), "isWXAppInstalled");
    EXPECT_EQ(WXStandInGetCall(4), nullptr);
    EXPECT_STREQ(WXStandInGetRegisteredAppId(), "wx7d03bc59e12fa640");

    WXStandInSetRegisterResult(false);
    WXStandInSetHandleOpenURLResult(true);
    WXStandInSetInstalled(true);
    EXPECT_FALSE(WXApi::RegisterApp(nullptr, false));
    EXPECT_TRUE(WXApi::HandleOpenURL(nullptr, nullptr));
    EXPECT_TRUE(WXApi::IsWXAppInstalled());
    EXPECT_STREQ(WXStandInGetCall(4), "registerApp: enableMTA:0");

    WXStandInReset();
    EXPECT_EQ(WXStandInGetCallCount(), 0u);
    EXPECT_FALSE(WXApi::IsWXAppInstalled());
}

TEST(WXApi, AScriptedResponseReachesTheNextURLsDelegateOnce)
{
    WXStandInReset();
    std::string code = "CODE123";
    WXStandInScriptResponse(WXResponse{kWXResponseSignIn, 0, code.c_str(), "state"});
    code = "changed";  // the stand-in keeps its own copy
    Receiver receiver;
    WXApi::HandleOpenURL("wx://a", nullptr);
    EXPECT_EQ(receiver.responses, 0) << "no delegate: kept for the next URL";
    WXApi::HandleOpenURL("wx://a", &receiver);
    WXApi::HandleOpenURL("wx://a", &receiver);
    EXPECT_EQ(receiver.responses, 1);
    EXPECT_EQ(receiver.code, "CODE123");
    EXPECT_EQ(receiver.errorCode, 0);
}

TEST(WXApi, TheRecordKeepsTheLatestCalls)
{
    WXStandInReset();
    for (int i = 0; i < kWXStandInKeptCalls + 3; ++i)
        WXApi::RegisterAppSupportContentFlag((uint64_t)i);
    EXPECT_EQ(WXStandInGetCall(0), nullptr);
    EXPECT_STREQ(WXStandInGetCall(kWXStandInKeptCalls + 2), "registerAppSupportContentFlag:66");
}

}  // namespace wx_api_tests
