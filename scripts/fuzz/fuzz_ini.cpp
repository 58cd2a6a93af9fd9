// An ini file: read whole, every value read in each type, and written back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/Exception.h"
#include "platform/core/IniFiles.h"
#include "platform/core/StringList.h"

namespace {

std::string ScratchFile() {
  char folder[] = "/tmp/fuzz_ini.XXXXXX";
  return std::string(mkdtemp(folder)) + "/settings.ini";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set on the first call only, so one scratch folder serves the whole run; the ini file inside it
  // is written anew for each input and removed after it.
  static const std::string file = ScratchFile();
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before TMemIniFile reads it.
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  try {
    TMemIniFile ini(file);
    TStringList sections;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
      TStringList keys;
      ini.ReadSection(sections[i], keys);
      for (int k = 0; k < keys.Count(); ++k) {
        ini.ReadInteger(sections[i], keys[k], 0);
        ini.ReadFloat(sections[i], keys[k], 0);
        ini.ReadDateTime(sections[i], keys[k], 0);
        ini.ReadBool(sections[i], keys[k], false);
      }
      TStringList values;
      ini.ReadSectionValues(sections[i], values);
    }
    // Whatever the input held, a value written now has to come back from a second object that
    // reads the file afresh. The trap is no exception, so the catch below does not swallow a
    // mismatch.
    ini.WriteString("Fuzz", "Key", "Value");
    ini.UpdateFile();
    TMemIniFile again(file);
    if (again.ReadString("Fuzz", "Key", "") != "Value") __builtin_trap();
  } catch (const Exception&) {
  }
  std::remove(file.c_str());
  return 0;
}
