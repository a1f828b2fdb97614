// The backup page's record conversion through the real library: a local
// H.264 recording becomes an AVI file that ffprobe reads, the recording stays.
#include "CBackupWidget.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "PlayerTestSupport.h"
#include "SimulatedGrid.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace torvin::player::test;

// Writes a recording in the library's private stream form, lets the backup page convert it, and
// probes the result. Seams stand in for the file and folder dialogs, so two picks and a click on
// convert drive the whole path. The conversion's end is seen through the shared message box, which
// is polled for up to 20 seconds.
TEST(RecordConversionFleet, TheConvertedRecordingIsAnAviThatFfprobeReads)
{
    qputenv("TZ", "UTC");
    QTemporaryDir folder;
    const std::vector<QByteArray> units = accessUnits(clipPath("sub.h264"));
    ASSERT_FALSE(units.empty());
    const QString source = folder.filePath("cam1_0001.h264");
    {
        // The inner scope closes the file, so its buffered bytes are on disk before the page hands
        // the path on.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(privateStream(units, 2, 640, 360));
    }
    const QString aviFolder = folder.filePath("avi");
    ASSERT_TRUE(QDir().mkpath(aviFolder));

    auto library = std::make_unique<SimulatedGrid>();
    fleetfacade::start();
    CBackupWidget::Seams seams;
    seams.chooseFile = [&](QWidget *) { return source; };
    seams.chooseFolder = [&](QWidget *) { return aviFolder; };
    CBackupWidget::setSeams(seams);
    {
        CBackupWidget page;
        page.onbtnH264BackClicked();
        page.onbtnAviBrowseClicked();
        // Text left in the shared box could satisfy the wait below before this conversion ends.
        FancyMessageBox::Instance()->setText(QString());
        page.onbtnConvertClicked();
        EXPECT_TRUE(
            SimulatedGrid::waitFor([] { return FancyMessageBox::Instance()->text() == "Convert finish"; }, 20000));
    }
    // The seams refer to locals of this test, so they are dropped before those go.
    CBackupWidget::setSeams({});
    fleetfacade::detach();
    library.reset();
    fleetfacade::stop();

    const QString target = aviFolder + "/cam1_0001.avi";
    const auto probed = probe(target);
    EXPECT_EQ(probed.count("codec_name") ? probed.at("codec_name") : QString(), "h264");
    EXPECT_EQ(probed.count("width") ? probed.at("width") : QString(), "640");
    // One access unit is one frame, so a lost or doubled frame shows up here.
    EXPECT_EQ(probed.count("nb_read_frames") ? probed.at("nb_read_frames") : QString(), QString::number(units.size()));
    EXPECT_TRUE(QFile::exists(source)) << "the recording is kept";
}
