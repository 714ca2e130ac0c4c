/*
 * Turns a description of a serialized file into bytes and hands them to the reader under test. A
 * test fills a FileSpec, with object bytes from ObjectData or FixtureObjectData placed by
 * AppendData, and BuildFile writes the metadata first, then wraps header and data round it. The
 * BuiltFile it answers carries the bytes plus a mark for each metadata field, so a test can patch
 * a header word or a marked field before opening. SerializedFileTest then writes the bytes to a
 * directory of its own, opens them with InitializeRead and releases files and objects in TearDown.
 */
#pragma once
// Test support for the serialized-file reader: files assembled field by field for any
// format version (with a record of where every metadata field lies, so tests can cut or
// inflate them), type trees in both binary forms, temporary files, a reference mapper,
// and the object classes the reader tests read.
//
// The builder writes what a file description says, right or wrong: tests make malformed files by
// overriding header fields, counts and indices. It shares no code with the reader or the
// project's writer.

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Tests/SerializedFileFixtures.h"

// [SECTION] Test classes (class IDs 31001 to 31009; below 32768 for older formats)
// Numbers, a string, a short array and a reference: the reader's typical small object.
class SerializedTestRecord : public EditorExtension
{
    MORVA_OBJECT_CLASS(SerializedTestRecord, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    // The class's MORVA_ADD_CLASS_ROW line repeats this number. Files built with kClassID resolve
    // to this class only while the two agree.
    enum { kClassID = 31001 };
    SerializedTestRecord(MemLabelIdentifier label, CreationMode mode)
        : EditorExtension(label, mode), m_Label(label), m_Values(label) {}

    void Reset() override
    {
        m_Count = 0;
        m_Scale = 0;
        m_Label.clear();
        m_Values.clear();
        m_Target = PPtr<Object>();
        m_Big = 0;
    }

    int32_t m_Count = 0;
    float m_Scale = 0;
    core::string m_Label;
    dynamic_array<int32_t> m_Values;
    PPtr<Object> m_Target;
    int64_t m_Big = 0;
};

// Records what each read saw of its transfer (flags, user data, kind).
class SerializedTransferProbe : public EditorExtension
{
    MORVA_OBJECT_CLASS(SerializedTransferProbe, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 31002 };
    SerializedTransferProbe(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

    // Counts its calls, which lets a test tell the two kinds of read apart: a plain read leaves
    // resets at 0, a converting read raises it to 1.
    void Reset() override
    {
        m_A = -1;
        m_B = -1;
        ++resets;
    }

    int32_t m_A = 0;
    int32_t m_B = 0;

    // Not serialized.
    uint32_t seenFlags = 0;
    // Kept for comparison with the address the test installed, never followed.
    void* seenUserData = nullptr;
    // Borrowed: the image belongs to the file that was read, so the pointer is good only while
    // that file lives.
    const ResourceImage* seenImage = nullptr;
    int reads = 0;
    int resets = 0;
    // Taken from the transfer type the read was compiled for, not from a flag at run time.
    bool sawConvertingRead = false;
};

// The same layout as SerializedTransferProbe with the fields in the other order: data
// written through it is a probe's older layout.
class SerializedProbeSwappedLayout : public EditorExtension
{
    MORVA_OBJECT_CLASS(SerializedProbeSwappedLayout, EditorExtension)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 31003 };
    SerializedProbeSwappedLayout(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
    int32_t m_B = 0;
    int32_t m_A = 0;
};

namespace sftest
{
    // The instance gets no instance ID and nothing else tracks it, so the caller must pass it to
    // DeleteObject or hand it to the fixture's Track.
    template<class T>
    T* NewObject()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }
    // Null is accepted and ignored. A read can leave its object persistent, so that mark is taken
    // off before the object is destroyed.
    inline void DeleteObject(Object* object)
    {
        if (object == nullptr)
            return;
        object->SetIsPersistent(false);
        DeleteObjectInternal(object);
    }
    // The class's tree, from a fresh instance.
    template<class T>
    void TreeOf(TypeTree& tree)
    {
        T* object = NewObject<T>();
        GenerateTypeTree(*object, tree);
        DeleteObject(object);
    }

