#pragma once
// The hooks the audio manager installs in the sound kit before it creates a system: the
// kit's heap goes through the engine's memory manager, its file access through the engine's
// file layer (so sounds are read wherever the mounted file systems put them). The kit calls
// them from its loader, stream and mixer threads as well as the main thread; each file
// handle is used by one stream at a time.

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

// [SECTION] Memory: 16-byte aligned, in the label of the kit's memory type.
MemLabelIdentifier AudioKitMemoryLabel(soundkit::MemoryType type);
void* AudioKitAllocate(unsigned int size, soundkit::MemoryType type, const char* sourceStr);
void* AudioKitReallocate(void* pointer, unsigned int size, soundkit::MemoryType type, const char* sourceStr);
void AudioKitFree(void* pointer, soundkit::MemoryType type, const char* sourceStr);

// [SECTION] Files: the handle is the file's accessor (audio label).
// kErrMemory without room for the accessor, kErrFileNotFound when the path does not open.
soundkit::Result AudioKitFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
// kErrFileBad without a handle or when closing failed.
soundkit::Result AudioKitFileClose(void* handle, void* userData);
// kErrInternal without a handle, kErrFileBad when the read failed, kErrFileEof (with the
// count) when fewer bytes than asked were there.
soundkit::Result AudioKitFileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
// To an absolute position; kErrInternal without a handle, kErrFileBad when the seek failed.
soundkit::Result AudioKitFileSeek(void* handle, unsigned int position, void* userData);
