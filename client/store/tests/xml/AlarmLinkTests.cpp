/*
 * Checks the alarm link file and the model behind it, CXmlAlarmLinkManager. The model has two
 * parts: linkages, keyed by device, channel and channel type, whose events hold policies, and
 * alarm sets, keyed by event kind. Most tests write a document, load it and compare the model's
 * fields or the return code; several also save it and have xmllint, ElementTree or a second model
 * read the result. The last test works on the model alone, with no file. A load changes the model
 * as it reads, so a failure part way leaves the entries read until then.
 */
#include "XmlTestSupport.h"

#include "AlarmLinkEventType.h"
#include "CXmlAlarmLinkManager.h"

#include <cstring>

using namespace XmlTest;

namespace {

ModelOps alarmLinkOps()
{
    // Both functions share this model, so a save writes what the load before it read. Each call of
    // alarmLinkOps starts with an empty model.
    auto model = std::make_shared<CXmlAlarmLinkManager>();
    return {[model](const char *p) { return model->loadFile(p); },
            [model](const char *p) { return model->saveFile(p); }};
}

QByteArray setEntry(const char *kind, const QByteArray &soundPath)
{
    // The path is pasted in as it stands, so the caller must have escaped any markup characters.
    return QByteArray("<") + kind + " Enable=\"1\" Sound=\"0\" Capture=\"1\" SoundPath=\"" + soundPath + "\"/>";
}

QByteArray withSoundPath(const QByteArray &soundPath)
{
    return doc("<AlarmLink><AlarmSet>" + setEntry("VideoLost", soundPath) + "</AlarmSet></AlarmLink>");
}

// Spellings such as MotionDetecet and DecoderChanner are the names the file uses, and correcting
// them would break loading. The devices stand in the order in which the model walks them. The
// first two policies share DevID and Channel and differ in window, so repeated keys among policies
// have to survive.
const QByteArray kFull =
    doc("<AlarmLink>"
        "<AlarmSet>"
        "<MotionDetecet Enable=\"1\" Sound=\"1\" Capture=\"0\" SoundPath=\"sounds/Bewegung-\xC3\xBC\xE2\x82\xAC.wav\"/>"
        "<VideoLost Enable=\"0\" Sound=\"1\" Capture=\"1\" SoundPath=\"\"/>"
        "<AlarmSensor Enable=\"1\" Sound=\"0\" Capture=\"1\" SoundPath=\"&lt;a&amp;b&gt; &quot;q&quot; 'x'\"/>"
        "<VideoShelter Enable=\"65535\" Sound=\"2\" Capture=\"3\" SoundPath=\"\xE8\xAD\xA6\xE6\x8A\xA5.wav\"/>"
        "</AlarmSet>"
        "<AlarmDevice DevID=\"10\" Channel=\"0\" ChannelType=\"0\">"
        "<MotionDetecet AlarmRecord=\"1\" TimeBefore=\"10\" TimeAfter=\"60\" Emap=\"1\" Capture=\"0\" Sound=\"1\">"
        "<Policy DevID=\"4000000000\" Channel=\"3\" window=\"2\" Prepoint=\"7\" stayTime=\"-5\" Decoder=\"4294967295\" "
        "DecoderChanner=\"65535\"/>"
        "<Policy DevID=\"4000000000\" Channel=\"3\" window=\"9\" Prepoint=\"0\" stayTime=\"30\" Decoder=\"0\" "
        "DecoderChanner=\"1\"/>"
        "</MotionDetecet>"
        "<VideoShelter AlarmRecord=\"0\" TimeBefore=\"0\" TimeAfter=\"65535\" Emap=\"0\" Capture=\"1\" Sound=\"0\"/>"
        "</AlarmDevice>"
        "<AlarmDevice DevID=\"2\" Channel=\"15\" ChannelType=\"1\">"
        "<VideoLost AlarmRecord=\"1\" TimeBefore=\"5\" TimeAfter=\"6\" Emap=\"0\" Capture=\"0\" Sound=\"0\"/>"
        "<AlarmSensor AlarmRecord=\"0\" TimeBefore=\"1\" TimeAfter=\"2\" Emap=\"1\" Capture=\"1\" Sound=\"1\">"
        "<Policy DevID=\"2\" Channel=\"1\" window=\"0\" Prepoint=\"1\" stayTime=\"2147483647\" Decoder=\"12\" "
        "DecoderChanner=\"0\"/>"
        "</AlarmSensor>"
        "</AlarmDevice>"
        "</AlarmLink>");

} // namespace

