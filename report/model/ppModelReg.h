#pragma once

// Makes the model's classes known to streams and installs the printer's resolution for unit conversions.
void ppRegisterModel();
