// Script fields end to end: two script components of one test script ("TestScripts.dll")
// whose fields hold every plain serialized kind (bool and the integers of every width,
// char, float, double, the vectors, quaternion, colours, Rect, Bounds, Matrix4x4,
// LayerMask, PropertyName, an enum), strings, curves, gradients and rectangle offsets,
// arrays and lists of them, nested structs (a struct in a struct) and classes, object
// references (a game object, a transform, the script itself and its sibling, null) and an
// exposed reference. The
// builder's child run fills them, and the engine's own transfer writes them into "level0";
// the player loads the scene and each script's Awake reads its fields back against the
// values the builder was given. Fields left null by the builder read back as the loader
// makes them: an array of classes empty, a nested class and a curve as new objects, a
// string empty.
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "Managed/Api/Animation/AnimationEvent.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Bounds.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Gradient.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using namespace quorax;
using MorvaEngine::Bounds;
using MorvaEngine::Color;
using MorvaEngine::Color32;
using MorvaEngine::LayerMask;
using MorvaEngine::Matrix4x4;
using MorvaEngine::Quaternion;
using MorvaEngine::Rect;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::Vector4;
using scenario::Lines;
using scenario::Utf8;
template<class T>
using ManagedList = System::Collections::Generic::List<T>;

namespace
{
    // What the scripts found, "probe <seed>: ...". Plain C++ strings: no managed reference
    // is kept here.
    Lines& Events()
    {
        // The list is built on first use, so an Awake can report into it without depending on the
        // order in which statics are initialised. It outlives the scripts, which lets the check
        // read it once loading is over.
        static Lines events;
        return events;
    }
}

// [SECTION] The test script
enum class Mood : int32_t
{
    // The values stored by the check are byte patterns that match neither name: for seed 1 the
    // bytes are D7 E4 F1 FE. The fixed int32_t underlying type makes such a value legal in the
    // enum.
    Calm = 1,
    Loud = 2,
};
QUORAX_ENUM(Mood, "", "Mood")

struct Point
{
    QUORAX_STRUCT(Point, "", "Point")
    int32_t x;
    int32_t y;
};

// A struct in a struct: the inner one's fields lie at the outer field's offset plus its own.
struct Outer
{
    QUORAX_STRUCT(Outer, "", "Outer")
    int32_t z;
    // With z at offset 0, p starts at 4 and p.y lies at 8. The struct is twelve bytes with no
    // padding, which Same relies on when it compares a whole Outer by its bytes.
    Point p;
};

// Unlike Point and Outer this is a class, so a field holds a reference to a separate object and
// can be null. That gives the scenario both a filled case (inner) and an empty one (noInner).
class Inner : public System::Object
{
    QUORAX_CLASS(Inner, "", "Inner", System::Object)
public:
    int32_t x;
    Ref<System::String> text;
};

// Every plain row once: the script's declaration, its registration, the builder's values
// and the script's check all come from this list.
#define PROBE_PLAIN_FIELDS(X)             \
    X(bool, flag)                         \
    X(uint8_t, byteValue)                 \
    X(int8_t, sbyteValue)                 \
    X(int16_t, shortValue)                \
    X(uint16_t, ushortValue)              \
    X(char16_t, charValue)                \
    X(int32_t, intValue)                  \
    X(uint32_t, uintValue)                \
    X(int64_t, longValue)                 \
    X(uint64_t, ulongValue)               \
    X(float, floatValue)                  \
    X(double, doubleValue)                \
    X(Vector2, v2)                        \
    X(Vector3, v3)                        \
    X(Vector4, v4)                        \
    X(Quaternion, rotation)               \
    X(Color, color)                       \
    X(Color32, color32)                   \
    X(Rect, rect)                         \
    X(Bounds, bounds)                     \
    X(Matrix4x4, matrix)                  \
    X(LayerMask, mask)                    \
    X(TestEngine::PropertyName, property) \
    X(Mood, mood)

// A new plain kind needs one row in PROBE_PLAIN_FIELDS and nothing more. A field outside that list
// needs four matching edits: the declaration here, its registration below, a value in FillProbe
// and a check in Awake.
class FieldProbe : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(FieldProbe, "", "FieldProbe", MorvaEngine::ManagedBehaviour)

