#pragma once
// [SECTION] Table scripts: the loopback game server's scripts of a whole table game, kept as
// text fixtures (Game/Games/<Folder>/Tests/Fixtures/*.tablescript), with what the client is
// expected to send beside them. One step a line; '#' starts a comment line:
//   accept <frame>...                      frames sent when a client connects
//   message <id> <n> <frame>...            frames sent at the n-th frame of id the client sends
//   expect <id> <n> <body>                 the body the n-th client frame of id must carry
// A frame is <id>=<body>; the body runs to the next blank and may be empty. Between two frames
// "pause=<ms>" (1..1000) makes the server wait before it writes the frames after it. Table records go
// as the Base64 text they travel as, other bodies as compact JSON. Numbers are decimal int32
// (n from 1). A malformed line fails the whole read with its line number.

#include <stdint.h>

#include <string>
#include <vector>

#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace loopback
{
    struct ExpectedFrame
    {
        int32_t msgId = 0;
        int occurrence = 1;
        std::string body;
    };

    struct TableScript
    {
        std::vector<Script> scripts;
        std::vector<ExpectedFrame> expected;
    };

    bool ReadTableScript(const std::string& text, TableScript* script, std::string* error);
    bool ReadTableScriptFile(const std::string& path, TableScript* script, std::string* error);
    // The text of a script whose steps only send frames; false when a step or a body cannot be
    // written (another step kind, a blank in a body).
    bool WriteTableScript(const TableScript& script, std::string* text);
    // One line per expected frame the client did not send as expected ("5004 #2: missing",
    // "5004 #1: body differs"); empty when all match.
    std::vector<std::string> CheckExpected(const TableScript& script, const std::vector<Frame>& received);
}
