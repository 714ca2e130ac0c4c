// BinaryFormatter: object graphs over the registered fields, shared and cyclic references,
// the types it refuses, and damaged streams (cut, flipped, forged ids and lengths).
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/Serialization/BinaryFormatter.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace binary_formatter_tests
{
    using namespace quorax;

    // A value type with a reference inside. The tests store it inline in a node, as an array
    // element and boxed, and the label has to survive in each place.
    struct FormatterPoint
    {
        QUORAX_STRUCT(FormatterPoint, "ClassLibraryTests", "FormatterPoint")
        int16_t x, y;
        Ref<System::String> label;
    };

    // Has no fields, so an array of these carries nothing but its length; the round-trip test
    // checks that three elements come back as three.
    struct FormatterEmpty
    {
        QUORAX_STRUCT(FormatterEmpty, "ClassLibraryTests", "FormatterEmpty")
    };

    // One byte wide, with a gap between the values and no name for zero, so a suit that was lost
    // and read back as zero would not equal Spades.
    enum class FormatterSuit : uint8_t
    {
        Hearts = 1,
        Spades = 4,
    };
    QUORAX_ENUM(FormatterSuit, "ClassLibraryTests", "FormatterSuit")

    class FormatterBase : public System::Object
    {
        QUORAX_CLASS(FormatterBase, "ClassLibraryTests", "FormatterBase", System::Object)

    public:
        int64_t id;
    };

    // Gathers the field kinds in one type: plain values, an enum, an inline struct, references,
    // and arrays of each sort. It also inherits a field, so the formatter has to cover the base
    // class as well.
    class FormatterNode : public FormatterBase
    {
        QUORAX_CLASS(FormatterNode, "ClassLibraryTests", "FormatterNode", FormatterBase)

    public:
        int32_t value;
        bool flag;
        double real;
        char16_t letter;
        FormatterSuit suit;
        Ref<System::String> name;
        Ref<FormatterNode> next;
        Ref<Array<Ref<FormatterNode>>> children;
        Ref<Array<int32_t>> numbers;
        Ref<Array<FormatterPoint>> points;
        Ref<Array<Ref<System::String>>> words;
        Ref<Array<FormatterEmpty>> empties;
        FormatterPoint at;
        // Declared as Object, so the field does not tell what it holds. The tests put a boxed
        // integer, a string, an array and an unmarked object here.
        Ref<System::Object> tag;
        int32_t cache;  // not serialized
    };

    // Serializable itself, but its base is not.
    class FormatterPlainBase : public System::Object
    {
        QUORAX_CLASS(FormatterPlainBase, "ClassLibraryTests", "FormatterPlainBase", System::Object)

    public:
        int32_t a;
    };

    // The mark on a class is not enough when its base lacks one. The refusal names this class, not
    // the base.
    class FormatterOnPlainBase : public FormatterPlainBase
    {
        QUORAX_CLASS(FormatterOnPlainBase, "ClassLibraryTests", "FormatterOnPlainBase", FormatterPlainBase)
    };

    // The tests never assign the pointer: having such a field is enough for an object to be
    // refused.
    class FormatterWithPointer : public System::Object
    {
        QUORAX_CLASS(FormatterWithPointer, "ClassLibraryTests", "FormatterWithPointer", System::Object)

    public:
        void* native;
    };

    // The name has as many letters as FormatterFake, so one can be overwritten with the other in a
    // written stream without moving the bytes that follow.
    class FormatterLeaf : public System::Object
    {
        QUORAX_CLASS(FormatterLeaf, "ClassLibraryTests", "FormatterLeaf", System::Object)

    public:
        int32_t value;
    };

    // FormatterLeaf's fields, unmarked.
    class FormatterFake : public System::Object
    {
        QUORAX_CLASS(FormatterFake, "ClassLibraryTests", "FormatterFake", System::Object)

    public:
        int32_t value;
    };

    // Two references of unrelated types, so that a forged id can point a field at an object of the
    // wrong type. The forging test relies on the leaf being declared and registered before the
    // text.
    class FormatterPair : public System::Object
    {
        QUORAX_CLASS(FormatterPair, "ClassLibraryTests", "FormatterPair", System::Object)

    public:
        Ref<FormatterLeaf> leaf;
        Ref<System::String> text;
    };
}

