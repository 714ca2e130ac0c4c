#pragma once
// [SECTION] What the engine's web requests use of the application shell, as a table of
// plain functions the shell installs (Classes/ShellEngine/ShellWebRequests.h fills it from
// the shell's HTTP connections and streamed bundle loads). The engine never links the shell:
// without an installed table a transport answers 3 (backend initialisation) and a download
// recognises no asset bundle.
//
// Connections report to the five functions of ShellWebReports, with the transport as user
// data, on the shell's connection threads; SetShellWebInterface hands the transport's
// reports to the shell (setReports) when it installs a table.
//
// Index: [SECTION] Reports, The table.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"

struct Hash128;
struct ShellWebConnection;  // one HTTP exchange of the shell
struct ShellWebHeaders;     // the shell's header dictionary
struct ShellBundleStream;   // a streamed asset-bundle load fed from a download

// [SECTION] Reports
struct ShellWebReports
{
    // code: an HTTP status of 400 or more, or the URL-loading service's (negative) error number.
    void (*error)(void* udata, int64_t code, const char* message);
    // headerText: "Status: HTTP/1.1 <status> <reason>\n" and a "<name>: <value>\n" line per
    // header, null for file URLs; estimatedLength 0 when none was announced.
    void (*response)(void* udata, int64_t status, uint64_t estimatedLength, const char* headerText);
    void (*data)(void* udata, const void* bytes, uint64_t length, uint64_t estimatedLength);
    void (*finished)(void* udata);
    void (*sent)(void* udata, uint64_t written, uint64_t expected);
};

// [SECTION] The table
struct ShellWebInterface
{
    // HTTP connections (any thread).
    void (*setReports)(const ShellWebReports* reports);  // null: none
    ShellWebConnection* (*createConnection)(void* udata, const char* method, const ShellWebHeaders* headers, const char* url);
    // With blocking the call returns once the connection ended or stopped at a redirect (which
    // it then reports instead of following). timeoutSeconds: 0 or all ones mean none.
    void (*startConnection)(ShellWebConnection* connection, const void* body, uint64_t length, bool blocking, uint32_t timeoutSeconds);
    void (*waitForConnection)(ShellWebConnection* connection);
    bool (*isConnectionDone)(ShellWebConnection* connection);
    void (*cancelConnection)(ShellWebConnection* connection);  // no report follows; waiters wake
    void (*destroyConnection)(ShellWebConnection* connection);
    ShellWebHeaders* (*newHeaders)(int capacity);
    void (*setHeader)(ShellWebHeaders* headers, const char* name, const char* value);
    void (*destroyHeaders)(ShellWebHeaders* headers);

    // Streamed asset-bundle loads: fed on the thread that delivers a download's data, read on
    // the main thread.
    ShellBundleStream* (*createStream)(const char* url, const Hash128& versionHash, uint32_t crc, bool cached);
    void (*feedStream)(ShellBundleStream* stream, const void* bytes, size_t length, bool isLast);
    bool (*isStreamFailed)(ShellBundleStream* stream);
    bool (*isStreamDone)(ShellBundleStream* stream);     // failed, or all data taken and closed
    bool (*hasStreamBundle)(ShellBundleStream* stream);  // a complete archive (or, once taken, a bundle)
    void (*getStreamError)(ShellBundleStream* stream, core::string& out);
    void (*setStreamPriority)(ShellBundleStream* stream, int priority);
    void (*waitForStream)(ShellBundleStream* stream);    // until it took all data, then closes it
    int32_t (*takeStreamBundle)(ShellBundleStream* stream);  // main thread: the bundle's instance ID, 0 for none
    void (*releaseStream)(ShellBundleStream* stream);

    // Before startConnection (null in a table without it): the connection's redirects must stay on https.
    void (*setHttpsOnly)(ShellWebConnection* connection, bool httpsOnly);
};

// Copies the table (null uninstalls) and hands the transport's reports to it. Main thread,
// while no request runs.
void SetShellWebInterface(const ShellWebInterface* table);
// The installed table, or null.
const ShellWebInterface* GetShellWebInterface();
