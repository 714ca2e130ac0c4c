// The JSON forms of the engine's value types: exact texts, reading rules (versions, key
// repair, widening, caches), references, and round trips of random values.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/PropertyName.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/JsonTestSupport.h"

namespace json_forms_tests
{

using jsontest::ReadField;
using jsontest::ReadRoot;
using jsontest::SameFloat;
using jsontest::WriteField;
using jsontest::WriteRoot;

namespace
{
    size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // Types made of floats only compare float by float.
    template<class T>
    bool SameFloats(const T& a, const T& b)
    {
        static_assert(sizeof(T) % sizeof(float) == 0);
        float fa[sizeof(T) / sizeof(float)], fb[sizeof(T) / sizeof(float)];
        memcpy(fa, &a, sizeof(T));
        memcpy(fb, &b, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
            if (!SameFloat(fa[i], fb[i]))
                return false;
        return true;
    }

    // Random float bit patterns (denormals, huge and tiny values, infinities), with NaN
    // taking one in eight.
    class RandomValues
    {
    public:
        explicit RandomValues(uint32_t seed) : m_Engine(seed) {}

        float Float()
        {
            if (m_Engine() % 8 == 0)
                return std::numeric_limits<float>::quiet_NaN();
            const uint32_t bits = (uint32_t)m_Engine();
            float f;
            memcpy(&f, &bits, 4);
            return f != f ? std::numeric_limits<float>::infinity() : f;
        }
        uint32_t UInt() { return (uint32_t)m_Engine(); }
        int Range(int lo, int hi) { return lo + (int)(m_Engine() % (uint32_t)(hi - lo + 1)); }

        template<class T>
        T Floats()
        {
            T value;
            float f[sizeof(T) / sizeof(float)];
            for (float& x : f)
                x = Float();
            memcpy(&value, f, sizeof(T));
            return value;
        }

    private:
        std::mt19937 m_Engine;
    };

    // Instance IDs of persistent objects <-> (file index, local ID).
    class TestPersistentMapper : public PPtrReferenceMapper
    {
    public:
        void InstanceIDToFileReference(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
        {
            fileID = instanceID == 2468 ? 3 : 0;
            pathID = instanceID == 2468 ? 1234567890123 : 0;
        }
        InstanceID FileReferenceToInstanceID(int32_t fileID, int64_t pathID) override
        {
            return fileID == 3 && pathID == 1234567890123 ? 2468 : kInstanceIDNone;
        }
    };

    struct Reference
    {
        PPtr<Object> target;
        static const char* GetTypeString() { return "JsonTestReference"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(target, "m_Target");
        }
    };
}

// [SECTION] Exact forms
TEST(JsonForms, RectfCompact)
{
    Rectf rect(0, 0, 1, 1);
    EXPECT_EQ("{\"serializedVersion\":\"2\",\"x\":0.0,\"y\":0.0,\"width\":1.0,\"height\":1.0}", WriteRoot(rect));
    // The version member is ignored when reading.
    Rectf back(9, 9, 9, 9);
    ReadRoot("{\"serializedVersion\":\"7\",\"x\":1,\"height\":4}", back);
    EXPECT_EQ(Rectf(1, 9, 9, 4), back);
}

TEST(JsonForms, FlatValueTypes)
{
    Vector2f v2(1, 2);
    Vector3f v3(1, 2, 3);
    Vector4f v4(1, 2, 3, 4);
    Quaternionf q(0, 0, 0, 1);
    ColorRGBAf c(1, 0.5f, 0, 1);
    ColorRGBA32 c32(1, 2, 3, 255);
    PropertyName property(-5);
    EXPECT_EQ("{\"x\":1.0,\"y\":2.0}", WriteRoot(v2));
    EXPECT_EQ("{\"x\":1.0,\"y\":2.0,\"z\":3.0}", WriteRoot(v3));
    EXPECT_EQ("{\"x\":1.0,\"y\":2.0,\"z\":3.0,\"w\":4.0}", WriteRoot(v4));
    EXPECT_EQ("{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0}", WriteRoot(q));
    EXPECT_EQ("{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":1.0}", WriteRoot(c));
    EXPECT_EQ("{\"r\":1,\"g\":2,\"b\":3,\"a\":255}", WriteRoot(c32));
    EXPECT_EQ("{\"id\":-5}", WriteRoot(property));
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    EXPECT_EQ("{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":4.0,\"y\":5.0,\"z\":6.0}}",
              WriteRoot(box));
    // The type names the reader keys former names with.
    EXPECT_STREQ("ColorRGBA", JsonTypeNameOf<ColorRGBA32>());
    EXPECT_STREQ("ColorRGBA", JsonTypeNameOf<ColorRGBAf>());
    EXPECT_STREQ("string", JsonTypeNameOf<PropertyName>());
    EXPECT_STREQ("Rectf", JsonTypeNameOf<Rectf>());
}

TEST(JsonForms, MatrixMembersRunRowByRow)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = (float)i;
    const std::string text = WriteRoot(m);
    EXPECT_EQ(0u, text.find("{\"e00\":0.0,\"e01\":4.0,\"e02\":8.0,\"e03\":12.0,\"e10\":1.0,"));
    Matrix4x4f back = m;
    ReadRoot("{\"e01\":5}", back);
    EXPECT_EQ(5.0f, back.Get(0, 1));
    EXPECT_EQ(5.0f, back.m_Data[4]);
    for (int i = 0; i < 16; ++i)
    {
        if (i != 4)
        {
            EXPECT_EQ((float)i, back.m_Data[i]);
        }
    }
}

TEST(JsonForms, BitFieldWidensVersionOneMasks)
{
    BitField bits(32);
    EXPECT_EQ("{\"serializedVersion\":\"2\",\"m_Bits\":32}", WriteRoot(bits));
    struct Case
    {
        const char* text;
        uint32_t preset;
        uint32_t expected;
    };
    const Case cases[] = {
        {"{\"m_Bits\":32}", 0, 0xFFFF0020u},
        {"{\"serializedVersion\":\"2\",\"m_Bits\":32}", 0, 32},
        {"{\"serializedVersion\":2,\"m_Bits\":32}", 0, 32},
        {"{\"m_Bits\":16}", 0, 16},                  // bit 5 clear
        {"{\"m_Bits\":32768}", 0, 32768},            // bit 15 is not the one
        {"{}", 0x21, 0xFFFF0021u},                   // missing member: version 1 all the same
    };
    for (const Case& c : cases)
    {
        BitField value(c.preset);
        ReadRoot(c.text, value);
        EXPECT_EQ(c.expected, value.m_Bits) << c.text;
    }
}

TEST(JsonForms, GradientWithoutVersionReadsByteKeysAndRepairsCounts)
{
    Gradient gradient;
    ReadRoot("{\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255},\"m_NumColorKeys\":1,\"m_NumAlphaKeys\":1,"
             "\"ctime0\":100,\"atime0\":200}",
             gradient);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), gradient.GetKey(0));
    ASSERT_EQ(2, gradient.GetNumColorKeys());
    ASSERT_EQ(2, gradient.GetNumAlphaKeys());
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), gradient.GetKey(1));
    EXPECT_EQ(0, gradient.GetColorTime(0));
    EXPECT_EQ(65535, gradient.GetColorTime(1));
    EXPECT_EQ(0, gradient.GetAlphaTime(0));
    EXPECT_EQ(65535, gradient.GetAlphaTime(1));

    // A key member that is missing leaves its key as it was.
    Gradient kept;
    const ColorRGBAf before = kept.GetKey(1);
    ReadRoot("{\"key0\":{\"r\":0,\"g\":255,\"b\":0,\"a\":255},\"m_NumColorKeys\":3,\"m_NumAlphaKeys\":3}", kept);
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), kept.GetKey(0));
    EXPECT_EQ(before, kept.GetKey(1));
}

