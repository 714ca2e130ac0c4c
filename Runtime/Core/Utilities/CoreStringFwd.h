#pragma once
// Forward declaration of the engine string, for headers that only pass it by reference.

namespace core
{
    template<class Char> struct StringStorageDefault;
    template<class Char, class Storage = StringStorageDefault<Char>> class basic_string;
    typedef basic_string<char> string;
}
