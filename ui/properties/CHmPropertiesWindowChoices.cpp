// Choosing in the palette's lists: a point of a polyline or spline (its part
// rows and the marker in the drawing follow), a choice of a list of values
// or a value typed into one; and the viewport rows kept up with the view.

#include "ui/properties/CHmPropertiesWindow.h"
#include "ui/properties/CHmPropertiesWindowSupport.h"
#include "ui/properties/CHmVertexMarkerOverlay.h"
#include "ui/properties/HmApplyProperty.h"

#include "document/CHmHistoryStacks.h"
#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDb3dPolyline.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbVertex.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "ui/CHmUIServices.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using namespace HmPropertiesKeys;

// The first shown object's value of the property, empty when it cannot be
// read.
CHmVariant FirstValue(const OdDbObjectIdArray& ids, const CHmPropertyDescription& description)
{
    if (ids.empty())
        return CHmVariant();
    try {
        OdDbObjectPtr first = ids[0].openObject();
        return first.isNull() ? CHmVariant() : description.GetValue(first.get());
    } catch (const OdError&) {
        return CHmVariant();
    }
}

// Puts the entry last shown or set back into the box.
void RestoreChoice(QComboBox* box)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->property(kCommittedIndex).toInt());
    if (box->isEditable())
        box->setEditText(box->property(kCommittedText).toString());
}

// The point at index of a polyline (2-D or 3-D, with vertex objects or not)
// or of a spline's fit points; none for other objects or a point they do not
// have.
std::optional<OdGePoint3d> PointOf(const OdDbObject* object, int index)
{
    if (index < 0)
        return std::nullopt;
    if (auto* polyline = dynamic_cast<const OdDbPolyline*>(object)) {
        if (unsigned(index) >= polyline->numVerts())
            return std::nullopt;
        OdGePoint2d point;
        polyline->getPointAt(unsigned(index), point);
        return OdGePoint3d(point.x, point.y, polyline->elevation());
    }
    const bool is2d = dynamic_cast<const OdDb2dPolyline*>(object) != nullptr;
    if (is2d || dynamic_cast<const OdDb3dPolyline*>(object)) {
        OdDbObjectIteratorPtr it = is2d ? static_cast<const OdDb2dPolyline*>(object)->vertexIterator()
                                        : static_cast<const OdDb3dPolyline*>(object)->vertexIterator();
        for (int i = 0; !it->done(); it->step(), ++i) {
            if (i < index)
                continue;
            OdDbObjectPtr vertex = it->objectId().openObject();
            if (auto* v2 = dynamic_cast<const OdDb2dVertex*>(vertex.get()))
                return v2->position();
            if (auto* v3 = dynamic_cast<const OdDb3dPolylineVertex*>(vertex.get()))
                return v3->position();
            return std::nullopt;
        }
        return std::nullopt;
    }
    if (auto* spline = dynamic_cast<const OdDbSpline*>(object)) {
        OdGePoint3d point;
        if (spline->getFitPointAt(index, point) == eOk)
            return point;
    }
    return std::nullopt;
}

} // namespace

void CHmPropertiesWindow::PointChosen(QComboBox* list, const CHmPropertyDescription& description)
{
    // An entry past the object's points ("*VARIES*", or none) shows nothing
    // new and sets nothing.
    const int index = list->currentIndex();
    const CHmVariant points = FirstValue(m_ids, description);
    if (points.GetType() != CHmVariant::kCollection || index < 0
        || index >= int(points.GetCollection().elements.size())) {
        RestoreChoice(list);
        return;
    }
    const CHmString& guid = description.GetType().GetGUID();
    CHmPropertyChangeScope announce;
    for (const CHmString* part : CHmPropertyType::PartsOf(guid))
        ReadPropertyValue(index, *part);
    list->setProperty(kCommittedIndex, index);
    list->setToolTip(list->currentText());
    // The marker shows a vertex or a fit point; a control point is off the
    // curve and leaves it where it was.
    if (guid == CHmPropertyType::kSplineControlPointGUID)
        return;
    OdDbObjectPtr first = m_ids[0].openObject();
    SelectVertex(first.get(), index);
}

void CHmPropertiesWindow::ChoiceChosen(QComboBox* box, const CHmPropertyDescription& description, int index)
{
    const CHmVariant current = FirstValue(m_ids, description);
    if (current.GetType() != CHmVariant::kCollection)
        return;
    const CHmVariantCollection& choices = current.GetCollection();
    // "*VARIES*" has no choice behind it.
    if (index < 0 || index >= int(choices.elements.size())) {
        RestoreChoice(box);
        return;
    }
    if (ApplyValue(description, CHmVariant(choices.elements[size_t(index)])) != kHmPropertyOk) {
        RestoreChoice(box);
        return;
    }
    box->setProperty(kCommittedIndex, index);
    box->setProperty(kCommittedText, box->itemText(index));
    Invalidate();
}

