#pragma once

// The program's own English text of language string aNumber (not the resource
// number), or nullptr when the program has none.
const char* ppBuiltInString(int aNumber);
