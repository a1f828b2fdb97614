// The face panels: a deposited batch published by the right panel's worker
// through the facade to both panels, the crops it writes, the rows each
// panel keeps; the face tip's fade.
#include "CAIFaceTipWidget.h"
#include "CAiFaceLeftInfoWidget.h"
#include "CAiFaceRightInfoWidget.h"
#include "CGlobalLogic.h"
#include "FacadeTestSupport.h"
#include "FaceRecord.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

namespace {

using Faces = std::vector<Halvo_AIFaceInfo_CV_Face>;

// Always returns BatchRoom (30) zeroed records and fills the first ages.size() of them, so ages
// may hold at most 30 entries. Records at odd places are male, those at even places female, which
// decides the row texts expected below. Each rectangle is 40 by 40 and starts 10 further right
// than the one before: record 2 spans (20, 5) to (60, 45).
Faces batch(const std::vector<int> &ages)
{
    Faces f(FaceRecord::BatchRoom);
    std::memset(f.data(), 0, f.size() * sizeof(Halvo_AIFaceInfo_CV_Face));
    for (size_t i = 0; i < ages.size(); ++i) {
        f[i].CV_Attribute_age = ages[i];
        f[i].CV_Attribute_male = int(i % 2);
        f[i].CV_Rect_left = int(10 * i);
        f[i].CV_Rect_top = 5;
        f[i].CV_Rect_right = int(10 * i) + 40;
        f[i].CV_Rect_bottom = 45;
    }
    return f;
}

// A picture of 3 bytes a pixel (blue, green, red) whose pixel (x, y) is
// blue x, green y, red x + y.
std::vector<unsigned char> picture(int width, int height)
{
    // Rows follow each other without padding, so pixel (x, y) starts at byte (y * width + x) * 3.
    std::vector<unsigned char> p(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *px = p.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            px[0] = static_cast<unsigned char>(x);
            px[1] = static_cast<unsigned char>(y);
            // The casts keep the low 8 bits, so values wrap in wide pictures: x = 300 gives blue
            // 44. Tests that compare colours use a picture small enough to stay below 256.
            px[2] = static_cast<unsigned char>(x + y);
        }
    return p;
}

// Gives each test its own temporary capture folder and makes the scripted library name it as the
// capture path, so crops land where crop() looks and vanish with the fixture.
class FacePanelsTest : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        ASSERT_TRUE(capture.isValid());
        const QByteArray path = capture.path().toLocal8Bit();
        // The path is captured by value because the handler is called long after SetUp() has
        // returned. Zeroing the buffer and copying at most length - 1 bytes keeps the result
        // terminated even when the path is cut; length must be at least 1.
        script().handlers.GetCapturePath = [path](char *buffer, int length) {
            std::memset(buffer, 0, size_t(length));
            std::memcpy(buffer, path.constData(), size_t(qMin(length - 1, int(path.size()))));
            return 1;
        };
    }
    // index is the record's place in its batch, counted from 0, not the row it gets in a panel.
    QString crop(int index) const { return capture.filePath(QStringLiteral("face_image_%1.png").arg(index)); }

    QTemporaryDir capture;
};

TEST_F(FacePanelsTest, ABatchReachesBothPanelsNewestFaceFirst)
{
    CAiFaceRightInfoWidget right;
    CAiFaceLeftInfoWidget left;
    right.resize(200, 330);
    // Records 1 and 3 have age 0. The right panel and the crops skip them, the left panel shows
    // them, hence 3 rows against 5.
    const Faces faces = batch({30, 0, 25, 0, 40});
    const auto pixels = picture(320, 240);
    ASSERT_TRUE(right.setFaceInfoData(5, faces.data(), pixels.data(), 320, 240, 1));
    // qWaitFor() runs the event loop while it polls; without that the batch, announced from the
    // worker's thread, would not reach the widgets.
    ASSERT_TRUE(QTest::qWaitFor([&] { return right.list()->count() == 3 && left.list()->count() == 5; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !right.cropsPending(); }, 3000));
    for (int k : {0, 2, 4})
        EXPECT_TRUE(QFile::exists(crop(k))) << k;
    for (int k : {1, 3})
        EXPECT_FALSE(QFile::exists(crop(k))) << k << ": no age, no crop";
    // At a height of 330 the right panel has room for three rows; the later test with 660 gets
    // six.
    EXPECT_EQ(right.maxShowFaceInfoNum(), 3);
    // Inserted at the top one after the other: record 4, then 2, then 0.
    EXPECT_EQ(right.list()->item(0)->text(), QStringLiteral("Female 40"));
    EXPECT_EQ(right.list()->item(1)->text(), QStringLiteral("Female 25"));
    EXPECT_EQ(right.list()->item(2)->text(), QStringLiteral("Female 30"));
    // The left panel keeps the order of the batch and also the face without an age.
    EXPECT_EQ(left.list()->item(1)->text(), QStringLiteral("0"));

    // The next batch pushes the oldest rows out: never more than three.
    const Faces next = batch({0, 51, 52});
    ASSERT_TRUE(right.setFaceInfoData(3, next.data(), pixels.data(), 320, 240, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return right.list()->item(0)->text() == QStringLiteral("Female 52"); }, 3000));
    EXPECT_EQ(right.list()->count(), 3);
    EXPECT_EQ(right.list()->item(1)->text(), QStringLiteral("Male 51"));
    EXPECT_EQ(right.list()->item(2)->text(), QStringLiteral("Female 40"));
}

