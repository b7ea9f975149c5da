#include "ui/live/CHmTempOverrideKeys.h"

#include "input/HmInputVariables.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmSystemServices.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/CHmCommandLine.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

// A key press as it arrived, kept to be handed on later as typed.
struct KeptPress
{
    QPointer<QObject> receiver;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    quint64 timestamp = 0;

    static KeptPress Of(QObject* receiver, const QKeyEvent& event)
    {
        KeptPress press;
        press.receiver = receiver;
        press.key = event.key();
        press.modifiers = event.modifiers();
        press.text = event.text();
        press.scanCode = event.nativeScanCode();
        press.virtualKey = event.nativeVirtualKey();
        press.nativeModifiers = event.nativeModifiers();
        press.timestamp = event.timestamp();
        return press;
    }
    // The press of the key's own sequence, for a shortcut fired without a
    // key event seen first (one sent by a program).
    static KeptPress Of(const CHmTempOverrideKey& key)
    {
        KeptPress press;
        const QKeyCombination combination = key.key()[key.key().count() - 1];
        press.receiver = key.parent();
        press.key = int(combination.key());
        press.modifiers = combination.keyboardModifiers();
        press.text = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        if (!(press.modifiers & Qt::ShiftModifier))
            press.text = press.text.toLower();
        if (press.text.size() != 1 || (press.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            press.text.clear();
        return press;
    }
};

// Decides for each override key that goes down whether it is held or typed,
// and lets held keys go: on their key's release, and when the program stops
// being the active application (the release then goes elsewhere).
//
// A key that the keyboard repeats may arrive as a release and a press with
// one time; such a pair is no release. So a release that carries a time is
// acted on only when no press of its key with that time follows at once.
class KeyWatch : public QObject
{
public:
    // How long a release waits for the press of its repeat.
    static constexpr int kRepeatMilliseconds = 50;

    // The watch of the running application, made when asked for; null
    // without an application (or, with make false, when none was made).
    static KeyWatch* Instance(bool make = true)
    {
        static QPointer<KeyWatch> watch;
        if (!watch && make && QCoreApplication::instance()) {
            watch = new KeyWatch;
            watch->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return watch;
    }

    KeyWatch()
    {
        m_hold.setSingleShot(true);
        connect(&m_hold, &QTimer::timeout, this, &KeyWatch::EngagePending);
        m_letGoWait.setSingleShot(true);
        m_letGoWait.setInterval(kRepeatMilliseconds);
        connect(&m_letGoWait, &QTimer::timeout, this, &KeyWatch::ActOnLetGo);
    }

    // The key's shortcut fired: it is held once it stays down long enough.
    void Down(CHmTempOverrideKey* key)
    {
        TypePending();
        m_pending = key;
        m_press = PressOf(*key);
        m_hold.start(CHmTempOverrideKey::kHoldMilliseconds);
    }
    // The key's shortcut fired where it can only be typed.
    void Typed(const CHmTempOverrideKey& key)
    {
        TypePending();
        HandOn(PressOf(key));
    }
    bool IsPending(const CHmTempOverrideKey* key) const { return key && m_pending == key; }
    void Held(CHmTempOverrideKey* key) { m_held.push_back(key); }
    void Forget(CHmTempOverrideKey* key)
    {
        for (auto& held : m_held)
            if (held == key)
                held = nullptr;
        if (m_pending == key) {
            m_pending = nullptr;
            m_hold.stop();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A press handed on is typed text, never a shortcut again.
            if (m_replaying) {
                key->accept();
                return true;
            }
            if (!key->isAutoRepeat()) {
                KeyDown(*key);
                // Where the press goes when it is handed on.
                QObject* receiver = QApplication::focusWidget();
                m_last = KeptPress::Of(receiver ? receiver : watched, *key);
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!m_replaying && event->spontaneous() && !key->isAutoRepeat())
                KeyDown(*key);
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat() && event->spontaneous())
                return KeyUp(*key);
            break;
        }
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
                ActOnLetGo();
                TypePending();
                ReleaseMatching(0);
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The release waiting to be acted on.
    struct LetGo
    {
        int key = 0;
        quint64 timestamp = 0;
    };

    bool Watches(int key) const
    {
        if (m_pending && m_pending->ReleaseKey() == key)
            return true;
        for (const auto& held : m_held)
            if (held && held->ReleaseKey() == key)
                return true;
        return false;
    }

    KeptPress PressOf(const CHmTempOverrideKey& key) const
    {
        return m_last.key == key.ReleaseKey() ? m_last : KeptPress::Of(key);
    }

    // A key went down (each widget that passes it on shows it again).
    void KeyDown(const QKeyEvent& event)
    {
        if (IsModifierKey(event.key()))
            return;
        if (m_letGo.key != 0) {
            if (event.key() == m_letGo.key && event.timestamp() == m_letGo.timestamp) {
                // The keyboard repeats the key: it was never let go.
                m_letGo = LetGo();
                m_letGoWait.stop();
                return;
            }
            ActOnLetGo();
        }
        // Another key pressed while an override key is down: that one was typed.
        if (m_pending && event.key() != m_pending->ReleaseKey())
            TypePending();
        else if (m_recent && event.key() != m_recent->ReleaseKey() && WithinHold(event.timestamp()))
            UndoRecent();
    }

    // A key went up: true when the release is the override's own.
    bool KeyUp(const QKeyEvent& event)
    {
        if (m_letGo.key == event.key() && m_letGo.timestamp == event.timestamp() && event.timestamp() != 0)
            return true;
        if (!Watches(event.key()))
            return false;
        if (m_letGo.key != 0)
            ActOnLetGo();
        m_letGo.key = event.key();
        m_letGo.timestamp = event.timestamp();
        // Without a time no repeat can be told: the release counts at once.
        if (event.timestamp() == 0)
            return ActOnLetGo();
        m_letGoWait.start();
        return true;
    }

    // By the keyboard's times, the moment came within the hold time of the
    // last override key's press (unknown times say no).
    bool WithinHold(quint64 timestamp) const
    {
        return m_press.timestamp != 0 && timestamp >= m_press.timestamp
               && timestamp - m_press.timestamp < quint64(CHmTempOverrideKey::kHoldMilliseconds);
    }

    bool ActOnLetGo()
    {
        m_letGoWait.stop();
        const LetGo letGo = std::exchange(m_letGo, LetGo());
        if (letGo.key == 0)
            return false;
        if (m_pending && m_pending->ReleaseKey() == letGo.key) {
            // A tap: the key was typed.
            TypePending();
            return false;
        }
        if (m_recent && m_recent->ReleaseKey() == letGo.key && WithinHold(letGo.timestamp)) {
            UndoRecent();
            return false;
        }
        return ReleaseMatching(letGo.key);
    }

    void EngagePending()
    {
        if (!m_pending)
            return;
        // A release of the key is still being looked at: decided after it.
        if (m_letGo.key == m_pending->ReleaseKey()) {
            m_hold.start(kRepeatMilliseconds);
            return;
        }
        CHmTempOverrideKey* key = m_pending;
        m_pending = nullptr;
        m_recent = key;
        key->Engage();
    }

    void TypePending()
    {
        m_hold.stop();
        if (!m_pending)
            return;
        m_pending = nullptr;
        HandOn(m_press);
    }

    // The last engaged key turned out typed: its override is undone and its
    // press handed on.
    void UndoRecent()
    {
        CHmTempOverrideKey* key = m_recent;
        m_recent = nullptr;
        if (!key)
            return;
        key->Release();
        HandOn(m_press);
    }

    // The press goes where it was headed; the widgets pass on what they do
    // not take (from the drawing view up to the main window, which gives it
    // to the command line).
    void HandOn(const KeptPress& press)
    {
        QObject* receiver = press.receiver;
        if (!receiver)
            receiver = QApplication::focusWidget();
        if (!receiver)
            return;
        QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers, press.scanCode, press.virtualKey,
                        press.nativeModifiers, press.text);
        event.setTimestamp(press.timestamp);
        m_replaying = true;
        struct Done
        {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_replaying};
        QCoreApplication::sendEvent(receiver, &event);
    }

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
                if (key == m_recent)
                    m_recent = nullptr;
                key->Release();
                released = true;
            } else {
                m_held.push_back(key);
            }
        }
        return released;
    }

    KeptPress m_last;
    KeptPress m_press;
    QPointer<CHmTempOverrideKey> m_pending;
    // The key engaged last, while its press may still turn out typed.
    QPointer<CHmTempOverrideKey> m_recent;
    QTimer m_hold;
    LetGo m_letGo;
    QTimer m_letGoWait;
    bool m_replaying = false;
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
    // Watching from now on, so the watch has seen the press that fires the key.
    KeyWatch::Instance();
}

