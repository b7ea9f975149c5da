/*
 * Keeps the process-wide registrations that document parts depend on, a list of factories and one
 * sheet plot settings table, and writes the command history to a file. Factories and the table are
 * borrowed raw pointers that are not deleted here, so their owner must remove or replace them
 * before destroying them.
 */
#include "kernel/CHmDocumentParts.h"
#include "drawing/HmUserFile.h"

#include "drawing/OdRxClass.h"
#include "kernel/CHmDocumentIterator.h"
#include "kernel/CHmDocumentPartsFactory.h"
#include "kernel/CHmStatusBar.h"


#include <algorithm>

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmDocumentIterator, OdRxObject)

CHmInputContextReactor::~CHmInputContextReactor() = default;
CHmCommandsHistory::~CHmCommandsHistory() = default;
CHmLispBridge::~CHmLispBridge() = default;
CHmActionRecorder::~CHmActionRecorder() = default;
CHmAddOnWrapper::~CHmAddOnWrapper() = default;
CHmUserIO::~CHmUserIO() = default;
CHmDocumentWindow::~CHmDocumentWindow() = default;
CHmDeviceReactor::~CHmDeviceReactor() = default;
CHmDisplayDevice::~CHmDisplayDevice() = default;
CHmDocumentPartsFactory::~CHmDocumentPartsFactory() = default;
CHmStatusBar::~CHmStatusBar() = default;

namespace {

std::vector<CHmDocumentPartsFactory*>& Factories()
{
    // Being local to the function, the list is constructed on first use, so a factory can register
    // even during static initialisation.
    static std::vector<CHmDocumentPartsFactory*> factories;
    return factories;
}

} // namespace

void AddHmDocumentPartsFactory(CHmDocumentPartsFactory* factory)
{
    std::vector<CHmDocumentPartsFactory*>& factories = Factories();
    // Null is ignored and a repeated factory keeps its first position, so one removal is enough
    // however often it was added.
    if (factory && std::find(factories.begin(), factories.end(), factory) == factories.end())
        factories.push_back(factory);
}

void RemoveHmDocumentPartsFactory(CHmDocumentPartsFactory* factory)
{
    std::vector<CHmDocumentPartsFactory*>& factories = Factories();
    factories.erase(std::remove(factories.begin(), factories.end(), factory), factories.end());
}

std::vector<CHmDocumentPartsFactory*> HmDocumentPartsFactories()
{
    const std::vector<CHmDocumentPartsFactory*>& factories = Factories();
    // Returns a copy, newest first: after adding A then B the caller gets B, A. The list may
    // change during a walk over the copy, but the factories in it must stay alive.
    return std::vector<CHmDocumentPartsFactory*>(factories.rbegin(), factories.rend());
}

// ---- sheet plot settings --------------------------------------------------------------------

#include "kernel/CHmSheetPlotSettings.h"

CHmSheetPlotSettings::~CHmSheetPlotSettings() = default;

namespace {

CHmSheetPlotSettings*& SheetPlotSettings()
{
    static CHmSheetPlotSettings* table = nullptr;
    return table;
}

} // namespace

void SetHmSheetPlotSettings(CHmSheetPlotSettings* table)
{
    SheetPlotSettings() = table;
}

CHmSheetPlotSettings* GetHmSheetPlotSettings()
{
    return SheetPlotSettings();
}

bool CHmCommandsHistory::WriteHistoryFile(const std::vector<CHmString>& commands, const CHmString& path)
{
    QByteArray content;
    for (const CHmString& command : commands) {
        content += command.qstring().toUtf8();
        // The last command gets its line feed too: LINE and ARC make two complete lines, and an
        // empty list makes empty content.
        content += '\n';
    }
    // Every outcome of Save other than kRefused is reported as success.
    return HmUserFile::Save(path.qstring(), content) != HmUserFile::Saved::kRefused;
}
