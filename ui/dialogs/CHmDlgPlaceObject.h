#pragma once

// "Insert", "Attach External Reference", "Attach Image", "Attach PDF
// Underlay": a block chosen from the drawing's (or a file that must be
// there), the insertion point, a size above zero (the scale, or an image's
// width) and the rotation in degrees.

#include "ui/dialogs/CHmDlgStdForm.h"

class CHmDlgPlaceObject : public CHmDlgStdForm
{
    Q_OBJECT

public:
    enum Kind
    {
        kBlock,
        kDrawing,
        kImage,
        kPdf
    };
    struct Values
    {
        double x = 0.0;
        double y = 0.0;
        double size = 1.0;
        double rotation = 0.0;
    };

    // blocks: the drawing's blocks, for kBlock.
    CHmDlgPlaceObject(Kind kind, const QStringList& blocks, const QString& name, const Values& values,
                      QWidget* parent);

    // The block, or the file's absolute path.
    QString Name() const;
    Values Chosen() const;

private:
    QListWidget* m_blocks = nullptr;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_x;
    QLineEdit* m_y;
    QLineEdit* m_size;
    QLineEdit* m_rotation;
};
