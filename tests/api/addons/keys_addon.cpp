// A test add-on module in C++ with a modeless window of its own, made with
// the same Qt the program runs on, as a module with its own dialogs is: a
// window "Module Notes" with two fields and a default button Keep, which
// writes "NOTES: first|second" on the command line. Without the program's
// help such a window knows nothing of Enter and Escape; registered with
// RegisterResourceModule it gets the keys a dialog has.
//
// (ZK-OPEN) shows the window; (ZK-REGISTER) and (ZK-UNREGISTER) register it
// and take it off again, and (ZK-BOGUS) registers an address that is no
// window: each answers 1 for 5100, 0 for -5001.
#include <orlix_addon.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

ZEB_ADDON_MODULE_VERSION

namespace {

const ZebAddOnTable* g_table = nullptr;
ZebApi g_api = nullptr;
QPointer<QWidget> g_window;
// The window's address as the program was given it, kept after the window
// has gone so that it can be taken off.
void* g_handle = nullptr;
int g_bogus = 0;

const char* const kNames[] = {"zk-open", "zk-register", "zk-unregister", "zk-bogus"};

const zeb_wchar* Wide(const QString& text)
{
    static std::u16string kept;
    kept = text.toStdU16String();
    return reinterpret_cast<const zeb_wchar*>(kept.c_str());
}

int Flag(int result)
{
    return result == ZEB_RTNORM ? 1 : 0;
}

void Open()
{
    if (g_window) {
        g_window->raise();
        return;
    }
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Module Notes"));
    auto* layout = new QVBoxLayout(window);
    auto* first = new QLineEdit(window);
    auto* second = new QLineEdit(window);
    auto* keep = new QPushButton(QStringLiteral("Keep"), window);
    keep->setDefault(true);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(keep);
    QObject::connect(keep, &QPushButton::clicked, window, [first, second] {
        g_table->PromptW(g_api, Wide(QStringLiteral("NOTES: %1|%2\n").arg(first->text(), second->text())));
    });
    window->resize(320, 140);
    window->show();
    first->setFocus();
    g_window = window;
    g_handle = window;
}

int Invoke(int function)
{
    switch (function) {
    case 1: Open(); return g_table->RetInt(g_api, 1);
    case 2: return g_table->RetInt(g_api, short(Flag(g_table->RegisterResourceModule(g_api, g_handle, nullptr))));
    case 3: return g_table->RetInt(g_api, short(Flag(g_table->UnregisterResourceModule(g_api, g_handle))));
    case 4: return g_table->RetInt(g_api, short(Flag(g_table->RegisterResourceModule(g_api, &g_bogus, nullptr))));
    default: return g_table->RetNil(g_api);
    }
}

} // namespace

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    if (!table || table->size < sizeof(ZebAddOnTable))
        return ZEB_RTERROR;
    g_table = table;
    g_api = api;
    switch (message) {
    case ZEB_MSG_LOAD:
        for (int i = 0; i < 4; ++i) {
            zeb_wchar name[32] = {0};
            for (size_t c = 0; kNames[i][c] && c < 31; ++c)
                name[c] = zeb_wchar(kNames[i][c]);
            if (table->DefunW(api, name, i + 1) != ZEB_RTNORM)
                return ZEB_RTERROR;
        }
        return ZEB_RTNORM;
    case ZEB_MSG_INVOKE: return Invoke(int(data));
    case ZEB_MSG_UNLOAD:
        delete g_window.data();
        return ZEB_RTNORM;
    default: return ZEB_RTNORM;
    }
}
