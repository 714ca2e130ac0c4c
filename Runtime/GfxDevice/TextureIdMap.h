#pragma once
// [SECTION] TextureIdMap: texture id to the back end's texture object.
// The one process-wide table from an engine texture id (GfxDevice::CreateTextureID) to the
// back end's record of that texture (the GL texture record, the Metal texture entry). It
// is read on every texture bind and update, from the main thread, the render thread and
// job threads, and written when a texture object is registered, unregistered or deleted;
// g_TextureIdMapLock guards it (Find takes it shared, Update and Remove alone, so callers
// never hold it themselves). The map does not own what it points to: the back end makes
// and destroys those objects and keeps the map in step.
//
// It exists from device set-up (InitializeGfxDevice) to device destruction. Ids -1 and -2
// mark the table's empty and erased buckets and cannot be stored; engine ids are positive.
//
//   TextureIdMap::Update(texture, record);
//   TextureGLES* found = static_cast<TextureGLES*>(TextureIdMap::Find(texture));

#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct TextureIdMapStorage;  // the hash map, kept out of this header

// Null while no graphics device exists.
extern TextureIdMapStorage* g_TextureIdMap;
extern ReadWriteSpinLock g_TextureIdMapLock;

class TextureIdMap
{
public:
    // Makes the map (a second call keeps the one there).
    static void Initialize();
    // Frees the map and clears g_TextureIdMap; nothing without one.
    static void Uninitialize();

    // The object stored for texture; null when absent or without a map.
    static void* Find(TextureID texture);
    // Stores object for texture, overwriting what was there. Ids -1 and -2 are refused with
    // an error, as is any use without a map.
    static void Update(TextureID texture, void* object);
    // Forgets texture; nothing when it is absent.
    static void Remove(TextureID texture);

    // Ids stored (tests and diagnostics).
    static int Count();
};
