#pragma once

#include "CMainIni.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace shelltest {

// Gives each test a fresh, empty data root and a settings store that has not
// loaded yet, so no case sees another's files or cached values.
class FreshDataRoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = qgetenv("TORVIN_HOME");
        m_dir = std::make_unique<QTemporaryDir>(torvin::test::dataRoot() + "/case-XXXXXX");
        ASSERT_TRUE(m_dir->isValid());
        useNewRoot();
    }
    void TearDown() override
    {
        CMainIni::resetForTest();
        qputenv("TORVIN_HOME", m_previous);
    }

    QString root() const { return m_root; }

    // Moves to a new empty data root. Qt keeps a parsed copy of each settings
    // file that it re-reads only when size or time stamp change, so cases
    // that rewrite one file within a millisecond each get their own folder.
    void useNewRoot()
    {
        m_root = m_dir->path() + QString("/r%1").arg(++m_roots);
        QDir().mkpath(m_root);
        qputenv("TORVIN_HOME", m_root.toLocal8Bit());
        CMainIni::resetForTest();
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        f.write(content);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QByteArray m_previous;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    int m_roots = 0;
};

// Runs a program and returns its standard output; fails the test on a start
// failure, a timeout or a non-zero exit.
inline QByteArray runTool(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start " << qPrintable(program);
        return {};
    }
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(15000)) {
        p.kill();
        ADD_FAILURE() << qPrintable(program) << " did not finish";
        return {};
    }
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(program) << ": " << p.readAllStandardError().constData();
    return p.readAllStandardOutput();
}

} // namespace shelltest
