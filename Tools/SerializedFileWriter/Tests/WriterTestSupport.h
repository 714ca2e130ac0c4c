/*
 * Reads a serialized file's bytes back into plain structures with no call into the writer, so that
 * a mistake made there cannot hide itself. ParseSerializedFile takes the 20-byte header, finds the
 * metadata and walks it once from front to back with a FieldReader; the order of the reads is the
 * file's layout. The version decides which fields exist, and those it lacks keep their defaults.
 * Errors of the walk gather in the reader's failed flag and are reported when it ends. ObjectBytes
 * then cuts out an object's data, and RecordingMapper answers the references met when such data is
 * read.
 */
#pragma once
// Test support for the writer: an independent parse of written files (every format version
// 5 to 17, both byte orders) that the tests check field by field, and a reference mapper
// that records the file references objects read back with.

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"

namespace writertest
{
    // A row of the type table. stripped is stored from version 16 and scriptTypeIndex from 17;
    // hasScriptID tells an ID stored as zeros from one that is absent.
    struct ParsedType
    {
        int32_t classID = 0;
        uint8_t stripped = 0;
        int16_t scriptTypeIndex = -1;
        bool hasScriptID = false;
        uint32_t scriptID[4] = {0, 0, 0, 0};
        uint32_t oldTypeHash[4] = {0, 0, 0, 0};
        std::shared_ptr<TypeTree> tree;  // null without trees
    };

    struct ParsedObject
    {
        int64_t localID = 0;
        uint32_t byteStart = 0;  // absolute: the data offset added
        uint32_t byteSize = 0;
        uint32_t type = 0;       // type index from 16, class ID before
        int16_t classID16 = 0;   // up to 15
        int16_t scriptTypeIndex = -1;  // 11 to 16
        uint8_t stripped = 0;    // 15 and 16
    };

    struct ParsedScriptType
    {
        int32_t fileIndex = 0;
        int64_t localID = 0;
    };

    struct ParsedExternal
    {
        std::string tempEmpty;
        uint32_t guid[4] = {0, 0, 0, 0};
        int32_t type = 0;
        std::string path;
    };

    struct ParsedFile
    {
        uint32_t metadataSize = 0, fileSize = 0, version = 0, dataOffset = 0;
        uint8_t endianness = 0;
        // Starts at ones, so zeros seen after a parse must have come from bytes 17 to 19 of the
        // file.
        uint8_t reserved[3] = {1, 1, 1};
        size_t metadataStart = 0;  // file offset of the metadata proper
        std::string versionText;
        int32_t platform = -1;
        bool typeTrees = true;
        // Read in versions 7 to 13; the others leave it at -1.
        int32_t unusedWord = -1;
        std::vector<ParsedType> types;
        std::vector<ParsedObject> objects;
        std::vector<ParsedScriptType> scriptTypes;
        std::vector<ParsedExternal> externals;
        std::string trailingText;
    };

    // Reads fields of one byte order; any read past the end sets failed and yields zeros.
    class FieldReader
    {
    public:
        FieldReader(const uint8_t* begin, const uint8_t* end, bool bigEndian) : m_Begin(begin), m_At(begin), m_End(end), m_Big(bigEndian) {}

        // Builds the value byte by byte, so the host's own byte order plays no part. n is 1 to 8.
        // The bytes 01 02 give 0x0102 = 258 in big-endian order and 0x0201 = 513 in little-endian
        // order.
        uint64_t Unsigned(size_t n)
        {
            if ((size_t)(m_End - m_At) < n)
            {
                failed = true;
                // Leaves nothing to read, so later fields fail too instead of going on from a
                // shifted position.
                m_At = m_End;
                return 0;
            }
            uint64_t v = 0;
            for (size_t i = 0; i < n; ++i)
                v |= (uint64_t)m_At[i] << (8 * (m_Big ? n - 1 - i : i));
            m_At += n;
            return v;
        }
        uint8_t U8() { return (uint8_t)Unsigned(1); }
        int16_t I16() { return (int16_t)Unsigned(2); }
        uint32_t U32() { return (uint32_t)Unsigned(4); }
        int32_t I32() { return (int32_t)Unsigned(4); }
        int64_t I64() { return (int64_t)Unsigned(8); }
        std::string Text()
        {
            // The search stops at the end, so a text without its zero byte is an error and not a
            // read beyond the metadata.
            const uint8_t* zero = (const uint8_t*)memchr(m_At, 0, (size_t)(m_End - m_At));
            if (zero == nullptr)
            {
                failed = true;
                m_At = m_End;
                return std::string();
            }
            std::string text((const char*)m_At, (size_t)(zero - m_At));
            m_At = zero + 1;
            return text;
        }
        // Padding up to a multiple of 4 from the start; padding must be zeros.
        void Align4()
        {
            // Counts from m_Begin. The versions that align have their metadata at file offset 20,
            // itself a multiple of 4, so file offsets align alike. After 21 bytes, three zeros
            // follow.
            while (((size_t)(m_At - m_Begin) & 3) != 0)
            {
                if (m_At == m_End || *m_At != 0)
                    failed = true;
                if (m_At != m_End)
                    ++m_At;
            }
        }
        bool Tree(TypeTree& tree, int version)
        {
            // Works on a copy, so m_At moves only when the whole tree was read.
            const uint8_t* cursor = m_At;
            if (!tree.ReadBinary(&cursor, m_End, version, m_Big))
                {
                failed = true;
                return false;
            }
            m_At = cursor;
            return true;
        }
        bool AtEnd() const { return m_At == m_End; }