QUORAX_REGISTER_TYPE(binary_formatter_tests::FormatterSuit, "ClassLibraryTests.dll");
// The fields named in a registration are what the formatter works from. The stream carries their
// names, and a reader whose names differ refuses it.
QUORAX_REGISTER(binary_formatter_tests::FormatterPoint, "ClassLibraryTests.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(label);
}
QUORAX_REGISTER(binary_formatter_tests::FormatterEmpty, "ClassLibraryTests.dll") { QUORAX_SERIALIZABLE(); }
QUORAX_REGISTER(binary_formatter_tests::FormatterBase, "ClassLibraryTests.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(id);
}
// The inherited id is not repeated here; it is registered with FormatterBase.
QUORAX_REGISTER(binary_formatter_tests::FormatterNode, "ClassLibraryTests.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(value);
    QUORAX_FIELD(flag);
    QUORAX_FIELD(real);
    QUORAX_FIELD(letter);
    QUORAX_FIELD(suit);
    QUORAX_FIELD(name);
    QUORAX_FIELD(next);
    QUORAX_FIELD(children);
    QUORAX_FIELD(numbers);
    QUORAX_FIELD(points);
    QUORAX_FIELD(words);
    QUORAX_FIELD(empties);
    QUORAX_FIELD(at);
    QUORAX_FIELD(tag);
    // Registered but flagged, so the field is left out of the stream and a copy holds zero in it.
    QUORAX_FIELD(cache, QUORAX_NOT_SERIALIZED);
}
// Lacks QUORAX_SERIALIZABLE on purpose: the refusal tests need an unmarked type, both as an object
// of its own and as a base.
QUORAX_REGISTER(binary_formatter_tests::FormatterPlainBase, "ClassLibraryTests.dll") { QUORAX_FIELD(a); }
QUORAX_REGISTER(binary_formatter_tests::FormatterOnPlainBase, "ClassLibraryTests.dll") { QUORAX_SERIALIZABLE(); }
QUORAX_REGISTER(binary_formatter_tests::FormatterWithPointer, "ClassLibraryTests.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(native);
}
QUORAX_REGISTER(binary_formatter_tests::FormatterLeaf, "ClassLibraryTests.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(value);
}
// Same field name and type as FormatterLeaf, so a stream renamed to this type cannot be turned
// down for its fields; only the absent mark can stop it.
QUORAX_REGISTER(binary_formatter_tests::FormatterFake, "ClassLibraryTests.dll") { QUORAX_FIELD(value); }
QUORAX_REGISTER(binary_formatter_tests::FormatterPair, "ClassLibraryTests.dll")
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(leaf);
    QUORAX_FIELD(text);
}

namespace binary_formatter_tests
{
    using System::IO::MemoryStream;
    using System::Runtime::Serialization::SerializationException;
    using System::Runtime::Serialization::Formatters::Binary::BinaryFormatter;
    using quorax_test::Str;
    using quorax_test::Utf8;

    // Returns the stream as a plain vector, which the damage tests can then cut, patch and compare
    // freely.
    std::vector<uint8_t> Write(Ref<System::Object> graph)
    {
        Ref<MemoryStream> stream = New<MemoryStream>();
        New<BinaryFormatter>()->Serialize(stream, graph);
        return text_test::Bytes(stream->ToArray());
    }

    // Uses a new stream and a new formatter, so whatever is needed to rebuild the graph has to
    // come from the bytes and not from the writer.
    Ref<System::Object> Read(const std::vector<uint8_t>& bytes)
    {
        return New<BinaryFormatter>()->Deserialize(New<MemoryStream>(text_test::Bytes(bytes)));
    }

    Ref<System::Object> RoundTrip(Ref<System::Object> graph) { return Read(Write(graph)); }