public:
    void Awake();

    int32_t seed;  // the builder's: every other value is made from it
// A row such as X(bool, flag) becomes "bool flag;". The position of a row is also its slot number
// for Sample, so moving rows changes the values but keeps builder and player in step, as both walk
// the same list.
#define PROBE_DECLARE(Type, name) Type name;
    PROBE_PLAIN_FIELDS(PROBE_DECLARE)
#undef PROBE_DECLARE
    Ref<System::String> text;
    Ref<MorvaEngine::AnimationCurve> curve;
    Ref<MorvaEngine::Gradient> gradient;
    Ref<MorvaEngine::RectOffset> offset;
    // Held by value, so its bytes lie inside the script, whereas the neighbouring curve, gradient,
    // offset and inner are references to objects of their own.
    Outer outer;
    Ref<Inner> inner;
    // Arrays and lists
    Ref<Array<int32_t>> ints;
    Ref<Array<bool>> switches;
    Ref<Array<Ref<System::String>>> texts;
    Ref<Array<Vector3>> path;
    Ref<Array<Matrix4x4>> matrices;
    Ref<Array<Outer>> outers;
    Ref<Array<Ref<Inner>>> inners;
    Ref<Array<Ref<MorvaEngine::RectOffset>>> offsets;
    Ref<ManagedList<int32_t>> numbers;
    Ref<ManagedList<Ref<Inner>>> innerList;
    // References
    Ref<MorvaEngine::GameObject> host;
    Ref<MorvaEngine::Transform> hand;
    // For seed 1 this points at the script itself, for seed 2 at the seed 1 script, which covers a
    // self reference and a reference to another component with one field.
    Ref<FieldProbe> peer;
    // The builder does not assign it. An object reference is expected to come back as null, in
    // contrast to the no... fields below, which come back as new, empty values.
    Ref<MorvaEngine::Object> nothing;
    Ref<Array<Ref<MorvaEngine::Transform>>> chain;
    // A value that mixes a name with a managed reference. The two parts are checked separately,
    // because the reference cannot be compared by bytes between the builder's run and the
    // player's.
    TestEngine::ExposedReference<MorvaEngine::Transform> exposed;
    // Left null by the builder
    Ref<System::String> noText;
    Ref<Inner> noInner;
    Ref<Array<Ref<Inner>>> noInners;
    Ref<MorvaEngine::AnimationCurve> noCurve;
};

QUORAX_REGISTER_TYPE(Mood, "TestScripts.dll");
QUORAX_REGISTER(Point, "TestScripts.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
}
QUORAX_REGISTER(Outer, "TestScripts.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(z);
    QUORAX_FIELD(p);
}
QUORAX_REGISTER(Inner, "TestScripts.dll")
{
    QUORAX_SERIALIZABLE();
    // An Inner is an object of its own and has to be made while the scene loads, even where the
    // builder left null, so it registers a constructor. The two structs above live inside their
    // owners and register none.
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(x);
    QUORAX_FIELD(text);
}
QUORAX_REGISTER(FieldProbe, "TestScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    // Registered by name next to the fields, as the engine calls Awake on the script and no code
    // in the scenario does.
    QUORAX_METHOD(Awake);
    QUORAX_FIELD(seed);
// The macro takes the type only to fit the shape of the list; the registration needs just the
// name.
#define PROBE_REGISTER(Type, name) QUORAX_FIELD(name);
    PROBE_PLAIN_FIELDS(PROBE_REGISTER)
#undef PROBE_REGISTER
    QUORAX_FIELD(text);
    QUORAX_FIELD(curve);
    QUORAX_FIELD(gradient);
    QUORAX_FIELD(offset);
    QUORAX_FIELD(outer);
    QUORAX_FIELD(inner);
    QUORAX_FIELD(ints);
    QUORAX_FIELD(switches);
    QUORAX_FIELD(texts);
    QUORAX_FIELD(path);
    QUORAX_FIELD(matrices);
    QUORAX_FIELD(outers);
    QUORAX_FIELD(inners);
    QUORAX_FIELD(offsets);
    QUORAX_FIELD(numbers);
    QUORAX_FIELD(innerList);
    QUORAX_FIELD(host);
    QUORAX_FIELD(hand);
    QUORAX_FIELD(peer);
    QUORAX_FIELD(nothing);
    QUORAX_FIELD(chain);
    QUORAX_FIELD(exposed);
    QUORAX_FIELD(noText);
    QUORAX_FIELD(noInner);
    QUORAX_FIELD(noInners);
    QUORAX_FIELD(noCurve);
}

