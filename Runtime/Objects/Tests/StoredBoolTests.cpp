// A stored bool is a byte from the file: any byte but 0 reads as true, and the bool then
// holds 1. A byte of 5 copied straight into a bool (the first field of a damaged game
// object, found by fuzzing) is a value no bool may hold.
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace stored_bool_tests
{

namespace
{
    struct StoredFlags
    {
        bool single = false;
        dynamic_array<bool> many;
        static const char* GetTypeString() { return "StoredFlags"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(single, "m_Single");
            transfer.Transfer(many, "m_Many");
        }
    };

    uint8_t ByteOf(const bool& value)
    {
        uint8_t byte;
        memcpy(&byte, &value, 1);
        return byte;
    }

    // The flags written, then every stored true byte replaced by another non-zero byte.
    dynamic_array<uint8_t> DamagedBytes()
    {
        StoredFlags flags;
        flags.single = true;
        flags.many.push_back(false);
        flags.many.push_back(true);
        flags.many.push_back(true);
        dynamic_array<uint8_t> bytes;
        WriteValueToMemory(flags, bytes);
        uint8_t replacement = 5;
        for (uint8_t& byte : bytes)
            if (byte == 1)
                byte = replacement++;
        EXPECT_EQ(replacement, 8) << "the single flag and the two true elements";
        return bytes;
    }

    void ExpectNormalised(const StoredFlags& flags)
    {
        EXPECT_EQ(ByteOf(flags.single), 1);
        ASSERT_EQ(flags.many.size(), 3u);
        EXPECT_EQ(ByteOf(flags.many[0]), 0);
        EXPECT_EQ(ByteOf(flags.many[1]), 1);
        EXPECT_EQ(ByteOf(flags.many[2]), 1);
    }
}

TEST(StoredBools, AnyNonZeroByteReadsAsTrueInTheBinaryRead)
{
    const dynamic_array<uint8_t> bytes = DamagedBytes();
    StoredFlags flags;
    ASSERT_TRUE(ReadValueFromMemory(flags, bytes));
    ExpectNormalised(flags);
}

TEST(StoredBools, AnyNonZeroByteReadsAsTrueInTheConvertingRead)
{
    const dynamic_array<uint8_t> bytes = DamagedBytes();
    StoredFlags layout;
    TypeTree tree;
    GenerateTypeTree(layout, "Base", tree);
    MemoryCacheReader cacher(bytes);
    StoredFlags flags;
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
    transfer.TransferWithTypeString(flags, "Base", StoredFlags::GetTypeString(), kNoMetaFlags);
    EXPECT_EQ(transfer.End(), bytes.size());
    ExpectNormalised(flags);
}

}  // namespace stored_bool_tests
