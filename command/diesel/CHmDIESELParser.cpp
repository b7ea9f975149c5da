/*
 * Evaluates text in which calls of the form $(name,argument,...) stand among literal characters.
 * EvaluateText copies the literal part and passes each call to EvaluateCall, which splits it into
 * pieces, evaluates the first as the function's name and gives the others to the handler
 * unevaluated. Errors appear as markers in the output, while the result codes travel up to
 * m_succeeded. A drawing made by Database is shared by the calls of one evaluation and released at
 * its end.
 */
#include "command/diesel/CHmDIESELParser.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"

#include <exception>
#include <iterator>

namespace {

// Appended after the size limit is reached, so the output may exceed kMaxText by the length of
// this marker.
const QLatin1String kOverflow(" $(++)");
const QLatin1String kUnbalanced("$?");

struct FunctionEntry
{
    const char* name;
    CHmDIESELParser::Handler handler;
};

// True when the evaluation should echo its input and result: a parser that
// is not quiet, MENUECHO with bit 8, and an active document to print to.
CHmDocument* EchoDocument(bool quiet)
{
    if (quiet)
        return nullptr;
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return nullptr;
    CHmAppVariables* variables = services->GetAppVariables();
    if (!variables || (variables->GetInt(OdString(u"MENUECHO")) & 0x8) == 0)
        return nullptr;
    return HmActiveDocument();
}

} // namespace

CHmDIESELParser::CHmDIESELParser(CHmDocument* document, bool quiet) : m_document(document), m_quiet(quiet) {}

CHmDIESELParser::~CHmDIESELParser() = default;

CHmString CHmDIESELParser::EvaluateDiesel(const CHmString& text)
{
    OdResBufPtr unused;
    return EvaluateDiesel(text, unused);
}

// The second parameter is not touched. The output text is passed by reference, which is how the
// part produced before an exception survives.
CHmString CHmDIESELParser::EvaluateDiesel(const CHmString& text, OdResBufPtr&)
{
    if (CHmDocument* echo = EchoDocument(m_quiet)) {
        GetHmSystemServices()->PrintLine(CHmString("$M= input:"), echo);
        GetHmSystemServices()->PrintLine(text, echo);
    }
    QString out;
    try {
        m_succeeded = EvaluateText(text.qstring(), out);
    } catch (const OdError&) {
        // Whatever was produced before the error stands, as after a marker.
        m_succeeded = false;
    } catch (const std::exception&) {
        m_succeeded = false;
    }
    // The default drawing lives for one evaluation only.
    m_ownDatabase.release();
    // The trace line ends: what the macro does next starts a line of its own.
    if (CHmDocument* echo = EchoDocument(m_quiet))
        GetHmSystemServices()->PrintLine(CHmString("$M= output:") + CHmString(out) + CHmString("\n"), echo);
    return CHmString(out);
}

// False when a quote is left open, when a call fails or leaves a marker, or when a call's result
// does not fit. Evaluation ends at the first such call, and the text after it is dropped.
bool CHmDIESELParser::EvaluateText(const QString& text, QString& out)
{
    const int length = int(text.size());
    int pos = 0;
    bool quoted = false;
    for (;;) {
        // Literal text up to the next call outside quotes.
        while (pos < length) {
            const QChar ch = text.at(pos);
            if (ch == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one: "a""b" gives a"b. Outside quotes
                // the same pair just opens and closes, and gives nothing.
                if (quoted && pos + 1 < length && text.at(pos + 1) == QLatin1Char('"')) {
                    if (out.size() >= kMaxText) {
                        out += kOverflow;
                        return true;
                    }
                    out += ch;
                    pos += 2;
                    continue;
                }
                quoted = !quoted;
                ++pos;
                continue;
            }
            // Within quotes "$(" is ordinary text, which lets a macro show a call without running
            // it.
            if (!quoted && ch == QLatin1Char('$') && pos + 1 < length && text.at(pos + 1) == QLatin1Char('('))
                break;
            if (out.size() >= kMaxText) {
                out += kOverflow;
                return true;
            }
            out += ch;
            ++pos;
        }
        if (pos >= length)
            return !quoted;

        pos += 2;
        QString call;
        const int result = EvaluateCall(text, pos, call);
        if (result == kFailed) {
            out += kUnbalanced;
            return false;
        }
        // Checked before appending, so a result that is too long is replaced whole by the marker
        // and not cut.
        if (out.size() + call.size() > kMaxText) {
            out += kOverflow;
            return false;
        }
        out += call;
        if (result == kMarked)
            return false;
    }
}