    template<class F>
    std::string SerializationMessage(F body)
    {
        return quorax_test::RaisedMessage<SerializationException>(body);
    }

    // Sets only value and name. The other fields stay as New leaves them, and the round-trip test
    // counts on next and children being null.
    Ref<FormatterNode> Node(int32_t value, const char* name)
    {
        Ref<FormatterNode> n = New<FormatterNode>();
        n->value = value;
        n->name = Str(name);
        return n;
    }

    TEST(BinaryFormatterTest, EveryKindOfFieldReadsBackIntoNewObjects)
    {
        Ref<FormatterNode> n = Node(-7, "n\u00e9ud");
        // Eight different bytes, so a dropped, swapped or truncated byte changes the number.
        n->id = 0x0102030405060708LL;
        n->flag = true;
        // Exactly representable in binary, which allows the plain equality check below.
        n->real = -2.5;
        n->letter = u'\u4e07';
        n->suit = FormatterSuit::Spades;
        n->numbers = Array<int32_t>::New(3);
        // Element 1 is left unset and must come back as zero, between a small value and the lowest
        // int32_t.
        n->numbers->at(0) = 1;
        n->numbers->at(2) = INT32_MIN;
        n->points = Array<FormatterPoint>::New(2);
        n->points->at(1).x = -3;
        n->points->at(1).y = 9;
        n->points->at(1).label = Str("p");
        n->words = text_test::Strings({u"a", u"", u"long word"});
        // Replaces the empty string with null; Parts shows a null entry as "<null>", so a null
        // that came back as an empty string would be noticed.
        n->words->at(1) = nullptr;
        n->empties = Array<FormatterEmpty>::New(3);
        n->at.x = 5;
        n->at.label = Str("at");
        n->tag = Box<int32_t>(42);
        // Set to something other than zero so that reading zero from the copy proves the field was
        // skipped.
        n->cache = 99;

        Ref<FormatterNode> copy = Cast<FormatterNode>(RoundTrip(n));
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(ReferenceEquals(copy, n));
        EXPECT_EQ(0x0102030405060708LL, copy->id);
        EXPECT_EQ(-7, copy->value);
        EXPECT_TRUE(copy->flag);
        EXPECT_EQ(-2.5, copy->real);
        EXPECT_EQ(u'\u4e07', copy->letter);
        EXPECT_EQ(FormatterSuit::Spades, copy->suit);
        EXPECT_EQ("n\u00e9ud", Utf8(copy->name));
        EXPECT_EQ(nullptr, copy->next);
        EXPECT_EQ(nullptr, copy->children);
        ASSERT_EQ(3, copy->numbers->get_Length());
        // The array must be a new one too; a copy that shared it with the original would pass the
        // content check alone.
        EXPECT_FALSE(ReferenceEquals(copy->numbers, n->numbers));
        EXPECT_EQ((std::vector<int32_t>{1, 0, INT32_MIN}), std::vector<int32_t>(copy->numbers->begin(), copy->numbers->end()));
        ASSERT_EQ(2, copy->points->get_Length());
        EXPECT_EQ(-3, copy->points->at(1).x);
        EXPECT_EQ(9, copy->points->at(1).y);
        EXPECT_EQ("p", Utf8(copy->points->at(1).label));
        EXPECT_EQ(nullptr, copy->points->at(0).label);
        EXPECT_EQ((std::vector<std::string>{"a", "<null>", "long word"}), text_test::Parts(copy->words));
        EXPECT_EQ(3, copy->empties->get_Length());
        EXPECT_EQ(5, copy->at.x);
        EXPECT_EQ("at", Utf8(copy->at.label));
        EXPECT_EQ(42, Unbox<int32_t>(copy->tag));
        EXPECT_EQ(0, copy->cache) << "a field kept out of serialization reads back as zero";
    }

