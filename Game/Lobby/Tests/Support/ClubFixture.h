/*
 * Runs the club service over a real local connection: Serve starts a server and connects the
 * client, and incoming messages pass through the router to the service. The service's event and
 * the log sink append to two lists that tests read back. Deliver skips the network and hands a
 * message straight to the router, while SentClubIds and LastBody look at what the client sent.
 * Client, service and model are shared between tests, so SetUp brings them back to a known state
 * and TearDown unhooks and clears them. Serve has to come before anything that reads sent frames,
 * as there is no server until then.
 */
#pragma once
// The club tests' fixture: the lobby fixture with the club service's model back at its start,
// the message router on the connection and, for tests that look at what the client sends, a
// loopback game server that records the frames (and runs the test's scripts).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/Tests/Support/LobbyFixture.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace club_test
{
    using namespace lobby_test;
    using game::SocketClient;
    namespace club = game::lobby_texts::club;

    // An upper limit for a pump, not a fixed delay.
    constexpr int kWaitMs = 5000;
    constexpr int32_t kMarker = 30099;  // a frame the server records after what came before it
    // Used both as the signed-in user and as the owner of the list that AddClub makes, so the
    // model's list belongs to the current user.
    constexpr int32_t kUser = 321;

    class ClubTest : public LobbyTest
    {
    protected:
        void SetUp() override
        {
            LobbyTest::SetUp();
            // The root is a singleton, so one left from an earlier test is used again and a new
            // one is made only when there is none.
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            root = game::GameRoot::get_Instance();
            client = SocketClient::get_Instance();
            // Closed first and drained afterwards, so that work the old connection had queued is
            // gone before the handlers below are added.
            client->Close(false);
            DrainRoot(root);
            client->BinaryFrames = true;
            api->sessionText = nullptr;
            api->myPlayer->UserId = kUser;
            api->userId = kUser;
            service = game::ClubService::get_Instance();
            model = service->clubModel;
            model->Reset();
            model->changed = nullptr;
            model->resetUserId = -1;
            game::ClubListModel::ClearStatics();
            // Kept in a field because TearDown has to remove the very same handler object; a newly
            // created one would not stand for this registration.
            router = SocketClient::MessageHandler::Create(&game::MessageRouter::OnMessage);
            client->add_MessageReceived(router);
            // Notes only the id and whether a record came with it, so tests can check the order of
            // events without holding on to the bodies.
            events = game::ClubService::MessageHandler::Create([this](Ref<game::MsgHead> header, Ref<System::Object> body) {
                received.emplace_back(header->MsgId, body.Get() != nullptr);
            });
            service->add_messageReceived(events);
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t level, Ref<System::String> text) { lines.emplace_back(level, Utf8(text)); });
        }
        void TearDown() override
        {
            // The sink and the event handler both capture this fixture, so they are taken off
            // before closing and draining can cause further calls.
            game::LevelLog::sink = nullptr;
            service->remove_messageReceived(events);
            client->Close(false);
            DrainRoot(root);
            client->remove_MessageReceived(router);
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            api->rooms->Clear();
            // The server goes only after the client has been closed and drained.
            server.reset();
            model->Reset();
            model->changed = nullptr;
            game::ClubListModel::ClearStatics();
            LobbyTest::TearDown();
        }

        // A connected client; scripts first.
        void Serve(const std::vector<loopback::Script>& scripts = {})
        {
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<loopback::LoopbackGameServer>(options);
            // The session-start scripts are added ahead of the test's own, so a test need not
            // script the start of a session itself.
            server->AddScripts(loopback::SessionStartScripts());
            server->AddScripts(scripts);
            ASSERT_TRUE(server->Start());
            // The port is known only once the server has started, and the client needs the server
            // list before it connects.
            UseLoopbackServers(server->Port(), 1);
            client->Connect();
            ASSERT_TRUE(client->get_IsConnected());
        }
        // Drives root and client until the condition holds, within kWaitMs. Tests need it because
        // replies are handled while these two are pumped, not on their own.
        template<class F>
        bool Pump(F done)
        {
            return PumpUntil(root, client, kWaitMs, done);
        }
        // The club ids the server received, in order, once everything sent so far arrived.
        std::vector<int32_t> SentClubIds()
        {
            // Counts the markers already there, since each call adds one. After two earlier calls
            // the wait is for a third, and as frames on a connection arrive in order, everything
            // sent before that marker has then been recorded.
            size_t markers = 0;
            for (const loopback::Frame& f : server->Frames())
                markers += f.msgId == kMarker ? 1 : 0;
            client->SendMessage(New<game::MsgHead>(kMarker), nullptr);
            EXPECT_TRUE(Pump([&] {
                size_t n = 0;
                for (const loopback::Frame& f : server->Frames())
                    n += f.msgId == kMarker ? 1 : 0;
                return n > markers;
            }));
            std::vector<int32_t> ids;
            // Takes club messages from the latest accepted connection only, so frames sent before
            // a reconnect are not listed.
            for (const loopback::Frame& f : server->Frames())
                if (f.msgId >= club::kFirstId && f.msgId <= club::kLastId && f.connection == server->Accepted())
                    ids.push_back(f.msgId);
            // Leaves out what earlier calls returned: with 3 seen and 5 recorded, the last 2 come
            // back. The cap keeps the start within the list when it is shorter than seen.
            std::vector<int32_t> fresh(ids.begin() + (std::ptrdiff_t)std::min(seen, ids.size()), ids.end());
            seen = ids.size();
            return fresh;
        }
        // The newest body with this id, or an empty string when none was recorded. It does not
        // wait, so the frame has to have arrived already.
        std::string LastBody(int32_t msgId)
        {
            std::string body;
            for (const loopback::Frame& f : server->Frames())
                if (f.msgId == msgId)
                    body = f.body;
            return body;
        }
        // Takes the same way through the router as a received message but needs neither a server
        // nor a connection.
        void Deliver(int32_t id, const std::string& body)
        {
            game::MessageRouter::OnMessage(New<game::MsgHead>(id), S(body));
        }
        // A club entry as a 70005 reply would make it.
        Ref<game::ClubEntry> AddClub(int32_t clubId, int32_t role = 0)
        {
            // The list is null until something makes it. Its owner is set together with it, so the
            // entries count as those of the test user.
            if (model->clubs.Get() == nullptr)
            {
                model->clubs = New<game::ClubListModel::ClubList>();
                model->ownerUserId = kUser;
            }
            Ref<game::ClubInfo> record = New<game::ClubInfo>();
            record->ClubId = clubId;
            Ref<game::ClubEntry> entry = New<game::ClubEntry>(record);
            entry->myRole = role;
            model->clubs->Add(entry);
            return entry;
        }
        // A missing list and an empty one both give an empty result.
        std::vector<int32_t> ClubIds()
        {
            std::vector<int32_t> ids;
            for (int32_t i = 0; model->clubs.Get() != nullptr && i < model->clubs->get_Count(); ++i)
                ids.push_back(model->clubs->get_Item(i)->ClubId);
            return ids;
        }
        // The level has to be equal, while the text need only contain the part.
        bool Logged(int32_t level, const std::string& part) const
        {
            for (const auto& line : lines)
                if (line.first == level && line.second.find(part) != std::string::npos)
                    return true;
            return false;
        }

        Ref<game::GameRoot> root;
        Ref<SocketClient> client;
        Ref<SocketClient::MessageHandler> router;
        Ref<game::ClubService> service;
        Ref<game::ClubListModel> model;
        Ref<game::ClubService::MessageHandler> events;
        std::vector<std::pair<int32_t, bool>> received;  // (id, a record came with it)
        std::vector<std::pair<int32_t, std::string>> lines;
        // Null until Serve has run.
        std::unique_ptr<loopback::LoopbackGameServer> server;
        // How many club ids SentClubIds has counted so far. Each test gets a new fixture object,
        // so it starts at 0 again.
        size_t seen = 0;
    };

    // A 70005 body with these club ids (versions 1).
    inline std::string ClubList(const std::vector<int32_t>& ids)
    {
        // For the ids 3 and 5 this gives two entries named c3 and c5, with a comma only between
        // them. An empty list gives a valid body with an empty Clubs array.
        std::string body = "{\"Clubs\":[";
        for (size_t i = 0; i < ids.size(); ++i)
            body += (i ? "," : "") + std::string("{\"ClubValue\":1,\"ClubId\":") + std::to_string(ids[i]) + ",\"Name\":\"c" + std::to_string(ids[i]) + "\"}";
        return body + "]}";
    }
}
