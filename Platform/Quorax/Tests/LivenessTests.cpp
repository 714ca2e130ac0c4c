// The reachability walk: which objects of a filter class managed code still references,
// through registered fields, inline value types, arrays, conservatively scanned blocks
// (coroutine frames) and statics; never through weak handles.
#include <algorithm>

#include "Platform/Quorax/Tests/MetadataTestClasses.h"

namespace liveness_tests
{

using namespace quorax;
using namespace quorax_test;
using namespace QuoraxTests;
using Leg = QuoraxTests::Animal::Leg;

namespace
{
    // Not registered: its fields are read conservatively.
    class Unlisted : public System::Object
    {
        QUORAX_CLASS(Unlisted, "QuoraxTests", "UnlistedHolder", System::Object)

    public:
        Ref<System::Object> m_Held;
        int64_t m_Number;
    };

    // What one walk reported, batch by batch.
    struct Walk
    {
        std::vector<QuoraxObject*> found;
        std::vector<int32_t> batches;

        static void Report(QuoraxObject** objects, int32_t count, void* userData)
        {
            Walk* walk = static_cast<Walk*>(userData);
            walk->found.insert(walk->found.end(), objects, objects + count);
            walk->batches.push_back(count);
        }

        bool Has(const Ref<QuoraxObject>& object) const
        {
            return std::count(found.begin(), found.end(), object.GetObject()) == 1;
        }
    };

    Walk WalkFrom(std::initializer_list<Ref<QuoraxObject>> roots, bool statics, const QuoraxClass* filter = ClassOf<Leg>(),
                  int32_t capacity = 100)
    {
        Walk walk;
        QuoraxLivenessState* state = QuoraxLivenessBegin(filter, capacity, &Walk::Report, &walk);
        for (const Ref<QuoraxObject>& root : roots)
            QuoraxLivenessFromRoot(state, root.GetObject());
        if (statics)
            QuoraxLivenessFromStatics(state);
        QuoraxLivenessEnd(state);
        return walk;
    }

