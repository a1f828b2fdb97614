// The test command names the tests that passed only on a retry: its reporter
// reads the logs of real ctest runs with --repeat until-pass:3.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

QString RunTool(const QString &program, const QStringList &args, const QString &folder, int *exitCode = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("did not finish");
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// A project whose tests pass, fail for good, or fail (or time out) on their
// first run only; the flag files in the folder remember the first run.
void WriteProject(const QString &folder, const QStringList &tests)
{
    QFile file(folder + "/CMakeLists.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray text = "cmake_minimum_required(VERSION 3.19)\nproject(retries NONE)\nenable_testing()\n";
    for (const QString &t : tests)
        text += t.toUtf8() + "\n";
    file.write(text);
}

QString OnceThen(const char *name, const char *first)
{
    // Prints lines that look like the log's own, to show they are not taken for results.
    return QStringLiteral("add_test(NAME \"%1\" COMMAND sh -c \"echo 'Test Passed.'; if [ -f flag-%2 ]; then exit 0; "
                          "else touch flag-%2; %3; fi\")")
        .arg(QString::fromUtf8(name), QString::fromUtf8(name).replace(' ', '_'), QString::fromUtf8(first));
}

} // namespace

TEST(RetriedTests, OnlyTestsThatFailedAndThenPassedAreNamedFromEveryRun)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), build = dir.filePath("build");
    ASSERT_TRUE(QDir().mkpath(src));
    WriteProject(src, {
                          "add_test(NAME Steady.Passes COMMAND true)",
                          "add_test(NAME Steady.Fails COMMAND sh -c \"echo 'Test Passed.'; exit 1\")",
                          OnceThen("Flaky.FailsOnce", "exit 1"),
                          OnceThen("Flaky.TimesOutOnce", "sleep 5"),
                          "set_tests_properties(Flaky.TimesOutOnce PROPERTIES TIMEOUT 1)",
                          OnceThen("Flaky with spaces", "exit 1"),
                      });
    const QString configured = RunTool(TORVIN_CMAKE, {"-S", src, "-B", build}, dir.path());
    ASSERT_TRUE(QFile::exists(build + "/CTestTestfile.cmake")) << configured.toStdString();
    const QString logs = build + "/Testing/Temporary";
    // Two runs as the test command makes them (the second stands for the
    // X server's tests); the first one's log is kept aside.
    RunTool(TORVIN_CTEST, {"--parallel", "2", "-R", "Steady|FailsOnce", "--repeat", "until-pass:3"}, build);
    ASSERT_TRUE(QFile::rename(logs + "/LastTest.log", logs + "/LastTest-first.log"));
    RunTool(TORVIN_CTEST, {"-R", "TimesOutOnce|spaces", "--repeat", "until-pass:3"}, build);

    const QStringList runLogs = {logs + "/LastTest-first.log", logs + "/LastTest.log", logs + "/missing.log"};
    int code = -2;
    const QString report = RunTool(TORVIN_SOURCE_DIR "/scripts/retried-tests.sh", runLogs, build, &code);
    const QStringList lines = report.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty()) << report.toStdString();
    EXPECT_EQ(lines.front(), "Tests that passed only on a retry (flaky, to be mended):") << report.toStdString();
    EXPECT_EQ(lines.mid(1).join('|').toStdString(), "  Flaky.FailsOnce|  Flaky.TimesOutOnce|  Flaky with spaces");
    EXPECT_EQ(code, 0) << "only named: the run itself decides";

    // CI's check: the same report, and a failure.
    const QString checked =
        RunTool(TORVIN_SOURCE_DIR "/scripts/retried-tests.sh", QStringList{"--fail"} + runLogs, build, &code);
    EXPECT_EQ(checked, report);
    EXPECT_EQ(code, 1);
}

TEST(RetriedTests, ARunWithoutRetriesSaysSo)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), build = dir.filePath("build");
    ASSERT_TRUE(QDir().mkpath(src));
    WriteProject(src, {"add_test(NAME Steady.Passes COMMAND true)", "add_test(NAME Steady.Fails COMMAND false)"});
    RunTool(TORVIN_CMAKE, {"-S", src, "-B", build}, dir.path());
    RunTool(TORVIN_CTEST, {"--repeat", "until-pass:3"}, build);
    const QString log = build + "/Testing/Temporary/LastTest.log";
    const QString report = RunTool(TORVIN_SOURCE_DIR "/scripts/retried-tests.sh", {log}, build);
    EXPECT_EQ(report.trimmed(), "No test needed a retry.");
    // A test that fails for good is the run's failure, not a retry: CI's check passes.
    int code = -2;
    RunTool(TORVIN_SOURCE_DIR "/scripts/retried-tests.sh", {"--fail", log}, build, &code);
    EXPECT_EQ(code, 0);
}
