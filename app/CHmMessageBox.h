#pragma once

// Message boxes asked for by numeric type bits, answered with numeric results
// (CHmSystemServices::MessageBoxType and MessageBoxResult).
//
// The low four bits choose the buttons and the default button, bits 4-7 the
// icon, bit 8 (kHmMbDefaultSecond) makes the second button the default.
// Without a screen to show a box on (the offscreen and minimal
// platforms), and in a batch run whose script nobody answers for, the box is
// written to standard error and answered with its default button, so a run
// nobody watches never waits for a click.

#include "kernel/CHmString.h"

#include <QMessageBox>

#include <functional>

class QWidget;

struct CHmMessageBoxLayout
{
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The buttons, default button and icon of a type.
CHmMessageBoxLayout HmMessageBoxLayoutFor(int type);
// The numeric result of a clicked button: Ok 1, Cancel 2, Abort 3, Retry 4,
// Ignore 5, Yes and Save 6, No and Discard 7; anything else 1.
int HmMessageBoxResultFor(QMessageBox::StandardButton button);

struct CHmMessageBoxRequest
{
    CHmString text;
    CHmString caption;
    int type = 0;
    QWidget* parent = nullptr;
};

// Shows the box and returns its numeric result.
using CHmMessageBoxPresenter = std::function<int(const CHmMessageBoxRequest&)>;

// True when there is no screen a user could see a box on.
bool HmIsHeadless();
// True when nobody is there to click a box: headless, or a batch run whose
// script has not ended.
bool HmNobodyAnswersBoxes();
// Modal QMessageBox, or standard error when nobody answers boxes.
int HmShowMessageBox(const CHmMessageBoxRequest& request);
