// The platform's clubs through their messages: each request as the client sends it (the
// message records' member names), each answer read back with a plain JSON parse. The
// expected values are the club messages' rules (pages of 10, an owner does not leave, a name
// without ' or :) and the data folder's clubs.json, not the book's own code.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <list>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/ClubBook.h"

namespace club_book_tests
{
    using localplatform::ClubBook;
    using localplatform::ClubReply;

    // The tests read the platform's real club data, so a change to its clubs, members, messages,
    // cards or tables also changes the numbers expected below.
    const std::string kDataFile = std::string(MORVA_LOCAL_PLATFORM_DATA) + "/clubs.json";
    constexpr int32_t kPlayer = 100001;  // player1, in no club of the data
    constexpr int32_t kGuest = 100002;
    constexpr int32_t kOpenClub = 100001;      // joins at once; owner 900101, three members
    constexpr int32_t kApprovalClub = 100002;  // joins wait for owner 900104
    constexpr int32_t kOpenOwner = 900101;
    constexpr int32_t kApprovalOwner = 900104;
    // The id of the message that tells a user of a refusal where the request's own answer does not
    // come.
    constexpr int32_t kNotice = 1;

    // Reads the bytes unchanged, with no newline translation, so two results can be compared for
    // an untouched file. A file that does not open gives an empty string.
    std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // One reply with its body already parsed. A reply with an empty body keeps its id and a null
    // document, so it can be looked for with Has but has no members to read.
    struct Parsed
    {
        int32_t id = 0;
        JsonDocument json;
    };

    class ClubBookTest : public ::testing::Test
    {
    protected:
        // A list, because adding an element never moves the earlier ones: references handed out by
        // Only stay valid until the test ends.
        std::list<std::vector<Parsed>> m_Kept;  // replies whose documents a test still reads
        // Every test gets a folder and a book of its own. The run file does not exist yet at this
        // load, so the book starts from the data file, and a change made by one test cannot reach
        // another.
        void SetUp() override
        {
            // mkdtemp writes the folder's real name over the six X characters, so this has to be a
            // writable array and not a pointer to a literal.
            char path[] = "/tmp/morva_club_book_XXXXXX";
            ASSERT_NE(mkdtemp(path), nullptr);
            m_Folder = path;
            m_RunFile = m_Folder + "/clubs.json";
            std::string error;
            ASSERT_TRUE(m_Book.Load(kDataFile, m_RunFile, &error)) << error;
        }
        void TearDown() override { EXPECT_EQ(system(("rm -rf '" + m_Folder + "'").c_str()), 0); }