TEST(JsonForms, CurveKeysAreVersionedObjectsAndReadingInvalidatesTheCaches)
{
    AnimationCurve<float> curve;
    curve.AddKey(Keyframe<float>(0, 0));
    curve.AddKey(Keyframe<float>(1, 1));
    curve.AddKey(Keyframe<float>(2, 4));
    const std::string text = WriteRoot(curve);
    EXPECT_EQ(0u, text.find("{\"serializedVersion\":\"2\",\"m_Curve\":[{\"serializedVersion\":\"2\",\"time\":0.0,"
                            "\"value\":0.0,\"inSlope\":0.0,\"outSlope\":0.0},{\"serializedVersion\":\"2\""));
    EXPECT_EQ(3u, Count(text, "{\"serializedVersion\":\"2\",\"time\":"));
    EXPECT_NE(std::string::npos, text.find("],\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4}"));

    AnimationCurve<float> target;
    target.AddKey(Keyframe<float>(0, 0));
    target.AddKey(Keyframe<float>(1, 1));
    EXPECT_EQ(0.5f, target.Evaluate(0.5f));
    EXPECT_EQ(0.5f, target.EvaluateClamped(0.5f));
    ReadRoot("{\"m_Curve\":[{\"time\":0,\"value\":10},{\"time\":1,\"value\":20}]}", target);
    EXPECT_EQ(15.0f, target.Evaluate(0.5f));
    EXPECT_EQ(15.0f, target.EvaluateClamped(0.5f));
}

