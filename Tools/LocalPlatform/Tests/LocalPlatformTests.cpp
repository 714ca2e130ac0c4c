// The local platform through its wire: HTTPS requests with libcurl (verification on,
// trusting the platform's CA file) and game frames over a plain socket, as the client
// sends them. The expected answers are the issue's and the data folder's, not the
// platform's own code.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/LocalPlatform.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

// Drives the local platform from outside and compares what comes back with fixed expectations.
// Most tests start a platform inside the test process on a fresh run folder, send it HTTPS
// requests or sealed frames and decode the replies; others spawn the real program and read its
// ready line, signals and exit codes, or call the account store directly. Accounts from the data
// folder are combined with those a test writes to its run folder, so the order of steps inside a
// test matters. Frames in both directions are built and decoded with one shared salt, and waits
// are bounded by a monotonic clock.
extern char** environ;

namespace local_platform_tests
{
    // The build passes this folder in as a macro. Tests read it and copy from it but write to
    // temporary folders, so it stays the same from run to run.
    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    // Used to build the frames sent to the gate and to decode those from the gate and the game
    // server. If it differs from the platform's salt, frames stop decoding and nearly every test
    // fails.
    constexpr const char kSalt[] = "orlavo.frame.salt.v9";
    // One text for several causes: a wrong password, an unknown account and an unknown open id are
    // all expected to answer with exactly this.
    constexpr const char kWrongPasswordText[] = "账号或密码错误";

