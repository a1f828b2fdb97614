#pragma once

#include "CConfigPageBase.h"

#include <QImage>

#include <memory>
#include <vector>

namespace Ui {
class CSystemVersion;
}
class CQrCodeEncoder;

// The device's version information, read only: the standard layout (version,
// build time, counts, run status, cloud ID) or, for a device added by UUID,
// the hardware version, model, UUID with its QR code and the second version
// number. The NAT status shows in both.
class CSystemVersion : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 1;
    static constexpr int Length = 1076;
    static constexpr int UuidLayout = 4;

    explicit CSystemVersion(QWidget *parent = nullptr);
    ~CSystemVersion() override;

    // Shows the rows of one layout: 4 the UUID layout, anything else the
    // standard one.
    void setLayoutKind(int kind);
    // Encodes text as a QR code and shows it; false (and the code hidden)
    // when no symbol could be made.
    bool drawQrCode(const QByteArray &text);
    // The last picture drawn, unscaled: 5 pixels a module, 5 of quiet zone
    // on the left and top and 6 on the right and bottom.
    QImage qrImage() const { return m_qrImage; }

    // The second version number: four BCD bytes, most significant first.
    static QString secondVersionText(uint32_t value);

protected:
    void readRecord(int nResult) override;

private:
    void readUuidLayout(const ConfigRecord &r);
    void readStandardLayout(const ConfigRecord &r);

    std::unique_ptr<Ui::CSystemVersion> ui;
    char *m_pConfig = nullptr;
    std::unique_ptr<CQrCodeEncoder> m_encoder;
    // Sized from the symbol: a long UUID needs more than a fixed buffer holds.
    std::vector<uchar> m_pixels;
    QImage m_qrImage;
};
