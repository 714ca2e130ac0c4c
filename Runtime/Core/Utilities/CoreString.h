#pragma once
// [SECTION] The engine's byte string.
// core::string holds up to 15 characters inline, longer text in a heap buffer allocated in
// its own memory label (alignment 16), or refers to text it does not own (borrowed text,
// see borrow()). Text is always NUL-terminated.
//
// States of the storage:
//   inline    data null, the 16-byte union is the buffer (15 characters + NUL)
//   owned     data = heap buffer of capacity + 1 characters, capacity >= 16
//   borrowed  data = someone else's text, capacity word 0; behaves as if capacity == size
// Mutable accessors (begin, end, operator[], erase) first copy borrowed text into own
// storage, so the owner's text is never written.
//
// Searches answer a position or npos (size_t(-1)).

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"

namespace core
{
    template<class Char>
    struct StringStorageDefault
    {
    public:
        enum : size_t
        {
            kInlineBytes = 16,
            kInlineCapacity = kInlineBytes / sizeof(Char) - 1,
            kHeapAlignment = 16,
        };

        explicit StringStorageDefault(MemLabelIdentifier label) noexcept
            : m_data(nullptr), m_size(0), m_label(label)
        {
            m_buffer[0] = 0;
        }
        StringStorageDefault(StringStorageDefault&& other) noexcept;  // takes other's label
        ~StringStorageDefault() { release_owned(); }

        StringStorageDefault(const StringStorageDefault&) = delete;
        StringStorageDefault& operator=(const StringStorageDefault&) = delete;

        const Char* data() const { return m_data != nullptr ? m_data : m_buffer; }
        // Only valid for text that is not borrowed (see make_own).
        Char* writable_data() { return m_data != nullptr ? m_data : m_buffer; }
        size_t size() const { return m_size; }
        size_t capacity() const
        {
            if (m_data == nullptr)
                return kInlineCapacity;
            return m_capacity != 0 ? m_capacity : m_size;
        }
        MemLabelIdentifier label() const { return m_label; }
        bool is_inline() const { return m_data == nullptr; }
        bool is_borrowed() const { return m_data != nullptr && m_capacity == 0; }
        bool is_owned() const { return m_data != nullptr && m_capacity != 0; }

        void assign(const Char* chars, size_t length);
        // Copy-assign: a borrowed source is shared, anything else copied. Keeps our label.
        void assign(const StringStorageDefault& other);
        // Move-assign: takes other's buffer when it lives in our label, else copies.
        void assign_move(StringStorageDefault& other);
        void borrow(const Char* text, size_t length);
        void resize(size_t length, bool doubling);
        void reserve(size_t n);
        void grow(size_t n);
        void deallocate();
        void append(const Char* chars, size_t length, bool doubling);
        void make_own();
        void clear();
        void erase(size_t position, size_t n);
        void swap(StringStorageDefault& other) noexcept;

    private:
        Char* allocate_buffer(size_t capacity);
        void release_owned();
        void become_inline_empty();
        bool points_into_text(const Char* p) const
        {
            const uintptr_t text = reinterpret_cast<uintptr_t>(data());
            const uintptr_t at = reinterpret_cast<uintptr_t>(p);
            return at >= text && at <= text + m_size * sizeof(Char);
        }

        Char* m_data;
        union
        {
            Char m_buffer[kInlineBytes / sizeof(Char)];
            size_t m_capacity;
        };
        size_t m_size;
        MemLabelIdentifier m_label;
    };

    template<class Char, class Storage>
    class basic_string
    {
    public:
        typedef Char value_type;
        typedef size_t size_type;
        typedef Char* iterator;
        typedef const Char* const_iterator;
        static constexpr size_t npos = size_t(-1);

        basic_string() noexcept : m_storage(kMemString) {}
        explicit basic_string(MemLabelIdentifier label) noexcept : m_storage(label) {}
        basic_string(const Char* s, MemLabelIdentifier label = kMemString) : m_storage(label) { assign(s); }
        basic_string(const Char* chars, size_t length, MemLabelIdentifier label = kMemString) : m_storage(label)
        {
            m_storage.assign(chars, length);
        }
        template<class It>
        basic_string(It first, It last, MemLabelIdentifier label = kMemString) : m_storage(label)
        {
            append(first, last);
        }
        basic_string(const basic_string& other) : m_storage(other.get_memory_label()) { m_storage.assign(other.m_storage); }
        basic_string(basic_string&& other) noexcept : m_storage(static_cast<Storage&&>(other.m_storage)) {}

