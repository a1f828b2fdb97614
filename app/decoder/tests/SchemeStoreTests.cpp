/*
 * Checks a store that keeps schemes in an XML file: loading sound and damaged files, creating and
 * removing schemes, and saving. The file tests put a file under the test data root, load it and
 * compare the result code, the schemes in memory and the next id. A load also gives the store its
 * path, so it comes before a save even where the file is absent. Saved bytes are read back by a
 * second store, by xmllint or by Qt's XML reader, so the writer is not judged by its own parser
 * alone.
 */
#include "CXmlDecoderPreProgramManager.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// A failed open is recorded as a test failure, yet the path is still returned. Truncating matters
// where a name is used again, as lastint.xml is: a shorter document leaves no tail of the longer
// one.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = torvin::test::dataRoot() + QStringLiteral("/") + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

// A file that cannot be opened reads as empty bytes, so the caller's comparison fails instead of
// the helper.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "id:name:used:windows" per scheme, in id order.
QStringList summary(const CXmlDecoderPreProgramManager &store)
{
    // Windows are counted, not listed: "3:Hall:0:1" is scheme 3, not in use, with one window.
    QStringList out;
    for (const DecoderPreProgram *p : store.programs())
        out << QStringLiteral("%1:%2:%3:%4").arg(p->id).arg(p->name).arg(int(p->used)).arg(p->windows().size());
    return out;
}

// Names of the schemes, in id order.
QStringList names(const CXmlDecoderPreProgramManager &store)
{
    QStringList out;
    for (const DecoderPreProgram *p : store.programs())
        out << p->name;
    return out;
}

// Needs xmllint on the search path: a failed start, a crash or a run over ten seconds counts as a
// refusal. The exit code has a meaning only after a normal exit, so that is tested first.
bool xmllintAccepts(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every element with its attribute names in file order, read by Qt's own
// XML reader rather than the one that wrote the file.
QStringList elementsAndAttributes(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        QStringList line{r.name().toString()};
        for (const QXmlStreamAttribute &a : r.attributes())
            line << a.name().toString();
        out << line.join(QLatin1Char(' '));
    }
    // The loop also ends at a parse error, so without this check a broken document would pass for
    // a shorter one.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// One input file with what the store must report and hold after loading it; inMemory has the form
// that summary() gives.
struct FileCase
{
    const char *name;
    QByteArray file; // empty: no file at all
    int result;
    QStringList inMemory;
    int nextId;
};

// The body goes in unchanged, so damaged markup reaches the parser as written.
QByteArray doc(const char *body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body;
}

} // namespace

