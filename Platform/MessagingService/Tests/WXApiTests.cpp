// The messaging-service stand-in: calls recorded in order with their values, scripted
// answers, and a scripted response handed to the URL's delegate once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/MessagingService/WXApiStandIn.h"

namespace wx_api_tests
{

namespace
{
    // Keeps what the last response carried as its own text, because the pointers in a response are
    // not the receiver's to keep. A null code is stored as empty text.
    struct Receiver : WXApiDelegate
    {
        int responses = 0;
        std::string code;
        // Starts at 1 so that a later 0 can come only from a delivered response and not from the
        // initial value.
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
    // After a reset, registration succeeds while opening a URL and the installed check answer
    // false. The four calls are still recorded in order, whatever they answer, and index 4 is past
    // the end and gives null.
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
    // A null application id is recorded as empty text, which leaves the space after the colon.
    // This was the fifth call, so it has index 4.
    EXPECT_STREQ(WXStandInGetCall(4), "registerApp: enableMTA:0");

    WXStandInReset();
    EXPECT_EQ(WXStandInGetCallCount(), 0u);
    EXPECT_FALSE(WXApi::IsWXAppInstalled());
}

// The response stays pending while no delegate is there to take it, goes to the first delegate
// that comes, and is not repeated for the third URL, so the count ends at 1.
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
    // Three calls more than the record holds are made, 67 in all with flags 0 to 66. Calls 0 to 2
    // have been overwritten, while the last one, index 66, still reads back.
    for (int i = 0; i < kWXStandInKeptCalls + 3; ++i)
        WXApi::RegisterAppSupportContentFlag((uint64_t)i);
    EXPECT_EQ(WXStandInGetCall(0), nullptr);
    EXPECT_STREQ(WXStandInGetCall(kWXStandInKeptCalls + 2), "registerAppSupportContentFlag:66");
}

}  // namespace wx_api_tests

// The messaging app of a desktop run: installed, each sign-in request handed to the granter,
// and its oauth URL read back into a sign-in response.
namespace
{
    struct Granted
    {
        int calls = 0;
        std::string scope, state;
    };

    // Stands for the messaging app's side of a sign-in: it notes the request and gives no answer.
    // The test opens the oauth URLs itself afterwards.
    void Grant(void* context, const WXRequest& request)
    {
        Granted& granted = *static_cast<Granted*>(context);
        ++granted.calls;
        granted.scope = request.scope;
        granted.state = request.state;
    }

    // Copies code and state during the callback, since for a granter's URL they point into strings
    // that end with HandleOpenURL. In the stored responses just the type and the error code may be
    // read later.
    struct Answered : WXApiDelegate
    {
        std::vector<WXResponse> responses;
        std::vector<std::string> codes, states;
        void OnResponse(const WXResponse& response) override
        {
            responses.push_back(response);
            codes.push_back(response.code != nullptr ? response.code : "(null)");
            states.push_back(response.state != nullptr ? response.state : "(null)");
        }
    };
}

TEST(WXApi, AGranterMakesTheAppInstalledAndItsURLsSignIn)
{
    WXStandInReset();
    WXApi::RegisterApp("wx0123456789abcdef", false);
    Granted granted;
    WXStandInSetGranter(&Grant, &granted);
    EXPECT_TRUE(WXApi::IsWXAppInstalled());
    WXRequest request;
    request.kind = kWXRequestSendAuth;
    request.scope = "profile_read";
    request.state = "s1";
    Answered delegate;
    EXPECT_TRUE(WXApi::SendAuthReq(request, nullptr, &delegate));
    EXPECT_EQ(granted.calls, 1);
    EXPECT_EQ(granted.scope, "profile_read");
    EXPECT_EQ(granted.state, "s1");
    // The newest call has the index one below the count.
    EXPECT_STREQ(WXStandInGetCall(WXStandInGetCallCount() - 1), "sendAuthReq:profile_read") << "recorded before the granter runs";

    struct Case
    {
        const char* url;
        bool recognised;
        int errorCode;
        const char* code;
        const char* state;
    };
    // The rows cover the parameters in either order, percent escapes, a missing and an empty code,
    // and a name that merely ends in "code". The last three are not sign-in URLs of the registered
    // id, so they reach no delegate and answer false.
    const Case cases[] = {
        {"wx0123456789abcdef://oauth?code=9f8e&state=s1", true, 0, "9f8e", "s1"},
        {"wx0123456789abcdef://oauth?state=xxx&code=a%2Bb%26c", true, 0, "a+b&c", "xxx"},
        {"wx0123456789abcdef://oauth?state=s1", true, kWXStandInRefusedCode, "(null)", "s1"},
        {"wx0123456789abcdef://oauth?code=&state=s1", true, kWXStandInRefusedCode, "(null)", "s1"},
        {"wx0123456789abcdef://oauth?xcode=1", true, kWXStandInRefusedCode, "(null)", ""},
        {"wx0000000000000000://oauth?code=1", false, 0, nullptr, nullptr},  // another app's
        {"wx0123456789abcdef://pay?code=1", false, 0, nullptr, nullptr},
        {"orlavo://oauth?code=1", false, 0, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        Answered answered;
        EXPECT_EQ(WXApi::HandleOpenURL(c.url, &answered), c.recognised) << c.url;
        ASSERT_EQ(answered.responses.size(), c.recognised ? 1u : 0u) << c.url;
        if (!c.recognised)
            continue;
        EXPECT_EQ(answered.responses[0].type, kWXResponseSignIn) << c.url;
        EXPECT_EQ(answered.responses[0].errorCode, c.errorCode) << c.url;
        EXPECT_EQ(answered.codes[0], c.code) << c.url;
        EXPECT_EQ(answered.states[0], c.state) << c.url;
    }

    // A scripted response still comes first; without the granter the app is not installed.
    WXStandInScriptResponse(WXResponse{kWXResponseShare, -2, nullptr, nullptr});
    Answered scripted;
    // This URL would itself be a granted sign-in with code 1, yet the delegate hears the scripted
    // share response, because that one is tried first.
    WXApi::HandleOpenURL("wx0123456789abcdef://oauth?code=1", &scripted);
    ASSERT_EQ(scripted.responses.size(), 1u);
    EXPECT_EQ(scripted.responses[0].type, kWXResponseShare);
    WXStandInSetGranter(nullptr, nullptr);
    EXPECT_FALSE(WXApi::IsWXAppInstalled());
    // The answer to a send does not depend on a granter. It is still true, but the granter's count
    // stays at 1.
    EXPECT_TRUE(WXApi::SendAuthReq(request, nullptr, &delegate));
    EXPECT_EQ(granted.calls, 1);
    WXStandInReset();
}
