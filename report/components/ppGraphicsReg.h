#pragma once

// Registers the shape, line, image and data image classes with the component
// registry (designer and streams); start-up calls it once.
void ppRegisterGraphicComponents();
// Undoes ppRegisterGraphicComponents (program end).
void ppUnRegisterGraphicComponents();
