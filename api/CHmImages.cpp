#include "api/CHmImages.h"

#include <QImageReader>
#include <QMap>
#include <QPair>

namespace {

struct Entry
{
    QImage image;
    short type;
};

// Library and image names compare without regard to case, as file names of
// the platforms the modules come from do.
using Key = QPair<QString, QString>;

QMap<Key, Entry>& Images()
{
    static QMap<Key, Entry> images;
    return images;
}

Key KeyOf(const QString& library, const QString& name)
{
    return Key(library.toUpper(), name.toUpper());
}

} // namespace

int CHmImages::ZMLB_AddImageLib(const QString& library, const QString& name, const QString& file, short type)
{
    if (library.isEmpty() || name.isEmpty() || file.isEmpty() || type == 0)
        return 0;
    QImageReader reader(file);
    // Qt's readers refuse images past their allocation limit instead of
    // taking all memory for a file that claims a huge size.
    const QImage image = reader.read();
    if (image.isNull())
        return 0;
    Images().insert(KeyOf(library, name), Entry{image, type});
    return 1;
}

short CHmImages::ZMLB_GetImageType(const QString& library, const QString& name)
{
    const auto found = Images().constFind(KeyOf(library, name));
    return found == Images().constEnd() ? short(0) : found->type;
}

int CHmImages::ZMLB_DelImageLib(const QString& library, const QString& name)
{
    if (!name.isEmpty())
        return Images().remove(KeyOf(library, name)) > 0 ? 1 : 0;
    int removed = 0;
    for (auto at = Images().begin(); at != Images().end();) {
        if (at.key().first == library.toUpper()) {
            at = Images().erase(at);
            ++removed;
        } else {
            ++at;
        }
    }
    return removed > 0 ? 1 : 0;
}

QImage CHmImages::Find(const QString& library, const QString& name)
{
    return Images().value(KeyOf(library, name)).image;
}
