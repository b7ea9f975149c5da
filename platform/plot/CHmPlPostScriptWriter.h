#pragma once

// A paint device that writes a PostScript file (Language Level 3, with the
// document structuring comments a spooler or a viewer reads): paths with
// their pens and brushes, clips, images (compressed) and texts, which are
// written as searchable strings in Helvetica where their characters allow,
// as outlines elsewhere. Qt's print support writes no PostScript, so the
// plot and the print dialog write it through this device when the file
// they are given is named .ps.
//
// The file is written whole or not at all: Finish() puts it in place, and a
// writer destroyed without it leaves any file of that name as it was.

#include <QPaintDevice>
#include <QSizeF>
#include <QString>

#include <memory>

class CHmPlPostScriptEngine;

class CHmPlPostScriptWriter : public QPaintDevice
{
public:
    explicit CHmPlPostScriptWriter(const QString& fileName);
    ~CHmPlPostScriptWriter() override;
    CHmPlPostScriptWriter(const CHmPlPostScriptWriter&) = delete;
    CHmPlPostScriptWriter& operator=(const CHmPlPostScriptWriter&) = delete;

    void SetTitle(const QString& title);
    void SetCreator(const QString& creator);
    // PostScript of the user's own that the prolog carries after the
    // writer's procedures (a section of the profile's prolog file), with
    // the section's name; set before painting.
    void SetUserProlog(const QString& name, const QByteArray& code);
    // Dots per inch of the device's coordinates; set before painting.
    void SetResolution(int dotsPerInch);
    int Resolution() const { return m_resolution; }
    // The paper of the page painting begins on, or of the next NewPage().
    void SetPageSize(const QSizeF& millimetres);
    QSizeF PageSize() const { return m_pageSize; }
    // Ends the page being painted and begins another; false when no
    // painting is under way.
    bool NewPage();
    // Writes the document's end and puts the file in place; false (and
    // Error() says why) when the file could not be written.
    bool Finish();
    QString Error() const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<CHmPlPostScriptEngine> m_engine;
    QString m_error;
    int m_resolution = 600;
    QSizeF m_pageSize = QSizeF(210.0, 297.0);
};