// Every element and attribute, non-ASCII and escaped text, sound paths at
// the field's 255 bytes and one past (cut at a character boundary), and the
// empty model.
TEST(AlarmLinkFile, DocumentsRoundTripThroughTheModel)
{
    // The field expected is filled only where the saved document differs from the input.
    struct Case
    {
        const char *name;
        QByteArray input;
        QByteArray expected;
    };
    // The field takes 255 bytes of text and a terminator. With two-byte characters 256 bytes are
    // 128 characters; a cut at 255 would split the last one, so 127 characters or 254 bytes
    // remain.
    const Case cases[] = {
        {"every element and attribute", kFull, {}},
        {"sound path of 255 bytes", withSoundPath(textOf(255)), {}},
        {"sound path of 256 bytes is cut to 255", withSoundPath(textOf(256)), withSoundPath(textOf(255))},
        {"two-byte characters past the field are cut whole", withSoundPath(textOf(256, "\xC3\xA9")),
         withSoundPath(textOf(254, "\xC3\xA9"))},
        {"empty model", doc("<AlarmLink><AlarmSet/></AlarmLink>"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        roundTrip(alarmLinkOps, "alarmlink.rng", c.input, c.expected);
    }
}

TEST(AlarmLinkFile, LoadedValuesReachTheModel)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("alarmlink.xml").toLocal8Bit();
    writeFile(QString::fromLocal8Bit(path), kFull);
    CXmlAlarmLinkManager model;
    ASSERT_EQ(model.loadFile(path.constData()), 0);

    // Key text order: "10:0:0" before "2:15:1".
    AlarmLinkEntry *first = model.firstLinkage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DevID, 10);
    // The walk's position is kept inside the model and set by firstLinkage, so two walks over the
    // same model cannot be nested.
    AlarmLinkEntry *second = model.nextLinkage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->DevID, 2);
    EXPECT_EQ(model.nextLinkage(), nullptr);

    AlarmLinkEvent *motion = model.getLinkage(10, 0, 0)->getEvent(MotionDetecet);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->Policies.size(), 2u);
    AlarmLinkPolicy policy;
    // DevID is held as a signed 32-bit number, so 4000000000 is stored as 4000000000 - 4294967296
    // = -294967296. The cast gives the lookup that same value.
    ASSERT_EQ(motion->getPolicy(int32_t(4000000000u), 3, &policy), 0);
    EXPECT_EQ(policy.window, 2) << "the first of two matching policies";
    EXPECT_EQ(policy.stayTime, -5);
    EXPECT_EQ(policy.Decoder, -1) << "4294967295 is the 32-bit pattern of -1";
    EXPECT_EQ(policy.DecoderChanner, 65535);
    // This event has TimeAfter 65535 and Capture 1 but no policy, and still counts as empty.
    EXPECT_TRUE(model.getLinkage(10, 0, 0)->getEvent(VideoShelter)->isEmpty());
    EXPECT_STREQ(model.getAlarmSet(MotionDetecet)->SoundPath, "sounds/Bewegung-\xC3\xBC\xE2\x82\xAC.wav");
    EXPECT_STREQ(model.getAlarmSet(AlarmSensor)->SoundPath, "<a&b> \"q\" 'x'");
    EXPECT_EQ(model.getAlarmSet(VideoShelter)->Enable, 65535);
}

