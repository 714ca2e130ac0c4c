// morva_second_sign_in: a second client, for the plays of what the first client shows when
// the same account signs in somewhere else, or when another person joins the user's room.
//   morva_second_sign_in --web 127.0.0.1:P --game 127.0.0.1:G --ca FILE --account NAME
//                        [--message-game N] [--join-room NUMBER]
// The password is the first line of standard input, so it shows in no process list. The
// tool signs in at the web host as the client does (50001 over HTTPS, answered by 50004;
// the CA trusted, verification on), then opens a game connection, starts its session
// (30007, 30001) and logs in to the message game (N * 10000 + 5000, default game 1) with the
// user id the sign-in answered; once the table entry (N * 10000 + 5002) comes it closes and
// exits 0. With --join-room it then joins the room of that six-digit number as the room
// screen does (N * 10000 + 5013 with the number), and stays in it: its seat plays as the
// host plays a seat whose player does not move (the turn clock, then automatic play) until
// the room's last record (the room-end update, 5025, with its end time) comes, then exits 0; a refusal (a server
// notice before the room's record) or a room that does not end within the bound exits 1.
// Exits 1 with one line when a step fails, 2 for bad arguments. Hosts are 127.0.0.1 only.
// The local platform starts it for its "second-sign-in" and "join-room" control words
// (LocalPlatform.h).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iostream>
#include <string>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Tools/LocalPlatform/Tests/PlatformTestClient.h"

namespace
{
    using namespace platform_test_client;

    constexpr const char kLoopbackPrefix[] = "127.0.0.1:";
    constexpr int kSignInId = 50001;
    constexpr int kSignedInId = 50004;  // the sign-in's answer with the player record
    constexpr int kSessionCheckId = 30007;
    constexpr int kSessionStartId = 30001;
    constexpr int kGameLoginCode = 5000;
    constexpr int kTableEntryCode = 5002;
    constexpr int kJoinRoomCode = 5013;
    constexpr int kRoomUpdateCode = 5016;
    constexpr int kRoomEndCode = 5025;
    constexpr int kServerNoticeId = 1;
    constexpr size_t kRoomNumberDigits = 6;
    constexpr int kRoomEndWaitMs = 20 * 60 * 1000;  // a whole room of several rounds, on a loaded machine
    constexpr int kMessageGameStride = 10000;
    constexpr int kPlatformDesktop = 2;
    constexpr int kFrameWaitMs = 10000;
    constexpr int kLongestMessageGame = 99;
    constexpr int kHighestPort = 65535;

    int Usage(const char* problem)
    {
        fprintf(stderr,
                "morva_second_sign_in: %s\nusage: morva_second_sign_in --web 127.0.0.1:P --game 127.0.0.1:G --ca FILE --account NAME "
                "[--message-game N] [--join-room NUMBER] (the password on standard input)\n",
                problem);
        return 2;
    }

    int Fail(const std::string& why)
    {
        fprintf(stderr, "morva_second_sign_in: %s\n", why.c_str());
        return 1;
    }

    // A whole number from low to high, or -1.
    int WholeNumber(const std::string& text, int low, int high)
    {
        if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        const int value = atoi(text.c_str());
        return value >= low && value <= high ? value : -1;
    }

    // The port of "127.0.0.1:P", or -1.
    int LoopbackPort(const std::string& host)
    {
        if (host.compare(0, strlen(kLoopbackPrefix), kLoopbackPrefix) != 0)
            return -1;
        return WholeNumber(host.substr(strlen(kLoopbackPrefix)), 1, kHighestPort);
    }

    bool IsRoomNumber(const std::string& text)
    {
        return text.size() == kRoomNumberDigits && text.find_first_not_of("0123456789") == std::string::npos;
    }

    // In the room of `number` until its end: its record first (the join taken), then every
    // frame read and left unanswered until the room's last record.
    int StayInRoom(GameConnection& game, const std::string& header, int messageGame, const std::string& number, const std::string& account)
    {
        namespace join = packnames::ReqG5013;
        const int joinId = messageGame * kMessageGameStride + kJoinRoomCode;
        const int roomId = messageGame * kMessageGameStride + kRoomUpdateCode;
        const int endId = messageGame * kMessageGameStride + kRoomEndCode;
        if (!game.Send(joinId, std::string("{\"") + join::Text1 + "\":" + JsonText(number) + ",\"" + join::Text2 + "\":\"\"}", header))
            return Fail("the room join could not be sent");
        bool joined = false;
        for (int waited = 0; waited < kRoomEndWaitMs;)
        {
            bool closed = false;
            const loopback::Frame frame = game.Next(kFrameWaitMs, &closed);
            if (closed)
                return Fail("the game server closed the connection in room " + number);
            if (frame.msgId == 0)
            {
                if (!joined)
                    return Fail("the join of room " + number + " got no answer");
                waited += kFrameWaitMs;
                continue;
            }
            if (!joined && frame.msgId == kServerNoticeId)
                return Fail("the join of room " + number + " was refused: " + frame.body);
            if (frame.msgId != roomId && frame.msgId != endId)
                continue;
            JsonDocument room;
            room.Parse(frame.body.c_str(), frame.body.size());
            if (!joined)
                printf("morva_second_sign_in: \"%s\" joined room %s\n", account.c_str(), number.c_str());
            joined = true;
            if (!room.HasParseError() && room.IsObject() && room.HasMember(packnames::RoomInfo::EndTime))
            {
                printf("morva_second_sign_in: room %s has ended\n", number.c_str());
                return 0;
            }
        }
        return Fail("room " + number + " did not end in time");
    }