    // References must be kept by identity and not by content. Following next from a leads to b, c
    // and back to a, so a writer that descended into each reference without remembering what it
    // had seen would never finish.
    TEST(BinaryFormatterTest, SharedReferencesAndCyclesStayOneObject)
    {
        Ref<FormatterNode> a = Node(1, "a"), b = Node(2, "b"), c = Node(3, "c");
        a->next = b;
        b->next = c;
        c->next = a;  // a ring
        a->children = Array<Ref<FormatterNode>>::New(4);
        a->children->at(0) = c;
        // The same child in two slots must come back as one object, and the fourth slot stays
        // null.
        a->children->at(1) = c;
        a->children->at(2) = a;  // itself
        b->name = a->name;       // one string, twice
        // The array is now reached both through its typed field and through an Object field, and
        // both must lead to a single copy.
        b->tag = a->children;    // the array, from elsewhere

        Ref<FormatterNode> a2 = Cast<FormatterNode>(RoundTrip(a));
        Ref<FormatterNode> b2 = a2->next, c2 = b2->next;
        EXPECT_EQ(1, a2->value);
        EXPECT_EQ(2, b2->value);
        EXPECT_EQ(3, c2->value);
        // Three steps along next close the ring on the new root, not on the original one.
        EXPECT_TRUE(ReferenceEquals(c2->next, a2));
        EXPECT_TRUE(ReferenceEquals(a2->children->at(0), c2));
        EXPECT_TRUE(ReferenceEquals(a2->children->at(1), c2));
        EXPECT_TRUE(ReferenceEquals(a2->children->at(2), a2));
        EXPECT_EQ(nullptr, a2->children->at(3));
        EXPECT_TRUE(ReferenceEquals(b2->name, a2->name));
        EXPECT_TRUE(ReferenceEquals(b2->tag, a2->children));
        EXPECT_FALSE(ReferenceEquals(a2, a));
    }

    TEST(BinaryFormatterTest, RootsOtherThanObjects)
    {
        // A null root is allowed: it produces a stream that reads back as null and is not an
        // error.
        EXPECT_EQ(nullptr, RoundTrip(nullptr));
        EXPECT_EQ("text", Utf8(Ref<QuoraxString>::FromObject(RoundTrip(Str("text")).GetObject())));
        EXPECT_EQ(-5, Unbox<int64_t>(RoundTrip(Box<int64_t>(-5))));
        // The braces zero the fields that are not set afterwards.
        FormatterPoint point{};
        point.y = 12;
        point.label = Str("boxed");
        const FormatterPoint back = Unbox<FormatterPoint>(RoundTrip(Box(point)));
        EXPECT_EQ(12, back.y);
        EXPECT_EQ("boxed", Utf8(back.label));
        // An array whose elements are arrays themselves. The first slot stays null, to be told
        // apart from an empty inner array.
        Ref<Array<Ref<Array<uint8_t>>>> jagged = Array<Ref<Array<uint8_t>>>::New(2);
        jagged->at(1) = text_test::Bytes({7, 8});
        Ref<Array<Ref<Array<uint8_t>>>> jagged2 = Cast<Array<Ref<Array<uint8_t>>>>(RoundTrip(jagged));
        EXPECT_EQ(nullptr, jagged2->at(0));
        EXPECT_EQ((std::vector<uint8_t>{7, 8}), text_test::Bytes(jagged2->at(1)));
    }

    TEST(BinaryFormatterTest, GraphsFollowOneAnotherInAStream)
    {
        Ref<MemoryStream> stream = New<MemoryStream>();
        // One formatter handles both graphs in both directions, so nothing kept from the first may
        // leak into the second.
        Ref<BinaryFormatter> formatter = New<BinaryFormatter>();
        formatter->Serialize(stream, Node(1, "first"));
        // Marks where the second graph starts. The reader has to stop exactly here: had it read
        // ahead, the next Deserialize would begin in the middle of the data.
        const int64_t firstEnd = stream->get_Position();
        formatter->Serialize(stream, Str("second"));
        stream->set_Position(0);
        EXPECT_EQ("first", Utf8(Cast<FormatterNode>(formatter->Deserialize(stream))->name));
        EXPECT_EQ(firstEnd, stream->get_Position()) << "exactly the first graph is read";
        EXPECT_EQ("second", Utf8(Ref<QuoraxString>::FromObject(formatter->Deserialize(stream).GetObject())));
    }