// Each broken document gives its code and leaves the model as described.
// Before every load the model holds linkage 1:0:0 and the VideoLost alarm set.
TEST(AlarmLinkFile, BrokenDocumentsGiveTheirCodes)
{
    // The three fields after expected describe the model after the load: whether each of the two
    // old entries is still there, and how many linkages it holds.
    struct Case
    {
        const char *name;
        QByteArray content; // null: no file at all
        int expected;
        bool oldLinkageStays;
        bool oldAlarmSetStays;
        int linkagesAfter;
    };
    const QByteArray good = "<AlarmDevice DevID=\"5\" Channel=\"0\" ChannelType=\"0\"/>";
    // A file that cannot be read or parsed gives -102 and changes nothing. A wrong root gives -201
    // after the old linkages have gone, and a missing attribute gives -401. With the missing
    // ChannelType, device 5 is already in, device 6 stops the load, and the AlarmSet behind it is
    // not reached, so one linkage and the old alarm set remain. A device is entered before its
    // events are read, so it stays when an event or policy is incomplete.
    const Case cases[] = {
        {"missing file", QByteArray(), -102, true, true, 1},
        {"empty file", QByteArray(""), -102, true, true, 1},
        {"not well-formed", "<AlarmLink><AlarmSet></AlarmLink>", -102, true, true, 1},
        {"only a declaration", doc(""), -102, true, true, 1},
        {"wrong root", doc("<BackupManager/>"), -201, false, true, 0},
        {"device without ChannelType",
         doc("<AlarmLink>" + good +
             "<AlarmDevice DevID=\"6\" Channel=\"0\"/>"
             "<AlarmSet><VideoLost Enable=\"0\" Sound=\"0\" Capture=\"0\"/></AlarmSet>"
             "</AlarmLink>"),
         -401, false, true, 1},
        {"device without DevID", doc("<AlarmLink><AlarmDevice Channel=\"0\" ChannelType=\"0\"/></AlarmLink>"), -401,
         false, true, 0},
        {"event without Sound",
         doc("<AlarmLink><AlarmDevice DevID=\"5\" Channel=\"0\" ChannelType=\"0\"><VideoLost AlarmRecord=\"1\" "
             "TimeBefore=\"1\" TimeAfter=\"1\" Emap=\"1\" Capture=\"1\"/></AlarmDevice></AlarmLink>"),
         -401, false, true, 1},
        {"policy without DecoderChanner",
         doc("<AlarmLink><AlarmDevice DevID=\"5\" Channel=\"0\" ChannelType=\"0\"><VideoLost AlarmRecord=\"1\" "
             "TimeBefore=\"1\" TimeAfter=\"1\" Emap=\"1\" Capture=\"1\" Sound=\"1\"><Policy DevID=\"1\" Channel=\"1\" "
             "window=\"1\" stayTime=\"1\" Prepoint=\"1\" Decoder=\"1\"/></VideoLost></AlarmDevice></AlarmLink>"),
         -401, false, true, 1},
        {"alarm set kind without Capture",
         doc("<AlarmLink><AlarmSet><VideoLost Enable=\"1\" Sound=\"1\"/></AlarmSet></AlarmLink>"), -401, false, false,
         0},
        {"no AlarmSet keeps the alarm set", doc("<AlarmLink>" + good + "</AlarmLink>"), 0, false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("alarmlink.xml"));
        // QByteArray() is null and QByteArray("") is empty but not null, which tells "missing
        // file" from "empty file".
        if (!c.content.isNull())
            writeFile(file, c.content);
        CXmlAlarmLinkManager model;
        model.addLinkage(1, 0, 0);
        // No document here uses 7, so the value marks the old alarm set.
        model.addAlarmSet(VideoLost)->Enable = 7;
        EXPECT_EQ(model.loadFile(file.toLocal8Bit().constData()), c.expected);
        EXPECT_EQ(model.hasLinkage(1, 0, 0), c.oldLinkageStays);
        ASSERT_NE(model.getAlarmSet(VideoLost), nullptr);
        EXPECT_EQ(model.getAlarmSet(VideoLost)->Enable == 7, c.oldAlarmSetStays);
        int count = 0;
        for (AlarmLinkEntry *e = model.firstLinkage(); e; e = model.nextLinkage())
            ++count;
        EXPECT_EQ(count, c.linkagesAfter);
    }
    CXmlAlarmLinkManager model;
    // A null or empty path has a code of its own, -101, apart from the -102 for a file that cannot
    // be read.
    EXPECT_EQ(model.loadFile(nullptr), -101);
    EXPECT_EQ(model.loadFile(""), -101);
    EXPECT_EQ(model.saveFile(nullptr), -101);
}