TEST(JsonForms, ReferencesWithoutAndWithFileRemapping)
{
    Reference plain;
    plain.target = PPtr<Object>::FromInstanceID(1234);
    EXPECT_EQ("{\"m_Target\":{\"m_FileID\":1234,\"m_PathID\":0}}", WriteRoot(plain));
    Reference back;
    ReadRoot("{\"m_Target\":{\"m_FileID\":55,\"m_PathID\":9}}", back);
    EXPECT_EQ(55, back.target.GetInstanceID());

    TestPersistentMapper mapper;
    Reference persistent;
    persistent.target = PPtr<Object>::FromInstanceID(2468);
    const std::string text = WriteRoot(persistent, kNeedsInstanceIDRemapping, &mapper);
    EXPECT_EQ("{\"m_Target\":{\"m_FileID\":3,\"m_PathID\":1234567890123}}", text);
    Reference read;
    ReadRoot(text, read, kNeedsInstanceIDRemapping, &mapper);
    EXPECT_EQ(2468, read.target.GetInstanceID());
    // A reference to an object that is not persistent is (0, 0), and reads as none.
    Reference transient;
    transient.target = PPtr<Object>::FromInstanceID(-12);
    EXPECT_EQ("{\"m_Target\":{\"m_FileID\":0,\"m_PathID\":0}}", WriteRoot(transient, kNeedsInstanceIDRemapping, &mapper));
    Reference none;
    none.target = PPtr<Object>::FromInstanceID(8);
    ReadRoot("{\"m_Target\":{\"m_FileID\":0,\"m_PathID\":0}}", none, kNeedsInstanceIDRemapping, &mapper);
    EXPECT_EQ(kInstanceIDNone, none.target.GetInstanceID());

    // The field's hexadecimal flag reaches the path ID.
    JsonWriteTransfer transfer(kNeedsInstanceIDRemapping);
    transfer.SetUserData(&mapper);
    transfer.Transfer(persistent.target, "m_Target", kTransferAsHex64);
    EXPECT_EQ("{\"m_Target\":{\"m_FileID\":3,\"m_PathID\":\"cb04fb711f010000\"}}", jsontest::Output(transfer));
}

