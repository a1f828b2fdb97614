// The device-user dialog base: Cancel closes without releasing a request
// that is still waiting for its answer.
#include "CDeviceUserDialog.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Dialog : public CDeviceUserDialog
{
    Q_OBJECT
public:
    Dialog()
    {
        auto *layout = new QVBoxLayout(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        setUpButtons(ok, cancel);
    }
    QPushButton *ok;
    QPushButton *cancel;
};

TEST(DeviceUserDialog, CancelClosesAndKeepsAPendingRequest)
{
    Dialog dlg;
    EXPECT_EQ(dlg.objectName(), QString());
    EXPECT_EQ(dlg.cancel->objectName(), QStringLiteral("NormalControlButton"));
    EXPECT_EQ(dlg.ok->objectName(), QStringLiteral("NormalControlButton"));
    dlg.loadBuffers(6536, 6536);
    char *request = dlg.requestBuffer();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request[6535], 0);
    std::memset(request, 'q', 6536);
    dlg.requestSent();

    QTimer::singleShot(0, dlg.cancel, &QPushButton::click);
    EXPECT_EQ(dlg.exec(), int(QDialog::Rejected));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.objectName(), QStringLiteral("BoxDialog_Dialog"));
    EXPECT_EQ(dlg.requestBuffer(), request);
    EXPECT_EQ(request[6535], 'q');

    // The next load gets fresh buffers; the sent request waits for its answer.
    dlg.loadBuffers(6536, 6468);
    EXPECT_NE(dlg.requestBuffer(), request);
    EXPECT_EQ(dlg.retiredRequests(), 1);
    EXPECT_EQ(request[6535], 'q');
    dlg.requestAnswered();
    EXPECT_EQ(dlg.retiredRequests(), 0);
    // An unsent request is simply replaced.
    dlg.loadBuffers(96, 96);
    EXPECT_EQ(dlg.retiredRequests(), 0);
    EXPECT_EQ(dlg.requestLength(), 96);
}

} // namespace

#include "DeviceUserDialogTest.moc"
