/*
 * Tests how the XML file of a skin folder becomes role colours and style sheet text, and whether
 * the skins shipped with the application are usable. The tests that load a made-up skin write it
 * into a temporary application folder, choose it by theme name unless it is the default one, call
 * loadSkin and then query colours or substitute names in a sheet. The theme has to be set before
 * the load to have an effect. The loaded tables belong to the process, so what one test loads is
 * still there for the next. The later tests use the real skin folders and check parsing, pictures
 * and contrast.
 */
#include "AppPaths.h"
#include "CFramelessWidget.h"
#include "CMainIni.h"
#include "CMyIpAddrEdit.h"
#include "CMyIpPartLineEdit.h"
#include "CSkinManager.h"
#include "ContrastProbe.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Role numbers and names in the order a load fills them.
const QList<QPair<int, QString>> kRoleOrder = {{0, "#StaticText"},
                                               {2, "#ButtonText"},
                                               {9, "#TitleBackBegin"},
                                               {10, "#TitleBackEnd"},
                                               {11, "#MainTitleBackBegin"},
                                               {12, "#MainTitleBackEnd"},
                                               {22, "#LoginBack"},
                                               {23, "#VideoWidgetSelected"},
                                               {24, "#VideoWidgetUnSelected"},
                                               {3, "#Border"},
                                               {4, "#DarkBorder"},
                                               {5, "#TitleTextColor"},
                                               {15, "#RecordMannal"},
                                               {16, "#RecordRegular"},
                                               {17, "#RecordMotion"},
                                               {18, "#RecordIOAlarm"},
                                               {19, "#LoginTitleBackBegin"},
                                               {20, "#LoginTitleBackEnd"},
                                               {21, "#LoginTitlePartBack"},
                                               {14, "#RecordPanWeekDaytTimeBack"},
                                               {25, "#WizardBack"},
                                               {26, "#MainBack"},
                                               {27, "#BoxDialogTitleBackBegin"},
                                               {28, "#BoxDialogTitleBackEnd"},
                                               {29, "#BoxDialogTitlePartBack"},
                                               {30, "#BoxDialogBack"},
                                               {31, "#BoxDialogTitleText"},
                                               {32, "#MessageBoxBack"},
                                               {33, "#TVWallSceneBack"},
                                               {13, "#PlayBackTimeBack"},
                                               {34, "#MotionDetectAreaBack"},
                                               {35, "#FancyMessageBoxTitleTextColor"},
                                               {36, "#FancyMessageBoxTitleBackBegin"},
                                               {37, "#FancyMessageBoxTitleBackEnd"}};

// Gives the roles colours that differ from one another, so an answer shows which entry it came
// from. The channels must stay within 0 to 255: role 37, the highest in the table, gives (222, 70,
// 137), while a role above 42 would overflow red, as 43 * 6 is 258.
QColor ownColour(int role)
{
    return QColor(role * 6, 255 - role * 5, 100 + role);
}

// The answer for a role without a usable colour. ownColour() cannot produce it for a listed role:
// red is 0 just for role 0, whose colour is (0, 255, 100).
const QColor kDarkBlue(Qt::darkBlue);
const QColor kInvalid; // the role answers dark blue

// A case is written as its differences from a file in which the listed roles have their
// ownColour(). The expected map may name just the roles the case is about; the others are then not
// checked.
struct RoleCase
{
    const char *name;
    QMap<QString, QString> replaced; // name -> colour text; an empty text removes the entry
    QMap<int, QColor> expected;      // role -> colour it answers
};

// Builds the skin file of a case by walking kRoleOrder and applying the replacements. An empty
// replacement drops the entry, so the role is missing from the file, while unreadable text stays
// in it; the loader has to cope with both.
QByteArray fileFor(const RoleCase &c)
{
    QList<QPair<QString, QString>> entries;
    for (const auto &r : kRoleOrder) {
        QString text = ownColour(r.first).name();
        if (c.replaced.contains(r.second)) {
            text = c.replaced.value(r.second);
            if (text.isEmpty())
                continue;
        }
        entries.append({r.second, text});
    }
    return skinXml(entries);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoleCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const RoleCase &c, std::ostream *os)
{
    *os << c.name;
}

