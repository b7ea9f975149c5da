/*
 * Raises the drawing library's errors and puts them into words. An error stores its code and
 * details such as class names, a variable or a file name, and unless it was given its own message
 * the text is composed only when description() is called. That call goes through odrxFormatMessage
 * to formatMessageV, which hands the code to the system services when they are installed. Without
 * them the result table is searched first, then a short table of extra messages.
 */
#include "drawing/OdError.h"

#include "drawing/OdRxClass.h"
#include "drawing/OdRxInternal.h"
#include "drawing/OdRxSystemServices.h"

ODRX_DEFINE_CORE_MEMBERS(OdErrorContext)

namespace {

struct MessageText
{
    unsigned int code;
    // A printf format: whoever formats the code must pass exactly the arguments it names, in
    // order. 478 takes one wide string, 800 takes two, and the others take none.
    const char* text;
};

// Message codes beyond the result codes that the library's own errors word
// themselves with.
const MessageText kMessages[] = {
    {478, "System Variable \"%ls\""},
    {800, "Object of class %ls can't be cast to %ls."},
    {811, "Command canceled."},
    {812, "*Cancel*"},
};

} // namespace

const char* odrxBuiltInMessage(unsigned int code)
{
    // Result codes win: an entry of kMessages that shares its number with a worded result code
    // would not be reached.
    if (const char* text = odResultText(code))
        return text;
    for (const MessageText& m : kMessages) {
        if (m.code == code)
            return m.text;
    }
    return nullptr;
}

namespace {

// Once system services are installed their answer is returned as it is, with no second look in the
// built-in tables.
OdString formatMessageV(unsigned int code, va_list args)
{
    if (OdRxSystemServices* services = odrxSystemServices()) {
        // The services take a pointer to a va_list. Where va_list is an array type, the parameter
        // args has decayed to a pointer and its address would have the wrong type, so a local copy
        // is passed.
        va_list copy;
        va_copy(copy, args);
        OdString text = services->formatMessage(code, &copy);
        va_end(copy);
        return text;
    }
    const char* text = odrxBuiltInMessage(code);
    if (!text)
        return OdString().format("Unknown message (code: %u)", code);
    return OdString().formatV(text, args);
}

OdString className(const OdRxClass* rxClass)
{
    return rxClass ? rxClass->name() : OdString("(unregistered class)");
}

} // namespace

const char* odResultText(unsigned int code)
{
    // Each table row expands to one case, so two rows with the same value do not compile.
    switch (code) {
#define OD_RESULT_TEXT_CASE(name, value, text)                                                     \
    case value:                                                                                    \
        return text;
        OD_RESULT_TABLE(OD_RESULT_TEXT_CASE)
#undef OD_RESULT_TEXT_CASE
    default:
        return nullptr;
    }
}

// The three profile codes are added by hand because the table has no row for them; they have a
// name here but no text in odResultText.
const char* odResultName(unsigned int code)
{
    switch (code) {
#define OD_RESULT_NAME_CASE(name, value, text)                                                     \
    case value:                                                                                    \
        return #name;
        OD_RESULT_TABLE(OD_RESULT_NAME_CASE)
#undef OD_RESULT_NAME_CASE
    case eNoSuchProfile:
        return "eNoSuchProfile";
    case eProfileIsActive:
        return "eProfileIsActive";
    case eProfileNotRemoved:
        return "eProfileNotRemoved";
    default:
        return nullptr;
    }
}

OdString odrxFormatMessage(unsigned int code, ...)
{
    va_list args;
    va_start(args, code);
    OdString text = formatMessageV(code, args);
    va_end(args);
    return text;
}

// Either class may be null; the error then words it as "(unregistered class)".
void odThrowNotThatKindOfClass(const OdRxClass* objectClass, const OdRxClass* expected)
{
    throw OdError_NotThatKindOfClass(objectClass, expected);
}

void odThrowNullObjectPointer()
{
    throw OdError(eNullObjectPointer);
}

// ---- OdError -------------------------------------------------------------------

OdError::OdError(OdResult code) : m_code(code) {}

OdError::OdError(const OdString& message) : m_message(message), m_code(eExtendedError) {}

OdError::OdError(OdResult code, const OdString& message) : m_message(message), m_code(code) {}

OdError::OdError(OdResult code, const OdRxObject* context) : m_code(code), m_context(context) {}

OdError::~OdError() = default;

OdString OdError::description() const
{
    // An empty message counts as none, and the text of the code is used instead.
    if (!m_message.isEmpty())
        return m_message;
    return odrxFormatMessage(unsigned(m_code));
}

// The names are copied as strings here, so description() does not need the class objects any more.
OdError_NotThatKindOfClass::OdError_NotThatKindOfClass(const OdRxClass* objectClass,
                                                       const OdRxClass* expectedClass)
    : OdError(eNotThatKindOfClass)
    , m_objectClassName(className(objectClass))
    , m_expectedClassName(className(expectedClass))
{
}

// For classes A and B the built-in text gives: Object of class A can't be cast to B.
OdString OdError_NotThatKindOfClass::description() const
{
    return odrxFormatMessage(800, m_objectClassName.c_str(), m_expectedClassName.c_str());
}

OdError_InvalidIndex::OdError_InvalidIndex() : OdError(eInvalidIndex) {}

OdError_InvalidSysvarValue::OdError_InvalidSysvarValue(const OdString& name)
    : OdError(eInvalidInput), m_name(name)
{
}

// Joins two messages: for LTSCALE, the text of eInvalidInput is followed by: System Variable
// "LTSCALE".
OdString OdError_InvalidSysvarValue::description() const
{
    return odrxFormatMessage(eInvalidInput) + ": " + odrxFormatMessage(478, m_name.c_str());
}

OdError_FileNotFound::OdError_FileNotFound(const OdString& fileName)
    : OdError(eFileNotFound), m_fileName(fileName)
{
}

OdString OdError_FileNotFound::description() const
{
    // The name is appended, not passed through the format, so a percent sign in it stays as it is.
    return odrxFormatMessage(eFileNotFound) + ": " + m_fileName;
}

OdError_CantOpenFile::OdError_CantOpenFile(const OdString& fileName)
    : OdError(eCantOpenFile), m_fileName(fileName)
{
}

OdString OdError_CantOpenFile::description() const
{
    return odrxFormatMessage(eCantOpenFile) + ": " + m_fileName;
}

// The code is eExtendedError, as for OdEdKeyword and plain text errors, so handlers must tell a
// cancel by its type, not by code().
OdEdCancel::OdEdCancel() : OdError(eExtendedError) {}

OdString OdEdCancel::description() const
{
    return odrxFormatMessage(812);
}

// The keyword also serves as the base's message, so description() returns the keyword itself.
OdEdKeyword::OdEdKeyword(int keywordIndex, const OdString& keyword)
    : OdError(eExtendedError, keyword), m_keywordIndex(keywordIndex), m_keyword(keyword)
{
}

// ---- OdErrorContext -------------------------------------------------------------

OdErrorContext::OdErrorContext(int number, const OdString& appName)
    : m_number(number), m_appName(appName)
{
}

OdSmartPtr<OdErrorContext> OdErrorContext::createContext(int number, const OdString& appName)
{
    return OdRxObjectImpl<OdErrorContext>::createObject(number, appName);
}

void odThrowInvalidIndex()
{
    throw OdError_InvalidIndex();
}