    // [SECTION] Byte writer with field marks
    enum FieldKind
    {
        kFieldPlain,
        kFieldCount,  // a count the reader allocates for
        kFieldIndex,  // an index into a table, or a class ID naming one
        kFieldText,
    };
    struct FieldMark
    {
        // Counted from the writer's first byte while writing. BuildFile adds metadataStart to turn
        // it into a place in the file.
        size_t offset;  // in the file
        // For a text this includes the closing zero: "abc" is marked with size 4.
        size_t size;
        FieldKind kind;
        std::string what;
    };

    // Appends values to a growing buffer in one byte order and notes where each lies. Raw bytes
    // and alignment padding get no mark.
    class ByteWriter
    {
    public:
        explicit ByteWriter(bool bigEndian) : m_BigEndian(bigEndian) {}

        // Each of these passes Put the address of its own parameter together with a width, so type
        // and width have to be changed together.
        void U8(uint8_t v, FieldKind kind = kFieldPlain, const char* what = "") { Put(&v, 1, kind, what); }
        void I16(int16_t v, FieldKind kind = kFieldPlain, const char* what = "") { Put(&v, 2, kind, what); }
        void I32(int32_t v, FieldKind kind = kFieldPlain, const char* what = "") { Put(&v, 4, kind, what); }
        void U32(uint32_t v, FieldKind kind = kFieldPlain, const char* what = "") { Put(&v, 4, kind, what); }
        void I64(int64_t v, FieldKind kind = kFieldPlain, const char* what = "") { Put(&v, 8, kind, what); }
        // Four separate values, not one of 16 bytes: in a big-endian file each word is reversed in
        // its own place, and each gets its own mark.
        void Words(const uint32_t w[4], const char* what = "")
        {
            for (int i = 0; i < 4; ++i)
                U32(w[i], kFieldPlain, what);
        }
        void Text(const std::string& text, const char* what = "")
        {
            Mark(text.size() + 1, kFieldText, what);
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
        // Copies bytes as they are, in either byte order. With n of 0 the pointer may be null, as
        // an empty vector's is, and nothing is added.
        void Raw(const void* data, size_t n)
        {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + n);
        }
        // Zeros up to a multiple of 4 from the start.
        void Align()
        {
            // The count starts at the metadata, not the file. BuildFile aligns only from version
            // 14, where the metadata begins at byte 20, so a multiple of 4 here is also one in the
            // file.
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        }

        std::vector<uint8_t> bytes;
        std::vector<FieldMark> marks;

    private:
        // Has to run before the bytes are appended, because the current size is taken as the
        // field's offset.
        void Mark(size_t n, FieldKind kind, const char* what) { marks.push_back({bytes.size(), n, kind, what}); }
        // Takes values of up to 8 bytes, the size of its buffer. They are copied as they lie in
        // memory and reversed for big-endian files only, which presumes a little-endian host.
        void Put(const void* value, size_t n, FieldKind kind, const char* what)
        {
            uint8_t b[8];
            memcpy(b, value, n);
            if (m_BigEndian)
            {
                // Swaps the outer pair first and moves inwards: for 4 bytes 0 with 3, then 1 with
                // 2. A single byte makes no round.
                for (size_t i = 0; i < n / 2; ++i)
                    std::swap(b[i], b[n - 1 - i]);
            }
            Mark(n, kind, what);
            bytes.insert(bytes.end(), b, b + n);
        }

        bool m_BigEndian;
    };

