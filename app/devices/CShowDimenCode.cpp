/*
 * Shows a device's name and its cloud ID, the latter as text and as a QR code. setDeviceId only
 * stores the id; the record is read on each show, so the id has to be set before the box opens.
 * refresh has drawQrCode paint the symbol into a pixel buffer, takes it out with picture and
 * scales it into the label.
 */
#include "CShowDimenCode.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CQrCodeEncoder.h"
#include "ui_CShowDimenCode.h"

#include <QPixmap>
#include <QShowEvent>
#include <QToolButton>

#include <cstring>

CShowDimenCode::CShowDimenCode(QWidget *parent) : CBoxDialog(parent), m_ui(new Ui::CShowDimenCode)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CShowDimenCode"));
    m_ui->label->setText(CMainIni::value(SettingsKeys::CloudName));

    m_close = addTitleCloseButton();
    connect(m_close, &QToolButton::clicked, this, &CShowDimenCode::onBtnClose);
}

CShowDimenCode::~CShowDimenCode() = default;

void CShowDimenCode::setDeviceId(long lDeviceID)
{
    m_deviceId = lDeviceID;
}

void CShowDimenCode::onBtnClose()
{
    close();
}

void CShowDimenCode::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
    if (event->type() == QEvent::Show)
        refresh();
}

void CShowDimenCode::refresh()
{
    Halvo_DeviceInfo record{};
    // After a failed lookup the record is blanked again, so no partly filled data reaches the
    // form.
    if (CGlobalLogic::Instance()->getDeviceInfo(int(m_deviceId), &record) <= 0)
        record = Halvo_DeviceInfo{};
    // The bounded length keeps the read inside the array even when the text fills it without a
    // terminator.
    const QByteArray name(record.Name, int(qstrnlen(record.Name, sizeof record.Name)));
    const QByteArray serial(record.CloudID, int(qstrnlen(record.CloudID, sizeof record.CloudID)));
    m_ui->lineEditDeviceName->setText(QString::fromLocal8Bit(name));
    m_ui->labelSnQRCodeText->setText(QString::fromLatin1(serial));
    setWindowTitle(tr("DimenCode"));

    // Made on the first show and reused by later ones.
    if (!m_encoder) {
        m_encoder = std::make_unique<CQrCodeEncoder>();
        m_pixels.reset(new unsigned char[PixelBufferSize]());
    }
    // A null image clears the label, so the code of a device shown earlier does not remain beside
    // the new name.
    const QImage image = drawQrCode(serial) ? picture() : QImage();
    if (image.isNull()) {
        m_ui->labelSnQRCode->setPixmap(QPixmap());
        return;
    }
    // Fast scaling picks existing pixels instead of blending them, so the modules stay pure black
    // and white.
    m_ui->labelSnQRCode->setFixedSize(115, 115);
    m_ui->labelSnQRCode->setPixmap(
        QPixmap::fromImage(image.scaled(115, 115, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

bool CShowDimenCode::drawQrCode(const QByteArray &text)
{
    if (!m_encoder || !m_pixels)
        return false;
    // Reset first, so that after any failed drawing picture() returns a null image instead of the
    // previous symbol.
    m_pictureSide = 0;
    if (!m_encoder->encode(1, 0, true, -1, reinterpret_cast<const unsigned char *>(text.constData()), 0))
        return false;
    const int n = m_encoder->symbolSize;
    m_symbolSize = n;
    // A text longer than any cloud serial makes a larger symbol than the
    // buffer holds: refuse it rather than draw past the buffer.
    if (n > MaxModules)
        return false;
    // The quiet zone is added on both sides. With 3 pixels per module and 4 quiet modules, for
    // example, a symbol of 21 modules would give a border of 12 and a side of 63 + 24 = 87 pixels.
    const int border = ModulePixels * QuietModules;
    const int side = ModulePixels * n + 2 * border;
    // Paints everything white, three bytes per pixel, so the loops need to set only the dark
    // modules and the border stays blank.
    std::memset(m_pixels.get(), 255, size_t(side) * size_t(side) * 3);
    for (int y = border; y < side - border; ++y) {
        unsigned char *row = m_pixels.get() + size_t(y) * size_t(side) * 3;
        // Integer division maps each pixel back to its module; the encoder's array is indexed by
        // column first, then row.
        for (int x = border; x < side - border; ++x)
            if (m_encoder->modules[(x - border) / ModulePixels][(y - border) / ModulePixels])
                std::memset(row + x * 3, 0, 3);
    }
    m_pictureSide = side;
    return true;
}

// The row length is passed explicitly because the buffer's rows are packed without padding,
// whereas QImage would otherwise expect each row to be aligned to four bytes.
QImage CShowDimenCode::picture() const
{
    if (!m_pixels || m_pictureSide == 0)
        return QImage();
    // A view over the buffer, copied so that it outlives the next drawing.
    return QImage(m_pixels.get(), m_pictureSide, m_pictureSide, m_pictureSide * 3, QImage::Format_RGB888).copy();
}
