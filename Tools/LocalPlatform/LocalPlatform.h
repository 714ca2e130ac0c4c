#pragma once
// [SECTION] The local platform: what the client talks to when a person plays it on this
// machine, on 127.0.0.1 only.
//   - The web host: the loopback HTTP server over TLS (its certificate, its own trust
//     anchor, written as RUN/ca.pem, which the client trusts through its settings), with
//     its frame gate at /service/gate, answering through the handler registry.
//   - The game server: the loopback game server in play mode (no time or idle bound) over
//     binary frames, answering through the same registry.
//   - The table host on the game server: the table games of DATA/tables.json
//     (TableHost/TableHost.h).
// Both run until Stop (the program: until SIGTERM or SIGINT). Data comes from the data
// folder (PlatformData.h, Accounts.h, HallData.h); what the platform writes (the certificate,
// new accounts, coins won and lost, the hall's mail and relief marks, the log of every
// request id received, RUN/requests.log) goes to the run folder, never to the data folder.
//
//   localplatform::LocalPlatform platform({ "Tools/LocalPlatform/Data", "/tmp/run" });
//   platform.Start(&error);   // then platform.WebHost() is the client's platformHost
//
// Faults on demand, for the client's error paths (tests only): words, one a line, appended to
// RUN/control (ReadControl takes the file whole and does its words in order):
//   drop-game          the game server ends every client connection
//   stall-web          web requests are read but get no answer (until resume)
//   refuse             both servers close their listening sockets; the web host's open
//                      connections end too (kept-alive ones would still answer)
//   resume             both listen again on the same ports; a stall ends
//   second-sign-in ACCOUNT PASSWORD
//                      a real second client of the account (morva_second_sign_in, beside
//                      this program; the password on its standard input) signs in at the web
//                      host and logs in to message game 1, which ends the account's older
//                      game connection with server message 8 (Registry::NoteGameLogin).
//                      Account and password are letters, digits, '_', '.' and '-'; the log
//                      shows no password.
//   join-room ACCOUNT PASSWORD NUMBER [GAME]
//                      the same second client signs ACCOUNT in, logs in to message game GAME
//                      (1 to 99; 1 when left out, card game 1's rooms) and joins the room of
//                      that six-digit number by it (5013), as another
//                      person told the number would; it stays in the room (its seat moves
//                      only by the turn clock and automatic play) until the room ends.

#include <memory>
#include <string>

#include "Tools/LocalPlatform/TableHost/TableHost.h"

namespace localplatform
{
    class AccountStore;
    class Registry;

    struct PlatformOptions
    {
        std::string dataFolder;
        std::string runFolder;  // made when missing
        tablehost::TableHostOptions table;  // the seed, the bots' think time, the pauses
    };

    class LocalPlatform
    {
    public:
        explicit LocalPlatform(const PlatformOptions& options);
        ~LocalPlatform();  // stops
        LocalPlatform(const LocalPlatform&) = delete;
        LocalPlatform& operator=(const LocalPlatform&) = delete;

        // Reads the data, starts the game server, registers every feature, starts the web
        // host. False with the reason when any of it fails (nothing is left running).
        bool Start(std::string* error);
        void Stop();

        // One fault word (above); false with the reason for a word it does not know or a
        // server that could not follow it.
        bool ApplyFault(const std::string& word, std::string* error);
        // Takes RUN/control when it exists (renamed first, so words appended meanwhile wait
        // for the next call), does its words and removes it; each word and each failure is
        // logged.
        void ReadControl();

        std::string WebHost() const;   // "127.0.0.1:PORT"
        std::string GameHost() const;  // "127.0.0.1:PORT"
        std::string CaFile() const;    // RUN/ca.pem
        const AccountStore& Accounts() const;

    private:
        bool StartSecondClient(const std::string& account, const std::string& password, const std::string& roomNumber,
                               const std::string& messageGame, std::string* error);
        // Ends noted (stop: each is stopped first and waited for).
        void ReapSecondClients(bool stop);

        struct Impl;
        std::unique_ptr<Impl> m_Impl;
    };
}