// On entry pos is just past "$("; unless the result is kFailed, it ends just past the matching
// parenthesis. For $(+,1,$(*,2,3)) the pieces are "+", "1" and "$(*,2,3)", since the inner commas
// lie at depth 1. kFailed leaves out unset, and the caller writes its own marker; kMarked means
// out already holds one.
int CHmDIESELParser::EvaluateCall(const QString& text, int& pos, QString& out)
{
    // Split up to the matching parenthesis at commas outside quotes and
    // nested parentheses. Quotes are dropped here; doubled ones inside
    // quotes give one, so a piece can carry quotes to its own evaluation.
    const int length = int(text.size());
    std::array<QString, kMaxPieces> pieces;
    int pieceCount = 1;
    int total = 0;
    int depth = 0;
    bool quoted = false;
    for (;;) {
        if (pos >= length)
            return kFailed;
        const QChar ch = text.at(pos);
        if (ch == QLatin1Char('"')) {
            // Steps over both quotes, then falls through to the append below, which adds one.
            if (quoted && pos + 1 < length && text.at(pos + 1) == QLatin1Char('"')) {
                pos += 2;
            } else {
                quoted = !quoted;
                ++pos;
                continue;
            }
        } else if (!quoted) {
            if (ch == QLatin1Char('(')) {
                ++depth;
            } else if (ch == QLatin1Char(')')) {
                if (depth == 0) {
                    ++pos;
                    break;
                }
                --depth;
            } else if (ch == QLatin1Char(',') && depth == 0) {
                // The name takes up a piece too, so a call can have at most kMaxPieces - 1
                // arguments.
                if (pieceCount == kMaxPieces)
                    return kFailed;
                ++pieceCount;
                ++pos;
                continue;
            }
            ++pos;
        } else {
            ++pos;
        }
        // Counts the characters of all pieces together; separating commas and dropped quotes are
        // left out.
        if (++total > kMaxText)
            return kFailed;
        pieces[size_t(pieceCount - 1)] += ch;
    }

    QString name;
    // The name is itself evaluated, so a nested call may produce it. If that goes wrong, the whole
    // call fails.
    if (!EvaluateText(pieces[0], name))
        return kFailed;
    name = name.toUpper();
    const Handler handler = FindHandler(name);
    if (!handler) {
        out = QStringLiteral(" $(%1)?? ").arg(name);
        return kMarked;
    }
    Arguments args;
    // Arguments are numbered without the name: piece 1 becomes argument 0.
    for (int i = 1; i < pieceCount; ++i)
        args[size_t(i - 1)] = pieces[size_t(i)];
    QString result;
    switch ((this->*handler)(pieceCount - 1, args, result)) {
    case kDone:
        out = result;
        return kDone;
    case kMarked:
        out = result;
        return kMarked;
    default:
        out = QStringLiteral(" $(%1,?\?) ").arg(name);
        return kMarked;
    }
}

CHmDIESELParser::Handler CHmDIESELParser::FindHandler(const QString& name)
{
    // Searched in this order by exact comparison with the upper-cased name.
    static const FunctionEntry table[] = {
        {"+", &CHmDIESELParser::Add},
        {"-", &CHmDIESELParser::Subtract},
        {"*", &CHmDIESELParser::Multiply},
        {"/", &CHmDIESELParser::Divide},
        {"=", &CHmDIESELParser::Equal},
        {"<", &CHmDIESELParser::Less},
        {">", &CHmDIESELParser::Greater},
        {"!=", &CHmDIESELParser::NotEqual},
        {"<=", &CHmDIESELParser::LessOrEqual},
        {">=", &CHmDIESELParser::GreaterOrEqual},
        {"AND", &CHmDIESELParser::And},
        {"EQ", &CHmDIESELParser::Eq},
        {"EVAL", &CHmDIESELParser::Eval},
        {"FIX", &CHmDIESELParser::Fix},
        {"IF", &CHmDIESELParser::If},
        {"INDEX", &CHmDIESELParser::Index},
        {"NTH", &CHmDIESELParser::Nth},
        {"OR", &CHmDIESELParser::Or},
        {"STRFILL", &CHmDIESELParser::StrFill},
        {"STRLEN", &CHmDIESELParser::StrLen},
        {"SUBSTR", &CHmDIESELParser::SubStr},
        {"UPPER", &CHmDIESELParser::Upper},
        {"XOR", &CHmDIESELParser::Xor},
        {"EDTIME", &CHmDIESELParser::EdTime},
        {"GETENV", &CHmDIESELParser::GetEnv},
        {"TIME", &CHmDIESELParser::Time},
        {"GETVAR", &CHmDIESELParser::GetVar},
    };
    for (const FunctionEntry& entry : table)
        if (name == QLatin1String(entry.name))
            return entry.handler;
    return nullptr;
}

// The document's own drawing comes first. Without one, a default drawing is made at the first
// request and reused until the evaluation ends. The result is null when there are no host services
// to make it, so callers have to check.
OdDbDatabase* CHmDIESELParser::Database()
{
    if (m_document)
        if (auto* database = dynamic_cast<OdDbDatabase*>(m_document->GetHmDatabase()))
            return database;
    if (m_ownDatabase.isNull())
        if (OdDbHostAppServices* host = oddbCurrentHostAppServices())
            m_ownDatabase = host->createDatabase(true, OdDb::MeasurementValue(0));
    return m_ownDatabase.get();
}
