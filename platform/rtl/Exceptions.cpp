/*
 * Registers the class metadata for the exception hierarchy and provides the helpers that raise
 * aborts, failed assertions and operating-system errors. Formatted constructors build their
 * message once through Format, and what() converts that UTF-16 message to UTF-8 only when first
 * asked, caching the result until a setter or assignment clears it. The last OS error code is kept
 * per thread: the file routines store it with SetLastError, and RaiseLastOSError reads it back,
 * looks up its text in a fixed table and throws EOSError with both.
 */
#include "rtl/Exceptions.h"

#include <cerrno>
#include <cstring>

IMPLEMENT_CLASS(Exception)
IMPLEMENT_CLASS(EAbort)
IMPLEMENT_CLASS(EConvertError)
IMPLEMENT_CLASS(EListError)
IMPLEMENT_CLASS(EStringListError)
IMPLEMENT_CLASS(EStreamError)
IMPLEMENT_CLASS(EFilerError)
IMPLEMENT_CLASS(EReadError)
IMPLEMENT_CLASS(EWriteError)
IMPLEMENT_CLASS(EClassNotFound)
IMPLEMENT_CLASS(EFOpenError)
IMPLEMENT_CLASS(EFCreateError)
IMPLEMENT_CLASS(EResNotFound)
IMPLEMENT_CLASS(EInOutError)
IMPLEMENT_CLASS(EInvalidOperation)
IMPLEMENT_CLASS(EInvalidPointer)
IMPLEMENT_CLASS(EOutOfResources)
IMPLEMENT_CLASS(EOutOfMemory)
IMPLEMENT_CLASS(EAssertionFailed)
IMPLEMENT_CLASS(EOSError)
IMPLEMENT_CLASS(EInvalidGraphic)
IMPLEMENT_CLASS(EInvalidGraphicOperation)
IMPLEMENT_CLASS(EAbstractError)
IMPLEMENT_CLASS(EInvalidCast)
IMPLEMENT_CLASS(EIntError)
IMPLEMENT_CLASS(EIntOverflow)
IMPLEMENT_CLASS(EDivByZero)
IMPLEMENT_CLASS(ERangeError)
IMPLEMENT_CLASS(EMathError)
IMPLEMENT_CLASS(EZeroDivide)
IMPLEMENT_CLASS(EOverflow)
IMPLEMENT_CLASS(EInvalidOp)
IMPLEMENT_CLASS(EVariantError)
IMPLEMENT_CLASS(EArgumentException)
IMPLEMENT_CLASS(EArgumentOutOfRangeException)
IMPLEMENT_CLASS(ENotSupportedException)
IMPLEMENT_CLASS(EComponentError)
IMPLEMENT_CLASS(EThread)

Exception::Exception(const String& Fmt, TVarRecs Args) : FMessage(Format(Fmt, Args)) {}

// Must not throw, because it is noexcept; any failure while building the text would end the
// program, so the body is wrapped in a catch-all.
const char* Exception::what() const noexcept {
    try {
        // FWhat is mutable so this const method can fill it; an empty cache means not yet built.
        // When ClassName() is non-empty the text is ClassName() + ": " + message, otherwise the
        // bare message.
        if (FWhat.empty()) FWhat = ClassName().empty() ? UTF8Encode(FMessage) : UTF8Encode(ClassName() + u": " + FMessage);
        return FWhat.c_str();
    } catch (...) {
        // A fixed literal needs no allocation, so it is still returned when encoding or allocation
        // fails.
        return "Exception";
    }
}

void Abort() { throw EAbort(u"Operation aborted"); }

void AssertErrorHandler(const String& Message, const char* File, int Line) {
    String msg = Message.empty() ? String(u"Assertion failed") : Message;
    throw EAssertionFailed(u"%s (%s, line %d)", {msg, Str(File), Line});
}

namespace {
// thread_local so one thread's failure never overwrites the code another thread is about to read;
// it starts at 0, the table's success entry.
thread_local Cardinal tLastError = 0;

struct ErrorText {
    Cardinal code;
    const char16_t* text;
};
// The platform's error codes that this layer reports, with their system texts.
constexpr ErrorText kErrors[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {14, u"Not enough memory resources are available to complete this operation."},
    {15, u"The system cannot find the drive specified."},
    {18, u"There are no more files."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {112, u"There is not enough space on the disk."},
    {122, u"The data area passed to a system call is too small."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {145, u"The directory is not empty."},
    {183, u"Cannot create a file when that file already exists."},
    {206, u"The filename or extension is too long."},
    {1400, u"Invalid window handle."},
    {1812, u"The specified image file did not contain a resource section."},
    {1813, u"The specified resource type cannot be found in the image file."},
    {1814, u"The specified resource name cannot be found in the image file."},
};
} // namespace

Cardinal GetLastError() { return tLastError; }
void SetLastError(Cardinal Code) { tLastError = Code; }

// Linear search of kErrors; a code with no entry yields an empty string, so the EOSError text then
// ends right after the newline.
String SysErrorMessage(Cardinal ErrorCode) {
    for (const auto& e : kErrors)
        if (e.code == ErrorCode) return e.text;
    return u"";
}

void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(Cardinal LastError) {
    // A non-zero code puts both the number and its table text into the message.
    if (LastError != 0)
        throw EOSError(u"System Error.  Code: %d.\n%s", {int(LastError), SysErrorMessage(LastError)});
    // A code of 0 means nothing was recorded, so a generic text is used instead of a misleading
    // success message.
    throw EOSError(u"A call to an OS function failed");
}