        // Passes one request straight to the book, with no network between, and parses every
        // reply. The user's name is made up from the id, and a body that is not valid JSON fails
        // the test whatever it goes on to check.
        std::vector<Parsed> Send(int32_t user, int32_t id, const std::string& body = std::string())
        {
            std::vector<Parsed> out;
            for (const ClubReply& r : m_Book.Handle(user, "玩家" + std::to_string(user), id, body))
            {
                // The element is added first and filled in place, so the parsed document is never
                // copied.
                out.emplace_back();
                out.back().id = r.msgId;
                if (!r.body.empty())
                {
                    out.back().json.Parse(r.body.c_str(), r.body.size());
                    EXPECT_FALSE(out.back().json.HasParseError()) << r.body;
                }
            }
            return out;
        }
        // The one reply of that id, or a failed expectation.
        const JsonDocument& Only(const std::vector<Parsed>& replies, int32_t id)
        {
            // Static, so the reference returned after a missing reply still points to a live
            // document. The test is already marked as failed by then and goes on with an empty
            // object.
            static JsonDocument none;
            // The result points into replies, so this overload is for a vector the caller has
            // named and keeps. The first match wins if an id comes twice.
            for (const Parsed& p : replies)
                if (p.id == id)
                    return p.json;
            ADD_FAILURE() << "no reply " << id;
            none.Parse("{}");
            return none;
        }
        // The same of replies that would end with the statement: the test keeps them.
        const JsonDocument& Only(std::vector<Parsed>&& replies, int32_t id)
        {
            // Temporaries choose this overload. Once stored, the vector is a named object, so the
            // call below goes to the overload above instead of back into this one.
            m_Kept.push_back(std::move(replies));
            return Only(m_Kept.back(), id);
        }
        static bool Has(const std::vector<Parsed>& replies, int32_t id)
        {
            for (const Parsed& p : replies)
                if (p.id == id)
                    return true;
            return false;
        }
        // The club ids in the order the answer lists them; empty for a user in no club.
        std::vector<int32_t> ListedClubs(int32_t user)
        {
            std::vector<int32_t> ids;
            const auto replies = Send(user, 70005);
            for (const auto& c : Only(replies, 70005)["Clubs"].GetArray())
                ids.push_back(c["ClubId"].GetInt());
            return ids;
        }
        // The user's role in the club as message 70015 reports it, or -1 if the club is in neither
        // of its two lists. Both are searched, so a caller need not know which list a role belongs
        // to.
        int32_t RoleIn(int32_t user, int32_t club)
        {
            const auto replies = Send(user, 70015);
            const JsonDocument& counts = Only(replies, 70015);
            for (const char* list : {"First", "Second"})
                for (const auto& e : counts[list].GetArray())
                    if (e["ClubId"].GetInt() == club)
                        return e["Role"].GetInt();
            return -1;
        }
        // Reads one of the version numbers a client polls, chosen by member name. Tests call it
        // before and after a request to see whether that request counts as a change.
        int64_t Version(int32_t user, int32_t club, const char* which)
        {
            const auto replies = Send(user, 70024, "{\"Int1\":" + std::to_string(club) + "}");
            return Only(replies, 70024)[which].GetInt64();
        }
        // The name is given as a piece of JSON, with its quotes, so that a test can also send
        // something that is not a text, such as the number 7.
        std::vector<Parsed> Create(int32_t user, const std::string& nameJson) { return Send(user, 70001, "{\"Text1\":" + nameJson + ",\"Text2\":\"\"}"); }
        std::vector<Parsed> Join(int32_t user, int32_t club) { return Send(user, 70011, "{\"Int1\":" + std::to_string(club) + "}"); }
        // Kind 1 is a user leaving and kind 0 the owner removing the target. For leaving, user and
        // target have to be the same.
        std::vector<Parsed> Leave(int32_t user, int32_t club, int32_t target, int32_t kind)
        {
            return Send(user, 70012, "{\"Int1\":" + std::to_string(club) + ",\"Int2\":" + std::to_string(target) + ",\"Int3\":" + std::to_string(kind) + "}");
        }

        std::string m_Folder;
        std::string m_RunFile;
        ClubBook m_Book;
    };

    TEST_F(ClubBookTest, EnteringListsOnlyTheUsersClubsWithTheirCounts)
    {
        const auto enter = Send(kPlayer, 70027);
        ASSERT_EQ(enter.size(), 1u);
        EXPECT_EQ(enter[0].id, 70027);
        EXPECT_TRUE(ListedClubs(kPlayer).empty());
        EXPECT_EQ(ListedClubs(kOpenOwner), std::vector<int32_t>({kOpenClub}));
        const auto list = Send(kOpenOwner, 70005);
        const auto& club = Only(list, 70005)["Clubs"][0];
        EXPECT_STREQ(club["Name"].GetString(), "星期五牌友会");
        EXPECT_EQ(club["ValueA"].GetInt(), 120);  // the club's cards
        EXPECT_EQ(club["ValueB"].GetInt(), 3);    // its members
        EXPECT_EQ(RoleIn(kOpenOwner, kOpenClub), ClubBook::kOwnerRole);
        EXPECT_EQ(RoleIn(900102, kOpenClub), ClubBook::kMemberRole);
    }