// [SECTION] The values, made from the seed and a slot
namespace
{
    // Types listed here are filled by Sample as an array of floats, so their size must be a whole
    // number of floats. Color32, LayerMask and PropertyName are left out and take the byte pattern
    // instead.
    template<class T>
    constexpr bool kFloatRecord = std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
                                  std::is_same_v<T, Quaternion> || std::is_same_v<T, Color> || std::is_same_v<T, Rect> ||
                                  std::is_same_v<T, Bounds> || std::is_same_v<T, Matrix4x4>;

    // Never the zero a field starts from. Floats differ in every element and sign; other
    // values have the top bit of every byte set and no two bytes alike, so a lost, short or
    // byte-swapped value shows.
    template<class T>
    T Sample(int32_t seed, int32_t slot)
    {
        // The value is filled by memcpy below, which the language allows only for trivially
        // copyable types. A type holding a managed reference should not come through here.
        static_assert(std::is_trivially_copyable_v<T>);
        // The factor 64 keeps the scripts apart: the 24 plain rows give n = 64 to 87 for seed 1
        // and 128 to 151 for seed 2. Slots 100 to 103, used for array elements and the exposed
        // name, give 164 to 167 and 228 to 231, so no n is shared between the two.
        const int32_t n = seed * 64 + slot;
        T value;
        // A bool cannot take the byte pattern, since a byte other than 0 or 1 is not a valid bool.
        // It is true for every seed and slot, the one value that differs from a zeroed field.
        if constexpr (std::is_same_v<T, bool>)
            value = true;
        else if constexpr (std::is_floating_point_v<T>)
            value = (T)(n + 1) * (T)-0.375;
        else if constexpr (kFloatRecord<T>)
        {
            float elements[sizeof(T) / sizeof(float)];
            // The step of 16 leaves room for the sixteen floats of a matrix before the next slot's
            // numbers begin. For v2 of seed 1, n is 76 and the elements are 1217 * 0.5 = 608.5 and
            // 1218 * -0.25 = -304.5. Such small multiples of a quarter are exact in a float, so a
            // byte comparison is fair.
            for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
                elements[i] = (float)(n * 16 + (int32_t)i + 1) * ((i & 1) != 0 ? -0.25f : 0.5f);
            memcpy(static_cast<void*>(&value), elements, sizeof(T));
        }
        else
        {
            uint8_t bytes[sizeof(T)];
            // Adding 13 for each byte keeps the bytes of one value distinct. For intValue of seed
            // 1, n is 70 and the bytes in memory are C6 D3 E0 ED.
            for (size_t i = 0; i < sizeof(T); ++i)
                bytes[i] = (uint8_t)(0x80 | ((n + (int32_t)i * 13) & 0x7f));
            memcpy(static_cast<void*>(&value), bytes, sizeof(T));
        }
        return value;
    }

    // Compares bytes, not values: 0.0 and -0.0 differ here, and padding would be compared too. Use
    // it for types without padding and without managed references.
    template<class T>
    bool Same(const T& a, const T& b)
    {
        return memcmp(&a, &b, sizeof(T)) == 0;
    }

