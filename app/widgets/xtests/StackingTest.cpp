// Message boxes and the toast under a real X server and window manager: each
// must be transient for the window it belongs to and stacked above it, or the
// dark layer of a box covers the program while its buttons sit beneath.

#include "CBoxDialog.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "XWindowState.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kSettleMs = 4000;

bool ready()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && XWindowState::windowManagerRunning();
}

QWidget *showMainLike()
{
    // The main window of the program is frameless and drawn by itself.
    auto *w = new QWidget(nullptr, Qt::FramelessWindowHint);
    w->setObjectName(QStringLiteral("MainWidget_Test"));
    w->setGeometry(40, 40, 900, 600);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowExposed(w) ||
        !QTest::qWaitFor([w] { return XWindowState::isActive(w->winId()); }, kSettleMs))
        ADD_FAILURE() << "the main-like window never became active";
    return w;
}

class WizardLike : public CBoxDialog
{
public:
    explicit WizardLike(QWidget *parent) : CBoxDialog(parent) { resize(600, 420); }
};

struct BoxCase
{
    const char *name;
    bool centreOnParent;
    bool parentIsDialog; // the box belongs to a dialog box over the main window
    bool noParent;       // the box comes before any main window exists
};

void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.name;
}

class MessageBoxStacking : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(MessageBoxStacking, BoxIsTransientForItsWindowAndAboveIt)
{
    if (!ready())
        GTEST_SKIP() << "needs an X server with a window manager (scripts/with-openbox.sh)";
    const BoxCase &c = GetParam();
    std::unique_ptr<QWidget> main(showMainLike());
    std::unique_ptr<WizardLike> wizard;
    QWidget *owner = main.get();
    if (c.parentIsDialog) {
        wizard = std::make_unique<WizardLike>(main.get());
        wizard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        owner = wizard.get();
    }

    bool checked = false;
    CMessageBox::setExecHook([&](CMessageBox &box) {
        QTimer::singleShot(0, &box, [&] {
            const WId layer = box.winId();
            const WId frame = box.messageFrame()->winId();
            const WId below = owner->winId();
            auto stackedRight = [&] {
                const QList<WId> order = XWindowState::stacking();
                const qsizetype f = order.indexOf(frame);
                const qsizetype l = order.indexOf(layer);
                const qsizetype b = order.indexOf(below);
                return f >= 0 && l >= 0 && b >= 0 && b < l && l < f && order.last() == frame &&
                       XWindowState::isActive(frame);
            };
            const bool ok = QTest::qWaitFor(stackedRight, kSettleMs);
            EXPECT_TRUE(ok) << "window below " << below << ", layer " << layer << ", frame " << frame
                            << "; stacking bottom to top: " << XWindowState::describeStacking().toStdString()
                            << "; active " << XWindowState::activeWindow();
            EXPECT_EQ(XWindowState::transientFor(frame), layer) << "the message sits on the layer";
            if (!c.noParent) {
                EXPECT_EQ(XWindowState::transientFor(layer), below) << "the layer belongs to its window";
            }
            checked = true;
            box.done(0);
        });
        return box.exec();
    });
    const int answer =
        CMessageBox::question(c.noParent ? nullptr : owner, QStringLiteral("Prompt"), QStringLiteral("Sure to delete?"),
                              QStringLiteral("Yes"), QStringLiteral("No"), QString(), 0, -1, c.centreOnParent);
    CMessageBox::setExecHook(nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(answer, 0);
}

const BoxCase kBoxCases[] = {
    {"over_the_main_window", false, false, false},
    {"centred_on_the_main_window", true, false, false},
    {"over_a_dialog_box", false, true, false},
    {"without_a_main_window_over_another_window", false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxStacking, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase> &i) { return std::string(i.param.name); });

TEST(ToastStacking, ToastIsTransientForTheActiveWindowAndAboveIt)
{
    if (!ready())
        GTEST_SKIP() << "needs an X server with a window manager (scripts/with-openbox.sh)";
    std::unique_ptr<QWidget> main(showMainLike());
    // A second window that comes up later and takes the focus: the toast
    // follows the window that is active when a text arrives.
    std::unique_ptr<WizardLike> wizard = std::make_unique<WizardLike>(main.get());
    for (QWidget *owner : {static_cast<QWidget *>(main.get()), static_cast<QWidget *>(wizard.get())}) {
        owner->show();
        owner->raise();
        owner->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [owner] { return XWindowState::isActive(owner->winId()) && QApplication::activeWindow() == owner; },
            kSettleMs));
        FancyMessageBox::showMessage(QStringLiteral("Add Device Success!"));
        FancyMessageBox *toast = FancyMessageBox::Instance();
        const WId id = toast->winId();
        const bool above = QTest::qWaitFor(
            [&] {
                const QList<WId> order = XWindowState::stacking();
                return order.contains(id) && order.indexOf(owner->winId()) < order.indexOf(id);
            },
            kSettleMs);
        EXPECT_TRUE(above) << "stacking: " << XWindowState::describeStacking().toStdString();
        EXPECT_EQ(XWindowState::transientFor(id), owner->winId());
        EXPECT_TRUE(XWindowState::isActive(owner->winId())) << "the toast must not take the focus";
        // Over the window that is active, not at the screen's corner.
        EXPECT_TRUE(QTest::qWaitFor([&] { return owner->frameGeometry().contains(toast->frameGeometry().center()); },
                                    kSettleMs))
            << "toast at " << toast->frameGeometry().x() << "," << toast->frameGeometry().y();
    }
    // Stays on top while it fades: out of the way of the next test's boxes.
    FancyMessageBox::Instance()->hide();
}

} // namespace
