/*
 * Tests the e-map document, which keeps a user's maps, their nested sub-maps and their markers in
 * map.xml and copies the pictures into a maps folder beside it. Changes are made in memory through
 * tinyxml2 elements and reach the file with save(), so the tests save, let the document go and
 * then read the file again. That reading is done by outside programs (python3, xmllint, cmp),
 * which have to be installed. The later tests start from prepared files, damaged ones among them,
 * and follow what is kept, which ids are given out and which files on disk change.
 */
#include "AlarmTestSupport.h"
#include "CEMapDocument.h"
#include "SafePath.h"
#include "ShellTestSupport.h"

#include <QDirIterator>
#include <QImage>

#include <tinyxml2.h>

using tinyxml2::XMLElement;

namespace {

class EMapDocumentTest : public shelltest::FreshDataRoot
{
protected:
    void SetUp() override
    {
        FreshDataRoot::SetUp();
        // The source pictures lie outside the user's folder, so the document has to make copies of
        // its own.
        user = root() + "/data/users/alice";
        sources = root() + "/pictures";
        QDir().mkpath(sources);
    }
    // A picture file of its own bytes.
    QString picture(const QString &fileName, QColor colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = sources + "/" + fileName;
        // The format is named for JPG files. With a null format Qt picks it by the suffix.
        EXPECT_TRUE(image.save(path, QFileInfo(fileName).suffix().toUpper() == "JPG" ? "JPG" : nullptr))
            << qPrintable(path);
        return path;
    }
    // The document as an independent reader sees it: one line per element,
    // "depth tag name=value ..." with the attributes in file order.
    QStringList reread() const
    {
        // The file is parsed by Python and not by tinyxml2, so a mistake shared by writing and
        // reading with the same library would still be noticed.
        const QByteArray out =
            shelltest::runTool("python3", {"-c",
                                           "import sys, xml.etree.ElementTree as ET\n"
                                           "def walk(e, d):\n"
                                           "    print(d, e.tag, ' '.join(k + '=' + v for k, v in e.attrib.items()))\n"
                                           "    for c in e: walk(c, d + 1)\n"
                                           "walk(ET.parse(sys.argv[1]).getroot(), 0)\n",
                                           user + "/map.xml"});
        QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        // An element without attributes is printed with a space at its end, which the expected
        // lines do not have.
        for (QString &l : lines)
            l = l.trimmed();
        return lines;
    }
    bool xmllintAccepts() const
    {
        QProcess p;
        p.start("xmllint", {"--noout", user + "/map.xml"});
        // Also false if the program could not be started or did not finish within ten seconds.
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static bool sameBytes(const QString &a, const QString &b)
    {
        QProcess p;
        p.start("cmp", {"-s", a, b});
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }
    QString maps() const { return user + "/maps/"; }

    QString user;
    QString sources;
};

TEST_F(EMapDocumentTest, MapsMarkersAndRemovalsRoundTripThroughTheFile)
{
    const QString hall = picture("hall.png", Qt::red);
    const QString hallB = picture("hallb.JPG", Qt::green);
    const QString yard = picture("yard.bmp", Qt::blue);
    {
        // The document lives in its own block, so the checks after it depend on the file alone.
        CEMapDocument doc(user);
        ASSERT_TRUE(doc.load());
        EXPECT_TRUE(xmllintAccepts());
        // Nothing has been saved yet: load() itself created this empty file, as the user had none.
        EXPECT_EQ(reread(), (QStringList{"0 MapInfo", "1 Maps", "1 NextMap id=1"}));

        XMLElement *hallMap = nullptr;
        // The position 9, 9 is dropped for a map at the top, which is stored as 0:0 below. The
        // sub-map keeps its 52:400.
        ASSERT_EQ(doc.addMap("Hall", hall, QString(), QPoint(9, 9), &hallMap), CEMapDocument::Added);
        ASSERT_EQ(doc.addMap("Yard", yard, QString(), QPoint(), nullptr), CEMapDocument::Added);
        // The third argument is the id of the parent, here the hall, which was given id 1 as the
        // first map.
        ASSERT_EQ(doc.addMap("Hall B", hallB, "1", QPoint(52, 400)), CEMapDocument::Added);
        ASSERT_TRUE(doc.addCamera(hallMap, "12_0", QPoint(310, 145)));
        XMLElement *moved = doc.addCamera(doc.findMap("2"), "12_3", QPoint(1, 1));
        ASSERT_TRUE(moved);
        CEMapDocument::setPos(moved, QPoint(80, 60));
        // A channel is placed once in the whole file.
        EXPECT_FALSE(doc.addCamera(doc.findMap("3"), "12_0", QPoint(5, 5)));
        // The name is taken although the picture differs. Picture files are named after their map,
        // so a second "Hall" could clash with the first one's file.
        EXPECT_EQ(doc.addMap("Hall", yard, QString(), QPoint()), CEMapDocument::NameExists);
        ASSERT_TRUE(doc.save());
    }
    EXPECT_TRUE(xmllintAccepts());
    // The copies carry the map's name with the suffix of the source, its case kept. Three maps
    // were added, so NextMap stands at 4.
    EXPECT_EQ(reread(), (QStringList{
                            "0 MapInfo",
                            "1 Maps",
                            "2 Map id=1 pos=0:0 name=Hall image=" + maps() + "Hall.png",
                            "3 Map id=3 pos=52:400 name=Hall B image=" + maps() + "Hall B.JPG",
                            "3 Camera id=12_0 type=1 direction=0 pos=310:145",
                            "2 Map id=2 pos=0:0 name=Yard image=" + maps() + "Yard.bmp",
                            "3 Camera id=12_3 type=1 direction=0 pos=80:60",
                            "1 NextMap id=4",
                        }));
    EXPECT_TRUE(sameBytes(hall, maps() + "Hall.png"));
    EXPECT_TRUE(sameBytes(hallB, maps() + "Hall B.JPG"));
    EXPECT_TRUE(sameBytes(yard, maps() + "Yard.bmp"));

    {
        // After a restart: the hall goes with its sub-map and both pictures;
        // the next map never takes a used id again.
        CEMapDocument doc(user);
        ASSERT_TRUE(doc.load());
        EXPECT_EQ(doc.topMaps().size(), 2);
        // Sub-maps come before their parent in the returned list of removed ids.
        EXPECT_EQ(doc.removeMap(doc.findMap("1")), (QStringList{"3", "1"}));
        EXPECT_TRUE(doc.removeMarker("12_3"));
        ASSERT_EQ(doc.addMap("Gate", hall, QString(), QPoint()), CEMapDocument::Added);
        ASSERT_TRUE(doc.save());
    }
    EXPECT_TRUE(xmllintAccepts());
    // Gate gets id 4 although 1 and 3 are free again, and NextMap moves on to 5.
    EXPECT_EQ(reread(), (QStringList{"0 MapInfo", "1 Maps", "2 Map id=2 pos=0:0 name=Yard image=" + maps() + "Yard.bmp",
                                     "2 Map id=4 pos=0:0 name=Gate image=" + maps() + "Gate.png", "1 NextMap id=5"}));
    // Removing the hall deleted Hall.png and also the picture of its sub-map.
    EXPECT_EQ(QDir(maps()).entryList(QDir::Files, QDir::Name), (QStringList{"Gate.png", "Yard.bmp"}));
}

TEST_F(EMapDocumentTest, PositionsReadTolerantly)
{
    // The results fit a split at the first colon where a part that is not a number becomes 0:
    // "1:2:3" leaves "2:3" for y, hence 0. A single number without a colon serves as both x and y.
    // Negative values rise to 0, and values too large for an int stop at its maximum.
    const struct
    {
        const char *text;
        QPoint pos;
    } cases[] = {
        {"310:145", {310, 145}},
        {"-5:10", {0, 10}},
        {"15", {15, 15}},
        {"a:b", {0, 0}},
        {":7", {0, 7}},
        {"7:", {7, 0}},
        {"", {0, 0}},
        {"1:2:3", {1, 0}},
        {nullptr, {0, 0}},
        {"99999999999:1", {0x7fffffff, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CEMapDocument::readPos(c.text), c.pos) << (c.text ? c.text : "(none)");
}

TEST_F(EMapDocumentTest, RemovingADeviceTakesEveryMarkerOfItsIdPrefix)
{
    // The ids are chosen around device 12: 1_0 and 123_0 share digits with it but not the prefix
    // "12_". One marker sits in a sub-map and one is an AlarmDev, so the search has to go deeper
    // than one level and beyond cameras.
    shelltest::FreshDataRoot::writeFile(user + "/map.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<MapInfo><Maps>
<Map id="1" pos="0:0" name="A" image=""><Camera id="12_0"/><Camera id="1_0"/><Map id="2" pos="1:1" name="S" image=""><Camera id="12_70"/></Map></Map>
<Map id="3" pos="0:0" name="B" image=""><Camera id="12_3"/><Camera id="123_0"/><AlarmDev id="12_5"/></Map>
</Maps><NextMap id="4"/></MapInfo>
)");
    CEMapDocument doc(user);
    ASSERT_TRUE(doc.load());
    QStringList removed = doc.removeDeviceMarkers(12);
    // Sorted because the order of removal is not part of what is tested.
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"12_0", "12_3", "12_5", "12_70"}));
    EXPECT_TRUE(doc.hasCamera("1_0"));
    EXPECT_TRUE(doc.hasCamera("123_0"));
    EXPECT_EQ(doc.mapHolding("123_0"), doc.findMap("3"));
}

// Files a user or another program may leave behind: none crashes a load,
// none makes the document write or delete outside the maps folder, and none
// loses a map that the file held.
TEST_F(EMapDocumentTest, HostileFilesTouchNothingOutsideTheMapsFolder)
{
    // keptIds are the ids expected at the top level after loading, without empty ones and repeats.
    // newId follows the highest id in use when NextMap is absent or too low: ids 5 and 9 lead to
    // 10, and id 7 with NextMap 2 leads to 8. A file that parses but has no Maps element loads,
    // yet refuses a new map.
    const struct
    {
        const char *name;
        QByteArray xml;
        bool parses;
        QStringList keptIds;
        const char *newId; // of a map added to it, null when refused
    } cases[] = {
        {"unparsable", "<MapInfo><Maps><Map id=\"1\"", false, {}, nullptr},
        {"empty", "", false, {}, nullptr},
        {"no Maps", "<MapInfo><NextMap id=\"3\"/></MapInfo>", true, {}, nullptr},
        {"no NextMap",
         "<MapInfo><Maps><Map id=\"5\" name=\"a\"/><Map id=\"9\" name=\"b\"/></Maps></MapInfo>",
         true,
         {"5", "9"},
         "10"},
        {"NextMap behind",
         "<MapInfo><Maps><Map id=\"7\" name=\"a\"/></Maps><NextMap id=\"2\"/></MapInfo>",
         true,
         {"7"},
         "8"},
        {"duplicate ids",
         "<MapInfo><Maps><Map id=\"2\" name=\"a\"/><Map id=\"2\" name=\"b\"/></Maps><NextMap id=\"2\"/></MapInfo>",
         true,
         {"2"},
         "3"},
        {"map without id",
         "<MapInfo><Maps><Map name=\"x\"/><Map id=\"1\" name=\"y\"/></Maps><NextMap id=\"2\"/></MapInfo>",
         true,
         {"1"},
         "2"},
        {"bad pos",
         "<MapInfo><Maps><Map id=\"1\" pos=\"-1:zz\" name=\"a\"><Camera id=\"3_0\" pos=\"::\"/></Map></Maps>"
         "<NextMap id=\"x\"/></MapInfo>",
         true,
         {"1"},
         "2"},
        {"image outside by ..",
         "<MapInfo><Maps><Map id=\"1\" name=\"a\" image=\"@MAPS@../../../victim.png\"/></Maps><NextMap "
         "id=\"2\"/></MapInfo>",
         true,
         {"1"},
         "2"},
        {"image outside absolute",
         "<MapInfo><Maps><Map id=\"1\" name=\"a\" image=\"@VICTIM@\"/></Maps><NextMap id=\"2\"/></MapInfo>",
         true,
         {"1"},
         "2"},
        {"name leading outside",
         "<MapInfo><Maps><Map id=\"1\" name=\"../../../victim\" image=\"\"/></Maps><NextMap id=\"2\"/></MapInfo>",
         true,
         {"1"},
         "2"},
        {"bytes that are not UTF-8",
         "<MapInfo><Maps><Map id=\"1\" name=\"\xff\xfe\xc3\" image=\"\xff.png\"/></Maps><NextMap id=\"2\"/></MapInfo>",
         true,
         {"1"},
         "2"},
    };
    const QString source = picture("new.png", Qt::yellow);
    for (const auto &c : cases) {
        // Each case gets a fresh root, so files of one case cannot show up in the comparison of
        // the next. The user path depends on the root and is built again.
        useNewRoot();
        user = root() + "/data/users/alice";
        const QString victimNow = root() + "/victim.png";
        shelltest::FreshDataRoot::writeFile(victimNow, "precious");
        QByteArray xml = c.xml;
        // The paths are known only now, so the table holds placeholders for them.
        xml.replace("@MAPS@", (user + "/maps/").toUtf8());
        xml.replace("@VICTIM@", victimNow.toUtf8());
        shelltest::FreshDataRoot::writeFile(user + "/map.xml", xml);
        // Hidden files are included, so a temporary file left behind would be found too. Sorting
        // makes two listings comparable, as the iterator promises no order.
        auto filesOutsideMaps = [&] {
            QStringList files;
            QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString f = it.next();
                if (!f.startsWith(user + "/maps/"))
                    files << f;
            }
            files.sort();
            return files;
        };
        // Taken before the document exists, so this covers what load() does as well as the later
        // steps. map.xml is already in the list, and saving over it changes nothing here.
        const QStringList before = filesOutsideMaps();

        CEMapDocument doc(user);
        EXPECT_EQ(doc.load(), c.parses) << c.name;
        QStringList ids;
        for (XMLElement *m : doc.topMaps())
            ids << CEMapDocument::attribute(m, "id");
        // A map without an id yields an empty text, and two maps may share an id. Both are cleaned
        // out before comparing with keptIds.
        ids.removeAll(QString());
        ids.removeDuplicates();
        EXPECT_EQ(ids, c.keptIds) << c.name;

        XMLElement *added = nullptr;
        // The name itself tries to climb out of the folder. Since the picture's file name is made
        // from it, the stored image path is checked to lie inside maps.
        const CEMapDocument::AddResult result = doc.addMap("../../evil/..", source, QString(), QPoint(), &added);
        if (c.newId) {
            ASSERT_EQ(result, CEMapDocument::Added) << c.name;
            EXPECT_EQ(CEMapDocument::attribute(added, "id"), c.newId) << c.name;
            EXPECT_TRUE(SafePath::isInside(user + "/maps", CEMapDocument::attribute(added, "image"))) << c.name;
            doc.save();
            // A second document reads the saved file, which shows that the maps it held before are
            // still there and not just those in memory.
            CEMapDocument again(user);
            EXPECT_TRUE(again.load()) << c.name;
            QStringList after;
            for (XMLElement *m : again.topMaps())
                after << CEMapDocument::attribute(m, "id");
            for (const QString &id : c.keptIds)
                EXPECT_TRUE(after.contains(id)) << c.name << " lost map " << qPrintable(id);
        } else {
            // A refused map must not leave its picture behind, so the folder has to be empty or
            // absent.
            EXPECT_NE(result, CEMapDocument::Added) << c.name;
            EXPECT_TRUE(QDir(user + "/maps").isEmpty()) << c.name << ": a picture copied without its map";
            if (!c.parses) {
                // What could not be parsed must not be replaced by an empty document, so save()
                // refuses. The bytes of the file are compared at the end of the case.
                EXPECT_FALSE(doc.save()) << c.name;
            }
        }
        // Removing a map also deletes its picture, and some of the image paths in the table point
        // outside the maps folder. The file in the root has to survive this.
        for (XMLElement *m : doc.topMaps())
            doc.removeMap(m);
        doc.removeDeviceMarkers(3);
        doc.save();

        EXPECT_EQ(readFile(victimNow), "precious") << c.name;
        // Compares names only. The contents that matter are checked separately, the picture above
        // and the unreadable map.xml below.
        EXPECT_EQ(filesOutsideMaps(), before) << c.name;
        if (!c.parses) {
            EXPECT_EQ(readFile(user + "/map.xml"), xml) << c.name << ": an unreadable file was overwritten";
        }
    }
}

} // namespace

