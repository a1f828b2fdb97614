#pragma once

#include "CBoxDialog.h"
#include "EncodeResolutionTable.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class CMultiChannelConfig;
}

// The "Remote Preview" dialog: switches the stream the device encodes for
// remote preview on or off and picks its compression, resolution, frame rate
// and quality within the device's capability record; the bit rate follows
// from fixed tables. It edits a 32-byte copy of the setting that the media
// page hands in and takes back after an accepted run. GUI thread.
class CMultiChannelConfig : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int RecordSize = 32;
    // Fields of the setting (the first 28 bytes are a video format).
    static constexpr size_t Compression = 0, Resolution = 4, Quality = 12, FramesPerSecond = 16, BitRate = 20,
                            IFrameInterval = 24, VideoEnabled = 28;
    // Fields of the capability record.
    static constexpr size_t CompressionMask = 0, EncodePower = 8, ResolutionMask = 16;

    explicit CMultiChannelConfig(QWidget *parent = nullptr);
    ~CMultiChannelConfig() override;

    // The dialog's setting and capability record, 32 bytes each.
    char *setting() { return m_setting; }
    const char *settingData() const { return m_setting; }
    char *ability() { return m_ability; }

    // The video standard (0 PAL, else NTSC), the record's two table flags
    // and whether code 7 is named "H.265X".
    void setEncodeParam(int videoStandard, bool tableA, bool tableB, bool h265xNaming);

public slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void onCheckEnabledChanged(int nState);
    void onUpdateBitRate();
    void onChangeCurrentIndexCompression(int index);
    void onChangeCurrentIndexFrameRate(int index);
    void onChangeCurrentIndexQuality(int index);
    void onChangeCurrentIndexResolution(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int32_t get(const char *base, size_t offset) const;
    void set(size_t offset, int32_t value);
    void loadSetting();
    int fpsCap() const { return EncodeResolutionTable::fpsCap(m_videoStandard); }
    // The largest resolution the capability's budget leaves for the stored
    // one, with the frame rates it allows; -1 when nothing fits.
    int resolutionBound(int *maxFps) const;
    bool offered(int r, int bound) const;

    std::unique_ptr<Ui::CMultiChannelConfig> ui;
    char m_ability[RecordSize] = {};
    char m_setting[RecordSize] = {};
    EncodeResolutionTable m_table;
    QString m_names[9];
    int m_videoStandard = -1;
    bool m_tableA = false;
    bool m_tableB = false;
    bool m_h265 = false;
    bool m_loaded = false;
};
