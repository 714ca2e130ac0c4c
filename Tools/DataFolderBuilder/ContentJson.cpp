#include "Tools/DataFolderBuilder/ContentJson.h"

#include <string.h>

#include "Runtime/Objects/Serialize/RapidJson.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace
{
    // rapidjson's input stream over the text, counting lines as it takes characters.
    class LineCountingStream
    {
    public:
        typedef char Ch;
        explicit LineCountingStream(const std::string& text) : m_Text(text) {}
        Ch Peek() const { return m_At < m_Text.size() ? m_Text[m_At] : '\0'; }
        Ch Take()
        {
            const Ch c = Peek();
            if (c == '\n')
                ++m_Line;
            if (m_At < m_Text.size())
                ++m_At;
            return c;
        }
        size_t Tell() const { return m_At; }
        Ch* PutBegin() { return nullptr; }
        void Put(Ch) {}
        void Flush() {}
        size_t PutEnd(Ch*) { return 0; }
        int32_t Line() const { return m_Line; }

    private:
        const std::string& m_Text;
        size_t m_At = 0;
        int32_t m_Line = 1;
    };

    // Builds the tree from the reader's events: a stack of open containers.
    class TreeBuilder
    {
    public:
        TreeBuilder(ContentNode& root, const LineCountingStream& stream) : m_Root(root), m_Stream(stream) {}

        bool Null() { return Add(ContentNode()); }
        bool Bool(bool value)
        {
            ContentNode node;
            node.kind = ContentNode::kBool;
            node.boolean = value;
            return Add(std::move(node));
        }
        bool Int(int value) { return Integer((double)value); }
        bool Uint(unsigned value) { return Integer((double)value); }
        bool Int64(int64_t value) { return Integer((double)value); }
        bool Uint64(uint64_t value) { return Integer((double)value); }
        bool Double(double value)
        {
            ContentNode node;
            node.kind = ContentNode::kNumber;
            node.number = value;
            return Add(std::move(node));
        }
        bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
        bool String(const char* text, rapidjson::SizeType length, bool)
        {
            ContentNode node;
            node.kind = ContentNode::kString;
            node.text.assign(text, length);
            return Add(std::move(node));
        }
        bool StartObject() { return Open(ContentNode::kObject); }
        bool Key(const char* text, rapidjson::SizeType length, bool)
        {
            ContentNode* object = m_Open.back();
            std::string key(text, length);
            for (const auto& member : object->members)
            {
                if (member.key == key)
                {
                    m_DuplicateKey = key;
                    m_DuplicateLine = m_Stream.Line();
                    return false;
                }
            }
            object->members.emplace_back(std::move(key), ContentNode());
            m_PendingKey = true;
            return true;
        }
        bool EndObject(rapidjson::SizeType) { return Close(); }
        bool StartArray() { return Open(ContentNode::kArray); }
        bool EndArray(rapidjson::SizeType) { return Close(); }

        const std::string& DuplicateKey() const { return m_DuplicateKey; }
        int32_t DuplicateLine() const { return m_DuplicateLine; }

    private:
        bool Integer(double value)
        {
            ContentNode node;
            node.kind = ContentNode::kNumber;
            node.number = value;
            node.integer = true;
            return Add(std::move(node));
        }

        // Places the node in the open container (or as the root) and answers where it went.
        ContentNode* Place(ContentNode&& node)
        {
            node.line = m_Stream.Line();
            if (m_Open.empty())
            {
                m_Root = std::move(node);
                return &m_Root;
            }
            ContentNode* container = m_Open.back();
            if (container->kind == ContentNode::kObject)
            {
                m_PendingKey = false;
                container->members.back().value = std::move(node);
                return &container->members.back().value;
            }
            container->items.push_back(std::move(node));
            return &container->items.back();
        }
        bool Add(ContentNode&& node)
        {
            Place(std::move(node));
            return true;
        }
        // Containers are filled in place: a vector of a parent only grows while its child is
        // closed, so the open pointers stay valid.
        bool Open(ContentNode::Kind kind)
        {
            ContentNode node;
            node.kind = kind;
            m_Open.push_back(Place(std::move(node)));
            return true;
        }
        bool Close()
        {
            m_Open.pop_back();
            return true;
        }

        ContentNode& m_Root;
        const LineCountingStream& m_Stream;
        std::vector<ContentNode*> m_Open;
        bool m_PendingKey = false;
        std::string m_DuplicateKey;
        int32_t m_DuplicateLine = 0;
    };
}

const ContentNode* ContentNode::Find(const char* key) const
{
    if (kind != kObject)
        return nullptr;
    for (const auto& member : members)
    {
        if (member.key == key)
            return &member.value;
    }
    return nullptr;
}

const char* ContentNode::KindName() const
{
    switch (kind)
    {
        case kNull: return "null";
        case kBool: return "true or false";
        case kNumber: return "a number";
        case kString: return "a text";
        case kArray: return "an array";
        case kObject: return "an object";
    }
    return "?";
}

std::string ContentError(const std::string& fileName, int32_t line, const std::string& message)
{
    return fileName + ":" + std::to_string(line) + ": " + message;
}

bool ParseContentJson(const std::string& text, const std::string& fileName, ContentNode& root, std::string& error)
{
    root = ContentNode();
    LineCountingStream stream(text);
    TreeBuilder builder(root, stream);
    rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonTempLabelAllocator> reader;
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseDefaultFlags>(stream, builder);
    if (result)
        return true;
    if (!builder.DuplicateKey().empty())
        error = ContentError(fileName, builder.DuplicateLine(), "the key \"" + builder.DuplicateKey() + "\" is given twice");
    else
        error = ContentError(fileName, stream.Line(), std::string("not JSON: ") + rapidjson::GetParseError_En(result.Code()));
    return false;
}
