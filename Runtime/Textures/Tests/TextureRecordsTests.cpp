// The serialized pieces texture records share: sampler settings, the pixel payload, the
// 2D-texture reference list and update zones, over the binary, swapped, tree and remap
// kinds.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureRecords.h"

namespace texture_records_tests
{

namespace
{
    // Writes small records to memory, reads them back and compares them with bytes and type trees
    // spelled out by hand. Write, Read and TreeOf wrap the serializer, while SampleBytes builds
    // the stored form of a SampleRecord without it, so a mistake shared by writer and reader still
    // shows. A record lists its fields once in Transfer, and that one list drives writing, reading
    // and tree generation, so the order and names of the fields are the format. Reading replaces
    // the pixel buffer of the target, which SampleRecord owns and frees.
    template<class T>
    std::vector<uint8_t> Write(T& value, uint32_t flags = kNoTransferFlags)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(value, bytes, flags);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Kind comes first so that a test can name the reader, as in
    // Read<SwappedBinaryReadTransfer>(...), and leave T to be deduced. The result is the reader's
    // own success flag, which callers assert before they look at the value.
    template<class Kind = BinaryReadTransfer, class T>
    bool Read(T& value, const std::vector<uint8_t>& bytes, uint32_t flags = kNoTransferFlags)
    {
        dynamic_array<uint8_t> source(kMemDefault);
        for (uint8_t b : bytes)
            source.PushBack(b);
        return ReadValueFromMemory<Kind>(value, source, flags);
    }

    template<class T>
    std::string TreeOf(T& value)
    {
        TypeTree tree;
        GenerateTypeTree(value, "Base", tree);
        // The std::string is built before the temporary returned by DumpTypeTree goes away, so the
        // pointer from c_str() is still valid when it is copied.
        return DumpTypeTree(tree, false).c_str();
    }

