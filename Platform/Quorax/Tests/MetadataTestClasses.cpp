// The registering unit of the metadata tests' classes.
#include "Platform/Quorax/Tests/MetadataTestClasses.h"

using namespace QuoraxTests;

namespace
{
    // The generic templates spell the same file name as a literal in the header. The tests expect
    // their definitions in the image found by this name, so both spellings have to agree,
    // extension included.
    constexpr const char* kImage = "QuoraxTests.dll";
}

QUORAX_REGISTER(QuoraxTests::MarkerAttribute, kImage) {}

QUORAX_REGISTER(QuoraxTests::LocalAttribute, kImage)
{
    // The last argument, false, is the inherited setting: the attribute test reads it back as
    // arguments[2] and expects 0.
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::All, false, false);
}

QUORAX_REGISTER(QuoraxTests::NamedAttribute, kImage)
{
    QUORAX_FIELD(m_Name);
    QUORAX_FIELD(m_Order);
    QUORAX_FIELD(m_Type);
}

QUORAX_REGISTER_TYPE(QuoraxTests::WideEnum, kImage);

QUORAX_REGISTER(QuoraxTests::Point, kImage)
{
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(tag);
    QUORAX_METHOD(Length2);
}

QUORAX_REGISTER(QuoraxTests::ICounter, kImage)
{
    QUORAX_METHOD(Next);
}

QUORAX_REGISTER(QuoraxTests::Animal, kImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CLASS_ATTRIBUTE(QuoraxTests::MarkerAttribute);
    QUORAX_CLASS_ATTRIBUTE(QuoraxTests::LocalAttribute);
    // Third class attribute, so the tests find it at index 2. The values follow the parameter
    // order of NamedAttribute's constructor, which runs with them when an instance is requested.
    QUORAX_CLASS_ATTRIBUTE(QuoraxTests::NamedAttribute, "animal", 7, QUORAX_TYPEOF(QuoraxTests::Dog));
    QUORAX_FIELD(kMaxLegs);
    // The access recorded here comes from the option, not from C++: s_Count is public in the class
    // yet is reported as private.
    QUORAX_FIELD(s_Count, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Keeper, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Name, QUORAX_ATTRIBUTE(QuoraxTests::MarkerAttribute));
    QUORAX_FIELD(m_Age, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Home);
    QUORAX_FIELD(m_Items);
    QUORAX_FIELD(m_LastFood, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Meals, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Naps, QUORAX_PRIVATE);
    QUORAX_FIELD(m_NotSerialized, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ReadOnly, QUORAX_READONLY);
    QUORAX_FIELD(m_Wide);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Speak);
    QUORAX_METHOD(Legs);
    // The int32_t overload has to stay first, because a lookup of "Add" with two parameters
    // returns the first match.
    QUORAX_OVERLOAD(Add, int32_t(int32_t, int32_t));
    QUORAX_OVERLOAD(Add, int64_t(int64_t, int64_t));
    QUORAX_METHOD(Count);
    QUORAX_METHOD(get_Age);
    QUORAX_METHOD(set_Age);
    QUORAX_METHOD(Feed, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(QuoraxTests::MarkerAttribute));
    QUORAX_METHOD(Sleep, QUORAX_PRIVATE);
    QUORAX_METHOD(Fail, QUORAX_PRIVATE);
    QUORAX_METHOD(Double, QUORAX_PRIVATE);
    QUORAX_METHOD(Bump, QUORAX_PRIVATE);
    QUORAX_NESTED(QuoraxTests::Animal::Leg);
    QUORAX_NESTED(QuoraxTests::Animal::Tail);
}

QUORAX_REGISTER(QuoraxTests::Animal::Leg, kImage)
{
    QUORAX_FIELD(length);
}

QUORAX_REGISTER(QuoraxTests::Animal::Tail, kImage) {}

QUORAX_REGISTER(QuoraxTests::Dog, kImage)
{
    QUORAX_FIELD(m_Counter);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Speak);
    QUORAX_METHOD(Next);
    QUORAX_METHOD_NAMED(Next, "Advance", QUORAX_PRIVATE);
}

QUORAX_REGISTER(QuoraxTests::Holder, kImage)
{
    QUORAX_FIELD(m_Numbers);
    QUORAX_FIELD(m_Pair);
    // Two lines give three method records: the shared definition is listed ahead of the Dog
    // instance.
    QUORAX_GENERIC_METHOD(Which, (QuoraxTests::Dog));
    QUORAX_GENERIC_METHOD(Which, (int32_t));
}

QUORAX_REGISTER(QuoraxTests::Framed, kImage)
{
    QUORAX_FIELD(m_Frame, QUORAX_SCAN_CONSERVATIVELY);
}
