#pragma once

#include "CConfigPageBase.h"
#include "EncodeResolutionTable.h"

#include <QByteArray>

#include <memory>

namespace Ui {
class CEncodeMediaConfig;
}

class CMultiChannelConfig;
class QComboBox;

// The main and extra stream of a channel inside the device's encode record:
// compression, resolution, quality, frame rate, CBR/VBR, bit rate, I-frame
// interval, video and audio, the H.264 profile and smart encoding, each
// offered only as far as the device reports it can. Every change is written
// into the record at once and asks the library for the bit rates that suit
// it; the answer to a resolution change narrows the frame rates and the
// extra resolutions to the device's encoding budget. The Remote Preview
// stream is edited in its own dialog. GUI thread.
class CEncodeMediaConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 41;
    static constexpr int BlockInts = 32;

    explicit CEncodeMediaConfig(QWidget *parent = nullptr);
    ~CEncodeMediaConfig() override;

    // Selects position, or the last item when position is at or beyond it.
    static void setIndexClamped(QComboBox *list, int position);
    // Clears the list and adds the values of block (32 ints) up to the first
    // that is not positive (at most six); the first not below preset is
    // current, else the last.
    static void fillBitRateList(QComboBox *list, const QByteArray &block, int preset);

    CMultiChannelConfig *remotePreviewDialog() const { return m_preview; }

signals:
    void getCodeStearmValue(char *pEncode, int nChannel, int nStream, int *pBlock);
    void getCodeStreamValueByFrameChanged(char *pEncode, int nChannel, char *pFormat, int nStream, int *pBlock);

public slots:
    void onUpdateQualifiedRate(int nStream, QByteArray values);
    void onUpdateEncodeBitRateValue(int nStream, QByteArray values, int nPreset);
    void onChangeCurrentIndexCompressionMain(int index);
    void onChangeCurrentIndexSmartH264Main(int index);
    void onChangeCurrentIndexSmartH264Extra(int index);
    void onChangeCurrentIndexResolutionMain(int index);
    void onChangeCurrentIndexQualityMain(int index);
    void onChangeCurrentIndexFPSMain(int index);
    void onChangeCurrentIndexStreamCtrlMain(int index);
    void onChangeCurrentIndexCompressionExtra(int index);
    void onChangeCurrentIndexResolutionExtra(int index);
    void onChangeCurrentIndexQualityExtra(int index);
    void onChangeCurrentIndexFPSExtra(int index);
    void onChangeCurrentIndexStreamCtrlExtra(int index);
    void onExtraVideoCheckStateChanged(int state);
    void onChangedSmartH264Enable(int state);
    void on_btnSet_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    struct Stream
    {
        size_t format;
        QComboBox *compression, *resolution, *quality, *fps, *control, *bitRate, *interval, *smart;
    };
    Stream stream(bool extra) const;
    ConfigRecord entry() const;
    void homeCopy(size_t format);
    void request(int stream, int *block = nullptr);
    void frameRequest(size_t format, int stream);
    void applyControl(const Stream &s);
    void buildSmartLists(int compression);
    void rebuildSmartLists();
    void lockForSmart(const Stream &s, bool locked);
    void loadProfile();
    void setExtraStreamEnabled(bool on);
    void refillFps(QComboBox *list, int maxFps, void (CEncodeMediaConfig::*slot)(int));
    void checkEncodeBudget();
    bool isIpcProfile() const;

    std::unique_ptr<Ui::CEncodeMediaConfig> ui;
    char *m_pConfig = nullptr;
    char m_workingCopy[396] = {};
    EncodeResolutionTable m_table;
    int m_channel = 0;
    int m_videoStandard = 0;
    bool m_h265x = false;
    bool m_loaded = false;
    bool m_resolutionChanged = false;
    bool m_reselecting = false;
    bool m_staticEncodeShown = false;
    int m_block[BlockInts] = {};
    int m_zeroBlock[BlockInts] = {};
    CMultiChannelConfig *m_preview = nullptr;
};
