#include "ui/live/CHmTempOverrideKeys.h"

#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

// Lets held keys go: on their key's release, and when the program stops
// being the active application (the release then goes elsewhere).
class ReleaseWatch : public QObject
{
public:
    // The watch of the running application; null without one.
    static ReleaseWatch* Instance()
    {
        static QPointer<ReleaseWatch> watch;
        if (!watch && QCoreApplication::instance()) {
            watch = new ReleaseWatch;
            watch->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return watch;
    }
    void Hold(CHmTempOverrideKey* key)
    {
        m_held.push_back(key);
    }
    void Forget(CHmTempOverrideKey* key)
    {
        for (auto& held : m_held)
            if (held == key)
                held = nullptr;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && ReleaseMatching(key->key()))
                return true;
        } else if (event->type() == QEvent::ApplicationStateChange
                   && QGuiApplication::applicationState() != Qt::ApplicationActive) {
            ReleaseMatching(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // 0 lets every held key go.
    bool ReleaseMatching(int code)
    {
        bool released = false;
        const std::vector<QPointer<CHmTempOverrideKey>> held = m_held;
        m_held.clear();
        for (const auto& key : held) {
            if (!key)
                continue;
            if (code == 0 || key->ReleaseKey() == code) {
                key->Release();
                released = true;
            } else {
                m_held.push_back(key);
            }
        }
        return released;
    }

    std::vector<QPointer<CHmTempOverrideKey>> m_held;
};

} // namespace

CHmTempOverrideKey::CHmTempOverrideKey(const std::shared_ptr<CHmUITempOverrideKeyImpl>& item, const QKeySequence& key,
                                       QWidget* parent)
    : QShortcut(key, parent), m_item(item)
{
    setObjectName(key.toString(QKeySequence::PortableText));
    setContext(Qt::ApplicationShortcut);
    // Held down, the key repeats: the macro runs once per press.
    setAutoRepeat(false);
    if (!key.isEmpty())
        m_releaseKey = key[key.count() - 1].key();
    connect(this, &QShortcut::activated, this, &CHmTempOverrideKey::OnShortcut);
}

CHmTempOverrideKey::~CHmTempOverrideKey()
{
    // A key replaced while held is let go first, so nothing stays overridden.
    if (m_held)
        Release();
}

void CHmTempOverrideKey::RunMacro(const QString& macro)
{
    CHmDocument* document = HmUI::ActiveDocument();
    if (document && !macro.isEmpty() && document->GetHmDatabase())
        HmLiveUI::SendMacro(document, macro);
}

void CHmTempOverrideKey::OnShortcut()
{
    const auto item = m_item.lock();
    if (!item || item->IsObsolete() || m_held)
        return;
    m_held = true;
    if (ReleaseWatch* watch = ReleaseWatch::Instance())
        watch->Hold(this);
    RunMacro(item->macroDown);
}

void CHmTempOverrideKey::Release()
{
    if (!m_held)
        return;
    m_held = false;
    if (ReleaseWatch* watch = ReleaseWatch::Instance())
        watch->Forget(this);
    if (const auto item = m_item.lock(); item && !item->IsObsolete())
        RunMacro(item->macroUp);
}

namespace HmLiveUI {

void CreateTempOverrideKeys(CHmUIImpl& ui, QWidget* widget)
{
    if (!widget)
        return;
    for (CHmTempOverrideKey* old : widget->findChildren<CHmTempOverrideKey*>())
        delete old;
    for (CHmUIGroupImpl* group : ui.GetGroups(true)) {
        for (const auto& item : group->GetTempOverrideKeys().Items()) {
            if (!item || item->IsObsolete())
                continue;
            const QKeySequence key(item->accelerator, QKeySequence::PortableText);
            if (key.isEmpty())
                continue;
            // The item read last owns the key.
            for (CHmTempOverrideKey* same : widget->findChildren<CHmTempOverrideKey*>(
                     key.toString(QKeySequence::PortableText)))
                delete same;
            new CHmTempOverrideKey(item, key, widget);
        }
    }
}

} // namespace HmLiveUI
