// The game's platform bridge: sign-in and sharing over the recorded messaging SDK, the
// device glue over the host's stand-ins, and the sign-in's code exchange against the
// loopback HTTP server. Answers are read from the native message queue, as the player
// delivers them to "G_instance".
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/PlatformBridge/BridgeEntries.h"
#include "Classes/PlatformBridge/BridgeImages.h"
#include "Classes/PlatformBridge/BridgeSettings.h"
#include "Classes/PlatformBridge/MessagingStandInApp.h"
#include "Classes/PlatformBridge/MyIAPMorvaManager.h"
#include "Classes/PlatformBridge/WXApiManager.h"
#include "Classes/PlatformBridge/WXApiRequestHandler.h"
#include "Classes/Tests/HttpTestSupport.h"
#include "Platform/Host/HostAlertView.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostLocationServices.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostURLOpener.h"
#include "Platform/MessagingService/WXApiStandIn.h"
#include "Platform/PushService/PushServiceStandIn.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace platform_bridge_tests
{

namespace
{
    struct Sent
    {
        std::string method;
        std::string text;
    };

    // A JPEG of that size, one colour.
    std::vector<uint8_t> MakeJpeg(int width, int height)
    {
        BridgePicture picture;
        picture.width = width, picture.height = height;
        picture.rgb.assign((size_t)width * height * 3, 0x80);
        std::vector<uint8_t> bytes;
        EncodeBridgeJpeg(picture, 0.9f, bytes);
        return bytes;
    }

    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    class PlatformBridgeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            char folder[] = "/tmp/morva_bridge_XXXXXX";
            ASSERT_NE(mkdtemp(folder), nullptr);
            m_Bundle = folder;
            ASSERT_TRUE(HostStandInSetFolders(m_Bundle.c_str(), m_Bundle.c_str(), m_Bundle.c_str()));
            WriteFile(m_Bundle + "/qvzotubiao.jpg", MakeJpeg(320, 160));
            WXStandInReset();
            PushStandInReset();
            host::ResetShownAlerts();
            host::ResetLocationServices();
            host::ResetOpenedURLs();
            GetNativeMessageQueue().Clear();
            while (PlatformEventQueueGetCount() > 0)
                PlatformEventQueueDeliver();
            MyIAPMorvaManager::sharedManager().ResetForTests();
            m_SavedBridge = GetBridgeSettings();
            m_SavedWWW = GetWWWConnectionSettings();
            BridgeSettings settings = m_SavedBridge;
            settings.webHostBase = "https://platform.invalid";
            SetBridgeSettings(settings);
        }
        void TearDown() override
        {
            SetBridgeSettings(m_SavedBridge);
            SetWWWConnectionSettings(m_SavedWWW);
            HostStandInResetFolders();
            EXPECT_EQ(system(("rm -rf '" + m_Bundle + "'").c_str()), 0);
        }

        std::vector<Sent> TakeMessages()
        {
            std::vector<Sent> out;
            NativeMessage message;
            while (GetNativeMessageQueue().Pop(message))
            {
                EXPECT_STREQ(message.objectName.c_str(), "G_instance");
                out.push_back({message.methodName.c_str(), message.value.text.c_str()});
            }
            return out;
        }

        // Runs the main thread's platform events until a native message arrives.
        bool WaitForMessage(Sent& out, int timeoutMs = 10000)
        {
            for (int waited = 0; waited < timeoutMs; waited += 10)
            {
                PlatformEventQueueDeliver();
                NativeMessage message;
                if (GetNativeMessageQueue().Pop(message))
                {
                    out = {message.methodName.c_str(), message.value.text.c_str()};
                    return true;
                }
                usleep(10 * 1000);
            }
            return false;
        }

        WXRequest LastRequest()
        {
            WXRequest request;
            EXPECT_GT(WXStandInGetSentRequestCount(), 0u);
            WXStandInGetSentRequest(WXStandInGetSentRequestCount() - 1, request);
            return request;
        }

        void Respond(int32_t type, int32_t errorCode, const char* code = nullptr)
        {
            WXStandInScriptResponse(WXResponse{type, errorCode, code, nullptr});
            WXApi::HandleOpenURL("wx4c1f0b8e92d7a365://oauth", &WXApiManager::sharedManager());
        }

        std::string m_Bundle;
        BridgeSettings m_SavedBridge;
        WWWConnectionSettings m_SavedWWW;
    };

    // [SECTION] Text helpers
    TEST(BridgeText, HardwareAddressesAreNormalised)
    {
        const struct
        {
            const char* in;
            const char* out;
        } cases[] = {
            {"a:b:1c:d:e:f", "0a:0b:1c:0d:0e:0f"},
            {"AA-BB-CC-DD-EE-FF", "AA:BB:CC:DD:EE:FF"},
            {"", ""},
            {"a::b", "0a::0b"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(MyIAPMorvaManager::standardFormateMAC(c.in), c.out) << c.in;
    }

    TEST(BridgeText, EmojiFilterKeepsOnlyTheKeptRanges)
    {
        const struct
        {
            const char* in;
            const char* out;
        } cases[] = {
            {"uid:42 ok~", "uid:42 ok~"},
            {"玩家\r\n", "玩家\r\n"},
            {"ＡＢ（全角）", "ＡＢ（全角）"},
            {"a\tb", "ab"},
            {"uid:42\xF0\x9F\x98\x80", "uid:42"},
            {"bad\xFF" "byte", "badbyte"},  // invalid UTF-8 reads as U+FFFD, which goes too
            {"\xE2\x80\x94", "\xE2\x80\x94"},  // U+2014 lies in the general punctuation kept
        };
        for (const auto& c : cases)
            EXPECT_EQ(MyIAPMorvaManager::disable_EmojiString(c.in), c.out) << c.in;
    }

    TEST(BridgeText, BlankStrings)
    {
        EXPECT_TRUE(MyIAPMorvaManager::isBlankString(nullptr));
        EXPECT_TRUE(MyIAPMorvaManager::isBlankString(""));
        EXPECT_TRUE(MyIAPMorvaManager::isBlankString("   "));
        EXPECT_TRUE(MyIAPMorvaManager::isBlankString("\t"));
        EXPECT_FALSE(MyIAPMorvaManager::isBlankString(" a "));
        EXPECT_FALSE(MyIAPMorvaManager::isBlankString("\n"));  // a line break is no space
        EXPECT_EQ(MyIAPMorvaManager::PercentEncode("c0de&x =/"), "c0de%26x%20%3D%2F");
    }

    // [SECTION] The hardware record
    TEST_F(PlatformBridgeTest, LocationFixAndPlacemarkSendTheRecord)
    {
        host::AddNetworkInterface("en0", "HomeNet", "a:b:1c:d:e:f");
        BridgeStartLocation();
        MyIAPMorvaManager& m = MyIAPMorvaManager::sharedManager();
        EXPECT_EQ(host::GetShownAlertCount(), 0u);
        ASSERT_TRUE(m.locationManager()->IsUpdating());
        EXPECT_EQ(m.locationManager()->GetAuthorizationRequestCount(), 1);
        const host::GeoLocation fixes[] = {{1, 2}, {31.2304167, 121.4737}};
        host::DeliverLocations(fixes, 2);
        EXPECT_FALSE(m.locationManager()->IsUpdating());
        ASSERT_EQ(host::GetPendingGeocodeCount(), 1u);
        EXPECT_EQ(host::GetPendingGeocodeLocation().latitude, 31.2304167);
        const host::Placemark place = {"上海市", nullptr, nullptr, "人民大道"};
        ASSERT_TRUE(host::AnswerGeocode(&place, 1, nullptr));
        const std::vector<Sent> sent = TakeMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "get_hardware_info_callback");
        // No locality: the administrative area again; no sub-locality: "(null)".
        EXPECT_EQ(sent[0].text, "31.2304167`/|_121.4737000`/|_HomeNet`/|_0a:0b:1c:0d:0e:0f`/|_上海市`/|_上海市`/|_(null)`/|_人民大道`/|_");
    }

    TEST_F(PlatformBridgeTest, GeocodingWithoutPlacemarksOrAFailedFixSendsNothing)
    {
        BridgeStartLocation();
        host::DeliverLocationFailure("no signal");
        EXPECT_TRUE(MyIAPMorvaManager::sharedManager().locationManager()->IsUpdating());
        const host::GeoLocation fix = {1, 2};
        host::DeliverLocations(&fix, 1);
        ASSERT_TRUE(host::AnswerGeocode(nullptr, 0, "not found"));
        EXPECT_TRUE(TakeMessages().empty());
    }

    TEST_F(PlatformBridgeTest, RefusedPromptSendsTheRecordWithoutPositionAndSettingsSendsNothing)
    {
        for (int button : {1, 0})
        {
            host::ResetShownAlerts();
            host::ResetOpenedURLs();
            host::SetLocationServicesEnabled(false);
            BridgeStartLocation();
            ASSERT_EQ(host::GetShownAlertCount(), 1u);
            const host::AlertView* alert = host::GetShownAlert(0);
            EXPECT_STREQ(alert->GetTitle(), "温馨提示");
            EXPECT_STREQ(alert->GetButtonTitle(0), "去设置");
            EXPECT_STREQ(alert->GetButtonTitle(1), "残忍拒绝");
            EXPECT_EQ(alert->GetTag(), 30);
            EXPECT_EQ(MyIAPMorvaManager::sharedManager().dlx, 1);
            EXPECT_FALSE(MyIAPMorvaManager::sharedManager().locationManager()->IsUpdating());
            ASSERT_TRUE(host::DismissTopAlert(button));
            EXPECT_EQ(MyIAPMorvaManager::sharedManager().dlx, 0);
            const std::vector<Sent> sent = TakeMessages();
            if (button == 1)
            {
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(sent[0].text, "`/|_`/|_`/|_`/|_`/|_`/|_`/|_`/|_");
                EXPECT_EQ(host::GetOpenedURLCount(), 0u);
            }
            else
            {
                EXPECT_TRUE(sent.empty());
                ASSERT_EQ(host::GetOpenedURLCount(), 1u);
                EXPECT_STREQ(host::GetOpenedURL(0), host::kApplicationSettingsURL);
            }
        }
    }

    TEST_F(PlatformBridgeTest, DeniedAuthorisationPromptsButStillStartsUpdates)
    {
        host::SetLocationAuthorizationStatus(host::kLocationDenied);
        BridgeStartLocation();
        EXPECT_EQ(host::GetShownAlertCount(), 1u);
        EXPECT_TRUE(MyIAPMorvaManager::sharedManager().locationManager()->IsUpdating());
    }

    // [SECTION] Addresses and fixed answers
    TEST(BridgeResolve, FirstAddressWithItsFamily)
    {
        const struct
        {
            const char* host;
            const char* expected;  // null: no result
        } cases[] = {
            {"127.0.0.1", "127.0.0.1&&ipv4"},
            {"::1", "::1&&ipv6"},
            {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff&&ipv6"},
            {"no-such-host.invalid", nullptr},
        };
        for (const auto& c : cases)
        {
            testing::internal::CaptureStdout();
            char* result = BridgeResolveHostAddress(c.host, "80");
            const std::string printed = testing::internal::GetCapturedStdout();
            if (c.expected == nullptr)
            {
                EXPECT_EQ(result, nullptr) << c.host;
                EXPECT_EQ(printed.rfind("getaddrinfo error: ", 0), 0u) << printed;
                EXPECT_EQ(printed.back(), '\n') << printed;
            }
            else
            {
                ASSERT_NE(result, nullptr) << c.host;
                EXPECT_STREQ(result, c.expected);
            }
            free(result);
        }
        EXPECT_EQ(BridgeResolveHostAddress(nullptr, nullptr), nullptr);
    }

    TEST(BridgeFixed, AnswersAndExit)
    {
        BridgeNoOp();
        BridgeIgnoreStringA("x");
        BridgeIgnoreTwoStrings("x", nullptr);
        BridgeIgnoreStringB(nullptr);
        EXPECT_EQ(BridgeReturnTrue(), 1);
        EXPECT_EQ(BridgeReturnFalse("x"), 0);
        // A fresh process: a forked copy of this one may inherit a lock another thread held
        // and hang in exit.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(BridgeExitProcess("2", "1", ""), testing::ExitedWithCode(0), "");
    }

    // [SECTION] Sharing
    TEST_F(PlatformBridgeTest, SignInWithoutTheAppShowsTheAlertAndSendsNothing)
    {
        BridgeWxLogin();
        ASSERT_EQ(host::GetShownAlertCount(), 1u);
        EXPECT_STREQ(host::GetShownAlert(0)->GetTitle(), "提示");
        EXPECT_STREQ(host::GetShownAlert(0)->GetMessage(), "请安装微信后再使用该功能！");
        EXPECT_STREQ(host::GetShownAlert(0)->GetButtonTitle(0), "关闭");
        EXPECT_EQ(host::GetShownAlert(0)->GetButtonCount(), 1);
        EXPECT_EQ(WXStandInGetSentRequestCount(), 0u);
        EXPECT_TRUE(TakeMessages().empty());
        EXPECT_EQ(BridgeWxIsInstalled(), 0);
    }

    TEST_F(PlatformBridgeTest, SceneOneSharesToAChatEverythingElseToTheTimeline)
    {
        const struct
        {
            const char* scene;
            int32_t expected;
        } cases[] = {{"1", 0}, {"0", 1}, {"2", 1}, {"", 1}, {nullptr, 1}};
        for (const auto& c : cases)
        {
            BridgeWxShare("2", "t", "d", "https://x.example/", c.scene, "tag");
            EXPECT_EQ(LastRequest().scene, c.expected) << (c.scene != nullptr ? c.scene : "null");
        }
    }

    TEST_F(PlatformBridgeTest, PictureModeWithBlankMediaSendsTheDefaultPictureAndA200Thumbnail)
    {
        std::vector<uint8_t> defaultPicture;
        {
            FILE* file = fopen((m_Bundle + "/qvzotubiao.jpg").c_str(), "rb");
            ASSERT_NE(file, nullptr);
            int c;
            while ((c = fgetc(file)) != EOF)
                defaultPicture.push_back((uint8_t)c);
            fclose(file);
        }
        for (const char* media : {(const char*)nullptr, "", "   "})
        {
            BridgeWxShare("1", "ignored", "ignored", media, "1", "p");
            const WXRequest request = LastRequest();
            EXPECT_FALSE(request.bText);
            EXPECT_EQ(request.message.mediaObject.kind, kWXMediaImage);
            EXPECT_EQ(request.message.mediaObject.data, defaultPicture);
            EXPECT_EQ(request.message.mediaTagName, "WECHAT_TAG_JUMP_APP");
            EXPECT_EQ(request.message.messageExt, "这是第三方带的测试字段");
            EXPECT_EQ(request.message.messageAction, "<action>dotalist</action>");
            EXPECT_EQ(request.message.title, "");
            BridgePicture thumbnail;
            ASSERT_TRUE(DecodeBridgePicture(request.message.thumbData, thumbnail));
            ASSERT_GE(request.message.thumbData.size(), 3u);
            EXPECT_EQ(request.message.thumbData[0], 0xFF) << "the thumbnail is a JPEG";
            EXPECT_EQ(thumbnail.width, 200);
            EXPECT_EQ(thumbnail.height, 200);
        }

        // Any other media is the picture's path; a PNG serves as well.
        BridgePicture png;
        png.width = 2, png.height = 3;
        png.rgb.assign(18, 0x40);
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(EncodeBridgeJpeg(png, 0.8f, jpeg));
        WriteFile(m_Bundle + "/mine.jpg", jpeg);
        BridgeWxShare("1", "", "", (m_Bundle + "/mine.jpg").c_str(), "0", "p");
        EXPECT_EQ(LastRequest().message.mediaObject.data, jpeg);
    }

    TEST_F(PlatformBridgeTest, LinkModeUsesTheDefaultLinkOnlyForNullOrEmptyMedia)
    {
        const struct
        {
            const char* media;
            std::string link;
        } cases[] = {
            {nullptr, "https://platform.invalid/"},
            {"", "https://platform.invalid/"},
            {"   ", "   "},
            {"https://x.example/a", "https://x.example/a"},
        };
        for (const auto& c : cases)
        {
            BridgeWxShare("0", "Title", "Description", c.media, "1", "t");
            const WXRequest request = LastRequest();
            EXPECT_EQ(request.message.mediaObject.kind, kWXMediaWebpage);
            EXPECT_EQ(request.message.mediaObject.url, c.link);
            EXPECT_EQ(request.message.title, "Title");
            EXPECT_EQ(request.message.description, "Description");
            EXPECT_EQ(request.message.mediaTagName, "WECHAT_TAG_JUMP_SHOWRANK");
            EXPECT_FALSE(request.message.thumbData.empty()) << "the bundle's link thumbnail";
        }
    }

    TEST_F(PlatformBridgeTest, ShareResultsEchoTheLastTag)
    {
        Respond(kWXResponseShare, 0);
        BridgeWxShare("0", "t", "d", nullptr, "1", "first");
        BridgeWxShare("0", "t", "d", nullptr, "1", "tag");
        Respond(kWXResponseShare, -2);
        const std::vector<Sent> sent = TakeMessages();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].method, "wx_share_state");
        EXPECT_EQ(sent[0].text, "(null),0");
        EXPECT_EQ(sent[1].text, "tag,-2");
    }

    TEST_F(PlatformBridgeTest, PushAliasOrTagsByMode)
    {
        BridgePushSetAlias("1", "alias-7", "kind");
        EXPECT_STREQ(PushStandInGetAlias(), "alias-7");
        EXPECT_STREQ(PushStandInGetAliasType(), "kind");
        BridgePushSetAlias("2", nullptr, "vip");
        EXPECT_STREQ(PushStandInGetTags(), "vip");
        EXPECT_STREQ(PushStandInGetAlias(), "alias-7") << "the alias is not read in tag mode";
    }

    TEST_F(PlatformBridgeTest, ShowMessageRequestShowsItsContent)
    {
        WXRequest request;
        request.kind = kWXRequestShowMessageFromWX;
        request.openID = "o1";
        request.message.title = "T";
        request.message.description = "D";
        request.message.mediaObject.kind = kWXMediaImage;
        request.message.mediaObject.data.assign(5, 1);
        WXStandInScriptRequest(request);
        WXApi::HandleOpenURL("wx://show", &WXApiManager::sharedManager());
        ASSERT_EQ(host::GetShownAlertCount(), 1u);
        EXPECT_STREQ(host::GetShownAlert(0)->GetTitle(), "微信请求App显示内容");
        EXPECT_STREQ(host::GetShownAlert(0)->GetMessage(), "openID: o1, 标题：T \n描述：D \n图片大小:5 bytes\n");
        EXPECT_STREQ(host::GetShownAlert(0)->GetButtonTitle(0), "OK");
        EXPECT_STREQ(WXApiManager::getErrcode(-2), "用户点击取消并返回");
        EXPECT_STREQ(WXApiManager::getErrcode(0), "成功");
        EXPECT_STREQ(WXApiManager::getErrcode(7), "失败");
    }

    // The demo picture request: its thumbnail is the test picture fetched over HTTP.
    TEST_F(PlatformBridgeTest, ThePictureRequestsThumbnailIsTheFetchedTestPicture)
    {
        const std::vector<uint8_t> picture = MakeJpeg(64, 48), thumb = MakeJpeg(20, 20);
        WriteFile(m_Bundle + "/res1.jpg", picture);
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/thumb.jpg", 200, std::string(thumb.begin(), thumb.end()),
                                            {{"Content-Type", "image/jpeg"}}));
        server.AddRoute(httptest::MakeRoute("/missing.jpg", 404, "not here"));
        server.AddRoute(httptest::MakeRoute("/page.jpg", 200, "<html>not a picture</html>", {{"Content-Type", "text/html"}}));
        ASSERT_TRUE(server.Start());
        const struct
        {
            std::string path;  // "" leaves the setting empty
            std::vector<uint8_t> expected;
            size_t requests;
        } cases[] = {
            {"/thumb.jpg", thumb, 1},
            {"/missing.jpg", {}, 1},
            {"/page.jpg", {}, 1},
            {"", {}, 0},
        };
        for (const auto& c : cases)
        {
            const size_t before = server.RequestCount();
            BridgeSettings settings = GetBridgeSettings();
            settings.testThumbnailUrl = c.path.empty() ? std::string() : server.BaseUrl() + c.path;
            SetBridgeSettings(settings);
            MyWxForMorva::sendImg();
            const WXRequest request = LastRequest();
            EXPECT_EQ(request.message.mediaObject.kind, kWXMediaImage) << c.path;
            EXPECT_EQ(request.message.mediaObject.data, picture) << c.path;
            EXPECT_EQ(request.message.thumbData, c.expected) << c.path;
            EXPECT_EQ(request.scene, 0) << c.path;
            EXPECT_EQ(server.RequestCount() - before, c.requests) << c.path;
        }
    }

    // [SECTION] Sign-in end to end
    TEST_F(PlatformBridgeTest, SignInExchangesTheCodeAndSendsTheFilteredReply)
    {
        httptest::ServerOptions options;
        options.tls = true;
        httptest::HttpTestServer server(options);
        server.AddRoute(httptest::MakeRoute("/php/a.php", 200, "uid:42\xF0\x9F\x98\x80"));
        ASSERT_TRUE(server.Start());
        WWWConnectionSettings www = GetWWWConnectionSettings();
        www.caFile = server.CaFile();
        SetWWWConnectionSettings(www);
        BridgeSettings settings = GetBridgeSettings();
        settings.webHostBase = server.BaseUrl();
        SetBridgeSettings(settings);

        WXStandInSetInstalled(true);
        BridgeWxLogin();
        const WXRequest request = LastRequest();
        EXPECT_EQ(request.kind, kWXRequestSendAuth);
        EXPECT_EQ(request.scope, "snsapi_message,snsapi_userinfo,snsapi_friend,snsapi_contact");
        EXPECT_EQ(request.state, "xxx");
        EXPECT_EQ(request.openID, settings.signInOpenId);
        EXPECT_EQ(WXStandInGetAuthDelegate(), &WXApiManager::sharedManager());

        Respond(kWXResponseSignIn, 0, "c0de&x");
        Sent sent;
        ASSERT_TRUE(WaitForMessage(sent));
        EXPECT_EQ(sent.method, "wx_login_state");
        EXPECT_EQ(sent.text, "uid:42");
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, "/php/a.php?code=c0de%26x");
    }

    enum FailureKind { kRefusedAuth, kServerError, kRefusedConnection, kUntrusted, kPlainHttpBase, kRedirectToHttp, kEndlessReply };

    class SignInFailureTest : public PlatformBridgeTest, public ::testing::WithParamInterface<FailureKind>
    {
    };

    TEST_P(SignInFailureTest, EveryFailureAnswersZero)
    {
        httptest::ServerOptions options;
        options.tls = GetParam() != kPlainHttpBase;
        httptest::HttpTestServer server(options);
        server.AddRoute(httptest::MakeRoute("/php/a.php", GetParam() == kServerError ? 500 : 200, "uid:1"));
        // The https host hands the exchange to a plain one, or answers without end.
        httptest::HttpTestServer plain;
        plain.AddRoute(httptest::MakeRoute("/php/a.php", 200, "uid:1"));
        ASSERT_TRUE(plain.Start());
        if (GetParam() == kRedirectToHttp)
            server.AddRoute(httptest::MakeRoute("/php/a.php", 302, "", {{"Location", plain.BaseUrl() + "/php/a.php?code=code"}}));
        if (GetParam() == kEndlessReply)
        {
            httptest::Route endless = httptest::MakeRoute("/php/a.php", 200, "");
            endless.generatedBytes = 256ull << 20;
            endless.chunked = true;
            server.AddRoute(endless);
        }
        ASSERT_TRUE(server.Start());
        WWWConnectionSettings www = GetWWWConnectionSettings();
        www.caFile = GetParam() == kUntrusted ? std::string() : server.CaFile();
        SetWWWConnectionSettings(www);
        BridgeSettings settings = GetBridgeSettings();
        settings.webHostBase = server.BaseUrl();
        SetBridgeSettings(settings);
        if (GetParam() == kRefusedConnection)
            server.Stop();

        const size_t residentBefore = shell_test::ResidentBytes();
        Respond(kWXResponseSignIn, GetParam() == kRefusedAuth ? -2 : 0, "code");
        Sent sent;
        size_t residentMost = residentBefore;
        bool answered = false;
        for (int waited = 0; waited < 30000 && !answered; waited += 10)
        {
            answered = WaitForMessage(sent, 10);
            residentMost = std::max(residentMost, shell_test::ResidentBytes());
        }
        ASSERT_TRUE(answered);
        EXPECT_EQ(sent.method, "wx_login_state");
        EXPECT_EQ(sent.text, "0");
        if (GetParam() == kRefusedAuth || GetParam() == kPlainHttpBase)
        {
            EXPECT_EQ(server.RequestCount(), 0u) << "nothing may be requested";
        }
        EXPECT_EQ(plain.RequestCount(), 0u) << "the exchange never leaves https";
        // The reply is held to 1 MiB; the allowance leaves room for the transfer's own buffers.
        EXPECT_LT(residentMost - residentBefore, shell_test::ResidentAllowance(1u << 20));
    }

    // [SECTION] A plain-http web host without allowPlainHttp
    TEST_F(PlatformBridgeTest, APlainHttpBaseIsOneLineAndNoRequest)
    {
        httptest::HttpTestServer plain;
        plain.AddRoute(httptest::MakeRoute("/php/a.php", 200, "uid:1"));
        ASSERT_TRUE(plain.Start());
        ASSERT_EQ(plain.BaseUrl().rfind("http://", 0), 0u);
        BridgeSettings settings = GetBridgeSettings();
        settings.webHostBase = plain.BaseUrl() + "/";
        settings.allowPlainHttp = false;
        SetBridgeSettings(settings);
        threads_test::LogCapture log;
        // Asked at the start (twice: the program and the controller apply the settings), then
        // by two sign-ins.
        EXPECT_FALSE(BridgeWebHostUsable(settings));
        EXPECT_FALSE(BridgeWebHostUsable(settings));
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            MyIAPMorvaManager::sharedManager().StartLoginExchange("code");
            Sent sent;
            ASSERT_TRUE(WaitForMessage(sent));
            EXPECT_EQ(sent.method, "wx_login_state");
            EXPECT_EQ(sent.text, "0");
        }
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0], "webHostBase \"" + plain.BaseUrl() + "/\" is plain http and allowPlainHttp is off: the sign-in will not use it");
        EXPECT_EQ(plain.RequestCount(), 0u) << "nothing goes over plain http";

        // Another plain base has its own line; allowed plain http and https have none.
        settings.webHostBase = "HTTP://10.0.0.7";
        EXPECT_FALSE(BridgeWebHostUsable(settings));
        EXPECT_EQ(log.Messages().size(), 2u);
        settings.allowPlainHttp = true;
        EXPECT_TRUE(BridgeWebHostUsable(settings));
        settings.allowPlainHttp = false;
        settings.webHostBase = "https://10.0.0.7";
        EXPECT_TRUE(BridgeWebHostUsable(settings));
        for (const char* refused : {"", "ftp://10.0.0.7", "10.0.0.7"})
        {
            settings.webHostBase = refused;
            EXPECT_FALSE(BridgeWebHostUsable(settings)) << refused;
        }
        EXPECT_EQ(log.Messages().size(), 2u);
    }

    // [SECTION] The messaging app's stand-in: the platform grants, the exchange signs in
    // The application as the controller is to URLs: each goes to the messaging bridge.
    struct URLHandOff : host::ApplicationDelegate
    {
        std::vector<std::string> urls, sources;
        bool OpenURL(host::Application&, const char* url, const char* sourceApplication, const host::PropertyList&) override
        {
            urls.push_back(url != nullptr ? url : "");
            sources.push_back(sourceApplication != nullptr ? sourceApplication : "");
            return WXApi::HandleOpenURL(url, &WXApiManager::sharedManager());
        }
    };

    class StandInAppTest : public PlatformBridgeTest
    {
    protected:
        void SetUp() override
        {
            PlatformBridgeTest::SetUp();
            m_SavedDelegate = host::Application::Shared().GetDelegate();
            host::Application::Shared().SetDelegate(&m_HandOff);
            WXApi::RegisterApp("wx0123456789abcdef", true);
            UseMessagingStandInApp(true);
        }
        void TearDown() override
        {
            UseMessagingStandInApp(false);
            host::Application::Shared().SetDelegate(m_SavedDelegate);
            PlatformBridgeTest::TearDown();
        }
        // The web host base at server, trusting its authority.
        void UseServer(const httptest::HttpTestServer& server)
        {
            WWWConnectionSettings www = GetWWWConnectionSettings();
            www.caFile = server.CaFile();
            SetWWWConnectionSettings(www);
            BridgeSettings settings = GetBridgeSettings();
            settings.webHostBase = server.BaseUrl();
            SetBridgeSettings(settings);
        }
        URLHandOff m_HandOff;
        host::ApplicationDelegate* m_SavedDelegate = nullptr;
    };

    httptest::HttpTestServer* TlsServer()
    {
        httptest::ServerOptions options;
        options.tls = true;
        return new httptest::HttpTestServer(options);
    }

    TEST_F(StandInAppTest, TheGrantedCodeIsExchangedAndItsStateSent)
    {
        std::unique_ptr<httptest::HttpTestServer> server(TlsServer());
        server->AddRoute(httptest::MakeRoute("/messaging/grant", 200, "c0de+7\r\n"));
        server->AddRoute(httptest::MakeRoute("/php/a.php", 200, "oid|name|1|a|b|c|d|text"));
        ASSERT_TRUE(server->Start());
        UseServer(*server);

        EXPECT_EQ(BridgeWxIsInstalled(), 1);
        const size_t alerts = host::GetShownAlertCount();
        BridgeWxLogin();
        EXPECT_EQ(host::GetShownAlertCount(), alerts) << "installed: no alert";
        Sent sent;
        ASSERT_TRUE(WaitForMessage(sent));
        EXPECT_EQ(sent.method, "wx_login_state");
        EXPECT_EQ(sent.text, "oid|name|1|a|b|c|d|text");
        const std::vector<httptest::Request> requests = server->Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, "/messaging/grant");
        EXPECT_EQ(requests[1].target, "/php/a.php?code=c0de%2B7");
        ASSERT_EQ(m_HandOff.urls.size(), 1u);
        EXPECT_EQ(m_HandOff.urls[0], "wx0123456789abcdef://oauth?code=c0de%2B7&state=xxx");
        EXPECT_EQ(m_HandOff.sources[0], "com.messaging.app");

        UseMessagingStandInApp(false);
        EXPECT_EQ(BridgeWxIsInstalled(), 0);
    }

    TEST_F(StandInAppTest, AFailedGrantFailsTheSignInWithoutAnExchange)
    {
        struct Case
        {
            const char* name;
            int status;
            const char* body;
            bool refuse;  // the platform is down
        };
        const Case cases[] = {
            {"server error", 500, "c0de", false},
            {"refused", 403, "", false},
            {"empty code", 200, "", false},
            {"a code with a blank", 200, "c0 de", false},
            {"a code with a control character", 200, "c0\x01" "de", false},
            {"platform down", 200, "c0de", true},
        };
        for (const Case& c : cases)
        {
            std::unique_ptr<httptest::HttpTestServer> server(TlsServer());
            server->AddRoute(httptest::MakeRoute("/messaging/grant", c.status, c.body));
            server->AddRoute(httptest::MakeRoute("/php/a.php", 200, "oid|name|1|a|b|c|d|text"));
            ASSERT_TRUE(server->Start());
            UseServer(*server);
            if (c.refuse)
                server->Stop();
            m_HandOff.urls.clear();
            BridgeWxLogin();
            Sent sent;
            ASSERT_TRUE(WaitForMessage(sent, 30000)) << c.name;
            EXPECT_EQ(sent.method, "wx_login_state") << c.name;
            EXPECT_EQ(sent.text, "0") << c.name;
            ASSERT_EQ(m_HandOff.urls.size(), 1u) << c.name;
            EXPECT_EQ(m_HandOff.urls[0], "wx0123456789abcdef://oauth?state=xxx") << c.name;
            for (const httptest::Request& r : server->Requests())
                EXPECT_EQ(r.target.rfind("/php/a.php", 0), std::string::npos) << c.name << ": no exchange";
        }
        // A base the sign-in may not use is no grant either, and asks nobody.
        BridgeSettings settings = GetBridgeSettings();
        settings.webHostBase = "";
        SetBridgeSettings(settings);
        m_HandOff.urls.clear();
        BridgeWxLogin();
        Sent sent;
        ASSERT_TRUE(WaitForMessage(sent));
        EXPECT_EQ(sent.text, "0");
        ASSERT_EQ(m_HandOff.urls.size(), 1u);
        EXPECT_EQ(m_HandOff.urls[0], "wx0123456789abcdef://oauth?state=xxx");
    }

    INSTANTIATE_TEST_SUITE_P(Failures, SignInFailureTest,
                             ::testing::Values(kRefusedAuth, kServerError, kRefusedConnection, kUntrusted, kPlainHttpBase, kRedirectToHttp,
                                               kEndlessReply));
}

}  // namespace platform_bridge_tests
