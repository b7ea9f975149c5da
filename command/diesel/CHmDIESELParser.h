#pragma once

// The DIESEL evaluator: rewrites a text by replacing every "$(name,arg,...)"
// call with its result. Menu macros ("$M="), menu labels and MODEMACRO are
// written in it. All values are text; numbers are read from text and printed
// back into text.
//
// The evaluator never raises: every failure becomes a marker in the output
// and ends the evaluation there, keeping what was produced before it:
// - " $(NAME,??) " a known function given the wrong number of arguments, or
//   an argument that does not convert or evaluate;
// - " $(NAME)?? "  a function name that is not known;
// - "$?"           a call without its closing parenthesis, with more than
//                  nine arguments or an argument list over the length limit,
//                  or whose name does not evaluate;
// - " $(++)"       a result that would pass the length limit.
// No text produced at any level passes 236 characters before a marker.
//
// Made on the stack for one evaluation. Evaluations run on the GUI thread;
// the nesting count of EVAL is shared by the whole process.

#include "drawing/OdResBuf.h"
#include "drawing/OdSmartPtr.h"
#include "kernel/CHmString.h"

#include <QString>

#include <array>

class CHmDocument;
class OdDbDatabase;
typedef OdSmartPtr<OdDbDatabase> OdDbDatabasePtr;

class CHmDIESELParser
{
public:
    // The longest text an evaluation produces before an overflow marker.
    static constexpr int kMaxText = 236;
    // How deeply EVAL may nest across the process.
    static constexpr int kMaxEvalDepth = 32;
    // The function name and at most nine arguments.
    static constexpr int kMaxPieces = 10;

    // document may be null: GETVAR then reads a new default drawing. With
    // quiet false and MENUECHO bit 8 set, the input and the result are
    // echoed to the active document's command line.
    CHmDIESELParser(CHmDocument* document, bool quiet);
    ~CHmDIESELParser();

    CHmDIESELParser(const CHmDIESELParser&) = delete;
    CHmDIESELParser& operator=(const CHmDIESELParser&) = delete;

    // The evaluated text, markers included. The result item is not used; it
    // is kept for callers that pass one.
    CHmString EvaluateDiesel(const CHmString& text, OdResBufPtr& result);
    CHmString EvaluateDiesel(const CHmString& text);
    // Whether the last evaluation ended without a marker of failure (an
    // overflow in literal text is not one).
    bool Succeeded() const { return m_succeeded; }

    CHmDocument* GetHmDocument() const { return m_document; }

    // The arguments of a call: the pieces after the name, missing ones empty.
    using Arguments = std::array<QString, kMaxPieces - 1>;
    // A handler's answer.
    enum HandlerResult
    {
        kFailed = 0,   // the caller writes the call's failure text
        kDone = 1,     // the output is the result
        kMarked = 2    // the output holds the handler's own marker
    };
    using Handler = int (CHmDIESELParser::*)(int count, const Arguments& args, QString& out);

private:
    // A text and a call, as the evaluation of the whole input and of each
    // argument uses them.
    bool EvaluateText(const QString& text, QString& out);
    int EvaluateCall(const QString& text, int& pos, QString& out);
    static Handler FindHandler(const QString& name);

    // Argument conversions: evaluate, then read.
    bool EvaluateArgument(const QString& arg, QString& out) { return EvaluateText(arg, out); }
    bool IntegerArgument(const QString& arg, int& value);
    bool RealArgument(const QString& arg, double& value);

    // The handlers, in the order of the function table.
    int Add(int count, const Arguments& args, QString& out);
    int Subtract(int count, const Arguments& args, QString& out);
    int Multiply(int count, const Arguments& args, QString& out);
    int Divide(int count, const Arguments& args, QString& out);
    int Equal(int count, const Arguments& args, QString& out);
    int Less(int count, const Arguments& args, QString& out);
    int Greater(int count, const Arguments& args, QString& out);
    int NotEqual(int count, const Arguments& args, QString& out);
    int LessOrEqual(int count, const Arguments& args, QString& out);
    int GreaterOrEqual(int count, const Arguments& args, QString& out);
    int And(int count, const Arguments& args, QString& out);
    int Eq(int count, const Arguments& args, QString& out);
    int Eval(int count, const Arguments& args, QString& out);
    int Fix(int count, const Arguments& args, QString& out);
    int If(int count, const Arguments& args, QString& out);
    int Index(int count, const Arguments& args, QString& out);
    int Nth(int count, const Arguments& args, QString& out);
    int Or(int count, const Arguments& args, QString& out);
    int StrFill(int count, const Arguments& args, QString& out);
    int StrLen(int count, const Arguments& args, QString& out);
    int SubStr(int count, const Arguments& args, QString& out);
    int Upper(int count, const Arguments& args, QString& out);
    int Xor(int count, const Arguments& args, QString& out);
    int EdTime(int count, const Arguments& args, QString& out);
    int GetEnv(int count, const Arguments& args, QString& out);
    int Time(int count, const Arguments& args, QString& out);
    int GetVar(int count, const Arguments& args, QString& out);

    // Shared forms of the handlers.
    // The arguments read one by one and combined from the first; none when
    // there are no arguments.
    template <class T, class Fold>
    int FoldArguments(int count, const Arguments& args, QString& out, T none,
                      bool (CHmDIESELParser::*read)(const QString&, T&), Fold fold);
    template <class Compare>
    int CompareReals(int count, const Arguments& args, QString& out, Compare compare);

    // The drawing GETVAR reads: the document's, else a default one made on
    // first use and kept for this evaluation.
    OdDbDatabase* Database();

    CHmDocument* m_document = nullptr;
    bool m_quiet = true;
    bool m_succeeded = true;
    OdDbDatabasePtr m_ownDatabase;
};
