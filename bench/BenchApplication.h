#pragma once

// The application object of the in-process benchmarks: a real pending list
// and the main frame the benchmark sets; no start-up drawing.

#include "app/CHmPendingRequests.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmMainFrame.h"

class BenchApplication : public CHmApplicationBase
{
public:
    BenchApplication() { SetHmApplication(this); }
    ~BenchApplication() override { SetHmApplication(nullptr); }

    CHmMainFrame* GetMainFrame() override { return frame; }
    void SetMainWindow(CHmMainFrame* mainFrame) override { frame = mainFrame; }
    bool AppendPendingCommand(OdResBuf* request) override { return pending.Append(request); }
    OdResBufPtr TakePendingCommand() override { return pending.Take(); }
    void SetCurrentPendingCommand(OdResBuf*) override {}
    void OpenStartupDrawing(const CHmString&) override {}
    CHmString GetStartupDrawingFile() override { return CHmString(); }
    CHmString ResolveHandedOverDrawing(const QStringList&) override { return CHmString(); }
    bool IsEmbedding() const override { return false; }
    // Nobody watches a benchmark.
    bool IsBatchRun() const override { return true; }
    bool CanAskInWindow() const override { return false; }

    CHmMainFrame* frame = nullptr;
    CHmPendingRequests pending;
};