    // [SECTION] Trees in their binary forms
    inline void WriteNestedNode(const TypeTreeIterator& node, uint32_t version, ByteWriter& out)
    {
        // Writes the node, then its children depth first. No depth is stored in this form, so the
        // child count is all that tells where a subtree ends.
        out.Text(node.GetType(), "tree type name");
        out.Text(node.GetName(), "tree field name");
        const TypeTreeNode& n = node.GetNode();
        out.I32(n.byteSize, kFieldPlain, "tree byte size");
        // Version 2 has one word more than the others and version 3 lacks index and meta flags.
        // After the two names a node thus has 7 numbers in version 2, 4 in version 3 and 6 in the
        // other nested versions.
        if (version == 2)
            out.I32(0, kFieldPlain, "tree skipped");
        if (version != 3)
            out.I32(n.index, kFieldPlain, "tree index");
        out.I32(n.isArray, kFieldPlain, "tree is array");
        out.I32(n.version, kFieldPlain, "tree version");
        if (version != 3)
            out.U32(n.metaFlags, kFieldPlain, "tree meta flags");
        out.I32(node.GetChildCount(), kFieldCount, "tree child count");
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            WriteNestedNode(child, version, out);
    }

    inline void WriteTree(const TypeTree& tree, uint32_t version, ByteWriter& out)
    {
        if (TypeTree::UsesBlockForm((int)version))
        {
            // Both sizes come first, then the nodes, then the strings. A node takes 24 bytes, so 3
            // nodes with 40 bytes of strings make 8 + 72 + 40 = 120 bytes.
            out.U32((uint32_t)tree.Nodes().size(), kFieldCount, "tree node count");
            out.U32((uint32_t)tree.StringBuffer().size(), kFieldCount, "tree string size");
            for (const TypeTreeNode& n : tree.Nodes())
            {
                // Version and array flag are narrower here than in the nested form: 2 bytes and 1
                // byte instead of 4 each. The depth stands in for the child count.
                out.I16(n.version, kFieldPlain, "node version");
                out.U8(n.depth, kFieldPlain, "node depth");
                out.U8(n.isArray, kFieldPlain, "node is array");
                out.I32(n.typeNameOffset, kFieldIndex, "node type name offset");
                out.I32(n.nameOffset, kFieldIndex, "node name offset");
                out.I32(n.byteSize, kFieldPlain, "node byte size");
                out.I32(n.index, kFieldPlain, "node index");
                out.U32(n.metaFlags, kFieldPlain, "node meta flags");
            }
            out.Raw(tree.StringBuffer().data(), tree.StringBuffer().size());
        }
        else
            WriteNestedNode(tree.Root(), version, out);
    }

    // [SECTION] File description and builder
    struct TypeSpec
    {
        int32_t classID = 0;
        bool stripped = false;
        // -1 means no script type. From version 17 it is stored with the type, in versions 11 to
        // 16 with each object instead.
        int16_t scriptTypeIndex = -1;
        uint32_t scriptID[4] = {};
        uint32_t oldTypeHash[4] = {};
        // Not owned: the tree has to live until BuildFile returns. Before version 13 it is needed
        // even with typeTrees off, since those versions have no flag to leave trees out.
        const TypeTree* tree = nullptr;  // required when the file has trees
    };
    struct ObjectSpec
    {
        // Stored in 64 bits from version 14; before that only the low 32 bits are written.
        int64_t localID = 0;
        uint32_t byteStart = 0;  // into the data (the builder adds where the data lies)
        uint32_t byteSize = 0;
        uint32_t typeField = 0;  // type index from 16, class ID before
        int16_t classID = 0;     // up to 15
        int16_t scriptTypeIndex = -1;
        bool stripped = false;
    };
    struct ScriptSpec
    {
        // 0 is the file itself and n the nth external, so with one external the valid values are 0
        // and 1.
        int32_t fileIndex = 0;
        int64_t localID = 0;
    };
    struct ExternalSpec
    {
        // Because of this constructor, braces take the path alone; GUID, type and skipped text are
        // set afterwards.
        ExternalSpec(const std::string& externalPath = std::string()) : path(externalPath) {}
        std::string path;
        uint32_t guid[4] = {};
        int32_t type = 0;
        std::string skipped;
    };