    TEST_F(ClubBookTest, CreationChecksTheNameAsTheClientDoesAndMore)
    {
        struct Case
        {
            const char* nameJson;
            bool created;
            const char* listedName;
        };
        // The length limit counts characters and not bytes: the accepted name of 16 characters
        // takes 48 bytes in UTF-8, and one more character is refused. Blanks around a name are cut
        // before it is stored, so a name of blanks alone counts as empty.
        const Case cases[] = {
            {"\"\"", false, nullptr},
            {"\"   \"", false, nullptr},
            {"\"a'b\"", false, nullptr},
            {"\"a:b\"", false, nullptr},
            {"\"line\\nbreak\"", false, nullptr},
            {"\"一二三四五六七八九十一二三四五六七\"", false, nullptr},  // 17 characters
            {"7", false, nullptr},                                    // not a text: no answer at all
            {"\"一二三四五六七八九十一二三四五六\"", true, "一二三四五六七八九十一二三四五六"},
            {"\"  新俱乐部 \"", true, "新俱乐部"},
        };
        // Follows the expected number of clubs through the loop: unchanged after a refused name,
        // one higher after an accepted one.
        size_t clubs = m_Book.ClubCount();
        for (const Case& c : cases)
        {
            const auto replies = Create(kPlayer, c.nameJson);
            EXPECT_EQ(Has(replies, 70001), c.created) << c.nameJson;
            if (!c.created)
            {
                EXPECT_EQ(m_Book.ClubCount(), clubs) << c.nameJson;
                // A refused name brings a notice, while a body whose name has the wrong type is
                // dropped without any reply.
                EXPECT_EQ(Has(replies, kNotice), std::string(c.nameJson) != "7") << c.nameJson;
                continue;
            }
            EXPECT_EQ(m_Book.ClubCount(), ++clubs);
            const auto list = Send(kPlayer, 70005);
            const auto& listed = Only(list, 70005)["Clubs"];
            ASSERT_GT(listed.Size(), 0u);
            // A new club is expected at the end of its owner's list. The second accepted name
            // depends on this, as the first club is still listed before it.
            const auto& club = listed[listed.Size() - 1];
            EXPECT_STREQ(club["Name"].GetString(), c.listedName);
            // Club numbers have six digits, and the loader refuses a file with a shorter one.
            EXPECT_GE(club["ClubId"].GetInt(), 100000);
            EXPECT_LE(club["ClubId"].GetInt(), 999999);
            EXPECT_EQ(RoleIn(kPlayer, club["ClubId"].GetInt()), ClubBook::kOwnerRole);
        }
    }

    TEST_F(ClubBookTest, OneUserOwnsAtMostFiveClubs)
    {
        for (int i = 0; i < ClubBook::kClubsPerUser; ++i)
            EXPECT_TRUE(Has(Create(kGuest, "\"club" + std::to_string(i) + "\""), 70001)) << i;
        // The refusal must come both ways: no answer under the request's own id, and a notice to
        // the user.
        const auto sixth = Create(kGuest, "\"club6\"");
        EXPECT_FALSE(Has(sixth, 70001));
        EXPECT_TRUE(Has(sixth, kNotice));
    }

    TEST_F(ClubBookTest, ChangesGoToTheRunFileAndAreReadBackNotTheDataFile)
    {
        // Taken before the first change, to prove below that creating and joining leave the data
        // file byte for byte as it was.
        const std::string data = Slurp(kDataFile);
        ASSERT_TRUE(Has(Create(kPlayer, "\"留存\""), 70001));
        ASSERT_TRUE(Has(Join(kPlayer, kOpenClub), 70011));
        EXPECT_EQ(Slurp(kDataFile), data);
        // A second book on the same two paths stands for a restart. It must find the created club
        // and the new membership, which only the run file has.
        ClubBook again;
        std::string error;
        ASSERT_TRUE(again.Load(kDataFile, m_RunFile, &error)) << error;
        EXPECT_EQ(again.ClubCount(), m_Book.ClubCount());
        EXPECT_TRUE(again.IsMember(kOpenClub, kPlayer));
        // A second club made after the reload takes a new number.
        const auto replies = again.Handle(kGuest, "g", 70001, "{\"Text1\":\"另一个\",\"Text2\":\"\"}");
        ASSERT_EQ(replies.size(), 1u);
        // The first book does not see what the second one does, so its count still serves as the
        // number before this creation.
        EXPECT_EQ(again.ClubCount(), m_Book.ClubCount() + 1);
    }

