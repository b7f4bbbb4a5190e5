#pragma once
// The exception hierarchy of the run-time library and the argument record of Format.

#include "rtl/System.h"

// One argument of Format and of the formatted exception constructors: Format(u"%d: %s", {5, S}).
// It refers to its argument, so it must not outlive the call it is built for.
struct TVarRec {
    enum TKind : Byte {
        vtInteger, vtBoolean, vtChar, vtExtended, vtPointer, vtPWideChar, vtObject, vtClass,
        vtCurrency, vtInt64, vtUnicodeString, vtAnsiString, vtPChar, vtUInt64
    };
    TKind VType;
    union {
        Integer VInteger;
        bool VBoolean;
        Char VChar;
        Extended VExtended;
        const void* VPointer;
        const Char* VPWideChar;
        const char* VPChar;
        TObject* VObject;
        TClass VClass;
        Currency VCurrency;
        Int64 VInt64;
        UInt64 VUInt64;
        const String* VUnicodeString;
        const AnsiString* VAnsiString;
    };

    TVarRec(int v) : VType(vtInteger), VInteger(v) {}
    TVarRec(unsigned v) : VType(vtInt64), VInt64(v) {}
    TVarRec(long v) : VType(vtInt64), VInt64(v) {}
    TVarRec(long long v) : VType(vtInt64), VInt64(v) {}
    TVarRec(unsigned long v) : VType(vtUInt64), VUInt64(v) {}
    TVarRec(unsigned long long v) : VType(vtUInt64), VUInt64(v) {}
    TVarRec(short v) : VType(vtInteger), VInteger(v) {}
    TVarRec(unsigned short v) : VType(vtInteger), VInteger(v) {}
    TVarRec(signed char v) : VType(vtInteger), VInteger(v) {}
    TVarRec(unsigned char v) : VType(vtInteger), VInteger(v) {}
    TVarRec(bool v) : VType(vtBoolean), VBoolean(v) {}
    TVarRec(Char v) : VType(vtChar), VChar(v) {}
    TVarRec(char v) : VType(vtChar), VChar(Char(Byte(v))) {}
    TVarRec(float v) : VType(vtExtended), VExtended(v) {}
    TVarRec(double v) : VType(vtExtended), VExtended(v) {}
    TVarRec(long double v) : VType(vtExtended), VExtended(v) {}
    TVarRec(Currency v) : VType(vtCurrency), VCurrency(v) {}
    TVarRec(const String& v) : VType(vtUnicodeString), VUnicodeString(&v) {}
    TVarRec(const Char* v) : VType(vtPWideChar), VPWideChar(v) {}
    TVarRec(const AnsiString& v) : VType(vtAnsiString), VAnsiString(&v) {}
    TVarRec(const char* v) : VType(vtPChar), VPChar(v) {}
    TVarRec(TObject* v) : VType(vtObject), VObject(v) {}
    TVarRec(TClass v) : VType(vtClass), VClass(v) {}
    TVarRec(const void* v) : VType(vtPointer), VPointer(v) {}
    TVarRec(std::nullptr_t) : VType(vtPointer), VPointer(nullptr) {}
};
using TVarRecs = std::initializer_list<TVarRec>;

// The platform's Format (implemented with the other string conversions in SysUtils).
// A bad format or an argument of the wrong kind raises EConvertError.
String Format(const String& Fmt, TVarRecs Args);

class Exception : public TObject {
    DECLARE_CLASS(Exception, TObject)
public:
    explicit Exception(const String& Msg) : FMessage(Msg) {}
    Exception(const String& Fmt, TVarRecs Args); // the platform's CreateFmt
    Exception(const Exception& o) : TObject(), FMessage(o.FMessage), FHelpContext(o.FHelpContext) {}
    Exception& operator=(const Exception& o) {
        FMessage = o.FMessage;
        FHelpContext = o.FHelpContext;
        FWhat.clear();
        return *this;
    }

    const String& Message() const { return FMessage; }
    void SetMessage(const String& Value) {
        FMessage = Value;
        FWhat.clear();
    }
    Integer HelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value) { FHelpContext = Value; }
    // The message in UTF-8, for diagnostics (test failures, the last-chance handler).
    const char* what() const noexcept;

private:
    String FMessage;
    Integer FHelpContext = 0;
    mutable std::string FWhat;
};

#define DECLARE_EXCEPTION(E, Base)                                                                \
    class E : public Base {                                                                       \
        DECLARE_CLASS(E, Base)                                                                    \
    public:                                                                                       \
        using Base::Base;                                                                         \
    };

DECLARE_EXCEPTION(EAbort, Exception)
DECLARE_EXCEPTION(EConvertError, Exception)
DECLARE_EXCEPTION(EListError, Exception)
DECLARE_EXCEPTION(EStringListError, Exception)
DECLARE_EXCEPTION(EStreamError, Exception)
DECLARE_EXCEPTION(EFilerError, EStreamError)
DECLARE_EXCEPTION(EReadError, EFilerError)
DECLARE_EXCEPTION(EWriteError, EFilerError)
DECLARE_EXCEPTION(EClassNotFound, EFilerError)
DECLARE_EXCEPTION(EFOpenError, EStreamError)
DECLARE_EXCEPTION(EFCreateError, EStreamError)
DECLARE_EXCEPTION(EResNotFound, Exception)
DECLARE_EXCEPTION(EInOutError, Exception)
DECLARE_EXCEPTION(EInvalidOperation, Exception)
DECLARE_EXCEPTION(EInvalidPointer, Exception)
DECLARE_EXCEPTION(EOutOfResources, Exception)
DECLARE_EXCEPTION(EOutOfMemory, Exception)
DECLARE_EXCEPTION(EAssertionFailed, Exception)
DECLARE_EXCEPTION(EOSError, Exception)
DECLARE_EXCEPTION(EInvalidGraphic, Exception)
DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)
DECLARE_EXCEPTION(EAbstractError, Exception)
DECLARE_EXCEPTION(EInvalidCast, Exception)
DECLARE_EXCEPTION(EIntError, Exception)
DECLARE_EXCEPTION(EIntOverflow, EIntError)
DECLARE_EXCEPTION(EDivByZero, EIntError)
DECLARE_EXCEPTION(ERangeError, EIntError)
DECLARE_EXCEPTION(EMathError, Exception)
DECLARE_EXCEPTION(EZeroDivide, EMathError)
DECLARE_EXCEPTION(EOverflow, EMathError)
DECLARE_EXCEPTION(EInvalidOp, EMathError)
DECLARE_EXCEPTION(EVariantError, Exception)
DECLARE_EXCEPTION(EArgumentException, Exception)
DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
DECLARE_EXCEPTION(ENotSupportedException, Exception)
DECLARE_EXCEPTION(EComponentError, Exception)
DECLARE_EXCEPTION(EThread, Exception)

// Raises the silent exception that ends an operation without a message.
[[noreturn]] void Abort();

// Assertions that name the source file and line, as the platform's Assert does:
// "<message> (<file>, line <n>)". Always on.
[[noreturn]] void AssertErrorHandler(const String& Message, const char* File, int Line);
#define Assert(Cond, ...)                                                                         \
    do {                                                                                          \
        if (!(Cond)) AssertErrorHandler(String(u"" __VA_ARGS__), __FILE__, __LINE__);             \
    } while (0)

// The last operating-system error of this thread, and an EOSError for it
// ("System Error.  Code: %d.\n%s").
Cardinal GetLastError();
void SetLastError(Cardinal Code);
String SysErrorMessage(Cardinal ErrorCode);
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(Cardinal LastError);
