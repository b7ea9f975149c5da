/*
 * Defines the virtual destructors of both window interfaces out of line.
 */
#include "kernel/CHmMainFrame.h"

CHmCommandWindow::~CHmCommandWindow() = default;
CHmMainFrame::~CHmMainFrame() = default;

