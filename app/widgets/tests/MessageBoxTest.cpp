/*
 * Checks the message boxes: a layer over the parent, a separate message frame on it, and the value
 * that each way of ending the box returns. The result tests run one table of cases through four
 * static calls, where an exec hook takes the place of the modal loop and lets an Answer act on the
 * box. One test uses the real loop and answers from a timer inside it. The hook and the compositor
 * probe belong to the class, so whoever sets one clears it again; the remaining tests build boxes
 * directly.
 */
#include "CMessageBox.h"
#include "CPlainMessageBox.h"
#include "CSkinManager.h"

#include "WidgetTestSupport.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>
#include <memory>

namespace {

// How the user ends the box.
using Answer = std::function<void(CMessageBox &)>;

// The index counts the buttons the box really has, in the order of buttons(). at() requires that
// it exists, so a case must not ask for a button left out for its empty text.
Answer clickButton(int index)
{
    return [index](CMessageBox &box) { QTest::mouseClick(box.buttons().at(index), Qt::LeftButton); };
}

const Answer kEscape = [](CMessageBox &box) { QTest::keyClick(box.messageFrame(), Qt::Key_Escape); };
// The layer and the message frame are closed apart from each other here and in the next answer.
// Closing either one has to end the box.
const Answer kCloseFrame = [](CMessageBox &box) { box.messageFrame()->close(); };
const Answer kCloseLayer = [](CMessageBox &box) { box.close(); };

// Answers every box through the hook: shows it without a modal loop, lets the
// answer act on it with real input and returns what the box ended with.
class AnsweredBoxes
{
public:
    // The hook keeps a pointer to this object, so the object has to live as long as boxes are
    // shown through it. The answer is copied into the hook.
    explicit AnsweredBoxes(Answer answer)
    {
        CMessageBox::setExecHook([this, answer](CMessageBox &box) {
            box.show();
            // What the modal loop would do before the user acts: lay it out.
            QApplication::processEvents();
            // Read before the answer acts, while the box still stands as the user would see it.
            shownTexts.clear();
            for (QAbstractButton *b : box.buttons())
                shownTexts << b->text();
            answer(box);
            // Read after the answer, to see that the message frame went away with the box and was
            // not left on the screen.
            frameHidden = box.messageFrame()->isHidden();
            // Becomes the result of the static call, as if the modal loop had ended with it.
            return box.result();
        });
    }
    // Without this the hook would outlive the object it points to, and the next box would go
    // through a dangling pointer.
    ~AnsweredBoxes() { CMessageBox::setExecHook(nullptr); }

    QStringList shownTexts;
    bool frameHidden = false;
};

// b0 to b2 are the texts handed to the call, and buttons lists what should appear. They differ
// when a text is empty, and expected counts in the list that appears.
struct ResultCase
{
    const char *name;
    const char *b0, *b1, *b2;
    Answer answer;
    int expected;
    QStringList buttons;
};

// Asks for the text in the context of Qt's own button box, which is where the text of a standard
// OK button comes from.
const QStringList kOk = {QCoreApplication::translate("QDialogButtonBox", "OK")};

// Empty texts give no button and leave no gap in the numbers: with "A", "" and "C" the second
// button shown is "C" and answers 1, not 2. Three empty texts give a single OK, which answers 0.
// Escape and closing answer -1, even with just the OK button.
std::vector<ResultCase> resultCases()
{
    return {
        {"Yes", "Yes", "No", "", clickButton(0), 0, {"Yes", "No"}},
        {"No", "Yes", "No", "", clickButton(1), 1, {"Yes", "No"}},
        {"third of three", "A", "B", "C", clickButton(2), 2, {"A", "B", "C"}},
        {"all texts empty gives OK", "", "", "", clickButton(0), 0, kOk},
        {"second empty, third given", "A", "", "C", clickButton(1), 1, {"A", "C"}},
        {"Escape", "Yes", "No", "", kEscape, -1, {"Yes", "No"}},
        {"close of the message window", "Yes", "No", "", kCloseFrame, -1, {"Yes", "No"}},
        {"close of the layer", "Yes", "No", "", kCloseLayer, -1, {"Yes", "No"}},
        {"Escape on a single OK", "", "", "", kEscape, -1, kOk},
    };
}

using BoxFunction = std::function<int(QWidget *, const char *, const char *, const char *)>;

void checkResults(const char *variant, const BoxFunction &show)
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    for (const ResultCase &c : resultCases()) {
        // A new object for each case, so the hook holds this case's answer and no texts are left
        // from the last one.
        AnsweredBoxes boxes(c.answer);
        const int result = show(&parent, c.b0, c.b1, c.b2);
        EXPECT_EQ(result, c.expected) << variant << ": " << c.name;
        EXPECT_EQ(boxes.shownTexts, c.buttons) << variant << ": " << c.name;
        EXPECT_TRUE(boxes.frameHidden) << variant << ": " << c.name;
    }
}

