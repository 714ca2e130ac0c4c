#pragma once
// A stand-in of the shell's C functions for the lobby's tests: installed as the platform
// bridge's natives, it records every call with the texts it received (copied during the
// call, "<null>" for a null text) and answers as the test scripts it. The credential entries
// keep their items in the host's in-memory store (not recorded: they carry the secrets).

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Game/Requests/PlatformNatives.h"
#include "Platform/Host/HostCredentialStore.h"

namespace lobby_test
{
    struct ShellCall
    {
        std::string name;
        std::vector<std::string> texts;
        // Compares name and texts together, argument order included. A null argument is stored as
        // "<null>", so it equals a call that passed that literal text.
        bool operator==(const ShellCall& other) const { return name == other.name && texts == other.texts; }
    };

    class ShellStandIn
    {
    public:
        ShellStandIn()
        {
            State() = {};
            game::PlatformNatives natives = {};
            natives.wxLogin = [] { Add("wxLogin", {}); };
            natives.wxIsInstalled = [] { Add("wxIsInstalled", {}); return State().wxInstalled ? 1 : 0; };
            natives.wxShare = [](const char* a, const char* b, const char* c, const char* d, const char* e, const char* f) {
                Add("wxShare", { a, b, c, d, e, f });
            };
            natives.pushSetAlias = [](const char* a, const char* b, const char* c) { Add("pushSetAlias", { a, b, c }); };
            natives.startLocation = [] { Add("startLocation", {}); };
            natives.resolveHostAddress = [](const char* host, const char* port) -> char* {
                Add("resolveHostAddress", { host, port });
                // Each answer is a fresh heap copy that the receiver hands back through freeText,
                // so the pointer stays valid if the test changes the address meanwhile.
                return State().hasAddress ? strdup(State().address.c_str()) : nullptr;
            };
            natives.freeText = [](char* text) {
                // Counts calls, a null pointer included, so comparing Freed() with the number of
                // texts handed out shows whether the bridge returned them. Credential and platform
                // texts count as well as addresses.
                ++State().freed;
                free(text);
            };
            natives.exitProcess = [](const char* a, const char* b, const char* c) { Add("exitProcess", { a, b, c }); };
            natives.secondLogin = [] { Add("secondLogin", {}); };
            natives.requestQuit = [] { Add("requestQuit", {}); };
            // Answers without a record, as do the credential entries and platformHost, so these
            // calls do not appear in Calls() or Count().
            natives.isAvailable = [] { return 1; };
            natives.credentialGet = [](const char* item) -> char* {
                core::string value;
                return State().credentials.Get(item, value) ? strdup(value.c_str()) : nullptr;
            };
            natives.credentialPut = [](const char* item, const char* value) { return State().credentials.Put(item, value) ? 1 : 0; };
            natives.credentialDelete = [](const char* item) { return State().credentials.Delete(item) ? 1 : 0; };
            natives.platformHost = []() -> char* { return State().platform.empty() ? nullptr : strdup(State().platform.c_str()); };
            game::InstallPlatformNatives(natives);
        }
        ~ShellStandIn() { game::InstallPlatformNatives(game::PlatformNatives{}); }
        ShellStandIn(const ShellStandIn&) = delete;
        ShellStandIn& operator=(const ShellStandIn&) = delete;

        // Refers to the live list: later calls extend it and Clear() empties it, so copy it to
        // compare two moments.
        const std::vector<ShellCall>& Calls() const { return State().calls; }
        size_t Count(const std::string& name) const
        {
            size_t n = 0;
            for (const ShellCall& call : State().calls)
                n += call.name == name ? 1 : 0;
            return n;
        }
        // Empties the call log alone; scripted answers, credentials and the freed count carry on.
        void Clear() { State().calls.clear(); }
        void SetInstalled(bool installed) { State().wxInstalled = installed; }
        // What resolveHostAddress answers (a copy the bridge must give back); none: null.
        void SetAddress(const char* answer)
        {
            // Null and "" differ: SetAddress(nullptr) makes the lookup answer null, while
            // SetAddress("") makes it answer an empty text.
            State().hasAddress = answer != nullptr;
            State().address = answer != nullptr ? answer : "";
        }
        // The platform the settings name ("host:port"); empty: none, the built-in hosts.
        void SetPlatform(const char* hostAndPort) { State().platform = hostAndPort; }
        int Freed() const { return State().freed; }
        host::MemoryCredentialStore& Credentials() { return State().credentials; }

    private:
        struct Recorded
        {
            std::vector<ShellCall> calls;
            bool wxInstalled = false;
            bool hasAddress = false;
            std::string address;
            std::string platform;
            int freed = 0;
            host::MemoryCredentialStore credentials;
        };
        static Recorded& State()
        {
            // A function-local static is built on first use, so it exists by the time the
            // constructor assigns to it.
            static Recorded recorded;
            return recorded;
        }
        // Takes raw pointers because building a std::string from null is undefined; the null check
        // below has to come before the copy.
        static void Add(const char* name, std::vector<const char*> texts)
        {
            ShellCall call{ name, {} };
            for (const char* text : texts)
                call.texts.push_back(text != nullptr ? text : "<null>");
            State().calls.push_back(call);
        }
    };
}
