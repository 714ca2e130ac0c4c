/*
 * Lays out the managed string as one block, a header, a length and the characters in place, and
 * gives compiled code its literals. QuoraxStringAllocate sets the length and the terminator, its
 * caller fills in the units, and from then on the text is only read, which is why ToString and
 * literals can share one object. The equality members all come down to op_Equality, which compares
 * UTF-16 units and accepts null on either side. A literal goes through QUORAX_STR to
 * LiteralString, which makes the string on first use and keeps it in a static cache belonging to
 * that use site.
 */
#pragma once
// [SECTION] System.String: int32 length at 16, UTF-16 code units from 20, then a 0 unit.
// Immutable; allocated atomic (the collector never scans the characters). == on two
// Ref<String> compares content (op_Equality); ReferenceEquals compares identity.
// QUORAX_STR("text") is a managed literal: made once per use site, then kept.

#include "Platform/Quorax/QuoraxObject.h"

namespace System
{
    // Defined with their values in Platform/ClassLibrary/String.h.
    enum class StringComparison : int32_t;
    // Declared with a fixed underlying type, the enum is complete enough to be passed by value in
    // the signatures below without the header that lists its values.
    enum class StringSplitOptions : int32_t;
}

class QuoraxString final : public QuoraxObject
{
    QUORAX_CLASS(QuoraxString, "System", "String", QuoraxObject)

public:
    QUORAX_CLASS_FLAGS(kQuoraxClassPointerFree)  // allocated atomic

    int32_t get_Length() const { return m_Length; }
    // Both sides are compared unsigned, so one test also rejects negative indexes: -1 becomes
    // 0xFFFFFFFF. An index equal to the length is refused too, although the terminator lies there.
    char16_t get_Chars(int32_t index) const
    {
        if ((uint32_t)index >= (uint32_t)m_Length)
            quorax::detail::ThrowIndexOutOfRange();
        return Chars()[index];
    }
    // Points into the object itself, not at a copy, so it must not be used after the string is
    // gone. Text may contain zero units; use the length rather than the terminator to find its
    // end.
    const char16_t* Chars() const { return &m_FirstChar; }

    // Two nulls are equal, null and an empty string are not. Units are compared exactly, with no
    // case folding or Unicode normalization, so a precomposed letter differs from the same letter
    // built with a combining mark.
    static bool op_Equality(quorax::Ref<QuoraxString> a, quorax::Ref<QuoraxString> b);
    static bool op_Inequality(quorax::Ref<QuoraxString> a, quorax::Ref<QuoraxString> b) { return !op_Equality(a, b); }

    // Takes any object: one that is not a string compares unequal. This and GetHashCode must stay
    // in step, since strings equal by content have to hash alike.
    bool Equals(quorax::Ref<QuoraxObject> other) override;
    int32_t GetHashCode() override;
    // Returns this very object without a copy, which is sound because the text does not change.
    quorax::Ref<QuoraxString> ToString() override;

    // [SECTION] String operations of the class library
    // Declared here, defined by morva_classlib (Platform/ClassLibrary/String*.cpp; include
    // Platform/ClassLibrary/String.h). Invariant culture throughout: culture comparisons
    // compare without case first, then lower case before upper case; case mapping is the
    // invariant one; searches that take no comparison are ordinal.
    using StringRef = quorax::Ref<QuoraxString>;
    using CharArray = quorax::Ref<quorax::Array<char16_t>>;
    using StringArray = quorax::Ref<quorax::Array<quorax::Ref<QuoraxString>>>;
    using ObjectRef = quorax::Ref<QuoraxObject>;
    using ObjectArray = quorax::Ref<quorax::Array<quorax::Ref<QuoraxObject>>>;

    static StringRef Empty();
    static StringRef Create(char16_t c, int32_t count);  // new string(c, count)
    static StringRef Create(CharArray value);
    static StringRef Create(CharArray value, int32_t startIndex, int32_t length);
    static bool IsNullOrEmpty(StringRef value);
    static bool IsNullOrWhiteSpace(StringRef value);

