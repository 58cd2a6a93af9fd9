#pragma once

// Makes pipelines, fields, parameters and search fields known to streams.
void ppRegisterData();
