// [SECTION] IPv4 addresses and end points.

#include "Platform/ClassLibrary/Net/IPAddress.h"
#include "Platform/ClassLibrary/CorlibName.h"

#include <arpa/inet.h>
#include <stdio.h>

#include "Platform/ClassLibrary/Format.h"

using namespace quorax;
using System::Net::IPAddress;
using System::Net::IPEndPoint;

namespace
{
    // Strict dotted-quad text: four decimal parts 0..255, nothing else.
    bool ParseDotted(const Ref<System::String>& text, uint32_t* networkOrder)
    {
        if (text.Get() == nullptr)
            return false;
        const int32_t length = text->get_Length();
        if (length < 7 || length > 15)
            return false;
        char ascii[16];
        for (int32_t i = 0; i < length; ++i)
        {
            const char16_t c = text->Chars()[i];
            // Tested before narrowing to char: the cast drops the high byte, so U+0131 would
            // otherwise turn into the digit '1'.
            if (!((c >= u'0' && c <= u'9') || c == u'.'))
                return false;
            ascii[i] = (char)c;
        }
        ascii[length] = '\0';
        in_addr address;
        if (inet_pton(AF_INET, ascii, &address) != 1)
            return false;
        *networkOrder = address.s_addr;
        return true;
    }

    [[noreturn]] void ThrowBadAddress() { System::detail::ThrowFormat("An invalid IP address was specified."); }

    void CheckPort(int32_t port)
    {
        if (port < IPEndPoint::MinPort || port > IPEndPoint::MaxPort)
            System::detail::ThrowArgumentOutOfRange("port", "Specified argument was out of the range of valid values.");
    }
}

IPAddress::IPAddress(int64_t newAddress)
{
    // Checked before the cast, which would drop the upper 32 bits and turn 0x100000000 into
    // 0.0.0.0.
    if (newAddress < 0 || newAddress > 0xFFFFFFFFll)
        System::detail::ThrowArgumentOutOfRange("newAddress", "Specified argument was out of the range of valid values.");
    m_Address = (uint32_t)newAddress;
}

IPAddress::IPAddress(Ref<quorax::Array<uint8_t>> address)
{
    if (address.Get() == nullptr)
        ThrowArgumentNull("address");
    if (address->get_Length() != 4)
        System::detail::ThrowArgument("An invalid IP address was specified.", "address");
    __builtin_memcpy(&m_Address, address->data(), 4);
}

Ref<IPAddress> IPAddress::Parse(Ref<String> ipString)
{
    if (ipString.Get() == nullptr)
        ThrowArgumentNull("ipString");
    uint32_t address = 0;
    if (!ParseDotted(ipString, &address))
        ThrowBadAddress();
    return New<IPAddress>((int64_t)address);
}

// Null text counts as a failed parse here, whereas Parse raises for it. The address pointer is
// written on both paths, so it must not be null.
bool IPAddress::TryParse(Ref<String> ipString, Ref<IPAddress>* address)
{
    uint32_t value = 0;
    if (!ParseDotted(ipString, &value))
    {
        *address = nullptr;
        return false;
    }
    *address = New<IPAddress>((int64_t)value);
    return true;
}

// INADDR_LOOPBACK is in host order, so htonl converts it to the order m_Address keeps. The result
// is unsigned, so widening it to int64_t cannot make it negative and fail the constructor's range
// test.
Ref<IPAddress> IPAddress::get_Loopback() { return New<IPAddress>((int64_t)htonl(INADDR_LOOPBACK)); }
Ref<IPAddress> IPAddress::get_Any() { return New<IPAddress>((int64_t)0); }

Ref<quorax::Array<uint8_t>> IPAddress::GetAddressBytes()
{
    Ref<quorax::Array<uint8_t>> bytes = quorax::Array<uint8_t>::New(4);
    __builtin_memcpy(bytes->data(), &m_Address, 4);
    return bytes;
}

Ref<System::String> IPAddress::ToString()
{
    // Reads the bytes as they lie in memory, which is network order, so the first part of the text
    // is b[0]. The longest text is 15 characters plus the terminator, exactly the 16 of the
    // buffer.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&m_Address);
    char text[16];
    snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return Ref<String>(QuoraxStringNew(text));
}

bool IPAddress::Equals(Ref<Object> comparand)
{
    Ref<IPAddress> other = As<IPAddress>(comparand);
    return other.Get() != nullptr && other->m_Address == m_Address;
}

// Built from the one field Equals compares, so equal addresses have equal hashes.
int32_t IPAddress::GetHashCode() { return (int32_t)m_Address; }

IPEndPoint::IPEndPoint(Ref<IPAddress> address, int32_t port)
{
    if (address.Get() == nullptr)
        ThrowArgumentNull("address");
    CheckPort(port);
    m_Address = address;
    m_Port = port;
}

// The port is checked first; the address range is then checked by the IPAddress constructor, which
// names its own parameter, newAddress, in the exception.
IPEndPoint::IPEndPoint(int64_t address, int32_t port)
{
    CheckPort(port);
    m_Address = New<IPAddress>(address);
    m_Port = port;
}

Ref<System::String> IPEndPoint::ToString()
{
    // Fits because the constructors limit the port: ":65535" is 6 characters plus the terminator.
    char port[8];
    snprintf(port, sizeof(port), ":%d", m_Port);
    return String::Concat(m_Address->ToString(), Ref<String>(QuoraxStringNew(port)));
}

bool IPEndPoint::Equals(Ref<Object> comparand)
{
    Ref<IPEndPoint> other = As<IPEndPoint>(comparand);
    // m_Address can be used without a null test because one constructor refuses null and the other
    // creates the address.
    return other.Get() != nullptr && other->m_Port == m_Port && m_Address->Equals(other->m_Address);
}

int32_t IPEndPoint::GetHashCode() { return m_Address->GetHashCode() ^ m_Port; }

QUORAX_REGISTER_TYPE(System::Net::Sockets::AddressFamily, kCorlib);
QUORAX_REGISTER(System::Net::IPAddress, kCorlib)
{
    QUORAX_FIELD(m_Address, QUORAX_PRIVATE);
    QUORAX_METHOD(Parse);
    QUORAX_METHOD(get_Loopback);
    QUORAX_METHOD(get_Any);
    QUORAX_METHOD(GetAddressBytes);
}
QUORAX_REGISTER(System::Net::EndPoint, kCorlib) { QUORAX_METHOD(get_AddressFamily); }
QUORAX_REGISTER(System::Net::IPEndPoint, kCorlib)
{
    QUORAX_FIELD(m_Address, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Port, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(Ref<System::Net::IPAddress>, int32_t);
    QUORAX_METHOD(get_Address);
    QUORAX_METHOD(get_Port);
}