TEST(AlarmLinkFile, RepeatedKeyKeepsTheLaterDeviceAndMissingSoundPathIsEmpty)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alarmlink.xml"));
    // Both devices have the key 3:1:0. Only the first has an event, so a merge of the two would
    // leave VideoLost behind.
    writeFile(file, doc("<AlarmLink>"
                        "<AlarmDevice DevID=\"3\" Channel=\"1\" ChannelType=\"0\"><VideoLost AlarmRecord=\"1\" "
                        "TimeBefore=\"1\" TimeAfter=\"1\" Emap=\"1\" Capture=\"1\" Sound=\"1\"/></AlarmDevice>"
                        "<AlarmDevice DevID=\"3\" Channel=\"1\" ChannelType=\"0\"/>"
                        "<AlarmSet><AlarmSensor Enable=\"1\" Sound=\"1\" Capture=\"1\"/></AlarmSet>"
                        "</AlarmLink>"));
    CXmlAlarmLinkManager model;
    ASSERT_EQ(model.loadFile(file.toLocal8Bit().constData()), 0);
    ASSERT_TRUE(model.hasLinkage(3, 1, 0));
    EXPECT_FALSE(model.getLinkage(3, 1, 0)->hasEvent(VideoLost)) << "the later, empty element replaced it";
    // SoundPath may be left out, unlike Capture, whose absence fails the load with -401.
    EXPECT_STREQ(model.getAlarmSet(AlarmSensor)->SoundPath, "");
}