    TEST_F(ClubBookTest, JoiningByNumber)
    {
        struct Case
        {
            int32_t user;
            int32_t club;
            int32_t kind;     // 0 answered, 1 refused
            bool memberAfter;
            bool listFollows;
        };
        // The rows run in order on one book and build on each other: the second is refused only
        // because the first made the player a member, and the fifth repeats the application of the
        // fourth.
        const Case cases[] = {
            {kPlayer, kOpenClub, 0, true, true},       // an open club takes the player at once
            {kPlayer, kOpenClub, 1, true, false},      // already in it
            {kPlayer, 999999, 1, false, false},        // no such club
            {kPlayer, kApprovalClub, 0, false, false}, // waits for the owner
            {kPlayer, kApprovalClub, 0, false, false}, // asking again makes no second application
        };
        for (const Case& c : cases)
        {
            // This version belongs to the user's own list of clubs. It can be read for a club the
            // user is not in, or one that does not exist, and must change only when the user
            // really joins.
            const int64_t counts = Version(c.user, c.club, "CountsVersion");
            const auto replies = Join(c.user, c.club);
            const JsonDocument& answer = Only(replies, 70011);
            // An application that waits for the owner also answers 0. What sets it apart from a
            // real join is that the user is no member and gets no new list.
            EXPECT_EQ(answer["Kind"].GetInt(), c.kind) << c.club;
            EXPECT_STRNE(answer["Text1"].GetString(), "") << c.club;
            EXPECT_EQ(m_Book.IsMember(c.club, c.user), c.memberAfter) << c.club;
            // After a successful join the book sends the club list along unasked, so the client
            // need not request it.
            EXPECT_EQ(Has(replies, 70005), c.listFollows) << c.club;
            EXPECT_EQ(Version(c.user, c.club, "CountsVersion") != counts, c.listFollows) << c.club;
        }
        EXPECT_EQ(RoleIn(kPlayer, kOpenClub), ClubBook::kMemberRole);

        // Only the owner sees the application, and accepting it makes the member.
        const std::string ask = "{\"Int1\":" + std::to_string(kApprovalClub) + "}";
        // One application, although the player asked twice.
        EXPECT_EQ(Only(Send(kApprovalOwner, 70017, ask), 70017)["Applications"].Size(), 1u);
        ASSERT_TRUE(Has(Join(kGuest, kOpenClub), 70011));
        // The guest is a member here but not the owner, and gets an answer with an empty list, not
        // a notice.
        EXPECT_EQ(Only(Send(kGuest, 70017, "{\"Int1\":" + std::to_string(kOpenClub) + "}"), 70017)["Applications"].Size(), 0u);
        const int id = Only(Send(kApprovalOwner, 70017, ask), 70017)["Applications"][0]["Int1"].GetInt();
        // Int1 is the application's id, not the club's, and Int2 is the decision, with 1 to
        // accept.
        const std::string accept = "{\"Int1\":" + std::to_string(id) + ",\"Int2\":1}";
        // A refused attempt must leave the application open, or the owner's own accept two steps
        // on would fail.
        EXPECT_EQ(Only(Send(kPlayer, 70018, accept), 70018)["Result"].GetInt(), 0);  // not the owner
        EXPECT_FALSE(m_Book.IsMember(kApprovalClub, kPlayer));
        EXPECT_EQ(Only(Send(kApprovalOwner, 70018, accept), 70018)["Result"].GetInt(), 1);
        EXPECT_TRUE(m_Book.IsMember(kApprovalClub, kPlayer));
        EXPECT_EQ(Only(Send(kApprovalOwner, 70018, accept), 70018)["Result"].GetInt(), 0);  // handled already
    }

