// The cloud page: its form as built, and that filling it in with a real
// cloud account and pressing "OK" reaches no server and changes nothing.
#include "CMyCloudWidget.h"

#include "AppPaths.h"
#include "FakeCloudServer.h"

#include <QDirIterator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Looks through the whole object tree below the page, so it finds nested layouts as well as
// widgets. It returns null when no object has that name or when the one found is not a T, so a
// caller has to check the pointer before using it.
template <typename T> T *child(QWidget &page, const char *name)
{
    return page.findChild<T *>(QLatin1String(name));
}

// Every file under the data root with its size and time of change.
QStringList dataRootFiles()
{
    QStringList out;
    QDirIterator it(AppPaths::dataRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Path, size and time in milliseconds go into one string. A new, removed, renamed or
        // resized file therefore changes the list, and so does one rewritten at the same size,
        // through its time.
        out << QStringLiteral("%1 %2 %3")
                   .arg(it.filePath())
                   .arg(it.fileInfo().size())
                   .arg(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    // QDirIterator promises no order, so two listings of an unchanged tree could differ without
    // this sort.
    out.sort();
    return out;
}

} // namespace

TEST(CloudPage, FormAsBuilt)
{
    CMyCloudWidget page;
    EXPECT_EQ(page.objectName(), "CMyCloudWidget");
    EXPECT_EQ(page.windowTitle(), "CMyCloudWidget");
    EXPECT_EQ(page.size(), QSize(769, 482));
    EXPECT_EQ(page.parent(), nullptr);
    // A plain form: no signals or slots beyond those of QWidget.
    EXPECT_EQ(page.metaObject()->methodCount(), QWidget::staticMetaObject.methodCount());
    EXPECT_EQ(page.metaObject()->superClass(), &QWidget::staticMetaObject);

    auto *grid = child<QGridLayout>(page, "gridLayout");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->contentsMargins(), QMargins(38, 18, 38, 18));
    EXPECT_EQ(grid->horizontalSpacing(), 6);
    EXPECT_EQ(grid->verticalSpacing(), 15);
    struct Cell
    {
        const char *name;
        int row;
        int column;
        const char *text; // labels only
    } cells[] = {
        {"label_3", 1, 1, "Server Address"}, {"lineEditServerAddr", 1, 2, nullptr},
        {"label_4", 2, 1, "Server Port"},    {"lineEditServerPort", 2, 2, nullptr},
        {"label", 3, 1, "UserName"},         {"lineEditUserName", 3, 2, nullptr},
        {"label_2", 4, 1, "Password"},       {"lineEditPassword", 4, 2, nullptr},
    };
    for (const Cell &c : cells) {
        auto *w = child<QWidget>(page, c.name);
        ASSERT_NE(w, nullptr) << c.name;
        // getItemPosition() leaves these values alone when the index is out of range. A widget
        // that is missing from the grid has index -1, so row stays -1 and the check fails instead
        // of reading garbage.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(column, c.column) << c.name;
        // The rows with a text are the labels. The line edits carry null here, and the cast to
        // QLabel would give null for them.
        if (c.text) {
            EXPECT_EQ(qobject_cast<QLabel *>(w)->text(), c.text) << c.name;
        }
    }
    EXPECT_EQ(child<QLineEdit>(page, "lineEditPassword")->echoMode(), QLineEdit::Password);
    for (const char *name : {"lineEditServerAddr", "lineEditServerPort", "lineEditUserName"})
        EXPECT_EQ(child<QLineEdit>(page, name)->echoMode(), QLineEdit::Normal) << name;

    auto *buttons = child<QHBoxLayout>(page, "horizontalLayout");
    ASSERT_NE(buttons, nullptr);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // The button row is a layout, not a widget, so it is looked up as a layout item. The values
    // expected below are row 6, column 0, one row high and four columns wide.
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({6, 0, 1, 4}));
    EXPECT_EQ(buttons->spacing(), 6);
    auto *ok = child<QToolButton>(page, "toolButtonOK");
    ASSERT_NE(ok, nullptr);
    // Index 1 means that one other item stands before the button in the row.
    EXPECT_EQ(buttons->indexOf(ok), 1);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(ok->minimumSize(), QSize(80, 35));
}

// A loopback cloud server with an account the form is filled in with: the
// page keeps what was typed, contacts no server and writes no file.
TEST(CloudPage, OkWithAnAccountFilledInReachesNoServer)
{
    FakeCloudServer server;
    // Without a listening server the zero counts at the end would prove nothing.
    ASSERT_TRUE(server.listening());
    // The same name and password are typed into the form below, so the account itself gives no
    // reason for a login to fail.
    server.addAccount("carol", "cloudpw");
    CMyCloudWidget page;
    page.show();
    // Taken after the page is built and shown, so the comparison at the end covers just the typing
    // and the click.
    const QStringList filesBefore = dataRootFiles();

    struct Field
    {
        const char *name;
        QString text;
    } fields[] = {
        {"lineEditServerAddr", QString::fromStdString(server.address())},
        {"lineEditServerPort", QString::number(server.port())},
        {"lineEditUserName", QStringLiteral("carol")},
        {"lineEditPassword", QStringLiteral("cloudpw")},
    };
    for (const Field &f : fields) {
        auto *edit = child<QLineEdit>(page, f.name);
        ASSERT_NE(edit, nullptr) << f.name;
        QTest::keyClicks(edit, f.text);
        // Return also fires a line edit's returnPressed and editingFinished signals, so a handler
        // tied to those would run here as well as one tied to the button.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QTest::mouseClick(child<QToolButton>(page, "toolButtonOK"), Qt::LeftButton);
    // qWait() keeps the event loop running, so a queued call or a socket gets its turn before the
    // counts are read.
    QTest::qWait(200); // time for a connection, had one been started

    EXPECT_EQ(server.handshakes(), 0);
    EXPECT_TRUE(server.requests().empty());
    for (const Field &f : fields)
        EXPECT_EQ(child<QLineEdit>(page, f.name)->text(), f.text) << f.name;
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(dataRootFiles(), filesBefore);
}
