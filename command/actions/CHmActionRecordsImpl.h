#pragma once

// The four kinds of action record that a macro file holds and playback
// replays: command, input, selection and property change.

#include "command/actions/CHmActionSaver.h"

#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmActionRecord.h"

class OdDbObject;
class OdRxObject;

// Registers and removes the record classes (the action-macro subsystem does
// it once at start-up and shutdown; a second call does nothing).
void HmRegisterActionRecordClasses();
void HmUnregisterActionRecordClasses();

// A deep copy of the saveable part of a record tree: command, input,
// selection and property-change records, cloned, a command's children copied
// the same way at every depth; records of other kinds are left out.
CHmActionRecordArray HmCopyActionRecords(const CHmActionRecordArray& records);

// True when the text, in upper case, is one of the selection-mode keywords
// "_BOX" to "_REMOVE".
bool IsSelectionModeKeyword(const CHmString& text);

class CHmUserCommandImpl : public OdRxObjectImpl<CHmUserCommand>, public CHmActionSaver
{
public:
    CHmUserCommandImpl() = default;
    CHmUserCommandImpl(const CHmString& globalName, const CHmString& localName, bool actionMacro);

    bool IsInteractive() const override { return true; }
    OdResBufPtr BuildReplayInput() const override;
    // Names and flags; the children are the macro copy's to copy.
    OdRxObjectPtr clone() const override;

    OdResBufPtr GetGlobalName() const override { return m_globalName; }
    OdResBufPtr GetLocalName() const override { return m_localName; }
    const CHmActionRecordArray& GetChildren() const override { return m_children; }
    CHmActionRecordArray& GetChildren() override { return m_children; }

    void SetRestoreSelection(bool restore) { m_restoreSelection = restore; }
    bool GetRestoreSelection() const { return m_restoreSelection; }
    bool IsActionMacro() const { return m_actionMacro; }

    bool SaveXml(QDomElement& element, CHmString& problem) const override;
    void LoadXml(const QDomElement& element) override;

private:
    OdResBufPtr m_globalName;
    OdResBufPtr m_localName;
    bool m_restoreSelection = false;
    bool m_actionMacro = false;
    CHmActionRecordArray m_children;
};

class CHmUserInteractionImpl : public OdRxObjectImpl<CHmUserInteraction>, public CHmActionSaver
{
public:
    CHmUserInteractionImpl() = default;
    explicit CHmUserInteractionImpl(int32_t inputKind) : m_inputKind(inputKind) {}

    bool IsInteractive() const override { return true; }
    OdResBufPtr BuildReplayInput() const override;
    OdRxObjectPtr clone() const override;

    int32_t GetInputKind() const override { return m_inputKind; }
    int32_t GetReturnStatus() const override { return m_returnStatus; }
    OdResBufPtr GetResult() const override { return m_result; }

    void SetReturnStatus(int32_t status) { m_returnStatus = status; }
    void SetRawInput(const CHmString& text) { m_rawInput = text; }
    const CHmString& GetRawInput() const { return m_rawInput; }
    void SetResult(const OdResBufPtr& result) { m_result = result; }

    bool SaveXml(QDomElement& element, CHmString& problem) const override;
    void LoadXml(const QDomElement& element) override;

private:
    int32_t m_inputKind = 0;
    int32_t m_returnStatus = 0;
    OdResBufPtr m_result;
    CHmString m_rawInput;
};

class CHmUserSelectionImpl : public OdRxObjectImpl<CHmUserSelection>, public CHmActionSaver
{
public:
    CHmUserSelectionImpl() = default;
    explicit CHmUserSelectionImpl(int32_t selectionKind) : m_selectionKind(selectionKind), m_returnStatus(5100) {}

    bool IsInteractive() const override { return true; }
    OdResBufPtr BuildReplayInput() const override;
    OdRxObjectPtr clone() const override;

    int32_t GetSelectionKind() const override { return m_selectionKind; }
    int GetInteractionCount() const override { return int(m_modes.size()); }
    int32_t GetInteractionMode(int index) const override;
    CHmString GetInteractionKeyword(int index) const override;
    const OdArray<OdGePoint3d>& GetInteractionPoints(int index) const override;
    const std::vector<OdUInt64>& GetObjectHandles() const override { return m_handles; }
    const std::vector<OdRxClass*>& GetObjectClasses() const override { return m_classes; }

    int32_t GetReturnStatus() const { return m_returnStatus; }
    void SetReturnStatus(int32_t status) { m_returnStatus = status; }
    OdResBufPtr GetResult() const { return m_result; }
    void SetResult(const OdResBufPtr& result) { m_result = result; }
    void AddInteraction(int32_t mode, const OdArray<OdGePoint3d>& points);
    // The objects of a live request, by handle and class. The source is
    // borrowed while the request lasts and never copied or saved.
    void SetSelectedObjects(const std::vector<OdUInt64>& handles, const std::vector<OdRxClass*>& classes);

    bool SaveXml(QDomElement& element, CHmString& problem) const override;
    void LoadXml(const QDomElement& element) override;

private:
    void CheckIndex(int index) const;

    int32_t m_selectionKind = 0;
    int32_t m_returnStatus = 0;
    std::vector<OdArray<OdGePoint3d>> m_points;
    std::vector<int32_t> m_modes;
    std::vector<OdUInt64> m_handles;
    std::vector<OdRxClass*> m_classes;
    OdResBufPtr m_result;
};

class CHmPropertyChangedImpl : public OdRxObjectImpl<CHmPropertyChanged>, public CHmActionSaver
{
public:
    CHmPropertyChangedImpl() = default;
    // key: (category, name). The object gives the class and handle; null
    // leaves them empty.
    CHmPropertyChangedImpl(const OdRxObject* object, const CHmString& category, const CHmString& name,
                           const CHmVariant& value, const CHmVariant& tag);

    bool IsInteractive() const override { return false; }
    OdResBufPtr BuildReplayInput() const override { return OdResBufPtr(); }
    OdRxObjectPtr clone() const override;

    CHmString GetName() const override { return m_name; }
    CHmString GetCategory() const override { return m_category; }
    CHmVariant GetValue(CHmDocument* document) const override;
    CHmVariant GetTag(CHmDocument* document) const override;
    OdRxClass* GetObjectClass() const override { return m_objectClass; }
    OdUInt64 GetObjectHandle() const override { return m_objectHandle; }

    bool SaveXml(QDomElement& element, CHmString& problem) const override;
    void LoadXml(const QDomElement& element) override;

private:
    CHmString m_name;
    CHmString m_category;
    QByteArray m_value;
    QByteArray m_tag;
    OdRxClass* m_objectClass = nullptr;
    OdUInt64 m_objectHandle = 0;
};
