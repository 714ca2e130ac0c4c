// What the local platform's table host takes from clients: game logins, joins, leaves and
// table messages of card game 1 from four connections of three signed-in users, tampered
// with as a client may, with the clock moved on and connections closed between them. The
// host runs on a virtual server (no sockets); its tables are both variants of the
// repository's catalogue shape. The input is chunks of an op byte, a connection byte (1..4)
// and a 16-bit length with that many bytes:
//   op % 8 == 0: a frame: its id picked by the first byte (the ids the host takes and two it
//                does not), the header's user by the second, the rest its body
//   1: a play message: the connection's last table with myPlay's text from the bytes
//   2: the bytes, zero-padded to 16, as an automatic-play notice
//   3: the bytes Base64-encoded as a table message
//   4: the client closes        5: the clock moves on (the first byte in tenths of a second)
//   6: a frame whose checksum is bad
//   7: the game login of the connection's user, then a join of the level and entry the
//      first two bytes pick
// After each chunk: nothing went to a closed connection, and every table record sent reads
// as a record of its table: card values that exist, none shown twice, each seat's unused
// cards as many as its cards-left count (16 at most). At the end the clock runs on until the
// tables are done with.
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/Games/Shed/ShedCards.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/VirtualServer.h"

namespace
{
    constexpr int kIntakeConnections = 4;
    constexpr int32_t kIntakeFirstUser = 100001;
    constexpr int kIntakeUsers = 3;
    constexpr int32_t kIntakeTableMessage = 15004;
    constexpr const char kIntakeCatalogue[] =
        "{\"tables\":[{\"entry\":1,\"messageGame\":1,\"rules\":\"shed\",\"name\":\"3\",\"seats\":3,\"turnSeconds\":24,\"bots\":[\"a\",\"b\"],"
        "\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":100,\"minCoins\":20000,\"maxCoins\":1000000},"
        "{\"stake\":500,\"minCoins\":90000,\"maxCoins\":9000000}]},"
        "{\"entry\":2,\"messageGame\":1,\"rules\":\"shed\",\"name\":\"2\",\"seats\":2,\"turnSeconds\":14,\"bots\":[\"a\"],"
        "\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":20,\"minCoins\":0,\"maxCoins\":100000},"
        "{\"stake\":30,\"minCoins\":0,\"maxCoins\":100000}]}]}";

    class IntakeAccounts final : public tablehost::TableAccounts
    {
    public:
        bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const override
        {
            if (userId < kIntakeFirstUser || userId >= kIntakeFirstUser + kIntakeUsers)
                return false;
            *account = "user" + std::to_string(userId);
            *playerJson = "{\"UserId\":" + std::to_string(userId) + ",\"Nickname\":\"n\",\"Coins\":" + std::to_string(m_Coins[userId - kIntakeFirstUser]) + "}";
            return true;
        }
        bool ApplyCoins(std::vector<CoinChange>* changes) override
        {
            if (++m_Writes % 5 == 0)
                return false;  // now and then the write fails
            for (CoinChange& c : *changes)
            {
                int64_t& coins = m_Coins[c.userId - kIntakeFirstUser];
                coins = coins + c.delta < 0 ? 0 : coins + c.delta;
                c.after = coins;
            }
            return true;
        }

    private:
        int64_t m_Coins[kIntakeUsers] = {50000, 1000, 0};
        int m_Writes = 0;
    };

    // A table record as its table would write it.
    void CheckRecord(const std::string& body)
    {
        std::string bytes;
        if (!shedhost::DecodeRecordText(body, &bytes))
            fuzz::Fail("a table message that is not Base64");
        if ((int)bytes.size() == shedhost::kNoticeBytes)
            return;
        const int seats = (int)bytes.size() == shedhost::MessageBytes(3) ? 3 : (int)bytes.size() == shedhost::MessageBytes(2) ? 2 : 0;
        if (seats == 0)
            fuzz::Fail("a table record of no size of either variant");
        shedhost::TableState state(seats);
        shedhost::CardSet cards;
        if (!shedhost::ReadPlayMessage(bytes, seats, &state, &cards))
            fuzz::Fail("a play message that does not read");
        std::set<int> shown;
        int unused[4] = {};
        for (const shedhost::CardRecord& c : cards.cards)
        {
            if (c.value != 0 && c.value != shedhost::kFaceDown)
            {
                if (!shedhost::InDeck(c.value) || !shown.insert(c.value).second)
                    fuzz::Fail("a card shown that is not in the deck, or twice");
                if (shedhost::RankOf(c.value) != c.rank)
                    fuzz::Fail("a card shown with another rank");
            }
            if (c.value != 0 && (c.owner < 1 || c.owner > seats))
                fuzz::Fail("a card of no seat");
            if (c.value != 0 && c.used == 0)
                ++unused[c.owner];
        }
        for (int s = 1; s <= seats; ++s)
            if (state.cardsLeft[(size_t)s - 1] < 0 || state.cardsLeft[(size_t)s - 1] > shedhost::kHandSize ||
                unused[s] != state.cardsLeft[(size_t)s - 1])
                fuzz::Fail("a seat's cards left that are not its cards in hand");
        if (state.turnSeat > seats)
            fuzz::Fail("a turn of no seat");
    }

