#pragma once

// The file facts of a drawing: where it was read from, in which format and
// version, and whether it may be written. A read fills a fresh record and
// copies it into the database's own at the end.

#include "drawing/OdDbDatabase.h"
#include "drawing/OdString.h"

class CHmFileData
{
public:
    // The file types; the numbers are the ones kept with a document.
    enum Type {
        kUnknown = -1,
        kDwg = 0, // DWG and DWT
        kDxf = 1,
        kDxb = 2, // binary DXF
        kQdx = 3, // the maker's legacy format
        kDwf = 4,
        kShp = 6
    };

    void SetFileName(const OdString& name) { m_fileName = name; }
    const OdString& GetFileName() const { return m_fileName; }
    void SetFileType(int type) { m_fileType = type; }
    int GetFileType() const { return m_fileType; }
    void SetQdxVersion(int version) { m_qdxVersion = version; }
    int GetQdxVersion() const { return m_qdxVersion; }
    void SetFileVersion(OdDb::DwgVersion version) { m_fileVersion = version; }
    OdDb::DwgVersion GetFileVersion() const { return m_fileVersion; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    // Set while a writable document has the file open; cleared at close.
    void SetOpenForWriting(bool open) { m_openForWriting = open; }
    bool IsOpenForWriting() const { return m_openForWriting; }

    // A drawing made in the program that has no file of its own yet: its
    // name is only the one it would be saved under.
    bool IsNewDrawing() const { return m_fileType == kUnknown; }

    void CopyFrom(const CHmFileData& other) { *this = other; }

private:
    OdString m_fileName;
    int m_fileType = kUnknown;
    int m_qdxVersion = 0;
    OdDb::DwgVersion m_fileVersion = OdDb::kDHL_Unknown;
    bool m_readOnly = false;
    bool m_openForWriting = false;
};
