/*
 * Names the runtime's errors as a tree of classes and keeps message texts for them. A handler for
 * a class also catches those declared under it, so the parent given to the macro decides which
 * handlers see an error. Texts with placeholders need to go through Format first, as Convert does
 * with SInvalidDate, while texts such as SDateEncodeError go to the constructor as they are. Abort
 * raises EAbort with its fixed text.
 */
#pragma once
#include "platform/core/Exception.h"

// The class library's exception classes that the runtime raises and catches,
// and the texts of their standard messages (with %s / %d for Format).
DECLARE_EXCEPTION(EAbort, Exception);
DECLARE_EXCEPTION(EConvertError, Exception);
DECLARE_EXCEPTION(EListError, Exception);
DECLARE_EXCEPTION(EStringListError, Exception);
DECLARE_EXCEPTION(EComponentError, Exception);
DECLARE_EXCEPTION(EInvalidOperation, Exception);
DECLARE_EXCEPTION(EInvalidCast, Exception);
DECLARE_EXCEPTION(EInvalidPointer, Exception);
DECLARE_EXCEPTION(EOutOfResources, Exception);
DECLARE_EXCEPTION(EVariantError, Exception);
// Caught by a handler for EVariantError, as is EVariantOverflowError.
DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
DECLARE_EXCEPTION(EMathError, Exception);
DECLARE_EXCEPTION(EZeroDivide, EMathError);
DECLARE_EXCEPTION(EOverflow, EMathError);
DECLARE_EXCEPTION(EInvalidOp, EMathError);
// A separate branch from EMathError: a handler for that class does not see EDivByZero or
// EIntOverflow.
DECLARE_EXCEPTION(EIntError, Exception);
DECLARE_EXCEPTION(EDivByZero, EIntError);
DECLARE_EXCEPTION(EIntOverflow, EIntError);
DECLARE_EXCEPTION(EOSError, Exception);
DECLARE_EXCEPTION(EIniFileException, Exception);
DECLARE_EXCEPTION(EStreamError, Exception);
DECLARE_EXCEPTION(EFCreateError, EStreamError);
DECLARE_EXCEPTION(EFOpenError, EStreamError);
// Placed under EStreamError, so the EStreamError handler in TWriter's destructor also covers
// EReadError and EWriteError.
DECLARE_EXCEPTION(EFilerError, EStreamError);
DECLARE_EXCEPTION(EReadError, EFilerError);
DECLARE_EXCEPTION(EWriteError, EFilerError);

inline constexpr const char* SOperationAborted = "Operation aborted";
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* SListCountError = "List count out of bounds (%d)";
inline constexpr const char* SDuplicateString = "String list does not allow duplicates";
inline constexpr const char* SSortedListError = "Operation not allowed on sorted string list";
// The $0 is plain text; only %x is replaced, by a number in hexadecimal.
inline constexpr const char* SDuplicateItem = "List does not allow duplicates ($0%x)";
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* SInvalidDate = "'%s' is not a valid date";
inline constexpr const char* SInvalidTime = "'%s' is not a valid time";
inline constexpr const char* SInvalidDateTime = "'%s' is not a valid date and time";
inline constexpr const char* SDateEncodeError = "Invalid argument to date encode";
inline constexpr const char* STimeEncodeError = "Invalid argument to time encode";
inline constexpr const char* SInvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* SArgumentMissing = "No argument for format '%s'";
inline constexpr const char* SInvalidVarCast = "Invalid variant type conversion";
inline constexpr const char* SInvalidVarOp = "Invalid variant operation";
// Takes two strings, the source type first.
inline constexpr const char* SVarTypeCouldNotConvert = "Could not convert variant of type (%s) into type (%s)";
inline constexpr const char* SVarOverflow = "Arithmetic overflow";
inline constexpr const char* SIniFileWriteError = "Unable to write to %s";
inline constexpr const char* SDivByZero = "Division by zero";
inline constexpr const char* SIntOverflow = "Integer overflow";
inline constexpr const char* SInvalidOp = "Invalid floating point operation";

// Raises EAbort, the silent exception that unwinds without a message box.
[[noreturn]] inline void Abort() { throw EAbort(SOperationAborted); }
