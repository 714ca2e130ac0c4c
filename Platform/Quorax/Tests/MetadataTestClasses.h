/*
 * Supplies sample types for the shapes a metadata registry has to describe: attributes, a 64-bit
 * enum, a value type holding a reference, interfaces, nested classes, overloads and templates.
 * Macros in the types state namespace, name and bases; member lists come separately, from the
 * registering unit for ordinary classes and from the QUORAX_DESCRIBE blocks here for templates,
 * whose descriptions must be visible where they are instantiated. Interface calls pass through a
 * table of function pointers chosen by the implementing class. The tests compare member positions,
 * counts and byte offsets, so adding or reordering members here also changes expected values
 * there.
 */
#pragma once
// Managed classes of the metadata and reflection tests, registered in
// MetadataTestClasses.cpp into the image "QuoraxTests.dll".

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace QuoraxTests
{
    using namespace quorax;

    class MarkerAttribute : public System::Attribute
    {
        QUORAX_CLASS(MarkerAttribute, "QuoraxTests", "MarkerAttribute", System::Attribute)
    };

    // Not inherited by derived classes.
    class LocalAttribute : public System::Attribute
    {
        QUORAX_CLASS(LocalAttribute, "QuoraxTests", "LocalAttribute", System::Attribute)
    };

    class NamedAttribute : public System::Attribute
    {
        QUORAX_CLASS(NamedAttribute, "QuoraxTests", "NamedAttribute", System::Attribute)

    public:
        NamedAttribute(Ref<System::String> name, int32_t order, Ref<System::Type> type)
        {
            m_Name = name;
            m_Order = order;
            m_Type = type;
        }
        Ref<System::String> m_Name;
        int32_t m_Order;
        Ref<System::Type> m_Type;
    };

    enum class WideEnum : int64_t
    {
        Small = 1,
        // Two to the power 40 is 1,099,511,627,776, which does not fit in 32 bits; cut down to 32
        // bits it would become 0.
        Large = 1ll << 40,
    };
    QUORAX_ENUM(WideEnum, "QuoraxTests", "WideEnum")

    struct Point
    {
        QUORAX_STRUCT(Point, "QuoraxTests", "Point")
        float x, y;
        Ref<System::Object> tag;  // a reference inside a value type
        float Length2() const { return x * x + y * y; }
    };

    class ICounter
    {
        QUORAX_INTERFACE(ICounter, "QuoraxTests", "ICounter")

    public:
        struct Table
        {
            int32_t (*Next)(QuoraxObject* self);
        };
        // One constant table exists per implementing class C. The lambda captures nothing, so it
        // converts to a plain function pointer; it turns the untyped self back into a C and calls
        // that class's own Next(), which therefore needs no virtual declaration.
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) { return Self<C>(self)->Next(); } };
        // A call on an ICounter takes the table entry of the object behind it. For a Dog this ends
        // in Dog::Next(), which raises m_Counter and returns the new value.
        int32_t Next() { return QuoraxTable().Next(QuoraxThis()); }
    };

    // Several fields are public in C++ but registered as private, such as m_Age. The tests take
    // their addresses from outside the class to work out expected offsets, so making them private
    // here would stop the tests from compiling.
    class Animal : public System::Object
    {
        QUORAX_CLASS(Animal, "QuoraxTests", "Animal", System::Object)

    public:
        class Leg : public System::Object
        {
            QUORAX_CLASS(Leg, "QuoraxTests", "Leg", System::Object)

        public:
            int32_t length;
        };
        class Tail : public System::Object
        {
            QUORAX_CLASS(Tail, "QuoraxTests", "Tail", System::Object)
        };

        virtual Ref<System::String> Speak() { return QUORAX_STR("..."); }
        virtual int32_t Legs() { return 4; }
        int32_t Add(int32_t a, int32_t b) { return a + b; }
        // The extra 1000 makes the two overloads tell themselves apart by result: 2 and 3 give 5
        // as int32_t but 1005 as int64_t.
        int64_t Add(int64_t a, int64_t b) { return a + b + 1000; }
        static int32_t Count() { return s_Count; }
        int32_t get_Age() const { return m_Age; }
        void set_Age(int32_t value) { m_Age = value; }

        static constexpr int32_t kMaxLegs = 8;
        // An inline static has one address across all units that include this header, which the
        // tests rely on when they compare the registered static address with &Animal::s_Count.
        static inline int32_t s_Count;
        static inline Ref<System::Object> s_Keeper;

        Ref<System::String> m_Name;  // public
        int32_t m_Age;
        Point m_Home;
        Ref<quorax::Array<Ref<System::Object>>> m_Items;

    private:
        void Feed(Ref<System::Object> food)
        {
            m_LastFood = food;
            ++m_Meals;
        }
        void Sleep() { ++m_Naps; }
        void Fail() { Throw(New<System::InvalidOperationException>(QUORAX_STR("no"))); }
        int32_t Double(int32_t value) { return value * 2; }
        void Bump(int32_t& value) { value += 1; }

    public:
        Ref<System::Object> m_LastFood;
        int32_t m_Meals, m_Naps;
        int32_t m_NotSerialized;
        int32_t m_ReadOnly;
        WideEnum m_Wide;
    };

    class Dog final : public Animal
    {
        QUORAX_CLASS(Dog, "QuoraxTests", "Dog", Animal, ICounter)

    public:
        Ref<System::String> Speak() override { return QUORAX_STR("Woof"); }
        int32_t Next() { return ++m_Counter; }
        int32_t m_Counter;
    };

    // A generic interface, and a generic value type.
    template<class T>
    class ISource
    {
        QUORAX_GENERIC_INTERFACE(ISource, "QuoraxTests.dll", "QuoraxTests", "ISource`1")

    public:
        struct Table
        {
            T (*Get)(QuoraxObject* self, int32_t index);
        };
        // As with ICounter, the entry forwards to the implementing class, here with the index.
        // C::Get has to return something convertible to T.
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, int32_t index) { return Self<C>(self)->Get(index); } };
        T Get(int32_t index) { return this->QuoraxTable().Get(this->QuoraxThis(), index); }
    };

    template<class T>
    QUORAX_DESCRIBE(ISource<T>)
    {
        QUORAX_METHOD(Get);
    }

    template<class K, class V>
    struct Pair
    {
        QUORAX_GENERIC_STRUCT(Pair, "QuoraxTests.dll", "QuoraxTests", "Pair`2")
        K key;
        V value;
    };

    template<class K, class V>
    QUORAX_DESCRIBE(Pair<K, V>)
    {
        QUORAX_FIELD(key);
        QUORAX_FIELD(value);
    }

    // A generic class: its definition is "Box`1", every instantiation an instance.
    template<class T>
    class Box : public System::Object
    {
        QUORAX_GENERIC_CLASS(Box, "QuoraxTests.dll", "QuoraxTests", "Box`1", System::Object, ISource<T>)

    public:
        // Nested classes of a generic class are generic in its arguments: "Box`1+Lid", and a
        // class nested in that one, "Box`1+Lid+Hinge".
        class Lid : public System::Object
        {
            QUORAX_GENERIC_NESTED_CLASS(Lid, Box, "Lid", System::Object)

        public:
            class Hinge : public System::Object
            {
                QUORAX_GENERIC_NESTED_CLASS(Hinge, Lid, "Hinge", System::Object)

            public:
                int32_t m_Turns;
            };

            int32_t m_Shut;
            T m_Label;
        };
        class Latch : public System::Object  // listed after Lid
        {
            QUORAX_GENERIC_NESTED_CLASS(Latch, Box, "Latch", System::Object)
        };

        // Being static, the constant takes no room in an instance: m_Items still comes directly
        // after the object header, although kVersion is listed before it in the description.
        static constexpr int32_t kVersion = 1;
        Ref<quorax::Array<T>> m_Items;
        int32_t m_Count;
        // Reads through m_Items, which nothing in Box allocates, so the caller has to assign an
        // array before the first Get().
        T Get(int32_t index) { return m_Items->at(index); }
    };

    template<class T>
    QUORAX_DESCRIBE(Box<T>)
    {
        QUORAX_FIELD(kVersion, QUORAX_PRIVATE);
        QUORAX_FIELD(m_Items, QUORAX_PRIVATE);
        QUORAX_FIELD(m_Count, QUORAX_PRIVATE);
        QUORAX_METHOD(Get);
        QUORAX_NESTED(Lid);
        QUORAX_NESTED(Latch);
    }

    template<class T>
    QUORAX_DESCRIBE(Box<T>::Lid)
    {
        QUORAX_FIELD(m_Shut);
        QUORAX_FIELD(m_Label);
        QUORAX_NESTED(Hinge);
    }

    template<class T>
    QUORAX_DESCRIBE(Box<T>::Lid::Hinge)
    {
        QUORAX_FIELD(m_Turns);
    }

    template<class T>
    QUORAX_DESCRIBE(Box<T>::Latch)
    {
    }

    class Holder : public System::Object
    {
        QUORAX_CLASS(Holder, "QuoraxTests", "Holder", System::Object)

    public:
        Ref<Box<int32_t>> m_Numbers;  // naming the instance registers it
        Pair<int32_t, Ref<Dog>> m_Pair;
        // T appears in no parameter and cannot be deduced, so a caller or a registration has to
        // name it. The result is the type object of T, which shows which instance ran.
        template<class T>
        Ref<System::Type> Which() { return TypeOf<T>(); }
    };

    // An object that holds a block the collector scans but the metadata cannot describe.
    class Framed : public System::Object
    {
        QUORAX_CLASS(Framed, "QuoraxTests", "Framed", System::Object)

    public:
        void* m_Frame;
    };
}