// Numbers follow the decimal rule and are held at their field's width
// without wrapping past it; texts that are too long, hold path parts,
// control characters or bytes that are not UTF-8 stay inside their field,
// and the next save still gives a valid document.
TEST(AlarmLinkFile, HostileValuesStayInsideTheirFields)
{
    struct Case
    {
        const char *name;
        QByteArray channel;
        uint16_t expectedChannel;
        QByteArray devId;
        int32_t expectedDevId;
    };
    // Leading blanks and a sign are accepted and reading stops at the first other character. A
    // value is first held between the lowest signed and the highest unsigned number of its width,
    // then stored as a bit pattern. For 16 bits 70000 becomes 65535, while -40000 becomes -32768,
    // which reads as 32768 unsigned. For 32 bits 4294967296 is held at 4294967295, which is -1,
    // and 2147483648 keeps its pattern and reads as INT32_MIN.
    const Case numbers[] = {
        {"plain", "12", 12, "7", 7},
        {"digits then letters", "12abc", 12, "+9z", 9},
        {"no digits", "abc", 0, "", 0},
        {"blank then digits", "  3", 3, " -1", -1},
        {"past 16 bits", "70000", 65535, "4294967296", -1},
        {"far past 64 bits", "999999999999999999999999", 65535, "-99999999999999999999999", INT32_MIN},
        {"negative 16-bit", "-1", 65535, "-2147483648", INT32_MIN},
        {"below 16 bits", "-40000", 32768, "2147483648", INT32_MIN},
    };
    for (const Case &c : numbers) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("alarmlink.xml"));
        writeFile(file, doc("<AlarmLink><AlarmDevice DevID=\"" + c.devId + "\" Channel=\"" + c.channel +
                            "\" ChannelType=\"0\"/></AlarmLink>"));
        CXmlAlarmLinkManager model;
        ASSERT_EQ(model.loadFile(file.toLocal8Bit().constData()), 0);
        AlarmLinkEntry *entry = model.firstLinkage();
        // Text without digits still gives an entry, with 0 in the field. Only an attribute that is
        // absent fails the load.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Channel, c.expectedChannel);
        EXPECT_EQ(entry->DevID, c.expectedDevId);
        ASSERT_EQ(model.saveFile(file.toLocal8Bit().constData()), 0);
        EXPECT_EQ(xmllintProblems(file, schema("alarmlink.rng")), "");
    }

    struct TextCase
    {
        const char *name;
        QByteArray raw;      // attribute value as it stands in the file
        QByteArray expected; // the field after loading
        QByteArray written;  // the value ElementTree reads after the save
    };
    // XML 1.0 cannot carry characters 1 and 27, so a save writes U+FFFD, the bytes EF BF BD, in
    // their place. Byte FF becomes U+F7FF, written EF 9F BF. In the last case 254 bytes leave room
    // for one more, so the three-byte character is dropped whole. Literals are split after a hex
    // escape because a following b or c would be read as another hex digit.
    const TextCase texts[] = {
        {"path parts stay text", "../../../etc/passwd", "../../../etc/passwd", "../../../etc/passwd"},
        {"10000 bytes", textOf(10000, "ab"), textOf(10000, "ab").left(255), textOf(10000, "ab").left(255)},
        {"forbidden control characters", "a&#1;b&#27;c",
         "a\x01"
         "b\x1b"
         "c",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c"},
        {"tab, line feed and carriage return", "a&#9;b&#10;c&#13;d", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"bytes that are not UTF-8 (a legacy path) are carried as U+F700 + byte",
         "a\xFF\xFE"
         "b\xC3",
         "a\xFF\xFE"
         "b\xC3",
         "a\xEF\x9F\xBF\xEF\x9F\xBE"
         "b\xEF\x9F\x83"},
        {"a character cut by the field end", textOf(254) + "\xE2\x82\xAC", textOf(254), textOf(254)},
    };
    for (const TextCase &c : texts) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("alarmlink.xml"));
        writeFile(file, withSoundPath(c.raw));
        CXmlAlarmLinkManager model;
        ASSERT_EQ(model.loadFile(file.toLocal8Bit().constData()), 0);
        const AlarmSetEntry *entry = model.getAlarmSet(VideoLost);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(QByteArray(entry->SoundPath), c.expected);
        // The last byte has to stay a terminator even when the text fills the field.
        EXPECT_EQ(entry->SoundPath[sizeof entry->SoundPath - 1], '\0');
        ASSERT_EQ(model.saveFile(file.toLocal8Bit().constData()), 0);
        EXPECT_EQ(xmllintProblems(file, schema("alarmlink.rng")), "");
        const QString expectedFile = dir.filePath(QStringLiteral("expected.xml"));
        QByteArray escaped = c.written;
        // A parser turns a literal tab or line break in an attribute into a space, so the expected
        // file needs character references to keep them.
        escaped.replace("\t", "&#9;").replace("\n", "&#10;").replace("\r", "&#13;");
        writeFile(expectedFile, withSoundPath(escaped));
        // Comparing what a parser reads, not the raw bytes, leaves the choice of escapes to the
        // save.
        EXPECT_EQ(elementTreeDump(file), elementTreeDump(expectedFile));
        // A load of the saved file gives back the text of the first load.
        CXmlAlarmLinkManager again;
        ASSERT_EQ(again.loadFile(file.toLocal8Bit().constData()), 0);
        ASSERT_NE(again.getAlarmSet(VideoLost), nullptr);
        // U+FFFD does not tell which control character it replaced, so those texts cannot come
        // back. The U+F700 form does keep the byte, and the load turns it back.
        if (!c.written.contains("\xEF\xBF\xBD")) {
            EXPECT_EQ(QByteArray(again.getAlarmSet(VideoLost)->SoundPath), c.expected) << "after a save";
        }
    }
}

