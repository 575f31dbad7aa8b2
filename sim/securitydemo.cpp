/*
 * Writes the demo's fixed privilege blocks and web password blocks straight into relay and display
 * memory.
 */
#include "sim/securitydemo.h"

#include "sim/simulatedunit.h"

namespace {

using Processor = SimulatedUnit::Processor;

// Overwrites in place, so the memory keeps its 0x10000-byte size.
void put(QByteArray &memory, int address, const QByteArray &bytes)
{
    memory.replace(address, bytes.size(), bytes);
}

} // namespace

void loadDemoSecurityConfig(SimulatedUnit &unit)
{
    // Two bytes per port from 0x03E0: the bits, then 0xFF.
    put(unit.memory(Processor::Relay), 0x03E0, QByteArray::fromHex("FFFF" "29FF" "00FF"));
    // The display's privileges use the same layout, at the same address in display memory.
    put(unit.memory(Processor::Display), 0x03E0, QByteArray::fromHex("87FF" "21FF" "00FF"));

    QByteArray &d = unit.memory(Processor::Display);
    // Four consecutive 16-byte blocks, 0x02A0 to 0x02DF.
    put(d, 0x02A0, QByteArray::fromHex("3A910CE75520B46F18D27E43A905FE66"));
    put(d, 0x02B0, QByteArray(16, char(0xFF)));
    put(d, 0x02C0, QByteArray::fromHex("66AD6F5FDC930CA25F50AE68AB5A110E"));
    put(d, 0x02D0, QByteArray::fromHex("EA85D3E3E05B138C761A1AF4D4C1CDD6"));
}
