// The "action" elements of an action-macro file, one per saveable record.

#include "command/actions/CHmActionRecordsImpl.h"
#include "command/actions/HmActionMacroFile.h"

#include <QCoreApplication>
#include <QDomDocument>

namespace {

QString Tr(const char* text)
{
    // The context name is the key under which the translations are looked up, so it has to stay
    // the same for them to be found.
    return QCoreApplication::translate("CHmActionSaver", text);
}

int IntegerAttribute(const QDomElement& element, const char* name)
{
    // Missing or not a number reads as 0.
    return element.attribute(QLatin1String(name)).toInt();
}

QString TextAttribute(const QDomElement& element, const char* name)
{
    // A missing attribute reads as empty text, so callers that must tell missing from empty ask
    // hasAttribute first.
    return element.attribute(QLatin1String(name));
}

OdResBufPtr ResultAttribute(const QDomElement& element)
{
    // No attribute means no result, matching WriteResult, which writes none for null. Data too
    // short to hold a type code also ends as null.
    if (!element.hasAttribute(QStringLiteral("result")))
        return OdResBufPtr();
    return CHmActionSaver::DeserializeResultItem(CHmActionSaver::FromBase64(TextAttribute(element, "result")));
}

// Writes the result attribute; false when the item has no form in the file.
bool WriteResult(QDomElement& element, const OdResBufPtr& result, const QString& what, CHmString& problem)
{
    // Having no result is valid and is recorded by leaving the attribute out.
    if (result.isNull())
        return true;
    QByteArray bytes;
    if (!CHmActionSaver::SerializeResultItem(result.get(), bytes)) {
        // The message is filled in only on failure, with the numeric type code so that the refused
        // value can be identified.
        problem = Tr("The %1 holds a value of type %2 that cannot be saved.").arg(what).arg(result->restype());
        return false;
    }
    element.setAttribute(QStringLiteral("result"), CHmActionSaver::ToBase64(bytes));
    return true;
}

} // namespace

// ---- command ------------------------------------------------------------------------------

bool CHmUserCommandImpl::SaveXml(QDomElement& element, CHmString& problem) const
{
    element.setAttribute(QStringLiteral("type"), QStringLiteral("command"));
    // Only the global name goes into the file; a null name is written as empty text.
    element.setAttribute(QStringLiteral("name"), m_globalName.isNull() ? QString() : m_globalName->getString().qString());
    // Written only when set, because LoadXml goes by the attribute's presence: a written "0" would
    // read back as true.
    if (m_actionMacro)
        element.setAttribute(QStringLiteral("action_macro"), QStringLiteral("1"));
    if (m_restoreSelection)
        element.setAttribute(QStringLiteral("restore_selection"), QStringLiteral("1"));
    // The children become elements inside this one, so nested commands nest in the file too. A
    // child that cannot be saved makes the whole command fail, with its problem passed up.
    return HmWriteActionElements(element, m_children, problem);
}

void CHmUserCommandImpl::LoadXml(const QDomElement& element)
{
    const OdString name(TextAttribute(element, "name"));
    // Both names get the text of the one saved name, but as separate items, so neither record
    // field aliases the other.
    m_globalName = OdResBuf::newRb(OdResBuf::kRtString, name);
    m_localName = OdResBuf::newRb(OdResBuf::kRtString, name);
    // Presence is what counts for the one, the value for the other.
    m_actionMacro = element.hasAttribute(QStringLiteral("action_macro"));
    // A missing attribute gives 0 and therefore false, and "0" is false as well.
    m_restoreSelection = IntegerAttribute(element, "restore_selection") != 0;
    m_children = HmReadActionElements(element);
}

// ---- input --------------------------------------------------------------------------------

bool CHmUserInteractionImpl::SaveXml(QDomElement& element, CHmString& problem) const
{
    element.setAttribute(QStringLiteral("type"), QStringLiteral("input"));
    element.setAttribute(QStringLiteral("mode"), m_inputKind);
    element.setAttribute(QStringLiteral("return_status"), m_returnStatus);
    if (!m_rawInput.isEmpty())
        element.setAttribute(QStringLiteral("raw_input"), m_rawInput.qstring());
    // The result is tried last, so on failure the element already carries the other attributes and
    // is incomplete; the caller must not keep it.
    return WriteResult(element, m_result, Tr("answer to a prompt"), problem);
}

void CHmUserInteractionImpl::LoadXml(const QDomElement& element)
{
    m_inputKind = IntegerAttribute(element, "mode");
    m_returnStatus = IntegerAttribute(element, "return_status");
    // Needed beside the result because playback of an angle prefers the typed text over the stored
    // number.
    m_rawInput = TextAttribute(element, "raw_input");
    m_result = ResultAttribute(element);
}

// ---- selection ----------------------------------------------------------------------------

