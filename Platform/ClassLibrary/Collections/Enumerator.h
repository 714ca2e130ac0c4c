#pragma once
// [SECTION] Enumeration of the class library's collections, in two forms over one stepping
// rule: a managed enumerator object (GetEnumerator, for interfaces and reflection) and a C++
// range cursor (for (T x : *list), no allocation). Both raise InvalidOperationException when
// the collection changed since they started, checked before each step and at the end.
//
// A Step type says how to walk a Source, and which collection class the enumerator is nested in
// (the metadata's "List`1+Enumerator", "Dictionary`2+KeyCollection+Enumerator"):
//   using Owner = List;                                          // the declaring generic class
//   static int32_t Version(const Source* s);                     // changes with every change
//   static bool Next(Source* s, int32_t& position, T& current);  // the next element, or false at the end

#include "Platform/ClassLibrary/Collections/Errors.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace System::Collections::Generic
{
    template<class Source, class T, class Step>
    class CollectionEnumerator final : public Object
    {
        QUORAX_GENERIC_NESTED_CLASS(CollectionEnumerator, typename Step::Owner, "Enumerator", Object, IEnumerator<T>)

    public:
        explicit CollectionEnumerator(quorax::Ref<Source> source) : m_Source(source), m_Version(Step::Version(source.Get())) {}

        bool MoveNext()
        {
            Source* source = m_Source.Get();
            if (Step::Version(source) != m_Version)
                quorax::collections::ThrowCollectionModified();
            if (Step::Next(source, m_Position, m_Current))
                return true;
            m_Current = T();
            return false;
        }
        // The element MoveNext reached; the default value before the first and after the last.
        T get_Current() { return m_Current; }
        void Reset()
        {
            if (Step::Version(m_Source.Get()) != m_Version)
                quorax::collections::ThrowCollectionModified();
            m_Position = 0;
            m_Current = T();
        }
        void Dispose() {}

    private:
        quorax::Ref<Source> m_Source;
        int32_t m_Position;
        int32_t m_Version;
        T m_Current;
    };

    template<class Source, class T, class Step>
    QUORAX_DESCRIBE(CollectionEnumerator<Source, T, Step>)
    {
        QUORAX_FIELD(m_Source, QUORAX_PRIVATE);
        QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
        QUORAX_FIELD(m_Version, QUORAX_PRIVATE);
        QUORAX_FIELD(m_Current, QUORAX_PRIVATE);
        QUORAX_METHOD(MoveNext);
        QUORAX_METHOD(get_Current);
        QUORAX_METHOD(Reset);
        QUORAX_METHOD(Dispose);
    }

    struct EndCursor
    {
    };

    // The C++ form: begin() of a collection answers one, end() an EndCursor. Lives on the stack.
    template<class Source, class T, class Step>
    class Cursor
    {
    public:
        explicit Cursor(Source* source) : m_Source(source), m_Position(0), m_Version(Step::Version(source)), m_Current() {}

        // The step itself: range-for tests before each element.
        bool operator!=(EndCursor)
        {
            if (__builtin_expect(Step::Version(m_Source) != m_Version, 0))
                quorax::collections::ThrowCollectionModified();
            return Step::Next(m_Source, m_Position, m_Current);
        }
        Cursor& operator++() { return *this; }
        const T& operator*() const { return m_Current; }

    private:
        Source* m_Source;  // on the stack: a root
        int32_t m_Position;
        int32_t m_Version;
        T m_Current;
    };
}
