// Stored forms of the particle values, the particle system and its renderer: byte layouts with
// their placeholders and padding, plain, byte-swapped and field-by-name reads, the clamps run
// after a read, and the conversion of data stored by older versions (built here as small
// records of the older layouts, under the class's type name and stored version).

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include <string.h>
#include <unistd.h>

#include <filesystem>

#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Curves/MinMaxGradient.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace particle_stored_form_tests
{
    using particletest::ParticleFixture;

    using particletest::ConvertFrom;
    using particletest::ConvertingRead;
    using particletest::ExpectEveryReaderKeepsTheBytes;
    using particletest::Read;
    using particletest::Swapped;
    using particletest::TreeOf;
    using particletest::Write;

    Keyframe<float> Key(float time, float value)
    {
        return Keyframe<float>(time, value);
    }

    // [SECTION] MinMaxCurve
    TEST(MinMaxCurveStoredForm, UnusedSlotsStoreEmptyCurvesAfterTheAlignedMode)
    {
        MinMaxCurve constant;
        constant.SetConstant(3.0f);
        const std::vector<uint8_t> bytes = Write(constant);
        // Mode (2) + padding (2) + two floats (8) + two empty curves (count 4 + three ints 12).
        ASSERT_EQ(44u, bytes.size());
        // The padding must be written as zeros, or equal values could give different bytes and the
        // byte comparisons in these tests would be meaningless.
        EXPECT_EQ(0, bytes[2]);
        EXPECT_EQ(0, bytes[3]);
        // The first empty curve starts at 12, after mode, padding and two floats. Its count is at
        // 12 and its three ints at 16, 20 and 24; the second curve fills 28 to 43.
        int32_t count, pre, post, order;
        memcpy(&count, bytes.data() + 12, 4);
        memcpy(&pre, bytes.data() + 16, 4);
        memcpy(&post, bytes.data() + 20, 4);
        memcpy(&order, bytes.data() + 24, 4);
        EXPECT_EQ(0, count);
        EXPECT_EQ(2, pre);
        EXPECT_EQ(2, post);
        EXPECT_EQ(4, order);
        EXPECT_EQ(nullptr, constant.FindMaxCurve()) << "writing allocates nothing";
        // The name is the one passed to the tree generator and the type comes from the class. The
        // records of older layouts below imitate this type name.
        EXPECT_EQ("Base MinMaxCurve", std::string(TreeOf(constant).Root().GetName()) + " " + TreeOf(constant).Root().GetType());
    }

    TEST(MinMaxCurveStoredForm, EveryModeRoundTripsThroughEveryReader)
    {
        // One curve for each kind of content: a constant, a curve with an optimized form, two
        // curves with a negative scalar, two constants, and a mode value that stands for none of
        // these.
        MinMaxCurve curves[5];
        curves[0].SetConstant(2.5f);
        curves[1].Reset(kMinMaxCurveCurve, 4.0f);
        curves[1].GetMaxCurve().AddKey(Key(0.5f, 0.25f));
        // The optimized form is built from the keys, so it has to be rebuilt after AddKey.
        curves[1].optimized = curves[1].BuildOptimizedCurves();
        curves[2].Reset(kMinMaxCurveTwoCurves, -1.0f);
        curves[3].SetTwoConstants(1.0f, 9.0f);
        curves[4].SetConstant(6.0f);
        curves[4].minMaxState = 11;  // outside the modes: kept as stored
        for (MinMaxCurve& curve : curves)
            ExpectEveryReaderKeepsTheBytes(curve, "curve");

        MinMaxCurve read;
        ASSERT_TRUE(Read<BinaryReadTransfer>(read, Write(curves[1])));
        ASSERT_NE(nullptr, read.FindMaxCurve());
        // Two keys from Reset and the one added at 0.5.
        EXPECT_EQ(3, read.FindMaxCurve()->GetKeyCount());
        EXPECT_EQ(nullptr, read.FindMinCurve()) << "the unused slot went to a temporary";
        EXPECT_TRUE(read.IsOptimized());
        // The key value 0.25 at time 0.5 times the scalar 4 gives 1.
        EXPECT_FLOAT_EQ(1.0f, read.Evaluate(0.5f, 0.0f));
        MinMaxCurve odd;
        ASSERT_TRUE(Read<BinaryReadTransfer>(odd, Write(curves[4])));
        EXPECT_EQ(11, odd.minMaxState);
        // An unknown mode evaluates to the scalar, whatever the time and the random value are.
        EXPECT_EQ(6.0f, odd.Evaluate(0.3f, 0.7f));
        EXPECT_EQ(nullptr, odd.FindMaxCurve());
    }

    // Version 1 kept a random-between-constants value's constants as the first keys.
    struct StoredCurveV1
    {
        uint16_t minMaxState = kMinMaxCurveTwoConstants;
        // Multiplies the key values: a first key of 0.2 stands for the constant 2.
        float scalar = 10.0f;
        AnimationCurve<float> maxCurve, minCurve;

        static const char* GetTypeString() { return "MinMaxCurve"; }
        // Sets no version, so the data counts as version 1. The field names must match those the
        // current class looks up, because the converting read finds fields by name.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(minMaxState, "minMaxState");
            transfer.Align();
            transfer.Transfer(scalar, "scalar");
            transfer.Transfer(maxCurve, "maxCurve");
            transfer.Transfer(minCurve, "minCurve");
        }
    };

    // The keys 0.2 and 0.8 times the scalar 10 become the constants 2 and 8. After the conversion
    // the curves are no longer needed, so no maximum curve may be left in the value.
    TEST(MinMaxCurveStoredForm, VersionOneConstantsComeFromTheFirstKeys)
    {
        StoredCurveV1 stored;
        stored.minCurve.AddKey(Key(0.0f, 0.2f));
        stored.maxCurve.AddKey(Key(0.0f, 0.8f));
        MinMaxCurve curve;
        ConvertFrom(stored, curve);
        EXPECT_EQ(kMinMaxCurveTwoConstants, curve.GetMode());
        EXPECT_FLOAT_EQ(2.0f, curve.GetMinScalar());
        EXPECT_FLOAT_EQ(8.0f, curve.GetScalar());
        EXPECT_EQ(nullptr, curve.FindMaxCurve());
        // Without keys a constant reads 0.
        StoredCurveV1 empty;
        MinMaxCurve zero;
        ConvertFrom(empty, zero);
        EXPECT_EQ(0.0f, zero.GetMinScalar());
        EXPECT_EQ(0.0f, zero.GetScalar());
    }

    // [SECTION] MinMaxGradient
    TEST(MinMaxGradientStoredForm, EveryModeRoundTripsThroughEveryReader)
    {
        // Two colours, two gradients with one in fixed mode, a random colour, and a mode value
        // outside the known ones.
        MinMaxGradient gradients[4];
        gradients[0].SetTwoColors(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBAf(0.5f, 0.6f, 0.7f, 0.8f));
        gradients[1].SetMode(kMinMaxGradientTwoGradients);
        gradients[1].GetMaxGradient().SetMode(Gradient::kModeFixed);
        gradients[2].SetMode(kMinMaxGradientRandomColor);
        gradients[3].minMaxState = 7;
        for (MinMaxGradient& gradient : gradients)
            ExpectEveryReaderKeepsTheBytes(gradient, "gradient");

        MinMaxGradient read;
        ASSERT_TRUE(Read<BinaryReadTransfer>(read, Write(gradients[1])));
        ASSERT_NE(nullptr, read.FindMinGradient());
        EXPECT_EQ(Gradient::kModeFixed, read.FindMaxGradient()->GetMode());
        MinMaxGradient odd;
        ASSERT_TRUE(Read<BinaryReadTransfer>(odd, Write(gradients[3])));
        EXPECT_EQ(7, odd.minMaxState);
        EXPECT_NE(nullptr, odd.FindMaxGradient()) << "a mode above the five picks from a gradient it allocated";
        // Evaluate4 handles four samples at a time; the first array holds the times and the second
        // the random values. A gradient allocated by the read starts out white, which is the
        // colour expected here.
        const float t[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        ColorRGBA32 out[4];
        odd.Evaluate4(t, t, out);
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), out[0]);
    }

    // Holds the minimum colour as four bytes and has no maximum colour, so one record covers both
    // the change of colour format and a missing field.
    struct StoredGradientV1
    {
        uint16_t minMaxState = kMinMaxGradientTwoColors;
        ColorRGBA32 minColor{0, 0, 255, 128};

        static const char* GetTypeString() { return "MinMaxGradient"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(minMaxState, "minMaxState");
            transfer.Align();
            transfer.Transfer(minColor, "minColor");
        }
    };

    TEST(MinMaxGradientStoredForm, VersionOneColoursAreBytesAndAMissingOneIsWhite)
    {
        StoredGradientV1 stored;
        MinMaxGradient gradient;
        // Starts as transparent black, so the white checked below can only come from the read and
        // not from a value left in place.
        gradient.maxColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        ConvertFrom(stored, gradient);
        EXPECT_EQ(kMinMaxGradientTwoColors, gradient.GetMode());
        EXPECT_EQ(0.0f, gradient.minColor.r);
        EXPECT_EQ(0.0f, gradient.minColor.g);
        EXPECT_EQ(1.0f, gradient.minColor.b);
        // A byte colour is divided by 255: 128 becomes about 0.502, and 255 becomes exactly 1.
        EXPECT_FLOAT_EQ(128.0f / 255.0f, gradient.minColor.a);
        EXPECT_EQ(1.0f, gradient.maxColor.r);
        EXPECT_EQ(1.0f, gradient.maxColor.a);
    }

    // [SECTION] The particle system and its renderer
    std::vector<uint8_t> WriteComponent(Object& object)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        // Leaves out the reference to the owning game object. Components on different objects can
        // then be compared byte for byte, and the first setting sits at offset 0.
        WriteObjectToMemory(object, bytes, kSkipGameObjectReference);
        return serializetest::ToVector(bytes);
    }

    // The flag must be the one used for writing, otherwise every field after the missing reference
    // is read from the wrong place. Pass swapped for bytes made by SwappedComponent.
    bool ReadComponent(Object& object, const std::vector<uint8_t>& bytes, bool swapped = false)
    {
        return ReadObjectFromMemory(object, serializetest::ToDynamicArray(bytes), kSkipGameObjectReference, nullptr, swapped);
    }

    // Describes the layout WriteComponent produces, so it has to use the same flag.
    TypeTree ComponentTree(Object& object)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree, kSkipGameObjectReference);
        return tree;
    }

    // The flipper walks the type tree along the bytes to learn the size of each value. Tree and
    // bytes must therefore come from the same object in the same state.
    std::vector<uint8_t> SwappedComponent(Object& object)
    {
        std::vector<uint8_t> bytes = WriteComponent(object);
        serializetest::ByteOrderFlipper(ComponentTree(object), bytes).Run();
        return bytes;
    }

    // Lists the direct children in stored order, without descending into the modules.
    std::vector<std::string> ChildNames(const TypeTree& tree)
    {
        std::vector<std::string> names;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            names.push_back(child.GetName());
        return names;
    }

    class ParticleStoredFormTest : public ParticleFixture
    {
    protected:
        // Puts a renderer on a new game object of its own, so a test can hold several at once.
        ParticleSystemRenderer* MakeRenderer(const char* name)
        {
            return static_cast<ParticleSystemRenderer*>(AddComponent(*MakeObject(name), TypeOf<ParticleSystemRenderer>()));
        }
    };

    // The order of the fields is part of the stored format: the plain reader takes them one after
    // another, with no names to find them by. A field added, moved or renamed has to come with a
    // new version and a conversion.
    TEST_F(ParticleStoredFormTest, TheSystemStoresItsSettingsThenTheModulesInTheStoredOrder)
    {
        ParticleSystem* system = MakeSystem("S");
        const TypeTree tree = ComponentTree(*system);
        const std::vector<std::string> expected = {
            "lengthInSec", "simulationSpeed", "looping", "prewarm", "playOnAwake", "autoRandomSeed", "startDelay",
            "moveWithTransform", "moveWithCustomTransform", "scalingMode", "randomSeed", "InitialModule", "ShapeModule",
            "EmissionModule", "SizeModule", "RotationModule", "ColorModule", "UVModule", "VelocityModule",
            "InheritVelocityModule", "ForceModule", "ExternalForcesModule", "ClampVelocityModule", "NoiseModule",
            "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule", "CollisionModule", "TriggerModule",
            "SubModule", "LightsModule", "TrailModule", "CustomDataModule"};
        EXPECT_EQ(expected, ChildNames(tree));
        // The version a read compares with to choose its conversions; StoredSystem below imitates
        // lower ones.
        EXPECT_EQ(5, tree.Root().GetNode().version);
    }

    // One source is read back by the plain, the byte-swapped and the by-name reader, each into a
    // system of its own. Each target must then write the source's exact bytes, which also covers
    // fields the single checks below do not name.
    TEST_F(ParticleStoredFormTest, TheSystemRoundTripsThroughEveryReader)
    {
        ParticleSystem* source = MakeSystem("Source");
        ParticleSystemReadOnlyState& settings = source->GetReadOnlyState();
        settings.lengthInSec = 7.5f;
        settings.simulationSpeed = 2.0f;
        settings.looping = false;
        settings.moveWithTransform = kParticleSimulationCustom;
        settings.scalingMode = kParticleScalingHierarchy;
        // Four different bytes with the top bit set, so both a wrong byte order and a sign problem
        // would show.
        settings.randomSeed = 0xFEDCBA98u;
        settings.startDelay.Reset(kMinMaxCurveCurve, 3.0f);
        source->GetModules().trail.enabled = true;
        const std::vector<uint8_t> bytes = WriteComponent(*source);

        ParticleSystem* plain = MakeSystem("Plain");
        ASSERT_TRUE(ReadComponent(*plain, bytes));
        EXPECT_EQ(bytes, WriteComponent(*plain)) << "values, module order and padding";
        ParticleSystem* swapped = MakeSystem("Swapped");
        ASSERT_TRUE(ReadComponent(*swapped, SwappedComponent(*source), true));
        EXPECT_EQ(bytes, WriteComponent(*swapped));
        ParticleSystem* converted = MakeSystem("Converted");
        serializetest::ConvertingRead(*converted, ComponentTree(*source), bytes);
        EXPECT_EQ(bytes, WriteComponent(*converted));

        EXPECT_EQ(kParticleSimulationCustom, swapped->GetReadOnlyState().moveWithTransform);
        EXPECT_EQ(0xFEDCBA98u, swapped->GetRandomSeed());
        // The curve rises from 0 to 1, so halfway it gives 0.5 times the scalar 3.
        EXPECT_FLOAT_EQ(1.5f, swapped->GetReadOnlyState().startDelay.Evaluate(0.5f, 0.0f));
        EXPECT_TRUE(swapped->GetModules().trail.enabled);
        // A read replaces settings a running system has already used, so it asks for a restart.
        EXPECT_TRUE(plain->GetState().needRestart);
        EXPECT_TRUE(plain->GetState().scalingModeChanged) << "local scaling became hierarchy scaling";
        EXPECT_FALSE(plain->GetState().supportsProcedural) << "a custom simulation space";
    }

    // Writes values into stored bytes that the setters might refuse, then checks what the read
    // makes of them. The length is held between 0.1 and 100000 and the speed at 0 or more. Prewarm
    // needs looping, and where it stays on, the start delay of 2 is cleared.
    TEST_F(ParticleStoredFormTest, ReadSettingsAreClamped)
    {
        struct Case
        {
            const char* what;
            float length, speed;
            bool looping, prewarm;
            float expectedLength, expectedSpeed;
            bool expectedPrewarm;
            bool delayCleared;
        } cases[] = {
            {"length 0", 0.0f, 1.0f, true, false, 0.1f, 1.0f, false, false},
            {"length 250000", 250000.0f, 1.0f, true, false, 100000.0f, 1.0f, false, false},
            {"speed -1", 5.0f, -1.0f, true, false, 5.0f, 0.0f, false, false},
            {"prewarm without looping", 5.0f, 1.0f, false, true, 5.0f, 1.0f, false, false},
            {"prewarm with looping", 5.0f, 1.0f, true, true, 5.0f, 1.0f, true, true},
        };
        ParticleSystem* source = MakeSystem("Source");
        ParticleSystem* target = MakeSystem("Target");
        for (const Case& c : cases)
        {
            // Fresh bytes of the unchanged source for every case, so one case's patches do not
            // reach the next.
            std::vector<uint8_t> bytes = WriteComponent(*source);
            // The settings sit at the front, after the game object (skipped): patch them there.
            memcpy(bytes.data() + 0, &c.length, 4);
            memcpy(bytes.data() + 4, &c.speed, 4);
            // Offsets 0 and 4 hold the two floats, 8 to 11 the four switches, and the start delay
            // follows at 12.
            bytes[8] = c.looping;
            bytes[9] = c.prewarm;
            MinMaxCurve delay;
            delay.SetConstant(2.0f);
            std::vector<uint8_t> delayBytes = Write(delay);
            // Overwrites the delay in place, which needs the stored one to have the same size.
            // Both are constants here, so both take 44 bytes.
            memcpy(bytes.data() + 12, delayBytes.data(), delayBytes.size());
            ASSERT_TRUE(ReadComponent(*target, bytes)) << c.what;
            const ParticleSystemReadOnlyState& read = target->GetReadOnlyState();
            EXPECT_EQ(c.expectedLength, read.lengthInSec) << c.what;
            EXPECT_EQ(c.expectedSpeed, read.simulationSpeed) << c.what;
            EXPECT_EQ(c.expectedPrewarm, read.prewarm) << c.what;
            EXPECT_EQ(c.delayCleared ? 0.0f : 2.0f, read.startDelay.GetScalar()) << c.what;
        }
    }

    // The initial module's first version: the emitter velocity share among its fields.
    struct StoredInitialV1
    {
        float inheritVelocity = 0.0f;

        static const char* GetTypeString() { return "InitialModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(inheritVelocity, "inheritVelocity");
        }
    };

    // The settings as older versions stored them, under the class's type name.
    struct StoredSystem
    {
        // Picks the fields and forms that Transfer writes. The default 5 is the current version;
        // the tests set lower ones.
        int version = 5;
        // The key under which the speed is stored. Version 1 called it "speed", so that test
        // changes it.
        const char* speedName = "simulationSpeed";
        float lengthInSec = 5.0f, speed = 1.0f;
        bool looping = true, prewarm = false, playOnAwake = true, autoRandomSeed = false;
        float delay = 0.0f;
        // A plain switch in these versions: true stands for the local simulation space and false
        // for the world.
        bool localSpace = true;
        int32_t scalingMode = kParticleScalingLocal;
        int32_t randomSeed = 0;
        // Written for version 1 only, where a later module's value was still kept inside this one.
        StoredInitialV1 initial;

        static const char* GetTypeString() { return "ParticleSystem"; }
        // Writes the layout of the chosen version: the random seed switch exists from version 4
        // on, the scaling mode from version 2 on, and the start delay is a float in version 1 and
        // a curve after that.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Comes before the fields so that the type tree carries the version the converting
            // read acts on.
            transfer.SetVersion(version);
            transfer.Transfer(lengthInSec, "lengthInSec");
            transfer.Transfer(speed, speedName);
            transfer.Transfer(looping, "looping");
            transfer.Transfer(prewarm, "prewarm");
            transfer.Transfer(playOnAwake, "playOnAwake");
            // Versions up to 3 lack the switch, and the read has to work it out from the seed.
            if (version > 3)
                transfer.Transfer(autoRandomSeed, "autoRandomSeed");
            transfer.Align();
            if (version <= 1)
                transfer.Transfer(delay, "startDelay");
            else
            {
                MinMaxCurve curve;
                curve.SetConstant(delay);
                transfer.Transfer(curve, "startDelay");
            }
            transfer.Align();
            transfer.Transfer(localSpace, "moveWithTransform");
            transfer.Align();
            if (version > 1)
                transfer.Transfer(scalingMode, "scalingMode");
            transfer.Transfer(randomSeed, "randomSeed");
            if (version <= 1)
                transfer.Transfer(initial, "InitialModule");
        }
    };

    TEST_F(ParticleStoredFormTest, OlderSettingsAreConverted)
    {
        ParticleSystem* system = MakeSystem("Old");
        // Loads one old record into the same system. The delay is first set to two constants, so a
        // value the read fails to replace would be noticed. The returned reference shows the
        // system's live settings, so whatever is checked through it must be checked before the
        // next call.
        auto read = [&](StoredSystem& stored) -> const ParticleSystemReadOnlyState& {
            system->GetReadOnlyState().Reset();
            system->GetReadOnlyState().startDelay.SetTwoConstants(1.0f, 2.0f);
            serializetest::ConvertingRead(*system, TreeOf(stored), Write(stored));
            return system->GetReadOnlyState();
        };
        StoredSystem v1;
        v1.version = 1;
        v1.speedName = "speed";
        v1.speed = 3.0f;
        v1.delay = 1.25f;
        const ParticleSystemReadOnlyState& s1 = read(v1);
        EXPECT_EQ(3.0f, s1.simulationSpeed) << "the former name";
        EXPECT_EQ(kMinMaxCurveConstant, s1.startDelay.GetMode());
        EXPECT_EQ(1.25f, s1.startDelay.GetScalar());
        // Version 1 stores no scaling mode, and the read fills in shape scaling, not the local
        // scaling of the record's default.
        EXPECT_EQ(kParticleScalingShape, s1.scalingMode);
        // The share moves from the initial module to the inherit velocity module: 0.5 turns that
        // module on with a constant 0.5, and 0 leaves it off with a curve of 0.
        for (float share : {0.5f, 0.0f})
        {
            // Without the reset, the module turned on in the first pass would still be on in the
            // second.
            system->GetModules().inheritVelocity.ResetDefaults();
            v1.initial.inheritVelocity = share;
            read(v1);
            const InheritVelocityModule& inherit = system->GetModules().inheritVelocity;
            EXPECT_EQ(share > 0.0f, inherit.enabled) << share;
            EXPECT_EQ(share > 0.0f ? share : 0.0f, inherit.m_Curve.GetScalar()) << share;
            EXPECT_EQ(kMinMaxCurveConstant, inherit.m_Curve.GetMode());
        }

        // In these versions a seed of 0 meant a random one, so it turns the automatic seed on. A
        // seed such as 1234 turns it off and is kept.
        for (int32_t seed : {1234, 0})
        {
            StoredSystem v3;
            v3.version = 3;
            v3.randomSeed = seed;
            EXPECT_EQ(seed == 0, read(v3).autoRandomSeed) << seed;
            EXPECT_EQ((uint32_t)seed, system->GetRandomSeed());
        }
        // The old switch is turned into a simulation space, local for true and world for false.
        for (bool local : {true, false})
        {
            StoredSystem v4;
            v4.version = 4;
            v4.localSpace = local;
            EXPECT_EQ(local ? kParticleSimulationLocal : kParticleSimulationWorld, read(v4).moveWithTransform) << local;
        }
        EXPECT_TRUE(system->GetState().needRestart);
    }

    // [SECTION] The renderer
    TEST_F(ParticleStoredFormTest, ANewRendererStoresItsDefaults)
    {
        // The defaults are checked on the object first and then through stored bytes, so that a
        // change to either is noticed.
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        EXPECT_EQ(kParticleRenderBillboard, renderer->m_RenderMode);
        EXPECT_EQ(kParticleSortNone, renderer->m_SortMode);
        EXPECT_EQ(0.0f, renderer->m_MinParticleSize);
        EXPECT_EQ(0.5f, renderer->m_MaxParticleSize);
        EXPECT_EQ(2.0f, renderer->m_LengthScale);
        EXPECT_EQ(1.0f, renderer->m_NormalDirection);
        EXPECT_FALSE(renderer->m_UseCustomVertexStreams);
        const std::vector<uint8_t> bytes = WriteComponent(*renderer);
        ParticleSystemRenderer* read = MakeRenderer("Read");
        // Flag and stream list are set away from their defaults, so the values checked after the
        // read must have come from the bytes.
        read->m_UseCustomVertexStreams = true;
        read->SetVertexStreams(nullptr, 0);
        ASSERT_TRUE(ReadComponent(*read, bytes));
        EXPECT_FALSE(read->m_UseCustomVertexStreams);
        ASSERT_EQ(4, read->GetVertexStreamCount());
        // In memory the list ends with a marker, which the comparison includes; the marker is not
        // part of the count.
        const uint8_t expected[] = {0, 1, 3, 4, kParticleStreamListEnd};
        EXPECT_EQ(0, memcmp(expected, read->GetVertexStreams(), sizeof(expected)));
        // The list is stored without its end marker: a count of 4 and four bytes end the data
        // before the four mesh references.
        const size_t meshes = 4 * 12;
        int32_t count;
        // Found from the end of the data: 48 bytes of mesh references, four stream bytes before
        // them, and the count before those, 56 bytes from the end.
        memcpy(&count, bytes.data() + bytes.size() - meshes - 8, 4);
        EXPECT_EQ(4, count);
    }

    TEST_F(ParticleStoredFormTest, TheRendererRoundTripsThroughEveryReader)
    {
        ParticleSystemRenderer* source = MakeRenderer("Source");
        source->m_RenderMode = kParticleRenderStretched;
        source->m_SortMode = kParticleSortYoungestInFront;
        source->m_Pivot = Vector3f(1.0f, -2.0f, 0.5f);
        source->m_UseCustomVertexStreams = true;
        // Five bytes are not a multiple of four, so this list also covers the padding between it
        // and the mesh references.
        const uint8_t streams[] = {0, 3, 12, 21, 40};  // 40: not a stream, kept for the layout builder to report
        source->SetVertexStreams(streams, 5);
        const std::vector<uint8_t> bytes = WriteComponent(*source);
        ParticleSystemRenderer* plain = MakeRenderer("Plain");
        ASSERT_TRUE(ReadComponent(*plain, bytes));
        EXPECT_EQ(bytes, WriteComponent(*plain));
        EXPECT_TRUE(plain->IsVertexLayoutStale()) << "the render mode changed";
        ParticleSystemRenderer* swapped = MakeRenderer("Swapped");
        ASSERT_TRUE(ReadComponent(*swapped, SwappedComponent(*source), true));
        EXPECT_EQ(bytes, WriteComponent(*swapped));
        ParticleSystemRenderer* converted = MakeRenderer("Converted");
        serializetest::ConvertingRead(*converted, ComponentTree(*source), bytes);
        EXPECT_EQ(bytes, WriteComponent(*converted));
        EXPECT_EQ(5, converted->GetVertexStreamCount());
        EXPECT_EQ(40, converted->GetVertexStreams()[4]);
    }

    // The vertex layout depends on both the streams and the render mode. A read that changes
    // neither must keep the layout, and one that changes the mode alone must still mark it stale.
    TEST_F(ParticleStoredFormTest, ARenderModeChangeMarksTheLayoutStale)
    {
        ParticleSystemRenderer* source = MakeRenderer("Source");
        ParticleSystemRenderer* target = MakeRenderer("Target");
        // Builds the layout and so clears the mark a new renderer starts with; without it the
        // checks below could not tell who set the mark.
        UpdateVertexFormat(*target);
        ASSERT_FALSE(target->IsVertexLayoutStale());
        ASSERT_TRUE(ReadComponent(*target, WriteComponent(*source)));
        EXPECT_FALSE(target->IsVertexLayoutStale()) << "same mode, same streams";
        source->m_RenderMode = kParticleRenderMesh;
        ASSERT_TRUE(ReadComponent(*target, WriteComponent(*source)));
        EXPECT_TRUE(target->IsVertexLayoutStale()) << "the streams are unchanged, the mode is not";
    }

    // Negative sizes go up to 0 and a normal direction of 3 comes down to 1.
    TEST_F(ParticleStoredFormTest, TheRendererChecksItsSizesAndNormalDirection)
    {
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        renderer->m_MinParticleSize = -1.0f;
        renderer->m_MaxParticleSize = -2.0f;
        renderer->m_NormalDirection = 3.0f;
        renderer->CheckConsistency();
        EXPECT_EQ(0.0f, renderer->m_MinParticleSize);
        EXPECT_EQ(0.0f, renderer->m_MaxParticleSize);
        EXPECT_EQ(1.0f, renderer->m_NormalDirection);
    }

    // The renderer's settings as versions 1 and 2 stored them: a bit mask for the streams.
    struct StoredRenderer
    {
        int version = 2;
        uint16_t renderMode = kParticleRenderBillboard;
        bool useCustomVertexStreams = false;
        // 27 is 1 + 2 + 8 + 16, that is bits 0, 1, 3 and 4. It is the mask a version 1 renderer
        // had without custom streams.
        int32_t mask = 27;

        static const char* GetTypeString() { return "ParticleSystemRenderer"; }
        // Version 1 has no custom stream flag, so the read must derive it from the mask.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(renderMode, "m_RenderMode");
            if (version > 1)
            {
                transfer.Transfer(useCustomVertexStreams, "m_UseCustomVertexStreams");
                transfer.Align();
            }
            transfer.Transfer(mask, "m_VertexStreamMask");
        }
    };

    TEST_F(ParticleStoredFormTest, OlderStreamMasksBecomeLists)
    {
        // The stored version, flag and mask, with the stream list and flag expected from them. In
        // version 2 the stored flag is kept. In version 1 it becomes true for a mask other than
        // 27, even for 0, which gives an empty list.
        struct Case
        {
            const char* what;
            int version;
            bool storedFlag;
            int32_t mask;
            std::vector<int> streams;
            bool expectedFlag;
        } cases[] = {
            {"v2 mask 27", 2, true, 27, {0, 1, 3, 4, 5}, true},
            {"v2 mask 27, flag off", 2, false, 27, {0, 1, 3, 4, 5}, false},
            {"v1 mask 27", 1, false, 27, {0, 1, 3, 4, 5}, false},
            {"v1 mask 0x2000", 1, false, 0x2000, {25, 27}, true},
            {"v1 mask 0", 1, false, 0, {}, true},
            {"bits 4 and 5", 2, false, 0x30, {4, 5, 5, 8, 9}, false},
            {"bits above 13", 2, false, (int32_t)0xFFFFC001u, {0}, false},
            {"every bit", 2, false, 0x3FFF, {0, 1, 2, 3, 4, 5, 5, 8, 9, 10, 11, 14, 12, 16, 15, 19, 31, 21, 22, 34, 38, 25, 27}, false},
        };
        // One bit can stand for several streams. Bit 4 gives 4 and 5, bit 5 gives 5, 8 and 9, so
        // 0x30 lists 5 twice. Bit 13 (0x2000) gives 25 and 27, and bits above 13 are ignored:
        // 0xFFFFC001 leaves just stream 0.
        for (const Case& c : cases)
        {
            ParticleSystemRenderer* renderer = MakeRenderer(c.what);
            StoredRenderer stored;
            stored.version = c.version;
            stored.useCustomVertexStreams = c.storedFlag;
            stored.mask = c.mask;
            serializetest::ConvertingRead(*renderer, TreeOf(stored), Write(stored));
            std::vector<int> streams;
            for (int i = 0; i < renderer->GetVertexStreamCount(); ++i)
                streams.push_back(renderer->GetVertexStreams()[i]);
            EXPECT_EQ(c.streams, streams) << c.what;
            // The marker must directly follow the last stream, also for an empty list, where it is
            // the first entry.
            EXPECT_EQ(kParticleStreamListEnd, renderer->GetVertexStreams()[streams.size()]) << c.what;
            EXPECT_EQ(c.expectedFlag, renderer->m_UseCustomVertexStreams) << c.what;
        }
    }

    // Stores the stream list alone, in the list form of version 3. Fields missing from the tree
    // are simply not found by the converting read.
    struct StoredLongList
    {
        dynamic_array<uint8_t> streams{kMemDefault};

        static const char* GetTypeString() { return "ParticleSystemRenderer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(3);
            transfer.Transfer(streams, "m_VertexStreams");
        }
    };

    // The renderer keeps 39 streams and needs one more entry for the end marker, so a longer
    // stored list is cut. Both the by-name and the plain reader have to do this.
    TEST_F(ParticleStoredFormTest, AListOfFortyFiveKeepsThirtyNine)
    {
        StoredLongList stored;
        for (int i = 0; i < 45; ++i)
            stored.streams.push_back((uint8_t)(i % 20));
        ParticleSystemRenderer* renderer = MakeRenderer("R");
        serializetest::ConvertingRead(*renderer, TreeOf(stored), Write(stored));
        ASSERT_EQ(39, renderer->GetVertexStreamCount());
        // The last stream kept has index 38, and 38 % 20 is 18.
        EXPECT_EQ(18, renderer->GetVertexStreams()[38]);
        EXPECT_EQ(kParticleStreamListEnd, renderer->GetVertexStreams()[39]);
        // The same through the plain reader: the renderer's bytes with the long list spliced in.
        ParticleSystemRenderer* source = MakeRenderer("Source");
        // An empty list is stored as just its count of four bytes, which makes it easy to replace.
        source->SetVertexStreams(nullptr, 0);
        std::vector<uint8_t> bytes = WriteComponent(*source);
        // Position of that count: directly before the 48 bytes of the four mesh references.
        const size_t listAt = bytes.size() - 4 * 12 - 4;
        std::vector<uint8_t> list = Write(stored);  // count and 45 bytes
        // Rounds the 49 bytes up to 52, so that the mesh references after the list stay aligned as
        // the reader expects.
        list.resize((list.size() + 3) & ~size_t(3), 0);
        bytes.erase(bytes.begin() + (ptrdiff_t)listAt, bytes.begin() + (ptrdiff_t)listAt + 4);
        bytes.insert(bytes.begin() + (ptrdiff_t)listAt, list.begin(), list.end());
        ParticleSystemRenderer* plain = MakeRenderer("Plain");
        // The reader has to pass over all 45 stored bytes and their padding, not just the 39 it
        // keeps, or the mesh references would be read from the middle of the list.
        ASSERT_TRUE(ReadComponent(*plain, bytes));
        EXPECT_EQ(39, plain->GetVertexStreamCount());
    }

    // [SECTION] Serialized files
    // A game object with a system and its renderer written into files of both byte orders
    // and loaded through the persistent manager: the loaded components hold the values and
    // write the source's bytes again.
    TEST_F(ParticleStoredFormTest, SerializedFilesOfBothByteOrdersLoadTheSameComponents)
    {
        ParticleSystem* source = MakeSystem("Source");
        source->GetReadOnlyState().lengthInSec = 2.5f;
        source->GetReadOnlyState().startDelay.Reset(kMinMaxCurveTwoCurves, 0.5f);
        source->GetModules().initial.startColor.SetMode(kMinMaxGradientRandomColor);
        // Uses the renderer that came with the system, if there is one, and adds one otherwise.
        ParticleSystemRenderer* renderer = source->GetRenderer();
        if (renderer == nullptr)
            renderer = static_cast<ParticleSystemRenderer*>(AddComponent(source->GetGameObject(), TypeOf<ParticleSystemRenderer>()));
        ASSERT_NE(nullptr, renderer);
        renderer->m_RenderMode = kParticleRenderVertical;
        renderer->m_UseCustomVertexStreams = true;
        const uint8_t streams[] = {0, 3, 4, 21, 27};
        renderer->SetVertexStreams(streams, 5);
        // Taken before any file is written, as the reference for both byte orders.
        const std::vector<uint8_t> systemBytes = WriteComponent(*source);
        const std::vector<uint8_t> rendererBytes = WriteComponent(*renderer);

        // The process id keeps test processes that run at the same time out of each other's files.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("morva_particles_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Static, so the names go on counting when the test is repeated within one process. The
        // persistent manager then meets a new name for each file instead of one it has loaded
        // before.
        static int s_Run = 0;
        for (bool bigEndian : {false, true})
        {
            const std::string name = "particles" + std::to_string(s_Run++) + ".assets";
            const std::string path = (folder / name).string();
            SerializedFileWriter writer;
            SerializedFileFormat format;
            format.bigEndian = bigEndian;
            const int file = writer.AddFile(name.c_str(), format);
            GameObject& go = source->GetGameObject();
            // The last argument is the object's id within the file; 3 and 4 are used again below
            // to look up the system and the renderer. The transform goes in too, as it belongs to
            // the same game object.
            ASSERT_TRUE(writer.AddObject(file, go, 1));
            ASSERT_TRUE(writer.AddObject(file, *go.QueryComponent<Transform>(), 2));
            ASSERT_TRUE(writer.AddObject(file, *source, 3));
            ASSERT_TRUE(writer.AddObject(file, *renderer, 4));
            ASSERT_TRUE(writer.WriteToDisk(file, path.c_str())) << bigEndian;
            PersistentManager& manager = *GetPersistentManager();
            // Ties the short name to the real path. This has to happen before the first lookup by
            // that name.
            manager.SetPathRemap(name.c_str(), path.c_str());

            ParticleSystem* loaded =
                PPtr<ParticleSystem>::FromInstanceID(manager.GetInstanceIDFromPathAndPathID(name.c_str(), 3)).Get();
            ASSERT_NE(nullptr, loaded) << bigEndian;
            // Adds the loaded game object to the fixture's list, next to the objects the test made
            // itself.
            m_Objects.push_back(loaded->GetGameObject().GetInstanceID());
            ParticleSystemRenderer* loadedRenderer = PPtr<ParticleSystemRenderer>::FromInstanceID(
                                                         manager.GetInstanceIDFromPathAndPathID(name.c_str(), 4)).Get();
            ASSERT_NE(nullptr, loadedRenderer) << bigEndian;
            // The system may have started playing on load; it is stopped and taken off the update
            // list before its settings are compared.
            loaded->Stop(false);
            loaded->RemoveFromManager();
            EXPECT_EQ(2.5f, loaded->GetLengthInSec()) << bigEndian;
            EXPECT_EQ(kMinMaxCurveTwoCurves, loaded->GetReadOnlyState().startDelay.GetMode()) << bigEndian;
            // The random colour mode picks from a gradient, so the load must have allocated one.
            EXPECT_NE(nullptr, loaded->GetModules().initial.startColor.FindMaxGradient()) << bigEndian;
            EXPECT_EQ(kParticleRenderVertical, loadedRenderer->m_RenderMode) << bigEndian;
            EXPECT_EQ(5, loadedRenderer->GetVertexStreamCount()) << bigEndian;
            EXPECT_EQ(systemBytes, WriteComponent(*loaded)) << bigEndian;
            EXPECT_EQ(rendererBytes, WriteComponent(*loadedRenderer)) << bigEndian;
        }
        // With an error code the removal reports a failure instead of throwing, so leftover files
        // cannot fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The initial module's second version: the gravity modifier as a float.
    struct StoredInitialV2
    {
        // When false the field is left out altogether, which is different from storing 0.
        bool withGravity = true;
        float gravityModifier = 0.5f;

        static const char* GetTypeString() { return "InitialModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            if (withGravity)
                transfer.Transfer(gravityModifier, "gravityModifier");
        }
    };

    // A stored 0.5 becomes the constant 0.5 and a missing field the constant 0. The two constants
    // set beforehand would survive in the mode or the scalar if the read left the value alone.
    TEST(ParticleInitialStoredForm, AFloatGravityModifierBecomesAConstant)
    {
        for (bool withGravity : {true, false})
        {
            StoredInitialV2 stored;
            stored.withGravity = withGravity;
            InitialModule module;
            module.gravityModifier.SetTwoConstants(1.0f, 2.0f);
            ConvertFrom(stored, module);
            EXPECT_EQ(kMinMaxCurveConstant, module.gravityModifier.GetMode()) << withGravity;
            EXPECT_EQ(withGravity ? 0.5f : 0.0f, module.gravityModifier.GetScalar()) << withGravity;
        }
    }

    // The emission module's older versions: one typed rate, then the bursts as loose fields.
    struct StoredEmissionOld
    {
        int version = 2;
        // 1 makes the rate count per distance, 0 per time.
        int32_t type = 1;
        float rate = 5.0f;
        // The first burst emits between 5 and 8 particles at 2 s; the other three slots are empty.
        uint32_t cnt[4] = {5u, 0u, 0u, 0u};
        uint32_t cntmax[4] = {8u, 0u, 0u, 0u};
        float time[4] = {2.0f, 0.0f, 0.0f, 0.0f};

        static const char* GetTypeString() { return "EmissionModule"; }
        // Versions 1 and 2 store the typed rate and the burst count, and version 2 adds the
        // maximum counts. As version 3 the record holds the loose burst fields alone.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            if (version <= 2)
            {
                transfer.Transfer(type, "m_Type");
                MinMaxCurve curve;
                curve.SetConstant(rate);
                transfer.Transfer(curve, "rate");
            }
            const char* const minNames[4] = {"cnt0", "cnt1", "cnt2", "cnt3"};
            const char* const maxNames[4] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
            const char* const timeNames[4] = {"time0", "time1", "time2", "time3"};
            for (int i = 0; i < 4; ++i)
                transfer.Transfer(cnt[i], minNames[i]);
            // Without these fields, as in version 1, the read has to take the minimum as the
            // maximum too.
            if (version > 1)
                for (int i = 0; i < 4; ++i)
                    transfer.Transfer(cntmax[i], maxNames[i]);
            for (int i = 0; i < 4; ++i)
                transfer.Transfer(time[i], timeNames[i]);
            if (version <= 2)
                transfer.Transfer(burstCount, "m_BurstCount");
        }
        int32_t burstCount = 1;
    };

    // Follows one record through each old form. The type decides which of the two rates receives
    // the 5, and the other one must become 0.
    TEST(ParticleEmissionStoredForm, OlderRatesAndBurstsAreConverted)
    {
        StoredEmissionOld v2;
        EmissionModule distance;
        ConvertFrom(v2, distance);
        EXPECT_EQ(5.0f, distance.rateOverDistance.GetScalar());
        EXPECT_EQ(0.0f, distance.rateOverTime.GetScalar());
        EXPECT_EQ(0, distance.burstCount) << "a distance rate had no bursts";

        v2.type = 0;
        EmissionModule overTime;
        ConvertFrom(v2, overTime);
        EXPECT_EQ(5.0f, overTime.rateOverTime.GetScalar());
        EXPECT_EQ(0.0f, overTime.rateOverDistance.GetScalar());

        StoredEmissionOld v3;
        v3.version = 3;
        EmissionModule loose;
        // The version 3 record carries no burst count, so the module has to bring its own.
        loose.burstCount = 1;
        ConvertFrom(v3, loose);
        EXPECT_EQ(5u, loose.bursts[0].minCount);
        EXPECT_EQ(8u, loose.bursts[0].maxCount);
        EXPECT_EQ(2.0f, loose.bursts[0].time);
        EXPECT_EQ(10.0f, loose.rateOverTime.GetScalar()) << "absent rates keep their values";

        StoredEmissionOld v1;
        v1.version = 1;
        EmissionModule exact;
        ConvertFrom(v1, exact);
        EXPECT_EQ(5u, exact.bursts[0].minCount);
        // The record's maximum of 8 is not written for version 1, so both counts are 5.
        EXPECT_EQ(5u, exact.bursts[0].maxCount) << "no maximum before the second version";
    }

    // The count is kept as stored, neither clamped nor reset. With 9 the first burst is stored and
    // comes back as 4; with -1 no burst is stored, so the new module keeps its default of 30.
    TEST(ParticleEmissionStoredForm, AnOutOfRangeBurstCountRoundTripsUnchanged)
    {
        for (int32_t count : {9, -1})
        {
            EmissionModule module;
            module.burstCount = count;
            module.bursts[0].minCount = 4u;
            EmissionModule read;
            ASSERT_TRUE(Read<BinaryReadTransfer>(read, Write(module))) << count;
            EXPECT_EQ(count, read.burstCount);
            EXPECT_EQ(count > 0 ? 4u : 30u, read.bursts[0].minCount) << count;
        }
    }

    // [SECTION] The shape module
    // The shape module as the third stored version kept it: single floats for the radius
    // (here 2.5) and the arc (absent), and before that the random-direction switch.
    struct StoredShapeOld
    {
        int version = 3;
        bool enabled = true;
        int32_t type = 0;
        float radius = 2.5f;
        bool randomDirection = true;
        static const char* GetTypeString() { return "ShapeModule"; }
        // The switch is written up to version 2, and there only when it is set. That lets a test
        // store a record in which the field is missing.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(type, "type");
            transfer.Transfer(radius, "radius");
            if (version <= 2 && randomDirection)
                transfer.Transfer(randomDirection, "randomDirection");
        }
    };

    // What a single stored float must turn into: the float as the value, and the defaults for the
    // rest, whatever mode, spread or speed the parameter had before.
    void ExpectParameter(const MultiModeParameter& p, float value, const char* what)
    {
        EXPECT_EQ(value, p.value) << what;
        EXPECT_EQ(MultiModeParameter::kRandom, p.mode) << what;
        EXPECT_EQ(0.0f, p.spread) << what;
        EXPECT_EQ(kMinMaxCurveConstant, p.speed.GetMode()) << what;
        EXPECT_EQ(1.0f, p.speed.GetScalar()) << what;
    }

    TEST(ParticleShapeStoredForm, OlderVersionsConvertTheArcsAndTheRandomDirection)
    {
        StoredShapeOld v3;
        ShapeModule shape;
        // Arc, mode, speed and amount are moved away from their defaults first, so the checks show
        // that the read resets them or, for the amount, leaves it alone.
        shape.arc.value = 90.0f;
        shape.arc.mode = MultiModeParameter::kLoop;
        shape.radius.speed.SetConstant(4.0f);
        shape.randomDirectionAmount = 0.5f;
        ConvertFrom(v3, shape);
        ExpectParameter(shape.radius, 2.5f, "radius");
        ExpectParameter(shape.arc, 360.0f, "a missing arc is the old default");
        EXPECT_EQ(0.5f, shape.randomDirectionAmount) << "the third version already had the amount";

        StoredShapeOld v2;
        v2.version = 2;
        ConvertFrom(v2, shape);
        // The switch becomes an amount: on is 1, fully random.
        EXPECT_EQ(1.0f, shape.randomDirectionAmount);
        v2.randomDirection = false;  // not stored at all
        // Set to a value that neither on nor off gives, so the 0 expected below must come from the
        // conversion.
        shape.randomDirectionAmount = 0.5f;
        ConvertFrom(v2, shape);
        EXPECT_EQ(0.0f, shape.randomDirectionAmount) << "a missing switch means off";
    }

    TEST(ParticleShapeStoredForm, EveryReaderKeepsTheBytesAndTheRemapReachesTheReferences)
    {
        ShapeModule shape;
        shape.type = ShapeModule::kShapeCircleRim;
        shape.arc.value = 180.0f;
        shape.arc.mode = MultiModeParameter::kPingPong;
        shape.arc.spread = 0.25f;
        shape.radius.speed.Reset(kMinMaxCurveCurve, 2.0f);
        shape.placementMode = ShapeModule::kPlacementTriangle;
        shape.m_MeshMaterialIndex = 2;
        shape.m_UseMeshMaterialIndex = true;
        shape.alignToDirection = true;
        shape.sphericalDirectionAmount = 0.75f;
        ExpectEveryReaderKeepsTheBytes(shape, "shape");
        EXPECT_EQ("Base ShapeModule", std::string(TreeOf(shape).Root().GetName()) + " " + TreeOf(shape).Root().GetType());

        // Records the ids in the order they are visited and answers each with the id plus 1000, so
        // a replaced reference is easy to recognise.
        struct Offset : GenerateIDFunctor
        {
            std::vector<InstanceID> seen;
            InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
            {
                seen.push_back(oldID);
                return oldID + 1000;
            }
        } remapper;
        // Three different ids, so the record shows which reference was visited and in what order.
        // They need not belong to real objects, as just the ids are compared.
        shape.m_Mesh = PPtr<Mesh>::FromInstanceID(5);
        shape.m_MeshRenderer = PPtr<MeshRenderer>::FromInstanceID(6);
        shape.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>::FromInstanceID(7);
        RemapPPtrTransfer transfer(kNoTransferFlags, true, &remapper);
        // Rewrites the references inside shape itself, so the checks below read the same object.
        transfer.Transfer(shape, "Base");
        EXPECT_EQ((std::vector<InstanceID>{5, 6, 7}), remapper.seen);
        EXPECT_EQ(1005, shape.m_Mesh.GetInstanceID());
        EXPECT_EQ(1007, shape.m_SkinnedMeshRenderer.GetInstanceID());
    }
}
