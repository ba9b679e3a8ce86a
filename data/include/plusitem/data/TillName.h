#pragma once

#include <string>

namespace plusitem::data {

// The till as the change journal names it: the machine's name, the system user and the program
// that shows the dialog ("kassa-3/anna/pos"), in printable ASCII (anything else becomes '?'),
// at most 255 bytes. Empty parts stay empty.
std::string tillName();

}  // namespace plusitem::data