// A crop file that takes long to write (a busy disk) holds up neither the
// panels nor the GUI thread: the rows are there before the file.
TEST_F(FacePanelsTest, CropFilesAreWrittenBesideTheGuiThread)
{
    // Stands in for a slow disk: every crop write blocks in the hook until release.set_value().
    // The future is shared so that the copyable hook can wait on it once for each write, and after
    // the release later writes pass at once.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> writerOnGuiThread{false};
    std::atomic<int> writes{0};
    // The hook belongs to the class, not to one panel, and refers to locals of this test, so it
    // has to be cleared before they go out of scope.
    CAiFaceRightInfoWidget::setBeforeCropWriteForTesting([&, released] {
        // Once true the flag stays true, so a single write on the GUI thread is enough to fail the
        // check at the end.
        writerOnGuiThread = writerOnGuiThread || QThread::currentThread() == qApp->thread();
        ++writes;
        released.wait();
    });
    {
        CAiFaceRightInfoWidget right;
        right.resize(200, 330);
        const Faces faces = batch({30, 31});
        const auto pixels = picture(320, 240);
        ASSERT_TRUE(right.setFaceInfoData(2, faces.data(), pixels.data(), 320, 240, 1));
        // Two rows but one write begun: the first crop is still held in the hook, the second waits
        // behind it, and the rows depend on neither.
        ASSERT_TRUE(QTest::qWaitFor([&] { return right.list()->count() == 2 && writes.load() == 1; }, 3000));
        bool ticked = false;
        // A zero timer fires only when the event loop gets to run, so it shows that the GUI thread
        // is not stuck behind the held write.
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 3000)) << "the GUI thread waits for the disk";
        EXPECT_TRUE(right.cropsPending());
        EXPECT_FALSE(QFile::exists(crop(0)));
        release.set_value();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !right.cropsPending(); }, 3000));
        EXPECT_TRUE(QFile::exists(crop(0)));
        EXPECT_TRUE(QFile::exists(crop(1)));
        // Loading the second crop shows that a complete picture was written, not just that a file
        // was created.
        EXPECT_FALSE(QImage(crop(1)).isNull());
    }
    // All crops are finished by now, as cropsPending() was awaited in the block above, so no
    // writer is inside the hook when it is removed.
    CAiFaceRightInfoWidget::setBeforeCropWriteForTesting({});
    EXPECT_FALSE(writerOnGuiThread.load());
}

TEST_F(FacePanelsTest, CropIsRedGreenBlueAndItsWidthAMultipleOfFour)
{
    CAiFaceRightInfoWidget right;
    right.resize(200, 50); // lower than one row: crops but no rows
    Faces faces = batch({33});
    // The face is 37 wide and 20 high. The width is cut down to the next multiple of four, 36,
    // while the height stays 20.
    faces[0].CV_Rect_left = 7;
    faces[0].CV_Rect_top = 11;
    faces[0].CV_Rect_right = 7 + 37;
    faces[0].CV_Rect_bottom = 11 + 20;
    const auto pixels = picture(100, 80);
    ASSERT_TRUE(right.setFaceInfoData(1, faces.data(), pixels.data(), 100, 80, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(crop(0)); }, 3000));
    // A row that must not appear cannot be waited for, so the event loop gets 50 ms in which a
    // wrong one would show up.
    QTest::qWait(50);
    EXPECT_EQ(right.list()->count(), 0);
    const QImage image(crop(0));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(36, 20));
    // Pixel (7, 11) of the picture: blue 7, green 11, red 18.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(18, 11, 7));
    // The crop's last pixel (35, 19) is pixel (7 + 35, 11 + 19) = (42, 30) of the picture: blue
    // 42, green 30, red 72. It would differ if the narrowing to 36 shifted or skewed the rows.
    EXPECT_EQ(image.pixelColor(35, 19), QColor(42 + 30, 30, 42));
}

