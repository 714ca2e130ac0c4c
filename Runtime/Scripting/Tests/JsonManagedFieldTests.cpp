// The JSON kinds of managed-field serialization: members in command-list order, the
// reader's coercions, arrays, nested objects, references, callbacks and the module hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Serialization/JsonSerializeModule.h"
#include "Runtime/Scripting/Tests/StyleTestSupport.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Text/RectOffset.h"

// [SECTION] Script classes
namespace JsonFieldTest
{
    using namespace quorax;

    // A serializable class held by reference, so a field or an array element of this type can be
    // null. The tests use it to show when the transfer creates a missing instance.
    class Part : public System::Object
    {
        QUORAX_CLASS(Part, "JsonFieldTest", "Part", System::Object)
    public:
        int32_t x;
    };

    // The value counterpart of Part: it is stored inside its owner and can't be null, so it
    // registers no constructor.
    struct Spot
    {
        QUORAX_STRUCT(Spot, "JsonFieldTest", "Spot")
        int32_t x;
        int32_t y;
    };

    class Counter : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Counter, "JsonFieldTest", "Counter", MorvaEngine::ManagedBehaviour)
    public:
        int32_t count;
        bool flag;
        char16_t letter;
        // Null in a new Counter, which lets the array tests tell a missing member, a JSON null and
        // a real array apart.
        Ref<Array<int32_t>> values;
    };

    // Holds each nested kind both alone and in an array: a class, a struct and an engine object
    // reference. The first two are written inline as objects, while a reference is written only as
    // an ID pair.
    class Holder : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Holder, "JsonFieldTest", "Holder", MorvaEngine::ManagedBehaviour)
    public:
        Ref<Part> part;
        Spot spot;
        Ref<Array<Ref<Part>>> parts;
        Ref<Array<Spot>> spots;
        Ref<MorvaEngine::Object> target;
        Ref<Array<Ref<MorvaEngine::Object>>> targets;
    };

    class Mixed : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Mixed, "JsonFieldTest", "Mixed", MorvaEngine::ManagedBehaviour)
    public:
        uint8_t byteValue;
        int64_t longValue;
        uint64_t ulongValue;
        double doubleValue;
        Ref<System::String> text;
        Ref<Array<Ref<System::String>>> texts;
        MorvaEngine::Vector3 position;
        MorvaEngine::Color32 tint;
        MorvaEngine::Rect area;
        MorvaEngine::Matrix4x4 matrix;
        MorvaEngine::LayerMask mask;
        Ref<Array<MorvaEngine::Vector3>> path;
        Ref<System::Collections::Generic::List<int32_t>> numbers;
    };

    // These fields are managed wrappers around native engine values. The tests reach the native
    // side through NativeOf, and a null wrapper is treated differently from a null Part when it is
    // written.
    class Styled : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Styled, "JsonFieldTest", "Styled", MorvaEngine::ManagedBehaviour)
    public:
        Ref<MorvaEngine::Gradient> g;
        Ref<MorvaEngine::AnimationCurve> curve;
        Ref<MorvaEngine::RectOffset> offset;
        Ref<Array<Ref<MorvaEngine::RectOffset>>> offsets;
    };

    class Dressed : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Dressed, "JsonFieldTest", "Dressed", MorvaEngine::ManagedBehaviour)
    public:
        Ref<StyleTest::Style> style;
        Ref<Array<Ref<StyleTest::Style>>> styles;
    };

    // Records each callback together with the value held at that moment, so the trace shows not
    // only that a callback ran but also whether the field had been filled by then.
    class Notified : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Notified, "JsonFieldTest", "Notified", MorvaEngine::ManagedBehaviour, MorvaEngine::ISerializationCallbackReceiver)
    public:
        void OnBeforeSerialize() { s_Trace.push_back("before:" + std::to_string(value)); }
        void OnAfterDeserialize() { s_Trace.push_back("after:" + std::to_string(value)); }
        int32_t value;
        // Shared by all instances and never emptied by the class, so a test must clear it before
        // it starts recording.
        static inline std::vector<std::string> s_Trace;
    };
}

