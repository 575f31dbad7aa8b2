#pragma once

// Holds the thread for `milliseconds`, as BlockMilliseconds does: no timer,
// socket, click or key is served, so nothing is sent and nothing re-enters.
// Only the windows' pending repaints are carried out, so a status line set
// just before shows and the window does not look hung.
void blockRepainting(int milliseconds);
