/*
 * Reads fields by name out of a parsed JSON document, using a cursor that points at the current
 * node. Entering a field, the root or an array saves the cursor and type name in a Scope, and the
 * matching end call restores them, so the calls must nest strictly. A stack of meta entries runs
 * alongside, carrying inherited flags and the cached version of each entered field. The scalar
 * readers convert whatever the cursor points at and fall back to zero, false or an empty string
 * when the node has an unsuitable type.
 */
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <charconv>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"

namespace
{
    const size_t kMetaStackReserve = 64;
    const char kVersionMemberName[] = "serializedVersion";

    // [SECTION] Text readers
    // Sign and decimal digits at the start of text; the magnitude saturates. False when
    // there are no digits.
    bool ParseLeadingInteger(const char* text, bool& negative, uint64_t& magnitude)
    {
        negative = false;
        magnitude = 0;
        const char* p = text;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        if (*p < '0' || *p > '9')
            return false;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const uint64_t digit = (uint64_t)(*p - '0');
            // The test asks whether the next step would overflow. At 1844674407370955161, a digit
            // 5 still fits and gives 18446744073709551615, while a digit 6 saturates. Once
            // saturated, the value stays so for the remaining digits.
            magnitude = magnitude > (UINT64_MAX - digit) / 10 ? UINT64_MAX : magnitude * 10 + digit;
        }
        return true;
    }

    int64_t LeadingInt64(const char* text)
    {
        bool negative;
        uint64_t magnitude;
        if (!ParseLeadingInteger(text, negative, magnitude))
            return 0;
        if (negative)
            return magnitude >= (uint64_t)INT64_MAX + 1 ? INT64_MIN : -(int64_t)magnitude;
        return magnitude > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)magnitude;
    }

    uint64_t LeadingUInt64(const char* text)
    {
        bool negative;
        uint64_t magnitude;
        if (!ParseLeadingInteger(text, negative, magnitude))
            return 0;
        // Negative text gives 0 and does not wrap round: "-5" reads as 0.
        return negative ? 0 : magnitude;
    }

    // Optional sign, digits, and after a point further digits: no exponent, stops at the
    // first other character; 0 without digits. Single precision, correctly rounded.
    float LeadingDecimal(const char* text)
    {
        // The sign is taken by hand because std::from_chars accepts no plus sign. The scan also
        // fixes where the number ends, so "1.5e3" reads as 1.5.
        const char* p = text;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        const char* start = p;
        bool significant = false;  // a non-zero digit before the point
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p, ++digits)
            significant |= *p != '0';
        if (*p == '.')
        {
            for (++p; *p >= '0' && *p <= '9'; ++p)
                ++digits;
        }
        if (digits == 0)
            return 0.0f;
        float value = 0.0f;
        const std::from_chars_result result = std::from_chars(start, p, value, std::chars_format::fixed);
        // On a range error std::from_chars leaves value unchanged and does not tell too large from
        // too small. A non-zero digit before the point means the number was too large; otherwise
        // it was too close to zero.
        if (result.ec == std::errc::result_out_of_range)
            value = significant ? __builtin_inff() : 0.0f;
        return negative ? -value : value;
    }

    // A number truncated toward zero into 0..4294967295 (NaN gives 0).
    uint32_t TruncateToUInt32(double value)
    {
        // Written as a negated test so that NaN fails it too. Both limits must precede the cast,
        // since converting a double outside the target's range is undefined.
        if (!(value > 0.0))
            return 0;
        if (value >= 4294967295.0)
            return 4294967295u;
        return (uint32_t)value;
    }

    int HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The eight bytes in memory order from the first 16 characters; 0 when the string is
    // shorter or one of them is not a hexadecimal digit.
    uint64_t ReadHex64(const JsonValue& node)
    {
        if (!node.IsString() || node.GetStringLength() < 16)
            return 0;
        // Characters after the sixteenth are ignored. The text "0100000000000000" fills the bytes
        // 01 00 00 and so on, which is the number 1 on a little-endian machine.
        const char* text = node.GetString();
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
        {
            const int high = HexDigitValue(text[i * 2]);
            const int low = HexDigitValue(text[i * 2 + 1]);
            if (high < 0 || low < 0)
                return 0;
            bytes[i] = (uint8_t)(high << 4 | low);
        }
        uint64_t value;
        memcpy(&value, bytes, 8);
        return value;
    }

    // One shared null node, so that the cursor can point at something valid when an array has no
    // element at an index.
    const JsonValue& NullValue()
    {
        static const JsonValue s_Null;
        return s_Null;
    }
}

