/*
 * Joins the texts and returns the exception; throwing it is left to the caller.
 */
#include "report/model/ppExceptions.h"

#include "report/model/ppResourceManager.h"

EPrintError ppGenerationError(const std::string& aCauseMessage) {
  return EPrintError(ppLoadStr(1023) + "\r\n\r\n" + aCauseMessage);
}