    struct FileSpec
    {
        uint32_t version = 17;
        bool bigEndian = false;
        // Has an effect from version 13 only; older files get their trees regardless.
        bool typeTrees = true;
        std::string versionText = kEngineReleaseString;
        int32_t platform = 9;
        std::vector<TypeSpec> types;
        std::vector<ObjectSpec> objects;
        std::vector<ScriptSpec> scripts;
        std::vector<ExternalSpec> externals;
        std::vector<uint8_t> data;
        std::string trailing;
        // Malformed files: header overrides, bytes added to the metadata's end.
        int64_t headerFileSize = -1;
        // -1 keeps the computed value. The field is 64 bits wide so that each 32-bit value,
        // 0xFFFFFFFF included, can still be given as an override.
        int64_t headerDataOffset = -1;
        int32_t endiannessByte = -1;
        // Counted in the header's metadata size, so the header stays consistent and only the
        // reader's own parsing can notice the surplus.
        std::vector<uint8_t> extraMetadata;
    };

    struct BuiltFile
    {
        std::vector<uint8_t> bytes;
        std::vector<FieldMark> marks;  // metadata fields, offsets in the file
        size_t metadataStart = 0;      // the first byte of the metadata proper
        // From version 9 this equals the header's first word. Before that the word is one larger,
        // as it counts the endianness byte too.
        size_t metadataSize = 0;       // of the metadata proper
        size_t dataStart = 0;
        uint32_t version = 0;

        // Header fields are big-endian at fixed places.
        void SetHeaderWord(size_t at, uint32_t value)
        {
            // The places are 0 for the metadata size, 4 for the file size, 8 for the version and
            // 12 for the data offset. Nothing checks the range, so the bytes must reach at + 3.
            // SetHeaderWord(8, 18) writes 00 00 00 12.
            bytes[at] = (uint8_t)(value >> 24);
            bytes[at + 1] = (uint8_t)(value >> 16);
            bytes[at + 2] = (uint8_t)(value >> 8);
            bytes[at + 3] = (uint8_t)value;
        }
        uint32_t GetHeaderWord(size_t at) const
        {
            // The casts come before the shifts because a uint8_t is promoted to int, where a byte
            // of 128 or more shifted by 24 would not fit.
            return (uint32_t)bytes[at] << 24 | (uint32_t)bytes[at + 1] << 16 | (uint32_t)bytes[at + 2] << 8 | bytes[at + 3];
        }
    };

    // From version 9 object starts count from the data offset; before that they count from the
    // file's start, past a 32-byte header. A byteStart of 8 is stored as 8 in version 17 and as 40
    // in version 3.
    inline uint32_t DataStartOf(uint32_t version) { return version >= 9 ? 0 : 32; }

