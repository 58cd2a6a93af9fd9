#pragma once

// Gives scripts the reflection adapters of communicators and relatives and the preview's enumerated types, and
// templates their code module.
void ppRegisterScript();
