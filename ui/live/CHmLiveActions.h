#pragma once

// The small actions of the menus that are generated when a menu shows: the
// keywords of the current prompt, recent input, recent files, the open
// drawings and the switch of the start-up tool bars. Each keeps only what
// it was made with and acts when it is picked.

#include <QAction>
#include <QPointer>
#include <QString>

class CHmDocument;

// Runs one request (type and text) in the active drawing with the default
// options: through the command parser, or the menu-macro parser when
// asMacro. Errors are reported, never raised.
void HmRunRequest(int type, const QString& text, bool asMacro);

// Enters text on the command line as if it was typed there and Enter
// pressed after it; what was typed before gives way to it.
void HmPostCommandLineText(const QString& text);

// A keyword of the prompt that waits: picking it enters the keyword.
class CHmKeywordAction : public QAction
{
    Q_OBJECT

public:
    CHmKeywordAction(const QString& text, const QString& keyword, QObject* parent);
    const QString& GetKeyword() const { return m_keyword; }

public slots:
    void OnTriggered(bool checked);

private:
    QString m_keyword;
};

// A value entered before: picking it enters it again.
class CHmRecentInputAction : public QAction
{
    Q_OBJECT

public:
    CHmRecentInputAction(const QString& text, QObject* parent);

public slots:
    void OnTriggered(bool checked);

private:
    QString m_text;
};

// A recently used drawing: picking it opens the drawing.
class CHmRecentFileAction : public QAction
{
    Q_OBJECT

public:
    CHmRecentFileAction(const QString& text, const QString& path, QObject* parent);
    const QString& GetPath() const { return m_path; }

public slots:
    void OnTriggered(bool checked);

private:
    QString m_path;
};

// An open drawing: picking it makes the drawing the active one. It only
// borrows the document and acts only while the document is still open.
class CHmOpenedDocumentAction : public QAction
{
    Q_OBJECT

public:
    CHmOpenedDocumentAction(const QString& text, CHmDocument* document, QObject* parent);
    CHmDocument* GetDocument() const { return m_document; }

public slots:
    void OnTriggered(bool checked);

private:
    CHmDocument* m_document;
};

// Shows or hides every tool bar of the start-up group. Inert (unchecked)
// while a drawing is open: the drawing's workspace decides then.
class CHmToolbarAction : public QAction
{
    Q_OBJECT

public:
    CHmToolbarAction(const QString& text, const QString& toolTip, QObject* parent);

public slots:
    void OnTriggered(bool checked);
};