TEST(MessageBox, EachButtonAnswersItsIndexAndClosingAnswersMinusOne)
{
    // The static calls take different arguments, so each is wrapped to fit the one signature that
    // checkResults() knows.
    checkResults("question", [](QWidget *p, const char *a, const char *b, const char *c) {
        return CMessageBox::question(p, "Prompt", "Delete?", a, b, c, 0, -1, false);
    });
    checkResults("information", [](QWidget *p, const char *a, const char *b, const char *c) {
        return CMessageBox::information(p, "", "Done", a, b, c);
    });
    checkResults("plain warning", [](QWidget *p, const char *a, const char *b, const char *c) {
        return CPlainMessageBox::warning(p, "Prompt", "Please set ip or port !", a, b, c);
    });
    checkResults("plain critical", [](QWidget *p, const char *a, const char *b, const char *c) {
        return CPlainMessageBox::critical(p, "Prompt", "Failed", a, b, c);
    });
}

// Acts on the message box once the modal loop shows it laid out; gives up
// (ending the box with -99) after a second so that a fault cannot hang.
void answerWhenShown(const Answer &answer)
{
    // Lives on the heap because this function returns before the box is even opened. It deletes
    // itself once it has acted.
    auto *timer = new QTimer;
    // The copies of the lambda share this counter, and the lambda can count through the pointer
    // although its own captures are const.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<CMessageBox *>(w);
            // Skips other windows and boxes not yet shown. Such a round does not use up a try.
            if (!box || !box->isVisible())
                continue;
            if (!box->buttons().isEmpty() && box->buttons().first()->height() > 0) {
                answer(*box);
            } else if (++*tries < 100) {
                return;
            } else {
                // No button answers -99, so giving up shows as a wrong result in the test, and the
                // modal loop still ends.
                box->done(-99);
            }
            timer->deleteLater();
            timer->stop();
            return;
        }
    });
    timer->start(10);
}

TEST(MessageBox, RealModalLoopEndsWithTheClickedButton)
{
    // Has to be set up before the call, which blocks until the box is closed.
    answerWhenShown(clickButton(1));
    EXPECT_EQ(CMessageBox::question(nullptr, "Prompt", "Sure?", "Yes", "No"), 1);
    answerWhenShown(kEscape);
    EXPECT_EQ(CMessageBox::question(nullptr, "Prompt", "Sure?", "Yes", "No"), -1);
}

TEST(MessageBox, StandardButtonAnswersItsStandardValue)
{
    CMessageBox box(1, "t", "x", QDialogButtonBox::Ok | QDialogButtonBox::Cancel, nullptr, false);
    box.show();
    QApplication::processEvents();
    auto *cancel = box.messageFrame()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // A standard button answers with its enum value, 0x00400000 for Cancel, and not with its place
    // in the row as the buttons with free texts do.
    EXPECT_EQ(box.result(), int(QDialogButtonBox::Cancel));
    EXPECT_EQ(box.clickedButton(), cancel);
}

TEST(MessageBox, PlacementFollowsParentAndCentreFlag)
{
    QWidget parent;
    parent.setGeometry(200, 150, 800, 600);
    {
        CMessageBox box(1, "t", "text", {}, &parent, false);
        EXPECT_EQ(box.geometry(), parent.geometry()) << "the layer covers the parent";
    }
    {
        CMessageBox box(1, "t", "text", {}, &parent, true);
        const QRect f = box.messageFrame()->geometry();
        EXPECT_EQ(box.size(), f.size());
        // Centred on the parent, counted from its corner: a frame of 300 by 200 would put the box
        // at 200 + 250 = 450 and 150 + 200 = 350.
        EXPECT_EQ(box.pos(), QPoint(200 + (800 - f.width()) / 2, 150 + (600 - f.height()) / 2));
    }
    {
        CMessageBox box(1, "t", "text", {}, nullptr, false);
        const QRect d = QGuiApplication::primaryScreen()->geometry();
        // With no parent to cover, the layer shrinks to the message frame and is centred on the
        // primary screen, even though the centre flag is false.
        EXPECT_EQ(box.size(), box.messageFrame()->size());
        EXPECT_EQ(box.pos(), QPoint((d.width() - box.width()) / 2, (d.height() - box.height()) / 2));
    }
    {
        CPlainMessageBox box(2, "t", "text", &parent);
        EXPECT_EQ(box.geometry(), parent.geometry()) << "the plain box always covers its parent";
    }
}

TEST(MessageBox, ShownMessageFrameIsCentredOnTheLayer)
{
    QWidget parent;
    parent.setGeometry(100, 80, 900, 700);
    CMessageBox box(4, "Prompt", "Sure?", {}, &parent, false);
    box.addButton("Yes", QDialogButtonBox::ActionRole);
    box.show();
    const QRect f = box.messageFrame()->geometry();
    EXPECT_TRUE(box.messageFrame()->isVisible());
    // The frame's position is counted from the layer's corner on the screen, so box.pos() has to
    // be added to the centring offset.
    EXPECT_EQ(f.topLeft(), box.pos() + QPoint((900 - f.width()) / 2, (700 - f.height()) / 2));
    EXPECT_GE(f.width(), 250);
}