QUORAX_REGISTER(JsonFieldTest::Part, "Game.dll")
{
    // Part and Spot carry this mark because they are nested by value in the text. The behaviour
    // classes below register without it.
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(x);
}
QUORAX_REGISTER(JsonFieldTest::Spot, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
}
QUORAX_REGISTER(JsonFieldTest::Counter, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    // The order of these field lines matters: the writer test expects the members as count, flag,
    // letter, values, and the module test expects the same order in the command list.
    QUORAX_FIELD(count);
    QUORAX_FIELD(flag);
    QUORAX_FIELD(letter);
    QUORAX_FIELD(values);
}
QUORAX_REGISTER(JsonFieldTest::Holder, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(part);
    QUORAX_FIELD(spot);
    QUORAX_FIELD(parts);
    QUORAX_FIELD(spots);
    QUORAX_FIELD(target);
    QUORAX_FIELD(targets);
}
QUORAX_REGISTER(JsonFieldTest::Mixed, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(byteValue);
    QUORAX_FIELD(longValue);
    QUORAX_FIELD(ulongValue);
    QUORAX_FIELD(doubleValue);
    QUORAX_FIELD(text);
    QUORAX_FIELD(texts);
    QUORAX_FIELD(position);
    QUORAX_FIELD(tint);
    QUORAX_FIELD(area);
    QUORAX_FIELD(matrix);
    QUORAX_FIELD(mask);
    QUORAX_FIELD(path);
    QUORAX_FIELD(numbers);
}
QUORAX_REGISTER(JsonFieldTest::Styled, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(g);
    QUORAX_FIELD(curve);
    QUORAX_FIELD(offset);
    QUORAX_FIELD(offsets);
}
QUORAX_REGISTER(JsonFieldTest::Dressed, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(style);
    QUORAX_FIELD(styles);
}
QUORAX_REGISTER(JsonFieldTest::Notified, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(value);
    // Both callbacks are registered as methods besides being declared in the class, and the
    // callback test depends on the transfer reaching them.
    QUORAX_METHOD(OnBeforeSerialize);
    QUORAX_METHOD(OnAfterDeserialize);
}

namespace scripting_test
{
    using namespace quorax;
    using namespace JsonFieldTest;