bool CHmUserSelectionImpl::SaveXml(QDomElement& element, CHmString& problem) const
{
    element.setAttribute(QStringLiteral("type"), QStringLiteral("selection"));
    element.setAttribute(QStringLiteral("mode"), m_selectionKind);
    element.setAttribute(QStringLiteral("return_status"), m_returnStatus);
    // Checked before the interactions are written, so a value that cannot be saved stops the work
    // before child elements are added.
    if (!WriteResult(element, m_result, Tr("selection"), problem))
        return false;
    // DOM elements have to be created by the document they will belong to.
    QDomDocument document = element.ownerDocument();
    for (size_t i = 0; i < m_modes.size(); ++i) {
        QDomElement interaction = document.createElement(QStringLiteral("interaction"));
        // Mode and points are taken by the same index from the two parallel lists.
        interaction.setAttribute(QStringLiteral("mode"), m_modes[i]);
        const OdArray<OdGePoint3d>& points = m_points[i];
        for (OdArray<OdGePoint3d>::size_type p = 0; p < points.size(); ++p) {
            QByteArray bytes;
            // Each point is wrapped in a result item to share the binary form of the result
            // attribute: a 4-byte type code and three 8-byte coordinates, 28 bytes or 40 Base64
            // characters. The point type has a form in the file, so it is not refused.
            const OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtPoint3d, points[p]);
            SerializeResultItem(item.get(), bytes);
            QDomElement point = document.createElement(QStringLiteral("point"));
            point.setAttribute(QStringLiteral("data"), ToBase64(bytes));
            interaction.appendChild(point);
        }
        // Appended in recorded order, which is the order BuildReplayInput follows after loading.
        element.appendChild(interaction);
    }
    return true;
}

void CHmUserSelectionImpl::LoadXml(const QDomElement& element)
{
    m_selectionKind = IntegerAttribute(element, "mode");
    m_returnStatus = IntegerAttribute(element, "return_status");
    m_result = ResultAttribute(element);
    // AddInteraction appends to both lists, so both are emptied first; otherwise loading into a
    // used record would mix old and new interactions.
    m_modes.clear();
    m_points.clear();
    for (QDomElement interaction = element.firstChildElement(QStringLiteral("interaction"));
         !interaction.isNull(); interaction = interaction.nextSiblingElement(QStringLiteral("interaction"))) {
        OdArray<OdGePoint3d> points;
        for (QDomElement point = interaction.firstChildElement(QStringLiteral("point")); !point.isNull();
             point = point.nextSiblingElement(QStringLiteral("point"))) {
            if (!point.hasAttribute(QStringLiteral("data")))
                continue;
            // Data that is not a point comes only from an edited file: skipped.
            const OdResBufPtr item = DeserializeResultItem(FromBase64(TextAttribute(point, "data")));
            // The type is checked before getPoint3d because the decoded item can be of another
            // kind, such as a string.
            if (!item.isNull() && item->restype() == OdResBuf::kRtPoint3d)
                points.append(item->getPoint3d());
        }
        // Added even when no points were read, since keyword modes such as "_ALL" have none.
        AddInteraction(IntegerAttribute(interaction, "mode"), points);
    }
}

// ---- property change ----------------------------------------------------------------------

bool CHmPropertyChangedImpl::SaveXml(QDomElement& element, CHmString& problem) const
{
    // An object id in a value is a number of this run only: it would read
    // back as some other object, or none.
    for (const QByteArray* bytes : {&m_value, &m_tag}) {
        // Both the value and the tag are checked before the first attribute is set, so a refused
        // change leaves the element untouched.
        CHmVariant variant;
        // Bytes that do not load as a variant are not refused; they are written as they stand.
        if (variant.Load(*bytes) && variant.GetType() == CHmVariant::kObjectId) {
            problem = Tr("The change of property \"%1\" refers to an object and cannot be saved.")
                          .arg(m_name.qstring());
            return false;
        }
    }
    element.setAttribute(QStringLiteral("type"), QStringLiteral("property"));
    element.setAttribute(QStringLiteral("name"), m_name.qstring());
    element.setAttribute(QStringLiteral("category"), m_category.qstring());
    // Stored as the raw variant bytes, so loading needs no knowledge of the value's type.
    element.setAttribute(QStringLiteral("value"), ToBase64(m_value));
    element.setAttribute(QStringLiteral("tag"), ToBase64(m_tag));
    return true;
}

void CHmPropertyChangedImpl::LoadXml(const QDomElement& element)
{
    // The object's class and handle are not part of the file, so in a newly created record they
    // stay null and 0 after loading.
    m_name = TextAttribute(element, "name");
    m_category = TextAttribute(element, "category");
    m_value = FromBase64(TextAttribute(element, "value"));
    m_tag = FromBase64(TextAttribute(element, "tag"));
}
