#include "Tools/LocalPlatform/LocalPlatform.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "Tools/LocalPlatform/Accounts.h"
#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    namespace
    {
        constexpr const char kGatePath[] = "/service/gate";
        constexpr const char kTablesFile[] = "tables.json";
        constexpr const char kLoopback[] = "127.0.0.1:";
        constexpr int kOpenGameConnections = 64;
        constexpr int kOpenWebConnections = 64;
    }

    struct LocalPlatform::Impl
    {
        PlatformOptions options;
        PlatformData data;
        AccountStore accounts;
        tablehost::TableCatalogue tables;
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
        context.dataFolder = p.options.dataFolder;
        context.runFolder = p.options.runFolder;
        context.tables = &p.tables;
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
        if (p.web != nullptr)
            p.web->Stop();
        if (p.game != nullptr)
            p.game->Stop();
        p.web.reset();
        p.game.reset();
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
