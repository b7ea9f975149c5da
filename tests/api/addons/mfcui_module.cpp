// A stand-in for the optional user-interface module: its application object
// writes each call it gets, one line each, to the file the environment
// variable ORLIX_TEST_MFCUI_LOG names.

#include "app/CHmMFCUIApp.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Note(const char* what, int value = 0)
{
    const char* path = std::getenv("ORLIX_TEST_MFCUI_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s %d\n", what, value);
        std::fclose(file);
    }
}

class TestApp final : public CHmMFCUIApp
{
public:
    bool QueryApp() override
    {
        Note("query");
        return true;
    }
    void Reserved() override { Note("reserved"); }
    void Initialize() override { Note("initialize"); }
    void Uninitialize() override { Note("uninitialize"); }
    void SendToApp(int value) override { Note("send", value); }
    int CallAppFirst(int value) override
    {
        Note("first", value);
        return value;
    }
    int CallAppSecond(int value) override
    {
        Note("second", value);
        return value;
    }
    int CallAppThird(int value) override
    {
        Note("third", value);
        return value;
    }
};

TestApp g_app;

} // namespace

extern "C" __attribute__((visibility("default"))) CHmMFCUIApp* GetHmMFCUI()
{
    return &g_app;
}
