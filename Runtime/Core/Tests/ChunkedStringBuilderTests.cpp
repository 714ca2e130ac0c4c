// The chunked text builder: appends across chunk boundaries and integer texts.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/ChunkedStringBuilder.h"

namespace chunked_string_builder_tests
{
    TEST(ChunkedStringBuilder, JoinsPiecesThatCrossChunkBoundaries)
    {
        ChunkedStringBuilder builder(kMemString);
        std::string expected;
        for (int i = 0; i < 300; ++i)
        {
            // Pieces run from 2 to 18 characters: i = 0 gives "a," and i = 16 gives seventeen q's
            // and a comma. The 300 pieces total 2967 characters.
            const std::string piece = std::string((size_t)(i % 17) + 1, (char)('a' + i % 26)) + ",";
            builder.Append(piece.c_str(), piece.size());
            expected += piece;
        }
        const std::string large(1500, 'L');
        // This overload takes the length from the terminator.
        builder.Append(large.c_str());
        expected += large;
        EXPECT_EQ(builder.GetLength(), expected.size());
        core::string out;
        builder.JoinInto(out);
        EXPECT_EQ(std::string(out.c_str(), out.size()), expected);
        builder.Clear();
        // out still holds the long text, so an empty result shows that JoinInto replaces its
        // target and does not append.
        builder.JoinInto(out);
        EXPECT_TRUE(out.empty());
    }

    TEST(ChunkedStringBuilder, WritesSignedAndUnsignedDecimals)
    {
        ChunkedStringBuilder builder(kMemString);
        // INT64_MIN has no positive counterpart in int64_t, so its digits can't come from plain
        // negation.
        builder.AppendSigned(INT64_MIN);
        builder.Append(" ");
        builder.AppendSigned(-7);
        builder.Append(" ");
        builder.AppendUnsigned(0);
        builder.Append(" ");
        builder.AppendUnsigned(UINT64_MAX);
        core::string out;
        builder.JoinInto(out);
        EXPECT_STREQ(out.c_str(), "-9223372036854775808 -7 0 18446744073709551615");
    }
}