TEST(MessageBox, WithoutACompositorTheLayerIsATintedCopyOfThePage)
{
    QWidget page;
    page.setGeometry(100, 80, 900, 700);
    page.setAutoFillBackground(true);
    QPalette red = page.palette();
    red.setColor(QPalette::Window, QColor(250, 10, 10));
    page.setPalette(red);
    page.show();
    // The page has to be on the screen in its red before a layer can show a copy of it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QColor layer = CSkinManager::getColor(32);
    const struct
    {
        const char *name;
        bool composited;
        QColor corner;  // the layer's own picture, away from the message
        double opacity; // the window's
    } cases[] = {
        // The compositor blends the flat layer at half opacity.
        {"compositor", true, layer, 0.5},
        // Without one the layer itself shows the page, half tinted.
        {"no compositor", false, QColor((250 + layer.red()) / 2, (10 + layer.green()) / 2, (10 + layer.blue()) / 2),
         1.0},
    };
    for (const auto &c : cases) {
        // Makes both ways run on any machine, whether it has a compositor or not. It is set before
        // the box is built, so the box sees it from the start.
        CMessageBox::setCompositorProbe([&c] { return c.composited; });
        CMessageBox box(4, "Prompt", "Sure?", {}, &page, false);
        box.addButton("Yes", QDialogButtonBox::ActionRole);
        box.show();
        QApplication::processEvents();
        const QColor corner = box.grab().toImage().pixelColor(5, 5);
        // The differences of the three channels may add up to 6, which leaves room for rounding
        // when the colours are halved.
        EXPECT_LE(std::abs(corner.red() - c.corner.red()) + std::abs(corner.green() - c.corner.green()) +
                      std::abs(corner.blue() - c.corner.blue()),
                  6)
            << c.name << ": " << corner.name().toStdString() << " for " << c.corner.name().toStdString();
        // QWidget keeps the opacity in 255 steps, so 0.5 comes back as 127 / 255, about 0.498.
        EXPECT_NEAR(box.windowOpacity(), c.opacity, 0.01) << c.name;
        box.done(0);
    }
    CMessageBox::setCompositorProbe(nullptr);
}

TEST(MessageBox, TextTitleAndNamesOfBothVariants)
{
    struct Case
    {
        const char *name;
        QString text;
        bool wraps;
    };
    // Wrapping follows the kind of text and not its length: 200 characters of plain text stay on
    // one line, while a short rich text wraps.
    const Case cases[] = {{"plain text", QString(200, 'x'), false}, {"rich text", "<b>bold</b> text", true}};
    for (const Case &c : cases) {
        CMessageBox box(1, "Title", c.text, {}, nullptr, false);
        EXPECT_EQ(box.textLabel()->wordWrap(), c.wraps) << c.name;
        EXPECT_EQ(box.windowTitle(), "Title") << c.name;
    }
    CMessageBox empty(1, "", "", {}, nullptr, false);
    EXPECT_TRUE(empty.windowTitle().isEmpty());
    EXPECT_TRUE(empty.textLabel()->text().isEmpty());

    CMessageBox skinned(1, "t", "x", {}, nullptr, false);
    CPlainMessageBox plain(1, "t", "x", nullptr);
    EXPECT_EQ(skinned.messageFrame()->objectName(), "CMessageBox");
    EXPECT_EQ(skinned.addButton("b", QDialogButtonBox::ActionRole)->objectName(), "PushButtonMessage");
    // The plain box leaves these names empty, so style sheet rules that pick the skinned box and
    // its buttons by name do not reach it.
    EXPECT_TRUE(plain.messageFrame()->objectName().isEmpty());
    EXPECT_TRUE(plain.addButton("b", QDialogButtonBox::ActionRole)->objectName().isEmpty());
    EXPECT_EQ(plain.textLabel()->objectName(), "qt_msgbox_label");
}

TEST(MessageBox, AddingAButtonTwiceKeepsOneEntry)
{
    CMessageBox box(0, "t", "x", {}, nullptr, false);
    QPushButton *a = box.addButton("A", QDialogButtonBox::ActionRole);
    QPushButton *b = box.addButton("B", QDialogButtonBox::ActionRole);
    box.addButton(a, QDialogButtonBox::ActionRole);
    box.addButton(nullptr, QDialogButtonBox::ActionRole);
    // Adding "A" again moves it to the end instead of listing it twice, hence B before A. The null
    // button was ignored.
    EXPECT_EQ(box.buttons(), (QList<QAbstractButton *>{b, a}));
    box.removeButton(b);
    EXPECT_EQ(box.buttons(), QList<QAbstractButton *>{a});
}

} // namespace