    TEST_F(ClubBookTest, MembersComeInPagesOfTen)
    {
        // 3 members in the data and 20 joining: 23.
        for (int32_t u = 0; u < 20; ++u)
            ASSERT_TRUE(Has(Join(200000 + u, kOpenClub), 70011));
        struct Case
        {
            int32_t page;
            size_t rows;
            int32_t firstUser;
        };
        // Members stand in the order they joined, the data's three first. Page 1 starts at index
        // 10, which is joiner 10 - 3 = 7, so user 200007; page 2 starts at index 20 with 200017
        // and has the last 3. Page -1 asks for all 23 at once, while any other page outside the
        // range is empty.
        const Case cases[] = {{0, 10, kOpenOwner}, {1, 10, 200007}, {2, 3, 200017}, {3, 0, 0}, {-1, 23, kOpenOwner}, {-5, 0, 0}};
        for (const Case& c : cases)
        {
            const auto replies = Send(kOpenOwner, 70016, "{\"Int1\":" + std::to_string(kOpenClub) + ",\"Int2\":" + std::to_string(c.page) + ",\"Int3\":10}");
            const JsonDocument& page = Only(replies, 70016);
            // The count is the club's total and not the rows sent, so it is 23 even for an empty
            // page.
            EXPECT_EQ(page["MemberCount"].GetInt(), 23) << c.page;
            ASSERT_EQ(page["Members"].Size(), c.rows) << c.page;
            if (c.rows > 0)
            {
                EXPECT_EQ(page["Members"][0]["UserId"].GetInt(), c.firstUser) << c.page;
                EXPECT_TRUE(page["Members"][0]["Info"].HasMember("Role")) << c.page;
            }
        }
        // A page larger than ten is cut to ten.
        const auto big = Send(kOpenOwner, 70016, "{\"Int1\":" + std::to_string(kOpenClub) + ",\"Int2\":0,\"Int3\":50}");
        EXPECT_EQ(Only(big, 70016)["Members"].Size(), 10u);
    }

    TEST_F(ClubBookTest, LeavingAndRemovingFollowTheRoles)
    {
        ASSERT_TRUE(Has(Join(kPlayer, kOpenClub), 70011));
        ASSERT_TRUE(Has(Join(kGuest, kOpenClub), 70011));
        struct Case
        {
            int32_t user, target, kind, result;
            bool targetStays;
        };
        // Order matters: the first three rows are refused and leave both users in the club, the
        // fourth and fifth take them out one by one, and the last repeats a leave that has already
        // happened.
        const Case cases[] = {
            {kOpenOwner, kOpenOwner, 1, 0, true},  // an owner does not leave
            {kPlayer, kGuest, 1, 0, true},         // nobody leaves for another
            {kPlayer, kGuest, 0, 0, true},         // only the owner removes
            {kOpenOwner, kGuest, 0, 1, false},     // the owner removes a member
            {kPlayer, kPlayer, 1, 1, false},       // a member leaves
            {kPlayer, kPlayer, 1, 0, false},       // and is no longer there to leave
        };
        for (const Case& c : cases)
        {
            // Read as the owner, who stays in the club throughout. A user who has left reads
            // version 0, which would look like a change by itself.
            const int64_t clubVersion = Version(kOpenOwner, kOpenClub, "ClubVersion");
            const JsonDocument& answer = Only(Leave(c.user, kOpenClub, c.target, c.kind), 70012);
            EXPECT_EQ(answer["Result"].GetInt(), c.result) << c.user << " " << c.target;
            EXPECT_EQ(answer["Kind"].GetInt(), c.kind);
            EXPECT_EQ(m_Book.IsMember(kOpenClub, c.target), c.targetStays) << c.user << " " << c.target;
            // The version must move exactly when the request succeeds, so a refused one does not
            // make clients fetch the club again.
            EXPECT_EQ(Version(kOpenOwner, kOpenClub, "ClubVersion") != clubVersion, c.result == 1);
        }
        EXPECT_TRUE(ListedClubs(kPlayer).empty());
        EXPECT_EQ(RoleIn(kPlayer, kOpenClub), -1);
    }

