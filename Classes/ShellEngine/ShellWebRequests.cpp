/*
 * Fills the engine's table of web functions with thin adapters, so that engine code runs HTTP
 * connections and streamed bundle downloads through handles it never looks into. An adapter that
 * receives a handle casts it back to its real type and forwards the call, so a handle must come
 * from the matching create function of this table. Connections and headers go to the transport,
 * bundle streams to StreamedBundleLoad. A stream is created, fed up to its last chunk, asked for
 * its bundle and then released.
 */
#include "Classes/ShellEngine/ShellWebRequests.h"

#include "Classes/Morva/WWWConnection.h"
#include "Classes/ShellEngine/StreamedBundleLoad.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Network/ShellWebInterface.h"

namespace
{
    MorvaWWWConnectionDelegate* ShellConnectionOf(ShellWebConnection* connection)
    {
        return reinterpret_cast<MorvaWWWConnectionDelegate*>(connection);
    }

    WebRequestHeaders* ShellHeadersOf(ShellWebHeaders* headers)
    {
        return reinterpret_cast<WebRequestHeaders*>(headers);
    }

    StreamedBundleLoad& DownloadStreamOf(ShellBundleStream* stream)
    {
        return *reinterpret_cast<StreamedBundleLoad*>(stream);
    }

    void SetTransportReports(const ShellWebReports* reports)
    {
        if (reports == nullptr)
        {
            WebRequestTransportSetSink(nullptr);
            return;
        }
        // The sink is filled by position: error, response, data, finished, sent. A change in the
        // order of WebRequestReportSink's fields has to be followed here, or reports reach the
        // wrong callback.
        const WebRequestReportSink sink = {reports->error, reports->response, reports->data, reports->finished, reports->sent};
        WebRequestTransportSetSink(&sink);
    }

    ShellWebConnection* CreateShellConnection(void* udata, const char* method, const ShellWebHeaders* headers, const char* url)
    {
        return reinterpret_cast<ShellWebConnection*>(
            WebRequestConnectionCreate(udata, method, reinterpret_cast<const WebRequestHeaders*>(headers), url));
    }

    void StartShellConnection(ShellWebConnection* connection, const void* body, uint64_t length, bool blocking, uint32_t timeoutSeconds)
    {
        WebRequestConnectionStart(ShellConnectionOf(connection), body, length, blocking, timeoutSeconds);
    }

    void WaitForShellConnection(ShellWebConnection* connection) { WebRequestConnectionWait(ShellConnectionOf(connection)); }
    bool IsShellConnectionDone(ShellWebConnection* connection) { return WebRequestConnectionIsDone(ShellConnectionOf(connection)); }
    void CancelShellConnection(ShellWebConnection* connection) { WebRequestConnectionCancel(ShellConnectionOf(connection)); }
    void DestroyShellConnection(ShellWebConnection* connection) { WebRequestConnectionDestroy(ShellConnectionOf(connection)); }
    void SetShellConnectionHttpsOnly(ShellWebConnection* connection, bool httpsOnly)
    {
        WebRequestConnectionSetHttpsOnly(ShellConnectionOf(connection), httpsOnly);
    }

    ShellWebHeaders* NewShellHeaders(int capacity) { return reinterpret_cast<ShellWebHeaders*>(WebRequestHeadersNew(capacity)); }
    void SetShellHeader(ShellWebHeaders* headers, const char* name, const char* value)
    {
        WebRequestHeadersSet(ShellHeadersOf(headers), name, value);
    }
    void DestroyShellHeaders(ShellWebHeaders* headers) { WebRequestHeadersDestroy(ShellHeadersOf(headers)); }

    ShellBundleStream* CreateDownloadStream(const char* url, const Hash128& versionHash, uint32_t crc, bool cached)
    {
        StreamedBundleLoad* record = StreamedBundleLoad::Create(url, versionHash, crc, cached);
        // Create answers a record with a count of 1, which is the list's. This raises it to 2, so
        // the pass that closes the record brings it down to 1 and the download's handle stays
        // valid until ReleaseDownloadStream.
        record->AddRef();  // the download's, beside the list's
        return reinterpret_cast<ShellBundleStream*>(record);
    }

    void FeedDownloadStream(ShellBundleStream* stream, const void* bytes, size_t length, bool isLast)
    {
        DownloadStreamOf(stream).Feed(bytes, length, isLast);
    }

    bool IsDownloadStreamFailed(ShellBundleStream* stream) { return DownloadStreamOf(stream).IsFailed(); }
    bool IsDownloadStreamDone(ShellBundleStream* stream) { return DownloadStreamOf(stream).IsDone(); }
    bool HasDownloadStreamBundle(ShellBundleStream* stream) { return DownloadStreamOf(stream).HasBundle(); }
    // Overwrites out in every case: a stream that has not failed leaves it empty, so text from an
    // earlier call does not linger.
    void GetDownloadStreamError(ShellBundleStream* stream, core::string& out) { out = DownloadStreamOf(stream).GetError(); }
    void SetDownloadStreamPriority(ShellBundleStream* stream, int priority) { DownloadStreamOf(stream).SetPriority(priority); }
    void WaitForDownloadStream(ShellBundleStream* stream) { DownloadStreamOf(stream).WaitUntilStreamed(); }
    // Main thread only, since taking integrates the bundle. It answers 0 until the last chunk has
    // arrived, and the same ID again on later calls once a bundle was made.
    int32_t TakeDownloadStreamBundle(ShellBundleStream* stream) { return DownloadStreamOf(stream).TakeBundle(); }
    void ReleaseDownloadStream(ShellBundleStream* stream) { DownloadStreamOf(stream).Release(); }

    // Filled by position, so the entries must keep the order of ShellWebInterface's fields; that
    // is why the HTTPS switch stands last and not beside the other connection functions. The table
    // has static storage, so the pointer handed over at installation stays valid while the process
    // runs.
    const ShellWebInterface kShellWebInterface = {
        &SetTransportReports,
        &CreateShellConnection,
        &StartShellConnection,
        &WaitForShellConnection,
        &IsShellConnectionDone,
        &CancelShellConnection,
        &DestroyShellConnection,
        &NewShellHeaders,
        &SetShellHeader,
        &DestroyShellHeaders,
        &CreateDownloadStream,
        &FeedDownloadStream,
        &IsDownloadStreamFailed,
        &IsDownloadStreamDone,
        &HasDownloadStreamBundle,
        &GetDownloadStreamError,
        &SetDownloadStreamPriority,
        &WaitForDownloadStream,
        &TakeDownloadStreamBundle,
        &ReleaseDownloadStream,
        &SetShellConnectionHttpsOnly,
    };
}

void InstallShellWebInterface()
{
    SetShellWebInterface(&kShellWebInterface);
}

void UninstallShellWebInterface()
{
    SetShellWebInterface(nullptr);
}
