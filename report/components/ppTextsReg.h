#pragma once

// Registers the label, data text, data calculation, system variable,
// variable, memo, data memo, rich text and data rich text classes with the component registry (designer and streams) and
// the legacy calc with streams only; start-up calls it once.
void ppRegisterTextComponents();
// Undoes ppRegisterTextComponents (program end).
void ppUnRegisterTextComponents();