// The pool's base allocator, the pool and the document, in this order of construction.
struct JsonReadTransfer::Document
{
    // Members are destroyed in reverse order, so the document goes before the pool and the
    // allocators it draws on.
    JsonTempLabelAllocator baseAllocator;
    JsonMemoryPool pool;
    JsonTempLabelAllocator stackAllocator;
    JsonDocument document;

    Document()
        : pool(kJsonPoolChunkSize, &baseAllocator),
          document(rapidjson::kNullType, &pool, 1024, &stackAllocator)
    {
    }
};

// [SECTION] Creation
JsonReadTransfer::JsonReadTransfer(const char* text, uint32_t flags, MemLabelIdentifier arrayLabel)
    : TransferBase(flags), m_ArrayLabel(arrayLabel), m_CurrentTypeName(nullptr), m_CurrentNode(nullptr),
      m_Meta(kMemTempAlloc), m_RenamedFields(nullptr), m_Document(nullptr), m_PositionCounter(0),
      m_DidReadLastField(false), m_TypelessNode(nullptr)
{
    // Dropping const is sound because inPlace is false, which selects the parse that does not
    // write to the text.
    Parse(const_cast<char*>(text), false);
}

// With inPlace set, the parser decodes strings inside text and the document points into it. The
// buffer must then be writable and outlive the reader.
JsonReadTransfer::JsonReadTransfer(char* text, bool inPlace, uint32_t flags, MemLabelIdentifier arrayLabel)
    : TransferBase(flags), m_ArrayLabel(arrayLabel), m_CurrentTypeName(nullptr), m_CurrentNode(nullptr),
      m_Meta(kMemTempAlloc), m_RenamedFields(nullptr), m_Document(nullptr), m_PositionCounter(0),
      m_DidReadLastField(false), m_TypelessNode(nullptr)
{
    Parse(text, inPlace);
}

JsonReadTransfer::~JsonReadTransfer()
{
    MORVA_DELETE(m_Document, kMemTempAlloc);
}

void JsonReadTransfer::Parse(char* text, bool inPlace)
{
    m_Meta.reserve(kMetaStackReserve);
    // The bottom entry keeps m_Meta.back() valid outside any field. A version of -1 means it has
    // not been looked up yet.
    m_Meta.PushBack(MetaEntry{-1, 0});
    m_Document = MORVA_NEW(Document, kMemTempAlloc)();
    JsonDocument& document = m_Document->document;
    // Iterative: a received text nested arbitrarily deep cannot exhaust the thread's stack.
    // The copying parse only reads the text.
    const unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseDefaultFlags;
    if (text != nullptr && inPlace)
        document.ParseInsitu<kFlags>(text);
    else
        document.Parse<kFlags>(text != nullptr ? text : "");
    // Malformed text is treated like a null document: the root is no object, so BeginField finds
    // nothing in it.
    if (document.HasParseError())
        document.SetNull();
    m_CurrentNode = &document;
}

// [SECTION] Lookups
const JsonValue* JsonReadTransfer::FindMember(const JsonValue& node, const char* name)
{
    if (node.IsObject())
    {
        const size_t length = strlen(name);
        // The members are searched in order, so the first of two with the same name wins.
        for (JsonValue::ConstMemberIterator it = node.MemberBegin(); it != node.MemberEnd(); ++it)
        {
            if (it->name.GetStringLength() == length && memcmp(it->name.GetString(), name, length) == 0)
                return &it->value;
        }
        return nullptr;
    }
    if (node.IsArray())
    {
        // One counter for the whole reader; nothing once it has passed the last element.
        if (m_PositionCounter >= node.Size())
            return nullptr;
        // Array elements are handed out by position and the name is ignored: on [7, 8] successive
        // calls give 7, then 8, then null.
        return &node[m_PositionCounter++];
    }
    return nullptr;
}

const JsonValue* JsonReadTransfer::FindChild(const char* name)
{
    if (m_CurrentNode == nullptr || name == nullptr)
        return nullptr;
    return FindMember(*m_CurrentNode, name);
}