    // The text is passed as a C string, so it ends at the first zero byte and must not contain
    // one.
    Ref<System::String> NewString(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // The two accented letters take two bytes each in UTF-8: for seed 1 the text has 13 characters
    // in 15 bytes, so a length counted in the wrong unit shows.
    std::string Text(int32_t seed) { return "h\xc3\xa9llo w\xc3\xb6rld " + std::to_string(seed); }

    // A negative number and both ends of the int32_t range, so a lost sign or a narrowed element
    // changes the result. Seed 1 gives 1, -1, INT_MAX, INT_MIN.
    std::vector<int32_t> Ints(int32_t seed) { return {seed, -seed, INT_MAX, INT_MIN}; }
    std::vector<bool> Switches(int32_t seed) { return {true, false, seed % 2 == 1}; }
    // An empty string in the middle: its zero length is followed by the next one's.
    std::vector<std::string> Texts(int32_t seed) { return {"ab", "", "\xe2\x82\xac" + std::to_string(seed)}; }
    std::vector<int32_t> Numbers(int32_t seed) { return {seed * 10, 0, 7}; }

    // k tells apart the places where an Outer is stored: 0 is the single field, 1 and 2 the array
    // elements. For seed 1 and k = 2 the result is z = 102, p = {-1, 1002}.
    Outer MakeOuter(int32_t seed, int32_t k) { return Outer{seed * 100 + k, Point{-seed, k + 1000}}; }

    // k is 0 for the single field, 1 and 2 for the array and 3 for the list, so an element that
    // ends up in the wrong place is noticed. Seed 1 with k = 2 gives x = 1002 and the text "inner
    // 1.2". SameInner repeats both formulas and must change with them.
    Ref<Inner> MakeInner(int32_t seed, int32_t k)
    {
        Ref<Inner> made = New<Inner>();
        made->x = seed * 1000 + k;
        made->text = NewString("inner " + std::to_string(seed) + "." + std::to_string(k));
        return made;
    }

    bool SameInner(const Ref<Inner>& inner, int32_t seed, int32_t k)
    {
        return inner.Get() != nullptr && inner->x == seed * 1000 + k &&
               Utf8(inner->text) == "inner " + std::to_string(seed) + "." + std::to_string(k);
    }

    // Left, right, top, bottom.
    std::vector<int32_t> Offsets(int32_t seed, int32_t k) { return {seed + k, -seed, 40 + k, 1 << 20}; }

    // The order of sides is that of Offsets: seed 1 with k = 0 gives left 1, right -1, top 40,
    // bottom 1048576. The four values differ, so two swapped sides are found by SameOffset.
    void DressOffset(MorvaEngine::RectOffset& offset, int32_t seed, int32_t k)
    {
        const std::vector<int32_t> sides = Offsets(seed, k);
        offset.set_left(sides[0]);
        offset.set_right(sides[1]);
        offset.set_top(sides[2]);
        offset.set_bottom(sides[3]);
    }

    bool SameOffset(const Ref<MorvaEngine::RectOffset>& offset, int32_t seed, int32_t k)
    {
        return offset.Get() != nullptr &&
               (std::vector<int32_t>{offset->get_left(), offset->get_right(), offset->get_top(), offset->get_bottom()} == Offsets(seed, k));
    }

    // Used on both sides: the builder dresses the native curve behind a managed wrapper, and Awake
    // dresses a plain native one to compare with. AssignSorted takes the keys as already in order,
    // so their times must rise: 0, 0.5, 2. The two infinity modes differ so that a swap shows.
    void DressCurve(AnimationCurve<float>& curve, int32_t seed)
    {
        AnimationCurve<float>::KeyframeType keys[3] = {{0.0f, (float)seed}, {0.5f, -2.0f}, {2.0f, 5.0f * (float)seed}};
        keys[1].inSlope = 1.5f;
        keys[1].outSlope = -0.5f;
        curve.AssignSorted(keys, 3);
        curve.SetPreInfinity(1);
        curve.SetPostInfinity(2);
    }

    // A missing wrapper and a wrapper without a native curve both count as different. An expected
    // curve without keys is allowed: the loop then does nothing, and the key count, the infinity
    // modes and the rotation order decide.
    bool SameCurve(const Ref<MorvaEngine::AnimationCurve>& wrapper, const AnimationCurve<float>& expected)
    {
        if (wrapper.Get() == nullptr || wrapper->GetNativePtr() == nullptr)
            return false;
        const AnimationCurve<float>& curve = *static_cast<const AnimationCurve<float>*>(wrapper->GetNativePtr());
        if (curve.GetKeyCount() != expected.GetKeyCount() || curve.GetPreInfinity() != expected.GetPreInfinity() ||
            curve.GetPostInfinity() != expected.GetPostInfinity() || curve.GetRotationOrder() != expected.GetRotationOrder())
            return false;
        for (int i = 0; i < curve.GetKeyCount(); ++i)
        {
            if (!Same(curve.GetKey(i), expected.GetKey(i)))
                return false;
        }
        return true;
    }

    // Three colour keys against two alpha keys, at partly different times, so mixing up the two
    // sets or their counts shows. The seed enters through the green of the middle key: 0.125 for
    // seed 1, 0.25 for seed 2.
    void DressGradient(Gradient& gradient, int32_t seed)
    {
        const GradientColorKey colors[3] = {{ColorRGBAf(1.0f, 0.0f, 0.25f, 1.0f), 0.0f},
                                            {ColorRGBAf(0.5f, 0.125f * (float)seed, 0.0f, 1.0f), 0.5f},
                                            {ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f}};
        const GradientAlphaKey alphas[2] = {{0.25f, 0.0f}, {1.0f, 0.75f}};
        gradient.SetColorKeys(colors, 3);
        gradient.SetAlphaKeys(alphas, 2);
        gradient.SetMode(Gradient::kModeFixed);
    }

    bool SameGradient(const Ref<MorvaEngine::Gradient>& wrapper, const Gradient& expected)
    {
        if (wrapper.Get() == nullptr || wrapper->GetNativePtr() == nullptr)
            return false;
        const Gradient& gradient = *static_cast<const Gradient*>(wrapper->GetNativePtr());
        if (gradient.GetMode() != expected.GetMode() || gradient.GetNumColorKeys() != expected.GetNumColorKeys() ||
            gradient.GetNumAlphaKeys() != expected.GetNumAlphaKeys())
            return false;
        // Runs over the full key capacity, not just the keys in use. Slots past the third must
        // therefore also match those of a freshly made gradient dressed the same way.
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            if (!Same(gradient.GetKey(i), expected.GetKey(i)) || gradient.GetColorTime(i) != expected.GetColorTime(i) ||
                gradient.GetAlphaTime(i) != expected.GetAlphaTime(i))
                return false;
        }
        return true;
    }