// A file whose ids reach the last 64-bit number: the next map takes the
// lowest free id, never one another map already has.
TEST_F(EMapDocumentTest, IdsAtTheLastNumberGoOnWithTheLowestFreeId)
{
    // This is the largest signed 64-bit number, so counting one past it would overflow.
    const QString max = QStringLiteral("9223372036854775807");
    // Each case adds two maps. With 1 and the last number in use they get 2 and 3. With only 3 in
    // use and the last number stored as next, the first takes that number and the second goes back
    // to 1. A stored 5 is free and is used as it stands, followed by 6, although a higher id
    // exists.
    struct Case
    {
        const char *name;
        QString maps, nextMap;
        QStringList added;
    } cases[] = {
        {"the last number in use", "<Map id=\"1\" name=\"A\"/><Map id=\"" + max + "\" name=\"B\"/>", max, {"2", "3"}},
        {"the last number free", "<Map id=\"3\" name=\"A\"/>", max, {max, "1"}},
        {"the next id stored past a used one", "<Map id=\"" + max + "\" name=\"A\"/>", "5", {"5", "6"}},
    };
    for (const Case &c : cases) {
        // The cases share one root, so the folder is emptied. Pictures or names of the previous
        // case would get in the way of the new maps.
        QDir(user).removeRecursively();
        QDir().mkpath(user);
        QFile file(user + "/map.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MapInfo><Maps>" + c.maps + "</Maps><NextMap id=\"" +
                    c.nextMap + "\"/></MapInfo>")
                       .toUtf8());
        file.close();
        CEMapDocument doc(user);
        ASSERT_TRUE(doc.load()) << c.name;
        QStringList ids;
        for (int k = 0; k < c.added.size(); ++k) {
            XMLElement *map = nullptr;
            // Names have to differ within a file, or the second map would be refused before an id
            // is chosen.
            ASSERT_EQ(doc.addMap(QStringLiteral("new%1").arg(k), picture(QStringLiteral("p%1.png").arg(k), Qt::red),
                                 QString(), QPoint(), &map),
                      CEMapDocument::Added)
                << c.name;
            ids << QString::fromLatin1(map->Attribute("id"));
        }
        EXPECT_EQ(ids, c.added) << c.name;
    }
}