// [SECTION] Round trips
TEST(JsonRoundTrip, FloatFormsAndTheirArraysWithRandomValues)
{
    RandomValues random(21);
    for (int round = 0; round < 50; ++round)
    {
        Vector2f v2 = random.Floats<Vector2f>(), v2b(7, 7);
        Vector3f v3 = random.Floats<Vector3f>(), v3b(7, 7, 7);
        Vector4f v4 = random.Floats<Vector4f>(), v4b(7, 7, 7, 7);
        Quaternionf q = random.Floats<Quaternionf>(), qb(7, 7, 7, 7);
        Rectf r = random.Floats<Rectf>(), rb(7, 7, 7, 7);
        ColorRGBAf c = random.Floats<ColorRGBAf>(), cb(7, 7, 7, 7);
        AABB box = random.Floats<AABB>(), boxb(Vector3f(7, 7, 7), Vector3f(7, 7, 7));
        Matrix4x4f m = random.Floats<Matrix4x4f>(), mb = Matrix4x4f::identity;
        Keyframe<float> k = random.Floats<Keyframe<float>>(), kb(7, 7);
        ASSERT_TRUE(ReadField(WriteField(v2), v2b));
        ASSERT_TRUE(ReadField(WriteField(v3), v3b));
        ASSERT_TRUE(ReadField(WriteField(v4), v4b));
        ASSERT_TRUE(ReadField(WriteField(q), qb));
        ASSERT_TRUE(ReadField(WriteField(r), rb));
        ASSERT_TRUE(ReadField(WriteField(c), cb));
        ASSERT_TRUE(ReadField(WriteField(box), boxb));
        ASSERT_TRUE(ReadField(WriteField(m), mb));
        ASSERT_TRUE(ReadField(WriteField(k), kb));
        EXPECT_TRUE(SameFloats(v2, v2b)) << WriteField(v2);
        EXPECT_TRUE(SameFloats(v3, v3b)) << WriteField(v3);
        EXPECT_TRUE(SameFloats(v4, v4b)) << WriteField(v4);
        EXPECT_TRUE(SameFloats(q, qb)) << WriteField(q);
        EXPECT_TRUE(SameFloats(r, rb)) << WriteField(r);
        EXPECT_TRUE(SameFloats(c, cb)) << WriteField(c);
        EXPECT_TRUE(SameFloats(box, boxb)) << WriteField(box);
        EXPECT_TRUE(SameFloats(m, mb)) << WriteField(m);
        EXPECT_TRUE(SameFloats(k, kb)) << WriteField(k);

        std::vector<Vector3f> vectors(random.Range(0, 5));
        for (Vector3f& v : vectors)
            v = random.Floats<Vector3f>();
        dynamic_array<Rectf> rects;
        for (int i = random.Range(0, 5); i > 0; --i)
            rects.PushBack(random.Floats<Rectf>());
        std::vector<Matrix4x4f> matrices(random.Range(0, 3));
        for (Matrix4x4f& x : matrices)
            x = random.Floats<Matrix4x4f>();
        std::vector<Vector3f> vectorsBack(9);
        dynamic_array<Rectf> rectsBack;
        std::vector<Matrix4x4f> matricesBack;
        ASSERT_TRUE(ReadField(WriteField(vectors), vectorsBack));
        ASSERT_TRUE(ReadField(WriteField(rects), rectsBack));
        ASSERT_TRUE(ReadField(WriteField(matrices), matricesBack));
        ASSERT_EQ(vectors.size(), vectorsBack.size());
        ASSERT_EQ(rects.size(), rectsBack.size());
        ASSERT_EQ(matrices.size(), matricesBack.size());
        for (size_t i = 0; i < vectors.size(); ++i)
            EXPECT_TRUE(SameFloats(vectors[i], vectorsBack[i]));
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_TRUE(SameFloats(rects[i], rectsBack[i]));
        for (size_t i = 0; i < matrices.size(); ++i)
            EXPECT_TRUE(SameFloats(matrices[i], matricesBack[i]));
    }
}

TEST(JsonRoundTrip, IntegerFormsAndTheirArraysWithRandomValues)
{
    RandomValues random(22);
    TestPersistentMapper mapper;
    for (int round = 0; round < 50; ++round)
    {
        const uint32_t word = random.UInt();
        ColorRGBA32 c32(word), c32b(0, 0, 0, 0);
        BitField bits(random.UInt()), bitsb;
        PropertyName property((int32_t)random.UInt()), propertyb;
        ASSERT_TRUE(ReadField(WriteField(c32), c32b));
        ASSERT_TRUE(ReadField(WriteField(bits), bitsb));
        ASSERT_TRUE(ReadField(WriteField(property), propertyb));
        EXPECT_EQ(c32, c32b);
        EXPECT_EQ(bits, bitsb);
        EXPECT_EQ(property, propertyb);

        std::vector<ColorRGBA32> colors;
        std::vector<BitField> masks;
        std::vector<PropertyName> properties;
        std::vector<PPtr<Object>> references;
        for (int i = random.Range(0, 6); i > 0; --i)
        {
            colors.push_back(ColorRGBA32(random.UInt()));
            masks.push_back(BitField(random.UInt()));
            properties.push_back(PropertyName((int32_t)random.UInt()));
            references.push_back(PPtr<Object>::FromInstanceID((int32_t)random.UInt()));
        }
        std::vector<ColorRGBA32> colorsBack(3);
        std::vector<BitField> masksBack;
        std::vector<PropertyName> propertiesBack;
        std::vector<PPtr<Object>> referencesBack;
        ASSERT_TRUE(ReadField(WriteField(colors), colorsBack));
        ASSERT_TRUE(ReadField(WriteField(masks), masksBack));
        ASSERT_TRUE(ReadField(WriteField(properties), propertiesBack));
        ASSERT_TRUE(ReadField(WriteField(references), referencesBack));
        EXPECT_EQ(colors, colorsBack);
        EXPECT_EQ(masks, masksBack);
        EXPECT_EQ(properties, propertiesBack);
        EXPECT_EQ(references, referencesBack);

        // Persistent references through the file remapping.
        std::vector<PPtr<Object>> persistent(random.Range(1, 3), PPtr<Object>::FromInstanceID(2468));
        std::vector<PPtr<Object>> persistentBack;
        ASSERT_TRUE(ReadField(WriteField(persistent, "v", 0, kNeedsInstanceIDRemapping, &mapper), persistentBack, "v", 0,
                              kNeedsInstanceIDRemapping, &mapper));
        EXPECT_EQ(persistent, persistentBack);
    }
}