// The present name is tried first, and former names only when it is absent. They are looked up
// under m_CurrentTypeName, the type that holds the field, so this must run before the cursor moves
// to the member. The reader's own table takes precedence over the shared one.
const JsonValue* JsonReadTransfer::FindField(const JsonValue& node, const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (const JsonValue* member = FindMember(node, name))
        return member;
    if (!node.IsObject() || m_CurrentTypeName == nullptr)
        return nullptr;
    const RenamedFieldTable* tables[2] = {m_RenamedFields, GetRenamedFieldTableIfExists()};
    for (const RenamedFieldTable* table : tables)
    {
        if (table == nullptr)
            continue;
        size_t count = 0;
        const RenamedFieldTable::Entry* entries = table->Find(m_CurrentTypeName, name, &count);
        for (size_t i = 0; i < count; ++i)
        {
            if (const JsonValue* member = FindMember(node, entries[i].formerName))
                return member;
        }
    }
    return nullptr;
}

// A node without the version member counts as version 1, and a member that is neither number nor
// string as 0. The string "3" gives 3 and the number 2.7 gives 2. The result is kept in the top
// meta entry, so later calls for the same entry skip the search.
int JsonReadTransfer::GetVersion()
{
    MetaEntry& top = m_Meta.back();
    if (top.version != -1)
        return top.version;
    int32_t version = 1;
    if (const JsonValue* member = FindChild(kVersionMemberName))
    {
        if (member->IsInt())
            version = member->GetInt();
        else if (member->IsNumber())
            version = (int32_t)TruncateToUInt32(member->GetDouble());
        else if (member->IsString())
            version = (int32_t)LeadingInt64(member->GetString());
        else
            version = 0;
    }
    m_Meta.back().version = version;
    return version;
}

// [SECTION] Fields
bool JsonReadTransfer::BeginField(Scope& scope, const char* name, const char* typeName, int metaFlags)
{
    // Returning false leaves the cursor and the meta stack untouched, so EndField must be called
    // only after a true result.
    if (m_CurrentNode == nullptr || !m_CurrentNode->IsObject())
        return false;
    const JsonValue* member = FindField(*m_CurrentNode, name);
    if (member == nullptr)
        return false;
    scope.node = m_CurrentNode;
    scope.typeName = m_CurrentTypeName;
    m_CurrentNode = member;
    m_CurrentTypeName = typeName;
    // Flags are combined with those of the enclosing entry, so one set on an outer field also
    // governs the scalars nested in it. The version starts unknown again for the new node.
    m_Meta.PushBack(MetaEntry{-1, (uint32_t)metaFlags | m_Meta.back().metaFlags});
    return true;
}

void JsonReadTransfer::EndField(const Scope& scope)
{
    // Set on the way out because a nested transfer may have left the flag false.
    m_DidReadLastField = true;
    m_Meta.pop_back();
    m_CurrentNode = scope.node;
    m_CurrentTypeName = scope.typeName;
}

// Moves the cursor to the top of the document from wherever it stands, keeping the flags in force.
// EndRoot brings it back and, unlike EndField, does not touch m_DidReadLastField.
void JsonReadTransfer::BeginRoot(Scope& scope, const char* typeName)
{
    scope.node = m_CurrentNode;
    scope.typeName = m_CurrentTypeName;
    m_CurrentNode = &m_Document->document;
    m_CurrentTypeName = typeName;
    m_Meta.PushBack(MetaEntry{-1, m_Meta.back().metaFlags});
}

void JsonReadTransfer::EndRoot(const Scope& scope)
{
    m_Meta.pop_back();
    m_CurrentNode = scope.node;
    m_CurrentTypeName = scope.typeName;
}

// Separates a missing node, an explicit null and a real array so that the caller can treat them
// differently. Just a node of another type is logged, and count stays 0 unless there are elements.
JsonReadTransfer::ArrayKind JsonReadTransfer::BeginArray(uint32_t& count)
{
    count = 0;
    if (m_CurrentNode == nullptr)
        return kArrayMissing;
    if (m_CurrentNode->IsNull())
        return kArrayNull;
    if (!m_CurrentNode->IsArray())
    {
        ErrorString("Unexpected node type.");
        return kArrayUnexpected;
    }
    count = m_CurrentNode->Size();
    return kArrayElements;
}

// Saves the array node, which SetElement needs for each index. No meta entry is pushed, so the
// flags on top of the stack still apply.
void JsonReadTransfer::BeginElements(Scope& scope, const char* elementTypeName)
{
    scope.node = m_CurrentNode;
    scope.typeName = m_CurrentTypeName;
    m_CurrentTypeName = elementTypeName;
}

