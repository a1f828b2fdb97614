#pragma once

#include "CConfigPageBase.h"

#include <QStringList>

#include <array>
#include <memory>

namespace Ui {
class CEncodeOverlayConfig;
}

class COverplayOSDWidget;
class CRegionalCoverageWidget;
class QToolButton;

// The video overlay of a channel, edited on its snapshot: the title and the
// time as draggable labels, up to four privacy masks as movable rectangles,
// the channel's name, and at device level the transparency, the status
// marks, anti-shake and the overlay resolution. Positions are kept in
// 1/8192 of the picture's width and height.
class COutputModeConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 42;
    static constexpr int Length = 1376640;
    static constexpr int Masks = 4;

    explicit COutputModeConfig(QWidget *parent = nullptr);
    ~COutputModeConfig() override;

    // The picture area in the page's coordinates.
    QRect pictureArea() const;
    COverplayOSDWidget *label(int kind) const { return kind ? m_time : m_title; }
    CRegionalCoverageWidget *mask(int j) const { return m_masks[size_t(j)]; }

    // A record position (1/8192 of the extent) in pixels from the area's
    // edge, and a pixel offset from the edge back to a record position.
    static int toPixels(int extent, int value);
    static int toUnits(int extent, int pixels);
    // The time label's text for the general record's date and time fields.
    static QString timeText(int year, int month, int day, int hour, int minute, int second, int dateFormat,
                            int separator, int timeFormat);
    // The title as the device's dot matrix: 2 × width by height pixels, one
    // bit per pixel, most significant first, set for a dark pixel.
    static QByteArray titleBitmap(const QImage &grabbed, int width, int height);

signals:
    void capture();
    void saveBuf(int nType, char *pBuf, int nLen);

public slots:
    void onSliderValueChanged(int value);
    void onAddReginMask();
    void onUpdateCapturePic(QString path);
    void onReginMaskStateChanged(int state);
    void onChannelStateChanegd(int state);
    void onTimeStateChanged(int state);
    void onChannelNameChanged(QString text);
    void onDeviceChanged(long lDeviceID, int nChannel);
    void onChannelNameSetting();

protected:
    void showEvent(QShowEvent *event) override;
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    void applyVisibility(const ConfigRecord &r, int channel);
    COverplayOSDWidget *ensureLabel(int kind);
    void placeLabel(int kind, const ConfigRecord &item, const QString &text);
    void fitTitle(const QString &text);
    void placeMasks(const ConfigRecord &overlay);
    void writeLabel(int kind, ConfigRecord item);
    void writeTitleBitmap(ConfigRecord &r);
    bool shown(const QWidget *w) const;

    std::unique_ptr<Ui::CEncodeOverlayConfig> ui;
    QWidget *m_form = nullptr;
    QToolButton *m_apply = nullptr, *m_ok = nullptr, *m_cancel = nullptr;
    char *m_pConfig = nullptr;
    long m_lDeviceID = 0;
    int m_nChannel = 0;
    QString m_acceptedName;
    COverplayOSDWidget *m_title = nullptr;
    COverplayOSDWidget *m_time = nullptr;
    std::array<CRegionalCoverageWidget *, Masks> m_masks{};
    // Names the channel name dialog accepted, for the next save (empty: none).
    QStringList m_dialogNames;
};
