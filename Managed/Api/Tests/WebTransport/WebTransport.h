#pragma once
// [SECTION] The test binding of the fake engine's web requests to real HTTP: installed, every
// MorvaWebRequest sent runs as a WebRequestConnection (libcurl, Classes/Morva/WWWConnection)
// with its method, URL, headers, upload bytes and time-out, and its reports land in the
// request and its download handler as the engine's transport would put them: while it runs
// its response code and download progress (below 1 until it finishes); then the body, the
// status, and the error text ("HTTP/1.1 404 Not Found" for an error status, the connection's
// message otherwise). Asked to carry WWW as well, a WWW request made while it is installed
// runs the same way (a POST with its body, else a GET) and ends done with its bytes,
// response headers and error text; otherwise WWW requests stay with the test.
// A recording sink keeps what each transfer reported, so that tests also see requests that
// never reached a server.
//
//   fake_engine::WebTransport transport;   // installs itself; the destructor ends what runs
//   Ref<MorvaWebRequest> r = MorvaWebRequest::Get(Str(url)); r->Send();
//   while (!r->get_isDone()) ...;          // the reports arrive on the transport's threads
//   transport.Transfers()[0].status

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace fake_engine
{
    struct TransferRecord
    {
        std::string method, url;
        int64_t status = 0;     // the last response's
        std::string error;      // "" when none was reported
        uint64_t bytes = 0;     // body bytes received
        bool finished = false;
        uint32_t timeoutSeconds = 0;  // as started (all ones: none)
    };

    class WebTransport
    {
    public:
        explicit WebTransport(bool carryWWW = false);  // becomes the fake engine's carrier
        ~WebTransport();  // stops carrying, cancels what still runs
        WebTransport(const WebTransport&) = delete;
        WebTransport& operator=(const WebTransport&) = delete;

        // Every request carried so far, in the order sent.
        std::vector<TransferRecord> Transfers() const;

    private:
        struct Impl;
        std::unique_ptr<Impl> m_Impl;
    };
}