    // Writes little- or big-endian values by hand: the independent form of the bytes.
    struct ByteBuilder
    {
        // Has to stay the first member, because SampleBytes initialises the struct by position
        // with {big, {}}.
        bool big;
        std::vector<uint8_t> bytes;
        void U32(uint32_t v)
        {
            // Big-endian starts with the highest byte, little-endian with the lowest. 64 becomes
            // 00 00 00 40 in the first and 40 00 00 00 in the second.
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)(v >> (big ? 24 - 8 * i : 8 * i)));
        }
        void I64(int64_t v)
        {
            // The cast to unsigned makes the shift bring in zeros for negative values too, so the
            // bytes do not depend on how a signed shift behaves.
            for (int i = 0; i < 8; ++i)
                bytes.push_back((uint8_t)((uint64_t)v >> (big ? 56 - 8 * i : 8 * i)));
        }
        void F32(float f)
        {
            // Takes the bit pattern of the float, not its value converted to an integer, and lets
            // U32 put it in the chosen byte order.
            uint32_t v;
            memcpy(&v, &f, 4);
            U32(v);
        }
        void Byte(uint8_t b) { bytes.push_back(b); }
        // Pads with zeros up to a multiple of 4, counted from the start of the buffer and not from
        // the start of the last field.
        void Align()
        {
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        }
    };

    // A small texture-like record: a bool before the settings, zones, references and the
    // payload last, as the texture classes order them.
    struct SampleRecord
    {
        bool readable = false;
        GLTextureSettings settings;
        dynamic_array<UpdateZoneInfo> zones{kMemDefault};
        Texture2DReferenceList sources{kMemDefault};
        // Holds a raw pointer to a buffer that this record owns. FillBytes and the reader replace
        // it, and the destructor frees what is there at the end.
        TexturePixelData pixels;
        StreamingInfo stream;
        // Counts the calls of the payload's callback. It is not transferred, so it takes no part
        // in the stored form.
        int replacements = 0;

        SampleRecord() = default;
        // A copy would hold the same pixel pointer, and both destructors would free it.
        SampleRecord(const SampleRecord&) = delete;
        ~SampleRecord() { FreeTexturePixelData(pixels); }

        static const char* GetTypeString() { return "SampleRecord"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Must be transferred before the payload, which is given this value and uses it to
            // decide whether an unreadable streamed texture keeps a buffer.
            transfer.Transfer(readable, "m_IsReadable");
            transfer.Transfer(settings, "m_TextureSettings");
            transfer.Transfer(zones, "m_UpdateZones");
            transfer.Transfer(sources, "m_SourceTextures");
            transfer.Align();
            // Adds the pixel count, the bytes and the stream information to the record. On a read
            // the callback marks the moment at which the old pixels are replaced, and the tests
            // expect it once.
            TransferTexturePixelPayload(transfer, pixels, stream, readable, [&](uint32_t) { ++replacements; });
        }
    };

    void FillBytes(SampleRecord& record, std::initializer_list<uint8_t> bytes)
    {
        // The old buffer is freed before its pointer is overwritten, so filling a record twice
        // does not leak. Data and size are set together, since readers of the record use them as a
        // pair.
        FreeTexturePixelData(record.pixels);
        record.pixels.data = AllocateTexturePixels((uint32_t)bytes.size());
        record.pixels.size = (uint32_t)bytes.size();
        memcpy(record.pixels.data, bytes.begin(), bytes.size());
    }

    // The stored form of a SampleRecord, by hand, in either byte order.
    std::vector<uint8_t> SampleBytes(bool big)
    {
        ByteBuilder b{big, {}};
        b.Byte(1);  // readable: no alignment before the settings
        // Filter mode, aniso, mip bias and wrap mode, 16 bytes from offset 1 to 17. The comma
        // operator runs the calls from left to right, so the order of the bytes is fixed.
        b.U32(2), b.U32(4), b.F32(-0.5f), b.U32(1);
        b.U32(1);  // one zone
        // One zone has 33 bytes: seven floats (28), the pass index (4) and the swap flag (1).
        b.F32(0.25f), b.F32(0.5f), b.F32(0.75f), b.F32(2), b.F32(3), b.F32(4), b.F32(90), b.U32(3), b.Byte(1);
        // The zone ends at 1 + 16 + 4 + 33 = 54, so 2 bytes of padding follow here. A zone written
        // alone ends at 33 and takes 3.
        b.Align();
        b.U32(2);  // two references
        b.U32(0), b.I64(0);
        // A reference is a 4-byte file ID and an 8-byte path ID. In memory the instance ID goes
        // into the first and the second is 0.
        b.U32(77), b.I64(0);
        // Two references end at 56 + 4 + 24 = 84, so this adds nothing. It stands for the Align()
        // call between the references and the payload.
        b.Align();
        b.U32(3), b.Byte(9), b.Byte(8), b.Byte(7);
        // The count and its three bytes end at 91, so one byte of padding comes before the stream
        // information.
        b.Align();
        b.U32(64), b.U32(4096);
        // A string is stored as its length and its characters with no terminating zero, then
        // padded: 104 + 6 = 110 goes up to 112.
        b.U32(6);
        for (char c : std::string("a.resS"))
            b.Byte((uint8_t)c);
        b.Align();
        return b.bytes;
    }

    void ExpectSample(const SampleRecord& r)
    {
        EXPECT_TRUE(r.readable);
        EXPECT_EQ(r.settings.m_FilterMode, 2);
        EXPECT_EQ(r.settings.m_Aniso, 4);
        EXPECT_EQ(r.settings.m_MipBias, -0.5f);
        EXPECT_EQ(r.settings.m_WrapMode, 1);
        // The sizes are asserted before anything is indexed. A failed ASSERT leaves this helper
        // but not the calling test, which goes on with its next statement.
        ASSERT_EQ(r.zones.size(), 1u);
        EXPECT_EQ(r.zones[0].updateZoneCenter, Vector3f(0.25f, 0.5f, 0.75f));
        EXPECT_EQ(r.zones[0].updateZoneSize, Vector3f(2, 3, 4));
        EXPECT_EQ(r.zones[0].rotation, 90.0f);
        EXPECT_EQ(r.zones[0].passIndex, 3);
        EXPECT_TRUE(r.zones[0].needSwap);
        ASSERT_EQ(r.sources.size(), 2u);
        EXPECT_EQ(r.sources[0].GetInstanceID(), 0);
        EXPECT_EQ(r.sources[1].GetInstanceID(), 77);
        ASSERT_EQ(r.pixels.size, 3u);
        ASSERT_NE(r.pixels.data, nullptr);
        EXPECT_EQ(r.pixels.data[0], 9);
        EXPECT_EQ(r.pixels.data[2], 7);
        EXPECT_EQ(r.stream.offset, 64u);
        EXPECT_EQ(r.stream.size, 4096u);
        EXPECT_EQ(r.stream.path, core::string("a.resS"));
    }

    struct AfterAByte
    {
        // One byte ahead of the settings puts them at offset 1, so any alignment added before them
        // would make the record longer than 17 bytes.
        bool flag = true;
        GLTextureSettings settings;
        static const char* GetTypeString() { return "AfterAByte"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(flag, "flag");
            transfer.Transfer(settings, "settings");
        }
    };

    class OffsetRemapper : public GenerateIDFunctor
    {
    public:
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
        {
            // Noting the old ID before the new one is returned lets a test check which references
            // were visited and in what order.
            seen.push_back(oldID);
            // Zero is shifted like any other ID, so a null reference that reached the functor is
            // recognisable as 1000.
            return oldID + 1000;
        }
        std::vector<InstanceID> seen;
    };
}