TEST(SchemeStore, FilesLoadKeepWhatIsReadableAndSaveLosesNothing)
{
    // A negative result does not mean that nothing was loaded: "missing used mid-file" gives -401
    // and still holds schemes 1 and 3. The next id is the largest of 1, the highest loaded id plus
    // one and the GLOBAL index: id 5 with index 3 gives 6, id -4 with index -2 gives 1. Of two
    // schemes with the same id the later keeps it and the earlier is renumbered, so "First" moves
    // from 2 to 3 and the next id becomes 4. An empty name drops its scheme without an error.
    const FileCase cases[] = {
        {"own format",
         doc("<PPRPROGRAM><PROGRAM id=\"3\" name=\"Hall\" used=\"0\"><WND devID=\"5\" name=\"Demo\" left=\"30\" "
             "top=\"40\" right=\"129\" bottom=\"119\"/></PROGRAM><PROGRAM id=\"7\" name=\"Lobby\" used=\"1\"/>"
             "<GLOBAL index=\"8\"/></PPRPROGRAM>"),
         0,
         {"3:Hall:0:1", "7:Lobby:1:0"},
         8},
        {"missing used mid-file",
         doc("<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"2\" name=\"B\"/>"
             "<PROGRAM id=\"3\" name=\"C\" used=\"0\"/><GLOBAL index=\"4\"/></PPRPROGRAM>"),
         -401,
         {"1:A:0:0", "3:C:0:0"},
         4},
        {"missing window name",
         doc("<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"><WND devID=\"5\" left=\"0\" top=\"0\" "
             "right=\"99\" bottom=\"79\"/><WND devID=\"6\" name=\"x\" left=\"0\" top=\"0\" right=\"99\" "
             "bottom=\"79\"/></PROGRAM><PROGRAM id=\"2\" name=\"B\" used=\"0\"/><GLOBAL index=\"3\"/></PPRPROGRAM>"),
         -402,
         {"1:A:0:1", "2:B:0:0"},
         3},
        {"missing window edge",
         doc("<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"><WND devID=\"5\" name=\"x\" left=\"0\" "
             "top=\"0\" right=\"99\"/></PROGRAM><GLOBAL index=\"2\"/></PPRPROGRAM>"),
         -401,
         {"1:A:0:0"},
         2},
        {"empty name mid-file",
         doc("<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"2\" name=\"\" used=\"0\"/>"
             "<PROGRAM id=\"3\" name=\"C\" used=\"0\"/><GLOBAL index=\"4\"/></PPRPROGRAM>"),
         0,
         {"1:A:0:0", "3:C:0:0"},
         4},
        {"duplicate ids",
         doc("<PPRPROGRAM><PROGRAM id=\"2\" name=\"First\" used=\"0\"/><PROGRAM id=\"2\" name=\"Second\" "
             "used=\"0\"/><GLOBAL index=\"3\"/></PPRPROGRAM>"),
         0,
         {"2:Second:0:0", "3:First:0:0"},
         4},
        {"no GLOBAL",
         doc("<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"2\" name=\"B\" used=\"0\"/>"
             "</PPRPROGRAM>"),
         0,
         {"1:A:0:0", "2:B:0:0"},
         3},
        {"index below a loaded id",
         doc("<PPRPROGRAM><PROGRAM id=\"5\" name=\"A\" used=\"0\"/><GLOBAL index=\"3\"/></PPRPROGRAM>"),
         0,
         {"5:A:0:0"},
         6},
        {"GLOBAL without index",
         doc("<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><GLOBAL/></PPRPROGRAM>"),
         -401,
         {"1:A:0:0"},
         2},
        {"another root", doc("<SCHEMES><PROGRAM id=\"1\" name=\"A\" used=\"0\"/></SCHEMES>"), -201, {}, 1},
        {"texts that are not numbers",
         doc("<PPRPROGRAM><PROGRAM id=\"x\" name=\"A\" used=\"yes\"><WND devID=\"d\" name=\"w\" left=\"l\" "
             "top=\"12abc\" right=\"r\" bottom=\"b\"/></PROGRAM><GLOBAL index=\"many\"/></PPRPROGRAM>"),
         0,
         {"0:A:0:1"},
         1},
        {"negative numbers",
         doc("<PPRPROGRAM><PROGRAM id=\"-4\" name=\"A\" used=\"-1\"><WND devID=\"-1\" name=\"w\" left=\"-5\" "
             "top=\"0\" right=\"94\" bottom=\"79\"/></PROGRAM><GLOBAL index=\"-2\"/></PPRPROGRAM>"),
         0,
         {"-4:A:1:1"},
         1},
        {"not well-formed", doc("<PPRPROGRAM><PROGRAM id=\"1\""), -102, {}, 1},
        {"no file", QByteArray(), -102, {}, 1},
    };
    // Gives each case a file name of its own, so no case loads what an earlier one saved.
    int n = 0;
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Empty bytes stand for an absent file, so nothing is written and only the later save
        // creates it.
        const QString path = c.file.isEmpty() ? torvin::test::dataRoot() + QStringLiteral("/absent%1.xml").arg(n)
                                              : writeFile(QStringLiteral("case%1.xml").arg(n), c.file);
        ++n;
        CXmlDecoderPreProgramManager store;
        EXPECT_EQ(store.loadFile(path), c.result);
        EXPECT_EQ(summary(store), c.inMemory);
        EXPECT_EQ(store.nextId(), c.nextId);
        // The path is kept even when the load failed; the save below depends on that.
        EXPECT_EQ(store.path(), path);

        // The save keeps every scheme the store holds, in a file that XML
        // tools accept, and a new store reads them all back.
        const QStringList before = names(store);
        // This replaces a damaged file by a sound one, which is why the reload gives 0 whatever
        // the first load returned. Only names are compared, since a save may drop windows: the one
        // with device id -1 in "negative numbers" is counted in memory but not written.
        ASSERT_EQ(store.saveFile(), 0);
        EXPECT_TRUE(xmllintAccepts(path));
        CXmlDecoderPreProgramManager again;
        EXPECT_EQ(again.loadFile(path), 0);
        EXPECT_EQ(names(again), before);
        EXPECT_EQ(again.nextId(), store.nextId());
    }
}

