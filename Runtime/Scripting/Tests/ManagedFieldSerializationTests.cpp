// Managed-field serialization: which fields are chosen, their stream and tree forms, the
// structural commands, callbacks, the depth limit and the per-class cache.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/CopySerialized.h"
#include "Runtime/Objects/Serialize/BinaryReadTransfer.h"
#include "Runtime/Objects/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacheWriter.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Serialize/TypeTreeTransfer.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/StyleTestSupport.h"
#include "Runtime/Text/RectOffset.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

// [SECTION] Script classes
namespace FieldTest
{
    using namespace quorax;

    // The smallest layout with padding: the bool takes 1 byte and 3 of padding, the int 4, so 8
    // bytes in the stream. It also serves as the plain script wherever a test needs some
    // component, and as the stored layout in the short-read test.
    class Pair : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Pair, "FieldTest", "Pair", MorvaEngine::ManagedBehaviour)
    public:
        bool a;
        int32_t b;
    };

    // Each field stands for one selection rule. Access and attributes come from the registration
    // further down, not from the C++ access, which is public for all of them. Three are chosen:
    // publicInt, privateMarked and selfReference.
    class Selection : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Selection, "FieldTest", "Selection", MorvaEngine::ManagedBehaviour)
    public:
        int32_t publicInt;
        int32_t privateInt;
        int32_t privateMarked;
        // Registered without any mark, just like publicInt, so its const type is what keeps it
        // out.
        const int32_t readOnly = 0;
        int32_t notSerialized;
        // A public int like publicInt; it is left out because of the name it is registered under.
        int32_t dotted;
        Ref<System::Action<>> callback;
        Ref<Selection> selfReference;  // an engine object: kept
        static inline int32_t s_Static = 0;
    };

    // Its one field is private and has no SerializeField; the attribute on the class is what
    // brings it in.
    class Hidden : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Hidden, "FieldTest", "Hidden", MorvaEngine::ManagedBehaviour)
    public:
        int32_t hidden;
    };

    // The class refers to itself, so following next would never end. The selection drops such a
    // field and keeps value.
    class Node : public System::Object
    {
        QUORAX_CLASS(Node, "FieldTest", "Node", System::Object)
    public:
        int32_t value;
        Ref<Node> next;  // its own class, not an engine object: skipped
    };

    // The string gives its elements a varying stored size, so an array of Inner can't be read at a
    // fixed stride as an array of Cell can.
    class Inner : public System::Object
    {
        QUORAX_CLASS(Inner, "FieldTest", "Inner", System::Object)
    public:
        int32_t x;
        Ref<System::String> text;
    };

    // Two ints, 8 bytes, held by value in the fields and structs that use it.
    struct Point
    {
        QUORAX_STRUCT(Point, "FieldTest", "Point")
        int32_t x;
        int32_t y;
    };

    // A struct inside a struct: p.y is reached by adding the offset of p in Outer to that of y in
    // Point. Stored it takes 4 + 8 = 12 bytes.
    struct Outer
    {
        QUORAX_STRUCT(Outer, "FieldTest", "Outer")
        int32_t z;
        Point p;
    };

    // Plain fields back to back, broken by a bool, a nested struct and a string.
    class Packed : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Packed, "FieldTest", "Packed", MorvaEngine::ManagedBehaviour)
    public:
        // a, b, c and v lie back to back without padding, 4 + 4 + 4 + 12 = 24 bytes, and are
        // copied as one run.
        int32_t a;
        int32_t b;
        float c;
        MorvaEngine::Vector3 v;
        // A bool can't join a run: it is padded in the stream and its stored byte has to be
        // brought to 0 or 1 when read.
        bool flag;
        // Alone between the bool and the struct, so it forms no run.
        int32_t d;
        Point p;
        Ref<System::String> s;
        // After the string a new run starts: e and f, 8 bytes.
        int32_t e;
        int32_t f;
    };

    // One field for each basic type, then strings, arrays, nested classes and structs. The order
    // matters to the tests: texture is last, so its reference is the last 12 bytes of the stream.
    class Everything : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Everything, "FieldTest", "Everything", MorvaEngine::ManagedBehaviour)
    public:
        bool flag;
        uint8_t byteValue;
        int8_t sbyteValue;
        int16_t shortValue;
        uint16_t ushortValue;
        char16_t charValue;
        int32_t intValue;
        uint32_t uintValue;
        int64_t longValue;
        uint64_t ulongValue;
        float floatValue;
        double doubleValue;
        Ref<System::String> text;
        Ref<Array<int32_t>> ints;
        Ref<Array<uint8_t>> bytes;
        Ref<Array<Ref<System::String>>> texts;
        Ref<Inner> inner;
        Point point;
        Outer outer;
        Ref<Array<Ref<Inner>>> inners;
        Ref<Array<Outer>> points;
        Ref<Node> node;
        Ref<MorvaEngine::Texture> texture;
    };

    // Engine value types, which are stored under the names of their native forms. One test works
    // out where the matrix starts from the sizes of the fields before it, so a field added or
    // moved ahead of it changes that sum.
    class Values : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Values, "FieldTest", "Values", MorvaEngine::ManagedBehaviour)
    public:
        MorvaEngine::Vector2 v2;
        MorvaEngine::Vector3 v3;
        MorvaEngine::Vector4 v4;
        MorvaEngine::Quaternion q;
        MorvaEngine::Color color;
        MorvaEngine::Rect rect;
        MorvaEngine::Bounds bounds;
        MorvaEngine::Matrix4x4 matrix;
        MorvaEngine::Color32 color32;
        MorvaEngine::LayerMask mask;
        // The tree calls its type a string, yet what is stored is the 4-byte id.
        TestEngine::PropertyName property;
        Ref<Array<MorvaEngine::Vector3>> path;
        Ref<Array<MorvaEngine::Matrix4x4>> matrices;
    };

    // An older layout of Current: "b" was an int, the other fields did not exist.
    class Former : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Former, "FieldTest", "Former", MorvaEngine::ManagedBehaviour)
    public:
        int32_t b;
    };

    // Read from data written by Former. The float b has to be converted from the stored int, and
    // the other fields are not in that data.
    class Current : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Current, "FieldTest", "Current", MorvaEngine::ManagedBehaviour)
    public:
        bool a;
        float b;
        Ref<System::String> text;
        Ref<Array<int32_t>> ints;
        Ref<Inner> inner;
        Ref<Array<Ref<Inner>>> inners;
    };

    // A 64-bit enum can't be serialized: the field that uses it is left out and an error is
    // logged.
    enum class Wide : int64_t
    {
        Small = 1,
    };
    QUORAX_ENUM(Wide, "FieldTest", "Wide")
    enum class Narrow : int16_t
    {
        One = 1,
        // Too large for one byte, so a round trip that kept only the low byte would fail.
        Big = 30000,
    };
    QUORAX_ENUM(Narrow, "FieldTest", "Narrow")

    class Flags : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Flags, "FieldTest", "Flags", MorvaEngine::ManagedBehaviour)
    public:
        bool flag;
        uint8_t byteValue;
        // An array of bools, to show that the elements are brought to 0 or 1 like a single bool.
        Ref<Array<bool>> many;
    };

    // Elements of a fixed size (a class and a struct), of a variable size (a string
    // inside) and with alignment inside (a bool before an int).
    class Cell : public System::Object
    {
        QUORAX_CLASS(Cell, "FieldTest", "Cell", System::Object)
    public:
        int32_t a;
        int32_t b;
    };
    // Cell with a field between a and b: stored as "Cell", its elements are 12 bytes apart.
    class WideCell : public System::Object
    {
        QUORAX_CLASS(WideCell, "FieldTest", "WideCell", System::Object)
    public:
        int32_t a;
        int32_t between;
        int32_t b;
    };
    // The bool is padded before the int, so an element takes 1 + 3 + 4 = 8 bytes, and reading it
    // has to follow the alignment inside the element.
    struct Flagged
    {
        QUORAX_STRUCT(Flagged, "FieldTest", "Flagged")
        bool on;
        int32_t value;
    };
    // Four arrays, one for each element form, with an int behind them. If an array is read too
    // short or too long, after comes out wrong.
    class Grid : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Grid, "FieldTest", "Grid", MorvaEngine::ManagedBehaviour)
    public:
        Ref<Array<Ref<Cell>>> cells;
        Ref<Array<Outer>> outers;
        Ref<Array<Ref<Inner>>> inners;
        Ref<Array<Flagged>> flagged;
        int32_t after;
    };
    // Shares the names cells and after with Grid and lacks the other arrays, so its data read into
    // a Grid covers both a different element size and absent fields.
    class WideGrid : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(WideGrid, "FieldTest", "WideGrid", MorvaEngine::ManagedBehaviour)
    public:
        Ref<Array<Ref<WideCell>>> cells;
        int32_t after;
    };

    class Listed : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Listed, "FieldTest", "Listed", MorvaEngine::ManagedBehaviour)
    public:
        Ref<System::Collections::Generic::List<int32_t>> numbers;
        Ref<System::Collections::Generic::List<Ref<Inner>>> inners;
        // A list of lists is not supported; the field stays out of the selection and keeps its
        // null through a round trip.
        Ref<System::Collections::Generic::List<Ref<System::Collections::Generic::List<int32_t>>>> nested;
        Ref<Array<Ref<MorvaEngine::Object>>> targets;
        Wide wide;
        Narrow narrow;
        int32_t after;
    };

    // One field of each sort for remapping: a plain number, a nested class without references and
    // a real reference. Of these, target alone is visited.
    class Linked : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Linked, "FieldTest", "Linked", MorvaEngine::ManagedBehaviour)
    public:
        int32_t count;
        Ref<Inner> plain;  // nothing inside can refer to an engine object
        Ref<MorvaEngine::Object> target;
    };

    class Base : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Base, "FieldTest", "Base", MorvaEngine::ManagedBehaviour)
    public:
        int32_t first;
    };

    // Registers only its own field; first comes from Base and is placed ahead of second.
    class Derived : public Base
    {
        QUORAX_CLASS(Derived, "FieldTest", "Derived", Base)
    public:
        int32_t second;
    };

    // Declared ahead because CycleA and CycleB refer to each other. Neither refers to its own
    // class directly, so the rule that drops Node's next doesn't catch them, and the depth limit
    // has to end the walk.
    class CycleB;
    class CycleA : public System::Object
    {
        QUORAX_CLASS(CycleA, "FieldTest", "CycleA", System::Object)
    public:
        Ref<CycleB> b;
    };
    class CycleB : public System::Object
    {
        QUORAX_CLASS(CycleB, "FieldTest", "CycleB", System::Object)
    public:
        Ref<CycleA> a;
    };
    class Cyclic : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Cyclic, "FieldTest", "Cyclic", MorvaEngine::ManagedBehaviour)
    public:
        Ref<CycleA> root;
    };

    // Engine values that live in native memory behind managed wrapper objects. A test reads the
    // curve from the start of the stream and the offset, array and int from its end, so curve must
    // stay first and the last three must keep their order.
    class Wrapped : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Wrapped, "FieldTest", "Wrapped", MorvaEngine::ManagedBehaviour)
    public:
        Ref<MorvaEngine::AnimationCurve> curve;
        Ref<MorvaEngine::Gradient> gradient;
        Ref<MorvaEngine::RectOffset> offset;
        Ref<Array<Ref<MorvaEngine::RectOffset>>> offsets;
        int32_t after;
    };

    // Its two style fields are chosen only while a style module is installed; without one, after
    // is all that remains.
    class Dressed : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Dressed, "FieldTest", "Dressed", MorvaEngine::ManagedBehaviour)
    public:
        Ref<StyleTest::Style> style;
        Ref<Array<Ref<StyleTest::Style>>> styles;
        int32_t after;
    };

    // Styles of the managed API's own class.
    class ApiDressed : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ApiDressed, "FieldTest", "ApiDressed", MorvaEngine::ManagedBehaviour)
    public:
        Ref<MorvaEngine::GUIStyle> style;
        Ref<Array<Ref<MorvaEngine::GUIStyle>>> styles;
    };

    // The exposed reference is a struct of a name and a default object, so it adds nested commands
    // and not a single reference.
    class Exposing : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Exposing, "FieldTest", "Exposing", MorvaEngine::ManagedBehaviour)
    public:
        TestEngine::ExposedReference<MorvaEngine::Texture> exposed;
        int32_t after;
    };

    class Receiver : public MorvaEngine::ManagedBehaviour
    {
        // The interface is named in the class declaration, and the two callbacks are registered as
        // methods further down.
        QUORAX_CLASS(Receiver, "FieldTest", "Receiver", MorvaEngine::ManagedBehaviour, MorvaEngine::ISerializationCallbackReceiver)
    public:
        // Records the value as it is when the callback runs, which shows on which side of the
        // field transfer it was called. The trace is extended before the throw, so a failing call
        // is recorded too.
        void OnBeforeSerialize()
        {
            s_Trace.push_back("before:" + std::to_string(value));
            if (s_Throw)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("callback failed")));
        }
        void OnAfterDeserialize() { s_Trace.push_back("after:" + std::to_string(value)); }
        int32_t value;
        // Static, so it collects the calls of all instances across tests; a test that checks it
        // clears it first.
        static inline std::vector<std::string> s_Trace;
        static inline bool s_Throw = false;
    };
}