TEST(AlarmLinkFile, HundredThousandDevicesLoadAndSave)
{
    QByteArray body = "<AlarmLink><AlarmSet/>";
    // Every DevID is different, so no device replaces another and 99999 is the last key.
    for (int i = 0; i < 100000; ++i)
        body += "<AlarmDevice DevID=\"" + QByteArray::number(i) + "\" Channel=\"0\" ChannelType=\"0\"/>";
    body += "</AlarmLink>";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alarmlink.xml"));
    writeFile(file, doc(body));
    CXmlAlarmLinkManager model;
    ASSERT_EQ(model.loadFile(file.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(model.hasLinkage(99999, 0, 0));
    ASSERT_EQ(model.saveFile(file.toLocal8Bit().constData()), 0);
    // No schema is passed here, unlike in the other tests.
    EXPECT_EQ(xmllintProblems(file), "");
    CXmlAlarmLinkManager again;
    ASSERT_EQ(again.loadFile(file.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(again.hasLinkage(99999, 0, 0));
}

TEST(AlarmLinkModel, ListOperationsCopyAndClone)
{
    CXmlAlarmLinkManager model;
    // This pointer is used again after the next addLinkage, so the model must not move its entries
    // when it grows.
    AlarmLinkEntry *entry = model.addLinkage(2, 0, 0);
    model.addLinkage(10, 0, 0);
    AlarmLinkEvent *event = entry->addEvent(VideoLost);
    // A new event starts with 10 before and 60 after, with nothing set by the caller.
    EXPECT_EQ(event->TimeBefore, 10);
    EXPECT_EQ(event->TimeAfter, 60);
    AlarmLinkPolicy a;
    a.DevID = 4;
    a.Channel = 1;
    a.window = 1;
    // Same DevID and Channel as the first policy, so only window tells them apart. addPolicy
    // accepts the repeated key.
    AlarmLinkPolicy b = a;
    b.window = 2;
    event->addPolicy(a);
    event->addPolicy(b);
    AlarmLinkPolicy changed = a;
    changed.window = 9;
    EXPECT_EQ(event->updatePolicy(4, 1, changed), 0);
    EXPECT_EQ(event->Policies[0].window, 9) << "the first match only";
    EXPECT_EQ(event->Policies[1].window, 2);
    // Removal takes the first match too, the one changed to window 9, and leaves window 2.
    EXPECT_EQ(event->removePolicy(4, 1), 0);
    ASSERT_EQ(event->Policies.size(), 1u);
    EXPECT_EQ(event->Policies[0].window, 2);
    EXPECT_EQ(event->removePolicy(5, 1), -1);
    AlarmLinkPolicy out;
    // The policy is copied into out, and the following -1 marks the end of the walk.
    EXPECT_EQ(event->firstPolicy(&out), 0);
    EXPECT_EQ(event->nextPolicy(&out), -1);

    model.addAlarmSet(AlarmSensor)->Enable = 1;
    std::unique_ptr<CXmlAlarmLinkManager> copy = model.clone();
    ASSERT_NE(copy, nullptr);
    // A null source is refused and the copy keeps its content, as the checks below show.
    EXPECT_EQ(copy->copyFrom(nullptr), -1);
    // Changes the original only; a clone that shared its events would lose its policy as well.
    event->Policies.clear();
    EXPECT_EQ(copy->getLinkage(2, 0, 0)->getEvent(VideoLost)->Policies.size(), 1u) << "a deep copy";
    EXPECT_EQ(copy->getAlarmSet(AlarmSensor)->Enable, 1);
    EXPECT_EQ(model.removeAlarmSet(AlarmSensor), 0);
    EXPECT_EQ(model.getAlarmSet(AlarmSensor), nullptr);
    EXPECT_EQ(model.removeAlarmSet(AlarmSensor), -1);
    // Also frees the event and its policies as far as the model is concerned, so entry and event
    // must not be used after this.
    EXPECT_EQ(model.removeLinkage(2, 0, 0), 0);
    EXPECT_EQ(model.removeLinkage(2, 0, 0), -1);

    // Taking entries out during a walk never leaves the cursor dangling.
    AlarmLinkEntry *walked = copy->firstLinkage();
    ASSERT_NE(walked, nullptr);
    // Keys sort as text, so "10:0:0" comes before "2:0:0" although it was added later. The clone
    // still has both, whatever was removed from the original.
    EXPECT_EQ(walked->DevID, 10);
    // This is the entry the walk would reach next. The cursor has to notice the removal and report
    // the end instead of returning the removed entry.
    copy->removeLinkage(2, 0, 0);
    EXPECT_EQ(copy->nextLinkage(), nullptr);
}