    // Each case must fail with the exact message, which names the type or field at fault.
    TEST(BinaryFormatterTest, RefusesWhatIsNotSerializable)
    {
        struct Case
        {
            const char* what;
            Ref<System::Object> graph;
            const char* message;
        };
        Ref<FormatterNode> holder = Node(0, "h");
        // The holder itself is marked and acceptable. The refusal comes from the object behind
        // tag, and the message names that object's type.
        holder->tag = New<FormatterPlainBase>();
        const Case cases[] = {
            {"an unmarked class", New<FormatterPlainBase>(),
             "Type 'ClassLibraryTests.FormatterPlainBase' in Assembly 'ClassLibraryTests.dll' is not marked as serializable."},
            {"a marked class on an unmarked base", New<FormatterOnPlainBase>(),
             "Type 'ClassLibraryTests.FormatterOnPlainBase' in Assembly 'ClassLibraryTests.dll' is not marked as serializable."},
            {"an unmarked object in a field", holder,
             "Type 'ClassLibraryTests.FormatterPlainBase' in Assembly 'ClassLibraryTests.dll' is not marked as serializable."},
            {"a native pointer", New<FormatterWithPointer>(),
             "The field 'native' of type 'ClassLibraryTests.FormatterWithPointer' holds a native pointer and cannot be serialized."},
        };
        for (const Case& c : cases)
        {
            Ref<MemoryStream> stream = New<MemoryStream>();
            EXPECT_EQ(c.message, SerializationMessage([&] { New<BinaryFormatter>()->Serialize(stream, c.graph); })) << c.what;
            // In the holder case the fault lies one reference below the root, so no byte may reach
            // the stream until the whole graph has been accepted.
            EXPECT_EQ(0, stream->get_Length()) << c.what << ": nothing is written";
        }
        // A null graph is allowed, as the test of roots shows, so here it is the null stream that
        // raises.
        EXPECT_NE(nullptr, quorax_test::Raised<System::ArgumentNullException>([] { New<BinaryFormatter>()->Serialize(nullptr, nullptr); }));
        EXPECT_NE(nullptr, quorax_test::Raised<System::ArgumentNullException>([] { New<BinaryFormatter>()->Deserialize(nullptr); }));
    }

    // A compact graph for the damage tests, which read it again for each cut and each flipped
    // byte. It still has a ring of two nodes, arrays of values and of structs, and a string shared
    // through an Object field.
    Ref<FormatterNode> SmallGraph()
    {
        Ref<FormatterNode> a = Node(1, "a");
        a->next = Node(2, "b");
        a->next->next = a;
        a->numbers = Array<int32_t>::New(2);
        a->points = Array<FormatterPoint>::New(1);
        a->tag = a->next->name;
        return a;
    }

