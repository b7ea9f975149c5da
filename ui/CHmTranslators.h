#pragma once

// The language of the user interface: the translators of the modules
// "kernel", "commands", "gui", "properties", "qt" and "extcommands" from the
// language's folder below "messages" in the program's folder, and Qt's
// default locale for the language (the values of LANGUAGE; 0 is the
// system's language).

#include <QString>
#include <QTranslator>

#include <functional>
#include <memory>
#include <vector>

typedef std::vector<std::unique_ptr<QTranslator>> CHmTranslatorList;

// Who installs a new list in place of the application's translators.
typedef std::function<void(CHmTranslatorList)> CHmTranslatorInstaller;
void SetHmTranslatorInstaller(CHmTranslatorInstaller installer);

// The language number for 0 (the system's language); other numbers unchanged.
int HmEffectiveLanguage(int language);

// Loads and installs the language's translators from the program folder
// (empty: the application's folder). A number outside 1 to 20, or no
// message folder at all, changes nothing and answers false. A module that
// does not load leaves it and the ones after it empty: those texts stay
// untranslated.
bool HmLoadTranslators(int language, const QString& programFolder = QString());
