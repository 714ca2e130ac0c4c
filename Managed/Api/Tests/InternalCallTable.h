#pragma once
// [SECTION] The rows of the internal-call table test: one per API member, with what calls
// the member. Each test file that covers members gives a block of rows at static
// initialisation; InternalCallTableTests calls every row against the recording fakes and
// compares what was reached with Managed/Api/InternalCallNames.tsv.
//
//   const InternalCallRow kRows[] = { { "MorvaEngine.Screen.width", [] { Screen::get_width(); } } };
//   InternalCallBlock s_Block(kRows);

#include <stddef.h>

namespace api_test
{
    struct InternalCallRow
    {
        const char* member;  // as the table names it
        void (*invoke)();    // calls the member once, with the receivers it needs
    };

    class InternalCallBlock
    {
    public:
        template<size_t N>
        explicit InternalCallBlock(const InternalCallRow (&rows)[N]) : m_Rows(rows), m_Count(N), m_Next(s_First)
        {
            s_First = this;
        }

        static const InternalCallBlock* First() { return s_First; }
        const InternalCallBlock* Next() const { return m_Next; }
        const InternalCallRow* begin() const { return m_Rows; }
        const InternalCallRow* end() const { return m_Rows + m_Count; }

    private:
        const InternalCallRow* m_Rows;
        size_t m_Count;
        const InternalCallBlock* m_Next;
        static inline const InternalCallBlock* s_First = nullptr;
    };
}
