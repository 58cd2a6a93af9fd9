#pragma once

// Registers the shape, line, image, data image, region and page break classes with the component
// registry (designer and streams); start-up calls it once.
void ppRegisterGraphicComponents();
// Undoes ppRegisterGraphicComponents (program end).
void ppUnRegisterGraphicComponents();