    // The lengths are compared first, so the index stays inside both containers. As same is a
    // plain function pointer, callers must spell out T and V: a lambda converts to the pointer
    // only once those types are known.
    template<class T, class V>
    bool SameElements(const Ref<Array<T>>& array, const std::vector<V>& expected, bool (*same)(const T&, const V&))
    {
        if (array.Get() == nullptr || array->get_Length() != (int32_t)expected.size())
            return false;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            if (!same(array->at((int32_t)i), expected[i]))
                return false;
        }
        return true;
    }

    // A null reference and a wrapper whose engine object is gone both give "<null>". Comparing
    // names thus also proves that a reference leads to a live object, and it works across the two
    // runs, where pointers would not.
    std::string NameOf(const Ref<MorvaEngine::Object>& object)
    {
        return object.Get() != nullptr && MorvaEngine::Object::op_Implicit(object) ? Utf8(object->get_name()) : "<null>";
    }

    // T is the caller's claim about the object and has to fit it, as in TransformOf, which passes
    // the result of QueryTransform.
    template<class T>
    Ref<T> WrapperOf(Object* object)
    {
        return Ref<T>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(object)));
    }

    // A name that is not found gives a null reference instead of a failure here; Awake in the
    // player then reports the field as different.
    Ref<MorvaEngine::Transform> TransformOf(const char* gameObject)
    {
        GameObject* found = scenario::FindGameObject(gameObject);
        return found != nullptr ? WrapperOf<MorvaEngine::Transform>(found->QueryTransform()) : Ref<MorvaEngine::Transform>();
    }
}

