#pragma once
#include "platform/core/Exception.h"

#include <string>

// The report runtime's exception family. The class tells the kind of failure,
// the message the details; none of them carries more than the message.
DECLARE_EXCEPTION(EReruduDezuvevError, Exception);
DECLARE_EXCEPTION(EPrintError, EReruduDezuvevError);
DECLARE_EXCEPTION(EDataError, EReruduDezuvevError);
DECLARE_EXCEPTION(EDesignError, EReruduDezuvevError);
DECLARE_EXCEPTION(ECodeError, EReruduDezuvevError);
DECLARE_EXCEPTION(EInvalidPropertyError, EReruduDezuvevError);
DECLARE_EXCEPTION(ETemplateLoadError, EReruduDezuvevError);
DECLARE_EXCEPTION(ETemplateSaveError, EReruduDezuvevError);
DECLARE_EXCEPTION(EInvalidTemplateError, EReruduDezuvevError);
DECLARE_EXCEPTION(EOutlineError, EReruduDezuvevError);
DECLARE_EXCEPTION(EBackgroundPrintError, EReruduDezuvevError);
DECLARE_EXCEPTION(EBackgroundPrintTimeoutError, EBackgroundPrintError);
DECLARE_EXCEPTION(EParameterError, EReruduDezuvevError);
DECLARE_EXCEPTION(EEmailError, EReruduDezuvevError);
DECLARE_EXCEPTION(ESearchError, EReruduDezuvevError);
DECLARE_EXCEPTION(ESearchPreviewError, ESearchError);
DECLARE_EXCEPTION(ESearchEngineError, ESearchError);
DECLARE_EXCEPTION(ESearchHighlightError, ESearchError);
DECLARE_EXCEPTION(ERichTextHighlightError, ESearchError);
DECLARE_EXCEPTION(E2DBarcodeError, EReruduDezuvevError);

// The error a report raises when generation stopped: language string 1023
// ("Cannot generate report."), an empty line, then the message of the cause.
EPrintError ppGenerationError(const std::string& aCauseMessage);