TEST(SchemeStore, SavedFileHasTheElementAndAttributeOrder)
{
    CXmlDecoderPreProgramManager store;
    const QString path = writeFile(
        "order.xml", doc("<PPRPROGRAM><PROGRAM id=\"3\" name=\"Hall\" used=\"1\"/><PROGRAM id=\"7\" name=\"Lobby\" "
                         "used=\"0\"/><GLOBAL index=\"8\"/></PPRPROGRAM>"));
    ASSERT_EQ(store.loadFile(path), 0);
    DecoderPreProgram *created = store.createProgram(QStringLiteral("Wall"));
    // The id comes from the GLOBAL index of the loaded file.
    EXPECT_EQ(created->id, 8);
    auto *w = new DecoderPreProgramWnd{5, QStringLiteral("Demo Decoder"), QRect(30, 40, 100, 80)};
    created->appendWindow(w);
    // Windows a save leaves out: a negative device id and a null rectangle.
    created->appendWindow(new DecoderPreProgramWnd{-1, QStringLiteral("gone"), QRect(0, 0, 10, 10)});
    created->appendWindow(new DecoderPreProgramWnd{6, QStringLiteral("unplaced"), QRect()});
    ASSERT_EQ(store.saveFile(), 0);
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.left(60).constData();
    // Three windows were appended but a single WND line is expected, inside the last scheme;
    // GLOBAL closes the file.
    EXPECT_EQ(elementsAndAttributes(bytes),
              (QStringList{"PPRPROGRAM", "PROGRAM id name used", "PROGRAM id name used", "PROGRAM id name used",
                           "WND devID name left top right bottom", "GLOBAL index"}));
    EXPECT_TRUE(bytes.contains("<PROGRAM id=\"8\" name=\"Wall\" used=\"0\">")) << bytes.constData();
    // The edges are inclusive, as in QRect: 30 + 100 - 1 = 129 and 40 + 80 - 1 = 119.
    EXPECT_TRUE(bytes.contains("left=\"30\" top=\"40\" right=\"129\" bottom=\"119\"")) << bytes.constData();
    // Scheme 8 was created after the load, so the saved index has moved on to 9.
    EXPECT_TRUE(bytes.contains("<GLOBAL index=\"9\"/>")) << bytes.constData();
    // The left-out windows stay in memory.
    EXPECT_EQ(created->windows().size(), 3);
}

