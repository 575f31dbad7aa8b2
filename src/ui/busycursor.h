#pragma once

// The busy cursor of the whole application. Setting it twice does not stack:
// one restore always brings back the normal arrow.
namespace BusyCursor {

void set();
void restore();
bool isSet();

} // namespace BusyCursor