    // Runs from the empty stream up to one byte short of the whole. Below 8 bytes the header is
    // incomplete; beyond that the payload is shorter than the header says. Each cut has to give
    // the same message, and never a partial graph.
    TEST(BinaryFormatterTest, EveryCutOfAStreamFailsAsTruncated)
    {
        const std::vector<uint8_t> bytes = Write(SmallGraph());
        for (size_t n = 0; n < bytes.size(); ++n)
        {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)n);
            EXPECT_EQ("End of Stream encountered before parsing was completed.", SerializationMessage([&] { Read(cut); })) << n;
        }
    }

    TEST(BinaryFormatterTest, DamagedStreamsFailWithTheirReason)
    {
        const std::vector<uint8_t> good = Write(SmallGraph());
        // Overwrites bytes in a copy of the good stream and keeps its length. The range is not
        // checked, so at plus the size of with must stay inside the stream.
        auto patched = [&](size_t at, const std::vector<uint8_t>& with) {
            std::vector<uint8_t> bytes = good;
            memcpy(bytes.data() + at, with.data(), with.size());
            return bytes;
        };
        std::vector<uint8_t> longer = good;
        longer.push_back(0);
        // The header takes 8 bytes and its length field, at offset 4, counts only what follows.
        // Raising it along with the added byte makes that byte part of this graph; otherwise it
        // would merely lie behind it in the stream.
        const int32_t payload = (int32_t)longer.size() - 8;
        memcpy(longer.data() + 4, &payload, 4);
        struct Case
        {
            const char* what;
            std::vector<uint8_t> bytes;
            const char* message;
        };
        // The offsets follow the layout: the signature from 0 with the version in byte 3, the
        // payload length at 4, the size of the type table at 8. Numbers are stored low byte first,
        // so ff ff ff 7f is 2147483647 and four times ff is -1.
        const Case cases[] = {
            {"not the format", patched(0, {'X'}), "The input stream is not a valid binary format."},
            {"another version", patched(3, {2}), "The input stream is not a valid binary format."},
            {"a negative payload", patched(4, {0xff, 0xff, 0xff, 0xff}), "The serialized data is corrupt: a payload of -1 bytes."},
            {"a payload past the end", patched(4, {0xff, 0xff, 0xff, 0x7f}), "End of Stream encountered before parsing was completed."},
            {"a huge type table", patched(8, {0xff, 0xff, 0xff, 0x7f}),
             "The serialized data is corrupt: a type table of 2147483647 does not fit the stream."},
            {"a byte after the graph", longer, "The serialized data is corrupt: 1 bytes are left after the graph."},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.message, SerializationMessage([&] { Read(c.bytes); })) << c.what;
    }

    // Replaces the first occurrence of from (same length) in bytes.
    std::vector<uint8_t> Replaced(std::vector<uint8_t> bytes, const std::string& from, const std::string& to)
    {
        // Written as a sum because the sizes are unsigned: bytes.size() - from.size() would wrap
        // to a huge number when the stream is shorter than the text.
        for (size_t i = 0; i + from.size() <= bytes.size(); ++i)
            if (memcmp(bytes.data() + i, from.data(), from.size()) == 0)
            {
                // Copies as many bytes as to has, so a longer replacement would overwrite what
                // follows and could run past the end.
                memcpy(bytes.data() + i, to.data(), to.size());
                return bytes;
            }
        // Reports the missing text itself, so a test whose text is no longer in the stream does
        // not look like a fault of the reader.
        ADD_FAILURE() << from << " is not in the stream";
        return bytes;
    }

    TEST(BinaryFormatterTest, NamesTheWriterUsedMustBeTheReadersOwn)
    {
        // Names are stored as readable text, so each case swaps in one of equal length and leaves
        // the stream otherwise intact. The reader must look up type, assembly and field names
        // among its own registrations and refuse what does not match.
        const std::vector<uint8_t> bytes = Write(SmallGraph());
        EXPECT_EQ("Unable to find type 'ClassLibraryTests.FormatterNodf' in assembly 'ClassLibraryTests.dll'.",
                  SerializationMessage([&] { Read(Replaced(bytes, "FormatterNode", "FormatterNodf")); }));
        EXPECT_EQ("Unable to find type 'ClassLibraryTests.FormatterLeaf' in assembly 'ClassLibraryTests.dlx'.",
                  SerializationMessage([&] { Read(Replaced(Write(New<FormatterLeaf>()), "ClassLibraryTests.dll", "ClassLibraryTests.dlx")); }));
        EXPECT_EQ("The serialized fields of type 'ClassLibraryTests.FormatterNode' do not match its fields.",
                  SerializationMessage([&] { Read(Replaced(bytes, "letter", "lettez")); }));
        // A type with the same fields that may not be made from a stream.
        EXPECT_EQ("Type 'ClassLibraryTests.FormatterFake' in Assembly 'ClassLibraryTests.dll' is not marked as serializable.",
                  SerializationMessage([&] { Read(Replaced(Write(New<FormatterLeaf>()), "FormatterLeaf", "FormatterFake")); }));
    }

    TEST(BinaryFormatterTest, ForgedIdsAndLengthsAreRefused)
    {
        Ref<FormatterPair> pair = New<FormatterPair>();
        pair->leaf = New<FormatterLeaf>();
        pair->leaf->value = 77;
        pair->text = Str("t");
        // Objects: 1 the pair, 2 the leaf, 3 the text. The bodies end the stream: the pair's
        // two ids, then the leaf's value.
        const std::vector<uint8_t> good = Write(pair);
        // Confirms that the untouched stream reads, so the failures below come from the patched
        // tail alone.
        ASSERT_EQ(77, Cast<FormatterPair>(Read(good))->leaf->value);
        // Replaces the last tail.size() int32_t values. In the good stream the last three are 2,
        // 3, 77: the id of the leaf, the id of the text, and the leaf's value.
        auto withTail = [&](std::vector<int32_t> tail) {
            std::vector<uint8_t> bytes = good;
            memcpy(bytes.data() + bytes.size() - tail.size() * 4, tail.data(), tail.size() * 4);
            return bytes;
        };
        // Swaps the two ids. Both exist, but id 3 is the text, so the leaf field must reject it by
        // type.
        EXPECT_EQ("The serialized data is corrupt: object 3 is no 'ClassLibraryTests.FormatterLeaf'.",
                  SerializationMessage([&] { Read(withTail({3, 2, 77})); }));
        // With three objects the highest id is 3, so 4 is the first one beyond the range; -1 tests
        // the lower side.
        EXPECT_EQ("The serialized data is corrupt: object id 4 is out of range.", SerializationMessage([&] { Read(withTail({4, 3, 77})); }));
        EXPECT_EQ("The serialized data is corrupt: object id -1 is out of range.", SerializationMessage([&] { Read(withTail({-1, 3, 77})); }));

        // An array that claims more elements than the stream holds is refused before it is made.
        // Its table entry: one object, of type 1, of length 2.
        std::vector<uint8_t> forged = Write(Array<int32_t>::New(2));
        // The forged length of 268435456 elements of 4 bytes would need 1 GiB, far more than the
        // stream holds, yet it is a valid positive int32_t. Only a comparison with the bytes that
        // remain can reject it.
        const int32_t entry[3] = {1, 1, 2}, huge = 0x10000000;
        bool found = false;
        // The search starts behind the 8-byte header and stops at the first match. The length is
        // the third number of the entry, hence the offset of 8 within it.
        for (size_t i = 8; i + sizeof(entry) <= forged.size() && !found; ++i)
            if (memcmp(forged.data() + i, entry, sizeof(entry)) == 0)
            {
                memcpy(forged.data() + i + 8, &huge, 4);
                found = true;
            }
        // Without a match nothing would have been forged, and the check below would fail for a
        // misleading reason.
        ASSERT_TRUE(found);
        EXPECT_EQ("The serialized data is corrupt: an array length of 268435456 does not fit the stream.",
                  SerializationMessage([&] { Read(forged); }));
    }

    // Every single-byte change of a small stream either reads or raises SerializationException.
    TEST(BinaryFormatterTest, FlippedBytesNeverRaiseAnythingElse)
    {
        const std::vector<uint8_t> good = Write(SmallGraph());
        for (size_t i = 0; i < good.size(); ++i)
            for (uint8_t flip : {0x01, 0x80, 0xff})
            {
                std::vector<uint8_t> bytes = good;
                bytes[i] ^= flip;
                try
                {
                    // The result is ignored because a flip inside a plain value, such as a number,
                    // still yields a well-formed graph with other content.
                    Read(bytes);
                }
                catch (const QuoraxExceptionWrapper& w)
                {
                    // Another managed exception fails here with the byte and the flip that caused
                    // it. A C++ exception of a different kind, such as a failed allocation, is not
                    // caught by this handler and fails the test as well.
                    EXPECT_NE(nullptr, As<SerializationException>(w.Exception())) << "byte " << i << " ^ " << (int)flip;
                }
            }
    }
}