void CHmPropertiesWindow::ComboBoxEditingFinished()
{
    auto* box = sender() ? qobject_cast<QComboBox*>(sender()->parent()) : nullptr;
    const CHmPropertyDescription* description = DescriptionOf(box);
    if (!box || !description || m_ids.empty())
        return;
    const QString text = box->currentText();
    // Return and the loss of focus both finish an edit: the second finds
    // nothing new.
    if (text == box->property(kCommittedText).toString())
        return;
    const int index = box->currentIndex();
    if (index >= 0 && text == box->itemText(index)) {
        ChoiceChosen(box, *description, index);
        return;
    }
    const CHmVariant current = FirstValue(m_ids, *description);
    if (current.GetType() != CHmVariant::kCollection)
        return;
    // A typed value is read as the list's values are: an angle in the
    // drawing's angle units, a length in its linear units.
    const std::vector<CHmVariantCollectionElement>& choices = current.GetCollection().elements;
    const int type = choices.empty() ? CHmVariant::kReal : choices.front().GetValue().GetType();
    CHmVariant typed;
    double real = 0.0;
    if (description->GetType().GetGUID() == CHmPropertyType::kAngleGUID) {
        if (m_units.ParseAngle(text, real))
            typed = CHmVariant(real);
    } else if (type == CHmVariant::kReal) {
        if (description->GetType().IsLength() ? m_units.ParseLength(text, real)
                                              : CHmPropertyUnits::ParseReal(text, real))
            typed = CHmVariant(real, description->GetType().IsLength());
    } else if (type == CHmVariant::kString) {
        typed = CHmVariant(text);
    }
    if (typed.IsEmpty()) {
        Report(tr("Invalid value for %1: %2").arg(description->GetName().qstring(), text));
        RestoreChoice(box);
        return;
    }
    const CHmVariantCollectionElement choice(CHmVariant(int32_t(-1)), typed);
    if (ApplyValue(*description, CHmVariant(choice)) != kHmPropertyOk) {
        RestoreChoice(box);
        return;
    }
    box->setProperty(kCommittedText, text);
    Invalidate();
}

void CHmPropertiesWindow::SelectVertex(const OdDbObject* object, int index)
{
    CHmDocument* document = HmUI::ActiveDocument();
    CHmPLineVertexHistory* stack = CHmVertexMarkerOverlay::History(document);
    if (!stack || !object)
        return;
    const std::optional<OdGePoint3d> point = PointOf(object, index);
    if (!point)
        return;
    CHmPLineVertexInfo marker;
    marker.polylineId = object->objectId();
    marker.vertexIndex = index;
    marker.position = *point;
    marker.drawn = true;
    // The newest entry is the marker: it replaces the one shown before.
    if (!stack->IsEmpty())
        stack->Pop();
    stack->Push(marker);
    m_markerDocument = document;
    CHmVertexMarkerOverlay::Refresh(document);
}

void CHmPropertiesWindow::MarkerOff()
{
    // The drawing the marker was put on may no longer be the active one.
    CHmDocument* active = HmUI::ActiveDocument();
    for (CHmDocument* document : {m_markerDocument, active}) {
        if (!document || !HmUI::IsOpen(document))
            continue;
        CHmPLineVertexHistory* stack = CHmVertexMarkerOverlay::History(document);
        if (!stack || stack->IsEmpty())
            continue;
        CHmPLineVertexInfo off = static_cast<const CHmPLineVertexInfo&>(stack->Top());
        if (!off.drawn)
            continue;
        off.drawn = false;
        stack->Pop();
        stack->Push(off);
        CHmVertexMarkerOverlay::Refresh(document);
    }
    m_markerDocument = nullptr;
}

void CHmPropertiesWindow::RefreshViewportRows(const OdDbObject* viewport)
{
    if (!m_collection || !viewport)
        return;
    const CHmString* rows[] = {&CHmPropertyType::kWidthGUID, &CHmPropertyType::kHeightGUID,
                               &CHmPropertyType::kCoordinateXGUID, &CHmPropertyType::kCoordinateYGUID,
                               &CHmPropertyType::kCoordinateZGUID};
    for (int i = 0; i < m_collection->GetCount(); ++i) {
        const CHmPropertyDescription* description = m_collection->GetAt(i);
        const QString guid = description->GetType().GetGUID().qstring();
        if (guid.isEmpty())
            continue;
        for (const CHmString* row : rows) {
            if (guid.compare(row->qstring(), Qt::CaseInsensitive) != 0)
                continue;
            QWidget* editor = FindEditor(guid);
            try {
                if (editor)
                    ShowValue(editor, *description, description->GetValue(viewport), false);
            } catch (const OdError&) {
                // a value that cannot be read keeps its row as it was
            }
        }
    }
}
