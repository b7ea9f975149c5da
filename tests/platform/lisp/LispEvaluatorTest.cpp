/*
 * Feeds LISP source text to an HmLisp interpreter and compares what comes back with expected text.
 * Show is the common path: EvaluateAll reads and runs the text, Prin1 prints the last value, and a
 * thrown Error becomes a text starting with "error: ". Table tests pass their rows to CheckAll,
 * while the others look at captured output, variable binding, recursion limits and error handlers.
 * The interpreter belongs to the fixture, so functions and variables set by one expression are
 * still there for the next one in the same test.
 */
#include "lisp/HmLispInterpreter.h"

#include <gtest/gtest.h>

#include <ucontext.h>

#include <vector>

using namespace HmLisp;

namespace {

// Rows run in table order on one interpreter, so a row may use what an earlier row defined; moving
// rows can change results.
struct Case
{
    const char* expression;
    const char* printed; // prin1 of the last value
};

// Error is turned into text so that failures can sit in the same tables as values. The two can't
// be confused: a LISP string prints with its quotes, an error text has none.
QString Show(Interpreter& lisp, const char* text)
{
    try {
        return Prin1(lisp.EvaluateAll(QString::fromUtf8(text)));
    } catch (const Error& error) {
        return QStringLiteral("error: ") + error.message;
    }
}

// googletest builds a new fixture for each test, so symbols defined in one test are unknown in the
// next.
class LispEvaluatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Printed text is appended, so a test that checks printing more than once has to clear
        // output in between.
        lisp.SetOutput([this](const QString& text) { output += text; });
    }
    // Taking the array by reference lets the compiler deduce N. EXPECT_EQ rather than ASSERT_EQ
    // lets the remaining rows run after a mismatch, and the streamed expression tells which row it
    // was.
    template <size_t N>
    void CheckAll(const Case (&cases)[N])
    {
        for (const Case& c : cases)
            EXPECT_EQ(Show(lisp, c.expression), QString::fromUtf8(c.printed)) << c.expression;
    }

    Interpreter lisp;
    QString output;
};

