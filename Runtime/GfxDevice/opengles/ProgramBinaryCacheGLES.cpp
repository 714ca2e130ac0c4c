/*
 * Keeps linked GL program binaries on disk, one file per key, so a program can be restored without
 * compiling its sources again. The key hashes the entry format, the driver's identity, both shader
 * texts and the bindings, and its hex form is the file name. Load accepts a file after checking
 * its header, size and checksum, then lets the driver decide; Store writes what the driver hands
 * out for a linked program. Both go through IsEnabled, which probes the folder and driver on first
 * use and keeps the answer in the shared cache object until Reset.
 */
#include "Runtime/GfxDevice/opengles/ProgramBinaryCacheGLES.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

namespace
{
    enum
    {
        kDriverStrings = 3,  // the wrapper's vendor, renderer and version
        kFolderMode = 0700,
        kEntryMode = 0600,
    };

    // Written to and read from disk as raw bytes, so field order and sizes are the file format.
    // With a 16-byte Hash128 the offsets are 0, 4, 8, 24, 28 and 32, 48 bytes in total with no
    // padding.
    struct EntryHeader
    {
        uint32_t magic;
        uint32_t format;
        Hash128 key;
        uint32_t binaryFormat;
        uint32_t length;
        Hash128 checksum;
    };
    static_assert(sizeof(EntryHeader) == kProgramBinaryHeaderSize);

    // The hash's two words go in as seeds and come out as the result, so successive calls on the
    // same hash chain and their order matters.
    void Feed(Hash128& hash, const void* bytes, size_t size)
    {
        Hash128Spooky(bytes, size, &hash.u64[0], &hash.u64[1]);
    }

    // A text with its length first, so "ab" + "c" and "a" + "bc" differ.
    void FeedText(Hash128& hash, const char* text)
    {
        // A null text counts as length 0 and therefore hashes like an empty one.
        const uint64_t length = text != nullptr ? strlen(text) : 0;
        Feed(hash, &length, sizeof(length));
        if (length != 0)
            Feed(hash, text, (size_t)length);
    }

    Hash128 Checksum(const void* bytes, size_t size)
    {
        Hash128 hash;
        Feed(hash, bytes, size);
        return hash;
    }