TEST(SchemeStore, NamesAreUtf8BothWays)
{
    // Joins letters outside ASCII with characters that XML must escape, in a scheme name and a
    // window name.
    const QString name = QStringLiteral("Wand \u00dc \u6771 <&\">");
    CXmlDecoderPreProgramManager store;
    const QString path = torvin::test::dataRoot() + QStringLiteral("/utf8.xml");
    // Called for the path it sets, so the result is ignored. The file must not exist yet: a scheme
    // loaded from it would break the count of one below.
    store.loadFile(path);
    DecoderPreProgram *p = store.createProgram(name);
    p->appendWindow(new DecoderPreProgramWnd{2, name, QRect(0, 0, 100, 80)});
    ASSERT_EQ(store.saveFile(), 0);
    // Looks only for the part before the markup characters, as those are stored escaped.
    EXPECT_TRUE(readFile(path).contains(QStringLiteral("Wand \u00dc \u6771").toUtf8()));
    EXPECT_TRUE(xmllintAccepts(path));
    CXmlDecoderPreProgramManager again;
    ASSERT_EQ(again.loadFile(path), 0);
    ASSERT_EQ(again.programs().size(), 1);
    EXPECT_EQ(again.programs().first()->name, name);
    EXPECT_EQ(again.programs().first()->windows().first()->name, name);
}

TEST(SchemeStore, CreatedSchemesTakeFreeNamesAndIds)
{
    CXmlDecoderPreProgramManager store;
    const QString path = writeFile(
        "ids.xml", doc("<PPRPROGRAM><PROGRAM id=\"1\" name=\"Wall\" used=\"0\"/><PROGRAM id=\"2\" name=\"Wall 1\" "
                       "used=\"0\"/><GLOBAL index=\"1\"/></PPRPROGRAM>"));
    ASSERT_EQ(store.loadFile(path), 0);
    DecoderPreProgram *p = store.createProgram(QStringLiteral("Wall"));
    // "Wall" and "Wall 1" are both taken, so the first free number is 2.
    EXPECT_EQ(p->name, QStringLiteral("Wall 2"));
    // The file's index of 1 lies below its ids, so the next id is the highest one plus one: 2 + 1
    // = 3.
    EXPECT_EQ(p->id, 3);
    EXPECT_EQ(store.programs().size(), 3);
    EXPECT_EQ(store.findProgramByName(QStringLiteral("Wall 1"))->id, 2);
    EXPECT_TRUE(store.isProgramNameExist(QStringLiteral("Wall 2")));
    // Names are compared with regard to case.
    EXPECT_FALSE(store.isProgramNameExist(QStringLiteral("wall 2")));

    // A removal saves; an unknown id writes nothing.
    QFile::remove(path);
    EXPECT_FALSE(store.removeProgram(42));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(store.removeProgram(1));
    EXPECT_EQ(elementsAndAttributes(readFile(path)),
              (QStringList{"PPRPROGRAM", "PROGRAM id name used", "PROGRAM id name used", "GLOBAL index"}));
}

TEST(SchemeStore, EmptyStoreSavesOnlyGlobalAndRefusesNoPath)
{
    CXmlDecoderPreProgramManager store;
    // Without a path from an earlier load there is nowhere to save to.
    EXPECT_EQ(store.saveFile(), -101);
    EXPECT_EQ(store.loadFile(QString()), -101);
    // A path longer than 255 bytes is kept whole.
    const QString deep = torvin::test::dataRoot() + QStringLiteral("/") + QString(200, QLatin1Char('d'));
    // The directory has to exist before the save. Each part of the path stays below 255
    // characters; only the whole exceeds it, with 286 after the data root.
    QDir().mkpath(deep);
    const QString path = deep + QStringLiteral("/") + QString(80, QLatin1Char('f')) + QStringLiteral(".xml");
    // The load fails for want of a file but still sets the path that the save uses.
    EXPECT_EQ(store.loadFile(path), -102);
    ASSERT_EQ(store.saveFile(), 0);
    EXPECT_EQ(elementsAndAttributes(readFile(path)), (QStringList{"PPRPROGRAM", "GLOBAL index"}));
    EXPECT_TRUE(readFile(path).contains("<GLOBAL index=\"1\"/>"));
}

