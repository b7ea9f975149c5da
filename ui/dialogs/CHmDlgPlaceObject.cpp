/*
 * Collects what is to be placed in a drawing, and where, on top of the CHmDlgStdForm fields. The
 * kind given to the constructor decides the title, the size label and whether a block list or a
 * file field is created. Exactly one of m_blocks and m_file is therefore non-null, and the check,
 * the focus and Name all branch on that. Callers read Name and Chosen once the dialog is accepted.
 */
#include "ui/dialogs/CHmDlgPlaceObject.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

namespace {

QString TitleOf(CHmDlgPlaceObject::Kind kind)
{
    switch (kind) {
    case CHmDlgPlaceObject::kBlock: return CHmDlgPlaceObject::tr("Insert");
    case CHmDlgPlaceObject::kDrawing: return CHmDlgPlaceObject::tr("Attach External Reference");
    case CHmDlgPlaceObject::kImage: return CHmDlgPlaceObject::tr("Attach Image");
    default: return CHmDlgPlaceObject::tr("Attach PDF Underlay");
    }
}

} // namespace

CHmDlgPlaceObject::CHmDlgPlaceObject(Kind kind, const QStringList& blocks, const QString& name, const Values& values,
                                     QWidget* parent)
    : CHmDlgStdForm(TitleOf(kind), parent)
{
    setObjectName(QStringLiteral("CHmDlgPlaceObject"));
    if (kind == kBlock)
        m_blocks = AddNames(tr("Block:"), blocks, name);
    else
        m_file = AddText(tr("File:"), name);
    m_x = AddReal(tr("Insertion point X:"), values.x);
    m_y = AddReal(tr("Insertion point Y:"), values.y);
    // A starting size of zero or less would be refused on OK, so it is replaced: -2 shows as 1.
    m_size = AddReal(kind == kImage ? tr("Width:") : tr("Scale:"), values.size > 0.0 ? values.size : 1.0);
    m_rotation = AddReal(tr("Rotation:"), values.rotation);
    // Runs after the base has read every number, so Real(m_size) is usable here. isFile is false
    // for a folder as well as for a missing path.
    SetCheck([this] {
        if (m_file && !QFileInfo(m_file->text().trimmed()).isFile())
            return tr("There is no file \"%1\".").arg(m_file->text().trimmed());
        return Real(m_size) > 0.0 ? QString() : tr("The size must be above zero.");
    });
    if (m_blocks)
        m_blocks->setFocus();
    else
        m_file->setFocus();
}

QString CHmDlgPlaceObject::Name() const
{
    // A relative path is resolved against the process's current directory. With an empty block
    // list nothing is selected and the name is empty.
    return m_blocks ? Selected(m_blocks) : QFileInfo(m_file->text().trimmed()).absoluteFilePath();
}

CHmDlgPlaceObject::Values CHmDlgPlaceObject::Chosen() const
{
    Values values;
    values.x = Real(m_x);
    values.y = Real(m_y);
    values.size = Real(m_size);
    values.rotation = Real(m_rotation);
    return values;
}
