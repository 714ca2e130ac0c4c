// A managed class written the way managed subsystems write theirs (a script component
// with a static constructor, an interface, checked fields), exercised end to end.
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace managed_class_tests
{

using namespace quorax_test;

// Stand-ins for the scripting API's classes.
namespace MorvaEngine
{
    class ManagedBehaviour : public System::Object
    {
        QUORAX_CLASS(ManagedBehaviour, "MorvaEngine", "ManagedBehaviour", System::Object)

    public:
        // Must stay the first field: the static_assert further down pins it to offset 16.
        void* m_CachedPtr;
    };

    namespace EventSystems
    {
        class PointerEventData : public System::Object
        {
            QUORAX_CLASS(PointerEventData, "MorvaEngine.EventSystems", "PointerEventData", System::Object)

        public:
            int32_t clickCount;
        };

        class IPointerClickHandler
        {
            QUORAX_INTERFACE(IPointerClickHandler, "MorvaEngine.EventSystems", "IPointerClickHandler")

        public:
            // One function pointer per interface method. The object is passed explicitly as self,
            // because an implementing class does not have the interface as a C++ base.
            struct Table
            {
                void (*OnPointerClick)(QuoraxObject* self, Ref<PointerEventData> e);
            };
            // One table for each implementing class C. The lambda captures nothing, so it converts
            // to a plain function pointer; it turns self back into a C and calls that class's own
            // method.
            template<class C>
            static constexpr Table kTable = {
                [](QuoraxObject* self, Ref<PointerEventData> e) { Self<C>(self)->OnPointerClick(e); }
            };
            // The caller's side of the interface: it takes the table for the object behind this
            // reference and passes the object along. A click on a RoomTimer goes from here through
            // the lambda in kTable<RoomTimer> to RoomTimer::OnPointerClick.
            void OnPointerClick(Ref<PointerEventData> e) { QuoraxTable().OnPointerClick(QuoraxThis(), e); }
        };
    }
}

using MorvaEngine::EventSystems::IPointerClickHandler;
using MorvaEngine::EventSystems::PointerEventData;

// The interface is named only in QUORAX_CLASS, not among the C++ bases, so calls through
// IPointerClickHandler reach this class by its table and not by C++ inheritance.
class RoomTimer : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(RoomTimer, "", "RoomTimer", MorvaEngine::ManagedBehaviour, IPointerClickHandler)
    QUORAX_CCTOR(RoomTimer)

public:
    RoomTimer() { m_Limit = 30; }
    static Ref<RoomTimer> get_Instance()
    {
        // Has to come before the read of s_Instance: the static constructor fills that field, and
        // a first caller would otherwise get it still empty.
        TypeInit<RoomTimer>();
        return s_Instance;
    }
    virtual void OnPointerClick(Ref<PointerEventData> e)
    {
        // Each step here can raise: Div on a zero limit, the arrow on null seats, at() on an index
        // outside the array. With clickCount 5 and limit 2 the index is 2. m_Seat is stored before
        // the cast below, so a failed cast leaves the new seat in place with the old title.
        m_Seat = m_Seats->at(Div(e->clickCount, m_Limit));
        m_Title = Cast<System::String>(m_Tag);
    }

    int32_t Seat() const { return m_Seat; }
    // Replaces all three inputs together, so each test step can make exactly one of them bad.
    void SetUp(int32_t limit, Ref<Array<int32_t>> seats, Ref<System::Object> tag)
    {
        m_Limit = limit;
        m_Seats = seats;
        m_Tag = tag;
    }
    Ref<System::String> Title() const { return m_Title; }
    int32_t Limit() const { return m_Limit; }

private:
    int32_t m_Limit, m_Seat;
    Ref<Array<int32_t>> m_Seats;
    Ref<System::Object> m_Tag;
    Ref<System::String> m_Title;
    static inline Ref<RoomTimer> s_Instance;
};

// New runs the ordinary constructor too, so the shared instance starts with a limit of 30.
void RoomTimer::StaticConstructor() { s_Instance = New<RoomTimer>(); }

// Classes that give themselves flags (QUORAX_CLASS_FLAGS), and classes below them that do not.
namespace FlagTests
{
    class AbstractBase : public System::Object
    {
        QUORAX_CLASS(AbstractBase, "FlagTests", "AbstractBase", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
    };
    class Concrete : public AbstractBase
    {
        QUORAX_CLASS(Concrete, "FlagTests", "Concrete", AbstractBase)