TEST_F(LispEvaluatorTest, ReaderForms)
{
    // Integers are 32 bits wide: 2147483647 stays an integer, and one more is read as a real,
    // printed with six significant digits. The strlen row counts a, newline, b, tab, c and escape,
    // hence 6; octal 101 is 65. Symbols come back in upper case, and of several expressions only
    // the last value is shown.
    const Case cases[] = {
        {"42", "42"},
        {"-7", "-7"},
        {"+3", "3"},
        {"2147483647", "2147483647"},
        {"2147483648", "2.14748e+09"},
        {"1.5", "1.5"},
        {".5", "0.5"},
        {"5.", "5.0"},
        {"1e3", "1000.0"},
        {"-2.5e-1", "-0.25"},
        {"\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
        {"(strlen \"a\\nb\\tc\\e\")", "6"},
        {"(ascii \"\\101\")", "65"},
        {"'abc", "ABC"},
        {"'(1 . 2)", "(1 . 2)"},
        {"'(1 (2 3) \"x\" 4.0)", "(1 (2 3) \"x\" 4.0)"},
        {"'(a 'b)", "(A (QUOTE B))"},
        {"'()", "nil"},
        {"'1+", "1+"},
        {"; a comment\n 7 ; another", "7"},
        {"(+ 1 ;| inline\n comment |; 2)", "3"},
        {"(+ 1 #| block |# 2)", "3"},
        {"1 2 3", "3"},
        {"NIL", "nil"},
        {"t", "T"},
    };
    CheckAll(cases);
}

TEST_F(LispEvaluatorTest, ArithmeticAndComparison)
{
    // One real argument makes the result real, even where an integer wins: (max 3 1.0 2) is 3.0.
    // Integer division drops the fraction toward zero, so -7/2 is -3, and integer addition wraps
    // at 32 bits instead of turning real. The two lists given to eq are read separately and so are
    // different objects; equal compares contents, here with a tolerance: 1.0 and 1.05 differ by
    // less than 0.1.
    const Case cases[] = {
        {"(+ 1 2 3)", "6"},
        {"(+ 1 2.0)", "3.0"},
        {"(- 10 4 1)", "5"},
        {"(- 5)", "-5"},
        {"(* 2 3 4)", "24"},
        {"(/ 7 2)", "3"},
        {"(/ 7 2.0)", "3.5"},
        {"(/ -7 2)", "-3"},
        {"(rem 7 3)", "1"},
        {"(rem 7.5 2)", "1.5"},
        {"(1+ 5)", "6"},
        {"(1- 5.5)", "4.5"},
        {"(abs -4)", "4"},
        {"(min 3 1 2)", "1"},
        {"(max 3 1.0 2)", "3.0"},
        {"(sqrt 16)", "4.0"},
        {"(fix (* 4 (atan 1)))", "3"},
        {"(sin 0)", "0.0"},
        {"(cos 0)", "1.0"},
        {"(atan 1 0)", "1.5708"},
        {"(expt 2 10)", "1024"},
        {"(expt 2.0 0.5)", "1.41421"},
        {"(fix -3.7)", "-3"},
        {"(float 3)", "3.0"},
        {"(+ 2147483647 1)", "-2147483648"},
        {"(* 1000.0 1000.0)", "1.0e+06"},
        {"pi", "3.14159"},
        {"(= 1 1.0)", "T"},
        {"(= 1 2)", "nil"},
        {"(/= 1 2)", "T"},
        {"(< 1 2 3)", "T"},
        {"(< 1 3 2)", "nil"},
        {"(> 3 2 1)", "T"},
        {"(<= 1 1 2)", "T"},
        {"(>= 2 2 3)", "nil"},
        {"(< \"abc\" \"abd\")", "T"},
        {"(= \"a\" \"a\")", "T"},
        {"(eq 'a 'a)", "T"},
        {"(eq '(1) '(1))", "nil"},
        {"(equal '(1 (2 \"x\")) '(1 (2 \"x\")))", "T"},
        {"(equal 1.0 1.05 0.1)", "T"},
        {"(null nil)", "T"},
        {"(not 1)", "nil"},
        {"(atom '(1))", "nil"},
        {"(atom 'a)", "T"},
        {"(listp nil)", "T"},
        {"(numberp 1.5)", "T"},
        {"(numberp \"1\")", "nil"},
        {"(zerop 0.0)", "T"},
        {"(minusp -1)", "T"},
    };
    CheckAll(cases);
}

TEST_F(LispEvaluatorTest, StringsAndLists)
{
    // substr counts from 1 and nth from 0: (substr "abcdef" 2 3) starts at b, (nth 1 '(a b c)) is
    // B. A start or index past the end gives an empty string or nil, not an error. In the feet and
    // inches rows 17.5 is 12 + 5.5, so 1'-5.50". No drawing is attached here, so (rtos 2.0) shows
    // the interpreter's own default of four decimals.
    const Case cases[] = {
        {"(strcat \"ab\" \"cd\" \"\")", "\"abcd\""},
        {"(strlen \"abc\" \"de\")", "5"},
        {"(substr \"abcdef\" 2 3)", "\"bcd\""},
        {"(substr \"abcdef\" 4)", "\"def\""},
        {"(substr \"abc\" 9)", "\"\""},
        {"(strcase \"aBc\")", "\"ABC\""},
        {"(strcase \"aBc\" T)", "\"abc\""},
        {"(itoa -12)", "\"-12\""},
        {"(atoi \"42abc\")", "42"},
        {"(atoi \"x\")", "0"},
        {"(atof \"2.5e1mm\")", "25.0"},
        {"(rtos 3.14159 2 2)", "\"3.14\""},
        {"(rtos 12.3456 1 3)", "\"1.235E+01\""},
        {"(rtos 17.5 3 2)", "\"1'-5.50\\\"\""},
        {"(rtos 17.5 4 2)", "\"1'-5 1/2\\\"\""},
        {"(rtos 17.5 5 2)", "\"17 1/2\""},
        {"(rtos 2.0)", "\"2.0000\""},
        {"(distof \"1'-5 1/2\\\"\" 4)", "17.5"},
        {"(distof \"17 1/2\" 5)", "17.5"},
        {"(distof \"2.25\" 2)", "2.25"},
        {"(distof \"abc\" 2)", "nil"},
        {"(list 1 \"a\" 'b)", "(1 \"a\" B)"},
        {"(cons 1 '(2))", "(1 2)"},
        {"(cons 1 2)", "(1 . 2)"},
        {"(car '(1 2 3))", "1"},
        {"(cdr '(1 2 3))", "(2 3)"},
        {"(cadr '(1 2 3))", "2"},
        {"(caddr '(1 2 3))", "3"},
        {"(car nil)", "nil"},
        {"(last '(1 2 3))", "3"},
        {"(length '(1 2 3))", "3"},
        {"(nth 1 '(a b c))", "B"},
        {"(nth 5 '(a b c))", "nil"},
        {"(reverse '(1 2 3))", "(3 2 1)"},
        {"(append '(1) '(2 3) nil '(4))", "(1 2 3 4)"},
        {"(assoc 2 '((1 . \"a\") (2 . \"b\")))", "(2 . \"b\")"},
        {"(assoc 9 '((1 . \"a\")))", "nil"},
        {"(member 2 '(1 2 3))", "(2 3)"},
        {"(subst 'x 2 '(1 2 (2 3)))", "(1 X (X 3))"},
        {"(type 1)", "INT"},
        {"(type 1.0)", "REAL"},
        {"(type \"s\")", "STR"},
        {"(type 'a)", "SYM"},
        {"(type '(1))", "LIST"},
        {"(type car)", "SUBR"},
        {"(type nil)", "nil"},
        {"(distance '(0 0) '(3 4))", "5.0"},
        {"(polar '(1 1 0) 0 2)", "(3.0 1.0 0.0)"},
        {"(angle '(0 0) '(0 1))", "1.5708"},
    };
    CheckAll(cases);
}

TEST_F(LispEvaluatorTest, FormsAndFunctions)
{
    // The division by zero inside (and 1 nil ...) proves that evaluation stops at the first nil. A
    // cond clause without a body answers its test value, 3 for (+ 1 2). mapcar stops at the
    // shortest list, so three and two elements give two results. The last row needs sq from the
    // defun rows above it.
    const Case cases[] = {
        {"(setq a 1 b (+ a 1))", "2"},
        {"(if nil 1 2)", "2"},
        {"(if nil 1)", "nil"},
        {"(progn 1 2 3)", "3"},
        {"(setq i 0) (while (< i 5) (setq i (1+ i))) i", "5"},
        {"(setq n 0) (repeat 4 (setq n (+ n 2)))", "8"},
        {"(setq s 0) (foreach x '(1 2 3) (setq s (+ s x))) s", "6"},
        {"(cond ((= 1 2) 'a) ((= 1 1) 'b) (T 'c))", "B"},
        {"(cond ((+ 1 2)))", "3"},
        {"(cond (nil 1))", "nil"},
        {"(and 1 2)", "T"},
        {"(and 1 nil (/ 1 0))", "nil"},
        {"(or nil 2)", "T"},
        {"(or nil nil)", "nil"},
        {"(defun sq (x) (* x x)) (sq 7)", "49"},
        {"(defun sq (x) (* x x))", "SQ"},
        {"(defun fact (n) (if (< n 2) 1 (* n (fact (1- n))))) (fact 10)", "3628800"},
        {"(mapcar '1+ '(1 2 3))", "(2 3 4)"},
        {"(mapcar '+ '(1 2 3) '(10 20))", "(11 22)"},
        {"(mapcar (function (lambda (x) (* x 2))) '(1 2))", "(2 4)"},
        {"((lambda (a b) (- a b)) 5 3)", "2"},
        {"(apply '+ '(1 2 3))", "6"},
        {"(apply (lambda (x) (list x x)) '(q))", "(Q Q)"},
        {"(apply 'and '(1 nil))", "nil"},
        {"(eval '(+ 1 2))", "3"},
        {"(read \"(+ 1 2) ignored\")", "(+ 1 2)"},
        {"(eval (read \"(* 2 3)\"))", "6"},
        {"(read \"  \")", "nil"},
        {"(set 'z 5) z", "5"},
        {"(boundp 'never-set)", "nil"},
        {"(setq q 1) (boundp 'q)", "T"},
        {"unbound-symbol", "nil"},
        {"(type sq)", "USUBR"},
    };
    CheckAll(cases);
}

// Parameters and locals after "/" are bound for the call only, and every
// function called meanwhile sees them (dynamic scope).
TEST_F(LispEvaluatorTest, LocalsAreBoundForTheCallAndSeenByCallees)
{
    // show has no parameter of its own, so its x is the one f has bound, INNER. After f returns, x
    // and tmp are read again and must be OUTER and KEPT, not INNER and 1.
    EXPECT_EQ(Show(lisp, "(setq x 'outer tmp 'kept)"
                        "(defun show () x)"
                        "(defun f (x / tmp) (setq tmp 1) (list (show) tmp))"
                        "(list (f 'inner) x tmp)"),
              QStringLiteral("((INNER 1) OUTER KEPT)"));
    // An error inside the call still gives the values back.
    EXPECT_TRUE(Show(lisp, "(defun g (x) (/ 1 0)) (g 'bound)").startsWith(QLatin1String("error:")));
    // Would answer BOUND if leaving g through the error skipped putting x back.
    EXPECT_EQ(Show(lisp, "x"), QStringLiteral("OUTER"));
    // foreach gives its variable back too.
    EXPECT_EQ(Show(lisp, "(setq e 'before) (foreach e '(1 2) e) e"), QStringLiteral("BEFORE"));
}

TEST_F(LispEvaluatorTest, PrintingFunctions)
{
    // princ returns its argument, so the value is shown in quoted, escaped form while the output
    // receives the bare text with a real newline.
    EXPECT_EQ(Show(lisp, "(princ \"a\\nb\")"), QStringLiteral("\"a\\nb\""));
    EXPECT_EQ(output, QStringLiteral("a\nb"));
    output.clear();
    Show(lisp, "(prin1 \"q\") (print 'x) (terpri) (princ 1.5) (prompt \"p\")");
    // Taken in order: prin1 keeps the quotes, print puts a newline before X and a space after it,
    // terpri adds a newline, and princ and prompt write 1.5 and p with nothing around them.
    EXPECT_EQ(output, QStringLiteral("\"q\"\nX \n1.5p"));
    // (princ) answers a value that prints nothing.
    EXPECT_EQ(Show(lisp, "(princ)"), QString());
}

TEST_F(LispEvaluatorTest, Errors)
{
    // Messages are compared whole, including whether a colon follows the predicate name, which
    // differs between rows. Each error must also leave the interpreter usable, since the next row
    // runs on it; the second call of two relies on its defun having survived the failed first
    // call.
    const Case cases[] = {
        {"(+ 1 \"a\")", "error: bad argument type: numberp: \"a\""},
        {"(strcat \"a\" 1)", "error: bad argument type: stringp 1"},
        {"(car 5)", "error: bad argument type: consp 5"},
        {"(length '(1 . 2))", "error: bad argument type: listp (1 . 2)"},
        {"(/ 1 0)", "error: divide by zero"},
        {"(/ 1.0 0.0)", "error: divide by zero"},
        {"(undefined-fn 1)", "error: no function definition: UNDEFINED-FN"},
        {"(1 2)", "error: bad function: 1"},
        {"(substr \"abc\")", "error: too few arguments"},
        {"(car '(1) '(2))", "error: too many arguments"},
        {"(defun two (a b) a) (two 1)", "error: too few arguments"},
        {"(two 1 2 3)", "error: too many arguments"},
        {"(+ 1 2", "error: malformed list on input"},
        {")", "error: extra right paren on input"},
        {"\"abc", "error: malformed string on input"},
        {"(setq a)", "error: too few arguments"},
        {"(setq 1 2)", "error: bad argument type: symbolp 1"},
        {"(exit)", "error: quit / exit abort"},
        {"(sqrt -1)", "error: function undefined for argument: -1"},
        {"(itoa 1.5)", "error: bad argument type: fixnump: 1.5"},
        {"(read \"(1 2\")", "error: malformed list on input"},
    };
    CheckAll(cases);
}

// Evaluates a text on a stack of its own, as LISP at the prompt of a
// command that LISP started runs on the command's stack, while the
// evaluation that called it waits on the program's stack.
struct OtherStack
{
    // The entry function given to makecontext gets no pointer here, so the call in progress is
    // handed to Run through this static.
    static OtherStack*& Current()
    {
        static OtherStack* current = nullptr;
        return current;
    }
    // First function on the new stack. Show catches Error inside it, so a LISP error never has to
    // unwind past the bottom of this stack. It leaves by switching to the caller, because with a
    // null uc_link a plain return would end the thread.
    static void Run()
    {
        OtherStack& self = *Current();
        self.result = Show(*self.lisp, self.text.toUtf8().constData());
        swapcontext(&self.own, &self.caller);
    }
    // Body of the LISP function on-other-stack. The stack is 8 MiB of heap memory and, like self,
    // stays alive until control has come back from the switch.
    static Value Evaluate(Interpreter& lisp, const Args& args)
    {
        OtherStack self;
        self.lisp = &lisp;
        self.text = StringArg(args[0]);
        std::vector<char> stack(std::size_t(8) << 20);
        // makecontext only modifies a context that getcontext has already filled, so this has to
        // come first.
        getcontext(&self.own);
        self.own.uc_stack.ss_sp = stack.data();
        self.own.uc_stack.ss_size = stack.size();
        self.own.uc_link = nullptr;
        makecontext(&self.own, &OtherStack::Run, 0);
        // The previous pointer is kept and put back afterwards, so a call made from within another
        // one does not lose the outer call.
        OtherStack* outer = std::exchange(Current(), &self);
        swapcontext(&self.caller, &self.own);
        Current() = outer;
        // The answer is the printed text as a LISP string, which is why 42 appears in quotes in
        // the expected results.
        return MakeString(self.result);
    }

    Interpreter* lisp = nullptr;
    QString text;
    QString result;
    ucontext_t caller {};
    ucontext_t own {};
};

TEST_F(LispEvaluatorTest, EvaluationOnAnotherStackMeasuresItsDepthThere)
{
    const Builtin other[] = {{"on-other-stack", &OtherStack::Evaluate, nullptr, 1, 1}};
    lisp.Define(other, 1);
    // Called from inside an evaluation, as from a (command ...) whose
    // prompt takes LISP.
    EXPECT_EQ(Show(lisp, "(list 1 (on-other-stack \"(+ 40 2)\"))"), QStringLiteral("(1 \"42\")"));
    // nest recurses from 50 down to 0 and wraps the result in one list per level, so "42" ends up
    // inside 50 pairs of parentheses. The switch happens while those 50 calls still wait on the
    // first stack.
    EXPECT_EQ(Show(lisp, "(defun nest (n) (if (> n 0) (list (nest (1- n))) (on-other-stack \"(* 6 7)\"))) (nest 50)"),
              QStringLiteral("((((((((((((((((((((((((((((((((((((((((((((((((((\"42\"))))))))))))))))))))))))))))))))))))))))))))))))))"));
    // Runaway recursion there is still stopped with its message, and the
    // evaluation that waited goes on.
    EXPECT_EQ(Show(lisp, "(defun runaway (n) (+ 1 (runaway (1+ n)))) (list (on-other-stack \"(runaway 0)\") 7)"),
              QStringLiteral("(\"error: too deep recursion\" 7)"));
    // Back on the program's stack, evaluation must work as before; a depth limit still tied to the
    // freed stack would show here.
    EXPECT_EQ(Show(lisp, "(+ 1 1)"), QStringLiteral("2"));
}

TEST_F(LispEvaluatorTest, RunawayRecursionStopsWithItsMessage)
{
    // The recursive call is the last thing the function does, yet it is expected to hit the depth
    // limit; an evaluator that turned such calls into loops would never finish this test.
    const QString result = Show(lisp, "(defun loop-forever (n) (loop-forever (1+ n))) (loop-forever 0)");
    EXPECT_EQ(result, QStringLiteral("error: too deep recursion"));
    // The interpreter is whole afterwards.
    EXPECT_EQ(Show(lisp, "(+ 1 1)"), QStringLiteral("2"));
    // Deep data is no recursion: a long list is built, printed and freed.
    EXPECT_EQ(Show(lisp, "(setq l nil) (repeat 200000 (setq l (cons 1 l))) (length l)"), QStringLiteral("200000"));
    // Dropping the only variable that holds the list releases 200000 cells, which must not take
    // one native stack frame per cell.
    EXPECT_EQ(Show(lisp, "(setq l nil) 1"), QStringLiteral("1"));
    // So is a list nested deeper than any printing or freeing by recursion could go.
    EXPECT_EQ(Show(lisp, "(setq l nil) (repeat 300000 (setq l (list l))) 1"), QStringLiteral("1"));
    // Printing cuts the nesting off with "..." instead of descending 300000 levels.
    EXPECT_TRUE(Show(lisp, "l").contains(QLatin1String("(((...)))")));
    EXPECT_EQ(Show(lisp, "(setq m nil) (repeat 300000 (setq m (list m))) (equal l m)"), QStringLiteral("T"));
    // (list m) is one level deeper than l, so the difference lies at the very bottom: equal must
    // go down 300000 levels before it meets nil against (nil).
    EXPECT_EQ(Show(lisp, "(equal l (list m))"), QStringLiteral("nil"));
    EXPECT_EQ(Show(lisp, "(setq m nil) 3"), QStringLiteral("3"));
    EXPECT_EQ(Show(lisp, "(setq l nil) 2"), QStringLiteral("2"));
}

TEST_F(LispEvaluatorTest, ErrorHandlerOfTheProgramGetsTheMessage)
{
    // EvaluateText needs a place for the result; only the status and the printed output matter
    // here.
    Value value;
    EXPECT_EQ(lisp.EvaluateText(QStringLiteral("(/ 1 0)"), value), Interpreter::Status::Error);
    EXPECT_EQ(output, QStringLiteral("\n; error: divide by zero\n"));
    output.clear();
    // The handler is defined in the same text that then fails. It receives the bare message,
    // without the "; error: " lead, and the status is still Error although the handler ran.
    EXPECT_EQ(lisp.EvaluateText(QStringLiteral("(defun *error* (msg) (princ (strcat \"caught: \" msg)))"
                                               "(car 1)"),
                                value),
              Interpreter::Status::Error);
    EXPECT_EQ(output, QStringLiteral("caught: bad argument type: consp 1"));
    // A handler that fails itself is reported plainly.
    output.clear();
    // Replaces the earlier handler. The message reported is the handler's own failure, not the
    // (car 1) that set it off.
    lisp.EvaluateText(QStringLiteral("(defun *error* (msg) (undefined-in-handler)) (car 1)"), value);
    EXPECT_EQ(output, QStringLiteral("\n; error: no function definition: UNDEFINED-IN-HANDLER\n"));
}

} // namespace
