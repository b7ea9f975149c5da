/*
 * Turns module texts into QStrings and back, builds string-record lists and looks up the current
 * profile's folders. Input passes through Text; results leave through CopyOut, or through
 * StringList and then HandOut. The overloads on zeb_wchar and char let the same calling code serve
 * both text forms. The profile is looked up again on each call, not kept.
 */
#include "api/ZebSystemCalls.h"

#include "api/ZebLists.h"

#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmSystemServices.h"

#include <QDir>

#include <cstring>

namespace ZebSystem {

QString Text(const zeb_wchar* text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text)) : QString();
}

QString Text(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

void CopyOut(const QString& text, zeb_wchar* buffer, int size)
{
    if (!buffer || size < 1)
        return;
    QString cut = text.left(size - 1);
    // Never half of a surrogate pair.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    std::memcpy(buffer, cut.utf16(), std::size_t(cut.size()) * sizeof(zeb_wchar));
    buffer[cut.size()] = 0;
}

void CopyOut(const QString& text, char* buffer, int size)
{
    if (!buffer || size < 1)
        return;
    QString cut = text;
    QByteArray bytes = cut.toUtf8();
    // The text is encoded again after each cut because bytes per character vary: "aé" takes 3
    // bytes, so size 3 leaves "a". With size 1 the loop ends at the empty text.
    while (bytes.size() > size - 1) {
        cut.chop(1);
        bytes = cut.toUtf8();
    }
    std::memcpy(buffer, bytes.constData(), std::size_t(bytes.size()));
    buffer[bytes.size()] = 0;
}

bool Fits(const QString& text, const zeb_wchar*, int size)
{
    return size > text.size();
}

// Counts UTF-8 bytes: "é" needs size 3 here but 2 in the wide form.
bool Fits(const QString& text, const char*, int size)
{
    return size > text.toUtf8().size();
}

zeb_resbufW* StringList(const QStringList& names)
{
    zeb_resbufW* head = nullptr;
    for (const QString& name : names)
        if (!ZebLists::AppendW(head, ZEB_RTSTR, name.utf16())) {
            // Frees the part already built before giving up; the null answer looks the same as the
            // one for an empty names list.
            ZebLists::RelRbW(head);
            return nullptr;
        }
    return head;
}

void HandOut(zeb_resbufW* list, zeb_resbufW** out)
{
    *out = list;
}

void HandOut(zeb_resbufW* list, zeb_resbufA** out)
{
    *out = ZebLists::ConvertToA(list);
    ZebLists::RelRbW(list);
}

CHmProfile* ActiveProfile()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmProfileManager* manager = services ? services->GetProfileManager() : nullptr;
    return manager ? manager->GetActiveProfile() : nullptr;
}

CHmSystemFiles* ActiveSystemFiles()
{
    CHmProfile* profile = ActiveProfile();
    return profile ? profile->GetSystemFiles() : nullptr;
}

QString UserDataFolder()
{
    CHmSystemFiles* files = ActiveSystemFiles();
    return files ? files->GetUserDataFolder().qstring() : QString();
}

QString NormalFolder(const QString& folder)
{
    // Resolves ".." by text alone and keeps letter case: "/a/b/../c/" becomes "/a/c".
    return QDir::cleanPath(QDir::fromNativeSeparators(folder.trimmed()));
}

} // namespace ZebSystem
