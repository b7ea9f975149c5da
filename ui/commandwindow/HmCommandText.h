#pragma once

// The rules by which the command window reads text: what of printed output
// may render as markup, what a line of it reads as plain text, and when
// typed text is ready to be sent.

#include "kernel/CHmString.h"

#include <QString>

// Printed text as a safe rich-text fragment. The program's prompts use a few
// formatting tags (bold, italic, underline, font colour, line break) and
// character entities; those are kept, without attributes other than a
// font's colour. Every other "<", ">" and "&" is shown as the character
// itself, so drawing text, file names and LISP output containing them read
// as typed and nothing in them can load images or other resources. Line
// feeds and carriage returns pass through unchanged.
QString HmSafeOutputMarkup(const QString& text);

// A line of the command window as a user reads it: its markup rendered
// (tags gone, entities as their characters).
QString HmPlainOutputLine(const QString& line);

// The longest line the command window shows, in characters. Laying out one
// line of megabytes stalls the window for minutes; what is past this is left
// out of the window (the history file keeps what was entered whole).
constexpr int kHmShownLineLength = 4000;

// Printed text as the command window shows it: each line cut after `limit`
// characters, with one mark in place of the rest. `lineLength` carries the
// length shown so far of the line the text goes on (0 at a line's start, -1
// once it was cut); it is updated for the next text. Line feeds and carriage
// returns start a new line.
QString HmCutLongLines(const QString& text, int& lineLength, int limit = kHmShownLineLength);

// The switches of the command run that decide how text is cut into tokens.
struct HmTokenSwitches
{
    bool whiteSpaceIgnored = false;
    bool doubleQuotesIgnored = false;
    bool lispIgnored = false;
};

// True when the text holds a token that is complete: it is ended by a blank
// (unless white space is ignored) or a line break that lies outside quotes
// and outside an unfinished LISP expression. A text ending inside its first
// token is still being typed; a line break alone is a complete empty token
// (Enter).
bool HmHoldsCompleteToken(const CHmString& text, const HmTokenSwitches& switches);

// The length of the first answer the text holds: its first token with the
// blank or line break that ends it (by the rule above); 0 while the text
// holds no complete token. Answers typed ahead are sent one at a time, each
// when a prompt waits for it, so this cut follows the switches of the prompt
// that takes it, and a token still being typed stays on the line whole.
int HmFirstAnswerLength(const CHmString& text, const HmTokenSwitches& switches);
