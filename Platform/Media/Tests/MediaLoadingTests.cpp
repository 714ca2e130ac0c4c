// The media stand-in's loading: URL texts, stand-in movies (their facts round-trip, any
// damage is refused), an asset that pulls its movie through its resource-loading delegate
// (content information first, then data requests on the delegate's queue until every byte
// has come), the failures of such a pull, a movie read from a file URL, "tracks" failures
// counted across assets of a URL, and data objects' deallocators.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Platform/Media/Media.h"

namespace media_loading_tests
{

namespace
{
    // Checks each test for leaks: the count of live media objects at the start must be met again
    // at the end, so a test has to release every asset, request and data object it makes.
    class MediaLoading : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            media::ResetMedia();
            m_Live = media::GetLiveMediaObjectCount();
        }
        void TearDown() override
        {
            // Lets the threads and queues finish first, so that work still under way is done
            // before the objects are counted.
            media::SettleMedia();
            media::ResetMedia();
            EXPECT_EQ(m_Live, media::GetLiveMediaObjectCount()) << "every media object was released";
        }
        int m_Live = 0;
    };

    // The facts shared by the movie tests. The damage test searches the written header for some of
    // them as text, so a change to the rate, the number of colours or splitAlpha has to be made
    // there as well.
    media::MediaScript Facts()
    {
        media::MediaScript facts;
        facts.naturalWidth = 320;
        facts.naturalHeight = 180;
        facts.durationSeconds = 2.5;
        facts.frameRate = 29.97f;
        facts.frameInterval = 1.0 / 29.97;
        facts.timeScale = 30000;
        facts.videoSubtype = media::kMediaSubtypeProRes4444;
        facts.videoDepth = 32;
        facts.frameColors = {0xFF0000FF, 0x00FF00FF, 0x0000FF80};
        facts.bottomColor = 0x102030FF;
        facts.splitAlpha = true;
        facts.playable = false;
        // Two track ids go with the two formats below, the second of which has an empty language
        // to show that a missing code survives.
        facts.audioTrackIds = {2, 7};
        media::AudioTrackFormat french;
        french.channels = 6;
        french.sampleRate = 44100;
        french.language = "fra";
        media::AudioTrackFormat none;
        none.channels = 1;
        none.language = "";
        facts.audioTrackFormats = {french, none};
        return facts;
    }

    // A delegate serving a movie's bytes with at most `perRequest` bytes per request, logging
    // what it was asked and where.
    class ServingDelegate : public media::ResourceLoaderDelegate
    {
    public:
        // One logged request. An offset and length of -1 mean that it carried no data request.
        struct Asked
        {
            bool information;
            int64_t offset, length;
            bool onMain;
        };

        bool ShouldWaitForLoadingOfRequestedResource(media::ResourceLoader&, media::LoadingRequest& request) override
        {
            // Held for the whole call, which comes on the delegate's queue. The tests read the log
            // without it, once RunPendingMediaWork has returned.
            std::lock_guard<std::mutex> guard(lock);
            media::DataRequest* data = request.GetDataRequest();
            asked.push_back(Asked{request.GetContentInformationRequest() != nullptr, data != nullptr ? data->GetRequestedOffset() : -1,
                                  data != nullptr ? data->GetRequestedLength() : -1, media::IsMainThread()});
            // A refusal comes after the logging, so refused requests show up in the log too.
            if (refuse)
                return false;
            if (media::ContentInformationRequest* information = request.GetContentInformationRequest())
            {
                information->contentType = "public.mpeg-4";
                // The length of the whole movie, not of this answer; the pull uses it to know how
                // much remains to be asked for.
                information->contentLength = (int64_t)bytes.size();
                information->byteRangeAccessSupported = byteRanges;
            }
            if (data != nullptr)
            {
                const int64_t offset = data->GetRequestedOffset();
                // The least of what was asked, what one answer may hold and what is left. With
                // perRequest at 100000, a request for 2 bytes gets 2, and a request for all the
                // rest gets 100000 until less than that remains.
                const int64_t length = std::min<int64_t>({data->GetRequestedLength(), perRequest, (int64_t)bytes.size() - offset});
                // An offset past the end makes the length negative; raising it to 0 keeps the cast
                // to size_t from turning it into a huge number.
                media::Data* response = media::Data::CreateCopy(bytes.data() + offset, (size_t)std::max<int64_t>(length, 0));
                data->RespondWithData(response);
                // Gives up the delegate's own reference; the request holds one of its own for as
                // long as it needs the bytes.
                response->Release();
            }
            // The request is finished even when it got fewer bytes than it asked for. The asset
            // then makes a new request for the remainder.
            request.FinishLoading();
            return true;
        }
        void DidCancelLoadingRequest(media::ResourceLoader&, media::LoadingRequest&) override {}

        std::mutex lock;
        std::vector<uint8_t> bytes;
        // Far more than any movie written here, so by default one answer holds all that was asked.
        int64_t perRequest = 1 << 30;
        bool refuse = false;
        bool byteRanges = true;
        std::vector<Asked> asked;
    };

    // Makes an asset, sets its delegate and runs the load to its end before returning. The caller
    // owns the asset and has to detach the delegate before the delegate goes out of scope.
    media::Asset* LoadPulled(const char* url, ServingDelegate& delegate)
    {
        media::Asset* asset = media::Asset::CreateURLAsset(url, true);
        // ASSERT_NE can't be used here because it returns without a value, so the null case is
        // reported and then handled by hand.
        EXPECT_NE(asset, nullptr);
        if (asset == nullptr)
            return nullptr;
        asset->GetResourceLoader().SetDelegate(&delegate, media::kQueueHigh);
        asset->LoadValuesAsynchronously({"tracks", "playable", "duration"}, nullptr, nullptr);
        media::RunPendingMediaWork();
        return asset;
    }
}

