#pragma once

// Makes the bands known to streams, gives every report this engine and lets components lay out in bands.
void ppRegisterEngine();