    public:
        Concrete() { m_Value = 5; }
        int32_t m_Value;
    };
    // Two levels below the abstract class and without flags of its own; it also has no constructor
    // of its own, so m_Value = 5 must come from Concrete's.
    class ConcreteChild : public Concrete
    {
        QUORAX_CLASS(ConcreteChild, "FlagTests", "ConcreteChild", Concrete)
    };
    // Abstract below a concrete parent, the reverse of Concrete: the flag follows the class's own
    // declaration in both directions.
    class AbstractAgain : public Concrete
    {
        QUORAX_CLASS(AbstractAgain, "FlagTests", "AbstractAgain", Concrete)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
    };
    class PointerFreeBase : public System::Object
    {
        QUORAX_CLASS(PointerFreeBase, "FlagTests", "PointerFreeBase", System::Object)

    public:
        // True for this class, whose only field is a number, but not for a subclass that adds a
        // reference.
        QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)
        int32_t m_Number;
    };
    class HoldsReference : public PointerFreeBase
    {
        QUORAX_CLASS(HoldsReference, "FlagTests", "HoldsReference", PointerFreeBase)

    public:
        Ref<System::Object> m_Held;  // must be scanned
    };
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(MorvaEngine::ManagedBehaviour, m_CachedPtr) == 16, "a wrapper's native pointer is its first field");
#pragma GCC diagnostic pop

TEST(QuoraxManagedClass, TheScriptComponentPatternWorksEndToEnd)
{
    Ref<RoomTimer> timer = RoomTimer::get_Instance();  // the static constructor made it
    ASSERT_TRUE(timer.Get() != nullptr);
    EXPECT_EQ(timer->Limit(), 30);
    EXPECT_EQ(RoomTimer::get_Instance().Get(), timer.Get());
    EXPECT_EQ(FullName(timer->QuoraxGetClass()), "RoomTimer");
    EXPECT_EQ(timer->QuoraxGetClass()->parent, ClassOf<MorvaEngine::ManagedBehaviour>());

    Ref<PointerEventData> click = New<PointerEventData>();
    // From here on the clicks go through the interface table, not straight to the class.
    Ref<IPointerClickHandler> handler = timer;
    // clickCount is still 0, and 0 / 30 = 0 raises nothing, so the null array is what fails.
    Raised<System::NullReferenceException>([&] { handler->OnPointerClick(click); });  // no seats yet

    Ref<Array<int32_t>> seats = Array<int32_t>::New(3);
    seats->at(2) = 7;
    timer->SetUp(2, seats, Str("Table 1"));
    // 5 / 2 = 2, the one seat that was set to 7.
    click->clickCount = 5;
    handler->OnPointerClick(click);
    EXPECT_EQ(timer->Seat(), 7);
    EXPECT_EQ(Utf8(timer->Title()), "Table 1");

    click->clickCount = 6;  // 6 / 2 = 3: past the end
    Raised<System::IndexOutOfRangeException>([&] { handler->OnPointerClick(click); });
    // The division fails before there is an index, so the valid seats do not matter.
    timer->SetUp(0, seats, Str("x"));
    Raised<System::DivideByZeroException>([&] { handler->OnPointerClick(click); });
    // 4 / 2 = 2 is a valid index, so the call gets past the division and the array and fails only
    // at the cast of the boxed number.
    timer->SetUp(2, seats, Box<int32_t>(1));
    click->clickCount = 4;
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([&] { handler->OnPointerClick(click); }),
              "Unable to cast object of type 'System.Int32' to type 'System.String'.");
}

TEST(QuoraxManagedClass, RuntimeOnlyClassesCannotBeMadeRaw)
{
    // Three kinds of class that the raw factory refuses: an array, which needs a length, an
    // abstract class and an interface.
    Raised<System::MemberAccessException>([] { QuoraxObjectNew(ClassOf<QuoraxArray>()); });
    Raised<System::MemberAccessException>([] { QuoraxObjectNew(ClassOf<System::ValueType>()); });
    Raised<System::MemberAccessException>([] { QuoraxObjectNew(ClassOf<IPointerClickHandler>()); });
    // A class offers its parent's constructors too, the parameterless one included.
    QuoraxObject* raw = QuoraxObjectNew(ClassOf<System::TypeInitializationException>());
    QuoraxObjectRunDefaultConstructor(raw);
    EXPECT_EQ(Utf8(Cast<System::Exception>(Ref<QuoraxObject>(raw))->get_Message()), "System error.");
}

