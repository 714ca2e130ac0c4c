// Dictionary<K, V> and HashSet<T>: keys by content or by comparer, duplicate and missing
// keys, insertion order, slot reuse, the live key and value views, and the comparers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/Collections/HashSet.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace dictionary_tests
{

using namespace quorax;
using namespace quorax_test;
using System::StringComparer;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::HashSet;
using StringRef = Ref<QuoraxString>;

namespace dictionary_test
{
    // Equal by value, with a hash that collides for every key: chains get long.
    class Colliding final : public System::Object
    {
        QUORAX_CLASS(Colliding, "ClassLibraryTests", "Colliding", System::Object)

    public:
        explicit Colliding(int32_t n) : m_N(n) {}
        // A failed cast leaves c null, and that is tested before m_N is read, so such an argument
        // simply compares unequal.
        bool Equals(Ref<System::Object> other) override
        {
            Ref<Colliding> c = As<Colliding>(other);
            return c.Get() != nullptr && c->m_N == m_N;
        }
        // One constant still satisfies the rule that equal keys hash alike, and it leaves Equals
        // as the only way to tell two keys apart.
        int32_t GetHashCode() override { return 7; }
        int32_t m_N;
    };

    // Hearts has the value 0, the same as a zero-filled entry, so a lookup of Hearts also shows
    // that unused storage is not mistaken for a key.
    enum class Suit : int32_t { Hearts, Spades };
    QUORAX_ENUM(Suit, "ClassLibraryTests", "Suit")
}

namespace
{
    using dictionary_test::Colliding;
    using dictionary_test::Suit;
    using Table = Dictionary<StringRef, int32_t>;

    // Writes the entries in the order they are enumerated, so one string comparison checks keys,
    // values, count and order together. A table holding only "two" with 2 gives "two=2;".
    std::string Keys(const Ref<Table>& d)
    {
        std::string out;
        for (const Table::Pair& p : *d)
            out += Utf8(p.key) + "=" + std::to_string(p.value) + ";";
        return out;
    }

    TEST(DictionaryTest, TheCorlibDictionaryIsDictionaryOfTheClassLibrary)
    {
        // The class is looked up from the C++ type and must carry the managed name with its arity
        // suffix, live in the corlib image and know both type arguments.
        const QuoraxClass* k = ClassOf<Table>();
        EXPECT_STREQ(QuoraxClassGetName(k), "Dictionary`2");
        EXPECT_EQ(QuoraxClassGetImage(k), QuoraxGetCorlib());
        EXPECT_EQ(QuoraxClassGetGenericArgumentCount(k), 2);
        EXPECT_NE(QuoraxClassFromName(QuoraxGetCorlib(), "System.Collections.Generic", "Dictionary`2"), nullptr);
    }

    TEST(DictionaryTest, KeysAreFoundByContent)
    {
        Ref<Table> d = New<Table>();
        d->Add(Str("one"), 1);
        d->set_Item(Str("two"), 2);
        d->set_Item(Str("one"), 11);  // replaces
        EXPECT_EQ(d->get_Count(), 2);
        EXPECT_EQ(d->get_Item(Str("one")), 11);
        int32_t value = -1;
        EXPECT_TRUE(d->TryGetValue(Str("two"), value));
        EXPECT_EQ(value, 2);
        // A miss writes the default value over the 2 left by the lookup before it, so a caller
        // can't keep a fallback in the out variable.
        EXPECT_FALSE(d->TryGetValue(Str("three"), value));
        EXPECT_EQ(value, 0);
        EXPECT_TRUE(d->ContainsKey(Str("two")));
        EXPECT_FALSE(d->ContainsKey(Str("TWO")));  // the default comparison keeps case
        EXPECT_TRUE(d->ContainsValue(11));
        EXPECT_TRUE(d->Remove(Str("one")));
        // Removing a key that is already gone reports false and does not raise, unlike get_Item on
        // a missing key.
        EXPECT_FALSE(d->Remove(Str("one")));
        EXPECT_EQ(Keys(d), "two=2;");
    }

    TEST(DictionaryTest, DuplicateMissingAndNullKeysRaise)
    {
        Ref<Table> d = New<Table>();
        d->Add(Str("k"), 1);
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { d->Add(Str("k"), 2); }), "An item with the same key has already been added.");
        // The refused Add must leave the stored value alone: it is still 1, not 2.
        EXPECT_EQ(d->get_Item(Str("k")), 1);
        EXPECT_EQ(RaisedMessage<System::Collections::Generic::KeyNotFoundException>([&] { d->get_Item(Str("absent")); }),
                  "The given key was not present in the dictionary.");
        // A null key is refused before anything is stored, and the exception names the parameter.
        // Lookups and removals refuse null too and do not report it as merely absent.
        EXPECT_EQ(Utf8(Raised<System::ArgumentNullException>([&] { d->Add(StringRef(), 3); })->get_ParamName()), "key");
        Raised<System::ArgumentNullException>([&] { d->ContainsKey(StringRef()); });
        Raised<System::ArgumentNullException>([&] { d->Remove(StringRef()); });
        // The integer argument is a capacity, and a negative one is refused on construction.
        Raised<System::ArgumentOutOfRangeException>([&] { New<Table>(-1); });
    }

    TEST(DictionaryTest, IgnoreCaseAndOrdinalComparers)
    {
        // The comparer supplies the hash as well as the equality. Spellings that differ in case
        // must hash alike, or the lookup would search the wrong chain and never reach Equals.
        Ref<Table> headers = New<Table>(Ref<System::Collections::Generic::IEqualityComparer<StringRef>>(StringComparer::get_OrdinalIgnoreCase()));
        headers->Add(Str("Content-Type"), 1);
        EXPECT_TRUE(headers->ContainsKey(Str("content-type")));
        EXPECT_EQ(headers->get_Item(Str("CONTENT-TYPE")), 1);
        // Under this comparer another spelling is the same key, so Add treats it as a duplicate
        // while set_Item below replaces the value.
        Raised<System::ArgumentException>([&] { headers->Add(Str("content-TYPE"), 2); });
        headers->set_Item(Str("CONTENT-type"), 3);
        EXPECT_EQ(Keys(headers), "Content-Type=3;");  // the first spelling stays
        EXPECT_TRUE(headers->Remove(Str("content-type")));

        Ref<Table> ordinal = New<Table>(Ref<System::Collections::Generic::IEqualityComparer<StringRef>>(StringComparer::get_Ordinal()));
        ordinal->Add(Str("a"), 1);
        ordinal->Add(Str("A"), 2);
        EXPECT_EQ(ordinal->get_Count(), 2);

        // The default comparer given explicitly is no comparer at all.
        Ref<Table> byDefault =
            New<Table>(Ref<System::Collections::Generic::IEqualityComparer<StringRef>>(System::Collections::Generic::EqualityComparer<StringRef>::get_Default()));
        byDefault->Add(Str("x"), 1);
        EXPECT_TRUE(byDefault->ContainsKey(Str("x")));
        // Whether or not a comparer was passed, get_Comparer must answer with the shared default
        // instance, which is why identity is compared here and not behaviour.
        EXPECT_TRUE(ReferenceEquals(byDefault->get_Comparer(), System::Collections::Generic::EqualityComparer<StringRef>::get_Default()));
    }

    TEST(DictionaryTest, OrderIsInsertionOrderWhileNothingWasRemoved)
    {
        Ref<Dictionary<int32_t, int32_t>> d = New<Dictionary<int32_t, int32_t>>();
        // 7919 shares no factor with 1000, so the products modulo 1000 visit each key from 0 to
        // 999 once, in scattered order: 0, 919, 838 and so on. A repeated key would make Add
        // raise.
        for (int32_t i = 0; i < 1000; ++i)
            d->Add((i * 7919) % 1000, i);  // through several resizes
        int32_t expected = 0;
        for (const auto& p : *d)
        {
            // Each value is the index at which its key was added, so values counting up from 0
            // prove insertion order even though the keys jump about.
            ASSERT_EQ(p.value, expected);
            ASSERT_EQ(p.key, (expected * 7919) % 1000);
            ++expected;
        }
        EXPECT_EQ(expected, 1000);
        // Enumeration alone would not notice broken chains, so each key is also looked up after
        // the resizes.
        for (int32_t i = 0; i < 1000; ++i)
            ASSERT_EQ(d->get_Item((i * 7919) % 1000), i);

        // A removed entry's place is taken by the next insertion.
        Ref<Table> t = New<Table>();
        for (const char* k : { "a", "b", "c" })
            t->Add(Str(k), 0);
        // "a" held the first slot, so "d" lands there and is enumerated before "b" and "c"
        // although it was added last.
        t->Remove(Str("a"));
        t->Add(Str("d"), 0);
        EXPECT_EQ(Keys(t), "d=0;b=0;c=0;");
        // After Clear the next key starts from the first slot again, with nothing left over from
        // the earlier entries.
        t->Clear();
        EXPECT_EQ(t->get_Count(), 0);
        t->Add(Str("e"), 5);
        EXPECT_EQ(Keys(t), "e=5;");
    }

    TEST(DictionaryTest, KeysCompareByTheirEqualsThroughLongChains)
    {
        Ref<Dictionary<Ref<Colliding>, int32_t>> d = New<Dictionary<Ref<Colliding>, int32_t>>();
        for (int32_t i = 0; i < 50; ++i)
            d->Add(New<Colliding>(i), i * 10);
        // The key is a new object equal to the stored one, so it can be found only through Equals,
        // past other entries with the same hash.
        EXPECT_EQ(d->get_Item(New<Colliding>(37)), 370);
        // The first and the last key added are removed, then one from the middle is read, to show
        // that unlinking entries keeps the rest of the chain reachable.
        EXPECT_TRUE(d->Remove(New<Colliding>(0)));
        EXPECT_TRUE(d->Remove(New<Colliding>(49)));
        EXPECT_FALSE(d->ContainsKey(New<Colliding>(49)));
        EXPECT_EQ(d->get_Count(), 48);
        EXPECT_EQ(d->get_Item(New<Colliding>(25)), 250);

        Ref<Dictionary<Suit, StringRef>> suits = New<Dictionary<Suit, StringRef>>();
        suits->Add(Suit::Spades, Str("s"));
        EXPECT_EQ(Utf8(suits->get_Item(Suit::Spades)), "s");
        EXPECT_FALSE(suits->ContainsKey(Suit::Hearts));
    }

    TEST(DictionaryTest, ChangesEndRunningEnumerationsAndViewsAreLive)
    {
        Ref<Table> d = New<Table>();
        d->Add(Str("a"), 1);
        d->Add(Str("b"), 2);
        Ref<Table::Enumerator> e = d->GetEnumerator();
        ASSERT_TRUE(e->MoveNext());
        // Replacing the value of an existing key leaves the count at 2 but still counts as a
        // change, so the running enumerator must refuse to go on.
        d->set_Item(Str("a"), 5);
        Raised<System::InvalidOperationException>([&] { e->MoveNext(); });
        // The first pass removes "a" and the step to the next entry raises, so exactly one entry
        // is gone afterwards and "b" remains.
        Raised<System::InvalidOperationException>([&] {
            for (const Table::Pair& p : *d)
                d->Remove(p.key);
        });

        // Both views are taken before "c" is added. They must show it later, which a copy made at
        // this point could not.
        Ref<Table::KeyCollection> keys = d->get_Keys();
        Ref<Table::ValueCollection> values = d->get_Values();
        d->Add(Str("c"), 3);
        std::string seen;
        for (StringRef k : *keys)
            seen += Utf8(k);
        for (int32_t v : *values)
            seen += std::to_string(v);
        EXPECT_EQ(seen, "cb32");  // the loop above removed "a" before it raised; "c" took its place
        EXPECT_EQ(keys->get_Count(), 2);
        EXPECT_TRUE(keys->Contains(Str("c")));
        EXPECT_EQ(RaisedMessage<System::NotSupportedException>([&] { keys->Add(Str("x")); }),
                  "Mutating a key collection derived from a dictionary is not allowed.");
        Raised<System::NotSupportedException>([&] { values->Clear(); });
        // Copying two keys from index 1 fills the array exactly up to its end and leaves index 0
        // untouched.
        Ref<Array<StringRef>> copy = Array<StringRef>::New(3);
        keys->CopyTo(copy, 1);
        EXPECT_EQ(Utf8(copy->data()[1]) + Utf8(copy->data()[2]), "cb");

        // Through the generic interface.
        Ref<System::Collections::Generic::IDictionary<StringRef, int32_t>> asInterface = d;
        int32_t v = 0;
        EXPECT_TRUE(asInterface->TryGetValue(Str("c"), v));
        EXPECT_EQ(v, 3);
        EXPECT_EQ(Ref<System::Collections::Generic::ICollection<StringRef>>(asInterface->get_Keys())->get_Count(), 2);
    }

    // A cleared dictionary with chains and freed slots behaves as a new one: nothing found,
    // nothing enumerated, and the next keys chain and enumerate in their own order.
    TEST(DictionaryTest, ClearedAfterChainsAndRemovalsIsLikeNew)
    {
        Ref<Dictionary<Ref<Colliding>, int32_t>> d = New<Dictionary<Ref<Colliding>, int32_t>>();
        for (int32_t i = 0; i < 20; ++i)
            d->Add(New<Colliding>(i), i);
        // Removes 0, 3, 6 and so on up to 18, seven keys in all, so that Clear meets both live
        // entries and freed slots.
        for (int32_t i = 0; i < 20; i += 3)
            d->Remove(New<Colliding>(i));  // leaves a free list
        d->Clear();
        EXPECT_EQ(d->get_Count(), 0);
        // Keys removed earlier and keys dropped by Clear must both be missing; a chain that
        // survived Clear would still lead to some of them.
        for (int32_t i = 0; i < 20; ++i)
            ASSERT_FALSE(d->ContainsKey(New<Colliding>(i))) << i;
        for (const auto& p : *d)
            ADD_FAILURE() << "enumerated " << p.value;
        // Five keys are added in falling order, so the expected string matches neither sorted
        // order nor the order a leftover free list would hand out slots.
        for (int32_t i = 30; i > 25; --i)
            d->Add(New<Colliding>(i), i * 2);
        std::string order;
        for (const auto& p : *d)
            order += std::to_string(p.key->m_N) + "=" + std::to_string(p.value) + ";";
        EXPECT_EQ(order, "30=60;29=58;28=56;27=54;26=52;");
        // 28 is the third of five keys in one chain. Taking it out must keep the keys on both
        // sides reachable, and 26 is read to check that.
        EXPECT_TRUE(d->Remove(New<Colliding>(28)));
        EXPECT_EQ(d->get_Item(New<Colliding>(26)), 52);

        Ref<Dictionary<Suit, StringRef>> bySuit = New<Dictionary<Suit, StringRef>>();
        bySuit->Add(Suit::Hearts, Str("h"));
        bySuit->Add(Suit::Spades, Str("s"));
        bySuit->Clear();
        StringRef found;
        EXPECT_FALSE(bySuit->TryGetValue(Suit::Spades, found));
        // Adding Spades again would raise as a duplicate if Clear had left the old key findable.
        bySuit->Add(Suit::Spades, Str("t"));
        EXPECT_EQ(Utf8(bySuit->get_Item(Suit::Spades)), "t");
    }

    TEST(DictionaryTest, EntriesHoldingReferencesSurviveCollections)
    {
        QuoraxGCHandle handle = kQuoraxGCHandleNone;
        // The dictionary is built inside the lambda so that its local reference is gone before the
        // collection. From then on the handle keeps it alive, and through it the keys and boxed
        // values.
        RunAttached([&] {
            Ref<Dictionary<StringRef, Ref<System::Object>>> d = New<Dictionary<StringRef, Ref<System::Object>>>();
            for (int32_t i = 0; i < 300; ++i)
                d->Add(Str(std::to_string(i).c_str()), Box(i));
            handle = QuoraxGCHandleNew(d.GetObject(), false);
        });
        CollectAll();
        auto d = Ref<Dictionary<StringRef, Ref<System::Object>>>::FromObject(QuoraxGCHandleGetTarget(handle));
        // Each lookup reads the stored key's content and then unboxes the value, so a key or a
        // value lost in the collection would show up here.
        for (int32_t i = 0; i < 300; ++i)
            ASSERT_EQ(Unbox<int32_t>(d->get_Item(Str(std::to_string(i).c_str()))), i);
        // The handle is released only after the last read and has to be freed explicitly, since it
        // would otherwise go on holding the dictionary.
        QuoraxGCHandleFree(handle);
    }

    TEST(HashSetTest, MembersAreDistinctByTheComparison)
    {
        Ref<HashSet<StringRef>> set = New<HashSet<StringRef>>();
        EXPECT_TRUE(set->Add(Str("x")));
        EXPECT_FALSE(set->Add(Str("x")));
        EXPECT_TRUE(set->Add(StringRef()));  // null is a member like any other
        EXPECT_TRUE(set->Contains(StringRef()));
        EXPECT_TRUE(set->Add(Str("X")));
        // The three members are "x", null and "X"; the second "x" was refused and added nothing.
        EXPECT_EQ(set->get_Count(), 3);
        EXPECT_TRUE(set->Remove(Str("x")));
        EXPECT_FALSE(set->Contains(Str("x")));

        Ref<HashSet<StringRef>> folded =
            New<HashSet<StringRef>>(Ref<System::Collections::Generic::IEqualityComparer<StringRef>>(StringComparer::get_OrdinalIgnoreCase()));
        folded->Add(Str("Key"));
        EXPECT_FALSE(folded->Add(Str("KEY")));
        EXPECT_TRUE(folded->Contains(Str("key")));

        Ref<HashSet<int32_t>> numbers = New<HashSet<int32_t>>();
        // A hundred additions bring only 30 distinct numbers. The 70 repeats must neither raise
        // the count nor move a member from its first place.
        for (int32_t i = 0; i < 100; ++i)
            numbers->Add(i % 30);
        EXPECT_EQ(numbers->get_Count(), 30);
        int32_t expected = 0;
        for (int32_t n : *numbers)
            ASSERT_EQ(n, expected++);  // insertion order
        Ref<HashSet<int32_t>::Enumerator> e = numbers->GetEnumerator();
        // The enumerator has not moved yet, but a removal after its creation already makes its
        // first step raise.
        numbers->Remove(3);
        Raised<System::InvalidOperationException>([&] { e->MoveNext(); });
    }

    TEST(ComparerTest, DefaultsFollowTheManagedRules)
    {
        using namespace quorax::collections;
        const double nan = __builtin_nan("");
        // The C++ operator == calls NaN unequal to itself, which would make a NaN key impossible
        // to find again, so the default comparison treats it as equal.
        EXPECT_TRUE(DefaultEquals(nan, nan));
        EXPECT_TRUE(DefaultEquals(0.0, -0.0));
        // The two zeros compare equal but differ in their sign bit, so hashing the raw bits would
        // break the rule that equal keys hash alike.
        EXPECT_EQ(DefaultHash(0.0), DefaultHash(-0.0));
        EXPECT_EQ(DefaultHash(0.0f), DefaultHash(-0.0f));
        EXPECT_EQ(DefaultHash(Str("same")), DefaultHash(Str("same")));
        EXPECT_TRUE(DefaultEquals(Str("same"), Str("same")));
        EXPECT_FALSE(DefaultEquals(Str("same"), StringRef()));
        // Null sorts before any string, and these results are checked as exactly -1 and 1, not
        // just by sign.
        EXPECT_EQ(DefaultCompare(StringRef(), Str("a")), -1);
        EXPECT_EQ(DefaultCompare(2, 1), 1);

        auto intDefault = System::Collections::Generic::EqualityComparer<int32_t>::get_Default();
        EXPECT_TRUE(ReferenceEquals(intDefault, System::Collections::Generic::EqualityComparer<int32_t>::get_Default()));
        EXPECT_TRUE(intDefault->Equals(3, 3));
        EXPECT_EQ(System::Collections::Generic::Comparer<int32_t>::get_Default()->Compare(1, 2), -1);

        Ref<StringComparer> folded = StringComparer::get_OrdinalIgnoreCase();
        // The ß is the same in both strings, so only the letters around it need folding; it is not
        // expanded to two letters.
        EXPECT_TRUE(folded->Equals(Str("straße"), Str("STRAßE")));
        EXPECT_EQ(folded->GetHashCode(Str("Hello World")), folded->GetHashCode(Str("hELLO wORLD")));
        EXPECT_NE(StringComparer::get_Ordinal()->GetHashCode(Str("a")), StringComparer::get_Ordinal()->GetHashCode(Str("A")));
        // Case is folded before ordering: c comes before D. By code unit the result would be the
        // reverse, as 'a' is 97 and 'A' is 65.
        EXPECT_EQ(folded->Compare(Str("abc"), Str("ABD")), -1);
        EXPECT_LT(StringComparer::get_Ordinal()->Compare(Str("B"), Str("a")), 0);  // code units
        // This comparer raises on hashing null, while the set with the default comparison above
        // accepts null as a member.
        Raised<System::ArgumentNullException>([&] { folded->GetHashCode(StringRef()); });
        // As objects: strings as strings, others by their own Equals.
        EXPECT_TRUE(folded->Equals(Ref<System::Object>(Str("A")), Ref<System::Object>(Str("a"))));
        EXPECT_FALSE(folded->Equals(Ref<System::Object>(Str("1")), Box(1)));
        // A string and a boxed number are merely unequal, but there is no order between them, so
        // Compare raises where Equals returns false.
        Raised<System::ArgumentException>([&] { folded->Compare(Ref<System::Object>(Str("1")), Box(1)); });
    }
}

}  // namespace dictionary_tests
