// The exchange at the local platform through its wire: frames posted to the gate over HTTPS
// (libcurl, verification on) as the client posts them, pictures fetched and decoded by
// libpng. Expected goods come from reading Data/mall.json here, the order results and
// balances from the rules, never from the platform's code.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/ImageCompare/ImageCompare.h"
#include "Tools/LocalPlatform/LocalPlatform.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace mall_feature_tests
{
    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr const char kSalt[] = "orlavo.frame.salt.v9";
    constexpr int kPlayer = 100001;  // player1: 20,000 points, 50,000 coins
    constexpr int kGuest = 100002;   // no points
    constexpr int kPageSize = 8;

    std::string ReadWholeFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    size_t Append(char* data, size_t size, size_t count, void* out)
    {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }

    struct Http
    {
        long status = 0;
        std::string body;
    };

    Http Fetch(const std::string& url, const std::string& caFile, const std::string* form = nullptr)
    {
        Http answer;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // The path as written: "../" must reach the platform, not be folded by the client.
        curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
        if (form != nullptr)
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form->c_str());
        curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_cleanup(curl);
        return answer;
    }

    std::string JsonText(const std::string& text)
    {
        JsonStringBuffer buffer;
        JsonCompactWriter w(buffer);
        w.String(text.data(), (rapidjson::SizeType)text.size());
        return std::string(buffer.GetString(), buffer.GetSize());
    }

    std::string Ints(const std::vector<int>& values)
    {
        std::string out;
        for (int v : values)
            out += (out.empty() ? "" : ",") + std::to_string(v);
        return out;
    }

    std::string TextList(const std::vector<std::string>& values)
    {
        std::string out;
        for (const std::string& v : values)
            out += (out.empty() ? "" : ",") + JsonText(v);
        return out;
    }

    struct Reply
    {
        Http http;
        bool isFrame = false;
        loopback::Frame frame;
        std::vector<int> args;
        std::vector<std::string> texts;
        JsonDocument body;
    };

    struct GoodsEntry
    {
        int id = 0, kind = 0, price = 0, amount = 0, pictureCount = 0, stock = -1;
        std::string name;
    };

    // The goods as the data file lists them.
    std::vector<GoodsEntry> DataGoods()
    {
        std::vector<GoodsEntry> out;
        JsonDocument d;
        const std::string text = ReadWholeFile(kData + "/mall.json");
        d.Parse(text.c_str(), text.size());
        if (!d.IsObject() || !d.HasMember("goods"))
            return out;
        for (const JsonValue& g : d["goods"].GetArray())
        {
            GoodsEntry e;
            e.id = g["id"].GetInt();
            e.kind = g["kind"].GetInt();
            e.price = g["price"].GetInt();
            e.amount = g["amount"].GetInt();
            e.pictureCount = g["pictureCount"].GetInt();
            e.stock = g.HasMember("stock") ? g["stock"].GetInt() : -1;
            e.name = g["name"].GetString();
            out.push_back(e);
        }
        return out;
    }

    const GoodsEntry* FirstOf(const std::vector<GoodsEntry>& goods, bool (*match)(const GoodsEntry&))
    {
        for (const GoodsEntry& g : goods)
            if (match(g))
                return &g;
        return nullptr;
    }

    class MallTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            char path[] = "/tmp/morva_mall_run_XXXXXX";
            ASSERT_NE(mkdtemp(path), nullptr);
            m_Run = path;
            localplatform::PlatformOptions options;
            options.dataFolder = kData;
            options.runFolder = m_Run;
            m_Platform = std::make_unique<localplatform::LocalPlatform>(options);
            std::string error;
            ASSERT_TRUE(m_Platform->Start(&error)) << error;
            m_Goods = DataGoods();
            ASSERT_EQ(m_Goods.size(), 20u);
        }
        void TearDown() override
        {
            m_Platform.reset();
            EXPECT_EQ(system(("rm -rf '" + m_Run + "'").c_str()), 0);
        }

        std::string Web() const { return "https://" + m_Platform->WebHost(); }

        Reply Post(int msgId, int userId, const std::vector<int>& args, const std::vector<std::string>& texts = {}, const std::string& body = "")
        {
            std::string members = ",\"UserId\":" + std::to_string(userId);
            if (!args.empty())
                members += ",\"Args\":[" + Ints(args) + "]";
            if (!texts.empty())
                members += ",\"Texts\":[" + TextList(texts) + "]";
            return PostRaw(msgId, body, members);
        }

        Reply PostRaw(int msgId, const std::string& body, const std::string& members)
        {
            loopback::FrameSpec spec(msgId, body, members);
            const std::string wire = loopback::Base64(loopback::BuildTextFrame(spec, kSalt));
            char* data = curl_easy_escape(nullptr, wire.data(), (int)wire.size());
            const std::string form = std::string("data=") + data;
            curl_free(data);
            Reply reply;
            reply.http = Fetch(Web() + "/service/gate", m_Platform->CaFile(), &form);
            reply.isFrame = loopback::DecodeTextFrame(reply.http.body, kSalt, &reply.frame);
            if (!reply.isFrame)
                return reply;
            JsonDocument header;
            header.Parse(reply.frame.headerJson.c_str());
            if (header.IsObject() && header.HasMember("Args"))
                for (const auto& a : header["Args"].GetArray())
                    reply.args.push_back(a.GetInt());
            if (header.IsObject() && header.HasMember("Texts"))
                for (const auto& t : header["Texts"].GetArray())
                    reply.texts.push_back(t.GetString());
            reply.body.Parse(reply.frame.body.c_str(), reply.frame.body.size());
            return reply;
        }

        // The player record of a fresh sign-in.
        JsonDocument SignIn(const std::string& account, const std::string& password)
        {
            const Reply r = PostRaw(50001, "{\"account\":" + JsonText(account) + ",\"password\":" + JsonText(password) + ",\"platform\":2}", "");
            JsonDocument player;
            if (r.isFrame && r.frame.msgId == 50004)
                player.Parse(r.frame.body.c_str());
            return player;
        }

        int RecordCount(int userId)
        {
            const Reply r = Post(60016, userId, {});
            return r.frame.msgId == 60016 && r.args.size() == 1 ? r.args[0] : -1;
        }

        std::string m_Run;
        std::unique_ptr<localplatform::LocalPlatform> m_Platform;
        std::vector<GoodsEntry> m_Goods;
    };

    int64_t Member(const JsonDocument& player, const char* name)
    {
        if (!player.IsObject() || !player.HasMember("Player") || !player["Player"].HasMember(name))
            return 0;
        return player["Player"][name].GetInt64();
    }

    TEST_F(MallTest, GoodsComeInPagesOfEightWithTheirPicturesBelowThePictureBase)
    {
        for (int key : {10011, 10311})
        {
            const Reply base = Post(60006, kPlayer, {key});
            ASSERT_TRUE(base.isFrame) << key;
            EXPECT_EQ(base.frame.body, Web() + "/") << key;
        }
        const Reply count = Post(60015, kPlayer, {});
        EXPECT_EQ(count.args, std::vector<int>{20});

        // Offsets 0, 8, 16 and past the end, as the page bar asks them.
        struct Page
        {
            int offset;
            size_t items;
        };
        for (const Page& p : {Page{0, 8}, Page{8, 8}, Page{16, 4}, Page{24, 0}})
        {
            const Reply page = Post(60010, kPlayer, {p.offset, kPageSize});
            ASSERT_TRUE(page.isFrame) << p.offset;
            EXPECT_EQ(page.args, std::vector<int>{p.offset}) << "the reply names the offset it answers";
            ASSERT_TRUE(page.body.IsObject() && page.body["items"].IsArray()) << page.frame.body;
            ASSERT_EQ(page.body["items"].Size(), p.items) << p.offset;
            for (rapidjson::SizeType i = 0; i < page.body["items"].Size(); ++i)
            {
                const JsonValue& item = page.body["items"][i];
                const GoodsEntry& expected = m_Goods[p.offset + i];
                EXPECT_EQ(item["id"].GetInt(), expected.id);
                EXPECT_EQ(item["kind"].GetInt(), expected.kind);
                EXPECT_EQ(item["price"].GetInt(), expected.price);
                EXPECT_EQ(item["name"].GetString(), expected.name);
                EXPECT_EQ(item["pictureCount"].GetInt(), expected.pictureCount);
            }
        }

        // Every picture of the first page is a drawn picture, each number its own.
        for (int i = 0; i < kPageSize; ++i)
        {
            const GoodsEntry& g = m_Goods[i];
            std::vector<uint8_t> previous;
            for (int n = 0; n < g.pictureCount; ++n)
            {
                const Http picture = Fetch(Web() + "/goods/" + std::to_string(g.id) + "_" + std::to_string(n) + ".png", m_Platform->CaFile());
                ASSERT_EQ(picture.status, 200) << g.id << "_" << n;
                const std::string file = m_Run + "/picture.png";
                std::ofstream(file, std::ios::binary) << picture.body;
                imagecompare::Picture decoded;
                std::string error;
                ASSERT_TRUE(imagecompare::ReadPng(file, &decoded, &error)) << error;
                EXPECT_GT(decoded.width, 0);
                EXPECT_EQ(decoded.width, decoded.height);
                EXPECT_GE(imagecompare::CountColours(decoded, {}, 3), 3) << "a motif on a background";
                EXPECT_NE(decoded.rgba, previous) << g.id << "_" << n;
                previous = decoded.rgba;
            }
        }
    }

    TEST_F(MallTest, APictureNameIsTwoNumbersOfAListedPictureElseNotFound)
    {
        const std::string id = std::to_string(m_Goods[0].id);
        for (const std::string& name : {id + "_" + std::to_string(m_Goods[0].pictureCount), std::string("999999_0.png"), std::string("../mall.json"),
                                        std::string("..%2Fmall.json"), id + "_0.png.png", id + "_0.PNG", "-" + id + "_0.png", "+" + id + "_0.png",
                                        id + "_-1.png", id + "_0", id + ".png", std::string("_0.png"), std::string("99999999999999_0.png"),
                                        id + "_0.png%00", id + "_%30.png"})
            EXPECT_EQ(Fetch(Web() + "/goods/" + name, m_Platform->CaFile()).status, 404) << name;
        EXPECT_EQ(Fetch(Web() + "/goods/" + id + "_0.png?t=1", m_Platform->CaFile()).status, 200);
    }

    TEST_F(MallTest, BadPageAndRecordRequestsAreRefused)
    {
        ASSERT_TRUE(SignIn("player1", "secret99").IsObject());
        struct Case
        {
            int id;
            std::string members;
        };
        const Case cases[] = {
            {60010, ""}, {60010, ",\"Args\":[0]"}, {60010, ",\"Args\":[-8,8]"}, {60010, ",\"Args\":[0,0]"}, {60010, ",\"Args\":\"0,8\""},
            {60011, ",\"UserId\":100001"}, {60011, ",\"UserId\":100001,\"Args\":[-1,6]"}, {60014, ",\"UserId\":100001,\"Texts\":[\"a\",\"b\",\"c\"]"},
            {60014, ",\"UserId\":100001,\"Texts\":[\"a\",\"b\\u0001\",\"c\",\"d\"]"}, {60012, ",\"UserId\":100001,\"Args\":[101]"},
            {60012, ",\"UserId\":100001,\"Args\":[101,1],\"Texts\":[\"a\",\"b\"]"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(PostRaw(c.id, "", c.members).http.status, 400) << c.id << c.members;
        // A user who has not signed in changes nothing and is told to sign in.
        const Reply stranger = Post(60014, kGuest, {}, {"a", "b", "c", "d"});
        ASSERT_TRUE(stranger.isFrame);
        EXPECT_EQ(stranger.frame.msgId, 7);
        EXPECT_EQ(stranger.texts, std::vector<std::string>{"请先登录"});
        EXPECT_EQ(Post(60012, kGuest, {m_Goods[0].id, 1}, {"a", "b", "c", "note", "d"}).args, std::vector<int>{-4});
    }

    TEST_F(MallTest, TheSavedAddressIsTheUsersOwnInItsFieldOrder)
    {
        ASSERT_TRUE(SignIn("player1", "secret99").IsObject());
        ASSERT_TRUE(SignIn("guest", "guest").IsObject());
        const Reply empty = Post(60009, kPlayer, {});
        ASSERT_TRUE(empty.body.IsObject()) << empty.frame.body;
        EXPECT_EQ(empty.body["Int1"].GetInt(), 0);
        EXPECT_STREQ(empty.body["address"]["entryA"].GetString(), "");

        // Sent as [entryA, entryD, entryC, entryB].
        EXPECT_EQ(Post(60014, kPlayer, {}, {"13800000000", "张三", "北京市", "东城区一号"}).args, std::vector<int>{1});
        const Reply saved = Post(60009, kPlayer, {});
        ASSERT_TRUE(saved.body.IsObject());
        EXPECT_EQ(saved.body["Int1"].GetInt(), 1);
        const JsonValue& a = saved.body["address"];
        EXPECT_STREQ(a["entryA"].GetString(), "13800000000");
        EXPECT_STREQ(a["entryD"].GetString(), "张三");
        EXPECT_STREQ(a["entryC"].GetString(), "北京市");
        EXPECT_STREQ(a["entryB"].GetString(), "东城区一号");
        EXPECT_STREQ(Post(60009, kGuest, {}).body["address"]["entryA"].GetString(), "");
    }

    TEST_F(MallTest, AnOrderPaysWithPointsCreditsItsGoodsAndBecomesARecord)
    {
        const JsonDocument before = SignIn("player1", "secret99");
        ASSERT_TRUE(before.IsObject());
        const int64_t points = Member(before, "ValueB"), coins = Member(before, "Coins"), cards = Member(before, "ValueD");
        ASSERT_GT(points, 0);
        EXPECT_EQ(RecordCount(kPlayer), 0);

        const GoodsEntry* coinGoods = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.kind == 0; });
        const GoodsEntry* cardGoods = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.kind == 2; });
        const GoodsEntry* contactGoods = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.kind == 5; });
        ASSERT_TRUE(coinGoods && cardGoods && contactGoods);
        // [code, goods, quantity, points left, paid, amount, kind]
        const Reply first = Post(60012, kPlayer, {coinGoods->id, 2}, {"", "", "", "note", ""});
        EXPECT_EQ(first.args, (std::vector<int>{0, coinGoods->id, 2, (int)(points - 2 * coinGoods->price), 2 * coinGoods->price, 2 * coinGoods->amount, 0}));
        const Reply second = Post(60012, kPlayer, {cardGoods->id, 1}, {"", "", "", "note", ""});
        const int64_t left = points - 2 * coinGoods->price - cardGoods->price;
        EXPECT_EQ(second.args, (std::vector<int>{0, cardGoods->id, 1, (int)left, cardGoods->price, cardGoods->amount, 2}));
        const Reply third = Post(60012, kPlayer, {contactGoods->id, 1}, {"13800000000", "", "", "note", ""});
        ASSERT_EQ(third.args.size(), 7u);
        EXPECT_EQ(third.args[0], 0);
        EXPECT_EQ(third.args[6], 5);

        // The account store holds the new balances: a new sign-in reads them, and they are
        // in the run folder, not the repository's file.
        const JsonDocument after = SignIn("player1", "secret99");
        EXPECT_EQ(Member(after, "ValueB"), left - contactGoods->price);
        EXPECT_EQ(Member(after, "Coins"), coins + 2 * coinGoods->amount);
        EXPECT_EQ(Member(after, "ValueD"), cards + cardGoods->amount);
        EXPECT_NE(ReadWholeFile(m_Run + "/accounts.json").find("player1"), std::string::npos);
        EXPECT_EQ(ReadWholeFile(kData + "/accounts.json").find("\"ValueD\""), std::string::npos);

        // Records newest first; granted goods are done, the contact one waits.
        EXPECT_EQ(RecordCount(kPlayer), 3);
        const Reply page = Post(60011, kPlayer, {0, 6});
        ASSERT_TRUE(page.body.IsObject()) << page.frame.body;
        const JsonValue& records = page.body["records"];
        ASSERT_EQ(records.Size(), 3u);
        EXPECT_EQ(records[0]["goodsName"].GetString(), contactGoods->name);
        EXPECT_EQ(records[0]["status"].GetInt(), 1);
        EXPECT_STREQ(records[0]["address"]["entryA"].GetString(), "13800000000");
        EXPECT_EQ(records[2]["goodsName"].GetString(), coinGoods->name);
        EXPECT_EQ(records[2]["quantity"].GetInt(), 2);
        EXPECT_EQ(records[2]["status"].GetInt(), 2);
        EXPECT_EQ(std::string(records[2]["createdText"].GetString()).size(), 19u);  // "YYYY-MM-DD HH:MM:SS"
        EXPECT_EQ(RecordCount(kGuest), -1) << "the guest has not signed in";
    }

    TEST_F(MallTest, ARefusedOrderChangesNothing)
    {
        ASSERT_TRUE(SignIn("player1", "secret99").IsObject());
        const GoodsEntry* coinGoods = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.kind == 0; });
        const GoodsEntry* contactGoods = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.kind == 5; });
        const GoodsEntry* deliveryGoods = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.kind == 20 && g.stock != 0; });
        const GoodsEntry* soldOut = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.stock == 0; });
        const GoodsEntry* dearest = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.price > 10000 && g.stock != 0; });
        ASSERT_TRUE(coinGoods && contactGoods && deliveryGoods && soldOut && dearest);
        const std::vector<std::string> full = {"13800000000", "张三", "北京市", "note", "东城区一号"};
        struct Case
        {
            const char* what;
            int goods;
            int quantity;
            std::vector<std::string> texts;
            int code;
        };
        const Case cases[] = {
            {"contact goods without a contact", contactGoods->id, 1, {"", "张三", "北京市", "note", "东城区一号"}, -1},
            {"delivery without the town", deliveryGoods->id, 1, {"13800000000", "张三", "", "note", "东城区一号"}, -1},
            {"no order text", coinGoods->id, 1, {"", "", "", "", ""}, -1},
            {"no piece", coinGoods->id, 0, full, -1},
            {"too many pieces", coinGoods->id, 100, full, -1},
            {"an entry too long", contactGoods->id, 1, {std::string(65, '1'), "", "", "note", ""}, -1},
            {"unknown goods", 999999, 1, full, -2},
            {"sold out", soldOut->id, 1, full, -7},
            {"more than the points", dearest->id, 2, full, -5},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Post(60012, kPlayer, {c.goods, c.quantity}, c.texts).args, std::vector<int>{c.code}) << c.what;
        EXPECT_EQ(RecordCount(kPlayer), 0);
        EXPECT_EQ(Member(SignIn("player1", "secret99"), "ValueB"), 20000);
        const Reply guest = Post(60012, kGuest, {coinGoods->id, 1}, full);
        EXPECT_EQ(guest.args, std::vector<int>{-4}) << "not signed in";
        ASSERT_TRUE(SignIn("guest", "guest").IsObject());
        EXPECT_EQ(Post(60012, kGuest, {coinGoods->id, 1}, full).args, std::vector<int>{-5}) << "the guest has no points";
    }

    TEST_F(MallTest, RecordPagesCountFromTheNewest)
    {
        ASSERT_TRUE(SignIn("player1", "secret99").IsObject());
        const GoodsEntry* cheapest = FirstOf(m_Goods, [](const GoodsEntry& g) { return g.kind == 2 && g.price <= 100; });
        ASSERT_NE(cheapest, nullptr);
        for (int i = 0; i < 10; ++i)
        {
            const Reply r = Post(60012, kPlayer, {cheapest->id, 1}, {"", "", "", "note " + std::to_string(i), ""});
            ASSERT_EQ(r.args.size(), 7u);
            ASSERT_EQ(r.args[0], 0);
        }
        EXPECT_EQ(RecordCount(kPlayer), 10);
        // Ten records: page 1 asks [3, 6], page 2 [0, 2].
        struct Case
        {
            int first, span;
            size_t count;
        };
        std::vector<int> seen;
        for (const Case& c : {Case{3, 6, 7}, Case{0, 2, 3}, Case{9, 6, 1}, Case{10, 6, 0}})
        {
            const Reply page = Post(60011, kPlayer, {c.first, c.span});
            ASSERT_TRUE(page.body.IsObject());
            ASSERT_EQ(page.body["records"].Size(), c.count) << c.first;
            for (const JsonValue& r : page.body["records"].GetArray())
                if (c.first != 9)
                    seen.push_back(r["id"].GetInt());
        }
        ASSERT_EQ(seen.size(), 10u);
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_GT(seen[i - 1], seen[i]) << "newest first, pages in order";
    }
}
