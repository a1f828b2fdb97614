// The alarm sound page over the facade: the logged-in user's settings file,
// what Apply stores (readable sound files only), listening, and the folder
// a user name leads to.
#include "CAlarmPromptConfig.h"
#include "CMainIni.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "SoundFileCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char *const Keys[] = {"AlarmSoundPath/CameraMaskingPath", "AlarmSoundPath/MotionDetectPath",
                            "AlarmSoundPath/VideoLossPath",     "AlarmSoundPath/DiskFullPath",
                            "AlarmSoundPath/DiskErrorPath",     "AlarmSoundPath/ExternalPath"};

// Low byte first, as RIFF files need it.
void put16(QByteArray &b, uint16_t v)
{
    b.append(char(v & 0xff)).append(char(v >> 8));
}
// The low half goes first, so 8000, which is 0x1F40, becomes the bytes 40 1F 00 00.
void put32(QByteArray &b, uint32_t v)
{
    put16(b, uint16_t(v & 0xffff));
    put16(b, uint16_t(v >> 16));
}

// A RIFF/WAVE file: an optional leading block, the format block and a data
// block of the given size.
QByteArray wave(uint16_t format = 1, uint16_t channels = 1, uint32_t rate = 8000, uint16_t bits = 16,
                uint32_t dataBytes = 16, bool leadingList = false, bool withData = true)
{
    // The form type is part of the body because the size in the RIFF header counts it.
    QByteArray body("WAVE");
    if (leadingList) {
        body.append("LIST");
        // The stored size is 5 although 6 bytes follow, since RIFF blocks are padded to an even
        // length and the size leaves the pad byte out. A reader that trusts the size alone would
        // look for the next block one byte too early.
        put32(body, 5);
        body.append("INFOx").append('\0'); // odd size, padded
    }
    body.append("fmt ");
    put32(body, 16);
    put16(body, format);
    put16(body, channels);
    put32(body, rate);
    // Bytes per second, then bytes per sample frame: the defaults give 8000 * 1 * 16 / 8 = 16000
    // and 2. Zero channels or zero bits make both of them 0 as well.
    put32(body, rate * channels * bits / 8);
    put16(body, uint16_t(channels * bits / 8));
    put16(body, bits);
    // Without data the block is missing entirely, which is a different case from a data block of
    // size 0.
    if (withData) {
        body.append("data");
        put32(body, dataBytes);
        body.append(QByteArray(int(dataBytes), '\0'));
    }
    QByteArray out("RIFF");
    // The size counts what follows these first eight bytes. With the defaults that is 4 + 24 + 24
    // = 52, for a file of 60 bytes.
    put32(out, uint32_t(body.size()));
    return out + body;
}

// Fixture with a scripted logged-in user, whose name decides which settings file the page uses.
// Tests let a page apply its controls and then read that file, or a new page, to see what was
// stored.
class AlarmPromptConfigTest : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        login("alice");
        // Empties the message left by an earlier test, as the message box is shared.
        FancyMessageBox::showMessage(QString());
    }
    void login(const QByteArray &name)
    {
        m_user = name;
        // The handler reads m_user when it is called, so another login in the same test changes
        // the answer for pages created later.
        script().handlers.GetLoginedUser = [this](Halvo_UserInfo *out) {
            *out = Halvo_UserInfo{};
            FixedText::write(out->Name, QString::fromUtf8(m_user));
            FixedText::write(out->Password, "secret");
            return 1;
        };
    }
    // Uses the name as it is, which fits plain names such as alice. The test with path characters
    // in the names asks settingsPath instead.
    QString userFile() const { return root() + "/data/users/" + QString::fromUtf8(m_user) + "/config.ini"; }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = root() + "/" + name;
        QFile f(path);
        // An ASSERT cannot be used here because the function returns a value. The file is flushed
        // and closed when f goes out of scope, before the caller uses the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Finds the button number index, counted from 0, among those with the same text. The counter
    // moves only on a matching text, and the result is null when there are too few.
    static QAbstractButton *button(CAlarmPromptConfig &page, const QString &text, int index = 0)
    {
        int seen = 0;
        for (QAbstractButton *b : page.findChildren<QAbstractButton *>())
            if (b->text() == text && seen++ == index)
                return b;
        return nullptr;
    }

    QByteArray m_user;
};

TEST_F(AlarmPromptConfigTest, AUserWithoutSoundSettingsSeesTheDefaults)
{
    CAlarmPromptConfig page;
    EXPECT_EQ(page.streamBox()->currentText(), "Main Stream");
    EXPECT_FALSE(page.loopBox()->isChecked());
    EXPECT_FALSE(page.openVideoBox()->isChecked());
    for (int r = 0; r < CAlarmPromptConfig::Rows; ++r)
        EXPECT_TRUE(page.pathField(r)->text().isEmpty()) << r;
}