TEST(MediaURLs, SchemesEscapesAndFilePaths)
{
    // A scheme keeps its case and may hold digits, plus, dot and minus after its first letter. A
    // leading digit, nothing before the colon, or no colon at all gives an empty scheme.
    const struct
    {
        const char* url;
        const char* scheme;
    } schemes[] = {{"morvavideo:///a/b", "morvavideo"}, {"Http://x", "Http"}, {"/abs/path", ""}, {"relative/x.mp4", ""},
                   {"c:x", "c"},                        {"1x://y", ""},       {":x", ""},          {"a+b.c-d://z", "a+b.c-d"}};
    for (const auto& c : schemes)
        EXPECT_EQ(media::GetURLScheme(c.url), c.scheme) << c.url;
    // Colons and slashes stay, while a space, a percent sign, # and ? are escaped, as they would
    // otherwise change how the URL is split or unescaped.
    EXPECT_EQ(media::EscapeURLText("morvavideo:///a b/c%d#e?f.mp4"), "morvavideo:///a%20b/c%25d%23e%3Ff.mp4");
    EXPECT_EQ(media::EscapeURLText("/d\xC3\xA9j\xC3\xA0"), "/d%C3%A9j%C3%A0") << "UTF-8 bytes one by one";
    // %20 and %25 turn back into a space and a percent sign; zz isn't hexadecimal, so %zz is
    // copied through.
    EXPECT_EQ(media::UnescapeURLText("/a%20b/c%25d%zz"), "/a b/c%d%zz") << "a broken escape stays as it is";
    EXPECT_EQ(media::MakeFileURL("/tmp/a b.mp4"), "file:///tmp/a%20b.mp4");
    EXPECT_EQ(media::GetFileURLPath("file:///tmp/a%20b.mp4"), "/tmp/a b.mp4");
    // The scheme is matched without regard to case, and a localhost host is left out of the path.
    EXPECT_EQ(media::GetFileURLPath("FILE://localhost/tmp/x"), "/tmp/x");
    EXPECT_EQ(media::GetFileURLPath("http://x/y"), "");
}