        basic_string& operator=(const basic_string& other)
        {
            if (this != &other)
                m_storage.assign(other.m_storage);
            return *this;
        }
        basic_string& operator=(basic_string&& other) noexcept
        {
            if (this != &other)
                m_storage.assign_move(other.m_storage);
            return *this;
        }
        basic_string& operator=(const Char* s) { return assign(s); }

        basic_string& assign(const Char* chars, size_t length) { m_storage.assign(chars, length); return *this; }
        basic_string& assign(const Char* s) { m_storage.assign(s, s != nullptr ? length_of(s) : 0); return *this; }
        basic_string& assign(const basic_string& other) { return *this = other; }

        // Refers to text owned elsewhere without copying it. The owner keeps it alive and
        // NUL-terminated (text[length] == 0) while this string uses it.
        basic_string& borrow(const Char* text, size_t length) { m_storage.borrow(text, length); return *this; }

        // New characters between the old and the new size are not initialised.
        void resize(size_t length, bool growByDoubling = false) { m_storage.resize(length, growByDoubling); }
        void reserve(size_t n) { m_storage.reserve(n); }
        // Releases an owned buffer: an empty inline string in the same label.
        void deallocate() { m_storage.deallocate(); }
        // Empties the text, keeping an owned buffer for reuse.
        void clear() { m_storage.clear(); }
        void swap(basic_string& other) noexcept { m_storage.swap(other.m_storage); }

        basic_string& append(const Char* chars, size_t length) { m_storage.append(chars, length, true); return *this; }
        basic_string& append(const Char* s) { return append(s, s != nullptr ? length_of(s) : 0); }
        basic_string& append(const basic_string& other) { return append(other.data(), other.size()); }
        // A range grows the storage to exactly the new size; reserve first for long ranges
        // of iterators that are not pointers.
        template<class It>
        basic_string& append(It first, It last)
        {
            if constexpr (requires { static_cast<const Char*>(first); })
            {
                const Char* begin = static_cast<const Char*>(first);
                m_storage.append(begin, static_cast<size_t>(static_cast<const Char*>(last) - begin), false);
            }
            else
            {
                for (; first != last; ++first)
                {
                    const Char c = *first;
                    const size_t at = m_storage.size();
                    m_storage.resize(at + 1, false);
                    m_storage.writable_data()[at] = c;
                }
            }
            return *this;
        }
        void push_back(Char c) { m_storage.append(&c, 1, true); }
        basic_string& operator+=(const basic_string& other) { return append(other); }
        basic_string& operator+=(const Char* s) { return append(s); }
        basic_string& operator+=(Char c) { push_back(c); return *this; }

        // Mutable access takes borrowed text into own storage first.
        iterator begin() { m_storage.make_own(); return m_storage.writable_data(); }
        iterator end() { m_storage.make_own(); return m_storage.writable_data() + m_storage.size(); }
        Char& operator[](size_t i) { m_storage.make_own(); return m_storage.writable_data()[i]; }

        const Char* c_str() const { return m_storage.data(); }
        const Char* data() const { return m_storage.data(); }
        size_t size() const { return m_storage.size(); }
        size_t length() const { return m_storage.size(); }
        size_t capacity() const { return m_storage.capacity(); }
        bool empty() const { return m_storage.size() == 0; }
        const Char& operator[](size_t i) const { return m_storage.data()[i]; }
        const_iterator begin() const { return m_storage.data(); }
        const_iterator end() const { return m_storage.data() + m_storage.size(); }
        MemLabelIdentifier get_memory_label() const { return m_storage.label(); }

        // A position past the end gives an empty string.
        basic_string substr(size_t position = 0, size_t n = npos) const;
        basic_string& erase(size_t position = 0, size_t n = npos) { m_storage.erase(position, n); return *this; }

        size_t find(const Char* chars, size_t start, size_t length) const;
        size_t find(const Char* s, size_t start = 0) const { return find(s, start, length_of(s)); }
        size_t find(const basic_string& s, size_t start = 0) const { return find(s.data(), start, s.size()); }
        size_t find(Char c, size_t start = 0) const { return find(&c, start, 1); }

        size_t rfind(const Char* chars, size_t start, size_t length) const;
        size_t rfind(const Char* s, size_t start = npos) const { return rfind(s, start, length_of(s)); }
        size_t rfind(const basic_string& s, size_t start = npos) const { return rfind(s.data(), start, s.size()); }
        size_t rfind(Char c, size_t start = npos) const { return rfind(&c, start, 1); }