TEST_F(AlarmPromptConfigTest, ApplyStoresTheChoicesAndALaterPageShowsThem)
{
    const QString good = writeFile("bell.wav", wave());
    {
        // This page is destroyed before the checks, so the later page can get the values only from
        // the stored settings.
        CAlarmPromptConfig page;
        page.streamBox()->setCurrentIndex(1);
        page.loopBox()->setChecked(true);
        page.openVideoBox()->setChecked(true);
        page.pathField(1)->setText(good);
        page.pathField(5)->setText(good);
        QTest::mouseClick(button(page, "Apply"), Qt::LeftButton);
    }
    const QSettings ini(userFile(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("AlarmSoundPath/AlarmLinkVideoType").toInt(), 1);
    EXPECT_EQ(ini.value("AlarmSoundPath/isLoop").toInt(), 1);
    EXPECT_EQ(ini.value("AlarmSoundPath/MotionDetectPath").toString(), good);
    EXPECT_TRUE(ini.contains("AlarmSoundPath/CameraMaskingPath")) << "empty texts are stored too";
    EXPECT_TRUE(ini.value("AlarmSoundPath/CameraMaskingPath").toString().isEmpty());
    // Looks through all the keys and not for one name, so the video choice cannot slip in under a
    // different spelling.
    for (const QString &key : ini.allKeys())
        EXPECT_FALSE(key.contains("Open", Qt::CaseInsensitive)) << key.toStdString();

    CAlarmPromptConfig again;
    EXPECT_EQ(again.streamBox()->currentText(), "Sub Stream");
    EXPECT_TRUE(again.loopBox()->isChecked());
    EXPECT_FALSE(again.openVideoBox()->isChecked()) << "Open Video is never stored";
    EXPECT_EQ(again.pathField(1)->text(), good);
    EXPECT_EQ(again.pathField(5)->text(), good);

    // An empty field has to overwrite the stored path. It means no sound and is not treated as an
    // unreadable file, which would keep the old one.
    again.pathField(1)->clear();
    again.loopBox()->setChecked(false);
    again.onApply();
    const QSettings cleared(userFile(), QSettings::IniFormat);
    EXPECT_TRUE(cleared.value("AlarmSoundPath/MotionDetectPath").toString().isEmpty());
    EXPECT_EQ(cleared.value("AlarmSoundPath/isLoop").toInt(), 0);
}

TEST_F(AlarmPromptConfigTest, OnlyReadableSoundFilesAreStored)
{
    const QString good = writeFile("good.wav", wave());
    struct Case
    {
        const char *name;
        QByteArray bytes; // null: the file does not exist
    };
    // The truncated file ends inside the format block, which spans bytes 20 to 35, as 30 bytes are
    // kept. The other cases are complete files that lack one thing the check requires.
    const Case cases[] = {
        {"text.wav", "just some text, not a sound"},
        {"truncated.wav", wave().left(30)},
        {"nodata.wav", wave(1, 1, 8000, 16, 16, false, false)},
        {"nochannels.wav", wave(1, 0)},
        {"compressed.wav", wave(85)},
        {"missing.wav", QByteArray()},
    };
    {
        // A good path is stored first, so that a refused file can be seen to leave it in place.
        CAlarmPromptConfig page;
        page.pathField(2)->setText(good);
        page.onApply();
    }
    for (const Case &c : cases) {
        // Null bytes stand for a missing file, so its path is used without creating anything.
        const QString path = c.bytes.isNull() ? root() + "/" + c.name : writeFile(c.name, c.bytes);
        CAlarmPromptConfig page;
        page.pathField(2)->setText(path);
        // A good file in the next row shows that a refused row does not stop the others from being
        // stored.
        page.pathField(3)->setText(good);
        // Cleared for each case, so the path found in the message must come from the Apply below.
        FancyMessageBox::showMessage(QString());
        page.onApply();
        const QSettings ini(userFile(), QSettings::IniFormat);
        EXPECT_EQ(ini.value("AlarmSoundPath/VideoLossPath").toString(), good) << c.name << ": the stored one stays";
        EXPECT_EQ(ini.value("AlarmSoundPath/DiskFullPath").toString(), good) << c.name;
        EXPECT_TRUE(FancyMessageBox::Instance()->text().contains(path)) << c.name;
    }
}

TEST(SoundFileCheck, TellsReadableWavesFromOtherFiles)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool readable;
    };
    QByteArray notWave = wave();
    // Bytes 8 to 11 hold the form type, after "RIFF" and the size. Changing it leaves a valid RIFF
    // file that is not a wave.
    notWave.replace(8, 4, "AVI ");
    const Case cases[] = {
        {"pcm", wave(), true},
        {"stereo 8-bit", wave(1, 2, 44100, 8), true},
        {"extensible", wave(0xFFFE), true},
        {"list block first", wave(1, 1, 8000, 16, 16, true), true},
        {"not wave", notWave, false},
        {"empty", QByteArray(), false},
        {"no data", wave(1, 1, 8000, 16, 16, false, false), false},
        {"empty data", wave(1, 1, 8000, 16, 0), false},
        {"zero rate", wave(1, 1, 0), false},
        {"zero bits", wave(1, 1, 8000, 0), false},
    };
    for (const Case &c : cases) {
        const QString path = dir.path() + "/" + c.name + ".wav";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before the check, as unwritten buffered bytes would make a good file look cut
        // off.
        f.close();
        EXPECT_EQ(SoundFileCheck::isReadableWave(path), c.readable) << c.name;
    }
    EXPECT_FALSE(SoundFileCheck::isReadableWave(dir.path() + "/absent.wav"));
    EXPECT_FALSE(SoundFileCheck::isReadableWave(dir.path())) << "a folder";
    EXPECT_FALSE(SoundFileCheck::isReadableWave(QString()));
}