    TEST_F(ClubBookTest, MessagesComeNewestFirstAfterTheLastIdHeld)
    {
        const std::string club = std::to_string(kOpenClub);
        // Int2 is the last message id the client holds, and 0 means it holds none, so all three
        // messages of the data come back.
        const auto first = Send(kOpenOwner, 70009, "{\"Int1\":" + club + ",\"Long1\":0,\"Int2\":0}");
        const JsonDocument& page = Only(first, 70009);
        ASSERT_EQ(page["Messages"].Size(), 3u);
        // The client sends this number back as the last id it holds, as the next request does.
        EXPECT_EQ(page["Int2"].GetInt(), 3);
        EXPECT_EQ(page["Messages"][0]["Id"].GetInt(), 3);
        EXPECT_EQ(page["Messages"][2]["Id"].GetInt(), 1);
        EXPECT_GT(page["Messages"][0]["State"].GetInt(), 0);  // shown
        // Long1 of the answer is the club's messages version, the same number the poll gives as
        // MessagesVersion.
        const int64_t version = page["Long1"].GetInt64();

        // With nothing newer there is still an answer, only with an empty list.
        const auto none = Send(kOpenOwner, 70009, "{\"Int1\":" + club + ",\"Long1\":0,\"Int2\":3}");
        EXPECT_EQ(Only(none, 70009)["Messages"].Size(), 0u);

        // A join is logged: one newer message and a new messages version.
        ASSERT_TRUE(Has(Join(kPlayer, kOpenClub), 70011));
        EXPECT_NE(Version(kOpenOwner, kOpenClub, "MessagesVersion"), version);
        const auto after = Send(kOpenOwner, 70009, "{\"Int1\":" + club + ",\"Long1\":0,\"Int2\":3}");
        ASSERT_EQ(Only(after, 70009)["Messages"].Size(), 1u);
        // Ids grow with each message, and a client relies on that when it asks for what came after
        // its last one. The test asks for a larger id, not for the next number exactly.
        EXPECT_GT(Only(after, 70009)["Messages"][0]["Id"].GetInt(), 3);
    }

    TEST_F(ClubBookTest, OnlyMembersReadAClubAndOnlyTheOwnerChangesIt)
    {
        const std::string club = std::to_string(kOpenClub);
        struct Case
        {
            int32_t id;
            std::string body;
        };
        // Each body is well formed and names an existing club, so the only ground for refusing the
        // player is not being a member.
        const Case reads[] = {
            {70004, "{\"Long1\":0,\"Int1\":" + club + "}"},
            {70009, "{\"Int1\":" + club + ",\"Long1\":0,\"Int2\":0}"},
            {70016, "{\"Int1\":" + club + ",\"Int2\":0,\"Int3\":10}"},
            {70017, "{\"Int1\":" + club + "}"},
            {70021, "{\"Int1\":" + club + ",\"Int2\":1}"},
            {70007, "{\"Int1\":" + club + ",\"Int2\":5}"},
        };
        for (const Case& c : reads)
        {
            const auto outsider = Send(kPlayer, c.id, c.body);
            EXPECT_FALSE(Has(outsider, c.id)) << c.id;
            EXPECT_TRUE(Has(outsider, kNotice)) << c.id;
            // User 900102 is a plain member, so this shows that reading does not need the owner's
            // role. The transfer is left out because it changes the club's cards; its amounts are
            // tested below.
            if (c.id != 70007)
                EXPECT_TRUE(Has(Send(900102, c.id, c.body), c.id)) << c.id;
        }
        // The owner's table list as the data has it.
        const JsonDocument& tables = Only(Send(kOpenOwner, 70004, reads[0].body), 70004);
        ASSERT_EQ(tables["Tables"].Size(), 2u);
        EXPECT_EQ(tables["Tables"][0]["ClubId"].GetInt(), kOpenClub);
        EXPECT_EQ(tables["Tables"][0]["Rules"]["TotalRounds"].GetInt(), 8);
        EXPECT_EQ(tables["Tables"][0]["Rules"]["LimitValue"].GetInt(), 3);  // seats
        EXPECT_EQ(tables["Tables"][0]["Count"].GetInt(), 2);                // seated

        struct Change
        {
            int32_t user;
            int32_t id;
            std::string body;
            bool done;
        };
        // Each refused row misses on one point: the sender is not the owner, the announcement has
        // 121 characters, Int3 is 2 where the remark needs 3, or user 123 is not in the club. The
        // accepted rows show that the same request passes once that point is right.
        const Change changes[] = {
            {900102, 70006, "{\"Int1\":" + club + ",\"Text1\":\"新公告\"}", false},
            {kOpenOwner, 70006, "{\"Int1\":" + club + ",\"Text1\":\"" + std::string(121, 'x') + "\"}", false},
            {kOpenOwner, 70006, "{\"Int1\":" + club + ",\"Text1\":\"新公告\"}", true},
            {900102, 70014, "{\"Int1\":" + club + ",\"Int2\":900103,\"Int3\":3,\"Text1\":\"雨\"}", false},
            {kOpenOwner, 70014, "{\"Int1\":" + club + ",\"Int2\":900103,\"Int3\":2,\"Text1\":\"雨\"}", false},
            {kOpenOwner, 70014, "{\"Int1\":" + club + ",\"Int2\":123,\"Int3\":3,\"Text1\":\"雨\"}", false},
            {kOpenOwner, 70014, "{\"Int1\":" + club + ",\"Int2\":900103,\"Int3\":3,\"Text1\":\"雨\"}", true},
        };
        // A refused change is answered under its own id with Result 0, unlike the reads above,
        // where an outsider gets a notice instead.
        for (const Change& c : changes)
            EXPECT_EQ(Only(Send(c.user, c.id, c.body), c.id)["Result"].GetInt(), c.done ? 1 : 0) << c.id << " " << c.body.substr(0, 40);
        EXPECT_STREQ(Only(Send(kOpenOwner, 70005), 70005)["Clubs"][0]["TextC"].GetString(), "新公告");
        const JsonDocument& members = Only(Send(kOpenOwner, 70016, reads[2].body), 70016);
        EXPECT_STREQ(members["Members"][2]["Info"]["Remark"].GetString(), "雨");

        struct Transfer
        {
            int32_t amount;
            bool done;
        };
        // The amounts sit at the edges of the allowed range: zero, a negative number and one above
        // the longest transfer are refused, and an ordinary 30 goes through.
        for (const Transfer& t : {Transfer{0, false}, Transfer{-3, false}, Transfer{ClubBook::kLongestTransfer + 1, false}, Transfer{30, true}})
        {
            const auto replies = Send(kOpenOwner, 70007, "{\"Int1\":" + club + ",\"Int2\":" + std::to_string(t.amount) + "}");
            EXPECT_EQ(Has(replies, 70007), t.done) << t.amount;
        }
        // The club starts with 120 cards, and 120 + 30 = 150 also proves that the three refused
        // amounts moved nothing.
        EXPECT_EQ(Only(Send(kOpenOwner, 70005), 70005)["Clubs"][0]["ValueA"].GetInt(), 150);
    }