    int SecondSignIn(const std::string& web, int gamePort, const std::string& caFile, const std::string& account, const std::string& password,
                     int messageGame, const std::string& roomNumber)
    {
        const Reply signIn = PostFrame("https://" + web, caFile, kSignInId,
                                       "{\"account\":" + JsonText(account) + ",\"password\":" + JsonText(password) + ",\"platform\":" +
                                           std::to_string(kPlatformDesktop) + "}",
                                       "");
        if (signIn.http.code != CURLE_OK)
            return Fail(std::string("the web host did not answer the sign-in: ") + curl_easy_strerror(signIn.http.code));
        JsonDocument body;
        if (signIn.isFrame)
            body.Parse(signIn.frame.body.c_str(), signIn.frame.body.size());
        if (!signIn.isFrame || signIn.frame.msgId != kSignedInId || body.HasParseError() || !body.IsObject() || !body.HasMember("Player") ||
            !body["Player"].IsObject() || !body["Player"].HasMember("UserId") || !body["Player"]["UserId"].IsInt())
            return Fail("the sign-in of \"" + account + "\" was refused");
        const int userId = body["Player"]["UserId"].GetInt();
        const std::string header = ",\"UserId\":" + std::to_string(userId);

        GameConnection game(gamePort);
        if (game.fd < 0)
            return Fail("the game server on port " + std::to_string(gamePort) + " does not answer");
        if (game.Next(kFrameWaitMs).msgId != kSessionCheckId)
            return Fail("the game server sent no session check");
        if (!game.Send(kSessionStartId, "", header) || game.Next(kFrameWaitMs).msgId != kSessionStartId)
            return Fail("the game server did not start the session");
        const int login = messageGame * kMessageGameStride + kGameLoginCode;
        const int entry = messageGame * kMessageGameStride + kTableEntryCode;
        if (!game.Send(login, "{}", header))
            return Fail("the game login could not be sent");
        for (;;)
        {
            bool closed = false;
            const loopback::Frame frame = game.Next(kFrameWaitMs, &closed);
            if (frame.msgId == entry)
                break;
            if (frame.msgId == 0)
                return Fail(closed ? "the game server closed the connection at the login" : "the game login got no table entry");
        }
        printf("morva_second_sign_in: \"%s\" (user %d) signed in again and logged in to message game %d\n", account.c_str(), userId, messageGame);
        fflush(stdout);
        return roomNumber.empty() ? 0 : StayInRoom(game, header, messageGame, roomNumber, account);
    }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    std::string web, game, caFile, account, roomNumber;
    int messageGame = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage(("\"" + option + "\" takes a value").c_str());
        const std::string value = argv[++i];
        if (option == "--web")
            web = value;
        else if (option == "--game")
            game = value;
        else if (option == "--ca")
            caFile = value;
        else if (option == "--account")
            account = value;
        else if (option == "--join-room")
        {
            roomNumber = value;
            if (!IsRoomNumber(roomNumber))
                return Usage("--join-room takes a room's six-digit number");
        }
        else if (option == "--message-game")
        {
            messageGame = WholeNumber(value, 1, kLongestMessageGame);
            if (messageGame < 0)
                return Usage("--message-game takes a whole number from 1 to 99");
        }
        else
            return Usage(("unknown option \"" + option + "\"").c_str());
    }
    const int gamePort = LoopbackPort(game);
    if (LoopbackPort(web) < 0 || gamePort < 0)
        return Usage("--web and --game take 127.0.0.1:PORT");
    if (caFile.empty() || account.empty())
        return Usage("--ca and --account are both needed");
    std::string password;
    if (!std::getline(std::cin, password) || password.empty())
        return Usage("no password on standard input");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int result = SecondSignIn(web, gamePort, caFile, account, password, messageGame, roomNumber);
    curl_global_cleanup();
    return result;
}
