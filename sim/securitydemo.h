#pragma once

class SimulatedUnit;

// The privilege records and web passwords of a configured unit, for the
// demo program and the tests. Both are plain memory blocks that the memory
// handlers serve; the unit does not enforce the privileges.
//
// Privileges (relay / display): port A 0xFF / 0x87 (everything; the display
// without its unused bits), port B 0x29 / 0x21 (own record, live control,
// macros / names), port C 0x00 / 0x00.
//
// Web passwords: View needs none, Control "control-demo", Admin
// "admin-demo", with the salt 3A910CE75520B46F18D27E43A905FE66.
void loadDemoSecurityConfig(SimulatedUnit &unit);
