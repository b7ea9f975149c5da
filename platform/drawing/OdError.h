#pragma once

// The drawing library's exceptions. Every failure inside the library is an
// OdError or one of its kinds; each carries an OdResult code.
//
// description() words the error through the system services' formatMessage
// (OdRxSystemServices.h), so the application's translated texts apply; without
// system services the library's own English texts are used.

#include "drawing/OdResult.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

class OdError
{
public:
    explicit OdError(OdResult code);
    // An error with its own text; its code is eExtendedError.
    explicit OdError(const OdString& message);
    OdError(OdResult code, const OdString& message);
    // An error with a context object that tells more (see OdErrorContext).
    OdError(OdResult code, const OdRxObject* context);
    OdError(const OdError&) = default;
    OdError& operator=(const OdError&) = default;
    virtual ~OdError();

    OdResult code() const { return m_code; }
    virtual OdString description() const;
    // The context object, borrowed from the error; may be null.
    const OdRxObject* context() const { return m_context.get(); }

private:
    OdString m_message;
    OdResult m_code;
    OdRxObjectPtr m_context;
};

// An object was not of the class the caller needed.
class OdError_NotThatKindOfClass : public OdError
{
public:
    OdError_NotThatKindOfClass(const OdRxClass* objectClass, const OdRxClass* expectedClass);

    const OdString& objectClassName() const { return m_objectClassName; }
    const OdString& expectedClassName() const { return m_expectedClassName; }
    OdString description() const override;

private:
    OdString m_objectClassName;
    OdString m_expectedClassName;
};

class OdError_InvalidIndex : public OdError
{
public:
    OdError_InvalidIndex();
};

// A system variable refused a value; the error keeps the variable's name.
class OdError_InvalidSysvarValue : public OdError
{
public:
    explicit OdError_InvalidSysvarValue(const OdString& name);

    const OdString& name() const { return m_name; }
    OdString description() const override;

private:
    OdString m_name;
};

class OdError_FileNotFound : public OdError
{
public:
    explicit OdError_FileNotFound(const OdString& fileName);

    const OdString& fileName() const { return m_fileName; }
    OdString description() const override;

private:
    OdString m_fileName;
};

class OdError_CantOpenFile : public OdError
{
public:
    explicit OdError_CantOpenFile(const OdString& fileName);

    const OdString& fileName() const { return m_fileName; }
    OdString description() const override;

private:
    OdString m_fileName;
};

// The user cancelled. Raised by the input operations and caught by command
// dispatch; catch it before OdError, of which it is a kind.
class OdEdCancel : public OdError
{
public:
    OdEdCancel();
    OdString description() const override;
};

// The user entered one of the keywords a prompt offered instead of a value.
class OdEdKeyword : public OdError
{
public:
    OdEdKeyword(int keywordIndex, const OdString& keyword);

    int keywordIndex() const { return m_keywordIndex; }
    const OdString& keyword() const { return m_keyword; }

private:
    int m_keywordIndex;
    OdString m_keyword;
};

// Text given at a request that let the command read what it does not know
// itself (OdEd::kInpThrowOther).
class OdEdOtherInput : public OdError
{
public:
    explicit OdEdOtherInput(const OdString& text) : OdError(eExtendedError, text), m_text(text) {}

    const OdString& text() const { return m_text; }

private:
    OdString m_text;
};

// An empty answer (Enter) to a request that has no default to give: the
// command's "done". Raised by the application's user-input object.
class OdEdEmptyInput : public OdError
{
public:
    OdEdEmptyInput() : OdError(eExtendedError) {}
};

// The context an application attaches to an error (code eTxApplicationError):
// a number of the application's own and the application's name.
class OdErrorContext : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdErrorContext> cast(const OdRxObject* object);
    static OdSmartPtr<OdErrorContext> createContext(int number, const OdString& appName);

    OdErrorContext(int number = 0, const OdString& appName = OdString());

    int number() const { return m_number; }
    const OdString& appName() const { return m_appName; }

private:
    int m_number;
    OdString m_appName;
};
typedef OdSmartPtr<OdErrorContext> OdErrorContextPtr;

// The text of a result or message code with printf-style arguments, through
// the system services when they are installed, else from the library's own
// table ("Unknown message (code: N)" for a code it has no text for).
OdString odrxFormatMessage(unsigned int code, ...);

// The library's own English text of a code (the result codes and the few
// message codes the library's errors use), or nullptr.
const char* odrxBuiltInMessage(unsigned int code);