// Needs no state of its own; it ties the parameter type to the suite name.
class SkinRoles : public ::testing::TestWithParam<RoleCase>
{
};

// No theme is set here, so the load has to end up in the "default" folder for the case's file to
// count. Only the roles in the expected map are compared.
TEST_P(SkinRoles, RoleAnswersItsOwnOrInheritedColour)
{
    const RoleCase &c = GetParam();
    TempAppDir app;
    app.writeSkinXml("default", fileFor(c));
    CSkinManager::loadSkin();
    for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
        // An invalid QColor in the table stands for the fallback, so it is translated before the
        // comparison.
        const QColor want = it.value().isValid() ? it.value() : kDarkBlue;
        // Comparing the #AARRGGBB names checks alpha too and gives readable text on failure.
        EXPECT_EQ(CSkinManager::getColor(it.key()).name(QColor::HexArgb), want.name(QColor::HexArgb))
            << c.name << ": role " << it.key();
    }
}

// The expectation for an unchanged file: listed roles answer their own colour, and numbers without
// a name answer the fallback.
QMap<int, QColor> allOwn()
{
    QMap<int, QColor> m;
    for (const auto &r : kRoleOrder)
        m.insert(r.first, ownColour(r.first));
    // These are the gaps in the numbering from 0 to 37, plus one number beyond each end.
    for (int unassigned : {1, 6, 7, 8, 38, -1})
        m.insert(unassigned, kInvalid);
    return m;
}

