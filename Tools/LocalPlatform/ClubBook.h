#pragma once
// [SECTION] The local platform's clubs: the club records, their members, tables, message logs,
// join applications and record slots, and the answers to the club messages of game id 7
// (message id 70000 + code). ClubFeature.cpp puts the book on the game server.
//   - Every request names its sender (a user signed in at the web host); what a request may
//     change is checked here against the sender's role (0 owner, kMemberRole a member): only
//     the owner changes the notice, the remarks, the members and the applications; an owner
//     does not leave. A refused request is answered with its failure (or a server notice
//     where the reply has no failure field) and changes nothing.
//   - Names and texts are checked as the client checks them and more: a club name is 1 to
//     kNameLongest characters without ' or :, no control character in any text.
//   - Versions: each club's record, table list and message log carry their own version and
//     each change moves it; the counts version moves with every membership change, so the
//     client's 70024 poll reloads what changed.
//   - A change is written at once to the run file (never the data file); a run file left by
//     an earlier run of the same folder is read in place of the data file's clubs.
// Not thread-safe by itself: the feature calls it under its lock.

#include <stdint.h>

#include <string>
#include <vector>

namespace localplatform
{
    struct ClubReply
    {
        int32_t msgId = 0;
        std::string body;
    };

    class ClubBook
    {
    public:
        static constexpr int32_t kOwnerRole = 0;
        static constexpr int32_t kMemberRole = 5;
        static constexpr size_t kNameLongest = 16;    // characters
        static constexpr size_t kTextLongest = 120;   // characters: notices, remarks, second texts
        static constexpr int32_t kPageSize = 10;      // members per 70016 page
        static constexpr int32_t kClubsPerUser = 5;   // clubs one user may own
        static constexpr int32_t kLongestTransfer = 100000;
        static constexpr int32_t kServerNoticeId = 1;

        // Reads the data file's clubs, or the run file's when one is there. False with the
        // file and the fault when the file does not read.
        bool Load(const std::string& dataFile, const std::string& runFile, std::string* error);

        // The replies to one request of a signed-in user (none for an id the book does not
        // answer or a body that does not read).
        std::vector<ClubReply> Handle(int32_t userId, const std::string& nickname, int32_t msgId, const std::string& body);

        // The ids the book answers.
        static std::vector<int32_t> MessageIds();

        // For tests and the log.
        size_t ClubCount() const { return m_Clubs.size(); }
        bool IsMember(int32_t clubId, int32_t userId) const;

        struct Member
        {
            int32_t userId = 0;
            std::string nickname;
            int32_t role = kMemberRole;
            std::string remark;
            int32_t online = 0;
        };
        struct Table
        {
            std::string text;
            int32_t roomId = 0;
            int32_t gameId = 0;
            int32_t totalRounds = 0;
            std::string ruleKey;
            int32_t seats = 0;  // the rules' seat limit
            int32_t count = 0;  // players seated
        };
        struct Message
        {
            int32_t id = 0;
            int32_t kind = 0;
            int32_t senderId = 0;
            std::string text;
        };
        struct Application
        {
            int32_t id = 0;
            int32_t userId = 0;
            std::string nickname;
        };
        struct SlotRecord
        {
            int32_t id = 0;
            std::string title;
            std::string detail;
            int32_t count = 0;
        };
        struct Club
        {
            int32_t id = 0;
            std::string name;
            std::string second;
            std::string notice;
            int32_t balance = 0;
            bool approval = false;  // a join waits for the owner
            int64_t clubVersion = 1;
            int64_t tablesVersion = 1;
            int64_t messagesVersion = 1;
            int64_t applicationsVersion = 1;
            std::vector<Member> members;
            std::vector<Table> tables;
            std::vector<Message> messages;
            std::vector<Application> applications;
        };

    private:
        Club* Find(int32_t clubId);
        Member* FindMember(Club& club, int32_t userId);
        void Changed();  // writes the run file
        std::string ClubListBody(int32_t userId) const;
        std::string CountsBody(int32_t userId) const;

        std::vector<Club> m_Clubs;
        std::vector<std::vector<SlotRecord>> m_Slots;  // kinds 1 to 3
        int64_t m_CountsVersion = 1;
        int32_t m_NextClubId = 0;
        int32_t m_NextApplicationId = 1;
        int32_t m_NextMessageId = 1;
        std::string m_RunFile;
    };
}
