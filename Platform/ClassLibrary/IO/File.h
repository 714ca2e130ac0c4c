#pragma once
// [SECTION] System.IO files over POSIX calls: File (whole-file lines, text and bytes; exists,
// delete, move), Directory, Path (the '/' separator), FileStream, StreamReader.
//   - Texts are written as UTF-8 without a byte-order mark; WriteAllLines puts "\n" after
//     every line. Readers take "\n", "\r\n" and "\r" as line ends and skip a UTF-8 BOM.
//   - Failures raise the class library's errors: FileNotFoundException,
//     DirectoryNotFoundException (a missing folder on the path), UnauthorizedAccessException
//     (permission), IOException (anything else, with the system's text); a null path
//     ArgumentNullException, an empty one ArgumentException.
//   - A FileStream holds its descriptor until Close (or its finalizer).

#include "Platform/ClassLibrary/IO/Stream.h"

namespace System::Text
{
    class Encoding;
}

namespace System
{
    class UnauthorizedAccessException : public SystemException
    {
        QUORAX_CLASS(UnauthorizedAccessException, "System", "UnauthorizedAccessException", SystemException)

    public:
        UnauthorizedAccessException();  // "Attempted to perform an unauthorized operation."
        explicit UnauthorizedAccessException(quorax::Ref<String> message);
    };
}

namespace System::IO
{
    class FileNotFoundException : public IOException
    {
        QUORAX_CLASS(FileNotFoundException, "System.IO", "FileNotFoundException", IOException)

    public:
        FileNotFoundException();  // "Unable to find the specified file."
        FileNotFoundException(quorax::Ref<String> message, quorax::Ref<String> fileName);
        quorax::Ref<String> get_FileName() { return m_FileName; }

    private:
        quorax::Ref<String> m_FileName;
    };

    class DirectoryNotFoundException : public IOException
    {
        QUORAX_CLASS(DirectoryNotFoundException, "System.IO", "DirectoryNotFoundException", IOException)

    public:
        DirectoryNotFoundException();  // "Attempted to access a path that is not on the disk."
        explicit DirectoryNotFoundException(quorax::Ref<String> message);
    };

    enum class FileMode : int32_t
    {
        CreateNew = 1,
        Create = 2,
        Open = 3,
        OpenOrCreate = 4,
        Truncate = 5,
        Append = 6,
    };
    QUORAX_ENUM(FileMode, "System.IO", "FileMode")

    enum class FileAccess : int32_t
    {
        Read = 1,
        Write = 2,
        ReadWrite = 3,
    };
    QUORAX_ENUM(FileAccess, "System.IO", "FileAccess")

    class File final : public Object
    {
        QUORAX_CLASS(File, "System.IO", "File", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        using StringRef = quorax::Ref<String>;
        using StringArray = quorax::Ref<quorax::Array<quorax::Ref<String>>>;
        using ByteArrayRef = quorax::Ref<quorax::Array<uint8_t>>;

        static bool Exists(StringRef path);  // a regular file; never raises
        static void Delete(StringRef path);  // a missing file is no error; a missing folder is
        static void Move(StringRef sourceFileName, StringRef destFileName);  // destination must not exist
        static ByteArrayRef ReadAllBytes(StringRef path);
        static void WriteAllBytes(StringRef path, ByteArrayRef bytes);
        static StringRef ReadAllText(StringRef path);
        static void WriteAllText(StringRef path, StringRef contents);
        static StringArray ReadAllLines(StringRef path);
        static void WriteAllLines(StringRef path, StringArray contents);
        // The file's permission bits (the low 12 bits of mode); a missing file raises.
        static void SetUnixFileMode(StringRef path, int32_t mode);
    };

