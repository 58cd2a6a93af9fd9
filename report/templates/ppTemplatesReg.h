#pragma once

// Gives every report a report template and makes module templates known to streams.
void ppRegisterTemplates();
