#pragma once
// [SECTION] The kit's package format in memory, its reader and its writer (PackageFormat.md
// gives the bytes). Tests build packages with the writer; the linker reads them.
//
//   SubstancePackage package;
//   package.prototypes.push_back({"Bricks", {{11, kSubstanceInputFloat, "$time", {0, 0, 0, 0}}}, {{21, 1}}});
//   std::vector<uint8_t> bytes = WriteSubstancePackage(package);

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct SubstancePackageInput
{
    uint32_t uid;
    uint32_t type;  // SubstanceInputType
    std::string identifier;
    // An image input's default is the image the engine asks for: width, height, format.
    float defaultValue[4];
};

struct SubstancePackageOutput
{
    uint32_t uid;
    uint32_t usage;  // the output's usage type
};

struct SubstancePackagePrototype
{
    std::string name;
    std::vector<SubstancePackageInput> inputs;
    std::vector<SubstancePackageOutput> outputs;
};

struct SubstancePackage
{
    std::vector<SubstancePackagePrototype> prototypes;
};

std::vector<uint8_t> WriteSubstancePackage(const SubstancePackage& package);
// False for bytes that are not a whole, well-formed package: a short or long buffer, an
// unknown input type, a UID of 0 or a UID used twice.
bool ReadSubstancePackage(const void* bytes, size_t size, SubstancePackage& out);