    // [SECTION] Fixture: the JSON module started over a running scripting manager
    class JsonManagedFieldTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first, because the script classes and caches used here need
            // its scripting manager. The module starts next, so that the table build finds its
            // builders installed.
            ScriptComponentTest::SetUp();
            RegisterAllInternalCalls();
            JsonSerializeModuleStart();
            // The manager started before the module: build the tables as its start-up would.
            BuildJsonTransferTables();
        }
        void TearDown() override
        {
            // Undoes SetUp in reverse: the caches are released while the module and the scripting
            // manager are still up, then the module stops, and the base fixture goes last.
            for (ManagedScriptCache* cache : m_Caches)
                ManagedScriptCache::Release(cache);
            JsonSerializeModuleStop();
            ScriptComponentTest::TearDown();
        }

        template<class T>
        ManagedScriptCache* CacheOf()
        {
            // Makes a new cache on each call instead of sharing one per class, so its command
            // lists reflect the modules running at that moment. The last test relies on this when
            // it compares a cache made before the module stops with one made after.
            ManagedScriptCache* cache = CreateManagedScriptCache(Script<T>(), nullptr, 0);
            // The fixture owns the cache from here on and TearDown releases it, so callers must
            // not release it themselves.
            m_Caches.push_back(cache);
            return cache;
        }

        template<class T>
        std::string Write(Ref<T> instance, uint32_t flags = 0)
        {
            JsonWriteTransfer transfer(flags);
            // Walks the fields of T in command-list order and feeds them to the writer. The
            // instance is not treated as read-only: a null nested object is created in it during
            // the write.
            TransferManagedFields(transfer, (ScriptingObjectPtr)instance.Get(), Script<T>(), CacheOf<T>());
            core::string text(kMemTempAlloc);
            transfer.OutputToString(text);
            // The text lives in temporary memory, and the conversion to std::string copies it
            // before the local string goes away.
            return text.c_str();
        }

        template<class T>
        void Read(const char* text, Ref<T> instance, uint32_t flags = 0)
        {
            JsonReadTransfer transfer(text, flags);
            // The same transfer call as in Write, with a reader in place of the writer. It fills
            // the given instance in place, so what a field held before can survive when the text
            // has no member for it.
            TransferManagedFields(transfer, (ScriptingObjectPtr)instance.Get(), Script<T>(), CacheOf<T>());
        }

        std::vector<ManagedScriptCache*> m_Caches;
    };

    std::string Text(Ref<System::String> text)
    {
        return ScriptingStringToCore((ScriptingStringPtr)text.Get()).c_str();
    }

    // [SECTION] Scalars
    struct CountCase
    {
        const char* text;
        int32_t expected;
    };

    TEST_F(JsonManagedFieldTest, AnIntFieldTakesWhatTheMemberGivesAndKeepsItsValueWithoutOne)
    {
        // The field starts at 1, so an expected 1 means it was left alone: that holds for an empty
        // object, for an object with only another member and for text that is not JSON. A numeric
        // string is converted, "7" giving 7, and a fraction is cut rather than rounded, 2.9 giving
        // 2.
        const CountCase cases[] = {
            {R"({"count": 3})", 3},
            {R"({})", 1},
            {R"({"count": "7"})", 7},
            {R"({"count": 2.9})", 2},
            {R"({"other": 9})", 1},
            {R"(not json)", 1},
        };
        for (const CountCase& c : cases)
        {
            // A new object for each case, so no case can pass on a value left by the one before
            // it.
            Ref<Counter> counter = New<Counter>();
            counter->count = 1;
            Read(c.text, counter);
            EXPECT_EQ(counter->count, c.expected) << c.text;
        }
    }

    struct FlagCase
    {
        const char* text;
        bool expected;
    };

    TEST_F(JsonManagedFieldTest, ABoolReadsNumbersAndBooleansButNotStrings)
    {
        const FlagCase cases[] = {
            {R"({"flag": 1})", true},
            {R"({"flag": true})", true},
            {R"({"flag": false})", false},
            {R"({"flag": "true"})", false},
        };
        for (const FlagCase& c : cases)
        {
            Ref<Counter> counter = New<Counter>();
            // Starts from the opposite of the expected value, so a reader that skipped the member
            // would fail. For the string "true" the flag starts as true and must end as false: the
            // string is not ignored, it reads as false.
            counter->flag = !c.expected;
            Read(c.text, counter);
            EXPECT_EQ(counter->flag, c.expected) << c.text;
        }
    }

    TEST_F(JsonManagedFieldTest, FieldsAreWrittenInTheirOrderWithBooleansAndCharacterCodes)
    {
        Ref<Counter> counter = New<Counter>();
        counter->count = 4;
        counter->flag = true;
        counter->letter = u'A';
        // The character is written as its code, 65 for A, and the null array as an empty one, so
        // null and empty look alike in the text.
        EXPECT_EQ(Write(counter), R"({"count":4,"flag":true,"letter":65,"values":[]})");
        counter->flag = false;
        counter->values = Array<int32_t>::New(2);
        // Element 0 is never set and keeps its zero, hence [0,-3] below.
        counter->values->at(1) = -3;
        EXPECT_EQ(Write(counter), R"({"count":4,"flag":false,"letter":65,"values":[0,-3]})");
        EXPECT_EQ(counter->values->get_Length(), 2) << "writing leaves the array alone";
    }

    // [SECTION] Arrays
    TEST_F(JsonManagedFieldTest, ANullIntArrayGetsElementsOnlyFromAMember)
    {
        Ref<Counter> counter = New<Counter>();
        Read(R"({"values": [1, 2]})", counter);
        ASSERT_NE(counter->values.Get(), nullptr);
        ASSERT_EQ(counter->values->get_Length(), 2);
        EXPECT_EQ(counter->values->at(0), 1);
        EXPECT_EQ(counter->values->at(1), 2);

        Ref<Counter> missing = New<Counter>();
        // Without the member the null array stays null, whereas the explicit null further down
        // produces an array of length 0.
        Read(R"({})", missing);
        EXPECT_EQ(missing->values.Get(), nullptr);

        Ref<Counter> nulled = New<Counter>();
        Read(R"({"values": null})", nulled);
        ASSERT_NE(nulled->values.Get(), nullptr);
        EXPECT_EQ(nulled->values->get_Length(), 0);
    }

    TEST_F(JsonManagedFieldTest, AnArrayOfTheSameLengthIsKeptAndAnotherLengthReplacesIt)
    {
        Ref<Counter> counter = New<Counter>();
        counter->values = Array<int32_t>::New(2);
        // The address is kept to tell reuse from replacement. Two elements read into an array of
        // length 2 must fill the same array object, so other holders of that array see the new
        // values; three elements need a new one.
        Array<int32_t>* before = counter->values.Get();
        Read(R"({"values": [5, 6]})", counter);
        EXPECT_EQ(counter->values.Get(), before);
        EXPECT_EQ(counter->values->at(1), 6);
        Read(R"({"values": [5, 6, 7]})", counter);
        EXPECT_NE(counter->values.Get(), before);
        EXPECT_EQ(counter->values->get_Length(), 3);
    }

    // [SECTION] Nested objects
    TEST_F(JsonManagedFieldTest, ANullNestedClassGetsAnInstanceEvenWithoutItsMember)
    {
        Ref<Holder> holder = New<Holder>();
        // Unlike the int array, a null class field is given an instance even though the text has
        // no member for it, and the new instance has its x at 0.
        Read(R"({})", holder);
        ASSERT_NE(holder->part.Get(), nullptr);
        EXPECT_EQ(holder->part->x, 0);

        Ref<Holder> filled = New<Holder>();
        Read(R"({"part": {"x": 5}, "spot": {"x": 1, "y": 2}})", filled);
        ASSERT_NE(filled->part.Get(), nullptr);
        EXPECT_EQ(filled->part->x, 5);
        EXPECT_EQ(filled->spot.x, 1);
        EXPECT_EQ(filled->spot.y, 2);
    }

    TEST_F(JsonManagedFieldTest, ArraysOfNestedObjectsReadEachElementAndRejectOtherNodes)
    {
        Ref<Holder> holder = New<Holder>();
        // The middle element is null in the text, yet it still takes a slot and gets a new Part.
        // The array therefore has three elements, with the 3 at index 2 rather than moved down.
        Read(R"({"parts": [{"x": 1}, null, {"x": 3}], "spots": [{"x": 4, "y": 5}]})", holder);
        ASSERT_NE(holder->parts.Get(), nullptr);
        ASSERT_EQ(holder->parts->get_Length(), 3);
        ASSERT_NE(holder->parts->at(1).Get(), nullptr) << "missing class elements are created";
        EXPECT_EQ(holder->parts->at(0)->x, 1);
        EXPECT_EQ(holder->parts->at(2)->x, 3);
        ASSERT_EQ(holder->spots->get_Length(), 1);
        EXPECT_EQ(holder->spots->at(0).x, 4);
        EXPECT_EQ(holder->spots->at(0).y, 5);

        // Kept for the next step: a number in place of the array logs one message and leaves this
        // same array in the field. A JSON null is not an error and replaces it with an empty
        // array.
        Array<Ref<Part>>* before = holder->parts.Get();
        {
            LogCapture log;
            Read(R"({"parts": 5})", holder);
            EXPECT_EQ(log.Count("Unexpected node type."), 1);
        }
        EXPECT_EQ(holder->parts.Get(), before) << "a member that is not an array keeps the array";
        Read(R"({"parts": null})", holder);
        ASSERT_NE(holder->parts.Get(), nullptr);
        EXPECT_EQ(holder->parts->get_Length(), 0);
    }

    TEST_F(JsonManagedFieldTest, NestedObjectsAreWrittenAsObjectsAndMissingOnesAreCreated)
    {
        Ref<Holder> holder = New<Holder>();
        holder->spot.y = 9;
        // Only element 0 is filled, so element 1 goes into the write as null and must come out as
        // a new Part with x at 0.
        holder->parts = Array<Ref<Part>>::New(2);
        holder->parts->at(0) = New<Part>();
        holder->parts->at(0)->x = 7;
        const std::string text = Write(holder);
        // Null is written in three ways here: the nested class as a default object, the arrays as
        // empty ones, and the engine reference as a pair of zeros.
        EXPECT_EQ(text, R"({"part":{"x":0},"spot":{"x":0,"y":9},"parts":[{"x":7},{"x":0}],"spots":[],)"
                        R"("target":{"m_FileID":0,"m_PathID":0},"targets":[]})");
        EXPECT_NE(holder->part.Get(), nullptr) << "writing a null nested field leaves a new object in it";
        EXPECT_NE(holder->parts->at(1).Get(), nullptr);
    }

    // [SECTION] References
    TEST_F(JsonManagedFieldTest, ReferencesWriteTheInstanceIDAndReadTheWrapper)
    {
        ManagedBehaviour* behaviour = AddScript(Script<Counter>());
        ASSERT_NE(behaviour, nullptr);
        // The expected wrapper is obtained once and compared by address later, so the reader must
        // return this very object and not another wrapper for the same behaviour.
        Ref<MorvaEngine::Object> wrapper(reinterpret_cast<MorvaEngine::Object*>(GetOrCreateManagedWrapper(behaviour)));
        Ref<Holder> holder = New<Holder>();
        holder->target = wrapper;
        holder->targets = Array<Ref<MorvaEngine::Object>>::New(2);
        holder->targets->at(1) = wrapper;
        const std::string id = std::to_string(behaviour->GetInstanceID());
        const std::string text = Write(holder);
        // The instance ID goes into m_FileID while m_PathID stays 0. The ID is taken from the live
        // behaviour because its value is not fixed between runs.
        EXPECT_NE(text.find(R"("target":{"m_FileID":)" + id + R"(,"m_PathID":0})"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("targets":[{"m_FileID":0,"m_PathID":0},{"m_FileID":)" + id + R"(,"m_PathID":0}])"), std::string::npos)
            << text;

        Ref<Holder> copy = New<Holder>();
        // Reading turns the ID back into the wrapper, which works here because the behaviour is
        // still alive. The pair of zeros in element 0 comes back as null.
        Read(text.c_str(), copy);
        EXPECT_EQ(copy->target.Get(), wrapper.Get());
        ASSERT_NE(copy->targets.Get(), nullptr);
        ASSERT_EQ(copy->targets->get_Length(), 2);
        EXPECT_EQ(copy->targets->at(0).Get(), nullptr);
        EXPECT_EQ(copy->targets->at(1).Get(), wrapper.Get());

        // A reference of zeros is a value like any other and clears the field. That differs from a
        // missing member, which supplies nothing.
        Read(R"({"target": {"m_FileID": 0, "m_PathID": 0}})", copy);
        EXPECT_EQ(copy->target.Get(), nullptr) << "a found reference replaces the previous value";
    }

    // [SECTION] Every other row
    TEST_F(JsonManagedFieldTest, EveryRowReadsBackWhatItWrote)
    {
        using System::Collections::Generic::List;
        Ref<Mixed> source = New<Mixed>();
        // The numbers are picked to expose a narrowing step: 200 does not fit a signed byte, -(1
        // << 40) does not fit 32 bits, and 1 << 63 is one more than the largest signed 64-bit
        // value. The double -2.25 is exact in binary, so it can be compared with plain equality.
        source->byteValue = 200;
        source->longValue = -(1ll << 40);
        source->ulongValue = 1ull << 63;
        source->doubleValue = -2.25;
        // The embedded quote has to be escaped on writing and restored on reading.
        source->text = QUORAX_STR("h\"i");
        source->texts = Array<Ref<System::String>>::New(2);
        source->texts->at(0) = QUORAX_STR("ab");
        source->position = {1.5f, -2.0f, 3.0f};
        source->tint = {1, 2, 3, 4};
        source->area = {0.5f, 1.0f, 2.0f, 4.0f};
        // The matrix is seen as 16 consecutive floats, each set to its own index, so any two
        // elements that trade places on the way are noticed.
        float* m = reinterpret_cast<float*>(&source->matrix);
        for (int i = 0; i < 16; ++i)
            m[i] = (float)i;
        source->mask.m_Mask = 0x81;
        source->path = Array<MorvaEngine::Vector3>::New(1);
        source->path->at(0) = {7.0f, 8.0f, 9.0f};
        source->numbers = New<List<int32_t>>();
        // The list grows by Add, so only its count of 3 may be written and not any spare capacity
        // behind it.
        for (int32_t v : {4, 5, 6})
            source->numbers->Add(v);
        const std::string text = Write(source);
        // Checks the written form of some rows by fragment, since a mistake made alike by writer
        // and reader would pass the round trip unseen. Floats keep a decimal part, as in -2.0,
        // while the colour bytes are plain integers.
        for (const char* part : {R"("byteValue":200)", R"("text":"h\"i")", R"("texts":["ab",""])", R"("position":{"x":1.5,"y":-2.0,"z":3.0})",
                                 R"("tint":{"r":1,"g":2,"b":3,"a":4})", R"("numbers":[4,5,6])"})
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

        Ref<Mixed> copy = New<Mixed>();
        Read(text.c_str(), copy);
        EXPECT_EQ(copy->byteValue, 200);
        EXPECT_EQ(copy->longValue, -(1ll << 40));
        EXPECT_EQ(copy->ulongValue, 1ull << 63);
        EXPECT_EQ(copy->doubleValue, -2.25);
        EXPECT_EQ(Text(copy->text), "h\"i");
        ASSERT_NE(copy->texts.Get(), nullptr);
        ASSERT_EQ(copy->texts->get_Length(), 2);
        EXPECT_EQ(Text(copy->texts->at(0)), "ab");
        EXPECT_EQ(Text(copy->texts->at(1)), "") << "a null string element is written empty";
        EXPECT_EQ(copy->position.y, -2.0f);
        EXPECT_EQ(copy->tint.a, 4);
        EXPECT_EQ(copy->area.m_Height, 4.0f);
        const float* n = reinterpret_cast<const float*>(&copy->matrix);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(n[i], (float)i) << i;
        EXPECT_EQ(copy->mask.m_Mask, 0x81);
        ASSERT_NE(copy->path.Get(), nullptr);
        EXPECT_EQ(copy->path->at(0).z, 9.0f);
        ASSERT_NE(copy->numbers.Get(), nullptr);
        ASSERT_EQ(copy->numbers->get_Count(), 3);
        EXPECT_EQ(copy->numbers->get_Item(2), 6);
    }

    // [SECTION] Engine values behind pointer wrappers
    template<class V>
    V& NativeOf(ScriptingObjectPtr wrapper)
    {
        // The cast is not checked at run time, so V must be the native type that this wrapper
        // really holds. The reference points at the native value itself, and writing through it
        // changes what the wrapper shows.
        return *static_cast<V*>(GetCachedNativePointer(wrapper));
    }

    TEST_F(JsonManagedFieldTest, AWrappedValueReadsFromItsStartingValueNotTheFieldsOwn)
    {
        Ref<Styled> styled = New<Styled>();
        styled->g = New<MorvaEngine::Gradient>();
        Gradient& gradient = NativeOf<Gradient>((ScriptingObjectPtr)styled->g.Get());
        // Three keys with colours of their own, so that the gradient clearly differs from a
        // default one before the read.
        const GradientColorKey keys[3] = {{ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 0.5f},
                                          {ColorRGBAf(1, 0, 0, 1), 1.0f}};
        gradient.SetColorKeys(keys, 3);
        ASSERT_EQ(gradient.GetNumColorKeys(), 3);
        // Only the mode is given. If the reader started from the field's current gradient the
        // three keys would survive; it starts from a default gradient instead, so the key count
        // and the first key must match the defaults.
        Read(R"({"g": {"m_Mode": 1}})", styled);
        // Fetched again after the read instead of using the earlier reference, because the field
        // may no longer hold the same native value.
        const Gradient& read = NativeOf<Gradient>((ScriptingObjectPtr)styled->g.Get());
        const Gradient defaults;
        EXPECT_EQ(read.GetMode(), 1);
        EXPECT_EQ(read.GetNumColorKeys(), defaults.GetNumColorKeys()) << "the previous keys are gone";
        EXPECT_EQ(read.GetKey(0).r, defaults.GetKey(0).r);
        EXPECT_EQ(styled->curve.Get(), nullptr) << "no member: a null curve stays null";

        // The curve names only its post-infinity, so the 2 and the 4 checked below are the
        // starting values of the other two. The null in offsets still yields a wrapper.
        Read(R"({"curve": {"m_PostInfinity": 0}, "offsets": [{"m_Top": 3}, null]})", styled);
        ASSERT_NE(styled->curve.Get(), nullptr) << "reading into a null curve field leaves a new curve in it";
        const AnimationCurve<float>& curve = NativeOf<AnimationCurve<float>>((ScriptingObjectPtr)styled->curve.Get());
        EXPECT_EQ(curve.GetPostInfinity(), 0);
        EXPECT_EQ(curve.GetPreInfinity(), 2);
        EXPECT_EQ(curve.GetRotationOrder(), 4);
        ASSERT_NE(styled->offsets.Get(), nullptr);
        ASSERT_EQ(styled->offsets->get_Length(), 2);
        ASSERT_NE(styled->offsets->at(1).Get(), nullptr);
        // The members run left, right, top, bottom, so a top of 3 lands in the third place and the
        // rest stay 0.
        EXPECT_EQ(NativeOf<RectOffset>((ScriptingObjectPtr)styled->offsets->at(0).Get()), (RectOffset{0, 0, 3, 0}));
    }

    TEST_F(JsonManagedFieldTest, ANullWrappedFieldIsWrittenAsTheDefaultAndStaysNull)
    {
        Ref<Styled> styled = New<Styled>();
        styled->offsets = Array<Ref<MorvaEngine::RectOffset>>::New(1);
        // All wrapper fields are null here, and so is the one array element. Each is written as a
        // default value, but in contrast to a null Part no object is left behind in the field.
        const std::string text = Write(styled);
        EXPECT_NE(text.find(R"("offset":{"m_Left":0,"m_Right":0,"m_Top":0,"m_Bottom":0})"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("offsets":[{"m_Left":0,"m_Right":0,"m_Top":0,"m_Bottom":0}])"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("m_PreInfinity":2,"m_PostInfinity":2,"m_RotationOrder":4)"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("m_Mode":0)"), std::string::npos) << text;
        EXPECT_EQ(styled->offset.Get(), nullptr);
        EXPECT_EQ(styled->curve.Get(), nullptr);
        EXPECT_EQ(styled->offsets->at(0).Get(), nullptr);

        styled->offset = New<MorvaEngine::RectOffset>();
        // Four different numbers, one of them negative, so that swapped sides or a lost sign would
        // show in the copy.
        NativeOf<RectOffset>((ScriptingObjectPtr)styled->offset.Get()) = RectOffset{1, -2, 3, 4};
        Ref<Styled> copy = New<Styled>();
        Read(Write(styled).c_str(), copy);
        ASSERT_NE(copy->offset.Get(), nullptr);
        EXPECT_EQ(NativeOf<RectOffset>((ScriptingObjectPtr)copy->offset.Get()), (RectOffset{1, -2, 3, 4}));
    }

    // Styles read from a fresh style record, tell their object once per style read, and
    // write their references as instance IDs.
    TEST_F(JsonManagedFieldTest, AStyleReadsFromANewStyleAndTellsItsObject)
    {
        // Scoped to the test body, so the style module is there for each style that is read,
        // written or compared below.
        ScopedStyleModule module(true);
        Ref<Dressed> dressed = New<Dressed>();
        Read(R"({})", dressed);
        EXPECT_EQ(dressed->style.Get(), nullptr);
        // A static counter over all style objects. It has to be 0 here, because the later total is
        // exact and not a difference.
        EXPECT_EQ(StyleTest::Style::s_AfterReads, 0);

        // One style stands alone and two are in the array, the null element included, so the read
        // must bring the counter from 0 to 3.
        Read(R"({"style": {"m_FontSize": 3, "m_Normal": {"m_Background": {"instanceID": 44}}}, "styles": [{"m_Name": "x"}, null]})",
             dressed);
        ASSERT_NE(dressed->style.Get(), nullptr);
        const GUIStyle& read = dressed->style->Native();
        const GUIStyle defaults;
        EXPECT_EQ(read.m_FontSize, 3);
        EXPECT_EQ(read.m_Normal.m_Background, 44);
        // The text doesn't mention this member, so a match with a default style shows that the
        // read began from a new style record.
        EXPECT_EQ(read.m_StretchWidth, defaults.m_StretchWidth);
        EXPECT_EQ(read.m_RichText, defaults.m_RichText);
        ASSERT_NE(dressed->styles.Get(), nullptr);
        ASSERT_EQ(dressed->styles->get_Length(), 2);
        EXPECT_EQ(dressed->styles->at(0)->Native().m_Name, core::string("x"));
        ASSERT_NE(dressed->styles->at(1).Get(), nullptr);
        EXPECT_EQ(StyleTest::Style::s_AfterReads, 3);

        // Set on the native record directly, which shows that the writer reads the native side and
        // that the font goes out as an instance ID.
        dressed->style->Native().m_Font = 55;
        const std::string text = Write(dressed);
        EXPECT_NE(text.find(R"("m_Font":{"instanceID":55})"), std::string::npos) << text;
        EXPECT_EQ(StyleTest::Style::s_AfterReads, 3) << "writing tells nobody";
        Ref<Dressed> copy = New<Dressed>();
        Read(text.c_str(), copy);
        ASSERT_NE(copy->style.Get(), nullptr);
        EXPECT_EQ(copy->style->Native().m_Font, 55);
        EXPECT_EQ(copy->style->Native().m_FontSize, 3);
        EXPECT_EQ(copy->styles->at(0)->Native().m_Name, core::string("x"));
    }

    // [SECTION] Callbacks
    TEST_F(JsonManagedFieldTest, CallbacksRunOnlyOnTheirSideAndNotUnderTheOption)
    {
        Ref<Notified> notified = New<Notified>();
        notified->value = 3;
        Notified::s_Trace.clear();
        const std::string text = Write(notified);
        // The copy is never given a value, so "after:3" can only appear if the callback runs after
        // the field has been read.
        Ref<Notified> copy = New<Notified>();
        Read(text.c_str(), copy);
        // These two transfers would add a second before and after entry if the flag were ignored,
        // and the exact comparison of the trace would then fail.
        Write(notified, kNoSerializationCallbacks);
        Read(text.c_str(), copy, kNoSerializationCallbacks);
        EXPECT_EQ(Notified::s_Trace, (std::vector<std::string>{"before:3", "after:3"}));
    }

    // [SECTION] The module
    TEST_F(JsonManagedFieldTest, TheModuleInstallsItsHooksOnceAndItsStopRemovesTheBuilders)
    {
        // A local callback set, so registering here does not touch the hooks the fixture has
        // already started. Registering twice must still leave one load hook.
        GlobalCallbacks callbacks;
        RegisterJsonSerializeModule(callbacks);
        RegisterJsonSerializeModule(callbacks);
        EXPECT_EQ(callbacks.loadModules.GetNumRegistered(), 1u);
        EXPECT_TRUE(callbacks.initializeModules.IsRegistered(&JsonSerializeModuleStart));
        EXPECT_TRUE(callbacks.cleanupModules.IsRegistered(&JsonSerializeModuleStop));

        EngineCallbacks& engine = GetEngineCallbacks();
        EXPECT_TRUE(engine.serializationTablesBuilt.IsRegistered(&BuildJsonTransferTables));
        // Made while the module is running, so it must hold command lists for both JSON
        // directions. The names read from the write list are the order in which members appear in
        // the text.
        ManagedScriptCache* withJson = CacheOf<Counter>();
        EXPECT_NE(GetSerializationCommands(withJson, kTransferKindJsonRead), nullptr);
        const SerializationCommandList* write = GetSerializationCommands(withJson, kTransferKindJsonWrite);
        ASSERT_NE(write, nullptr);
        std::vector<std::string> names;
        for (const SerializationCommand& command : write->commands)
            names.push_back(command.data.fieldName);
        EXPECT_EQ(names, (std::vector<std::string>{"count", "flag", "letter", "values"}));

        JsonSerializeModuleStop();
        EXPECT_FALSE(engine.serializationTablesBuilt.IsRegistered(&BuildJsonTransferTables));
        // Made after the stop, so the JSON list is missing while the binary one is still built:
        // stopping this module affects only its own transfer kinds.
        ManagedScriptCache* without = CacheOf<Holder>();
        EXPECT_EQ(GetSerializationCommands(without, kTransferKindJsonRead), nullptr);
        EXPECT_NE(GetSerializationCommands(without, kTransferKindBinaryRead), nullptr);
        // Brings the module back to the state SetUp left, since TearDown will stop it once more.
        JsonSerializeModuleStart();
        EXPECT_TRUE(engine.serializationTablesBuilt.IsRegistered(&BuildJsonTransferTables));
    }
}