    // Writes the metadata into a buffer of its own first, because the header needs its size and,
    // from version 9, the data offset depends on it. The order of the writes is the format: one
    // field too many or too few shifts all that follow.
    inline BuiltFile BuildFile(const FileSpec& spec)
    {
        const uint32_t v = spec.version;
        ByteWriter m(spec.bigEndian);
        if (v >= 7)
            m.Text(spec.versionText, "engine version text");
        if (v >= 8)
            m.I32(spec.platform, kFieldPlain, "target platform");
        if (v >= 13)
            m.U8(spec.typeTrees ? 1 : 0, kFieldPlain, "type trees present");
        // Before version 13 no flag was written above, so the trees have to be there.
        const bool trees = v < 13 || spec.typeTrees;
        m.I32((int32_t)spec.types.size(), kFieldCount, "type count");
        for (const TypeSpec& t : spec.types)
        {
            m.I32(t.classID, kFieldIndex, "type class ID");
            if (v >= 16)
                m.U8(t.stripped ? 1 : 0, kFieldPlain, "type stripped");
            if (v >= 17)
                m.I16(t.scriptTypeIndex, kFieldIndex, "type script type index");
            if (v >= 13)
            {
                // The script ID is 16 bytes that exist for these classes only. A type -3 carries
                // it in version 15 but not in version 16, where -1 and 114 remain.
                if (t.classID == 114 || t.classID == -1 || (v < 16 && t.classID < 0))
                    m.Words(t.scriptID, "type script ID");
                m.Words(t.oldTypeHash, "type old hash");
            }
            if (trees)
                WriteTree(*t.tree, v, m);
        }
        if (v >= 7 && v <= 13)
            m.I32(0, kFieldPlain, "unused word");
        m.I32((int32_t)spec.objects.size(), kFieldCount, "object count");
        for (const ObjectSpec& o : spec.objects)
        {
            if (v >= 14)
            {
                // Entries are not always multiples of 4 long. In version 15 an entry has 8 + 12 +
                // 2 + 2 + 1 = 25 bytes, so 3 zeros precede the next ID.
                m.Align();
                m.I64(o.localID, kFieldPlain, "object local ID");
            }
            else
                m.I32((int32_t)o.localID, kFieldPlain, "object local ID");
            // The sum is unsigned and wraps on overflow, so extreme starts from a malformed
            // description are written without undefined behaviour.
            m.U32(o.byteStart + DataStartOf(v), kFieldPlain, "object byte start");
            m.U32(o.byteSize, kFieldPlain, "object byte size");
            m.U32(o.typeField, kFieldIndex, "object type");
            if (v <= 15)
                m.I16(o.classID, kFieldIndex, "object class ID");
            if (v <= 10)
                m.I16(0, kFieldPlain, "object unused");
            if (v >= 11 && v <= 16)
                m.I16(o.scriptTypeIndex, kFieldIndex, "object script type index");
            if (v == 15 || v == 16)
                m.U8(o.stripped ? 1 : 0, kFieldPlain, "object stripped");
        }
        if (v >= 11)
        {
            // Versions before 11 have no script table, so scripts in the description are left out
            // there without notice.
            m.I32((int32_t)spec.scripts.size(), kFieldCount, "script type count");
            for (const ScriptSpec& s : spec.scripts)
            {
                m.I32(s.fileIndex, kFieldIndex, "script file index");
                if (v >= 14)
                {
                    m.Align();
                    m.I64(s.localID, kFieldPlain, "script local ID");
                }
                else
                    m.I32((int32_t)s.localID, kFieldPlain, "script local ID");
            }
        }
        m.I32((int32_t)spec.externals.size(), kFieldCount, "external count");
        for (const ExternalSpec& e : spec.externals)
        {
            if (v >= 6)
                m.Text(e.skipped, "external skipped text");
            if (v >= 5)
            {
                m.Words(e.guid, "external GUID");
                m.I32(e.type, kFieldPlain, "external type");
            }
            m.Text(e.path, "external path");
        }
        // An empty text still writes its closing zero, which makes that zero the metadata's last
        // byte when nothing extra is added.
        if (v >= 5)
            m.Text(spec.trailing, "trailing text");
        m.Raw(spec.extraMetadata.data(), spec.extraMetadata.size());

        BuiltFile out;
        out.version = v;
        // The header is big-endian whatever the spec says; bigEndian governs the metadata alone.
        ByteWriter header(true);
        const size_t metadataSize = m.bytes.size();
        if (v >= 9)
        {
            // Rounds the end of header and metadata up to a multiple of 16: 100 bytes of metadata
            // give 20 + 100 = 120 and an offset of 128.
            const uint32_t dataOffset = (uint32_t)((20 + metadataSize + 15) / 16 * 16);
            const uint32_t fileSize = dataOffset + (uint32_t)spec.data.size();
            header.U32((uint32_t)metadataSize);
            // An override changes the stored word only. The bytes stay where the computed sizes
            // put them, so the header then disagrees with the file.
            header.U32(spec.headerFileSize >= 0 ? (uint32_t)spec.headerFileSize : fileSize);
            header.U32(v);
            header.U32(spec.headerDataOffset >= 0 ? (uint32_t)spec.headerDataOffset : dataOffset);
            header.U8(spec.endiannessByte >= 0 ? (uint8_t)spec.endiannessByte : spec.bigEndian ? 1 : 0);
            header.U8(0);
            header.U8(0);
            header.U8(0);
            out.bytes = header.bytes;
            out.metadataStart = 20;
            out.bytes.insert(out.bytes.end(), m.bytes.begin(), m.bytes.end());
            // Fills the gap up to the data offset with zeros. It must come before the data is
            // appended, or the data would start too early.
            out.bytes.resize(dataOffset, 0);
            out.dataStart = dataOffset;
            out.bytes.insert(out.bytes.end(), spec.data.begin(), spec.data.end());
        }
        else
        {
            // Before version 9 the data follows the header and the metadata comes last, led by the
            // endianness byte that the extra 1 counts. With 8 bytes of data and 100 of metadata
            // the file has 32 + 8 + 101 = 141 bytes.
            const uint32_t blockSize = (uint32_t)metadataSize + 1;
            const uint32_t fileSize = 32 + (uint32_t)spec.data.size() + blockSize;
            header.U32(blockSize);
            header.U32(spec.headerFileSize >= 0 ? (uint32_t)spec.headerFileSize : fileSize);
            header.U32(v);
            header.U32(spec.headerDataOffset >= 0 ? (uint32_t)spec.headerDataOffset : 0);
            header.U32(0);
            out.bytes = header.bytes;
            out.bytes.resize(32, 0);
            out.dataStart = 32;
            out.bytes.insert(out.bytes.end(), spec.data.begin(), spec.data.end());
            out.bytes.push_back(spec.endiannessByte >= 0 ? (uint8_t)spec.endiannessByte : spec.bigEndian ? 1 : 0);
            // Taken after the endianness byte was appended, so marks point at the metadata proper:
            // 41 for 8 bytes of data.
            out.metadataStart = out.bytes.size();
            out.bytes.insert(out.bytes.end(), m.bytes.begin(), m.bytes.end());
        }
        out.metadataSize = metadataSize;
        for (FieldMark mark : m.marks)
        {
            mark.offset += out.metadataStart;
            out.marks.push_back(mark);
        }
        return out;
    }

