#pragma once
// [SECTION] Built-in textures: what the engine makes itself, once, at graphics start-up
// (the render settings' class hook, after the device exists): plain colours standing in for
// textures a material does not set, lookup textures built-in shaders sample (ramp, halo,
// attenuation, specular lookup, random rotations, dither masks) and one default texture per
// texture dimension. They are bound under the device's built-in texture names, fill the
// default-texture table and environments (ShaderPropertyLookup.h) and are handed out by the
// accessors, which never create and answer null (0) before start-up. Main thread.
//
//   CreateBuiltinTextures();                       // once; a second call does nothing
//   Texture2D* white = GetBuiltinWhiteTexture();
//
// Index: [SECTION] Creation helpers, Built-in textures.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

class Cubemap;
class CubemapArray;
class Texture2D;
class Texture2DArray;
class Texture3D;

// [SECTION] Creation helpers: a new object of the class in the label with a new instance ID,
// reset and awakened with the mode.
Texture2D* NewTexture2D(MemLabelIdentifier label, int awakeMode);
Texture3D* NewTexture3D(MemLabelIdentifier label, int awakeMode);
Cubemap* NewCubemap(MemLabelIdentifier label, int awakeMode);
Texture2DArray* NewTexture2DArray(MemLabelIdentifier label, int awakeMode);
CubemapArray* NewCubemapArray(MemLabelIdentifier label, int awakeMode);

// [SECTION] Built-in textures
void CreateBuiltinTextures();
// Destroys what CreateBuiltinTextures made and clears the tables it filled, so that the
// next call makes everything again (engine restarts in tests).
void DestroyBuiltinTextures();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCubeTexture();
int32_t GetBuiltinBlackTextureID();
int32_t GetBuiltinBlackCubeTextureID();