// A role whose entry is missing or ignored takes the colour of the role before it in kRoleOrder,
// not of the role number before it. "#Border" (3) follows "#VideoWidgetUnSelected" (24), so an
// ignored "#abc" gives ownColour(24), which is (144, 135, 124). The first role has nothing to
// inherit and stays invalid. An invalid colour is handed on like a valid one: rgb(300,0,0) spoils
// role 3 and then 4 and 5, until 15 brings its own entry. This table must stay below kRoleOrder,
// because allOwn() reads that list during static initialisation.
const RoleCase kRoleCases[] = {
    {"every role valid", {}, allOwn()},
    {"end of dialog gradient missing", {{"#BoxDialogTitleBackEnd", ""}}, {{28, ownColour(27)}, {29, ownColour(29)}}},
    {"first role missing", {{"#StaticText", ""}}, {{0, kInvalid}, {2, ownColour(2)}}},
    {"two missing in a row",
     {{"#StaticText", ""}, {"#ButtonText", ""}},
     {{0, kInvalid}, {2, kInvalid}, {9, ownColour(9)}}},
    {"spaces around a hex colour", {{"#Border", "  #102030  "}}, {{3, QColor(0x10, 0x20, 0x30)}}},
    {"four-character hex ignored", {{"#Border", "#abc"}}, {{3, ownColour(24)}}},
    {"hsl ignored", {{"#Border", "hsl(10,20%,30%)"}}, {{3, ownColour(24)}}},
    {"rgb in capitals", {{"#Border", "RGB(1, 2, 3)"}}, {{3, QColor(1, 2, 3)}}},
    {"rgb with two parts ignored", {{"#Border", "rgb(1,2)"}}, {{3, ownColour(24)}}},
    {"rgb with four parts ignored", {{"#Border", "rgb(1,2,3,4)"}}, {{3, ownColour(24)}}},
    {"rgb part not a number reads 0", {{"#Border", "rgb(x,2,3)"}}, {{3, QColor(0, 2, 3)}}},
    {"rgb above 255 invalidates following missing roles",
     {{"#Border", "rgb(300,0,0)"}, {"#DarkBorder", ""}, {"#TitleTextColor", "nonsense"}},
     {{3, kInvalid}, {4, kInvalid}, {5, kInvalid}, {15, ownColour(15)}}},
    {"non-hex pair reads 0", {{"#Border", "#GG8040"}}, {{3, QColor(0, 0x80, 0x40)}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SkinRoles, ::testing::ValuesIn(kRoleCases),
                         [](const ::testing::TestParamInfo<RoleCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite. "four-character
                             // hex ignored" becomes "four_character_hex_ignored", so two cases
                             // must not differ in punctuation alone.
                             QString n = QString::fromLatin1(info.param.name);
                             n.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return n.toStdString();
                         });

// Checks the state before the first load, with numbers on both sides of the known roles to cover
// the range check.
TEST(SkinLoad, BeforeAnyLoadEveryRoleIsDarkBlue)
{
    // An empty skin path is the sign that nothing was loaded yet. When another test ran first in
    // this process the starting state is gone, so the test is skipped instead of failing.
    if (!CSkinManager::skinPath().isEmpty())
        GTEST_SKIP() << "needs a process in which no skin was loaded";
    for (int role = -1; role <= 40; ++role)
        EXPECT_EQ(CSkinManager::getColor(role), kDarkBlue) << "role " << role;
}

// A failed load changes the path but not the colours: after each bad theme, role 3 must still
// answer #112233 from the good skin, while skinPath() already names the new folder.
TEST(SkinLoad, UnreadableFilesKeepTheTablesButSetThePath)
{
    struct Case
    {
        const char *name;
        QByteArray xml; // empty: no file at all
    };
    // The two files that exist carry #000000 for "#Border", so a colour taken from them by mistake
    // would differ from the good one.
    const Case cases[] = {
        {"missing file", QByteArray()},
        {"not well-formed", "<Skin><Color><Item name=\"#Border\" value=\"#000000\"></Skin>"},
        {"no Color element", "<Skin><Colour><Item name=\"#Border\" value=\"#000000\"/></Colour></Skin>"},
    };
    TempAppDir app;
    app.writeSkinXml("good", skinXml({{"#Border", "#112233"}}));
    CMainIni::setTheme("good");
    CSkinManager::loadSkin();
    // Stops here if the good skin did not load, since the loop below compares against its colour.
    ASSERT_EQ(CSkinManager::getColor(3), QColor(0x11, 0x22, 0x33));
    for (const Case &c : cases) {
        // Turns the case name into a folder name, for example "missing file" into "missing_file".
        // For that case no skin file is written, yet the path is still expected to name the
        // folder.
        const QString theme = QString::fromLatin1(c.name).replace(' ', '_');
        if (!c.xml.isEmpty())
            app.writeSkinXml(theme, c.xml);
        CMainIni::setTheme(theme);
        CSkinManager::loadSkin();
        EXPECT_EQ(CSkinManager::skinPath(), app.path() + "/skin/" + theme) << c.name;
        EXPECT_EQ(CSkinManager::getColor(3), QColor(0x11, 0x22, 0x33)) << c.name;
    }
}

// The first three entries lack a value, a name or a non-empty name and must leave no trace, so
// role 0 falls back to dark blue. The tag itself does not matter: the colour in <Anything> reaches
// role 2. Of the two "#Border" entries the second counts.
TEST(SkinLoad, EntriesWithoutNameOrValueAreSkippedAndTheLaterDuplicateWins)
{
    TempAppDir app;
    app.writeSkinXml("default", "<Skin><Color>"
                                "<Item name=\"#StaticText\"/>"
                                "<Item value=\"#010101\"/>"
                                "<Item name=\"\" value=\"#020202\"/>"
                                "<Anything name=\"#ButtonText\" value=\"#0a0b0c\"/>"
                                "<Item name=\"#Border\" value=\"#111111\"/>"
                                "<Item name=\"#Border\" value=\"#222222\"/>"
                                "</Color></Skin>");
    CSkinManager::loadSkin();
    EXPECT_EQ(CSkinManager::getColor(0), kDarkBlue);
    EXPECT_EQ(CSkinManager::getColor(2), QColor(0x0a, 0x0b, 0x0c));
    EXPECT_EQ(CSkinManager::getColor(3), QColor(0x22, 0x22, 0x22));
    // An empty search text matches at every position, so had the entry with the empty name been
    // kept, its colour could turn up all over this sheet.
    QString sheet = "a{color:#Border;} b{x:y;}";
    CSkinManager::applySkinToStyleSheet(sheet);
    EXPECT_EQ(sheet, "a{color:#222222;} b{x:y;}") << "an empty name must not be substituted";
}

// XML allows one root element, and here Color stands after the closed root. The loader must still
// take its entries, although a file with a mismatched tag, as in the test above, is refused.
TEST(SkinLoad, ColorElementBesideTheRootIsFound)
{
    TempAppDir app;
    app.writeSkinXml("default", "<Skin/>\n<Color><Item name=\"#Border\" value=\"#445566\"/></Color>");
    CSkinManager::loadSkin();
    EXPECT_EQ(CSkinManager::getColor(3), QColor(0x44, 0x55, 0x66));
}

// Loads two skins one after the other. The role colour must come from the second, but
// "#OnlyInOne", which the second does not define, must still be replaced by the value of the
// first. Names therefore accumulate over the loads of a process, which matters when choosing names
// for new tests.
TEST(SkinLoad, SecondLoadFollowsTheNewThemeAndKeepsOldNames)
{
    TempAppDir app;
    app.writeSkinXml("one", skinXml({{"#Border", "#010203"}, {"#OnlyInOne", "#0a0a0a"}}));
    app.writeSkinXml("two", skinXml({{"#Border", "#040506"}}));
    CMainIni::setTheme("one");
    CSkinManager::loadSkin();
    CMainIni::setTheme("two");
    CSkinManager::loadSkin();
    EXPECT_EQ(CSkinManager::skinPath(), app.path() + "/skin/two");
    EXPECT_EQ(CSkinManager::getColor(3), QColor(4, 5, 6));
    QString sheet = "#OnlyInOne";
    CSkinManager::applySkinToStyleSheet(sheet);
    EXPECT_EQ(sheet, "#0a0a0a");
}

// Values are inserted as the text in the file, so "red" stays a word and is not turned into hex.
// Names and @skinpath are case-sensitive, as the last case shows. In "#BackEnd" the shorter name
// wins and leaves "redEnd", although the longer one is defined too.
TEST(SkinStyleSheet, NamesAreReplacedInNameOrderThenTheSkinPath)
{
    TempAppDir app;
    app.writeSkinXml("blue", skinXml({{"#Border", "#123456"}, {"#Back", "red"}, {"#BackEnd", "blue"}}));
    CMainIni::setTheme("blue");
    CSkinManager::loadSkin();
    const QString skin = app.path() + "/skin/blue";
    const struct
    {
        const char *sheet;
        QString expected;
    } cases[] = {
        {"QFrame{border:1px solid #Border;}", "QFrame{border:1px solid #123456;}"},
        {"QLabel{image:url(@skinpath/buttons/sys_cls.png);}", "QLabel{image:url(" + skin + "/buttons/sys_cls.png);}"},
        {"x{color:#Border;background:#Border}", "x{color:#123456;background:#123456}"},
        // "#Back" sorts before "#BackEnd" and is replaced inside it first.
        {"a{color:#BackEnd;}", "a{color:redEnd;}"},
        {"@SKINPATH #border", "@SKINPATH #border"},
    };
    for (const auto &c : cases) {
        QString sheet = QString::fromLatin1(c.sheet);
        // The substitution edits the string in place, so each case starts from a fresh copy.
        CSkinManager::applySkinToStyleSheet(sheet);
        EXPECT_EQ(sheet, c.expected) << c.sheet;
    }
}

// Substitution is a single pass over the sheet: inserted text is copied as it is, even when it
// contains names or @skinpath. "#Lvl0" must give eight copies of "#Lvl1 " and stop there.
TEST(SkinStyleSheet, ReplacedTextIsNeverSearchedAgain)
{
    // Each value names the next colour eight times: replacing name after
    // name over the whole sheet grows it eightfold per level.
    QList<QPair<QString, QString>> chain;
    // "#Lvl0" to "#Lvl7" refer to the level after them. Expanded to the end, one "#Lvl0" would
    // become 8 to the power of 8, or 16,777,216, copies of the last colour, so a repeated search
    // would show in time and memory as well as in the text.
    for (int level = 0; level < 8; ++level)
        chain.append({QString("#Lvl%1").arg(level), QString("#Lvl%1 ").arg(level + 1).repeated(8)});
    chain.append(qMakePair(QString("#Lvl8"), QString("#0a0b0c")));
    chain.append(qMakePair(QString("#Path"), QString("url(@skinpath/x.png)")));
    TempAppDir app;
    app.writeSkinXml("nested", skinXml(chain));
    CMainIni::setTheme("nested");
    CSkinManager::loadSkin();
    // The third case keeps @skinpath because it arrives through a value; the fourth replaces it
    // because it stands in the sheet itself, directly against a name.
    const struct
    {
        const char *sheet;
        QString expected;
    } cases[] = {
        {"a{color:#Lvl0;}", "a{color:" + QString("#Lvl1 ").repeated(8) + ";}"},
        {"#Lvl7#Lvl8", QString("#Lvl8 ").repeated(8) + "#0a0b0c"},
        {"b{image:#Path}", "b{image:url(@skinpath/x.png)}"},
        {"@skinpath#Lvl8", app.path() + "/skin/nested#0a0b0c"},
    };
    for (const auto &c : cases) {
        QString sheet = QString::fromLatin1(c.sheet);
        CSkinManager::applySkinToStyleSheet(sheet);
        EXPECT_EQ(sheet, c.expected) << c.sheet;
    }
}

// Whatever the theme text is, the resulting path must be one folder directly below "skin". Seen
// from there, "../outside" would lead to the planted file with the red border.
TEST(SkinLoad, ThemeIsOneFolderInsideTheSkinFolder)
{
    TempAppDir app;
    // A skin planted outside the skin folder must never be read.
    app.writeFile("outside/skin.xml", skinXml({{"#Border", "#ff0000"}}));
    app.writeSkinXml("inside", skinXml({{"#Border", "#00ff00"}}));
    // Loading the green skin first gives a known colour. The themes below lead to no readable
    // skin, so green has to survive; red would mean the planted file was read.
    CMainIni::setTheme("inside");
    CSkinManager::loadSkin();
    const QString skinRoot = app.path() + "/skin";
    for (const char *theme : {"../outside", "../../outside", "/abs/outside", "a/../../outside", "..", ""}) {
        CMainIni::setTheme(QString::fromLatin1(theme));
        CSkinManager::loadSkin();
        const QString folder = CSkinManager::skinPath();
        EXPECT_TRUE(folder.startsWith(skinRoot + "/")) << theme << " -> " << folder.toStdString();
        // The text after "skin/" may hold no further separator, which rules out subfolders as well
        // as steps upwards.
        EXPECT_FALSE(folder.mid(skinRoot.size() + 1).contains('/')) << theme << " -> " << folder.toStdString();
        EXPECT_EQ(CSkinManager::getColor(3), QColor(0, 255, 0)) << theme;
    }
}

// The skins this build ships, in the real application folder.
QStringList shippedThemes()
{
    // Each folder below "skin" counts as a theme, and its name is what CMainIni::setTheme() takes.
    // The list is read anew on each call.
    return QDir(AppPaths::appDir() + "/skin").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// For each shipped theme, first the substituted sheet is checked as text for leftover names and
// missing picture files, then it is applied to a dialog holding widgets with the object names
// given below, while Qt's parse warnings are collected.
TEST(SkinShipped, EveryStyleSheetParsesAndStylesEveryKindOfWidget)
{
    const QStringList themes = shippedThemes();
    ASSERT_FALSE(themes.isEmpty()) << "no skin under " << AppPaths::appDir().toStdString();
    // Inside declarations, a "#" that does not start a hex colour is a name
    // the skin did not define.
    const QRegularExpression body("\\{([^}]*)\\}");
    // Accepts "#" followed by exactly six hex digits, such as "#a0b0c0;", and reports "#Border" or
    // a remaining @skinpath. A short form that starts with a letter, such as "#abc", is reported
    // too, so the sheets have to use six digits. Selectors are left out by the body pattern,
    // because "#" marks object names there.
    const QRegularExpression leftOver("#(?![0-9A-Fa-f]{6}(?![0-9A-Za-z]))[A-Za-z]\\w*|@skinpath");
    // The text between the brackets is used as a file path unchanged, so a quoted path would be
    // reported as missing.
    const QRegularExpression url("url\\(([^)]*)\\)");
    for (const QString &theme : themes) {
        CMainIni::setTheme(theme);
        CSkinManager::loadSkin();
        const QString sheet = CSkinManager::loadStyleSheet();
        ASSERT_FALSE(sheet.isEmpty()) << theme.toStdString();
        for (auto b = body.globalMatch(sheet); b.hasNext();) {
            const QRegularExpressionMatch m = leftOver.match(b.next().captured(1));
            EXPECT_FALSE(m.hasMatch()) << theme.toStdString() << ": unreplaced " << m.captured(0).toStdString();
        }
        for (auto m = url.globalMatch(sheet); m.hasNext();) {
            const QString file = m.next().captured(1);
            EXPECT_TRUE(QFile::exists(file)) << theme.toStdString() << ": " << file.toStdString();
        }

        // Must exist before the sheet is set: Qt may report parse errors while setting it as well
        // as later, when widgets are polished.
        MessageCatcher catcher;
        qApp->setStyleSheet(sheet);
        QDialog box;
        box.setObjectName("BoxDialog_CTestDlg");
        QWidget page(&box);
        page.setObjectName("MainWidget_CTestPage");
        QList<QWidget *> widgets;
        // Names a widget and remembers it for polishing. The page is the parent and deletes the
        // widgets at the end of the round, so the list must not outlive it.
        auto named = [&](QWidget *w, const char *name) {
            w->setObjectName(QLatin1String(name));
            widgets << w;
        };
        named(new QToolButton(&page), "CommonToolButton");
        named(new QToolButton(&page), "NormalFunctionToolButton");
        named(new QPushButton(&page), "NormalControlButton");
        named(new QPushButton(&page), "PushButtonMessage");
        named(new QCheckBox(&page), "CommonCheckButton");
        named(new QToolButton(&page), "SysMin");
        named(new QToolButton(&page), "SysMax");
        named(new QToolButton(&page), "SysClose");
        named(new QFrame(&page), "DlgTitleBar");
        named(new QFrame(&page), "CMessageBox");
        named(new QLabel(&page), "qt_msgbox_label");
        named(new QLabel(&page), "PageDisabledForwordPic");
        named(new QWidget(&page), "ItemOperationWidget");
        named(new QToolButton(&page), "DeviceTreeTitleButton");
        named(new QToolButton(&page), "DrawerBoxItem");
        named(new QFrame(&page), "CDrawerBox");
        named(new QLineEdit(&page), "lineEditIPAddress");
        named(new QComboBox(&page), "comboBox");
        named(new QProgressBar(&page), "progressBar");
        auto *table = new QTableView(&page);
        named(table, "TableFrozen");
        // The scroll bars are created by the table, so they are named here for selectors that go
        // by object name.
        table->verticalScrollBar()->setObjectName("VerticalScrollBar");
        table->horizontalScrollBar()->setObjectName("HorizontalScrollBar");
        named(new QTreeView(&page), "tree");
        named(new QListView(&page), "list");
        box.show();
        // Resolves the style rules now for each listed widget, whether or not it would get
        // painted.
        for (QWidget *w : widgets)
            w->ensurePolished();
        QApplication::processEvents();
        // The sheet is application-wide, so it is cleared before the next theme and the other
        // tests. No ASSERT stands between setting and clearing, as that would leave the test early
        // with the sheet still active.
        qApp->setStyleSheet(QString());
        for (const QString &m : catcher.messages())
            EXPECT_FALSE(m.contains("Could not parse")) << theme.toStdString() << ": " << m.toStdString();
    }
}

// Covers the sheets that widgets set themselves, which the application sheet does not contain. The
// catcher is created before the widgets, so messages from their constructors count too.
TEST(SkinShipped, StyleSheetsSetInCodeParse)
{
    CSkinManager::loadSkin();
    MessageCatcher catcher;
    // Declared before its children so that it is destroyed after them. A parent deletes the
    // children it still has, and these live on the stack.
    QWidget parent;
    CFramelessWidget frameless(QRect(0, 0, 200, 200), &parent, true);
    CMyIpAddrEdit ip(&parent);
    ip.setGeometry(0, 120, 160, 24);
    parent.show();
    frameless.ensurePolished();
    frameless.closeButton()->ensurePolished();
    for (int i = 0; i < 4; ++i)
        ip.field(i)->ensurePolished();
    QApplication::processEvents();
    for (const QString &m : catcher.messages())
        EXPECT_FALSE(m.contains("Could not parse")) << m.toStdString();
}

// A null pixmap means that the file is missing or cannot be decoded, so this checks both at once.
TEST(SkinShipped, PicturesTheKitNamesLoad)
{
    CSkinManager::loadSkin();
    const QString skin = CSkinManager::skinPath();
    for (const char *file : {"/buttons/sys_min.png", "/buttons/sys_max.png", "/buttons/sys_normal.png",
                             "/buttons/sys_cls.png", "/logos/logo_top2.png", "/icons/torvin.png",
                             "/icons/selectSide4.bmp", "/icons/TimeDownload16.png", "/buttons/split64.png",
                             "/buttons/Monitor_normal.png", "/buttons/Monitor_press.png", "/buttons/Monitor_dis.png"})
        EXPECT_FALSE(QPixmap(skin + file).isNull()) << file;
    for (const char *gif : {"/image/loading_124_124.gif", "/image/loading_64_64.gif", "/image/alarmtip.gif"}) {
        QMovie movie(skin + gif);
        EXPECT_TRUE(movie.isValid()) << gif;
        // More than one frame is required because a still picture would load just as well but not
        // move.
        EXPECT_GT(movie.frameCount(), 1) << gif;
        ASSERT_TRUE(movie.jumpToFrame(0)) << gif;
        EXPECT_FALSE(movie.currentImage().isNull()) << gif;
    }
}

TEST(SkinShipped, TextColoursAreReadableOnTheirBackgrounds)
{
    // Pairs of roles painted as text on background by the widget kit's own
    // paint code: title bars, dialog-box bands, the toast, the message box,
    // the playback time panel.
    const struct
    {
        // Role numbers as in kRoleOrder. Where the background is a gradient, the text is checked
        // against both ends: {5, 9} and {5, 10} are the title text on the begin and end colours of
        // the title bar.
        int text;
        int back;
    } rolePairs[] = {{5, 9}, {5, 10}, {5, 13}, {31, 27}, {31, 28}, {35, 36}, {35, 37}, {0, 32}, {0, 30}, {0, 26}};
    const struct
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole text;
        QPalette::ColorRole back;
    } palettePairs[] = {
        {QPalette::Active, QPalette::WindowText, QPalette::Window},
        {QPalette::Active, QPalette::WindowText, QPalette::Base},
        {QPalette::Active, QPalette::Text, QPalette::Base},
        {QPalette::Active, QPalette::Text, QPalette::AlternateBase},
        {QPalette::Active, QPalette::ButtonText, QPalette::Button},
        {QPalette::Active, QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase},
        {QPalette::Disabled, QPalette::WindowText, QPalette::Window},
        {QPalette::Disabled, QPalette::Text, QPalette::Base},
        // A disabled button's text is dimmed on purpose; inactive controls
        // are outside the readability rule.
    };
    // A rule that sets both a text colour and a plain background colour.
    const QRegularExpression rule("([^{}]+)\\{([^}]*)\\}");
    // The property has to start the body or follow a semicolon, otherwise "background-color" or
    // "border-color" would match as text colour.
    const QRegularExpression color("(?:^|;)\\s*color\\s*:\\s*(#[0-9A-Fa-f]{6})\\b");
    // Takes six-digit hex colours only. A rule whose background is a gradient or a picture gives
    // no match and is passed over below.
    const QRegularExpression back("background(?:-color)?\\s*:\\s*(#[0-9A-Fa-f]{6})\\b");
    for (const QString &theme : shippedThemes()) {
        CMainIni::setTheme(theme);
        CSkinManager::loadSkin();
        const std::string t = theme.toStdString();
        for (const auto &p : rolePairs) {
            const double r = ContrastProbe::ratio(CSkinManager::getColor(p.text), CSkinManager::getColor(p.back));
            EXPECT_GE(r, ContrastProbe::MinimumRatio) << t << ": role " << p.text << " on role " << p.back;
        }
        // Fetched after loadSkin(), once per theme, so that it belongs to the theme being checked.
        const QPalette palette = CSkinManager::palette();
        for (const auto &p : palettePairs) {
            const double r = ContrastProbe::ratio(palette.color(p.group, p.text), palette.color(p.group, p.back));
            EXPECT_GE(r, ContrastProbe::MinimumRatio) << t << ": palette " << p.text << " on " << p.back;
        }
        int pairs = 0;
        const QString sheet = CSkinManager::loadStyleSheet();
        for (auto m = rule.globalMatch(sheet); m.hasNext();) {
            const QRegularExpressionMatch r = m.next();
            const QString body = r.captured(2);
            const QRegularExpressionMatch fg = color.match(body);
            const QRegularExpressionMatch bg = back.match(body);
            if (!fg.hasMatch() || !bg.hasMatch())
                continue;
            // Counts the rules that were really compared. With none, the loop would pass without
            // checking anything, for instance after a change in how the sheets are written.
            ++pairs;
            EXPECT_GE(ContrastProbe::ratio(QColor(fg.captured(1)), QColor(bg.captured(1))), ContrastProbe::MinimumRatio)
                << t << ": " << r.captured(1).trimmed().toStdString();
        }
        EXPECT_GT(pairs, 0) << t << ": the style sheet sets no text on a background";
    }
}

// Reads the default skin as plain text, without the loader, and compares its names in pairs. With
// "#Back" and "#BackEnd" both present the test would fail.
TEST(SkinShipped, NoColourNameIsAPrefixOfAnother)
{
    // Otherwise the shorter name would be substituted inside the longer one.
    QFile f(AppPaths::appDir() + "/skin/default/skin.xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpression name("name=\"([^\"]+)\"");
    QStringList names;
    for (auto m = name.globalMatch(QString::fromLatin1(f.readAll())); m.hasNext();)
        names << m.next().captured(1);
    // The file may define more names than there are roles, for use in style sheets, but not fewer.
    ASSERT_GE(names.size(), kRoleOrder.size());
    for (const QString &a : names)
        for (const QString &b : names)
            EXPECT_TRUE(a == b || !b.startsWith(a)) << a.toStdString() << " prefixes " << b.toStdString();
    // The default skin must name each role itself, so that none of them depends on inheriting a
    // colour.
    for (const auto &r : kRoleOrder)
        EXPECT_TRUE(names.contains(r.second)) << r.second.toStdString();
}

} // namespace
