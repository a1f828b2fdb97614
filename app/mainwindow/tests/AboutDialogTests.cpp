// The about dialog: which rows a version record shows, and which home pages
// become a link that opens through the desktop seam.
#include "CAboutDialog.h"
#include "CAppVersionInfo.h"
#include "DesktopOpener.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds a record from the four values the tests vary; name and support text stay fixed.
VersionRecord record(const QString &version, const QDateTime &release, const QString &email, const QString &home)
{
    VersionRecord r;
    r.appName = QStringLiteral("Torvin");
    r.version = version;
    r.releaseDate = release;
    r.email = email;
    r.homepage = home;
    // Always filled, so a hidden support row cannot be explained by a missing value.
    r.techSupport = QStringLiteral("call us");
    return r;
}

// Uses isHidden because the dialogs are never shown, and isVisible would be false for every label.
// The label must exist, as the pointer is not tested.
bool shown(const CAboutDialog &d, const char *name)
{
    return !d.findChild<QLabel *>(name)->isHidden();
}

} // namespace

TEST(AboutDialog, RowsShowOnlyTheValuesTheVersionFileHolds)
{
    const QDateTime release(QDate(2024, 5, 1), QTime(0, 0));
    // Each case leaves out different values. An invalid QDateTime stands for a date that could not
    // be read and must hide the release row alone.
    struct Case
    {
        const char *name;
        VersionRecord version;
        bool versionRow, releaseRow, emailRow, homeRow;
    } cases[] = {
        {"all", record("V3.1", release, "a@b.c", "https://example.test/"), true, true, true, true},
        {"no e-mail", record("V3.1", release, "", "https://example.test/"), true, true, false, true},
        {"unreadable date", record("V3.1", QDateTime(), "a@b.c", ""), true, false, true, false},
        {"nothing", record("", QDateTime(), "", ""), false, false, false, false},
    };
    for (const Case &c : cases) {
        CAboutDialog d(c.version);
        EXPECT_EQ(shown(d, "labelVersion"), c.versionRow) << c.name;
        EXPECT_EQ(shown(d, "labelVersionTag"), c.versionRow) << c.name;
        EXPECT_EQ(shown(d, "labelReleaseDateTag"), c.releaseRow) << c.name;
        EXPECT_EQ(shown(d, "labelEmailTag"), c.emailRow) << c.name;
        EXPECT_EQ(shown(d, "labelHomePageTag"), c.homeRow) << c.name;
        EXPECT_FALSE(shown(d, "labelTech")) << c.name << ": the support row is always hidden";
        EXPECT_TRUE(shown(d, "labelName")) << c.name;
    }
    CAboutDialog d(record("V3.1", release, "", ""));
    // The date is shown as year, month and day without separators: 1 May 2024 gives 20240501.
    EXPECT_EQ(d.findChild<QLabel *>("labelReleaseDate")->text(), QStringLiteral("20240501"));
    EXPECT_EQ(d.size(), QSize(316, 299));
    EXPECT_EQ(d.objectName(), QStringLiteral("BoxDialog_CAboutDialog"));
    EXPECT_EQ(d.findChild<QToolButton *>("SysClose")->pos(), QPoint(291, 7));
}

TEST(AboutDialog, OnlyAWebHomePageIsALinkAndItOpensThroughTheSeam)
{
    QList<QUrl> opened;
    // Records the address instead of starting a browser. The lambda refers to the local list, so
    // it must not stay installed beyond this test.
    DesktopOpener::setOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    struct Case
    {
        const char *name;
        QString home;
        bool link;
    } cases[] = {
        {"https", "https://example.test/a?b=1&c=2", true},
        {"http", "http://example.test", true},
        {"file", "file:///etc/passwd", false},
        {"script", "javascript:alert(1)", false},
        {"markup", "<b>bold</b> http://x.test", false},
    };
    for (const Case &c : cases) {
        opened.clear();
        CAboutDialog d(record("V1", QDateTime(), "", c.home));
        auto *label = d.findChild<QLabel *>("labelHomePage");
        // Rich text marks a link here; other addresses must not be rendered as markup.
        EXPECT_EQ(label->textFormat() == Qt::RichText, c.link) << c.name;
        if (!c.link) {
            EXPECT_EQ(label->text(), c.home) << c.name << ": shown as it is written";
            continue;
        }
        // The label holds HTML, so the & in the first address must appear there in its escaped
        // form.
        EXPECT_TRUE(label->text().contains(c.home.toHtmlEscaped())) << c.name;
        // Emitted directly in place of a click, with the address unescaped, as the opener should
        // receive it.
        emit label->linkActivated(c.home);
        // ASSERT rather than EXPECT, because the next check reads the first element and an empty
        // list has none.
        ASSERT_EQ(opened.size(), 1) << c.name;
        EXPECT_EQ(opened[0].toString(), c.home) << c.name;
    }
    DesktopOpener::setOpener(nullptr);
}