TEST(JsonRoundTrip, CurvesAndGradientsWithRandomValues)
{
    RandomValues random(23);
    for (int round = 0; round < 50; ++round)
    {
        AnimationCurve<float> curve;
        for (int i = random.Range(0, 6); i > 0; --i)
        {
            Keyframe<float> key = random.Floats<Keyframe<float>>();
            key.time = (float)curve.GetKeyCount();
            curve.AddKey(key);
        }
        curve.SetPreInfinity(random.Range(0, 2));
        curve.SetPostInfinity(random.Range(0, 2));
        curve.SetRotationOrder(random.Range(0, 5));
        std::vector<AnimationCurve<float>> curves(2, curve);
        std::vector<AnimationCurve<float>> curvesBack;
        ASSERT_TRUE(ReadField(WriteField(curves), curvesBack));
        ASSERT_EQ(2u, curvesBack.size());
        for (const AnimationCurve<float>& back : curvesBack)
        {
            ASSERT_EQ(curve.GetKeyCount(), back.GetKeyCount());
            for (int i = 0; i < curve.GetKeyCount(); ++i)
                EXPECT_TRUE(SameFloats(curve.GetKey(i), back.GetKey(i))) << WriteField(curve);
            EXPECT_EQ(curve.GetPreInfinity(), back.GetPreInfinity());
            EXPECT_EQ(curve.GetPostInfinity(), back.GetPostInfinity());
            EXPECT_EQ(curve.GetRotationOrder(), back.GetRotationOrder());
        }

        Gradient gradient;
        GradientColorKey colors[Gradient::kMaxKeys];
        GradientAlphaKey alphas[Gradient::kMaxKeys];
        const int colorCount = random.Range(2, Gradient::kMaxKeys);
        const int alphaCount = random.Range(2, Gradient::kMaxKeys);
        for (int i = 0; i < colorCount; ++i)
            colors[i] = GradientColorKey{random.Floats<ColorRGBAf>(), (float)random.Range(0, 1000) / 1000.0f};
        for (int i = 0; i < alphaCount; ++i)
            alphas[i] = GradientAlphaKey{random.Float(), (float)random.Range(0, 1000) / 1000.0f};
        gradient.SetColorKeys(colors, colorCount);
        gradient.SetAlphaKeys(alphas, alphaCount);
        gradient.SetMode(random.Range(0, 1));
        std::vector<Gradient> gradients(2, gradient);
        std::vector<Gradient> gradientsBack;
        ASSERT_TRUE(ReadField(WriteField(gradients), gradientsBack));
        ASSERT_EQ(2u, gradientsBack.size());
        for (const Gradient& back : gradientsBack)
        {
            ASSERT_EQ(gradient.GetNumColorKeys(), back.GetNumColorKeys());
            ASSERT_EQ(gradient.GetNumAlphaKeys(), back.GetNumAlphaKeys());
            EXPECT_EQ(gradient.GetMode(), back.GetMode());
            for (int i = 0; i < Gradient::kMaxKeys; ++i)
            {
                EXPECT_TRUE(SameFloats(gradient.GetKey(i), back.GetKey(i))) << i;
                EXPECT_EQ(gradient.GetColorTime(i), back.GetColorTime(i));
                EXPECT_EQ(gradient.GetAlphaTime(i), back.GetAlphaTime(i));
            }
        }
    }
}

}  // namespace json_forms_tests