QUORAX_REGISTER(FieldTest::Pair, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(a);
    QUORAX_FIELD(b);
}
QUORAX_REGISTER(FieldTest::Packed, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(a);
    QUORAX_FIELD(b);
    QUORAX_FIELD(c);
    QUORAX_FIELD(v);
    QUORAX_FIELD(flag);
    QUORAX_FIELD(d);
    QUORAX_FIELD(p);
    QUORAX_FIELD(s);
    QUORAX_FIELD(e);
    QUORAX_FIELD(f);
}
QUORAX_REGISTER(FieldTest::Selection, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(publicInt);
    // The access is given to the registration, since the C++ member is public. Private without an
    // attribute means not serialized.
    QUORAX_FIELD(privateInt, QUORAX_PRIVATE);
    QUORAX_FIELD(privateMarked, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(readOnly);
    QUORAX_FIELD(notSerialized, QUORAX_NOT_SERIALIZED);
    // Added by hand because the macro takes the field's name from the member, and this name is no
    // C++ identifier.
    quoraxBuilder.AddField("<dotted>k__BackingField.x", &QuoraxSelf::dotted);
    QUORAX_FIELD(callback);
    QUORAX_FIELD(selfReference);
    // Registered like the others, so the selection itself has to leave the static out.
    QUORAX_FIELD(s_Static);
}
QUORAX_REGISTER(FieldTest::Hidden, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::SerializePrivateVariables);
    QUORAX_FIELD(hidden, QUORAX_PRIVATE);
}
// The plain classes and structs that are nested in other types are marked serializable here; the
// behaviours carry no such mark.
QUORAX_REGISTER(FieldTest::Node, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(value);
    QUORAX_FIELD(next);
}
QUORAX_REGISTER(FieldTest::Inner, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(x);
    QUORAX_FIELD(text);
}
QUORAX_REGISTER(FieldTest::Point, "Game.dll")
{
    // The structs register no constructor, unlike the classes: they are held by value and need no
    // object made for them.
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
}
QUORAX_REGISTER(FieldTest::Outer, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(z);
    QUORAX_FIELD(p);
}
QUORAX_REGISTER(FieldTest::Everything, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(flag);
    QUORAX_FIELD(byteValue);
    QUORAX_FIELD(sbyteValue);
    QUORAX_FIELD(shortValue);
    QUORAX_FIELD(ushortValue);
    QUORAX_FIELD(charValue);
    QUORAX_FIELD(intValue);
    QUORAX_FIELD(uintValue);
    QUORAX_FIELD(longValue);
    QUORAX_FIELD(ulongValue);
    QUORAX_FIELD(floatValue);
    QUORAX_FIELD(doubleValue);
    QUORAX_FIELD(text);
    QUORAX_FIELD(ints);
    QUORAX_FIELD(bytes);
    QUORAX_FIELD(texts);
    QUORAX_FIELD(inner);
    QUORAX_FIELD(point);
    QUORAX_FIELD(outer);
    QUORAX_FIELD(inners);
    QUORAX_FIELD(points);
    QUORAX_FIELD(node);
    QUORAX_FIELD(texture);
}
QUORAX_REGISTER(FieldTest::Values, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(v2);
    QUORAX_FIELD(v3);
    QUORAX_FIELD(v4);
    QUORAX_FIELD(q);
    QUORAX_FIELD(color);
    QUORAX_FIELD(rect);
    QUORAX_FIELD(bounds);
    QUORAX_FIELD(matrix);
    QUORAX_FIELD(color32);
    QUORAX_FIELD(mask);
    QUORAX_FIELD(property);
    QUORAX_FIELD(path);
    QUORAX_FIELD(matrices);
}
QUORAX_REGISTER(FieldTest::Former, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(b);
}
QUORAX_REGISTER(FieldTest::Current, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(a);
    QUORAX_FIELD(b);
    QUORAX_FIELD(text);
    QUORAX_FIELD(ints);
    QUORAX_FIELD(inner);
    QUORAX_FIELD(inners);
}
QUORAX_REGISTER(FieldTest::Flags, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(flag);
    QUORAX_FIELD(byteValue);
    QUORAX_FIELD(many);
}
QUORAX_REGISTER(FieldTest::Cell, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(a);
    QUORAX_FIELD(b);
}
QUORAX_REGISTER(FieldTest::WideCell, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(a);
    QUORAX_FIELD(between);
    QUORAX_FIELD(b);
}
QUORAX_REGISTER(FieldTest::Flagged, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(on);
    QUORAX_FIELD(value);
}
QUORAX_REGISTER(FieldTest::Grid, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(cells);
    QUORAX_FIELD(outers);
    QUORAX_FIELD(inners);
    QUORAX_FIELD(flagged);
    QUORAX_FIELD(after);
}
QUORAX_REGISTER(FieldTest::WideGrid, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(cells);
    QUORAX_FIELD(after);
}
// The enums are registered as types alone, with no field list.
QUORAX_REGISTER_TYPE(FieldTest::Wide, "Game.dll");
QUORAX_REGISTER_TYPE(FieldTest::Narrow, "Game.dll");
QUORAX_REGISTER(FieldTest::Listed, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(numbers);
    QUORAX_FIELD(inners);
    QUORAX_FIELD(nested);
    QUORAX_FIELD(targets);
    QUORAX_FIELD(wide);
    QUORAX_FIELD(narrow);
    QUORAX_FIELD(after);
}
QUORAX_REGISTER(FieldTest::Linked, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(count);
    QUORAX_FIELD(plain);
    QUORAX_FIELD(target);
}
QUORAX_REGISTER(FieldTest::Base, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(first);
}
QUORAX_REGISTER(FieldTest::Derived, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(second);
}
QUORAX_REGISTER(FieldTest::CycleA, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(b);
}
QUORAX_REGISTER(FieldTest::CycleB, "Game.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(a);
}
QUORAX_REGISTER(FieldTest::Cyclic, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(root);
}
QUORAX_REGISTER(FieldTest::Wrapped, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(curve);
    QUORAX_FIELD(gradient);
    QUORAX_FIELD(offset);
    QUORAX_FIELD(offsets);
    QUORAX_FIELD(after);
}
QUORAX_REGISTER(FieldTest::ApiDressed, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(style);
    QUORAX_FIELD(styles);
}
QUORAX_REGISTER(FieldTest::Dressed, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(style);
    QUORAX_FIELD(styles);
    QUORAX_FIELD(after);
}
QUORAX_REGISTER(FieldTest::Exposing, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(exposed);
    QUORAX_FIELD(after);
}
QUORAX_REGISTER(FieldTest::Receiver, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(value);
    QUORAX_METHOD(OnBeforeSerialize);
    QUORAX_METHOD(OnAfterDeserialize);
}

namespace scripting_test
{
    using namespace quorax;
    using namespace FieldTest;