TEST_F(FacePanelsTest, BadBatchesAndRectanglesOutsideThePictureAreRefused)
{
    CAiFaceRightInfoWidget right;
    right.resize(200, 330);
    const auto small = picture(64, 48);
    // Face 0 spans (0, 5) to (40, 45) and fits into the 64 by 48 picture; face 1 is stretched
    // beyond it below.
    Faces faces = batch({20, 21});
    faces[1].CV_Rect_right = 400; // past the picture's right edge
    // The picture holds only 64 * 48 * 3 = 9216 bytes, and 4097 by 10 would need 122910, so the
    // size has to be refused before any pixel is read.
    EXPECT_FALSE(right.setFaceInfoData(2, faces.data(), small.data(), 4097, 10, 1)) << "wider than the buffer";
    EXPECT_FALSE(right.setFaceInfoData(2, faces.data(), small.data(), 10, 2049, 1));
    EXPECT_FALSE(right.setFaceInfoData(2, faces.data(), small.data(), 0, 48, 1));
    ASSERT_TRUE(right.setFaceInfoData(2, faces.data(), small.data(), 64, 48, 1));
    // Both faces get a row; the bad rectangle of face 1 costs it only the crop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return right.list()->count() == 2; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !right.cropsPending(); }, 3000));
    EXPECT_TRUE(QFile::exists(crop(0)));
    EXPECT_FALSE(QFile::exists(crop(1))) << "a face outside the picture is not cut";

    // Counts outside 1 to 29 change nothing on either panel.
    CAiFaceLeftInfoWidget left;
    // Every age is 9, so an accepted batch would add visible rows to either panel.
    Faces thirty = batch(std::vector<int>(30, 9));
    // 0 and 30 lie directly outside the range of FaceRecord::inBatchRange(). The slots are called
    // directly, without the worker, so the counts can be checked right after the loop.
    for (int count : {0, 30, -1}) {
        right.SetAllAiFaceInfo(count, thirty.data(), nullptr, 64, 48);
        left.SetAllAiFaceInfo(count, thirty.data(), nullptr, 64, 48);
    }
    EXPECT_EQ(right.list()->count(), 2);
    EXPECT_EQ(left.list()->count(), 0);
}

