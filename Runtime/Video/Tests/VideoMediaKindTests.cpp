// The media kind of a path: the extension table, queries, URLs and extensions in earlier
// path components.
#include <gtest/gtest.h>

#include "Runtime/Video/Playback/VideoMediaKind.h"

namespace video_media_kind_tests
{
TEST(VideoMediaKindTest, TheExtensionDecidesThenTheURLForm)
{
    // A known extension decides first, in either case and with the query cut off. Without one the
    // URL form counts: http and https give the platform kind, while file URLs and plain paths stay
    // undetermined.
    const struct
    {
        const char* path;
        VideoMediaKind kind;
    } cases[] = {
        {"Movies/X.WEBM", kVideoMediaWebM},
        {"https://host/x.webm?q=1", kVideoMediaWebM},
        {"clip.vp8", kVideoMediaWebM},
        {"Data/sharedassets0.resource", kVideoMediaWebM},
        {"MOVIE.MP4", kVideoMediaPlatform},
        {"a.mov", kVideoMediaPlatform},
        {"a.mpeg", kVideoMediaPlatform},
        {"a.ogv", kVideoMediaOgg},
        {"Movies/intro", kVideoMediaUndetermined},
        {"file:///data/intro", kVideoMediaUndetermined},
        {"FILE:///data/intro.bin", kVideoMediaUndetermined},
        {"https://host/stream", kVideoMediaPlatform},
        {"http://host/a.bin", kVideoMediaPlatform},
        {"dir.webm/intro", kVideoMediaUndetermined},
        {"https://host.webm/stream", kVideoMediaPlatform},
        {"://x", kVideoMediaUndetermined},
        {"a.webmx", kVideoMediaUndetermined},
        {"", kVideoMediaUndetermined},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetVideoMediaKind(c.path), c.kind) << c.path;
}
}  // namespace video_media_kind_tests
