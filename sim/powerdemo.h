#pragma once

class SimulatedUnit;

// The channel names, macro triggers, macro program and 1-Wire sensors of a
// configured unit, for the demo program and the tests. Everything is plain
// memory that the memory handlers serve, plus the sensors on the bus.
//
// Names (top / bottom line): Main "Mains" / "Feed" on a single-inlet unit;
// Main "Feed A" / "Mains" and Backup "Feed B" / "UPS" on the others, whose
// Backup row shows. Outlets 1 to 7: "Router" / "Core", "Switch" /
// "Rack 4", "Server" / "Web 1", "Server" / "Web 2", "Storage" / "NAS",
// "Firewall", "KVM". Every other name is blank.
//
// Program (the rest of lines 10 to 7F is Stop):
//   10 alarm flash and beep; 11 on/off switch on -> 28; 12 off -> 1C; 13 Stop
//   18 all outlets on after 0.5 s; 19 Stop
//   1C all outlets off; 1D Stop
//   20 outlet 3 off; 21 wait 10 s; 22 outlet 3 on; 23 Stop
//   28 outlets 1, 2, 5, 3, 4 on, 0 / 5 / 5 / 10 / 5 s apart; 2D Stop
//
// Triggers, enabled on page 0: "All on" 18, "All off" 1C, "Reboot web 1" 20,
// "Staged start" 28; triggers 5 to 8 blank, disabled, without address.
//
// 1-Wire: a QM-TH ("Intake") and a T ("Exhaust") on the bus, both
// committed; the other 14 names blank.
//
// Changeover startup values: off times 10 and 10, phase 5, change-back
// delay 30, alarm 0, startup inlet Main.
void loadDemoPowerConfig(SimulatedUnit &unit);
