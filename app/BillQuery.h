#pragma once
#include <string>

// The bill query of a bill kind (0 to 3), its one parameter the bill number.
std::string BillQuery(int kind);