TEST(TextureRecords, SettingsAreSixteenBytesWithNoAlignmentWhateverPrecedesThem)
{
    AfterAByte value;
    value.settings.m_FilterMode = 2;
    EXPECT_EQ(Write(value).size(), 17u);
    EXPECT_EQ(Write(value.settings).size(), 16u);
    EXPECT_EQ(TreeOf(value.settings), "GLTextureSettings Base size=16 flags=0x0\n"
                                      "  int m_FilterMode size=4 flags=0x0\n"
                                      "  int m_Aniso size=4 flags=0x0\n"
                                      "  float m_MipBias size=4 flags=0x0\n"
                                      "  int m_WrapMode size=4 flags=0x0\n");
}

TEST(TextureRecords, AZoneIsThirtySixBytesAndANewOneIsCentredWholeAndPassless)
{
    UpdateZoneInfo zone;
    EXPECT_EQ(zone.updateZoneCenter, Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(zone.updateZoneSize, Vector3f(1, 1, 1));
    EXPECT_EQ(zone.rotation, 0.0f);
    EXPECT_EQ(zone.passIndex, -1);
    EXPECT_FALSE(zone.needSwap);
    // The fields add up to 33 bytes, and the alignment after the trailing bool brings the written
    // size to 36. The tree below gives the size without that padding, 33.
    EXPECT_EQ(Write(zone).size(), 36u);
    EXPECT_EQ(TreeOf(zone), "UpdateZoneInfo Base size=33 flags=0x8000\n"
                            "  Vector3f updateZoneCenter size=12 flags=0x200000\n"
                            "    float x size=4 flags=0x200000\n"
                            "    float y size=4 flags=0x200000\n"
                            "    float z size=4 flags=0x200000\n"
                            "  Vector3f updateZoneSize size=12 flags=0x200000\n"
                            "    float x size=4 flags=0x200000\n"
                            "    float y size=4 flags=0x200000\n"
                            "    float z size=4 flags=0x200000\n"
                            "  float rotation size=4 flags=0x0\n"
                            "  int passIndex size=4 flags=0x0\n"
                            "  bool needSwap size=1 flags=0x4000\n");

    // A zone list read over a longer one ends with exactly the stored zones; over a
    // shorter one the added zones take the stored values.
    dynamic_array<UpdateZoneInfo> three(kMemDefault);
    // The pass indices 10, 11 and 12 make each stored zone recognisable, so the checks on index 2
    // show that the last one arrived in its place.
    three.resize(3, UpdateZoneInfo());
    for (int i = 0; i < 3; ++i)
        three[i].passIndex = 10 + i;
    const std::vector<uint8_t> bytes = Write(three);
    dynamic_array<UpdateZoneInfo> five(kMemDefault), one(kMemDefault);
    five.resize(5, UpdateZoneInfo());
    one.resize(1, UpdateZoneInfo());
    ASSERT_TRUE(Read(five, bytes));
    ASSERT_TRUE(Read(one, bytes));
    ASSERT_EQ(five.size(), 3u);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(five[2].passIndex, 12);
    EXPECT_EQ(one[2].passIndex, 12);
    EXPECT_EQ(one[2].updateZoneCenter, Vector3f(0.5f, 0.5f, 0.5f));
}

TEST(TextureRecords, TheRecordReadsItsHandWrittenBytesInBothByteOrders)
{
    SampleRecord plain, swapped;
    // Each reader gets the byte order it is meant for, and both records must come out with the
    // same values. The bytes are made by hand, so this does not depend on the writer being right.
    ASSERT_TRUE(Read(plain, SampleBytes(false)));
    ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(swapped, SampleBytes(true)));
    ExpectSample(plain);
    ExpectSample(swapped);
    // Writing gives the same bytes back.
    EXPECT_EQ(Write(plain), SampleBytes(false));
}