    class Directory final : public Object
    {
        QUORAX_CLASS(Directory, "System.IO", "Directory", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        static bool Exists(quorax::Ref<String> path);
        static void CreateDirectory(quorax::Ref<String> path);  // with its parents; an existing one is fine
        static void Delete(quorax::Ref<String> path, bool recursive);
        // The full paths of the files directly inside, in name order.
        static quorax::Ref<quorax::Array<quorax::Ref<String>>> GetFiles(quorax::Ref<String> path);
        // The full paths of the folders directly inside, in name order.
        static quorax::Ref<quorax::Array<quorax::Ref<String>>> GetDirectories(quorax::Ref<String> path);
    };

    class Path final : public Object
    {
        QUORAX_CLASS(Path, "System.IO", "Path", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        static constexpr char16_t DirectorySeparatorChar = u'/';
        // b when b is rooted or a is empty; else a, a separator unless a ends with one, b.
        static quorax::Ref<String> Combine(quorax::Ref<String> a, quorax::Ref<String> b);
        static quorax::Ref<String> GetFileName(quorax::Ref<String> path);
        static quorax::Ref<String> GetFileNameWithoutExtension(quorax::Ref<String> path);
        static quorax::Ref<String> GetExtension(quorax::Ref<String> path);  // with its '.'; "" for none
        static quorax::Ref<String> GetDirectoryName(quorax::Ref<String> path);  // null for the root or null
        static bool IsPathRooted(quorax::Ref<String> path);
    };

    class FileStream : public Stream
    {
        QUORAX_CLASS(FileStream, "System.IO", "FileStream", Stream)

    public:
        using Stream::Dispose;

        FileStream(quorax::Ref<String> path, FileMode mode);  // ReadWrite, Write for Append
        FileStream(quorax::Ref<String> path, FileMode mode, FileAccess access);

        bool get_CanRead() override { return m_Descriptor >= 0 && m_Access != FileAccess::Write; }
        bool get_CanSeek() override { return m_Descriptor >= 0; }
        bool get_CanWrite() override { return m_Descriptor >= 0 && m_Access != FileAccess::Read; }
        int64_t get_Length() override;
        int64_t get_Position() override;
        void set_Position(int64_t value) override;
        quorax::Ref<String> get_Name() { return m_Name; }

        int32_t Read(ByteArray buffer, int32_t offset, int32_t count) override;
        void Write(ByteArray buffer, int32_t offset, int32_t count) override;
        int64_t Seek(int64_t offset, SeekOrigin origin) override;
        void SetLength(int64_t value) override;
        void Flush() override;

    protected:
        void Dispose(bool disposing) override;
        void Finalize() override;

    private:
        void CheckOpen();

        quorax::Ref<String> m_Name;
        int32_t m_Descriptor;
        FileAccess m_Access;
        bool m_Append;
        int64_t m_AppendStart;  // Append: bytes before this are not to be written over
    };

    // Reads text from a stream: the stream's remaining bytes are decoded on the first read
    // (UTF-8 unless an encoding is given; a UTF-8 BOM is skipped), then served from memory.
    class StreamReader : public Object
    {
        QUORAX_CLASS(StreamReader, "System.IO", "StreamReader", Object, System::IDisposable)

    public:
        explicit StreamReader(quorax::Ref<Stream> stream);
        StreamReader(quorax::Ref<Stream> stream, quorax::Ref<System::Text::Encoding> encoding);
        explicit StreamReader(quorax::Ref<String> path);

        quorax::Ref<String> ReadLine();  // null at the end
        quorax::Ref<String> ReadToEnd();
        int32_t Peek();                  // -1 at the end
        int32_t Read();                  // -1 at the end
        bool get_EndOfStream();
        quorax::Ref<Stream> get_BaseStream() { return m_Stream; }
        void Close();
        void Dispose() { Close(); }

    private:
        void Fill();

        quorax::Ref<Stream> m_Stream;
        quorax::Ref<System::Text::Encoding> m_Encoding;
        quorax::Ref<String> m_Text;  // null until the first read
        int32_t m_Position;
    };
}