    // [SECTION] Object data
    template<class T>
    std::vector<uint8_t> ObjectData(T& object, uint32_t flags = kNeedsInstanceIDRemapping, void* userData = nullptr)
    {
        // The default flags ask for reference remapping, and userData brings the mapper. Objects
        // with references need one; the probes transfer two numbers of their own and are written
        // without.
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(object, bytes, flags, userData);
        return serializetest::ToVector(bytes);
    }
    // Appends at the next multiple of 8 of the data; answers the start.
    inline uint32_t AppendData(std::vector<uint8_t>& data, const std::vector<uint8_t>& bytes)
    {
        // The padding is added before the start is taken: 12 bytes become 16, and the new bytes
        // begin there. The answer counts from the data's start, as ObjectSpec::byteStart does.
        data.resize((data.size() + 7) / 8 * 8, 0);
        const uint32_t start = (uint32_t)data.size();
        data.insert(data.end(), bytes.begin(), bytes.end());
        return start;
    }
    inline std::vector<uint8_t> FixtureObjectData(int32_t value, bool enabled)
    {
        // Value in bytes 0 to 3, bool in byte 4, three zeros of padding: 3 and true give 03 00 00
        // 00 01 00 00 00. The number keeps the host's byte order, so big-endian data must be
        // reversed by the caller.
        std::vector<uint8_t> bytes(8, 0);
        memcpy(bytes.data(), &value, 4);
        bytes[4] = enabled ? 1 : 0;
        return bytes;
    }

