// The writer against the hand-assembled files: it reproduces them byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializedFileFixtures.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

MORVA_DEFINE_SERIALIZED_FIXTURE_OBJECT();

namespace
{
    struct FixtureObject
    {
        int64_t localID;
        int value;
        bool enabled;
    };

    struct FixtureCase
    {
        const char* name;
        SerializedFileFormat format;
        std::vector<FixtureObject> objects;
        // Declares one external before the objects are added, for the file that has an entry in
        // its externals list.
        bool sharedAssetsExternal;
        std::vector<uint8_t> expected;
    };

    // Taking the array by reference keeps its length in the type, so a fixture can grow without a
    // separate size to update.
    template<size_t N>
    std::vector<uint8_t> Bytes(const uint8_t (&bytes)[N])
    {
        return std::vector<uint8_t>(bytes, bytes + N);
    }

    class WriterFixtureTest : public ::testing::TestWithParam<FixtureCase>
    {
    };
}

// Builds the file from the values in the case and compares the image with bytes that the writer
// had no part in making. A change of layout therefore shows up here even if the reader were
// changed to match it.
TEST_P(WriterFixtureTest, ReproducesTheHandAssembledFile)
{
    const FixtureCase& c = GetParam();
    std::vector<SerializedFixtureObject*> objects;
    SerializedFileWriter writer;
    const int file = writer.AddFile("fixture", c.format);
    if (c.sharedAssetsExternal)
    {
        const uint32_t guid[4] = {1, 2, 3, 4};
        // The result is the file index that references would use: 1 for the first external, since
        // 0 is the file itself.
        ASSERT_EQ(writer.AddExternalFile(file, "sharedassets0.assets", guid, 2), 1);
    }
    // Added last first: the writer sorts.
    for (auto it = c.objects.rbegin(); it != c.objects.rend(); ++it)
    {
        SerializedFixtureObject* object = CreateTestObject<SerializedFixtureObject>();
        object->m_Value = it->value;
        object->m_Enabled = it->enabled;
        // Kept until the end of the test, because the file is written after this loop.
        objects.push_back(object);
        ASSERT_TRUE(writer.AddObject(file, *object, it->localID));
    }
    SerializedFileImage image;
    ASSERT_TRUE(writer.WriteToMemory(file, image));
    const std::vector<uint8_t> written(image.bytes.begin(), image.bytes.end());
    // Not fatal, so that a file of the wrong length still gets its first differing byte reported
    // below.
    EXPECT_EQ(written.size(), c.expected.size());
    for (size_t i = 0; i < written.size() && i < c.expected.size(); ++i)
    {
        if (written[i] != c.expected[i])
        {
            ADD_FAILURE() << "first difference at byte " << i << ": " << (int)written[i] << " instead of "
                          << (int)c.expected[i];
            // One wrong length shifts what follows it, so later differences would tell nothing
            // new.
            break;
        }
    }
    for (SerializedFixtureObject* object : objects)
        DeleteObjectInternal(object);
}

// Covers both byte orders with trees, two objects without trees, one of them with a negative
// value, and the version 9 layout with an external.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, WriterFixtureTest,
    ::testing::Values(
        FixtureCase{"V17", {17, false, true}, {{1, 42, true}}, false, Bytes(kSerializedFixtureV17)},
        FixtureCase{"V17BigEndian", {17, true, true}, {{1, 42, true}}, false, Bytes(kSerializedFixtureV17BigEndian)},
        FixtureCase{"V15", {15, false, false}, {{1, 42, true}, {2, -7, false}}, false, Bytes(kSerializedFixtureV15)},
        FixtureCase{"V9", {9, false, true}, {{1, 42, true}}, true, Bytes(kSerializedFixtureV9)}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });
