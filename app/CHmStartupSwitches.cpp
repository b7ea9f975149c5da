/*
 * Turns the start-up arguments into stored values and flags and, separately, splits a raw 8-bit
 * command line into arguments. The constructor walks the list once, looks the arguments up in the
 * switch table and hands them to ApplySwitch, holding back a switch that needs a value until the
 * next argument arrives. Script and drawing names are kept as given at that point; the file search
 * waits until a getter asks, so the system services may be set after parsing. The search then
 * replaces the stored name by its result.
 */
#include "app/CHmStartupSwitches.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmKernel.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <iterator>

namespace {

struct SwitchName
{
    const char* name;
    int code;
};

// Compared in this order.
const SwitchName kSwitches[] = {
    {"b", CHmStartupSwitches::kScript},      {"m", CHmStartupSwitches::kScript},
    {"t", CHmStartupSwitches::kT},           {"c", CHmStartupSwitches::kC},
    {"v", CHmStartupSwitches::kV},           {"s", CHmStartupSwitches::kS},
    {"r", CHmStartupSwitches::kR},           {"nologo", CHmStartupSwitches::kNoLogo},
    {"p", CHmStartupSwitches::kProfile},     {"nossm", CHmStartupSwitches::kNoSsm},
    {"set", CHmStartupSwitches::kSet},       {"w", CHmStartupSwitches::kW},
    {"pl", CHmStartupSwitches::kPl},         {"ia", CHmStartupSwitches::kIgnoreAll},
    {"sa", CHmStartupSwitches::kShowAll},    {"i", CHmStartupSwitches::kMinimized},
    {"d", CHmStartupSwitches::kDrawing},     {"embedding", CHmStartupSwitches::kEmbedding},
    {"perfmon", CHmStartupSwitches::kPerfMon}, {"h", CHmStartupSwitches::kHidden},
    {"recover", CHmStartupSwitches::kRecover}};

// The constructor applies these codes at once, without a value. A new flag code has to be listed
// here as well, or it would wait for a value and swallow the next argument.
bool IsFlag(int code)
{
    switch (code) {
    case CHmStartupSwitches::kR:
    case CHmStartupSwitches::kNoLogo:
    case CHmStartupSwitches::kNoSsm:
    case CHmStartupSwitches::kIgnoreAll:
    case CHmStartupSwitches::kShowAll:
    case CHmStartupSwitches::kMinimized:
    case CHmStartupSwitches::kEmbedding:
    case CHmStartupSwitches::kPerfMon:
    case CHmStartupSwitches::kHidden:
    case CHmStartupSwitches::kRecover:
        return true;
    default:
        return false;
    }
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmStartupSwitches", text);
}

} // namespace

CHmStartupSwitches::CHmStartupSwitches(const QStringList& arguments, CHmSystemServices* services)
    : m_services(services)
{
    SetWorkingDirPath(CHmString());
    int pending = kNone;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& text = arguments[i];
        m_currentIndex = i;
        if (pending == kNone) {
            // With "/b run.scr plan.dwg", "/b" makes kScript pending, "run.scr" is stored and
            // clears it, and "plan.dwg" is then scanned afresh and taken as the drawing.
            int code = ScanStartupSwitch(text);
            if (code == kNone) {
                // An unknown name after "/" also ends here, so an absolute path such as
                // "/home/plan.dwg" is a drawing. Of several plain arguments the last one stays.
                code = kDrawing;
                ApplySwitch(code, text);
            } else if (IsFlag(code)) {
                ApplySwitch(code, QString());
            } else {
                pending = code;
            }
            continue;
        }
        // A refused value leaves the switch waiting for the next argument.
        if (!ApplySwitch(pending, text))
            m_errors.push_back(CHmString::formatted("Invalid arguments for parameter %s",
                                                    text.toUtf8().constData()));
    }
    m_currentIndex = -1;
}

CHmStartupSwitches::~CHmStartupSwitches() = default;

// The whole name must match, so "/pl" is not taken for "/p". A lone "-" is too short to be a
// switch.
int CHmStartupSwitches::ScanStartupSwitch(const QString& argument)
{
    if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-')))
        return kNone;
    const QStringView name = QStringView(argument).mid(1);
    for (const SwitchName& entry : kSwitches)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.code;
    return kNone;
}

// The code is cleared through the reference, which is how the constructor learns that its pending
// switch has been served.
bool CHmStartupSwitches::ApplySwitch(int& code, const QString& value)
{
    if (!value.isEmpty() && ScanStartupSwitch(value) != kNone)
        return false;
    switch (code) {
    case kScript:
        m_scriptFile = value;
        m_scriptNamed = !value.isEmpty();
        break;
    case kT: m_t = value; break;
    case kC: m_c = value; break;
    case kV: m_v = value; break;
    case kS:
        // A second "s" replaces the earlier list. Empty parts are dropped: "a;;b" gives two paths.
        m_supportPaths.clear();
        for (const QString& path : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            m_supportPaths.emplace_back(path);
        break;
    case kR: m_r = true; break;
    case kNoLogo: m_noLogo = true; break;
    case kProfile: m_profileName = value; break;
    case kNoSsm: m_noSsm = true; break;
    case kSet: m_set = value; break;
    case kW: m_w = value; break;
    case kPl: m_pl = value; break;
    case kIgnoreAll: m_ignoreAll = true; break;
    case kShowAll: m_ignoreAll = false; break;
    case kMinimized: m_startMinimized = true; break;
    case kEmbedding: m_embedding = true; break;
    case kPerfMon: m_performance = true; break;
    case kHidden: m_startHidden = true; break;
    case kRecover: m_recover = true; break;
    case kDrawing: {
        // Resolve later overwrites m_drawingFile with the found path, or empties it;
        // m_drawingArgument keeps the text as typed.
        m_drawingFile = value;
        m_drawingArgument = value;
        m_drawingIndex = m_currentIndex;
        if (!value.isEmpty() && HmRegularFile::Exists(value))
            SetWorkingDirPath(QFileInfo(value).absolutePath());
        break;
    }
    default:
        break;
    }
    code = kNone;
    return true;
}

const CHmString& CHmStartupSwitches::GetScriptFile()
{
    return Resolve(kScriptMember, m_scriptFile);
}

std::optional<CHmString> CHmStartupSwitches::TakeScriptFile()
{
    if (!m_scriptNamed || m_scriptTaken)
        return std::nullopt;
    // This has to be a copy: GetScriptFile returns a reference to the member that the next line
    // empties.
    const CHmString script = GetScriptFile();
    ClearScriptFile();
    return script;
}

const CHmString& CHmStartupSwitches::GetDrawingFile()
{
    return Resolve(kDrawingMember, m_drawingFile);
}

// The member is marked as resolved after its first search, found or not, so the search and its
// message box come once. Without services nothing is marked, and a later call can still search.
const CHmString& CHmStartupSwitches::Resolve(Member member, CHmString& value)
{
    if (m_resolved.count(member) || value.isEmpty() || !m_services)
        return value;
    CHmString found;
    // The search is told not to report a missing file, because the message box below does so.
    m_services->FindFile(found, value, false, nullptr, CHmSystemServices::kDefault);
    if (found.isEmpty()) {
        const QString text = member == kScriptMember ? Tr("Cannot find script %1")
                                                     : Tr("Cannot find drawing %1.");
        // A name whose bytes were not UTF-8 is told as such: no search finds it.
        const QString refusal = HmRegularFile::Refusal(value.qstring());
        m_services->MessageBox(refusal.isEmpty() ? text.arg(HmFileName::Shown(value.qstring())) : refusal, Tr("Error"),
                               CHmSystemServices::kMbOk);
    }
    value = found;
    m_resolved.insert(member);
    return value;
}

// For example, a "b c" d gives firstArgument, then a, b c and d. An opening quote does not end the
// piece before it, so ab"cd" gives abcd. A zero byte inside the text ends the splitting there.
QList<QByteArray> SplitCommandLine(const QByteArray& text, const QByteArray& firstArgument)
{
    QList<QByteArray> arguments{firstArgument};
    bool inQuotes = false;
    bool escape = false;
    bool endedByQuote = false;
    QByteArray piece;
    const auto endPiece = [&] {
        arguments.append(piece);
        piece.clear();
    };
    // The terminating zero is walked as well: it ends the last piece.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char byte = i < text.size() ? text[i] : '\0';
        if (byte == '\0') {
            if (!(endedByQuote && piece.isEmpty()))
                endPiece();
            break;
        }
        // Both marks last for one byte. A blank after a closing quote therefore clears
        // endedByQuote, and the end of the text then adds an empty piece.
        const bool literal = escape;
        escape = false;
        endedByQuote = false;
        if (!literal && byte == '\\') {
            escape = true;
            continue;
        }
        if (!literal && byte == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes) {
                endPiece();
                endedByQuote = true;
            }
            continue;
        }
        if (!literal && byte == ' ' && !inQuotes) {
            if (!piece.isEmpty())
                endPiece();
            continue;
        }
        piece.append(byte);
    }
    return arguments;
}