TEST(QuoraxManagedClass, ClassFlagsBelongToTheClassThatSetsThem)
{
    using namespace FlagTests;
    EXPECT_TRUE(QuoraxClassIsAbstract(ClassOf<AbstractBase>()));
    EXPECT_FALSE(QuoraxClassIsAbstract(ClassOf<Concrete>())) << "the parent's flags are the parent's";
    EXPECT_FALSE(QuoraxClassIsAbstract(ClassOf<ConcreteChild>()));
    EXPECT_TRUE(QuoraxClassIsAbstract(ClassOf<AbstractAgain>()));
    // The flag is more than a label: the raw factory refuses both classes that set it.
    Raised<System::MemberAccessException>([] { QuoraxObjectNew(ClassOf<AbstractBase>()); });
    Raised<System::MemberAccessException>([] { QuoraxObjectNew(ClassOf<AbstractAgain>()); });
    for (const QuoraxClass* klass : { ClassOf<Concrete>(), ClassOf<ConcreteChild>() })
    {
        // Adds the class name to failures in this pass, which the line alone would not tell apart.
        SCOPED_TRACE(FullName(klass));
        QuoraxObject* raw = QuoraxObjectNew(klass);
        // Ends the whole test on null, since the next lines dereference the object.
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->QuoraxGetClass(), klass);
        QuoraxObjectRunDefaultConstructor(raw);
        // The cast holds for both passes, as ConcreteChild derives from Concrete.
        EXPECT_EQ(static_cast<Concrete*>(raw)->m_Value, 5);
    }

    // A pointer-free parent's flag on a class with references would hide them from the collector.
    EXPECT_NE(ClassOf<PointerFreeBase>()->flags & kQuoraxClassPointerFree, 0u);
    EXPECT_EQ(ClassOf<HoldsReference>()->flags & kQuoraxClassPointerFree, 0u);
    Ref<HoldsReference> holder = New<HoldsReference>();
    // The object is made inside the lambda so that its local Ref is gone when the lambda returns.
    // A Ref in this frame could keep it alive by itself, and the test would then pass even if the
    // collector never looked at m_Held.
    QuoraxGCHandle weak = WeakOnWorker([&] {
        Ref<System::Object> held = New<System::Object>();
        holder->m_Held = held;
        return held.GetObject();
    });
    QuoraxGCCollect();
    EXPECT_TRUE(Alive(weak)) << "kept through the field";
    EXPECT_TRUE(holder->m_Held.Get() != nullptr);  // holder stays a root until here
    // A handle is not freed by going out of scope, so the test does it.
    QuoraxGCHandleFree(weak);

    // The runtime's classes below its abstract ones.
    const QuoraxClass* made[] = {
        ClassOf<System::Reflection::MethodInfo>(),  ClassOf<System::Reflection::ConstructorInfo>(),
        ClassOf<System::Reflection::FieldInfo>(),   ClassOf<System::Reflection::PropertyInfo>(),
        ClassOf<System::AttributeUsageAttribute>(),
    };
    // These must come out concrete although they sit below the abstract classes in the next list.
    // Only the making is checked; no constructor is run on them.
    for (const QuoraxClass* klass : made)
    {
        SCOPED_TRACE(FullName(klass));
        EXPECT_FALSE(QuoraxClassIsAbstract(klass));
        QuoraxObject* raw = QuoraxObjectNew(klass);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->QuoraxGetClass(), klass);
    }
    const QuoraxClass* abstract[] = {
        ClassOf<System::Reflection::MemberInfo>(), ClassOf<System::Reflection::MethodBase>(),
        ClassOf<System::Attribute>(), ClassOf<System::ValueType>(), ClassOf<System::Enum>(),
    };
    for (const QuoraxClass* klass : abstract)
    {
        SCOPED_TRACE(FullName(klass));
        EXPECT_TRUE(QuoraxClassIsAbstract(klass));
        // Checks the refusal as well as the flag, so the two cannot drift apart.
        Raised<System::MemberAccessException>([klass] { QuoraxObjectNew(klass); });
    }
}

}  // namespace managed_class_tests
