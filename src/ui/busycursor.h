#pragma once

class QWidget;

// The busy cursor of the whole application. Setting it twice does not stack:
// one restore always brings back the normal arrow.
namespace BusyCursor {

void set();
void restore();
bool isSet();
// While clicks wait for the link: `lockable` takes no input (its children
// keep their own enabled states for afterwards) and the busy cursor shows.
void showWaiting(QWidget *lockable, bool waiting);

} // namespace BusyCursor