// [SECTION] Reading the fields back in the player
void FieldProbe::Awake()
{
    // The seed is itself a loaded field and the base of the expected values. Should it be lost,
    // the report carries the wrong probe number and the final comparison fails on that alone.
    const std::string who = "probe " + std::to_string(seed);
    Lines differing;
    auto expect = [&](bool same, const char* field) {
        if (!same)
            differing.push_back(field);
    };
    // Counts the rows exactly as FillProbe does. The first row expands to expect(Same(flag,
    // Sample<bool>(seed, slot++)), "flag"), so a mismatch is reported under the field's own name.
    int32_t slot = 0;
#define PROBE_CHECK(Type, name) expect(Same(name, Sample<Type>(seed, slot++)), #name);
    PROBE_PLAIN_FIELDS(PROBE_CHECK)
#undef PROBE_CHECK
    expect(Utf8(text) == Text(seed), "text");
    AnimationCurve<float> expectedCurve;
    DressCurve(expectedCurve, seed);
    expect(SameCurve(curve, expectedCurve), "curve");
    Gradient expectedGradient;
    DressGradient(expectedGradient, seed);
    expect(SameGradient(gradient, expectedGradient), "gradient");
    expect(SameOffset(offset, seed, 0), "offset");
    expect(Same(outer, MakeOuter(seed, 0)), "outer");
    expect(SameInner(inner, seed, 0), "inner");

    expect(SameElements<int32_t, int32_t>(ints, Ints(seed), [](const int32_t& a, const int32_t& b) { return a == b; }), "ints");
    expect(SameElements<bool, bool>(switches, Switches(seed), [](const bool& a, const bool& b) { return a == b; }), "switches");
    expect(SameElements<Ref<System::String>, std::string>(
               texts, Texts(seed), [](const Ref<System::String>& a, const std::string& b) { return a.Get() != nullptr && Utf8(a) == b; }),
           "texts");
    // The slot numbers 100 to 103 here and below are written out by hand and must equal those in
    // FillProbe. They lie above the plain rows, whose slots end at 23.
    expect(SameElements<Vector3, Vector3>(path, {Sample<Vector3>(seed, 100), Sample<Vector3>(seed, 101)}, &Same<Vector3>), "path");
    expect(SameElements<Matrix4x4, Matrix4x4>(matrices, {Sample<Matrix4x4>(seed, 102)}, &Same<Matrix4x4>), "matrices");
    expect(SameElements<Outer, Outer>(outers, {MakeOuter(seed, 1), MakeOuter(seed, 2)}, &Same<Outer>), "outers");
    expect(inners.Get() != nullptr && inners->get_Length() == 2 && SameInner(inners->at(0), seed, 1) && SameInner(inners->at(1), seed, 2),
           "inners");
    expect(offsets.Get() != nullptr && offsets->get_Length() == 2 && SameOffset(offsets->at(0), seed, 1) &&
               SameOffset(offsets->at(1), seed, 2),
           "offsets");
    bool sameNumbers = numbers.Get() != nullptr && numbers->get_Count() == (int32_t)Numbers(seed).size();
    // The flag in the loop condition stops at the first mismatch and also keeps a null list from
    // being touched.
    for (int32_t i = 0; sameNumbers && i < numbers->get_Count(); ++i)
        sameNumbers = numbers->get_Item(i) == Numbers(seed)[(size_t)i];
    expect(sameNumbers, "numbers");
    expect(innerList.Get() != nullptr && innerList->get_Count() == 1 && SameInner(innerList->get_Item(0), seed, 3), "innerList");

    expect(NameOf(host) == "Main", "host");
    expect(NameOf(hand) == "Hand", "hand");
    // The first script refers to itself, the second to the first.
    expect(peer.Get() != nullptr && (seed == 1 ? peer.Get() == this : peer->seed == 1), "peer");
    expect(nothing.Get() == nullptr, "nothing");
    // The builder fills three of the four elements, so the last one must be an existing but null
    // element; a chain cut to length 3 fails.
    bool sameChain = chain.Get() != nullptr && chain->get_Length() == 4;
    const char* const links[] = {"Main", "Arm", "Hand", "<null>"};
    for (int32_t i = 0; sameChain && i < 4; ++i)
        sameChain = NameOf(chain->at(i)) == links[i];
    expect(sameChain, "chain");
    expect(Same(exposed.exposedName, Sample<TestEngine::PropertyName>(seed, 103)) && NameOf(exposed.defaultValue) == "Arm", "exposed");

    expect(noText.Get() != nullptr && noText->get_Length() == 0, "noText");
    // The rule for null fields holds one level down as well: the new Inner has x = 0, and its text
    // is an empty string, not null.
    expect(noInner.Get() != nullptr && noInner->x == 0 && noInner->text.Get() != nullptr && noInner->text->get_Length() == 0, "noInner");
    expect(noInners.Get() != nullptr && noInners->get_Length() == 0, "noInners");
    expect(SameCurve(noCurve, AnimationCurve<float>()), "noCurve");

    // The differences are collected first so that the awake line comes before them. A script
    // without differences adds exactly one line, which is what CheckScriptFields expects.
    Events().push_back(who + ": awake");
    for (const std::string& field : differing)
        Events().push_back(who + ": " + field + " differs");
}