// While the panels have not handled a batch the next one waits; deposits made
// meanwhile replace each other, and the published batch stays as it was.
TEST_F(FacePanelsTest, DepositsWhileABatchIsOutReplaceEachOtherAndTheLastOneIsShown)
{
    CAiFaceRightInfoWidget right;
    CAiFaceLeftInfoWidget left;
    // High enough for six rows, so the two faces of a and the four of c can be seen together.
    right.resize(200, 660);
    const auto pixels = picture(320, 240);
    int batches = 0;
    // left lives on the GUI thread and the worker emits from its own, so this connection is
    // queued: batches grows only while the event loop runs, unlike published below.
    QObject::connect(CGlobalLogic::Instance(), &CGlobalLogic::emitSetAiFaceInfo, &left, [&batches] { ++batches; });
    const Faces a = batch({11, 12});
    const Faces b = batch({21, 22, 23});
    const Faces c = batch({31, 32, 33, 34});
    // Counted where the worker emits, without the GUI thread running.
    std::atomic<int> published{0};
    QObject::connect(
        CGlobalLogic::Instance(), &CGlobalLogic::emitSetAiFaceInfo, &left, [&published] { ++published; },
        Qt::DirectConnection);
    ASSERT_TRUE(right.setFaceInfoData(2, a.data(), pixels.data(), 320, 240, 1));
    // Sleeps instead of running the event loop, for at most 500 * 2 ms = 1 s, so batch a is
    // published but stays unhandled by the panels.
    for (int i = 0; i < 500 && published == 0; ++i)
        QThread::msleep(2);
    ASSERT_EQ(published, 1);
    // b waits behind the published a, and c then takes the place of b. Both deposits report
    // success although b is never shown.
    ASSERT_TRUE(right.setFaceInfoData(3, b.data(), pixels.data(), 320, 240, 1));
    ASSERT_TRUE(right.setFaceInfoData(4, c.data(), pixels.data(), 320, 240, 1));
    // Leaves the worker time to publish too early, if it were going to.
    QThread::msleep(50);
    EXPECT_EQ(published, 1) << "nothing more goes out before a is handled";
    ASSERT_TRUE(QTest::qWaitFor([&] { return left.list()->count() == 4; }, 3000));
    // Runs the event loop a little longer so that a third batch, if there were one, would be
    // counted.
    QTest::qWait(50);
    EXPECT_EQ(batches, 2) << "a, then c; b was replaced before it went out";
    EXPECT_EQ(left.list()->item(3)->text(), QStringLiteral("34"));
    ASSERT_EQ(right.list()->count(), 6);
    // The four faces of c stand above the two of a. Seeing 12 and 11 also proves that the deposits
    // of b and c did not overwrite a while it was out.
    const QStringList newestFirst = {"Male 34", "Female 33", "Male 32", "Female 31", "Male 12", "Female 11"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(right.list()->item(i)->text(), newestFirst[i]) << i;
}

TEST_F(FacePanelsTest, TheWorkerIsJoinedAtOnceWhenThePanelGoes)
{
    auto right = std::make_unique<CAiFaceRightInfoWidget>();
    // Gives the worker time to start and settle into its wait; the test is about waking it from
    // there.
    QTest::qWait(20);
    QElapsedTimer clock;
    clock.start();
    // Destroying the panel includes ending its worker, so the clock measures how long that join
    // takes.
    right.reset();
    EXPECT_LT(clock.elapsed(), 100) << "the stop wakes the waiting worker";
}

TEST_F(FacePanelsTest, LeftPanelReusesRowsAndHidesTheOnesABatchDoesNotUse)
{
    CAiFaceLeftInfoWidget left;
    Faces eight = batch({1, 2, 3, 4, 5, 6, 7, 8});
    eight[0].CV_Attribute_male = 1;
    eight[0].CV_Attribute_glasses = 0;
    eight[0].CV_Attribute_smiling = 1;
    eight[0].CV_Attribute_hat = 0;
    // The slot is called directly, so the rows exist when it returns. The left panel shows
    // attributes only and gets by without a picture and with a size of 0 by 0.
    left.SetAllAiFaceInfo(8, eight.data(), nullptr, 0, 0);
    ASSERT_EQ(left.list()->count(), 8);
    EXPECT_EQ(FaceRecord::iconName(eight[0]), QStringLiteral("1010.png"));
    const QImage file(FaceRecord::iconPath(QStringLiteral("1010.png")));
    ASSERT_FALSE(file.isNull()) << "the application folder ships the attribute icons";
    // Asking for the icon at the file's own size avoids scaling, and converting both sides to one
    // format makes the comparison depend on the colours alone.
    EXPECT_EQ(left.list()->item(0)->icon().pixmap(file.size()).toImage().convertToFormat(QImage::Format_RGB32),
              file.convertToFormat(QImage::Format_RGB32));

    // Five faces on eight rows: rows 0 to 4 are rewritten, rows 5 to 7 are hidden.
    Faces five = batch({41, 42, 43, 44, 45});
    left.SetAllAiFaceInfo(5, five.data(), nullptr, 0, 0);
    ASSERT_EQ(left.list()->count(), 8) << "rows are never deleted";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(left.list()->item(i)->isHidden(), i >= 5) << i;
    EXPECT_EQ(left.list()->item(4)->text(), QStringLiteral("45"));
    EXPECT_EQ(left.list()->item(6)->text(), QStringLiteral("7")) << "a hidden row keeps what it showed";

    // A full batch must bring the hidden rows back and replace the old text they kept.
    Faces again = batch({61, 62, 63, 64, 65, 66, 67, 68});
    left.SetAllAiFaceInfo(8, again.data(), nullptr, 0, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(left.list()->item(i)->isHidden()) << i;
        EXPECT_EQ(left.list()->item(i)->text(), QString::number(61 + i)) << i;
    }
}

TEST(FaceTip, FadingFormHoldsThenFadesAndThePointerBringsItBack)
{
    // The test calls fadeTick() itself, so the result depends on the number of ticks and not on
    // elapsed time.
    CAIFaceTipWidget tip(0, 0);
    EXPECT_FLOAT_EQ(tip.opacity(), 0.7f);
    for (int i = 0; i < 50; ++i)
        tip.fadeTick();
    EXPECT_FLOAT_EQ(tip.opacity(), 0.7f) << "held for 50 ticks";
    tip.fadeTick();
    // The 51st tick is the first to dim, by 0.005.
    EXPECT_NEAR(tip.opacity(), 0.695, 1e-6);
    // These 140 ticks bring the total to 191, of which 141 dim. 141 * 0.005 = 0.705 is more than
    // the initial 0.7, so opacity has to stop at exactly 0 instead of turning negative.
    for (int i = 51; i < 191; ++i)
        tip.fadeTick();
    EXPECT_EQ(tip.opacity(), 0.0f) << "transparent after tick 191";

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&tip, &enter);
    EXPECT_FLOAT_EQ(tip.opacity(), 0.7f);
    // 300 ticks are well above the 191 that make an untouched tip vanish.
    for (int i = 0; i < 300; ++i)
        tip.fadeTick();
    EXPECT_FLOAT_EQ(tip.opacity(), 0.7f) << "no fade while the pointer stays";
    // Leaving starts the hold from the beginning: 50 ticks at full strength, then the 51st dims
    // again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tip, &leave);
    for (int i = 0; i < 50; ++i)
        tip.fadeTick();
    EXPECT_FLOAT_EQ(tip.opacity(), 0.7f) << "50 more ticks of hold after leaving";
    tip.fadeTick();
    EXPECT_LT(tip.opacity(), 0.7f);
}

