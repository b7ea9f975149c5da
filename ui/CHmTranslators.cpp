/*
 * Loads one translator per module for a language and swaps the finished list in as a whole.
 * HmLoadTranslators resolves the number, finds the message folder, sets the default locale and
 * passes the list to Install, which gives it to the registered installer or puts it on the
 * application itself. The installer is looked up at that moment, so it has to be set before the
 * first load that is to go through it.
 */
#include "ui/CHmTranslators.h"

#include "settings/CHmSettingsHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace {

CHmTranslatorInstaller& Installer()
{
    static CHmTranslatorInstaller installer;
    return installer;
}

// Without an installer the list is kept here for the run.
CHmTranslatorList& OwnList()
{
    static CHmTranslatorList list;
    return list;
}

void Install(CHmTranslatorList list)
{
    if (Installer()) {
        Installer()(std::move(list));
        return;
    }
    // The old translators are taken off the application while they still exist; the assignment
    // below destroys them.
    for (const std::unique_ptr<QTranslator>& translator : OwnList())
        QCoreApplication::removeTranslator(translator.get());
    OwnList() = std::move(list);
    for (const std::unique_ptr<QTranslator>& translator : OwnList())
        QCoreApplication::installTranslator(translator.get());
}

QLocale LocaleOf(int language)
{
    switch (language) {
    case 1: return QLocale(QLocale::German);
    case 2: return QLocale(QLocale::English);
    case 3: return QLocale(QLocale::Turkish);
    case 4: return QLocale(QLocale::Hungarian);
    case 5: return QLocale(QLocale::Polish);
    case 6: return QLocale(QLocale::Japanese);
    case 7: return QLocale(QLocale::French);
    case 8:
    case 9: return QLocale(QLocale::Chinese, QLocale::China);
    case 10: return QLocale(QLocale::Italian);
    case 11: return QLocale(QLocale::Spanish);
    case 12: return QLocale(QLocale::Greek);
    case 13: return QLocale(QLocale::Korean);
    case 14: return QLocale(QLocale::Vietnamese);
    case 15: return QLocale(QLocale::Catalan);
    case 16: return QLocale(QLocale::Thai);
    case 17: return QLocale(QLocale::Dutch);
    case 18: return QLocale(QLocale::Russian);
    case 19: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    // Of the numbers HmLoadTranslators lets through, only 20 ends here.
    default: return QLocale(QLocale::Czech);
    }
}

} // namespace

void SetHmTranslatorInstaller(CHmTranslatorInstaller installer)
{
    Installer() = std::move(installer);
}

int HmEffectiveLanguage(int language)
{
    if (language != 0)
        return language;
    // The system's language is the number whose folder the settings give for 0.
    const CHmString system = GetSettingsHost().GetLanguageFolderName(0);
    // The lowest number wins when several share a folder name; 2, English, stands in when none
    // matches.
    for (int number = 1; number <= 20; ++number)
        if (GetSettingsHost().GetLanguageFolderName(number) == system)
            return number;
    return 2;
}

bool HmLoadTranslators(int language, const QString& programFolder)
{
    const QString program = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QString messages = program + QDir::separator() + QStringLiteral("messages");
    language = HmEffectiveLanguage(language);
    // Checked once 0 has been resolved and before anything is changed: 0 passes, -1 and 21 are
    // refused.
    if (language < 1 || language > 20)
        return false;
    // The folder name is appended without a separator, so it has to bring its own to lead below
    // the messages folder.
    QString folder = QDir::toNativeSeparators(messages + GetSettingsHost().GetLanguageFolderName(language).qstring());
    if (!QDir(folder).exists())
        folder = messages;
    if (!QDir(folder).exists())
        return false;
    QLocale::setDefault(LocaleOf(language));
    static const char* const modules[] = {"kernel", "commands", "gui", "properties", "qt", "extcommands"};
    CHmTranslatorList list;
    // Cleared by the first failure and not set again: if "gui" fails, the three modules after it
    // are not tried, yet their empty translators still join the list, which keeps six entries in
    // module order.
    bool loading = true;
    for (const char* module : modules) {
        auto translator = std::make_unique<QTranslator>();
        if (loading)
            loading = translator->load(QString::fromLatin1(module), folder, QString(), QString());
        list.push_back(std::move(translator));
    }
    Install(std::move(list));
    return true;
}
