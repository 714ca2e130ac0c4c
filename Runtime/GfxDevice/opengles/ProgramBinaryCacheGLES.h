#pragma once
// [SECTION] ProgramBinaryCacheGLES: linked GLSL programs kept between runs as the driver's
// program binaries, one file an entry in the process-wide program cache folder
// (GetGpuProgramCacheFolder: the player sets it to "GLPrograms" in the host's caches folder;
// empty, the default, keeps the cache off). A program built from source is stored after its
// link; the next run with the same key loads it with glProgramBinary and compiles nothing.
//
//   ProgramBinaryCacheGLES& cache = GetProgramBinaryCacheGLES();
//   const Hash128 key = cache.MakeKey(gl, vertex, fragment, bindings);
//   if (!cache.Load(gl, key, program)) { ...compile, bind, link... cache.Store(gl, key, program); }
//
// The key hashes the stage sources as compiled (the fragment after its precision patch), the
// attribute bindings and the driver's vendor, renderer, version and GLSL version strings, so a
// changed source or driver misses. The file name is the key in hex; the entry repeats it:
//
//   offset  size  field
//   0       4     magic "MPB1"
//   4       4     entry format (kProgramBinaryEntryFormat)
//   8       16    key (Hash128, words' memory image)
//   24      4     the driver's binary format (GLenum)
//   28      4     payload length
//   32      16    payload checksum (Hash128 of the payload)
//   48      ...   payload: the driver's program binary
//
// An entry that does not read whole, whose header or checksum does not match, or that the
// driver refuses (link status false after glProgramBinary) is a miss: the caller compiles,
// and its Store replaces the entry. Entries are written to a temporary file in the folder and
// renamed over the old one, so a reader sees a whole entry or none. Used on the GL thread only.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/Hash128.h"

class GLWrapperGLES;

enum : uint32_t
{
    kProgramBinaryEntryMagic = 0x3142504Du,  // "MPB1" in memory order
    kProgramBinaryEntryFormat = 1,
    kProgramBinaryHeaderSize = 48,
    kProgramBinaryMaxPayload = 64u << 20,  // a larger answer is no binary this cache keeps
};

enum ProgramBinaryLoadResult
{
    kProgramBinaryMiss = 0,       // no entry (or the cache is off)
    kProgramBinaryHit,            // the program is linked from the entry
    kProgramBinaryCorrupt,        // the entry did not read or check; removed
    kProgramBinaryRefused,        // the driver did not link the entry's binary; removed
};

class ProgramBinaryCacheGLES
{
public:
    // On when the folder is set and the driver has binary formats and both entry points.
    bool IsEnabled(const GLWrapperGLES& gl);

    Hash128 MakeKey(const GLWrapperGLES& gl, const char* vertex, const char* fragment, const char* bindings);
    // The entry's file, "" when the cache is off.
    core::string EntryPath(const Hash128& key) const;

    // Links program (created, nothing attached) from the entry of key.
    ProgramBinaryLoadResult Load(GLWrapperGLES& gl, const Hash128& key, uint32_t program);
    // Writes the linked program's binary as the entry of key; false when it could not.
    bool Store(GLWrapperGLES& gl, const Hash128& key, uint32_t program);

    // Forgets what it learnt of the driver and folder (tests change both).
    void Reset();

private:
    bool m_Probed = false;
    bool m_DriverSupports = false;
    core::string m_Folder;
    core::string m_DriverIdentity;
};

ProgramBinaryCacheGLES& GetProgramBinaryCacheGLES();