    Ref<Leg> NewLeg(int32_t length)
    {
        Ref<Leg> leg = New<Leg>();
        leg->length = length;
        return leg;
    }
}

TEST(Liveness, FindsObjectsThroughFieldsValueTypesAndArrays)
{
    Ref<Animal> animal = New<Animal>();
    Ref<Leg> byField = NewLeg(1);
    Ref<Leg> inValue = NewLeg(2);
    Ref<Leg> inArray = NewLeg(3);
    Ref<Leg> inValueArray = NewLeg(4);
    Ref<Leg> deeper = NewLeg(5);
    Ref<Leg> unreferenced = NewLeg(6);
    animal->m_LastFood = byField;
    animal->m_Home.tag = inValue;
    animal->m_Items = quorax::Array<Ref<QuoraxObject>>::New(3);
    animal->m_Items->at(1) = inArray;
    Ref<quorax::Array<Point>> points = quorax::Array<Point>::New(2);
    points->at(1).tag = inValueArray;
    animal->m_Items->at(2) = points;
    // An object reached on the way is read too: a second animal behind the first.
    Ref<Animal> second = New<Animal>();
    second->m_LastFood = deeper;
    animal->m_Items->at(0) = second;

    Walk walk = WalkFrom({ animal }, false);
    EXPECT_TRUE(walk.Has(byField));
    EXPECT_TRUE(walk.Has(inValue));
    EXPECT_TRUE(walk.Has(inArray));
    EXPECT_TRUE(walk.Has(inValueArray));
    EXPECT_TRUE(walk.Has(deeper));
    EXPECT_FALSE(walk.Has(unreferenced));
    EXPECT_EQ(walk.found.size(), 5u) << "only instances of the filter class, each once";
    EXPECT_FALSE(walk.Has(animal)) << "the root is no Leg";
}

TEST(Liveness, FindsObjectsThroughACoroutineFrame)
{
    // A frame is a collector block that is no object: its words are read conservatively.
    Ref<Framed> framed = New<Framed>();
    void* frame = QuoraxGCAllocateBlock(64);
    Ref<Leg> local = NewLeg(1);
    Ref<Leg> notAnObjectStart = NewLeg(2);
    static_cast<QuoraxObject**>(frame)[3] = local.GetObject();
    // A pointer into an object is no reference to it.
    static_cast<char**>(frame)[5] = reinterpret_cast<char*>(notAnObjectStart.GetObject()) + 8;
    framed->m_Frame = frame;

    Walk walk = WalkFrom({ framed }, false);
    EXPECT_TRUE(walk.Has(local));
    EXPECT_FALSE(walk.Has(notAnObjectStart));
}

TEST(Liveness, ReadsUnregisteredClassesConservatively)
{
    Ref<Unlisted> holder = New<Unlisted>();
    Ref<Leg> held = NewLeg(1);
    holder->m_Held = held;
    holder->m_Number = 0x1234;  // not an object address: ignored
    Walk walk = WalkFrom({ holder }, false);
    EXPECT_TRUE(walk.Has(held));
    EXPECT_EQ(walk.found.size(), 1u);
}

TEST(Liveness, FindsObjectsThroughStatics)
{
    Ref<Leg> kept = NewLeg(1);
    Animal::s_Keeper = kept;
    Walk walk = WalkFrom({}, true);
    Animal::s_Keeper = nullptr;
    EXPECT_TRUE(walk.Has(kept));
    Walk after = WalkFrom({}, true);
    EXPECT_FALSE(after.Has(kept));
}

TEST(Liveness, DoesNotFollowWeakHandles)
{
    Ref<Leg> weakOnly = NewLeg(1);
    QuoraxGCHandle weak = QuoraxGCHandleNewWeak(weakOnly.GetObject(), false);
    Ref<Animal> root = New<Animal>();
    Walk walk = WalkFrom({ root }, true);
    EXPECT_FALSE(walk.Has(weakOnly));
    // Once a field refers to it, it is found.
    root->m_LastFood = weakOnly;
    EXPECT_TRUE(WalkFrom({ root }, true).Has(weakOnly));
    QuoraxGCHandleFree(weak);
}

TEST(Liveness, FilterClassBatchesAndCycles)
{
    // Cycles end; derived classes of the filter count; null reports every object reached.
    Ref<Animal> a = New<Animal>();
    Ref<Dog> b = New<Dog>();
    a->m_LastFood = b;
    b->m_LastFood = a;
    Walk animals = WalkFrom({ a, b, a }, false, ClassOf<Animal>());
    EXPECT_TRUE(animals.Has(a));
    EXPECT_TRUE(animals.Has(b));
    EXPECT_EQ(animals.found.size(), 2u);
    Walk dogs = WalkFrom({ a }, false, ClassOf<Dog>());
    EXPECT_EQ(dogs.found.size(), 1u);

    a->m_Name = Str("a");
    Walk everything = WalkFrom({ a }, false, nullptr);
    EXPECT_TRUE(everything.Has(a->m_Name));
    EXPECT_TRUE(everything.Has(b));

    // Reports come in batches of at most the capacity; the end reports the rest.
    Ref<Animal> many = New<Animal>();
    many->m_Items = quorax::Array<Ref<QuoraxObject>>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        many->m_Items->at(i) = NewLeg(i);
    Walk batched = WalkFrom({ many }, false, ClassOf<Leg>(), 2);
    EXPECT_EQ(batched.found.size(), 5u);
    EXPECT_EQ(batched.batches, (std::vector<int32_t>{ 2, 2, 1 }));

    // Null roots and a null state are ignored.
    EXPECT_TRUE(WalkFrom({ nullptr }, false).found.empty());
    QuoraxLivenessFromRoot(nullptr, a.GetObject());
    QuoraxLivenessFromStatics(nullptr);
    QuoraxLivenessEnd(nullptr);
}

}  // namespace liveness_tests
