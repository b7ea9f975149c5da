// Evaluation speed of the LISP engine: a recursive function, list building
// and mapping, and string work, each timed on its own.
//
//   build/bench/lisp_bench [scale]

#include "lisp/HmLispInterpreter.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Each program text runs through one interpreter that main shares between the timings, so fib,
// defined there untimed, must exist before the first of them. The clock covers parsing as well as
// evaluation, since the program is passed as text.
void Time(HmLisp::Interpreter& lisp, const char* name, const QString& program)
{
    QElapsedTimer timer;
    timer.start();
    HmLisp::Value value;
    const auto status = lisp.EvaluateText(program, value);
    // Read before the result is turned into text, so printing a long value adds nothing to the
    // figure.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%-28s %10.1f ms   result %s%s\n", name, ms, HmLisp::Prin1(value).left(40).toUtf8().constData(),
                status == HmLisp::Interpreter::Status::Ok ? "" : "  (failed)");
}

} // namespace

int main(int argc, char* argv[])
{
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    HmLisp::Interpreter lisp;
    lisp.SetOutput([](const QString& text) { std::fputs(text.toUtf8().constData(), stdout); });
    lisp.EvaluateAll(QStringLiteral("(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))"));
    Time(lisp, "recursive fib", QStringLiteral("(repeat %1 (fib 22))").arg(scale));
    // Each round starts again from nil, so the length stays 100000 whatever the scale.
    Time(lisp, "build and map a list",
         QStringLiteral("(repeat %1 (setq l nil) (setq i 0) (while (< i 100000) (setq l (cons i l) i (1+ i)))"
                        " (length (mapcar '1+ l)))")
             .arg(scale));
    // The string stays short: "2x" has length 2 and gives "2x" again.
    Time(lisp, "strings", QStringLiteral("(repeat %1 (setq s \"\") (repeat 20000 (setq s (strcat (itoa (strlen s)) \"x\"))))")
                              .arg(scale));
    return 0;
}
