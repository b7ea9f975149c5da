#pragma once

// The user-input object of one document: every prompt of the document goes
// through it. It is the drawing library's user-input interface for the
// commands (points, distances, angles, numbers, strings, keywords, file
// names, selections), the document's input part (input contexts and their
// listeners) and, through its base, the document's input-point manager
// (trackers, object snap, the cursor's points).
//
// Every request opens an input context (BeginInput) and closes it
// (EndInput); nested requests stack their contexts. A request first takes
// input already queued for the document (typed ahead, the rest of a script
// or menu macro, LISP) and only then waits in a nested event loop
// (CHmModalEventLoop.h) for a pick on the view or typed input. Invalid input
// prints a message and asks again; a request ends only with a value, a
// keyword or Enter, a cancel or an error, which it reports as a result code.
//
// A wait with nobody to answer it is cancelled at once: before the
// application's event filter is installed, while the main window is not
// shown, while a script runs in the document, and when exit was asked for
// or the document is not the active one.

#include "drawing/OdEdCodePageIO.h"
#include "drawing/OdEdScaleFactorIO.h"
#include "kernel/CHmUcsAngleIO.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmInputPointManager.h"
#include "render/CHmKeywordsResolver.h"
#include "render/CHmZoomScale.h"

#include <QString>

#include <memory>
#include <vector>

class CHmDocument;
class CHmExpressionParser;
class CHmNoteEditorTracker;
class CHmOsnapMarkerTracker;
class CHmTracker;
class CHmUserIOImpl;
class CHmView;
class OdDbDatabase;

typedef std::vector<CHmTracker*> CHmTrackerList;

// The input context of one running request.
class CHmUserIOContext : public CHmInputContext
{
public:
    // A typed value of a kind the point loop does not take itself (an entity
    // name, a selection set, a list): true when it was taken, with the code
    // the loop ends with.
    typedef bool (*TypedValueHandler)(const OdResBuf* value, int& code, CHmUserIOImpl* io);

    struct TypedSelection
    {
        CHmSelectionSetImplPrivate* engine = nullptr;
        OdGePoint3d point;
        bool selectionGiven = false;
        bool pointGiven = false;
    };

    CHmSelectionSetImplPrivate* SelectEntities() override { return selectionSet; }

    uint32_t flags = 0;
    bool selecting = false;
    bool singlePick = false;
    bool nestedPick = false;
    bool polygonInput = false;
    CHmSelectionSetImplPrivate* selectionSet = nullptr;
    TypedValueHandler handler = nullptr;
    TypedSelection typed;
    OdGePoint3d currentPoint;
    bool baseState = false;
};

