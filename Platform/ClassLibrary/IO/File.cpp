// [SECTION] Files, folders, paths, file streams and stream readers over POSIX calls.

#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/String.h"

using namespace quorax;
using namespace System::IO;
using StringRef = Ref<System::String>;
using StringArray = Ref<quorax::Array<StringRef>>;
using ByteArray = Ref<quorax::Array<uint8_t>>;

namespace
{
    StringRef ToText(const char* utf8) { return StringRef(QuoraxStringNew(utf8)); }

    std::string Utf8(const StringRef& text)
    {
        // The first call has no destination and just measures; the second fills the string. Sizes
        // differ between the encodings: one UTF-16 unit such as é needs two bytes. text must not
        // be null.
        std::string out(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), out.data());
        return out;
    }

    // The path as the system takes it; null and empty paths raise here.
    std::string CheckedPath(const StringRef& path, const char* paramName)
    {
        if (path.Get() == nullptr)
            ThrowArgumentNull(paramName);
        if (path->get_Length() == 0)
            System::detail::ThrowArgument("Empty path name is not legal.", paramName);
        return Utf8(path);
    }

    // The class library's error for errno after an operation on path.
    [[noreturn]] void ThrowForErrno(int error, const std::string& path, bool isFolder = false)
    {
        // The error comes in as a parameter, so the stat call and string building below can't
        // change which case is chosen.
        std::string message;
        switch (error)
        {
            case ENOENT:
            case ENOTDIR:
                if (isFolder)
                {
                    message = "Could not find a part of the path \"" + path + "\".";
                    Throw(New<DirectoryNotFoundException>(ToText(message.c_str())));
                }
                {
                    // A missing folder on the way is its own error.
                    const size_t slash = path.rfind('/');
                    struct stat info;
                    // For "a/b.txt" this looks for "a": if it is gone the folder is reported, else
                    // the file. slash > 0 leaves out paths such as "/b.txt", whose parent is the
                    // root.
                    if (slash != std::string::npos && slash > 0 && stat(path.substr(0, slash).c_str(), &info) != 0)
                    {
                        message = "Could not find a part of the path \"" + path + "\".";
                        Throw(New<DirectoryNotFoundException>(ToText(message.c_str())));
                    }
                }
                message = "Could not find file \"" + path + "\".";
                Throw(New<FileNotFoundException>(ToText(message.c_str()), ToText(path.c_str())));
            case EACCES:
            case EPERM:
            case EROFS:
                message = "Access to the path \"" + path + "\" is denied.";
                Throw(New<System::UnauthorizedAccessException>(ToText(message.c_str())));
            default:
                message = std::string(strerror(error)) + " : \"" + path + "\"";
                Throw(New<IOException>(ToText(message.c_str())));
        }
    }

    // Null, empty and missing paths raise from the FileStream constructor. The array is sized from
    // the length at opening: bytes appended later are not read, and a file that shrinks meanwhile
    // gives a shorter array.
    ByteArray ReadWhole(const StringRef& path)
    {
        Ref<FileStream> stream = New<FileStream>(path, FileMode::Open, FileAccess::Read);
        const int64_t length = stream->get_Length();
        // Keeps the length within what the int32_t array size below can hold.
        if (length > 0x7FFFFFC7)
        {
            stream->Close();
            Throw(New<IOException>(QUORAX_STR("The file is too long. This operation is currently limited to supporting files less than 2 gigabytes in size.")));
        }
        ByteArray bytes = quorax::Array<uint8_t>::New((int32_t)length);
        int32_t done = 0;
        while (done < bytes->get_Length())
        {
            // One Read may deliver less than asked, so the loop goes on until the array is full or
            // the file ends.
            const int32_t n = stream->Read(bytes, done, bytes->get_Length() - done);
            if (n == 0)
                break;
            done += n;
        }
        stream->Close();
        if (done == bytes->get_Length())
            return bytes;
        ByteArray shorter = quorax::Array<uint8_t>::New(done);
        if (done > 0)
            memcpy(shorter->data(), bytes->data(), (size_t)done);
        return shorter;
    }

    // Opening with Create empties an existing file at once, so its old contents are gone even if
    // the write then fails. The data is copied because FileStream::Write takes a managed array.
    void WriteWhole(const StringRef& path, const uint8_t* data, int32_t count)
    {
        Ref<FileStream> stream = New<FileStream>(path, FileMode::Create, FileAccess::Write);
        ByteArray bytes = quorax::Array<uint8_t>::New(count);
        if (count > 0)
            memcpy(bytes->data(), data, (size_t)count);
        try
        {
            stream->Write(bytes, 0, count);
        }
        catch (...)
        {
            // Closes the descriptor right away instead of leaving it to the finalizer, then passes
            // on the same error.
            stream->Close();
            throw;
        }
        stream->Close();
    }

    // UTF-8 text of bytes; a leading byte-order mark is skipped.
    StringRef DecodeUtf8(const ByteArray& bytes, const Ref<System::Text::Encoding>& encoding)
    {
        // The mark is skipped whichever encoding is given. For the bytes EF BB BF 41, decoding
        // starts at 3 with a length of 1 and gives "A". A null encoding means UTF-8.
        int32_t start = 0;
        if (bytes->get_Length() >= 3 && bytes->data()[0] == 0xEF && bytes->data()[1] == 0xBB && bytes->data()[2] == 0xBF)
            start = 3;
        Ref<System::Text::Encoding> e = encoding.Get() != nullptr ? encoding : System::Text::Encoding::get_UTF8();
        return e->GetString(bytes, start, bytes->get_Length() - start);
    }

    // Lines of a text: "\n", "\r\n" and "\r" end a line; a last line without an end counts.
    StringArray SplitLines(const StringRef& text)
    {
        // For "a\r\nb" the loop adds "a" at index 1, steps over the "\n" and sets begin to 3; the
        // code after the loop adds "b". An empty text gives no lines, and "a\n" gives one.
        Ref<System::Collections::Generic::List<StringRef>> lines = New<System::Collections::Generic::List<StringRef>>();
        const char16_t* chars = text->Chars();
        const int32_t n = text->get_Length();
        int32_t begin = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            if (chars[i] != u'\n' && chars[i] != u'\r')
                continue;
            lines->Add(StringRef(QuoraxStringNewUTF16(chars + begin, i - begin)));
            // Takes "\r\n" as a single end; otherwise the "\n" would add an empty line of its own.
            if (chars[i] == u'\r' && i + 1 < n && chars[i + 1] == u'\n')
                ++i;
            begin = i + 1;
        }
        if (begin < n)
            lines->Add(StringRef(QuoraxStringNewUTF16(chars + begin, n - begin)));
        return lines->ToArray();
    }
}

