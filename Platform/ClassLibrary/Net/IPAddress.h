#pragma once
// [SECTION] System.Net: IPv4 addresses and end points.
//   - IPAddress.Parse reads dotted IPv4 text ("127.0.0.1"); anything else raises
//     FormatException "An invalid IP address was specified.". ToString writes it back.
//   - IPEndPoint is an address and a port 0..65535 (ArgumentOutOfRangeException outside);
//     its text is "address:port".

#include "Platform/ClassLibrary/String.h"

namespace System::Net
{
    namespace Sockets
    {
        enum class AddressFamily : int32_t
        {
            Unknown = -1,
            Unspecified = 0,
            InterNetwork = 2,
            InterNetworkV6 = 23,
        };
        QUORAX_ENUM(AddressFamily, "System.Net.Sockets", "AddressFamily")
    }

    class IPAddress : public Object
    {
        QUORAX_CLASS(IPAddress, "System.Net", "IPAddress", Object)

    public:
        // The four bytes in network order, as one integer read in host order.
        explicit IPAddress(int64_t newAddress);
        explicit IPAddress(quorax::Ref<quorax::Array<uint8_t>> address);  // 4 bytes

        static quorax::Ref<IPAddress> Parse(quorax::Ref<String> ipString);
        static bool TryParse(quorax::Ref<String> ipString, quorax::Ref<IPAddress>* address);
        static quorax::Ref<IPAddress> get_Loopback();  // 127.0.0.1
        static quorax::Ref<IPAddress> get_Any();       // 0.0.0.0

        Sockets::AddressFamily get_AddressFamily() { return Sockets::AddressFamily::InterNetwork; }
        quorax::Ref<quorax::Array<uint8_t>> GetAddressBytes();
        quorax::Ref<String> ToString() override;
        bool Equals(quorax::Ref<Object> comparand) override;
        int32_t GetHashCode() override;

        // For the sockets: the address as the system keeps it (network order).
        uint32_t NetworkOrder() const { return m_Address; }

    private:
        uint32_t m_Address;  // network order
    };

    class EndPoint : public Object
    {
        QUORAX_CLASS(EndPoint, "System.Net", "EndPoint", Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        virtual Sockets::AddressFamily get_AddressFamily() = 0;
    };

    class IPEndPoint : public EndPoint
    {
        QUORAX_CLASS(IPEndPoint, "System.Net", "IPEndPoint", EndPoint)

    public:
        static constexpr int32_t MinPort = 0;
        static constexpr int32_t MaxPort = 65535;

        IPEndPoint(quorax::Ref<IPAddress> address, int32_t port);
        IPEndPoint(int64_t address, int32_t port);

        Sockets::AddressFamily get_AddressFamily() override { return Sockets::AddressFamily::InterNetwork; }
        quorax::Ref<IPAddress> get_Address() { return m_Address; }
        int32_t get_Port() { return m_Port; }
        quorax::Ref<String> ToString() override;
        bool Equals(quorax::Ref<Object> comparand) override;
        int32_t GetHashCode() override;

    private:
        quorax::Ref<IPAddress> m_Address;
        int32_t m_Port;
    };
}