    // Seconds as a fraction, for deadlines. The monotonic clock is not moved by a change of the
    // wall clock, so a wait cannot end early or hang because of one. For example 12 s and
    // 500000000 ns give 12.5.
    double Now()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    }

    // Reads the bytes as they are. A file that cannot be opened gives an empty string, the same as
    // an empty file, so a caller that depends on the content has to check for that first.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The members not set here keep their defaults, so two platforms made for one run folder are
    // configured alike; the restart in the registration test relies on it.
    localplatform::PlatformOptions Options(const std::string& run)
    {
        localplatform::PlatformOptions options;
        options.dataFolder = kData;
        options.runFolder = run;
        return options;
    }

    // mkdtemp replaces the six X's in place and creates the folder, so path has to be a writable
    // array and concurrent runs get different folders. An empty string means that creating it
    // failed.
    std::string MakeRunFolder()
    {
        char path[] = "/tmp/morva_local_platform_run_XXXXXX";
        return mkdtemp(path) != nullptr ? std::string(path) : std::string();
    }

    void RemoveFolder(const std::string& path)
    {
        // An empty path is what MakeRunFolder gives on failure; there is nothing to remove then.
        if (!path.empty())
        {
            // The quotes keep the shell from splitting the path, which must not hold a single
            // quote itself. A failed removal fails the test rather than leaving folders behind
            // unnoticed.
            EXPECT_EQ(system(("rm -rf '" + path + "'").c_str()), 0);
        }
    }

    // libcurl may deliver one body in several pieces, hence the append. The return value must
    // equal the number of bytes offered, because libcurl takes anything else as a write error and
    // aborts the transfer.
    size_t Collect(char* data, size_t size, size_t count, void* out)
    {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }

    // Keeps two kinds of failure apart: code says whether the transfer worked at all, including
    // the certificate check, and status is the server's HTTP answer. With no response the status
    // is 0, so a test for 200 fails without looking at code.
    struct HttpAnswer
    {
        CURLcode code = CURLE_OK;
        long status = 0;
        std::string body;
    };

    // One request with verification on; caFile "" trusts the system's store only.
    HttpAnswer Request(const std::string& url, const std::string& caFile, const std::string* form = nullptr)
    {
        HttpAnswer answer;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Without this option libcurl falls back on its default trust store, which does not know
        // the platform's CA. The trust test passes an empty caFile for exactly that.
        if (!caFile.empty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        // Bounds the whole transfer to 20 seconds, so a platform that accepts but does not answer
        // fails the test instead of hanging it.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        // Keeps libcurl from using signals for its timeouts, which does not go together with
        // several threads in one process.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
        // Setting the fields turns the request into a POST; with a null form it stays a GET.
        // libcurl measures this text up to its first zero byte, which fits the percent-encoded
        // forms sent here.
        if (form != nullptr)
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form->c_str());
        answer.code = curl_easy_perform(curl);
        // Has to come before the cleanup, since the status is read from the handle.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_cleanup(curl);
        return answer;
    }

    // Base64 text can hold +, / and =, and in a form a bare + is read as a space, which would
    // damage the frame. Percent-encoding carries them through; + becomes %2B.
    std::string Escape(const std::string& text)
    {
        char* escaped = curl_easy_escape(nullptr, text.data(), (int)text.size());
        // Copied first because the buffer belongs to libcurl and must go back through curl_free.
        const std::string out = escaped;
        curl_free(escaped);
        return out;
    }

    // A JSON text's string value, escaped as the client's writer does.
    std::string Quoted(const std::string& text)
    {
        // The result includes the surrounding quotes, so callers place it straight after a colon.
        // A text of a"b comes out as "a\"b".
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        w.String(text.data(), (rapidjson::SizeType)text.size());
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    // A gate answer in both its forms. The raw HTTP answer is kept because some correct answers
    // are not frames, such as the probe's plain text and the empty reply to an unknown key. args
    // and texts come from the frame's header, not from its body.
    struct GateReply
    {
        HttpAnswer http;
        bool isFrame = false;
        loopback::Frame frame;
        std::vector<int> args;
        std::vector<std::string> texts;
    };

    GateReply ReadReply(const HttpAnswer& http)
    {
        GateReply reply;
        reply.http = http;
        // Failing to decode is not an error here: the reply goes back with isFrame false and both
        // lists empty, and the test decides whether a frame was due.
        reply.isFrame = loopback::DecodeTextFrame(http.body, kSalt, &reply.frame);
        if (!reply.isFrame)
            return reply;
        JsonDocument header;
        header.Parse(reply.frame.headerJson.c_str());
        // A header without this list leaves args empty, so a test expecting 1 or 0 fails on the
        // comparison instead of inside the JSON library. The elements are taken to be integers.
        if (header.IsObject() && header.HasMember("Args") && header["Args"].IsArray())
            for (const auto& a : header["Args"].GetArray())
                reply.args.push_back(a.GetInt());
        // Same treatment for the texts. Tests check the size of the list before they take its
        // first element.
        if (header.IsObject() && header.HasMember("Texts") && header["Texts"].IsArray())
            for (const auto& t : header["Texts"].GetArray())
                reply.texts.push_back(t.GetString());
        return reply;
    }

    // Gives each test its own run folder and its own running platform, so an account registered or
    // a code granted in one test is unknown to the next.
    class LocalPlatformTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Run = MakeRunFolder();
            // A fatal failure in SetUp skips the test's body while TearDown still runs; both steps
            // there cope with a platform or folder that was not made.
            ASSERT_FALSE(m_Run.empty());
            m_Platform = std::make_unique<localplatform::LocalPlatform>(Options(m_Run));
            std::string error;
            // Has to succeed before WebHost, GameHost and CaFile are used, as every request of the
            // fixture is built from them. The error text is printed when it fails.
            ASSERT_TRUE(m_Platform->Start(&error)) << error;
        }
        void TearDown() override
        {
            // The platform goes first, so that it is not still running on the folder while the
            // folder is deleted.
            m_Platform.reset();
            RemoveFolder(m_Run);
        }

        // WebHost already carries the port, so paths are simply appended to this.
        std::string Web() const { return "https://" + m_Platform->WebHost(); }

        // A frame posted to the gate as the client posts it.
        GateReply Post(int msgId, const std::string& body, const std::string& headerMembers = std::string())
        {
            // headerMembers is put among the header's other members and therefore begins with a
            // comma, as in ,"Args":[10002]. Left out, it adds nothing.
            loopback::FrameSpec spec(msgId, body, headerMembers);
            // The layers go on in this order: the frame sealed with the salt, then Base64, then
            // percent-encoding, then the form field named data. ReadReply undoes only the frame,
            // because the answer is expected as a frame with no form around it.
            const std::string form = "data=" + Escape(loopback::Base64(loopback::BuildTextFrame(spec, kSalt)));
            return ReadReply(Request(Web() + "/service/gate", m_Platform->CaFile(), &form));
        }

        // Quoted keeps the record valid JSON whatever the account or password holds. Success comes
        // back as message 50004 with the player in the body, refusal as message 7 with a text in
        // the header.
        GateReply SignIn(const std::string& account, const std::string& password)
        {
            return Post(50001, "{\"account\":" + Quoted(account) + ",\"password\":" + Quoted(password) + ",\"platform\":2}");
        }

        // The nickname travels as secondText. The outcome is in the header's arguments, not in the
        // message id: 1 for registered, 0 for refused, and a refusal brings one text saying why.
        GateReply Register(const std::string& account, const std::string& nickname, const std::string& password)
        {
            return Post(50002, "{\"account\":" + Quoted(account) + ",\"secondText\":" + Quoted(nickname) + ",\"password\":" + Quoted(password) +
                                   ",\"code\":360101,\"flag\":0}");
        }

        std::string m_Run;
        std::unique_ptr<localplatform::LocalPlatform> m_Platform;
    };

    int GamePort(const localplatform::LocalPlatform& platform)
    {
        const std::string host = platform.GameHost();
        return atoi(host.substr(host.find(':') + 1).c_str());
    }

    TEST_F(LocalPlatformTest, AnswersTheStartUpRequestsAsTheIssueLists)
    {
        // The probe's answer is plain text; the configuration requests are told apart by
        // their first header argument.
        const GateReply probe = Post(40003, "");
        // The probe is checked on the raw HTTP answer, because plain text does not decode and
        // leaves the reply's frame at its defaults.
        EXPECT_EQ(probe.http.status, 200);
        EXPECT_EQ(probe.http.body, "gate-ok");
        struct Case
        {
            int key;
            std::string body;
        };
        // Each key with the exact body it must bring. All three go out under message 60006, so
        // only the argument can select the answer.
        const Case cases[] = {
            {10002, "87"},
            {10005, "1^coin_coin.png_1_64_64"},  // platform.json's one picture
            {10701, "none"},
        };
        for (const Case& c : cases)
        {
            const GateReply reply = Post(60006, "", ",\"Args\":[" + std::to_string(c.key) + "]");
            // Fatal, because the checks after it read a frame that would otherwise hold only
            // defaults.
            ASSERT_TRUE(reply.isFrame) << c.key << ": " << reply.http.body;
            EXPECT_TRUE(reply.frame.checksumValid) << c.key;
            EXPECT_EQ(reply.frame.msgId, 60006) << c.key;
            EXPECT_EQ(reply.frame.body, c.body) << c.key;
        }
        // A key nobody asked for gets an empty reply, which the client leaves alone.
        const GateReply unknown = Post(60006, "", ",\"Args\":[19999]");
        EXPECT_EQ(unknown.http.status, 200);
        EXPECT_EQ(unknown.http.body, "");

        const HttpAnswer ip = Request(Web() + "/ip", m_Platform->CaFile());
        EXPECT_EQ(ip.status, 200);
        EXPECT_EQ(ip.body, "127.0.0.1");
        const HttpAnswer picture = Request(Web() + "/pictures/coin.png", m_Platform->CaFile());
        EXPECT_EQ(picture.status, 200);
        // The eight bytes of the PNG signature. Comparing them shows that the picture arrives as
        // binary, with its line-end bytes unaltered.
        EXPECT_EQ(picture.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // Only a picture the platform knows is served; another name in the same folder gives 404.
        EXPECT_EQ(Request(Web() + "/pictures/other.png", m_Platform->CaFile()).status, 404);
        EXPECT_EQ(Request(Web() + "/pictures/../accounts.json", m_Platform->CaFile()).status, 404);
    }

    TEST_F(LocalPlatformTest, TheConfigurationDocumentPointsAtTheGameServer)
    {
        // As the client asks: stamped, its name percent-encoded.
        const HttpAnswer document = Request(Web() + "/service/gate/config/client%2Ejson?t=123", m_Platform->CaFile());
        // Fatal, since the lines below index into the parsed document and a missing member is a
        // failed assertion inside RapidJSON.
        ASSERT_EQ(document.status, 200);
        JsonDocument d;
        d.Parse(document.body.c_str());
        ASSERT_TRUE(d.IsObject()) << document.body;
        // The name appears decoded here although the request had %2E for the dot, and the ?t=
        // stamp did not keep the document from being found.
        EXPECT_STREQ(d["configName"].GetString(), "client.json");
        ASSERT_TRUE(d["servers"].IsArray());
        ASSERT_EQ(d["servers"].Size(), 1u);
        const JsonValue& server = d["servers"][0];
        EXPECT_STREQ(server["host"].GetString(), "127.0.0.1");
        // Both port members must lead to the one port the game server reports, so the client
        // reaches it whichever of the two it uses.
        EXPECT_EQ(server["port"].GetInt(), GamePort(*m_Platform));
        EXPECT_EQ(server["binaryPort"].GetInt(), GamePort(*m_Platform));
        EXPECT_TRUE(d["rooms"].IsArray());
        ASSERT_TRUE(d["gameEntries"].IsArray());
        EXPECT_GE(d["gameEntries"].Size(), 1u);
        EXPECT_EQ(Request(Web() + "/service/gate/config/other.json", m_Platform->CaFile()).status, 404);
    }

    TEST_F(LocalPlatformTest, SignsInWithTheDemoAccountAndRefusesAWrongPassword)
    {
        // The password is known to the test by hand; the id, coins and nickname expected below
        // belong to this account in the data folder.
        const GateReply ok = SignIn("player1", "secret99");
        ASSERT_TRUE(ok.isFrame) << ok.http.body;
        EXPECT_EQ(ok.frame.msgId, 50004);
        JsonDocument body;
        body.Parse(ok.frame.body.c_str());
        // Checked before the nested members are read, so that a reply of another shape prints its
        // body instead of failing inside the JSON library.
        ASSERT_TRUE(body.IsObject() && body.HasMember("Player")) << ok.frame.body;
        EXPECT_EQ(body["Player"]["UserId"].GetInt(), 100001);
        EXPECT_EQ(body["Player"]["Coins"].GetInt64(), 50000);
        EXPECT_STREQ(body["Player"]["Nickname"].GetString(), "玩家一");

        const GateReply guest = SignIn("guest", "guest");
        ASSERT_TRUE(guest.isFrame);
        EXPECT_EQ(guest.frame.msgId, 50004);

        // A wrong password, an unknown account and an empty one look the same.
        for (const auto& [account, password] : std::vector<std::pair<std::string, std::string>>{
                 {"player1", "secret98"}, {"player1", ""}, {"nobody", "secret99"}, {"", ""}, {"PLAYER1", "secret99"}})
        {
            const GateReply refused = SignIn(account, password);
            ASSERT_TRUE(refused.isFrame) << account;
            EXPECT_EQ(refused.frame.msgId, 7) << account;
            // The size has to be right before element 0 is read. Exactly one text is allowed, so
            // nothing extra can tell these cases apart; the PLAYER1 row also shows that account
            // names are case-sensitive.
            ASSERT_EQ(refused.texts.size(), 1u) << account;
            EXPECT_EQ(refused.texts[0], kWrongPasswordText) << account;
        }
        // A body that is not a record is refused the same way.
        const GateReply garbage = Post(50001, "not json");
        ASSERT_TRUE(garbage.isFrame);
        // Text that does not parse still gets a proper refusal frame, not an HTTP error or an
        // empty body.
        EXPECT_EQ(garbage.frame.msgId, 7);
    }

    // [SECTION] The messaging sign-in: the data folder's messaging account, by hand.
    constexpr const char kMessagingOpenId[] = "oM7k2QfX9dLr4TzW8bNc1VhY";
    // The login state as one line, joined with |: open id, nickname, number, four details and a
    // closing text. The separator is why the account files may not have it inside these values.
    constexpr const char kMessagingState[] = "oM7k2QfX9dLr4TzW8bNc1VhY|信使|1|广东|深圳|中国|zh_CN|m-4f2a9c7e1b3d50682e71c9a4b6d8f035";

    // The form of a granted code: exactly 32 characters, lower-case hex only. The length check
    // also rules out an empty text, which the character search alone would accept.
    bool IsHexCode(const std::string& text)
    {
        return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    TEST_F(LocalPlatformTest, TheMessagingSignInExchangesAGrantedCodeOnceAndThenSignsIn)
    {
        // Signs in by open id with account and password left empty, so nothing but externalKind
        // and externalId can identify the player.
        auto messagingSignIn = [&](const std::string& openId, int kind) {
            return Post(50001, "{\"account\":\"\",\"password\":\"\",\"names\":[\"信使\"],\"platform\":2,\"externalKind\":" +
                                   std::to_string(kind) + ",\"externalId\":" + Quoted(openId) + "}");
        };
        // Before any exchange the open id alone signs nobody in.
        const GateReply early = messagingSignIn(kMessagingOpenId, 100);
        ASSERT_TRUE(early.isFrame);
        // This has to run before the first exchange: an exchange marks the account, and from then
        // on the same request succeeds.
        EXPECT_EQ(early.frame.msgId, 7);

        // Two codes are drawn because the first is spent below, and the second then shows that
        // spending one leaves the other valid.
        const HttpAnswer first = Request(Web() + "/messaging/grant", m_Platform->CaFile());
        const HttpAnswer second = Request(Web() + "/messaging/grant", m_Platform->CaFile());
        ASSERT_EQ(first.status, 200);
        ASSERT_EQ(second.status, 200);
        EXPECT_TRUE(IsHexCode(first.body)) << first.body;
        EXPECT_TRUE(IsHexCode(second.body)) << second.body;
        EXPECT_NE(first.body, second.body) << "each grant is a code of its own";

        // Codes the platform did not grant, and none at all.
        std::string upper = first.body;
        for (char& c : upper)
            c = (char)toupper((unsigned char)c);
        // Upper case, one digit short, an empty code, no query at all, a misspelt parameter and
        // one digit too many. The first code is exchanged successfully right after this loop, so a
        // refused attempt must not use up a code either.
        for (const std::string& query : {std::string("?code=") + upper, std::string("?code=") + first.body.substr(1), std::string("?code="),
                                         std::string(""), std::string("?codes=") + first.body, std::string("?code=") + first.body + "0"})
        {
            const HttpAnswer refused = Request(Web() + "/php/a.php" + query, m_Platform->CaFile());
            EXPECT_EQ(refused.status, 403) << query;
            // The refusal carries no body, so nothing of the login state gets out with a 403.
            EXPECT_EQ(refused.body, "") << query;
        }

        const HttpAnswer exchanged = Request(Web() + "/php/a.php?code=" + first.body, m_Platform->CaFile());
        EXPECT_EQ(exchanged.status, 200);
        EXPECT_EQ(exchanged.body, kMessagingState);
        // The same request that has just succeeded is now refused, because the exchange consumed
        // the code.
        EXPECT_EQ(Request(Web() + "/php/a.php?code=" + first.body, m_Platform->CaFile()).status, 403) << "a code is taken once";
        EXPECT_EQ(Request(Web() + "/php/a.php?code=" + second.body, m_Platform->CaFile()).body, kMessagingState);

        const GateReply signedIn = messagingSignIn(kMessagingOpenId, 100);
        ASSERT_TRUE(signedIn.isFrame);
        // The request that was refused at the start now goes through; the exchange in between is
        // the only thing that changed for this account.
        ASSERT_EQ(signedIn.frame.msgId, 50004) << signedIn.frame.body;
        JsonDocument body;
        body.Parse(signedIn.frame.body.c_str());
        ASSERT_TRUE(body.IsObject() && body.HasMember("Player"));
        EXPECT_EQ(body["Player"]["UserId"].GetInt(), 100003);
        EXPECT_STREQ(body["Player"]["Nickname"].GetString(), "信使");
        EXPECT_EQ(body["Player"]["Coins"].GetInt64(), 30000);

        // Another open id, another service's kind, and the account's name without a password.
        const GateReply stranger = messagingSignIn("oSomeoneElse000000000000", 100);
        EXPECT_EQ(stranger.frame.msgId, 7);
        ASSERT_EQ(stranger.texts.size(), 1u);
        EXPECT_EQ(stranger.texts[0], kWrongPasswordText);
        const GateReply otherKind = messagingSignIn(kMessagingOpenId, 200);
        EXPECT_EQ(otherKind.frame.msgId, 7);
        ASSERT_EQ(otherKind.texts.size(), 1u);
        // The open id is a known one, yet the kind alone decides here, and with a text of its own
        // instead of the wrong-password one.
        EXPECT_EQ(otherKind.texts[0], "不支持此登录方式");
        // This account has no password, and an empty password must not count as a match for that.
        EXPECT_EQ(SignIn("messenger", "").frame.msgId, 7);
        EXPECT_EQ(SignIn("messenger", "secret99").frame.msgId, 7);
    }

    TEST_F(LocalPlatformTest, ARegistrationGoesToTheRunFolderOnlyAndThenSignsIn)
    {
        // Taken before anything is registered and compared at the end, to show that registering
        // leaves the data folder's file untouched byte for byte.
        const std::string repositoryAccounts = ReadFile(kData + "/accounts.json");
        ASSERT_FALSE(repositoryAccounts.empty());

        const GateReply free = Post(50003, "{\"account\":\"newplayer\"}");
        const GateReply taken = Post(50003, "{\"account\":\"player1\"}");
        ASSERT_TRUE(free.isFrame && taken.isFrame);
        EXPECT_EQ(free.frame.msgId, 50003);
        ASSERT_EQ(free.texts.size(), 1u);
        ASSERT_EQ(taken.texts.size(), 1u);
        // Only the difference between the two answers matters, not their wording. The text for a
        // taken name is kept and serves as the expected value after the registration.
        EXPECT_NE(free.texts[0], taken.texts[0]);

        const GateReply added = Register("newplayer", "新玩家", "hunter22");
        ASSERT_TRUE(added.isFrame) << added.http.body;
        EXPECT_EQ(added.frame.msgId, 50002);
        // Argument 1 is success. The message id is the same as the request's, so checking the id
        // alone would not notice a refusal.
        EXPECT_EQ(added.args, std::vector<int>{1});
        // Now the name is taken: the check says so, a second registration is refused with a text.
        EXPECT_EQ(Post(50003, "{\"account\":\"newplayer\"}").texts, taken.texts);
        const GateReply again = Register("newplayer", "别人", "hunter23");
        // Refused although nickname and password are new, so the account name alone decides. The
        // sign-in below still works with the first password, which shows that nothing was
        // overwritten.
        EXPECT_EQ(again.args, std::vector<int>{0});
        EXPECT_EQ(again.texts.size(), 1u);

        const GateReply signedIn = SignIn("newplayer", "hunter22");
        ASSERT_EQ(signedIn.frame.msgId, 50004);
        JsonDocument body;
        body.Parse(signedIn.frame.body.c_str());
        ASSERT_TRUE(body.IsObject());
        EXPECT_STREQ(body["Player"]["Nickname"].GetString(), "新玩家");
        // The new id must lie above 100002; the exact number is left open.
        EXPECT_GT(body["Player"]["UserId"].GetInt(), 100002);
        EXPECT_EQ(SignIn("newplayer", "hunter23").frame.msgId, 7);

        EXPECT_EQ(ReadFile(kData + "/accounts.json"), repositoryAccounts);
        const std::string written = ReadFile(m_Run + "/accounts.json");
        // The quotes make this match the whole JSON string, not a longer name that contains it.
        EXPECT_NE(written.find("\"newplayer\""), std::string::npos);
        EXPECT_EQ(written.find("hunter22"), std::string::npos) << "the password is kept only as its key";
        EXPECT_EQ(written.find("player1"), std::string::npos) << "the repository's accounts stay in the repository";

        // A restart on the same run folder still knows the account.
        m_Platform.reset();
        m_Platform = std::make_unique<localplatform::LocalPlatform>(Options(m_Run));
        std::string error;
        ASSERT_TRUE(m_Platform->Start(&error)) << error;
        EXPECT_EQ(SignIn("newplayer", "hunter22").frame.msgId, 50004);
        // The accounts of the data folder have to be loaded beside those of the run folder, not
        // replaced by them.
        EXPECT_EQ(SignIn("player1", "secret99").frame.msgId, 50004);
    }

    TEST_F(LocalPlatformTest, RefusesRegistrationsOutsideItsRules)
    {
        struct Case
        {
            const char* account;
            const char* nickname;
            const char* password;
        };
        // Each row spoils one field and leaves the other two ordinary, so the refusal can be put
        // down to that field. Lengths 5 and 17 lie just outside the accepted range, and the space
        // in "bad name" tests the characters instead of the length.
        const Case cases[] = {
            {"", "昵称", "hunter22"},           // an empty field
            {"abcde", "昵称", "hunter22"},      // 5 characters
            {"abcdefghijklmnopq", "昵称", "hunter22"},  // 17
            {"good_name", "昵称", "short"},
            {"good_name", "昵称", "seventeen_chars_x"},
            {"bad name", "昵称", "hunter22"},
            {"good_name", "", "hunter22"},
            {"good_name", "一二三四五六七八九十一二三四五六七", "hunter22"},  // 17 characters
        };
        for (const Case& c : cases)
        {
            const GateReply reply = Register(c.account, c.nickname, c.password);
            ASSERT_TRUE(reply.isFrame) << c.account;
            EXPECT_EQ(reply.args, std::vector<int>{0}) << c.account << " / " << c.password;
            EXPECT_EQ(reply.texts.size(), 1u) << c.account;
        }
        // The run folder's accounts file appears with the first registration, so its absence
        // proves that none of the rows was stored.
        EXPECT_EQ(access((m_Run + "/accounts.json").c_str(), F_OK), -1) << "nothing was registered";
    }

    TEST_F(LocalPlatformTest, TrustGoesThroughTheCaFileAndIsRefusedWithoutIt)
    {
        EXPECT_EQ(m_Platform->CaFile(), m_Run + "/ca.pem");
        // The file must hold a certificate as PEM text, the format libcurl reads for its CA file.
        EXPECT_NE(ReadFile(m_Platform->CaFile()).find("BEGIN CERTIFICATE"), std::string::npos);
        // The same URL is asked for twice, here with the CA file and then without it, so trust is
        // the only difference between the two results.
        EXPECT_EQ(Request(Web() + "/ip", m_Platform->CaFile()).code, CURLE_OK);
        const HttpAnswer untrusted = Request(Web() + "/ip", "");
        EXPECT_EQ(untrusted.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(untrusted.code);
        // Plain HTTP is not spoken.
        EXPECT_NE(Request("http://" + m_Platform->WebHost() + "/ip", "").status, 200);
    }

    // [SECTION] The game server
    struct GameClient
    {
        // Owned by this object, which closes it in the destructor; -1 stands for not connected.
        int fd = -1;
        // Bytes received but not yet returned as a frame. A stream keeps no frame borders: one
        // read may bring half a frame or two of them, and what is left over waits here for the
        // next call.
        std::vector<uint8_t> pending;
        ~GameClient()
        {
            if (fd >= 0)
                close(fd);
        }
        void Send(int msgId, const std::string& body)
        {
            // Left at its defaults, which select the encoding used towards the game port.
            loopback::ServerOptions binary;
            const std::vector<uint8_t> bytes = loopback::EncodeFrame(loopback::FrameSpec(msgId, body), binary);
            // The whole frame must go out in one write; a shorter count fails the test, because
            // the server would wait for the rest.
            ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
        }
        // The next frame, or msgId 0 when none came in time.
        loopback::Frame Next(int timeoutMs)
        {
            loopback::Frame frame;
            const double end = Now() + timeoutMs / 1000.0;
            for (;;)
            {
                // Sixteen bytes of header come before the payload, and the length cannot be read
                // until they are there.
                if (pending.size() >= 16)
                {
                    // Bytes 3 to 6 hold the payload's length, highest byte first. For example 0,
                    // 0, 1, 44 is 1 * 256 + 44 = 300, so the frame is complete at 316 bytes. The
                    // casts keep the shift by 24 out of signed arithmetic.
                    const uint32_t length = (uint32_t)pending[3] << 24 | (uint32_t)pending[4] << 16 | (uint32_t)pending[5] << 8 | pending[6];
                    if (pending.size() >= 16 + length)
                    {
                        const std::string text(pending.begin() + 16, pending.begin() + 16 + length);
                        // Removes just this frame and keeps what follows for the next call.
                        pending.erase(pending.begin(), pending.begin() + 16 + length);
                        // Past its binary header the payload is a text frame like the gate's, so
                        // the same decoder and salt apply.
                        EXPECT_TRUE(loopback::DecodeTextFrame(text, kSalt, &frame));
                        return frame;
                    }
                }
                // Looked at only after the buffer, so a frame that has already arrived is still
                // returned when the time is up.
                if (Now() >= end)
                    return frame;
                pollfd p = {fd, POLLIN, 0};
                // Waits in steps of 20 ms, so the deadline is overrun by little. A timeout and an
                // interrupted call both lead back to the top of the loop.
                if (poll(&p, 1, 20) != 1)
                    continue;
                uint8_t chunk[4096];
                const ssize_t n = read(fd, chunk, sizeof(chunk));
                // The peer has closed or the read failed; no further bytes will come, so it
                // returns at once instead of sitting out the timeout.
                if (n <= 0)
                    return frame;
                pending.insert(pending.end(), chunk, chunk + n);
            }
        }
    };

    TEST_F(LocalPlatformTest, TheGameConnectionStartsAndItsHeartbeatsAreAnswered)
    {
        // The hall closes the connection on every entry: each new one starts again.
        for (int round = 0; round < 3; ++round)
        {
            // Declared inside the loop, so each round ends by closing its connection and the next
            // one has to go through the whole start again.
            GameClient client;
            client.fd = loopback::ConnectLoopback(GamePort(*m_Platform));
            ASSERT_GE(client.fd, 0);
            // The server speaks first: 30007 arrives before the client has sent anything and has
            // to be read off before the answer to 30001 can be.
            EXPECT_EQ(client.Next(5000).msgId, 30007) << round;
            client.Send(30001, "{}");
            const loopback::Frame start = client.Next(5000);
            EXPECT_EQ(start.msgId, 30001) << round;
            EXPECT_EQ(start.body, "{\"Type\":1}") << round;
            client.Send(30006, "");
            // The heartbeat comes back under its own message id, after the start has been answered
            // on the same connection.
            EXPECT_EQ(client.Next(5000).msgId, 30006) << round;
        }
    }

    // [SECTION] The program
    struct Program
    {
        // -1 means there is no process left to end or reap; Wait sets it back to that once it has
        // collected the exit status.
        pid_t pid = -1;
        // The read end of the pipe that the program's standard output goes to; owned here and
        // closed by the destructor.
        int out = -1;
        // Starts the program with the given arguments and its standard output tied to a pipe. The
        // call returns as soon as the process exists, so tests wait for its ready line before
        // talking to it.
        explicit Program(std::vector<std::string> args)
        {
            int pipeFds[2];
            EXPECT_EQ(pipe(pipeFds), 0);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
            // The child has no use for the read end, and a copy left open there would keep the
            // pipe readable from its own side.
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
            std::vector<char*> argv;
            // By convention the first argument is the program's path. It must be inserted before
            // the pointers are gathered, because inserting moves the strings and would leave
            // earlier pointers dangling.
            args.insert(args.begin(), MORVA_LOCAL_PLATFORM_PROGRAM);
            for (std::string& a : args)
                argv.push_back(a.data());
            // posix_spawn finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            EXPECT_EQ(posix_spawn(&pid, MORVA_LOCAL_PLATFORM_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            // While the parent kept its own write end, a read would not report end of file after
            // the program had ended, and Line would run to its timeout.
            close(pipeFds[1]);
            out = pipeFds[0];
        }
        ~Program()
        {
            // Runs when a test failed before stopping the program or did not wait for it. The kill
            // keeps a stray server from staying behind, and waitpid reaps it so that no zombie
            // remains.
            if (pid > 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            close(out);
        }
        // Returns the next line without its newline. When the time runs out or the output ends,
        // whatever has been read so far comes back, possibly nothing, so callers check how the
        // line begins.
        std::string Line(int timeoutMs)
        {
            std::string line;
            const double end = Now() + timeoutMs / 1000.0;
            while (Now() < end)
            {
                pollfd p = {out, POLLIN, 0};
                if (poll(&p, 1, 20) != 1)
                    continue;
                char c;
                // One byte at a time, so nothing after the newline is taken from the pipe and lost
                // to a later call.
                if (read(out, &c, 1) != 1)
                    break;
                if (c == '\n')
                    return line;
                line += c;
            }
            return line;
        }
        // The exit code, or -2 when a signal ended the process, or -1 when it is still running
        // after the timeout. Exit codes are not negative, so the three cases cannot be confused.
        int Wait(int timeoutMs)
        {
            const double end = Now() + timeoutMs / 1000.0;
            while (Now() < end)
            {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid)
                {
                    // Once reaped, the number may be given to another process, and the destructor
                    // must not kill that one.
                    pid = -1;
                    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
                }
                usleep(10000);
            }
            return -1;
        }
    };

    // "key=value" of a ready line.
    std::string Field(const std::string& line, const std::string& key)
    {
        // The leading space ties the match to the start of a word, so a key is not found at the
        // tail of a longer one. It also means that the line's first word is not a field.
        const size_t at = line.find(" " + key + "=");
        if (at == std::string::npos)
            return std::string();
        const size_t begin = at + key.size() + 2;
        // For the last field the search finds no space, and the huge count that results is cut to
        // the end of the line by substr. A value holding a space would be cut at it.
        return line.substr(begin, line.find(' ', begin) - begin);
    }

    TEST(LocalPlatformProgramTest, PrintsWhereItServesAndStopsOnSigterm)
    {
        // The subfolder does not exist yet, so the program has to create its run folder itself.
        const std::string run = MakeRunFolder() + "/made";
        Program program({"--data", kData, "--run", run});
        const std::string ready = program.Line(20000);
        // rfind with position 0 can match only at the very start, which makes it a test for a
        // prefix. It is fatal because the addresses used below come from this line.
        ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
        const std::string web = Field(ready, "web"), game = Field(ready, "game"), ca = Field(ready, "ca");
        EXPECT_EQ(web.rfind("127.0.0.1:", 0), 0u) << ready;
        EXPECT_EQ(game.rfind("127.0.0.1:", 0), 0u) << ready;
        EXPECT_EQ(ca, run + "/ca.pem");
        EXPECT_EQ(Request("https://" + web + "/ip", ca).body, "127.0.0.1");
        ASSERT_EQ(kill(program.pid, SIGTERM), 0);
        // Zero means that the program caught the signal and left in an orderly way; being killed
        // by it would give -2.
        EXPECT_EQ(program.Wait(20000), 0);
        // Cuts the five characters of "/made" so that the parent folder goes as well.
        RemoveFolder(run.substr(0, run.size() - 5));
    }

    TEST(LocalPlatformProgramTest, TakesTheFaultWordsOfItsControlFileWhileItRuns)
    {
        const std::string run = MakeRunFolder();
        Program program({"--data", kData, "--run", run});
        const std::string ready = program.Line(20000);
        ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
        const std::string url = "https://" + Field(ready, "web") + "/ip", ca = Field(ready, "ca");
        ASSERT_EQ(Request(url, ca).code, CURLE_OK);
        const std::string control = run + "/control";
        // Hands one word to the running program and returns when neither the control file nor its
        // .taken name exists, or after 20 seconds. Both are watched because a vanished control
        // file alone does not yet mean that the word has taken effect.
        auto say = [&](const char* word) {
            // The stream is a temporary that closes at the end of the statement, so the whole line
            // is in the file before the wait begins.
            std::ofstream(control, std::ios::app) << word << "\n";
            // Taken within a tenth of a second; a loaded machine gets longer.
            const double end = Now() + 20.0;
            while ((access(control.c_str(), F_OK) == 0 || access((control + ".taken").c_str(), F_OK) == 0) && Now() < end)
                usleep(10000);
        };
        say("refuse");
        // The connection itself must fail, not the TLS handshake or the HTTP answer. The transfer
        // code shows which, where a status of 0 would not.
        EXPECT_EQ(Request(url, ca).code, CURLE_COULDNT_CONNECT);
        say("resume");
        // The same URL works again, so the program resumes on the port it announced at the start.
        EXPECT_EQ(Request(url, ca).code, CURLE_OK);
        ASSERT_EQ(kill(program.pid, SIGTERM), 0);
        EXPECT_EQ(program.Wait(20000), 0);
        RemoveFolder(run);
    }

    TEST(LocalPlatformProgramTest, RefusesBadArgumentsAndDataThatDoesNotRead)
    {
        // The run folder is missing. Exit code 2 stands for bad arguments and 1 for data that does
        // not load. Each Program here is a temporary, gone at the end of its statement, so one
        // process has ended before the next is started.
        EXPECT_EQ(Program({"--data", kData}).Wait(10000), 2);
        EXPECT_EQ(Program({"--bogus"}).Wait(10000), 2);
        const std::string run = MakeRunFolder();
        // The arguments are in order and only the folder they name is not there, hence 1 and not
        // 2.
        EXPECT_EQ(Program({"--data", run + "/missing", "--run", run}).Wait(10000), 1);
        // A sign, a letter, a fraction, an empty text and 18446744073709551616, which is 2 to the
        // power of 64 and so one more than 64 unsigned bits can hold.
        for (const char* seed : {"-1", "x", "1.5", "18446744073709551616", ""})
            EXPECT_EQ(Program({"--data", kData, "--run", run, "--seed", seed}).Wait(10000), 2) << seed;
        // The three options share one set of bad values: negative, not a number, 61, and "nan",
        // which common number parsers accept and which compares false with any limit.
        for (const char* option : {"--bot-delay", "--next-hand", "--turn-seconds"})
            for (const char* delay : {"-1", "x", "61", "nan"})
                EXPECT_EQ(Program({"--data", kData, "--run", run, option, delay}).Wait(10000), 2) << option << " " << delay;
        // 0 and 214749 lie just outside the range; 1 and 214748 are accepted by the test after
        // this one.
        for (const char* game : {"0", "-1", "x", "214749", ""})
            EXPECT_EQ(Program({"--data", kData, "--run", run, "--list-hall", game}).Wait(10000), 2) << game;
        // A table catalogue whose rules the host does not have.
        const std::string data = MakeRunFolder();
        // The other three files are copied unchanged, so that the table catalogue written next is
        // the only possible reason for the failure.
        for (const char* file : {"accounts.json", "config.json", "platform.json"})
            EXPECT_EQ(system(("cp '" + kData + "/" + file + "' '" + data + "/'").c_str()), 0);
        std::ofstream(data + "/tables.json") << "{\"tables\":[{\"entry\":1,\"messageGame\":1,\"rules\":\"chess\",\"name\":\"x\","
                                                "\"seats\":2,\"turnSeconds\":10,\"bots\":[\"b\"],\"levels\":[{\"stake\":1,\"minCoins\":0,"
                                                "\"maxCoins\":9},{\"stake\":1,\"minCoins\":0,\"maxCoins\":9},{\"stake\":1,\"minCoins\":0,\"maxCoins\":9}]}]}";
        // Exit code 1, as for the missing folder: the arguments are right and the data is refused
        // while starting.
        EXPECT_EQ(Program({"--data", data, "--run", run}).Wait(10000), 1);
        RemoveFolder(data);
        RemoveFolder(run);
    }

    TEST(LocalPlatformProgramTest, TakesASeedTheBotsThinkTimeAndListHalls)
    {
        const std::string run = MakeRunFolder();
        // The accepted side of the limits tested above: a bot delay of 0 and halls 1 and 214748.
        // It also shows that --list-hall may be given more than once.
        Program program({"--data", kData, "--run", run, "--seed", "12345", "--bot-delay", "0", "--list-hall", "1", "--list-hall", "214748"});
        EXPECT_EQ(program.Line(20000).rfind("ready ", 0), 0u);
        ASSERT_EQ(kill(program.pid, SIGTERM), 0);
        EXPECT_EQ(program.Wait(20000), 0);
        RemoveFolder(run);
    }

    // [SECTION] Accounts on their own
    TEST(AccountStoreTest, DerivesTheKnownPbkdf2Sha256Vector)
    {
        // RFC 7914's PBKDF2-HMAC-SHA256 vector: "passwd", salt "salt", one round, 64 bytes
        // (its first 32 here).
        EXPECT_EQ(localplatform::ToHex(localplatform::DerivePasswordKey("passwd", "salt", 1)),
                  "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    }

    // Members without their braces, so that a test can set them into different surroundings. Every
    // required part is there, so a refusal must come from what the test adds around them.
    constexpr const char kGoodMessaging[] = "\"openId\":\"o\",\"nickname\":\"n\",\"number\":1,\"details\":[\"a\",\"b\",\"c\",\"d\"],\"text\":\"t\"";

    // An accounts file of one passwordless messaging account "a" with these members.
    std::string Messaging(const std::string& members)
    {
        // No salt, hash or rounds: the messaging member takes the place of a password.
        return "{\"accounts\":[{\"account\":\"a\",\"messaging\":{" + members + "},\"player\":{\"UserId\":5}}]}";
    }

    TEST(AccountStoreTest, AMessagingAccountKeepsItsStateThroughTheRunFile)
    {
        const std::string folder = MakeRunFolder();
        {
            // The repository's file cannot mark an account exchanged.
            const std::string marked = folder + "/marked.json";
            std::ofstream(marked) << "{\"accounts\":[{\"account\":\"a\",\"messaging\":{" << kGoodMessaging
                                  << "},\"exchanged\":true,\"player\":{\"UserId\":5}}]}";
            localplatform::AccountStore store;
            std::string error, player;
            // The load succeeds, so the exchanged member is not an error, and the refused sign-in
            // after it shows that it has no effect. The run file named here does not exist, which
            // is not an error either.
            ASSERT_TRUE(store.Load(marked, folder + "/none.json", &error)) << error;
            EXPECT_FALSE(store.SignInByMessaging("o", &player));
        }
        const std::string data = folder + "/data.json", run = folder + "/run.json";
        // Chosen for the edges of the state line: an empty first detail, a negative number and a
        // space in the closing text.
        std::ofstream(data) << Messaging("\"openId\":\"o-1\",\"nickname\":\"N\",\"number\":-7,\"details\":[\"\",\"b\",\"c\",\"d\"],\"text\":\"t x\"");
        std::string error, state, player;
        {
            // The inner block destroys this store before the next one loads the same run file, so
            // everything the later store knows must have come from the disk.
            localplatform::AccountStore store;
            ASSERT_TRUE(store.Load(data, run, &error)) << error;
            EXPECT_FALSE(store.SignIn("a", "", &player)) << "no password signs a messaging account in";
            const std::string code = store.GrantMessagingCode();
            ASSERT_TRUE(store.ExchangeMessagingCode(code, &state));
            // The empty first detail keeps its place as two separators in a row after -7; dropping
            // it would shift the fields behind it.
            EXPECT_EQ(state, "o-1|N|-7||b|c|d|t x");
            ASSERT_TRUE(store.SignInByMessaging("o-1", &player));
            // 5 is the account's UserId. The data file gives it no coins, so the 250 read further
            // down can only come from this change.
            std::vector<localplatform::CoinChange> changes{{5, 250, 0}};
            ASSERT_TRUE(store.ApplyCoins(&changes));
        }
        // The account comes back from the run folder with its messaging member, and its
        // exchange: the client's saved sign-in signs in again without a new code.
        localplatform::AccountStore again;
        ASSERT_TRUE(again.Load(data, run, &error)) << error;
        ASSERT_TRUE(again.SignInByMessaging("o-1", &player));
        // The state must match the one from before, so the nickname, number, details and text have
        // all survived the way through the run file.
        ASSERT_TRUE(again.ExchangeMessagingCode(again.GrantMessagingCode(), &state));
        EXPECT_EQ(state, "o-1|N|-7||b|c|d|t x");
        // Another run folder knows of no exchange.
        localplatform::AccountStore fresh;
        ASSERT_TRUE(fresh.Load(data, folder + "/other.json", &error)) << error;
        // The data file is the same and only the run file differs, so the mark of an exchange is
        // kept in the run file alone.
        EXPECT_FALSE(fresh.SignInByMessaging("o-1", &player));
        JsonDocument record;
        // player still holds the record from the last successful sign-in, that of the store which
        // read the run file; the refused call in between must have left it alone for the 250 to be
        // found.
        record.Parse(player.c_str());
        ASSERT_TRUE(record.IsObject());
        EXPECT_EQ(record["Coins"].GetInt64(), 250);

        // Without a messaging account there is nothing to grant; old codes give way to new ones.
        std::ofstream(data) << "{\"accounts\":[]}";
        localplatform::AccountStore none;
        ASSERT_TRUE(none.Load(data, folder + "/none.json", &error)) << error;
        // An empty string stands for no code, and it is the return value that says so, as the call
        // has no error text.
        EXPECT_EQ(none.GrantMessagingCode(), "");
        const std::string oldest = again.GrantMessagingCode();
        std::string newest;
        // Grants as many codes as are kept, on top of the oldest, which is thereby pushed out by
        // exactly one. The store still grants although its data file has been rewritten, because
        // it works on what it loaded.
        for (size_t i = 0; i < localplatform::kMessagingCodesKept; ++i)
            newest = again.GrantMessagingCode();
        EXPECT_FALSE(again.ExchangeMessagingCode(oldest, &state));
        EXPECT_TRUE(again.ExchangeMessagingCode(newest, &state));
        RemoveFolder(folder);
    }

    TEST(AccountStoreTest, RefusesAccountFilesThatDoNotRead)
    {
        const std::string folder = MakeRunFolder();
        // A well-formed password account: hex salt, 64 hex digits of hash for 32 bytes, at least
        // one round and a positive UserId. Listed twice, it is refused for the repetition alone.
        const std::string good = "{\"account\":\"a\",\"salt\":\"00ff\",\"hash\":\"" + std::string(64, '0') + "\",\"rounds\":1,"
                                 "\"player\":{\"UserId\":5}}";
        // why is a part of the expected message, not the whole, so wording around it can change
        // without breaking a row.
        struct Case
        {
            std::string text;
            const char* why;
        };
        // Each row must be refused for the named reason, not merely refused. The "zz" row has a
        // hash that is too short as well, so it also fixes the order: the salt is checked first.
        // In the last row the message must name both accounts that share an open id.
        const Case cases[] = {
            {"[]", "not a JSON object"},
            {"{\"accounts\":3}", "no \"accounts\" list"},
            {"{\"accounts\":[" + good + "," + good + "]}", "is there twice"},
            {"{\"accounts\":[{\"account\":\"a\",\"salt\":\"zz\",\"hash\":\"00\",\"rounds\":1,\"player\":{\"UserId\":5}}]}", "\"salt\" is not hex"},
            {"{\"accounts\":[{\"account\":\"a\",\"salt\":\"00\",\"hash\":\"00\",\"rounds\":1,\"player\":{\"UserId\":5}}]}", "\"hash\" is not 32 bytes"},
            {"{\"accounts\":[{\"account\":\"a\",\"salt\":\"00\",\"hash\":\"" + std::string(64, '0') + "\",\"rounds\":0,\"player\":{\"UserId\":5}}]}",
             "\"rounds\""},
            {"{\"accounts\":[{\"account\":\"a\",\"salt\":\"00\",\"hash\":\"" + std::string(64, '0') + "\",\"rounds\":1,\"player\":{\"UserId\":5,\"Gold\":1}}]}",
             "no member \"Gold\""},
            {"{\"accounts\":[{\"account\":\"a\",\"salt\":\"00\",\"hash\":\"" + std::string(64, '0') + "\",\"rounds\":1,\"player\":{}}]}",
             "no positive UserId"},
            // Messaging accounts: each part of the login state there, none holding the separator.
            {Messaging("\"nickname\":\"n\",\"number\":1,\"details\":[\"a\",\"b\",\"c\",\"d\"],\"text\":\"t\""), "no text \"openId\""},
            {Messaging("\"openId\":\"\",\"nickname\":\"n\",\"number\":1,\"details\":[\"a\",\"b\",\"c\",\"d\"],\"text\":\"t\""),
             "\"openId\" is empty"},
            {Messaging("\"openId\":\"o\",\"nickname\":\"n\",\"number\":\"1\",\"details\":[\"a\",\"b\",\"c\",\"d\"],\"text\":\"t\""),
             "no 32-bit \"number\""},
            {Messaging("\"openId\":\"o\",\"nickname\":\"n\",\"number\":1,\"details\":[\"a\",\"b\",\"c\"],\"text\":\"t\""),
             "\"details\" is not a list of 4 texts"},
            {Messaging("\"openId\":\"o\",\"nickname\":\"n\",\"number\":1,\"details\":[\"a\",\"b\",\"c\",5],\"text\":\"t\""),
             "\"details\" is not a list of 4 texts"},
            {Messaging("\"openId\":\"o\",\"nickname\":\"n\",\"number\":1,\"details\":[\"a\",\"b\",\"c\",\"d\"],\"text\":\"\""),
             "\"text\" is empty"},
            {Messaging("\"openId\":\"o\",\"nickname\":\"n|m\",\"number\":1,\"details\":[\"a\",\"b\",\"c\",\"d\"],\"text\":\"t\""),
             "holds \"|\""},
            {Messaging("\"openId\":\"o\",\"nickname\":\"n\",\"number\":1,\"details\":[\"a\",\"b\\nc\",\"c\",\"d\"],\"text\":\"t\""),
             "a control character"},
            {"{\"accounts\":[{\"account\":\"a\",\"messaging\":3,\"player\":{\"UserId\":5}}]}", "\"messaging\" is not an object"},
            {std::string("{\"accounts\":[{\"account\":\"a\",\"messaging\":{") + kGoodMessaging + "},\"player\":{\"UserId\":5}}," +
                 "{\"account\":\"b\",\"messaging\":{" + kGoodMessaging + "},\"player\":{\"UserId\":6}}]}",
             "\"b\": its messaging open id is \"a\"'s too"},
        };
        for (const Case& c : cases)
        {
            const std::string path = folder + "/accounts.json";
            // Opening truncates, so each case replaces the one before it, and the temporary stream
            // is closed before Load reads the file.
            std::ofstream(path) << c.text;
            localplatform::AccountStore store;
            std::string error;
            EXPECT_FALSE(store.Load(path, folder + "/none.json", &error)) << c.text;
            // The message has to begin with the file's path, so that whoever reads it knows which
            // of the two files to look at.
            EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
        RemoveFolder(folder);
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Comes after gtest's initialisation, which takes its own flags out of argc and argv, so the
    // command line set up here no longer holds them.
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    // Done once, before any test sends a request, rather than leaving it to the first
    // curl_easy_init, when a platform is already running.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return RUN_ALL_TESTS();
}
