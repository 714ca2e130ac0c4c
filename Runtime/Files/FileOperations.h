#pragma once
// [SECTION] File operations: what engine code calls instead of building entries itself.
// Each function completes its path with PathToAbsolutePath (unless noted), builds a
// FileSystemEntry on the stack and asks that entry's handler; nothing is kept between
// calls. Missing paths answer false, 0 or the empty text without a message.
//
// [SECTION] Copy and move
// Copies move at most 64 KiB at a time through one buffer; a copy or move between two
// entries of the same handler is handed to that handler (a rename for the local file
// system), so no data moves at all. A move that cannot rename (codes 10, 15) copies and
// deletes; with kMoveKeepBackup an existing destination is first renamed to "<to>.bak" and
// restored when the move fails.

#include <stdint.h>

#include <set>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Files/FileSystemEntry.h"

// Copy options, and the low bits of the move options.
enum FileCopyOptions : uint32_t
{
    kCopyReplace = 1,     // the destination is deleted first
};
enum FileMoveOptions : uint32_t
{
    kMoveReplace = 1,     // the copy step deletes an existing destination first
    kMoveKeepBackup = 2,  // the two low bits equal to 2: back the destination up until done
    kMoveOptionMask = 3,
};

core::string PathToAbsolutePath(const char* path);
bool IsAbsoluteFilePath(const char* path);  // not completed

bool IsDirectoryCreated(const char* path);
bool IsFileCreated(const char* path);
bool IsFileOrDirectoryCreated(const char* path);  // false for ""

// An existing path answers whether it is a directory. A failure is printed to the console.
bool CreateDirectory(const char* path);
// Creates the missing parents, then the path; false when a file is in the way.
bool CreateDirectoryRecursive(const char* path);
bool CreateDirectoryAtPath(const char* path, bool recursive);
// An existing file is left as it is (true); an existing directory answers false.
bool CreateEmptyFile(const char* path);

bool DeletePath(const char* path, bool recursive);  // false when it does not exist
bool DeleteFileOrDirectory(const char* path);      // recursive

uint64_t GetFileLength(const char* path);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t values);
bool IsFileLocked(const char* path);  // not completed

// path + "." + extension, or the path when the extension is empty (side files such as "resS").
core::string AppendPathExtension(const char* path, const char* extension);

// Reads size bytes at position; the path is not completed.
bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size);
// The whole file. Never leaves out partly filled: on any shortfall it is cleared.
bool ReadStringFromFile(core::string& out, const char* path);
// Creates or truncates the file; true only when every byte was written and the file closed.
bool WriteBytesToFile(const void* data, uint64_t size, const char* path);

enum FolderContentsForm : int
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToBase = 1,
    kFolderContentsFullPath = 2,
};
typedef std::set<core::string> FolderContents;
// Inserts one name per member of the directory (not recursive). Forms 0 and 1 strip the
// current directory or base, and the '/' after it, from members below it; other members
// keep their full path. Always true.
bool GetFolderContentsAtPath(const char* path, FolderContents& names, int form, const char* base = nullptr);

core::string GetApplicationContentsPath();
void SetCurrentDirectory(const char* path);

// base followed directly by a new GUID text (no separator added), created as a directory;
// a name already taken or a failed creation costs one attempt and a warning. "" when every
// attempt failed.
core::string CreateTemporaryCacheDirectory(const char* base, int attempts);

struct GUIDBytes
{
    uint8_t bytes[16];
};
// 16 random bytes.
GUIDBytes CreateGUID();
// 32 lower-case hex digits: each byte in order, its low nibble first.
core::string GUIDToString(const GUIDBytes& guid);
// Tests: where CreateGUID takes its bytes from (null: the system's random source).
typedef void (*GUIDSourceFunction)(uint8_t bytes[16]);
void SetGUIDSourceForTests(GUIDSourceFunction source);

// options: FileCopyOptions. A directory is copied member by member (linked directories
// inside it are not followed: the copy fails).
bool CopyFileOrDirectory(FileSystemEntry& from, FileSystemEntry& to, uint32_t options);
// options: FileMoveOptions.
bool MoveFileOrDirectory(FileSystemEntry& from, FileSystemEntry& to, uint32_t options);