namespace
{
    // [SECTION] The data folder
    // The sibling that the builder made first, found by its seed.
    Ref<FieldProbe> ProbeOfSeed(int32_t seed)
    {
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<::ManagedBehaviour>(), all);
        // The search returns behaviours of any script, so the cast with As filters out those that
        // are not a FieldProbe. When no seed matches, the result is a null reference.
        for (Object* object : all)
        {
            Ref<FieldProbe> probe = As<FieldProbe>(
                Ref<System::Object>::FromObject(reinterpret_cast<QuoraxObject*>(static_cast<ManagedBehaviour*>(object)->GetInstance())));
            if (probe.Get() != nullptr && probe->seed == seed)
                return probe;
        }
        return Ref<FieldProbe>();
    }

    // T and V must be named by the caller for the lambda to convert to make. V is the plain C++
    // form and T the element stored, for example std::string and Ref<System::String>.
    template<class T, class V>
    Ref<Array<T>> ArrayOf(const std::vector<V>& values, T (*make)(const V&))
    {
        Ref<Array<T>> array = Array<T>::New((int32_t)values.size());
        for (size_t i = 0; i < values.size(); ++i)
            array->at((int32_t)i) = make(values[i]);
        return array;
    }

    Ref<MorvaEngine::AnimationCurve> NewCurve(int32_t seed)
    {
        Ref<MorvaEngine::AnimationCurve> curve = New<MorvaEngine::AnimationCurve>();
        // Writes straight into the native curve behind the wrapper, so it relies on the managed
        // constructor having created one.
        DressCurve(*static_cast<AnimationCurve<float>*>(curve->GetNativePtr()), seed);
        return curve;
    }

    Ref<MorvaEngine::RectOffset> NewOffset(int32_t seed, int32_t k)
    {
        Ref<MorvaEngine::RectOffset> offset = New<MorvaEngine::RectOffset>();
        DressOffset(*offset, seed, k);
        return offset;
    }

    void FillProbe(ScriptingObjectPtr instance, void* userData)
    {
        FieldProbe& probe = *reinterpret_cast<FieldProbe*>(instance);
        // userData is not an address: it carries the small number that ScenarioOptions packed into
        // the pointer, so it must not be dereferenced.
        const int32_t seed = (int32_t)(intptr_t)userData;
        // Set before anything else, because ProbeOfSeed recognises a script by this field when its
        // sibling is filled later.
        probe.seed = seed;
        int32_t slot = 0;
#define PROBE_FILL(Type, name) probe.name = Sample<Type>(seed, slot++);
        PROBE_PLAIN_FIELDS(PROBE_FILL)
#undef PROBE_FILL
        probe.text = NewString(Text(seed));
        probe.curve = NewCurve(seed);
        probe.gradient = New<MorvaEngine::Gradient>();
        DressGradient(*static_cast<Gradient*>(probe.gradient->GetNativePtr()), seed);
        probe.offset = NewOffset(seed, 0);
        probe.outer = MakeOuter(seed, 0);
        probe.inner = MakeInner(seed, 0);

        probe.ints = ArrayOf<int32_t, int32_t>(Ints(seed), [](const int32_t& v) { return v; });
        probe.switches = ArrayOf<bool, bool>(Switches(seed), [](const bool& v) { return v; });
        probe.texts = ArrayOf<Ref<System::String>, std::string>(Texts(seed), [](const std::string& v) { return NewString(v); });
        probe.path =
            ArrayOf<Vector3, Vector3>({Sample<Vector3>(seed, 100), Sample<Vector3>(seed, 101)}, [](const Vector3& v) { return v; });
        probe.matrices = ArrayOf<Matrix4x4, Matrix4x4>({Sample<Matrix4x4>(seed, 102)}, [](const Matrix4x4& v) { return v; });
        probe.outers = ArrayOf<Outer, Outer>({MakeOuter(seed, 1), MakeOuter(seed, 2)}, [](const Outer& v) { return v; });
        probe.inners = Array<Ref<Inner>>::New(2);
        probe.inners->at(0) = MakeInner(seed, 1);
        probe.inners->at(1) = MakeInner(seed, 2);
        probe.offsets = Array<Ref<MorvaEngine::RectOffset>>::New(2);
        probe.offsets->at(0) = NewOffset(seed, 1);
        probe.offsets->at(1) = NewOffset(seed, 2);
        probe.numbers = New<ManagedList<int32_t>>();
        for (int32_t number : Numbers(seed))
            probe.numbers->Add(number);
        probe.innerList = New<ManagedList<Ref<Inner>>>();
        probe.innerList->Add(MakeInner(seed, 3));

        // The scene objects are looked up in the builder's own run; what reaches the player is the
        // reference as written into the level.
        GameObject* main = scenario::FindGameObject("Main");
        probe.host = main != nullptr ? WrapperOf<MorvaEngine::GameObject>(main) : Ref<MorvaEngine::GameObject>();
        probe.hand = TransformOf("Hand");
        // The second script can find the first only if that one has already been filled. This
        // depends on the order of the components in ScenarioOptions.
        probe.peer = seed == 1 ? Ref<FieldProbe>(&probe) : ProbeOfSeed(1);
        probe.chain = Array<Ref<MorvaEngine::Transform>>::New(4);
        probe.chain->at(0) = TransformOf("Main");
        probe.chain->at(1) = TransformOf("Arm");
        probe.chain->at(2) = TransformOf("Hand");
        probe.exposed.exposedName = Sample<TestEngine::PropertyName>(seed, 103);
        probe.exposed.defaultValue = TransformOf("Arm");
    }

    // The first script on the built-in root "Main", the second on a new root "Fields".
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"FieldProbe", "", "TestScripts.dll", 0});
        // Both components share FillProbe as their callback and differ in the game object and in
        // the seed, which travels as a pointer-sized integer.
        auto component = [](const char* gameObject, intptr_t seed) {
            DataFolderScriptComponent entry;
            entry.gameObject = gameObject;
            entry.setFields = &FillProbe;
            entry.userData = reinterpret_cast<void*>(seed);
            return entry;
        };
        // Seed 1 has to stay first: filling seed 2 looks for it, and the expected lines in
        // CheckScriptFields name probe 1 before probe 2.
        options.m_ScriptComponents.push_back(component("Main", 1));
        options.m_ScriptComponents.push_back(component("Fields", 2));
        return options;
    }

    // [SECTION] The player
    void CheckScriptFields(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        // The Awake calls have run by the time StartPlayer returns, so the list is complete and is
        // copied before the further frame below.
        const Lines loaded = Events();
        scenario::Print("after loading", loaded);
        // A field that differs adds a line and so breaks the equality; the lines printed just
        // before tell which one it was. The extra parentheses keep the comma inside the braces
        // from splitting the macro's argument.
        CHECK((loaded == Lines{"probe 1: awake", "probe 2: awake"}));

        GetInputManager().RequestQuit();
        scenario::Frame();
    }
}

int main(int argc, char** argv)
{
    // One program plays both parts, with ScenarioOptions describing the data to build and
    // CheckScriptFields running the player, so both sides use the same registrations and the same
    // value formulas.
    return scenario::Run(argc, argv, {"morva_script_fields", &ScenarioOptions, &CheckScriptFields, "script fields scenario passed"});
}
