#pragma once
// [SECTION] Conversions of the converting read: stored type name -> expected type name.
// A converter reads the stored value at the converting read's current field (swapped when
// the data is in the other byte order), converts it, writes the destination and answers
// true. The table is keyed by (stored, expected), both compared byte-wise; the type names
// are the registering code's constant texts.
//
// The persistent manager fills the process table (RegisterTypeConversions) when it is
// created and empties it (ClearTypeConversions) when it is destroyed; loading only reads it.

#include <stddef.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class ConvertingReadTransfer;

typedef bool (*ConversionFunction)(void* data, ConvertingReadTransfer& transfer);

class TypeConversionTable
{
public:
    explicit TypeConversionTable(MemLabelIdentifier label = kMemSerialization) : m_Entries(label) {}

    // Replaces an older converter of the same pair.
    void Register(const char* storedType, const char* expectedType, ConversionFunction converter);
    // Null when the pair has none.
    ConversionFunction Find(const char* storedType, const char* expectedType) const;

    size_t GetCount() const { return m_Entries.size(); }
    void Clear() { m_Entries.free_memory(); }

private:
    struct Entry
    {
        const char* storedType;
        const char* expectedType;
        ConversionFunction converter;
    };
    size_t LowerBound(const char* storedType, const char* expectedType) const;

    dynamic_array<Entry> m_Entries;  // sorted by (stored, expected)
};

// The process table (label "Serialization"); its holder lives from the registrar's
// initialisers to shut-down.
TypeConversionTable& GetTypeConversionTable();
const TypeConversionTable* GetTypeConversionTableIfExists();

void RegisterConversion(const char* storedType, const char* expectedType, ConversionFunction converter);
// Null when the pair has none or there is no table.
ConversionFunction FindConversion(const char* storedType, const char* expectedType);

// The engine's 79 conversions:
//   "float" <-> "double", "int" -> "float";
//   each of "UInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool" to each
//   of "UInt64", "SInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool":
//   widened (sign-extended from the signed kinds), then cut; a "bool" receives 0 or 1;
//   "SInt16", "UInt16", "int", "unsigned int" -> "Type*": a class ID, all ones for none.
// Nothing converts from a stored "SInt64".
void RegisterTypeConversions();
void ClearTypeConversions();