    // write may take fewer bytes than asked, so the loop advances by what was taken; an
    // interrupted call is simply repeated.
    bool WriteAll(int file, const void* bytes, size_t size)
    {
        const uint8_t* at = static_cast<const uint8_t*>(bytes);
        while (size != 0)
        {
            const ssize_t written = write(file, at, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            at += written;
            size -= (size_t)written;
        }
        return true;
    }

    bool ReadAll(int file, void* bytes, size_t size)
    {
        uint8_t* at = static_cast<uint8_t*>(bytes);
        while (size != 0)
        {
            const ssize_t got = read(file, at, size);
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means end of file, so a file shorter than requested fails instead of looping
            // forever.
            if (got <= 0)
                return false;
            at += got;
            size -= (size_t)got;
        }
        return true;
    }

    // The folder and its missing parents; true when it is there.
    bool MakeFolder(const core::string& folder)
    {
        struct stat info;
        if (stat(folder.c_str(), &info) == 0)
            return S_ISDIR(info.st_mode);
        // Recurses on the parent first: for "/a/b/c" it ensures "/a/b", which ensures "/a". The
        // slash at position 0 ends the recursion, as the root needs no creating.
        const char* slash = strrchr(folder.c_str(), '/');
        if (slash != nullptr && slash > folder.c_str() &&
            !MakeFolder(core::string(folder.c_str(), (size_t)(slash - folder.c_str()))))
            return false;
        // EEXIST counts as success because another process may create the folder between the stat
        // and this call.
        return mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST;
    }
}

bool ProgramBinaryCacheGLES::IsEnabled(const GLWrapperGLES& gl)
{
    if (!m_Probed)
    {
        // Set before probing, so a negative answer is remembered too and the driver is not queried
        // on every call.
        m_Probed = true;
        m_Folder = core::string(GetGpuProgramCacheFolder());
        // Without a folder the driver is not asked anything.
        m_DriverSupports = !m_Folder.empty() && gl.gl.glGetProgramBinary != nullptr && gl.gl.glProgramBinary != nullptr &&
                           gl.gl.glGetIntegerv != nullptr && gl.GetInteger(GL_NUM_PROGRAM_BINARY_FORMATS) > 0;
        if (m_DriverSupports)
        {
            for (int which = 0; which < kDriverStrings; ++which)
            {
                m_DriverIdentity += gl.GetString(which);
                m_DriverIdentity += '\n';
            }
            const GLubyte* language = gl.gl.glGetString != nullptr ? gl.gl.glGetString(GL_SHADING_LANGUAGE_VERSION) : nullptr;
            if (language != nullptr)
                m_DriverIdentity += reinterpret_cast<const char*>(language);
        }
    }
    return m_DriverSupports && !m_Folder.empty();
}

Hash128 ProgramBinaryCacheGLES::MakeKey(const GLWrapperGLES& gl, const char* vertex, const char* fragment,
                                        const char* bindings)
{
    // Called for its side effect: it fills m_DriverIdentity, which is hashed below. A changed
    // driver string thus gives a different key, and entries made under the old driver are no
    // longer found.
    IsEnabled(gl);
    Hash128 key;
    const uint32_t format = kProgramBinaryEntryFormat;
    Feed(key, &format, sizeof(format));
    FeedText(key, m_DriverIdentity.c_str());
    FeedText(key, vertex);
    FeedText(key, fragment);
    FeedText(key, bindings);
    return key;
}

core::string ProgramBinaryCacheGLES::EntryPath(const Hash128& key) const
{
    if (m_Folder.empty())
        return core::string();
    // Both halves are zero-padded to 16 digits, so names are always 32 characters: the words 1 and
    // 0xab give "0000000000000001" followed by "00000000000000ab".
    return AppendPathName(m_Folder, Format("%016llx%016llx", (unsigned long long)key.u64[0],
                                           (unsigned long long)key.u64[1]));
}

ProgramBinaryLoadResult ProgramBinaryCacheGLES::Load(GLWrapperGLES& gl, const Hash128& key, uint32_t program)
{
    if (!IsEnabled(gl))
        return kProgramBinaryMiss;
    const core::string path = EntryPath(key);
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return kProgramBinaryMiss;

    EntryHeader header;
    struct stat info;
    // The order matters: header fields are looked at only after a full read, and the length is
    // bounded before it sizes an allocation. The file must match exactly, so a 1000-byte payload
    // behind a 48-byte header needs 1048 bytes; a truncated or extended file is rejected.
    bool whole = fstat(file, &info) == 0 && ReadAll(file, &header, sizeof(header)) &&
                 header.magic == kProgramBinaryEntryMagic && header.format == kProgramBinaryEntryFormat &&
                 header.key == key && header.length <= kProgramBinaryMaxPayload &&
                 (uint64_t)info.st_size == sizeof(header) + (uint64_t)header.length;
    // A zero length still asks for one byte, which keeps a null payload meaning only "rejected or
    // not allocated".
    void* payload = whole ? AllocateWithLabel(header.length != 0 ? header.length : 1, 16, kMemTempAlloc) : nullptr;
    whole = payload != nullptr && ReadAll(file, payload, header.length) &&
            Checksum(payload, header.length) == header.checksum;
    close(file);
    if (!whole)
    {
        if (payload != nullptr)
            FreeWithLabel(payload, kMemTempAlloc);
        // Removing the entry makes the next Load of this key a plain miss until Store writes it
        // again.
        unlink(path.c_str());
        return kProgramBinaryCorrupt;
    }

    gl.gl.glProgramBinary(program, header.binaryFormat, payload, (GLsizei)header.length);
    FreeWithLabel(payload, kMemTempAlloc);
    // glProgramBinary returns nothing; the program's link status tells whether the driver accepted
    // the binary.
    GLint linked = 0;
    gl.gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A format the driver no longer takes raises an error beside the failed link.
    if (gl.gl.glGetError != nullptr)
        while (gl.gl.glGetError() != GL_NO_ERROR)
        {
        }
    if (linked != GL_TRUE)
    {
        // The file was intact but this driver will not link it, so keeping it would repeat the
        // refusal on each Load.
        unlink(path.c_str());
        return kProgramBinaryRefused;
    }
    return kProgramBinaryHit;
}

bool ProgramBinaryCacheGLES::Store(GLWrapperGLES& gl, const Hash128& key, uint32_t program)
{
    if (!IsEnabled(gl))
        return false;
    GLint length = 0;
    gl.gl.glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // The driver reports length 0 for a program that is not successfully linked. The upper bound
    // is the one Load enforces, so nothing is stored that Load would reject.
    if (length <= 0 || (uint32_t)length > kProgramBinaryMaxPayload)
        return false;
    void* payload = AllocateWithLabel((size_t)length, 16, kMemTempAlloc);
    if (payload == nullptr)
        return false;
    // Stays 0 if glGetProgramBinary fails, and the check below then skips the file.
    GLsizei written = 0;
    GLenum binaryFormat = 0;
    gl.gl.glGetProgramBinary(program, length, &written, &binaryFormat, payload);
    bool stored = false;
    if (written > 0 && written <= length && MakeFolder(m_Folder))
    {
        EntryHeader header;
        header.magic = kProgramBinaryEntryMagic;
        header.format = kProgramBinaryEntryFormat;
        header.key = key;
        header.binaryFormat = (uint32_t)binaryFormat;
        header.length = (uint32_t)written;
        header.checksum = Checksum(payload, (size_t)written);
        const core::string path = EntryPath(key);
        // The entry is built under a name of its own in the same folder and renamed when complete,
        // so a reader of the final path never sees it half written. The process id keeps two
        // processes from sharing a temporary file.
        const core::string temporary = Format("%s.%d.tmp", path.c_str(), (int)getpid());
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kEntryMode);
        if (file >= 0)
        {
            const bool whole = WriteAll(file, &header, sizeof(header)) && WriteAll(file, payload, (size_t)written);
            // close comes first so the file is closed even after a failed write, and its result
            // counts because it can report a delayed write error. The rename replaces an existing
            // entry for the key.
            stored = close(file) == 0 && whole && rename(temporary.c_str(), path.c_str()) == 0;
            if (!stored)
                unlink(temporary.c_str());
        }
    }
    FreeWithLabel(payload, kMemTempAlloc);
    return stored;
}

void ProgramBinaryCacheGLES::Reset()
{
    m_Probed = false;
    m_DriverSupports = false;
    m_Folder.clear();
    // IsEnabled appends to this string, so leftovers would end up in the next identity and change
    // every key.
    m_DriverIdentity.clear();
}

ProgramBinaryCacheGLES& GetProgramBinaryCacheGLES()
{
    // Constructed on the first call and shared by all callers, so the probe result is shared too.
    static ProgramBinaryCacheGLES cache;
    return cache;
}
