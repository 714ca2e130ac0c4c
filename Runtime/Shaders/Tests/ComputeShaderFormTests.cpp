// The compute shader's stored form: variants, kernels and their padding, the thread-group
// size of other lengths, and reads into existing lists.
#include <gtest/gtest.h>

#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Tests/ShaderFormTestSupport.h"

namespace compute_shader_form_tests
{

using namespace ShaderFormTest;

namespace
{
    // Deletes its shader at the end of the scope, also when a failed ASSERT leaves the test early.
    struct Owned
    {
        ComputeShader* shader = MakeShader();
        ~Owned() { DeleteObjectInternal(shader); }
        static ComputeShader* MakeShader()
        {
            ComputeShader* s = MORVA_NEW(ComputeShader, kMemShader)(kMemShader, kCreateObjectDefault);
            s->AssignNewInstanceID();
            return s;
        }
    };

    // Copies the written bytes into a std::vector so that they compare directly with those of a
    // ByteBuilder.
    std::vector<uint8_t> WriteShader(ComputeShader& shader)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        WriteObjectToMemory(shader, bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // A kernel named "K" with no resources, the given code and stored group values.
    void KernelBytes(ByteBuilder& b, std::vector<uint8_t> code, std::vector<uint32_t> group)
    {
        // After the name come five zero counts, one for each empty resource list. An empty list
        // still takes up its count in the stream.
        b.Text("K").U32(0).U32(0).U32(0).U32(0).U32(0);
        b.U32((uint32_t)code.size());
        for (uint8_t c : code)
            b.Byte(c);
        // The code may have any length, so padding follows it. Without it the group count would be
        // read from the wrong position.
        b.Align();
        // The group values carry their own count instead of being a fixed three, which lets a test
        // store fewer or more than the kernel holds.
        b.U32((uint32_t)group.size());
        for (uint32_t g : group)
            b.U32(g);
    }

    // A resource stored before "counter" existed.
    struct OldResource
    {
        // These values differ from a new resource's defaults, so the test can tell a field that
        // was read from one that was left alone.
        core::string name = "_Cs";
        core::string generatedName = "cs0";
        int32_t bindPoint = 3;
        // Gives the name of the current type, so the two layouts differ only in their fields.
        static const char* GetTypeString() { return "ComputeShaderResource"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Align();
            transfer.Transfer(generatedName, "generatedName");
            transfer.Align();
            transfer.Transfer(bindPoint, "bindPoint");
        }
    };
}

TEST(ComputeShaderForm, NoVariantsWriteAZeroCount)
{
    Owned cs;
    cs.shader->SetName("cs");
    ByteBuilder expected;
    expected.Text("cs").U32(0);
    EXPECT_EQ(WriteShader(*cs.shader), expected.bytes);
    Owned back;
    // Two variants are put in first. Ending up with none proves that reading a zero count empties
    // an existing list and does not skip it.
    back.shader->GetVariants().resize(2);
    ASSERT_TRUE(ReadObjectFromMemory(*back.shader, ToArray(expected.bytes)));
    EXPECT_TRUE(back.shader->GetVariants().empty());
}

TEST(ComputeShaderForm, CodeAndTheResolvedFlagArePadded)
{
    Owned cs;
    cs.shader->SetName("cs");
    cs.shader->GetVariants().resize(1);
    ComputeShaderVariant& variant = cs.shader->GetVariants()[0];
    variant.targetRenderer = 17;
    variant.targetLevel = 5;
    variant.resourcesResolved = true;
    variant.kernels.resize(1);
    ComputeShaderKernel& kernel = variant.kernels[0];
    kernel.name.Init("K");
    // Five bytes are not a multiple of four, so the padding after the code really shows up in the
    // expected bytes.
    for (uint8_t c : {1, 2, 3, 4, 5})
        kernel.code.push_back(c);
    kernel.threadGroupSize[0] = 8;
    kernel.threadGroupSize[1] = 4;
    kernel.threadGroupSize[2] = 1;

    ByteBuilder expected;
    // The name, one variant, its renderer 17 and level 5, then a count of one kernel.
    expected.Text("cs").U32(1).I32(17).I32(5).U32(1);
    KernelBytes(expected, {1, 2, 3, 4, 5}, {8, 4, 1});
    // The zero is the count of the variant's constant buffers. The flag takes a single byte and is
    // padded like the code.
    expected.U32(0).Byte(1).Align();
    const std::vector<uint8_t> bytes = WriteShader(*cs.shader);
    EXPECT_EQ(bytes, expected.bytes);

    Owned back;
    ASSERT_TRUE(ReadObjectFromMemory(*back.shader, ToArray(bytes)));
    // Writing the shader read back and comparing the bytes checks all stored fields at once,
    // without naming them.
    EXPECT_EQ(WriteShader(*back.shader), bytes);
}

TEST(ComputeShaderForm, StoredGroupSizesOfOtherLengths)
{
    struct Case
    {
        std::vector<uint32_t> stored;
        // The sizes expected after the read. Missing values become 0, as in {8, 2} giving 8, 2, 0,
        // and values past the third are dropped, so {8, 2, 4, 6, 7} gives 8, 2, 4.
        uint32_t x, y, z;
    } cases[] = {{{8, 2}, 8, 2, 0}, {{8, 2, 4, 6, 7}, 8, 2, 4}, {{}, 0, 0, 0}};
    for (const Case& c : cases)
    {
        ByteBuilder b;
        b.Text("cs").U32(1).I32(1).I32(2).U32(2);
        KernelBytes(b, {9}, c.stored);
        // This kernel is a marker behind the odd-length list. With five stored values the read
        // must consume the 6 and 7 it does not keep, or they would be taken for the start of this
        // kernel.
        KernelBytes(b, {}, {3, 3, 3});
        b.U32(0).Byte(1).Align();
        Owned cs;
        ASSERT_TRUE(ReadObjectFromMemory(*cs.shader, ToArray(b.bytes))) << c.stored.size();
        const ComputeShaderVariant& variant = cs.shader->GetVariants()[0];
        ASSERT_EQ(variant.kernels.size(), 2u);
        EXPECT_EQ(variant.kernels[0].threadGroupSize[0], c.x);
        EXPECT_EQ(variant.kernels[0].threadGroupSize[1], c.y);
        EXPECT_EQ(variant.kernels[0].threadGroupSize[2], c.z);
        EXPECT_EQ(variant.kernels[1].threadGroupSize[2], 3u) << "the next kernel reads right";
        // The flag is the last thing stored, so a correct value here means the whole variant was
        // read in step.
        EXPECT_TRUE(variant.resourcesResolved);
    }
}

TEST(ComputeShaderForm, AResourceWithoutACounterKeepsItsDefaults)
{
    OldResource old;
    ComputeShaderResource resource;
    // The old layout has no "counter", so the read leaves that member as the constructor set it
    // while the other three fields are carried over.
    ConvertingRead(old, resource);
    EXPECT_EQ(resource.bindPoint, 3);
    EXPECT_STREQ(resource.name.GetName(), "_Cs");
    EXPECT_STREQ(resource.generatedName.GetName(), "cs0");
    EXPECT_EQ(resource.counter.binding, 0);
    EXPECT_EQ(resource.counter.offset, 0);
}

TEST(ComputeShaderForm, TheTreeNamesTheStoredTypes)
{
    Owned cs;
    cs.shader->GetVariants().resize(1);
    cs.shader->GetVariants()[0].kernels.resize(1);
    TypeTree tree;
    GenerateTypeTree(*cs.shader, tree);
    const std::string dump = DumpTypeTree(tree, false).c_str();
    // In memory the group size is three plain values, but the tree must describe it as a counted
    // array. The leading spaces belong to the check, as they pin the nesting of the array and its
    // elements.
    EXPECT_NE(dump.find("staticvector threadGroupSize size=-1 flags=0x0\n"
                        "                Array Array size=-1 array flags=0x0\n"
                        "                  int size size=4 flags=0x0\n"
                        "                  unsigned int data size=4 flags=0x0\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find(" vector code size=-1 flags=0x4001\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" bool resourcesResolved size=1 flags=0x4000\n"), std::string::npos) << dump;
}

}  // namespace compute_shader_form_tests