TEST(MediaStandInMovie, FactsRoundTripWithThePayload)
{
    const media::MediaScript facts = Facts();
    const std::vector<uint8_t> movie = media::WriteStandInMovie(facts, 5000);
    media::MediaScript read;
    // An assertion, because the checks below would say nothing about a movie that wasn't read.
    ASSERT_TRUE(media::ReadStandInMovie(movie.data(), movie.size(), read));
    EXPECT_EQ(read.naturalWidth, 320.0f);
    EXPECT_EQ(read.naturalHeight, 180.0f);
    EXPECT_EQ(read.durationSeconds, 2.5);
    // Compared exactly: the header writes the rate as 29.9699993, and nine significant digits are
    // enough to bring back the same float.
    EXPECT_EQ(read.frameRate, 29.97f);
    EXPECT_EQ(read.timeScale, 30000);
    EXPECT_EQ(read.videoSubtype, media::kMediaSubtypeProRes4444);
    EXPECT_EQ(read.videoDepth, 32);
    EXPECT_EQ(read.frameColors, facts.frameColors);
    EXPECT_EQ(read.bottomColor, facts.bottomColor);
    EXPECT_TRUE(read.splitAlpha);
    EXPECT_FALSE(read.playable);
    EXPECT_EQ(read.audioTrackIds, facts.audioTrackIds);
    ASSERT_EQ(read.audioTrackFormats.size(), 2u);
    EXPECT_EQ(read.audioTrackFormats[0].channels, 6u);
    EXPECT_EQ(read.audioTrackFormats[0].sampleRate, 44100.0);
    EXPECT_EQ(read.audioTrackFormats[0].language, "fra");
    EXPECT_EQ(read.audioTrackFormats[1].language, "") << "no language code";
}

TEST(MediaStandInMovie, AnyDamageIsRefusedAndLeavesTheFactsAlone)
{
    const std::vector<uint8_t> movie = media::WriteStandInMovie(Facts(), 4096);
    const std::string text(movie.begin(), movie.end());
    // The header ends at the first blank line, so the payload starts two characters after the
    // place where it is found.
    const size_t body = text.find("\n\n") + 2;
    // Changes the first match, which lies in the header. The searched text has to exist: if find
    // returned npos, replace would throw and the case would not pass unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string copy = text;
        copy.replace(copy.find(from), from.size(), to);
        return std::vector<uint8_t>(copy.begin(), copy.end());
    };
    std::vector<uint8_t> flipped = movie;
    // Flips a single bit within the payload. The length and the header stay as they were, so only
    // a check of the payload's contents can notice it.
    flipped[body + 100] ^= 0x10;
    std::vector<uint8_t> longer = movie;
    longer.push_back(0);
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a byte short", std::vector<uint8_t>(movie.begin(), movie.end() - 1)},
        {"a byte more", longer},
        {"a payload byte changed", flipped},
        {"another magic", replaced("MORVA STAND-IN MOVIE 1", "MORVA STAND-IN MOVIE 2")},
        {"a rate of zero", replaced("rate 29.9699993", "rate 0")},
        {"an unknown key", replaced("split 1", "spilt 1")},
        {"a colour count that is not the list's", replaced("colors 3", "colors 4")},
        {"only the header", std::vector<uint8_t>(movie.begin(), movie.begin() + (ptrdiff_t)body)},
        {"nothing", {}},
    };
    for (const auto& c : cases)
    {
        media::MediaScript untouched;
        // A value the movie doesn't have. Finding 7 and not 320 afterwards shows that a failed
        // read left the caller's facts untouched.
        untouched.naturalWidth = 7;
        EXPECT_FALSE(media::ReadStandInMovie(c.bytes.data(), c.bytes.size(), untouched)) << c.what;
        EXPECT_EQ(untouched.naturalWidth, 7.0f) << c.what;
    }
}

TEST_F(MediaLoading, APulledAssetAsksForTheContentInformationFirstThenDataUntilEveryByteCame)
{
    ServingDelegate delegate;
    delegate.bytes = media::WriteStandInMovie(Facts(), 300000);
    // Smaller than the movie, so the pull has to come back several times.
    delegate.perRequest = 100000;
    media::Asset* asset = LoadPulled("morvavideo:///clips/a.resource", delegate);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetStatusOfValue("tracks", nullptr), media::kKeyLoaded);
    EXPECT_EQ(asset->GetStatusOfValue("duration", nullptr), media::kKeyLoaded);
    EXPECT_EQ(asset->GetPulledByteCount(), (int64_t)delegate.bytes.size());
    // At least the information request and one data request; this also guards the index 0 below.
    ASSERT_GE(delegate.asked.size(), 2u);
    EXPECT_TRUE(delegate.asked[0].information);
    EXPECT_EQ(delegate.asked[0].offset, 0);
    // The first request asks for the content information together with just the first two bytes.
    EXPECT_EQ(delegate.asked[0].length, 2);
    // Follows the offset that the next request should have. It starts after those two bytes and
    // grows by what the delegate gave: 2, then 100002, and so on while at least 100000 bytes
    // remain.
    int64_t next = 2;
    for (size_t i = 1; i < delegate.asked.size(); ++i)
    {
        EXPECT_FALSE(delegate.asked[i].information);
        EXPECT_EQ(delegate.asked[i].offset, next) << "each request asks for the rest";
        EXPECT_EQ(delegate.asked[i].length, (int64_t)delegate.bytes.size() - next);
        next += std::min<int64_t>(delegate.perRequest, delegate.asked[i].length);
    }
    // The last answer ended exactly at the end of the movie, with nothing asked for twice or left
    // out.
    EXPECT_EQ(next, (int64_t)delegate.bytes.size());
    for (const auto& asked : delegate.asked)
        EXPECT_FALSE(asked.onMain) << "asked on the delegate's queue";
    const std::vector<media::AssetTrack*> video = asset->GetTracks(media::kMediaTypeVideo);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->GetNaturalWidth(), 320.0f);
    EXPECT_EQ(video[0]->GetNominalFrameRate(), 29.97f);
    EXPECT_EQ(video[0]->GetFormatDescriptions()[0].depth, 32);
    ASSERT_EQ(asset->GetTracks(media::kMediaTypeAudio).size(), 2u);
    EXPECT_EQ(asset->GetTracks(media::kMediaTypeAudio)[0]->GetLanguageCode(), "fra");
    EXPECT_FALSE(asset->IsPlayable());
    // The delegate is a local object and the asset holds a pointer to it, so it is detached before
    // it is destroyed.
    asset->GetResourceLoader().SetDelegate(nullptr, media::kQueueHigh);
    asset->Release();
}

TEST_F(MediaLoading, APullThatIsRefusedOrGivesBrokenBytesFailsTheTracksKey)
{
    const struct
    {
        const char* what;
        bool refuse, byteRanges, damage, delegate;
        const char* error;
    } cases[] = {
        {"refused", true, true, false, true, "The resource loader refused the request."},
        {"no byte ranges", false, false, false, true, "The resource does not offer byte ranges."},
        {"damaged", false, true, true, true, "The media is not in a format the platform reads."},
        {"no delegate", false, true, false, false, "The resource loader refused the request."},
    };
    for (const auto& c : cases)
    {
        ServingDelegate delegate;
        delegate.bytes = media::WriteStandInMovie(Facts(), 1000);
        // Changes the last payload byte but not the length, so the pull itself completes and the
        // failure comes from reading the movie.
        if (c.damage)
            delegate.bytes.back() ^= 1;
        delegate.refuse = c.refuse;
        delegate.byteRanges = c.byteRanges;
        media::Asset* asset = media::Asset::CreateURLAsset("morvavideo:///b", true);
        ASSERT_NE(asset, nullptr);
        // Without a delegate the load fails with the same error as a refusal. LoadPulled isn't
        // used here because it sets a delegate every time.
        if (c.delegate)
            asset->GetResourceLoader().SetDelegate(&delegate, media::kQueueHigh);
        asset->LoadValuesAsynchronously({"tracks", "playable"}, nullptr, nullptr);
        media::RunPendingMediaWork();
        media::Error error;
        // Checks the message as well as the status, since all four cases end in the same failed
        // state and only the text tells the reasons apart.
        EXPECT_EQ(asset->GetStatusOfValue("tracks", &error), media::kKeyFailed) << c.what;
        EXPECT_EQ(error.localizedDescription, c.error) << c.what;
        EXPECT_TRUE(asset->GetTracks(media::kMediaTypeVideo).size() <= 1u);
        asset->GetResourceLoader().SetDelegate(nullptr, media::kQueueHigh);
        asset->Release();
    }
}