CHmTempOverrideKey::~CHmTempOverrideKey()
{
    // A key replaced while held is let go first, so nothing stays overridden.
    if (m_held)
        Release();
    if (KeyWatch* watch = KeyWatch::Instance(false))
        watch->Forget(this);
}

void CHmTempOverrideKey::RunMacro(const QString& macro)
{
    CHmDocument* document = HmUI::ActiveDocument();
    if (document && !macro.isEmpty() && document->GetHmDatabase())
        HmLiveUI::SendMacro(document, macro);
}

bool CHmTempOverrideKey::IsPending() const
{
    KeyWatch* watch = KeyWatch::Instance(false);
    return watch && watch->IsPending(this);
}

bool CHmTempOverrideKey::CanOverride()
{
    // Only a prompt has points for an override to act on (ortho, object
    // snap, a grip being dragged); elsewhere the key is only a letter. So is
    // it where it goes on text: the command line holds typed text (typed
    // ahead too), or the prompt takes a string or keyword and no pick.
    CHmDocument* document = HmUI::ActiveDocument();
    CHmUserIO* io = document ? document->GetHmUserIO() : nullptr;
    // A wait that has its answer already is ending: the key is for what comes next.
    if (!io || !io->IsInputPending() || io->IsTextInputPending() || !CHmCommandWindowImpl::TakesAnswer(document)
        || HmInputAppInt(u"TEMPOVERRIDES", 1) == 0)
        return false;
    auto* line = qobject_cast<CHmCommandLine*>(HmUI::CommandLine());
    return !line || !line->HoldsTypedText();
}

void CHmTempOverrideKey::OnShortcut()
{
    const auto item = m_item.lock();
    if (!item || item->IsObsolete() || m_held || IsPending())
        return;
    KeyWatch* watch = KeyWatch::Instance();
    if (!watch)
        return;
    if (CanOverride())
        watch->Down(this);
    else
        watch->Typed(*this);
}

void CHmTempOverrideKey::Engage()
{
    const auto item = m_item.lock();
    if (!item || item->IsObsolete() || m_held)
        return;
    m_held = true;
    if (KeyWatch* watch = KeyWatch::Instance())
        watch->Held(this);
    RunMacro(item->macroDown);
}

void CHmTempOverrideKey::Release()
{
    if (!m_held)
        return;
    m_held = false;
    if (KeyWatch* watch = KeyWatch::Instance(false))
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
    for (CHmUIGroupImpl* group : ui.GroupList(true)) {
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
