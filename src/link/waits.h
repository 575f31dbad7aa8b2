#pragma once

// Returns after `milliseconds` while the event loop keeps serving timers,
// the socket and the user. A nested wait keeps its own delay.
void WaitMilliseconds(int milliseconds);

// Holds the thread for `milliseconds` and serves nothing; for the pauses the
// unit needs between some commands.
void BlockMilliseconds(int milliseconds);