    // [SECTION] References: (file ID, path ID) <-> fileID * 1000 + path ID * 2, both ways.
    class TestReferenceMapper : public PPtrReferenceMapper
    {
    public:
        void InstanceIDToFileReference(InstanceID instanceID, int32_t& fileID, int64_t& pathID) override
        {
            // 2042 splits into file 2 and path 42 / 2 = 21. The pair survives both ways only for
            // path IDs from 0 to 499 and even instance IDs.
            fileID = instanceID / 1000;
            pathID = (instanceID % 1000) / 2;
        }
        InstanceID FileReferenceToInstanceID(int32_t fileID, int64_t pathID) override
        {
            ++reads;
            // Wraps for damaged pairs rather than overflowing.
            return (InstanceID)((uint32_t)fileID * 1000u + (uint32_t)pathID * 2u);
        }
        // Counts references turned into instance IDs, not the other direction, so a test can tell
        // whether the reader asked at all.
        int reads = 0;
    };

    // [SECTION] Files on disk, and the reader's set-up
    class SerializedFileTest : public ::testing::Test
    {
    protected:
        // File system and read manager are created once if absent and left running by TearDown, so
        // later tests in the process share them.
        void SetUp() override
        {
            // As the engine core has them after start-up.
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            if (!AsyncReadManager::IsRunning())
                CreateAsyncReadManager();
            // Process ID and test name keep test processes that run side by side out of each
            // other's files.
            m_Directory = std::filesystem::temp_directory_path() /
                          ("morva_serializedfile_" + std::to_string(getpid()) + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::create_directories(m_Directory);
        }
        void TearDown() override
        {
            // Gives back the one reference each file was created with. A test must not release a
            // file it got from NewFile or Open, or the count would drop once too often.
            for (SerializedFile* file : m_Files)
                file->Release();
            m_Files.clear();
            for (Object* object : m_Objects)
                DeleteObject(object);
            m_Objects.clear();
            std::error_code ignored;
            // The error_code form keeps a failed removal from throwing out of TearDown.
            std::filesystem::remove_all(m_Directory, ignored);
        }

        // Files without a name of their own share file.assets, so a second Write replaces the
        // first. A test that goes on reading an earlier file passes another name. The stream is
        // flushed and closed on return, before a reader opens the path.
        std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "file.assets")
        {
            const std::string path = (m_Directory / name).string();
            // The read thread keeps recent files open; a rewritten file is opened afresh.
            AsyncReadManager::CloseCachedFile(core::string(path.c_str()));
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
            return path;
        }
        template<size_t N>
        std::string Write(const uint8_t (&bytes)[N], const std::string& name = "file.assets")
        {
            return Write(std::vector<uint8_t>(bytes, bytes + N), name);
        }

        // A new file, released at the end of the test.
        SerializedFile* NewFile()
        {
            SerializedFile* file = MORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
            // Listed before anything is opened, so files whose opening fails are released as well.
            m_Files.push_back(file);
            return file;
        }
        // Answers InitializeRead's result. out is set before the read starts, which lets tests
        // query a file that was refused.
        int Open(const std::string& path, SerializedFile** out = nullptr, uint32_t options = 0, uint64_t fileStart = 0,
                 int64_t fileEnd = -1, size_t blockSize = 7168)
        {
            SerializedFile* file = NewFile();
            if (out != nullptr)
                *out = file;
            return file->InitializeRead(path.c_str(), ResourceImageGroup(), blockSize, 2, options, fileStart, fileEnd);
        }
        int OpenBytes(const std::vector<uint8_t>& bytes, SerializedFile** out = nullptr, uint32_t options = 0)
        {
            return Open(Write(bytes), out, options);
        }

        template<class T>
        T* Track(T* object)
        {
            // Takes over the object: TearDown deletes it, so the test must not.
            m_Objects.push_back(object);
            return object;
        }
        template<class T>
        T* New()
        {
            return Track(NewObject<T>());
        }

        std::filesystem::path m_Directory;
        std::vector<SerializedFile*> m_Files;
        std::vector<Object*> m_Objects;
    };
}
