#include "Tools/LocalPlatform/LocalPlatform.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/HallData.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    namespace
    {
        constexpr const char kGatePath[] = "/service/gate";
        constexpr const char kTablesFile[] = "tables.json";
        constexpr const char kHallGamesFile[] = "games.json";
        constexpr const char kPlatformConfigFile[] = "config.json";
        constexpr const char kRequestLogName[] = "requests.log";
        constexpr const char kLoopback[] = "127.0.0.1:";
        constexpr int kOpenGameConnections = 64;
        constexpr int kOpenWebConnections = 64;
        constexpr const char kControlName[] = "control";
        constexpr const char kControlTakenName[] = "control.taken";
        constexpr const char kDropGame[] = "drop-game";
        constexpr const char kStallWeb[] = "stall-web";
        constexpr const char kRefuse[] = "refuse";
        constexpr const char kResume[] = "resume";
        constexpr const char kSecondSignIn[] = "second-sign-in";
        constexpr const char kJoinRoom[] = "join-room";
        constexpr size_t kRoomNumberDigits = 6;
        constexpr size_t kMessageGameDigits = 2;  // message games 1 to 99
        constexpr const char kSecondClientProgram[] = "morva_second_sign_in";
        constexpr size_t kLongestCredential = 32;
        constexpr int kFirstUnsharedFd = 3;  // the second client keeps standard input, output and error only

        std::string TrimmedLine(const std::string& line)
        {
            const size_t begin = line.find_first_not_of(" \t\r");
            if (begin == std::string::npos)
                return std::string();
            return line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1);
        }

        std::vector<std::string> Words(const std::string& line)
        {
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string word; in >> word;)
                words.push_back(word);
            return words;
        }

        // An account name or a password a control word may carry: letters, digits, '_', '.'
        // and '-', not starting with '-' (nothing an argument list could take for an option).
        bool IsCredential(const std::string& text)
        {
            if (text.empty() || text.size() > kLongestCredential || text[0] == '-')
                return false;
            for (char c : text)
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
                    return false;
            return true;
        }

        bool IsRoomNumber(const std::string& text)
        {
            return text.size() == kRoomNumberDigits && text.find_first_not_of("0123456789") == std::string::npos;
        }

        // A room's message game as a join names it: 1 to 99 in plain digits, no leading zero.
        bool IsMessageGame(const std::string& text)
        {
            return !text.empty() && text.size() <= kMessageGameDigits && text[0] != '0' &&
                   text.find_first_not_of("0123456789") == std::string::npos;
        }

        // A control line as the log shows it: a second client's password left out.
        std::string Shown(const std::string& line)
        {
            const std::vector<std::string> words = Words(line);
            if (words.empty())
                return std::string();
            if (words[0] == kSecondSignIn && words.size() == 3)
                return words[0] + " " + words[1];
            if (words[0] == kJoinRoom && (words.size() == 4 || words.size() == 5))
                return words[0] + " " + words[1] + " " + (IsRoomNumber(words[3]) ? words[3] : std::string("?")) +
                       (words.size() == 5 ? " " + (IsMessageGame(words[4]) ? words[4] : std::string("?")) : std::string());
            return words[0];
        }

        // The second client's program: beside this one, never a path from outside.
        std::string SecondClientProgram()
        {
            char self[4096];
            const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
            if (n <= 0)
                return std::string();
            const std::string path(self, (size_t)n);
            return path.substr(0, path.rfind('/') + 1) + kSecondClientProgram;
        }
    }

    struct LocalPlatform::Impl
    {
        std::vector<pid_t> secondClients;  // started, not yet ended
        PlatformOptions options;
        PlatformData data;
        AccountStore accounts;
        tablehost::TableCatalogue tables;
        HallGames games;
        Registry registry;
        std::unique_ptr<loopback::LoopbackGameServer> game;
        std::unique_ptr<httptest::HttpTestServer> web;
    };

    LocalPlatform::LocalPlatform(const PlatformOptions& options) : m_Impl(new Impl) { m_Impl->options = options; }

    LocalPlatform::~LocalPlatform() { Stop(); }

    bool LocalPlatform::Start(std::string* error)
    {
        Impl& p = *m_Impl;
        if (p.web != nullptr)
            return true;
        if (mkdir(p.options.runFolder.c_str(), 0700) != 0 && errno != EEXIST)
        {
            *error = p.options.runFolder + ": " + strerror(errno);
            return false;
        }
        if (!LoadPlatformData(p.options.dataFolder, &p.data, error) ||
            !p.accounts.Load(p.options.dataFolder + "/accounts.json", p.options.runFolder + "/accounts.json", error))
            return false;
        const std::string tablesFile = p.options.dataFolder + "/" + kTablesFile;
        if (!tablehost::LoadTableCatalogue(tablesFile, &p.tables, error))
            return false;
        if (!tablehost::TableHost::CheckCatalogue(p.tables, TableRulesKinds(), error))
        {
            *error = tablesFile + ": " + *error;
            return false;
        }
        if (!LoadHallGames(p.options.dataFolder + "/" + kHallGamesFile, p.tables, &p.games, error))
            return false;
        if (!ConfigLeavesGameLists(p.data.configTemplate, error))
        {
            *error = p.options.dataFolder + "/" + kPlatformConfigFile + ": " + *error;
            return false;
        }
        const std::string requestLog = p.options.runFolder + "/" + kRequestLogName;
        if (!p.registry.OpenRequestLog(requestLog))
        {
            *error = requestLog + ": " + strerror(errno);
            return false;
        }

        loopback::ServerOptions gameOptions;
        gameOptions.playMode = true;
        gameOptions.maxConnections = kOpenGameConnections;
        p.game = std::make_unique<loopback::LoopbackGameServer>(gameOptions);
        p.game->SetFrameHandler(&p.registry.GameHandler());
        if (!p.game->Start())
        {
            *error = "the game server cannot listen on 127.0.0.1";
            p.game.reset();
            return false;
        }

        PlatformContext context;
        context.data = &p.data;
        context.accounts = &p.accounts;
        context.gamePort = p.game->Port();
        context.runFolder = p.options.runFolder;
        context.dataFolder = p.options.dataFolder;
        // Read on the web host's threads, which start after p.web is set.
        context.webPort = [&p]() { return p.web != nullptr ? p.web->Port() : 0; };
        context.tables = &p.tables;
        context.games = &p.games;
        context.tableOptions = p.options.table;
        int count = 0;
        const Feature* features = GetFeatures(&count);
        for (int i = 0; i < count; ++i)
            features[i].registration(p.registry, context);

        httptest::ServerOptions webOptions;
        webOptions.tls = true;
        webOptions.untilStopped = true;
        webOptions.caPath = p.options.runFolder + "/ca.pem";
        webOptions.maxConnections = kOpenWebConnections;
        p.web = std::make_unique<httptest::HttpTestServer>(webOptions);
        httptest::GateOptions gate;
        gate.path = kGatePath;
        p.web->SetGate(gate);
        Registry& registry = p.registry;
        p.web->SetGateHandler([&registry](const loopback::Frame& frame, httptest::GateAnswer* answer) { return registry.AnswerGate(frame, answer); });
        p.web->SetRouteHandler([&registry](const httptest::Request& request, httptest::Route* answer) { return registry.AnswerPage(request, answer); });
        if (!p.web->Start())
        {
            *error = "the web host cannot listen on 127.0.0.1 over TLS";
            p.web.reset();
            p.game->Stop();
            p.game.reset();
            return false;
        }
        Log("%zu account(s), %d feature(s); game server on %s, web host on %s", p.accounts.Count(), count, GameHost().c_str(), WebHost().c_str());
        return true;
    }

    void LocalPlatform::Stop()
    {
        Impl& p = *m_Impl;
        ReapSecondClients(true);
        if (p.web != nullptr)
            p.web->Stop();
        if (p.game != nullptr)
            p.game->Stop();
        p.web.reset();
        p.game.reset();
    }

    bool LocalPlatform::ApplyFault(const std::string& word, std::string* error)
    {
        Impl& p = *m_Impl;
        if (p.web == nullptr || p.game == nullptr)
        {
            *error = "the platform is not running";
            return false;
        }
        bool done = true;
        if (word == kDropGame)
            done = p.game->DropClients();
        else if (word == kStallWeb)
            p.web->Stall(true);
        else if (word == kRefuse)
        {
            const bool web = p.web->Refuse(true);
            done = p.game->Refuse(true) && web;
        }
        else if (word == kResume)
        {
            p.web->Stall(false);
            const bool web = p.web->Refuse(false);
            done = p.game->Refuse(false) && web;
        }
        else if (const std::vector<std::string> words = Words(word); !words.empty() && words[0] == kSecondSignIn)
        {
            if (words.size() != 3 || !IsCredential(words[1]) || !IsCredential(words[2]))
            {
                *error = std::string("\"") + kSecondSignIn + "\" takes an account and its password (letters, digits, '_', '.', '-')";
                return false;
            }
            return StartSecondClient(words[1], words[2], std::string(), std::string(), error);
        }
        else if (!words.empty() && words[0] == kJoinRoom)
        {
            if ((words.size() != 4 && words.size() != 5) || !IsCredential(words[1]) || !IsCredential(words[2]) || !IsRoomNumber(words[3]) ||
                (words.size() == 5 && !IsMessageGame(words[4])))
            {
                *error = std::string("\"") + kJoinRoom +
                         "\" takes an account, its password, a six-digit room number and the room's message game (1 to 99, game 1 when left out)";
                return false;
            }
            return StartSecondClient(words[1], words[2], words[3], words.size() == 5 ? words[4] : std::string(), error);
        }
        else
        {
            *error = "\"" + Shown(word) + "\" is no fault word";
            return false;
        }
        if (!done)
            *error = "\"" + word + "\" was not followed (see the lines above)";
        return done;
    }

    bool LocalPlatform::StartSecondClient(const std::string& account, const std::string& password, const std::string& roomNumber,
                                          const std::string& messageGame, std::string* error)
    {
        Impl& p = *m_Impl;
        const std::string program = SecondClientProgram();
        if (program.empty() || access(program.c_str(), X_OK) != 0)
        {
            *error = "no second client beside the platform (" + program + ")";
            return false;
        }
        int input[2];
        if (pipe2(input, O_CLOEXEC) != 0)
        {
            *error = std::string("no pipe for the second client: ") + strerror(errno);
            return false;
        }
        const std::string web = WebHost(), game = GameHost(), ca = CaFile();
        std::vector<const char*> argv = {program.c_str(), "--web", web.c_str(), "--game",   game.c_str(),
                                         "--ca",          ca.c_str(), "--account", account.c_str()};
        if (!roomNumber.empty())
            argv.insert(argv.end(), {"--join-room", roomNumber.c_str()});
        if (!messageGame.empty())
            argv.insert(argv.end(), {"--message-game", messageGame.c_str()});
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions, kFirstUnsharedFd);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        if (spawned != 0)
        {
            close(input[1]);
            *error = program + ": " + strerror(spawned);
            return false;
        }
        // The password goes on its standard input, never on its command line.
        const std::string line = password + "\n";
        const bool written = write(input[1], line.data(), line.size()) == (ssize_t)line.size();
        close(input[1]);
        p.secondClients.push_back(pid);
        if (roomNumber.empty())
            Log("second client %d signs \"%s\" in again", (int)pid, account.c_str());
        else
            Log("second client %d signs \"%s\" in and joins room %s", (int)pid, account.c_str(), roomNumber.c_str());
        if (!written)
            *error = std::string("the second client's password was not written: ") + strerror(errno);
        return written;
    }

    void LocalPlatform::ReapSecondClients(bool stop)
    {
        Impl& p = *m_Impl;
        for (auto it = p.secondClients.begin(); it != p.secondClients.end();)
        {
            if (stop)
                kill(*it, SIGTERM);
            int status = 0;
            if (waitpid(*it, &status, stop ? 0 : WNOHANG) != *it)
            {
                ++it;
                continue;
            }
            if (WIFEXITED(status))
                Log("second client %d ended with %d", (int)*it, WEXITSTATUS(status));
            else
                Log("second client %d ended by signal %d", (int)*it, WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            it = p.secondClients.erase(it);
        }
    }

    void LocalPlatform::ReadControl()
    {
        Impl& p = *m_Impl;
        ReapSecondClients(false);
        const std::string control = p.options.runFolder + "/" + kControlName;
        const std::string taken = p.options.runFolder + "/" + kControlTakenName;
        if (rename(control.c_str(), taken.c_str()) != 0)
            return;
        std::ifstream in(taken);
        std::string line;
        while (std::getline(in, line))
        {
            const std::string word = TrimmedLine(line);
            if (word.empty())
                continue;
            std::string error;
            if (ApplyFault(word, &error))
                Log("control: %s", Shown(word).c_str());
            else
                Log("control: %s", error.c_str());
        }
        in.close();
        unlink(taken.c_str());
    }

    std::string LocalPlatform::WebHost() const
    {
        return m_Impl->web != nullptr ? kLoopback + std::to_string(m_Impl->web->Port()) : std::string();
    }

    std::string LocalPlatform::GameHost() const
    {
        return m_Impl->game != nullptr ? kLoopback + std::to_string(m_Impl->game->Port()) : std::string();
    }

    std::string LocalPlatform::CaFile() const { return m_Impl->web != nullptr ? m_Impl->web->CaFile() : std::string(); }

    const AccountStore& LocalPlatform::Accounts() const { return m_Impl->accounts; }
}