TEST(TextureRecords, TheTreeOfARecordWithThePayload)
{
    SampleRecord record;
    // The record is empty, yet the tree lists the element type of each array, so the layout does
    // not depend on the contents. A size of -1 stands for a type of variable length, and it
    // spreads upwards: the string makes StreamingInfo -1, and that makes the record -1.
    EXPECT_EQ(TreeOf(record), "SampleRecord Base size=-1 flags=0x8000\n"
                              "  bool m_IsReadable size=1 flags=0x0\n"
                              "  GLTextureSettings m_TextureSettings size=16 flags=0x0\n"
                              "    int m_FilterMode size=4 flags=0x0\n"
                              "    int m_Aniso size=4 flags=0x0\n"
                              "    float m_MipBias size=4 flags=0x0\n"
                              "    int m_WrapMode size=4 flags=0x0\n"
                              "  vector m_UpdateZones size=-1 flags=0x8000\n"
                              "    Array Array size=-1 array flags=0x8000\n"
                              "      int size size=4 flags=0x0\n"
                              "      UpdateZoneInfo data size=33 flags=0x8000\n"
                              "        Vector3f updateZoneCenter size=12 flags=0x200000\n"
                              "          float x size=4 flags=0x200000\n"
                              "          float y size=4 flags=0x200000\n"
                              "          float z size=4 flags=0x200000\n"
                              "        Vector3f updateZoneSize size=12 flags=0x200000\n"
                              "          float x size=4 flags=0x200000\n"
                              "          float y size=4 flags=0x200000\n"
                              "          float z size=4 flags=0x200000\n"
                              "        float rotation size=4 flags=0x0\n"
                              "        int passIndex size=4 flags=0x0\n"
                              "        bool needSwap size=1 flags=0x4000\n"
                              "  vector m_SourceTextures size=-1 flags=0x4000\n"
                              "    Array Array size=-1 array flags=0x0\n"
                              "      int size size=4 flags=0x0\n"
                              "      PPtr<Texture2D> data size=12 flags=0x0\n"
                              "        int m_FileID size=4 flags=0x0\n"
                              "        SInt64 m_PathID size=8 flags=0x0\n"
                              "  TypelessData image data size=-1 array flags=0x4001\n"
                              "    int size size=4 flags=0x1\n"
                              "    UInt8 data size=1 flags=0x1\n"
                              "  StreamingInfo m_StreamData size=-1 flags=0x8000\n"
                              "    unsigned int offset size=4 flags=0x0\n"
                              "    unsigned int size size=4 flags=0x0\n"
                              "    string path size=-1 flags=0x4000\n"
                              "      Array Array size=-1 array flags=0x1\n"
                              "        int size size=4 flags=0x1\n"
                              "        char data size=1 flags=0x1\n");
}

TEST(TextureRecords, AStreamedUnreadablePayloadKeepsNoBufferUnlessReadableOrKept)
{
    SampleRecord stored;
    stored.readable = false;
    // The record has a path and a stream size but no pixel bytes of its own, so the stored pixel
    // count is 0.
    stored.stream.path = "tex.resS";
    stored.stream.size = 512;
    const std::vector<uint8_t> bytes = Write(stored);

    struct Case
    {
        bool readable;
        uint32_t flags;
        // Whether the data pointer must be non-null after the read. The pixel count is 0 in each
        // case, so the pointer alone tells the cases apart.
        bool buffer;
    };
    for (const Case& c : {Case{false, 0, false}, Case{true, 0, true}, Case{false, kTransferKeepsTexturePixels, true}})
    {
        SampleRecord target;
        // Starting from four old bytes shows that the read really replaces the buffer, as a
        // skipped payload would leave a size of 4.
        FillBytes(target, {1, 2, 3, 4});
        std::vector<uint8_t> variant = bytes;
        // m_IsReadable is the first byte of the record, so changing byte 0 flips it without
        // writing the record again.
        variant[0] = c.readable ? 1 : 0;
        ASSERT_TRUE(Read(target, variant, c.flags));
        EXPECT_EQ(target.replacements, 1) << "the class releases what depends on the old pixels first";
        EXPECT_EQ(target.pixels.size, 0u);
        EXPECT_EQ(target.pixels.data != nullptr, c.buffer) << c.readable << " " << c.flags;
        EXPECT_EQ(target.stream.path, core::string("tex.resS"));
        EXPECT_EQ(target.stream.size, 512u);
    }
}

