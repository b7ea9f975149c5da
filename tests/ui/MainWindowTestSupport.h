#pragma once

// The program's services with the real main window (command window and status
// bar installed) and one new drawing open, for tests that work the command
// window and the status bar as a user would.

#include "AppTestSupport.h"

#include "app/CHmSystemServicesImpl.h"
#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "kernel/CHmDocumentManager.h"
#include "ui/CHmMainWindow.h"
#include "ui/commandwindow/CHmCommandLine.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/commandwindow/HmCommandWindowInstall.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

#include <QCoreApplication>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace UiTest {

class MainWindowWithDrawing : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        mainWindow = std::make_unique<CHmMainWindowImpl>();
        commandWindow = HmFindCommandWindow(mainWindow.get());
        statusBar = HmFindStatusBar(mainWindow.get());
        ASSERT_NE(commandWindow, nullptr);
        ASSERT_NE(statusBar, nullptr);
        manager = services->GetDocumentManager();
        CHmString name;
        CHmString error;
        document = manager->CreateNewDocument(CHmString(), 0, name, error);
        ASSERT_NE(document, nullptr) << error.toStdString();
        database = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
        ASSERT_NE(database, nullptr);
        Settle();
    }
    void TearDown() override
    {
        if (manager)
            manager->CloseAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainWindow.reset();
        StartedServices::TearDown();
    }

    // Runs what the window posted to itself (typed input is sent once the
    // key's own handling is over).
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    CHmCommandLine* Input() const { return commandWindow->GetCommandLineWidget(); }
    // The history with everything written so far shown.
    QTextDocument* History() const
    {
        commandWindow->FlushOutput();
        return HmCommandHistoryOf(document);
    }
    // The completed lines, oldest first.
    QStringList HistoryLines() const
    {
        return History()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString CurrentLine() const
    {
        commandWindow->FlushOutput();
        return Input()->toPlainText();
    }

    // Selects the objects in the drawing as clicks at idle do: they become
    // its pick-first set, in one selection step.
    void SetPickFirst(const OdDbObjectIdArray& ids)
    {
        CHmMainSelectionSet* main = CHmDocumentImpl::From(document)->GetMainSelectionSet();
        main->Clear();
        main->OnSelectionStarted();
        for (const OdDbObjectId& id : ids)
            main->Append(id, false);
        main->OnSelectionEnded();
    }

    // The lines of model space, as start and end points.
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> ModelSpaceLines() const
    {
        std::vector<std::pair<OdGePoint3d, OdGePoint3d>> lines;
        OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject());
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            OdDbLinePtr line = OdDbLine::cast(it->entity());
            if (!line.isNull())
                lines.emplace_back(line->startPoint(), line->endPoint());
        }
        return lines;
    }

    std::unique_ptr<CHmMainWindowImpl> mainWindow;
    CHmCommandWindowImpl* commandWindow = nullptr;
    CHmStatusBarImpl* statusBar = nullptr;
    CHmDocumentManager* manager = nullptr;
    CHmDocument* document = nullptr;
    OdDbDatabase* database = nullptr;
};

} // namespace UiTest