class CHmUserIOImpl : public OdDbUserIO,
                      public CHmUserIO,
                      public CHmInputPointManagerImpl,
                      public CHmFileDialogAnswer,
                      public OdEdScaleFactorIO,
                      public CHmUcsAngleIO,
                      public OdEdCodePageIO,
                      public CHmZoomScaleText
{
public:
    enum ResultCode
    {
        kNormal = 5100,
        kNone = 5000,
        kError = -5001,
        kCancel = -5002,
        kKeyword = -5005
    };
    // Input flags of a request.
    enum InputFlag : uint32_t
    {
        kNoNull = 1,
        kNoZero = 2,
        kNoNegative = 4,
        kNoLimits = 8,
        kDashed = 32,
        kPlanar = 64,
        kArbitrary = 128
    };

    explicit CHmUserIOImpl(CHmDocument* document);
    ~CHmUserIOImpl() override;

    // The document's user-input object when it is one of these.
    static CHmUserIOImpl* Of(CHmDocument* document);
    CHmDocument* GetDocument() const { return m_document; }
    OdDbDatabase* Database() const;

    // ---- object root: the document owns the object ----
    void addRef() override {}
    void release() override {}
    OdUInt32 numRefs() const override { return 1; }

    // ---- drawing-library requests ----
    int getKeyword(const OdString& prompt, const OdString& keywords, int defaultIndex, int options,
                   OdEdInputTracker* tracker) override;
    int getInt(const OdString& prompt, int options, int defaultValue, const OdString& keywords,
               OdEdInputTracker* tracker) override;
    double getReal(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                   OdEdInputTracker* tracker) override;
    OdString getString(const OdString& prompt, int options, const OdString& defaultValue, const OdString& keywords,
                       OdEdInputTracker* tracker) override;
    void putString(const OdString& text) override;
    std::shared_ptr<OdCmColor> getCmColor(const OdString& prompt, int options, const OdCmColor* defaultValue,
                                          const OdString& keywords, OdEdInputTracker* tracker) override;
    OdString getFilePath(const OdString& prompt, int options, const OdString& dialogCaption,
                         const OdString& defaultExtension, const OdString& fileName, const OdString& filter,
                         const OdString& keywords, OdEdInputTracker* tracker) override;
    OdGePoint3d lastPoint() const override;
    void setLastPoint(const OdGePoint3d& point) override;
    OdGePoint3d getPoint(const OdString& prompt, int options, const OdGePoint3d* defaultValue,
                         const OdString& keywords, OdEdPointTracker* tracker) override;
    double getAngle(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                    OdEdInputTracker* tracker) override;
    double getDist(const OdString& prompt, int options, double defaultValue, const OdString& keywords,
                   OdEdInputTracker* tracker) override;
    // From the command's base point: the rubber line, ortho and polar
    // tracking, relative input and distances start there.
    OdGePoint3d getPointFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options,
                             const OdGePoint3d* defaultValue, const OdString& keywords,
                             OdEdPointTracker* tracker) override;
    double getAngleFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options, double defaultValue,
                        const OdString& keywords, OdEdInputTracker* tracker) override;
    double getDistFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options, double defaultValue,
                       const OdString& keywords, OdEdInputTracker* tracker) override;
    // Up recalls the factors given before, not the distances.
    double GetAngleInUcs(const OdGePoint3d* basePoint, const OdString& prompt, double defaultValue) override;
    double getScaleFactorFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options,
                              double defaultValue, const OdString& keywords,
                              OdEdInputTracker* tracker = nullptr) override;
    OdDbSelectionSetPtr select(const OdString& prompt, int options, const OdDbSelectionSet* defaultValue,
                               const OdString& keywords, OdEdInputTracker* tracker) override;
    QStringList getFilePathsWithCodePage(const OdString& prompt, const OdString& dialogCaption,
                                         const OdString& defaultExtension, const OdString& filter,
                                         OdCodePageId& codePage) override;
    // The pick-first set: what the idle selection gathered for the next
    // command that works on it. It is the document's main selection set, so
    // its members are highlighted; null empties it.
    void setPickfirst(OdSelectionSet* selection) override;
    OdSelectionSetPtr pickfirst() override;
    OdSelectionSetPtr previousSelection() override;

    // ---- document part ----
    void AddInputContextReactor(CHmInputContextReactor* reactor) override;
    void RemoveInputContextReactor(CHmInputContextReactor* reactor) override;
    void FireBeginQuiescentState() override;
    void FireEndQuiescentState() override;
    void ResetInputContexts() override;
    void ResetCurrentInputContext() override;
    bool GetInputRequestFlag(int flag) const override;
    // From the document's activation to its close, its main tracker is the
    // default tracker of the input-point manager.
    void SetMainTrackerActive(bool active) override;
    // The document's main tracker (its view's); null when the view goes.
    void SetMainTracker(CHmTracker* tracker);
    CHmTracker* GetMainTracker() const { return m_mainTracker; }
    // Also ends every wait of the document with a cancel: the drawing goes.
    void ReleaseInputPointManager() override;
    void OnIdle() override {}
    bool IsInputPending() const override { return IsPending(); }
    bool IsTextInputPending() const override { return IsPending() && m_textOnly; }
    int GetAnswerCount() const override { return m_answers; }

    // ---- input-point manager ----
    // The newest parser running for the document; null when none.
    CHmExpressionParser* GetParameterParser() const override;
    // The parser of the document's innermost run, before the requests
    // chained behind it; null when none.
    CHmExpressionParser* GetRunningParser() const;
    // The document's active view; null without a display device.
    CHmView* GetDocumentView() const;
    // The display device of the document's drawing; null without one.
    CHmDisplayDevice* GetDisplayDevice() const;
    // Makes the document's active view the one picks and snaps work in.
    void SyncActiveView();
    // Tells the trackers of an event in the document's current view: the
    // view kept from an earlier event may have gone with its layout (a
    // switch to a sheet destroys the model's view).
    void UpdateTrackers(QEvent* event) override;
    // Asks the document's drawing view for a repaint.
    void RepaintView() const;

    // ---- requests and contexts ----
    void BeginInput();
    void EndInput();
    // Ortho and polar tracking as the drawing and the program hold them now.
    void FollowDraftingVariables();
    // The point the cursor stands for, with ortho and polar tracking as they
    // are set at this moment.
    OdGePoint3d GetFinalPoint() override;
    CHmUserIOContext* GetActiveInputContext() const;
    int GetInputContextCount() const { return int(m_contexts.size()); }
    // The sets that the running selection requests are gathering, outermost
    // first: the view shows their members highlighted until each ends.
    std::vector<const CHmSelectionSetImplPrivate*> SelectionsBeingMade() const;
    uint32_t GetInputContextMode() const;
    bool HasFlag(uint32_t flag) const { return (GetInputContextMode() & flag) != 0; }
    // Converts a request's result code: true for a value, false for a
    // failure; raises OdEdCancel, OdEdKeyword (a keyword of the array).
    bool CheckInputResult(int code, const CHmKeywordArray& keywords) const;
    // Writes a result that did not come from the user to the command window.
    void ReportInputCancelOrError(const OdResBuf* result);
    bool IsPointWithinLimits(const OdGePoint3d& point) const;
    void SetSelectedIds(const OdDbObjectIdArray& ids);
    const OdDbObjectIdArray& GetSelectedIds() const { return m_selectedIds; }

    // ---- queued input and the wait ----
    // The next queued token of the document, converted by its parser; false
    // when nothing is queued.
    bool TakeQueuedResult(OdResBufPtr& result);
    // Queued input first, then the wait (the common step of every request).
    OdResBufPtr AcquireInput(const QString& prompt, bool acceptPress, bool acceptRelease, bool ignoreWhiteSpace,
                             CHmTracker* tracker, CHmTrackerList* further);
    void WaitForInput(const QString& prompt, bool acceptPress, bool acceptRelease, bool ignoreWhiteSpace,
                      CHmTracker* tracker, OdResBufPtr& result, CHmTrackerList* further, bool noSuspend);
    // The next input of any kind, without prompt and without conversion.
    void GetInputToken(bool acceptPress, bool ignoreWhiteSpace, CHmTracker* tracker, OdResBufPtr& result,
                       CHmTrackerList* further);
    void PushInputTrackers(CHmTracker* tracker, CHmTrackerList* further);
    void PopInputTrackers(CHmTracker* tracker, CHmTrackerList* further);
    int GetTrackerDepth() const { return int(m_trackerStack.size()); }

    // ---- typed input loops ----
    int GetStringInput(bool allowSpaces, const QString& prompt, const QString& defaultValue, QString& out,
                       OdEdInputTracker* tracker, CHmTrackerList* further);
    int GetKeywordInput(const QString& prompt, const QString& defaultValue, QString& out, OdEdInputTracker* tracker,
                        CHmTrackerList* further);
    int GetRealInput(const QString& prompt, const double* defaultValue, double& out, const double* range,
                     OdEdInputTracker* tracker, const QString& invalidText, CHmTrackerList* further);
    int GetIntegerInput(const QString& prompt, const int* defaultValue, int& out, const int* range,
                        OdEdInputTracker* tracker, const QString& invalidText, CHmTrackerList* further);
    // A file name: with the dialog flag set, the file dialog of the request
    // unless a name is queued or nobody could answer the dialog; otherwise
    // the command line with the default, where "~" sets the flag and shows
    // the dialog. 5100 with the name, -5005 for Enter without a default,
    // -5002 cancelled (the dialog too), -5001 failed.
    int GetFileNameInput(bool& dialog, const QString& prompt, CHmFileDialogRequest& request,
                         const QString& defaultName, QString& out, OdEdInputTracker* tracker);
    int GetChosenFileFilter() const override { return m_fileDialogFilter; }
    // The file names with a code page: like GetFileNameInput, the names
    // gathered in names (a name once) and the dialog the multi-selection one;
    // on the command line the CODEPAGE option asks "Input codepage" among
    // the code pages by name, the current one the default, and stores it in
    // codePage before the file is asked again.
    int GetCodePageInput(bool& dialog, const QString& prompt, CHmFileDialogRequest& request,
                         const QString& defaultName, QStringList& names, OdCodePageId& codePage,
                         OdEdInputTracker* tracker);

    // ---- points, distances, angles ----
    int GetPointRequest(const QString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d* basePoint,
                        OdGePoint3d& out, OdEdInputTracker* tracker, const QString& invalidText,
                        CHmTrackerList* further);
    int GetPointLoop(bool acceptRelease, const QString& prompt, const OdGePoint3d* defaultPoint, OdGePoint3d& out,
                     CHmTracker* tracker, const QString& invalidText, CHmTrackerList* further);
    int GetPointInput(const QString& prompt, const OdGePoint3d* defaultPoint, const OdGePoint3d& basePoint,
                      OdGePoint3d& out, OdEdInputTracker* tracker, const QString& invalidText,
                      CHmTrackerList* further);
    int GetDistanceInput(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                         double& out, const double* range, OdEdInputTracker* tracker, const QString& invalidText,
                         CHmTrackerList* further);
    int GetAngleInput(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint, double& out,
                      OdEdInputTracker* tracker, const QString& invalidText, CHmTrackerList* further);
    // An angle asked in the working plane, returned about the world z axis
    // (and the default carried into the plane the same way).
    int ComputeAngleInUcs(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                          double& out, OdEdInputTracker* tracker, const QString& invalidText, CHmTrackerList* further);
    int GetOrientationInput(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                            double& out, OdEdInputTracker* tracker, const QString& invalidText,
                            CHmTrackerList* further);

    // ---- typed-input modifiers and keywords ----
    OdResBufPtr ProcessInputModifier(const QString& text, CHmTracker* tracker, CHmTrackerList* further,
                                     bool pointModifiers);
    static int ParseKeywordList(const QString& keywords, CHmKeywordArray& out);
    int ResolveAmbiguousKeyword(const CHmKeywordsResolver& resolver, const std::vector<int>& candidates,
                                QString& matched);

    // ---- selection ----
    int SelectEntities(int modeWord, CHmSelectionSetImplPrivate& set, uint32_t allowed, const QString& prompt,
                       const QString& removePrompt, const OdResBuf* filter, OdArray<OdGePoint3d>* points,
                       bool single, uint32_t removeFlags, CHmTrackerList* further);
    int EntSel(const QString& prompt, CHmSelectionSetImplPrivate& set, const OdResBuf* filter, OdGePoint3d& pickPoint,
               bool& picked, uint32_t allowed, uint32_t removeFlags, CHmTrackerList* further);
    // A nested pick: the entity inside block references, the transform of
    // its block (a 4 x 4 matrix) and the references that hold it, outermost
    // first. More than one given point is an error.
    int NEntSel(const QString& prompt, CHmSelectionSetImplPrivate& set, const OdResBuf* filter,
                OdArray<OdGePoint3d>& points, bool& picked, OdGeMatrix3d& transform, OdDbObjectIdArray& containers,
                uint32_t allowed, uint32_t removeFlags, CHmTrackerList* further);
    int PickEntity(const CHmString& prompt, bool nested, PickedEntity& out) override;
    // The values add-on modules and LISP programs ask (CHmUserIOAsk.cpp).
    int AskValue(AskKind kind, const CHmString& prompt, const OdGePoint3d* base, AskedValue& out) override;
    // The request AskValue runs, without its input history.
    int AskOwnValue(AskKind kind, const CHmString& prompt, const OdGePoint3d* base, AskedValue& out);
    int InitGet(uint32_t flags, const CHmString& keywords) override;
    // A program's prompt text as a request shows it: escaped, its last line
    // set up as the prompt.
    QString PrepareGivenPrompt(const QString& given) const;
    // A selection made of a selection engine's ids (each different, none
    // null), sharing their array.
    OdDbSelectionSetPtr SelectionOf(const OdDbObjectIdArray& ids) const;
    // Tells the listeners one step of a selection by its mode here.
    void TellSelectionStep(int mode, const OdArray<OdGePoint3d>& points);
    int SelectByMode(int mode, const QString& prompt, const QString& removePrompt, CHmSelectionSetImplPrivate& set,
                     const OdResBuf* filter, OdArray<OdGePoint3d>* points, uint32_t allowed, bool single,
                     uint32_t removeFlags, CHmTrackerList* further, bool pickFirst);
    int SelectEntitiesInteractive(const QString& prompt, const QString& removePrompt, int mode,
                                  CHmSelectionSetImplPrivate& set, const OdResBuf* filter,
                                  OdArray<OdGePoint3d>& points, uint32_t allowed, bool single,
                                  CHmTrackerList* further, bool pickFirst, const OdGePoint3d* startPoint);
    // The group dialogue of a selection: asks for a group's name and selects
    // its members ("*" every group; "?" lists them and asks again); a name
    // of no group is reported and asked again. Enter ends it.
    void SelectGroupsByName(CHmSelectionSetImplPrivate& set, const OdResBuf* filter,
                            std::vector<OdDbObjectIdArray>& undo);
    int GetCrosslineInput(const OdGePoint3d& first, CHmSelectionSetImplPrivate& set, int mode,
                          const OdResBuf* filter, OdArray<OdGePoint3d>& points, CHmTrackerList* further);
    // The pick box in world units of the active view.
    double PickAperture() const;
    // A fresh engine over the document's active block.
    std::unique_ptr<CHmSelectionSetImplPrivate> CreateSelectionEngine() const;

    // ---- in-place note editing ----
    // Runs the note editor over the entity until editing ends: 5100 ended,
    // 5000 ended with a pick beside the note, -5002 cancelled, -5001 failed.
    // The fourth and sixth values are reserved and not read.
    int EditNoteInPlace(OdDbEntity* entity, int32_t mode, int32_t value, int32_t reserved, CHmTrackerList* further,
                        int32_t reserved2, bool flag);
    // One wait in which every event goes to the note editor; the third
    // value is not read.
    void WaitForInputEvent(bool acceptPress, bool acceptRelease, int32_t unused, CHmNoteEditorTracker* editor,
                           OdResBufPtr& result, CHmTrackerList* further);

    // ---- add-on input ----
    // Whatever the user gives, as a typed list: a point (5003 4, world and
    // current-coordinate points, the text, 5003 3), a number (5003 2, the
    // number, the text, 5003 2), a keyword (5003 512, the text, the keyword,
    // 5003 1, 5003 2), other text (5003 8, the text, 5003 2), a cancel
    // (5003 1) or an error (5003 0). ERRNO tells what went wrong.
    OdResBufPtr ZebGetInputWithTracker(const QString& prompt, int trackerFlags);
    // The flag of a raw read that reports cursor moves too.
    static constexpr int kGrReadTrackMotion = 1;
    // One event: a point picked (event type 3), the cursor moved (5, when
    // the flags ask for tracking), a key pressed (2, its character code) or
    // text a script gave (2, the text); 5100, -5002 or -5001. A null result
    // sets ERRNO 52 and gives -5001.
    int ZebGrRead(int flags, int32_t& eventType, OdResBuf* result, const int32_t* cursorValue = nullptr);

    // ---- typed zoom scale ----
    // The factor of a typed zoom scale for the view (HmZoomScaleFactor,
    // with this document's drawing when the view has none): 5100 with the
    // factor stored, -5001 (the factor untouched) for anything else.
    int ParseScaleText(double* factor, const QString& text, const CHmView* view) const override;

    // ---- prompts ----
    void SetKeywords(uint32_t flags, const CHmKeywordArray& keywords);
    void SetKeywordLists(uint32_t flags, const QStringList& globals, const QStringList& locals);
    void ClearKeywords(uint32_t flags);
    void SetDefaultOptionText(const QString& text) { m_enterChoice = text; }
    void SetSelectionOption(bool on) { m_selectionOption = on; }
    bool GetSelectionOption() const { return m_selectionOption; }
    CHmKeywordsResolver& GetKeywordsResolver() { return m_keywords; }
    CHmString GetLastInputText() const override { return CHmString(m_lastInputText); }
    void SetLastInputText(const QString& text) { m_lastInputText = text; }
    QString& GetCurrentPrompt() { return m_currentPrompt; }
    void SetCurrentPrompt(const QString& prompt) { m_currentPrompt = prompt; }
    QString GetValueCheckMessage(int kind) const;
    int MessageBoxPrompt(bool dialog, const QString& text, const QString& caption, int type);
    int MessageBoxPrompt(bool dialog, const CHmString& text, const CHmString& caption, int type) override
    {
        return MessageBoxPrompt(dialog, text.qstring(), caption.qstring(), type);
    }
    // Writes to the command window of the document.
    void WriteText(const QString& text) const;
    // Whether the parser of queued input asks for no system output.
    bool IsSystemOutputSuppressed() const;

    QString FormatPlainPrompt(const QString& prompt) const;
    QString FormatPromptWithSuffix(const QString& prompt, const QString& suffix) const;
    QString FormatPromptDefaultPoint(const QString& prompt, const OdGePoint3d* point) const;
    QString FormatPromptDefaultPoint2d(const QString& prompt, const OdGePoint2d* point) const;
    QString FormatPromptDefaultString(const QString& prompt, const QString& value) const;
    QString FormatPromptDefaultStringWithSuffix(const QString& prompt, const QString& value,
                                                const QString& suffix) const;
    QString FormatPromptDefaultDistance(const QString& prompt, const double* value) const;
    QString FormatPromptDefaultReal(const QString& prompt, const double* value) const;
    QString FormatPromptDefaultAngle(const QString& prompt, const double* value) const;
    QString FormatPromptDefaultInteger(const QString& prompt, const int* value) const;
    QString FormatPromptDefaultIntegerWithSuffix(const QString& prompt, const int* value,
                                                 const QString& suffix) const;
    QString FormatConfirmPrompt(const QString& prompt, const QString& defaultKeyword) const;
    QString FormatOptionPrompt(const QString& defaultKeyword, const QString* prompt) const;

    static QString Tr(const char* text, const char* disambiguation = nullptr);

    // Tells the listeners over a copy of their list.
    template <class Call>
    void Fire(Call call);