// [SECTION] Exceptions
System::UnauthorizedAccessException::UnauthorizedAccessException()
    : UnauthorizedAccessException(QUORAX_STR("Attempted to perform an unauthorized operation."))
{
}
System::UnauthorizedAccessException::UnauthorizedAccessException(Ref<String> message) : SystemException(message)
{
    // Set in the body, after the base constructor has run, so this value replaces any set there.
    set_HResult((int32_t)0x80070005u);
}

FileNotFoundException::FileNotFoundException() : FileNotFoundException(QUORAX_STR("Unable to find the specified file."), Ref<String>()) {}
// fileName may be null, as it is when the parameterless constructor is used.
FileNotFoundException::FileNotFoundException(Ref<String> message, Ref<String> fileName) : IOException(message)
{
    m_FileName = fileName;
    set_HResult((int32_t)0x80070002u);
}

DirectoryNotFoundException::DirectoryNotFoundException()
    : DirectoryNotFoundException(QUORAX_STR("Attempted to access a path that is not on the disk."))
{
}
DirectoryNotFoundException::DirectoryNotFoundException(Ref<String> message) : IOException(message) { set_HResult((int32_t)0x80070003u); }

// [SECTION] File
bool File::Exists(StringRef path)
{
    if (String::IsNullOrEmpty(path))
        return false;
    // stat follows links, so a link to a regular file counts and a dangling one doesn't. Any stat
    // failure, including a lack of access, answers false.
    struct stat info;
    return stat(Utf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void File::Delete(StringRef path)
{
    const std::string p = CheckedPath(path, "path");
    // unlink removes a link itself, not what it points to.
    if (unlink(p.c_str()) == 0 || errno == ENOENT)
    {
        // A missing file is fine; a missing folder on the way is not.
        const size_t slash = p.rfind('/');
        struct stat info;
        // errno is not reset by a successful unlink and may still hold an older ENOENT. That does
        // no harm: the parent folder is then found and the method returns normally.
        if (errno == ENOENT && slash != std::string::npos && slash > 0 && stat(p.substr(0, slash).c_str(), &info) != 0)
            ThrowForErrno(ENOENT, p, true);
        return;
    }
    ThrowForErrno(errno, p);
}

void File::SetUnixFileMode(StringRef path, int32_t mode)
{
    const std::string p = CheckedPath(path, "path");
    // The mask keeps the permission bits and the set-id and sticky bits, and drops file-type bits:
    // 0100644 becomes 0644.
    if (chmod(p.c_str(), (mode_t)(mode & 07777)) != 0)
        ThrowForErrno(errno, p);
}

void File::Move(StringRef sourceFileName, StringRef destFileName)
{
    const std::string from = CheckedPath(sourceFileName, "sourceFileName");
    const std::string to = CheckedPath(destFileName, "destFileName");
    struct stat info;
    // A source that exists but is not a regular file, such as a folder, is also reported as not
    // found.
    if (stat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        ThrowForErrno(ENOENT, from);
    // rename would silently replace an existing file, so the destination is tested first. lstat
    // doesn't follow links, which makes a dangling link count as existing too.
    if (lstat(to.c_str(), &info) == 0)
        Throw(New<IOException>(QUORAX_STR("Cannot create a file when that file already exists.")));
    // rename can't cross file systems; that case raises an IOException, with no fallback to
    // copying.
    if (rename(from.c_str(), to.c_str()) != 0)
        ThrowForErrno(errno, to);
}

ByteArray File::ReadAllBytes(StringRef path) { return ReadWhole(path); }

void File::WriteAllBytes(StringRef path, ByteArray bytes)
{
    // Checked before WriteWhole opens the file, so a null array doesn't empty an existing one.
    if (bytes.Get() == nullptr)
        ThrowArgumentNull("bytes");
    WriteWhole(path, bytes->data(), bytes->get_Length());
}

StringRef File::ReadAllText(StringRef path) { return DecodeUtf8(ReadWhole(path), nullptr); }

void File::WriteAllText(StringRef path, StringRef contents)
{
    // Called just for its exceptions, so a bad path is reported before any text is encoded. Null
    // contents write an empty file.
    CheckedPath(path, "path");
    ByteArray bytes = System::Text::Encoding::get_UTF8()->GetBytes(contents.Get() != nullptr ? contents : String::Empty());
    WriteWhole(path, bytes->data(), bytes->get_Length());
}

StringArray File::ReadAllLines(StringRef path) { return SplitLines(ReadAllText(path)); }

void File::WriteAllLines(StringRef path, StringArray contents)
{
    CheckedPath(path, "path");
    if (contents.Get() == nullptr)
        ThrowArgumentNull("contents");
    // The whole text is built before the file is opened. Each entry gets a "\n", the last one too,
    // and a null entry becomes an empty line: "a" and null give "a\n\n".
    std::string utf8;
    for (int32_t i = 0; i < contents->get_Length(); ++i)
    {
        const StringRef line = contents->at(i);
        if (line.Get() != nullptr)
            utf8 += Utf8(line);
        utf8 += '\n';
    }
    WriteWhole(path, reinterpret_cast<const uint8_t*>(utf8.data()), (int32_t)utf8.size());
}

// [SECTION] Directory
bool Directory::Exists(StringRef path)
{
    if (String::IsNullOrEmpty(path))
        return false;
    // As stat follows links, a link to a folder counts as a folder.
    struct stat info;
    return stat(Utf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Directory::CreateDirectory(StringRef path)
{
    const std::string p = CheckedPath(path, "path");
    // Creates each prefix that ends before a slash, then the full path: "/a/b" makes "/a" at 2 and
    // "/a/b" at 4. Starting at 1 skips the leading slash. Folders made before a failure stay in
    // place.
    for (size_t at = 1; at <= p.size(); ++at)
    {
        if (at != p.size() && p[at] != '/')
            continue;
        const std::string part = p.substr(0, at);
        // EEXIST is passed over, since most parents are already there. It also comes back when a
        // plain file has the name; the check after the loop catches that for the last part, and
        // for an earlier part the next mkdir fails.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            ThrowForErrno(errno, p, true);
    }
    struct stat info;
    if (stat(p.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        Throw(New<IOException>(ToText(("The path \"" + p + "\" is a file, not a folder.").c_str())));
}

namespace
{
    // Removes a folder and everything under it; the first failure's errno, else 0.
    int RemoveTree(const std::string& path)
    {
        // Works depth first, because rmdir takes just empty folders.
        DIR* folder = opendir(path.c_str());
        if (folder == nullptr)
            return errno;
        int failure = 0;
        while (dirent* entry = readdir(folder))
        {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            const std::string child = path + "/" + entry->d_name;
            struct stat info;
            // lstat reports a link as a link, so a link to a folder is unlinked and the tree
            // behind it is left alone. Once something has failed, no further subfolder is entered,
            // though files are still unlinked.
            if (lstat(child.c_str(), &info) != 0)
                failure = errno;
            else if (S_ISDIR(info.st_mode))
                failure = failure != 0 ? failure : RemoveTree(child);
            else if (unlink(child.c_str()) != 0)
                failure = errno;
        }
        closedir(folder);
        // Skipped after a failure, as the folder then still has an entry and rmdir's own error
        // would hide the earlier one.
        if (failure == 0 && rmdir(path.c_str()) != 0)
            failure = errno;
        return failure;
    }
}

void Directory::Delete(StringRef path, bool recursive)
{
    const std::string p = CheckedPath(path, "path");
    // Without recursive, a folder that still has entries makes rmdir fail, and the caller gets an
    // IOException.
    const int failure = recursive ? RemoveTree(p) : (rmdir(p.c_str()) == 0 ? 0 : errno);
    if (failure != 0)
        ThrowForErrno(failure, p, true);
}

namespace
{
    // The full paths of the entries directly inside of one kind, in name order ("." and ".."
    // are no entries).
    StringArray ListEntries(StringRef path, bool folders)
    {
        const std::string p = CheckedPath(path, "path");
        DIR* folder = opendir(p.c_str());
        if (folder == nullptr)
            ThrowForErrno(errno, p, true);
        std::vector<std::string> names;
        while (dirent* entry = readdir(folder))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Avoids a double slash when the path ends in one: "/" and "tmp" give "/tmp". back()
            // is valid because CheckedPath has refused empty paths.
            const std::string child = p + (p.back() == '/' ? "" : "/") + name;
            struct stat info;
            // Links are followed, so a link is listed by the kind of its target. Entries that
            // can't be examined, or are neither file nor folder, are left out.
            if (stat(child.c_str(), &info) == 0 && (folders ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)))
                names.push_back(child);
        }
        closedir(folder);
        // readdir gives no fixed order. The comparison is by bytes, not by language, so "B" comes
        // before "a".
        std::sort(names.begin(), names.end());
        StringArray result = quorax::Array<StringRef>::New((int32_t)names.size());
        for (size_t i = 0; i < names.size(); ++i)
            result->at((int32_t)i) = ToText(names[i].c_str());
        return result;
    }
}

StringArray Directory::GetFiles(StringRef path) { return ListEntries(path, false); }
StringArray Directory::GetDirectories(StringRef path) { return ListEntries(path, true); }

// [SECTION] Path
bool Path::IsPathRooted(StringRef path) { return path.Get() != nullptr && path->get_Length() > 0 && path->Chars()[0] == u'/'; }

StringRef Path::Combine(StringRef a, StringRef b)
{
    if (a.Get() == nullptr)
        ThrowArgumentNull("path1");
    if (b.Get() == nullptr)
        ThrowArgumentNull("path2");
    // A rooted second path replaces the first: "a" and "/b" give "/b". The empty test also has to
    // come before the next condition, which reads the last character of a.
    if (a->get_Length() == 0 || IsPathRooted(b))
        return b;
    // No separator is added when there is nothing to append or one is already there: "a/" and "b"
    // give "a/b", and "a" and "" give "a".
    if (b->get_Length() == 0 || a->Chars()[a->get_Length() - 1] == u'/')
        return String::Concat(a, b);
    return String::Concat(a, QUORAX_STR("/"), b);
}

StringRef Path::GetFileName(StringRef path)
{
    if (path.Get() == nullptr)
        return nullptr;
    const int32_t slash = path->LastIndexOf(u'/');
    // A path that ends in a slash has an empty file name: "a/b/" gives "".
    return slash < 0 ? path : path->Substring(slash + 1);
}

StringRef Path::GetExtension(StringRef path)
{
    if (path.Get() == nullptr)
        return nullptr;
    // Searching just the file name keeps a dot in a folder's name from counting: "x.d/readme" has
    // no extension. The dot is part of the result, so "a.txt" gives ".txt", while "a." gives an
    // empty string.
    const StringRef name = GetFileName(path);
    const int32_t dot = name->LastIndexOf(u'.');
    return dot < 0 || dot == name->get_Length() - 1 ? String::Empty() : name->Substring(dot);
}

StringRef Path::GetFileNameWithoutExtension(StringRef path)
{
    if (path.Get() == nullptr)
        return nullptr;
    const StringRef name = GetFileName(path);
    const int32_t dot = name->LastIndexOf(u'.');
    // Cuts at the last dot: "a.tar.gz" gives "a.tar", and ".profile" gives an empty string.
    return dot < 0 ? name : name->Substring(0, dot);
}

StringRef Path::GetDirectoryName(StringRef path)
{
    if (path.Get() == nullptr)
        return nullptr;
    if (path->get_Length() == 0)
        System::detail::ThrowArgument("The path is not of a legal form.", "path");
    // "a/b" gives "a", "/a" gives "/", and a bare name gives an empty string. The root has no
    // parent, so "/" gives null.
    int32_t slash = path->LastIndexOf(u'/');
    if (slash < 0)
        return String::Empty();
    if (slash == 0)
        return path->get_Length() == 1 ? StringRef() : QUORAX_STR("/");
    return path->Substring(0, slash);
}

// [SECTION] FileStream
FileStream::FileStream(StringRef path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite)
{
}

FileStream::FileStream(StringRef path, FileMode mode, FileAccess access)
{
    // Must come before the first check that can throw: Dispose closes any descriptor of 0 or more,
    // and 0 is a valid one that this object doesn't own.
    m_Descriptor = -1;
    const std::string p = CheckedPath(path, "path");
    // The two range tests rely on the named values being the lowest and highest of their enums,
    // with no gaps between.
    if (mode < FileMode::CreateNew || mode > FileMode::Append)
        System::detail::ThrowArgumentOutOfRange("mode", "Enum value was out of legal range.");
    if (access < FileAccess::Read || access > FileAccess::ReadWrite)
        System::detail::ThrowArgumentOutOfRange("access", "Enum value was out of legal range.");
    // The other modes create, empty or extend a file, which needs write access; truncating through
    // a read-only descriptor is undefined in POSIX.
    if (access == FileAccess::Read && mode != FileMode::Open && mode != FileMode::OpenOrCreate)
        System::detail::ThrowArgument("Combining FileMode and FileAccess values is invalid.", "access");
    if (mode == FileMode::Append && access != FileAccess::Write)
        System::detail::ThrowArgument("Append access can be requested only in write-only mode.", "access");
    // O_CLOEXEC keeps the descriptor from leaking into programs started by exec.
    int flags = O_CLOEXEC | (access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR);
    switch (mode)
    {
        // With O_EXCL the system itself tests and creates in one step, so two callers can't both
        // succeed in creating the file.
        case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
        case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
        case FileMode::Open: break;
        case FileMode::OpenOrCreate: flags |= O_CREAT; break;
        case FileMode::Truncate: flags |= O_TRUNC; break;
        // O_APPEND is not used. The position is moved to the end once, after opening, and Seek
        // guards the old data from then on.
        case FileMode::Append: flags |= O_CREAT; break;
    }
    const int descriptor = open(p.c_str(), flags, 0666);
    if (descriptor < 0)
    {
        // Tested here because ThrowForErrno has no case of its own for an existing file.
        if (errno == EEXIST)
            Throw(New<IOException>(ToText(("The file \"" + p + "\" already exists.").c_str())));
        ThrowForErrno(errno, p);
    }
    struct stat info;
    // open succeeds on a folder for reading, so the kind is checked afterwards. The descriptor is
    // closed by hand because m_Descriptor doesn't hold it yet and Dispose would miss it.
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode))
    {
        close(descriptor);
        ThrowForErrno(EACCES, p);
    }
    m_Name = path;
    m_Descriptor = descriptor;
    m_Access = access;
    m_Append = mode == FileMode::Append;
    // This one call both moves to the end and answers where that is: for a file of 100 bytes,
    // m_AppendStart is 100.
    m_AppendStart = m_Append ? lseek(descriptor, 0, SEEK_END) : 0;
}

void FileStream::CheckOpen()
{
    if (m_Descriptor < 0)
        System::detail::ThrowObjectDisposed(nullptr, "Cannot access a closed file.");
}

int64_t FileStream::get_Length()
{
    CheckOpen();
    struct stat info;
    // The size is asked for on each call, so growth through other descriptors shows up.
    if (fstat(m_Descriptor, &info) != 0)
        ThrowForErrno(errno, Utf8(m_Name));
    return (int64_t)info.st_size;
}

int64_t FileStream::get_Position()
{
    CheckOpen();
    // The system keeps the position with the descriptor; this class has no copy of it that could
    // fall out of step.
    return (int64_t)lseek(m_Descriptor, 0, SEEK_CUR);
}

void FileStream::set_Position(int64_t value)
{
    if (value < 0)
        System::detail::ThrowArgumentOutOfRange("value", "Non-negative number required.");
    // Going through Seek applies the Append limit here as well.
    Seek(value, SeekOrigin::Begin);
}

int32_t FileStream::Read(ByteArray buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    CheckOpen();
    if (m_Access == FileAccess::Write)
        Throw(New<System::NotSupportedException>(QUORAX_STR("Stream does not support reading.")));
    for (;;)
    {
        // A single read may give fewer bytes than count, and 0 means the end of the file. A call
        // interrupted by a signal is tried again.
        const ssize_t n = read(m_Descriptor, buffer->data() + offset, (size_t)count);
        if (n >= 0)
            return (int32_t)n;
        if (errno != EINTR)
            ThrowForErrno(errno, Utf8(m_Name));
    }
}

void FileStream::Write(ByteArray buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    CheckOpen();
    if (m_Access == FileAccess::Read)
        Throw(New<System::NotSupportedException>(QUORAX_STR("Stream does not support writing.")));
    int32_t done = 0;
    while (done < count)
    {
        // The system may accept just part of the data, so the rest is offered again from offset +
        // done.
        const ssize_t n = write(m_Descriptor, buffer->data() + offset + done, (size_t)(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 is treated as an I/O error; going on would loop without progress. errno is
        // used just for negative results, as it isn't set otherwise.
        if (n <= 0)
            ThrowForErrno(n < 0 ? errno : EIO, Utf8(m_Name));
        done += (int32_t)n;
    }
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    // Serves the two checks below; lseek gets the original offset and origin. Any origin other
    // than Begin or Current is taken as End.
    const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? get_Position() : get_Length();
    if (base + offset < 0)
        Throw(New<IOException>(QUORAX_STR("An attempt was made to move the position before the beginning of the stream.")));
    // With m_AppendStart at 100, a target of 99 is refused and 100 is allowed.
    if (m_Append && base + offset < m_AppendStart)
        Throw(New<IOException>(QUORAX_STR("Unable seek backward to overwrite data that previously existed in a file opened in Append mode.")));
    // A position past the end is accepted; the file grows only when something is written there.
    const off_t at = lseek(m_Descriptor, (off_t)offset, whence);
    if (at < 0)
        ThrowForErrno(errno, Utf8(m_Name));
    return (int64_t)at;
}

void FileStream::SetLength(int64_t value)
{
    CheckOpen();
    if (value < 0)
        System::detail::ThrowArgumentOutOfRange("value", "Non-negative number required.");
    if (m_Access == FileAccess::Read)
        Throw(New<System::NotSupportedException>(QUORAX_STR("Stream does not support writing.")));
    if (ftruncate(m_Descriptor, (off_t)value) != 0)
        ThrowForErrno(errno, Utf8(m_Name));
    // ftruncate leaves the position where it was. With a position of 500 and a new length of 200
    // it moves back to 200; otherwise the next write would leave a gap of zeros.
    if (get_Position() > value)
        lseek(m_Descriptor, (off_t)value, SEEK_SET);
}

// Write hands its data straight to the system, so nothing is held back here. The call doesn't
// force data to the disk.
void FileStream::Flush() { CheckOpen(); }

// The descriptor is closed whether or not disposing is set, as the finalizer comes through here
// too. Setting it to -1 keeps a second call from closing a number the system may have given to
// another file since.
void FileStream::Dispose(bool disposing)
{
    if (m_Descriptor >= 0)
        close(m_Descriptor);
    m_Descriptor = -1;
    Stream::Dispose(disposing);
}

void FileStream::Finalize() { Dispose(false); }

// [SECTION] StreamReader
StreamReader::StreamReader(Ref<Stream> stream) : StreamReader(stream, nullptr) {}

StreamReader::StreamReader(Ref<Stream> stream, Ref<System::Text::Encoding> encoding)
{
    if (stream.Get() == nullptr)
        ThrowArgumentNull("stream");
    if (!stream->get_CanRead())
        System::detail::ThrowArgument("Stream was not readable.", "stream");
    m_Stream = stream;
    // Null is allowed and settles on UTF-8 when the text is decoded.
    m_Encoding = encoding;
    m_Position = 0;
}

StreamReader::StreamReader(StringRef path) : StreamReader(New<FileStream>(path, FileMode::Open, FileAccess::Read)) {}

void StreamReader::Fill()
{
    // The first reading call takes in the whole stream, and later ones work on m_Text. As this
    // test comes before the one for a closed reader, text already loaded can still be read after
    // Close.
    if (m_Text.Get() != nullptr)
        return;
    if (m_Stream.Get() == nullptr)
        System::detail::ThrowObjectDisposed(nullptr, "Cannot read from a closed TextReader.");
    std::vector<uint8_t> all;
    ByteArray chunk = quorax::Array<uint8_t>::New(65536);
    for (;;)
    {
        const int32_t n = m_Stream->Read(chunk, 0, chunk->get_Length());
        if (n == 0)
            break;
        // The bytes are gathered first and decoded in one go, so a character split between two
        // chunks is not broken.
        all.insert(all.end(), chunk->data(), chunk->data() + n);
    }
    ByteArray bytes = quorax::Array<uint8_t>::New((int32_t)all.size());
    if (!all.empty())
        memcpy(bytes->data(), all.data(), all.size());
    m_Text = DecodeUtf8(bytes, m_Encoding);
}

StringRef StreamReader::ReadLine()
{
    Fill();
    const char16_t* chars = m_Text->Chars();
    const int32_t n = m_Text->get_Length();
    // The end answers null, which sets it apart from an empty line. A final line end adds no
    // further line: "a\n" gives "a" and then null.
    if (m_Position >= n)
        return nullptr;
    int32_t end = m_Position;
    while (end < n && chars[end] != u'\n' && chars[end] != u'\r')
        ++end;
    StringRef line(QuoraxStringNewUTF16(chars + m_Position, end - m_Position));
    // For "a\r\nb", end stops at 1 on the "\r" and moves on to 2, so m_Position becomes 3 and the
    // next call gives "b".
    if (end < n && chars[end] == u'\r' && end + 1 < n && chars[end + 1] == u'\n')
        ++end;
    m_Position = end < n ? end + 1 : end;
    return line;
}

StringRef StreamReader::ReadToEnd()
{
    Fill();
    // At the end of the text this gives an empty string, where ReadLine gives null.
    StringRef rest = m_Text->Substring(m_Position);
    m_Position = m_Text->get_Length();
    return rest;
}

int32_t StreamReader::Peek()
{
    Fill();
    // Answers one UTF-16 unit, so a character outside the basic plane takes two reads. -1 can't be
    // mistaken for text, as units run from 0 to 65535.
    return m_Position < m_Text->get_Length() ? (int32_t)m_Text->Chars()[m_Position] : -1;
}

int32_t StreamReader::Read()
{
    const int32_t c = Peek();
    // Moves on just when there was a unit, so m_Position never passes the length however often the
    // end is read. 0 is a valid unit and counts.
    if (c >= 0)
        ++m_Position;
    return c;
}

// May block or throw: on a fresh reader it loads the whole stream.
bool StreamReader::get_EndOfStream() { return Peek() < 0; }

void StreamReader::Close()
{
    // The stream is closed even when the caller passed it in. A second call finds null and does
    // nothing.
    if (m_Stream.Get() != nullptr)
        m_Stream->Close();
    m_Stream = nullptr;
}

// [SECTION] Metadata
QUORAX_REGISTER(System::UnauthorizedAccessException, kCorlib) { QUORAX_CONSTRUCTOR(); }
// Just the parameterless constructor is listed, not the one that takes a message and file name.
QUORAX_REGISTER(System::IO::FileNotFoundException, kCorlib)
{
    QUORAX_FIELD(m_FileName, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_FileName);
}
QUORAX_REGISTER(System::IO::DirectoryNotFoundException, kCorlib) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER_TYPE(System::IO::FileMode, kCorlib);
QUORAX_REGISTER_TYPE(System::IO::FileAccess, kCorlib);
QUORAX_REGISTER(System::IO::File, kCorlib)
{
    QUORAX_METHOD(Exists);
    QUORAX_METHOD(Delete);
    QUORAX_METHOD(Move);
    QUORAX_METHOD(ReadAllBytes);
    QUORAX_METHOD(WriteAllBytes);
    QUORAX_METHOD(ReadAllText);
    QUORAX_METHOD(WriteAllText);
    QUORAX_METHOD(SetUnixFileMode);
    QUORAX_METHOD(ReadAllLines);
    QUORAX_METHOD(WriteAllLines);
}
QUORAX_REGISTER(System::IO::Directory, kCorlib)
{
    QUORAX_METHOD(Exists);
    QUORAX_METHOD(CreateDirectory);
    QUORAX_METHOD(Delete);
    QUORAX_METHOD(GetFiles);
    QUORAX_METHOD(GetDirectories);
}
QUORAX_REGISTER(System::IO::Path, kCorlib)
{
    QUORAX_METHOD(Combine);
    QUORAX_METHOD(GetFileName);
    QUORAX_METHOD(GetFileNameWithoutExtension);
    QUORAX_METHOD(GetExtension);
    QUORAX_METHOD(GetDirectoryName);
    QUORAX_METHOD(IsPathRooted);
}
QUORAX_REGISTER(System::IO::FileStream, kCorlib)
{
    QUORAX_FIELD(m_Name, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Descriptor, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Access, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Append, QUORAX_PRIVATE);
    QUORAX_FIELD(m_AppendStart, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::String>, System::IO::FileMode);
    QUORAX_CONSTRUCTOR(Ref<System::String>, System::IO::FileMode, System::IO::FileAccess);
    QUORAX_METHOD(get_Name);
}
QUORAX_REGISTER(System::IO::StreamReader, kCorlib)
{
    QUORAX_FIELD(m_Stream, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Encoding, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Text, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::IO::Stream>);
    QUORAX_CONSTRUCTOR(Ref<System::IO::Stream>, Ref<System::Text::Encoding>);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_METHOD(ReadLine);
    QUORAX_METHOD(ReadToEnd);
    QUORAX_METHOD(Peek);
    // The signature picks the form of Read that takes no arguments.
    QUORAX_OVERLOAD(Read, int32_t());
    QUORAX_METHOD(get_EndOfStream);
    QUORAX_METHOD(Close);
}
