/*
 * Checks the vector routines in layers. The scalar references are first held against arithmetic
 * written out in the tests; each clone is then compared byte for byte with the reference on the
 * same random input, and last the public entry points are compared with the reference as well.
 * StridedSource and SkinData build the input and know its layout, and their Run methods pass the
 * same arguments to whichever routine is under test. Each test seeds its own generator, so its
 * data does not depend on which other tests ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Core/Math/VectorRoutines.h"
#include "Runtime/Core/Tests/MathTestUtilities.h"

namespace vector_routines_tests
{

namespace
{
    // Output buffers: the region a routine should write, then guard bytes it must not touch.
    // The clone under test and the reference start from different fills, so a byte that
    // either leaves unwritten shows up as a difference.
    constexpr size_t kGuardBytes = 32;
    constexpr uint8_t kGuardFill = 0xCD;
    // If clone and reference both skip a byte, the clone's buffer still holds 0xCD there and the
    // reference's 0x00, so SameBytes fails. With equal fills the shared omission would pass.
    constexpr uint8_t kReferenceFill = 0x00;

    // The guard follows the body directly: MakeOutput(60, 0x00) gives 92 bytes, 60 of 0x00 and
    // then 32 of 0xCD. With bytes = 0 the whole buffer is guard.
    std::vector<uint8_t> MakeOutput(size_t bytes, uint8_t fill)
    {
        std::vector<uint8_t> out(bytes + kGuardBytes, kGuardFill);
        std::memset(out.data(), fill, bytes);
        return out;
    }

    ::testing::AssertionResult SameBytes(const uint8_t* actual, const uint8_t* expected, size_t bytes)
    {
        for (size_t i = 0; i < bytes; ++i)
            if (actual[i] != expected[i])
                return ::testing::AssertionFailure() << "first difference at byte " << i << ": " << int(actual[i])
                                                     << " vs " << int(expected[i]);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult GuardIntact(const std::vector<uint8_t>& out, size_t written)
    {
        // The count passed as written must be the one given to MakeOutput, or body bytes would be
        // taken for guard bytes. The message counts from the end of the output, so byte 0 is the
        // first one past it.
        for (size_t i = written; i < out.size(); ++i)
            if (out[i] != kGuardFill)
                return ::testing::AssertionFailure() << "byte " << i - written << " after the output was written";
        return ::testing::AssertionSuccess();
    }

    // Copies the bytes instead of casting the pointer, because p points into a byte buffer and
    // need not be a valid float object or aligned as one.
    float FloatAt(const uint8_t* p)
    {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }

    void PutFloat(uint8_t* p, float f) { std::memcpy(p, &f, 4); }

    // Fills all sixteen elements, the bottom row included, so the matrices are not affine. The
    // vertex checks use rows 0 to 2 and no divide by w.
    Matrix4x4f RandomMatrix(MathTestRandom& rng)
    {
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = rng.Range(-2.0f, 2.0f);
        return m;
    }

    // Random nonzero finite floats; a signed zero would not survive a multiply-add by the
    // identity, and the tests below reproduce sources bit for bit.
    float RandomComponent(MathTestRandom& rng)
    {
        for (;;)
        {
            const float v = rng.Range(-4.0f, 4.0f);
            // The comparison is true for both +0 and -0, so either one is drawn again.
            if (v != 0.0f)
                return v;
        }
    }

    // Extra bytes: random bit patterns with NaNs (quiet, signalling, negative) among them.
    uint32_t RandomExtraWord(MathTestRandom& rng, int i)
    {
        // Every third value of i gives a NaN, cycling through the table: 0, 3, 6 and 9 pick
        // entries 0 to 3, and 12 starts over. The words stay integers, since passing a signalling
        // NaN through float arithmetic could change its bits.
        static const uint32_t kNaNs[] = {0x7FC00000u, 0x7F800001u, 0xFFFFFFFFu, 0x7FBFFFFFu};
        return i % 3 == 0 ? kNaNs[(i / 3) % 4] : rng.Next();
    }

    // The point and direction transforms in double precision, as an independent check of
    // the references' semantics (their exact bits are the fused order).
    void ExpectPointNear(const Matrix4x4f& m, const double* p, const uint8_t* out, double tolerance)
    {
        for (int r = 0; r < 3; ++r)
        {
            // p is double, so the products and sums are done in double and only the matrix
            // elements are floats. Column 3 is the translation, added once with an implied w of 1.
            const double expected = m.Get(r, 3) + m.Get(r, 0) * p[0] + m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2];
            EXPECT_NEAR(FloatAt(out + 4 * r), expected, tolerance) << "row " << r;
        }
    }

    void ExpectDirectionNear(const Matrix4x4f& m, const double* d, const uint8_t* out, double tolerance)
    {
        for (int r = 0; r < 3; ++r)
        {
            // Column 3 is left out, so a translation does not move a direction. The result is not
            // normalized either, and a routine that normalized would fail here.
            const double expected = m.Get(r, 0) * d[0] + m.Get(r, 1) * d[1] + m.Get(r, 2) * d[2];
            EXPECT_NEAR(FloatAt(out + 4 * r), expected, tolerance) << "row " << r;
        }
    }

    void ReadVector(const uint8_t* p, int n, double* out)
    {
        for (int i = 0; i < n; ++i)
            out[i] = FloatAt(p + 4 * i);
    }

    const VecRoutineSet& Reference() { return *GetVecRoutineSet(kVecRoutinesScalarReference); }

    // [SECTION] Strided vertex data

    // Packed source vertices: position, normal (group >= 1), tangent (group 2), extra bytes.
    struct StridedSource
    {
        // Group 0 has a position, group 1 adds a normal and group 2 adds a normal and a tangent.
        // The extra bytes come last in the source, but before the tangent in the output.
        int group;
        int extraBytes;
        int stride;
        int count;
        std::vector<uint8_t> bytes;  // exactly count * stride, so reads past the end are caught by ASan

        StridedSource(MathTestRandom& rng, int g, int extra, int n) : group(g), extraBytes(extra), count(n)
        {
            // NormalOffset() doubles as the size of the position. Group 2 with 20 extra bytes
            // gives 12 + 12 + 16 + 20 = 60, and group 0 with none gives 12.
            stride = NormalOffset() + (g >= 1 ? 12 : 0) + (g == 2 ? 16 : 0) + extra;
            bytes.resize((size_t)stride * n);
            for (int v = 0; v < n; ++v)
            {
                uint8_t* p = bytes.data() + (size_t)v * stride;
                // Counts the transformed floats and stops where the extra bytes begin. Without
                // extra bytes the stride ends at the same place, so both branches cover the whole
                // vertex.
                const int floats = (extra > 0 ? ExtraOffset() : stride) / 4;
                for (int i = 0; i < floats; ++i)
                    PutFloat(p + 4 * i, RandomComponent(rng));
                // Replaces the random fourth tangent component with a sign, -1 for even vertices
                // and +1 for odd ones, so a routine that writes a constant sign fails once there
                // are two vertices.
                if (g == 2)
                    PutFloat(p + TangentOffset() + 12, (v & 1) ? 1.0f : -1.0f);
                for (int i = 0; i < extra / 4; ++i)
                {
                    // The factor 5 gives each vertex its own run of five indices, so with up to 20
                    // extra bytes no index repeats. Vertex 1 uses 5 to 9, of which 6 and 9 become
                    // NaNs.
                    const uint32_t w = RandomExtraWord(rng, v * 5 + i);
                    std::memcpy(p + ExtraOffset() + 4 * i, &w, 4);
                }
            }
        }

        static int NormalOffset() { return 12; }
        // Meaningful for group 2 alone, where the tangent follows the 12-byte position and the
        // 12-byte normal.
        int TangentOffset() const { return 24; }
        // Gives 12, 24 or 40 for groups 0, 1 and 2, which is the size of everything ahead of the
        // extra bytes in the source.
        int ExtraOffset() const { return NormalOffset() + (group >= 1 ? 12 : 0) + (group == 2 ? 16 : 0); }
        // The sum equals the source stride, since the attributes are reordered and none is
        // dropped. In the output the tangent starts at 24 + extraBytes: at 32 with 8 extra bytes,
        // at 44 with 20.
        int OutputVertexBytes() const { return 12 + (group >= 1 ? 12 : 0) + extraBytes + (group == 2 ? 16 : 0); }
        size_t OutputBytes() const { return (size_t)OutputVertexBytes() * count; }

        void Run(VecTransformVerticesFunc f, const Matrix4x4f& m, uint8_t* out) const
        {
            const uint8_t* src = bytes.data();
            // The end pointer lies one whole stride after the last vertex. The extra pointer is
            // passed even when there are no extra bytes, while the tangent pointer is null for
            // groups 0 and 1.
            f(src, src + (size_t)stride * count, src + ExtraOffset(), m, out, stride, group == 2 ? src + TangentOffset() : nullptr);
        }
    };

    // [SECTION] Skinning data

    int SkinVertexBytes(int components) { return components == 0 ? 12 : components == 1 ? 24 : 40; }

    // Input for one skinning routine: a small bone palette, packed vertices and one influence
    // record per vertex. Influences are kept as raw bytes because the record type depends on the
    // bone count: a bare index for one bone, weights with indices for two or four.
    struct SkinData
    {
        static constexpr int kBoneCount = 6;
        int bones;
        int components;
        int count;
        Matrix4x4f boneMatrices[kBoneCount];
        std::vector<uint8_t> source;
        std::vector<uint8_t> influences;

        SkinData(MathTestRandom& rng, int b, int c, int n) : bones(b), components(c), count(n)
        {
            for (Matrix4x4f& m : boneMatrices)
                m = RandomMatrix(rng);
            // Vertices are packed with no extra bytes, so their size is 12, 24 or 40 by
            // components. Every four bytes hold a valid random float, the tangent's w included.
            source.resize((size_t)SkinVertexBytes(c) * n);
            for (size_t i = 0; i < source.size() / 4; ++i)
                PutFloat(source.data() + 4 * i, RandomComponent(rng));
            for (int v = 0; v < n; ++v)
            {
                if (b == 1)
                {
                    // The modulo keeps the index inside boneMatrices; an index of 6 or more would
                    // make the routine read past the palette.
                    const int32_t index = (int32_t)(rng.Next() % kBoneCount);
                    Append(&index, 4);
                }
                else if (b == 2)
                {
                    VecBoneInfluence2 r;
                    for (int k = 0; k < 2; ++k)
                    {
                        // The weights are independent and are not scaled to sum to one. The
                        // routines must use them as given, and one that normalized them or derived
                        // the last from the others would not match Blend.
                        r.weight[k] = rng.Range(0.0f, 1.0f);
                        r.boneIndex[k] = (int32_t)(rng.Next() % kBoneCount);
                    }
                    Append(&r, sizeof(r));
                }
                else
                {
                    VecBoneInfluence4 r;
                    for (int k = 0; k < 4; ++k)
                    {
                        r.weight[k] = rng.Range(0.0f, 1.0f);
                        r.boneIndex[k] = (int32_t)(rng.Next() % kBoneCount);
                    }
                    Append(&r, sizeof(r));
                }
            }
        }

        void Append(const void* p, size_t n)
        {
            const uint8_t* b = (const uint8_t*)p;
            influences.insert(influences.end(), b, b + n);
        }

        // Skinning keeps the vertex layout, so this is the output size as well as the source size.
        size_t Bytes() const { return source.size(); }

        void Run(VecSkinVerticesFunc f, uint8_t* out) const
        {
            f(boneMatrices, source.data(), source.data() + source.size(), influences.data(), out);
        }

        // The blended matrix of vertex v, in double precision.
        void Blend(int v, double* b) const
        {
            // Sized for the largest case; with fewer bones the remaining entries stay unset and
            // the loop below stops at bones.
            int32_t index[4];
            float weight[4];
            if (bones == 1)
            {
                std::memcpy(index, influences.data() + 4 * v, 4);
                weight[0] = 1.0f;
            }
            else
            {
                // A record is bones weights followed by bones indices, four bytes each. With two
                // bones, vertex 3 starts at byte 48, its weights fill bytes 48 to 55 and its
                // indices 56 to 63. This relies on the influence structs having that order and no
                // padding.
                const uint8_t* r = influences.data() + (size_t)v * bones * 8;
                std::memcpy(weight, r, 4 * bones);
                std::memcpy(index, r + 4 * bones, 4 * bones);
            }
            for (int e = 0; e < 16; ++e)
            {
                b[e] = 0.0;
                for (int k = 0; k < bones; ++k)
                    b[e] += (double)boneMatrices[index[k]].m_Data[e] * weight[k];
            }
        }
    };

    // Sprite sources: position and texture coordinate, 20 bytes.
    std::vector<uint8_t> SpriteSource(MathTestRandom& rng, int count)
    {
        // Each vertex is five floats: 12 bytes of position, then 8 bytes of texture coordinate.
        std::vector<uint8_t> src((size_t)count * 20);
        for (size_t i = 0; i < src.size() / 4; ++i)
            PutFloat(src.data() + 4 * i, RandomComponent(rng));
        return src;
    }

    // Indexed by sprite kind. Position, colour and texture coordinate take 12 + 4 + 8 = 24 bytes;
    // kind 1 adds a 12-byte normal for 36, and kind 2 a 16-byte tangent for 52.
    const int kSpriteVertexBytes[3] = {24, 36, 52};
}

// [SECTION] The scalar references against the stated semantics

TEST(VectorRoutinesReference, ProductIsTheStatedFusedOrder)
{
    MathTestRandom rng(11);
    int differsFromUnfused = 0;
    for (int trial = 0; trial < 20; ++trial)
    {
        const Matrix4x4f a = RandomMatrix(rng), b = RandomMatrix(rng);
        Matrix4x4f out;
        // Two routes to the product are compared, the plain function and the reference table's
        // entry, so the element check below on out covers both.
        Matrix4x4Product(a, b, out);
        Matrix4x4f reference;
        Reference().matrix4x4Product(a, b, reference);
        EXPECT_TRUE(BitEqual(out, reference));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                // The first product is rounded to float by itself, and each fma then rounds once
                // for its multiply and add together. Starting from another column or fusing in
                // another order can change the last bit, which the memcmp below would notice.
                float e = a.Get(r, 0) * b.Get(0, c);
                e = std::fma(a.Get(r, 1), b.Get(1, c), e);
                e = std::fma(a.Get(r, 2), b.Get(2, c), e);
                e = std::fma(a.Get(r, 3), b.Get(3, c), e);
                EXPECT_EQ(std::memcmp(&e, &out.Get(r, c), 4), 0) << "element (" << r << ", " << c << ")";
                const float unfused = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c) + a.Get(r, 3) * b.Get(3, c);
                differsFromUnfused += unfused != e;
            }
    }
    // The data tells a fused result from a plain one.
    EXPECT_GT(differsFromUnfused, 0);
}

TEST(VectorRoutinesReference, ProductMayWriteOverEitherOperand)
{
    MathTestRandom rng(12);
    const Matrix4x4f a = RandomMatrix(rng), b = RandomMatrix(rng);
    Matrix4x4f expected;
    // The expected product goes to a separate matrix first. A routine that stored a result element
    // before it had finished reading the operand would spoil later elements in one of the two
    // aliased calls.
    Matrix4x4Product(a, b, expected);
    Matrix4x4f x = a;
    Matrix4x4Product(x, b, x);
    EXPECT_TRUE(BitEqual(x, expected));
    Matrix4x4f y = b;
    Matrix4x4Product(a, y, y);
    EXPECT_TRUE(BitEqual(y, expected));
}

TEST(VectorRoutinesReference, TransformVerticesComputeTheTransform)
{
    MathTestRandom rng(13);
    const Matrix4x4f m = RandomMatrix(rng);
    for (int group = 0; group < 3; ++group)
    {
        SCOPED_TRACE("group " + std::to_string(group));
        // Eight extra bytes put the output tangent at 24 + 8 = 32 and its sign at 44, the offsets
        // used below for group 2.
        const StridedSource src(rng, group, 8, 5);
        std::vector<uint8_t> out = MakeOutput(src.OutputBytes(), kReferenceFill);
        src.Run(Reference().transformVertices[VecTransformVerticesIndex(group, 8)], m, out.data());
        for (int v = 0; v < src.count; ++v)
        {
            const uint8_t* s = src.bytes.data() + (size_t)v * src.stride;
            const uint8_t* o = out.data() + (size_t)v * src.OutputVertexBytes();
            double p[3];
            ReadVector(s, 3, p);
            ExpectPointNear(m, p, o, 1e-4);
            if (group >= 1)
            {
                ReadVector(s + 12, 3, p);
                // The normal goes through the same matrix as the position, without its
                // translation; no inverse transpose is involved.
                ExpectDirectionNear(m, p, o + 12, 1e-4);
            }
            if (group == 2)
            {
                ReadVector(s + src.TangentOffset(), 3, p);
                ExpectDirectionNear(m, p, o + 32, 1e-4);
                // The fourth tangent component is copied and not transformed, so its bits must
                // match exactly.
                EXPECT_EQ(std::memcmp(o + 44, s + src.TangentOffset() + 12, 4), 0) << "tangent sign";
            }
        }
    }
}

TEST(VectorRoutinesReference, SkinningBlendsTheBones)
{
    MathTestRandom rng(14);
    for (int bones : {1, 2, 4})
    {
        SCOPED_TRACE("bones " + std::to_string(bones));
        // Component set 2 is the full 40-byte vertex: position at 0, normal at 12, tangent at 24
        // and its w at 36. Source and output share these offsets.
        const SkinData data(rng, bones, 2, 9);
        std::vector<uint8_t> out = MakeOutput(data.Bytes(), kReferenceFill);
        data.Run(Reference().skinVertices[VecSkinVerticesIndex(bones, 2)], out.data());
        for (int v = 0; v < data.count; ++v)
        {
            double b[16];
            data.Blend(v, b);
            Matrix4x4f blended;
            for (int e = 0; e < 16; ++e)
                blended.m_Data[e] = (float)b[e];
            const uint8_t* s = data.source.data() + (size_t)v * 40;
            const uint8_t* o = out.data() + (size_t)v * 40;
            double p[3];
            ReadVector(s, 3, p);
            // Blending adds rounding of its own before the transform, hence a wider tolerance than
            // the 1e-4 of the plain vertex transform.
            ExpectPointNear(blended, p, o, 1e-3);
            ReadVector(s + 12, 3, p);
            ExpectDirectionNear(blended, p, o + 12, 1e-3);
            ReadVector(s + 24, 3, p);
            ExpectDirectionNear(blended, p, o + 24, 1e-3);
            EXPECT_EQ(std::memcmp(o + 36, s + 36, 4), 0) << "tangent w";
        }
    }
}

// [SECTION] Each 4-wide clone against the scalar reference

class VectorRoutinesClone : public ::testing::TestWithParam<VecRoutineVariant>
{
protected:
    void SetUp() override
    {
        m_Set = GetVecRoutineSet(GetParam());
        // A skip in SetUp keeps the test body from running, so Set() never dereferences the null
        // pointer.
        if (m_Set == nullptr)
            GTEST_SKIP() << "the processor has no FMA";
    }

    const VecRoutineSet& Set() const { return *m_Set; }

private:
    const VecRoutineSet* m_Set = nullptr;
};

TEST_P(VectorRoutinesClone, MatrixRoutinesMatchReference)
{
    MathTestRandom rng(21);
    // 37 is 9 * 4 + 1, so a loop that handles matrices in pairs or fours has one left over at the
    // end.
    constexpr int kCount = 37;
    std::vector<Matrix4x4f> a(kCount), b(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        a[i] = RandomMatrix(rng);
        b[i] = RandomMatrix(rng);
    }
    const Matrix4x4f m = RandomMatrix(rng);

    Matrix4x4f got, expected;
    Set().transpose4x4(a[0], got);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(got.Get(r, c), a[0].Get(c, r));
    // Source and destination are the same matrix here, so a transpose that stored a row before
    // loading all four would lose elements.
    Matrix4x4f inPlace = a[0];
    Set().transpose4x4(inPlace, inPlace);
    EXPECT_TRUE(BitEqual(inPlace, got));

    Set().matrix4x4Product(a[1], b[1], got);
    Reference().matrix4x4Product(a[1], b[1], expected);
    EXPECT_TRUE(BitEqual(got, expected));

    // The extra last matrix of out is a guard: filled with the guard byte, copied, and compared
    // after each array call to catch a write beyond kCount.
    std::vector<Matrix4x4f> out(kCount + 1), ref(kCount);
    std::memset(out.data(), kGuardFill, out.size() * sizeof(Matrix4x4f));
    const Matrix4x4f guard = out[kCount];
    Set().matrix4x4ProductArray(a.data(), b.data(), out.data(), kCount);
    Reference().matrix4x4ProductArray(a.data(), b.data(), ref.data(), kCount);
    for (int i = 0; i < kCount; ++i)
        EXPECT_TRUE(BitEqual(out[i], ref[i])) << "product " << i;
    EXPECT_TRUE(BitEqual(out[kCount], guard));

    Set().skinningMatrices(m, a.data(), b.data(), out.data(), kCount);
    Reference().skinningMatrices(m, a.data(), b.data(), ref.data(), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        EXPECT_TRUE(BitEqual(out[i], ref[i])) << "skinning matrix " << i;
        // Pins the order of the multiplications as (m * a) * b. In floating point m * (a * b) is
        // generally not bit-equal, so the grouping is part of what callers get.
        Matrix4x4f ma, mab;
        Reference().matrix4x4Product(m, a[i], ma);
        Reference().matrix4x4Product(ma, b[i], mab);
        EXPECT_TRUE(BitEqual(ref[i], mab)) << "reference skinning matrix " << i;
    }
    EXPECT_TRUE(BitEqual(out[kCount], guard));

    // In place (out = a), as the skinned-mesh renderer calls it.
    std::vector<Matrix4x4f> inPlaceArray = a;
    Set().skinningMatrices(m, inPlaceArray.data(), b.data(), inPlaceArray.data(), kCount);
    for (int i = 0; i < kCount; ++i)
        EXPECT_TRUE(BitEqual(inPlaceArray[i], ref[i])) << "in place " << i;
}

TEST_P(VectorRoutinesClone, TransformVerticesMatchReferenceInEveryGroupAndExtraCount)
{
    MathTestRandom rng(22);
    const Matrix4x4f m = RandomMatrix(rng);
    for (int group = 0; group < 3; ++group)
        for (int extra = 0; extra <= kVecTransformMaxExtraBytes; extra += 4)
            for (int count : {1, 2, 7})
            {
                SCOPED_TRACE("group " + std::to_string(group) + ", extra " + std::to_string(extra) + ", count " + std::to_string(count));
                const StridedSource src(rng, group, extra, count);
                const int index = VecTransformVerticesIndex(group, extra);
                std::vector<uint8_t> out = MakeOutput(src.OutputBytes(), kGuardFill);
                std::vector<uint8_t> ref = MakeOutput(src.OutputBytes(), kReferenceFill);
                src.Run(Set().transformVertices[index], m, out.data());
                src.Run(Reference().transformVertices[index], m, ref.data());
                EXPECT_TRUE(SameBytes(out.data(), ref.data(), src.OutputBytes()));
                // A 16-byte store of a 12-byte position spills four bytes. Between vertices the
                // next one can overwrite the spill, but after the last vertex it lands in the
                // guard.
                EXPECT_TRUE(GuardIntact(out, src.OutputBytes()));
                EXPECT_TRUE(GuardIntact(ref, src.OutputBytes()));
            }
}

TEST_P(VectorRoutinesClone, IdentityReproducesTheSourceAndItsExtraBytes)
{
    MathTestRandom rng(23);
    for (int group = 0; group < 3; ++group)
        for (int extra = 0; extra <= kVecTransformMaxExtraBytes; extra += 4)
        {
            SCOPED_TRACE("group " + std::to_string(group) + ", extra " + std::to_string(extra));
            // This check needs no reference routine. With the identity, a nonzero finite x gives x
            // * 1 plus zeros, which is x bit for bit, and the extra bytes, NaNs among them, have
            // to pass through as plain bits.
            const StridedSource src(rng, group, extra, 4);
            // The output layout: position, normal, extra bytes, tangent.
            std::vector<uint8_t> expected;
            for (int v = 0; v < src.count; ++v)
            {
                const uint8_t* s = src.bytes.data() + (size_t)v * src.stride;
                // Position and normal are adjacent in the source and in the output, so one copy of
                // 24 bytes covers both, or 12 for a position alone.
                expected.insert(expected.end(), s, s + (group >= 1 ? 24 : 12));
                expected.insert(expected.end(), s + src.ExtraOffset(), s + src.ExtraOffset() + extra);
                if (group == 2)
                    expected.insert(expected.end(), s + src.TangentOffset(), s + src.TangentOffset() + 16);
            }
            // Stops the test on a layout mismatch, since the comparison below reads
            // expected.size() bytes from out.
            ASSERT_EQ(expected.size(), src.OutputBytes());
            std::vector<uint8_t> out = MakeOutput(src.OutputBytes(), kGuardFill);
            src.Run(Set().transformVertices[VecTransformVerticesIndex(group, extra)], Matrix4x4f::identity, out.data());
            EXPECT_TRUE(SameBytes(out.data(), expected.data(), expected.size()));
            EXPECT_TRUE(GuardIntact(out, expected.size()));
        }
}

TEST_P(VectorRoutinesClone, GroupTwoWithTwentyExtraBytesWritesSixtyBytesPerVertex)
{
    MathTestRandom rng(24);
    const StridedSource src(rng, 2, 20, 3);
    // 12 for the position, 12 for the normal, 20 extra and 16 for the tangent. The literal offsets
    // below follow: extra bytes at 24, tangent at 44.
    ASSERT_EQ(src.OutputVertexBytes(), 60);
    std::vector<uint8_t> out = MakeOutput(3 * 60, kGuardFill);
    src.Run(Set().transformVertices[VecTransformVerticesIndex(2, 20)], Matrix4x4f::identity, out.data());
    for (int v = 0; v < 3; ++v)
    {
        const uint8_t* s = src.bytes.data() + (size_t)v * src.stride;
        const uint8_t* o = out.data() + v * 60;
        EXPECT_TRUE(SameBytes(o + 24, s + src.ExtraOffset(), 20)) << "extra bytes of vertex " << v;
        EXPECT_TRUE(SameBytes(o + 44, s + src.TangentOffset(), 16)) << "tangent of vertex " << v;
    }
    EXPECT_TRUE(GuardIntact(out, 3 * 60));
}

TEST_P(VectorRoutinesClone, SpriteVerticesMatchReferenceWithFixedNormalAndTangent)
{
    MathTestRandom rng(25);
    const Matrix4x4f m = RandomMatrix(rng);
    // Four different channel values, so swapped channels change the stored word.
    const ColorRGBA32 colour(10, 20, 30, 40);
    for (int kind = 0; kind < 3; ++kind)
        for (int count : {1, 5})
        {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", count " + std::to_string(count));
            const std::vector<uint8_t> src = SpriteSource(rng, count);
            const size_t bytes = (size_t)kSpriteVertexBytes[kind] * count;
            std::vector<uint8_t> out = MakeOutput(bytes, kGuardFill);
            std::vector<uint8_t> ref = MakeOutput(bytes, kReferenceFill);
            Set().transformSpriteVertices[kind](src.data(), src.data() + src.size(), m, out.data(), colour);
            Reference().transformSpriteVertices[kind](src.data(), src.data() + src.size(), m, ref.data(), colour);
            EXPECT_TRUE(SameBytes(out.data(), ref.data(), bytes));
            EXPECT_TRUE(GuardIntact(out, bytes));

            for (int v = 0; v < count; ++v)
            {
                const uint8_t* s = src.data() + v * 20;
                const uint8_t* o = out.data() + (size_t)v * kSpriteVertexBytes[kind];
                double p[3];
                ReadVector(s, 3, p);
                ExpectPointNear(m, p, o, 1e-4);
                // Running offset into the output vertex. For kind 2 the normal is at 12, the
                // colour at 24, the texture coordinate at 28 and the tangent at 36, with its w at
                // 48. For kind 0 the colour is already at 12.
                int at = 12;
                if (kind >= 1)
                {
                    // The source has no normal, so the routine writes the negated third column of
                    // the matrix, the same for every vertex. It is neither normalized nor
                    // recomputed, so exact equality holds.
                    for (int r = 0; r < 3; ++r)
                        EXPECT_EQ(FloatAt(o + at + 4 * r), -m.Get(r, 2)) << "normal row " << r;
                    at += 12;
                }
                uint32_t word;
                std::memcpy(&word, o + at, 4);
                EXPECT_EQ(word, colour.AsUInt32());
                EXPECT_TRUE(SameBytes(o + at + 4, s + 12, 8)) << "texture coordinate";
                at += 12;
                if (kind == 2)
                {
                    // The tangent is the matrix's first column taken as it is, with a fixed w of
                    // -1.
                    for (int r = 0; r < 3; ++r)
                        EXPECT_EQ(FloatAt(o + at + 4 * r), m.Get(r, 0)) << "tangent row " << r;
                    EXPECT_EQ(FloatAt(o + at + 12), -1.0f);
                }
            }
        }
}

TEST_P(VectorRoutinesClone, SkinVerticesMatchReference)
{
    MathTestRandom rng(26);
    for (int bones : {1, 2, 4})
        for (int components = 0; components < 3; ++components)
            for (int count : {1, 2, 11})
            {
                SCOPED_TRACE("bones " + std::to_string(bones) + ", components " + std::to_string(components) + ", count " + std::to_string(count));
                // The three loops reach all nine skinning routines. A fresh data set for each case
                // sizes source and output exactly for that vertex layout and count.
                const SkinData data(rng, bones, components, count);
                const int index = VecSkinVerticesIndex(bones, components);
                std::vector<uint8_t> out = MakeOutput(data.Bytes(), kGuardFill);
                std::vector<uint8_t> ref = MakeOutput(data.Bytes(), kReferenceFill);
                data.Run(Set().skinVertices[index], out.data());
                data.Run(Reference().skinVertices[index], ref.data());
                EXPECT_TRUE(SameBytes(out.data(), ref.data(), data.Bytes()));
                EXPECT_TRUE(GuardIntact(out, data.Bytes()));
            }
}

TEST_P(VectorRoutinesClone, TwoHalfWeightsOnOneBoneEqualTheOneBoneRoutine)
{
    MathTestRandom rng(27);
    // Built once with 40-byte vertices, 240 bytes in all. The narrower layouts below reuse the
    // front of the same buffer, 72 or 144 bytes, which works because every four bytes are a valid
    // float.
    SkinData one(rng, 1, 2, 6);
    std::vector<VecBoneInfluence2> two(6);
    for (int v = 0; v < 6; ++v)
    {
        int32_t index;
        std::memcpy(&index, one.influences.data() + 4 * v, 4);
        // Halving a float of this size is exact, and so is adding the two halves, so the blended
        // matrix equals the bone's own matrix bit for bit and the outputs can be compared as
        // bytes.
        two[v] = VecBoneInfluence2{{0.5f, 0.5f}, {index, index}};
    }
    for (int components = 0; components < 3; ++components)
    {
        SCOPED_TRACE("components " + std::to_string(components));
        const size_t bytes = (size_t)SkinVertexBytes(components) * 6;
        std::vector<uint8_t> outOne = MakeOutput(bytes, kGuardFill);
        std::vector<uint8_t> outTwo = MakeOutput(bytes, kReferenceFill);
        const uint8_t* src = one.source.data();
        Set().skinVertices[VecSkinVerticesIndex(1, components)](one.boneMatrices, src, src + bytes, one.influences.data(), outOne.data());
        Set().skinVertices[VecSkinVerticesIndex(2, components)](one.boneMatrices, src, src + bytes, two.data(), outTwo.data());
        EXPECT_TRUE(SameBytes(outTwo.data(), outOne.data(), bytes));
    }
}

TEST_P(VectorRoutinesClone, EmptyRangesDoNothing)
{
    Matrix4x4f m = Matrix4x4f::identity;
    float source[16] = {};
    // No body at all, so a single byte written by any of the calls below shows up as a damaged
    // guard.
    std::vector<uint8_t> out = MakeOutput(0, kGuardFill);
    for (int i = 0; i < kVecTransformGroupCount * kVecTransformExtraByteCounts; ++i)
    {
        Set().transformVertices[i](source, source, source, m, out.data(), 64, source);
        Set().transformVertices[i](source + 4, source, source, m, out.data(), 64, source);  // end before source
        // Here the range is not empty but the stride is 0, so stepping through it would never
        // reach the end. The routine has to return without writing.
        Set().transformVertices[i](source, source + 16, source, m, out.data(), 0, source);  // no stride
    }
    for (int kind = 0; kind < 3; ++kind)
        Set().transformSpriteVertices[kind](source, source, m, out.data(), ColorRGBA32(1, 2, 3, 4));
    // Nine routines: three bone counts times three vertex layouts.
    for (int i = 0; i < 9; ++i)
        Set().skinVertices[i](&m, source, source, source, out.data());
    // The buffer is 32 bytes, less than one matrix of sixteen floats. The pointer is passed with a
    // count of 0 alone and must not be written through.
    Matrix4x4f* matrices = reinterpret_cast<Matrix4x4f*>(out.data());
    Set().matrix4x4ProductArray(&m, &m, matrices, 0);
    Set().skinningMatrices(m, &m, &m, matrices, 0);
    EXPECT_TRUE(GuardIntact(out, 0));
}

INSTANTIATE_TEST_SUITE_P(, VectorRoutinesClone, ::testing::Values(kVecRoutinesFma, kVecRoutinesBaseline),
                         [](const ::testing::TestParamInfo<VecRoutineVariant>& info) {
                             // Any variant other than kVecRoutinesFma is named "Baseline". Another
                             // value in the list above needs its own name here, because GoogleTest
                             // requires parameter names to be unique.
                             return std::string(info.param == kVecRoutinesFma ? "Fma" : "Baseline");
                         });

// [SECTION] The public entry points

TEST(VectorRoutines, ActiveCloneIsTheFmaCloneWhereTheProcessorHasFma)
{
    const VecRoutineSet* fma = GetVecRoutineSet(kVecRoutinesFma);
    const VecRoutineSet& active = GetActiveVecRoutineSet();
    // Compares addresses, so the active set must be the very table GetVecRoutineSet returns and
    // not an equal copy.
    EXPECT_EQ(&active, fma != nullptr ? fma : GetVecRoutineSet(kVecRoutinesBaseline));
}

TEST(VectorRoutines, PublicEntryPointsReachTheRoutineOfTheirName)
{
    MathTestRandom rng(31);
    const Matrix4x4f m = RandomMatrix(rng);

    for (int group = 0; group < 3; ++group)
        for (int extra = 0; extra <= kVecTransformMaxExtraBytes; extra += 4)
        {
            SCOPED_TRACE("group " + std::to_string(group) + ", extra " + std::to_string(extra));
            const StridedSource src(rng, group, extra, 3);
            std::vector<uint8_t> out = MakeOutput(src.OutputBytes(), kGuardFill);
            std::vector<uint8_t> ref = MakeOutput(src.OutputBytes(), kReferenceFill);
            // The index is written out instead of calling VecTransformVerticesIndex, which pins
            // the order of the public table: six extra sizes per group, so group 2 with 20 extra
            // bytes is entry 2 * 6 + 5 = 17.
            src.Run(VecTransformVertices[group * 6 + extra / 4], m, out.data());
            src.Run(Reference().transformVertices[VecTransformVerticesIndex(group, extra)], m, ref.data());
            EXPECT_TRUE(SameBytes(out.data(), ref.data(), src.OutputBytes()));
            EXPECT_TRUE(GuardIntact(out, src.OutputBytes()));
        }

    // Listed in the order of the sprite kinds, so position i must match entry i of the reference's
    // table.
    const VecTransformSpriteVerticesFunc sprites[3] = {VecTransformSpriteVertices, VecTransformSpriteVerticesNormal,
                                                       VecTransformSpriteVerticesNormalTangent};
    const std::vector<uint8_t> spriteSource = SpriteSource(rng, 3);
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE("sprite kind " + std::to_string(kind));
        const size_t bytes = (size_t)kSpriteVertexBytes[kind] * 3;
        std::vector<uint8_t> out = MakeOutput(bytes, kGuardFill);
        std::vector<uint8_t> ref = MakeOutput(bytes, kReferenceFill);
        const ColorRGBA32 colour(1, 2, 3, 4);
        sprites[kind](spriteSource.data(), spriteSource.data() + spriteSource.size(), m, out.data(), colour);
        Reference().transformSpriteVertices[kind](spriteSource.data(), spriteSource.data() + spriteSource.size(), m, ref.data(), colour);
        EXPECT_TRUE(SameBytes(out.data(), ref.data(), bytes));
    }

    // Rows are bone counts and columns are vertex layouts, matching b * 3 + components below. Four
    // bones with normals is 2 * 3 + 1 = 7, VecSkinVertices4Normal. An entry point wired to another
    // routine gives different bytes for this random data.
    const VecSkinVerticesFunc skins[9] = {VecSkinVertices1, VecSkinVertices1Normal, VecSkinVertices1NormalTangent,
                                          VecSkinVertices2, VecSkinVertices2Normal, VecSkinVertices2NormalTangent,
                                          VecSkinVertices4, VecSkinVertices4Normal, VecSkinVertices4NormalTangent};
    const int boneCounts[3] = {1, 2, 4};
    for (int b = 0; b < 3; ++b)
        for (int components = 0; components < 3; ++components)
        {
            SCOPED_TRACE("bones " + std::to_string(boneCounts[b]) + ", components " + std::to_string(components));
            const SkinData data(rng, boneCounts[b], components, 4);
            std::vector<uint8_t> out = MakeOutput(data.Bytes(), kGuardFill);
            std::vector<uint8_t> ref = MakeOutput(data.Bytes(), kReferenceFill);
            data.Run(skins[b * 3 + components], out.data());
            data.Run(Reference().skinVertices[VecSkinVerticesIndex(boneCounts[b], components)], ref.data());
            EXPECT_TRUE(SameBytes(out.data(), ref.data(), data.Bytes()));
        }

    // Two matrices per array, so the second element shows that the array routines advance through
    // both inputs and the output.
    Matrix4x4f a[2] = {RandomMatrix(rng), RandomMatrix(rng)}, b[2] = {RandomMatrix(rng), RandomMatrix(rng)};
    Matrix4x4f got[2], expected[2];
    VecTranspose4x4(a[0], got[0]);
    Reference().transpose4x4(a[0], expected[0]);
    EXPECT_TRUE(BitEqual(got[0], expected[0]));
    VecMatrix4x4ProductArray(a, b, got, 2);
    Reference().matrix4x4ProductArray(a, b, expected, 2);
    EXPECT_TRUE(BitEqual(got[0], expected[0]) && BitEqual(got[1], expected[1]));
    VecSkinningMatrices(m, a, b, got, 2);
    Reference().skinningMatrices(m, a, b, expected, 2);
    EXPECT_TRUE(BitEqual(got[0], expected[0]) && BitEqual(got[1], expected[1]));
}

}  // namespace vector_routines_tests
