// The master server's host-list reply (78): the input is the kit table after the id byte.
// A table that reads writes back to bytes that read to the same table; the client keeps no
// more hosts than rows and only addresses within their 16-byte slots, none empty.
#include <algorithm>
#include <string>
#include <vector>

#include "Platform/NetKit/Database.h"
#include "Platform/NetKit/NetKit.h"
#include "Runtime/Network/Legacy/MasterServerInterface.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz_legacy_net_host_list
{
MasterServerInterface* g_Master = nullptr;

std::vector<uint8_t> Bytes(const netkit::DatabaseTable& table)
{
    netkit::BitStream out;
    table.Write(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}
}  // namespace fuzz_legacy_net_host_list

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    fuzz_legacy_net_host_list::g_Master = static_cast<MasterServerInterface*>(Object::CreateInstanceOfType(
        ::TypeOf<MasterServerInterface>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_legacy_net_host_list;
    netkit::BitStream in(data, (uint32_t)size);
    netkit::DatabaseTable table;
    size_t rows = 0;
    if (table.Read(in))
    {
        rows = table.rows.size();
        std::vector<uint8_t> written = Bytes(table);
        netkit::BitStream again(written.data(), (uint32_t)written.size());
        netkit::DatabaseTable reread;
        if (!reread.Read(again) || Bytes(reread) != written)
            fuzz::Fail("a table that read does not read back the same");
    }
    std::vector<uint8_t> reply(size + 1);
    reply[0] = netkit::kIdDatabaseQueryReply;
    std::copy(data, data + size, reply.begin() + 1);
    netkit::Packet packet;
    packet.systemAddress = g_Master->GetAddress();
    packet.length = (uint32_t)reply.size();
    packet.data = reply.data();
    g_Master->HandleMasterServerPacket(packet);
    if (g_Master->GetHostList().size() > rows)
        fuzz::Fail("more hosts than rows");
    for (const HostRecord& host : g_Master->GetHostList())
        for (const std::string& address : host.addresses)
            if (address.empty() || address.size() > MasterServerInterface::kAddressSlotBytes)
                fuzz::Fail("an address outside its slot");
    return 0;
}
