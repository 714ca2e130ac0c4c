/*
 * Regenerates a pseudo-random buffer and compares CityHash64 of many of its slices with a table of
 * expected 64-bit results. PublishedData builds the 1 MiB input from fixed start values, and the
 * test then hashes slices whose length and start both follow from the row number. Table, generator
 * and slicing only agree as a set, so a change to one of them can make rows fail even if the hash
 * itself is right. The last row covers the full buffer in one call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/CityHash.h"

namespace city_hash_tests
{

namespace
{
    // The published version 1.1 test program: a 1 MiB pseudo-random buffer, row i hashes
    // i bytes at offset i * i (rows 0 to 298, so every alignment and every length path up to
    // the 64-byte loop) and the last row the whole buffer. These are the CityHash64 column
    // of its table.
    const uint64_t kPublishedV11[300] = {
        0x9ae16a3b2f90404full, 0x541150e87f415e96ull, 0x0f3786a4b25827c1ull, 0xef923a7a1af78eabull,
        0x11df592596f41d88ull, 0x831f448bdc5600b3ull, 0x3eca803e70304894ull, 0x1b5a063fb4c7f9f1ull,
        0xa0f10149a0e538d6ull, 0xfb8d9c70660b910bull, 0x236827beae282a46ull, 0xc385e435136ecf7cull,
        0xe3f6828b6017086dull, 0x851fff285561dca0ull, 0x61152a63595a96d9ull, 0x44473e03be306c88ull,
        0x03ead5f21d344056ull, 0x6abbfde37ee03b5bull, 0x0943e7ed63b3c080ull, 0xd72ce05171ef8a1aull,
        0x4182832b52d63735ull, 0xd6cdae892584a2cbull, 0x5c8e90bc267c5ee4ull, 0xbbd7f30ac310a6f3ull,
        0x36a097aa49519d97ull, 0x0dc78cb032c49217ull, 0x441593e0da922dfeull, 0x2ba3883d71cc2133ull,
        0xf2b6d2adf8423600ull, 0x38fffe7f3680d63cull, 0xb7477bf0b9ce37c6ull, 0x55bdb0e71e3edebdull,
        0x0782fa1b08b475e7ull, 0xc5dc19b876d37a80ull, 0x5e1141711d2d6706ull, 0x782edf6da001234full,
        0xd26285842ff04d44ull, 0xc6ab830865a6bae6ull, 0x044b3a1929232892ull, 0x4b603d7932a8de4full,
        0x4ec0b54cf1566affull, 0xed8b7a4b34954ff7ull, 0x5d28b43694176c26ull, 0x6a1ef3639e1d202eull,
        0x159f4d9e0307b111ull, 0xcc0a840725a7e25bull, 0xa2b27ee22f63c3f1ull, 0xd8f2f234899bcab3ull,
        0x584f28543864844full, 0xa94be46dd9aa41afull, 0x9a87bea227491d20ull, 0x27688c24958d1a5cull,
        0x5d1d37790a1873adull, 0x1f03fd18b711eea9ull, 0xf0316f286cf527b6ull, 0x297008bcb3e3401dull,
        0x043c6252411ee3beull, 0xce38a9a54fad6599ull, 0x0270a9305fef70cfull, 0xe71be7c28e84d119ull,
        0xb5b58c24b53aaa19ull, 0x44dd59bd301995cfull, 0xb4d4789eb6f2630bull, 0x12807833c463737cull,
        0xe88419922b87176full, 0x105191e0ec8f7f60ull, 0xa5b88bf7399a9f07ull, 0xd08c3f5747d84f50ull,
        0x2f72d12a40044b4bull, 0xaa1f61fdc5c2e11eull, 0x9489b36fe2246244ull, 0x358d7c0476a044cdull,
        0xb0c48df14275265aull, 0xdaa70bb300956588ull, 0x4ec97a20b6c4c7c2ull, 0x5c3323628435a2e8ull,
        0xc1ef26bea260abdbull, 0x6be7381b115d653aull, 0xae3eece1711b2105ull, 0x376c28588b8fb389ull,
        0x58d943503bb6748full, 0xdfff5989f5cfd9a1ull, 0x7fb19eb1a496e8f5ull, 0x5dba5b0dadccdbaaull,
        0x688bef4b135a6829ull, 0xd8323be05433a412ull, 0x3b5404278a55a7fcull, 0x2a96a3f96c5e9bbcull,
        0x22bebfdcc26d18ffull, 0x627a2249ec6bbcc2ull, 0x3abaf1667ba2f3e0ull, 0x3931ac68c5f1b2c9ull,
        0xb98fb0606f416754ull, 0x7f7729a33e58fcc4ull, 0x42a0aa9ce82848b3ull, 0x6b2c6d38408a4889ull,
        0x930380a3741e862aull, 0x94808b5d2aa25f9aull, 0xb31abb08ae6e3d38ull, 0xdccb5534a893ea1aull,
        0x6369163565814de6ull, 0xedee4ff253d9f9b3ull, 0x941993df6e633214ull, 0x859838293f64cd4cull,
        0xc19b5648e0d9f555ull, 0xf963b63b9006c248ull, 0x6a8aa0852a8c1f3bull, 0x740428b4d45e5fb8ull,
        0x658b883b3a872b86ull, 0x6df0a977da5d27d4ull, 0xa900275464ae07efull, 0x810bc8aa0c40bcb0ull,
        0x22036327deb59ed7ull, 0x7d14dfa9772b00c8ull, 0x2d777cddb912675dull, 0xf2ec98824e8aa613ull,
        0x5e763988e21f487full, 0x48949dc327bb96adull, 0xb7c4209fb24a85c5ull, 0x9c9e5be0943d4b05ull,
        0x3898bca4dfd6638dull, 0x5b5d2557400e68e7ull, 0xa927ed8b2bf09bb6ull, 0x8d25746414aedf28ull,
        0xb5bbdb73458712f2ull, 0x3d32a26e3ab9d254ull, 0x9371d3c35fa5e9a5ull, 0xcbaa3cb8f64f54e0ull,
        0xb2e23e8116c2ba9full, 0x8aa77f52d7868eb9ull, 0x858fea922c7fe0c3ull, 0x46ef25fdec8392b1ull,
        0x8d078f726b2df464ull, 0x35ea86e6960ca950ull, 0x8aee9edbc15dd011ull, 0xc3e142ba98432ddaull,
        0x123ba6b99c8cd8dbull, 0xba87acef79d14f53ull, 0x0bcd3957d5717dc3ull, 0x61442ff55609168eull,
        0xdbe4b1b2d174757full, 0x531e8e77b363161cull, 0xf71e9c926d711e2bull, 0xcb20ac28f52df368ull,
        0xe4a794b4acb94b55ull, 0xcb942e91443e7208ull, 0xecca7563c203f7baull, 0x1652cb940177c8b5ull,
        0x31fed0fc04c13ce8ull, 0xe7b668947590b9b3ull, 0x1de2119923e8ef3cull, 0x1269df1e69e14fa7ull,
        0x820826d7aba567ffull, 0xffe0547e4923cef9ull, 0x72da8d1b11d8bc8bull, 0xd62ab4e3f88fc797ull,
        0xd0f06c28c7b36823ull, 0x99b7042460d72ec6ull, 0x4f4dfcfc0ec2bae5ull, 0xfe86bf9d4422b9aeull,
        0xa90d81060932dbb0ull, 0x17938a1b0e7f5952ull, 0xde9e0cb0e16f6e6dull, 0x6d4b876d9b146d1aull,
        0xe698fa3f54e6ea22ull, 0x7bc0deed4fb349f7ull, 0xdb4b15e88533f622ull, 0x922834735e86ecb2ull,
        0x30f1d72c812f1eb8ull, 0x168884267f3817e9ull, 0x82e78596ee3e56a7ull, 0xaa2d6cf22e3cc252ull,
        0x7bf5ffd7f69385c7ull, 0xe89c8ff9f9c6e34bull, 0xa18fbcdccd11e1f4ull, 0x2d54f40cc4088b17ull,
        0x69276946cb4e87c7ull, 0x668174a3f443df1dull, 0x05e29be847bd5046ull, 0xcd0d79f2164da014ull,
        0xe0e6fc0b1628af1dull, 0x2058927664adfd93ull, 0xdc107285fd8e1af7ull, 0xfbba1afe2e3280f1ull,
        0xbfa10785ddc1011bull, 0x534cc35f0ee1eb4eull, 0x07ca6e3933995dacull, 0xf0d6044f6efd7598ull,
        0x3d69e52049879d61ull, 0x79da242a16acae31ull, 0x461c82656a74fb57ull, 0x053c1a66d0b13003ull,
        0x0d3a2efec0f047e9ull, 0x43c64d7484f7f9b2ull, 0xa7dec6ad81cf7fa1ull, 0x05408a1df99d4affull,
        0xa8b27a6bcaeeed4bull, 0x9a952a8246fdc269ull, 0xc930841d1d88684full, 0x94dc6971e3cf071aull,
        0x07fc98006e25cac9ull, 0x0bd781c4454103f6ull, 0xda60e6b14479f9dfull, 0x04ca56a348b6c4d3ull,
        0xebd22d4b70946401ull, 0x03cc4693d6cbcb0cull, 0x38908e43f7ba5ef0ull, 0x34983ccc6aa40205ull,
        0x86215c45dcac9905ull, 0x420fc255c38db175ull, 0x1d7a31f5bc8fe2f9ull, 0x94129a84c376a26eull,
        0x1d3a9809dab05c8dull, 0x90fa3ccbd60848daull, 0x2dbb4fc71b554514ull, 0xb98bf4274d18374aull,
        0xd6781d0b5e18eb68ull, 0x226651cf18f4884cull, 0xa734fb047d3162d6ull, 0xc6df6364a24f75a3ull,
        0x0d8d1364c1fbcd10ull, 0xaae06f9146db885full, 0x8955ef07631e3bccull, 0xad611c609cfbe412ull,
        0xd5339adc295d5d69ull, 0x40d0aeff521375a8ull, 0x8b2d54ae1a3df769ull, 0x99c175819b4eae28ull,
        0x2a418335779b82fcull, 0x3b1fc6a3d279e67dull, 0xd97eacdf10f1c3c9ull, 0x293a5c1c4e203cd4ull,
        0x4290e018ffaedde7ull, 0xf919a59cbde8bf2full, 0x1d70a3f5521d7fa4ull, 0x6af98d7b656d0d7cull,
        0x395b7a8adb96ab75ull, 0x3822dd82c7df012full, 0x79f7efe4a80b951aull, 0xae6e59f5f055921aull,
        0x8959dbbf07387d36ull, 0x4739613234278a49ull, 0x420e6c926bc54841ull, 0xc8601bab561bc1b7ull,
        0xb2d294931a0e20ebull, 0x7966f53c37b6c6d7ull, 0xbe9bb0abd03b7368ull, 0xa08d128c5f1649beull,
        0x7c386f0ffe0465acull, 0x0bb362094e7ef4f8ull, 0xcd80dea24321eea4ull, 0xd599a04125372c3aull,
        0x0dbbf541e9dfda0aull, 0xc2ee3288be4fe2bfull, 0xd86603ced1ed4730ull, 0x915263c671b28809ull,
        0x2b67cdd38c307a5eull, 0x2d107419073b9cd0ull, 0xf3e9487ec0e26dfcull, 0x1160987c8fe86f7dull,
        0xeab8112c560b967bull, 0x1addcf0386d35351ull, 0xd445ba84bf803e09ull, 0x37235a096a8be435ull,
        0x763ad6ea2fe1c99dull, 0xea627fc84cd1b857ull, 0x1f2ffd79f2cdc0c8ull, 0x39a9e146ec4b3210ull,
        0x74cba303e2dd9d6dull, 0x4cbc2b73a43071e0ull, 0x875638b9715d2221ull, 0xfb686b2782994a8dull,
        0xab21d81a911e6723ull, 0x33d013cc0cd46ecfull, 0x8ca92c7cd39fae5dull, 0xfdde3b03f018f43eull,
        0x9c8502050e9c9458ull, 0x348176ca2fa2fdd2ull, 0x4a3d3dfbbaea130bull, 0xb371f768cdf4edb9ull,
        0x07a1d2e96934f61full, 0x8be53d466d4728f2ull, 0x829677eb03abf042ull, 0x0754435bae3496fcull,
        0xfda9877ea8e3805full, 0x2e36f523ca8f5eb5ull, 0x21a378ef76828208ull, 0xccdd5600054b16caull,
        0x7854468f4e0cabd0ull, 0x7f88db5346d8f997ull, 0xbb3fb5fb01d60fcfull, 0x2e783e1761acd84dull,
        0x392058251cf22accull, 0xadf5c1e5d6419947ull, 0x6bc1db2c2bee5abaull, 0xb00f898229efa508ull,
        0xb56eb769ce0d9a8cull, 0x70c0637675b94150ull, 0x74c0b8a6821faafeull, 0x5fb5e48ac7b7fa4full,
    };

    // Builds the input from two 64-bit state words that feed each other, one byte per round. The
    // arithmetic is unsigned, so sums and products wrap modulo 2^64 by definition and the bytes
    // come out the same on every platform. The state of a round depends on the rounds before it,
    // so the buffer can only be made from the start and in order.
    std::vector<uint8_t> PublishedData()
    {
        // The multiplier is odd, so multiplying by it modulo 2^64 maps different states to
        // different results and loses nothing.
        const uint64_t k0 = 0xc3a5c85c97cb3127ull;
        // 1 << 20 is 1048576 bytes. The last row of the test hashes data.size() bytes, so the size
        // is part of the expected result.
        std::vector<uint8_t> data(1 << 20);
        // Part of the test data: with other start values the bytes no longer fit the table.
        uint64_t a = 9, b = 777;
        for (size_t i = 0; i < data.size(); ++i)
        {
            // The order of these four steps matters: b takes in the new a before a is mixed. In
            // round 0, a becomes 9 + 777 = 786 and b becomes 777 + 786 = 1563.
            a += b;
            b += a;
            // A product carries bits only upward, so the shift first brings the top 23 bits down
            // to the low end. In round 0 both words are still below 2^41, the shift gives 0, and a
            // is simply 786 * k0 modulo 2^64.
            a = (a ^ (a >> 41)) * k0;
            // The index is added after the multiplication; in round 0 it is 0 and b is 1563 * k0
            // modulo 2^64.
            b = (b ^ (b >> 41)) * k0 + i;
            // Keeps bits 37 to 44 of b; the cast drops everything above them.
            data[i] = static_cast<uint8_t>(b >> 37);
        }
        return data;
    }
}

TEST(CityHash64, MatchesThePublishedVersion11TestTable)
{
    // Built once for all rows; the slices are only read.
    const std::vector<uint8_t> data = PublishedData();
    // Row i covers bytes i * i to i * i + i - 1, so row 3 reads bytes 9 to 11 and row 298, the
    // last here, bytes 88804 to 89101, well inside the buffer. The next row starts at i * i + 2 *
    // i + 1, so slices never overlap. Row 0 has length 0 and checks the hash of empty input.
    for (size_t i = 0; i < 299; ++i)
        EXPECT_EQ(CityHash64(data.data() + i * i, i), kPublishedV11[i]) << "row " << i;
    // Row 299 breaks the pattern: its 1048576 bytes, 16384 blocks of 64, take the long-input loop
    // many times, where the rows above reach it with at most 298 bytes.
    EXPECT_EQ(CityHash64(data.data(), data.size()), kPublishedV11[299]) << "whole buffer";
}

}  // namespace city_hash_tests
