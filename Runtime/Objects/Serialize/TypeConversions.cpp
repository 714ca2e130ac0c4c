/*
 * Maps a pair of type names, stored and expected, to a function that reads the value in its stored
 * form and writes it into a field of the expected type. Entries stay sorted by both names, so
 * registration and lookup share one binary search. Registration reaches the process table through
 * Get, while lookup and clearing go through GetIfExists and pass over a table that isn't there.
 * The converters below cover integers, floating-point numbers and class IDs that become type
 * pointers.
 */
#include "Runtime/Objects/Serialize/TypeConversions.h"

#include <string.h>

#include <type_traits>

#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"

// [SECTION] The table
namespace
{
    // The stored name orders first and the expected name breaks ties. strcmp compares bytes, so
    // "UInt8" sorts before "float".
    int CompareKey(const char* storedA, const char* expectedA, const char* storedB, const char* expectedB)
    {
        const int byStored = strcmp(storedA, storedB);
        return byStored != 0 ? byStored : strcmp(expectedA, expectedB);
    }
}

// Gives the first position whose key is not less than the one sought. That may be the size of the
// table or a different key, so callers test both before using the entry.
size_t TypeConversionTable::LowerBound(const char* storedType, const char* expectedType) const
{
    size_t first = 0;
    size_t count = m_Entries.size();
    while (count > 0)
    {
        // Entries before first are less than the key, and those from first + count on are not.
        // With 5 entries and entry 2 less than the key, first becomes 3 and count 2.
        const size_t half = count / 2;
        const Entry& entry = m_Entries[first + half];
        if (CompareKey(entry.storedType, entry.expectedType, storedType, expectedType) < 0)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    return first;
}

void TypeConversionTable::Register(const char* storedType, const char* expectedType, ConversionFunction converter)
{
    if (storedType == nullptr || expectedType == nullptr)
        return;
    const size_t at = LowerBound(storedType, expectedType);
    if (at < m_Entries.size() &&
        CompareKey(m_Entries[at].storedType, m_Entries[at].expectedType, storedType, expectedType) == 0)
    {
        // A pair registered again replaces its converter, so keys stay unique and the last
        // registration wins.
        m_Entries[at].converter = converter;
        return;
    }
    // Inserting at the lower bound keeps the order that the binary search relies on.
    m_Entries.insert(m_Entries.begin() + at, Entry{storedType, expectedType, converter});
}

ConversionFunction TypeConversionTable::Find(const char* storedType, const char* expectedType) const
{
    // strcmp must not be given null, so a null name counts as not found.
    if (storedType == nullptr || expectedType == nullptr)
        return nullptr;
    const size_t at = LowerBound(storedType, expectedType);
    if (at < m_Entries.size() &&
        CompareKey(m_Entries[at].storedType, m_Entries[at].expectedType, storedType, expectedType) == 0)
        return m_Entries[at].converter;
    return nullptr;
}

// [SECTION] The process table
namespace
{
    constinit RegisteredStatic<TypeConversionTable> s_Conversions(kMemSerialization, alignof(TypeConversionTable),
                                                                  "TypeConversions", "Serialize");
    RegisteredStaticRegistrar s_ConversionsRegistrar(s_Conversions, kRegisteredStaticCreateAtInitialize, 0);
}

TypeConversionTable& GetTypeConversionTable()
{
    return *s_Conversions.Get();
}

const TypeConversionTable* GetTypeConversionTableIfExists()
{
    return s_Conversions.GetIfExists();
}

void RegisterConversion(const char* storedType, const char* expectedType, ConversionFunction converter)
{
    GetTypeConversionTable().Register(storedType, expectedType, converter);
}

ConversionFunction FindConversion(const char* storedType, const char* expectedType)
{
    const TypeConversionTable* table = s_Conversions.GetIfExists();
    return table != nullptr ? table->Find(storedType, expectedType) : nullptr;
}

void ClearTypeConversions()
{
    if (TypeConversionTable* table = s_Conversions.GetIfExists())
        table->Clear();
}

// [SECTION] The engine's converters
namespace
{
    // A stored "bool" is one byte; every other kind is read at its own width.
    template<class T>
    struct StoredAs
    {
        typedef T type;
    };
    template<>
    struct StoredAs<bool>
    {
        // Reading into a byte keeps a stored 2 an ordinary number. Placed directly in a bool, it
        // would not be a valid value.
        typedef uint8_t type;
    };

    // Brings every stored integer to 64 bits so that one cast can reach any expected width. Signed
    // values are sign-extended: an SInt8 of -1 becomes all ones and is still -1 as an int, while a
    // UInt8 of 255 stays 255.
    template<class T>
    uint64_t ReadWidened(ConvertingReadTransfer& transfer)
    {
        typename StoredAs<T>::type stored;
        transfer.ReadStoredValue(stored);
        if constexpr (std::is_signed_v<T>)
            return (uint64_t)(int64_t)stored;
        else
            return (uint64_t)stored;
    }

    template<class Stored, class Expected>
    bool ConvertInteger(void* data, ConvertingReadTransfer& transfer)
    {
        const uint64_t value = ReadWidened<Stored>(transfer);
        // A bool tests the whole widened value, so 256 is true although its low byte is zero.
        // Other types keep the low bits: 300 read into a UInt8 gives 44.
        if constexpr (std::is_same_v<Expected, bool>)
            *static_cast<bool*>(data) = value != 0;
        else
            *static_cast<Expected*>(data) = (Expected)value;
        return true;
    }

    // Converts directly from the stored type, without the 64-bit integer step that would drop
    // fractions. Precision follows the target: the int 16777217 becomes 16777216 as a float.
    template<class Stored, class Expected>
    bool ConvertNumber(void* data, ConvertingReadTransfer& transfer)
    {
        Stored stored;
        transfer.ReadStoredValue(stored);
        *static_cast<Expected*>(data) = (Expected)stored;
        return true;
    }

    // The stored number is a class ID; all ones at the stored width is no type.
    template<class Stored>
    bool ConvertClassIDToType(void* data, ConvertingReadTransfer& transfer)
    {
        typedef std::make_unsigned_t<Stored> Bits;
        Stored stored;
        // The read comes before the tests, so the stored bytes are consumed even when the result
        // is null.
        transfer.ReadStoredValue(stored);
        // data is the address of the pointer field itself, so assigning through this reference
        // sets the field.
        const TypeRecord*& type = *static_cast<const TypeRecord**>(data);
        TypeRegistry* registry = GetTypeRegistryIfExists();
        // The test is made at the stored width: a SInt16 of -1 and a UInt16 of 65535 both mean no
        // type, but an int of 65535 is looked up as a class ID. The outer cast is needed because ~
        // promotes a 16-bit operand to int.
        if ((Bits)stored == (Bits)~(Bits)0 || registry == nullptr)
        {
            type = nullptr;
            return true;
        }
        const int32_t classID = (int32_t)stored;
        type = registry->FindTypeByClassID(classID);
        // An ID the registry doesn't find is passed on to GetUnregisteredType, unlike the all-ones
        // case, which ends in null.
        if (type == nullptr)
            type = registry->GetUnregisteredType(classID);
        return true;
    }

    // Ties a C++ type to its name in the tree, so the templates below deduce the type from the
    // argument and the two can't drift apart in a call.
    template<class T>
    struct IntegerKind
    {
        typedef T type;
        const char* name;
    };

    // The fold expression makes one Register call for each expected kind, identity pairs such as
    // "int" to "int" included.
    template<class Stored, class... Expected>
    void RegisterFromStored(TypeConversionTable& table, const char* storedName, const IntegerKind<Expected>&... expected)
    {
        (table.Register(storedName, expected.name, &ConvertInteger<Stored, Expected>), ...);
    }

    template<class... Expected>
    void RegisterIntegerConversions(TypeConversionTable& table, const IntegerKind<Expected>&... kinds)
    {
        RegisterFromStored<uint64_t>(table, "UInt64", kinds...);
        RegisterFromStored<int32_t>(table, "int", kinds...);
        RegisterFromStored<uint32_t>(table, "unsigned int", kinds...);
        RegisterFromStored<uint16_t>(table, "UInt16", kinds...);
        RegisterFromStored<int16_t>(table, "SInt16", kinds...);
        RegisterFromStored<uint8_t>(table, "UInt8", kinds...);
        RegisterFromStored<int8_t>(table, "SInt8", kinds...);
        RegisterFromStored<bool>(table, "bool", kinds...);
    }
}

// Running this again adds no entries, since Register replaces equal pairs, but it does put these
// converters back over any registered since for the same names.
void RegisterTypeConversions()
{
    TypeConversionTable& table = GetTypeConversionTable();
    table.Register("float", "double", &ConvertNumber<float, double>);
    table.Register("double", "float", &ConvertNumber<double, float>);
    table.Register("int", "float", &ConvertNumber<int32_t, float>);

    RegisterIntegerConversions(table, IntegerKind<uint64_t>{"UInt64"}, IntegerKind<int64_t>{"SInt64"},
                               IntegerKind<int32_t>{"int"}, IntegerKind<uint32_t>{"unsigned int"},
                               IntegerKind<uint16_t>{"UInt16"}, IntegerKind<int16_t>{"SInt16"},
                               IntegerKind<uint8_t>{"UInt8"}, IntegerKind<int8_t>{"SInt8"}, IntegerKind<bool>{"bool"});

    // Class IDs are accepted at four stored integer types, each with its own instantiation because
    // the all-ones test depends on the width.
    table.Register("SInt16", "Type*", &ConvertClassIDToType<int16_t>);
    table.Register("UInt16", "Type*", &ConvertClassIDToType<uint16_t>);
    table.Register("int", "Type*", &ConvertClassIDToType<int32_t>);
    table.Register("unsigned int", "Type*", &ConvertClassIDToType<uint32_t>);
}
