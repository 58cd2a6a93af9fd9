#pragma once

// Makes the bands known to streams, gives every report this engine and its outline.
void ppRegisterEngine();
