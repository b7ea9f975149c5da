/*
 * Translates numeric type bits into a QMessageBox layout and the chosen button back into a number.
 * HmShowMessageBox works out the layout first because both of its ways out need it: the modal box
 * for its buttons and icon, the unattended run for the default button it answers with. Both
 * answers pass through HmMessageBoxResultFor, so callers see the same numbers either way.
 */
#include "app/CHmMessageBox.h"

#include "app/CHmBatchRun.h"
#include "kernel/HmMessageBoxTypes.h"

#include <QGuiApplication>

#include <cstdio>

CHmMessageBoxLayout HmMessageBoxLayoutFor(int type)
{
    CHmMessageBoxLayout layout;
    switch (type & 0x0F) {
    case 0:
        layout.buttons = QMessageBox::Ok;
        layout.defaultButton = QMessageBox::Ok;
        break;
    case 1:
        layout.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        layout.defaultButton = QMessageBox::Ok;
        break;
    case 2:
        layout.buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        layout.defaultButton = QMessageBox::Retry;
        break;
    case 3:
        layout.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        layout.defaultButton = QMessageBox::Yes;
        break;
    case 4:
        layout.buttons = QMessageBox::Yes | QMessageBox::No;
        layout.defaultButton = QMessageBox::Yes;
        break;
    case 9:
        layout.buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
        layout.defaultButton = QMessageBox::Save;
        break;
    // Other button codes get a lone Ok without a default. Unattended, NoButton then becomes 1 in
    // HmMessageBoxResultFor, the same as a click on Ok.
    default:
        layout.buttons = QMessageBox::Ok;
        layout.defaultButton = QMessageBox::NoButton;
        break;
    }
    // Must follow the first switch, since it replaces the default set there. Type 0x124 gives Yes
    // and No, moves the default from Yes to No and takes the question icon, so an unattended run
    // answers 7. Code 2 needs no case: its default, Retry, is already the second button.
    if (type & kHmMbDefaultSecond) {
        switch (type & 0x0F) {
        case 1: layout.defaultButton = QMessageBox::Cancel; break;
        case 3:
        case 4: layout.defaultButton = QMessageBox::No; break;
        case 9: layout.defaultButton = QMessageBox::Discard; break;
        default: break;
        }
    }
    switch (type & 0xF0) {
    case 0x10: layout.icon = QMessageBox::Critical; break;
    case 0x20: layout.icon = QMessageBox::Question; break;
    case 0x30: layout.icon = QMessageBox::Warning; break;
    case 0x40: layout.icon = QMessageBox::Information; break;
    default: layout.icon = QMessageBox::NoIcon; break;
    }
    return layout;
}

int HmMessageBoxResultFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Abort: return 3;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Ignore: return 5;
    // Save shares its number with Yes and Discard with No, so a caller can test for 6 or 7
    // whichever pair was shown.
    case QMessageBox::Yes:
    case QMessageBox::Save: return 6;
    case QMessageBox::No:
    case QMessageBox::Discard: return 7;
    default: return 1;
    }
}

bool HmIsHeadless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

bool HmNobodyAnswersBoxes()
{
    const CHmBatchRun* batch = CHmBatchRun::Current();
    return HmIsHeadless() || (batch && batch->NobodyAnswers());
}

int HmShowMessageBox(const CHmMessageBoxRequest& request)
{
    const CHmMessageBoxLayout layout = HmMessageBoxLayoutFor(request.type);
    if (HmNobodyAnswersBoxes()) {
        std::fprintf(stderr, "%s: %s\n", request.caption.toUtf8().constData(),
                     request.text.toUtf8().constData());
        return HmMessageBoxResultFor(layout.defaultButton);
    }
    QMessageBox box(layout.icon, request.caption, request.text, layout.buttons, request.parent);
    if (layout.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(layout.defaultButton);
    box.exec();
    return HmMessageBoxResultFor(box.standardButton(box.clickedButton()));
}