TEST_F(AlarmPromptConfigTest, ListeningPlaysTheFieldsFileOnceAndAnEmptyFieldNothing)
{
    const QString good = writeFile("bell.wav", wave());
    CAlarmPromptConfig page;
    // The field is still empty here, so listening must not even create a sound.
    page.onListenSoundVideoLoss();
    EXPECT_TRUE(sounds().isEmpty());
    page.pathField(4)->setText(good);
    // Index 4 is the fifth Listen button and has to belong to path field 4, so the buttons must be
    // created in row order.
    QTest::mouseClick(button(page, "Listen", 4), Qt::LeftButton);
    ASSERT_EQ(sounds().size(), 1);
    EXPECT_EQ(sounds().back()->path, good);
    EXPECT_EQ(sounds().back()->plays, 1);
}

TEST_F(AlarmPromptConfigTest, DefaultChangesNeitherTheControlsNorTheFile)
{
    const QString good = writeFile("bell.wav", wave());
    {
        CAlarmPromptConfig page;
        page.pathField(0)->setText(good);
        page.onApply();
    }
    QFile before(userFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    CAlarmPromptConfig page;
    // An unsaved change gives Default something to undo: a reset would put the box back to 0.
    page.streamBox()->setCurrentIndex(1);
    QTest::mouseClick(button(page, "Default"), Qt::LeftButton);
    EXPECT_EQ(page.streamBox()->currentIndex(), 1);
    EXPECT_EQ(page.pathField(0)->text(), good);
    QFile after(userFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(AlarmPromptConfigTest, AUserNameNeverLeadsOutOfTheUsersFolder)
{
    // Names that climb up, that are just the parent folder, and that contain either kind of slash.
    for (const char *name : {"../../escape", "..", "a/b", "bob\\..\\x"}) {
        login(name);
        CAlarmPromptConfig page;
        page.loopBox()->setChecked(true);
        page.onApply();
        const QString path = CAlarmPromptConfig::settingsPath();
        EXPECT_TRUE(QFile::exists(path)) << name;
        // Dropping the last part of the folder must give the users folder, so the file lies
        // exactly one level below it. An unchanged "a/b" would leave users/a here and fail.
        EXPECT_EQ(QFileInfo(path).absoluteDir().absolutePath().section('/', 0, -2),
                  QDir(root() + "/data/users").absolutePath())
            << name << " -> " << path.toStdString();
    }
    // Searches the whole test root as well, because a stray copy could exist besides the reported
    // path. Taken literally, "../../escape" would end up directly under the root.
    QDirIterator it(root(), QStringList{"config.ini"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        EXPECT_TRUE(file.startsWith(root() + "/data/users/")) << file.toStdString();
    }
}

TEST_F(AlarmPromptConfigTest, NobodyLoggedInMeansNothingIsReadOrWritten)
{
    script().handlers.GetLoginedUser = [](Halvo_UserInfo *) { return 0; };
    CAlarmPromptConfig page;
    page.loopBox()->setChecked(true);
    page.onApply();
    EXPECT_TRUE(CAlarmPromptConfig::settingsPath().isEmpty());
    // Not even the folder may be created when there is no user to store for.
    EXPECT_FALSE(QDir(root() + "/data/users").exists());
}

} // namespace