    static StringRef Concat(StringRef a, StringRef b);
    static StringRef Concat(StringRef a, StringRef b, StringRef c);
    static StringRef Concat(StringRef a, StringRef b, StringRef c, StringRef d);
    static StringRef Concat(StringArray values);
    static StringRef Concat(ObjectRef a);
    static StringRef Concat(ObjectRef a, ObjectRef b);
    static StringRef Concat(ObjectRef a, ObjectRef b, ObjectRef c);
    static StringRef Concat(ObjectArray args);
    static StringRef Join(StringRef separator, StringArray value);
    static StringRef Join(StringRef separator, StringArray value, int32_t startIndex, int32_t count);
    static StringRef Join(StringRef separator, ObjectArray values);
    // Composite formatting: "{index[,alignment][:format]}", "{{" and "}}" for braces.
    static StringRef Format(StringRef format, ObjectRef arg0);
    static StringRef Format(StringRef format, ObjectRef arg0, ObjectRef arg1);
    static StringRef Format(StringRef format, ObjectRef arg0, ObjectRef arg1, ObjectRef arg2);
    static StringRef Format(StringRef format, ObjectArray args);

    // Under the culture rule above "a" sorts before "B", because case is ignored at first, and
    // before "A", because lower case then wins. An ordinal comparison reverses both, as "a" is 97,
    // "A" 65 and "B" 66.
    static int32_t Compare(StringRef a, StringRef b);
    static int32_t Compare(StringRef a, StringRef b, bool ignoreCase);
    static int32_t Compare(StringRef a, StringRef b, System::StringComparison comparisonType);
    static int32_t Compare(StringRef a, int32_t indexA, StringRef b, int32_t indexB, int32_t length);
    static int32_t Compare(StringRef a, int32_t indexA, StringRef b, int32_t indexB, int32_t length, System::StringComparison comparisonType);
    static int32_t CompareOrdinal(StringRef a, StringRef b);
    static int32_t CompareOrdinal(StringRef a, int32_t indexA, StringRef b, int32_t indexB, int32_t length);
    // Unlike the instance form, this can be asked about a null on the left, and it answers true
    // for two nulls.
    static bool Equals(StringRef a, StringRef b) { return op_Equality(a, b); }
    static bool Equals(StringRef a, StringRef b, System::StringComparison comparisonType);
    // A better match for a string argument than the object override, so no type test is needed. A
    // null argument gives false.
    bool Equals(StringRef value) { return value.Get() != nullptr && op_Equality(StringRef(this), value); }
    bool Equals(StringRef value, System::StringComparison comparisonType);
    int32_t CompareTo(StringRef value);

    bool Contains(StringRef value);
    bool StartsWith(StringRef value);
    bool StartsWith(StringRef value, System::StringComparison comparisonType);
    bool EndsWith(StringRef value);
    bool EndsWith(StringRef value, System::StringComparison comparisonType);
    int32_t IndexOf(char16_t value);
    int32_t IndexOf(char16_t value, int32_t startIndex);
    int32_t IndexOf(char16_t value, int32_t startIndex, int32_t count);
    int32_t IndexOf(StringRef value);
    int32_t IndexOf(StringRef value, int32_t startIndex);
    int32_t IndexOf(StringRef value, int32_t startIndex, int32_t count);
    int32_t IndexOf(StringRef value, System::StringComparison comparisonType);
    int32_t IndexOf(StringRef value, int32_t startIndex, System::StringComparison comparisonType);
    int32_t IndexOf(StringRef value, int32_t startIndex, int32_t count, System::StringComparison comparisonType);
    int32_t IndexOfAny(CharArray anyOf);
    int32_t IndexOfAny(CharArray anyOf, int32_t startIndex);
    int32_t IndexOfAny(CharArray anyOf, int32_t startIndex, int32_t count);
    int32_t LastIndexOf(char16_t value);
    int32_t LastIndexOf(char16_t value, int32_t startIndex);
    int32_t LastIndexOf(char16_t value, int32_t startIndex, int32_t count);
    int32_t LastIndexOf(StringRef value);
    int32_t LastIndexOf(StringRef value, int32_t startIndex);
    int32_t LastIndexOf(StringRef value, System::StringComparison comparisonType);
    int32_t LastIndexOf(StringRef value, int32_t startIndex, System::StringComparison comparisonType);
    int32_t LastIndexOfAny(CharArray anyOf);
    int32_t LastIndexOfAny(CharArray anyOf, int32_t startIndex);

