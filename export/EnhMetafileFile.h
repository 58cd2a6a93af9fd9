#pragma once
#include <iosfwd>

#include "platform/graphics/Metafile.h"

// Writes a recorded metafile as an enhanced-metafile file: its drawing list
// becomes EMF records in device pixels of the recording resolution.
void SaveEnhancedMetafile(const TMetafile& aMetafile, std::ostream& aStream);