    // [SECTION] Fixture: instances with their class's cache, and the transfers over memory
    class ManagedFieldTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            // The wrappers' constructors make their native values through the bindings.
            RegisterAllInternalCalls();
        }
        // Releases the caches that CacheOf made before the base fixture takes down the rest, so
        // none is released after its scripts and runtime are gone.
        void TearDown() override
        {
            for (ManagedScriptCache* cache : m_Caches)
                ManagedScriptCache::Release(cache);
            ScriptComponentTest::TearDown();
        }

        // Makes a bare managed object, with no game object or component behind it; the tests pass
        // it straight to TransferManagedFields.
        template<class T>
        Ref<T> Make()
        {
            Ref<T> instance = New<T>();
            return instance;
        }

        // Makes a new cache on each call and leaves its release to TearDown. A test that wants to
        // reuse the built command lists has to keep the pointer. The lists themselves are not
        // built here but when they are first asked for.
        template<class T>
        ManagedScriptCache* CacheOf()
        {
            ManagedScriptCache* cache = CreateManagedScriptCache(Script<T>(), nullptr, 0);
            m_Caches.push_back(cache);
            return cache;
        }

        // Writes the script fields alone, without a component around them, so offset 0 of the
        // result is the first chosen field. The flags go to the transfer and can turn the
        // callbacks off.
        template<class T>
        dynamic_array<uint8_t> Write(Ref<T> instance, ManagedScriptCache* cache, uint32_t flags = 0)
        {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            MemoryCacheWriter cacher(bytes);
            BinaryWriteTransfer transfer(flags);
            transfer.GetCachedWriter().InitWrite(cacher);
            TransferManagedFields(transfer, (ScriptingObjectPtr)instance.Get(), Script<T>(), cache);
            // Must come before the return: the writer works through a cache, and completing it
            // brings bytes to its final content and size.
            transfer.GetCachedWriter().CompleteWriting();
            return bytes;
        }

        // Returns the position where reading ended. Comparing it with the size of the data shows
        // that exactly the stored bytes were used, which a check of the values alone could miss.
        // Transfer comes first in the template list so that callers name it and have T deduced.
        template<class Transfer, class T>
        uint64_t Read(const dynamic_array<uint8_t>& bytes, Ref<T> instance, ManagedScriptCache* cache, uint32_t flags = 0)
        {
            // The cast is there because the reader takes a buffer that isn't const; it lets tests
            // read the same bytes several times through a const reference.
            MemoryCacheReader cacher(const_cast<dynamic_array<uint8_t>&>(bytes));
            Transfer transfer(flags);
            transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
            TransferManagedFields(transfer, (ScriptingObjectPtr)instance.Get(), Script<T>(), cache);
            return transfer.GetCachedReader().End();
        }

        // The fields need a parent node, so they are put under a root "Base" of type "Script".
        // ConvertingRead opens the same root; the two names must stay equal for the stored fields
        // to be found.
        template<class T>
        void MakeTree(Ref<T> instance, ManagedScriptCache* cache, TypeTree& tree)
        {
            TypeTreeTransfer transfer(tree, 0, nullptr, 0);
            transfer.BeginTransfer("Base", "Script", nullptr, 0);
            TransferManagedFields(transfer, (ScriptingObjectPtr)instance.Get(), Script<T>(), cache);
            transfer.EndTransfer();
        }

        template<class T>
        std::string Tree(Ref<T> instance, ManagedScriptCache* cache)
        {
            TypeTree tree;
            MakeTree(instance, cache, tree);
            return DumpTypeTree(tree).c_str();
        }

        // Reads bytes laid out by storedTree into instance by field name.
        template<class T>
        void ConvertingRead(const TypeTree& storedTree, const dynamic_array<uint8_t>& bytes, Ref<T> instance, ManagedScriptCache* cache)
        {
            // Works from two layouts: the stored tree says where each value lies in bytes, the
            // cache says which fields the instance has now. Nothing is returned, so callers check
            // the values and not an end position.
            MemoryCacheReader cacher(const_cast<dynamic_array<uint8_t>&>(bytes));
            ConvertingReadTransfer transfer(storedTree.Root(), cacher, 0, bytes.size(), 0, kMemBaseObject);
            transfer.BeginTransfer("Base", "Script", nullptr);
            TransferManagedFields(transfer, (ScriptingObjectPtr)instance.Get(), Script<T>(), cache);
            transfer.EndTransfer();
            transfer.End();
        }

        // Lists the command names in the order they are carried out. The list is flat, so the
        // fields of a nested class or struct follow the field that holds them: Exposing gives
        // exposed, exposedName, defaultValue, after. No list for the kind gives an empty result.
        template<class T>
        std::vector<std::string> SelectedFields(TransferKindKey key = kTransferKindBinaryWrite)
        {
            std::vector<std::string> names;
            const SerializationCommandList* list = GetSerializationCommands(CacheOf<T>(), key);
            if (list != nullptr)
                for (const SerializationCommand& command : list->commands)
                    names.push_back(command.data.fieldName);
            return names;
        }

        std::vector<ManagedScriptCache*> m_Caches;
    };

    // Counts the entries that contain the text, not how often it occurs; a message holding it
    // twice counts once.
    int CountContaining(const LogCapture& log, const char* text)
    {
        int n = 0;
        for (const LogCapture::Entry& e : log.entries)
            n += e.message.find(text) != std::string::npos;
        return n;
    }

    // Joins the messages with nothing between them, for searches over several lines and for the
    // output of a failed check.
    std::string AllMessages(const LogCapture& log)
    {
        std::string all;
        for (const LogCapture::Entry& e : log.entries)
            all += e.message;
        return all;
    }

    // Copies the bytes out, since the offset need not be aligned for V and a cast pointer would
    // break the aliasing rules. The offset plus the size of V has to lie inside the data; callers
    // check the size first or count back from the end.
    template<class V>
    V At(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        V value;
        memcpy(&value, bytes.data() + offset, sizeof(V));
        return value;
    }

    // Remaps one instance ID and records every ID it is asked about.
    class MapTo : public GenerateIDFunctor
    {
    public:
        MapTo(InstanceID from, InstanceID to) : m_From(from), m_To(to) {}
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override
        {
            // Recorded before the mapping, so visited holds the old IDs in the order of the walk,
            // zeros and repeats included.
            visited.push_back(oldID);
            return oldID == m_From ? m_To : oldID;
        }
        std::vector<InstanceID> visited;

    private:
        InstanceID m_From, m_To;
    };

    // [SECTION] Selection
    TEST_F(ManagedFieldTest, OnlyTheSerializableFieldsAreChosen)
    {
        EXPECT_EQ(SelectedFields<Selection>(), (std::vector<std::string>{"publicInt", "privateMarked", "selfReference"}));
        EXPECT_EQ(SelectedFields<Hidden>(), (std::vector<std::string>{"hidden"})) << "SerializePrivateVariables";
        EXPECT_EQ(SelectedFields<Derived>(), (std::vector<std::string>{"first", "second"})) << "base fields first";
    }

    TEST_F(ManagedFieldTest, AFieldOfItsOwnPlainClassIsSkipped)
    {
        // The node field is null here and still shows in the tree: its shape comes from the types,
        // not from the values.
        Ref<Everything> instance = Make<Everything>();
        const std::string tree = Tree(instance, CacheOf<Everything>());
        EXPECT_NE(tree.find("Node node"), std::string::npos) << tree;
        // The spaces around the name keep a longer word that contains "next" from matching.
        EXPECT_EQ(tree.find(" next "), std::string::npos) << tree;
    }

    // [SECTION] Stream forms
    TEST_F(ManagedFieldTest, ABoolThenAnIntWritesOneByteThreePaddingAndFour)
    {
        Ref<Pair> pair = Make<Pair>();
        pair->a = true;
        // Four different bytes, so a wrong byte order or a shifted offset changes the value that
        // is read.
        pair->b = 0x01020304;
        dynamic_array<uint8_t> bytes = Write(pair, CacheOf<Pair>());
        ASSERT_EQ(bytes.size(), 8u);
        EXPECT_EQ(bytes[0], 1);
        // The three bytes joined by OR are zero only if each one is.
        EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
        EXPECT_EQ(At<int32_t>(bytes, 4), 0x01020304);
        // The root's size is 1 + 4 = 5, since padding is not part of a tree size, while the stream
        // above is 8 bytes long.
        EXPECT_EQ(Tree(pair, CacheOf<Pair>()),
                  "Script Base size=5 flags=0x8000\n"
                  "  UInt8 a size=1 flags=0x4100\n"
                  "  int b size=4 flags=0x0\n");
    }

    // Plain fields lying back to back are copied as one run in the native binary kinds, each
    // nesting level on its own; the stream is the one field by field gives.
    TEST_F(ManagedFieldTest, PlainFieldsBackToBackRunAsOneCopyWithTheSameStream)
    {
        ManagedScriptCache* cache = CacheOf<Packed>();
        struct Run
        {
            std::string field;
            int32_t commands;
            int32_t bytes;
        };
        // Collects the commands that start a run. A run's length stands on its first command
        // alone: for a, b, c and v just "a" is found, with 4 commands and 24 bytes.
        auto runs = [&](TransferKindKey key) {
            std::vector<Run> found;
            for (const SerializationCommand& command : GetSerializationCommands(cache, key)->commands)
                if (command.data.runCommands != 0)
                    found.push_back({command.data.fieldName, command.data.runCommands, command.data.runBytes});
            return found;
        };
        for (TransferKindKey key : {kTransferKindBinaryWrite, kTransferKindBinaryRead})
        {
            const std::vector<Run> found = runs(key);
            ASSERT_EQ(found.size(), 3u) << key;
            EXPECT_EQ(found[0].field, "a");
            EXPECT_EQ(found[0].commands, 4) << "a, b, c, v; the bool ends it";
            EXPECT_EQ(found[0].bytes, 24);
            // The struct p has a run of its own, x and y. It doesn't join d before it, because a
            // run stays within one nesting level.
            EXPECT_EQ(found[1].field, "x") << "the struct's own fields";
            EXPECT_EQ(found[1].commands, 2);
            EXPECT_EQ(found[2].field, "e");
            EXPECT_EQ(found[2].commands, 2);
        }
        // These two kinds need every field by its name, one to make a node for it and the other to
        // look it up in the stored tree, so nothing may be merged.
        EXPECT_TRUE(runs(kTransferKindTypeTree).empty());
        EXPECT_TRUE(runs(kTransferKindConvertingRead).empty());

        Ref<Packed> source = Make<Packed>();
        source->a = 1;
        source->b = 2;
        source->c = 3.5f;
        source->v.x = 4;
        source->v.y = 5;
        source->v.z = 6;
        source->flag = true;
        source->d = 7;
        source->p = Point{8, 9};
        source->s = QUORAX_STR("t");
        source->e = 10;
        source->f = 11;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        // 24 bytes for a, b, c and v, 4 for the padded bool, 4 for d, 8 for p, 4 for the string's
        // length, 4 for "t" with its padding and 8 for e and f: 56.
        ASSERT_EQ(bytes.size(), 56u);
        const int32_t ints[] = {1, 2};
        const float floats[] = {3.5f, 4, 5, 6};
        EXPECT_EQ(memcmp(bytes.data(), ints, 8), 0);
        EXPECT_EQ(memcmp(bytes.data() + 8, floats, 16), 0);
        EXPECT_EQ(bytes[24], 1);
        // Offset 28 is d, 32 and 36 are p, 40 is the string's length of 1, and 48 and 52 are e and
        // f. The character itself is checked at 44.
        for (const auto& [at, value] : std::vector<std::pair<size_t, int32_t>>{{28, 7}, {32, 8}, {36, 9}, {40, 1}, {48, 10}, {52, 11}})
            EXPECT_EQ(At<int32_t>(bytes, at), value) << at;
        EXPECT_EQ(bytes[44], 't');

        TypeTree tree;
        MakeTree(source, cache, tree);
        // The swap works in place, so it is done on a copy; the other two readers still need the
        // data in native order.
        dynamic_array<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
        struct Reader
        {
            const char* name;
            std::function<void(Ref<Packed>)> read;
        };
        // The binary reader may copy a whole run at once, while the swapped one has to turn each
        // value and the converting one goes by name. All three must give the same object.
        const Reader readers[] = {
            {"binary", [&](Ref<Packed> r) { EXPECT_EQ(Read<BinaryReadTransfer>(bytes, r, cache), bytes.size()); }},
            {"swapped", [&](Ref<Packed> r) { EXPECT_EQ(Read<SwappedBinaryReadTransfer>(swapped, r, cache), swapped.size()); }},
            {"converting", [&](Ref<Packed> r) { ConvertingRead(tree, bytes, r, cache); }},
        };
        for (const Reader& reader : readers)
        {
            SCOPED_TRACE(reader.name);
            Ref<Packed> copy = Make<Packed>();
            reader.read(copy);
            EXPECT_EQ(copy->a, 1);
            EXPECT_EQ(copy->b, 2);
            EXPECT_EQ(copy->c, 3.5f);
            EXPECT_EQ(copy->v.z, 6.0f);
            EXPECT_TRUE(copy->flag);
            EXPECT_EQ(copy->d, 7);
            EXPECT_EQ(copy->p.x, 8);
            EXPECT_EQ(copy->p.y, 9);
            EXPECT_EQ(ScriptingStringToCore((ScriptingStringPtr)copy->s.Get()), core::string("t"));
            EXPECT_EQ(copy->e, 10);
            EXPECT_EQ(copy->f, 11);
        }
    }

    // A stored byte of 2 for a bool: the managed bool holds 1, alone and in arrays; a byte
    // field beside it keeps its value.
    TEST_F(ManagedFieldTest, AStoredBoolByteOtherThanZeroReadsAsOne)
    {
        ManagedScriptCache* cache = CacheOf<Flags>();
        Ref<Flags> source = Make<Flags>();
        // Both elements start as false; the bytes are set by hand below, because a managed bool
        // could not be made to hold 2 by normal means.
        source->many = Array<bool>::New(2);
        dynamic_array<uint8_t> bytes = Write(source, cache);
        // flag, byte, then the array: count 2 and its two bytes.
        ASSERT_EQ(bytes.size(), 16u);
        // The 16 bytes are the flag with padding at 0, the byte with padding at 4, the count at 8
        // and the elements at 12 and 13 with 2 bytes of padding.
        bytes[0] = 2;
        bytes[4] = 2;
        // One element that isn't zero and one that is: the first has to become 1 and the second
        // has to stay 0.
        bytes[12] = 7;
        bytes[13] = 0;
        TypeTree tree;
        // Only the shape is taken from source here, so the changed bytes still fit the tree.
        MakeTree(source, cache, tree);
        struct Reader
        {
            const char* name;
            std::function<void(const dynamic_array<uint8_t>&, Ref<Flags>)> read;
        };
        const Reader readers[] = {
            {"binary", [&](const dynamic_array<uint8_t>& b, Ref<Flags> f) { Read<BinaryReadTransfer>(b, f, cache); }},
            {"converting", [&](const dynamic_array<uint8_t>& b, Ref<Flags> f) { ConvertingRead(tree, b, f, cache); }},
        };
        for (const Reader& reader : readers)
        {
            Ref<Flags> copy = Make<Flags>();
            reader.read(bytes, copy);
            // The stored bytes are copied out and compared as numbers. Testing the bools directly
            // would not show the difference, as 2 can pass for true as well.
            uint8_t stored[3] = {};
            memcpy(&stored[0], &copy->flag, 1);
            ASSERT_NE(copy->many.Get(), nullptr) << reader.name;
            ASSERT_EQ(copy->many->get_Length(), 2) << reader.name;
            memcpy(&stored[1], &copy->many->at(0), 1);
            memcpy(&stored[2], &copy->many->at(1), 1);
            EXPECT_EQ(stored[0], 1) << reader.name;
            EXPECT_EQ(stored[1], 1) << reader.name;
            EXPECT_EQ(stored[2], 0) << reader.name;
            EXPECT_EQ(copy->byteValue, 2) << reader.name << ": a byte is no bool";
        }
    }

    TEST_F(ManagedFieldTest, AStringArrayWritesEachStringAligned)
    {
        Ref<Everything> instance = Make<Everything>();
        // "ab" needs two bytes of padding, and the empty string is a length of 0 with nothing
        // after it, so the second length has to start at a multiple of 4.
        Ref<Array<Ref<System::String>>> texts = Array<Ref<System::String>>::New(2);
        texts->at(0) = QUORAX_STR("ab");
        texts->at(1) = QUORAX_STR("");
        instance->texts = texts;
        ManagedScriptCache* cache = CacheOf<Everything>();
        dynamic_array<uint8_t> bytes = Write(instance, cache);
        // Find the run: count 2, length 2, "ab", 2 zero bytes, length 0.
        const uint8_t expected[] = {2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0};
        bool found = false;
        // Searches for the run instead of working out its offset behind all the fields before it.
        // Steps of 4 are enough because an array's count is aligned.
        for (size_t i = 0; i + sizeof(expected) <= bytes.size() && !found; i += 4)
            found = memcmp(bytes.data() + i, expected, sizeof(expected)) == 0;
        EXPECT_TRUE(found);
    }

    TEST_F(ManagedFieldTest, EveryFieldReadsBackAndTheTreeWalksTheBytes)
    {
        Ref<Everything> source = Make<Everything>();
        source->flag = true;
        // The unsigned values here and below lie above the largest signed value of their size, and
        // the signed ones are negative, so a value widened with the wrong sign would not read
        // back.
        source->byteValue = 200;
        source->sbyteValue = -5;
        source->shortValue = -1234;
        source->ushortValue = 54321;
        source->charValue = u'A';
        source->intValue = -77;
        source->uintValue = 4000000000u;
        // Needs more than 32 bits, so a 64-bit field cut in half on its way would be noticed.
        source->longValue = -(1ll << 40);
        source->ulongValue = 1ull << 63;
        source->floatValue = 1.5f;
        source->doubleValue = -2.25;
        source->text = QUORAX_STR("hello");
        source->ints = Array<int32_t>::New(3);
        source->ints->at(0) = 1;
        source->ints->at(2) = 3;
        // Three one-byte elements leave the stream unaligned; without padding after the array, the
        // fields that follow would be read from the wrong place.
        source->bytes = Array<uint8_t>::New(3);
        source->bytes->at(1) = 9;
        source->inner = New<Inner>();
        source->inner->x = 42;
        source->inner->text = QUORAX_STR("in");
        source->point.x = 5;
        source->point.y = 6;
        source->outer.z = 7;
        source->outer.p.x = 8;
        source->outer.p.y = 9;
        // Element 0 stays null on purpose. The stream has no mark for a null object of a plain
        // class, so it reads back as a new object.
        source->inners = Array<Ref<Inner>>::New(2);
        source->inners->at(1) = New<Inner>();
        source->inners->at(1)->x = 11;
        source->points = Array<Outer>::New(2);
        source->points->at(1).p.y = 12;
        source->points->at(1).z = 13;
        ManagedScriptCache* cache = CacheOf<Everything>();
        dynamic_array<uint8_t> bytes = Write(source, cache);

        Ref<Everything> copy = Make<Everything>();
        // Ending exactly at the size shows that writer and reader agree on the padding of all the
        // fields.
        EXPECT_EQ(Read<BinaryReadTransfer>(bytes, copy, cache), bytes.size());
        EXPECT_TRUE(copy->flag);
        EXPECT_EQ(copy->byteValue, 200);
        EXPECT_EQ(copy->sbyteValue, -5);
        EXPECT_EQ(copy->shortValue, -1234);
        EXPECT_EQ(copy->ushortValue, 54321);
        EXPECT_EQ(copy->charValue, u'A');
        EXPECT_EQ(copy->intValue, -77);
        EXPECT_EQ(copy->uintValue, 4000000000u);
        EXPECT_EQ(copy->longValue, -(1ll << 40));
        EXPECT_EQ(copy->ulongValue, 1ull << 63);
        EXPECT_EQ(copy->floatValue, 1.5f);
        EXPECT_EQ(copy->doubleValue, -2.25);
        EXPECT_EQ(ScriptingStringToCore((ScriptingStringPtr)copy->text.Get()), core::string("hello"));
        ASSERT_NE(copy->ints.Get(), nullptr);
        ASSERT_EQ(copy->ints->get_Length(), 3);
        EXPECT_EQ(copy->ints->at(2), 3);
        ASSERT_EQ(copy->bytes->get_Length(), 3);
        EXPECT_EQ(copy->bytes->at(1), 9);
        ASSERT_NE(copy->inner.Get(), nullptr);
        EXPECT_EQ(copy->inner->x, 42);
        EXPECT_EQ(ScriptingStringToCore((ScriptingStringPtr)copy->inner->text.Get()), core::string("in"));
        EXPECT_EQ(copy->point.x, 5);
        EXPECT_EQ(copy->point.y, 6);
        EXPECT_EQ(copy->outer.z, 7);
        EXPECT_EQ(copy->outer.p.x, 8) << "a struct in a struct: base + outer offset + inner offset - 16";
        EXPECT_EQ(copy->outer.p.y, 9);
        ASSERT_EQ(copy->inners->get_Length(), 2);
        ASSERT_NE(copy->inners->at(0).Get(), nullptr) << "null elements are created";
        EXPECT_EQ(copy->inners->at(1)->x, 11);
        ASSERT_EQ(copy->points->get_Length(), 2);
        EXPECT_EQ(copy->points->at(1).p.y, 12);
        EXPECT_EQ(copy->points->at(1).z, 13);
        EXPECT_EQ(copy->texts->get_Length(), 0) << "a null array writes empty and reads back empty";

        // The tree's fixed sizes add up where nothing variable is involved: every field shows.
        const std::string tree = Tree(source, cache);
        // Arrays of basic types appear as "vector", but an array of a nested class or struct
        // appears under the class's own name, as in "Inner inners".
        for (const char* line : {"UInt8 flag size=1 flags=0x4100", "UInt8 byteValue size=1 flags=0x4000", "SInt8 sbyteValue",
                                 "SInt16 shortValue", "UInt16 charValue size=2 flags=0x2004000", "unsigned int uintValue",
                                 "SInt64 longValue", "UInt64 ulongValue", "double doubleValue", "string text", "vector ints",
                                 "Inner inner", "Point point", "Outer outer", "Point p", "Inner inners", "Outer points",
                                 "PPtr<$Texture> texture"})
            EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
    }

    TEST_F(ManagedFieldTest, EngineValueTypesTakeTheirEngineForms)
    {
        ManagedScriptCache* cache = CacheOf<Values>();
        Ref<Values> source = Make<Values>();
        const std::string tree = Tree(source, cache);
        // The leading spaces in some of the lines stand for the depth, so "int id" has to be a
        // child of property and not a field of the script.
        for (const char* line : {"Vector2f v2 size=8 flags=0x200000", "Vector3f v3 size=12 flags=0x200000",
                                 "Vector4f v4 size=16 flags=0x200000", "Quaternionf q size=16 flags=0x200000",
                                 "ColorRGBA color size=16 flags=0x200000", "Rectf rect size=16", "AABB bounds size=24",
                                 "Vector3f m_Center", "Matrix4x4f matrix size=64", "    float e01 size=4",
                                 "ColorRGBA color32 size=4", "    unsigned int rgba size=4 flags=0x1", "BitField mask size=4",
                                 "    unsigned int m_Bits size=4 flags=0x400001", "string property size=4", "    int id size=4",
                                 "vector path", "      Vector3f data size=12", "vector matrices"})
            EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;

        // Only row 0, column 1 set: the second float of the sixteen.
        source->matrix.m01 = 2.0f;
        source->color32 = MorvaEngine::Color32{1, 2, 3, 4};
        source->mask.m_Mask = 0x00F0;
        source->v3 = MorvaEngine::Vector3{1, 2, 3};
        source->bounds.m_Extents.z = 7;
        // The first element stays zero and the second has just y set, so an element read at the
        // wrong stride shows up.
        source->path = Array<MorvaEngine::Vector3>::New(2);
        source->path->at(1).y = 5;
        source->matrices = Array<MorvaEngine::Matrix4x4>::New(1);
        source->matrices->at(0).m01 = 3.0f;
        source->property.id = 77;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        // The fields before the matrix are v2, v3, v4, q, color, rect and bounds, none of them
        // padded, so the matrix starts at byte 108.
        const size_t matrixAt = 8 + 12 + 16 + 16 + 16 + 16 + 24;
        // m01 is the second float, at byte 112. Byte 124 would be m10, the first of the next row,
        // and it has to be zero; a matrix stored by columns would have the two exchanged.
        EXPECT_EQ(At<float>(bytes, matrixAt + 4), 2.0f);
        EXPECT_EQ(At<float>(bytes, matrixAt + 16), 0.0f);
        // The matrix is 64 bytes long, so color32 lies at 172 and mask at 176. The bytes 1, 2, 3,
        // 4 read as one little-endian number give 0x04030201.
        EXPECT_EQ(At<uint32_t>(bytes, matrixAt + 64), 0x04030201u) << "rgba in memory order";
        EXPECT_EQ(At<uint32_t>(bytes, matrixAt + 68), 0xF0u);

        Ref<Values> copy = Make<Values>();
        EXPECT_EQ(Read<BinaryReadTransfer>(bytes, copy, cache), bytes.size());
        EXPECT_EQ(copy->matrix.m01, 2.0f);
        EXPECT_EQ(copy->matrix.m10, 0.0f);
        EXPECT_EQ(copy->color32.b, 3);
        EXPECT_EQ(copy->mask.m_Mask, 0xF0);
        EXPECT_EQ(copy->v3.z, 3.0f);
        EXPECT_EQ(copy->bounds.m_Extents.z, 7.0f);
        EXPECT_EQ(copy->property.id, 77);
        ASSERT_EQ(copy->path->get_Length(), 2);
        EXPECT_EQ(copy->path->at(1).y, 5.0f);
        EXPECT_EQ(copy->matrices->at(0).m01, 3.0f) << "matrix elements take the matrix's own form";
    }

    // Each class's stream is walked exactly by its own tree; swapped by that walk it reads back
    // through the swapped reader.
    TEST_F(ManagedFieldTest, TheTreeWalksTheStreamAndTheSwappedStreamReadsBack)
    {
        {
            ManagedScriptCache* cache = CacheOf<Values>();
            Ref<Values> source = Make<Values>();
            source->v3 = MorvaEngine::Vector3{1, 2, 3};
            source->matrix.m01 = 2.0f;
            source->color32 = MorvaEngine::Color32{1, 2, 3, 4};
            // An array puts a count in the stream; the walk has to read it before swapping it, or
            // it could not tell how many elements follow.
            source->path = Array<MorvaEngine::Vector3>::New(3);
            source->path->at(2).z = 9;
            dynamic_array<uint8_t> bytes = Write(source, cache);
            TypeTree tree;
            MakeTree(source, cache, tree);
            // The walk succeeds only when tree and data fit together. It swaps bytes in place, so
            // from here on the swapped reader is the one that can read them.
            ASSERT_TRUE(SwapObjectDataByTree(tree, bytes.data(), bytes.size())) << DumpTypeTree(tree).c_str();
            Ref<Values> copy = Make<Values>();
            EXPECT_EQ(Read<SwappedBinaryReadTransfer>(bytes, copy, cache), bytes.size());
            EXPECT_EQ(copy->v3.y, 2.0f);
            EXPECT_EQ(copy->matrix.m01, 2.0f);
            // The colour is one 32-bit value in the tree, so it is swapped as a whole and swapped
            // back by the reader, and the four channels return to their places.
            EXPECT_EQ(copy->color32.a, 4);
            ASSERT_EQ(copy->path->get_Length(), 3);
            EXPECT_EQ(copy->path->at(2).z, 9.0f);
        }
        {
            ManagedScriptCache* cache = CacheOf<Everything>();
            Ref<Everything> source = Make<Everything>();
            source->shortValue = -2;
            source->longValue = 1ll << 50;
            source->text = QUORAX_STR("abc");
            // One byte and three of padding: the walk has to step over the padding here and after
            // the strings to find the next length.
            source->bytes = Array<uint8_t>::New(1);
            source->texts = Array<Ref<System::String>>::New(1);
            source->texts->at(0) = QUORAX_STR("xy");
            source->inners = Array<Ref<Inner>>::New(1);
            source->inners->at(0) = New<Inner>();
            // Reached only through an array count, with a string behind it in the same element, so
            // the walk has to follow a variable size inside an array.
            source->inners->at(0)->x = 31;
            source->outer.p.y = 17;
            dynamic_array<uint8_t> bytes = Write(source, cache);
            TypeTree tree;
            MakeTree(source, cache, tree);
            ASSERT_TRUE(SwapObjectDataByTree(tree, bytes.data(), bytes.size())) << DumpTypeTree(tree).c_str();
            Ref<Everything> copy = Make<Everything>();
            EXPECT_EQ(Read<SwappedBinaryReadTransfer>(bytes, copy, cache), bytes.size());
            EXPECT_EQ(copy->shortValue, -2);
            EXPECT_EQ(copy->longValue, 1ll << 50);
            EXPECT_EQ(ScriptingStringToCore((ScriptingStringPtr)copy->text.Get()), core::string("abc"));
            EXPECT_EQ(ScriptingStringToCore((ScriptingStringPtr)copy->texts->at(0).Get()), core::string("xy"));
            EXPECT_EQ(copy->inners->at(0)->x, 31);
            EXPECT_EQ(copy->outer.p.y, 17);
        }
    }

    // [SECTION] Engine values behind pointer wrappers
    template<class V>
    V& NativeOf(ScriptingObjectPtr wrapper)
    {
        // The cast is not checked: V has to be the native type behind this wrapper, and the
        // wrapper must have its native value already, as the result is used without a null check.
        return *static_cast<V*>(GetCachedNativePointer(wrapper));
    }

    TEST_F(ManagedFieldTest, NullWrappedValuesWriteDefaultsAndStayNull)
    {
        ManagedScriptCache* cache = CacheOf<Wrapped>();
        Ref<Wrapped> source = Make<Wrapped>();
        source->after = 77;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        // Writing a null wrapper puts default values in the stream and doesn't change the field. A
        // null field of a plain class such as Inner behaves differently and gets a new object.
        EXPECT_EQ(source->curve.Get(), nullptr);
        EXPECT_EQ(source->gradient.Get(), nullptr);
        EXPECT_EQ(source->offset.Get(), nullptr);
        // The curve: no keys, both infinities clamp (2), rotation order 4.
        EXPECT_EQ(At<int32_t>(bytes, 0), 0);
        EXPECT_EQ(At<int32_t>(bytes, 4), 2);
        EXPECT_EQ(At<int32_t>(bytes, 8), 2);
        EXPECT_EQ(At<int32_t>(bytes, 12), 4);
        // The offset's four zeros, an empty array, then the int.
        const size_t end = bytes.size();
        // The last fields are found from the end, because the length of the gradient before them
        // is not assumed: after at end - 4, the array's count at end - 8, the offset's four ints
        // from end - 24.
        EXPECT_EQ(At<int32_t>(bytes, end - 4), 77);
        EXPECT_EQ(At<int32_t>(bytes, end - 8), 0);
        for (size_t i = end - 24; i < end - 8; i += 4)
            EXPECT_EQ(At<int32_t>(bytes, i), 0) << i;

        TypeTree tree;
        MakeTree(source, cache, tree);
        const std::string dump = DumpTypeTree(tree).c_str();
        for (const char* line : {"AnimationCurve curve", "Gradient gradient", "RectOffset offset", "int m_Left", "vector offsets"})
            EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
        // The walk also covers the curve and the gradient, whose bytes are not checked one by one
        // here.
        ASSERT_TRUE(SwapObjectDataByTree(tree, bytes.data(), bytes.size())) << dump;
    }

    TEST_F(ManagedFieldTest, WrappedValuesReadBackIntoNewWrappersAndTheTreeWalksThem)
    {
        ManagedScriptCache* cache = CacheOf<Wrapped>();
        Ref<Wrapped> source = Make<Wrapped>();
        source->curve = New<MorvaEngine::AnimationCurve>();
        source->gradient = New<MorvaEngine::Gradient>();
        source->offset = New<MorvaEngine::RectOffset>();
        ASSERT_NE(GetCachedNativePointer((ScriptingObjectPtr)source->curve.Get()), nullptr) << "the constructor makes the native value";
        AnimationCurve<float>& curve = NativeOf<AnimationCurve<float>>((ScriptingObjectPtr)source->curve.Get());
        // Two keys in order of time, as AssignSorted takes them the way they are given.
        const AnimationCurve<float>::KeyframeType keys[2] = {AnimationCurve<float>::KeyframeType(0.0f, 1.0f), AnimationCurve<float>::KeyframeType(2.0f, 5.0f)};
        curve.AssignSorted(keys, 2);
        // The default written for a null curve is 2, so reading back 0 shows that the value came
        // from the data.
        curve.SetPostInfinity(0);
        NativeOf<Gradient>((ScriptingObjectPtr)source->gradient.Get()).SetMode(1);
        NativeOf<RectOffset>((ScriptingObjectPtr)source->offset.Get()) = RectOffset{1, 2, 3, 4};
        source->offsets = Array<Ref<MorvaEngine::RectOffset>>::New(2);
        // The same wrapper is used twice, in offset and in the array. Its value is written twice,
        // so the copy ends up with two separate objects that hold equal numbers.
        source->offsets->at(1) = source->offset;
        source->after = -5;
        dynamic_array<uint8_t> bytes = Write(source, cache);

        Ref<Wrapped> copy = Make<Wrapped>();
        EXPECT_EQ(Read<BinaryReadTransfer>(bytes, copy, cache), bytes.size());
        ASSERT_NE(copy->curve.Get(), nullptr) << "reading into a null curve field leaves a new curve in it";
        const AnimationCurve<float>& read = NativeOf<AnimationCurve<float>>((ScriptingObjectPtr)copy->curve.Get());
        ASSERT_EQ(read.GetKeyCount(), 2);
        EXPECT_EQ(read.GetKey(1).value, 5.0f);
        EXPECT_EQ(read.GetPostInfinity(), 0);
        // Compared halfway between the keys at 0 and 2, where the result depends on the whole
        // shape of the segment and not just on the two key values.
        EXPECT_FLOAT_EQ(read.Evaluate(1.0f), NativeOf<AnimationCurve<float>>((ScriptingObjectPtr)source->curve.Get()).Evaluate(1.0f));
        ASSERT_NE(copy->gradient.Get(), nullptr);
        EXPECT_EQ(NativeOf<Gradient>((ScriptingObjectPtr)copy->gradient.Get()).GetMode(), 1);
        ASSERT_NE(copy->offset.Get(), nullptr);
        EXPECT_EQ(NativeOf<RectOffset>((ScriptingObjectPtr)copy->offset.Get()), (RectOffset{1, 2, 3, 4}));
        ASSERT_NE(copy->offsets.Get(), nullptr);
        ASSERT_EQ(copy->offsets->get_Length(), 2);
        ASSERT_NE(copy->offsets->at(0).Get(), nullptr) << "null elements are created";
        // The null element was written with default values, and the new wrapper made for it holds
        // them.
        EXPECT_EQ(NativeOf<RectOffset>((ScriptingObjectPtr)copy->offsets->at(0).Get()), RectOffset());
        EXPECT_EQ(NativeOf<RectOffset>((ScriptingObjectPtr)copy->offsets->at(1).Get()), (RectOffset{1, 2, 3, 4}));
        EXPECT_NE(copy->offsets->at(1).Get(), copy->offset.Get()) << "each element owns its value";
        EXPECT_EQ(copy->after, -5);

        TypeTree tree;
        MakeTree(source, cache, tree);
        // Swapped only now, after the plain reader is done with the same buffer.
        ASSERT_TRUE(SwapObjectDataByTree(tree, bytes.data(), bytes.size())) << DumpTypeTree(tree).c_str();
        Ref<Wrapped> swapped = Make<Wrapped>();
        EXPECT_EQ(Read<SwappedBinaryReadTransfer>(bytes, swapped, cache), bytes.size());
        EXPECT_EQ(NativeOf<RectOffset>((ScriptingObjectPtr)swapped->offset.Get()), (RectOffset{1, 2, 3, 4}));
        EXPECT_EQ(NativeOf<AnimationCurve<float>>((ScriptingObjectPtr)swapped->curve.Get()).GetKey(1).time, 2.0f);
        EXPECT_EQ(swapped->after, -5);
    }

    // [SECTION] GUI styles
    TEST_F(ManagedFieldTest, StyleFieldsSerializeOnlyWithTheGuiModule)
    {
        // SelectedFields makes a new cache on each call, so the calls after the module is
        // installed don't see the selection made without it.
        EXPECT_EQ(SelectedFields<Dressed>(), (std::vector<std::string>{"after"})) << "no module: the style class is a plain class";
        ScopedStyleModule module;
        EXPECT_EQ(SelectedFields<Dressed>(), (std::vector<std::string>{"style", "styles", "after"}));
        // The kind for references leaves out after, a plain int, and keeps both style fields
        // because a style refers to textures and a font.
        EXPECT_EQ(SelectedFields<Dressed>(kTransferKindRemapPPtr | kTransferKindReferencesOnly), (std::vector<std::string>{"style", "styles"}))
            << "styles hold references";
    }

    // A style with something in every part of its form.
    void DressStyle(GUIStyle& style, const char* name, int32_t seed)
    {
        // The name and the seed tell two styles apart. A seed of 5 gives the backgrounds 105 and
        // 112, the font 205 and 5 as the last border value; the states not set here keep their
        // defaults, which also have to come back.
        style.m_Name = name;
        style.m_Normal.m_Background = 100 + seed;
        style.m_OnFocused.m_Background = 107 + seed;
        style.m_Hover.m_TextColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f);
        style.m_Border = RectOffset{1, 2, 3, seed};
        style.m_Overflow = RectOffset{-1, -2, -3, -4};
        style.m_Font = 200 + seed;
        style.m_FontSize = 12;
        style.m_FontStyle = 2;
        style.m_Alignment = 4;
        style.m_WordWrap = true;
        style.m_RichText = false;
        style.m_TextClipping = 1;
        style.m_ImagePosition = 3;
        style.m_ContentOffset = Vector2f(1.5f, -2.5f);
        style.m_FixedWidth = 64.0f;
        style.m_FixedHeight = 32.0f;
        style.m_StretchWidth = false;
        style.m_StretchHeight = true;
    }

    // Compares member by member, so a failure points to the part of the style that differs. The
    // states and the offsets are walked through member pointers to cover all eight and all four.
    void ExpectSameStyle(const GUIStyle& expected, const GUIStyle& actual)
    {
        EXPECT_EQ(expected.m_Name, actual.m_Name);
        for (const auto member : {&GUIStyle::m_Normal, &GUIStyle::m_Hover, &GUIStyle::m_Active, &GUIStyle::m_Focused, &GUIStyle::m_OnNormal,
                                  &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused})
            EXPECT_EQ(expected.*member, actual.*member);
        for (const auto member : {&GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding, &GUIStyle::m_Overflow})
            EXPECT_EQ(expected.*member, actual.*member);
        EXPECT_EQ(expected.m_Font, actual.m_Font);
        EXPECT_EQ(expected.m_FontSize, actual.m_FontSize);
        EXPECT_EQ(expected.m_FontStyle, actual.m_FontStyle);
        EXPECT_EQ(expected.m_Alignment, actual.m_Alignment);
        EXPECT_EQ(expected.m_WordWrap, actual.m_WordWrap);
        EXPECT_EQ(expected.m_RichText, actual.m_RichText);
        EXPECT_EQ(expected.m_TextClipping, actual.m_TextClipping);
        EXPECT_EQ(expected.m_ImagePosition, actual.m_ImagePosition);
        EXPECT_EQ(expected.m_ContentOffset, actual.m_ContentOffset);
        EXPECT_EQ(expected.m_FixedWidth, actual.m_FixedWidth);
        EXPECT_EQ(expected.m_FixedHeight, actual.m_FixedHeight);
        EXPECT_EQ(expected.m_StretchWidth, actual.m_StretchWidth);
        EXPECT_EQ(expected.m_StretchHeight, actual.m_StretchHeight);
    }

    // Written once, read back by each reading kind: the style, a created null element and a
    // named one, each read telling its object once; writing and trees tell nobody.
    TEST_F(ManagedFieldTest, StylesReadBackInEveryReadingKindAndTellTheirObjects)
    {
        // Installed before the cache is first used, since the command lists built then decide
        // whether the style fields are in them.
        ScopedStyleModule module;
        ManagedScriptCache* cache = CacheOf<Dressed>();
        Ref<Dressed> source = Make<Dressed>();
        source->style = New<StyleTest::Style>();
        DressStyle(source->style->Native(), "chip", 5);
        // Element 0 is left null: it is written as a default style and has to come back as a new
        // object with default values.
        source->styles = Array<Ref<StyleTest::Style>>::New(2);
        source->styles->at(1) = New<StyleTest::Style>();
        DressStyle(source->styles->at(1)->Native(), "second", 9);
        source->after = 31;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        TypeTree tree;
        MakeTree(source, cache, tree);
        // Neither writing nor making the tree may call the after-read method. The count is taken
        // before any read.
        EXPECT_EQ(StyleTest::Style::s_AfterReads, 0);
        const std::string dump = DumpTypeTree(tree).c_str();
        for (const char* line : {"  GUIStyle style", "    string m_Name", "    GUIStyleState m_Normal", "      PPtr<Texture2D> m_Background",
                                 "      ColorRGBA m_TextColor", "    GUIStyleState m_OnFocused", "    RectOffset m_Overflow",
                                 "    PPtr<Font> m_Font", "    Vector2f m_ContentOffset", "  vector styles", "      GUIStyle data"})
            EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
        dynamic_array<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size())) << dump;

        struct Reader
        {
            const char* name;
            std::function<void(Ref<Dressed>)> read;
        };
        const Reader readers[] = {
            {"binary", [&](Ref<Dressed> d) { EXPECT_EQ(Read<BinaryReadTransfer>(bytes, d, cache), bytes.size()); }},
            {"swapped", [&](Ref<Dressed> d) { EXPECT_EQ(Read<SwappedBinaryReadTransfer>(swapped, d, cache), swapped.size()); }},
            {"converting", [&](Ref<Dressed> d) { ConvertingRead(tree, bytes, d, cache); }},
        };
        for (const Reader& reader : readers)
        {
            SCOPED_TRACE(reader.name);
            // Reset for each reader, so that each has to reach the full count by itself.
            StyleTest::Style::s_AfterReads = 0;
            Ref<Dressed> copy = Make<Dressed>();
            reader.read(copy);
            ASSERT_NE(copy->style.Get(), nullptr) << "a null style field gets a new style";
            ExpectSameStyle(source->style->Native(), copy->style->Native());
            ASSERT_NE(copy->styles.Get(), nullptr);
            ASSERT_EQ(copy->styles->get_Length(), 2);
            ASSERT_NE(copy->styles->at(0).Get(), nullptr) << "null elements are created";
            ExpectSameStyle(GUIStyle(), copy->styles->at(0)->Native());
            ExpectSameStyle(source->styles->at(1)->Native(), copy->styles->at(1)->Native());
            EXPECT_EQ(copy->after, 31);
            // One for the style field and one for each of the two elements, the one created for
            // null among them.
            EXPECT_EQ(StyleTest::Style::s_AfterReads, 3);
        }
    }

    // An empty name, eight states of a reference and a colour, four offsets, the font, three
    // ints, two bools, two ints, the offset, two sizes, two bools: 348 bytes.
    // The managed API's style registers its after-read method under the name the serializer
    // looks up: each style read runs it once (it asks for the loading thread's font and
    // caches a state object over each state of the record just read); writing runs nothing.
    TEST_F(ManagedFieldTest, AStyleOfTheApiClassRunsItsAfterReadMethodOncePerStyleRead)
    {
        // The natives have to be in place before the first GUIStyle is made, as its constructor
        // needs them to create the native record.
        StyleTest::InstallApiStyleNatives();
        ScopedStyleModule module(false, Script<MorvaEngine::GUIStyle>());
        // Gives the native record behind a managed style by reference, so the test can set its
        // fields directly and compare addresses later.
        auto record = [](const Ref<MorvaEngine::GUIStyle>& style) -> GUIStyle& { return *static_cast<GUIStyle*>(style->GetNativePtr()); };
        ManagedScriptCache* cache = CacheOf<ApiDressed>();
        Ref<ApiDressed> source = Make<ApiDressed>();
        source->style = New<MorvaEngine::GUIStyle>();
        record(source->style).m_FontSize = 12;
        source->styles = Array<Ref<MorvaEngine::GUIStyle>>::New(2);
        source->styles->at(1) = New<MorvaEngine::GUIStyle>();
        record(source->styles->at(1)).m_Name = "second";
        // Taken after the styles are made, so lookups done while constructing them are not counted
        // as part of the write.
        const int before = StyleTest::ApiStyleFontLookups();
        dynamic_array<uint8_t> bytes = Write(source, cache);
        EXPECT_EQ(StyleTest::ApiStyleFontLookups(), before);

        Ref<ApiDressed> copy = Make<ApiDressed>();
        EXPECT_EQ(Read<BinaryReadTransfer>(bytes, copy, cache), bytes.size());
        // An ASSERT, because a wrong count would mean the method did not run and the state objects
        // checked below may not be there.
        ASSERT_EQ(StyleTest::ApiStyleFontLookups() - before, 3) << "the field and both elements";
        ASSERT_NE(copy->style.Get(), nullptr);
        EXPECT_EQ(record(copy->style).m_FontSize, 12);
        ASSERT_NE(copy->styles.Get(), nullptr);
        ASSERT_EQ(copy->styles->get_Length(), 2);
        EXPECT_EQ(record(copy->styles->at(1)).m_Name, core::string("second"));
        // Compares addresses: the state object has to point into the record that was just read, so
        // that a change made through it reaches the style.
        EXPECT_EQ(copy->style->get_normal()->GetNativePtr(), &record(copy->style).m_Normal);
        EXPECT_EQ(copy->style->get_onFocused()->GetNativePtr(), &record(copy->style).m_OnFocused);
    }

    TEST_F(ManagedFieldTest, ANullStyleWritesTheDefaultStyleAndStaysNull)
    {
        ScopedStyleModule module;
        ManagedScriptCache* cache = CacheOf<Dressed>();
        Ref<Dressed> empty = Make<Dressed>();
        empty->after = 2;
        dynamic_array<uint8_t> bytes = Write(empty, cache);
        EXPECT_EQ(empty->style.Get(), nullptr);
        EXPECT_EQ(empty->styles.Get(), nullptr);
        // 348 is the default style: 4 for the empty name, 8 x (12 + 16) for the states, 4 x 16 for
        // the offsets, 12 for the font, 12 for three ints, 4 for two bools with padding, 8 for two
        // ints, 8 for the offset, 8 for the sizes and 4 for the last bools. The array's count and
        // after add 4 each.
        ASSERT_EQ(bytes.size(), 348u + 4u + 4u);
        EXPECT_EQ(At<int32_t>(bytes, 348), 0) << "an empty style array";
        EXPECT_EQ(At<int32_t>(bytes, 352), 2);
        Ref<Dressed> fresh = Make<Dressed>();
        // A style made by its constructor takes the place of the null one, with after the same.
        // Equal bytes then mean that null is stored as exactly this default.
        fresh->style = New<StyleTest::Style>();
        fresh->after = 2;
        dynamic_array<uint8_t> defaults = Write(fresh, cache);
        ASSERT_EQ(defaults.size(), bytes.size());
        EXPECT_EQ(memcmp(defaults.data(), bytes.data(), bytes.size()), 0);
    }

    TEST_F(ManagedFieldTest, RemappingAStyleVisitsItsBackgroundsThenItsFont)
    {
        ScopedStyleModule module;
        ManagedScriptCache* cache = CacheOf<Dressed>();
        Ref<Dressed> dressed = Make<Dressed>();
        dressed->style = New<StyleTest::Style>();
        GUIStyle& native = dressed->style->Native();
        // Different numbers in the order of the states, so the list of visited IDs shows the order
        // of the walk.
        const InstanceID backgrounds[8] = {11, 12, 13, 14, 15, 16, 17, 18};
        GUIStyleState* states[8] = {&native.m_Normal, &native.m_Hover, &native.m_Active, &native.m_Focused,
                                    &native.m_OnNormal, &native.m_OnHover, &native.m_OnActive, &native.m_OnFocused};
        for (int i = 0; i < 8; ++i)
            states[i]->m_Background = backgrounds[i];
        native.m_Font = 19;
        dressed->styles = Array<Ref<StyleTest::Style>>::New(1);
        dressed->styles->at(0) = New<StyleTest::Style>();
        dressed->styles->at(0)->Native().m_Font = 21;
        // 13 is the third background, that of m_Active; the other IDs are returned unchanged.
        MapTo map(13, 31);
        {
            // With false the transfer asks the map about each reference and drops the answer; with
            // true, as further down, the answer is stored in the field.
            RemapPPtrTransfer transfer(0, false, &map);
            TransferManagedFields(transfer, (ScriptingObjectPtr)dressed.Get(), Script<Dressed>(), cache);
        }
        // Eight backgrounds and font 19 for the field, then the array's style with eight empty
        // backgrounds as zeros and font 21. Empty references are asked about as well.
        EXPECT_EQ(map.visited, (std::vector<InstanceID>{11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0, 0, 0, 0, 0, 0, 21}));
        EXPECT_EQ(native.m_Active.m_Background, 13) << "no write-back";
        {
            RemapPPtrTransfer transfer(0, true, &map);
            TransferManagedFields(transfer, (ScriptingObjectPtr)dressed.Get(), Script<Dressed>(), cache);
        }
        EXPECT_EQ(native.m_Active.m_Background, 31);
        EXPECT_EQ(native.m_Font, 19);
        // Remapping changes references in place and is not a read, so the after-read method does
        // not run even when values are written back.
        EXPECT_EQ(StyleTest::Style::s_AfterReads, 0);
    }

    TEST_F(ManagedFieldTest, AStyleRefusingItsAfterReadCallIsLoggedAndTheReadGoesOn)
    {
        ScopedStyleModule module;
        ManagedScriptCache* cache = CacheOf<Dressed>();
        Ref<Dressed> source = Make<Dressed>();
        source->style = New<StyleTest::Style>();
        source->style->Native().m_FontSize = 7;
        source->after = 9;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        // Set after writing, so that the failure belongs to the read below.
        StyleTest::Style::s_Throw = true;
        LogCapture log;
        Ref<Dressed> copy = Make<Dressed>();
        EXPECT_EQ(Read<BinaryReadTransfer>(bytes, copy, cache), bytes.size());
        EXPECT_GE(CountContaining(log, "style refused"), 1);
        // The style's own values and the int behind it are there although the method threw: the
        // error ends the call, not the transfer.
        EXPECT_EQ(copy->style->Native().m_FontSize, 7);
        EXPECT_EQ(copy->after, 9);
    }

    // [SECTION] Exposed references
    TEST_F(ManagedFieldTest, AnExposedReferenceIsANestedStructureOfItsNameAndDefault)
    {
        ManagedScriptCache* cache = CacheOf<Exposing>();
        // The struct adds its own name and then its two fields, in the flat order of the command
        // list.
        EXPECT_EQ(SelectedFields<Exposing>(), (std::vector<std::string>{"exposed", "exposedName", "defaultValue", "after"}));
        ManagedBehaviour* behaviour = AddScript(Script<Pair>());
        Ref<Exposing> source = Make<Exposing>();
        source->exposed.exposedName.id = 12;
        // The behaviour's managed wrapper serves as the default object. The cast only changes the
        // pointer's type to the one the field wants.
        source->exposed.defaultValue = Ref<MorvaEngine::Object>(reinterpret_cast<MorvaEngine::Object*>(GetOrCreateManagedWrapper(behaviour)));
        source->after = 3;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        Ref<Exposing> copy = Make<Exposing>();
        EXPECT_EQ(Read<BinaryReadTransfer>(bytes, copy, cache), bytes.size());
        // Compares the objects themselves: the stored ID has to lead back to the same wrapper, not
        // to an equal one.
        EXPECT_EQ(copy->exposed.defaultValue.Get(), source->exposed.defaultValue.Get());
        EXPECT_EQ(copy->after, 3);
        const std::string tree = Tree(source, cache);
        EXPECT_NE(tree.find("PPtr<$Object> defaultValue"), std::string::npos) << tree;
    }

    // The data holds a single int named b, and Wrapped has no field of that name. The converting
    // reader skips what it can't find, so no wrappers are made, whereas a binary read fills each
    // null field.
    TEST_F(ManagedFieldTest, AConvertingReadLeavesAMissingWrappedFieldAlone)
    {
        ManagedScriptCache* formerCache = CacheOf<Former>();
        Ref<Former> former = Make<Former>();
        former->b = 3;
        dynamic_array<uint8_t> bytes = Write(former, formerCache);
        TypeTree stored;
        MakeTree(former, formerCache, stored);
        Ref<Wrapped> current = Make<Wrapped>();
        ConvertingRead(stored, bytes, current, CacheOf<Wrapped>());
        EXPECT_EQ(current->curve.Get(), nullptr);
        EXPECT_EQ(current->offset.Get(), nullptr);
        EXPECT_EQ(current->offsets.Get(), nullptr);
    }

    // [SECTION] Converting read
    TEST_F(ManagedFieldTest, AConvertingReadKeepsWhatTheDataLacksAndConvertsTypes)
    {
        Ref<Former> former = Make<Former>();
        former->b = 3;
        ManagedScriptCache* formerCache = CacheOf<Former>();
        dynamic_array<uint8_t> bytes = Write(former, formerCache);
        TypeTree stored;
        MakeTree(former, formerCache, stored);

        // Filled before the read, so that a field which is lost or reset can be told from one that
        // was kept.
        Ref<Current> current = Make<Current>();
        current->a = true;
        current->text = QUORAX_STR("keep");
        // Kept in a variable to compare the object itself later. An array replaced by another of
        // equal length would pass a check of its contents.
        Ref<Array<int32_t>> ints = Array<int32_t>::New(1);
        current->ints = ints;
        Ref<Inner> inner = New<Inner>();
        inner->x = 5;
        current->inner = inner;
        Ref<Array<Ref<Inner>>> inners = Array<Ref<Inner>>::New(2);
        current->inners = inners;
        ConvertingRead(stored, bytes, current, CacheOf<Current>());
        EXPECT_EQ(current->b, 3.0f) << "an int stored for a float converts";
        EXPECT_TRUE(current->a);
        EXPECT_EQ(ScriptingStringToCore((ScriptingStringPtr)current->text.Get()), core::string("keep"));
        EXPECT_EQ(current->ints.Get(), ints.Get());
        EXPECT_EQ(current->inner.Get(), inner.Get());
        EXPECT_EQ(current->inner->x, 5);
        EXPECT_EQ(current->inners.Get(), inners.Get()) << "data from before the array of classes existed";
    }

    // The counterpart to the test before it: when stored and current layout agree, the lookup by
    // name has to find each field, also inside the array's elements.
    TEST_F(ManagedFieldTest, AConvertingReadOfTheSameLayoutReadsEveryField)
    {
        ManagedScriptCache* cache = CacheOf<Current>();
        Ref<Current> source = Make<Current>();
        source->b = 12.5f;
        source->text = QUORAX_STR("t");
        source->ints = Array<int32_t>::New(2);
        source->ints->at(1) = 4;
        // Element 0 is null and is written as an empty Inner; the length of 2 and the value in
        // element 1 show that the reader steps past it correctly.
        source->inners = Array<Ref<Inner>>::New(2);
        source->inners->at(1) = New<Inner>();
        source->inners->at(1)->x = 6;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        TypeTree stored;
        MakeTree(source, cache, stored);
        Ref<Current> copy = Make<Current>();
        ConvertingRead(stored, bytes, copy, cache);
        EXPECT_EQ(copy->b, 12.5f);
        EXPECT_EQ(ScriptingStringToCore((ScriptingStringPtr)copy->text.Get()), core::string("t"));
        ASSERT_NE(copy->ints.Get(), nullptr);
        EXPECT_EQ(copy->ints->at(1), 4);
        ASSERT_NE(copy->inners.Get(), nullptr);
        ASSERT_EQ(copy->inners->get_Length(), 2);
        EXPECT_EQ(copy->inners->at(1)->x, 6);
    }

    // Arrays of classes: elements of a fixed size are read where they lie, the others are
    // looked up one by one; either way every element gets its own values.
    TEST_F(ManagedFieldTest, AConvertingReadOfClassArraysReadsEveryElement)
    {
        ManagedScriptCache* cache = CacheOf<Grid>();
        Ref<Grid> source = Make<Grid>();
        source->cells = Array<Ref<Cell>>::New(3);
        source->outers = Array<Outer>::New(3);
        source->inners = Array<Ref<Inner>>::New(3);
        source->flagged = Array<Flagged>::New(3);
        // Each column has its own tens digit and each row its own last digit, so a value taken
        // from the wrong field or element can be recognised: 41 belongs to outers, element 1.
        for (int32_t i = 0; i < 3; ++i)
        {
            source->cells->at(i) = New<Cell>();
            source->cells->at(i)->a = 10 + i;
            source->cells->at(i)->b = 20 + i;
            source->outers->at(i).z = 30 + i;
            source->outers->at(i).p.y = 40 + i;
            source->inners->at(i) = New<Inner>();
            source->inners->at(i)->x = 50 + i;
            // The middle string is longer than its neighbours, so element 2 doesn't lie where a
            // fixed stride taken from element 0 would put it.
            source->inners->at(i)->text = i == 1 ? QUORAX_STR("longer text") : QUORAX_STR("t");
            // True, false, true: neighbouring elements differ, so a flag read from the element
            // next to it fails.
            source->flagged->at(i).on = i != 1;
            source->flagged->at(i).value = 60 + i;
        }
        source->after = 7;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        TypeTree stored;
        MakeTree(source, cache, stored);
        Ref<Grid> copy = Make<Grid>();
        ConvertingRead(stored, bytes, copy, cache);
        ASSERT_NE(copy->cells.Get(), nullptr);
        ASSERT_EQ(copy->cells->get_Length(), 3);
        ASSERT_EQ(copy->outers->get_Length(), 3);
        ASSERT_EQ(copy->inners->get_Length(), 3);
        ASSERT_EQ(copy->flagged->get_Length(), 3);
        for (int32_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(copy->cells->at(i)->a, 10 + i);
            EXPECT_EQ(copy->cells->at(i)->b, 20 + i);
            EXPECT_EQ(copy->outers->at(i).z, 30 + i);
            EXPECT_EQ(copy->outers->at(i).p.y, 40 + i);
            EXPECT_EQ(copy->inners->at(i)->x, 50 + i);
            EXPECT_EQ(copy->flagged->at(i).on, i != 1);
            EXPECT_EQ(copy->flagged->at(i).value, 60 + i);
        }
        EXPECT_EQ(ScriptingStringToCore((ScriptingStringPtr)copy->inners->at(1)->text.Get()), core::string("longer text"));
        EXPECT_EQ(copy->after, 7);
    }

    // Stored elements larger than the class's own lie at the stored stride.
    TEST_F(ManagedFieldTest, AConvertingReadStepsOverStoredElementsByTheirStoredSize)
    {
        ManagedScriptCache* wideCache = CacheOf<WideGrid>();
        Ref<WideGrid> wide = Make<WideGrid>();
        wide->cells = Array<Ref<WideCell>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            wide->cells->at(i) = New<WideCell>();
            wide->cells->at(i)->a = 1 + i;
            // The same number in all elements. It belongs to no field of Cell, so finding 99 in a
            // or b would mean that the stored layout was ignored.
            wide->cells->at(i)->between = 99;
            wide->cells->at(i)->b = 5 + i;
        }
        wide->after = 4;
        dynamic_array<uint8_t> bytes = Write(wide, wideCache);
        TypeTree stored;
        MakeTree(wide, wideCache, stored);
        // As if Cell had once held a field between a and b.
        for (TypeTreeNode& node : stored.Nodes())
            if (strcmp(stored.GetName(node.typeNameOffset), "WideCell") == 0)
                node.typeNameOffset = stored.StoreName("Cell");

        // Reads into a Grid, whose Cell has 8 bytes where the data has 12.
        Ref<Grid> copy = Make<Grid>();
        ConvertingRead(stored, bytes, copy, CacheOf<Grid>());
        ASSERT_NE(copy->cells.Get(), nullptr);
        ASSERT_EQ(copy->cells->get_Length(), 3);
        for (int32_t i = 0; i < 3; ++i)
        {
            // Counted from the first element, element 1 has its a at 12 and its b at 20. With the
            // class's own 8 bytes as the stride, its a would be read at 8, which is the 5 in b of
            // element 0.
            EXPECT_EQ(copy->cells->at(i)->a, 1 + i) << i;
            EXPECT_EQ(copy->cells->at(i)->b, 5 + i) << i;
        }
        EXPECT_EQ(copy->outers.Get(), nullptr) << "missing from the data";
        // Reached correctly only if the array was stepped over by its stored size, and although
        // three of Grid's arrays are not in the data.
        EXPECT_EQ(copy->after, 4);
    }

    // [SECTION] Remapping
    TEST_F(ManagedFieldTest, RemappingVisitsOnlyReferencesAndWritesBackWhenAsked)
    {
        ManagedScriptCache* cache = CacheOf<Linked>();
        // The key joins the remap kind with the references-only flag; the cache holds no list for
        // the remap kind alone.
        const SerializationCommandList* list = GetSerializationCommands(cache, kTransferKindRemapPPtr | kTransferKindReferencesOnly);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->commands.size(), 1u) << "a nested class without references adds nothing";
        EXPECT_STREQ(list->commands[0].data.fieldName, "target");

        ManagedBehaviour* first = AddScript(Script<Pair>());
        ManagedBehaviour* second = AddScript(Script<Pair>());
        Ref<Linked> linked = Make<Linked>();
        linked->target = Ref<MorvaEngine::Object>(reinterpret_cast<MorvaEngine::Object*>(GetOrCreateManagedWrapper(first)));
        // Only the first component's ID is mapped, to that of the second, so the field should
        // switch from one wrapper to the other in the write-back pass.
        MapTo map(first->GetInstanceID(), second->GetInstanceID());
        {
            RemapPPtrTransfer transfer(0, false, &map);
            TransferManagedFields(transfer, (ScriptingObjectPtr)linked.Get(), Script<Linked>(), cache);
        }
        // The int and the nested class would show up here as extra IDs if they were visited.
        EXPECT_EQ(map.visited, std::vector<InstanceID>{first->GetInstanceID()});
        EXPECT_EQ((ScriptingObjectPtr)linked->target.Get(), GetOrCreateManagedWrapper(first)) << "no write-back";
        {
            RemapPPtrTransfer transfer(0, true, &map);
            TransferManagedFields(transfer, (ScriptingObjectPtr)linked.Get(), Script<Linked>(), cache);
        }
        EXPECT_EQ((ScriptingObjectPtr)linked->target.Get(), GetOrCreateManagedWrapper(second));
    }

    TEST_F(ManagedFieldTest, TheSwappedReaderReadsTheOtherByteOrder)
    {
        ManagedScriptCache* cache = CacheOf<Pair>();
        // Written by hand in the opposite order, so this test doesn't depend on the tree walk that
        // makes the swapped data elsewhere. The bool is a single byte and is the same in both
        // orders.
        const uint8_t swapped[] = {1, 0, 0, 0, 0x01, 0x02, 0x03, 0x04};
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        for (uint8_t b : swapped)
            bytes.push_back(b);
        Ref<Pair> pair = Make<Pair>();
        Read<SwappedBinaryReadTransfer>(bytes, pair, cache);
        EXPECT_TRUE(pair->a);
        EXPECT_EQ(pair->b, 0x01020304);
    }

    // [SECTION] Arrays
    TEST_F(ManagedFieldTest, AStoredLengthEqualToTheArraysKeepsTheArray)
    {
        ManagedScriptCache* cache = CacheOf<Everything>();
        Ref<Everything> source = Make<Everything>();
        // The length is what counts here, so the elements are left zero. Two buffers are made that
        // differ in this array alone.
        source->ints = Array<int32_t>::New(5);
        dynamic_array<uint8_t> five = Write(source, cache);
        source->ints = Array<int32_t>::New(6);
        dynamic_array<uint8_t> six = Write(source, cache);

        Ref<Everything> target = Make<Everything>();
        Ref<Array<int32_t>> kept = Array<int32_t>::New(5);
        target->ints = kept;
        Read<BinaryReadTransfer>(five, target, cache);
        // Five stored and five present: the elements are read into the array that is there, so
        // other holders of that array see the new values.
        EXPECT_EQ(target->ints.Get(), kept.Get());
        Read<BinaryReadTransfer>(six, target, cache);
        // With six stored the old array can't hold them, and since a managed array has a fixed
        // length a new one takes its place.
        EXPECT_NE(target->ints.Get(), kept.Get());
        EXPECT_EQ(target->ints->get_Length(), 6);
    }

    TEST_F(ManagedFieldTest, WritingNullFieldsLeavesArraysNullAndCreatesNestedObjects)
    {
        ManagedScriptCache* cache = CacheOf<Everything>();
        Ref<Everything> source = Make<Everything>();
        // The bytes are not used; what matters is how writing leaves the source itself.
        Write(source, cache);
        EXPECT_EQ(source->ints.Get(), nullptr);
        EXPECT_EQ(source->text.Get(), nullptr);
        EXPECT_NE(source->inner.Get(), nullptr) << "a null nested class field gets a new object";
    }

    // [SECTION] Lists, enums and arrays of references
    TEST_F(ManagedFieldTest, ListsEnumsAndReferenceArraysRoundTrip)
    {
        using System::Collections::Generic::List;
        // Opened before the first use of the cache, because the error about the enum is logged
        // while the command lists are built.
        LogCapture log;
        ManagedScriptCache* cache = CacheOf<Listed>();
        // x and text are the fields of Inner, listed right after inners; nested and wide are not
        // there at all.
        EXPECT_EQ(SelectedFields<Listed>(), (std::vector<std::string>{"numbers", "inners", "x", "text", "targets", "narrow", "after"}))
            << "a list of lists and a 64-bit enum are left out";
        EXPECT_GE(log.Count("Unsupported enum type 'System.Int64' used for field 'wide' in class 'Listed'"), 1);

        ManagedBehaviour* behaviour = AddScript(Script<Pair>());
        Ref<Listed> source = Make<Listed>();
        source->numbers = New<List<int32_t>>();
        for (int32_t v : {7, 8, 9})
            source->numbers->Add(v);
        source->inners = New<List<Ref<Inner>>>();
        source->inners->Add(New<Inner>());
        source->inners->get_Item(0)->x = 21;
        source->targets = Array<Ref<MorvaEngine::Object>>::New(2);
        source->targets->at(1) = Ref<MorvaEngine::Object>(reinterpret_cast<MorvaEngine::Object*>(GetOrCreateManagedWrapper(behaviour)));
        source->narrow = Narrow::Big;
        source->after = 5;
        dynamic_array<uint8_t> bytes = Write(source, cache);
        // numbers is the first field, so its count stands at offset 0.
        EXPECT_EQ(At<int32_t>(bytes, 0), 3) << "a list writes its size, not its capacity";

        Ref<Listed> copy = Make<Listed>();
        EXPECT_EQ(Read<BinaryReadTransfer>(bytes, copy, cache), bytes.size());
        ASSERT_NE(copy->numbers.Get(), nullptr) << "a null list is made when read";
        EXPECT_EQ(copy->numbers->get_Count(), 3);
        // The list is made to the stored size. Adding the three values one at a time would have
        // grown the capacity to 4.
        EXPECT_EQ(copy->numbers->get_Capacity(), 3);
        EXPECT_EQ(copy->numbers->get_Item(2), 9);
        ASSERT_EQ(copy->inners->get_Count(), 1);
        EXPECT_EQ(copy->inners->get_Item(0)->x, 21);
        ASSERT_EQ(copy->targets->get_Length(), 2);
        // A null element of an array of references stays null. That differs from arrays of plain
        // classes, where a null element comes back as a new object.
        EXPECT_EQ(copy->targets->at(0).Get(), nullptr);
        EXPECT_EQ((ScriptingObjectPtr)copy->targets->at(1).Get(), GetOrCreateManagedWrapper(behaviour));
        EXPECT_EQ(copy->narrow, Narrow::Big);
        EXPECT_EQ(copy->after, 5);
        EXPECT_EQ(copy->nested.Get(), nullptr);

        const std::string tree = Tree(source, cache);
        // A list has the same form in the tree as an array of the same elements, so data of the
        // one can be read as the other.
        for (const char* line : {"vector numbers", "Inner inners", "      Inner data", "vector targets", "      PPtr<$Object> data",
                                 "SInt16 narrow size=2 flags=0x4000"})
            EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
        TypeTree walk;
        MakeTree(source, cache, walk);
        EXPECT_TRUE(SwapObjectDataByTree(walk, bytes.data(), bytes.size()));
    }

    // [SECTION] References
    TEST_F(ManagedFieldTest, ReferencesWriteTheirInstanceIDAndReadOnlyTheirClass)
    {
        ManagedScriptCache* cache = CacheOf<Everything>();
        ManagedBehaviour* behaviour = AddScript(Script<Pair>());
        // A wrapper of another class in a Texture field reads back as null.
        Ref<Everything> source = Make<Everything>();
        // The same object with a null texture, as a baseline: equal sizes show that a reference
        // takes the same room whether it is set or not.
        dynamic_array<uint8_t> none = Write(source, cache);
        source->texture = Ref<MorvaEngine::Texture>(reinterpret_cast<MorvaEngine::Texture*>(GetOrCreateManagedWrapper(behaviour)));
        dynamic_array<uint8_t> bytes = Write(source, cache);
        ASSERT_EQ(bytes.size(), none.size());
        // The reference is the last field and 12 bytes long, with the instance ID in its first 4.
        EXPECT_EQ(At<int32_t>(bytes, bytes.size() - 12), behaviour->GetInstanceID());
        EXPECT_EQ(At<int32_t>(none, none.size() - 12), 0);
        Ref<Everything> copy = Make<Everything>();
        Read<BinaryReadTransfer>(bytes, copy, cache);
        // The ID does lead to an object, but not to a Texture. The reader checks the field's
        // class, so no object of a wrong type ends up in it.
        EXPECT_EQ(copy->texture.Get(), nullptr);
    }

    // [SECTION] Callbacks
    TEST_F(ManagedFieldTest, CallbacksRunOnceAroundTheFields)
    {
        ManagedScriptCache* cache = CacheOf<Receiver>();
        Ref<Receiver> receiver = Make<Receiver>();
        receiver->value = 3;
        // The trace is static, and calls from another test may still be in it.
        Receiver::s_Trace.clear();
        dynamic_array<uint8_t> bytes = Write(receiver, cache);
        Ref<Receiver> copy = Make<Receiver>();
        // A value different from the stored 3. "after:1" in the trace would mean that the callback
        // ran before the field was read.
        copy->value = 1;
        Read<BinaryReadTransfer>(bytes, copy, cache);
        // Making the tree transfers the fields too but must not call the script. The two calls
        // below it transfer values with the flag that turns callbacks off, so the trace stays at
        // two lines.
        Tree(receiver, cache);
        Write(receiver, cache, kNoSerializationCallbacks);
        Read<BinaryReadTransfer>(bytes, copy, cache, kNoSerializationCallbacks);
        EXPECT_EQ(Receiver::s_Trace, (std::vector<std::string>{"before:3", "after:3"}));
    }

    TEST_F(ManagedFieldTest, AThrowingCallbackIsLoggedAndTheTransferGoesOn)
    {
        ManagedScriptCache* cache = CacheOf<Receiver>();
        Ref<Receiver> receiver = Make<Receiver>();
        receiver->value = 8;
        // Set for this one write and cleared right after it, as the flag is static and would make
        // later writes of a Receiver throw.
        Receiver::s_Throw = true;
        LogCapture log;
        dynamic_array<uint8_t> bytes = Write(receiver, cache);
        Receiver::s_Throw = false;
        // The int is written in full although the callback before it threw.
        EXPECT_EQ(bytes.size(), 4u);
        EXPECT_EQ(At<int32_t>(bytes, 0), 8);
        EXPECT_GE(CountContaining(log, "callback failed"), 1);
    }

    // [SECTION] Depth limit and the cache
    TEST_F(ManagedFieldTest, ACompositionCycleWarnsOnceWhenTheCacheIsBuilt)
    {
        // Opened before the lists are built, since that is when the warning appears.
        LogCapture log;
        ManagedScriptCache* cache = CacheOf<Cyclic>();
        // Going too deep is not a failure: the walk stops at the limit and the list is still
        // usable, as the write below shows.
        ASSERT_NE(GetSerializationCommands(cache, kTransferKindBinaryWrite), nullptr);
        const std::string head = "Serialization depth limit 7 exceeded at 'FieldTest::CycleB.a'.";
        EXPECT_EQ(log.CountStartingWith(head), 1);
        std::string all = AllMessages(log);
        // Cyclic.root is level 0. From there the odd levels are CycleA.b and the even ones
        // CycleB.a, so level 8, the first beyond the limit of 7, is CycleB.a. The hierarchy is
        // printed from the deepest level up to the root.
        EXPECT_NE(all.find("Serialization hierarchy:\n8: FieldTest::CycleB.a\n7: FieldTest::CycleA.b\n"), std::string::npos) << all;
        EXPECT_NE(all.find("0: FieldTest::Cyclic.root\n"), std::string::npos) << all;

        Ref<Cyclic> cyclic = Make<Cyclic>();
        dynamic_array<uint8_t> bytes = Write(cyclic, cache);
        EXPECT_EQ(log.CountStartingWith(head), 1) << "the cached lists do not warn again";
        Read<SwappedBinaryReadTransfer>(bytes, cyclic, cache);
        Read<SwappedBinaryReadTransfer>(bytes, cyclic, cache);
        // One warning from building the cache and one for each of the two swapped reads: 1 + 2 =
        // 3.
        EXPECT_EQ(log.CountStartingWith(head), 3) << "the swapped reader builds its list per transfer";
    }

    TEST_F(ManagedFieldTest, TheCacheIsBuiltOncePerClassAndHoldsItsKinds)
    {
        ManagedScriptCache* cache = CacheOf<Pair>();
        // Read after CacheOf, so the one build counted below is caused by asking for a list and
        // not by making the cache.
        const int32_t before = GetSerializationCommandCacheBuildCount();
        for (TransferKindKey key : std::initializer_list<TransferKindKey>{kTransferKindBinaryRead, kTransferKindBinaryWrite, kTransferKindTypeTree,
                                    (TransferKindKey)(kTransferKindRemapPPtr | kTransferKindReferencesOnly), kTransferKindConvertingRead})
            EXPECT_NE(GetSerializationCommands(cache, key), nullptr) << key;
        // These two kinds have no cached list. Null says so, and a caller then has to build a list
        // of its own for the transfer.
        EXPECT_EQ(GetSerializationCommands(cache, kTransferKindSwappedBinaryRead), nullptr);
        EXPECT_EQ(GetSerializationCommands(cache, kTransferKindRemapPPtr), nullptr);
        EXPECT_EQ(GetSerializationCommandCacheBuildCount(), before + 1);
        // Empty and not null: the kind is cached, there is just nothing in the class for it to
        // visit.
        EXPECT_TRUE(GetSerializationCommands(cache, kTransferKindRemapPPtr | kTransferKindReferencesOnly)->commands.empty())
            << "no references in a bool and an int";
    }

    TEST_F(ManagedFieldTest, TwoThreadsBuildingACacheShareTheOnePublished)
    {
        // Everything has the most fields of the classes here, so building its lists takes longer
        // and the two threads are more likely to overlap.
        ManagedScriptCache* cache = CacheOf<Everything>();
        const SerializationCommandList* seen[2] = {};
        std::atomic<int> ready{0};
        auto build = [&](int i) {
            // A thread has to be attached to the scripting runtime before it touches managed
            // classes, and is detached again before it ends.
            ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingDomainGet());
            ready.fetch_add(1);
            // Both threads wait here for each other, so they ask for the lists at nearly the same
            // time and neither finds them finished long before.
            while (ready.load() < 2) {}
            // Each thread writes its own slot, and the slots are read after both joins, so they
            // need no lock.
            seen[i] = GetSerializationCommands(cache, kTransferKindBinaryWrite);
            ScriptingThreadDetach(thread);
        };
        std::thread a(build, 0), b(build, 1);
        a.join();
        b.join();
        EXPECT_NE(seen[0], nullptr);
        // The same address for both: if two lists were built at once, just one was published and
        // both threads got that one.
        EXPECT_EQ(seen[0], seen[1]);
    }

    // [SECTION] The script component
    // Answers the script's file reference with the script the test names (0: none).
    class ScriptFileMapper : public PPtrReferenceMapper
    {
    public:
        // Stands between file references and instance IDs while a file is read. The script to
        // answer with is given from outside, so one stored file can be loaded as if its script had
        // changed or were gone.
        explicit ScriptFileMapper(InstanceID script) : m_Script(script) {}
        // The direction used for writing; the test only reads through this mapper, so an empty
        // reference is enough.
        void InstanceIDToFileReference(InstanceID, int32_t& fileID, int64_t& pathID) override
        {
            fileID = 0;
            pathID = 0;
        }
        InstanceID FileReferenceToInstanceID(int32_t fileID, int64_t pathID) override
        {
            // Answers for the one reference the test's file has, ID 2 in the file itself (file 0).
            // Anything else is no object.
            return fileID == 0 && pathID == kScriptLocalID ? m_Script : kInstanceIDNone;
        }
        // Used for both sides: the writer stores the script reference under this ID and the mapper
        // looks for it again, so the two can't drift apart.
        static constexpr int64_t kScriptLocalID = 2;

    private:
        InstanceID m_Script;
    };

    // A behaviour stored with the fields of Pair (a bool and an int) is loaded from a file
    // without type trees while its script is now one with a single int, or no script at all:
    // the read ends short of the stored size and the report names what it can.
    TEST_F(ManagedFieldTest, AScriptBehaviourReadShortOfItsStoredSizeIsReported)
    {
        // Makes a script object with an instance ID of its own that names its class by text. The
        // names are set before AwakeAfterLoad, which finishes the object as if it had been loaded.
        auto scriptAsset = [](const char* className) {
            ManagedScript* script = CreateTestObject<ManagedScript>();
            script->SetAssemblyName("Game.dll");
            script->SetNamespace("FieldTest");
            script->SetClassName(className);
            script->AwakeAfterLoad(0);
            return script;
        };
        ManagedScript* pairScript = scriptAsset("Pair");
        ManagedScript* formerScript = scriptAsset("Former");
        ManagedBehaviour* stored = AddScript(Script<Pair>());
        // Points the component to the script object made here, so the reference that is written
        // has an ID the writer can be told about below.
        stored->SetScript(pairScript->GetInstanceID());
        ASSERT_EQ(stored->GetScriptID(), pairScript->GetInstanceID());
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char directory[] = "/tmp/morva_field_mismatch_XXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        const std::string path = std::string(directory) + "/level.assets";
        SerializedFileWriter writer;
        const int file = writer.AddFile("level.assets", SerializedFileFormat{17, false, false});
        ASSERT_TRUE(writer.AddObject(file, *stored, 1));
        // Tells the writer which ID in the file stands for the script. The script itself is not
        // added as an object, so only the reference is stored.
        ASSERT_TRUE(writer.AddReferenceTarget(file, stored->GetScriptID(), ScriptFileMapper::kScriptLocalID));
        ASSERT_TRUE(writer.WriteToDisk(file, path.c_str()));

        // Pair's fields take 8 bytes. Former reads a single int, so 4 are left over; without a
        // script nothing is read and all 8 are left.
        struct Case
        {
            InstanceID script;
            int32_t shortBy;
            const char* which;
        };
        const Case cases[] = {
            {formerScript->GetInstanceID(), 4, "probably FieldTest.Former?"},
            {kInstanceIDNone, 8, "script unknown or not yet loaded"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.which);
            SerializedFile* serialized = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
            // The file is handed the mapper's address, so the mapper has to live until the file is
            // released at the end of the loop body.
            ScriptFileMapper mapper(c.script);
            serialized->SetTransferUserData(&mapper);
            ASSERT_EQ(serialized->InitializeRead(path.c_str(), ResourceImageGroup(), 4096, 2, 0), 0);
            // With type trees in the file the fields would be found by name and no bytes would be
            // left over, so the case would not arise.
            ASSERT_FALSE(serialized->HasTypeTrees());
            const SerializedObjectInfo* info = nullptr;
            // The behaviour was added with local ID 1, and its entry gives the stored size that
            // the message has to quote.
            for (const SerializedObjectInfo& object : serialized->GetObjects())
                if (object.localID == 1)
                    info = &object;
            ASSERT_NE(info, nullptr);
            Object* loaded = Object::CreateInstanceOfType(::TypeOf<::ManagedBehaviour>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
            // Opened just before the read, so messages from making the object or opening the file
            // are not in it.
            LogCapture log;
            serialized->ReadObject(1, 1, false, nullptr, nullptr, *loaded);
            char expected[512];
            // The expected text is built from the stored size, because the component's own data
            // before the script fields counts too. For N stored bytes it says N - 4 read in the
            // first case and N - 8 in the second.
            snprintf(expected, sizeof(expected),
                     "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but expected %d "
                     "bytes)\nDid you #ifdef MORVA_EDITOR a section of your serialized properties in any of your scripts?",
                     c.which, (int)info->byteSize - c.shortBy, (int)info->byteSize);
            EXPECT_EQ(log.Count(expected), 1) << AllMessages(log);
            serialized->Release();
            DeleteObjectInternal(loaded);
        }
        // The file goes first, since rmdir removes only an empty directory.
        unlink(path.c_str());
        rmdir(directory);
        // The component goes with its game object, and it goes before the two scripts because it
        // still refers to one of them.
        DestroyObjectImmediate(stored->GetGameObjectPtr());
        DeleteObjectInternal(pairScript);
        DeleteObjectInternal(formerScript);
    }

    TEST_F(ManagedFieldTest, TheBehavioursTransfersCarryItsScriptFields)
    {
        ManagedBehaviour* source = AddScript(Script<Pair>());
        Ref<Pair> instance((Pair*)source->GetInstance());
        instance->a = true;
        instance->b = 99;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Goes through the component's own transfer, as a saved scene would, and not through
        // TransferManagedFields directly. This checks that the component passes its script fields
        // on.
        WriteObjectToBuffer(*source, bytes, 0);
        // A second component with an instance of its own, so the values can have reached it
        // through the buffer alone.
        ManagedBehaviour* copy = AddScript(Script<Pair>());
        ReadObjectFromBuffer(*copy, bytes, 0);
        Ref<Pair> read((Pair*)copy->GetInstance());
        EXPECT_TRUE(read->a);
        EXPECT_EQ(read->b, 99);
    }
}