TEST(TextureRecords, TheReferenceListRemapsEveryElement)
{
    Texture2DReferenceList list(kMemDefault);
    // The 0 in the middle checks that a null reference neither ends the walk nor gets skipped.
    for (InstanceID id : {5, 0, 9})
        list.PushBack(PPtr<Texture2D>::FromInstanceID(id));
    OffsetRemapper remapper;
    RemapPPtrTransfer transfer(kNoTransferFlags, true, &remapper);
    // The list is changed in place: each element's ID is handed to the functor and replaced by
    // what it returns.
    transfer.Transfer(list, "m_SourceTextures");
    EXPECT_EQ(remapper.seen, (std::vector<InstanceID>{5, 0, 9}));
    EXPECT_EQ(list[0].GetInstanceID(), 1005);
    EXPECT_EQ(list[1].GetInstanceID(), 1000);
    EXPECT_EQ(list[2].GetInstanceID(), 1009);
}

namespace
{
    // A stored form of the sample record without "image data" (an older layout).
    struct SampleWithoutImageData
    {
        // True here and false by default in SampleRecord, so the value in the target has to come
        // from the stored data. It also makes the payload end up with a buffer.
        bool readable = true;
        GLTextureSettings settings;
        dynamic_array<UpdateZoneInfo> zones{kMemDefault};
        Texture2DReferenceList sources{kMemDefault};
        StreamingInfo stream;

        // Gives the same type string as SampleRecord. With the field names also shared, the pixel
        // data is what sets the two layouts apart.
        static const char* GetTypeString() { return "SampleRecord"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(readable, "m_IsReadable");
            transfer.Transfer(settings, "m_TextureSettings");
            transfer.Transfer(zones, "m_UpdateZones");
            transfer.Transfer(sources, "m_SourceTextures");
            transfer.Align();
            // Transferred directly where SampleRecord calls the payload helper, under the name the
            // helper uses, so a converting read can match the two.
            transfer.Transfer(stream, "m_StreamData");
        }
    };
}

TEST(TextureRecords, AConvertingReadOfDataWithoutImageDataTakesACountOfZero)
{
    SampleWithoutImageData stored;
    stored.settings.m_WrapMode = 1;
    stored.zones.resize(2, UpdateZoneInfo());
    stored.zones[1].rotation = 45.0f;
    stored.stream.path = "old.resS";
    TypeTree tree;
    // The tree describes the layout of the bytes written below, so both have to come from the same
    // object.
    GenerateTypeTree(stored, "Base", tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(stored, bytes);

    SampleRecord target;
    // Two old bytes in the target show whether they are dropped when the stored data has no pixel
    // entry to read.
    FillBytes(target, {5, 6});
    MemoryCacheReader cacher(bytes);
    // Walks the stored tree next to the fields the target asks for. The range from 0 to
    // bytes.size() covers the whole record.
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
    transfer.Transfer(target, "Base");
    transfer.End();
    // The callback still runs once although no count was stored, so a class gets the chance to let
    // go of its old pixels in this case too.
    EXPECT_EQ(target.replacements, 1);
    EXPECT_EQ(target.pixels.size, 0u);
    EXPECT_NE(target.pixels.data, nullptr) << "readable: an empty buffer, not none";
    EXPECT_EQ(target.settings.m_WrapMode, 1);
    ASSERT_EQ(target.zones.size(), 2u);
    EXPECT_EQ(target.zones[1].rotation, 45.0f);
    EXPECT_EQ(target.stream.path, core::string("old.resS"));
}

}  // namespace texture_records_tests