TEST(SchemeStore, InMemoryDocuments)
{
    CXmlDecoderPreProgramManager store;
    EXPECT_EQ(store.loadFromString(nullptr), -101);
    EXPECT_EQ(store.lastError(), QStringLiteral("Invalid Param"));
    EXPECT_EQ(store.loadFromString("<PPRPROGRAM"), -102);
    EXPECT_EQ(store.lastError(), QStringLiteral("Document Parse Data Failed, Maybe Invalid XML Format"));
    ASSERT_EQ(store.loadFromString("<PPRPROGRAM><PROGRAM id=\"4\" name=\"A\" used=\"0\"/></PPRPROGRAM>"), 0);
    // A second load adds to the schemes already held instead of replacing them, so ids 4 and 6 are
    // both present below.
    ASSERT_EQ(store.loadFromString("<PPRPROGRAM><PROGRAM id=\"6\" name=\"B\" used=\"0\"/></PPRPROGRAM>"), 0);
    EXPECT_EQ(summary(store), (QStringList{"4:A:0:0", "6:B:0:0"}));
    char small[16];
    // Starts above zero to show that saveToString adds the text's length to the value it is given.
    // The sum checked below also requires the failed call to leave the 5 alone.
    int length = 5;
    EXPECT_EQ(store.saveToString(small, sizeof small, &length), -102);
    // The code -102 is shared with the parse failure above; the error text tells them apart.
    EXPECT_EQ(store.lastError(), QStringLiteral("Document to String Failed"));
    char big[1024];
    ASSERT_EQ(store.saveToString(big, sizeof big, &length), 0);
    EXPECT_EQ(length, 5 + int(qstrlen(big)));
    EXPECT_TRUE(QByteArray(big).contains("<GLOBAL index=\"7\"/>"));
}

// Ids from a file run up to the last int: a new scheme, and a duplicate
// renumbered at load, then take the lowest free id instead of overflowing.
TEST(SchemeStore, IdsAtTheLastIntGoOnWithTheLowestFreeId)
{
    // In the first case the ids 2 and 3 are the lowest free ones beside 1. In the second, the
    // first creation still takes 2147483647 and the next falls back to 1. In the third, the load
    // itself renumbers the earlier duplicate to 1, which leaves 2 and 3 for the creations.
    struct Case
    {
        const char *name;
        QByteArray file;
        QList<int> idsAfterTwoCreations;
    } cases[] = {
        {"the last int in use",
         "<PPRPROGRAM><PROGRAM id=\"1\" name=\"A\" used=\"0\"/><PROGRAM id=\"2147483647\" name=\"B\" used=\"0\"/>"
         "<GLOBAL index=\"2147483647\"/></PPRPROGRAM>",
         {1, 2, 3, 2147483647}},
        {"the next index at the last int, free",
         "<PPRPROGRAM><PROGRAM id=\"2147483646\" name=\"A\" used=\"0\"/><GLOBAL index=\"2147483647\"/></PPRPROGRAM>",
         {1, 2147483646, 2147483647}},
        {"a duplicate at the last int",
         "<PPRPROGRAM><PROGRAM id=\"2147483647\" name=\"A\" used=\"0\"/><PROGRAM id=\"2147483647\" name=\"B\" "
         "used=\"0\"/><GLOBAL index=\"2147483647\"/></PPRPROGRAM>",
         {1, 2, 3, 2147483647}},
    };
    for (const Case &c : cases) {
        CXmlDecoderPreProgramManager store;
        ASSERT_EQ(store.loadFile(writeFile("lastint.xml", doc(c.file.constData()))), 0) << c.name;
        store.createProgram(QStringLiteral("new"));
        store.createProgram(QStringLiteral("new"));
        // The keys come in ascending order, not in order of creation, so the expected lists are
        // sorted too.
        EXPECT_EQ(store.programs().keys(), c.idsAfterTwoCreations) << c.name;
        // Renumbering has to change the scheme's own id together with its key.
        for (auto it = store.programs().begin(); it != store.programs().end(); ++it)
            EXPECT_EQ(it.value()->id, it.key()) << c.name;
    }
}