        bool failed = false;

    private:
        const uint8_t* m_Begin;
        const uint8_t* m_At;
        const uint8_t* m_End;
        bool m_Big;
    };

    inline void ReadWords(FieldReader& r, uint32_t words[4])
    {
        for (int i = 0; i < 4; ++i)
            words[i] = r.U32();
    }

    // The whole file by the format's rules; false (with a gtest failure naming the reason)
    // when the file does not follow them.
    inline bool ParseSerializedFile(const dynamic_array<uint8_t>& bytes, ParsedFile& out)
    {
        if (bytes.size() < 20)
        {
            ADD_FAILURE() << "shorter than the header";
            return false;
        }
        // The header is big-endian whatever order the metadata uses.
        FieldReader header(bytes.data(), bytes.data() + 20, true);
        out.metadataSize = header.U32();
        out.fileSize = header.U32();
        out.version = header.U32();
        out.dataOffset = header.U32();
        out.endianness = bytes[16];
        memcpy(out.reserved, bytes.data() + 17, 3);
        const int v = (int)out.version;
        if (out.fileSize != bytes.size())
        {
            ADD_FAILURE() << "file size " << out.fileSize << " but " << bytes.size() << " bytes";
            return false;
        }

        // From version 9 the metadata follows the header, and header byte 16 gives its byte order.
        // Earlier files keep it at the very end, and the first byte of that block gives the order:
        // with 1000 bytes and a metadata size of 100, the block starts at 900 and its fields at
        // 901.
        const uint8_t* metaBegin;
        const uint8_t* metaEnd;
        bool big;
        if (v >= 9)
        {
            if (20 + (size_t)out.metadataSize > bytes.size())
            {
                ADD_FAILURE() << "metadata past the end";
                return false;
            }
            metaBegin = bytes.data() + 20;
            metaEnd = metaBegin + out.metadataSize;
            big = out.endianness == 1;
        }
        else
        {
            if (out.metadataSize == 0 || out.metadataSize > bytes.size())
            {
                ADD_FAILURE() << "bad metadata size";
                return false;
            }
            const uint8_t* block = bytes.data() + bytes.size() - out.metadataSize;
            big = *block == 1;
            out.endianness = *block;
            metaBegin = block + 1;
            metaEnd = bytes.data() + bytes.size();
        }
        out.metadataStart = (size_t)(metaBegin - bytes.data());

        FieldReader r(metaBegin, metaEnd, big);
        if (v >= 7)
            out.versionText = r.Text();
        if (v >= 8)
            out.platform = r.I32();
        out.typeTrees = v >= 13 ? r.U8() != 0 : true;
        const int32_t typeCount = r.I32();
        // The failed flag ends the loop early, so a count larger than the data cannot keep it
        // running.
        for (int32_t i = 0; i < typeCount && !r.failed; ++i)
        {
            ParsedType t;
            t.classID = r.I32();
            if (v >= 16)
                t.stripped = r.U8();
            if (v >= 17)
                t.scriptTypeIndex = r.I16();
            if (v >= 13)
            {
                // From version 16 only the class IDs 114 and -1 carry a script ID; before that,
                // 114 and every negative ID do.
                if (t.classID == 114 || t.classID == -1 || (v < 16 && t.classID < 0))
                {
                    t.hasScriptID = true;
                    ReadWords(r, t.scriptID);
                }
                ReadWords(r, t.oldTypeHash);
            }
            if (out.typeTrees)
            {
                t.tree = std::make_shared<TypeTree>();
                // The result can be ignored: a failed tree sets r.failed, which ends the loop and
                // fails the parse.
                r.Tree(*t.tree, v);
            }
            out.types.push_back(t);
        }
        if (v >= 7 && v <= 13)
            out.unusedWord = r.I32();
        const int32_t objectCount = r.I32();
        for (int32_t i = 0; i < objectCount && !r.failed; ++i)
        {
            ParsedObject o;
            if (v >= 14)
            {
                // The 64-bit IDs start on a multiple of 4; the 32-bit IDs of older versions are
                // not aligned.
                r.Align4();
                o.localID = r.I64();
            }
            else
                o.localID = r.I32();
            // From version 9 the stored start counts from the data offset: 16 stored with a data
            // offset of 4096 gives 4112. Older files store the file offset itself.
            o.byteStart = r.U32() + (v >= 9 ? out.dataOffset : 0);
            o.byteSize = r.U32();
            o.type = r.U32();
            if (v <= 15)
                o.classID16 = r.I16();
            // Up to version 10 a further 16-bit field follows, read only to reach the next row.
            if (v <= 10)
                r.I16();
            if (v >= 11 && v <= 16)
                o.scriptTypeIndex = r.I16();
            if (v == 15 || v == 16)
                o.stripped = r.U8();
            out.objects.push_back(o);
        }
        if (v >= 11)
        {
            const int32_t scriptCount = r.I32();
            for (int32_t i = 0; i < scriptCount && !r.failed; ++i)
            {
                ParsedScriptType s;
                s.fileIndex = r.I32();
                if (v >= 14)
                {
                    r.Align4();
                    s.localID = r.I64();
                }
                else
                    s.localID = r.I32();
                out.scriptTypes.push_back(s);
            }
        }
        const int32_t externalCount = r.I32();
        for (int32_t i = 0; i < externalCount && !r.failed; ++i)
        {
            ParsedExternal e;
            if (v >= 6)
                e.tempEmpty = r.Text();
            ReadWords(r, e.guid);
            e.type = r.I32();
            e.path = r.Text();
            out.externals.push_back(e);
        }
        out.trailingText = r.Text();
        // Both tests are needed: failed shows that fields ran past the end, and bytes left over
        // show that more was written than the layout holds.
        if (r.failed || !r.AtEnd())
        {
            ADD_FAILURE() << "the metadata is not consumed exactly";
            return false;
        }
        // In older files the objects must end before the metadata block at the end. The
        // subtraction cannot wrap, as the metadata size was checked against the file's size.
        const uint64_t objectLimit = v >= 9 ? out.fileSize : out.fileSize - out.metadataSize;
        for (const ParsedObject& o : out.objects)
        {
            // Added in 64 bits, so a start and a size near 2^32 cannot wrap to a small sum.
            if ((uint64_t)o.byteStart + o.byteSize > objectLimit)
            {
                ADD_FAILURE() << "object " << o.localID << " ends past its limit";
                return false;
            }
        }
        return true;
    }

    // Expects an object from a successful parse of the same file, which has checked the range;
    // nothing is checked again here.
    inline dynamic_array<uint8_t> ObjectBytes(const dynamic_array<uint8_t>& file, const ParsedObject& object)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        bytes.resize_without_fill(object.byteSize, true);
        if (object.byteSize != 0)
            memcpy(bytes.data(), file.data() + object.byteStart, object.byteSize);
        return bytes;
    }

    // Answers each file reference with a fresh ID and records what it was given.
    class RecordingMapper : public PPtrReferenceMapper
    {
    public:
        void InstanceIDToFileReference(InstanceID, int32_t& fileID, int64_t& pathID) override
        {
            fileID = 0;
            pathID = 0;
        }
        InstanceID FileReferenceToInstanceID(int32_t fileID, int64_t pathID) override
        {
            references.push_back({fileID, pathID});
            // The size is taken after the push, so the IDs run 1000002, 1000004 and so on. A
            // reference met twice gets two entries and two IDs.
            return 1000000 + 2 * (InstanceID)references.size();
        }

        std::vector<std::pair<int32_t, int64_t>> references;
    };
}
