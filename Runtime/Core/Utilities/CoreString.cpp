/*
 * Implements the storage and the searches behind core::string. An edit first settles which state
 * the storage is in, because only inline and owned text may be written; borrowed text is copied or
 * dropped first. resize and append send their growth through grow, and heap buffers are allocated
 * and freed under the object's own label. m_capacity shares its bytes with the inline buffer, so
 * code that changes state must finish reading one before it writes the other. substr and the
 * searches work on data and size alone and leave the source string's state unchanged.
 */
#include "Runtime/Core/Utilities/CoreString.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace core
{
    namespace
    {
        template<class Char>
        bool ContainsChar(const Char* set, size_t setLength, Char c)
        {
            for (size_t i = 0; i < setLength; ++i)
                if (set[i] == c)
                    return true;
            return false;
        }
    }

    // ---------------------------------------------------------------------------------
    // Storage

    template<class Char>
    StringStorageDefault<Char>::StringStorageDefault(StringStorageDefault&& other) noexcept
        : m_data(other.m_data), m_size(other.m_size), m_label(other.m_label)
    {
        // The union is copied as raw bytes, which carries the inline characters or the capacity
        // word, whichever is in use. The source must then be emptied without a free, or both
        // objects would release one buffer.
        memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
        other.become_inline_empty();
    }

    // The extra character is for the NUL, so a capacity of 16 takes 17 bytes for char. Neither
    // m_data nor m_capacity is set here; the caller does that once it has finished with the old
    // contents.
    template<class Char>
    Char* StringStorageDefault<Char>::allocate_buffer(size_t capacity)
    {
        // An impossible size goes to the allocator as SIZE_MAX, which reports and aborts.
        const size_t bytes = capacity < SIZE_MAX / sizeof(Char) ? (capacity + 1) * sizeof(Char) : SIZE_MAX;
        return static_cast<Char*>(AllocateOrAbort(bytes, kHeapAlignment, m_label, __FILE__, __LINE__));
    }

    // Leaves m_data pointing at the freed buffer, so a caller other than the destructor must
    // replace it straight away.
    template<class Char>
    void StringStorageDefault<Char>::release_owned()
    {
        if (is_owned())
            FreeWithLabel(m_data, m_label);
    }

    // Frees nothing: an owned buffer must already be released or handed to another object. The
    // label stays.
    template<class Char>
    void StringStorageDefault<Char>::become_inline_empty()
    {
        m_data = nullptr;
        m_buffer[0] = 0;
        m_size = 0;
    }

    template<class Char>
    void StringStorageDefault<Char>::assign(const Char* chars, size_t length)
    {
        // Our own text (inline or owned) shrinks in place. Borrowed text is never written:
        // it is copied below instead.
        if (!is_borrowed() && chars != nullptr && points_into_text(chars))
        {
            Char* text = writable_data();
            // The length is cut to what lies between chars and the end of the text: with "hello
            // world", assigning from offset 6 with length 99 leaves "world".
            const size_t available = static_cast<size_t>(text + m_size - chars);
            if (length > available)
                length = available;
            // Source and target may overlap, hence memmove.
            if (chars != text)
                memmove(text, chars, length * sizeof(Char));
            text[length] = 0;
            m_size = length;
            return;
        }
        if (chars == nullptr)
            length = 0;

        // A buffer that is large enough is kept, even for a short text, so assigning does not
        // shrink an owned buffer.
        if (!is_borrowed() && capacity() >= length)
        {
            Char* text = writable_data();
            if (length != 0)
                memcpy(text, chars, length * sizeof(Char));
            text[length] = 0;
            m_size = length;
            return;
        }

        // Reached by borrowed text, or when the new text exceeds the capacity. An owned buffer can
        // go before the copy because chars inside our own text were handled above, and its old
        // contents are not needed.
        release_owned();
        Char* text;
        if (length <= kInlineCapacity)
        {
            m_data = nullptr;
            text = m_buffer;
        }
        else
        {
            text = allocate_buffer(length);
            m_data = text;
            m_capacity = length;
        }
        if (length != 0)
            memcpy(text, chars, length * sizeof(Char));
        text[length] = 0;
        m_size = length;
    }

    template<class Char>
    void StringStorageDefault<Char>::assign(const StringStorageDefault& other)
    {
        if (this == &other)
            return;
        // Sharing means this string now depends on the same outside text, which must outlive both
        // strings.
        if (other.is_borrowed())
            borrow(other.m_data, other.m_size);
        else
            assign(other.data(), other.m_size);
    }

    template<class Char>
    void StringStorageDefault<Char>::assign_move(StringStorageDefault& other)
    {
        if (this == &other)
            return;
        // Only an owned buffer is tied to a label. Inline and borrowed sources are taken over
        // below whatever their label, and m_label does not change. In the copying case the source
        // keeps its text.
        if (other.is_owned() && other.m_label != m_label)
        {
            // The buffer belongs to the other label; our text stays in ours.
            assign(other.data(), other.m_size);
            return;
        }
        release_owned();
        m_data = other.m_data;
        memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
        m_size = other.m_size;
        other.become_inline_empty();
    }

    template<class Char>
    void StringStorageDefault<Char>::borrow(const Char* text, size_t length)
    {
        if (text == nullptr)
        {
            deallocate();
            return;
        }
        if (is_owned() && points_into_text(text))
        {
            // Releasing the buffer would free the text to be borrowed: keep it as our own.
            assign(text, length);
            return;
        }
        release_owned();
        m_data = const_cast<Char*>(text);
        // Zero is the mark that is_borrowed tests. It must be written explicitly, since these
        // bytes may still hold inline characters or an old capacity.
        m_capacity = 0;
        m_size = length;
    }

    // Sets the capacity to n for heap text and moves borrowed text into own storage; m_size does
    // not change. The caller passes an n no smaller than the current size, as the copies below
    // move the whole text without checking.
    template<class Char>
    void StringStorageDefault<Char>::grow(size_t n)
    {
        if (is_inline())
        {
            if (n <= kInlineCapacity)
                return;
            Char* buffer = allocate_buffer(n);
            // Must come before m_capacity is stored, which overwrites the first inline characters.
            // The count includes the NUL.
            memcpy(buffer, m_buffer, (m_size + 1) * sizeof(Char));
            m_data = buffer;
            m_capacity = n;
        }
        else if (is_owned())
        {
            if (n == m_capacity)
                return;
            const size_t bytes = n < SIZE_MAX / sizeof(Char) ? (n + 1) * sizeof(Char) : SIZE_MAX;
            m_data = static_cast<Char*>(ReallocateOrAbort(m_data, bytes, kHeapAlignment, m_label, __FILE__, __LINE__));
            m_capacity = n;
        }
        else
        {
            // Borrowed: copy out, leaving the owner's text alone.
            const Char* borrowed = m_data;
            if (n <= kInlineCapacity)
            {
                m_data = nullptr;
                memcpy(m_buffer, borrowed, m_size * sizeof(Char));
                m_buffer[m_size] = 0;
            }
            else
            {
                Char* buffer = allocate_buffer(n);
                memcpy(buffer, borrowed, m_size * sizeof(Char));
                buffer[m_size] = 0;
                m_data = buffer;
                m_capacity = n;
            }
        }
    }

    // With capacity equal to the size, a borrowed text of 20 characters moves to a 21-byte buffer,
    // and one of up to 15 moves inline.
    template<class Char>
    void StringStorageDefault<Char>::make_own()
    {
        if (is_borrowed())
            grow(m_size);
    }

    template<class Char>
    void StringStorageDefault<Char>::reserve(size_t n)
    {
        // Equality counts because borrowed text reports its size as capacity: reserving exactly
        // that size still makes a private copy. For inline and owned text, grow returns at once on
        // equality. A smaller n does nothing, so borrowed text stays borrowed.
        if (n >= capacity())
            grow(n);
    }

    template<class Char>
    void StringStorageDefault<Char>::resize(size_t length, bool doubling)
    {
        // Must come before capacity is read, as copying borrowed text changes it.
        make_own();
        const size_t current = capacity();
        if (length > current)
        {
            // Doubling applies only when it yields more than was asked for. One character added to
            // 15 inline ones grows the capacity to 30, while a length of 40 gets exactly 40. The
            // SIZE_MAX / 2 test keeps the product from wrapping.
            const bool twice = doubling && current <= SIZE_MAX / 2 && length < current * 2;
            grow(twice ? current * 2 : length);
        }
        m_size = length;
        writable_data()[length] = 0;
    }

    template<class Char>
    void StringStorageDefault<Char>::deallocate()
    {
        // The release must come first: is_owned reads m_data and m_capacity, and emptying
        // overwrites both.
        release_owned();
        become_inline_empty();
    }

    template<class Char>
    void StringStorageDefault<Char>::clear()
    {
        if (is_borrowed())
        {
            // A terminator cannot be written into someone else's text, so the reference is dropped
            // instead.
            become_inline_empty();
            return;
        }
        m_size = 0;
        writable_data()[0] = 0;
    }

    template<class Char>
    void StringStorageDefault<Char>::append(const Char* chars, size_t length, bool doubling)
    {
        if (length == 0)
            return;
        // Our own characters move with the buffer when it grows: remember their offset.
        const Char* oldText = data();
        // This also covers borrowed text: resize copies it to own storage with the same offsets,
        // so the offset still finds the source there.
        const bool inside = points_into_text(chars);
        const size_t offset = inside ? static_cast<size_t>(chars - oldText) : 0;
        const size_t oldSize = m_size;
        // A sum that wraps asks the allocator for everything, which reports and aborts.
        resize(length <= SIZE_MAX - 1 - oldSize ? oldSize + length : SIZE_MAX - 1, doubling);
        Char* text = writable_data();
        const Char* source = inside ? text + offset : chars;
        memmove(text + oldSize, source, length * sizeof(Char));
        text[oldSize + length] = 0;
    }

    template<class Char>
    void StringStorageDefault<Char>::erase(size_t position, size_t n)
    {
        if (n == 0 || position >= m_size)
            return;
        // Comparing with the remaining length avoids computing position + n, which would wrap for
        // npos.
        const size_t count = n < m_size - position ? n : m_size - position;
        make_own();
        Char* text = writable_data();
        // The extra character moves the NUL along. Erasing 2 characters at position 1 of "abcdef"
        // moves 4 characters, "def" and the NUL, giving "adef".
        memmove(text + position, text + position + count, (m_size - position - count + 1) * sizeof(Char));
        m_size -= count;
    }

    template<class Char>
    void StringStorageDefault<Char>::swap(StringStorageDefault& other) noexcept
    {
        // No state points into the object itself, so the fields swap as plain bytes.
        Char* data = m_data;
        Char buffer[kInlineBytes / sizeof(Char)];
        memcpy(buffer, m_buffer, sizeof(buffer));
        const size_t size = m_size;
        const MemLabelIdentifier label = m_label;

        m_data = other.m_data;
        memcpy(m_buffer, other.m_buffer, sizeof(buffer));
        m_size = other.m_size;
        // Labels travel with the buffers, so each buffer is still freed under the label it was
        // allocated in.
        m_label = other.m_label;

        other.m_data = data;
        memcpy(other.m_buffer, buffer, sizeof(buffer));
        other.m_size = size;
        other.m_label = label;
    }

    // ---------------------------------------------------------------------------------
    // String

    template<class Char, class Storage>
    basic_string<Char, Storage> basic_string<Char, Storage>::substr(size_t position, size_t n) const
    {
        // The result is a copy in this string's label, even when this string is borrowed, so it
        // does not depend on the source's lifetime.
        basic_string result(get_memory_label());
        const size_t size = m_storage.size();
        if (position > size)
            position = size;
        const size_t count = n < size - position ? n : size - position;
        result.assign(m_storage.data() + position, count);
        return result;
    }

    template<class Char, class Storage>
    size_t basic_string<Char, Storage>::find(const Char* chars, size_t start, size_t length) const
    {
        if (length == 0)
            return start;
        const size_t size = m_storage.size();
        // The size test must come first, as size - length would wrap for a text longer than this
        // one. With size 10 and length 3, the last possible start is 7.
        if (size < length || start > size - length)
            return npos;
        const Char* text = m_storage.data();
        for (size_t i = start; i <= size - length; ++i)
            if (text[i] == chars[0] && memcmp(text + i, chars, length * sizeof(Char)) == 0)
                return i;
        return npos;
    }

    template<class Char, class Storage>
    size_t basic_string<Char, Storage>::rfind(const Char* chars, size_t start, size_t length) const
    {
        const size_t size = m_storage.size();
        if (size < length)
            return npos;
        if (length == 0)
            return start < size ? start : size;
        const Char* text = m_storage.data();
        // start is the highest position a match may begin at, so the default npos is cut down to
        // the last place where the text fits.
        size_t i = start < size - length ? start : size - length;
        for (;; --i)
        {
            if (text[i] == chars[0] && memcmp(text + i, chars, length * sizeof(Char)) == 0)
                return i;
            // Tested before the decrement, because an unsigned i would wrap below 0 and the loop
            // has no other end.
            if (i == 0)
                return npos;
        }
    }

    template<class Char, class Storage>
    size_t basic_string<Char, Storage>::find_first_not_of(const Char* set, size_t start, size_t setLength) const
    {
        const size_t size = m_storage.size();
        if (size == 0 || start >= size)
            return npos;
        if (setLength == 0)
            return start;
        const Char* text = m_storage.data();
        for (size_t i = start; i < size; ++i)
            if (!ContainsChar(set, setLength, text[i]))
                return i;
        return npos;
    }

    template<class Char, class Storage>
    size_t basic_string<Char, Storage>::find_last_of(const Char* set, size_t start, size_t setLength) const
    {
        const size_t size = m_storage.size();
        // An empty text must leave here, since size - 1 below would wrap.
        if (size == 0 || setLength == 0)
            return npos;
        const Char* text = m_storage.data();
        for (size_t i = start < size - 1 ? start : size - 1;; --i)
        {
            if (ContainsChar(set, setLength, text[i]))
                return i;
            if (i == 0)
                return npos;
        }
    }

    template<class Char, class Storage>
    size_t basic_string<Char, Storage>::find_last_not_of(const Char* set, size_t start, size_t setLength) const
    {
        const size_t size = m_storage.size();
        if (size == 0)
            return npos;
        size_t i = start < size - 1 ? start : size - 1;
        // With nothing to exclude, every character qualifies, so the answer is the clamped start.
        if (setLength == 0)
            return i;
        const Char* text = m_storage.data();
        for (;; --i)
        {
            if (!ContainsChar(set, setLength, text[i]))
                return i;
            if (i == 0)
                return npos;
        }
    }

    // The member definitions above are visible only here, and the header declares these
    // instantiations extern. A string of another character type would need its own pair of lines.
    template struct StringStorageDefault<char>;
    template class basic_string<char, StringStorageDefault<char>>;

    static_assert(sizeof(string) == 40, "data, 16-byte buffer or capacity, size, label");
}

void ConvertSeparatorsInString(core::string& s)
{
    // begin runs before end and copies borrowed text into own storage, so both pointers refer to
    // the same writable buffer. That copy is made even when the text has no backslash.
    for (char* c = s.begin(), *end = s.end(); c != end; ++c)
        if (*c == '\\')
            *c = '/';
}