TEST(FaceTip, FixedFormIsOpaqueWithoutAgeAndNeverFades)
{
    CAIFaceTipWidget tip(1, 0);
    // A child of a hidden widget never counts as visible, so without show() the two label checks
    // would pass for any tip.
    tip.show();
    EXPECT_FLOAT_EQ(tip.opacity(), 1.0f);
    EXPECT_FALSE(tip.isFading());
    EXPECT_FALSE(tip.ageLabel()->isVisible());
    EXPECT_FALSE(tip.ageTitle()->isVisible());

    CAIFaceTipWidget fading(0, 0);
    fading.show();
    EXPECT_TRUE(fading.isFading());
    fading.hide();
    EXPECT_FALSE(fading.isFading()) << "a hidden tip does not fade unseen";
}

TEST(FaceTip, ANewFaceWithoutPictureShowsItsIconAndRestartsTheHold)
{
    CAIFaceTipWidget tip(0, 0);
    // 50 ticks of hold and 70 of fading: 0.7 - 70 * 0.005 = 0.35.
    for (int i = 0; i < 120; ++i)
        tip.fadeTick();
    ASSERT_LT(tip.opacity(), 0.7f);
    // With a picture: shown, but the fade goes on.
    QImage face(80, 60, QImage::Format_RGB32);
    face.fill(Qt::green);
    // The 80 by 60 picture fills the 50 by 50 label without keeping its proportions, and the tick
    // count goes on from 120.
    tip.setFaceInfo(0, 1, 0, 0, 27, 0, 0, &face);
    EXPECT_EQ(tip.ageLabel()->text(), QStringLiteral("27"));
    EXPECT_EQ(tip.pictureLabel()->pixmap().size(), QSize(50, 50));
    EXPECT_EQ(tip.ticks(), 120);
    EXPECT_LT(tip.opacity(), 0.7f);

    // The first four arguments do not follow the order of iconName(): 1, 0, 0, 1 selects
    // "0101.png", not "1001.png". With no picture passed, the tip falls back to that icon and its
    // ticks start again at 0.
    tip.setFaceInfo(1, 0, 0, 1, 33, 0, 0);
    EXPECT_EQ(tip.ageLabel()->text(), QStringLiteral("33"));
    const QImage icon(FaceRecord::iconPath(QStringLiteral("0101.png")));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(tip.faceImage(), icon) << "the icon of female, glasses, no smile, hat";
    EXPECT_EQ(tip.ticks(), 0);
    EXPECT_FLOAT_EQ(tip.opacity(), 0.7f);
}

} // namespace
