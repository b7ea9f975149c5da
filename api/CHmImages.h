#pragma once

// The image service of the add-on interface: images read from files through
// Qt's image readers, kept by library and name for the whole process, so
// that an image registered through one document's interface is known to all.
// What is kept is the decoded image: nothing refers to the file afterwards.

#include <QImage>
#include <QString>

class CHmImages
{
public:
    // Reads the file into the library under the name, with the caller's
    // type (not 0); a name already there is replaced. 0 when the file cannot
    // be read as an image, the library or name is empty or the type is 0.
    static int ZMLB_AddImageLib(const QString& library, const QString& name, const QString& file, short type);
    // The type given with the image; 0 when the library holds no such image.
    static short ZMLB_GetImageType(const QString& library, const QString& name);
    // Removes the image, or with an empty name the whole library; 0 when
    // nothing was there.
    static int ZMLB_DelImageLib(const QString& library, const QString& name);
    // The image, or a null image.
    static QImage Find(const QString& library, const QString& name);
};
