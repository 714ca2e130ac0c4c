// The media stand-in's loading: data objects, loading requests and the resource loader that
// asks an asset's delegate, an asset's pull of its movie through that delegate, and the
// stand-in movie format.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>

#include "Platform/Media/Media.h"
#include "Platform/Media/MediaInternals.h"

namespace media
{
    namespace
    {
        const char kStandInMovieMagic[] = "MORVA STAND-IN MOVIE 1";
        // The blank line that ends the header must lie within this many bytes, 1048576, or the
        // movie is rejected.
        constexpr size_t kStandInMovieMaxHeader = 1 << 20;
        constexpr size_t kStandInMovieMaxColors = 65536;
        constexpr size_t kStandInMovieMaxAudioTracks = 64;
        constexpr float kStandInMovieMaxSide = 16384.0f;
        constexpr double kStandInMovieMaxRate = 1000.0;
        constexpr uint32_t kStandInMovieMaxChannels = 32;
        constexpr double kStandInMovieMaxSampleRate = 768000.0;
        constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
        constexpr uint64_t kFnvPrime = 0x100000001b3ull;
        // The fixed start value makes the payload depend on its size alone. It must not be zero,
        // as the shifts and XORs in WriteStandInMovie would then yield only zeros.
        constexpr uint64_t kPayloadSeed = 0x9E3779B97F4A7C15ull;
        // The platform's first request asks for the content information and two bytes.
        constexpr int64_t kFirstRequestBytes = 2;
        // How long the asset waits for a delegate that took a request on to finish it.
        constexpr auto kRequestPatience = std::chrono::seconds(30);

        // 64-bit FNV-1a: XOR the byte in, then multiply, with the product wrapping at 64 bits. The
        // order of bytes matters, and empty input gives the offset value itself.
        uint64_t Checksum(const uint8_t* bytes, size_t size)
        {
            uint64_t hash = kFnvOffset;
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ bytes[i]) * kFnvPrime;
            return hash;
        }

        // The attribute lets the compiler check the arguments against the format: the format is
        // parameter 2 and its values start at 3.
        void AppendLine(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
        void AppendLine(std::string& out, const char* format, ...)
        {
            // Text beyond 511 characters is cut, so lines of unbounded length, such as the colors,
            // must be built another way.
            char line[512];
            va_list args;
            va_start(args, format);
            vsnprintf(line, sizeof(line), format, args);
            va_end(args);
            out += line;
            out += '\n';
        }

        // Splits at every single space, so two spaces in a row or one at the end give an empty
        // token: "size 640 " becomes "size", "640" and "". The token counts checked in
        // ReadStandInMovie then turn such lines away.
        std::vector<std::string> Tokens(const std::string& line)
        {
            std::vector<std::string> tokens;
            size_t start = 0;
            // The test includes the end position, so even an empty line yields one empty token and
            // callers can read the first token unchecked.
            while (start <= line.size())
            {
                const size_t space = line.find(' ', start);
                const size_t end = space == std::string::npos ? line.size() : space;
                tokens.push_back(line.substr(start, end - start));
                start = end + 1;
            }
            return tokens;
        }

        bool ParseDouble(const std::string& token, double& out)
        {
            if (token.empty())
                return false;
            char* end = nullptr;
            out = strtod(token.c_str(), &end);
            // The number must fill the whole token, so "1.5x" fails, as do infinities, NaN and
            // values too large for a double. The out value may have been written even when the
            // result is false.
            return end != nullptr && *end == 0 && isfinite(out);
        }

        bool ParseInt(const std::string& token, int64_t& out)
        {
            if (token.empty())
                return false;
            char* end = nullptr;
            // strtoll clamps a value out of range to the nearest 64-bit limit and this still
            // returns true, so callers check the range they accept.
            out = strtoll(token.c_str(), &end, 10);
            return end != nullptr && *end == 0;
        }

        bool ParseHex(const std::string& token, uint64_t& out)
        {
            // Sixteen hex digits are exactly 64 bits, so the conversion cannot overflow.
            if (token.empty() || token.size() > 16)
                return false;
            char* end = nullptr;
            out = strtoull(token.c_str(), &end, 16);
            return end != nullptr && *end == 0;
        }

        // Carries one call across to the delegate's queue. It lives on the stack of Ask or
        // TellCancelled, which works because the dispatch is synchronous. The answer is written
        // only when cancel is false.
        struct DelegateCall
        {
            ResourceLoader* loader;
            ResourceLoaderDelegate* delegate;
            LoadingRequest* request;
            bool cancel;
            bool answer;
        };

        void RunDelegateCall(void* data)
        {
            DelegateCall& call = *static_cast<DelegateCall*>(data);
            if (call.cancel)
                call.delegate->DidCancelLoadingRequest(*call.loader, *call.request);
            else
                call.answer = call.delegate->ShouldWaitForLoadingOfRequestedResource(*call.loader, *call.request);
        }
    }

