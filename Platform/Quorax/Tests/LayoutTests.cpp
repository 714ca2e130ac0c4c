// The object layout engine code reads, checked by reading raw bytes of objects made in
// C++ (New<T>, Box, Array<T>::New, QUORAX_STR) and through the engine-facing functions.
#include <string.h>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace layout_tests
{

using namespace quorax_test;

namespace
{
    // The fields alternate narrow and wide types so that alignment has to leave gaps: m_Int at 16
    // is followed by four padding bytes before m_Long at 24, and m_Byte at 40 by seven before
    // m_Double at 48. The tests read raw bytes at these offsets, so adding or moving a field means
    // changing the asserts and the tests together.
    class Probe : public System::Object
    {
        QUORAX_CLASS(Probe, "QuoraxTests", "Probe", System::Object)

    public:
        // A value that only the constructor sets: 7 marks a constructed object, 0 one that was
        // merely allocated.
        Probe() { m_Int = 7; }

        int32_t m_Int;
        int64_t m_Long;
        Ref<System::Object> m_Ref;
        uint8_t m_Byte;
        double m_Double;
    };

    class OtherProbe : public System::Object
    {
        QUORAX_CLASS(OtherProbe, "QuoraxTests", "OtherProbe", System::Object)
    };

    // An engine-object wrapper: the native pointer is its first field.
    class WrapperProbe : public System::Object
    {
        QUORAX_CLASS(WrapperProbe, "QuoraxTests", "WrapperProbe", System::Object)

    public:
        void* m_CachedPtr;
    };

    // Two four-byte fields without padding, 8 bytes in all. Boxed, a is at 16 and b at 20; in an
    // array, element 1 starts at 32 + 8 = 40.
    struct Pair
    {
        QUORAX_STRUCT(Pair, "QuoraxTests", "Pair")
        int32_t a;
        float b;
    };

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(sizeof(QuoraxObject) == 16);
    static_assert(offsetof(Probe, m_Int) == 16);
    static_assert(offsetof(Probe, m_Long) == 24);
    static_assert(offsetof(Probe, m_Ref) == 32);
    static_assert(offsetof(Probe, m_Byte) == 40);
    static_assert(offsetof(Probe, m_Double) == 48);
    static_assert(offsetof(WrapperProbe, m_CachedPtr) == 16);
    // The header, the bounds word at 16 and the length at 24 fill 32 bytes, so elements start
    // right behind the struct.
    static_assert(sizeof(QuoraxArray) == 32);
    // A Ref is one pointer wide, which lets the tests read a Ref field or array slot as a plain
    // pointer.
    static_assert(sizeof(Ref<Probe>) == sizeof(void*));
#pragma GCC diagnostic pop

    // Copies the bytes out instead of dereferencing a cast pointer, which would break the aliasing
    // rules. Nothing checks the range: offset + sizeof(T) must lie inside the object, and T must
    // match the field's width.
    template<class T>
    T Read(const void* object, size_t offset)
    {
        T value;
        memcpy(&value, static_cast<const char*>(object) + offset, sizeof(T));
        return value;
    }
}

TEST(QuoraxLayout, HeaderWordZeroIsTheClassVtableAndWordEightTheMonitorMadeOnFirstLock)
{
    Ref<Probe> a = New<Probe>();
    Ref<Probe> b = New<Probe>();
    Ref<OtherProbe> c = New<OtherProbe>();
    QuoraxObject* raw = QuoraxObjectNew(ClassOf<Probe>());

    const void* vtable = Read<const void*>(a.Get(), 0);
    EXPECT_EQ(vtable, Read<const void*>(b.Get(), 0));
    EXPECT_EQ(vtable, Read<const void*>(raw, 0)) << "the raw factory sets the same vtable";
    // Without a second class, a word that is equal in every object would pass too.
    EXPECT_NE(vtable, Read<const void*>(c.Get(), 0));
    EXPECT_EQ(QuoraxObjectGetClass(raw), ClassOf<Probe>());

    // Has to be read before the first enter, which fills the word.
    EXPECT_EQ(Read<const void*>(a.Get(), 8), nullptr);
    QuoraxMonitorEnter(a.GetObject());
    const void* monitor = Read<const void*>(a.Get(), 8);
    QuoraxMonitorExit(a.GetObject());
    EXPECT_NE(monitor, nullptr);
    // The lock was fully released in between, so an equal pointer shows that exit leaves the
    // monitor attached to the object.
    QuoraxMonitorEnter(a.GetObject());
    EXPECT_EQ(Read<const void*>(a.Get(), 8), monitor) << "made once";
    QuoraxMonitorExit(a.GetObject());
}

TEST(QuoraxLayout, FieldsFollowTheHeaderInDeclarationOrder)
{
    Ref<Probe> probe = New<Probe>();
    Ref<OtherProbe> other = New<OtherProbe>();
    // m_Int keeps the constructor's 7, and the other fields get values that differ from each
    // other, so swapped offsets would show.
    probe->m_Long = -5;
    probe->m_Ref = other;
    probe->m_Byte = 0xAB;
    probe->m_Double = 2.5;
    EXPECT_EQ(Read<int32_t>(probe.Get(), 16), 7);
    EXPECT_EQ(Read<int64_t>(probe.Get(), 24), -5);
    EXPECT_EQ(Read<const void*>(probe.Get(), 32), other.Get());
    EXPECT_EQ(Read<uint8_t>(probe.Get(), 40), 0xAB);
    EXPECT_EQ(Read<double>(probe.Get(), 48), 2.5);

    Ref<WrapperProbe> wrapper = New<WrapperProbe>();
    int native = 0;
    wrapper->m_CachedPtr = &native;
    EXPECT_EQ(Read<const void*>(wrapper.Get(), 16), &native);
}

TEST(QuoraxLayout, NoConstructorMeansZerosAndTheDefaultConstructorRunsOnTheRawObject)
{
    QuoraxObject* raw = QuoraxObjectNew(ClassOf<Probe>());
    EXPECT_EQ(Read<int32_t>(raw, 16), 0);
    EXPECT_EQ(Read<int64_t>(raw, 24), 0);
    EXPECT_EQ(Read<const void*>(raw, 32), nullptr);
    // Works in place on memory that already exists: the same object's m_Int goes from 0 to 7.
    QuoraxObjectRunDefaultConstructor(raw);
    EXPECT_EQ(Read<int32_t>(raw, 16), 7);

    EXPECT_EQ(ClassOf<Probe>()->instanceSize, sizeof(Probe));
    // For a reference class valueSize is the width of a reference to it, while instanceSize covers
    // the whole object with its header. For the struct Pair, valueSize is the size of the data
    // itself.
    EXPECT_EQ(ClassOf<Probe>()->valueSize, sizeof(void*));
    EXPECT_EQ(ClassOf<Probe>()->parent, ClassOf<System::Object>());
}

TEST(QuoraxLayout, BoxedValueSitsAt16)
{
    // All four bytes differ, so a read that is shifted by a byte cannot match.
    const int32_t value = 0x12345678;
    QuoraxObject* box = QuoraxValueBox(ClassOf<int32_t>(), &value);
    EXPECT_EQ(Read<int32_t>(box, 16), value);
    // Unboxing gives a pointer into the box, not a copy of the value.
    EXPECT_EQ(QuoraxObjectUnbox(box), reinterpret_cast<char*>(box) + 16);
    EXPECT_EQ(FullName(QuoraxObjectGetClass(box)), "System.Int32");

    Ref<System::Object> boxedPair = Box(Pair{ 3, 1.5f });
    EXPECT_EQ(Read<int32_t>(boxedPair.Get(), 16), 3);
    EXPECT_EQ(Read<float>(boxedPair.Get(), 20), 1.5f);
    EXPECT_EQ(ClassOf<Pair>()->valueSize, sizeof(Pair));

    QuoraxObject* zero = QuoraxObjectNew(ClassOf<double>());
    EXPECT_EQ(Read<double>(zero, 16), 0.0) << "a raw value-type object is a box of zero";
}

TEST(QuoraxLayout, StringLengthAt16UnitsFrom20ThenAZeroUnit)
{
    // The two bytes C3 A9 are one UTF-16 unit, 0xE9, so six bytes of input give a length of 5: the
    // length counts units, not bytes.
    QuoraxString* made = QuoraxStringNew("h\xC3\xA9llo");
    EXPECT_EQ(Read<int32_t>(made, 16), 5);
    const char16_t expected[] = { u'h', 0xE9, u'l', u'l', u'o', 0 };
    // Goes one past the length on purpose: unit 5, at 20 + 2 * 5 = 30, is the terminator, which
    // the length leaves out.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Read<char16_t>(made, 20 + 2 * (size_t)i), expected[i]) << "unit " << i;
    EXPECT_EQ(QuoraxStringChars(made), reinterpret_cast<const char16_t*>(reinterpret_cast<char*>(made) + 20));

    Ref<QuoraxString> literal = QUORAX_STR("abc");
    EXPECT_EQ(Read<int32_t>(literal.Get(), 16), 3);
    EXPECT_EQ(Read<char16_t>(literal.Get(), 20), u'a');
    EXPECT_EQ(Read<char16_t>(literal.Get(), 26), 0);
}

TEST(QuoraxLayout, ArrayBoundsAt16LengthAt24ElementsFrom32)
{
    QuoraxArray* ints = QuoraxArrayNew(ClassOf<int32_t>(), 3);
    EXPECT_EQ(Read<const void*>(ints, 16), nullptr);
    EXPECT_EQ(Read<int32_t>(ints, 24), 3);
    // The same array seen through its typed class, so writes made with at() can be checked in the
    // raw bytes of ints.
    Ref<Array<int32_t>> typed = Cast<Array<int32_t>>(Ref<System::Object>(ints));
    typed->at(0) = 10;
    typed->at(2) = 30;
    EXPECT_EQ(Read<int32_t>(ints, 32), 10);
    EXPECT_EQ(Read<int32_t>(ints, 32 + 2 * 4), 30);
    EXPECT_EQ(QuoraxArrayLength(ints), 3);
    EXPECT_EQ(QuoraxArrayLength(nullptr), 0);

    Ref<Array<double>> doubles = Array<double>::New(4);
    doubles->at(3) = -1.25;
    EXPECT_EQ(Read<double>(doubles.Get(), 32 + 3 * 8), -1.25);

    Ref<Array<Pair>> pairs = Array<Pair>::New(2);
    pairs->at(1) = Pair{ 9, 4.0f };
    // Structs are stored inline, one sizeof(Pair) apart, and not as references to boxes.
    EXPECT_EQ(Read<int32_t>(pairs.Get(), 32 + sizeof(Pair)), 9);

    Ref<Array<Ref<System::Object>>> objects = Array<Ref<System::Object>>::New(2);
    Ref<Probe> probe = New<Probe>();
    objects->at(1) = probe;
    EXPECT_EQ(Read<const void*>(objects.Get(), 32 + 8), probe.Get());
    EXPECT_EQ(FullName(objects->QuoraxGetClass()), "System.Object[]");
    EXPECT_EQ(FullName(ints->QuoraxGetClass()), "System.Int32[]");
    // Asking for the array class again gives the same pointer, so classes can be compared by
    // address.
    EXPECT_EQ(ints->QuoraxGetClass(), QuoraxArrayClassOf(ClassOf<int32_t>()));
    EXPECT_EQ(ints->QuoraxGetClass()->elementClass, ClassOf<int32_t>());
}

TEST(QuoraxLayout, MemoryReusedAfterACollectionComesBackZeroed)
{
    constexpr int kCount = 20000;
    // The garbage is made in a scope of its own, so no Ref in this test's frame still names it
    // when the collection runs. The second loop asks for the same sizes and counts, so it can be
    // served from that memory.
    RunAttached([] {
        for (int i = 0; i < kCount; ++i)
        {
            Ref<Probe> dirty = New<Probe>();
            dirty->m_Long = -1;
            dirty->m_Byte = 0xFF;
            dirty->m_Double = 1.0;
            Ref<Array<int64_t>> numbers = Array<int64_t>::New(4);
            numbers->at(3) = -1;
        }
    });
    CollectAll();
    // Counted instead of expected one by one, so a failure gives one number and not thousands of
    // messages.
    int dirtyObjects = 0;
    for (int i = 0; i < kCount; ++i)
    {
        QuoraxObject* raw = QuoraxObjectNew(ClassOf<Probe>());
        // Made raw because a constructor would write to the fields; offset 8 checks that no old
        // monitor is left either.
        if (Read<int64_t>(raw, 24) != 0 || Read<uint8_t>(raw, 40) != 0 || Read<double>(raw, 48) != 0.0 || Read<const void*>(raw, 8) != nullptr)
            ++dirtyObjects;
        Ref<Array<int64_t>> numbers = Array<int64_t>::New(4);
        if (numbers->at(3) != 0)
            ++dirtyObjects;
    }
    EXPECT_EQ(dirtyObjects, 0);
}

}  // namespace layout_tests