TEST_F(MediaLoading, AFileURLNamingAStandInMovieHoldsTheMoviesFacts)
{
    // A writable array, because mkdtemp puts the folder's real name in place of the X characters.
    char folder[] = "/tmp/morva_media_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The space in the name makes the load depend on MakeFileURL escaping the path and on the
    // reader undoing it.
    const std::string path = std::string(folder) + "/a movie.mp4";
    const std::vector<uint8_t> movie = media::WriteStandInMovie(Facts(), 100);
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(movie.data(), 1, movie.size(), out);
    // Closing writes out the buffered bytes, so it has to come before the asset reads the file.
    fclose(out);
    media::Asset* asset = media::Asset::CreateURLAsset(media::MakeFileURL(path.c_str()).c_str());
    ASSERT_NE(asset, nullptr);
    EXPECT_TRUE(asset->IsFileURL());
    EXPECT_TRUE(asset->GetTracks(media::kMediaTypeVideo).empty()) << "known once loaded";
    asset->LoadValuesAsynchronously({"tracks"}, nullptr, nullptr);
    media::RunPendingMediaWork();
    EXPECT_EQ(asset->GetStatusOfValue("tracks", nullptr), media::kKeyLoaded);
    EXPECT_EQ(asset->GetNaturalWidth(), 320.0f);
    EXPECT_EQ(asset->GetTracks(media::kMediaTypeAudio).size(), 2u);
    EXPECT_EQ(asset->GetPulledByteCount(), 0) << "read from the file, not through a delegate";
    asset->Release();
    // The file goes first, as rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder);
}

TEST_F(MediaLoading, TracksFailuresAreCountedAcrossTheAssetsOfAURL)
{
    media::MediaScript script;
    // The first two loads of "tracks" for this URL are to fail, and the third is to succeed.
    script.tracksFailures = 2;
    media::ScriptMedia("http://x/a.mp4", script);
    std::vector<media::KeyStatus> statuses;
    for (int i = 0; i < 3; ++i)
    {
        // A new asset each time: if the count belonged to the asset, all three loads would fail.
        media::Asset* asset = media::Asset::CreateURLAsset("http://x/a.mp4");
        asset->LoadValuesAsynchronously({"tracks", "playable"}, nullptr, nullptr);
        media::RunPendingMediaWork();
        statuses.push_back(asset->GetStatusOfValue("tracks", nullptr));
        // Each key has its own status, so "playable" loads even in the rounds where "tracks"
        // fails.
        EXPECT_EQ(asset->GetStatusOfValue("playable", nullptr), media::kKeyLoaded);
        EXPECT_EQ(asset->GetStatusOfValue("duration", nullptr), media::kKeyUnknown) << "not asked for";
        asset->Release();
    }
    EXPECT_EQ(statuses, (std::vector<media::KeyStatus>{media::kKeyFailed, media::kKeyFailed, media::kKeyLoaded}));
}

TEST_F(MediaLoading, DataRunsItsDeallocatorAtTheLastReleaseOnTheReleasingThread)
{
    struct Freed
    {
        std::atomic<int> count{0};
        // Starts as true, so the final check for false passes only if the deallocator ran and did
        // so off the main thread.
        std::atomic<bool> onMain{true};
    } freed;
    // Static, so that the lambda can name it without a capture; a lambda with captures wouldn't
    // convert to a plain function pointer. The counters reach it through the context instead.
    static uint8_t bytes[16];
    media::Data* data = media::Data::CreateNoCopy(bytes, sizeof(bytes),
                                                  [](void* b, size_t length, void* context) {
                                                      Freed& f = *static_cast<Freed*>(context);
                                                      EXPECT_EQ(b, bytes);
                                                      EXPECT_EQ(length, sizeof(bytes));
                                                      f.onMain = media::IsMainThread();
                                                      ++f.count;
                                                  },
                                                  &freed);
    media::LoadingRequest* request = media::LoadingRequest::Create("morvavideo:///x", false, true, 0, 16);
    request->GetDataRequest()->RespondWithData(data);
    // The request begins at offset 0, so an answer of 16 bytes moves its current offset to 16.
    EXPECT_EQ(request->GetDataRequest()->GetCurrentOffset(), 16);
    data->Release();
    EXPECT_EQ(freed.count.load(), 0) << "the request keeps a reference";
    // Releasing the request on another thread drops the last reference to the data there. The join
    // makes sure that the deallocator has run before the counters are read.
    std::thread other([request] { request->Release(); });
    other.join();
    EXPECT_EQ(freed.count.load(), 1);
    EXPECT_FALSE(freed.onMain.load());
}

}  // namespace media_loading_tests