    // [SECTION] Data
    Data::Data(void* bytes, size_t length, Deallocator deallocator, void* context)
        : m_Bytes(bytes), m_Length(length), m_Deallocator(deallocator), m_Context(context)
    {
        // Balanced in Release, next to the delete, not in a destructor.
        CountLive(1);
    }

    // The object uses the caller's memory as it is, so the bytes must stay valid until the
    // deallocator is called with the last release. With a null deallocator the bytes are never
    // freed here.
    Data* Data::CreateNoCopy(void* bytes, size_t length, Deallocator deallocator, void* context)
    {
        return new Data(bytes, length, deallocator, context);
    }

    Data* Data::CreateCopy(const void* bytes, size_t length)
    {
        // At least one byte is allocated, so empty data still has its own pointer. The copy is
        // skipped for length 0, where the source may be null.
        uint8_t* copy = new uint8_t[length > 0 ? length : 1];
        if (length > 0)
            memcpy(copy, bytes, length);
        // The lambda captures nothing and so converts to a plain function pointer. Its delete[]
        // has to match the new[] above.
        return new Data(copy, length, [](void* owned, size_t, void*) { delete[] static_cast<uint8_t*>(owned); }, nullptr);
    }

    void Data::Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        // Runs on whichever thread gives up the last reference, so a deallocator cannot count on a
        // particular thread.
        if (m_Deallocator != nullptr)
            m_Deallocator(m_Bytes, m_Length, m_Context);
        CountLive(-1);
        delete this;
    }

    // [SECTION] Loading requests
    struct LoadingRequest::Internals
    {
        mutable std::mutex lock;
        std::condition_variable changed;
        std::vector<Data*> responses;
        // Sum of the lengths of all responses. Nothing holds it to the requested length.
        int64_t responded = 0;
        // Finished and cancelled are independent, and a request can be both.
        bool finished = false;
        bool cancelled = false;
    };

    LoadingRequest::LoadingRequest(const char* url, bool information, bool data, int64_t offset, int64_t length)
        : m_URL(url != nullptr ? url : ""), m_Data(*this, offset, length), m_HasInformation(information), m_HasData(data),
          m_Internals(new Internals())
    {
        CountLive(1);
    }

    LoadingRequest::~LoadingRequest()
    {
        // Must come before the delete below, since it takes the lock that lives in the internals.
        ReleaseResponses();
        delete m_Internals;
        CountLive(-1);
    }

    LoadingRequest* LoadingRequest::Create(const char* url, bool contentInformation, bool data, int64_t offset, int64_t length)
    {
        // Negative offsets and lengths become 0.
        return new LoadingRequest(url, contentInformation, data, offset < 0 ? 0 : offset, length < 0 ? 0 : length);
    }

    void LoadingRequest::Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    bool LoadingRequest::IsCancelled() const
    {
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        return m_Internals->cancelled;
    }

    bool LoadingRequest::IsFinished() const
    {
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        return m_Internals->finished;
    }

    // Ends the request and wakes WaitFinished. Data has to be responded before this call, because
    // the waiting pull reads the responses as soon as it wakes.
    void LoadingRequest::FinishLoading()
    {
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        m_Internals->finished = true;
        m_Internals->changed.notify_all();
    }

    void LoadingRequest::Cancel()
    {
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        m_Internals->cancelled = true;
        m_Internals->changed.notify_all();
    }

    size_t LoadingRequest::GetResponseCount() const
    {
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        return m_Internals->responses.size();
    }

    size_t LoadingRequest::GetResponseLength(size_t index) const
    {
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        return index < m_Internals->responses.size() ? m_Internals->responses[index]->GetLength() : 0;
    }

    // Hands out a copy, so the result stays valid after the request and its data are released. An
    // index past the end leaves the out vector as it was.
    bool LoadingRequest::CopyResponse(size_t index, std::vector<uint8_t>& out) const
    {
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        if (index >= m_Internals->responses.size())
            return false;
        const Data* data = m_Internals->responses[index];
        out.assign(data->GetBytes(), data->GetBytes() + data->GetLength());
        return true;
    }

    int64_t LoadingRequest::GetRespondedBytes() const
    {
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        return m_Internals->responded;
    }

    void LoadingRequest::ReleaseResponses()
    {
        std::vector<Data*> responses;
        {
            std::lock_guard<std::mutex> lock(m_Internals->lock);
            // The list is emptied under the lock but released after it, because a release can run
            // a deallocator supplied by a caller, which might use this request again.
            responses.swap(m_Internals->responses);
        }
        for (Data* data : responses)
            data->Release();
    }

    int64_t DataRequest::GetCurrentOffset() const
    {
        std::lock_guard<std::mutex> lock(m_Owner.m_Internals->lock);
        // Where the next byte belongs: a request at offset 100 that has been given 20 and 30 bytes
        // stands at 150.
        return m_Offset + m_Owner.m_Internals->responded;
    }

    // May be called several times; the pieces are kept in call order and joined in that order by
    // PullMovie. It does not finish the request. Null is ignored.
    void DataRequest::RespondWithData(Data* data)
    {
        if (data == nullptr)
            return;
        // The request's own reference, so the caller can release its data at once.
        // ReleaseResponses gives it back.
        data->Retain();
        std::lock_guard<std::mutex> lock(m_Owner.m_Internals->lock);
        m_Owner.m_Internals->responses.push_back(data);
        m_Owner.m_Internals->responded += (int64_t)data->GetLength();
    }

    // [SECTION] Resource loader
    struct ResourceLoader::Internals
    {
        std::mutex lock;
        std::condition_variable idle;
        ResourceLoaderDelegate* delegate = nullptr;
        Queue queue = kQueueMain;
        int calls = 0;  // delegate calls running or on their way
    };

    ResourceLoader::~ResourceLoader()
    {
        delete m_Internals;
    }

    // When this returns, no call to the previous delegate is running or on its way, so the owner
    // can destroy it. It must not be called from inside a delegate call: it would wait for a count
    // that drops only after that call returns.
    void ResourceLoader::SetDelegate(ResourceLoaderDelegate* delegate, Queue queue)
    {
        // Created on first use; until then the null pointer stands for a loader that never had a
        // delegate, which the other methods check for.
        if (m_Internals == nullptr)
            m_Internals = new Internals();
        std::unique_lock<std::mutex> lock(m_Internals->lock);
        m_Internals->idle.wait(lock, [this] { return m_Internals->calls == 0; });
        m_Internals->delegate = delegate;
        m_Internals->queue = queue;
    }

    bool ResourceLoader::HasDelegate() const
    {
        if (m_Internals == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        return m_Internals->delegate != nullptr;
    }

    Queue ResourceLoader::GetDelegateQueue() const
    {
        if (m_Internals == nullptr)
            return kQueueMain;
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        return m_Internals->queue;
    }

    // Puts the request to the delegate on its queue and returns the delegate's answer, false
    // without a delegate. True means only that the delegate took the request on; the data may
    // still be coming, hence WaitFinished.
    bool ResourceLoader::Ask(LoadingRequest& request)
    {
        if (m_Internals == nullptr)
            return false;
        DelegateCall call{this, nullptr, &request, false, false};
        Queue queue;
        {
            std::lock_guard<std::mutex> lock(m_Internals->lock);
            if (m_Internals->delegate == nullptr)
                return false;
            call.delegate = m_Internals->delegate;
            queue = m_Internals->queue;
            // Counted in the same locked section that reads the delegate, so SetDelegate cannot
            // replace it between the read and the call.
            ++m_Internals->calls;
        }
        // The loader's lock is free during the call, so the delegate may query the loader.
        DispatchSync(queue, &RunDelegateCall, &call);
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        --m_Internals->calls;
        m_Internals->idle.notify_all();
        return call.answer;
    }

    void ResourceLoader::TellCancelled(LoadingRequest& request)
    {
        // Marked first, so the delegate already sees a cancelled request when told, and a thread
        // in WaitFinished wakes even if there is no delegate.
        request.Cancel();
        if (m_Internals == nullptr)
            return;
        DelegateCall call{this, nullptr, &request, true, false};
        Queue queue;
        {
            std::lock_guard<std::mutex> lock(m_Internals->lock);
            if (m_Internals->delegate == nullptr)
                return;
            call.delegate = m_Internals->delegate;
            queue = m_Internals->queue;
            ++m_Internals->calls;
        }
        DispatchSync(queue, &RunDelegateCall, &call);
        std::lock_guard<std::mutex> lock(m_Internals->lock);
        --m_Internals->calls;
        m_Internals->idle.notify_all();
    }

    // [SECTION] The asset's pull
    bool LoadingRequest::WaitFinished()
    {
        std::unique_lock<std::mutex> lock(m_Internals->lock);
        // The condition is tested before any waiting, so a request finished inside the delegate's
        // call returns at once. The wait also ends on cancellation or when the patience runs out.
        m_Internals->changed.wait_for(lock, kRequestPatience, [this] { return m_Internals->finished || m_Internals->cancelled; });
        // Only finishing counts as success: a timeout or a cancellation alone gives false, while a
        // request both finished and cancelled gives true.
        return m_Internals->finished;
    }

    // Fetches the whole movie through the delegate, then reads its facts into the script. For 1000
    // bytes the first request asks for 2 and the second for 998 from offset 2; if that one brings
    // 500, a third asks for 498 from 502. On failure the error is set and the script stays
    // unchanged.
    bool Asset::PullMovie(std::string& error)
    {
        std::vector<uint8_t> bytes;
        // Unknown until the first request brings the content information; the negative value keeps
        // the loop going until then.
        int64_t total = -1;
        bool first = true;
        while (total < 0 || (int64_t)bytes.size() < total)
        {
            const int64_t offset = (int64_t)bytes.size();
            LoadingRequest* request = first ? LoadingRequest::Create(m_URL.c_str(), true, true, 0, kFirstRequestBytes)
                                            : LoadingRequest::Create(m_URL.c_str(), false, true, offset, total - offset);
            // Called without the shared lock, since the delegate's code runs inside.
            bool ok = m_ResourceLoader->Ask(*request);
            if (!ok)
                error = "The resource loader refused the request.";
            else
            {
                ok = request->WaitFinished();
                if (!ok)
                {
                    error = "The resource loader did not finish the request.";
                    // The delegate took the request on, so it is told to stop working on it. A
                    // refused request needs no such call.
                    m_ResourceLoader->TellCancelled(*request);
                }
            }
            if (ok && first)
            {
                const ContentInformationRequest& information = *request->GetContentInformationRequest();
                total = information.contentLength;
                // Byte ranges are required because every request after the first starts at an
                // offset.
                if (!information.byteRangeAccessSupported || total < 0)
                {
                    error = "The resource does not offer byte ranges.";
                    ok = false;
                }
            }
            size_t received = 0;
            for (size_t i = 0; ok && i < request->GetResponseCount(); ++i)
            {
                std::vector<uint8_t> response;
                request->CopyResponse(i, response);
                // Bytes beyond the announced length are dropped, so the movie never exceeds the
                // total. A first response longer than the two bytes asked for is still used.
                const size_t room = (size_t)(total - (int64_t)bytes.size());
                const size_t taken = std::min(room, response.size());
                bytes.insert(bytes.end(), response.begin(), response.begin() + (ptrdiff_t)taken);
                received += taken;
            }
            // The responses were copied out above, so the request and the data it holds can go
            // now.
            request->Release();
            {
                // Bytes are counted per round, so others can see progress while the pull is still
                // running.
                std::lock_guard<std::mutex> lock(State().lock);
                m_Pulled += (int64_t)received;
            }
            if (!ok)
                return false;
            // Without this check, a delegate that finishes requests without giving data would keep
            // the loop asking forever.
            if (received == 0 && (int64_t)bytes.size() < total)
            {
                error = "The resource gave no data.";
                return false;
            }
            first = false;
        }
        MediaScript movie;
        if (!ReadStandInMovie(bytes.data(), bytes.size(), movie))
        {
            error = "The media is not in a format the platform reads.";
            return false;
        }
        // Taken only now, when all delegate calls and the parsing are over.
        std::lock_guard<std::mutex> lock(State().lock);
        ApplyMovieFacts(movie, m_Script);
        return true;
    }

    // [SECTION] Stand-in movies
    void ApplyMovieFacts(const MediaScript& movie, MediaScript& into)
    {
        // Only these facts are taken over; the other fields of the target keep their values. A
        // fact added to the movie format has to be added here too, or a pulled movie loses it. The
        // target's script is shared, so PullMovie calls this with the lock held.
        into.playable = movie.playable;
        into.hasVideo = movie.hasVideo;
        into.naturalWidth = movie.naturalWidth;
        into.naturalHeight = movie.naturalHeight;
        into.durationSeconds = movie.durationSeconds;
        into.frameRate = movie.frameRate;
        into.frameInterval = movie.frameInterval;
        into.timeScale = movie.timeScale;
        into.videoSubtype = movie.videoSubtype;
        into.videoDepth = movie.videoDepth;
        into.videoFormatDescription = movie.videoFormatDescription;
        into.frameColors = movie.frameColors;
        into.bottomColor = movie.bottomColor;
        into.splitAlpha = movie.splitAlpha;
        into.audioTrackIds = movie.audioTrackIds;
        into.audioTrackFormats = movie.audioTrackFormats;
    }

    // Builds a text header, a blank line and a payload of generated bytes. Each header line must
    // match what ReadStandInMovie accepts, since one line it does not know rejects the whole
    // movie.
    std::vector<uint8_t> WriteStandInMovie(const MediaScript& facts, size_t payloadBytes)
    {
        std::vector<uint8_t> payload(payloadBytes);
        uint64_t state = kPayloadSeed;
        for (size_t i = 0; i < payloadBytes; ++i)
        {
            // An xorshift step; each round changes the state and gives one byte, bits 32 to 39.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            payload[i] = (uint8_t)(state >> 32);
        }
        std::string header = kStandInMovieMagic;
        header += '\n';
        AppendLine(header, "video %d", facts.hasVideo ? 1 : 0);
        AppendLine(header, "playable %d", facts.playable ? 1 : 0);
        // Nine significant digits bring a float back exactly, and 17, as used for the duration, a
        // double.
        AppendLine(header, "size %.9g %.9g", facts.naturalWidth, facts.naturalHeight);
        AppendLine(header, "duration %.17g", facts.durationSeconds);
        // Only the rate is stored; the reader derives the frame interval from it.
        AppendLine(header, "rate %.9g", GetScriptFrameRate(facts));
        AppendLine(header, "timescale %d", facts.timeScale);
        AppendLine(header, "format %08x %d %d", facts.videoSubtype, facts.videoDepth, facts.videoFormatDescription ? 1 : 0);
        AppendLine(header, "split %d", facts.splitAlpha ? 1 : 0);
        AppendLine(header, "bottom %08x", facts.bottomColor);
        // The count comes before the values so the reader can compare it with the tokens that
        // follow. The line is built by hand because AppendLine would cut a long list.
        std::string colors = "colors " + std::to_string(facts.frameColors.size());
        for (uint32_t color : facts.frameColors)
        {
            char hex[16];
            snprintf(hex, sizeof(hex), " %08x", color);
            colors += hex;
        }
        header += colors + "\n";
        for (size_t i = 0; i < facts.audioTrackIds.size(); ++i)
        {
            const AudioTrackFormat format = i < facts.audioTrackFormats.size() ? facts.audioTrackFormats[i] : AudioTrackFormat();
            // An empty language is written as "-", because an empty last token would be rejected
            // on reading. Spaces would split the token, so "en US" becomes "en_US", and reading
            // does not turn that back.
            std::string language = format.language.empty() ? "-" : format.language;
            std::replace(language.begin(), language.end(), ' ', '_');
            AppendLine(header, "audio %d %u %.17g %s", facts.audioTrackIds[i], format.channels, format.sampleRate, language.c_str());
        }
        AppendLine(header, "payload %zu %016llx", payloadBytes, (unsigned long long)Checksum(payload.data(), payload.size()));
        // The second line break in a row is the blank line that marks the end of the header.
        header += '\n';
        std::vector<uint8_t> movie(header.begin(), header.end());
        movie.insert(movie.end(), payload.begin(), payload.end());
        return movie;
    }

    // Strict reader: an unknown key, a wrong token count or a value out of range fails the whole
    // movie. The facts are assigned only at the very end, so a failure leaves the caller's copy
    // untouched.
    bool ReadStandInMovie(const uint8_t* bytes, size_t size, MediaScript& facts)
    {
        if (bytes == nullptr)
            return false;
        const size_t scan = std::min(size, kStandInMovieMaxHeader);
        // Built with an explicit length, since the payload may contain zero bytes.
        const std::string head(reinterpret_cast<const char*>(bytes), scan);
        // The first blank line ends the header; later ones belong to the payload.
        const size_t end = head.find("\n\n");
        // The line break after the magic is checked too, so a longer first line that merely begins
        // with it does not pass.
        if (end == std::string::npos || head.compare(0, strlen(kStandInMovieMagic), kStandInMovieMagic) != 0 ||
            head[strlen(kStandInMovieMagic)] != '\n')
            return false;
        MediaScript movie;
        // The list must hold only the IDs given by audio lines.
        movie.audioTrackIds.clear();
        // These five lines are required. The others may be missing and leave the script's defaults
        // in place.
        bool sawVideo = false, sawSize = false, sawDuration = false, sawRate = false, sawPayload = false;
        uint64_t payloadSize = 0, payloadChecksum = 0;
        size_t lineStart = strlen(kStandInMovieMagic) + 1;
        // The found position is the line break of the last header line, so after that line the
        // start stands at end + 1 and the loop stops.
        while (lineStart < end + 1)
        {
            const size_t lineEnd = head.find('\n', lineStart);
            const std::vector<std::string> t = Tokens(head.substr(lineStart, lineEnd - lineStart));
            lineStart = lineEnd + 1;
            const std::string& key = t[0];
            int64_t a = 0, b = 0;
            double x = 0, y = 0;
            uint64_t h = 0;
            // Each branch tests the key, the token count and the values together, so a known key
            // with a bad value falls through to the final rejection. Lines may come in any order;
            // a repeated one replaces the earlier value, except audio, which adds a track.
            if (key == "video" && t.size() == 2 && ParseInt(t[1], a) && (a == 0 || a == 1))
            {
                movie.hasVideo = a == 1;
                sawVideo = true;
            }
            else if (key == "playable" && t.size() == 2 && ParseInt(t[1], a) && (a == 0 || a == 1))
                movie.playable = a == 1;
            else if (key == "size" && t.size() == 3 && ParseDouble(t[1], x) && ParseDouble(t[2], y) && x >= 0 && y >= 0 &&
                     x <= kStandInMovieMaxSide && y <= kStandInMovieMaxSide)
            {
                movie.naturalWidth = (float)x;
                movie.naturalHeight = (float)y;
                sawSize = true;
            }
            else if (key == "duration" && t.size() == 2 && ParseDouble(t[1], x) && x >= 0)
            {
                movie.durationSeconds = x;
                sawDuration = true;
            }
            else if (key == "rate" && t.size() == 2 && ParseDouble(t[1], x) && x > 0 && x <= kStandInMovieMaxRate)
            {
                movie.frameRate = (float)x;
                // The rate was checked to be above zero, so the division is defined: a rate of 25
                // gives 0.04 s.
                movie.frameInterval = 1.0 / x;
                sawRate = true;
            }
            else if (key == "timescale" && t.size() == 2 && ParseInt(t[1], a) && a > 0 && a <= INT32_MAX)
                movie.timeScale = (int32_t)a;
            else if (key == "format" && t.size() == 4 && ParseHex(t[1], h) && h <= UINT32_MAX && ParseInt(t[2], a) &&
                     a >= -1 && a <= INT32_MAX && ParseInt(t[3], b) && (b == 0 || b == 1))
            {
                movie.videoSubtype = (uint32_t)h;
                movie.videoDepth = (int32_t)a;
                movie.videoFormatDescription = b == 1;
            }
            else if (key == "split" && t.size() == 2 && ParseInt(t[1], a) && (a == 0 || a == 1))
                movie.splitAlpha = a == 1;
            else if (key == "bottom" && t.size() == 2 && ParseHex(t[1], h) && h <= UINT32_MAX)
                movie.bottomColor = (uint32_t)h;
            else if (key == "colors" && t.size() >= 2 && ParseInt(t[1], a) && a >= 0 && (size_t)a <= kStandInMovieMaxColors &&
                     t.size() == (size_t)a + 2)
            {
                // The token count already matched: "colors 2" with two values makes four tokens,
                // the count plus 2. Clearing first keeps a repeated line from adding to the
                // earlier list.
                movie.frameColors.clear();
                for (size_t i = 2; i < t.size(); ++i)
                {
                    if (!ParseHex(t[i], h) || h > UINT32_MAX)
                        return false;
                    movie.frameColors.push_back((uint32_t)h);
                }
            }
            else if (key == "audio" && t.size() == 5 && ParseInt(t[1], a) && a > 0 && a <= INT32_MAX && ParseInt(t[2], b) &&
                     b >= 1 && b <= kStandInMovieMaxChannels && ParseDouble(t[3], x) && x > 0 && x <= kStandInMovieMaxSampleRate &&
                     !t[4].empty() && movie.audioTrackIds.size() < kStandInMovieMaxAudioTracks)
            {
                // IDs and formats are appended as a pair, in file order. A track beyond the limit
                // of 64 fails the branch's condition and so rejects the movie.
                movie.audioTrackIds.push_back((int32_t)a);
                AudioTrackFormat format;
                format.channels = (uint32_t)b;
                format.sampleRate = x;
                // Turns the writer's placeholder back into an empty language.
                format.language = t[4] == "-" ? std::string() : t[4];
                movie.audioTrackFormats.push_back(format);
            }
            else if (key == "payload" && t.size() == 3 && ParseInt(t[1], a) && a >= 0 && ParseHex(t[2], h))
            {
                // Only noted here; the comparison with the actual bytes waits until the whole
                // header is read.
                payloadSize = (uint64_t)a;
                payloadChecksum = h;
                sawPayload = true;
            }
            else
                return false;
        }
        // Skips both line breaks of the blank line.
        const size_t bodyStart = end + 2;
        // The remaining size must equal the declared one exactly, so a cut movie and one with
        // extra bytes both fail. The size is compared before the checksum runs, which keeps the
        // checksum from reading past the input.
        if (!sawVideo || !sawSize || !sawDuration || !sawRate || !sawPayload || size - bodyStart != payloadSize ||
            Checksum(bytes + bodyStart, (size_t)payloadSize) != payloadChecksum)
            return false;
        facts = movie;
        return true;
    }
}
