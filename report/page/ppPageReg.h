#pragma once

// Makes pages, page requests, draw commands and the outline tree known to streams (archives hold them).
void ppRegisterPage();
