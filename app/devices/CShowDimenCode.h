#pragma once

#include "CBoxDialog.h"

#include <QImage>

#include <memory>

class CQrCodeEncoder;
class QToolButton;

namespace Ui {
class CShowDimenCode;
}

// Shows a device's cloud serial as a QR code for a phone to scan, with the
// device's name and the serial as text. Built once by its page and reused:
// each showing reads the device record again and redraws. GUI thread only.
class CShowDimenCode : public CBoxDialog
{
    Q_OBJECT
public:
    // Pixels per module, and the standard quiet zone of four light modules
    // around the symbol.
    static constexpr int ModulePixels = 5;
    static constexpr int QuietModules = 4;
    // The picture buffer holds symbols up to version 5 (37 modules), which
    // every cloud serial (at most 63 characters) fits at level M.
    static constexpr int MaxModules = 37;
    static constexpr int MaxPictureSide = ModulePixels * (MaxModules + 2 * QuietModules);
    static constexpr int PixelBufferSize = MaxPictureSide * MaxPictureSide * 3;

    explicit CShowDimenCode(QWidget *parent = nullptr);
    ~CShowDimenCode() override;

    void setDeviceId(long lDeviceID);
    // Encodes the text (level M, smallest version, mask of lowest penalty)
    // and draws the picture into the pixel buffer. False when the text cannot
    // be encoded or its picture would not fit the buffer.
    bool drawQrCode(const QByteArray &text);

    // The last picture drawn, unscaled (null before the first).
    QImage picture() const;
    Ui::CShowDimenCode *form() const { return m_ui.get(); }
    QToolButton *closeButton() const { return m_close; }

public slots:
    void onBtnClose();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    std::unique_ptr<Ui::CShowDimenCode> m_ui;
    QToolButton *m_close = nullptr;
    long m_deviceId = 0;
    std::unique_ptr<CQrCodeEncoder> m_encoder;
    int m_symbolSize = 0;
    int m_pictureSide = 0;
    std::unique_ptr<unsigned char[]> m_pixels;
};
