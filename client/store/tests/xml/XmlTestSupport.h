#pragma once

#include "XmlModelIo.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <string>

// Tools that judge the files the models write, and the round trip that
// every model's document table runs.
namespace XmlTest {

struct ToolResult
{
    int exitCode = -1;
    QString output;
};

inline ToolResult runTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(5000) || !p.waitForFinished(60000))
        return {-1, program + QStringLiteral(" did not run")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline QString schema(const char *name)
{
    return QStringLiteral(XML_SCHEMA_DIR "/") + QLatin1String(name);
}

// Empty when xmllint accepts the file as well-formed (and, with a schema,
// valid against it); else its complaint.
inline std::string xmllintProblems(const QString &file, const QString &schemaFile = QString())
{
    QStringList args{QStringLiteral("--noout")};
    if (!schemaFile.isEmpty())
        args << QStringLiteral("--relaxng") << schemaFile;
    args << file;
    const ToolResult r = runTool(QStringLiteral("xmllint"), args);
    return r.exitCode == 0 ? std::string() : r.output.toStdString();
}

// Every element as Python's ElementTree reads it: one line per element with
// its depth, tag and attributes sorted by name, in document order.
inline std::string elementTreeDump(const QString &file)
{
    static const char kScript[] = "import sys, xml.etree.ElementTree as ET\n"
                                  "def walk(e, d):\n"
                                  "    attrs = ' '.join('%s=%r' % kv for kv in sorted(e.attrib.items()))\n"
                                  "    print('%d %s %s' % (d, e.tag, attrs))\n"
                                  "    for c in e: walk(c, d + 1)\n"
                                  "walk(ET.parse(sys.argv[1]).getroot(), 0)\n";
    const ToolResult r = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kScript), file});
    return r.exitCode == 0 ? r.output.toStdString() : "<ElementTree failed> " + r.output.toStdString();
}

// A model as the round trip sees it: load a file, save the model (to that
// file, or to the path remembered by the load).
struct ModelOps
{
    std::function<int(const char *)> load;
    std::function<int(const char *)> save;
};

// One document of a model's table: loaded, saved, judged by xmllint and its
// schema, read back by ElementTree, which must see the values of expected
// (the input itself when empty); the saved file loaded into a fresh model
// saves to the same bytes.
inline void roundTrip(const std::function<ModelOps()> &makeModel, const char *schemaName, const QByteArray &input,
                      const QByteArray &expected = QByteArray())
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.xml"));
    const QString expectedPath = dir.filePath(QStringLiteral("expected.xml"));
    writeFile(path, input);
    writeFile(expectedPath, expected.isEmpty() ? input : expected);
    const QByteArray local = path.toLocal8Bit();
    {
        ModelOps model = makeModel();
        ASSERT_EQ(model.load(local.constData()), 0);
        ASSERT_EQ(model.save(local.constData()), 0);
    }
    EXPECT_EQ(xmllintProblems(path), "");
    EXPECT_EQ(xmllintProblems(path, schema(schemaName)), "");
    EXPECT_EQ(elementTreeDump(path), elementTreeDump(expectedPath)) << readFile(path).toStdString();
    const QByteArray first = readFile(path);
    ModelOps again = makeModel();
    ASSERT_EQ(again.load(local.constData()), 0);
    ASSERT_EQ(again.save(local.constData()), 0);
    EXPECT_EQ(readFile(path), first) << "the saved file does not load into the same model";
}

inline QByteArray doc(const QByteArray &body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body;
}

// Text of n bytes made of repeated UTF-8 characters of the given width.
inline QByteArray textOf(int n, const char *character = "x")
{
    QByteArray out;
    const int width = int(std::strlen(character));
    while (out.size() + width <= n)
        out += character;
    return out;
}

} // namespace XmlTest