        size_t find_first_not_of(const Char* set, size_t start, size_t setLength) const;
        size_t find_first_not_of(const Char* set, size_t start = 0) const { return find_first_not_of(set, start, length_of(set)); }
        size_t find_first_not_of(const basic_string& set, size_t start = 0) const { return find_first_not_of(set.data(), start, set.size()); }
        size_t find_first_not_of(Char c, size_t start = 0) const { return find_first_not_of(&c, start, 1); }

        size_t find_last_of(const Char* set, size_t start, size_t setLength) const;
        size_t find_last_of(const Char* set, size_t start = npos) const { return find_last_of(set, start, length_of(set)); }
        size_t find_last_of(const basic_string& set, size_t start = npos) const { return find_last_of(set.data(), start, set.size()); }
        size_t find_last_of(Char c, size_t start = npos) const { return find_last_of(&c, start, 1); }

        size_t find_last_not_of(const Char* set, size_t start, size_t setLength) const;
        size_t find_last_not_of(const Char* set, size_t start = npos) const { return find_last_not_of(set, start, length_of(set)); }
        size_t find_last_not_of(const basic_string& set, size_t start = npos) const { return find_last_not_of(set.data(), start, set.size()); }
        size_t find_last_not_of(Char c, size_t start = npos) const { return find_last_not_of(&c, start, 1); }

        static size_t length_of(const Char* s)
        {
            if constexpr (sizeof(Char) == 1)
                return strlen(reinterpret_cast<const char*>(s));
            size_t n = 0;
            while (s[n] != 0)
                ++n;
            return n;
        }

    private:
        Storage m_storage;
    };

    template<class Char, class Storage>
    inline bool operator==(const basic_string<Char, Storage>& a, const basic_string<Char, Storage>& b)
    {
        return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(Char)) == 0;
    }
    template<class Char, class Storage>
    inline bool operator==(const basic_string<Char, Storage>& a, const Char* b)
    {
        const size_t n = basic_string<Char, Storage>::length_of(b);
        return a.size() == n && memcmp(a.data(), b, n * sizeof(Char)) == 0;
    }
    template<class Char, class Storage>
    inline bool operator==(const Char* a, const basic_string<Char, Storage>& b) { return b == a; }
    template<class Char, class Storage>
    inline bool operator!=(const basic_string<Char, Storage>& a, const basic_string<Char, Storage>& b) { return !(a == b); }
    template<class Char, class Storage>
    inline bool operator!=(const basic_string<Char, Storage>& a, const Char* b) { return !(a == b); }
    template<class Char, class Storage>
    inline bool operator!=(const Char* a, const basic_string<Char, Storage>& b) { return !(b == a); }

    // Unsigned byte order; a prefix sorts before the longer string.
    template<class Char, class Storage>
    inline bool operator<(const basic_string<Char, Storage>& a, const basic_string<Char, Storage>& b)
    {
        const size_t common = a.size() < b.size() ? a.size() : b.size();
        const int c = memcmp(a.data(), b.data(), common * sizeof(Char));
        return c != 0 ? c < 0 : a.size() < b.size();
    }

    // The result lives in the label of the string operand (the left one of two strings).
    template<class Char, class Storage>
    inline basic_string<Char, Storage> operator+(const basic_string<Char, Storage>& a, const Char* b)
    {
        const size_t n = basic_string<Char, Storage>::length_of(b);
        basic_string<Char, Storage> r(a.get_memory_label());
        r.reserve(a.size() + n);
        r.append(a.data(), a.size());
        r.append(b, n);
        return r;
    }
    template<class Char, class Storage>
    inline basic_string<Char, Storage> operator+(const Char* a, const basic_string<Char, Storage>& b)
    {
        const size_t n = basic_string<Char, Storage>::length_of(a);
        basic_string<Char, Storage> r(b.get_memory_label());
        r.reserve(n + b.size());
        r.append(a, n);
        r.append(b.data(), b.size());
        return r;
    }
    template<class Char, class Storage>
    inline basic_string<Char, Storage> operator+(const basic_string<Char, Storage>& a, const basic_string<Char, Storage>& b)
    {
        basic_string<Char, Storage> r(a.get_memory_label());
        r.reserve(a.size() + b.size());
        r.append(a.data(), a.size());
        r.append(b.data(), b.size());
        return r;
    }

    extern template struct StringStorageDefault<char>;
    extern template class basic_string<char, StringStorageDefault<char>>;
}

// Replaces every backslash by "/" in place.
void ConvertSeparatorsInString(core::string& s);
