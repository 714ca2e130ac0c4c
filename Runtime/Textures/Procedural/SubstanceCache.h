#pragma once
// [SECTION] The procedural-texture cache: materials loaded with the cache behaviours keep
// each generated output in a file of the engine's cache, in a folder named after the
// material's content hash, listed in the folder's "__info".
//
// File "%u.cache" (the output's package UID), little-endian: magic 0xF0000D01, the 8-byte
// output description (width, height, engine format, its byte 5, mip count, 0), the LZ4
// block's size c, the pixels' size u, then one LZ4 block of u bytes; c + 20 bytes in all.
// A file is taken only when its description is one the engine makes (sides 1..16384, a
// known format) and u is that description's size.
//
// Worker thread (the caching manager locks its own bookkeeping).

#include <stdint.h>

#include <map>
#include <set>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

struct Hash128;
struct ProceduralMaterialData;
struct ProceduralOutputDesc;

enum : uint32_t { kSubstanceCacheMagic = 0xF0000D01u, kSubstanceCacheHeaderSize = 20 };

// Each hash byte as a decimal, in byte order, nothing between.
core::string GetSubstanceCacheFolderName(const Hash128& hash);
// The folder in the current cache, made when missing; "" when it cannot be.
core::string GetSubstanceCacheFolder(const ProceduralMaterialData& data);
core::string GetSubstanceCacheFilePath(const core::string& folder, uint32_t uid);

// True only when every output came from the cache; the outputs read become the system's
// job outputs and their UIDs join loaded.
bool LoadFromCache(SubstanceSystem& system, ProceduralMaterialData& data, std::set<uint32_t>& loaded);
// Writes what the job computed (not what it loaded); marks the data's cache written.
void SaveToCache(ProceduralMaterialData& data, const std::map<InstanceID, SubstanceOutputData>& outputs,
                 const std::set<uint32_t>& loaded);
// One file into the output's entry of outputs, its pixels from the system's engine memory.
bool ReadCacheFile(SubstanceSystem& system, const core::string& path, std::map<InstanceID, SubstanceOutputData>& outputs,
                   const ProceduralOutputDesc& output);
bool WriteCacheFile(const core::string& path, const ProceduralOutputDesc& output, const SubstanceOutputData& data);
