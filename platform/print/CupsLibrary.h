#pragma once
#include <cups/cups.h>

// The printing system's client library, loaded when a printer is first asked
// about: it brings some thirty libraries that a program printing nothing would
// load for nothing. Members carry the library's own names.
struct TCupsLibrary {
  // The loaded library; EPrinterError when it cannot be loaded.
  static const TCupsLibrary& Get();

  decltype(&::cupsAddIntegerOption) cupsAddIntegerOption;
  decltype(&::cupsAddOption) cupsAddOption;
  decltype(&::cupsCheckDestSupported) cupsCheckDestSupported;
  decltype(&::cupsCopyDestInfo) cupsCopyDestInfo;
  decltype(&::cupsFindDestDefault) cupsFindDestDefault;
  decltype(&::cupsFindDestSupported) cupsFindDestSupported;
  decltype(&::cupsFreeDestInfo) cupsFreeDestInfo;
  decltype(&::cupsFreeDests) cupsFreeDests;
  decltype(&::cupsFreeOptions) cupsFreeOptions;
  decltype(&::cupsGetDest) cupsGetDest;
  decltype(&::cupsGetDestMediaByIndex) cupsGetDestMediaByIndex;
  decltype(&::cupsGetDestMediaCount) cupsGetDestMediaCount;
  decltype(&::cupsGetDestMediaDefault) cupsGetDestMediaDefault;
  decltype(&::cupsGetDests2) cupsGetDests2;
  decltype(&::cupsGetOption) cupsGetOption;
  decltype(&::cupsLastErrorString) cupsLastErrorString;
  decltype(&::cupsLocalizeDestMedia) cupsLocalizeDestMedia;
  decltype(&::cupsLocalizeDestValue) cupsLocalizeDestValue;
  decltype(&::cupsPrintFile2) cupsPrintFile2;
  decltype(&::cupsSetServer) cupsSetServer;
  decltype(&::ippGetCount) ippGetCount;
  decltype(&::ippGetRange) ippGetRange;
  decltype(&::ippGetResolution) ippGetResolution;
  decltype(&::ippGetString) ippGetString;
  decltype(&::ippGetValueTag) ippGetValueTag;

private:
  explicit TCupsLibrary(void* handle);
};