private:
    // The entry points of points, angles and distances, with or without a
    // base point.
    OdGePoint3d PointEntry(const OdGePoint3d* basePoint, const OdString& prompt, int options,
                           const OdGePoint3d* defaultValue, const OdString& keywords, OdEdPointTracker* tracker);
    // kind: the input history's kind, an angle's, a distance's or a scale
    // factor's (asked as a distance).
    // The input-point manager's working plane becomes the drawing's
    // current coordinate system.
    void FollowDrawingUcs();
    // inUcs: an angle asked in the working plane (ComputeAngleInUcs), its
    // default shown as measured there.
    double MeasureEntry(int kind, const OdGePoint3d* basePoint, const OdString& prompt, int options,
                        double defaultValue, const OdString& keywords, OdEdInputTracker* tracker,
                        bool inUcs = false);
    // Marks the document's input pending while it lives, then puts back
    // what it was.
    class PendingMark
    {
    public:
        explicit PendingMark(CHmUserIOImpl& io) : m_io(io), m_was(io.IsPending()) { io.SetPending(true); }
        ~PendingMark() { m_io.SetPending(m_was); }
        PendingMark(const PendingMark&) = delete;
        PendingMark& operator=(const PendingMark&) = delete;

    private:
        CHmUserIOImpl& m_io;
        bool m_was;
    };

    bool CanWait() const;
    // Queued input or the wait; typed text is echoed and goes through the
    // input modifiers (fromText tells it did).
    OdResBufPtr AcquireValue(const QString& prompt, bool acceptPress, bool acceptRelease, CHmTracker* tracker,
                             CHmTrackerList* further, bool pointModifiers, bool& fromText);
    // A keyword, cancel or error ends the request with its code (echoed
    // unless it was typed); false for any other result.
    bool EndsRequest(const OdResBuf* result, bool fromText, int& code);
    // Typed text that is no value: kNormal for the default, kKeyword for
    // Enter or arbitrary text the request passes on, 0 to ask again.
    int AnswerForText(const QString& text, bool hasDefault) const;
    // The given invalid-input text, else the message for requests without
    // or with keywords.
    void WriteInvalid(const QString& given, const QString& plain, const QString& withKeywords) const;
    // An answer the prompt refuses: one that came from an add-on's request
    // ends the request with an error at the next asking, instead of the
    // prompt asking again and taking whatever comes next (a script's lines).
    void RefuseAnswer() const;
    // "Requires an number between ..." for a real or a distance.
    void WriteRangeMessage(double minimum, double maximum) const;
    bool TakeQueuedToken(OdResBufPtr& token, CHmExpressionParser*& source, bool lineText);
    OdGePoint3d LastPointOfDrawing() const;
    // The point of a point answer in the world: a point a program queued
    // with its command (LISP's command, an add-on's) is in the current user
    // coordinate system; picks, snaps and typed points are the world's.
    OdGePoint3d AnsweredPoint(const OdResBuf* result, bool fromText) const;
    void SetLastPointDirect(const OdGePoint3d& point);
    QString FormatWithDefault(const QString& prompt, const QString* defaultText, const QString* suffix,
                              const QString& optionsWord) const;
    int DistanceLoop(const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint, double& out,
                     const double* range, CHmTracker* tracker, const QString& invalidText, CHmTrackerList* further);
    int AngleRequest(bool orientation, const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                     double& out, OdEdInputTracker* tracker, const QString& invalidText, CHmTrackerList* further);
    int AngleLoop(bool orientation, const QString& prompt, const double* defaultValue, const OdGePoint3d* basePoint,
                  double& out, CHmTracker* tracker, const QString& invalidText, CHmTrackerList* further);

    CHmKeywordsResolver m_keywords;
    OdSelectionSetPtr m_pickfirst;
    // A single-pass selection (the idle mouse's) adds to the pick-first set:
    // it neither takes nor empties it.
    bool m_singlePassSelect = false;
    QString m_lastInputText;
    QString m_currentPrompt;
    CHmDocument* m_document;
    OdDbObjectIdArray m_selectedIds;
    std::vector<std::unique_ptr<CHmUserIOContext>> m_contexts;
    std::vector<std::pair<CHmTrackerList*, CHmTracker*>> m_trackerStack;
    QString m_enterChoice;
    bool m_selectionOption = true;
    int m_answers = 0;
    // The request that waits takes no pick (a string or a keyword).
    bool m_textOnly = false;
    // A file name is asked for: its answer keeps bytes that are not UTF-8.
    bool m_fileNameWanted = false;
    CHmTracker* m_mainTracker = nullptr;
    bool m_mainTrackerActive = false;
    // The next distance request is a scale factor's: its listeners hear of
    // a scale factor, not of a distance.
    bool m_scaleFactorRequest = false;
    // A colour is being asked: the text request it is asked by is part of
    // the colour request, not a string prompt of the input histories.
    bool m_colorRequest = false;
    // Of the last queued token: it came from the user, and its parser
    // suppressed system output.
    bool m_lastFromUser = false;
    // The last answer came from a request an add-on runs; it was refused.
    bool m_lastFromRequest = false;
    // The last queued token came from a request whose points are in the
    // user coordinate system.
    bool m_lastInUcs = false;
    mutable bool m_answerRefused = false;
    // The filter entry chosen in the dialog of the last file-name request.
    int m_fileDialogFilter = -1;
    bool m_lastSuppressed = false;
    OdDbSelectionSetPtr m_previous;
    // The object snap's marker, shown while a point is asked for.
    std::unique_ptr<CHmOsnapMarkerTracker> m_osnapMarker;
    bool m_osnapMarkerShown = false;
};

template <class Call>
void CHmUserIOImpl::Fire(Call call)
{
    // A copy: a listener may add or remove listeners while it is told.
    const std::vector<CHmInputContextReactor*> reactors = InputContextReactors();
    for (CHmInputContextReactor* reactor : reactors)
        call(reactor);
}

// Registers the gate through which the drawing commands run the in-place note
// editor of the document's user-input object (once; later calls do nothing).
void HmRegisterNoteEditorGate();
