#pragma once
// [SECTION] The registration list of internal calls.
// Runtime/Scripting/Bindings/InternalCalls.tsv is the one list of internal calls; the build
// turns it into one generated unit per area (morva_bindings_gen), compiled into that area's
// binding library (morva_<area>_bindings). Each unit enters its rows here at static
// initialisation, so the bridge names no binding function (that would be a library cycle);
// RegisterAllInternalCalls (ScriptingRuntime.h) hands every entered row to the runtime's
// registry, in the list's order.
#include <stdint.h>

// Every name the list holds, with or without a native function yet.
constexpr int kInternalCallNameCount = 739;

struct InternalCallRow
{
    const char* name;      // "Namespace.Class::Method", no parameter list
    const void* function;  // the binding
    int32_t order;         // the row's place in the whole list
};

// One generated unit: its rows in list order. Units are static data of the binding libraries.
struct InternalCallUnit
{
    const char* area;
    const InternalCallRow* rows;
    int32_t count;
    InternalCallUnit* next;
};

// Static initialisation of a generated unit; a unit entered twice is kept once.
void AddInternalCallUnit(InternalCallUnit* unit);
// The units entered so far (most recent first) and their total row count.
const InternalCallUnit* GetInternalCallUnits();
int32_t GetInternalCallRowCount();
// Visits every entered row in list order (the order across units, not their entry order).
typedef void (*InternalCallRowVisitor)(const InternalCallRow& row, void* userData);
void ForEachInternalCallRow(InternalCallRowVisitor visitor, void* userData);
