/*
 * Runs the built program as a child process on Qt's offscreen platform and judges it from outside,
 * by its exit state and by what it writes to standard error. ORLIX_QUIT_AFTER_START is set in both
 * tests, so a run ends without anyone closing a window. The text is read once the child has
 * finished, so it also holds what was written during shutdown. The second test turns the timeline
 * lines of that text into pairs of label and time and looks for the expected steps in order.
 */
#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <utility>
#include <vector>

TEST(StartupSmoke, StartsOffscreenAndExitsCleanlyWhenTheWindowCloses)
{
    QProcess orlix;
    // The environment given to a QProcess replaces the inherited one as a whole, so it is built
    // from a copy of the test's own and then added to.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
    orlix.setProcessEnvironment(environment);
    orlix.start(QStringLiteral(ORLIX_EXECUTABLE), {});
    ASSERT_TRUE(orlix.waitForStarted(10000));
    // The exit state and code below mean something only once the child has ended, so a timeout
    // stops the test here.
    ASSERT_TRUE(orlix.waitForFinished(60000)) << "orlix did not exit after its window closed";
    // A crash is told apart from a normal return here; QProcess gives a valid exit code only for a
    // normal exit.
    EXPECT_EQ(orlix.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orlix.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(orlix.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("offscreen"))) << errors.toStdString();
    // Without a file the program starts with a new drawing, and every
    // shutdown step succeeds.
    EXPECT_TRUE(errors.contains(QStringLiteral("Orlix: new drawing Drawing1.dxf"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("shutdown step"))) << errors.toStdString();
}

// With ORLIX_TIMELINE set, a start with a drawing prints its steps in the
// order they ran, each counted from the process's start; without it, none.
TEST(StartupSmoke, TheTimelineNamesTheStepsOfAnOpenInTheirOrder)
{
    const QString drawing = AppTest::PrivateSample(QStringLiteral("timeline-sample"));
    // The same open is run twice, first with the timeline and then without. Exit code and opened
    // drawing are checked in both rounds, so the variable may change only the timeline lines.
    for (const bool timeline : {true, false}) {
        QProcess orlix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
        // XDG_RUNTIME_DIR is where a user's sockets and similar runtime files go; a folder from
        // the test keeps the child out of the one of the running session.
        const QString runtime = OrlixTest::MakeFolder(QStringLiteral("timeline-runtime"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // The copied environment may already carry the variable, so it is removed first; otherwise
        // the second round could print a timeline after all.
        environment.remove(QStringLiteral("ORLIX_TIMELINE"));
        if (timeline)
            environment.insert(QStringLiteral("ORLIX_TIMELINE"), QStringLiteral("1"));
        orlix.setProcessEnvironment(environment);
        orlix.start(QStringLiteral(ORLIX_EXECUTABLE), {drawing});
        ASSERT_TRUE(orlix.waitForFinished(60000));
        EXPECT_EQ(orlix.exitCode(), 0);
        const QString errors = QString::fromLocal8Bit(orlix.readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("Orlix: opened ") + drawing)) << errors.toStdString();
        std::vector<std::pair<QString, double>> marks;
        for (const QString& line : errors.split(u'\n')) {
            if (!line.startsWith(QStringLiteral("timeline ")))
                continue;
            // "timeline <ms> <thread id> <thread name> <label>"
            const QStringList words = line.simplified().split(u' ');
            // Four words stand before the label, which may itself have blanks, so everything from
            // the fifth word on is joined again: "timeline 12.5 7 main read begun" gives 12.5 and
            // "read begun". A thread name with a blank would shift the label. The size check must
            // come before words[1] is read.
            ASSERT_GE(words.size(), 5) << line.toStdString();
            bool isNumber = false;
            const double milliseconds = words[1].toDouble(&isNumber);
            EXPECT_TRUE(isNumber) << line.toStdString();
            marks.emplace_back(words.mid(4).join(u' '), milliseconds);
        }
        if (!timeline) {
            EXPECT_TRUE(marks.empty()) << errors.toStdString();
            continue;
        }
        // The drawing is read while the profile is loaded and the windows
        // are made.
        const QString expected[] = {QStringLiteral("main"),
                                    QStringLiteral("listening"),
                                    QStringLiteral("read begun"),
                                    QStringLiteral("profiles loaded"),
                                    QStringLiteral("main window made"),
                                    QStringLiteral("event loop"),
                                    QStringLiteral("read taken"),
                                    QStringLiteral("drawing repaired"),
                                    QStringLiteral("drawing attached"),
                                    QStringLiteral("document window made"),
                                    QStringLiteral("cache filled"),
                                    QStringLiteral("first view painted"),
                                    QStringLiteral("open ended"),
                                    QStringLiteral("event loop ended"),
                                    QStringLiteral("customization saved"),
                                    QStringLiteral("documents closed"),
                                    QStringLiteral("end")};
        // Both carry over from one expected label to the next: the search never goes back, and
        // each time is compared with that of the label found before.
        size_t at = 0;
        double last = 0.0;
        for (const QString& label : expected) {
            // Marks with other labels are passed over, so the program may print more steps than
            // are listed. The position stays on the match; as the expected labels all differ, the
            // next search moves on by itself.
            while (at < marks.size() && marks[at].first != label)
                ++at;
            ASSERT_LT(at, marks.size()) << label.toStdString() << " missing or out of order\n" << errors.toStdString();
            // Equal times pass, since two steps may print the same value.
            EXPECT_GE(marks[at].second, last) << label.toStdString();
            EXPECT_GT(marks[at].second, 0.0) << label.toStdString();
            last = marks[at].second;
        }
    }
}