    loopback::Frame FrameOf(int connection, int32_t msgId, int32_t userId, const std::string& body)
    {
        loopback::Frame frame;
        frame.connection = connection;
        frame.msgId = msgId;
        frame.userId = userId;
        frame.version = wire::kProtocolVersion;
        frame.body = body;
        frame.checksumValid = true;
        return frame;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tablehost::TableCatalogue catalogue;
    std::string error;
    if (!tablehost::ReadTableCatalogue(kIntakeCatalogue, &catalogue, &error))
        fuzz::Fail("the catalogue does not read");
    IntakeAccounts accounts;
    tablehost::TableHostOptions options;
    options.seed = 1;
    options.log = [](const std::string&) {};
    tablehost::TableHost host(catalogue, localplatform::TableRulesKinds(), accounts, options);
    virtual_server::VirtualServer server(host);
    const std::vector<int32_t> ids = [&] {
        std::vector<int32_t> taken = host.MessageIds();
        taken.push_back(15002);  // the host's own reply
        taken.push_back(25004);  // a message game it does not have
        return taken;
    }();
    for (int c = 1; c <= kIntakeConnections; ++c)
        server.Open(c);
    std::string lastTable[kIntakeConnections + 1];
    size_t checked = 0;
    auto checkSent = [&] {
        if (server.sendsToClosed != 0)
            fuzz::Fail("the host sent to a closed connection");
        for (; checked < server.sent.size(); ++checked)
        {
            const virtual_server::VirtualServer::Sent& s = server.sent[checked];
            if (s.frame.msgId != kIntakeTableMessage)
                continue;
            CheckRecord(s.frame.body);
            std::string bytes;
            shedhost::DecodeRecordText(s.frame.body, &bytes);
            if ((int)bytes.size() != shedhost::kNoticeBytes)
                lastTable[s.connection] = bytes;
        }
    };

    fuzz::Input input(data, size);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int connection = 1 + input.Byte() % kIntakeConnections;
        const size_t length = (size_t)input.Byte() | (size_t)input.Byte() << 8;
        size_t taken = 0;
        const uint8_t* at = input.Take(length, taken);
        const std::string bytes(reinterpret_cast<const char*>(at), taken);
        const int32_t user = kIntakeFirstUser + (connection - 1) % kIntakeUsers;
        switch (op % 8)
        {
            case 0:
            {
                const int32_t id = ids[(bytes.empty() ? 0 : (uint8_t)bytes[0]) % ids.size()];
                const int32_t who = bytes.size() > 1 && (uint8_t)bytes[1] >= 128 ? kIntakeFirstUser + (uint8_t)bytes[1] % 5 : user;
                server.Receive(FrameOf(connection, id, who, bytes.size() > 2 ? bytes.substr(2) : std::string()));
                break;
            }
            case 1:
            {
                const std::string& table = lastTable[connection];
                const int seats = (int)table.size() == shedhost::MessageBytes(2) ? 2 : 3;
                shedhost::TableState state(seats);
                shedhost::CardSet cards;
                shedhost::ReadPlayMessage(table, seats, &state, &cards);
                state.myPlay.seat = bytes.empty() ? 0 : (uint8_t)bytes[0] % 4;
                state.myPlay.cardsText = bytes.size() > 1 ? bytes.substr(1) : std::string();
                server.Receive(FrameOf(connection, kIntakeTableMessage, user,
                                       shedhost::EncodeRecordText(shedhost::WritePlayMessage(state, cards))));
                break;
            }
            case 2:
            {
                std::string notice = bytes.substr(0, shedhost::kNoticeBytes);
                notice.resize(shedhost::kNoticeBytes, '\0');
                server.Receive(FrameOf(connection, kIntakeTableMessage, user, shedhost::EncodeRecordText(notice)));
                break;
            }
            case 3: server.Receive(FrameOf(connection, kIntakeTableMessage, user, shedhost::EncodeRecordText(bytes))); break;
            case 4: server.Hangup(connection); break;
            case 5: server.Advance(bytes.empty() ? 0.0 : (uint8_t)bytes[0] * 0.1); break;
            case 6:
            {
                loopback::Frame frame = FrameOf(connection, ids[(bytes.empty() ? 0 : (uint8_t)bytes[0]) % ids.size()], user, bytes);
                frame.checksumValid = false;
                server.Receive(frame);
                break;
            }
            case 7:
            {
                server.Receive(FrameOf(connection, 15000, user, "{}"));
                const int level = bytes.empty() ? 0 : (uint8_t)bytes[0] % 4;
                const int entry = bytes.size() < 2 ? 1 : 1 + (uint8_t)bytes[1] % 2;
                server.Receive(FrameOf(connection, 15001, user,
                                       "{\"level\":" + std::to_string(level) + ",\"mode\":" + std::to_string(entry) + ",\"extra\":-1}"));
                break;
            }
        }
        checkSent();
    }
    // Every seat left to the bots: the hands play out, the tables settle and wait.
    for (int c = 1; c <= kIntakeConnections; ++c)
        server.Hangup(c);
    server.Advance(3600.0);
    checkSent();
    if (server.PendingTimers() != 0)
        fuzz::Fail("a table holds timers with every player gone");
    return 0;
}