    TEST_F(ClubBookTest, SlotsStateAndBadBodies)
    {
        const std::string club = std::to_string(kOpenClub);
        for (int kind = 1; kind <= 3; ++kind)
        {
            const JsonDocument& slot = Only(Send(kOpenOwner, 70021, "{\"Int1\":" + club + ",\"Int2\":" + std::to_string(kind) + "}"), 70021);
            EXPECT_EQ(slot["Kind"].GetInt(), kind);
            // Kind 3 is a valid kind with no records in the data, so it gets an answer with an
            // empty list. Kind 4 below does not exist and gets no answer at all.
            EXPECT_EQ(slot["Records"].Size(), kind == 3 ? 0u : 1u);
        }
        EXPECT_TRUE(Send(kOpenOwner, 70021, "{\"Int1\":" + club + ",\"Int2\":4}").empty());
        // A club the user is not in reads as unchanged (versions 0), so the poll asks nothing.
        const JsonDocument& state = Only(Send(kPlayer, 70024, "{\"Int1\":" + club + "}"), 70024);
        EXPECT_EQ(state["ClubVersion"].GetInt64(), 0);
        EXPECT_EQ(state["TablesVersion"].GetInt64(), 0);
        // This version is the user's and not the club's, so it is above zero even where the club's
        // own versions read 0.
        EXPECT_GT(state["CountsVersion"].GetInt64(), 0);
        EXPECT_GT(Version(kOpenOwner, kOpenClub, "TablesVersion"), 0);
        // The five bodies are empty, not JSON, an array instead of an object, a text where a
        // number belongs, and a number too large for the field. They are sent as the owner, so the
        // silence comes from the body and not from missing rights, and not even a notice is sent.
        for (const char* bad : {"", "nonsense", "[]", "{\"Int1\":\"100001\"}", "{\"Int1\":1e99}"})
            for (int32_t id : {70004, 70006, 70009, 70011, 70012, 70014, 70016, 70018, 70024})
                EXPECT_TRUE(Send(kOpenOwner, id, bad).empty()) << id << " " << bad;
        // This id gets no reply even with a body that parses.
        EXPECT_TRUE(Send(kOpenOwner, 70002, "{}").empty());
    }