    // The operations from here on that yield text hand it back as their result and leave this
    // string as it was, so a call whose result is dropped has no effect.
    StringRef Substring(int32_t startIndex);
    StringRef Substring(int32_t startIndex, int32_t length);
    StringRef Insert(int32_t startIndex, StringRef value);
    StringRef Remove(int32_t startIndex);
    StringRef Remove(int32_t startIndex, int32_t count);
    StringRef Replace(char16_t oldChar, char16_t newChar);
    StringRef Replace(StringRef oldValue, StringRef newValue);  // ordinal; null newValue removes
    // Empty parts are kept unless RemoveEmptyEntries; no (or an empty) separator list
    // splits at white space; count caps the parts, the last taking the rest.
    StringArray Split(char16_t separator);  // Split(params char[]) with one separator
    StringArray Split(char16_t separator, System::StringSplitOptions options);
    StringArray Split(CharArray separator);
    // With a comma as separator and a count of 2, "a,b,c" gives "a" and "b,c": the last part keeps
    // the separators that were not used.
    StringArray Split(CharArray separator, int32_t count);
    StringArray Split(CharArray separator, System::StringSplitOptions options);
    StringArray Split(CharArray separator, int32_t count, System::StringSplitOptions options);
    StringArray Split(StringArray separator, System::StringSplitOptions options);
    StringArray Split(StringArray separator, int32_t count, System::StringSplitOptions options);
    CharArray ToCharArray();
    CharArray ToCharArray(int32_t startIndex, int32_t length);

    StringRef Trim();
    StringRef Trim(char16_t trimChar);
    StringRef Trim(CharArray trimChars);  // null or empty: white space
    StringRef TrimStart();
    StringRef TrimStart(char16_t trimChar);
    StringRef TrimStart(CharArray trimChars);
    StringRef TrimEnd();
    StringRef TrimEnd(char16_t trimChar);
    StringRef TrimEnd(CharArray trimChars);
    StringRef PadLeft(int32_t totalWidth);
    StringRef PadLeft(int32_t totalWidth, char16_t paddingChar);
    StringRef PadRight(int32_t totalWidth);
    StringRef PadRight(int32_t totalWidth, char16_t paddingChar);
    StringRef ToLower();
    StringRef ToLowerInvariant();
    StringRef ToUpper();
    StringRef ToUpperInvariant();

private:
    // The allocator needs access to write the length and the terminator; the class offers no
    // public way to change either.
    friend QuoraxString* QuoraxStringAllocate(int32_t length);
    // Counts UTF-16 units without the terminator, so a character outside the basic plane such as
    // U+1F600 counts as 2.
    int32_t m_Length;
    // Only one unit is declared, but the block runs on behind it, so sizeof of the class does not
    // cover the text and strings have to come from QuoraxStringAllocate. Its size computation has
    // this member's offset, 16 + 4 = 20, written in as a number; a field added before it would
    // make the two disagree.
    char16_t m_FirstChar;  // the first of m_Length + 1 units
};

// A string of length units and its terminator; the caller writes the units.
QuoraxString* QuoraxStringAllocate(int32_t length);

namespace quorax
{
    namespace detail
    {
        // A plain aggregate with no constructor, so the macro below can initialize it at compile
        // time.
        struct LiteralCache
        {
            // Null until the use site first runs, then set once by an atomic exchange and not
            // replaced. Being a root, it keeps the literal alive while no managed reference to it
            // exists.
            QuoraxString* string;  // static storage: a root
        };
        // The length counts units without the terminator. The characters are copied into a managed
        // string on first use; later calls just load the cached pointer.
        Ref<QuoraxString> LiteralString(LiteralCache& cache, const char16_t* chars, size_t length);
    }
}

// Each expansion has its own lambda and so its own static cache: the same text at two places gives
// two objects, equal by content but not by identity. Because of constinit the cache needs no
// run-time initialization, so a literal can be used even while other statics are still being
// constructed. The u"" prefix joins with the argument, which must therefore be a string literal.
// The length comes from sizeof, so embedded zeros count: "text" is 10 / 2 - 1 = 4.
#define QUORAX_STR(text)                                                                          \
    (::quorax::detail::LiteralString(                                                             \
        []() -> ::quorax::detail::LiteralCache& {                                                 \
            static constinit ::quorax::detail::LiteralCache s_Cache = { nullptr };                \
            return s_Cache;                                                                        \
        }(),                                                                                       \
        u"" text, sizeof(u"" text) / sizeof(char16_t) - 1))