void JsonReadTransfer::SetElement(const Scope& scope, uint32_t index)
{
    // Indexes through scope.node because m_CurrentNode already points at the previous element. An
    // index past the end selects the null node, which the scalar readers turn into 0 or false.
    m_CurrentNode = index < scope.node->Size() ? &(*scope.node)[index] : &NullValue();
}

void JsonReadTransfer::EndElements(const Scope& scope)
{
    m_CurrentNode = scope.node;
    m_CurrentTypeName = scope.typeName;
}

// First half of reading raw bytes: reports the count and remembers the array for
// TransferTypelessData, which must follow before another typeless field is begun. A null counts as
// read with no bytes.
void JsonReadTransfer::TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags)
{
    *byteSize = 0;
    m_TypelessNode = nullptr;
    m_DidReadLastField = false;
    if (IsLeftOut(metaFlags) || m_CurrentNode == nullptr || !m_CurrentNode->IsObject())
        return;
    const JsonValue* member = FindField(*m_CurrentNode, name);
    if (member == nullptr)
        return;
    if (member->IsArray())
    {
        *byteSize = member->Size();
        m_TypelessNode = member;
        m_DidReadLastField = true;
    }
    else if (member->IsNull())
        m_DidReadLastField = true;
    else
        ErrorString("Unexpected node type.");  // reported as missing, so the bytes stay
}

void JsonReadTransfer::TransferTypelessData(uint32_t byteSize, void* data, int)
{
    const JsonValue* node = m_TypelessNode;
    // Cleared at once, so the remembered array serves a single data call.
    m_TypelessNode = nullptr;
    if (node == nullptr || data == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    // The smaller count wins: extra elements are ignored, and bytes beyond the array keep their
    // contents.
    const uint32_t count = byteSize < node->Size() ? byteSize : node->Size();
    const JsonValue* saved = m_CurrentNode;
    for (uint32_t i = 0; i < count; ++i)
    {
        // ReadInteger32 works on the cursor, so it is moved to each element and put back
        // afterwards. The cast keeps the low eight bits: 300 is stored as 44.
        m_CurrentNode = &(*node)[i];
        bytes[i] = (uint8_t)ReadInteger32(true);
    }
    m_CurrentNode = saved;
}

// [SECTION] References
void TransferPPtrInstanceID(InstanceID& instanceID, JsonReadTransfer& transfer)
{
    const bool remapping = transfer.NeedsInstanceIDRemapping();
    // Without remapping, m_FileID carries the instance ID itself and m_PathID is ignored. Starting
    // from the present ID keeps the reference if nothing is stored into fileID.
    int32_t fileID = remapping ? 0 : instanceID;
    int64_t pathID = 0;
    transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
    transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
    if (!remapping)
        instanceID = fileID;
    else if (pathID == 0)
        instanceID = kInstanceIDNone;
    else if (PPtrReferenceMapper* mapper = transfer.GetReferenceMapper())
        instanceID = mapper->FileReferenceToInstanceID(fileID, pathID);
    else
        instanceID = PersistentManagerSerializedIdentifierToInstanceID(fileID, pathID);
}

// [SECTION] Scalars
bool JsonReadTransfer::ReadBool()
{
    // The node is dereferenced unchecked here and in the other scalar readers, so the cursor must
    // not be null. Of strings, just "true" in any letter case gives true; "1" gives false.
    const JsonValue& node = *m_CurrentNode;
    if (node.IsBool())
        return node.GetBool();
    if (node.IsString())
        return strcasecmp(node.GetString(), "true") == 0;
    if (node.IsDouble())
        return node.GetDouble() != 0.0;
    if (node.IsUint64())
        return node.GetUint64() != 0;
    if (node.IsInt64())
        return node.GetInt64() != 0;
    return false;
}

// Returns 32 bits that the caller may view as signed. With preferUnsigned, the number -1 fails
// IsUint and is clamped to 0, whereas the string "-1" gives 4294967295. Without it, 3000000000
// fails IsInt but keeps its bit pattern through the double.
uint32_t JsonReadTransfer::ReadInteger32(bool preferUnsigned)
{
    const JsonValue& node = *m_CurrentNode;
    if (!preferUnsigned && node.IsInt())
        return (uint32_t)node.GetInt();
    if (preferUnsigned && node.IsUint())
        return node.GetUint();
    if (node.IsNumber())
        return TruncateToUInt32(node.GetDouble());
    if (node.IsString())
        return (uint32_t)(uint64_t)LeadingInt64(node.GetString());
    return 0;
}

uint8_t JsonReadTransfer::ReadUInt8()
{
    // Without this flag a JSON true would reach ReadInteger32, which gives 0 for booleans.
    if ((m_Meta.back().metaFlags & kTreatIntegerValueAsBoolean) != 0 && m_CurrentNode->IsBool())
        return m_CurrentNode->GetBool() ? 1 : 0;
    return (uint8_t)ReadInteger32(true);
}

float JsonReadTransfer::ReadFloat()
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsNumber())
        return (float)node.GetDouble();
    if (node.IsString())
        return LeadingDecimal(node.GetString());
    return 0.0f;
}