    TEST_F(ClubBookTest, MembersLeftOutOfABodyReadAsTheirDefault)
    {
        // The client writes no member at its default: page 0, kind 0, refuse 0.
        const std::string club = std::to_string(kOpenClub);
        const JsonDocument& page = Only(Send(kOpenOwner, 70016, "{\"Int1\":" + club + ",\"Int3\":10}"), 70016);
        EXPECT_EQ(page["Int2"].GetInt(), 0);
        EXPECT_EQ(page["Members"].Size(), 3u);
        const JsonDocument& messages = Only(Send(kOpenOwner, 70009, "{\"Int1\":" + club + "}"), 70009);
        EXPECT_EQ(messages["Messages"].Size(), 3u);
        // Removing (kind 0) a member with the kind left out.
        ASSERT_TRUE(Has(Join(kPlayer, kOpenClub), 70011));
        // The kind left out reads as 0, a removal, which the owner may do. Read as 1 it would be a
        // leave on behalf of somebody else and be refused.
        EXPECT_EQ(Only(Send(kOpenOwner, 70012, "{\"Int1\":" + club + ",\"Int2\":" + std::to_string(kPlayer) + "}"), 70012)["Result"].GetInt(), 1);
        EXPECT_FALSE(m_Book.IsMember(kOpenClub, kPlayer));
        // Refusing (0) an application with the answer left out.
        ASSERT_TRUE(Has(Join(kPlayer, kApprovalClub), 70011));
        const int id = Only(Send(kApprovalOwner, 70017, "{\"Int1\":" + std::to_string(kApprovalClub) + "}"), 70017)["Applications"][0]["Int1"].GetInt();
        // Result 1 says that the application was dealt with, not that it was accepted; the
        // membership check below tells the two apart.
        EXPECT_EQ(Only(Send(kApprovalOwner, 70018, "{\"Int1\":" + std::to_string(id) + "}"), 70018)["Result"].GetInt(), 1);
        EXPECT_FALSE(m_Book.IsMember(kApprovalClub, kPlayer));
        // A name left out is an empty name.
        EXPECT_TRUE(Has(Send(kPlayer, 70001, "{}"), kNotice));
    }

    TEST(ClubBookLoadTest, RefusesClubFilesThatDoNotRead)
    {
        // This test stands outside the fixture because it needs books whose loading fails, so it
        // makes and removes its own folder.
        char path[] = "/tmp/morva_club_file_XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        const std::string folder = path;
        // After the text that is not JSON and the clubs given as an object, the club rows each
        // break a single rule. The sixth text uses one club number twice, and the last has four
        // slot lists where the kinds run from 1 to 3.
        const char* cases[] = {
            "not json",
            "{\"clubs\":{}}",
            "{\"clubs\":[{\"id\":5,\"name\":\"x\",\"members\":[{\"userId\":1,\"role\":0}]}]}",          // not six digits
            "{\"clubs\":[{\"id\":100001,\"name\":\"a'b\",\"members\":[{\"userId\":1,\"role\":0}]}]}",   // a bad name
            "{\"clubs\":[{\"id\":100001,\"name\":\"x\",\"members\":[{\"userId\":1,\"role\":5}]}]}",     // no owner
            "{\"clubs\":[{\"id\":100001,\"name\":\"x\",\"members\":[{\"userId\":1,\"role\":0}]},{\"id\":100001,\"name\":\"y\",\"members\":[{\"userId\":2,\"role\":0}]}]}",
            "{\"slots\":[[],[],[],[]]}",
        };
        for (const char* text : cases)
        {
            const std::string file = folder + "/clubs.json";
            // The stream is a temporary that closes at the end of this statement, so the whole
            // text is on disk before Load reads it. Opening it also cuts off what the previous
            // case left.
            std::ofstream(file) << text;
            ClubBook book;
            std::string error;
            EXPECT_FALSE(book.Load(file, folder + "/run.json", &error)) << text;
            // The error has to name the file, so that whoever starts the platform can see which
            // one to correct.
            EXPECT_NE(error.find(file), std::string::npos) << error;
        }
        ClubBook book;
        std::string error;
        // A missing data file is an error, whereas a missing run file is the normal first start,
        // as SetUp shows.
        EXPECT_FALSE(book.Load(folder + "/missing.json", folder + "/run.json", &error));
        EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
    }
}
