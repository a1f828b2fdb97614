/*
 * Shows a captured picture with its device, channel, time, format and size, and asks whether to
 * save or cancel. The static run builds the dialog, fills it through setCapture and executes it
 * only if the picture could be loaded. It returns -1 on a failed load and otherwise the dialog's
 * result, which the two buttons set to 1 or 0. The picture is kept as loaded and scaled in
 * showEvent, when its label has a width. The dialog itself writes no file: it reports the choice
 * and the folder.
 */
#include "CCaptureDialog.h"

#include "LiveCalls.h"

#include "HalvoClient.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

CCaptureDialog::CCaptureDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags((Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
    setObjectName(QStringLiteral("BoxDialog_CCaptureDlg"));
    setWindowTitle(tr("Capture Infomation"));
    setFixedSize(800, 500);

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("groupBoxPic"));
    m_group->setGeometry(20, 40, 491, 411);
    auto *inner = new QWidget(m_group);
    inner->setGeometry(10, 20, 471, 381);
    auto *pictureLayout = new QVBoxLayout(inner);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(inner);
    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pictureLayout->addWidget(m_picture);

    auto *info = new QWidget(this);
    info->setGeometry(520, 50, 260, 437);
    auto *grid = new QGridLayout(info);
    const QString captions[] = {tr("Device:"), tr("Channel:"), tr("Time:"), tr("Format:"), tr("Size:")};
    // Addresses of the label members, so that the loop can create them. The order and the number
    // of entries must match the captions, as one row index serves both arrays.
    QLabel **values[] = {&m_device, &m_channel, &m_time, &m_format, &m_size};
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(new QLabel(captions[row], info), row, 0);
        *values[row] = new QLabel(info);
        grid->addWidget(*values[row], row, 1);
    }
    auto *reasonCaption = new QLabel(tr("Reason:"), info);
    auto *reason = new QTextEdit(info);
    reason->setMaximumHeight(150);
    reason->setText(tr("Daily maintenance"));
    reason->selectAll();
    grid->addWidget(reasonCaption, 5, 0);
    grid->addWidget(reason, 5, 1);
    reasonCaption->hide();
    reason->hide();

    auto *row = new QWidget(this);
    row->setGeometry(20, 460, 701, 32);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(new QLabel(tr("Save Path:"), row));
    m_savePath = new QLineEdit(row);
    m_savePath->setObjectName(QStringLiteral("lineEditSavePath"));
    m_savePath->setReadOnly(true);
    m_savePath->setMinimumWidth(300);
    rowLayout->addWidget(m_savePath);
    auto *save = new QToolButton(row);
    save->setText(tr("Save"));
    auto *cancel = new QToolButton(row);
    cancel->setText(tr("Cancel"));
    for (QToolButton *b : {save, cancel}) {
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setMinimumSize(75, 30);
        rowLayout->addWidget(b);
    }
    connect(save, &QToolButton::clicked, this, &CCaptureDialog::onSavePicure);
    connect(cancel, &QToolButton::clicked, this, &CCaptureDialog::onCancel);
}

// Compares without regard to case, so "shot.JPEG" gives "JPG". Any other suffix, or none, gives an
// empty string.
QString CCaptureDialog::formatOf(const QString &path)
{
    // The suffix names the format; a folder or a name part that only looks
    // like one ("bmp_shots/x.jpg") does not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return QStringLiteral("BMP");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QStringLiteral("JPG");
    if (suffix == QLatin1String("png"))
        return QStringLiteral("PNG");
    return {};
}

int CCaptureDialog::run(long device, int channel, int third, const QString &path)
{
    CCaptureDialog dialog(nullptr);
    if (dialog.setCapture(device, channel, third, path) < 0)
        return -1;
    // A set execDialog hook takes the place of exec() and supplies the result, so the dialog can
    // be answered without its modal loop.
    return liveCalls().execDialog ? liveCalls().execDialog(dialog) : dialog.exec();
}

int CCaptureDialog::setCapture(long device, int channel, int, const QString &path)
{
    Halvo_DeviceInfo record;
    std::memset(&record, 0, sizeof record);
    // A failed call may have filled part of the record, so it is cleared again and the device name
    // then shows as empty.
    if (Halvo_Client_GetDeviceInfo(int(device), &record) != 1)
        std::memset(&record, 0, sizeof record);
    // strnlen keeps the read inside the field even if the name fills it without a closing NUL.
    m_device->setText(QString::fromLocal8Bit(record.Name, int(strnlen(record.Name, sizeof record.Name))));
    // Channels count from 0 in the code and from 1 on screen.
    m_channel->setText(QString::number(channel + 1));
    m_path = path;
    m_image = QImage(path);
    // On a failed load the device, channel and path are already set, while the title, time,
    // format, size and folder keep their former values.
    if (m_image.isNull()) {
        m_loaded = false;
        return -1;
    }
    m_loaded = true;
    // For "/a/b/shot.jpg" the slash is at 4: the title becomes "shot.jpg" and the folder "/a/b".
    // Without a slash the index is -1, so mid(0) takes the whole path as the title and the folder
    // stays empty.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    m_group->setTitle(path.mid(slash + 1));
    // The moment at which the dialog is filled, not a time read from the file.
    m_time->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")));
    const QString format = formatOf(path);
    if (!format.isEmpty())
        m_format->setText(format);
    m_size->setText(QStringLiteral("%1*%2").arg(m_image.width()).arg(m_image.height()));
    m_savePath->setText(slash < 0 ? QString() : path.left(slash));
    return 0;
}

void CCaptureDialog::showEvent(QShowEvent *event)
{
    // The scaling waits until here because the label gets its width from the layout, which has not
    // yet run when setCapture is called.
    QDialog::showEvent(event);
    if (m_image.isNull() || !m_loaded)
        return;
    const int w = m_picture->width();
    // Fits the picture to the label's width and derives the height from its proportions: 1920 x
    // 1080 at width 471 gives 264.9, cut to 264. The division is done in double, as whole numbers
    // would give 0 for a wide picture. The null check above rules out a width of 0.
    const int h = int(double(m_image.height()) / m_image.width() * w);
    // Fixing the size also keeps the width for a later show, which then arrives at the same
    // height.
    m_picture->setFixedSize(w, h);
    m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void CCaptureDialog::onSavePicure()
{
    // Ends exec() with 1, the value of QDialog::Accepted; run passes it to its caller, who has to
    // act on it.
    done(1);
}

void CCaptureDialog::onBrowseSavePath()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), m_savePath->text(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty answer means that the folder choice was cancelled, so the path shown before stays.
    if (!folder.isEmpty())
        m_savePath->setText(folder);
}

void CCaptureDialog::onCancel()
{
    // Gives 0, the same result as leaving a QDialog with Escape.
    done(0);
}

QString CCaptureDialog::deviceText() const
{
    return m_device->text();
}
QString CCaptureDialog::channelText() const
{
    return m_channel->text();
}
QString CCaptureDialog::timeText() const
{
    return m_time->text();
}
QString CCaptureDialog::formatText() const
{
    return m_format->text();
}
QString CCaptureDialog::sizeText() const
{
    return m_size->text();
}
// The folder without a trailing slash; empty if the capture's path had no folder part.
QString CCaptureDialog::savePathText() const
{
    return m_savePath->text();
}
// The group box's title, which setCapture sets to the picture's file name with its suffix.
QString CCaptureDialog::titleText() const
{
    return m_group->title();
}
