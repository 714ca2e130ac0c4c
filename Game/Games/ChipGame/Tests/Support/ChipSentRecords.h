#pragma once
// What the chip tables' own senders put on the wire: a loopback game server the client is
// connected to, and the records of the table texts (5004 of the current game) it received,
// decoded from Base64. The expected records are written byte by byte from the records' layouts
// (little-endian int32 fields), not by the client's converter.
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Tests/GameTestSupport.h"
#include "Platform/ClassLibrary/Convert.h"

namespace chip_sent_records
{
    using Bytes = std::vector<uint8_t>;

    // Little-endian int32 fields, one after another.
    inline Bytes Ints(std::initializer_list<int32_t> values)
    {
        Bytes out;
        for (int32_t v : values)
            for (int k = 0; k < 4; ++k)
                out.push_back((uint8_t)(((uint32_t)v >> (8 * k)) & 0xFF));
        return out;
    }

    class SentRecords
    {
    public:
        static constexpr int32_t kGameId = 21;
        static constexpr int32_t kTableText = kGameId * 10000 + 5004;
        static constexpr int kWaitMs = 3000;

        // `root`: the game root the connection's messages are pumped through (a test's own).
        explicit SentRecords(quorax::Ref<game::GameRoot> root)
        {
            connection = std::make_unique<game_test::LoopbackConnection>(root);
            game::RequestApi::get_Instance()->gameId = kGameId;
            connected = connection->Connect();
        }
        ~SentRecords()
        {
            connection.reset();
            game::RequestApi::get_Instance()->gameId = 0;
        }

        // The first `count` records sent (fewer when fewer came within the wait).
        std::vector<Bytes> Records(size_t count)
        {
            std::vector<Bytes> out;
            for (const loopback::Frame& f : connection->FramesOf(kTableText, count, kWaitMs))
            {
                quorax::Ref<quorax::Array<uint8_t>> bytes = System::Convert::FromBase64String(quorax_test::Str(f.body.c_str()));
                out.emplace_back(bytes->data(), bytes->data() + bytes->get_Length());
            }
            return out;
        }

        bool connected = false;

    private:
        std::unique_ptr<game_test::LoopbackConnection> connection;
    };
}