double JsonReadTransfer::ReadDouble()
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsNumber())
        return node.GetDouble();
    // Text passes through single precision here, so "0.1" becomes the float nearest 0.1, about
    // 0.100000001, while the JSON number 0.1 keeps double precision.
    if (node.IsString())
        return (double)LeadingDecimal(node.GetString());
    return 0.0;
}

int64_t JsonReadTransfer::ReadInt64()
{
    const JsonValue& node = *m_CurrentNode;
    // The hex flag decides before the node's type does, so a plain JSON number under it gives 0.
    if ((m_Meta.back().metaFlags & kTransferAsHex64) != 0)
        return (int64_t)ReadHex64(node);
    if (node.IsInt64())
        return node.GetInt64();
    // Reached for values above INT64_MAX, which keep their bits: 18446744073709551615 becomes -1.
    if (node.IsUint64())
        return (int64_t)node.GetUint64();
    if (node.IsNumber())
    {
        // Truncated toward zero, clamped to the field's range.
        const double value = node.GetDouble();
        if (value != value)
            return 0;
        if (value <= -9223372036854775808.0)
            return INT64_MIN;
        // The limit is 2^63 because INT64_MAX has no exact double; the nearest one is 2^63, which
        // no longer fits.
        if (value >= 9223372036854775808.0)
            return INT64_MAX;
        return (int64_t)value;
    }
    if (node.IsString())
        return LeadingInt64(node.GetString());
    return 0;
}

uint64_t JsonReadTransfer::ReadUInt64()
{
    const JsonValue& node = *m_CurrentNode;
    if ((m_Meta.back().metaFlags & kTransferAsHex64) != 0)
        return ReadHex64(node);
    if (node.IsUint64())
        return node.GetUint64();
    // Just negative integers get this far, and they wrap: -1 becomes 18446744073709551615. The
    // fraction -1.5 takes the branch below and gives 0.
    if (node.IsInt64())
        return (uint64_t)node.GetInt64();
    if (node.IsNumber())
    {
        const double value = node.GetDouble();
        if (!(value > 0.0))
            return 0;
        if (value >= 18446744073709551616.0)
            return UINT64_MAX;
        return (uint64_t)value;
    }
    if (node.IsString())
        return LeadingUInt64(node.GetString());
    return 0;
}

void JsonReadTransfer::ReadString(core::string& data)
{
    const JsonValue& node = *m_CurrentNode;
    if (node.IsString())
    {
        // Measured with strlen, so a string holding an escaped zero character is cut there.
        data.assign(node.GetString(), strlen(node.GetString()));
        return;
    }
    if (node.IsBool())
    {
        data.assign(node.GetBool() ? "true" : "false");
        return;
    }
    // The longest "%f" text of a finite double has 317 characters, so it fits. Six decimals are
    // always written: 0.5 becomes "0.500000".
    char text[512];
    int length = -1;
    if (node.IsInt())
        length = snprintf(text, sizeof(text), "%i", node.GetInt());
    else if (node.IsUint())
        length = snprintf(text, sizeof(text), "%u", node.GetUint());
    else if (node.IsInt64())
        length = snprintf(text, sizeof(text), "%lli", (long long)node.GetInt64());
    else if (node.IsUint64())
        length = snprintf(text, sizeof(text), "%llu", (unsigned long long)node.GetUint64());
    else if (node.IsDouble())
        length = snprintf(text, sizeof(text), "%f", node.GetDouble());
    // Null, object and array nodes match no branch above, leave length at -1 and give an empty
    // string.
    if (length < 0)
    {
        data.clear();
        return;
    }
    data.assign(text, (size_t)length < sizeof(text) ? (size_t)length : sizeof(text) - 1);
}
